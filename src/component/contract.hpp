#pragma once
// The contract every visual component implements: describe, schema, render (in this order).
// Components are stateless; the three kinds differ only in what render receives.
#include <cstdint>

#include "component/meta.hpp"
#include "component/schema.hpp"
#include "component/timeline.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::component {

class FontRegistry;

// What a background or time visual receives for one frame.
struct FrameContext {
  const json& config;
  FontRegistry& fonts;  // text layout uses it as scratch space
  double time_sec;
  double duration_sec;
  double progress;
  uint32_t width;
  uint32_t height;
  uint32_t frame;
  uint32_t fps;  // at least 1
  float frames_per_beat;
};

// What a template receives for one lyric line on screen.
struct LineContext {
  const component::TimelineLine& line;
  const json& config;
  FontRegistry& fonts;
  uint32_t frame_in_line;
  uint32_t line_frames;
  float frames_per_beat;
  uint32_t fps;  // at least 1
  uint32_t width;
  uint32_t height;
};

class Template {
 public:
  virtual ~Template() = default;
  virtual ComponentMeta describe() const = 0;
  virtual ConfigSchema schema() const = 0;
  virtual void render(render::Scene& scene, const LineContext& ctx) const = 0;
};

class Background {
 public:
  virtual ~Background() = default;
  virtual ComponentMeta describe() const = 0;
  virtual ConfigSchema schema() const = 0;
  virtual void render(render::Scene& scene, const FrameContext& ctx) const = 0;
};

class TimeVisual {
 public:
  virtual ~TimeVisual() = default;
  virtual ComponentMeta describe() const = 0;
  virtual ConfigSchema schema() const = 0;
  virtual void render(render::Scene& scene, const FrameContext& ctx) const = 0;
};

}  // namespace melvox::component

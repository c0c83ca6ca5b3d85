#pragma once
// A project made renderable: resolved components, normalised settings, timeline, and the
// drawing of any frame into a vector scene (a pure function of the frame number).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "component/contract.hpp"
#include "component/registry.hpp"
#include "component/timeline.hpp"
#include "media/backdrop.hpp"
#include "model/project.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::engine {

struct Composition {
  // None after compose; attached by the caller that opens the backdrop file.
  std::optional<media::BackdropState> backdrop_state;
  component::Timeline lines;
  media::BackdropConfig backdrop_config;
  json template_config;
  json background_config;
  json time_visual_config;
  std::unique_ptr<component::Template> lyric_template;
  std::unique_ptr<component::Background> background;
  std::unique_ptr<component::TimeVisual> time_visual;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t fps = 0;  // the project's, not raised to 1
  float bpm = 0;
  uint32_t total_frames = 1;
};

// Where compose takes its components from: the three registries, or stand-ins in tests.
struct RegistrySource {
  component::TemplateList (*templates)() = component::all_templates;
  component::BackgroundList (*backgrounds)() = component::all_backgrounds;
  component::TimeVisualList (*time_visuals)() = component::all_time_visuals;
};

// Never fails: an unknown id selects the first component of its kind.
Composition compose(const model::Project& project);
Composition compose(const model::Project& project, const RegistrySource& registries);

// Appends frame `frame`: backdrop, background (inside the blend layer when there is a
// backdrop), the template once per line on screen, then the time visual. Any frame number.
void build_frame_scene(render::Scene& scene, Composition& composition, uint32_t frame,
                       component::FontRegistry& fonts);

// The lines on screen at `frame`, in timeline order.
std::vector<const component::TimelineLine*> active_lines(const component::Timeline& lines, uint32_t frame);

// fps x 60 / max(bpm, 1) in 32-bit floats; a bpm below 1 or NaN counts as 1.
float frames_per_beat(uint32_t fps, float bpm);

}  // namespace melvox::engine

#pragma once
// Fixtures of the marquee, extrude, bounce and tracked template tests: one font registry, a
// line renderer, command accessors and a text form of recorded scenes for comparisons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "component/config.hpp"
#include "component/classic_templates_support.hpp"
#include "component/registry.hpp"
#include "component/text.hpp"
#include "media/png.hpp"
#include "render/rasteriser.hpp"
#include "render/scene.hpp"

namespace melvox::component::tpl2 {

// The registry, lookup, settings and line renderer are the stand-alone template tests' own.
using testing::config_with;
using testing::fonts;
using testing::render_line;
using Line = testing::LineArgs;
inline std::unique_ptr<Template> by_id(std::string_view id) { return testing::template_by_id(id); }

template <class Cmd>
std::vector<const Cmd*> all_of(const render::Scene& scene) {
  std::vector<const Cmd*> out;
  for (const auto& c : scene.commands()) {
    if (auto* p = std::get_if<Cmd>(&c)) out.push_back(p);
  }
  return out;
}
// The pointers would dangle past the statement.
template <class Cmd>
std::vector<const Cmd*> all_of(const render::Scene&& scene) = delete;

// The glyph commands of a scene that it keeps alive, for a scene rendered in place.
struct GlyphDraws {
  std::shared_ptr<const render::Scene> scene;
  std::vector<const render::GlyphsCmd*> cmds;
  size_t size() const { return cmds.size(); }
  bool empty() const { return cmds.empty(); }
  const render::GlyphsCmd* operator[](size_t i) const { return cmds.at(i); }
  const render::GlyphsCmd* front() const { return cmds.at(0); }
  const render::GlyphsCmd* back() const { return cmds.at(cmds.size() - 1); }
};

inline GlyphDraws glyph_draws(render::Scene&& scene) {
  GlyphDraws out;
  out.scene = std::make_shared<const render::Scene>(std::move(scene));
  out.cmds = all_of<render::GlyphsCmd>(*out.scene);
  return out;
}

inline render::Color color_of(const render::Brush& b) {
  const render::Color* c = std::get_if<render::Color>(&b);
  EXPECT_TRUE(c) << "not a solid brush";
  return c ? *c : render::Color{-1, -1, -1, -1};
}

inline render::Color rgb8(int r, int g, int b, float a = 1.0f) {
  return render::Color::rgba8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b))
      .with_alpha(a);
}

// round(clamp(a, 0, 1) * 255) / 255.
inline float q8(double a) {
  const double c = a < 0 ? 0 : a > 1 ? 1 : a;
  return static_cast<float>(std::round(c * 255.0)) / 255.0f;
}

// Glyph commands of a layout drawn once (runs with glyphs).
inline size_t run_count(const TextLayout& layout) {
  size_t n = 0;
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) n += run.glyphs.empty() ? 0 : 1;
  }
  return n;
}

// A text form of a recorded scene, for comparing two scenes.
inline std::string scene_text(const render::Scene& scene) { return testing::fingerprint(scene); }

using testing::Pixels;

// Rasterised over black; with MELVOX_TEST_PNG_DIR set the frame is also written there as
// `<name>.png` for a look by eye.
inline Pixels rasterise_scene(const render::Scene& scene, uint32_t w, uint32_t h, const std::string& name = {}) {
  Pixels p = testing::rasterise_scene(scene, w, h);
  if (const char* dir = std::getenv("MELVOX_TEST_PNG_DIR"); dir && !name.empty()) {
    auto written = media::write_png_rgba(std::string(dir) + "/" + name + ".png", p.rgba, w, h);
    EXPECT_TRUE(written.has_value());
  }
  return p;
}

}  // namespace melvox::component::tpl2

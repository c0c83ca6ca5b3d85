#pragma once
// Shared fixture of the stand-alone time visual tests: one font registry, a render of a named
// visual over a given configuration, and typed access to the recorded commands.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "component/config.hpp"
#include "component/registry.hpp"
#include "component/text.hpp"
#include "render/rasteriser.hpp"
#include "render/scene.hpp"

namespace melvox::component::tvtest {

inline FontRegistry& fonts() {
  static FontRegistry reg = register_fonts();
  return reg;
}

inline std::unique_ptr<TimeVisual> visual(const std::string& id) {
  auto v = find_component(all_time_visuals(), id);
  EXPECT_TRUE(v) << id;
  return v;
}

// The frame as composition would hand it over, settings as given (not normalised).
struct Frame {
  double time_sec = 0;
  double duration_sec = 200;
  double progress = 0;
  uint32_t width = 1920;
  uint32_t height = 1080;
  uint32_t frame = 0;
  uint32_t fps = 30;
  float frames_per_beat = 15;
};

inline render::Scene render_raw(const std::string& id, const json& config, const Frame& f = {}) {
  render::Scene scene;
  auto v = visual(id);
  if (!v) return scene;
  FrameContext ctx{config,   fonts(), f.time_sec, f.duration_sec, f.progress, f.width, f.height,
                   f.frame,  f.fps,   f.frames_per_beat};
  v->render(scene, ctx);
  return scene;
}

// The defaults with `overrides` merged over them, as composition normalises a stored config.
inline json normalised(const std::string& id, const json& overrides = json::object()) {
  auto v = visual(id);
  if (!v) return json::object();
  json merged = default_config(v->schema());
  for (auto it = overrides.begin(); it != overrides.end(); ++it) merged[it.key()] = it.value();
  return normalize_config(v->schema(), merged);
}

inline render::Scene render_tv(const std::string& id, const json& overrides = json::object(), const Frame& f = {}) {
  return render_raw(id, normalised(id, overrides), f);
}

template <class Cmd>
std::vector<const Cmd*> all_of(const render::Scene& scene) {
  std::vector<const Cmd*> out;
  for (const auto& c : scene.commands())
    if (auto* p = std::get_if<Cmd>(&c)) out.push_back(p);
  return out;
}

// A temporary scene is kept for the rest of the run, so the pointers never dangle.
template <class Cmd>
std::vector<const Cmd*> all_of(render::Scene&& scene) {
  static std::deque<render::Scene> kept;
  kept.push_back(std::move(scene));
  return all_of<Cmd>(static_cast<const render::Scene&>(kept.back()));
}

template <class Cmd>
const Cmd& at(const render::Scene& scene, size_t i) {
  return std::get<Cmd>(scene.commands().at(i));
}

inline const render::Color& solid(const render::Brush& b) { return std::get<render::Color>(b); }

inline render::Color hex(uint32_t rgb, uint8_t alpha = 255) {
  return render::Color::rgba8((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

// Kinds of the recorded commands, one letter each: F fill, S stroke, G glyphs, L push, P pop.
inline std::string kinds(const render::Scene& scene) {
  std::string s;
  for (const auto& c : scene.commands()) s += "FSLPIGB"[c.index()];
  return s;
}

// The pixel at (x, y) of the scene rasterised over opaque black, as 0xRRGGBB.
struct Raster {
  uint32_t w, h;
  std::vector<uint8_t> px;
  uint32_t at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};
inline Raster rasterise(const render::Scene& scene, uint32_t w, uint32_t h) {
  Raster r{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  render::rasterise(scene, w, h, r.px.data());
  return r;
}

// layout_text over the shared registry, as the text clocks lay out their times.
inline TextLayout lay(const std::string& text, const std::string& font, float size, float lh, float spacing,
                      bool upper, float max_w, Alignment a) {
  return layout_text(fonts(), text, font, size, lh, spacing, upper, max_w, a);
}

}  // namespace melvox::component::tvtest

namespace melvox::component::tvtest {

// The glyph ids a list of glyph commands draws, in order.
inline std::vector<uint32_t> glyph_ids(const std::vector<const render::GlyphsCmd*>& cmds) {
  std::vector<uint32_t> out;
  for (const auto* c : cmds)
    for (const auto& g : c->glyphs) out.push_back(g.id);
  return out;
}
inline std::vector<uint32_t> glyph_ids(const TextLayout& layout) {
  std::vector<uint32_t> out;
  for (const auto& g : collect_glyph_runs(layout)) out.push_back(g.glyph_id);
  return out;
}

// Every colour the scene paints with: solid brushes and gradient stops.
inline std::vector<render::Color> colours(const render::Scene& scene) {
  std::vector<render::Color> out;
  auto brush = [&](const render::Brush& b) {
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, render::Color>) {
            out.push_back(v);
          } else {
            for (const auto& s : v.stops) out.push_back(s.color);
          }
        },
        b);
  };
  for (const auto& c : scene.commands()) {
    if (auto* f = std::get_if<render::FillCmd>(&c)) brush(f->brush);
    if (auto* s = std::get_if<render::StrokeCmd>(&c)) brush(s->brush);
    if (auto* g = std::get_if<render::GlyphsCmd>(&c)) brush(g->brush);
  }
  return out;
}

}  // namespace melvox::component::tvtest

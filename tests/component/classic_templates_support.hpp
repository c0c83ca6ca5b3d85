/*
 * Helpers for the component tests. A typical test gets a template by id, builds its default config
 * with overrides, then renders one frame of one line into a fresh scene through a shared font
 * registry. It then inspects the recorded commands by kind, or compares whole scenes through a
 * text fingerprint, because commands have no equality of their own. A scene can also be rasterised
 * to RGBA pixels for checks at the pixel level.
 */
#pragma once
// Shared fixtures of the stand-alone component tests: one font registry, a line renderer and a
// text fingerprint of recorded scenes (commands carry no equality of their own).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "component/config.hpp"
#include "component/registry.hpp"
#include "component/text.hpp"
#include "render/rasteriser.hpp"
#include "render/scene.hpp"

namespace melvox::component::testing {

// Built on the first call and shared by every test in the process; `render_line` passes it into
// each context.
inline FontRegistry& fonts() {
  static FontRegistry reg = register_fonts();
  return reg;
}

// A missing id is a non-fatal failure: the test carries on with whatever `find_component`
// returned.
inline std::unique_ptr<Template> template_by_id(std::string_view id) {
  auto t = find_component(all_templates(), id);
  EXPECT_TRUE(t) << id;
  return t;
}

// The defaults of the template's schema with `overrides` merged over them.
inline json config_with(const Template& t, const json& overrides = json::object()) {
  // Normalising an empty object yields the schema defaults. Overrides then replace whole values by
  // key without any schema check, so a test can inject values such as "red" for a colour.
  json c = normalize_config(t.schema(), json::object());
  for (auto it = overrides.begin(); it != overrides.end(); ++it) c[it.key()] = it.value();
  return c;
}

// Defaults are a 640×360 frame, 30 fps and 15 frames per beat.
struct LineArgs {
  std::string text = "Hello world";
  model::LineKind kind = model::LineKind::Verse;
  uint32_t frame = 0;
  uint32_t frames = 90;
  float frames_per_beat = 15.0f;
  uint32_t fps = 30;
  uint32_t width = 640;
  uint32_t height = 360;
};

inline render::Scene render_line(const Template& t, const json& config, const LineArgs& a) {
  // The line's length equals `a.frames`, and the same count goes into the context, so exit timing
  // is measured against it.
  component::TimelineLine line{"l1", a.text, 100, a.frames, a.kind};
  LineContext ctx{line, config, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height};
  render::Scene scene;
  t.render(scene, ctx);
  return scene;
}

// The two-letter line "Hi" at `frame` of a line of `frames` frames.
inline LineArgs word(uint32_t frame, uint32_t frames = 90) {
  LineArgs a;
  a.text = "Hi";
  a.frame = frame;
  a.frames = frames;
  return a;
}

// The commands of one kind, in order. Called on a temporary scene the result keeps that scene
// alive, so the pointers never dangle.
template <class Cmd>
struct CommandList : std::vector<const Cmd*> {
  std::shared_ptr<const render::Scene> owner;
};

template <class Cmd>
CommandList<Cmd> commands_of(const render::Scene& scene) {
  CommandList<Cmd> out;
  for (const auto& c : scene.commands()) {
    if (auto* p = std::get_if<Cmd>(&c)) out.push_back(p);
  }
  return out;
}

template <class Cmd>
CommandList<Cmd> commands_of(render::Scene&& scene) {
  // Moves the scene into shared ownership before collecting pointers, so they point into the copy
  // the list keeps alive.
  auto owner = std::make_shared<const render::Scene>(std::move(scene));
  CommandList<Cmd> out = commands_of<Cmd>(*owner);
  out.owner = std::move(owner);
  return out;
}

// Null for gradient and other non-solid brushes.
inline const render::Color* solid(const render::Brush& b) { return std::get_if<render::Color>(&b); }

inline float alpha_of(const render::GlyphsCmd& g) {
  const render::Color* c = solid(g.brush);
  // −1 marks a non-solid brush and never equals a real opacity in [0, 1].
  return c ? c->a : -1.0f;
}

// round(a * 255) / 255, as the templates quantise an opacity.
inline float q8(double a) { return static_cast<float>(std::round(a * 255.0)) / 255.0f; }

// Prints one line per command. `%.17g` round-trips doubles, so equal fingerprints mean bit-equal
// numbers. Unknown command, brush and shape kinds print only a tag, and a rounded rect prints only
// its first radius, so differences there go unseen.
inline std::string fingerprint(const render::Scene& scene) {
  std::string out;
  char buf[128];
  auto num = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.17g ", v);
    out += buf;
  };
  auto affine = [&](const render::Affine& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) num(v);
  };
  auto color = [&](const render::Color& c) {
    for (float v : {c.r, c.g, c.b, c.a}) num(v);
  };
  auto stops = [&](const std::vector<render::ColorStop>& s) {
    for (const auto& st : s) {
      num(st.offset);
      color(st.color);
    }
  };
  auto brush = [&](const render::Brush& b) {
    if (auto* c = std::get_if<render::Color>(&b)) {
      out += "solid ";
      color(*c);
    } else if (auto* l = std::get_if<render::LinearGradient>(&b)) {
      out += "linear ";
      for (double v : {l->start.x, l->start.y, l->end.x, l->end.y}) num(v);
      stops(l->stops);
    } else if (auto* r = std::get_if<render::RadialGradient>(&b)) {
      out += "radial ";
      for (double v : {r->start_center.x, r->start_center.y, r->start_radius, r->end_center.x, r->end_center.y,
                       r->end_radius})
        num(v);
      stops(r->stops);
    } else {
      out += "sweep ";
    }
  };
  auto shape = [&](const render::Shape& s) {
    if (auto* r = std::get_if<render::Rect>(&s)) {
      out += "rect ";
      for (double v : {r->x0, r->y0, r->x1, r->y1}) num(v);
    } else if (auto* rr = std::get_if<render::RoundedRect>(&s)) {
      out += "rrect ";
      for (double v : {rr->rect.x0, rr->rect.y0, rr->rect.x1, rr->rect.y1, rr->radii[0]}) num(v);
    } else {
      out += "shape ";
    }
  };
  for (const auto& c : scene.commands()) {
    if (auto* f = std::get_if<render::FillCmd>(&c)) {
      out += "fill ";
      affine(f->transform);
      brush(f->brush);
      shape(f->shape);
    } else if (auto* g = std::get_if<render::GlyphsCmd>(&c)) {
      out += "glyphs " + (g->font ? g->font->key() : std::string("?")) + " ";
      num(g->font_size);
      affine(g->transform);
      brush(g->brush);
      for (const auto& gl : g->glyphs) {
        num(gl.id);
        num(gl.x);
        num(gl.y);
      }
    } else if (auto* p = std::get_if<render::PushLayerCmd>(&c)) {
      out += "push ";
      num(p->alpha);
      affine(p->transform);
      shape(p->clip);
    } else if (std::holds_alternative<render::PopLayerCmd>(c)) {
      out += "pop ";
    } else if (auto* b = std::get_if<render::BlurredRectCmd>(&c)) {
      out += "blur ";
      affine(b->transform);
      for (double v : {b->rect.x0, b->rect.y0, b->rect.x1, b->rect.y1, b->radius, b->std_dev}) num(v);
      color(b->color);
    } else {
      out += "other ";
    }
    out += "\n";
  }
  return out;
}

// Pixel (x, y) of a rasterised scene as RGBA bytes.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 4> at(uint32_t x, uint32_t y) const {
    // Row-major, four bytes per pixel.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

inline Pixels rasterise_scene(const render::Scene& scene, uint32_t w, uint32_t h) {
  // Starts from a zero-filled buffer of w·h·4 bytes.
  Pixels p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  render::rasterise(scene, w, h, p.rgba.data());
  return p;
}

}  // namespace melvox::component::testing

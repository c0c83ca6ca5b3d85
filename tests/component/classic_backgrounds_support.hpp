/*
 * Helpers shared by the background tests. A Subject looks up a background by id, fills its schema
 * defaults and renders one frame into a recorded scene. Typed accessors then pull commands and
 * brushes out of that scene by index. fingerprint prints every command and number as text, so two
 * scenes compare as strings, and all_finite searches that text. copy_command re-records commands
 * so that without and without_command can rebuild a scene minus some commands, and rasterise turns
 * a scene into RGBA bytes that luma and near_rgb read.
 */
#pragma once
// Fixtures of the stand-alone background tests: rendering one frame, typed access to recorded
// commands, a full text fingerprint of a scene, a finiteness check and rasterised pixels.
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

namespace melvox::component::bgtest {

using render::Color;
using render::Point;

// Built once on the first call and shared by every later test, since the static lives in an inline
// function.
inline FontRegistry& fonts() {
  static FontRegistry reg = register_fonts();
  return reg;
}

// Channels are bytes over 255, so rgb(0xfe, ...) equals q(0xfe) per channel; alpha is passed as a
// fraction.
inline Color rgb(uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
inline float q(int byte) { return byte / 255.0f; }
// round(clamp(x, 0, 1) * 255) / 255
inline float q8(double x) { return static_cast<float>(std::round(std::fmin(std::fmax(x, 0.0), 1.0) * 255)) / 255.0f; }

// The defaults are frame 0, 15 frames per beat and a 64 x 36 frame. Tests set leading fields with
// braces, as in {60, 15.0f, 640, 360}.
struct Frame {
  uint32_t frame = 0;
  float fpb = 15.0f;
  uint32_t width = 64;
  uint32_t height = 36;
};

// One background with its normalised defaults.
struct Subject {
  // Null when no background has the id; defaults are filled only when one is found.
  std::unique_ptr<Background> bg;
  json defaults;

  explicit Subject(std::string_view id) : bg(find_component(all_backgrounds(), id)) {
    // Normalising an empty object against the schema yields every default value.
    if (bg) defaults = normalize_config(bg->schema(), json::object());
  }
  // Top-level keys of overrides replace those of the defaults; a nested object is replaced whole,
  // not merged.
  json with(const json& overrides) const {
    json c = defaults;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) c[it.key()] = it.value();
    return c;
  }
  render::Scene draw(const json& cfg, const Frame& a = {}) const {
    // The time in seconds is frame / 30, matching the 30 passed as the frame rate, so frame 60 is
    // 2 seconds. The frame index and frames per beat go in as given.
    FrameContext ctx{cfg, fonts(), a.frame / 30.0, 100.0, 0.5, a.width, a.height, a.frame, 30, a.fpb};
    render::Scene s;
    bg->render(s, ctx);
    return s;
  }
  render::Scene at(const Frame& a = {}) const { return draw(defaults, a); }
};

template <class Cmd>
const Cmd& cmd(const render::Scene& s, size_t i) {
  // .at and std::get throw on a bad index or a wrong command kind, so a test fails with an
  // exception.
  return std::get<Cmd>(s.commands().at(i));
}
inline const render::FillCmd& fill(const render::Scene& s, size_t i) { return cmd<render::FillCmd>(s, i); }

template <class Cmd>
std::vector<Cmd> all_of(const render::Scene& s) {
  std::vector<Cmd> out;
  for (const auto& c : s.commands())
    if (auto* p = std::get_if<Cmd>(&c)) out.push_back(*p);
  return out;
}

template <class B>
const B& brush_of(const render::FillCmd& f) {
  return std::get<B>(f.brush);
}

inline std::vector<float> alphas(const std::vector<render::ColorStop>& stops) {
  std::vector<float> a;
  for (const auto& s : stops) a.push_back(s.color.a);
  return a;
}
inline std::vector<float> offsets(const std::vector<render::ColorStop>& stops) {
  std::vector<float> o;
  for (const auto& s : stops) o.push_back(s.offset);
  return o;
}

// Every command with every number, so two scenes compare as texts.
inline std::string fingerprint(const render::Scene& scene) {
  // %.17g prints enough digits to tell any two distinct doubles apart; float fields widen to
  // double first.
  std::string out;
  char buf[64];
  auto num = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.17g ", v);
    out += buf;
  };
  auto pt = [&](Point p) {
    num(p.x);
    num(p.y);
  };
  auto affine = [&](const render::Affine& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) num(v);
  };
  auto color = [&](const Color& c) {
    for (float v : {c.r, c.g, c.b, c.a}) num(v);
  };
  auto stops = [&](const std::vector<render::ColorStop>& s) {
    for (const auto& st : s) {
      num(st.offset);
      color(st.color);
    }
  };
  auto brush = [&](const render::Brush& b) {
    // Any brush that is not solid, linear or radial is written as a sweep.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, Color>) {
            out += "solid ";
            color(v);
          } else if constexpr (std::is_same_v<T, render::LinearGradient>) {
            out += "linear ";
            pt(v.start);
            pt(v.end);
            stops(v.stops);
          } else if constexpr (std::is_same_v<T, render::RadialGradient>) {
            out += "radial ";
            pt(v.start_center);
            num(v.start_radius);
            pt(v.end_center);
            num(v.end_radius);
            stops(v.stops);
          } else {
            out += "sweep ";
            pt(v.center);
            num(v.start_angle);
            num(v.end_angle);
            stops(v.stops);
          }
        },
        b);
  };
  // Shapes are flattened through render::to_path, so two shapes with the same path points print
  // the same.
  auto shape = [&](const render::Shape& s) {
    out += "path ";
    for (const auto& p : render::to_path(s).points) pt(p);
  };
  for (const auto& c : scene.commands()) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, render::FillCmd>) {
            out += "fill ";
            affine(v.transform);
            brush(v.brush);
            shape(v.shape);
          } else if constexpr (std::is_same_v<T, render::StrokeCmd>) {
            out += "stroke ";
            num(v.style.width);
            affine(v.transform);
            brush(v.brush);
            shape(v.shape);
          } else if constexpr (std::is_same_v<T, render::PushLayerCmd>) {
            out += "push ";
            // The mix enum is written as its integer value.
            num(static_cast<int>(v.blend.mix));
            num(v.alpha);
            affine(v.transform);
            shape(v.clip);
          } else if constexpr (std::is_same_v<T, render::PopLayerCmd>) {
            out += "pop";
          } else if constexpr (std::is_same_v<T, render::GlyphsCmd>) {
            out += "glyphs ";
            num(v.font_size);
            affine(v.transform);
            brush(v.brush);
            for (const auto& g : v.glyphs) {
              num(g.id);
              num(g.x);
              num(g.y);
            }
          } else if constexpr (std::is_same_v<T, render::BlurredRectCmd>) {
            out += "blur ";
            affine(v.transform);
            for (double d : {v.rect.x0, v.rect.y0, v.rect.x1, v.rect.y1, v.radius, v.std_dev}) num(d);
            color(v.color);
          } else {
            out += "image";
          }
        },
        c);
    // One line per command, so a text difference points to a single command.
    out += "\n";
  }
  return out;
}

// True when no number of the scene is NaN or infinite.
inline bool all_finite(const render::Scene& scene) {
  // %g prints NaN and infinity as nan and inf, possibly signed. None of the keywords written
  // contains either string, so a match can only come from a number.
  const std::string text = fingerprint(scene);
  return text.find("nan") == std::string::npos && text.find("inf") == std::string::npos;
}

// Appends one recorded command to another scene.
inline void copy_command(render::Scene& out, const render::Command& c) {
  // Each kind is re-recorded through the scene's recording calls with all its fields, so copies
  // keep the source's order when called in sequence.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, render::FillCmd>) {
          out.fill(v.rule, v.transform, v.brush, v.brush_transform, v.shape);
        } else if constexpr (std::is_same_v<T, render::StrokeCmd>) {
          out.stroke(v.style, v.transform, v.brush, v.brush_transform, v.shape);
        } else if constexpr (std::is_same_v<T, render::PushLayerCmd>) {
          out.push_layer(v.blend, v.alpha, v.transform, v.clip);
        } else if constexpr (std::is_same_v<T, render::PopLayerCmd>) {
          out.pop_layer();
        } else if constexpr (std::is_same_v<T, render::GlyphsCmd>) {
          out.draw_glyphs(v);
        } else if constexpr (std::is_same_v<T, render::BlurredRectCmd>) {
          out.draw_blurred_rounded_rect(v.transform, v.rect, v.color, v.radius, v.std_dev);
        } else {
          out.draw_image(v.image, v.transform);
        }
      },
      c);
}

// The same scene without the commands of one kind (to see what they add once rasterised).
template <class Skip>
render::Scene without(const render::Scene& scene) {
  // Keeps the other commands in order, so the indexes after each removed command shift down.
  render::Scene out;
  for (const auto& c : scene.commands())
    if (!std::holds_alternative<Skip>(c)) copy_command(out, c);
  return out;
}

// The same scene without the command at `index`.
inline render::Scene without_command(const render::Scene& scene, size_t index) {
  // Commands after index move down by one.
  render::Scene out;
  for (size_t i = 0; i < scene.commands().size(); ++i)
    if (i != index) copy_command(out, scene.commands()[i]);
  return out;
}

// Row-major RGBA with four bytes per pixel: pixel (x, y) starts at (y x width + x) x 4.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 4> at(uint32_t x, uint32_t y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  int luma(uint32_t x, uint32_t y) const {
    auto p = at(x, y);
    // An unweighted sum of the three colour bytes, from 0 to 765.
    return p[0] + p[1] + p[2];
  }
};

inline Pixels rasterise(const render::Scene& scene, uint32_t w, uint32_t h) {
  // Sized in size_t so that w x h x 4 is not computed in 32 bits; the buffer starts zeroed.
  Pixels p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  render::rasterise(scene, w, h, p.rgba.data());
  return p;
}

// Each channel within `tol` of the colour's bytes, alpha opaque.
inline ::testing::AssertionResult near_rgb(const std::array<int, 4>& px, int r, int g, int b, int tol = 1) {
  // The colour channels get the tolerance, but alpha must be exactly 255, so a translucent pixel
  // never matches.
  if (std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol && px[3] == 255)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << px[0] << ", " << px[1] << ", " << px[2] << ", " << px[3]
                                       << ") is not near (" << r << ", " << g << ", " << b << ")";
}

}  // namespace melvox::component::bgtest

#pragma once
// What the five time-visual packs (minimal, editorial, sci-fi, retro, geometric) share: the
// frame's inputs and settings read one way, placement, the beat phase and its pulses, alphas on
// the 8-bit grid, round strokes and plain fills, and text laid out and drawn with its top-left
// corner on a point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "component/contract.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "render/scene.hpp"

namespace melvox::component::tvpack {

using render::Affine;
using render::BezPath;
using render::Circle;
using render::Color;
using render::Line;
using render::Point;
using render::Rect;
using render::RoundedRect;
using render::Scene;

// One frame as the members read it. Settings come from the normalised configuration; the
// readers still fall back (0, off, "", black) for a raw one.
struct Inputs {
  const FrameContext& ctx;
  const json& cfg;
  double W, H;  // frame size
  double t, D;  // time_sec and duration_sec, as given
  double p;     // progress within [0, 1]; NaN reads 0
  double f;     // the absolute frame index
  double B;     // frames per beat, at least 1

  explicit Inputs(const FrameContext& c);

  double num(std::string_view key) const { return tv::read_number(cfg, key); }
  bool on(std::string_view key) const { return tv::read_toggle(cfg, key); }
  std::string str(std::string_view key) const { return tv::read_string(cfg, key); }
  std::string font(std::string_view key = "font") const { return str(key); }
  // A count rounded half away from zero (integers as they are), at least 1.
  uint64_t count(std::string_view key) const { return tv::read_count(cfg, key); }
  // The colour at alpha `a`; black at `a` when missing or unparsable.
  Color color(std::string_view key, float a = 1.0f) const { return tv::read_color(cfg, key).with_alpha(a); }

  // The top-left corner of a bw x bh block placed by `position`, margin `margin` x W.
  tv::BoxOrigin place(double bw, double bh, double margin = 0.04) const;

  double phase() const;                // (frame mod B) / B
  double beats() const { return f / B; }
  double pulse(unsigned k) const;      // (1 - phase)^k

  TextLayout text(std::string_view s, std::string_view font_key, float size, float line_height, float spacing,
                  float max_width, Alignment align = Alignment::Start, bool upper = false) const;
};

// A catalogue entry: the three texts, then category, accent and tags.
ComponentMeta entry(std::string_view id, std::string_view name, std::string_view description,
                    std::string_view category, std::string_view accent, std::vector<std::string> tags);
// The two settings most members share: the six positions (group "Layout") and the eight fonts
// (group "Type").
FieldList position_field(FieldList fields, std::string_view default_value);
FieldList font_field(FieldList fields, std::string_view default_value, std::string_view key = "font",
                     std::string_view label = "Font");

// x^k by repeated squaring.
double powi(double x, unsigned k);
// k/255 as an alpha.
constexpr float a8(int k) { return static_cast<float>(k) / 255.0f; }
// round(255 clamp(v, 0, 1)) / 255.
float round255(double v);

// A stroke with round joins and caps, miter limit 4, no dashes, identity transform.
void stroke(Scene& scene, double width, const render::Brush& brush, render::Shape shape);
// A non-zero fill with the identity transform.
void fill(Scene& scene, const render::Brush& brush, render::Shape shape);
// The path through the points, closed on request.
BezPath polyline(const std::vector<Point>& pts, bool closed = false);
// The text with its layout's top-left corner at (x, y).
void draw_text(Scene& scene, const TextLayout& layout, double x, double y, Color color);

}  // namespace melvox::component::tvpack

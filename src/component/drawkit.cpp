/*
 * Implements the shared drawing helpers on top of the scene's fill and stroke calls. Colours and
 * alphas are snapped to an 8-bit grid before they reach a brush: channels by rounding half up,
 * alphas with std::round, and mixes by truncation. Glows, vignettes and gradients each become a
 * fill of one rectangle with a gradient brush. Arcs become polylines whose segment count follows
 * the angle swept.
 */
#include "component/drawkit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace melvox::component {

using render::Affine;
using render::BezPath;
using render::Color;
using render::ColorStop;
using render::Rect;

namespace {
// 8-bit step of a channel, before the division (NaN gives 0).
float channel8(float c) {
  float v = c * 255.0f + 0.5f;
  // Negative input and NaN both fail this test and give 0; an input of 0.5 gives 128, which
  // becomes 128/255 after the division.
  if (!(v > 0.0f)) return 0.0f;
  return std::trunc(std::fmin(v, 255.0f));
}

// Snaps red, green and blue to the grid and replaces alpha with the given value.
Color rgb_on_grid(Color c, float alpha) {
  return {quantize_channel(c.r), quantize_channel(c.g), quantize_channel(c.b), alpha};
}

void fill_frame(render::Scene& scene, double width, double height, render::Brush brush) {
  scene.fill(render::FillRule::NonZero, Affine::identity(), std::move(brush), std::nullopt,
             Rect{0, 0, width, height});
}

void two_colour_gradient(render::Scene& scene, double width, double height, Color a, Color b, render::Point end) {
  // The gradient starts at the origin and pads past end, so only the direction and length of end
  // shape it.
  fill_frame(scene, width, height, a);
  fill_frame(scene, width, height, render::LinearGradient{{0, 0}, end, {{0.0f, a}, {1.0f, b}}, render::Extend::Pad});
}

uint32_t arc_segments(double span) {
  // 64 segments per full turn: a quarter turn gives 16, two turns give 128 clamped to 96, and a
  // tiny arc gives 1, raised to 2.
  double n = std::ceil(std::fabs(span) / (2.0 * std::numbers::pi) * 64.0);
  // The cast saturates, so an infinite span cannot overflow the conversion.
  uint32_t count = n > 0 ? (n >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(n)) : 0;  // NaN gives 0
  return std::min<uint32_t>(std::max<uint32_t>(count, 2), 96);
}
}  // namespace

float quantize_channel(float c) { return channel8(c) / 255.0f; }

float quantize_alpha(double s) {
  // std::round rounds half away from zero: 0.5 becomes 127.5 and then 128.
  double v = std::round(s * 255.0);
  if (!(v > 0.0)) return 0.0f;  // NaN gives 0
  return static_cast<float>(std::fmin(v, 255.0)) / 255.0f;
}

void fill_radial_glow(render::Scene& scene, double cx, double cy, double r, const std::vector<ColorStop>& stops) {
  if (!(r > 0.5)) return;
  // The gradient radius is rounded to float precision, while the rectangle uses r as given.
  double rf = static_cast<float>(r);
  scene.fill(render::FillRule::NonZero, Affine::identity(),
             render::RadialGradient{{cx, cy}, 0.0, {cx, cy}, rf, stops, render::Extend::Pad}, std::nullopt,
             Rect{cx - r, cy - r, cx + r, cy + r});
}

void glow_dot(render::Scene& scene, double cx, double cy, double r, Color color, double alpha) {
  if (!(r > 0.3)) return;
  double a = std::fmin(std::fmax(alpha, 0.0), 1.0);  // NaN gives 0
  // Stops run from full alpha at the centre, to half at 0.4, to zero at the rim.
  std::vector<ColorStop> stops{{0.0f, rgb_on_grid(color, quantize_alpha(a))},
                               {0.4f, rgb_on_grid(color, quantize_alpha(std::fmin(a * 0.5, 1.0)))},
                               {1.0f, rgb_on_grid(color, 0.0f)}};
  fill_radial_glow(scene, cx, cy, r, stops);
}

void draw_vignette(render::Scene& scene, double width, double height, Color color, double strength) {
  if (!(strength > 0)) return;
  // At 1920 by 1080 the radius is about 1382 pixels, so the vignette is clear out to about 760
  // pixels, and its full strength lies beyond the corners, which are about 1101 pixels away.
  double radius = static_cast<float>(0.72 * std::max(width, height));
  render::Point c{width / 2, height / 2};
  Color clear = rgb_on_grid(color, 0.0f);
  std::vector<ColorStop> stops{{0.0f, clear}, {0.55f, clear}, {1.0f, rgb_on_grid(color, quantize_alpha(std::fmin(strength, 1.0)))}};
  fill_frame(scene, width, height, render::RadialGradient{c, 0.0, c, radius, std::move(stops), render::Extend::Pad});
}

void fill_vertical_gradient(render::Scene& scene, double width, double height, Color top, Color bottom) {
  two_colour_gradient(scene, width, height, top, bottom, {0, height});
}

void fill_diagonal_gradient(render::Scene& scene, double width, double height, Color first, Color second) {
  two_colour_gradient(scene, width, height, first, second, {width, height});
}

void stroke_arc(render::Scene& scene, double cx, double cy, double r, double a0, double a1, double line_width,
                Color color) {
  stroke_arc_segments(scene, cx, cy, r, a0, a1, arc_segments(a1 - a0), line_width, color);
}

void stroke_arc_segments(render::Scene& scene, double cx, double cy, double r, double a0, double a1,
                         uint32_t segments, double line_width, Color color) {
  if (!(r > 0) || !(line_width > 0)) return;
  // A count of 0 is raised to 1; n segments need n + 1 points, the first a move and the rest
  // lines.
  const uint32_t n = std::max<uint32_t>(segments, 1);
  const double span = a1 - a0;
  BezPath path;
  for (uint32_t i = 0; i <= n; ++i) {
    // Points are evenly spaced by angle; when a1 is below a0 the arc runs the other way.
    double th = a0 + span * i / n;
    render::Point p{cx + r * std::cos(th), cy + r * std::sin(th)};
    if (i == 0)
      path.move_to(p);
    else
      path.line_to(p);
  }
  render::StrokeStyle style;  // round joins and caps, miter limit 4, no dashes
  style.width = line_width;
  scene.stroke(style, Affine::identity(), color, std::nullopt, std::move(path));
}

Color lerp_color(Color a, Color b, double t) {
  const float tf = static_cast<float>(std::fmin(std::fmax(t, 0.0), 1.0));  // NaN gives 0
  auto mix = [&](float x, float y) {
    // Both ends are snapped to the grid before mixing, and the mix truncates: from 0 to 255 at t =
    // 0.25 gives 63.75, stored as 63/255.
    float qa = channel8(x), qb = channel8(y);
    float m = qa + tf * (qb - qa);
    return std::trunc(std::fmin(std::fmax(m, 0.0f), 255.0f)) / 255.0f;
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace melvox::component

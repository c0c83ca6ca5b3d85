/*
 * Computes the shared per-frame helpers that each pack background calls. canvas and tempo_clock
 * turn a FrameContext into doubles, and read_number and read_count bring config values into range.
 * The hash and palette functions give each element values that stay the same from frame to frame.
 * The scene helpers wrap render::Scene calls with fixed defaults. Nothing here keeps state between
 * calls, so every result depends only on its arguments.
 */
#include "component/backgrounds/bgpack_frame.hpp"

#include <algorithm>
#include <cmath>

#include "util/numeric.hpp"

namespace melvox::component::bgpack {

double hash01(double x) {
  // For finite x the result lies in [0, 1). Equal inputs give equal outputs, so choices keyed on
  // an element index hold steady across frames.
  const double y = std::fabs(std::sin(x) * 43758.5453);
  return y - std::floor(y);
}

double element_hash(double i, double k) { return hash01((i * 127.1 + k * 311.7) + 13.0); }

float quantize8(double v) {
  double b = std::round(v * 255.0);
  // The negated test sends NaN, zero and negatives to 0 in one comparison.
  if (!(b > 0.0)) return 0.0f;  // NaN gives 0
  if (b > 255.0) b = 255.0;
  return static_cast<float>(b) * (1.0f / 255.0f);
}

Color at_alpha(Color c, double a) {
  // NaN is handled first because fmin(NaN, 1) returns 1, which would give full opacity.
  if (std::isnan(a)) return c.with_alpha(0.0f);
  return c.with_alpha(quantize_alpha(std::fmin(a, 1.0)));
}

double wrap01(double x) {
  const double m = std::fmod(x, 1.0);
  // fmod keeps the sign of x, so -0.25 is shifted from -0.25 to 0.75.
  return m < 0 ? m + 1.0 : m;
}

int32_t read_count(const json& config, std::string_view key, double lo, double hi) {
  double v = read_number(config, key);
  // Clamping before truncation keeps finite values inside lo..hi, so 9.7 read against 4..18 gives
  // 9.
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return to_i32(std::trunc(v));
}

Canvas canvas(const FrameContext& ctx) {
  return Canvas{static_cast<double>(ctx.width), static_cast<double>(ctx.height), static_cast<double>(ctx.frame),
                beat_frames(ctx), size_unit(ctx)};
}

double TempoClock::phase() const { return std::fmod(c.f, P) / P; }

TempoClock tempo_clock(const FrameContext& ctx) {
  const Canvas c = canvas(ctx);
  const double s = read_number(ctx.config, "speed");
  // The period divides by max(s, 0.01), so a zero or negative speed still gives a finite P. For
  // example, B = 30 and s = 2 give P = 15 frames.
  return TempoClock{c, c.f / c.B, s, read_number(ctx.config, "intensity"), c.B / std::fmax(s, 0.01)};
}

int64_t bounded_count(double v) {
  // NaN compares false with everything, so the negated test rejects it along with zero and
  // negatives.
  if (!std::isfinite(v) || !(v > 0)) return 0;
  return to_i64(std::trunc(v));
}

double beat_frames(const FrameContext& ctx) { return std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0); }

double beat_time(const FrameContext& ctx, double s, double c) {
  return static_cast<double>(ctx.frame) / beat_frames(ctx) * s * c;
}

// The base is 1 at the start of each period and falls toward 0 at its end, so larger k decays
// faster. For example, halfway through with k = 4 gives 0.0625.
double beat_pulse(double f, double P, double k) { return std::pow(1.0 - std::fmod(f, P) / P, k); }

// 1920 by 1080 gives 10.8.
double size_unit(const FrameContext& ctx) { return static_cast<double>(std::min(ctx.width, ctx.height)) / 100.0; }

Color palette_cycle(const std::vector<Color>& palette, double x) {
  const size_t n = palette.size();
  if (n == 0) return kBlack;
  double r = std::fmod(x, 1.0);
  if (r < 0) r += 1.0;
  // For example, x = 0.5 with three colours gives M = 1.5, which blends entries 1 and 2 at t =
  // 0.5.
  const double M = r * static_cast<double>(n);
  const double fl = std::floor(M);
  const uint64_t k = to_u64(fl);
  const double t = std::clamp(M - fl, 0.0, 1.0);
  // The modulo on k + 1 blends the last entry back into the first. The clamp and the NaN check
  // keep t inside 0..1.
  return lerp_color(palette[k % n], palette[(k + 1) % n], std::isnan(t) ? 0.0 : t);
}

void push_frame_layer(render::Scene& scene, double w, double h, render::Mix mix, float opacity) {
  scene.push_layer(render::BlendMode{mix, render::Compose::SrcOver}, opacity, render::Affine::identity(),
                   render::Rect{0, 0, w, h});
}

void fill(render::Scene& scene, render::Brush brush, render::Shape shape, const render::Affine& transform) {
  scene.fill(render::FillRule::NonZero, transform, std::move(brush), std::nullopt, std::move(shape));
}

void fill_frame(render::Scene& scene, double w, double h, render::Brush brush) {
  fill(scene, std::move(brush), render::Rect{0, 0, w, h});
}

void stroke(render::Scene& scene, double width, render::Brush brush, render::Shape shape,
            const render::Affine& transform) {
  scene.stroke(render::StrokeStyle::of_width(width), transform, std::move(brush), std::nullopt, std::move(shape));
}

render::BezPath open_path(const std::vector<Point>& points) {
  render::BezPath p;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      p.move_to(points[i]);
    else
      p.line_to(points[i]);
  }
  return p;
}

render::BezPath closed_path(const std::vector<Point>& points) {
  render::BezPath p = open_path(points);
  // Only a path that started with a move-to is closed.
  if (!points.empty()) p.close();
  return p;
}

render::BezPath closed_path(std::initializer_list<Point> points) { return closed_path(std::vector<Point>(points)); }

render::LinearGradient linear(Point a, Point b, std::vector<render::ColorStop> stops) {
  return render::LinearGradient{a, b, std::move(stops), render::Extend::Pad};
}

render::RadialGradient radial(Point c, double r, std::vector<render::ColorStop> stops) {
  // The start circle has radius 0 at the same centre, so colour runs from c outward to radius r.
  return render::RadialGradient{c, 0.0, c, r, std::move(stops), render::Extend::Pad};
}

ComponentMeta pack_meta(std::string_view id, std::string_view name, std::string_view description,
                        std::string_view category, std::string_view accent, std::vector<std::string> tags) {
  ComponentMeta m = ComponentMeta::make(id, name, description);
  m.category = std::string(category);
  m.accent = std::string(accent);
  m.tags = std::move(tags);
  return m;
}

FieldList motion_fields(double intensity_default) {
  FieldList f;
  f = slider_field(std::move(f), "speed", "Tempo speed", 1.0, 0.25, 4, 0.25, "Motion");
  f = slider_field(std::move(f), "intensity", "Intensity", intensity_default, 0, 1, 0.05, "Motion");
  return f;
}

}  // namespace melvox::component::bgpack

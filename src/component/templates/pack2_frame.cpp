/*
 * Stateless helpers for the pack templates: springs read from a LineContext, band weights, and
 * 8-bit colour maths in which read_rgb8, mix8 and scale8 keep unclamped doubles and only to_rgba8
 * clamps them into an Rgba.
 */
#include "component/templates/pack2_frame.hpp"

#include <algorithm>
#include <cmath>

#include "util/numeric.hpp"

namespace melvox::component::pack2 {

double adaptive_settle(uint32_t line_frames) {
  // For example, 45 frames gives 15, 90 is capped at 18 and 2 is raised to 1.
  return std::max(std::min(static_cast<double>(line_frames) / 3.0, 18.0), 1.0);
}

double line_spring(const LineContext& ctx, const SpringConfig& config, double settle) {
  return spring(static_cast<double>(ctx.frame_in_line), static_cast<double>(ctx.fps), config, settle);
}

std::optional<double> delayed_spring(const LineContext& ctx, double delay, const SpringConfig& config, double settle) {
  const double local = static_cast<double>(ctx.frame_in_line) - delay;
  // The negated test also returns nothing for a NaN delay.
  if (!(local >= 0)) return std::nullopt;
  return spring(local, static_cast<double>(ctx.fps), config, settle);
}

double exit_fade(const LineContext& ctx, double k) {
  return pack::exit_envelope(ctx.frame_in_line, ctx.line_frames, k);
}

double line_alpha(double spring_value, double exit) {
  return pack::clamp01((1.0 - exit) * pack::clamp01(spring_value));
}

// For example, b.x = 100, width 200 and w = 50 give 50 at p = 0 and 350 at p = 1, a full band
// outside the box at each end.
double band_centre(const LineBlock& b, double w, double p) { return b.x - w + (2.0 * w + b.width) * p; }

double band_weight(double glyph_centre, double band_centre, double w, double strength) {
  const double d = std::fabs(glyph_centre - band_centre);
  const double half = w / 2.0;
  // For example, w = 160 and d = 40 give half = 80 and a weight of 0.5 x strength; a NaN distance
  // gives 0.
  if (!(d < half)) return 0;
  return (1.0 - d / half) * strength;
}

Rgb8 read_rgb8(const json& config, std::string_view key) {
  const Rgba c = pack::read_color(config, key);
  return {std::round(c.r * 255.0), std::round(c.g * 255.0), std::round(c.b * 255.0)};
}

Rgb8 mix8(Rgb8 a, Rgb8 b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb8 scale8(Rgb8 c, double k) { return {c.r * k, c.g * k, c.b * k}; }

namespace {
// fmax and fmin return the non-NaN operand, so NaN becomes 0 before to_u8.
uint8_t channel_byte(double v) { return to_u8(std::trunc(std::fmin(std::fmax(v, 0.0), 255.0))); }
}  // namespace

Rgba to_rgba8(Rgb8 c, double alpha) {
  return pack::with_alpha(Rgba::rgba8(channel_byte(c.r), channel_byte(c.g), channel_byte(c.b)), alpha);
}

int32_t rounded_count(double v) { return to_i32(std::round(v)); }
int32_t truncated_count(double v) { return to_i32(v); }

FieldList add_fields(FieldList fields, const std::vector<OwnField>& own) {
  for (const OwnField& f : own) {
    if (const auto* s = std::get_if<pack::Slider>(&f)) {
      fields = pack::add_sliders(std::move(fields), {*s});
    } else {
      const auto& c = std::get<ColourField>(f);
      fields = color_field(std::move(fields), c.key, c.label, c.value, c.group);
    }
  }
  return fields;
}

}  // namespace melvox::component::pack2

/*
 * Shared drawing helpers for the tv2 packs: channel mixing on whole 8-bit steps, a sine-based
 * hash, polar points, two-stop padded gradients, glow discs, rounded boxes with a capped radius
 * and centred clock text. None of them keep state. draw_centred expects a layout from
 * centred_text, since it shifts by half the frame width to centre that frame-wide box on cx.
 */
#include "component/time_visuals/tv2_frame.hpp"

#include <algorithm>
#include <cmath>

namespace melvox::component::tv2 {

namespace {
// Both ends are snapped to the 0..255 grid before mixing: 0.5 and 1.0 at t = 0.5 give 128, 255 and
// then 192. A NaN t yields 0.
uint8_t channel(float a, float b, double t) {
  const double s = std::round(a * 255.0f), d = std::round(b * 255.0f);
  const double v = std::round(s + (d - s) * t);
  return static_cast<uint8_t>(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0);
}
}  // namespace

Color mix8(Color a, Color b, double t) {
  return Color::rgba8(channel(a.r, b.r, t), channel(a.g, b.g, t), channel(a.b, b.b, t));
}

double hash01(double v) {
  const double x = std::fabs(std::sin(v) * 43758.5453);
  return x - std::floor(x);
}

Point polar(Point c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

render::RadialGradient radial(Point c, double r, Color inner, Color outer) {
  return render::RadialGradient{c, 0.0, c, r, {{0.0f, inner}, {1.0f, outer}}, render::Extend::Pad};
}

render::LinearGradient linear(Point a, Point b, Color first, Color second) {
  return render::LinearGradient{a, b, {{0.0f, first}, {1.0f, second}}, render::Extend::Pad};
}

void fill_glow(Scene& scene, Point c, double r, Color colour, float alpha) {
  fill(scene, radial(c, r, colour.with_alpha(alpha), colour.with_alpha(0.0f)), Circle{c, r});
}

RoundedRect rounded(double x0, double y0, double x1, double y1, double r) {
  // Half the shorter side, with fabs, so a box given with swapped corners still caps the radius.
  const double limit = std::fmin(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 2;
  return RoundedRect(Rect{x0, y0, x1, y1}, std::fmin(r, limit));
}

TextLayout centred_text(const Inputs& in, std::string_view text, double size, double spacing) {
  return in.text(text, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(spacing),
                 static_cast<float>(in.W), Alignment::Center);
}

void draw_centred(Scene& scene, const TextLayout& layout, const Inputs& in, double cx, double ty, Color colour) {
  // The layout is centred in a box one frame wide, so moving it left by W / 2 puts its centre on
  // cx.
  draw_text(scene, layout, cx - in.W / 2, ty, colour);
}

}  // namespace melvox::component::tv2

#pragma once
// What the Organic, Studio, Neon, Playful and Cinematic packs add to the pack frame
// (tvpack_frame.hpp): colours mixed on the 8-bit grid, soft glows, gradients, rounded boxes, and
// the clock text centred on a point.
#include <string_view>
#include <vector>

#include "component/time_visuals/tvpack_frame.hpp"

namespace melvox::component::tv2 {

using namespace tvpack;

// a + (b - a) t per channel, rounded to the nearest integer and clamped to 0..255; opaque.
Color mix8(Color a, Color b, double t);

// fract(|sin(v) * 43758.5453|).
double hash01(double v);

Point polar(Point c, double r, double a);

// A radial gradient about c from radius 0 to r through `inner` and `outer`.
render::RadialGradient radial(Point c, double r, Color inner, Color outer);
// A linear gradient from a to b through two stops.
render::LinearGradient linear(Point a, Point b, Color first, Color second);
// A disc of radius r about c whose gradient runs from `colour` at `alpha` to transparent.
void fill_glow(Scene& scene, Point c, double r, Color colour, float alpha);

// A rounded rectangle whose radius is limited to half its shorter side.
RoundedRect rounded(double x0, double y0, double x1, double y1, double r);

// A text laid out centred in a box as wide as the frame (line height 1, no uppercasing).
TextLayout centred_text(const Inputs& in, std::string_view text, double size, double spacing);
// That text drawn centred on cx with its top at ty.
void draw_centred(Scene& scene, const TextLayout& layout, const Inputs& in, double cx, double ty, Color colour);

}  // namespace melvox::component::tv2

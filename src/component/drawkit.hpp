#pragma once
// Drawing routines shared by many components. Their stops, radii and segment counts are part of
// the look of hundreds of components, so they are fixed here; none keeps any state.
#include <cstdint>
#include <vector>

#include "render/scene.hpp"

namespace melvox::component {

// One channel on the 8-bit grid: trunc(clamp(c * 255 + 0.5, 0, 255)) / 255.
float quantize_channel(float c);
// An alpha from a 64-bit strength: round(s * 255) half away from zero, clamped, / 255.
float quantize_alpha(double s);

// A soft disc: fills the square (cx - r, cy - r)-(cx + r, cy + r) with a radial gradient from
// radius 0 to r about (cx, cy), through the caller's stops. Nothing when r <= 0.5.
void fill_radial_glow(render::Scene& scene, double cx, double cy, double r, const std::vector<render::ColorStop>& stops);

// A glowing dot of the colour (its own alpha ignored) at `alpha`. Nothing when r <= 0.3.
void glow_dot(render::Scene& scene, double cx, double cy, double r, render::Color color, double alpha);

// The full-frame vignette, darkening towards the colour (its own alpha ignored) at the edges.
// Nothing when strength <= 0.
void draw_vignette(render::Scene& scene, double width, double height, render::Color color, double strength);

// Full-frame two-colour gradients: a solid fill of the first colour, then the gradient over it.
void fill_vertical_gradient(render::Scene& scene, double width, double height, render::Color top,
                            render::Color bottom);
void fill_diagonal_gradient(render::Scene& scene, double width, double height, render::Color first,
                            render::Color second);

// An arc from angle a0 to a1 (radians, clockwise on screen) as a polyline of 2 to 96 segments
// (64 per full turn), stroked with round joins and caps. Nothing when r <= 0 or line_width <= 0.
void stroke_arc(render::Scene& scene, double cx, double cy, double r, double a0, double a1, double line_width,
                render::Color color);
// The same with the caller's segment count (at least 1).
void stroke_arc_segments(render::Scene& scene, double cx, double cy, double r, double a0, double a1,
                         uint32_t segments, double line_width, render::Color color);

// Mixes a toward b by t on the 8-bit grid, truncating (black and white at 0.5 give 127/255).
render::Color lerp_color(render::Color a, render::Color b, double t);

}  // namespace melvox::component

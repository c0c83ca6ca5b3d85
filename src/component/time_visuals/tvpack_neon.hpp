#pragma once
// The Neon pack's two glow routines; every neon tube and glowing dot of the pack is drawn with
// them, straight into the scene (no layer of their own).
#include "render/scene.hpp"

namespace melvox::component::neon {

// Strokes the path as a tube: a wide faint haze (4 x width), a glow (2.2 x width) and a core
// lifted 55 % towards white (1 x width), round joins and caps. The colour's own alpha is ignored;
// `alpha` is clamped to [0, 1] and scales the three passes; nothing is drawn at 0 (or NaN).
void draw_neon_stroke(render::Scene& scene, const render::BezPath& path, render::Color colour, double width,
                      double alpha);

// A glowing dot about (x, y): a radial halo out to 3.2 x radius, a body of the radius and a core
// of 0.45 x radius lifted 70 % towards white. Nothing when the radius is 0 or less (or NaN).
void draw_neon_dot(render::Scene& scene, double x, double y, double radius, render::Color colour);

// Each 8-bit channel of the colour moved the share k of the way to 255, rounded half away from
// zero; opaque.
render::Color lift(render::Color colour, float k);

}  // namespace melvox::component::neon

#pragma once
// Small helpers shared by the stand-alone backgrounds: the hash, beat clocks and the full-frame
// fills and layers they all open with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "component/contract.hpp"
#include "render/scene.hpp"

namespace melvox::component::classic_bg {

// fract(|sin(v) * 43758.5453|) in double precision; the order matters, the sine amplifies.
inline double hash(double v) {
  const double x = std::fabs(std::sin(v) * 43758.5453);
  return x - std::floor(x);
}

// Frames per beat, never below one frame.
inline double beat_frames(const FrameContext& ctx) { return std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0); }

// One percent of the shorter side.
inline double unit(const FrameContext& ctx) { return static_cast<double>(std::min(ctx.width, ctx.height)) / 100.0; }

// (1 - (f mod period) / period) ^ exponent: 1 on the beat, falling off before the next.
inline double beat_pulse(double f, double period, double exponent) {
  return std::pow(1.0 - std::fmod(f, period) / period, exponent);
}

// The angle of a wheel that turns once every `beats_per_turn` beats. A turn length of zero
// (only possible without normalisation) leaves the wheel at rest instead of going non-finite.
inline double turn_angle(double f, double B, double beats_per_turn) {
  const double a = f / B / beats_per_turn * 6.283185307179586;
  return std::isfinite(a) ? a : 0.0;
}

inline render::Rect frame_rect(double W, double H) { return render::Rect{0, 0, W, H}; }

inline void fill_frame(render::Scene& scene, double W, double H, render::Brush brush) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), std::move(brush), std::nullopt, frame_rect(W, H));
}

// Fills any shape with the non-zero rule and the identity transform.
inline void fill_plain(render::Scene& scene, render::Brush brush, render::Shape shape) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), std::move(brush), std::nullopt, std::move(shape));
}

// A layer over the whole frame in which everything adds light (screen mix, source-over).
inline void push_screen_layer(render::Scene& scene, double W, double H) {
  scene.push_layer(render::BlendMode{render::Mix::Screen, render::Compose::SrcOver}, 1.0f, render::Affine::identity(),
                   frame_rect(W, H));
}

inline render::RadialGradient centred_radial(render::Point c, double radius, std::vector<render::ColorStop> stops) {
  return render::RadialGradient{c, 0.0, c, radius, std::move(stops), render::Extend::Pad};
}

}  // namespace melvox::component::classic_bg

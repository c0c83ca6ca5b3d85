#pragma once
// What every pack background shares: lenient setting readers, the beat clock and pulse, the
// element hash, palette cycling, the frame clip layer and the catalogue/schema openers.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "component/contract.hpp"
#include "component/drawkit.hpp"
#include "component/templates/classic_config.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::component::bgpack {

using classic::read_number;
using render::Color;
using render::Point;

// A colour setting as an opaque colour; missing or unparsable reads as opaque black.
inline Color read_color(const json& config, std::string_view key) { return classic::read_color(config, key); }

inline const Color kBlack{0, 0, 0, 1};
inline const Color kWhite{1, 1, 1, 1};

// fract(|sin(x) * 43758.5453|) in double precision.
double hash01(double x);
// hash01((i * 127.1 + k * 311.7) + 13): value number k of element i.
double element_hash(double i, double k);
// round(v * 255) half away from zero, clamped to 0..255, times the float 1/255 (NaN gives 0).
float quantize8(double v);

// The colour (r, g, b unchanged) at a computed opacity on the 8-bit grid: min(a, 1) first,
// NaN and negatives give 0.
Color at_alpha(Color c, double a);
// fmod(x, 1), plus 1 when negative.
double wrap01(double x);

// read_number raised to lo, lowered to hi, truncated to a 32-bit integer (NaN gives 0).
int32_t read_count(const json& config, std::string_view key, double lo, double hi);

// The frame's sizes and clock as doubles: w, h, the frame number f, B = beat_frames, u = size_unit.
struct Canvas {
  double w, h, f, B, u;
};
Canvas canvas(const FrameContext& ctx);

// A loop bound from a real count: trunc(v) when finite and positive, else 0 (a zero cell size
// gives an unbounded count; that element then draws nothing).
int64_t bounded_count(double v);

// max(frames per beat, 1).
double beat_frames(const FrameContext& ctx);
// frame / beat_frames * s * c, left to right.
double beat_time(const FrameContext& ctx, double s, double c);
// (1 - fmod(f, P) / P) ^ k.
double beat_pulse(double f, double P, double k);
// min(width, height) / 100, the minimum taken on the integer sizes.
double size_unit(const FrameContext& ctx);

// The tempo clock of a member: the canvas, K = f / B, speed s and intensity I as read, and the
// tempo period P = B / max(s, 0.01) that its beat phase and pulses run over.
struct TempoClock {
  Canvas c;
  double K, s, I, P;
  // fmod(f, P) / P: 0 at the start of each period.
  double phase() const;
  // (1 - phase) ^ n.
  double pulse(double n) const { return beat_pulse(c.f, P, n); }
};
TempoClock tempo_clock(const FrameContext& ctx);

// The colour at x on the cyclic palette, blending each entry into the next (lerp_color).
Color palette_cycle(const std::vector<Color>& palette, double x);

// A clip layer over the whole frame with the mix (source-over) and opacity; close it with pop_layer.
void push_frame_layer(render::Scene& scene, double w, double h, render::Mix mix, float opacity = 1.0f);

// Fills with the non-zero rule, under the identity unless a transform is given.
void fill(render::Scene& scene, render::Brush brush, render::Shape shape,
          const render::Affine& transform = render::Affine::identity());
void fill_frame(render::Scene& scene, double w, double h, render::Brush brush);
// Strokes with round joins and caps, miter limit 4, no dashes.
void stroke(render::Scene& scene, double width, render::Brush brush, render::Shape shape,
            const render::Affine& transform = render::Affine::identity());

// An open polyline through the points: a move-to, then line-tos.
render::BezPath open_path(const std::vector<Point>& points);
// A closed path through the points (nothing drawn for fewer than two).
render::BezPath closed_path(const std::vector<Point>& points);
render::BezPath closed_path(std::initializer_list<Point> points);

// A gradient brush helper: stops in order.
render::LinearGradient linear(Point a, Point b, std::vector<render::ColorStop> stops);
render::RadialGradient radial(Point c, double r, std::vector<render::ColorStop> stops);

// The catalogue entry: category, accent and tags set in that order.
ComponentMeta pack_meta(std::string_view id, std::string_view name, std::string_view description,
                        std::string_view category, std::string_view accent, std::vector<std::string> tags);
// The two common fields: speed 1 (0.25..4 step 0.25) and intensity (0..1 step 0.05), group "Motion".
FieldList motion_fields(double intensity_default);

}  // namespace melvox::component::bgpack

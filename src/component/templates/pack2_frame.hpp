#pragma once
// What the Wave, Faux-3D, Particle, Cinematic and Experimental packs add to the pack frame:
// line springs with a member's own spring and settle, the clamped line alpha, delayed glyph
// springs, block geometry, band sweeps, colours mixed on the 8-bit scale, saturating counts,
// and schemas that mix sliders with colour fields. Everything else comes from pack_frame.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "component/templates/pack_frame.hpp"

namespace melvox::component::pack2 {

using pack::LineBlock;
using pack::PlacedGlyph;
using pack::Rgba;

// ---- springs and envelopes

// max(min(len / 3, 18), 1) frames, not rounded.
double adaptive_settle(uint32_t line_frames);
// The member's spring over the whole line.
double line_spring(const LineContext& ctx, const SpringConfig& config, double settle);
// The spring of an element started `delay` frames into the line; none before its start (such an
// element is not drawn, and its spring is never evaluated at a negative time).
std::optional<double> delayed_spring(const LineContext& ctx, double delay, const SpringConfig& config, double settle);
// The exit fade of the context's frame with exit start k.
double exit_fade(const LineContext& ctx, double k);
// clamp((1 - exit) x clamp(spring, 0, 1), 0, 1).
double line_alpha(double spring_value, double exit);

// ---- block geometry (the block origin is the wrap box's top left)

inline double block_centre_x(const LineBlock& b) { return b.x + b.width / 2.0; }
inline double block_centre_y(const LineBlock& b) { return b.y + b.height / 2.0; }
inline double block_bottom(const LineBlock& b) { return b.y + b.height; }
// The middle of the glyph's advance on the frame, and its baseline.
inline double glyph_centre_x(const LineBlock& b, const PlacedGlyph& g) { return b.x + g.x + g.advance / 2.0; }
inline double glyph_baseline(const LineBlock& b, const PlacedGlyph& g) { return b.y + g.y; }

// ---- band sweep: a band of width w crossing the box once per beat

// Centre x of the band at beat position p: from w left of the box to w right of it.
double band_centre(const LineBlock& b, double w, double p);
// (1 - d / (w / 2)) x strength for d = |glyph centre - band centre| < w / 2, else 0.
double band_weight(double glyph_centre, double band_centre, double w, double strength);

// ---- colours on the 8-bit scale

// Channels on 0..255 (parsed bytes, or mixes of them).
struct Rgb8 {
  double r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
// A colour setting's bytes; black when it does not parse.
Rgb8 read_rgb8(const json& config, std::string_view key);
// a + (b - a) x t per channel, unclamped.
Rgb8 mix8(Rgb8 a, Rgb8 b, double t);
// Every channel times k.
Rgb8 scale8(Rgb8 c, double k);
// Each channel clamped to 0..255 and truncated before dividing by 255; alpha as quantize8.
Rgba to_rgba8(Rgb8 c, double alpha);

// ---- counts from settings

// round half away from zero, then a saturating 32-bit conversion (NaN gives 0).
int32_t rounded_count(double v);
// toward zero, saturating (NaN gives 0).
int32_t truncated_count(double v);

// ---- schemas

// A colour row of a member's own settings.
struct ColourField {
  std::string_view key, label, value, group;
};
using OwnField = std::variant<pack::Slider, ColourField>;
// Appends sliders and colour fields in the given order.
FieldList add_fields(FieldList fields, const std::vector<OwnField>& own);

}  // namespace melvox::component::pack2

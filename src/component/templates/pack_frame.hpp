#pragma once
// The frame every pack template (Kinetic, Impact, Glitch, Neon, Minimal) builds on: lenient
// setting readers, the centred line block, entry and exit envelopes, beat clocks, and the
// section-line hand-off. Everything is a pure function of the line context and the settings.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/anim.hpp"
#include "component/timeline.hpp"
#include "component/contract.hpp"
#include "component/meta.hpp"
#include "component/schema.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::component::pack {

// One laid-out lyric line placed on the canvas (origin = top-left of the wrap box), with the
// font size it was laid out at.
struct LineBlock : TextBlock {
  float font_size = 0;
};
using PlacedGlyph = PositionedGlyph;
using Rgba = render::Color;

inline constexpr Rgba kOpaqueBlack{0, 0, 0, 1};

// ---- readers: a render never fails, whatever the configuration holds

// Any JSON number as a double; anything else reads 0.
double read_number(const json& config, std::string_view key);
// A parsable colour string as an opaque colour, else the fallback.
Rgba read_color(const json& config, std::string_view key, Rgba fallback = kOpaqueBlack);
bool read_bool(const json& config, std::string_view key);
std::string read_text(const json& config, std::string_view key);

// round(v * 255) half away from zero, clamped to 0..255, times the f32 value of 1/255.
float quantize8(double v);
// fract(|sin(x) * 43758.5453|), in double precision.
double hash01(double x);

inline double clamp01(double v) { return std::fmin(std::fmax(v, 0.0), 1.0); }
// The clamped blend from a to b by s: a + (b - a) * clamp(s, 0, 1).
inline double blend(double a, double b, double s) { return a + (b - a) * clamp01(s); }
// The colour with its alpha replaced by quantize8(alpha).
inline Rgba with_alpha(Rgba c, double alpha) { return c.with_alpha(quantize8(alpha)); }

// ---- placement

// fontScale x base size x aspect factor x size_factor, in double precision, then single.
float line_font_size(double font_scale, model::LineKind kind, AspectClass cls, double size_factor = 1.0);
float line_wrap_width(uint32_t width, AspectClass cls);
// Lays the line out centred on the canvas: font, uppercase and fontScale from the settings,
// letter spacing = factor x font size + extra pixels (in single precision); size_factor shrinks
// or grows the text size itself.
LineBlock layout_line_block(const LineContext& ctx, const json& config, float line_height, float spacing_factor,
                            double size_factor = 1.0, float extra_spacing = 0);

// ---- envelopes

// Linear exit from floor(k * len) towards len; never 1 on a line's own frames.
double exit_envelope(double frame, double len, double k);
// The whole-line spring {1, 16, 150}, settling in max(min(len / 3, 18), 1) frames.
double line_entry_spring(const LineContext& ctx);
// line_entry_spring x (1 - exit_envelope(k)); not clamped.
double line_envelope(const LineContext& ctx, double k);
// The glyph's own spring, started stagger x i frames into the line; none before its start
// (such a glyph is not drawn).
std::optional<double> glyph_entry_spring(const LineContext& ctx, size_t i, double stagger, const SpringConfig& config,
                                         double settle);
// 0 below low, 1 above high, linear between.
double entry_alpha(double s, double low, double high);

// ---- beat clocks, with B = max(frames_per_beat, 1)

double beat_frames(float frames_per_beat);
double beat_phase(uint32_t frame_in_line, float frames_per_beat);     // 2 pi f / B, not wrapped
double beat_position(uint32_t frame_in_line, float frames_per_beat);  // fmod(f, B) / B
double beat_pulse(uint32_t frame_in_line, float frames_per_beat, double sharpness);  // (1 - position)^sharpness

// ---- catalogue and skeleton

struct CatalogueEntry {
  std::string_view id, name, category, accent, preview, description;
  std::vector<std::string_view> tags;
};
ComponentMeta describe_entry(const CatalogueEntry& entry);

// A slider row of a member's own settings.
struct Slider {
  std::string_view key, label, group;
  double value, min, max, step;
};
FieldList add_sliders(FieldList fields, const std::vector<Slider>& sliders);

// Section lines get the shared label; every other line goes to draw_line.
class PackTemplate : public Template {
 public:
  void render(render::Scene& scene, const LineContext& ctx) const final;

 protected:
  virtual void draw_line(render::Scene& scene, const LineContext& ctx) const = 0;
};

// Pivot offsets that move a glyph's pivot onto the point (cx, cy) of the canvas.
inline double pivot_dx_to(const LineBlock& b, const PlacedGlyph& g, double cx) {
  return cx - (b.x + g.x + g.advance / 2.0);
}
inline double pivot_dy_to(const LineBlock& b, const PlacedGlyph& g, double cy) { return cy - (b.y + g.y); }

// The whole text translated to (x, y), in one colour.
void draw_text_at(render::Scene& scene, const LineBlock& block, double x, double y, Rgba color);

// Every glyph of the block scaled by (sx, sy) about the canvas point (cx, cy), then moved by
// (dx, dy): the whole line scales as one.
void draw_glyphs_about(render::Scene& scene, const LineBlock& block, double cx, double cy, double sx, double sy,
                       double dx, double dy, Rgba color);

// Plain scene shapes with the identity transform and a solid colour; strokes with round joins
// and caps, miter limit 4.
void stroke_circle(render::Scene& scene, double cx, double cy, double r, double width, Rgba color);
void stroke_segment(render::Scene& scene, double x0, double y0, double x1, double y1, double width, Rgba color);
void fill_circle(render::Scene& scene, double cx, double cy, double r, Rgba color);
void fill_rect(render::Scene& scene, double x0, double y0, double x1, double y1, Rgba color);
void blurred_rect(render::Scene& scene, double x0, double y0, double x1, double y1, double radius, double std_dev,
                  Rgba color);

// How a member's glyphs enter: each glyph's spring starts stagger x i frames into the line;
// its opacity is entry_alpha(s, low, high) x (1 - exit), clamped.
struct GlyphEntry {
  double stagger;
  SpringConfig spring;
  double settle;
  double low, high;
};

// The glyph path with glyph envelopes: fn(i, glyph, s, alpha) for every glyph that has started
// and is visible, in layout order; i counts every glyph, skipped ones included.
template <class Fn>
void for_each_entered_glyph(const LineContext& ctx, const LineBlock& block, double exit, const GlyphEntry& entry,
                            Fn&& fn) {
  const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const std::optional<double> s = glyph_entry_spring(ctx, i, entry.stagger, entry.spring, entry.settle);
    if (!s) continue;
    const double a = clamp01(entry_alpha(*s, entry.low, entry.high) * (1.0 - exit));
    if (!(a > 0)) continue;
    fn(i, glyphs[i], *s, a);
  }
}

}  // namespace melvox::component::pack

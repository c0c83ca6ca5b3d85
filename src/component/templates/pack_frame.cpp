/*
 * Supplies the shared frame that every pack template builds on. The setting readers forward to the
 * classic readers, so a missing or malformed value always yields a default and never an error. The
 * layout sizes text by line kind and canvas aspect, then centres it on the canvas. Envelopes
 * combine a spring entry with a linear exit, and the beat clocks derive phase, position and pulse
 * from the frame within the line. PackTemplate::render sends section lines to the shared label and
 * every other line to the subclass's draw_line. All functions compute from their arguments alone
 * and keep no state between frames.
 */
#include "component/templates/pack_frame.hpp"

#include <algorithm>
#include <numbers>

#include "component/backgrounds/classic_common.hpp"
#include "component/templates/classic_config.hpp"

namespace melvox::component::pack {

// Each reader forwards to its classic counterpart, so pack and classic templates read the same
// settings the same way; read_bool uses the classic toggle reader.
double read_number(const json& config, std::string_view key) { return classic::read_number(config, key); }
Rgba read_color(const json& config, std::string_view key, Rgba fallback) {
  return classic::read_color(config, key, fallback);
}
bool read_bool(const json& config, std::string_view key) { return classic::read_toggle(config, key); }
std::string read_text(const json& config, std::string_view key) { return classic::read_string(config, key); }

float quantize8(double v) {
  // Worked example: v = 0.5 gives round(127.5) = 128, so the alpha is 128/255; v = 1.2 gives 306,
  // which is clamped to 255.
  double b = std::round(v * 255.0);
  // The negated test also sends negative values to 0; for example, v = -0.2 gives round(-51).
  if (!(b > 0.0)) b = 0.0;  // NaN gives 0
  if (b > 255.0) b = 255.0;
  return static_cast<float>(b) * (1.0f / 255.0f);
}

// Uses the background hash, so a given input yields the same pseudo-random value in every
// component that calls it.
double hash01(double x) { return classic_bg::hash(x); }

namespace {

// Base pixel sizes before scaling; Verse, and Section if it ever reached here, fall through to
// 116.
double base_size(model::LineKind kind) {
  switch (kind) {
    case model::LineKind::Chorus: return 140;
    case model::LineKind::Adlib: return 170;
    case model::LineKind::Verse:
    case model::LineKind::Section: break;  // sections never reach the block layout
  }
  return 116;
}

double size_factor(AspectClass cls) {
  switch (cls) {
    case AspectClass::Portrait: return 0.74;
    case AspectClass::Square: return 0.86;
    case AspectClass::Landscape: break;
  }
  return 1.0;
}

// Horizontal margin removed from the canvas width to get the wrap width; on a 1080-wide Portrait
// canvas that leaves 1000.
double margin(AspectClass cls) {
  switch (cls) {
    case AspectClass::Portrait: return 80;
    case AspectClass::Square: return 128;
    case AspectClass::Landscape: break;
  }
  return 220;
}

}  // namespace

float line_font_size(double font_scale, model::LineKind kind, AspectClass cls, double factor) {
  return static_cast<float>(font_scale * base_size(kind) * size_factor(cls) * factor);
}

float line_wrap_width(uint32_t width, AspectClass cls) {
  // The floor of 1 keeps the wrap width positive when the canvas is narrower than its margin; for
  // example, a Landscape width of 100 gives -120, which becomes 1.
  return static_cast<float>(std::max(static_cast<double>(width) - margin(cls), 1.0));
}

// Builds a LineBlock whose wrap box spans the canvas minus the margin, split evenly left and
// right, and whose height is centred vertically.
LineBlock layout_line_block(const LineContext& ctx, const json& config, float line_height, float spacing_factor,
                            double scale, float extra_spacing) {
  const AspectClass cls = aspect_class(ctx.width, ctx.height);
  const float size = line_font_size(read_number(config, "fontScale"), ctx.line.kind, cls, scale);
  const float wrap = line_wrap_width(ctx.width, cls);
  LineBlock b;
  // Letter spacing scales with the font size; for example, spacing_factor 0.02 at size 116 gives
  // 2.32 px plus extra_spacing.
  b.layout = layout_text(ctx.fonts, ctx.line.text, read_text(config, "font"), size, line_height,
                         spacing_factor * size + extra_spacing, read_bool(config, "uppercase"), wrap, Alignment::Center);
  b.font_size = size;
  b.width = wrap;
  b.height = b.layout.height;
  // Worked example: on a 1920-wide Landscape canvas the wrap is 1700, so x = 960 - 850 = 110.
  b.x = 0.5 * static_cast<double>(ctx.width) - 0.5 * static_cast<double>(wrap);
  b.y = 0.5 * static_cast<double>(ctx.height) - 0.5 * b.height;
  return b;
}

double exit_envelope(double frame, double len, double k) {
  // The ramp begins at floor(k * len); with len 100 and k 0.82 the fade starts at frame 82.
  return classic::exit_ramp(frame, len, std::floor(k * len));
}

double line_entry_spring(const LineContext& ctx) {
  // The settle time is a third of the line, capped at 18 frames and at least 1: 30 frames give 10,
  // 90 give 18, and 0 gives 1.
  const double settle = std::max(std::min(static_cast<double>(ctx.line_frames) / 3.0, 18.0), 1.0);
  return spring(static_cast<double>(ctx.frame_in_line), static_cast<double>(ctx.fps), {1, 16, 150, false}, settle);
}

double line_envelope(const LineContext& ctx, double k) {
  // The spring fades the line in and the exit ramp fades it out; callers that need an opacity
  // clamp the product themselves.
  return line_entry_spring(ctx) * (1.0 - exit_envelope(ctx.frame_in_line, ctx.line_frames, k));
}

std::optional<double> glyph_entry_spring(const LineContext& ctx, size_t i, double stagger, const SpringConfig& config,
                                         double settle) {
  // Each glyph starts stagger x i frames later; with stagger 1.2, glyph 5 at frame 4 has local -2
  // and so returns nullopt.
  const double local = static_cast<double>(ctx.frame_in_line) - stagger * static_cast<double>(i);
  if (local < 0) return std::nullopt;
  return spring(local, static_cast<double>(ctx.fps), config, settle);
}

double entry_alpha(double s, double low, double high) {
  if (s < low) return 0;
  if (s > high) return 1;
  // Worked example: with low 0 and high 0.6, s = 0.3 gives 0.5.
  return (s - low) / (high - low);
}

// The floor of 1 keeps the divisions in beat_phase and beat_position finite when frames_per_beat
// is 0 or negative.
double beat_frames(float frames_per_beat) { return std::fmax(static_cast<double>(frames_per_beat), 1.0); }

double beat_phase(uint32_t frame_in_line, float frames_per_beat) {
  return 2.0 * std::numbers::pi * static_cast<double>(frame_in_line) / beat_frames(frames_per_beat);
}

double beat_position(uint32_t frame_in_line, float frames_per_beat) {
  const double B = beat_frames(frames_per_beat);
  // Worked example: frame 50 with B = 24 gives fmod 2, so the position is 2/24 ≈ 0.083.
  return std::fmod(static_cast<double>(frame_in_line), B) / B;
}

double beat_pulse(uint32_t frame_in_line, float frames_per_beat, double sharpness) {
  // The pulse is 1 on each beat frame and decays before the next one; with position 0.5 and
  // sharpness 4 it is 0.0625, and a larger sharpness gives a shorter spike.
  return std::pow(1.0 - beat_position(frame_in_line, frames_per_beat), sharpness);
}

ComponentMeta describe_entry(const CatalogueEntry& e) {
  // The entry holds string views, so each field is copied into an owned string in the meta.
  ComponentMeta m = ComponentMeta::make(e.id, e.name, e.description);
  m.category = std::string(e.category);
  m.accent = std::string(e.accent);
  m.preview_text = std::string(e.preview);
  for (std::string_view t : e.tags) m.tags.emplace_back(t);
  return m;
}

FieldList add_sliders(FieldList fields, const std::vector<Slider>& sliders) {
  // Threads the list by value through slider_field, appending the rows in vector order.
  for (const Slider& s : sliders) fields = slider_field(std::move(fields), s.key, s.label, s.value, s.min, s.max, s.step, s.group);
  return fields;
}

void PackTemplate::render(render::Scene& scene, const LineContext& ctx) const {
  // Section lines never reach draw_line, so subclasses handle only lyric lines.
  if (ctx.line.kind == model::LineKind::Section) {
    draw_section_label(scene, ctx, ctx.config);
    return;
  }
  draw_line(scene, ctx);
}

void draw_text_at(render::Scene& scene, const LineBlock& block, double x, double y, Rgba color) {
  draw_glyph_runs(scene, block.layout, render::Affine::translate(x, y), color);
}

void draw_glyphs_about(render::Scene& scene, const LineBlock& block, double cx, double cy, double sx, double sy,
                       double dx, double dy, Rgba color) {
  // Each glyph gets its own pivot offset to (cx, cy), so all glyphs scale about one shared point
  // and the line keeps its spacing.
  for (const PlacedGlyph& g : collect_glyph_runs(block.layout)) {
    draw_glyph_transformed(scene, block, g, dx, dy, sx, sy, 0, pivot_dx_to(block, g, cx), pivot_dy_to(block, g, cy),
                           color);
  }
}

void stroke_circle(render::Scene& scene, double cx, double cy, double r, double width, Rgba color) {
  scene.stroke(render::StrokeStyle::of_width(width), render::Affine::identity(), color, std::nullopt,
               render::Circle{{cx, cy}, r});
}

void stroke_segment(render::Scene& scene, double x0, double y0, double x1, double y1, double width, Rgba color) {
  scene.stroke(render::StrokeStyle::of_width(width), render::Affine::identity(), color, std::nullopt,
               render::Line{{x0, y0}, {x1, y1}});
}

void fill_circle(render::Scene& scene, double cx, double cy, double r, Rgba color) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), color, std::nullopt, render::Circle{{cx, cy}, r});
}

void fill_rect(render::Scene& scene, double x0, double y0, double x1, double y1, Rgba color) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), color, std::nullopt, render::Rect{x0, y0, x1, y1});
}

void blurred_rect(render::Scene& scene, double x0, double y0, double x1, double y1, double radius, double std_dev,
                  Rgba color) {
  scene.draw_blurred_rounded_rect(render::Affine::identity(), render::Rect{x0, y0, x1, y1}, color, radius, std_dev);
}

}  // namespace melvox::component::pack

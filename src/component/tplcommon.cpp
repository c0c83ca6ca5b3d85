/*
 * Shared helpers for pack templates: classifying a frame's shape, the common text settings,
 * drawing a single glyph with its own transform, and the animated section label.
 * draw_section_label uses aspect_class to pick a size factor, top offset and side margin,
 * multiplies a spring entrance by a linear exit to get one opacity, and reads sectionColor and
 * font from the config. When either setting is missing or invalid, it falls back to opaque black
 * or an empty font key. draw_glyph_transformed emits one glyph command per call, separate from the
 * layout's runs.
 */
#include "component/tplcommon.hpp"

#include <algorithm>
#include <cmath>

#include "component/anim.hpp"

namespace melvox::component {

AspectClass aspect_class(uint32_t width, uint32_t height) {
  // A zero side returns before the division. 1920×1080 gives 1.78, which is landscape; 1000×1040
  // gives about 0.96, which lies within 0.05 of 1 and so counts as square, not portrait.
  if (width == 0 || height == 0) return AspectClass::Landscape;
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  if (std::fabs(ratio - 1.0f) <= 0.05f) return AspectClass::Square;
  if (ratio < 1.0f) return AspectClass::Portrait;
  return AspectClass::Landscape;
}

FieldList pack_text_schema(std::string_view default_font, bool default_uppercase, std::string_view default_accent) {
  OptionPairs fonts;
  // The font options are turned into value/label pairs for the select field.
  for (const auto& o : font_options()) fonts.emplace_back(o.value, o.label);
  FieldList f;
  f = color_field(std::move(f), "textColor", "Text", "#f8fafc", "Colors");
  f = color_field(std::move(f), "sectionColor", "Section label", "#94a3b8", "Colors");
  f = color_field(std::move(f), "accentColor", "Accent", default_accent, "Colors");
  f = select_field(std::move(f), "font", "Font", default_font, fonts, "Type");
  f = toggle_field(std::move(f), "uppercase", "Uppercase", default_uppercase, "Type");
  f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
  return f;
}

void draw_glyph_transformed(render::Scene& scene, const TextBlock& block, const PositionedGlyph& glyph, double dx,
                            double dy, double sx, double sy, double rotation, double pivot_dx, double pivot_dy,
                            render::Color color) {
  const render::Point base{block.x + glyph.x, block.y + glyph.y};
  const render::Point pivot{base.x + glyph.advance / 2.0 + pivot_dx, base.y + pivot_dy};
  // The rightmost factor applies first, so the glyph is scaled before it is rotated.
  const render::Affine linear = render::Affine::rotate(rotation) * render::Affine::scale(sx, sy);
  // q -> C + M·(B + q − C) + d
  const render::Affine transform = render::Affine::translate(pivot.x + dx, pivot.y + dy) * linear *
                                   render::Affine::translate(base.x - pivot.x, base.y - pivot.y);
  render::GlyphsCmd cmd;
  cmd.font = glyph.font;
  cmd.font_size = glyph.font_size;
  // The variation coordinates are stored as 2.14 fixed point, so 16384 maps to 1.0.
  for (int16_t c : glyph.coords) cmd.normalized_coords.push_back(static_cast<float>(c) / 16384.0f);
  cmd.transform = transform;
  cmd.brush = color;
  cmd.style = render::FillRule::NonZero;
  // The glyph sits at the origin because the transform already carries its whole position.
  cmd.glyphs.push_back({glyph.glyph_id, 0.0f, 0.0f});
  scene.draw_glyphs(std::move(cmd));
}

namespace {

// Base point size per line kind; any value outside the four cases falls back to the section size.
double kind_base_size(model::LineKind kind) {
  switch (kind) {
    case model::LineKind::Section: return 46;
    case model::LineKind::Verse: return 116;
    case model::LineKind::Chorus: return 140;
    case model::LineKind::Adlib: return 170;
  }
  return 46;
}

struct LabelPlacement {
  double factor, top, margin;
};

// Gives the size factor, top offset and side margin per layout class, with landscape as the
// fallback.
LabelPlacement placement(AspectClass c) {
  switch (c) {
    case AspectClass::Square: return {0.86, 170, 128};
    case AspectClass::Portrait: return {0.74, 230, 80};
    case AspectClass::Landscape: break;
  }
  return {1.0, 130, 220};
}

}  // namespace

void draw_section_label(render::Scene& scene, const LineContext& ctx, const json& config) {
  const double f = ctx.frame_in_line;
  const double L = ctx.line_frames;
  const double w = ctx.width;
  const AspectClass cls = aspect_class(ctx.width, ctx.height);

  // s is the spring's progress at this frame of the line; it can overshoot 1, which is why the
  // opacity is capped below and the rise is clamped.
  const double s = component::spring(f, static_cast<double>(ctx.fps), {1.0, 20.0, 140.0, false}, 14.0);

  // The exit ramps linearly from floor(0.84·L) to L; with L = 100 it starts at frame 84, and at
  // frame 92 it is 0.5. A zero-width ramp gives 0.
  const double l = std::floor(0.84 * L);
  double exit = 0;
  if (f < l) exit = 0;
  else if (f > L) exit = 1;
  else exit = (L - l) == 0 ? 0 : (f - l) / (L - l);

  const double raw = (1.0 - exit) * s;
  if (!(raw > 0)) return;  // also when not a number
  const double e = std::min(raw, 1.0);

  const LabelPlacement p = placement(cls);
  const double size = kind_base_size(ctx.line.kind) * p.factor;
  // The label starts 22 pixels lower and rises to its resting place as s goes from 0 to 1.
  const double rise = s < 0 ? 22.0 : s > 1 ? 0.0 : 22.0 - 22.0 * s;

  render::Color color{0, 0, 0, 1};
  if (config.is_object()) {
    auto it = config.find("sectionColor");
    if (it != config.end() && it->is_string()) {
      if (auto rgb = component::parse_hex_color(it->get_ref<const std::string&>())) {
        color = {rgb->r / 255.0f, rgb->g / 255.0f, rgb->b / 255.0f, 1.0f};
      }
    }
  }
  // Opacity is rounded to 8-bit steps, so tiny positive values can still draw at alpha 0.
  const double alpha8 = std::clamp(std::round(e * 255.0), 0.0, 255.0);
  color.a = static_cast<float>(alpha8) / 255.0f;

  std::string font_key;
  if (config.is_object()) {
    auto it = config.find("font");
    if (it != config.end() && it->is_string()) font_key = it->get<std::string>();
  }

  const float max_width = static_cast<float>(std::max(w - p.margin, 1.0));
  const float size_f = static_cast<float>(size);
  TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font_key, size_f, 1.1f, static_cast<float>(0.42 * size),
                                  true, max_width, Alignment::Center);
  // The layout is centred within max_width, so shifting by half of it centres the label on the
  // frame; with w = 1920 and landscape's 220 margin, max_width is 1700 and x is 110.
  const double x = w * 0.5 - static_cast<double>(max_width) * 0.5;
  draw_glyph_runs(scene, layout, render::Affine::translate(x, p.top + rise), color);
}

}  // namespace melvox::component

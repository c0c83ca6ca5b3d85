// Heavy capitals over a permanent RGB split that widens and jolts at hashed moments.
#include <algorithm>
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"
#include "component/anim.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// The signed fractional part: frac(sin(c * 91.234) * 437.5453), in [0, 1).
double glitch_hash(double c) {
  const double x = std::sin(c * 91.234) * 437.5453;
  // Subtracting the floor rather than truncating keeps negative products in [0, 1) too; -2.3
  // becomes 0.7.
  return x - std::floor(x);
}

class GlitchCut final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "glitch-cut", "Glitch Cut",
        "RGB-split + tear bands. Cyberpunk text that twitches at random — pairs well with industrial / DnB.");
    m.category = "Glitch";
    m.accent = "#a855f7";
    m.preview_text = "G L I T C H";
    m.tags = {"mood:dark", "mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:tech"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#f8fafc", "Colors");
    f = color_field(std::move(f), "rColor", "R layer", "#ef4444", "Colors");
    f = color_field(std::move(f), "gColor", "G layer", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bColor", "B layer", "#a855f7", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#94a3b8", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "splitAmount", "RGB split px", 8, 0, 30, 1, "Glitch");
    f = slider_field(std::move(f), "glitchRate", "Glitch rate", 0.5, 0, 2.0, 0.05, "Glitch");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;

    // Font-size multiplier per frame shape. Landscape keeps 1.0.
    double factor = 1.0;
    switch (aspect_class(ctx.width, ctx.height)) {
      case AspectClass::Square: factor = 0.86; break;
      case AspectClass::Portrait: factor = 0.74; break;
      case AspectClass::Landscape: break;
    }
    // No side margin and no minimum: a zero width wraps at 0.
    const float wrap = static_cast<float>(W);

    const double s = component::spring(f, static_cast<double>(ctx.fps), {1.0, 18.0, 200.0, false});
    const double e = classic::exit_ramp(f, L, std::floor(0.86 * L));
    // Entry spring times the exit share, clamped to 0..1. The NaN-safe test below skips drawing
    // when nothing is visible.
    const double m = std::clamp(s * (1.0 - e), 0.0, 1.0);
    if (!(m > 0)) return;
    // Opacity is quantized to 1/255 steps inline, matching an 8-bit channel.
    const float alpha = static_cast<float>(std::round(m * 255.0)) / 255.0f;
    const std::string font = read_string(cfg, "font");
    const double scale = read_number(cfg, "fontScale");

    // Section labels get no split and no jolt. They sit 200 px down in sectionColor.
    if (ctx.line.kind == model::LineKind::Section) {
      const float size = static_cast<float>(factor * (scale * 46.0));
      TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.1f, 0.4f * size, true, wrap,
                                      Alignment::Center);
      draw_glyph_runs(scene, layout, render::Affine::translate(0.0, 200.0),
                      read_color(cfg, "sectionColor").with_alpha(alpha));
      return;
    }

    const float size = static_cast<float>(factor * (scale * 130.0));
    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.05f, 0.04f * size,
                                    read_toggle(cfg, "uppercase"), wrap, Alignment::Center);
    const double py = H / 2.0 - layout.height / 2.0;

    // The clock advances once every 1/glitchRate frames; at rate 0.5 it changes every 2 frames. At
    // rate 0 it stays 0, so one hash value holds for the whole line.
    const double clock = std::floor(read_number(cfg, "glitchRate") * f);
    const double h1 = glitch_hash(clock);
    // Offsetting the clock by 3 gives the jolt a hash that differs from the trigger's.
    const double h2 = glitch_hash(clock + 3.0);
    // G is 1 only on clock steps whose hash exceeds 0.7; otherwise the split stays at its base
    // width.
    const double G = h1 > 0.7 ? 1.0 : 0.0;
    const double split_amount = read_number(cfg, "splitAmount");
    // A base split is always present, and a glitch step multiplies it by 2.5, so 8 px becomes 20.
    const double split = (1.5 * G + 1.0) * split_amount;
    // Jolt moves the colour layers vertically by up to ±30 px, and only while G is 1.
    const double jolt = (h2 - 0.5) * 60.0 * G;

    // Three colour layers go down first at -split, 0 and +split with small vertical skews. The
    // text colour is drawn last at py with no jolt, so the clean text stays put while the fringes
    // jump.
    draw_glyph_runs(scene, layout, render::Affine::translate(-split, py + jolt),
                    read_color(cfg, "rColor").with_alpha(alpha));
    draw_glyph_runs(scene, layout, render::Affine::translate(0.0, py + (0.5 * split + jolt)),
                    read_color(cfg, "gColor").with_alpha(alpha));
    draw_glyph_runs(scene, layout, render::Affine::translate(split, py + (-0.4 * split + jolt)),
                    read_color(cfg, "bColor").with_alpha(alpha));
    draw_glyph_runs(scene, layout, render::Affine::translate(0.0, py), read_color(cfg, "textColor").with_alpha(alpha));
  }
};

}  // namespace

void add_glitch_cut(TemplateList& out) { out.push_back(std::make_unique<GlitchCut>()); }

}  // namespace melvox::component

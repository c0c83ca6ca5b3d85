// Letters drop in one after another, squash in mid-fall and bounce on landing, each over a
// solid drop shadow.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"
#include "component/anim.hpp"

namespace melvox::component {

namespace {

using classic::alpha8;
using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// Shrinks text for frames that are not landscape: square 0.85, portrait 0.72, landscape 1.0. The
// factor scales both the section label and the lyric size.
double size_factor(AspectClass c) {
  switch (c) {
    case AspectClass::Square: return 0.85;
    case AspectClass::Portrait: return 0.72;
    case AspectClass::Landscape: break;
  }
  return 1.0;
}

// Holds no state of its own: describe and schema return fresh values, and render reads everything
// from the line context and its configuration.
class BounceDrop final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "bounce-drop", "Bounce Drop",
        "Letters tumble from above and squash-bounce on landing \u2014 bright, cartoonish energy.");
    m.category = "Kinetic";
    m.accent = "#fef3c7";
    m.preview_text = "BOUNCE!";
    m.tags = {"mood:playful", "mood:uplifting", "energy:high", "format:music"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#fef3c7", "Colors");
    f = color_field(std::move(f), "shadowColor", "Drop shadow", "#7c2d12", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#fcd34d", "Colors");
    f = select_field(std::move(f), "font", "Font", "archivo", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "dropHeight", "Drop height", 280, 60, 600, 10, "Motion");
    f = slider_field(std::move(f), "stagger", "Stagger", 3, 1, 12, 1, "Motion");
    f = slider_field(std::move(f), "squash", "Squash", 0.35, 0, 0.8, 0.05, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double fps = ctx.fps;
    const double k = size_factor(aspect_class(ctx.width, ctx.height));

    // v is the visibility that remains: 1 until frame floor(0.85 L), then falling linearly to 0 at
    // the line's end. With L = 100 the fade starts at frame 85, so frame 90 gives v = 1 - 5/15 ≈
    // 0.67. The negated test below also returns on NaN.
    const double v = 1.0 - classic::exit_ramp(f, L, std::floor(0.85 * L));
    if (!(v > 0.0)) return;
    const std::string font = read_string(cfg, "font");
    const double scale = read_number(cfg, "fontScale");

    // Section lines show a smaller spaced label that fades in with a spring, placed 200 below the
    // top, without the drop motion.
    if (ctx.line.kind == model::LineKind::Section) {
      const double s = component::spring(f, fps, {1.0, 18.0, 140.0, false});
      const float size = static_cast<float>(k * (scale * 46.0));
      TextLayout label = layout_text(ctx.fonts, ctx.line.text, font, size, 1.1f, 0.4f * size, true,
                                     static_cast<float>(W), Alignment::Center);
      const double a = std::clamp(v * s, 0.0, 1.0);
      draw_glyph_runs(scene, label, render::Affine::translate(0.0, 200.0),
                      read_color(cfg, "sectionColor").with_alpha(alpha8(a)));
      return;
    }

    // Lyric text is laid out across the full width and centred vertically. The glyph index n
    // drives the stagger, so letters fall in layout order.
    const float size = static_cast<float>(k * (scale * 130.0));
    TextBlock block;
    block.layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.05f, 0.0f, read_toggle(cfg, "uppercase"),
                               static_cast<float>(W), Alignment::Center);
    block.x = 0.0;
    block.y = H / 2.0 - block.layout.height / 2.0;
    block.width = static_cast<float>(W);
    block.height = block.layout.height;
    const std::vector<PositionedGlyph> glyphs = collect_glyph_runs(block.layout);

    const double stagger = read_number(cfg, "stagger");
    const double drop = read_number(cfg, "dropHeight");
    const double squash = read_number(cfg, "squash");
    const render::Color shadow = read_color(cfg, "shadowColor");
    const render::Color text = read_color(cfg, "textColor");
    const component::SpringConfig glyph_spring{0.7, 10.0, 180.0, false};

    for (size_t n = 0; n < glyphs.size(); ++n) {
      // Glyph n starts n × stagger frames after the line does; with stagger 3, glyph 4 starts at
      // frame 12.
      const double t = f - static_cast<double>(n) * stagger;
      // A glyph whose drop is still ahead stays hidden: the under-damped spring at negative
      // time is huge and would flash the letter on screen before it falls.
      if (t < 0.0) continue;
      const double s = component::spring(t, fps, glyph_spring, 18.0);
      // Clamping the spring to 0..1 hides its overshoot, so c rises to 1 and stays there. dy lifts
      // the glyph by the part of the drop not yet covered: with drop 280 at c = 0.25, the glyph
      // sits 210 above its place.
      const double c = std::clamp(s, 0.0, 1.0);
      const double a = v * c;
      if (!(a > 0.0)) continue;
      const double dy = -drop * (1.0 - c);
      // q is 0 at both ends and peaks at c = 0.5, mid-fall, widening x by 0.6q and flattening y by
      // q. With squash 0.35 the peak gives sx 1.21 and sy 0.65.
      const double q = std::sin(std::numbers::pi * c) * squash;
      const double sx = 1.0 + 0.6 * q;
      const double sy = 1.0 - q;
      const float alpha = alpha8(a);
      // The shadow is drawn first so the letter covers it. It sits 6 × sy below the letter, so it
      // follows the squash.
      draw_glyph_transformed(scene, block, glyphs[n], 0.0, dy + 6.0 * sy, sx, sy, 0.0, 0.0, 0.0,
                             shadow.with_alpha(alpha));
      draw_glyph_transformed(scene, block, glyphs[n], 0.0, dy, sx, sy, 0.0, 0.0, 0.0, text.with_alpha(alpha));
    }
  }
};

}  // namespace

// The module hook appends this file's single template to the registry list.
void add_bounce_drop(TemplateList& out) { out.push_back(std::make_unique<BounceDrop>()); }

}  // namespace melvox::component

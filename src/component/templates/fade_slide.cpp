// A calm template: the line fades and glides up into place, bobs gently, and can carry an
// accent bar above it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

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

class FadeSlide final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "fade-slide", "Fade & Slide",
        "Minimal lyrics that fade and glide into place with an optional accent bar. Calm and readable for slower "
        "songs.");
    m.category = "Minimal";
    m.accent = "#38bdf8";
    m.preview_text = "Lyrics";
    m.tags = {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#f8fafc", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#94a3b8", "Colors");
    f = color_field(std::move(f), "accentColor", "Accent bar", "#f59e0b", "Colors");
    f = select_field(std::move(f), "font", "Font", "poppins", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", false, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "slideDistance", "Slide distance", 60, 0, 200, 5, "Motion");
    f = slider_field(std::move(f), "beatBob", "Beat bob", 4, 0, 30, 1, "Motion");
    f = toggle_field(std::move(f), "showAccentBar", "Accent bar", true, "Style");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double fps = ctx.fps;
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);
    const bool section = ctx.line.kind == model::LineKind::Section;

    // Margin is the total width taken off the wrap width, and factor scales every font size.
    // Landscape keeps 240 and 1.0.
    double margin = 240, factor = 1.0;
    switch (aspect_class(ctx.width, ctx.height)) {
      case AspectClass::Square: margin = 140, factor = 0.88; break;
      case AspectClass::Portrait: margin = 80, factor = 0.78; break;
      case AspectClass::Landscape: break;
    }

    // The settle value is a third of the line, clamped to 1..18 frames. A 30-frame line gives 10
    // and a 90-frame line gives 18.
    const double settle = std::clamp(std::floor(L / 3.0), 1.0, 18.0);
    const double s = component::spring(f, fps, {1.0, 18.0, 120.0, false}, settle);
    // c is the clamped spring and drives geometry (slide and bar width), so overshoot never pushes
    // them past rest. The unclamped s feeds opacity and bob.
    const double c = std::clamp(s, 0.0, 1.0);
    const double e = classic::exit_ramp(f, L, std::floor(0.8 * L));
    // Fade-in times fade-out. This is left unclamped here; only its sign decides the early return.
    const double o = s * (1.0 - e);
    if (!(o > 0)) return;

    // Bob is one sine cycle per beat, beatBob px tall. It is scaled by entry and exit so the line
    // is still at both ends.
    const double bob = std::sin(2.0 * std::numbers::pi / B * f) * read_number(cfg, "beatBob") * s * (1.0 - e);
    // The line starts slideDistance px below rest and rises as c reaches 1: 60 px at c = 0, 30 px
    // at c = 0.5.
    const double slide = read_number(cfg, "slideDistance") * (1.0 - c);

    const render::Color color = read_color(cfg, section ? "sectionColor" : "textColor");
    const float size = static_cast<float>(factor * (read_number(cfg, "fontScale") * (section ? 44.0 : 104.0)));
    const float spacing = section ? 0.4f * size : 0.01f * size;
    // Section labels are always uppercase, whatever the toggle says.
    const bool upper = section || read_toggle(cfg, "uppercase");

    const float Ww = static_cast<float>(std::max(W - margin, 1.0));
    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, read_string(cfg, "font"), size, 1.1f, spacing, upper,
                                    Ww, Alignment::Center);
    const double Lh = layout.height;

    // The accent bar is never drawn above a section label.
    const bool bar = read_toggle(cfg, "showAccentBar") && !section;
    // With the bar, the centred block is the text height plus 27 px, and the bar sits at its top.
    // For example, H = 1080 and Lh = 200 put the bar at 426.5 plus slide and bob.
    const double y = bar ? H / 2.0 - (Lh + 27.0) / 2.0 + slide + bob : H / 2.0 - Lh / 2.0 + slide + bob;

    if (bar) {
      // The bar widens from 0 to 90 px as c goes 0 to 1, staying centred on the frame.
      const double V = 90.0 * c;
      const render::Rect r{W / 2.0 - V / 2.0, y, W / 2.0 + V / 2.0, y + 5.0};
      const render::Color accent = read_color(cfg, "accentColor");
      // A blurred copy at 80% of the opacity sits under the solid bar.
      scene.draw_blurred_rounded_rect(render::Affine::identity(), r, accent.with_alpha(alpha8(0.8 * o)), 2.5, 12.0);
      // The radius is half of min(V, 5), so a bar narrower than its 5 px height still gets valid
      // rounded ends.
      scene.fill(render::FillRule::NonZero, render::Affine::identity(), accent.with_alpha(alpha8(o)), std::nullopt,
                 render::RoundedRect(r, std::min(V, 5.0) / 2.0));
    }

    // The layout box is Ww wide, so this offset centres it on the frame.
    const double tx = W / 2.0 - static_cast<double>(Ww) / 2.0;
    draw_glyph_runs(scene, layout, render::Affine::translate(tx, bar ? y + 27.0 : y), color.with_alpha(alpha8(o)));
  }
};

}  // namespace

void add_fade_slide(TemplateList& out) { out.push_back(std::make_unique<FadeSlide>()); }

}  // namespace melvox::component

// The whole line as one elastic block: it enters stretched and snaps back, tugged on each beat.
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

class RubberBand final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "rubber-band", "Rubber Band",
        "The whole line stretches and snaps like a rubber band, with a small tug on each beat.");
    m.category = "Kinetic";
    m.accent = "#c084fc";
    m.preview_text = "stretch \u00b7 snap";
    m.tags = {"mood:playful", "mood:uplifting", "energy:high", "format:music"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#fdf4ff", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#d8b4fe", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "stretch", "Stretch", 0.5, 0, 1.2, 0.05, "Motion");
    f = slider_field(std::move(f), "beatTug", "Beat tug", 0.08, 0, 0.3, 0.01, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    // A beat is floored at one frame so that the tug's division below cannot be by zero.
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);

    double factor = 1.0;
    // Text shrinks to 0.86 on square frames and 0.74 on portrait frames; landscape keeps full
    // size.
    switch (aspect_class(ctx.width, ctx.height)) {
      case AspectClass::Square: factor = 0.86; break;
      case AspectClass::Portrait: factor = 0.74; break;
      case AspectClass::Landscape: break;
    }
    const float wrap = static_cast<float>(W);

    // s is the entry spring at this frame. It may fall below 0 or rise above 1, and the stretch
    // below handles both ends.
    const double s = component::spring(f, static_cast<double>(ctx.fps), {0.8, 6.0, 120.0, false}, 24.0);
    // The exit ramp begins at floor(0.86 × L), so at frame 86 of a 100-frame line.
    const double e = classic::exit_ramp(f, L, std::floor(0.86 * L));
    const double o = std::clamp((1.0 - e) * s, 0.0, 1.0);
    // Skips the frame when nothing would show, including when the opacity is NaN.
    if (!(o > 0)) return;
    const float alpha = alpha8(o);
    const std::string font = read_string(cfg, "font");
    const double scale = read_number(cfg, "fontScale");

    // Section labels skip the stretch: they are smaller, always uppercase and drawn at a fixed y
    // of 200.
    if (ctx.line.kind == model::LineKind::Section) {
      const float size = static_cast<float>(factor * (scale * 46.0));
      TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.0f, 0.4f * size, true, wrap,
                                      Alignment::Center);
      draw_glyph_runs(scene, layout, render::Affine::translate(0.0, 200.0),
                      read_color(cfg, "sectionColor").with_alpha(alpha));
      return;
    }

    const double sigma = read_number(cfg, "stretch");
    double ax = 1.0, ay = 1.0;
    // Before the spring starts the line is fully stretched: sigma 0.5 gives 1.5 times the width
    // and 0.75 times the height.
    if (s < 0) {
      ax = 1.0 + sigma;
      ay = 1.0 - 0.5 * sigma;
    } else if (!(s > 1)) {
      ax = (1.0 + sigma) + s * (1.0 - (1.0 + sigma));
      ay = (1.0 - 0.5 * sigma) + s * (1.0 - (1.0 - 0.5 * sigma));
    }
    // One sine cycle per beat with amplitude beatTug; below, x grows by the tug while y shrinks by
    // 0.6 of it.
    const double tug = std::sin(2.0 * std::numbers::pi / B * f) * read_number(cfg, "beatTug");
    const double sx = (1.0 + tug) * ax;
    const double sy = ay * (1.0 - 0.6 * tug);

    const float size = static_cast<float>(factor * (scale * 138.0));
    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.0f, 0.01f * size,
                                    read_toggle(cfg, "uppercase"), wrap, Alignment::Center);
    // The layout is wrapped to the full width and centred, so its centre x is W / 2; scaling about
    // that point keeps the line centred while it stretches.
    const double cx = W / 2.0;
    const double cy = layout.height / 2.0;
    // (x, y) -> (W/2 + sx (x - W/2), H/2 + sy (y - Lh/2))
    const render::Affine t{sx, 0.0, 0.0, sy, W / 2.0 - sx * cx, H / 2.0 - sy * cy};
    draw_glyph_runs(scene, layout, t, read_color(cfg, "textColor").with_alpha(alpha));
  }
};

}  // namespace

void add_rubber_band(TemplateList& out) { out.push_back(std::make_unique<RubberBand>()); }

}  // namespace melvox::component

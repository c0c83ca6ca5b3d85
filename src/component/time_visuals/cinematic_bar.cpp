// A letterbox bar across the frame with the elapsed and total time, a middle dot and a progress
// line along the bar's inner edge.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Rect;

// A full-width bar of the chosen height at the top or bottom edge. The elapsed time sits at its
// left, the total at its right, and a dot marks the middle.
class CinematicBar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "cinematic-bar", "Cinematic Bar",
        "A letterbox-style bar across the frame with spaced caps and a slim progress line. Trailer / streaming "
        "vibes.");
    m.category = "Cinematic";
    m.accent = "#0a0608";
    m.tags = {"mood:epic", "energy:mid", "format:music", "format:podcast"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "edge", "Edge", "bottom", {{"top", "Top"}, {"bottom", "Bottom"}}, "Layout");
    f = slider_field(std::move(f), "height", "Bar height", 96, 40, 220, 1, "Layout");
    f = color_field(std::move(f), "barColor", "Bar color", "#0a0608", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = color_field(std::move(f), "dimColor", "Duration text", "#a8a29e", "Colors");
    f = color_field(std::move(f), "progressColor", "Progress line", "#f59e0b", "Colors");
    f = select_field(std::move(f), "font", "Font", "montserrat", tv::font_pairs(), "Type");
    f = slider_field(std::move(f), "size", "Font size", 32, 14, 80, 1, "Type");
    f = slider_field(std::move(f), "tracking", "Letter spacing", 0.3, 0, 0.8, 0.02, "Type");
    f = toggle_field(std::move(f), "showProgress", "Progress line", true, "Options");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double b = tv::read_number(cfg, "height");
    const float S = static_cast<float>(tv::read_number(cfg, "size"));
    const Affine id = Affine::identity();

    // Only the exact word puts the bar at the bottom.
    const bool bottom = tv::read_string(cfg, "edge") == "bottom";
    // Any edge value other than the exact word puts the bar at the top.
    const double y0 = bottom ? H - b : 0.0;
    // c is the vertical centre of the bar. Both labels and the middle dot are centred on it.
    const double c = y0 + 0.5 * b;
    const render::Color text_color = tv::read_color(cfg, "textColor");
    const render::Color progress_color = tv::read_color(cfg, "progressColor");

    scene.fill(render::FillRule::NonZero, id, tv::read_color(cfg, "barColor"), std::nullopt, Rect{0, y0, W, y0 + b});

    const std::string font = tv::read_string(cfg, "font");
    // The tracking is a fraction of the size: 0.3 of 32 gives 9.6 px.
    const float spacing = static_cast<float>(tv::read_number(cfg, "tracking") * static_cast<double>(S));
    // Text is uppercased and start-aligned over the frame width, so each layout's width is the
    // text's own width.
    auto lay = [&](const std::string& text) {
      return layout_text(ctx.fonts, text, font, S, 1.0f, spacing, true, static_cast<float>(W), Alignment::Start);
    };
    // Whole seconds only, m:ss.
    const TextLayout elapsed = lay(tv::format_m_ss(ctx.time_sec));
    const TextLayout total = lay(tv::format_m_ss(ctx.duration_sec));
    // Both labels sit 0.6 b in from their side of the frame. The total is moved left by its own
    // width so that its end meets the right inset.
    draw_glyph_runs(scene, elapsed, Affine::translate(0.6 * b, c - 0.5 * elapsed.height), text_color);
    draw_glyph_runs(scene, total, Affine::translate(W - 0.6 * b - total.width, c - 0.5 * total.height),
                    tv::read_color(cfg, "dimColor"));

    // The middle dot is drawn even when the progress line is switched off.
    scene.fill(render::FillRule::NonZero, id, progress_color, std::nullopt, render::Circle{{0.5 * W, c}, 4});

    // Switching the line off skips only the track and fill below.
    if (!tv::read_toggle(cfg, "showProgress")) return;
    // Along the edge that faces the middle of the frame, inside the bar.
    const double yl = bottom ? y0 : y0 + b - 3;
    const double p = clamp_safe(ctx.progress, 0.0, 1.0);
    // A 3 px track in the text colour at 31/255 alpha runs the full width. The progress colour is
    // then filled over its first p W pixels.
    scene.fill(render::FillRule::NonZero, id, text_color.with_alpha(31.0f / 255.0f), std::nullopt,
               Rect{0, yl, W, yl + 3});
    scene.fill(render::FillRule::NonZero, id, progress_color, std::nullopt, Rect{0, yl, p * W, yl + 3});
  }
};

}  // namespace

void add_cinematic_bar(TimeVisualList& out) { out.push_back(std::make_unique<CinematicBar>()); }

}  // namespace melvox::component

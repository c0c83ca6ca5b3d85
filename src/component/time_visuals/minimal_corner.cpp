// A small elapsed / total timecode in a corner, with a hairline progress line as wide as the text.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace tv {
// Cuts the m:ss.cc text at its dot when hundredths are off: 75.5 s gives "1:15.50" with them and
// "1:15" without. format_m_ss_cc always writes the dot, so find never misses here.
std::string format_clock_centis(double seconds, bool with_hundredths) {
  std::string full = format_m_ss_cc(seconds);
  if (with_hundredths) return full;
  return full.substr(0, full.find('.'));
}
}  // namespace tv

namespace {

using render::Affine;
using render::Rect;

// Keeps no state between frames: every value is read from the frame context on each render, so one
// instance can draw any frame in any order.
class MinimalCorner final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "minimal-corner", "Minimal Corner",
        "A whisper-quiet timecode in the corner, with a hairline progress line beneath. Broadcast-style and "
        "lyric-safe.");
    m.category = "Minimal";
    m.accent = "#f5f5f4";
    m.tags = {"mood:elegant", "energy:low", "format:music", "format:podcast"};
    return m;
  }

  // The keys declared here are the ones render reads; renaming a key means changing both places.
  // The size slider defaults to 32 within 14..80.
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-right", tv::position_pairs(), "Layout");
    f = select_field(std::move(f), "font", "Font", "montserrat", tv::font_pairs(), "Type");
    f = slider_field(std::move(f), "size", "Size", 32, 14, 80, 1, "Type");
    f = color_field(std::move(f), "textColor", "Text", "#f5f5f4", "Colors");
    f = color_field(std::move(f), "dimColor", "Duration text", "#a8a29e", "Colors");
    f = color_field(std::move(f), "accent", "Progress", "#f59e0b", "Colors");
    f = toggle_field(std::move(f), "showProgress", "Show progress bar", true, "Options");
    f = toggle_field(std::move(f), "showCentis", "Centiseconds", true, "Options");
    return ConfigSchema{std::move(f)};
  }

  // Lays the text out first, because its measured width and height drive both the box placement
  // and the length of the progress line.
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const float S = static_cast<float>(tv::read_number(cfg, "size"));
    const bool centis = tv::read_toggle(cfg, "showCentis");
    const bool progress_on = tv::read_toggle(cfg, "showProgress");

    // Both times use the same format, so with centiseconds off, 75.5 s of 200 s reads "1:15  /
    // 3:20".
    const std::string text =
        tv::format_clock_centis(ctx.time_sec, centis) + "  /  " + tv::format_clock_centis(ctx.duration_sec, centis);
    const TextLayout layout = layout_text(ctx.fonts, text, tv::read_string(cfg, "font"), S, 1.1f, 0.02f * S, false,
                                          static_cast<float>(W), Alignment::Start);
    // The progress line reuses this width, so the track is always exactly as wide as the text,
    // whatever the font or size.
    const double w = layout.width;
    const double h = layout.height;
    // The progress line takes an 8-pixel gap and 2 pixels below the text.
    const double reserve = progress_on ? 10.0 : 0.0;
    // An empty position centres at the bottom, as a missing one does.
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_string(cfg, "position"), W, H, w, h + reserve);

    // The text's top-left corner sits at the box origin; the reserve below it belongs to the
    // progress line.
    draw_glyph_runs(scene, layout, Affine::translate(o.x, o.y), tv::read_color(cfg, "textColor"));
    if (!progress_on) return;
    // The 8-pixel gap plus the 2-pixel height matches the 10 pixels reserved in the box above;
    // changing one without the other shifts the line out of the box.
    const double yb = o.y + h + 8;
    // Clamped so that the accent never runs past the track or reverses, even when the progress
    // value falls outside 0..1.
    const double p = clamp_safe(ctx.progress, 0.0, 1.0);
    // The track is the duration colour at 51/255 alpha across the full text width. It is drawn
    // first, so the accent covers it.
    scene.fill(render::FillRule::NonZero, Affine::identity(),
               tv::read_color(cfg, "dimColor").with_alpha(51.0f / 255.0f), std::nullopt, Rect{o.x, yb, o.x + w, yb + 2});
    // The accent's width is the progress times the text width: with w = 240 and progress 0.25 it
    // ends 60 pixels from the left edge.
    scene.fill(render::FillRule::NonZero, Affine::identity(), tv::read_color(cfg, "accent"), std::nullopt,
               Rect{o.x, yb, o.x + p * w, yb + 2});
  }
};

}  // namespace

// Appends one instance to the list. The list's order is the order in which the visuals are
// registered.
void add_minimal_corner(TimeVisualList& out) { out.push_back(std::make_unique<MinimalCorner>()); }

}  // namespace melvox::component

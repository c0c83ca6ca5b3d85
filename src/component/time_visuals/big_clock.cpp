// A huge elapsed-time readout across the frame, with a soft drop shadow straight below it.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"

namespace melvox::component {

namespace {

using render::Affine;

// A time visual that uses the whole frame rather than a HUD box. The text is centred horizontally,
// and its vertical position is set by yOffset.
class BigClock final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make("big-clock", "Big Clock",
                                          "Massive centered timecode that anchors the frame. The HUD as feature.");
    m.category = "Minimal";
    m.accent = "#fafaf9";
    m.tags = {"mood:focused", "energy:mid", "format:music", "format:podcast"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = slider_field(std::move(f), "size", "Size", 280, 60, 600, 1, "Type");
    f = select_field(std::move(f), "font", "Font", "anton", tv::font_pairs(), "Type");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = color_field(std::move(f), "shadowColor", "Shadow", "#000000", "Colors");
    f = slider_field(std::move(f), "yOffset", "Vertical", 35, -50, 50, 1, "Layout");
    f = slider_field(std::move(f), "shadowAlpha", "Shadow strength", 0.45, 0, 1, 0.05, "Colors");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const float S = static_cast<float>(tv::read_number(cfg, "size"));

    // Same fields and truncation as m:ss.cc.
    const std::string text = tv::format_m_ss_cc(ctx.time_sec);
    // The layout spans the frame width and is centred, so only a vertical translate is needed.
    // Line height 0.9 and negative tracking of 3% of the size pull the digits together.
    const TextLayout layout = layout_text(ctx.fonts, text, tv::read_string(cfg, "font"), S, 0.9f, -0.03f * S, false,
                                          static_cast<float>(W), Alignment::Center);
    // The block's middle sits at mid-frame plus yOffset percent of H. For H = 1080 and yOffset 35
    // that is 540 + 378 = 918.
    const double y = H * 0.5 + (tv::read_number(cfg, "yOffset") / 100.0) * H - layout.height * 0.5;

    // The strength is snapped to 8 bits in single precision; a zero shadow is still drawn.
    float a = static_cast<float>(tv::read_number(cfg, "shadowAlpha"));
    a = std::fmin(std::fmax(a, 0.0f), 1.0f);
    // For example, 0.45 becomes 114.75, which rounds to 115/255.
    const float shadow_alpha = std::round(a * 255.0f) / 255.0f;
    const render::Color shadow = tv::read_color(cfg, "shadowColor").with_alpha(shadow_alpha);
    // The shadow is drawn first, 0.04 S lower (11.2 px at size 280). The text drawn over it then
    // leaves only a strip of shadow visible below.
    draw_glyph_runs(scene, layout, Affine::translate(0, y + 0.04 * static_cast<double>(S)), shadow);
    draw_glyph_runs(scene, layout, Affine::translate(0, y), tv::read_color(cfg, "textColor"));
  }
};

}  // namespace

void add_big_clock(TimeVisualList& out) { out.push_back(std::make_unique<BigClock>()); }

}  // namespace melvox::component

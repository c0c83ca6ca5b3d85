// A row of step-sequencer dots that fills with the song; the active dot pulses on the beat and
// is wiped with the fill colour across its step.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Circle;
using render::Color;

// A time visual whose box is as wide as the dot row. The optional timecode sits under the row,
// centred on it.
class BeatDots final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "beat-dots", "Beat Dots",
        "A row of step-sequencer dots \u2014 fills as the song plays, with the active dot pulsing on every beat.");
    m.category = "Rhythm";
    m.accent = "#f59e0b";
    m.tags = {"mood:playful", "energy:high", "format:music"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-center", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "count", "Dot count", 16, 4, 48, 1, "Layout");
    f = slider_field(std::move(f), "dotSize", "Dot size", 18, 6, 60, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 14, 2, 60, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#3f3f46", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#f59e0b", "Colors");
    f = color_field(std::move(f), "activeColor", "Active", "#fbbf24", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = select_field(std::move(f), "font", "Font", "montserrat", tv::font_pairs(), "Type");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    f = slider_field(std::move(f), "pulse", "Beat pulse", 0.5, 0, 1, 0.05, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const uint64_t n = tv::read_count(cfg, "count");
    const double nd = static_cast<double>(n);
    const double d = tv::read_number(cfg, "dotSize");
    const double g = tv::read_number(cfg, "gap");
    const double r = d / 2;
    const bool show_text = tv::read_toggle(cfg, "showText");
    const Affine id = Affine::identity();

    // e is the beat pulse for this frame. It only scales the active dot's radius.
    const double e = tv::beat_pulse(ctx.frame, ctx.frames_per_beat);
    const double p = clamp_safe(ctx.progress, 0.0, 1.0);
    // q is progress measured in dots. a is the active index, capped at n - 1 so that progress 1
    // still has an active dot. w is how far across that dot the fill has wiped. For n = 16 and p =
    // 0.53: q = 8.48, a = 8, w = 0.48. For p = 1: a = 15, w = 1.
    const double q = p * nd;
    const double a = std::fmin(std::floor(q), nd - 1);
    const double w = q - a;

    TextLayout layout;
    // The timecode is laid out across the whole frame width so that its centring line can be moved
    // onto the row later. Its size is 1.4 times the dot size, with 6% tracking.
    if (show_text) {
      const std::string text = tv::format_m_ss(ctx.time_sec) + "  /  " + tv::format_m_ss(ctx.duration_sec);
      const float S = static_cast<float>(1.4 * d);
      layout = layout_text(ctx.fonts, text, tv::read_string(cfg, "font"), S, 1.0f, 0.06f * S, false,
                           static_cast<float>(W), Alignment::Center);
    }
    // The timecode's width plays no part in the box.
    const double row_w = nd * d + (nd - 1) * g;
    // The box holds the row, then a 0.6 d gap and the timecode when it is shown. The row is n dots
    // plus n - 1 gaps: 16 dots of 18 with gaps of 14 give 288 + 210 = 498.
    const double box_h = show_text ? d + 0.6 * d + layout.height : d;
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_position(cfg), W, H, row_w, box_h);

    const Color track = tv::read_color(cfg, "trackColor");
    const Color filled = tv::read_color(cfg, "fillColor");
    const Color active = tv::read_color(cfg, "activeColor");
    const double cy = o.y + r;
    // The active dot grows with the beat pulse, scaled by the pulse setting. With pulse 0.5 and e
    // = 1 it is 1.35 r.
    const double R = r * (1 + 0.7 * tv::read_number(cfg, "pulse") * e);
    const double halo = 1.2 * d;
    // Dot i is centred at i (d + g) + r from the box's left edge.
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      const render::Point c{o.x + di * (d + g) + r, cy};
      // Dots before the active index are filled and dots after it are empty. Only index a reaches
      // the else branch.
      if (di < a) {
        scene.fill(render::FillRule::NonZero, id, filled, std::nullopt, Circle{c, r});
      } else if (di > a) {
        scene.fill(render::FillRule::NonZero, id, track, std::nullopt, Circle{c, r});
      } else {
        // A soft glow fades from 179/255 alpha at the centre to transparent at 1.2 d. It is drawn
        // before the solid dot.
        render::RadialGradient glow{c, 0.0, c, static_cast<double>(static_cast<float>(halo)),
                                    {{0.0f, active.with_alpha(179.0f / 255.0f)}, {1.0f, active.with_alpha(0.0f)}},
                                    render::Extend::Pad};
        scene.fill(render::FillRule::NonZero, id, std::move(glow), std::nullopt, Circle{c, halo});
        scene.fill(render::FillRule::NonZero, id, active, std::nullopt, Circle{c, R});
        // The wipe is a rectangle from the pulsed dot's left edge, 2 R w wide, inside a layer
        // bounded by the pulsed dot's circle. When w is 0 nothing is drawn.
        if (w > 0) {
          scene.push_layer({}, 1.0f, id, Circle{c, R});
          scene.fill(render::FillRule::NonZero, id, filled, std::nullopt,
                     render::Rect{c.x - R, cy - R, c.x - R + 2 * R * w, cy + R});
          scene.pop_layer();
        }
      }
    }

    if (show_text) {
      // The layout centres its line in the frame width; this moves that centre to the row's.
      draw_glyph_runs(scene, layout, Affine::translate(o.x + row_w / 2 - W / 2, o.y + d + 0.6 * d),
                      tv::read_color(cfg, "textColor"));
    }
  }
};

}  // namespace

void add_beat_dots(TimeVisualList& out) { out.push_back(std::make_unique<BeatDots>()); }

}  // namespace melvox::component

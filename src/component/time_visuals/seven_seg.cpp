// The elapsed MM:SS as a seven-segment LED readout on a dark panel; unlit segments stay faintly
// visible. No text rendering: every digit is seven rounded bars.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tv_common.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Color;
using render::Rect;

// Bit s is segment s in drawing order: top, upper left, upper right, middle, lower left,
// lower right, bottom.
constexpr std::array<uint8_t, 10> kLit = {
    0b1110111,  // 0: all but the middle
    0b0100100,  // 1
    0b1011101,  // 2
    0b1101101,  // 3
    0b0101110,  // 4
    0b1101011,  // 5
    0b1111011,  // 6
    0b0100101,  // 7
    0b1111111,  // 8
    0b1101111,  // 9
};

// Any character other than a digit gets 0, so every bar of its cell would be drawn in the off
// colour.
uint8_t lit_segments(char c) { return c >= '0' && c <= '9' ? kLit[static_cast<size_t>(c - '0')] : 0; }

// Draws only with filled shapes, so its look depends on the configuration and the elapsed time
// alone.
class SevenSeg final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "seven-seg", "Seven Segment",
        "Authentic 7-segment LED clock \u2014 every off bar still dimly lit, just like a microwave display.");
    m.category = "Retro";
    m.accent = "#ef4444";
    m.tags = {"mood:gritty", "energy:mid", "format:music", "format:podcast", "topic:retro"};
    return m;
  }

  // offAlpha is a fraction, not a byte: the slider runs from 0 to 0.4 in steps of 0.01.
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-right", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "size", "Digit size", 90, 20, 240, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 14, 0, 40, 1, "Layout");
    f = color_field(std::move(f), "onColor", "On segment", "#ef4444", "Colors");
    f = slider_field(std::move(f), "offAlpha", "Off dim", 0.08, 0, 0.4, 0.01, "Colors");
    f = color_field(std::move(f), "bgColor", "Background", "#1a0808", "Colors");
    f = slider_field(std::move(f), "padding", "Padding", 28, 0, 120, 1, "Layout");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double s = tv::read_number(cfg, "size");
    const double g = tv::read_number(cfg, "gap");
    const double p = tv::read_number(cfg, "padding");
    const Affine id = Affine::identity();

    const Color on = tv::read_color(cfg, "onColor");
    // The value is clamped to 0..1 first. std::fmax returns the non-NaN argument, so a NaN setting
    // reads 0 and a raw value above the slider's range stays valid.
    const Color off = on.with_alpha(quantize_alpha(std::fmin(std::fmax(tv::read_number(cfg, "offAlpha"), 0.0), 1.0)));

    // Each character below becomes either a digit cell or a colon cell.
    const std::string text = tv::format_mm_ss(ctx.time_sec);
    // t is the bar thickness, dw the digit cell width and cw the colon cell width, all in
    // proportion to the digit height s. With s = 90 they are 9, 54 and 12.6.
    const double t = 0.1 * s;
    const double dw = 0.6 * s;
    const double cw = 0.14 * s;
    double row_w = 0;
    for (char c : text) row_w += c == ':' ? cw : dw;
    // With s = 90 and g = 14: 4 × 54 + 12.6 + 4 × 14 = 284.6 for the row. With 28 padding that
    // gives a panel of 340.6 × 146.
    row_w += g * (static_cast<double>(text.size()) - 1);
    const double pw = row_w + 2 * p;
    const double ph = s + 2 * p;
    // An empty position centres at the bottom, as a missing one does.
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_string(cfg, "position"), W, H, pw, ph);

    // The panel radius is 0.15 s, capped at half the panel's shorter side.
    scene.fill(render::FillRule::NonZero, id, tv::read_color(cfg, "bgColor"), std::nullopt,
               render::RoundedRect(Rect{o.x, o.y, o.x + pw, o.y + ph}, std::fmin(0.15 * s, 0.5 * std::fmin(pw, ph))));

    double cx = o.x + p;
    const double cy = o.y + p;
    for (char c : text) {
      if (c == ':') {
        // The dots have radius 0.07 s, centred in the 0.14 s colon cell, at 32 % and 68 % of the
        // digit height.
        scene.fill(render::FillRule::NonZero, id, on, std::nullopt, render::Circle{{cx + 0.07 * s, cy + 0.32 * s}, 0.07 * s});
        scene.fill(render::FillRule::NonZero, id, on, std::nullopt, render::Circle{{cx + 0.07 * s, cy + 0.68 * s}, 0.07 * s});
        // A colon advances by its own narrow width plus the gap, as in the row width sum above.
        cx += cw + g;
        continue;
      }
      // Vertical bars run between the horizontal bars' levels; horizontal bars are inset by t.
      const std::array<Rect, 7> segments = {
          Rect{t, 0, dw - t, t},
          Rect{0, t, t, (s - t) / 2},
          Rect{dw - t, t, dw, (s - t) / 2},
          Rect{t, (s - t) / 2, dw - t, (s + t) / 2},
          Rect{0, (s + t) / 2, t, s - t},
          Rect{dw - t, (s + t) / 2, dw, s - t},
          Rect{t, s - t, dw - t, s},
      };
      // The array's index k must stay in the same order as the bits in kLit. Reordering the
      // rectangles would light the wrong bars.
      const uint8_t lit = lit_segments(c);
      for (size_t k = 0; k < segments.size(); ++k) {
        const Rect& r = segments[k];
        const Rect at{cx + r.x0, cy + r.y0, cx + r.x1, cy + r.y1};
        // Each bar's corners round by at most 2 pixels, or by half its thinner side when the bar
        // is smaller. With s = 90 every bar is 9 thick, so the radius is 2.
        const double radius = std::fmin(2.0, 0.5 * std::fmin(std::fabs(r.width()), std::fabs(r.height())));
        // Unlit bars are still filled, in the dimmed copy of the on colour.
        scene.fill(render::FillRule::NonZero, id, (lit >> k) & 1 ? on : off, std::nullopt,
                   render::RoundedRect(at, radius));
      }
      // The advance matches the digit width and gap counted in row_w, so the last cell ends at the
      // panel's right padding.
      cx += dw + g;
    }
  }
};

}  // namespace

void add_seven_seg(TimeVisualList& out) { out.push_back(std::make_unique<SevenSeg>()); }

}  // namespace melvox::component

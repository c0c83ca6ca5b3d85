// The elapsed MM:SS as glowing nixie tubes; the colon is a pair of glowing dots without a tube.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Circle;
using render::Color;

// Holds no state. The tube row is rebuilt from the configuration and the elapsed time on every
// frame.
class NixieTubes final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "nixie-tubes", "Nixie Tubes",
        "Warm orange nixie-tube digits glowing inside little glass cylinders. Steampunk-meets-clock-radio.");
    m.category = "Retro";
    m.accent = "#fb923c";
    m.tags = {"mood:nostalgic", "energy:low", "format:music", "format:podcast", "topic:retro"};
    return m;
  }

  // tubeW, tubeH and gap are in pixels and feed straight into the row geometry in render.
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-center", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "tubeW", "Tube width", 84, 30, 200, 1, "Layout");
    f = slider_field(std::move(f), "tubeH", "Tube height", 130, 40, 280, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 10, 0, 40, 1, "Layout");
    f = select_field(std::move(f), "font", "Font", "teko", tv::font_pairs(), "Type");
    f = color_field(std::move(f), "glassColor", "Glass", "#1c1917", "Colors");
    f = color_field(std::move(f), "glowColor", "Glow", "#fb923c", "Colors");
    f = color_field(std::move(f), "digitColor", "Digit", "#fed7aa", "Colors");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double tw = tv::read_number(cfg, "tubeW");
    const double th = tv::read_number(cfg, "tubeH");
    const double g = tv::read_number(cfg, "gap");
    const std::string font = tv::read_string(cfg, "font");
    const Affine id = Affine::identity();

    // The text is five characters for times under 100 minutes, for example 125 s gives "02:05".
    // After that the minutes grow to three digits and the row widens by one tube.
    const std::string text = tv::format_mm_ss(ctx.time_sec);
    // The colon gets a narrow slot of 0.3 tube widths. Every other character takes a full tube.
    auto slot_width = [&](char c) { return c == ':' ? 0.3 * tw : tw; };
    double slots = 0;
    for (char c : text) slots += slot_width(c);
    // One gap goes between each pair of slots. With tw = 84 and g = 10: 4 × 84 + 25.2 + 4 × 10 =
    // 401.2 pixels.
    const double row_w = slots + g * (static_cast<double>(text.size()) - 1);
    // An empty position centres at the bottom, as a missing one does.
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_string(cfg, "position"), W, H, row_w, th);
    const double y = o.y;

    const Color glass = tv::read_color(cfg, "glassColor");
    const Color glow = tv::read_color(cfg, "glowColor");
    const Color digit = tv::read_color(cfg, "digitColor");
    // The halo copies of the digit are drawn at 102/255 of the glow colour.
    const Color halo = glow.with_alpha(102.0f / 255.0f);
    double x = o.x;
    for (char c : text) {
      const double s = slot_width(c);
      if (c == ':') {
        // The two colon dots sit at 38 % and 62 % of the tube height, centred in the colon slot.
        for (double level : {0.38, 0.62}) {
          const render::Point dot{x + s / 2, y + level * th};
          // The glow radius of 0.27 tw is wider than half the colon slot (0.15 tw), so the dots'
          // glow spills into the gaps beside them.
          const double r = 0.27 * tw;
          render::RadialGradient grad{dot, 0.0, dot, r, {{0.0f, glow}, {1.0f, glow.with_alpha(0.0f)}},
                                      render::Extend::Pad};
          // The soft disc fades from the glow colour at the centre to transparent at r. A small
          // solid core of 0.09 tw is then painted over it.
          scene.fill(render::FillRule::NonZero, id, std::move(grad), std::nullopt, Circle{dot, r});
          scene.fill(render::FillRule::NonZero, id, glow, std::nullopt, Circle{dot, 0.09 * tw});
        }
      } else {
        // The corner radius is capped at half the shorter side, so a tube wider than it is tall
        // still gets a valid rounded shape.
        const render::RoundedRect tube(render::Rect{x, y, x + tw, y + th}, std::fmin(0.3 * tw, 0.5 * std::fmin(tw, th)));
        scene.fill(render::FillRule::NonZero, id, glass, std::nullopt, tube);
        const render::Point centre{x + tw / 2, y + th / 2};
        // Beyond the radius the transparent last stop continues.
        render::RadialGradient inner{centre, 0.0, centre, 0.5 * tw,
                                     {{0.0f, glow.with_alpha(115.0f / 255.0f)}, {1.0f, glow.with_alpha(0.0f)}},
                                     render::Extend::Pad};
        // The inner glow is filled with the tube's own shape, so the gradient only shows inside
        // the glass outline.
        scene.fill(render::FillRule::NonZero, id, std::move(inner), std::nullopt, tube);
        // Each digit is laid out alone, centred in a box one tube wide, at 70 % of the tube
        // height.
        const TextLayout layout = layout_text(ctx.fonts, std::string(1, c), font, static_cast<float>(0.7 * th), 1.0f,
                                              0.0f, false, static_cast<float>(tw), Alignment::Center);
        // Centres the digit vertically using the layout's measured height.
        const double ty = y + th / 2 - layout.height / 2;
        // Six copies offset by 2 % of the tube height at 60° steps form a halo ring. They are
        // drawn before the digit so that the digit stays on top.
        for (int i = 0; i < 6; ++i) {
          const double angle = i * 2 * std::numbers::pi / 6;
          draw_glyph_runs(scene, layout,
                          Affine::translate(x + std::cos(angle) * 0.02 * th, ty + std::sin(angle) * 0.02 * th), halo);
        }
        draw_glyph_runs(scene, layout, Affine::translate(x, ty), digit);
      }
      // The advance is the slot width plus one gap, which matches the row width used for
      // placement.
      x += s + g;
    }
  }
};

}  // namespace

void add_nixie_tubes(TimeVisualList& out) { out.push_back(std::make_unique<NixieTubes>()); }

}  // namespace melvox::component

// Split-flap style cards for the elapsed mm:ss, each crossed by a hard seam, with the total in
// a highlight colour beneath. The cards do not move.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Color;

// A time visual whose box is the card row plus the total below it. Each character of the elapsed
// time is placed in its own cell, and the cells are laid out left to right.
class FlipClock final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "flip-clock", "Flip Clock",
        "Split-flap departure-board digits with a horizontal seam \u2014 airport / train station vibe.");
    m.category = "Retro";
    m.accent = "#fbbf24";
    m.tags = {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:retro"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-center", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "cardW", "Card width", 80, 30, 200, 1, "Layout");
    f = slider_field(std::move(f), "cardH", "Card height", 120, 40, 280, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 8, 0, 40, 1, "Layout");
    f = select_field(std::move(f), "font", "Font", "anton", tv::font_pairs(), "Type");
    f = color_field(std::move(f), "cardColor", "Card", "#18181b", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = color_field(std::move(f), "seamColor", "Seam", "#000000", "Colors");
    f = color_field(std::move(f), "accentColor", "Highlight", "#fbbf24", "Colors");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double cw = tv::read_number(cfg, "cardW");
    const double ch = tv::read_number(cfg, "cardH");
    const double g = tv::read_number(cfg, "gap");
    const std::string font = tv::read_string(cfg, "font");

    // Each character gets a cell, so the code handles a string of any length.
    const std::string clock = tv::format_mm_ss(ctx.time_sec);
    const std::string total = "/ " + tv::format_mm_ss(ctx.duration_sec);
    // A colon's cell is 0.4 of a card's width. Every other character gets a full card width.
    auto cell_width = [&](char c) { return c == ':' ? 0.4 * cw : cw; };
    double cells = 0;
    for (char c : clock) cells += cell_width(c);
    // Cell widths plus a gap between each pair of cells. For "12:34" with cw 80 and g 8: 4 × 80 +
    // 32 + 4 × 8 = 384.
    const double row_w = cells + (static_cast<double>(clock.size()) - 1) * g;

    const float total_size = static_cast<float>(0.18 * ch);
    // The total is set at 0.18 of the card height, with tracking of a quarter of its size. It is
    // laid out across the frame width so its centre can later be moved onto the row.
    const TextLayout total_layout = layout_text(ctx.fonts, total, font, total_size, 1.0f, 0.25f * total_size, false,
                                                static_cast<float>(W), Alignment::Center);
    // The total's width plays no part in the box.
    const double box_h = ch + 0.08 * ch + total_layout.height;
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_position(cfg), W, H, row_w, box_h);

    // Digits are 0.78 of the card height and are centred on the card's middle line my.
    const float digit_size = static_cast<float>(0.78 * ch);
    const double my = o.y + ch / 2;
    const Color card = tv::read_color(cfg, "cardColor");
    const Color seam = tv::read_color(cfg, "seamColor");
    const Color text = tv::read_color(cfg, "textColor");
    // The corner radius is 0.1 cw, capped at half the card's shorter side. The cap only matters
    // when ch is less than 0.2 cw.
    const double radius = std::fmin(0.1 * cw, 0.5 * std::fmin(cw, ch));
    double x = o.x;
    for (char c : clock) {
      const double cell = cell_width(c);
      // A colon gets no card; only its glyph is drawn.
      if (c != ':') {
        // The coinciding stop pairs give the seam hard edges.
        render::LinearGradient grad{{0, o.y},
                                    {0, o.y + ch},
                                    {{0.0f, card}, {0.495f, card}, {0.495f, seam}, {0.505f, seam}, {0.505f, card},
                                     {1.0f, card}},
                                    render::Extend::Pad};
        // The gradient runs top to bottom. The seam band covers 49.5% to 50.5% of the card height,
        // which is 1.2 px at ch 120.
        scene.fill(render::FillRule::NonZero, Affine::identity(), std::move(grad), std::nullopt,
                   render::RoundedRect(render::Rect{x, o.y, x + cw, o.y + ch}, radius));
      }
      // Each character is laid out alone, centred in its cell's width, so translating to the
      // cell's left edge centres it in the cell.
      const TextLayout glyph = layout_text(ctx.fonts, std::string(1, c), font, digit_size, 1.0f, 0.0f, false,
                                           static_cast<float>(cell), Alignment::Center);
      draw_glyph_runs(scene, glyph, Affine::translate(x, my - glyph.height / 2), text);
      // The next cell starts after this one's width plus one gap.
      x += cell + g;
    }

    // Subtracting W/2 moves the frame-centred total onto the row's centre, 0.08 ch below the
    // cards.
    draw_glyph_runs(scene, total_layout, Affine::translate(o.x + row_w / 2 - W / 2, o.y + ch + 0.08 * ch),
                    tv::read_color(cfg, "accentColor"));
  }
};

}  // namespace

void add_flip_clock(TimeVisualList& out) { out.push_back(std::make_unique<FlipClock>()); }

}  // namespace melvox::component

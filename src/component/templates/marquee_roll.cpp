// A ticker band: the line, repeated with a separator, scrolls right to left inside a solid band.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// Label font size and band-height multiplier for one frame shape.
struct Shape {
  float label_size;
  double band_factor;
};

Shape shape_of(AspectClass c) {
  switch (c) {
    // Square and portrait shrink both values; landscape falls through to 48 and 1.0.
    case AspectClass::Square: return {43.2f, 0.9};
    case AspectClass::Portrait: return {37.44f, 0.78};
    case AspectClass::Landscape: break;
  }
  return {48.0f, 1.0};
}

class MarqueeRoll final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "marquee-roll", "Marquee Roll",
        "Ticker-style scrolling band. Words slide right-to-left and repeat \u2014 perfect for hype loops.");
    m.category = "Kinetic";
    m.accent = "#facc15";
    m.preview_text = "\u2605 MARQUEE ROLL \u2605";
    m.tags = {"mood:playful", "mood:euphoric", "energy:high", "format:music", "topic:party", "topic:city"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#0a0a0a", "Colors");
    f = color_field(std::move(f), "bandColor", "Band", "#facc15", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#fde047", "Colors");
    f = select_field(std::move(f), "font", "Font", "bebas", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "speed", "Scroll speed", 8, 1, 24, 1, "Motion");
    f = slider_field(std::move(f), "bandHeight", "Band height", 200, 80, 400, 10, "Style");
    f = toggle_field(std::move(f), "separator", "Star separator", true, "Style");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const Shape shape = shape_of(aspect_class(ctx.width, ctx.height));
    const std::string font = read_string(cfg, "font");

    // Section labels are drawn at full colour with no fade, 200 px down.
    if (ctx.line.kind == model::LineKind::Section) {
      const float S = shape.label_size;
      TextLayout label = layout_text(ctx.fonts, ctx.line.text, font, S, 1.1f, 0.4f * S, true,
                                     static_cast<float>(W), Alignment::Center);
      draw_glyph_runs(scene, label, render::Affine::translate(0.0, 200.0), read_color(cfg, "sectionColor"));
      return;
    }

    // The separator goes between and after copies, so the tile reads text, sep, text, sep, text,
    // sep.
    const std::string sep = read_toggle(cfg, "separator") ? " \u2605 " : "   \u2022   ";
    std::string tile;
    for (int i = 0; i < 3; ++i) {
      tile += ctx.line.text;
      tile += sep;
    }

    // The band height from config is scaled for the frame shape; the font then takes 62% of it.
    const double B = shape.band_factor * read_number(cfg, "bandHeight");
    const float size = static_cast<float>(B * 0.62 * read_number(cfg, "fontScale"));
    // A width no line reaches, so the tile never wraps.
    TextLayout layout = layout_text(ctx.fonts, tile, font, size, 1.0f, 0.04f * size, read_toggle(cfg, "uppercase"),
                                    10000000.0f, Alignment::Start);
    const double Tw = layout.width;
    const double Th = layout.height;

    // The band spans the full frame width, centred vertically.
    const render::Rect band{0.0, H / 2.0 - B / 2.0, W, H / 2.0 + B / 2.0};
    scene.fill(render::FillRule::NonZero, render::Affine::identity(), read_color(cfg, "bandColor"), std::nullopt,
               band);
    // Text drawn until pop_layer is clipped to the band rectangle, so copies sliding past its ends
    // are cut off.
    scene.push_layer(render::BlendMode{}, 1.0f, render::Affine::identity(), band);

    // The scroll offset wraps every tile width. With speed 8, frame 100 and Tw 600, P = 200. A
    // tile 1 px wide or less does not scroll.
    const double P = Tw > 1.0 ? std::fmod(read_number(cfg, "speed") * f, Tw) : 0.0;
    // T is at least 1, so the loop below always advances and ends.
    const double T = std::max(Tw, 1.0);
    const render::Color text = read_color(cfg, "textColor");
    const double y = H / 2.0 - Th / 2.0;
    // Starting one tile to the left of the offset covers the left edge. With P = 200 and T = 600,
    // copies start at -760, -160 and 440, and continue until x reaches W.
    for (double x = 40.0 - P - T; x < W; x += T) {
      draw_glyph_runs(scene, layout, render::Affine::translate(x, y), text);
    }
    // Pairs with the push_layer above; the layer must be closed before render returns.
    scene.pop_layer();
  }
};

}  // namespace

void add_marquee_roll(TemplateList& out) { out.push_back(std::make_unique<MarqueeRoll>()); }

}  // namespace melvox::component

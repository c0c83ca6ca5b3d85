// A lit neon tube: the text over a halo of sixteen offset copies, with a warm-up flicker.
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

using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// round(a * 255) / 255 for an envelope already within 0..1.
float round_alpha(double a) { return static_cast<float>(std::round(a * 255.0)) / 255.0f; }

class NeonSign final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "neon-sign", "Neon Sign",
        "Cursive neon-tube text with a colored glow halo and a brief warm-up flicker on entrance.");
    m.category = "Retro";
    m.accent = "#ec4899";
    m.preview_text = "neon";
    m.tags = {"mood:dreamy", "mood:romantic", "energy:mid", "format:music", "topic:retro", "topic:city"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "tubeColor", "Tube", "#ffffff", "Colors");
    f = color_field(std::move(f), "glowColor", "Glow", "#ec4899", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#fbcfe8", "Colors");
    f = select_field(std::move(f), "font", "Font", "pacifico", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", false, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "flickerFrames", "Warm-up flicker", 20, 0, 80, 2, "Motion");
    f = slider_field(std::move(f), "glowSize", "Glow size", 30, 6, 80, 2, "Style");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const bool section = ctx.line.kind == model::LineKind::Section;

    // Font-size multiplier per frame shape. Landscape keeps 1.0.
    double factor = 1.0;
    switch (aspect_class(ctx.width, ctx.height)) {
      case AspectClass::Square: factor = 0.86; break;
      case AspectClass::Portrait: factor = 0.74; break;
      case AspectClass::Landscape: break;
    }
    // 80 px is kept clear on each side; the floor of 1 keeps layout valid on tiny frames.
    const float Wm = static_cast<float>(std::max(W - 160.0, 1.0));

    const double s = component::spring(f, static_cast<double>(ctx.fps), {1.0, 22.0, 130.0, false});
    const double e = classic::exit_ramp(f, L, std::floor(0.86 * L));
    double flicker = 1.0;
    // For the first flickerFrames frames, a hash of the frame number picks full brightness or
    // 0.15. After that the tube is steady. A setting of 0 turns the flicker off.
    if (f < read_number(cfg, "flickerFrames")) {
      const double x = std::fabs(std::sin(f * 12.9898) * 43758.5453);
      const double h = x - std::floor(x);
      flicker = h > 0.4 ? 1.0 : 0.15;
    }
    // The spring, exit and flicker multiply together. The NaN-safe test below skips the frame when
    // nothing is visible.
    const double m = std::clamp(s * (1.0 - e) * flicker, 0.0, 1.0);
    if (!(m > 0)) return;

    const render::Color tube = read_color(cfg, section ? "sectionColor" : "tubeColor");
    const render::Color glow = read_color(cfg, "glowColor");
    const float size = static_cast<float>(factor * ((section ? 46.0 : 130.0) * read_number(cfg, "fontScale")));
    const float spacing = section ? 0.4f * size : 0.02f * size;
    // Section labels are always uppercase, with wide letter spacing.
    const bool upper = section || read_toggle(cfg, "uppercase");

    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, read_string(cfg, "font"), size, 1.1f, spacing, upper,
                                    Wm, Alignment::Center);
    // The layout box is Wm wide, so this places it centred on the frame.
    const double px = W / 2.0 - static_cast<double>(Wm) / 2.0;
    const double py = H / 2.0 - layout.height / 2.0;

    const double glow_size = read_number(cfg, "glowSize");
    const struct {
      double radius;
      double alpha;
    } rings[2] = {{0.45 * glow_size, 0.3}, {0.9 * glow_size, 0.16}};
    // Two rings of eight copies at 45-degree steps make sixteen halo copies. The inner ring sits
    // 0.45·glowSize out at 0.3 opacity and the outer ring 0.9·glowSize out at 0.16, so a glow size
    // of 30 gives 13.5 px and 27 px.
    for (const auto& ring : rings) {
      const render::Color halo = glow.with_alpha(round_alpha(ring.alpha));
      for (int j = 0; j < 8; ++j) {
        const double angle = static_cast<double>(j) * std::numbers::pi / 4.0;
        draw_glyph_runs(scene, layout,
                        render::Affine::translate(px + ring.radius * std::cos(angle), py + ring.radius * std::sin(angle)),
                        halo);
      }
    }
    // The tube is drawn last so it sits over the halo, at the envelope's opacity.
    draw_glyph_runs(scene, layout, render::Affine::translate(px, py), tube.with_alpha(round_alpha(m)));
  }
};

}  // namespace

// Appends one heap-allocated NeonSign to out.
void add_neon_sign(TemplateList& out) { out.push_back(std::make_unique<NeonSign>()); }

}  // namespace melvox::component

// Tracked-out capitals that close to a tighter spacing as the line fades in.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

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

// Size factor for each aspect: 0.78 for square, 0.62 for portrait and 1 for landscape.
double size_factor(AspectClass c) {
  switch (c) {
    case AspectClass::Square: return 0.78;
    case AspectClass::Portrait: return 0.62;
    case AspectClass::Landscape: break;
  }
  return 1.0;
}

// "300", "400", "500" or "700"; anything else is the normal weight.
float weight_of(const std::string& option) {
  // Compares the option with the decimal text of each supported weight, so "300" maps to 300; any
  // other string falls through to kDefaultWeight.
  for (int w : {300, 400, 500, 700})
    if (option == std::to_string(w)) return static_cast<float>(w);
  return kDefaultWeight;
}

class WideTracked final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "wide-tracked", "Wide Tracked",
        "Light, tracked-out uppercase that closes into place. Fashion-editorial restraint.");
    m.category = "Minimal";
    m.accent = "#e2e8f0";
    m.preview_text = "T R A C K E D";
    m.tags = {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast", "topic:luxury"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#f8fafc", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#94a3b8", "Colors");
    f = select_field(std::move(f), "font", "Font", "montserrat", classic::font_pairs(), "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "endTracking", "Final tracking em", 0.5, 0.05, 1.2, 0.02, "Type");
    f = slider_field(std::move(f), "startTracking", "Start tracking em", 1.5, 0.5, 3.0, 0.05, "Motion");
    // Sets the weight axis of the variable families (Oswald, Teko, Montserrat); the static
    // families have one weight only.
    f = select_field(std::move(f), "weight", "Weight", "300",
                     {{"300", "Light 300"}, {"400", "Regular 400"}, {"500", "Medium 500"}, {"700", "Bold 700"}},
                     "Type");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double k = size_factor(aspect_class(ctx.width, ctx.height));
    // The wrap width leaves 80 on each side and is never below 1.
    const double Wm = std::max(W - 160.0, 1.0);

    // s drives both the fade-in and the closing of the tracking.
    const double s = component::spring(f, static_cast<double>(ctx.fps), {1.0, 22.0, 110.0, false});
    const double e = classic::exit_ramp(f, L, std::floor(0.88 * L));
    // Opacity is the spring times what the exit ramp leaves, with the ramp starting at floor(0.88
    // × L); the result is clamped to [0, 1].
    const double m = std::clamp((1.0 - e) * s, 0.0, 1.0);
    if (!(m > 0.0)) return;

    const double start = read_number(cfg, "startTracking");
    // The tracking, in em, is start while s < 0 and end once s > 1, blending linearly between.
    // Example: start 1.5, end 0.5 and s 0.3 give 1.2 em.
    const double end = read_number(cfg, "endTracking");
    // The spacing follows the entry only, not the exit.
    const double T = s < 0.0 ? start : s > 1.0 ? end : start + s * (end - start);

    const bool section = ctx.line.kind == model::LineKind::Section;
    // Base size is 32 for section labels and 56 for lyric lines, before fontScale and the aspect
    // factor are applied.
    const double base = section ? 32.0 : 56.0;
    const render::Color color = read_color(cfg, section ? "sectionColor" : "textColor");
    const float size = static_cast<float>(k * (read_number(cfg, "fontScale") * base));
    // Converts the tracking from em to pixels: 1.2 em at size 56 is 67.2.
    const float spacing = static_cast<float>(T * static_cast<double>(size));

    const std::string weight = read_string(cfg, "weight");
    // Always uppercase through the true argument, with the weight string mapped by weight_of.
    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, read_string(cfg, "font"), size, 1.4f, spacing, true,
                                    static_cast<float>(Wm), Alignment::Center, weight_of(weight));
    // The wrap box is centred horizontally and the text block vertically.
    draw_glyph_runs(scene, layout, render::Affine::translate(W / 2.0 - Wm / 2.0, H / 2.0 - layout.height / 2.0),
                    color.with_alpha(alpha8(m)));
  }
};

}  // namespace

void add_wide_tracked(TemplateList& out) { out.push_back(std::make_unique<WideTracked>()); }

}  // namespace melvox::component

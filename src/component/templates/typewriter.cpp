// Types the line out character by character beside a blinking caret.
#include <algorithm>
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"

namespace melvox::component {

namespace {

using classic::alpha8;
using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

class Typewriter final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "typewriter", "Typewriter",
        "Characters tap in one at a time with a blinking caret — manuscript / lyric-sheet vibe.");
    m.category = "Kinetic";
    m.accent = "#22d3ee";
    m.preview_text = "Word by word_";
    m.tags = {"mood:focused", "mood:nostalgic", "energy:low", "format:music", "format:podcast", "topic:story"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "textColor", "Text", "#f8fafc", "Colors");
    f = color_field(std::move(f), "caretColor", "Caret", "#22d3ee", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#64748b", "Colors");
    f = select_field(std::move(f), "font", "Font", "oswald", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", false, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "cps", "Chars / sec", 22, 4, 60, 1, "Motion");
    f = toggle_field(std::move(f), "caretBlink", "Blink caret", true, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double fps = ctx.fps;
    const bool section = ctx.line.kind == model::LineKind::Section;

    // Total side margin and size factor for each aspect; landscape keeps a 220 margin and full
    // size.
    double margin = 220, factor = 1.0;
    switch (aspect_class(ctx.width, ctx.height)) {
      case AspectClass::Square: margin = 120, factor = 0.86; break;
      case AspectClass::Portrait: margin = 72, factor = 0.75; break;
      case AspectClass::Landscape: break;
    }

    const std::string_view text = ctx.line.text;
    // The count and the prefix below are both measured with classic's scalar functions, so n and
    // the cut share the same units.
    const double N = static_cast<double>(classic::scalar_count(text));
    const double cps = std::fmax(read_number(cfg, "cps"), 1.0);
    // The number of characters shown is the elapsed frames divided by frames per character,
    // floored and kept within [0, N]. Example: 30 fps at 22 cps is about 1.36 frames per
    // character, so frame 10 shows 7.
    const double n = std::fmin(N, std::fmax(std::floor(f / (fps / cps)), 0.0));
    const std::string_view shown = classic::scalar_prefix(text, static_cast<size_t>(n));

    const double e = classic::exit_ramp(f, L, std::floor(0.9 * L));
    // There is no entry fade: opacity is 1 until the exit ramp starts at floor(0.9 × L).
    const double o = 1.0 - e;
    if (!(o > 0)) return;

    // With blinking on, the caret shows for 12 frames and hides for 12; with it off, the caret is
    // always drawn.
    const bool caret = !read_toggle(cfg, "caretBlink") || static_cast<uint64_t>(std::floor(f / 12.0)) % 2 == 0;

    const render::Color color = read_color(cfg, section ? "sectionColor" : "textColor");
    // Sections use a base size of 48, wide spacing and forced uppercase; lyric lines use a base
    // size of 110.
    const float size = static_cast<float>(factor * (read_number(cfg, "fontScale") * (section ? 48.0 : 110.0)));
    const float spacing = section ? 0.4f * size : 0.01f * size;
    const bool upper = section || read_toggle(cfg, "uppercase");

    // The wrap width is at least 1, so the layout never gets a zero or negative width.
    const float Wm = static_cast<float>(std::max(W - margin, 1.0));
    TextLayout layout = layout_text(ctx.fonts, shown, read_string(cfg, "font"), size, 1.15f, spacing, upper, Wm,
                                    Alignment::Center);
    const float alpha = alpha8(o);
    // The layout box of width Wm is centred horizontally, and the text block is centred
    // vertically.
    draw_glyph_runs(scene, layout,
                    render::Affine::translate((W - static_cast<double>(Wm)) / 2.0, (H - layout.height) / 2.0),
                    color.with_alpha(alpha));

    if (caret) {
      const double sz = size;
      // The caret sits 6 past the right edge of the centred text, clamped so that its 0.18-size
      // width stays inside the frame. Example: W 1920, text 800 wide and size 110 give x0 = 1366.
      const double x0 = std::min(W / 2.0 + layout.width / 2.0 + 6.0, W - 0.18 * sz);
      // The caret is 0.9 font sizes tall and centred on the frame's middle row, not on the text's
      // last line.
      const render::Rect r{x0, H / 2.0 - 0.45 * sz, x0 + 0.18 * sz, H / 2.0 + 0.45 * sz};
      scene.fill(render::FillRule::NonZero, render::Affine::identity(),
                 read_color(cfg, "caretColor").with_alpha(alpha), std::nullopt, r);
    }
  }
};

}  // namespace

void add_typewriter(TemplateList& out) { out.push_back(std::make_unique<Typewriter>()); }

}  // namespace melvox::component

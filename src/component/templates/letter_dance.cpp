// The default template: glyphs spring in one after another and then dance on the beat.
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

using classic::alpha8;
using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// One row per frame shape. sizes is indexed by LineKind cast to int, so the enum's order must
// match section, verse, chorus, adlib.
struct ClassRow {
  float sizes[4];  // by LineKind: section, verse, chorus, adlib
  double margin;
  double section_top;
};

// Returns a reference to a function-local static, so the reference stays valid after the call.
const ClassRow& class_row(AspectClass c) {
  static const ClassRow landscape{{56, 130, 160, 200}, 160, 120};
  static const ClassRow square{{46, 110, 138, 172}, 112, 170};
  static const ClassRow portrait{{38, 96, 118, 150}, 64, 220};
  switch (c) {
    case AspectClass::Square: return square;
    case AspectClass::Portrait: return portrait;
    case AspectClass::Landscape: break;
  }
  return landscape;
}

// Any kind the switch does not name falls back to the verse colour.
const char* color_key(model::LineKind kind) {
  switch (kind) {
    case model::LineKind::Section: return "sectionColor";
    case model::LineKind::Verse: return "verseColor";
    case model::LineKind::Chorus: return "chorusColor";
    case model::LineKind::Adlib: return "adlibColor";
  }
  return "verseColor";
}

class LetterDance final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "letter-dance", "Letter Dance",
        "Per-letter spring entrance with a continuous beat-synced bounce. The original Tarvel look — great for "
        "high-energy tracks.");
    m.category = "Kinetic";
    m.accent = "#f59e0b";
    m.preview_text = "Tarvel";
    m.tags = {"mood:playful", "mood:euphoric", "energy:high", "format:music"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "verseColor", "Verse", "#fde68a", "Colors");
    f = color_field(std::move(f), "chorusColor", "Chorus", "#fff7ed", "Colors");
    f = color_field(std::move(f), "adlibColor", "Adlib", "#f59e0b", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#fed7aa", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    f = slider_field(std::move(f), "danceAmplitude", "Dance bounce", 12, 0, 48, 1, "Motion");
    f = slider_field(std::move(f), "rotation", "Letter rotation", 3.5, 0, 14, 0.5, "Motion");
    f = slider_field(std::move(f), "beatPulse", "Beat pulse", 0.05, 0, 0.25, 0.01, "Motion");
    f = slider_field(std::move(f), "revealStagger", "Reveal stagger", 1.0, 0, 2, 0.05, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double fps = ctx.fps;
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);
    const model::LineKind kind = ctx.line.kind;

    const AspectClass cls = aspect_class(ctx.width, ctx.height);
    const ClassRow& row = class_row(cls);
    // The per-kind base size times fontScale; the index relies on the order noted on ClassRow.
    const float size = static_cast<float>(read_number(cfg, "fontScale")) * row.sizes[static_cast<int>(kind)];
    const render::Color color = read_color(cfg, color_key(kind));
    const std::string font = read_string(cfg, "font");
    const bool upper = read_toggle(cfg, "uppercase");

    const float Ww = static_cast<float>(std::max(W - row.margin, 1.0));
    const double x0 = W / 2.0 - static_cast<double>(Ww) / 2.0;
    // The exit ramp starts at 78% of the line; it lifts and fades glyphs in the loop below.
    const double e = classic::exit_ramp(f, L, std::floor(0.78 * L));

    if (kind == model::LineKind::Section) {
      const double settle = std::clamp(std::floor(L / 3.0), 1.0, 20.0);
      const double s = component::spring(f, fps, {1.0, 14.0, 180.0, false}, settle);
      // The label rises from 20 px below its row to rest as s goes 0 to 1. s = 0.25 gives 15 px,
      // and values outside 0..1 clamp to 20 or 0.
      const double rise = s < 0 ? 20.0 : s > 1 ? 0.0 : 20.0 * (1.0 - s);
      // Landscape spreads section letters wider (0.5 of size) than the other shapes (0.35).
      const float spacing = cls == AspectClass::Landscape ? 0.5f * size : 0.35f * size;
      TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.1f, spacing, upper, Ww,
                                      Alignment::Center);
      const double a = std::clamp((1.0 - e) * s, 0.0, 1.0);
      // Drawn even at alpha 0, so the label's commands are the same on every frame.
      draw_glyph_runs(scene, layout, render::Affine::translate(x0, row.section_top + rise),
                      color.with_alpha(alpha8(a)));
      return;
    }

    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.05f, 0.02f * size, upper, Ww,
                                    Alignment::Center);
    // The block records where the layout box sits on the frame, for draw_glyph_transformed to
    // place each glyph.
    TextBlock block;
    block.x = x0;
    block.y = H / 2.0 - layout.height / 2.0;
    block.width = Ww;
    block.height = layout.height;
    const std::vector<PositionedGlyph> glyphs = collect_glyph_runs(layout);

    // N counts scalars in the line text, not glyphs. Empty text counts as 1 so the division below
    // is defined.
    const size_t chars = classic::scalar_count(ctx.line.text);
    const double N = chars == 0 ? 1.0 : static_cast<double>(chars);
    // The whole reveal spans 0.35·L clamped to 8..18 frames, split over the characters. L = 40
    // with 10 characters and stagger 1 gives 1.4 frames per glyph.
    const double d = std::clamp(0.35 * L, 8.0, 18.0) / N * read_number(cfg, "revealStagger");

    double A = read_number(cfg, "danceAmplitude");
    double R = read_number(cfg, "rotation");
    // Adlibs bounce 1.8 times higher, rotate 1.7 times more and use the looser spring below.
    if (kind == model::LineKind::Adlib) {
      A *= 1.8;
      R *= 1.7;
    }
    const double P = read_number(cfg, "beatPulse");
    // One full beat cycle is 2π in phi.
    const double phi = 2.0 * std::numbers::pi / B * f;
    // During the exit every glyph lifts by up to 40 px: e = 0.5 gives -20.
    const double q = e < 0 ? 0.0 : e > 1 ? -40.0 : -40.0 * e;
    const component::SpringConfig glyph_spring =
        kind == model::LineKind::Adlib ? component::SpringConfig{1.0, 9.0, 140.0, false}
                                       : component::SpringConfig{1.0, 14.0, 220.0, false};

    for (size_t n = 0; n < glyphs.size(); ++n) {
      const double i = static_cast<double>(n);
      // Each glyph runs on its own clock, starting d·i frames after the first.
      const double t = f - d * i;
      // A glyph whose start is still ahead stays hidden: the under-damped spring at negative
      // time is huge and would fling the glyph across the frame.
      if (t < 0) continue;
      const double s = component::spring(t, fps, glyph_spring, 12.0);
      // Capping s at 1 keeps overshoot from pushing opacity past full. A negative spring value, or
      // a finished exit, skips the glyph.
      const double a = std::fmin(s, 1.0) * (1.0 - e);
      if (!(a > 0)) continue;
      const double c = std::clamp(s, 0.0, 1.0);
      // Glyphs start 70 px below rest and 55% of their size, then both approach rest as c reaches
      // 1.
      const double drop = 70.0 * (1.0 - c);
      const double k0 = 0.55 + (1.0 - 0.55) * c;
      // Rotation rocks at half the beat rate, phased per glyph, and scales with s so it grows in
      // with the entry.
      const double theta = std::sin(1.3 * (0.55 * i) + phi / 2.0) * R * s;
      // The pulse acts only on the positive half of the cosine; P = 0.05 enlarges a glyph by up to
      // 5% on its peak.
      const double k = (1.0 + std::fmax(std::cos(0.55 * i + phi), 0.0) * P * s) * k0;
      // Each glyph's bounce is phased 0.55 rad after its neighbour, so the line ripples as a wave.
      const double dy = std::sin(0.55 * i + phi) * A * s + drop + q;
      // Degrees are converted to radians here; the scale k is applied equally on both axes.
      draw_glyph_transformed(scene, block, glyphs[n], 0.0, dy, k, k, theta * (std::numbers::pi / 180.0), 0.0, 0.0,
                             color.with_alpha(alpha8(a)));
    }
  }
};

}  // namespace

void add_letter_dance(TemplateList& out) { out.push_back(std::make_unique<LetterDance>()); }

}  // namespace melvox::component

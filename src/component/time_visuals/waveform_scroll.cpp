// A synthesised waveform strip: played bars light up, the rest sit in shadow, a playhead marks
// the position and the elapsed time stands above the strip's left end.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Color;
using render::Rect;

// Returns the fractional part in [0, 1) for finite x; floor rounds toward negative infinity, so
// fract(-0.25) is 0.75, not 0.25.
double fract(double x) { return x - std::floor(x); }

// render draws three layers in order: the elapsed-time clock above the strip, one filled rectangle
// per bar, then the playhead on top of the bars.
class WaveformScroll final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "waveform-scroll", "Waveform Scroll",
        "SoundCloud-style waveform strip \u2014 played portion lights up, unplayed sits in shadow.");
    m.category = "Music";
    m.accent = "#fb923c";
    m.tags = {"mood:warm", "energy:mid", "format:music", "format:podcast"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    // Each slider gives its default, minimum, maximum and step; for example, the bar count
    // defaults to 120 and runs from 30 to 400 in whole steps.
    f = slider_field(std::move(f), "bars", "Bars", 120, 30, 400, 1, "Layout");
    f = slider_field(std::move(f), "height", "Height", 160, 60, 320, 1, "Layout");
    f = slider_field(std::move(f), "bottomPct", "Bottom %", 6, 0, 50, 0.5, "Layout");
    f = slider_field(std::move(f), "paddingPct", "Side padding %", 6, 0, 30, 0.5, "Layout");
    f = color_field(std::move(f), "pastColor", "Played", "#fb923c", "Colors");
    f = color_field(std::move(f), "futureColor", "Unplayed", "#52525b", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = select_field(std::move(f), "font", "Font", "montserrat", tv::font_pairs(), "Type");
    f = slider_field(std::move(f), "seed", "Shape seed", 17, 0, 99, 1, "Layout");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const uint64_t n = tv::read_count(cfg, "bars");
    const double nd = static_cast<double>(n);
    const double h = tv::read_number(cfg, "height");
    const double k = tv::read_number(cfg, "seed");
    const Affine id = Affine::identity();

    // Progress is clamped so that the lit bars and the playhead stay within the strip even if the
    // context reports a value outside 0..1.
    const double p = clamp_safe(ctx.progress, 0.0, 1.0);
    // base is the strip's bottom edge, bottomPct of the frame height above the frame bottom; with
    // H = 1080 and 6 %, base = 1015.2, and with h = 160, top = 855.2 and mid = 935.2.
    const double base = H - (tv::read_number(cfg, "bottomPct") / 100) * H;
    const double top = base - h;
    const double mid = (base + top) / 2;
    const double pad_x = (tv::read_number(cfg, "paddingPct") / 100) * W;
    // inner_w is floored at 1 so heavy padding cannot make the bar width negative; with inner_w =
    // 1000 and 120 bars, bar_w = (1000 − 238) / 120 = 6.35.
    const double inner_w = std::fmax(W - 2 * pad_x, 1.0);
    // Fixed 2-pixel gaps; a bar is never narrower than half a pixel.
    const double bar_w = std::fmax((inner_w - 2 * (nd - 1)) / nd, 0.5);

    // The clock is 0.22·h tall and sits at the left padding, its bottom 0.12·h above the strip
    // top.
    const TextLayout clock =
        layout_text(ctx.fonts, tv::format_m_ss_cc(ctx.time_sec), tv::read_string(cfg, "font"),
                    static_cast<float>(0.22 * h), 1.0f, 0.0f, false, static_cast<float>(W), Alignment::Start);
    const Color text = tv::read_color(cfg, "textColor");
    draw_glyph_runs(scene, clock, Affine::translate(pad_x, top - clock.height - 0.12 * h), text);

    const Color past = tv::read_color(cfg, "pastColor");
    // Unplayed bars are drawn at 179/255 opacity, about 70 %, whatever alpha the colour setting
    // carries.
    const Color future = tv::read_color(cfg, "futureColor").with_alpha(179.0f / 255.0f);
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // The shape depends on the settings only, never on time.
      const double hash = fract(std::fabs(std::sin(12.9898 * di + 78.233 * k) * 43758.5453));
      const double envelope = std::fabs(std::sin((di / nd) * 9 + 0.5 * k)) * 0.6 + 0.35;
      const double amp = std::fmin(0.25 * hash + envelope, 1.0);
      const double half = amp * h * 0.5;
      // The stride is bar_w plus the same 2-pixel gap that was subtracted when bar_w was computed.
      const double x = pad_x + di * (bar_w + 2);
      // Bar i counts as played when p·n > i; with 120 bars and p = 0.5, bars 0 to 59 are lit, at p
      // = 0 none are, and at p = 1 all are.
      scene.fill(render::FillRule::NonZero, id, p * nd > di ? past : future, std::nullopt,
                 Rect{x, mid - half, x + bar_w, mid + half});
    }

    // The playhead is 2 pixels wide, runs 8 pixels past both strip edges, and moves along inner_w
    // in proportion to progress.
    const double xp = pad_x + p * inner_w;
    scene.fill(render::FillRule::NonZero, id, text, std::nullopt, Rect{xp - 1, top - 8, xp + 1, base + 8});
  }
};

}  // namespace

void add_waveform_scroll(TimeVisualList& out) { out.push_back(std::make_unique<WaveformScroll>()); }

}  // namespace melvox::component

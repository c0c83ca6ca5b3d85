// A synthesised spectrum analyser: bars that leap on every beat, faster towards the treble end,
// under the elapsed time.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Color;

// Every motion is derived from the frame number and the beat length, so any frame renders the same
// without earlier frames.
class SpectrumBars final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "spectrum-bars", "Spectrum Bars",
        "Live spectrum analyzer \u2014 bass on the left, treble on the right, all pulsing on the beat.");
    m.category = "Music";
    m.accent = "#f43f5e";
    m.tags = {"mood:euphoric", "energy:high", "format:music"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-center", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "bars", "Bar count", 28, 6, 80, 1, "Layout");
    f = slider_field(std::move(f), "width", "Width", 540, 200, 1200, 1, "Layout");
    f = slider_field(std::move(f), "height", "Max height", 140, 40, 320, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 4, 0, 20, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", tv::font_pairs(), "Type");
    f = color_field(std::move(f), "lowColor", "Bass", "#f43f5e", "Colors");
    f = color_field(std::move(f), "midColor", "Mid", "#f59e0b", "Colors");
    f = color_field(std::move(f), "highColor", "Treble", "#22d3ee", "Colors");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    // read_count returns at least 1, so nd never reaches zero in the divisions below.
    const uint64_t n = tv::read_count(cfg, "bars");
    const double nd = static_cast<double>(n);
    const double bw = tv::read_number(cfg, "width");
    const double mh = tv::read_number(cfg, "height");
    const double g = tv::read_number(cfg, "gap");

    // The beat length is raised to at least one frame, as in beat_pulse, so beats below stays
    // finite.
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);
    const double e = tv::beat_pulse(ctx.frame, ctx.frames_per_beat);
    const double beats = static_cast<double>(ctx.frame) / B;
    // beat_pulse is 1 on a beat's first frame and decays to near 0. This makes energy swing from
    // 1.2 down towards 0.4.
    const double energy = 0.4 + 0.8 * e;

    // The clock size follows the bar height: the default 140 gives 44.8.
    const float S = static_cast<float>(0.32 * mh);
    const TextLayout clock = layout_text(ctx.fonts, tv::format_m_ss_cc(ctx.time_sec), tv::read_string(cfg, "font"), S,
                                         1.0f, 0.06f * S, false, static_cast<float>(W), Alignment::Center);
    const double th = clock.height;
    // The box is as wide as the wider of the bar row and the clock. The bars are then centred
    // inside it.
    const double box_w = std::fmax(bw, clock.width);
    // The box height is the clock, a gap of 0.1 of the bar height, and the full bar height.
    const double box_h = th + 0.1 * mh + mh;
    // A missing or non-string position reads as none, which places the box as "bottom-center".
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_position(cfg), W, H, box_w, box_h);
    // The clock is centred in a box as wide as the frame, so subtracting W / 2 puts that centre on
    // the box's middle.
    draw_glyph_runs(scene, clock, Affine::translate(o.x + box_w / 2 - W / 2, o.y), tv::read_color(cfg, "textColor"));

    const Color low = tv::read_color(cfg, "lowColor");
    const Color mid = tv::read_color(cfg, "midColor");
    const Color high = tv::read_color(cfg, "highColor");
    const Color base_white{1, 1, 1, 128.0f / 255.0f};
    const double xb = o.x + (box_w - bw) / 2;
    // yb is the bars' shared base at the bottom of the box; every bar grows upward from it.
    const double yb = o.y + th + 0.1 * mh + mh;
    // Not clamped: gaps that use up the area give a negative width, drawn leftwards.
    const double bar_w = (bw - (nd - 1) * g) / nd;
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      const double u = di / nd;
      // The bar at u oscillates 1 + 5u times per beat: the first bar once and the last nearly six
      // times. The 0.7 × i term staggers neighbouring bars.
      const double s = std::sin(((1 + 5 * u) * beats) * (2 * std::numbers::pi) + 0.7 * di);
      // The height scale drops linearly to one half towards the last bar, then the beat energy
      // multiplies it.
      const double v = (0.5 + 0.5 * s) * (1 - 0.5 * u) * energy;
      // The floor of 0.06 keeps every bar visible: with the default height of 140 it is 8.4
      // pixels.
      const double h = std::fmax(v, 0.06) * mh;
      // With 28 bars, bars 0–9 take the bass colour, 10–18 the mid colour and 19–27 the treble
      // colour.
      const Color c = u < 0.34 ? low : (u < 0.67 ? mid : high);
      const double x = xb + di * (bar_w + g);
      // The gradient spans the bar's own height. The top 70 % is solid colour, then it fades into
      // half-transparent white at the base.
      render::LinearGradient grad{{0, yb - h}, {0, yb}, {{0.0f, c}, {0.7f, c}, {1.0f, base_white}}, render::Extend::Pad};
      scene.fill(render::FillRule::NonZero, Affine::identity(), std::move(grad), std::nullopt,
                 render::Rect{x, yb - h, x + bar_w, yb});
    }
  }
};

}  // namespace

void add_spectrum_bars(TimeVisualList& out) { out.push_back(std::make_unique<SpectrumBars>()); }

}  // namespace melvox::component

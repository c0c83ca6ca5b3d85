// The Neon pack: progress and clock overlays drawn as glowing neon tubes (a sign, a ring, a
// laser, tubes, a frame, a heartbeat, chevrons, haloed digits, an orbit and a gauge), all with
// the pack's own glow stroke and glow dot.
#include "component/time_visuals/tvpack_neon.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tv2_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace neon {

namespace {
// trunc(clamp(c * 255 + 0.5, 0, 255)) in single precision; NaN reads 0.
float channel8(float c) { return std::trunc(std::fmin(std::fmax(c * 255.0f + 0.5f, 0.0f), 255.0f)); }

// Moves an 8-bit channel value the share k of the way to 255, rounds half away from zero and
// clamps to [0, 255]; for example c8 = 100 and k = 0.55 give 100 + 155 × 0.55 = 185.25, which
// becomes 185.
float lift8(float c8, float k) { return std::fmin(std::fmax(std::round(c8 + (255.0f - c8) * k), 0.0f), 255.0f); }

// Snaps r, g and b to the 8-bit grid via channel8 and replaces the colour's own alpha with the one
// passed in; a channel of 0.5 becomes trunc(128.0) = 128, then 128 / 255.
render::Color on_grid(render::Color c, float alpha) {
  return {channel8(c.r) / 255.0f, channel8(c.g) / 255.0f, channel8(c.b) / 255.0f, alpha};
}

// One stroke of the whole path with no transform and no brush transform; draw_neon_stroke layers
// three of these at different widths.
void stroke_pass(render::Scene& scene, const render::BezPath& path, double width, render::Color colour) {
  scene.stroke(render::StrokeStyle::of_width(width), render::Affine::identity(), colour, std::nullopt, path);
}

// Non-zero fill of a circle of radius r about c with any brush, either a flat colour or the dot's
// radial gradient.
void fill_disc(render::Scene& scene, render::Point c, double r, render::Brush brush) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), std::move(brush), std::nullopt,
             render::Circle{c, r});
}
}  // namespace

// Snaps each channel to 8 bits and then lifts it; the result is always opaque, so callers set the
// alpha afterwards with with_alpha.
render::Color lift(render::Color colour, float k) {
  return {lift8(channel8(colour.r), k) / 255.0f, lift8(channel8(colour.g), k) / 255.0f,
          lift8(channel8(colour.b), k) / 255.0f, 1.0f};
}

void draw_neon_stroke(render::Scene& scene, const render::BezPath& path, render::Color colour, double width,
                      double alpha) {
  // The negated test below also returns when a is not a number, so no pass is drawn at all in that
  // case.
  const double a = clamp_safe(alpha, 0.0, 1.0);
  if (!(a > 0)) return;
  // Passes go from widest and faintest to narrowest and brightest, so the core ends on top. At
  // alpha 1 they use 0.1, 0.28 and 0.95; the fmin caps never bind because a is already at most 1.
  stroke_pass(scene, path, 4 * width, on_grid(colour, quantize_alpha(std::fmin(0.1 * a, 1.0))));
  stroke_pass(scene, path, 2.2 * width, on_grid(colour, quantize_alpha(std::fmin(0.28 * a, 1.0))));
  stroke_pass(scene, path, width, lift(colour, 0.55f).with_alpha(quantize_alpha(std::fmin(0.95 * a, 1.0))));
}

void draw_neon_dot(render::Scene& scene, double x, double y, double radius, render::Color colour) {
  // The negated test also rejects NaN, so no halo, body or core is filled for it.
  if (!(radius > 0)) return;
  const render::Point c{x, y};
  // The halo reaches 3.2 times the radius; a dot of radius 5 gets a halo of radius 16 that fades
  // from alpha 140/255 at the centre, through 46/255 halfway out, to 0 at the rim.
  const double halo = 3.2 * radius;
  fill_disc(scene, c, halo,
            render::RadialGradient{c,
                                   0.0,
                                   c,
                                   halo,
                                   {{0.0f, on_grid(colour, 140 / 255.0f)},
                                    {0.5f, on_grid(colour, 46 / 255.0f)},
                                    {1.0f, on_grid(colour, 0.0f)}},
                                   render::Extend::Pad});
  // The body is nearly opaque in the grid-snapped colour and covers the inner part of the halo.
  fill_disc(scene, c, radius, on_grid(colour, 217 / 255.0f));
  // The core is lifted 70 % towards white, so the centre reads hotter than the body around it.
  fill_disc(scene, c, 0.45 * radius, lift(colour, 0.7f).with_alpha(242 / 255.0f));
}

}  // namespace neon

namespace {

using namespace tv2;
using neon::draw_neon_dot;
using neon::draw_neon_stroke;
using neon::lift;
constexpr double kPi = std::numbers::pi;
// The category string that every entry in this pack passes to entry().
constexpr const char* kCat = "Neon";

// A raw configuration can carry any count; past this many tubes or chevrons the row is far wider
// than any frame, so the loop stops there instead of running for ever.
constexpr uint64_t kMaxElements = 1024;

// The count is only capped from above, so a count of 0 passes through and the loops that use it
// draw no elements.
uint64_t element_count(const Inputs& in) { return std::min(in.count("count"), kMaxElements); }

// All of the pack's size sliders use the key "size" with a step of 1; only the label, range and
// group differ between visuals.
FieldList size_field(FieldList f, const char* label, double def, double lo, double hi, const char* group = "Layout") {
  return slider_field(std::move(f), "size", label, def, lo, hi, 1, group);
}
// Every colour picker of the pack goes into the "Colors" group.
FieldList colour(FieldList f, const char* key, const char* label, const char* def) {
  return color_field(std::move(f), key, label, def, "Colors");
}
// The timecode toggle is on by default; each render reads it back under the key "showText".
FieldList show_text(FieldList f) { return toggle_field(std::move(f), "showText", "Show timecode", true, "Options"); }

// A text of the pack in its `font` setting, line height 1, no uppercasing.
TextLayout neon_text(const Inputs& in, const std::string& s, double size, double spacing, double max_w,
                     Alignment align) {
  // Line height 1 and an explicit letter spacing; max_w bounds the layout width that the alignment
  // works within.
  return in.text(s, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(spacing),
                 static_cast<float>(max_w), align);
}

// The pack's two-pass text: the accent at a faint alpha, then the text colour on top.
void glow_text(Scene& scene, const TextLayout& layout, double x, double y, Color accent, int alpha8, Color text) {
  // Both passes draw at the same x, y with no offset, so the accent adds a faint tint under the
  // text rather than a shadow.
  draw_text(scene, layout, x, y, accent.with_alpha(a8(alpha8)));
  draw_text(scene, layout, x, y, text);
}

// Joins the points into a polyline and draws it as a neon tube; strength becomes the stroke alpha,
// so 0.6 gives a dimmer tube than 1.0.
void tube(Scene& scene, const std::vector<Point>& pts, Color colour, double width, double strength) {
  draw_neon_stroke(scene, polyline(pts), colour, width, strength);
}

// The timecode is the whole sign: a backing pass, two faint glow passes and a lifted core pass,
// all drawn from one layout at one origin.
class TvxNeonSignClock final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-neon-sign-clock", "Neon Sign Clock",
                 "Timecode as a glowing neon sign over a faint unlit backing tube, with the occasional flicker.", kCat,
                 "#ff3da6", {"mood:dark", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-right");
    f = size_field(std::move(f), "Size", 120, 40, 320);
    f = colour(std::move(f), "tubeColor", "Tube", "#ff3da6");
    f = colour(std::move(f), "backingColor", "Off tube", "#3a1030");
    f = font_field(std::move(f), "anton");
    f = slider_field(std::move(f), "flicker", "Flicker", 0.5, 0, 1, 0.05, "Motion");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // With the text off there is nothing left to draw.
    if (!in.on("showText")) return;  // the sign is its text
    const float S = static_cast<float>(std::fmax(in.num("size"), 20.0));
    const TextLayout layout = in.text(tv::format_m_ss(in.t), in.font(), S, 1.0f, 0.02f * S,
                                      static_cast<float>(in.W), Alignment::Start);
    const tv::BoxOrigin o = in.place(layout.width, layout.height);
    // Flicker: hash01 of the frame index yields a value h, and only when h exceeds 0.86 does the
    // dip become negative, between 0 and −1. For example h = 0.93 gives a dip of −0.5; with
    // flicker at 0.5 the tube brightness m drops to 0.75, and on every other frame m stays at 1.
    const double h = hash01(0.21 * in.f + 11);
    const double dip = h > 0.86 ? (0.86 - h) / 0.14 : 0.0;
    const double m = clamp_safe(1 + in.num("flicker") * dip, 0.0, 1.0);
    // |sin| repeats every in.B / 2 frames, so q peaks twice in each span of in.B frames and
    // modulates the core brightness.
    const double q = std::fabs(std::sin(2 * kPi * in.f / in.B));
    const Color tubec = in.color("tubeColor");
    // The unlit backing is not multiplied by m, so the sign's shape stays visible while the glow
    // flickers.
    draw_text(scene, layout, o.x, o.y, in.color("backingColor", a8(230)));
    draw_text(scene, layout, o.x, o.y, tubec.with_alpha(round255(std::fmin(0.12 * m, 1.0))));
    draw_text(scene, layout, o.x, o.y, tubec.with_alpha(round255(std::fmin(0.3 * m, 1.0))));
    // The core alpha is m × (0.65 + 0.3 × (0.5 + 0.5 q)), which runs from 0.8 m to 0.95 m as q
    // moves from 0 to 1.
    draw_text(scene, layout, o.x, o.y,
              lift(tubec, 0.6f).with_alpha(round255(std::fmin(m * (0.65 + 0.3 * (0.5 + 0.5 * q)), 1.0))));
  }
};

class TvxGlowRing final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-glow-ring", "Glow Ring",
                 "A neon ring tracing progress as an arc, with a hot haloed dot riding the live end and the timecode "
                 "inside.",
                 kCat, "#22d3ee", {"mood:dark", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-right");
    f = size_field(std::move(f), "Size", 200, 90, 480);
    f = colour(std::move(f), "trackColor", "Track", "#143036");
    f = colour(std::move(f), "arcColor", "Arc", "#22d3ee");
    f = colour(std::move(f), "textColor", "Text", "#e0fbff");
    f = font_field(std::move(f), "teko");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 40.0);
    // The placed box is S by S; the ring and the text are centred in it.
    const tv::BoxOrigin o = in.place(S, S);
    const Point C{o.x + 0.5 * S, o.y + 0.5 * S};
    const double R = 0.42 * S;
    const Color arc = in.color("arcColor");
    std::vector<Point> track;
    track.reserve(65);
    // 65 points with the last one equal to the first, so the unlit track is drawn as a closed
    // circle starting at angle −π/2.
    for (int i = 0; i <= 64; ++i) track.push_back(polar(C, R, 2 * kPi * i / 64 - kPi / 2));
    tube(scene, track, in.color("trackColor"), 0.018 * S, 0.6);
    const double p = in.p;
    if (p > 0.001) {
      // Uses one segment per 1/64 of a turn, with at least 2; p = 0.3 gives ceil(19.2) = 20
      // segments, sampled evenly from −π/2 out to the arc's end.
      const uint64_t J = std::max<uint64_t>(to_u64(std::ceil(64 * p)), 2);
      const double Jd = static_cast<double>(J);
      std::vector<Point> pts;
      pts.reserve(J + 1);
      for (uint64_t j = 0; j <= J; ++j) pts.push_back(polar(C, R, -kPi / 2 + 2 * kPi * p * static_cast<double>(j) / Jd));
      tube(scene, pts, arc, 0.024 * S, 1.0);
      // The live end lies at the same angle as the last arc sample, so the dot sits exactly on the
      // arc's tip.
      const Point e = polar(C, R, 2 * kPi * p - kPi / 2);
      draw_neon_dot(scene, e.x, e.y, (0.028 + 0.018 * in.pulse(4)) * S, arc);
    }
    if (in.on("showText")) {
      // The layout is S wide and centred, so shifting it by C.x − 0.5 S centres the timecode on
      // the ring.
      const TextLayout t = neon_text(in, tv::format_m_ss(in.t), 0.22 * S, 0, S, Alignment::Center);
      glow_text(scene, t, C.x - 0.5 * S, C.y - t.height / 2, arc, 64, in.color("textColor"));
    }
  }
};

class TvxLaserBaseline final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-laser-baseline", "Laser Baseline",
                 "A glowing baseline laser across the bottom with a vertical beam that snaps to the playhead on every "
                 "beat.",
                 kCat, "#a855f7", {"mood:euphoric", "energy:high", "format:music", "topic:party"});
  }
  ConfigSchema schema() const override {
    FieldList f = size_field({}, "Beam height", 90, 30, 300);
    f = colour(std::move(f), "laserColor", "Laser", "#a855f7");
    f = colour(std::move(f), "beamColor", "Beam", "#f0abfc");
    f = colour(std::move(f), "textColor", "Text", "#f5e8ff");
    f = font_field(std::move(f), "oswald");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The baseline runs at 92 % of the frame height, with a margin of 6 % of the width at each
    // end.
    const double W = in.W, y0 = 0.92 * in.H, x0 = 0.06 * W, x1 = W - 0.06 * W;
    const double pulse = in.pulse(5), S = std::fmax(in.num("size"), 20.0);
    const Color beam = in.color("beamColor");
    tube(scene, {{x0, y0}, {x1, y0}}, in.color("laserColor"), 2.2, 1.0);
    // The playhead x moves linearly from x0 to x1 with progress; the fmax keeps the span at 1 or
    // more on very narrow frames.
    const double px = x0 + std::fmax(W - 2 * 0.06 * W, 1.0) * in.p;
    // The beam height grows with the pulse, from 0.6 S at a pulse of 0 to the full S at a pulse of
    // 1.
    const double yb = y0 - S * (0.6 + 0.4 * pulse);
    tube(scene, {{px, y0}, {px, yb}}, beam, 2 + 1.5 * pulse, 0.6 + 0.4 * pulse);
    draw_neon_dot(scene, px, y0, 4 + 4 * pulse, beam);
    if (!in.on("showText")) return;
    const float Z = static_cast<float>(0.34 * S);
    // The elapsed and total times appear together; the trailing true is the same uppercase flag
    // that other calls to in.text pass in this position.
    const TextLayout t = in.text(tv::format_m_ss(in.t) + " / " + tv::format_m_ss(in.D), in.font(), Z, 1.0f, 0.04f * Z,
                                 static_cast<float>(W), Alignment::Start, true);
    // A timecode wider than the baseline is centred on it rather than pushed past its left end.
    const double lo = x0, hi = x1 - t.width;
    // When it fits, the text is centred on the beam but clamped so it stays within the baseline:
    // with x0 = 60, x1 = 940, a width of 200 and px = 100, it is clamped to x = 60.
    const double x = hi < lo ? (x0 + x1 - t.width) / 2 : std::clamp(px - t.width / 2, lo, hi);
    // The text sits 6 units above the top of the beam, so it rises and falls along with the beam.
    glow_text(scene, t, x, yb - t.height - 6, beam, 77, in.color("textColor"));
  }
};

class TvxTubeBars final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-tube-bars", "Tube Bars",
                 "A tight cluster of short neon tubes that light in sequence with progress; the newest tube buzzes on "
                 "the beat.",
                 kCat, "#34d399", {"mood:dark", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-left");
    f = size_field(std::move(f), "Tube height", 70, 24, 220);
    f = slider_field(std::move(f), "count", "Tubes", 14, 4, 40, 1, "Layout");
    f = colour(std::move(f), "offColor", "Unlit", "#16302a");
    f = colour(std::move(f), "litColor", "Lit", "#34d399");
    f = colour(std::move(f), "textColor", "Text", "#dcfce7");
    f = font_field(std::move(f), "teko");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double T = std::fmax(in.num("size"), 12.0);
    const uint64_t n = element_count(in);
    const double nd = static_cast<double>(n);
    // g is the tube width and G is the gap between tubes; at T = 70 and 14 tubes, g = 7.7, G =
    // 11.2 and rowW = 14 × 7.7 + 13 × 11.2 = 253.4.
    const double g = std::fmax(0.11 * T, 2.0), G = std::fmax(0.16 * T, 3.0), rowW = nd * g + (nd - 1) * G;
    const bool text = in.on("showText");
    // The gap and the text slot under the tubes, added one after the other to the height.
    const double gap = text ? 0.18 * T : 0.0, slot = text ? 0.36 * T : 0.0;
    const tv::BoxOrigin o = in.place(rowW, T + gap + slot);
    const Color off = in.color("offColor"), lit = in.color("litColor");
    // L tubes are fully lit and tube L is the live one; p = 0.5 with 14 tubes lights tubes 0–6,
    // and tube 7 buzzes. At p = 1, L equals n, so no tube buzzes.
    const uint64_t L = to_u64(std::floor(in.p * nd));
    const double Z = 0.55 + 0.45 * in.pulse(6);
    for (uint64_t i = 0; i < n; ++i) {
      const double id = static_cast<double>(i);
      const double cx = o.x + 0.5 * g + id * (g + G);
      const std::vector<Point> pts{{cx, o.y}, {cx, o.y + T}};
      if (i < L) {
        tube(scene, pts, lit, g, 1.0);
      } else if (i == L) {
        // Each tube has its own hash seed (3 × its index), so flicker frames differ from one tube
        // to the next.
        const double q = hash01(3 * id + 0.21 * in.f);
        // A flicker drops the strength to between 0.5 and 1; q = 0.93 gives 1 + 0.5 × (−0.5) =
        // 0.75. Otherwise k is 1 and only the beat term Z varies.
        const double k = clamp_safe(q > 0.86 ? 1 + 0.5 * (0.86 - q) / 0.14 : 1.0, 0.0, 1.0);
        tube(scene, pts, lit, g, Z * k);
      } else {
        // Unlit tubes are thinner (0.8 g) and dimmer (0.7) than lit ones.
        tube(scene, pts, off, 0.8 * g, 0.7);
      }
    }
    if (text) {
      // The layout spans the full width with centred alignment, so the row's centre offset rowW /
      // 2 − W / 2 places the text under the middle of the row.
      const TextLayout t = neon_text(in, tv::format_m_ss(in.t), 0.3 * T, 0, in.W, Alignment::Center);
      // 1.18 T is the tube height plus the 0.18 T gap, which puts the text at the top of its slot.
      glow_text(scene, t, o.x + rowW / 2 - in.W / 2, o.y + 1.18 * T, lit, 64, in.color("textColor"));
    }
  }
};

class TvxElectricBorder final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-electric-border", "Electric Border",
                 "A thin neon frame that draws itself clockwise with progress, with the timecode anchored at the start "
                 "corner.",
                 kCat, "#38bdf8", {"mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = size_field({}, "Inset", 26, 6, 120);
    f = colour(std::move(f), "trackColor", "Unlit frame", "#0e2230");
    f = colour(std::move(f), "lineColor", "Line", "#38bdf8");
    f = colour(std::move(f), "textColor", "Text", "#e0f4ff");
    f = font_field(std::move(f), "oswald");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double W = in.W, H = in.H;
    // The inset is at least 2 and at most half the shorter side minus 2, so opposite edges never
    // cross each other. On a 1920 × 1080 frame the cap is 538.
    const double i = std::fmin(0.5 * std::fmin(W, H) - 2, std::fmax(in.num("size"), 2.0));
    // The corners run from the top left along the top edge first, and the fifth point repeats the
    // first to close the frame.
    const Point c[5] = {{i, i}, {W - i, i}, {W - i, H - i}, {i, H - i}, {i, i}};
    const double L[4] = {W - 2 * i, H - 2 * i, W - 2 * i, H - 2 * i};
    const Color line = in.color("lineColor");
    tube(scene, {c[0], c[1], c[2], c[3], c[4]}, in.color("trackColor"), 1.6, 0.7);
    // P is the perimeter, with a floor of 1; lit is the length of the frame that has been walked
    // so far.
    const double P = std::fmax(L[0] + L[1] + L[2] + L[3], 1.0), lit = P * in.p;
    std::vector<Point> pts{c[0]};
    double walked = 0;
    // The loop walks the edges in order. Each fully lit edge adds its whole length; the edge where
    // lit runs out gets a fraction u, and then walked reaches lit and the loop stops. For example,
    // with W = 1000, H = 600, an inset of 26 and p = 0.5, lit = 1496 = 948 + 548, so the head
    // lands exactly at the bottom-right corner.
    for (int k = 0; k < 4 && walked < lit; ++k) {
      // The fmax prevents division by zero when an edge has zero length.
      const double u = clamp_safe((lit - walked) / std::fmax(L[k], 0.000001), 0.0, 1.0);
      pts.push_back({c[k].x + u * (c[k + 1].x - c[k].x), c[k].y + u * (c[k + 1].y - c[k].y)});
      walked += L[k] * u;
    }
    if (in.p > 0.001) {
      tube(scene, pts, line, 2, 1.0);
      // The dot rides the last point that was walked, which is the head of the lit line.
      draw_neon_dot(scene, pts.back().x, pts.back().y, 4 + 3 * in.pulse(4), line);
    }
    if (in.on("showText")) {
      // The text size follows the inset (1.1 times it), with a minimum of 14.
      const float Z = static_cast<float>(std::fmax(1.1 * i, 14.0));
      const TextLayout t =
          in.text(tv::format_m_ss(in.t), in.font(), Z, 1.0f, 0.03f * Z, static_cast<float>(W), Alignment::Start);
      // The text is placed 8 units inside the start corner of the frame.
      glow_text(scene, t, i + 8, i + 8, line, 64, in.color("textColor"));
    }
  }
};

class TvxPulseHeart final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-pulse-heart", "Pulse Heart",
                 "A neon EKG line that spikes on every beat and scrolls along a flat baseline; timecode at the right "
                 "edge.",
                 kCat, "#fb7185", {"mood:aggressive", "energy:high", "format:music", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-center");
    f = size_field(std::move(f), "Height", 90, 30, 260);
    f = slider_field(std::move(f), "width", "Width", 0.7, 0.3, 0.95, 0.01, "Layout");
    f = colour(std::move(f), "lineColor", "Line", "#fb7185");
    f = colour(std::move(f), "textColor", "Text", "#ffe4e6");
    f = font_field(std::move(f), "teko");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double T = std::fmax(in.num("size"), 20.0);
    // The width share is clamped to [0.2, 0.98] whatever the settings hold, and the result is at
    // least 40 units wide.
    const double Lt = std::fmax(clamp_safe(in.num("width"), 0.2, 0.98) * in.W, 40.0);
    const tv::BoxOrigin o = in.place(Lt, T);
    const double yb = o.y + 0.5 * T, ph = in.phase();
    const Color line = in.color("lineColor");
    std::vector<Point> pts;
    pts.reserve(121);
    // 121 samples across the width. D = fmod(4u + ph, 1) repeats four times along the line and
    // shifts with the phase, which makes the trace scroll.
    for (int i = 0; i <= 120; ++i) {
      const double u = i / 120.0;
      const double D = std::fmod(4 * u + ph, 1.0);
      // A Gaussian bump exp(−z²), with peak 1 at c and width sigma.
      auto g = [D](double c, double sigma) {
        const double z = (D - c) / sigma;
        return std::exp(-(z * z));
      };
      // The weighted bumps sketch one beat of a heartbeat trace: a small rise, a dip, the tall
      // spike at 0.46 (weight 1), a deeper dip and a broad rise.
      const double E =
          0.18 * g(0.3, 0.03) - 0.22 * g(0.42, 0.012) + g(0.46, 0.012) - 0.35 * g(0.5, 0.015) + 0.3 * g(0.66, 0.05);
      // Positive E plots upwards, with a full amplitude of 0.42 T either side of the middle line
      // yb.
      pts.push_back({o.x + Lt * u, yb - 0.42 * T * E});
    }
    const double A = in.pulse(6);
    tube(scene, pts, line, 2 + 0.8 * A, 0.85 + 0.15 * A);
    if (in.on("showText")) {
      const double ts = 0.3 * T;
      const TextLayout t = neon_text(in, tv::format_m_ss(in.t), ts, 0.04 * ts, Lt, Alignment::Start);
      // The text is right-aligned 4 units inside the line's end and raised 0.2 × text size above
      // the box.
      glow_text(scene, t, o.x + Lt - t.width - 4, o.y - 0.2 * ts, line, 77, in.color("textColor"));
    }
  }
};

class TvxNeonArrow final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-neon-arrow", "Neon Arrow",
                 "Glowing chevrons pointing right that light up in sequence like a motel sign, stepping with progress.",
                 kCat, "#fbbf24", {"mood:playful", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-center");
    f = size_field(std::move(f), "Chevron size", 50, 20, 160);
    f = slider_field(std::move(f), "count", "Chevrons", 6, 3, 16, 1, "Layout");
    f = colour(std::move(f), "offColor", "Unlit", "#3a2a05");
    f = colour(std::move(f), "litColor", "Lit", "#fbbf24");
    f = colour(std::move(f), "textColor", "Text", "#fff7e0");
    f = font_field(std::move(f), "oswald");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 16.0);
    const uint64_t n = element_count(in);
    const double nd = static_cast<double>(n);
    // Each chevron is 0.55 S wide and they are spaced 0.77 S apart; for 6 chevrons at S = 50, rowW
    // = 165 + 55 = 220.
    const double rowW = 0.55 * S * nd + 0.22 * S * (nd - 1);
    const bool text = in.on("showText");
    const double gap = text ? 0.25 * S : 0.0, slot = text ? 0.504 * S : 0.0;
    const tv::BoxOrigin o = in.place(rowW, S + gap + slot);
    const Color off = in.color("offColor"), lit = in.color("litColor");
    // Rounding up lights the first chevron as soon as there is any progress: p = 0.01 with 6
    // chevrons gives L = 1, and head = 0.
    const uint64_t L = to_u64(std::ceil(in.p * nd));
    const uint64_t head = L > 0 ? L - 1 : 0;
    // X is a chase index that sweeps along the row once per phase cycle; every chevron up to X is
    // lit as well as the progress ones.
    const uint64_t X = to_u64(std::floor(in.phase() * nd));
    for (uint64_t i = 0; i < n; ++i) {
      const double xi = o.x + 0.77 * S * static_cast<double>(i);
      const std::vector<Point> pts{{xi, o.y}, {xi + 0.55 * S, o.y + 0.5 * S}, {xi, o.y + S}};
      // The progress head and the chase head are drawn at full strength, while the other lit
      // chevrons use 0.8.
      if (i < L || i <= X)
        tube(scene, pts, lit, 0.07 * S, i == head || i == X ? 1.0 : 0.8);
      else
        tube(scene, pts, off, 0.05 * S, 0.7);
    }
    if (text) {
      const double ts = 0.42 * S;
      const TextLayout t = neon_text(in, tv::format_m_ss(in.t), ts, 0.03 * ts, in.W, Alignment::Center);
      // 1.25 S is the chevron height plus the 0.25 S gap, i.e. the top of the text slot.
      glow_text(scene, t, o.x + rowW / 2 - in.W / 2, o.y + 1.25 * S, lit, 64, in.color("textColor"));
    }
  }
};

class TvxHaloDigits final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-halo-digits", "Halo Digits",
                 "Large timecode where each digit owns a slowly hue-cycling neon halo; the colon pulses on the beat.",
                 kCat, "#e879f9", {"mood:euphoric", "energy:mid", "format:music", "format:podcast", "topic:party"});
  }
  ConfigSchema schema() const override {
    FieldList f = size_field({}, "Size", 200, 80, 460, "Type");
    f = font_field(std::move(f), "anton");
    f = slider_field(std::move(f), "yOffset", "Vertical", 0, -45, 45, 1, "Layout");
    f = colour(std::move(f), "textColor", "Digits", "#ffffff");
    f = colour(std::move(f), "haloA", "Halo A", "#e879f9");
    f = colour(std::move(f), "haloB", "Halo B", "#22d3ee");
    f = slider_field(std::move(f), "hueSpeed", "Hue cycle", 0.4, 0, 2, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double J = std::fmax(in.num("size"), 40.0);
    const std::string text = tv::format_m_ss(in.t);  // ASCII: one byte per character
    // N has a floor of 1, so the hue spread i / N never divides by zero.
    const double N = static_cast<double>(std::max<size_t>(text.size(), 1));
    const Color digits = in.color("textColor"), ha = in.color("haloA"), hb = in.color("haloB");
    const TextLayout whole = neon_text(in, text, J, 0.04 * J, in.W, Alignment::Center);
    const double lh = whole.height;
    // The text is centred vertically and then offset by yOffset percent of the frame height;
    // yOffset = 10 on a 1080-high frame moves it down by 108.
    const double ty = 0.5 * in.H + (in.num("yOffset") / 100) * in.H - 0.5 * lh, cy = ty + 0.5 * lh;
    // The hue offset is measured in cycles: seconds × hueSpeed × 0.1, so at 0.4 the halos complete
    // one cycle every 25 seconds.
    const double o = (in.f / std::fmax(static_cast<double>(ctx.fps), 1.0)) * in.num("hueSpeed") * 0.1;
    const double P = in.pulse(5);
    // The colon's glow radius swells with the pulse, from 0.45 to 0.7 times the line height.
    const double rc = (0.45 + 0.25 * P) * lh;
    const Color colon = lift(digits, 0.2f);
    const float ac = round255(0.4 + 0.4 * P);
    // The run starts where the whole string would start when centred; each glyph is then laid out
    // alone and x advances by that glyph's own width.
    double x = 0.5 * in.W - 0.5 * whole.width;
    for (size_t i = 0; i < text.size(); ++i) {
      const TextLayout one = neon_text(in, text.substr(i, 1), J, 0, in.W, Alignment::Start);
      const Point c{x + 0.5 * one.width, cy};
      if (text[i] == ':') {
        fill(scene, radial(c, rc, colon.with_alpha(ac), colon.with_alpha(0.0f)), Circle{c, rc});
      } else {
        // Each glyph gets its own offset i / N in the cycle; fmod keeps the sign of its argument,
        // so a negative value is wrapped up by adding 1.
        double u = std::fmod(static_cast<double>(i) / N + o, 1.0);
        if (u < 0) u += 1;
        // A triangle wave: u = 0 gives halo A, 0.5 gives halo B, and u = 0.25 gives an even mix of
        // the two.
        const Color halo = mix8(ha, hb, clamp_safe(1 - std::fabs(2 * u - 1), 0.0, 1.0));
        const double r = 0.5 * lh;
        fill(scene,
             render::RadialGradient{c,
                                    0.0,
                                    c,
                                    r,
                                    {{0.0f, halo.with_alpha(a8(128))},
                                     {0.6f, halo.with_alpha(a8(46))},
                                     {1.0f, halo.with_alpha(0.0f)}},
                                    render::Extend::Pad},
             Circle{c, r});
      }
      // The glyph is drawn after its halo, so the digits sit on top of the glow.
      draw_text(scene, one, x, ty, digits);
      x += one.width;
    }
  }
};

class TvxTwinOrbit final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-twin-orbit", "Twin Orbit",
                 "Two neon dots orbiting a glowing ellipse in opposite directions, meeting exactly at song end; "
                 "centered timecode.",
                 kCat, "#2dd4bf", {"mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-center");
    f = size_field(std::move(f), "Size", 220, 90, 520);
    f = colour(std::move(f), "ringColor", "Ring", "#134e4a");
    f = colour(std::move(f), "dotA", "Dot A", "#2dd4bf");
    f = colour(std::move(f), "dotB", "Dot B", "#f472b6");
    f = colour(std::move(f), "textColor", "Text", "#eafff9");
    f = font_field(std::move(f), "teko");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 50.0);
    // The box is S wide and 0.7 S tall, and the ellipse is centred in it.
    const tv::BoxOrigin o = in.place(S, 0.7 * S);
    const Point C{o.x + 0.5 * S, o.y + 0.35 * S};
    const double rx = 0.45 * S, ry = 0.3 * S;
    // A point on the ellipse at angle a, with radii 0.45 S and 0.3 S.
    auto E = [&](double a) { return Point{C.x + rx * std::cos(a), C.y + ry * std::sin(a)}; };
    const Color a = in.color("dotA"), b = in.color("dotB");
    std::vector<Point> ring, ta, tb;
    for (int i = 0; i <= 64; ++i) ring.push_back(E(2 * kPi * i / 64));
    tube(scene, ring, in.color("ringColor"), 0.012 * S, 0.7);
    const double theta = 2 * kPi * in.p;
    // The two trails start from the same point at −π/2 and sweep the same angle in opposite
    // directions. At p = 0.5 both reach the opposite side of the ellipse, and at p = 1 both are
    // back at the start.
    for (int j = 0; j <= 32; ++j) {
      ta.push_back(E(-kPi / 2 + theta * j / 32));
      tb.push_back(E(-kPi / 2 - theta * j / 32));
    }
    tube(scene, ta, a, 0.014 * S, 0.85);
    tube(scene, tb, b, 0.014 * S, 0.85);
    const double r = (0.022 + 0.012 * in.pulse(4)) * S;
    // The dots sit at the trail ends, at the same angles as the last trail samples.
    const Point da = E(theta - kPi / 2), db = E(-kPi / 2 - theta);
    draw_neon_dot(scene, da.x, da.y, r, a);
    draw_neon_dot(scene, db.x, db.y, r, b);
    if (in.on("showText")) {
      const TextLayout t = neon_text(in, tv::format_m_ss(in.t), 0.16 * S, 0, S, Alignment::Center);
      // The text layout is S wide and centred, so the timecode centres on C and is tinted with dot
      // A's colour.
      glow_text(scene, t, C.x - 0.5 * S, C.y - 0.5 * t.height, a, 56, in.color("textColor"));
    }
  }
};

class TvxVoltageMeter final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvx-voltage-meter", "Voltage Meter",
                 "A neon arc gauge with a glowing needle at the progress angle; the beat makes the needle quiver.", kCat,
                 "#f43f5e", {"mood:aggressive", "energy:high", "format:music", "topic:city"});
  }
  ConfigSchema schema() const override {
    FieldList f = position_field({}, "bottom-right");
    f = size_field(std::move(f), "Size", 240, 100, 520);
    f = colour(std::move(f), "dialColor", "Dial", "#3a0d18");
    f = colour(std::move(f), "arcColor", "Arc", "#f43f5e");
    f = colour(std::move(f), "needleColor", "Needle", "#fda4af");
    f = colour(std::move(f), "textColor", "Text", "#ffe4e6");
    f = font_field(std::move(f), "teko");
    return {show_text(std::move(f))};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    // A scale mark: its position v in [0, 1] along the dial and its label.
    struct Mark {
      double v;
      const char* label;
    };
    static constexpr Mark kScale[] = {{0, "0"}, {0.25, "25"}, {0.5, "50"}, {0.75, "75"}, {1, "100"}};
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 60.0);
    const tv::BoxOrigin o = in.place(S, 0.62 * S);
    const Point G{o.x + 0.5 * S, o.y + 0.55 * S};
    const double R = 0.42 * S, p = in.p;
    // Maps v in [0, 1] onto half a turn, from 7π/6 to 13π/6; the dial, the ticks, the labels and
    // the needle all use this mapping.
    auto angle = [](double v) { return 7 * kPi / 6 + kPi * v; };
    const Color arc = in.color("arcColor"), needle = in.color("needleColor");
    std::vector<Point> dial;
    // The unlit dial uses 49 samples over the whole half turn.
    for (int i = 0; i <= 48; ++i) dial.push_back(polar(G, R, angle(i / 48.0)));
    tube(scene, dial, in.color("dialColor"), 0.022 * S, 0.8);
    if (p > 0.001) {
      // Uses one segment per 1/48 of the dial, with at least 2; p = 0.5 gives 24 segments.
      const uint64_t k = std::max<uint64_t>(to_u64(std::ceil(48 * p)), 2);
      std::vector<Point> pts;
      for (uint64_t j = 0; j <= k; ++j)
        pts.push_back(polar(G, R, angle(p * static_cast<double>(j) / static_cast<double>(k))));
      tube(scene, pts, arc, 0.026 * S, 1.0);
    }
    // Each label is centred at 1.16 R, outside the dial, and its tick runs from 0.86 R to R.
    for (const Mark& m : kScale) {
      const TextLayout t = neon_text(in, m.label, 0.06 * S, 0, S, Alignment::Center);
      const Point q = polar(G, 1.16 * R, angle(m.v));
      draw_text(scene, t, q.x - 0.5 * S, q.y - 0.5 * t.height, arc.with_alpha(a8(191)));
      tube(scene, {polar(G, 0.86 * R, angle(m.v)), polar(G, R, angle(m.v))}, arc, 0.008 * S, 0.7);
    }
    // The quiver adds up to ±0.05 rad, scaled by the pulse, oscillating twice in each span of in.B
    // frames.
    const double an = angle(p) + 0.05 * in.pulse(6) * std::sin(4 * kPi * in.f / in.B);
    tube(scene, {G, polar(G, 0.82 * R, an)}, needle, 0.02 * S, 1.0);
    draw_neon_dot(scene, G.x, G.y, 0.03 * S, needle);
    if (in.on("showText")) {
      // This is the only visual in the pack that uses format_m_ss_cc; the text sits above the
      // pivot.
      const TextLayout t = neon_text(in, tv::format_m_ss_cc(in.t), 0.13 * S, 0, S, Alignment::Center);
      glow_text(scene, t, G.x - 0.5 * S, G.y - 0.28 * S, arc, 64, in.color("textColor"));
    }
  }
};

}  // namespace

// Registers the ten neon visuals in a fixed order.
void add_tvpack_neon(TimeVisualList& out) {
  out.push_back(std::make_unique<TvxNeonSignClock>());
  out.push_back(std::make_unique<TvxGlowRing>());
  out.push_back(std::make_unique<TvxLaserBaseline>());
  out.push_back(std::make_unique<TvxTubeBars>());
  out.push_back(std::make_unique<TvxElectricBorder>());
  out.push_back(std::make_unique<TvxPulseHeart>());
  out.push_back(std::make_unique<TvxNeonArrow>());
  out.push_back(std::make_unique<TvxHaloDigits>());
  out.push_back(std::make_unique<TvxTwinOrbit>());
  out.push_back(std::make_unique<TvxVoltageMeter>());
}

}  // namespace melvox::component

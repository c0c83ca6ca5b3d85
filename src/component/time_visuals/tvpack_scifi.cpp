// The Sci-Fi pack: heads-up-display instruments in thin glowing lines (reticles, radar, hex
// panels, segmented gauges, telemetry bars, orbits, scan bands, chevrons, corner brackets and a
// tick dial) that show the song's time and move with the beat.
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tvpack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tvpack;
constexpr double kPi = std::numbers::pi;
// Category label that every visual in this pack passes to `entry` in its `describe()`.
constexpr const char* kCat = "Sci-Fi";

// Builds five tags in a fixed order: mood, energy, both format tags, then topic. Every visual here
// is therefore tagged for both music and podcast.
std::vector<std::string> tags(const char* mood, const char* energy, const char* topic) {
  return {mood, energy, "format:music", "format:podcast", topic};
}

// A soft round glow: a disc whose radial gradient runs from the colour at `opacity` in the middle
// to transparent at the rim. The colour's own alpha is ignored.
void fill_glow_disc(Scene& scene, double cx, double cy, double r, Color colour, double opacity) {
  // The negated comparisons also reject NaN, because `NaN > 0` is false. A zero, negative or NaN
  // radius or opacity therefore draws nothing.
  if (!(r > 0) || !(opacity > 0)) return;
  // Opacity above 1 is capped before quantizing, so 1.3 becomes 1.0. The colour's alpha is
  // replaced at both gradient stops.
  const Color centre = colour.with_alpha(quantize_alpha(std::fmin(opacity, 1.0)));
  // The gradient radius equals the circle radius, so the transparent stop lands exactly on the
  // disc's edge.
  fill(scene,
       render::RadialGradient{{cx, cy}, 0.0, {cx, cy}, r, {{0.0f, centre}, {1.0f, colour.with_alpha(0.0f)}},
                              render::Extend::Pad},
       Circle{{cx, cy}, r});
}
// Point overload; it only unpacks `c` into the coordinate form.
void fill_glow_disc(Scene& scene, Point c, double r, Color colour, double opacity) {
  fill_glow_disc(scene, c.x, c.y, r, colour, opacity);
}

// Point at distance `r` and angle `a` (radians) from `c`. Angle 0 is +x. The visuals below
// subtract π/2 so that progress 0 starts at angle −π/2.
Point polar(Point c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// A text centred in a box `max_w` wide, its layout's corner at (x, y); the letter spacing is a
// factor of the size.
void centred_text(Scene& scene, const Inputs& in, const std::string& s, double size, double spacing, double max_w,
                  double x, double y, Color colour) {
  // Letter spacing is `spacing` times the font size, so size 20 with spacing 0.04 gives 0.8.
  const float z = static_cast<float>(size);
  draw_text(scene, in.text(s, in.font(), z, 1.0f, static_cast<float>(spacing) * z, static_cast<float>(max_w),
                           Alignment::Center),
            x, y, colour);
}

// "NN%" of the progress, at least `digits` digits.
std::string percent(double p, int digits) {
  // Rounds p·100 and zero-pads it to `digits` width; the % sign sits outside the width. Example: p
  // = 0.057 with 2 digits gives round(5.7) = 6, shown as "06%". p = 1 with 3 digits gives "100%".
  return fmt::format("{:0{}}%", to_i64(std::round(p * 100)), digits);
}

class TvsReticle final : public TimeVisual {
 public:
  // Registry metadata: id, display name, description, category, accent colour and tags.
  ComponentMeta describe() const override {
    return entry("tvs-reticle", "Reticle",
                 "A targeting reticle: crosshair ticks and two counter-rotating segmented rings, timecode docked "
                 "beside it.",
                 kCat, "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"));
  }
  // Each field helper takes the list by value and returns it with one field added, so `f` is moved
  // through the whole chain.
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 220, 100, 480, 1, "Layout");
    f = color_field(std::move(f), "ringColor", "Rings", "#22d3ee", "Colors");
    f = color_field(std::move(f), "crossColor", "Crosshair", "#67e8f9", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#e0f7fb", "Colors");
    f = font_field(std::move(f), "teko");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The 60 floor keeps the ring geometry usable even if a size below the slider's 100 minimum
    // arrives.
    const double g = std::fmax(in.num("size"), 60.0);
    // `place` returns the top-left corner of a g×g box, positioned by the position setting.
    const tv::BoxOrigin o = in.place(g, g);
    const double R = g / 2;
    const Point c{o.x + R, o.y + R};
    const Color ring = in.color("ringColor");
    // Faint halo, 5% wider than the box radius.
    fill_glow_disc(scene, c, 1.05 * R, ring, 0.1);
    // Ring rotation in radians, growing by 0.25·0.18 = 0.045 per beat; after 100 beats the outer
    // ring has turned 4.5 rad.
    const double D = in.beats() * 0.25 * 0.18;
    // Outer ring: eight arcs, one per 45° slot, each covering 62% of its slot and all offset by D.
    for (int k = 0; k < 8; ++k) {
      const double a0 = D + k * kPi / 4;
      stroke_arc_segments(scene, c.x, c.y, 0.92 * R, a0, a0 + 0.62 * kPi / 4, 6, 2.0, ring.with_alpha(a8(217)));
    }
    for (int k = 0; k < 8; ++k) {
      // Inner ring arcs start at odd multiples of π/8, half a slot out of step with the outer
      // ring. They turn the opposite way, 1.4 times as fast.
      const double a0 = (2 * k + 1) * kPi / 8 - 1.4 * D;
      stroke_arc_segments(scene, c.x, c.y, 0.7 * R, a0, a0 + 0.45 * kPi / 4, 5, 1.4, ring.with_alpha(a8(140)));
    }
    // P scales the crosshair: it lengthens each arm by 0.05R per unit and drives the centre dot's
    // alpha as 0.6 + 0.4P.
    const double P = in.pulse(5);
    const Color cross = in.color("crossColor");
    const Point dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Arms run from 0.16R out to `reach`, leaving an open gap around the centre dot.
    const double reach = 0.55 * R + 0.05 * R * P;
    for (const Point u : dirs)
      stroke(scene, 1.6, cross,
             Line{{c.x + 0.16 * R * u.x, c.y + 0.16 * R * u.y}, {c.x + reach * u.x, c.y + reach * u.y}});
    fill(scene, cross.with_alpha(round255(0.6 + 0.4 * P)), Circle{c, 2.2});
    // Progress marker on the inner ring. p = 0 sits at −π/2; p = 0.25 reaches angle 0 (+x).
    const Point q = polar(c, 0.7 * R, in.p * 2 * kPi - kPi / 2);
    fill_glow_disc(scene, q, 0.12 * R, cross, 0.8);
    fill(scene, cross, Circle{q, 2.6});
    // The timecode is laid out at 1.02g below the box top, so it sits just outside the placed g×g
    // square.
    if (in.on("showText"))
      centred_text(scene, in, tv::format_m_ss_cc(in.t), 0.13 * g, 0.04, g, o.x, o.y + 1.02 * g, in.color("textColor"));
  }
};

class TvsRadarSweep final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-radar-sweep", "Radar Sweep",
                 "A circular radar with a beat-locked sweeping beam, progress shown as a brightening ring sector and "
                 "deterministic blips.",
                 kCat, "#34d399", tags("mood:mysterious", "energy:mid", "topic:space"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 230, 100, 480, 1, "Layout");
    f = color_field(std::move(f), "gridColor", "Grid", "#0f5132", "Colors");
    f = color_field(std::move(f), "sweepColor", "Sweep", "#34d399", "Colors");
    f = color_field(std::move(f), "blipColor", "Blips", "#a7f3d0", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#d1fae5", "Colors");
    f = font_field(std::move(f), "oswald");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double g = std::fmax(in.num("size"), 60.0);
    const tv::BoxOrigin o = in.place(g, g);
    // `rho` is the radar radius, 90% of half the box.
    const double R = g / 2, rho = 0.9 * R;
    const Point c{o.x + R, o.y + R};
    const Color grid = in.color("gridColor");
    // Three range rings, at rho/3, 2rho/3 and rho.
    for (int j = 1; j <= 3; ++j) stroke(scene, 1.0, grid.with_alpha(a8(230)), Circle{c, j * rho / 3});
    // Axis lines through the centre at 0, π/2, π and 3π/2, each one a full diameter of the radar.
    for (int k = 0; k < 4; ++k) {
      const double ux = std::cos(k * kPi / 2), uy = std::sin(k * kPi / 2);
      stroke(scene, 0.8, grid.with_alpha(a8(179)),
             Line{{c.x - rho * ux, c.y - rho * uy}, {c.x + rho * ux, c.y + rho * uy}});
    }
    const Color sweep = in.color("sweepColor");
    stroke(scene, 1.4, sweep, Circle{c, rho});
    // Beam angle: the fraction 0.25·f/B is wrapped to [0, 1) and mapped to one turn starting at
    // −π/2. Example: 1.3 wraps to 0.3, giving 0.6π − π/2 = 0.1π.
    const double theta = std::fmod(0.25 * in.f / in.B, 1.0) * 2 * kPi - kPi / 2;
    // Trail of ten lines fanning back from the beam by up to 0.45 rad. At i = 0 a line is 2.5 wide
    // with alpha 0.5; at i = 9 it is 1.15 wide with alpha 0.05.
    for (int i = 0; i < 10; ++i) {
      const double a = i / 10.0;
      stroke(scene, 1 + 1.5 * (1 - a), sweep.with_alpha(round255(0.5 * (1 - a))),
             Line{c, polar(c, rho, theta - 0.5 * a)});
    }
    // The beam itself, drawn last so it sits over its trail.
    stroke(scene, 2.0, sweep, Line{c, polar(c, rho, theta)});
    // Progress sector on the outer ring, from −π/2 to the progress angle, in 48 segments.
    stroke_arc_segments(scene, c.x, c.y, rho, -kPi / 2, in.p * 2 * kPi - kPi / 2, 48, 3.0, sweep.with_alpha(a8(230)));
    const Color blip = in.color("blipColor");
    for (int i = 0; i < 6; ++i) {
      // Each blip's angle and radius come from `classic_bg::hash` of constants derived from i. The
      // blips therefore stay in the same place on every frame.
      const double beta = 2 * kPi * classic_bg::hash(7.3 * i + 1);
      const double delta = (0.25 + 0.7 * classic_bg::hash(3.1 * i + 4)) * rho;
      const Point pt = polar(c, delta, beta);
      // d is the angular distance between beam and blip, wrapped into [0, 2π) and folded to [0,
      // π]. Example: beta 0.1, theta 6.2 gives −6.1, which becomes 0.183. Because of the fold,
      // blips light both just ahead of and just behind the beam.
      double d = std::fmod(beta - theta, 2 * kPi);
      if (d < 0) d += 2 * kPi;
      if (d > kPi) d = 2 * kPi - d;
      // Brightness is 1 when the beam is on the blip and falls to 0 at 0.5 rad away; d = 0.2 gives
      // 0.6.
      const double l = clamp_safe(1 - 2 * d, 0.0, 1.0);
      // The glow is skipped when nearly invisible. The core dot is always drawn, at alpha at least
      // 0.35.
      if (l > 0.02) fill_glow_disc(scene, pt, 6 + 6 * l, blip, 0.5 + 0.4 * l);
      fill(scene, blip.with_alpha(quantize_alpha(std::fmin(0.35 + 0.65 * l, 1.0))), Circle{pt, 2 + 1.5 * l});
    }
    if (in.on("showText")) {
      // The size is rounded through float to match the text API. The text is raised by 0.6z so it
      // roughly centres on the radar's middle.
      const double z = static_cast<float>(0.12 * g);
      centred_text(scene, in, tv::format_m_ss(in.t), z, 0.05, g, o.x, c.y - 0.6 * z, in.color("textColor"));
    }
  }
};

// The closed hexagon of radius r about c with a vertex pointing right.
BezPath hexagon(Point c, double r) {
  // Six vertices at 60° steps starting at angle 0, joined by a closed polyline.
  std::vector<Point> pts;
  for (int i = 0; i < 6; ++i) pts.push_back(polar(c, r, 2 * kPi * i / 6));
  return polyline(pts, true);
}

class TvsHexReadout final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-hex-readout", "Hex Readout",
                 "A hexagon panel outline with timecode inside and small corner data tags \u2014 BPM ticks and percent "
                 "complete.",
                 kCat, "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "top-right");
    f = slider_field(std::move(f), "size", "Size", 230, 110, 480, 1, "Layout");
    f = color_field(std::move(f), "panelColor", "Panel", "#22d3ee", "Colors");
    f = color_field(std::move(f), "tagColor", "Tags", "#fbbf24", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#e0f7fb", "Colors");
    f = font_field(std::move(f), "teko");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // An 80 floor keeps the hexagon and its text usable for any incoming size.
    const double e = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(e, e);
    const Point c{o.x + e / 2, o.y + e / 2};
    // Hexagon radius. The inner hexagon drawn below sits at 0.86 of it.
    const double h = 0.92 * e / 2;
    const Color panel = in.color("panelColor");
    fill_glow_disc(scene, c, 1.05 * h, panel, 0.08);
    const double b = in.beats();
    // The outline alpha swings between 0.4 and 1.0 once per beat.
    stroke(scene, 2.0, panel.with_alpha(round255(0.7 + 0.3 * std::sin(2 * kPi * b))), hexagon(c, h));
    stroke(scene, 0.8, panel.with_alpha(0.4f), hexagon(c, 0.86 * h));
    const Color tag = in.color("tagColor");
    // Small 3-pixel-tall tag bars reach 0.22h outward from the right vertex; the next line mirrors
    // this on the left.
    fill(scene, tag, Rect{c.x + h, c.y, c.x + 1.22 * h, c.y + 3});
    fill(scene, tag, Rect{c.x - 1.22 * h, c.y, c.x - h, c.y + 3});
    const double z = static_cast<float>(0.2 * e);
    // The text is raised by 0.55z so the mm:ss readout sits about the hexagon's centre.
    centred_text(scene, in, tv::format_mm_ss(in.t), z, 0.03, e, o.x, c.y - 0.55 * z, in.color("textColor"));
    const float ts = static_cast<float>(0.085 * e);
    // Beat counter: whole beats modulo 1000, zero-padded to three digits, so 1234.7 beats shows
    // "T234".
    const TextLayout beat = in.text(fmt::format("T{:03}", to_u64(std::floor(b)) % 1000), in.font(), ts, 1.0f,
                                    0.05f * ts, static_cast<float>(e));
    draw_text(scene, beat, o.x + 0.18 * e, o.y + 0.7 * e, tag.with_alpha(a8(230)));
    const TextLayout pct = in.text(percent(in.p, 2), in.font(), ts, 1.0f, 0.05f * ts, static_cast<float>(e));
    // The percent tag is right-aligned: subtracting its width puts its right edge at 0.82e.
    draw_text(scene, pct, o.x + 0.82 * e - pct.width, o.y + 0.7 * e, tag.with_alpha(a8(230)));
  }
};

class TvsSegmentArc final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-segment-arc", "Segment Arc",
                 "A 270\u00b0 arc of discrete segments filling with progress; the active segment flickers on the beat "
                 "with a digital readout in the gap.",
                 kCat, "#f59e0b", tags("mood:focused", "energy:high", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 240, 110, 500, 1, "Layout");
    f = slider_field(std::move(f), "segments", "Segments", 32, 12, 64, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#3f2a05", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#f59e0b", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fde68a", "Colors");
    f = font_field(std::move(f), "teko");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double e = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(e, e);
    const Point c{o.x + e / 2, o.y + e / 2};
    const double r = 0.88 * e / 2;
    // At least four segments, whatever the setting.
    const uint64_t n = std::max<uint64_t>(in.count("segments"), 4);
    const double nd = static_cast<double>(n);
    // Active segment index. It is capped at n − 1 so that p = 1 marks the last segment instead of
    // running past the end. With n = 32, p = 0.5 gives index 16 (segments 0–15 filled); p = 1
    // gives 32, capped to 31.
    const uint64_t a = std::min<uint64_t>(to_u64(std::floor(in.p * nd)), n - 1);
    const double P = in.pulse(6);
    // Each segment gets an equal slot of the 270° span and draws on 70% of it, leaving small gaps.
    const double s = (3 * kPi / 2) / nd;
    const Color filled = in.color("fillColor");
    const Color track = in.color("trackColor", a8(230));
    for (uint64_t i = 0; i < n; ++i) {
      // Slots start at 3π/4 and end at 9π/4 (≡ π/4), so the unused 90° lies between π/4 and 3π/4.
      const double a0 = 3 * kPi / 4 + static_cast<double>(i) * s;
      // Three cases: segments before the active one are filled, the active one glows and pulses,
      // and later ones show the track colour.
      if (i < a) {
        stroke_arc_segments(scene, c.x, c.y, r, a0, a0 + 0.7 * s, 4, 4.0, filled.with_alpha(a8(242)));
      } else if (i == a) {
        // The glow is centred on the segment's midpoint: half of its 0.7·s drawn length.
        fill_glow_disc(scene, polar(c, r, a0 + 0.35 * s), 9, filled, 0.5 * P + 0.3);
        stroke_arc_segments(scene, c.x, c.y, r, a0, a0 + 0.7 * s, 4, 5.0, filled.with_alpha(round255(0.6 * P + 0.4)));
      } else {
        stroke_arc_segments(scene, c.x, c.y, r, a0, a0 + 0.7 * s, 4, 4.0, track);
      }
    }
    if (!in.on("showText")) return;
    // k is the timecode size; the percent line is placed 0.7k below the centre, in smaller text.
    const double k = static_cast<float>(0.18 * e);
    const Color text = in.color("textColor");
    centred_text(scene, in, tv::format_m_ss(in.t), k, 0.04, e, o.x, c.y - 0.35 * k, text);
    centred_text(scene, in, percent(in.p, 2), 0.09 * e, 0.05, e, o.x, c.y + 0.7 * k, text.with_alpha(a8(179)));
  }
};

class TvsTelemetryStack final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-telemetry-stack", "Telemetry Stack",
                 "An edge stack of thin labeled bars \u2014 elapsed, remaining and progress \u2014 with bracket ends "
                 "and a blinking cursor square.",
                 kCat, "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Width", 300, 160, 560, 1, "Layout");
    f = color_field(std::move(f), "barColor", "Bars", "#22d3ee", "Colors");
    f = color_field(std::move(f), "trackColor", "Track", "#164e57", "Colors");
    f = color_field(std::move(f), "labelColor", "Labels", "#7dd3fc", "Colors");
    f = color_field(std::move(f), "textColor", "Values", "#e0f7fb", "Colors");
    f = font_field(std::move(f), "oswald");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // u is the layout unit. The box is 4.8u tall: three rows at a 1.9u pitch (the last starting at
    // 3.8u), plus the cursor square at 4.52u–4.8u.
    const double w = std::fmax(in.num("size"), 120.0);
    const double u = 0.085 * w;
    const tv::BoxOrigin o = in.place(w, 4.8 * u);
    // The 0.001 floor keeps the divisions below finite when the duration is zero.
    const double d = std::fmax(in.D, 0.001);
    // Remaining time stops at zero once the playhead passes the end.
    const double rem = std::fmax(in.D - in.t, 0.0);
    struct Row {
      const char* label;
      std::string value;
      double f;
    };
    // Elapsed is clamped to [0, 1]. Remaining only needs an upper cap, since rem is never
    // negative. Progress uses p directly.
    const Row rows[3] = {{"T-ELAPSED", tv::format_mm_ss(in.t), clamp_safe(in.t / d, 0.0, 1.0)},
                         {"T-REMAIN", tv::format_mm_ss(rem), std::fmin(rem / d, 1.0)},
                         {"PROGRESS", percent(in.p, 3), in.p}};
    const Color bar = in.color("barColor");
    // The bar spans 62% of the width; values start at 71%, to the right of the bar.
    const double x0 = o.x + 0.04 * w, x1 = x0 + 0.62 * w;
    const float ls = static_cast<float>(0.5 * u), vs = static_cast<float>(0.6 * u);
    for (int i = 0; i < 3; ++i) {
      const double ry = o.y + 1.9 * u * i;
      draw_text(scene,
                in.text(rows[i].label, in.font(), ls, 1.0f, static_cast<float>(0.03 * u), static_cast<float>(w)), x0,
                ry, in.color("labelColor", a8(217)));
      fill(scene, in.color("trackColor", a8(230)), Rect{x0, ry + 0.5 * u, x1, ry + 0.84 * u});
      const double len = rows[i].f * 0.62 * w;
      // A fill is drawn only for a positive length, so p ≤ 0 leaves the track bare.
      if (len > 0) fill(scene, bar, Rect{x0, ry + 0.5 * u, x0 + len, ry + 0.84 * u});
      // Bracket ends at both bar ends, each reaching 4 px above and below the bar.
      for (double bx : {x0, x1})
        stroke(scene, 1.4, bar.with_alpha(a8(230)), Line{{bx, ry + 0.5 * u - 4}, {bx, ry + 0.84 * u + 4}});
      draw_text(scene,
                in.text(rows[i].value, in.font(), vs, 1.0f, static_cast<float>(0.02 * u), static_cast<float>(w)),
                o.x + 0.71 * w, ry + 0.18 * u, in.color("textColor"));
    }
    // The cursor square shows only while `phase()` is below 0.5, so it blinks once per phase
    // cycle.
    if (in.phase() < 0.5) fill(scene, bar, Rect{x0, o.y + 4.52 * u, x0 + 0.28 * u, o.y + 4.8 * u});
  }
};

class TvsOrbitTracker final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-orbit-tracker", "Orbit Tracker",
                 "Concentric thin ellipses with a satellite dot per ring orbiting at beat-locked speeds, centre "
                 "timecode.",
                 kCat, "#a78bfa", tags("mood:mysterious", "energy:mid", "topic:space"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "top-left");
    f = slider_field(std::move(f), "size", "Size", 240, 110, 500, 1, "Layout");
    f = color_field(std::move(f), "ringColor", "Orbits", "#5b4b8a", "Colors");
    f = color_field(std::move(f), "satColor", "Satellites", "#a78bfa", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#ede9fe", "Colors");
    f = font_field(std::move(f), "teko");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double e = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(e, e);
    const double R = e / 2;
    const Point c{o.x + R, o.y + R};
    const double b = in.beats();
    const Color sat = in.color("satColor");
    const double sigma[3] = {1, -1, 1};
    for (int i = 0; i < 3; ++i) {
      // Orbit radii are 0.4R, 0.675R and 0.95R. Each ellipse is squashed to 62% height.
      const double a = (0.4 + 0.275 * i) * R;
      std::vector<Point> pts;
      // 49 points (j = 0…48) make the last point equal the first, so the open polyline closes
      // visually.
      pts.reserve(49);
      for (int j = 0; j <= 48; ++j) {
        const double phi = 2 * kPi * j / 48;
        pts.push_back({c.x + a * std::cos(phi), c.y + 0.62 * a * std::sin(phi)});
      }
      stroke(scene, 1.0, in.color("ringColor", a8(217)), polyline(pts));
      // Start offset 1.7i. Speed is 0.5·(0.5 + 0.35i) rad per beat, signed by sigma, giving 0.25,
      // −0.425 and 0.6 rad/beat for the three rings.
      const double th = 1.7 * i + 0.5 * sigma[i] * (0.5 + 0.35 * i) * b;
      // The satellite uses the same parametric ellipse as its ring, so it stays on the line.
      const Point s{c.x + a * std::cos(th), c.y + 0.62 * a * std::sin(th)};
      fill_glow_disc(scene, s, 0.07 * R, sat, 0.6);
      fill(scene, sat, Circle{s, 0.025 * R + 1.5});
    }
    fill(scene, sat.with_alpha(0.8f), Circle{c, 2.5});
    if (in.on("showText"))
      centred_text(scene, in, tv::format_m_ss(in.t), 0.13 * e, 0.05, e, o.x, o.y + 0.92 * e, in.color("textColor"));
  }
};

class TvsScanlineBand final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-scanline-band", "Scanline Band",
                 "A narrow band of vertical scan ticks; a bright cursor moves with progress trailing a glow, with "
                 "timecode riding above it.",
                 kCat, "#22d3ee", tags("mood:focused", "energy:high", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Width", 640, 240, 1200, 1, "Layout");
    f = color_field(std::move(f), "tickColor", "Ticks", "#155e63", "Colors");
    f = color_field(std::move(f), "cursorColor", "Cursor", "#22d3ee", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#e0f7fb", "Colors");
    f = font_field(std::move(f), "teko");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // Width is at least 160 and at most 96% of the frame width; W = 800 with size 1200 gives 768.
    const double bw = std::fmin(0.96 * in.W, std::fmax(in.num("size"), 160.0));
    // Band height is 6% of its width.
    const double h = 0.06 * bw;
    const tv::BoxOrigin o = in.place(bw, h);
    const double cy = o.y + h / 2;
    const Color tick = in.color("tickColor");
    stroke(scene, 1.0, tick.with_alpha(a8(230)), Line{{o.x, cy}, {o.x + bw, cy}});
    // 41 ticks from the left edge to the right edge. Every fifth tick is major: 9 major ticks.
    for (int i = 0; i <= 40; ++i) {
      const double tx = o.x + (i / 40.0) * bw;
      const bool major = i % 5 == 0;
      const double k = major ? 0.5 * h : 0.28 * h;
      stroke(scene, major ? 1.2 : 0.8, major ? tick : tick.with_alpha(a8(179)), Line{{tx, cy - k}, {tx, cy + k}});
    }
    // Cursor x, moving linearly across the band with progress.
    const double V = o.x + in.p * bw;
    const Color cursor = in.color("cursorColor");
    // Trailing glow: a rectangle 0.08·bw wide to the left of the cursor, fading from transparent
    // up to alpha 89 at the cursor.
    fill(scene,
         render::LinearGradient{{V - 0.08 * bw, cy},
                                {V, cy},
                                {{0.0f, cursor.with_alpha(0.0f)}, {1.0f, cursor.with_alpha(a8(89))}},
                                render::Extend::Pad},
         Rect{V - 0.08 * bw, cy - 0.4 * h, V, cy + 0.4 * h});
    fill_glow_disc(scene, V, cy, 0.9 * h, cursor, 0.5);
    stroke(scene, 2.2, cursor, Line{{V, cy - 0.62 * h}, {V, cy + 0.62 * h}});
    fill(scene, cursor, Circle{{V, cy - 0.62 * h}, 2.5});
    fill(scene, cursor, Circle{{V, cy + 0.62 * h}, 2.5});
    if (!in.on("showText")) return;
    const double q = static_cast<float>(0.85 * h);
    // The text centre is clamped between o.x + h and o.x + 0.94·bw so the label stays over the
    // band near its ends. The box's left edge is xc − bw/2 because the text is centred in a
    // bw-wide box.
    const double xc = clamp_safe(V, o.x + h, o.x + 0.94 * bw);
    centred_text(scene, in, tv::format_m_ss_cc(in.t), q, 0.04, bw, xc - bw / 2, cy - 0.7 * h - q,
                 in.color("textColor"));
  }
};

class TvsWarpGauge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-warp-gauge", "Warp Gauge",
                 "A vertical chevron stack lighting bottom-up with progress; chevrons pulse on the beat with a "
                 "readout below.",
                 kCat, "#38bdf8", tags("mood:epic", "energy:high", "topic:space"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Height", 320, 160, 560, 1, "Layout");
    f = slider_field(std::move(f), "chevrons", "Chevrons", 12, 5, 24, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#1e3a4a", "Colors");
    f = color_field(std::move(f), "fillColor", "Lit", "#38bdf8", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#e0f2fe", "Colors");
    f = font_field(std::move(f), "oswald");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 120.0);
    // The gauge is 0.32 times as wide as it is tall.
    const double g = 0.32 * d;
    const tv::BoxOrigin o = in.place(g, d);
    const double cx = o.x + g / 2;
    // At least three chevrons, whatever the setting.
    const uint64_t n = std::max<uint64_t>(in.count("chevrons"), 3);
    const double nd = static_cast<double>(n);
    // Lit count rounds rather than floors: n = 12, p = 0.3 gives 3.6, so 4 are lit; p = 1 lights
    // all 12.
    const uint64_t L = to_u64(std::round(in.p * nd));
    const double P = in.pulse(4);
    // Chevrons fill 84% of the height, leaving the bottom for the readout. k is half a chevron's
    // height.
    const double pitch = 0.84 * d / nd, k = 0.31 * pitch;
    const Color lit = in.color("fillColor");
    const Color track = in.color("trackColor", a8(230));
    for (uint64_t i = 0; i < n; ++i) {
      // Index 0 is the bottom chevron, at (n − 0.5)·pitch; index n − 1 is at 0.5·pitch from the
      // top.
      const double yc = o.y + (nd - 1 - static_cast<double>(i) + 0.5) * pitch;
      const bool on = i < L;
      // A lit chevron's tip rises by up to 0.05g·P on the pulse.
      const double l = on ? 0.05 * g * P : 0.0;
      stroke(scene, 3.0, on ? lit.with_alpha(round255(0.85 + 0.15 * P)) : track,
             polyline({{cx - 0.42 * g, yc + k}, {cx, yc - k - l}, {cx + 0.42 * g, yc + k}}));
      if (on) fill_glow_disc(scene, cx, yc, g / 2, lit, 0.12 + 0.12 * P);
    }
    if (!in.on("showText")) return;
    const double q = static_cast<float>(0.4 * g);
    // The readout is centred in a 2g-wide box about cx, wider than the gauge, near its bottom
    // edge.
    centred_text(scene, in, tv::format_m_ss(in.t), q, 0.05, 2 * g, cx - g, o.y + d - 1.1 * q, in.color("textColor"));
  }
};

class TvsCrosshairCorners final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-crosshair-corners", "Crosshair Corners",
                 "Four corner brackets that converge slightly toward centre over the song's duration, with tiny "
                 "timecodes in two corners.",
                 kCat, "#22d3ee", tags("mood:mysterious", "energy:mid", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = slider_field(std::move(f), "inset", "Inset", 7, 2, 18, 0.5, "Layout");
    f = slider_field(std::move(f), "size", "Bracket size", 90, 30, 220, 1, "Layout");
    f = slider_field(std::move(f), "converge", "Convergence", 0.5, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "lineColor", "Brackets", "#22d3ee", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#cffafe", "Colors");
    f = font_field(std::move(f), "teko");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double W = in.W, H = in.H;
    // Inset is a percentage of the frame width, used for both x and y; 7 gives 7% of W.
    const double a = (in.num("inset") / 100) * W;
    const double L = std::fmax(in.num("size"), 20.0);
    // Convergence distance reaches 6% of the shorter side when converge is 1 and p is 1. At
    // 1920×1080 that is 64.8 px.
    const double D = 0.06 * std::fmin(W, H) * clamp_safe(in.num("converge"), 0.0, 1.0) * in.p;
    const double E = a + D;
    // Bracket alpha pulses between 0.5 and 1.0 with sin(2π·f/B).
    const Color line = in.color("lineColor", round255(0.75 + 0.25 * std::sin(2 * kPi * in.f / in.B)));
    const Color dot = in.color("lineColor", a8(230));
    struct Corner {
      double px, py, dx, dy;
    };
    // Each corner stores its point plus inward directions dx and dy, so the arms always point
    // toward the frame centre.
    const Corner corners[] = {{E, E, 1, 1}, {W - E, E, -1, 1}, {E, H - E, 1, -1}, {W - E, H - E, -1, -1}};
    for (const Corner& k : corners) {
      stroke(scene, 2.0, line, Line{{k.px, k.py}, {k.px + k.dx * L, k.py}});
      stroke(scene, 2.0, line, Line{{k.px, k.py}, {k.px, k.py + k.dy * L}});
      fill(scene, dot, Circle{{k.px, k.py}, 2.0});
    }
    if (!in.on("showText")) return;
    // Text size is 2.2% of the shorter side, clamped to 14–40; a 1080-high frame gives 23.76.
    const float z = static_cast<float>(clamp_safe(0.022 * std::fmin(W, H), 14.0, 40.0));
    const TextLayout tl = in.text(tv::format_m_ss_cc(in.t), in.font(), z, 1.0f, 0.05f * z, static_cast<float>(W));
    // Elapsed time sits to the right of the top-left bracket's horizontal arm.
    draw_text(scene, tl, E + L + 8, E - 0.1 * z, in.color("textColor"));
    const TextLayout br = in.text(tv::format_m_ss(in.D), in.font(), z, 1.0f, 0.05f * z, static_cast<float>(W));
    // The total duration is right-aligned to end 8 px left of the bottom-right bracket's arm.
    draw_text(scene, br, W - E - L - 8 - br.width, H - E - 0.95 * z, in.color("textColor", a8(179)));
  }
};

class TvsHoloDial final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvs-holo-dial", "Holo Dial",
                 "A dial of radial tick marks with a glowing needle at progress angle, a ghost needle echoing on the "
                 "beat, and a decimal percent readout.",
                 kCat, "#2dd4bf", tags("mood:focused", "energy:mid", "topic:tech"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 240, 110, 500, 1, "Layout");
    f = color_field(std::move(f), "tickColor", "Ticks", "#155e59", "Colors");
    f = color_field(std::move(f), "needleColor", "Needle", "#2dd4bf", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#ccfbf1", "Colors");
    f = font_field(std::move(f), "teko");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double e = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(e, e);
    const double R = e / 2, rho = 0.9 * R;
    const Point c{o.x + R, o.y + R};
    const Color needle = in.color("needleColor");
    fill_glow_disc(scene, c, 0.9 * rho, needle, 0.06);
    const Color tick = in.color("tickColor");
    // 60 ticks; every fifth is major, running from 0.8·rho to rho, while minor ticks start at
    // 0.87·rho.
    for (int i = 0; i < 60; ++i) {
      const double al = 2 * kPi * i / 60 - kPi / 2;
      const bool major = i % 5 == 0;
      stroke(scene, major ? 1.6 : 0.8, major ? tick : tick.with_alpha(a8(179)),
             Line{polar(c, rho, al), polar(c, (major ? 0.8 : 0.87) * rho, al)});
    }
    stroke(scene, 1.0, tick.with_alpha(0.6f), Circle{c, rho});
    // Needle angle. Progress 0 starts at −π/2 and one full turn covers the song.
    const double phi = in.p * 2 * kPi - kPi / 2;
    const double P = in.pulse(3);
    const Point q = polar(c, 0.82 * rho, phi);
    // Ghost needle, rotated 0.25·P rad ahead with alpha 0.4P. It is skipped while the pulse is
    // near zero.
    if (P > 0.02) stroke(scene, 2.0, needle.with_alpha(round255(0.4 * P)), Line{c, polar(c, 0.82 * rho, phi + 0.25 * P)});
    // A wide faint stroke under the thin bright one gives the needle a halo.
    stroke(scene, 5.0, needle.with_alpha(a8(64)), Line{c, q});
    stroke(scene, 2.2, needle, Line{c, q});
    fill_glow_disc(scene, q, 0.12 * R, needle, 0.7);
    fill(scene, needle, Circle{q, 2.6});
    fill(scene, needle, Circle{c, 0.05 * R});
    // One decimal place: p = 0.4567 shows "45.7%".
    centred_text(scene, in, fmt::format("{:.1f}%", in.p * 100), 0.15 * e, 0.04, e, o.x, c.y + 0.28 * R,
                 in.color("textColor"));
  }
};

}  // namespace

// Appends the ten visuals in a fixed order. The list takes ownership through `unique_ptr`.
void add_tvpack_scifi(TimeVisualList& out) {
  out.push_back(std::make_unique<TvsReticle>());
  out.push_back(std::make_unique<TvsRadarSweep>());
  out.push_back(std::make_unique<TvsHexReadout>());
  out.push_back(std::make_unique<TvsSegmentArc>());
  out.push_back(std::make_unique<TvsTelemetryStack>());
  out.push_back(std::make_unique<TvsOrbitTracker>());
  out.push_back(std::make_unique<TvsScanlineBand>());
  out.push_back(std::make_unique<TvsWarpGauge>());
  out.push_back(std::make_unique<TvsCrosshairCorners>());
  out.push_back(std::make_unique<TvsHoloDial>());
}

}  // namespace melvox::component

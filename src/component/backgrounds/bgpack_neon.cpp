// The Neon pack: a ring tunnel, a laser grid, circuit traces, holographic foil, a glitching
// skyline, neon rain, a wireframe terrain, light trails, flickering sign tubes and a data stream.
// Light is drawn over a dark ground, mostly through a Screen layer so overlaps add up; every
// motion runs on the beat clock K = frame / max(frames per beat, 1).
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/packs.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace bgpack;
using render::Affine;
using render::BezPath;
using render::Circle;
using render::Mix;
using render::Rect;

// kPi * K turns a sine through half a cycle per unit of K, so those motions repeat every two
// units; kTau is used where a phase needs a full turn per unit.
constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// A count raised to its floor and truncated (saturating). There is no upper bound here, so an
// infinite count draws nothing rather than looping for ever.
uint64_t neon_count(const json& cfg, std::string_view key, double floor) {
  // std::fmax returns the other argument when one is NaN, so a missing or non-numeric value gives
  // the floor. An infinite value passes fmax but fails isfinite, giving 0.
  const double v = std::fmax(read_number(cfg, key), floor);
  return std::isfinite(v) ? to_u64(v) : 0;
}

// A colour from 8-bit channel values, each floored and kept within 0..255.
Color bytes(double r, double g, double b) {
  // NaN meets fmax first and becomes 0. Out-of-range values pin to 0 or 255, and fractions floor:
  // 127.6 gives 127, stored as 127/255.
  auto q = [](double v) { return static_cast<float>(to_u8(std::floor(std::fmin(std::fmax(v, 0.0), 255.0)))) / 255.0f; };
  return Color{q(r), q(g), q(b), 1.0f};
}

// The 8-bit channels of a towards b by m, computed in double precision.
Color mix_bytes(Color a, Color b, double m) {
  auto ch = [m](float x, float y) {
    // Each channel is rounded back to its 0..255 step before mixing, so the blend works on the
    // 8-bit values. Mixing 255 towards 0 at m = 0.5 gives 127.5, which bytes floors to 127. An m
    // outside 0..1 extrapolates, and bytes then clamps the result.
    const double A = std::round(static_cast<double>(x) * 255), B = std::round(static_cast<double>(y) * 255);
    return A + (B - A) * m;
  };
  return bytes(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

Color rgb8(int r, int g, int b, int alpha) {
  // Nothing is clamped here. Every shown call passes literal channel and alpha values within
  // 0..255.
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, alpha / 255.0f};
}

ComponentMeta neon_meta(std::string_view id, std::string_view name, std::string_view accent,
                        std::vector<std::string> tags, std::string_view description) {
  // Puts the arguments in pack_meta's order (name, then description, then accent) and fixes the
  // category to "Neon" for every background in this pack.
  return pack_meta(id, name, description, "Neon", accent, std::move(tags));
}

// The pack's neon tube: a wide haze, a glow and the core, blended as the caller's layer does.
void stroke_neon_glow(render::Scene& scene, double x0, double y0, double x1, double y1, Color colour, double width,
                      double alpha) {
  // The negated test also rejects zero, negative and NaN widths, which a plain width <= 0 would
  // let NaN through.
  if (!(width > 0)) return;
  const double a = std::fmin(std::fmax(alpha, 0.0), 1.0);  // NaN gives 0
  if (a == 0) return;
  const render::Line seg{{x0, y0}, {x1, y1}};
  // Passes run widest first so the core lands on top. For width 2 and alpha 1 the strokes are 6.4
  // at 0.22, 3.6 at 0.45 and 2 at full alpha; the core never drops below 0.6 so hairlines stay
  // visible.
  stroke(scene, 3.2 * width, at_alpha(colour, 0.22 * a), seg);
  stroke(scene, 1.8 * width, at_alpha(colour, 0.45 * a), seg);
  stroke(scene, std::max(width, 0.6), at_alpha(colour, a), seg);
}

void stroke_neon_glow(render::Scene& scene, Point p0, Point p1, Color colour, double width, double alpha) {
  stroke_neon_glow(scene, p0.x, p0.y, p1.x, p1.y, colour, width, alpha);
}

// 0 below lo, 1 above hi, a straight ramp between.
double fade(double y, double lo, double hi) { return y < lo ? 0 : y > hi ? 1 : (y - lo) / (hi - lo); }

// Rings of one swaying centre grow outward as T rises; each ring's slot t wraps back to the centre
// after reaching the edge, so the tunnel repeats without end.
class BgNeoTunnel final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-tunnel", "Neon Tunnel", "#22d3ee",
                     {"mood:euphoric", "mood:mysterious", "energy:high", "format:music", "topic:tech"},
                     "Glowing concentric neon rings rushing toward the viewer, advancing on every beat. Hypnotic "
                     "hi-tech drive for electronic tracks.");
  }
  ConfigSchema schema() const override {
    // The keys added here are the ones render reads through read_color and read_number; renaming
    // one means changing both places.
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "ringA", "Ring cyan", "#22d3ee", "Colors");
    f = color_field(std::move(f), "ringB", "Ring magenta", "#f0f", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#05010f", "Colors");
    f = slider_field(std::move(f), "rings", "Ring count", 18, 6, 28, 1, "Style");
    f = slider_field(std::move(f), "warp", "Warp punch", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, K = g.K, I = g.I;
    const Color bg = read_color(cfg, "bgColor"), ring_a = read_color(cfg, "ringA");
    // The default "#f0f" does not parse: colour B is then black and the rings fade toward it.
    const Color ring_b = read_color(cfg, "ringB");
    const double warp = read_number(cfg, "warp");

    fill_frame(scene, w, h, bg);
    fill_frame(scene, w, h,
               radial({w / 2, h / 2}, 0.7 * std::max(w, h), {{0.0f, ring_a.with_alpha(26.0f / 255.0f)}, {1.0f, bg}}));
    const double p3 = g.pulse(3), p25 = g.pulse(2.5);
    const double theta = kPi * K;
    // The x and y sines are offset by 1.6 radians, so the centre traces a loop rather than a line.
    // The amplitude scales with I, so at I = 0 the centre stays at the frame middle.
    const Point c{w / 2 + 4 * u * I * std::sin(theta), h / 2 + 4 * u * I * std::sin(theta + 1.6)};
    push_frame_layer(scene, w, h, Mix::Screen);
    // S keeps the floored count as a double because it is also the spacing divisor below. The
    // floor of 4 sits under the schema minimum of 6, and an infinite S leaves n = 0 and draws no
    // rings.
    const double S = std::fmax(read_number(cfg, "rings"), 4);
    const uint64_t n = std::isfinite(S) ? to_u64(S) : 0;
    // Each whole unit of T moves every ring one slot outward, while the warp term adds a kick on
    // the pulse.
    const double T = g.s * K + 0.35 * warp * p3;
    const double R = 0.75 * std::max(w, h);
    const double Q = 0.5 + 0.5 * I;
    const double X = warp * p25 * u;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Rings sit 1/S apart in t. For example, with S = 18, T = 0 and i = 9, t = 0.5, so r =
      // 0.5^2.3 · R ≈ 0.203 R. The power bunches rings near the centre and spreads them toward the
      // edge.
      const double t = wrap01((T + i) / S);
      const double r = std::pow(t, 2.3) * R;
      // Rings still within half a pixel of the centre are skipped.
      if (r <= 0.5) continue;
      const double y = std::min(r / R, 1.0);
      // Alpha ramps in over y 0.02..0.18 and dies as 1 − y^4 near the edge, then is scaled by Q.
      // For example, at y = 0.1 the ramp gives 0.5, and 1 − 10⁻⁴ leaves it about 0.5·Q.
      const double a = std::clamp(std::clamp((1 - std::pow(y, 4)) * fade(y, 0.02, 0.18), 0.0, 1.0) * Q, 0.0, 1.0);
      if (a == 0) continue;
      // The 0.05 T term slides every ring's place between the two colours as the tunnel advances,
      // so the colours rotate through the rings.
      const Color col = mix_bytes(ring_a, ring_b, std::clamp(wrap01(i / S + 0.05 * T), 0.0, 1.0));
      // The stroke thickens from 0.5u at the centre to 2.7u at the edge, plus the warp punch X on
      // the pulse.
      const double b = (2.2 * t + 0.5) * u + X;
      const Circle ring{c, r};
      // Uses the same three-pass glow as stroke_neon_glow, but around a circle and with a 3x,
      // 0.2-alpha haze.
      stroke(scene, 3 * b, at_alpha(col, 0.2 * a), ring);
      stroke(scene, 1.6 * b, at_alpha(col, 0.45 * a), ring);
      stroke(scene, std::max(b, 0.6), at_alpha(col, a), ring);
    }
    // Closes the Screen layer pushed before the loop, so the centre dot and vignette below blend
    // normally.
    scene.pop_layer();
    glow_dot(scene, c.x, c.y, (1 + 0.4 * p25) * 10 * u, ring_a, 0.55 + 0.3 * I);
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

// Floor and ceiling are mirror images about the horizon at h/2. Horizontal lines scroll outward
// from it, and lane lines fan from the frame centre.
class BgNeoLaserGrid final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-laser-grid", "Laser Grid", "#ff2bd6",
                     {"mood:nostalgic", "mood:epic", "energy:high", "format:music", "topic:tech", "topic:retro"},
                     "A glowing wireframe floor and ceiling grid scrolling on tempo into a neon horizon. Pure "
                     "synthwave hi-tech.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "gridColor", "Grid", "#ff2bd6", "Colors");
    f = color_field(std::move(f), "horizonColor", "Horizon glow", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgTop", "Sky top", "#10001f", "Colors");
    f = color_field(std::move(f), "bgBottom", "Floor base", "#02000a", "Colors");
    f = slider_field(std::move(f), "lines", "Depth lines", 16, 8, 26, 1, "Style");
    f = slider_field(std::move(f), "cols", "Lanes", 14, 6, 24, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, I = g.I;
    const Color bottom = read_color(cfg, "bgBottom"), grid = read_color(cfg, "gridColor");
    const Color horizon = read_color(cfg, "horizonColor");
    const double p2 = g.pulse(2);

    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bottom);
    // The band spans h/2 − 12u to h/2 + 2u, with its peak at 0.7 of that span, about 2.2u above
    // the horizon. Its alpha rises with the two-beat pulse, capped at 1.
    fill(scene,
         linear({0, h / 2 - 12 * u}, {0, h / 2 + 2 * u},
                {{0.0f, horizon.with_alpha(0)},
                 {0.7f, at_alpha(horizon, std::min(0.35 + 0.25 * p2, 1.0))},
                 {1.0f, horizon.with_alpha(0)}}),
         Rect{0, h / 2 - 12 * u, w, h / 2 + 2 * u});
    push_frame_layer(scene, w, h, Mix::Screen);
    const double G = 0.5 * g.s * g.K + 0.12 * g.pulse(3);
    const uint64_t n = neon_count(cfg, "lines", 4);
    const double nd = static_cast<double>(n);
    // Signed so the lane loop can run from −V to V, giving 2V + 1 lanes.
    const int64_t V = to_i64(neon_count(cfg, "cols", 4));
    const double Vd = static_cast<double>(V);
    // sigma = 1 draws the floor below the horizon; sigma = −1 repeats the same lines mirrored as
    // the ceiling.
    for (double sigma : {1.0, -1.0}) {
      for (uint64_t j = 0; j < n; ++j) {
        // Squaring t packs lines near the horizon. For example, with n = 16, G = 0 and j = 8, t =
        // 0.5 and t2 = 0.25, so the line sits h/8 from the horizon.
        const double t = wrap01((static_cast<double>(j) + G) / nd), t2 = t * t;
        const double y = h / 2 + sigma * t2 * h / 2;
        // Lines widen from 0.4u at the horizon to 2u at the edge and fade in over t 0.02..0.2, so
        // a line wrapping back to the horizon does not pop in.
        stroke_neon_glow(scene, 0, y, w, y, grid, (0.4 + 1.6 * t2) * u,
                         (0.5 + 0.5 * I) * std::clamp((1 - 0.2 * t) * fade(t, 0.02, 0.2), 0.0, 1.0));
      }
      // The V > 0 test guards the division by Vd. Each lane starts at the vanishing point and ends
      // 0.85·w·k/V sideways at the frame edge, so outer lanes leave the frame through its sides.
      // The outermost lanes are drawn at 0.7 of the centre lane's alpha.
      for (int64_t k = -V; V > 0 && k <= V; ++k) {
        const double kv = static_cast<double>(k) / Vd;
        stroke_neon_glow(scene, w / 2, h / 2, w / 2 + 0.85 * w * static_cast<double>(k) / Vd, h / 2 + sigma * h / 2,
                         grid, 0.7 * u, (0.35 + 0.4 * I) * (1 - 0.3 * std::fabs(kv)));
      }
    }
    scene.pop_layer();
    glow_dot(scene, w / 2, h / 2, (1 + 0.3 * p2) * 18 * u, horizon, 0.4 + 0.3 * I);
    draw_vignette(scene, w, h, bottom, 0.7);
  }
};

// Each trace is an L of two legs from hashed start A, through corner C, to end E. Pads mark both
// ends, and a pulse dot travels A→C→E over one tempo period.
class BgNeoCircuit final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-circuit", "Circuit Board", "#39ff14",
                     {"mood:focused", "mood:dark", "energy:mid", "format:music", "topic:tech"},
                     "Glowing circuit traces with bright data pulses racing along them on the beat. Hi-tech "
                     "motherboard energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "traceColor", "Traces", "#0e7a4f", "Colors");
    f = color_field(std::move(f), "pulseColor", "Pulse", "#39ff14", "Colors");
    f = color_field(std::move(f), "padColor", "Solder pads", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgColor", "Board", "#02100a", "Colors");
    f = slider_field(std::move(f), "traces", "Trace count", 40, 16, 80, 2, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, I = g.I;
    const Color bg = read_color(cfg, "bgColor"), trace = read_color(cfg, "traceColor");
    const Color pulse = read_color(cfg, "pulseColor"), pad = read_color(cfg, "padColor");

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    const double J = g.pulse(3), q = g.phase();
    // Values shared by every trace are computed once, before the loop.
    const double trace_a = 0.35 + 0.25 * I, trace_w = 0.55 * u, pad_r = 1.8 * u;
    const double halo_r = (2 + 1.5 * J) * u, halo_a = (0.5 + 0.5 * I) * (0.6 + 0.4 * J);
    const double core_r = std::max(0.7 * u, 0.4);
    const double L = 1.4 * std::min(w, h);
    const uint64_t n = neon_count(cfg, "traces", 8);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Every layout value hashes the trace index with its own second argument, and none of them
      // read the clock; only the pulse position below moves.
      const Point A{w * element_hash(i, 1), h * element_hash(i, 2)};
      const double l1 = (0.08 + 0.35 * element_hash(i, 4)) * L, l2 = (0.08 + 0.35 * element_hash(i, 5)) * L;
      const double sigma = element_hash(i, 6) > 0.5 ? 1 : -1;
      Point C, E;
      // Hash 3 picks horizontal-first or vertical-first. With sigma = 1 the horizontal case goes
      // right by l1 then down by l2 in y; the vertical case goes l1 in y, then l2 in x.
      if (element_hash(i, 3) > 0.5) {
        C = {A.x + sigma * l1, A.y};
        E = {A.x + sigma * l1, A.y + sigma * l2};
      } else {
        C = {A.x, A.y + sigma * l1};
        E = {A.x + sigma * l2, A.y + sigma * l1};
      }
      stroke_neon_glow(scene, A, C, trace, trace_w, trace_a);
      stroke_neon_glow(scene, C, E, trace, trace_w, trace_a);
      glow_dot(scene, A.x, A.y, pad_r, pad, 0.5);
      glow_dot(scene, E.x, E.y, pad_r, pad, 0.5);
      // Traces with a total length of a pixel or less are left without a pulse.
      if (!(l1 + l2 > 1)) continue;
      // Each pulse runs its trace once per tempo period, from its own offset.
      const double d = wrap01(element_hash(i, 7) + q) * (l1 + l2);
      Point p;
      // Splits the distance between the legs. For example, with l1 = 100, l2 = 50 and d = 120, the
      // pulse is on the second leg at k2 = 20/50 = 0.4.
      if (d <= l1) {
        const double k1 = d / std::max(l1, 1.0);
        p = {A.x + k1 * (C.x - A.x), A.y + k1 * (C.y - A.y)};
      } else {
        // The min caps k2 at 1 so the dot never overshoots E.
        const double k2 = std::min((d - l1) / std::max(l2, 1.0), 1.0);
        p = {C.x + k2 * (E.x - C.x), C.y + k2 * (E.y - C.y)};
      }
      glow_dot(scene, p.x, p.y, halo_r, pulse, halo_a);
      // The solid core goes on top of the halo so the pulse keeps a crisp centre.
      fill(scene, pulse, Circle{p, core_r});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Hue H, saturation `sat` and value 1, each channel floored to 8 bits.
Color hue_colour(double H, double sat) {
  // The % 6 keeps the table row within range. For example, H = 0.25 and sat = 1 give x = 1.5,
  // sector 1 and e = 0.5, so the row is (0.5, 1, 0), which becomes (127, 255, 0) after bytes
  // floors 127.5.
  const double x = 6 * H, fl = std::floor(x);
  const uint64_t sector = to_u64(fl) % 6;
  const double e = x - fl;
  const double lo = 1 - sat, dn = 1 - sat * e, up = 1 - sat * (1 - e);
  const double rgb[6][3] = {{1, up, lo}, {dn, 1, lo}, {lo, 1, up}, {lo, dn, 1}, {up, lo, 1}, {1, lo, dn}};
  const double* c = rgb[sector];
  return bytes(255 * c[0], 255 * c[1], 255 * c[2]);
}

// Soft gradient bands, laid out horizontally about the origin and turned by T onto the frame
// centre, each take a hue stepped by index and drifting with the clock. A white diagonal sheen
// then sweeps across in its own Screen layer.
class BgNeoHoloFoil final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-holo-foil", "Holographic Foil", "#b388ff",
                     {"mood:dreamy", "mood:elegant", "energy:mid", "format:music", "topic:luxury", "topic:abstract"},
                     "Shifting iridescent diagonal holo bands whose hues cycle with the tempo. Trading-card sheen "
                     "for slick modern visuals.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#06030f", "Colors");
    f = slider_field(std::move(f), "bands", "Bands", 14, 6, 24, 1, "Style");
    f = slider_field(std::move(f), "sat", "Saturation", 0.85, 0.3, 1, 0.05, "Style");
    f = slider_field(std::move(f), "hueSpread", "Hue spread", 0.6, 0.1, 1.5, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, K = g.K, I = g.I;
    const Color bg = read_color(cfg, "bgColor");
    const double sat = read_number(cfg, "sat"), spread = read_number(cfg, "hueSpread");

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    const uint64_t n = neon_count(cfg, "bands", 4);
    const double nd = static_cast<double>(n);
    // D is long enough that turned bands still cover the frame's corners. G is the band spacing
    // across all n bands.
    const double D = 1.2 * (w + h), G = D / nd;
    const double phi = 0.12 * g.s * K + 0.05 * g.pulse(2);
    // V shifts every band together, swaying with the beat in proportion to I.
    const double V = 0.4 * G * I * std::sin(kPi * K);
    const double O = std::clamp(0.35 + 0.35 * I, 0.0, 1.0);
    // A turn by -0.7 radian about the frame centre.
    const Affine T{0.7648421872844885, -0.644217687237691, 0.644217687237691, 0.7648421872844885, w / 2, h / 2};
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Bands are centred on index nd/2. For example, with n = 14, band 7 sits at V plus its own
      // small wobble, while band 0 sits 7G to one side.
      const double y = (i - nd / 2) * G + V + 0.15 * G * std::sin(0.5 * i + kPi * K);
      // Half-thickness 0.42 G leaves 0.16 G of dark between neighbours before the wobble.
      const double Q = 0.42 * G;
      // Neighbouring bands differ in hue by spread/n, and phi walks every hue forward with the
      // clock and the pulse.
      const Color col = hue_colour(wrap01(wrap01(spread * i / nd + phi)), sat);
      fill(scene,
           linear({0, y - Q}, {0, y + Q},
                  {{0.0f, col.with_alpha(0)}, {0.5f, at_alpha(col, O)}, {1.0f, col.with_alpha(0)}}),
           Rect{-D / 2, y - Q, D / 2, y + Q}, T);
    }
    scene.pop_layer();
    // The sheen crosses the frame once every two tempo periods.
    const double E = g.c.B / std::max(0.5 * g.s, 0.01);
    // xc runs from −0.2w to 1.2w over each period E, so the sheen enters and leaves off-frame.
    // Halfway through, it is at 0.5w.
    const double xc = w * (1.4 * (std::fmod(g.c.f, E) / E) - 0.2);
    push_frame_layer(scene, w, h, Mix::Screen);
    fill_frame(scene, w, h,
               linear({xc - 0.25 * w, 0}, {xc + 0.25 * w, h},
                      {{0.0f, kWhite.with_alpha(0)},
                       {0.5f, at_alpha(kWhite, std::clamp(0.12 + 0.12 * I, 0.0, 1.0))},
                       {1.0f, kWhite.with_alpha(0)}}));
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

// The city silhouette: ground at `base`, n buildings in equal slots shifted by xoff, their roofs
// moved by the jitter (fully on every third building, 0.4 of it on the others).
BezPath draw_skyline(double h, double base, double w, uint64_t n, double jitter, double xoff) {
  BezPath p;
  p.move_to({0, h});
  p.line_to({0, base});
  // n must be non-zero; the caller floors it at 6. For example, w = 1000 and n = 25 give 40-unit
  // slots with buildings 31.2 to 39.2 wide.
  const double slot = w / static_cast<double>(n);
  for (uint64_t k = 0; k < n; ++k) {
    const double i = static_cast<double>(k);
    const double x = i * slot + xoff, x2 = x + slot * (0.78 + 0.2 * element_hash(i, 2));
    // Roofs stand 0.12..0.57 of h from the base; only the jitter changes with time.
    const double roof = base - (0.12 + 0.45 * element_hash(i, 1)) * h + jitter * (k % 3 == 0 ? 1.0 : 0.4);
    p.line_to({x, base});
    p.line_to({x, roof});
    p.line_to({x2, roof});
    p.line_to({x2, base});
  }
  p.line_to({w, base});
  p.line_to({w, h});
  p.close();
  return p;
}

// A glitch skyline: two colour-shifted copies, then an opaque silhouette and outline, a ground
// glow, and lit windows.
class BgNeoGlitchSkyline final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-glitch-skyline", "Glitch Skyline", "#ff2bd6",
                     {"mood:dark", "mood:gritty", "energy:high", "format:music", "topic:city", "topic:tech"},
                     "A neon city skyline silhouette that tears and jitters with RGB-split glitches on the beat. "
                     "Cyberpunk noir at night.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "cityColor", "City glow", "#ff2bd6", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#0a021a", "Colors");
    f = color_field(std::move(f), "skyHorizon", "Sky horizon", "#3a0a4a", "Colors");
    f = color_field(std::move(f), "windowColor", "Windows", "#22d3ee", "Colors");
    f = slider_field(std::move(f), "buildings", "Buildings", 26, 12, 44, 1, "Style");
    f = slider_field(std::move(f), "glitch", "Glitch punch", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color top = read_color(cfg, "skyTop"), city = read_color(cfg, "cityColor");
    const Color window = read_color(cfg, "windowColor");
    const double glitch = read_number(cfg, "glitch");

    fill_vertical_gradient(scene, w, h, top, read_color(cfg, "skyHorizon"));
    const double base = 0.92 * h;
    const uint64_t n = neon_count(cfg, "buildings", 6);
    const double q = g.phase();
    double N = 0, Y = 0;
    // Glitches fire in two short windows of each phase cycle. Outside them, N and Y stay 0, all
    // three skylines coincide and the split vanishes.
    if (q < 0.12 || (0.5 < q && q < 0.57)) {
      N = (4 + 14 * g.pulse(6)) * glitch * u;
      // One roof jitter per tempo beat.
      Y = (element_hash(std::floor(g.s * g.K), 9) - 0.5) * 6 * glitch * u;
    }
    push_frame_layer(scene, w, h, Mix::Screen);
    // Red shifted one way and blue the other under Screen; the opaque silhouette below covers
    // their overlap, so only the fringes that stick out show.
    fill(scene, rgb8(255, 40, 80, 128), draw_skyline(h, base, w, n, Y, -N));
    fill(scene, rgb8(40, 120, 255, 128), draw_skyline(h, base, w, n, Y, N));
    scene.pop_layer();
    const BezPath city_path = draw_skyline(h, base, w, n, Y, 0);
    // Opaque near-black, so the sky gradient does not show through the buildings.
    fill(scene, rgb8(2, 1, 8, 255), city_path);
    stroke(scene, 1.6 * u, at_alpha(city, std::clamp(0.55 + 0.3 * g.I, 0.0, 1.0)), city_path);
    // The ground strip below the base glows in the city colour, fading out toward the bottom.
    fill(scene, linear({0, base}, {0, h}, {{0.0f, city.with_alpha(77.0f / 255.0f)}, {1.0f, city.with_alpha(0)}}),
         Rect{0, base, w, h});
    push_frame_layer(scene, w, h, Mix::Screen);
    // At small u the windows are skipped entirely; the layer is still pushed and popped.
    if (u > 0.5) {
      const double slot = w / static_cast<double>(n);
      const double drift = 0.2 * g.s * g.K;
      for (uint64_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        // The roof jitter does not move the windows.
        const double Hb = (0.12 + 0.45 * element_hash(i, 1)) * h;
        const double wtop = base - Hb;
        // For example, Hb = 300 and u = 2 give 46 rows, clamped to 24; a short building still gets
        // one row.
        const uint64_t rows = std::clamp<uint64_t>(to_u64(std::floor(Hb / (3.2 * u))), 1, 24);
        for (uint64_t r = 0; r < rows; ++r) {
          const double y = wtop + 2 * u + 3.2 * u * static_cast<double>(r);
          // Seeds are unique per building, row and column, giving three window columns at 0.22,
          // 0.44 and 0.66 of the slot.
          const double m = static_cast<double>(7 * r) + 31 * i;
          for (int c = 0; c < 3; ++c) {
            const double a = element_hash(m + c, 11);
            if (!(a > 0.55)) continue;
            const double v = wrap01(element_hash(m + c, 12) + drift);
            // drift slides each window's v over time, so windows swap between full and 0.6
            // brightness as the clock runs.
            const double b = std::min(1.0, 0.7 * a * (v > 0.7 ? 1.0 : 0.6));
            glow_dot(scene, slot * (i + 0.22 * (c + 1)), y, u, window, b);
          }
        }
      }
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, top, 0.7);
  }
};

// Streaks fall with per-drop speed, colour, length and thickness from their hashes; a street glow
// is added last.
class BgNeoRain final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-rain", "Neon Rain", "#22d3ee",
                     {"mood:dark", "mood:melancholy", "energy:mid", "format:music", "format:podcast", "topic:city",
                      "topic:tech"},
                     "Blade-Runner neon streaks falling through wet city air, speeding with tempo and flickering on "
                     "the beat. Moody cyberpunk downpour.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "rainA", "Streak cyan", "#22d3ee", "Colors");
    f = color_field(std::move(f), "rainB", "Streak magenta", "#ff2bd6", "Colors");
    f = color_field(std::move(f), "bgTop", "Air top", "#04030f", "Colors");
    f = color_field(std::move(f), "bgBottom", "Street", "#0a0418", "Colors");
    f = slider_field(std::move(f), "drops", "Drops", 120, 40, 240, 10, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color top = read_color(cfg, "bgTop");
    const Color rain_a = read_color(cfg, "rainA"), rain_b = read_color(cfg, "rainB");
    const double p4 = g.pulse(4);

    fill_vertical_gradient(scene, w, h, top, read_color(cfg, "bgBottom"));
    push_frame_layer(scene, w, h, Mix::Screen);
    const double G = 0.6 * g.s * g.K, Q = 0.5 + 0.5 * g.I;
    const uint64_t n = neon_count(cfg, "drops", 20);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Each drop moves at 0.6 to 2.4 times G, from a hashed start.
      const double Y = wrap01(element_hash(i, 4) + (0.6 + 1.8 * element_hash(i, 2)) * G);
      // Drops fade in over the first 8 % of the fall.
      const double e = Y > 0.08 ? 1 : Y / 0.08;
      // The four-beat pulse lifts brightness per drop by its own hashed amount; Q scales
      // everything with I.
      const double a = std::clamp((0.4 + 0.6 * (0.4 + (0.3 + 0.5 * element_hash(i, 6)) * p4)) * e, 0.0, 1.0) * Q;
      // Drops too faint to see are skipped.
      if (a <= 0.02) continue;
      // Each streak leans 0.12 to the right over its length and drifts 0.12 w over one fall.
      const double L = (4 + 14 * element_hash(i, 3)) * u;
      // Y = 0 puts the streak just above the top edge; Y = 1 puts its head at the bottom edge.
      const double y = Y * (h + L) - L, x = w * (element_hash(i, 1) + 0.12 * Y);
      const Color& col = element_hash(i, 7) > 0.5 ? rain_a : rain_b;
      const double d = (0.25 + 0.6 * element_hash(i, 8)) * u;
      const Rect box{x - d, y - L, x + 0.12 * L + d, y};
      // The radius is capped at half the shorter side so the rounded box stays valid for thin
      // streaks.
      const double radius = std::min(d, 0.5 * std::min(box.x1 - box.x0, box.y1 - box.y0));
      // The gradient follows the streak's lean, from transparent at the tail to full alpha at the
      // head.
      fill(scene, linear({x, y - L}, {x + 0.12 * L, y}, {{0.0f, col.with_alpha(0)}, {1.0f, at_alpha(col, a)}}),
           render::RoundedRect{box, radius});
    }
    scene.pop_layer();
    push_frame_layer(scene, w, h, Mix::Screen);
    // The glow covers the bottom fifth of the frame, rising with the four-beat pulse.
    fill(scene,
         linear({0, 0.8 * h}, {0, h},
                {{0.0f, rain_a.with_alpha(0)}, {1.0f, at_alpha(rain_a, std::clamp(0.12 + 0.1 * p4, 0.0, 1.0))}}),
         Rect{0, 0.8 * h, w, h});
    scene.pop_layer();
    draw_vignette(scene, w, h, top, 0.7);
  }
};

// A sun, then rows of a wire mesh scrolling from the horizon at 0.48h toward the viewer. Each row
// is a ridge profile of three sines, drawn as glowing segments.
class BgNeoTerrain final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-terrain", "Wireframe Terrain", "#00ffd5",
                     {"mood:epic", "mood:nostalgic", "energy:high", "format:music", "topic:retro", "topic:tech"},
                     "A scrolling neon wireframe mountain landscape flying past beat-locked under a synth sun. "
                     "Retro-futurist flythrough.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "wireColor", "Wireframe", "#00ffd5", "Colors");
    f = color_field(std::move(f), "sunColor", "Sun", "#ff5ea8", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#1a0633", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky mid", "#3a0a5a", "Colors");
    f = slider_field(std::move(f), "rows", "Depth rows", 14, 8, 22, 1, "Style");
    f = slider_field(std::move(f), "cols", "Mesh width", 18, 8, 30, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color top = read_color(cfg, "skyTop"), sun = read_color(cfg, "sunColor"), wire = read_color(cfg, "wireColor");

    fill_vertical_gradient(scene, w, h, top, read_color(cfg, "skyBottom"));
    const double R = 14 * u * (1 + 0.15 * g.I * g.pulse(2.5));
    // The centre sits 0.6R above the horizon line, so most of the disc shows above the mesh.
    const Point C{w / 2, 0.48 * h - 0.6 * R};
    fill(scene,
         radial(C, 1.6 * R,
                {{0.0f, sun.with_alpha(242.0f / 255.0f)}, {0.7f, sun.with_alpha(102.0f / 255.0f)},
                 {1.0f, sun.with_alpha(0)}}),
         Circle{C, 1.6 * R});
    push_frame_layer(scene, w, h, Mix::Screen);
    const double O = 0.5 * g.s * g.K + 0.1 * g.pulse(3);
    const uint64_t r = neon_count(cfg, "rows", 6), m = neon_count(cfg, "cols", 6);
    const double rd = static_cast<double>(r), md = static_cast<double>(m);
    const double S = 0.5 + 0.5 * g.I;
    std::vector<Point> pts;
    for (uint64_t k = 0; k < r; ++k) {
      const double i = static_cast<double>(k);
      // Rows are born at the horizon and widen and rise as they come down to the bottom edge.
      const double U = wrap01((wrap01(O) + i) / rd);
      // Rows fade in over U 0.03..0.25, and rows still too faint to see are skipped.
      const double A = std::clamp(fade(U, 0.03, 0.25), 0.0, 1.0) * S;
      if (A <= 0.02) continue;
      // X shifts the ridge phase per row and over time, so peaks move as rows advance.
      const double X = 6 * i / rd + O;
      const double U2 = std::pow(U, 2);
      const double H = 40 * u * U2, yr = 0.48 * h + 0.52 * h * U2, p = 0.5 + 1.4 * U2;
      pts.clear();
      for (uint64_t j = 0; j <= m; ++j) {
        const double t = 2 * static_cast<double>(j) / md - 1;
        // The summed sines reach ±1.75, so 0.5 + 0.5·sum can run from −0.375 to 1.375. The clamp
        // flattens valleys and peaks at 0 and 1.
        const double z = std::clamp(
            0.5 + 0.5 * (std::sin(2.3 * t + 0.7 * X) + 0.5 * std::sin(5.1 * t - 0.4 * X + 1.3) +
                         0.25 * std::sin(9.7 * t + 0.9 * X)),
            0.0, 1.0);
        // t runs from −1 to 1, so a row spans 0.55·w·p on each side. p reaches 1.9 at the bottom,
        // wider than the frame.
        pts.push_back({w / 2 + 0.55 * w * p * t, yr - H * z});
      }
      // m + 1 points give m segments per row. pts is cleared and reused across rows.
      for (size_t j = 1; j < pts.size(); ++j) stroke_neon_glow(scene, pts[j - 1], pts[j], wire, 0.5 * u, A);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, top, 0.6);
  }
};

// Each trail is a sine wave sampled from its head backwards, tapering in width and alpha, with a
// glowing head.
class BgNeoLightTrails final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-light-trails", "Light Trails", "#ff8a00",
                     {"mood:epic", "mood:euphoric", "energy:high", "format:music", "topic:city", "topic:tech"},
                     "Long glowing light-streak trails sweeping across the frame in arcs, surging on the beat. "
                     "Long-exposure traffic-light energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "trailA", "Trail warm", "#ff8a00", "Colors");
    f = color_field(std::move(f), "trailB", "Trail cool", "#2bd6ff", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#04040c", "Colors");
    f = slider_field(std::move(f), "trails", "Trail count", 9, 4, 18, 1, "Style");
    f = slider_field(std::move(f), "segments", "Smoothness", 26, 12, 48, 2, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, I = g.I;
    const Color bg = read_color(cfg, "bgColor");
    const Color trail_a = read_color(cfg, "trailA"), trail_b = read_color(cfg, "trailB");

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    // p falls from 1 to 0 as the phase rises, so the surge terms in T, V and the head radius peak
    // at phase 0.
    const double p = 1 - g.phase();
    const double T = 0.4 * g.s * g.K + 0.18 * std::pow(p, 3);
    const double V = 1 + 0.4 * I * std::pow(p, 2);
    const double head_r = (3 + 2 * std::pow(p, 2)) * u, head_a = 0.7 + 0.3 * I;
    const double opacity = 0.5 + 0.5 * I;
    const uint64_t n = neon_count(cfg, "trails", 3), m = neon_count(cfg, "segments", 6);
    const double md = static_cast<double>(m);
    std::vector<Point> pts;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      const Color col = mix_bytes(trail_a, trail_b, element_hash(i, 5));
      const double yc = (0.1 + 0.8 * element_hash(i, 1)) * h;
      const double a = (0.05 + 0.18 * element_hash(i, 2)) * h;
      const double f = 1 + 2 * element_hash(i, 3);
      const double sigma = element_hash(i, 4) > 0.5 ? 1 : -1;
      // sigma sends half of the trails backwards; each has its own speed, 0.6 to 1.4 times T.
      const double H = wrap01(sigma * (0.6 + 0.8 * element_hash(i, 6)) * T);
      const double L = 0.45 + 0.3 * element_hash(i, 7);
      const double W = (0.6 + 1.4 * element_hash(i, 8)) * u * V;
      const double Y = 0.3 * I * a * std::sin(kPi * g.K + i);
      pts.clear();
      for (uint64_t j = 0; j <= m; ++j) {
        // Sample j lies j/m of L behind the head; the 1.4 and −0.2 map 0..1 onto −0.2w..1.2w. For
        // example, H = 0.5, L = 0.6 and j = m give e = −0.34, off the left edge.
        const double e = 1.4 * (H - static_cast<double>(j) / md * L) - 0.2;
        // f sets the wave cycles per unit of e, and adding i offsets each trail's phase.
        pts.push_back({w * e, yc + a * std::sin(kTau * f * e + i) + Y});
      }
      // Width tapers to 40 % at the tail, and alpha falls as (1 − v)^1.4 to zero there.
      for (uint64_t j = 1; j <= m; ++j) {
        const double v = static_cast<double>(j) / md;
        stroke_neon_glow(scene, pts[j - 1], pts[j], col, W * (1 - 0.6 * v), std::pow(1 - v, 1.4) * opacity);
      }
      // The head sits on the path without the sway, so it drifts off its own trail's end.
      const double e0 = 1.4 * H - 0.2;
      glow_dot(scene, w * e0, yc + a * std::sin(kTau * f * e0 + i), head_r, col, head_a);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// The sign shapes around their centre, Z across: a heart, an open bolt, an open arc of 0.82 of a
// turn and a five-pointed star.
BezPath sign_shape(uint64_t kind, double Z) {
  // kind 0 is the heart, 1 the bolt and 2 the arc; any other value gives the star.
  if (kind == 0) {
    BezPath p;
    p.move_to({0, 0.6 * Z});
    p.curve_to({-Z, -0.2 * Z}, {-0.5 * Z, -Z}, {0, -0.3 * Z});
    p.curve_to({0.5 * Z, -Z}, {Z, -0.2 * Z}, {0, 0.6 * Z});
    p.close();
    return p;
  }
  if (kind == 1) return open_path({{-0.3 * Z, -Z}, {0.2 * Z, -0.2 * Z}, {-0.1 * Z, -0.1 * Z}, {0.3 * Z, Z}});
  std::vector<Point> pts;
  if (kind == 2) {
    for (int k = 0; k <= 24; ++k) {
      // 25 samples run from −0.4 radian around the 0.82 turn.
      const double a = 5.15221195188726 * k / 24 - 0.4;
      pts.push_back({Z * std::cos(a), Z * std::sin(a)});
    }
    return open_path(pts);
  }
  for (int k = 0; k <= 10; ++k) {
    // 11 points alternate between radius Z and 0.42 Z, starting at −π/2. Point 10 repeats point 0,
    // and closed_path shuts the outline.
    const double a = kTau * k / 10 - kPi / 2;
    const double r = k % 2 == 0 ? Z : 0.42 * Z;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return closed_path(pts);
}

// Scattered tube shapes, each stroked as three glow passes and a white core, dim in a decaying
// cycle, buzz with the frame count and sometimes drop out.
class BgNeoSign final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-sign", "Neon Sign Flicker", "#ff2bd6",
                     {"mood:gritty", "mood:nostalgic", "energy:mid", "format:music", "topic:city", "topic:retro"},
                     "Abstract neon tube shapes that buzz and flicker in beat patterns against a dark brick wall. "
                     "Late-night bar signage.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "tubeA", "Tube pink", "#ff2bd6", "Colors");
    f = color_field(std::move(f), "tubeB", "Tube cyan", "#22d3ee", "Colors");
    f = color_field(std::move(f), "tubeC", "Tube lime", "#aaff00", "Colors");
    f = color_field(std::move(f), "bgColor", "Wall", "#0a060c", "Colors");
    f = slider_field(std::move(f), "signs", "Sign shapes", 7, 3, 14, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color tubes[3] = {read_color(cfg, "tubeA"), read_color(cfg, "tubeB"), read_color(cfg, "tubeC")};

    fill_frame(scene, w, h, bg);
    // A soft tint over the wall around (0.5w, 0.4h), fading into the wall colour.
    fill_frame(scene, w, h, radial({0.5 * w, 0.4 * h}, 0.6 * std::max(w, h), {{0.0f, rgb8(40, 24, 36, 128)}, {1.0f, bg}}));
    push_frame_layer(scene, w, h, Mix::Screen);
    const uint64_t n = neon_count(cfg, "signs", 2);
    // The flicker pattern changes every two tempo periods.
    const double E = std::floor(0.5 * g.s * g.K);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Tube colours cycle pink, cyan, lime by sign index.
      const Color& col = tubes[k % 3];
      // Centres stay within the middle 70 % of each axis.
      const Point C{(0.15 + 0.7 * element_hash(i, 1)) * w, (0.15 + 0.7 * element_hash(i, 2)) * h};
      const double Z = (0.5 + 0.5 * element_hash(i, 3)) * 22 * u;
      // floor(4 · hash) picks one of the four shapes.
      const uint64_t kind = to_u64(std::floor(4 * element_hash(i, 4)));
      const double t = (1.4 + element_hash(i, 8)) * u;
      const double x = wrap01(4 * element_hash(i, 6) + (0.5 + 1.5 * element_hash(i, 5)) * g.s * g.K);
      // D is 1 at the start of each sign's cycle and decays toward 0.6 as x nears 1.
      const double D = 0.6 + 0.4 * std::pow(1 - x, 2);
      // The buzz runs on the frame count, not the beat clock.
      const double M = 0.7 + 0.3 * g.I * std::pow(0.5 + 0.5 * std::sin(13 * i + 0.7 * g.c.f), 2);
      // Hashing i + E gives each sign a new chance to drop out in each two-period window; a
      // dropped sign falls to 0.15 brightness.
      const double level = element_hash(i + E, 7) > 0.85 ? 0.15 : D;
      const double b = std::clamp(M * level, 0.0, 1.0);
      const BezPath shape = sign_shape(kind, Z);
      const Affine T = Affine::translate(C.x, C.y);
      stroke(scene, 3.5 * t, at_alpha(col, std::clamp(0.18 * b, 0.0, 1.0)), shape, T);
      stroke(scene, 2 * t, at_alpha(col, std::clamp(0.4 * b, 0.0, 1.0)), shape, T);
      stroke(scene, t, at_alpha(col, b), shape, T);
      // The white inner line, at least 0.6 wide, makes the tube read as lit glass.
      stroke(scene, std::max(0.4 * t, 0.6), at_alpha(kWhite, std::clamp(0.7 * b, 0.0, 1.0)), shape, T);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.8);
  }
};

// Columns of rounded blocks fall at per-stream speeds, with a hashed on/off pattern, brighter near
// the top. A scan band sweeps the frame.
class BgNeoDataStream final : public Background {
 public:
  ComponentMeta describe() const override {
    return neon_meta("bg-neo-data-stream", "Data Stream", "#39ff14",
                     {"mood:dark", "mood:focused", "energy:high", "format:music", "topic:tech"},
                     "Vertical streams of glowing data blocks flowing downward, surging brighter and faster on every "
                     "beat. Server-room data-flow vibe.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "blockA", "Block green", "#39ff14", "Colors");
    f = color_field(std::move(f), "blockB", "Block cyan", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#01080a", "Colors");
    f = slider_field(std::move(f), "streams", "Streams", 26, 10, 48, 1, "Style");
    f = slider_field(std::move(f), "blocks", "Blocks / stream", 10, 4, 20, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, I = g.I;
    const Color bg = read_color(cfg, "bgColor");
    const Color block_a = read_color(cfg, "blockA"), block_b = read_color(cfg, "blockB");

    fill_frame(scene, w, h, bg);
    const double p25 = g.pulse(2.5);
    const double F = 0.7 * g.s * g.K + 0.15 * g.pulse(3);
    const double opacity = 0.5 + 0.5 * I;
    const uint64_t n = neon_count(cfg, "streams", 6), m = neon_count(cfg, "blocks", 3);
    const double md = static_cast<double>(m);
    // c is the column width, gh the block slot height; k = 0.6c sizes corner radii and end glows.
    const double c = w / static_cast<double>(n), gh = h / md, k = 0.6 * c;
    push_frame_layer(scene, w, h, Mix::Screen);
    for (uint64_t s = 0; s < n; ++s) {
      const double i = static_cast<double>(s);
      // Intensity sets how many streams show.
      if (element_hash(i, 9) > 0.85 + 0.1 * I) continue;
      const Color& col = element_hash(i, 3) > 0.45 ? block_a : block_b;
      const double xc = (i + 0.5) * c;
      // Each stream runs at 0.5 to 2.1 times F.
      const double R = (0.5 + 1.6 * element_hash(i, 1)) * F;
      // The lit pattern changes once per full run of the stream.
      const double Sd = (std::floor(R) + 4) * 311.7;
      for (uint64_t b = 0; b < m; ++b) {
        const double j = static_cast<double>(b);
        // Blocks hashing at 0.35 or below stay dark; the seed mixes stream, block index and Sd.
        if (!(hash01((17 * i + j) * 127.1 + Sd + 13) > 0.35)) continue;
        // For example, with md = 10, j = 3 and R plus offset 0.25, yf = 0.55, so the block's top
        // is at 0.55(h + gh) − gh.
        const double yf = wrap01(j / md + R + element_hash(i, 2));
        const double y0 = yf * (h + gh) - gh;
        const double bh = (0.4 + 0.4 * element_hash(7 * i + j, 6)) * gh;
        // t is 1 at the top and 0 at the bottom, so blocks dim as they fall.
        const double t = std::clamp(1 - yf, 0.0, 1.0);
        const double a = std::clamp((0.35 + 0.5 * t + 0.3 * p25) * opacity, 0.0, 1.0);
        const Rect box{xc - 0.3 * c, y0, xc + 0.3 * c, y0 + bh};
        // The corner radius is capped at half the shorter side of the block.
        const double radius = std::min(0.18 * k, 0.5 * std::min(box.x1 - box.x0, box.y1 - box.y0));
        fill(scene,
             linear({xc, y0}, {xc, y0 + bh},
                    {{0.0f, at_alpha(col, 0.3 * a)}, {0.5f, at_alpha(col, a)}, {1.0f, at_alpha(col, 0.3 * a)}}),
             render::RoundedRect{box, radius});
        // Near the bottom edge, the last 12 % of its run.
        if (t < 0.12) glow_dot(scene, xc, y0 + bh / 2, 1.4 * k, col, a);
      }
    }
    scene.pop_layer();
    // The band crosses the frame twice per unit of F.
    const double ys = wrap01(2 * F) * h;
    push_frame_layer(scene, w, h, Mix::Screen);
    fill(scene,
         linear({0, ys - 8 * u}, {0, ys + 8 * u},
                {{0.0f, block_a.with_alpha(0)},
                 {0.5f, at_alpha(block_a, std::clamp(0.1 + 0.1 * p25, 0.0, 1.0))},
                 {1.0f, block_a.with_alpha(0)}}),
         Rect{0, ys - 8 * u, w, ys + 8 * u});
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

}  // namespace

// Appends the ten neon backgrounds in a fixed order, each as its own heap object owned by the
// list.
void add_bgpack_neon(BackgroundList& out) {
  out.push_back(std::make_unique<BgNeoTunnel>());
  out.push_back(std::make_unique<BgNeoLaserGrid>());
  out.push_back(std::make_unique<BgNeoCircuit>());
  out.push_back(std::make_unique<BgNeoHoloFoil>());
  out.push_back(std::make_unique<BgNeoGlitchSkyline>());
  out.push_back(std::make_unique<BgNeoRain>());
  out.push_back(std::make_unique<BgNeoTerrain>());
  out.push_back(std::make_unique<BgNeoLightTrails>());
  out.push_back(std::make_unique<BgNeoSign>());
  out.push_back(std::make_unique<BgNeoDataStream>());
}

}  // namespace melvox::component

// The Minimal pack: quiet backdrops for talk and music. A breathing gradient, soft bokeh, a floating
// orb, a dot grid, wave lines, a drifting mesh, a single ring, a grainy wash, a calm horizon and a
// slow colour wash. Slow motion runs on the beat clock K scaled by the tempo speed; beat pulses run
// on K alone (one per beat whatever the speed). No member reads `intensity`.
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
using render::Circle;
using render::Mix;
using render::Rect;

// Ten background components, each drawing its whole frame on every render call from the frame
// context alone, with no state kept between frames. Each render builds a MinimalClock once, reads
// its colours and sliders from ctx.config, lays a base fill or gradient, draws its figures, and
// ends with a vignette toward a base colour. Most figures are soft dots or strokes inside a
// Screen-blended layer, so overlaps brighten instead of covering each other. Per-figure variety
// comes from element_hash keyed by index rather than by time. add_bgpack_minimal appends one owned
// instance of each.
constexpr double kTau = 2.0 * std::numbers::pi;

// The pack's clock: sizes, K = f / B and the speed as read.
struct MinimalClock {
  // Canvas supplies width w, height h, the size unit u, and the f and B values that K and the beat
  // pulse are built from.
  Canvas c;
  // s comes straight from the "speed" field with no clamp, so every slow motion below scales
  // linearly with whatever value is stored.
  double K, s;
  Point centre() const { return {c.w / 2, c.h / 2}; }
  // The longer side is used so that a glow sized from it covers the frame in both landscape and
  // portrait.
  double D() const { return std::max(c.w, c.h); }
  // E_n: the beat pulse over one beat.
  double pulse(double n) const { return beat_pulse(c.f, c.B, n); }
};

// Built afresh per frame. K is a plain double division, so a zero B gives an infinite or NaN K
// under IEEE rules.
MinimalClock minimal_clock(const FrameContext& ctx) {
  const Canvas c = canvas(ctx);
  return MinimalClock{c, c.f / c.B, read_number(ctx.config, "speed")};
}

// Pins a slider value into [0, 1], so depth multipliers below cannot exceed their designed range.
// std::clamp returns a NaN input unchanged.
double unit_setting(const json& config, std::string_view key) {
  return std::clamp(read_number(config, key), 0.0, 1.0);
}

// 0.5 + 0.5 sin(K (s 0.5) 2pi): one breath every 2 / s beats.
double breath(const MinimalClock& g) { return 0.5 + 0.5 * std::sin(g.K * (g.s * 0.5) * kTau); }

// Argument order differs from pack_meta: description moves ahead of the pack name, and "Minimal"
// is filled in so every member shares one pack label.
ComponentMeta minimal_meta(std::string_view id, std::string_view name, std::string_view accent,
                           std::vector<std::string> tags, std::string_view description) {
  return pack_meta(id, name, description, "Minimal", accent, std::move(tags));
}

class BgMinBreathingGradient final : public Background {
 public:
  // The accent hex doubles as the default "glow" colour in schema.
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-breathing-gradient", "Breathing Gradient", "#6366f1",
                        {"mood:calm", "mood:focused", "energy:low", "format:podcast", "format:music"},
                        "A smooth two-colour gradient that slowly breathes brightness with the tempo. The quietest "
                        "possible backdrop for talk.");
  }
  ConfigSchema schema() const override {
    // Each helper takes the list by value and returns it extended, so the std::move chain keeps
    // fields in the order added. The trailing string sorts each field under "Colors", "Motion" or
    // "Style".
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "top", "Top", "#1e2244", "Colors");
    f = color_field(std::move(f), "bottom", "Bottom", "#0a0c1a", "Colors");
    f = color_field(std::move(f), "glow", "Breath tint", "#6366f1", "Colors");
    f = slider_field(std::move(f), "breath", "Breath depth", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bottom = read_color(cfg, "bottom");
    // With breath and depth both at most 1, the alpha spans 0.04 to 0.18, so the 0.25 cap never
    // binds for in-range values. Example: depth 0.4 at full breath gives 0.4 × 0.14 + 0.04 =
    // 0.096.
    const double a = std::clamp(breath(g) * unit_setting(cfg, "breath") * 0.14 + 0.04, 0.0, 0.25);

    fill_vertical_gradient(scene, w, h, read_color(cfg, "top"), bottom);
    // Centred slightly above middle, at 46% of the height, with a radius of 0.6 × the longer side.
    glow_dot(scene, w / 2, 0.46 * h, 0.6 * g.D(), read_color(cfg, "glow"), a);
    // Drawn last so the darkened edges sit over the glow as well as the gradient.
    draw_vignette(scene, w, h, bottom, 0.45);
  }
};

class BgMinSoftBokeh final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-soft-bokeh", "Soft Bokeh", "#fbbf24",
                        {"mood:calm", "mood:warm", "energy:low", "format:podcast", "format:music"},
                        "A few large out-of-focus light circles drifting slowly, with a gentle pulse on the beat. "
                        "Warm and unobtrusive.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#0c0e16", "Colors");
    f = color_field(std::move(f), "bokehA", "Bokeh A", "#fbbf24", "Colors");
    f = color_field(std::move(f), "bokehB", "Bokeh B", "#f472b6", "Colors");
    f = slider_field(std::move(f), "pulse", "Beat pulse", 0.35, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bg");
    const Color colours[2] = {read_color(cfg, "bokehA"), read_color(cfg, "bokehB")};
    // P is the beat pulse scaled by the slider. It both brightens each circle by up to 0.04 alpha
    // and grows its radius by 8% of P.
    const double P = g.pulse(3) * unit_setting(cfg, "pulse");
    // d is the drift phase in radians, advancing 0.12 × s per beat. Each dot multiplies it by its
    // own hash-derived rate, so no two dots move in step.
    const double d = g.K * (g.s * 0.12);

    fill_frame(scene, w, h, bg);
    // Screen blending means overlapping bokeh circles lighten rather than hide one another. The
    // layer must be popped before the vignette so the vignette darkens normally.
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 7; ++i) {
      // The base alpha varies per dot from a hash. The 0.22 cap keeps even a strong pulse faint.
      const double a = std::clamp(0.06 + 0.08 * element_hash(i, 6) + 0.04 * P, 0.0, 0.22);
      // The base radius runs from 10u × 0.5 upward with the hash. The factor (1 + 0.08 P) swells
      // it on each beat.
      const double r = (10 + 16 * element_hash(i, 5)) * u * 0.5 * (1 + 0.08 * P);
      // Positions are worked in percent: a hash-placed base plus a ±4% sinusoidal wobble, then
      // divided by 100 and scaled to the width. The "+ i" offsets each dot's phase.
      const double x = (100 * element_hash(i, 1) + 4 * std::sin((element_hash(i, 3) + 0.5) * d + i)) / 100 * w;
      // The same scheme as x, with a ±3.5% wobble. Cosine and a 1.7 i phase make the vertical path
      // differ from the horizontal one, giving looping rather than diagonal drift.
      const double y =
          (100 * element_hash(i, 2) + 3.5 * std::cos((element_hash(i, 4) + 0.4) * d + 1.7 * i)) / 100 * h;
      // Even indices take bokeh A and odd indices take bokeh B, so with seven dots A gets four and
      // B gets three.
      glow_dot(scene, x, y, r, colours[i % 2], a);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

class BgMinFloatingOrb final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-floating-orb", "Floating Orb", "#38bdf8",
                        {"mood:calm", "mood:dreamy", "energy:low", "format:podcast", "format:music"},
                        "One soft glowing orb gently bobbing and swelling with the tempo. Calm focal point, easy on "
                        "the eye.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#080a12", "Colors");
    f = color_field(std::move(f), "orb", "Orb", "#38bdf8", "Colors");
    f = color_field(std::move(f), "halo", "Halo", "#a78bfa", "Colors");
    f = slider_field(std::move(f), "swell", "Swell", 0.4, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "bob", "Bob", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bg"), orb = read_color(cfg, "orb"), halo = read_color(cfg, "halo");
    const double sw = unit_setting(cfg, "swell"), bo = unit_setting(cfg, "bob");
    const double E = g.pulse(3);
    // W is the breath wave shifted by 0.25 radians. It drives the swell and the glow brightness,
    // slightly out of phase with the shared breath() curve.
    const double W = 0.5 + 0.5 * std::sin(g.K * (g.s * 0.5) * kTau + 0.25);
    // The vertical bob runs at 0.4 × s cycles per beat, i.e. one bob every 2.5 / s beats, with an
    // amplitude of up to 2.5u at full bob.
    const Point o{w / 2, h / 2 + bo * std::sin(0.4 * g.s * g.K * kTau) * u * 2.5};
    // The radius starts at 18u. At full swell it grows by up to 4% on the beat pulse plus 6% with
    // W.
    const double R = 18 * u * (1 + sw * (0.04 * E + 0.06 * W));

    // The backdrop fades from bg at the top to a 12% halo tint at the bottom.
    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, halo, 0.12));
    push_frame_layer(scene, w, h, Mix::Screen);
    // The halo is drawn first and widest, at 2.4 R. The orb body and a brighter half-radius core
    // stack on it under Screen, so the centre reads hottest.
    glow_dot(scene, o.x, o.y, 2.4 * R, halo, 0.1 + 0.05 * W * sw);
    glow_dot(scene, o.x, o.y, R, orb, 0.45 + 0.12 * W * sw);
    glow_dot(scene, o.x, o.y, 0.5 * R, orb, 0.35);
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

class BgMinDotGridPulse final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-dot-grid-pulse", "Dot Grid Pulse", "#22d3ee",
                        {"mood:focused", "mood:calm", "energy:mid", "format:podcast", "format:music", "topic:tech"},
                        "A faint, evenly-spaced dot grid where dots gently brighten in a slow wave that rides the "
                        "beat. Clean and modern.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#0a0d14", "Colors");
    f = color_field(std::move(f), "dot", "Dots", "#22d3ee", "Colors");
    f = slider_field(std::move(f), "density", "Grid density", 22, 8, 40, 1, "Style");
    f = slider_field(std::move(f), "wave", "Wave depth", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bg"), dot = read_color(cfg, "dot");
    // Rounded to a whole column count within the slider's 8–40 range, so a stored value outside
    // the range is pulled back.
    const double n = std::max(std::round(std::clamp(read_number(cfg, "density"), 8.0, 40.0)), 2.0);
    // m is the square cell size, set by the width alone so cells stay square whatever the aspect.
    const double m = w / n;
    const double down = h / m;
    // Example: 1920 × 1080 with 22 columns gives m ≈ 87.27 and down ≈ 12.375, so R = 13. A 0 × 0
    // frame makes down NaN, which falls back to one row.
    const double R = std::isnan(down) ? 1.0 : std::max(std::ceil(down), 1.0);
    const uint64_t cols = to_u64(n), rows = to_u64(R);
    const double WV = unit_setting(cfg, "wave");
    // ph advances 0.35 × s cycles per beat, so a wave band passes any dot every 1 / (0.35 s)
    // beats, about 2.86 / s.
    const double ph = g.s * 0.35 * g.K * kTau;
    // This divisor normalises the diagonal distance. The floor of 1 keeps it non-zero on an empty
    // frame.
    const double F = std::max(w + h, 1.0);
    // The dot radius is 6% of a cell, never below 0.6, so dense grids still show visible dots.
    const double r = std::max(0.06 * m, 0.6);

    fill_frame(scene, w, h, bg);
    // A zero-width frame makes the rows unbounded: no dots then.
    constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();
    if (cols != kUnbounded && rows != kUnbounded) {
      // The loops run inclusively (rows + 1 by cols + 1), one row and column past the computed
      // count, so the half-cell offset still reaches the right and bottom edges.
      for (uint64_t i = 0; i <= rows; ++i) {
        for (uint64_t j = 0; j <= cols; ++j) {
          const double x = static_cast<double>(j) * m + m / 2, y = static_cast<double>(i) * m + m / 2;
          // The phase depends on x + y, so equal-brightness bands lie along anti-diagonals and
          // slide across the grid as ph grows. Alpha runs from 0.06 to 0.36 at full wave depth,
          // under the 0.42 cap.
          const double a = std::clamp(
              (0.5 + 0.5 * std::sin(((x - w / 2) + (y - h / 2)) / F * 6 - ph)) * 0.3 * WV + 0.06, 0.0, 0.42);
          fill(scene, at_alpha(dot, a), Circle{{x, y}, r});
        }
      }
    }
    draw_vignette(scene, w, h, bg, 0.4);
  }
};

class BgMinWaveLines final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-wave-lines", "Wave Lines", "#a78bfa",
                        {"mood:calm", "mood:elegant", "energy:low", "format:podcast", "format:music"},
                        "A few thin horizontal sine lines slowly undulating with the tempo. Quiet, elegant motion "
                        "that never distracts.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#0b0c18", "Colors");
    f = color_field(std::move(f), "lineA", "Line A", "#a78bfa", "Colors");
    f = color_field(std::move(f), "lineB", "Line B", "#38bdf8", "Colors");
    f = slider_field(std::move(f), "amp", "Wave amplitude", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bg"), line_a = read_color(cfg, "lineA"), line_b = read_color(cfg, "lineB");
    const double E = g.pulse(2.5);
    // ph is fed to sin as radians without kTau, so these lines advance only about 0.5 × s radians
    // per beat, far slower than the breath clocks.
    const double ph = g.K * (g.s * 0.5);
    // Amplitude reaches 2.2u at full slider and grows 18% more on the beat pulse.
    const double A = (1 + 0.18 * E) * (2.2 * u * unit_setting(cfg, "amp"));
    // The line width never drops below 0.8 on small canvases.
    const double lw = std::max(0.22 * u, 0.8);

    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, line_a, 0.06));
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 5; ++i) {
      // The five lines sit evenly from 26% to 74% of the height, 12% apart, with the middle one at
      // half height.
      const double y = (0.5 + 0.12 * (i - 2)) * h;
      // Each line's colour and alpha come from its own hashes. The clamps keep the mix factor and
      // the alpha within [0, 1].
      const Color colour = at_alpha(lerp_color(line_a, line_b, std::clamp(element_hash(i, 3), 0.0, 1.0)),
                                    std::clamp(0.18 + 0.12 * element_hash(i, 4), 0.0, 1.0));
      // k is the number of whole sine periods across the width, hash-chosen per line from 2
      // upward.
      const double k = 2 + 2 * element_hash(i, 1);
      // Each line gets a hash-derived rate between 0.8 and 1.2 times ph, plus a fixed 0.8 i
      // offset, so the lines never undulate in unison.
      const double phi = (0.8 + 0.4 * element_hash(i, 2)) * ph + 0.8 * i;
      std::vector<Point> pts;
      pts.reserve(49);
      // Forty-nine samples give 48 segments across the full width. j / 48.0 runs from 0 to 1, so
      // the sine phase spans exactly k periods.
      for (int j = 0; j <= 48; ++j) pts.push_back({w * j / 48, y + A * std::sin(k * (j / 48.0) * kTau + phi)});
      stroke(scene, lw, colour, open_path(pts));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.45);
  }
};

class BgMinMeshDrift final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-mesh-drift", "Mesh Gradient Drift", "#f472b6",
                        {"mood:dreamy", "mood:calm", "energy:low", "format:podcast", "format:music"},
                        "Several soft colour blobs blended into a smooth mesh, slowly drifting with a subtle beat "
                        "swell. Trendy and calm.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#0d0a14", "Colors");
    f = color_field(std::move(f), "c1", "Color 1", "#f472b6", "Colors");
    f = color_field(std::move(f), "c2", "Color 2", "#818cf8", "Colors");
    f = color_field(std::move(f), "c3", "Color 3", "#34d399", "Colors");
    f = slider_field(std::move(f), "drift", "Drift depth", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bg");
    const Color palette[3] = {read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3")};
    // t is the drift phase in radians, advancing 0.1 × s per beat, the slowest drift in the pack
    // after the colour wash.
    const double t = g.K * (g.s * 0.1);
    // G scales both the drift distance and the beat swell, so a drift of 0 freezes the blobs at
    // their hashed rest positions.
    const double G = unit_setting(cfg, "drift");
    // S is a radius multiplier of at most 1 + 0.05 × the pulse at full drift.
    const double S = g.pulse(3) * G * 0.05 + 1;

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 5; ++i) {
      // The base position is 20% plus 60% of a hash, kept away from the edges. The drift adds up
      // to ±5% of the width.
      const double x =
          ((0.6 * element_hash(i, 1) + 0.2) * 100 + 5 * G * std::sin((element_hash(i, 3) + 0.5) * t + i)) / 100 * w;
      // The vertical drift is up to ±4% of the height, using cosine and a 1.3 i phase so paths
      // loop instead of sliding diagonally.
      const double y =
          ((0.6 * element_hash(i, 2) + 0.2) * 100 + 4 * G * std::cos(1.3 * i + (element_hash(i, 4) + 0.4) * t)) /
          100 * h;
      // Blobs are large, from 12u radius upward, so neighbours overlap and the Screen layer blends
      // them into one mesh.
      const double r = (14 * element_hash(i, 5) + 24) * u * 0.5 * S;
      // Blobs 0 and 3 use colour 1, blobs 1 and 4 use colour 2, and blob 2 uses colour 3, all at a
      // fixed 0.3 alpha.
      glow_dot(scene, x, y, r, palette[i % 3], 0.3);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

class BgMinSingleRing final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-single-ring", "Single Ring", "#e2e8f0",
                        {"mood:elegant", "mood:focused", "energy:low", "format:podcast", "format:music"},
                        "One thin, elegant ring slowly rotating and breathing on the tempo. Minimalist geometry for "
                        "a clean talk backdrop.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "bg", "Background", "#0a0a0f", "Colors");
    f = color_field(std::move(f), "ring", "Ring", "#e2e8f0", "Colors");
    f = color_field(std::move(f), "accent", "Accent glow", "#64748b", "Colors");
    f = slider_field(std::move(f), "breath", "Ring breath", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Point c = g.centre();
    const Color bg = read_color(cfg, "bg"), ring = read_color(cfg, "ring"), accent = read_color(cfg, "accent");
    const double V = unit_setting(cfg, "breath");
    // q counts breaths in cycles, 0.5 × s per beat. Both the ring's breathing b and its rotation
    // angle below derive from it, keeping them locked together.
    const double q = g.K * (g.s * 0.5);
    const double b = 0.5 + 0.5 * std::sin(kTau * q);
    const double E = g.pulse(3);
    // The base radius is 26u. At full breath it grows by up to 3% on the pulse plus 5% with b.
    const double R = 26 * u * (1 + V * (0.03 * E + 0.05 * b));

    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, accent, 0.1));
    push_frame_layer(scene, w, h, Mix::Screen);
    // The accent glow sits in its own Screen layer behind the ring. Popping it before the stroke
    // leaves the ring drawn with normal blending, so it stays crisp.
    glow_dot(scene, c.x, c.y, 1.6 * R, accent, 0.05 * b * V + 0.1);
    scene.pop_layer();
    // Ring alpha runs from 0.55 up to 0.75 at full breath.
    stroke(scene, std::max(0.28 * u, 1.0), at_alpha(ring, std::clamp(0.2 * b * V + 0.55, 0.0, 1.0)), Circle{c, R});
    // One turn every 16 / s beats, clockwise on screen from the right of the ring.
    const double a = 0.125 * q * kTau;
    push_frame_layer(scene, w, h, Mix::Screen);
    // A bead rides the ring at angle a, brightening on each beat pulse when breath is above zero.
    glow_dot(scene, c.x + R * std::cos(a), c.y + R * std::sin(a), 4 * u, ring, 0.15 * E * V + 0.35);
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

class BgMinSoftNoiseWash final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-soft-noise-wash", "Soft Noise Wash", "#94a3b8",
                        {"mood:calm", "mood:nostalgic", "energy:low", "format:podcast", "format:music"},
                        "A calm grainy gradient that slowly shifts hue across the song with a gentle beat lift. "
                        "Textured but never busy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "a", "Wash A", "#1b2438", "Colors");
    f = color_field(std::move(f), "b", "Wash B", "#2a1f38", "Colors");
    f = color_field(std::move(f), "c", "Wash C", "#13202a", "Colors");
    f = slider_field(std::move(f), "grain", "Grain", 0.4, 0, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const std::vector<Color> palette{read_color(cfg, "a"), read_color(cfg, "b"), read_color(cfg, "c")};
    // One pass through the palette over the song, lifted a little on every beat.
    const double v = 0.02 * g.pulse(3) + std::clamp(ctx.progress, 0.0, 1.0);
    const Color bottom = palette_cycle(palette, v + 0.4);
    // A new grain pattern every four beats.
    const double k0 = std::floor(g.K * 0.25);
    const double grain = unit_setting(cfg, "grain");
    const double r = std::max(0.45 * u, 0.6);

    fill_vertical_gradient(scene, w, h, palette_cycle(palette, v), bottom);
    // Each of the 240 grain specks takes its position from two hashes and its tone from a third.
    for (int i = 0; i < 240; ++i) {
      const double g3 = element_hash(i, k0 + 3);
      // Alpha spans 0.02 to 0.07 of the grain slider, so specks stay a faint texture.
      const double a = (0.05 * g3 + 0.02) * grain;
      // Written as !(a > 0) so both a zero grain and a NaN alpha skip the speck.
      if (!(a > 0)) continue;
      // Hashes above 0.5 lighten and the rest darken, giving grain that both lifts and shades the
      // wash.
      fill(scene, at_alpha(g3 > 0.5 ? kWhite : kBlack, a),
           Circle{{w * element_hash(i, k0 + 1), h * element_hash(i, k0 + 2)}, r});
    }
    draw_vignette(scene, w, h, bottom, 0.4);
  }
};

class BgMinCalmHorizon final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta(
        "bg-min-calm-horizon", "Calm Horizon", "#fb923c",
        {"mood:calm", "mood:warm", "energy:low", "format:podcast", "format:music", "topic:nature"},
        "A minimal horizon line with a soft sun/glow that breathes gently on the beat. Serene and grounded.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "sky", "Sky", "#1a1430", "Colors");
    f = color_field(std::move(f), "ground", "Ground", "#070510", "Colors");
    f = color_field(std::move(f), "sun", "Sun glow", "#fb923c", "Colors");
    f = slider_field(std::move(f), "breath", "Sun breath", 0.4, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "horizon", "Horizon height", 0.62, 0.4, 0.8, 0.02, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color sky = read_color(cfg, "sky"), ground = read_color(cfg, "ground"), sun = read_color(cfg, "sun");
    // The horizon sits between 40% and 80% down the frame, matching the slider's range.
    const double Hy = std::clamp(read_number(cfg, "horizon"), 0.4, 0.8) * h;
    const double V = unit_setting(cfg, "breath");
    const double b = breath(g);
    // The sun radius starts at 14u. At full breath it grows by up to 4% on the pulse plus 6% with
    // the breath wave.
    const double Rs = 14 * u * (1 + V * (0.04 * g.pulse(3) + 0.06 * b));
    // Screen blends colour while SrcOver keeps normal compositing, so the sun glows add light over
    // the sky.
    const render::BlendMode screen{Mix::Screen, render::Compose::SrcOver};

    fill_frame(scene, w, h, sky);
    // Over the sky fill, the area above the horizon fades from pure sky at the top to 22% sun tint
    // at the horizon.
    fill(scene, linear({0, 0}, {0, Hy}, {{0.0f, sky}, {1.0f, lerp_color(sky, sun, 0.22)}}), Rect{0, 0, w, Hy});
    // The sun is cut off at the horizon; its reflection lives below it.
    scene.push_layer(screen, 1.0f, render::Affine::identity(), Rect{0, 0, w, Hy});
    // The sun is centred on the horizon line, so the clip leaves only its upper half visible.
    glow_dot(scene, w / 2, Hy, 2.2 * Rs, sun, 0.06 * b * V + 0.14);
    glow_dot(scene, w / 2, Hy, Rs, sun, 0.1 * b * V + 0.4);
    scene.pop_layer();
    // The ground is drawn after the sun layer and covers everything below the horizon, so the
    // reflection must come after it.
    fill(scene, ground, Rect{0, Hy, w, h});
    scene.push_layer(screen, 1.0f, render::Affine::identity(), Rect{0, Hy, w, h});
    // The reflection is set 3u below the horizon with a smaller radius and lower alpha than the
    // sun, and is clipped to the ground.
    glow_dot(scene, w / 2, Hy + 3 * u, 1.6 * Rs, sun, 0.04 * b * V + 0.08);
    scene.pop_layer();
    // Stroked after both halves so the horizon line stays on top of the sun and its reflection.
    stroke(scene, std::max(0.16 * u, 0.6), at_alpha(lerp_color(sun, ground, 0.35), 0.4), render::Line{{0, Hy}, {w, Hy}});
    draw_vignette(scene, w, h, ground, 0.5);
  }
};

class BgMinSlowColorWash final : public Background {
 public:
  ComponentMeta describe() const override {
    return minimal_meta("bg-min-slow-color-wash", "Slow Color Wash", "#7dd3fc",
                        {"mood:calm", "mood:dreamy", "energy:low", "format:podcast", "format:music"},
                        "A full-frame colour slowly cycling through a tasteful palette, nudged forward by each beat. "
                        "Pure, quiet colour.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.4);
    f = color_field(std::move(f), "c1", "Color 1", "#1e3a5f", "Colors");
    f = color_field(std::move(f), "c2", "Color 2", "#3b2f5e", "Colors");
    f = color_field(std::move(f), "c3", "Color 3", "#1f4a47", "Colors");
    f = color_field(std::move(f), "c4", "Color 4", "#4a2f4e", "Colors");
    f = slider_field(std::move(f), "nudge", "Beat nudge", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const MinimalClock g = minimal_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Point c = g.centre();
    const std::vector<Color> palette{read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3"),
                                     read_color(cfg, "c4")};
    // N is the beat pulse scaled by the nudge slider. It both pushes the palette phase ahead and
    // lights the centre glow.
    const double N = g.pulse(2.5) * unit_setting(cfg, "nudge");
    // One cycle every 25 / s beats, pushed ahead on each beat.
    const double v = 0.03 * N + g.K * (g.s * 0.04);
    // The bottom colour runs a quarter of the palette ahead of the top, and the glow half ahead,
    // so three distinct hues show at once.
    const Color bottom = palette_cycle(palette, v + 0.25);

    fill_vertical_gradient(scene, w, h, palette_cycle(palette, v), bottom);
    // The glow is skipped entirely when N is zero, which includes a nudge of 0. Its alpha is
    // capped at 0.12.
    if (0.05 * N > 0) glow_dot(scene, c.x, c.y, 0.7 * g.D(), palette_cycle(palette, v + 0.5), std::min(0.05 * N, 0.12));
    draw_vignette(scene, w, h, bottom, 0.4);
  }
};

}  // namespace

// Appends without clearing, so existing entries stay and a second call adds another ten. The order
// of the calls is the order in the list, and the list takes ownership of each instance.
void add_bgpack_minimal(BackgroundList& out) {
  out.push_back(std::make_unique<BgMinBreathingGradient>());
  out.push_back(std::make_unique<BgMinSoftBokeh>());
  out.push_back(std::make_unique<BgMinFloatingOrb>());
  out.push_back(std::make_unique<BgMinDotGridPulse>());
  out.push_back(std::make_unique<BgMinWaveLines>());
  out.push_back(std::make_unique<BgMinMeshDrift>());
  out.push_back(std::make_unique<BgMinSingleRing>());
  out.push_back(std::make_unique<BgMinSoftNoiseWash>());
  out.push_back(std::make_unique<BgMinCalmHorizon>());
  out.push_back(std::make_unique<BgMinSlowColorWash>());
}

}  // namespace melvox::component

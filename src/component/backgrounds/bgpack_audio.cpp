// The Audio pack: music-visualiser looks (bars, a radial ring, a scope, VU meters, a spectrum
// blob, pillars, sonar rings, a dot grid and ribbons) driven by a fake spectrum: hashed band
// targets that glide every few beats, ripple, and jump on the beat. No sound is analysed.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/packs.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace bgpack;
using render::BezPath;
using render::Mix;
using render::Rect;

// Angles for the VU dial sweep are written as multiples of this half turn, in radians, with y
// growing downward so angles between kPi and 2 kPi lie above the centre.
constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The Audio clock: s = max(speed, 0.25), pulses over one tempo beat B / s.
struct AudioClock {
  // Read throughout as g.c.w, g.c.h and g.c.u for sizing, and g.c.f and g.c.B for timing.
  Canvas c;
  // The 0.25 floor also catches zero, negative and NaN speeds, since fmax returns the other
  // argument for NaN, so the pulse period B / s stays at most 4 B.
  double s;
  // Speed shortens the pulse period: at speed 2 the period is B / 2, so two pulses fit in one B of
  // f. k is forwarded unchanged; the renders here pass 3, 3.5 or 5.
  double pulse(double k) const { return beat_pulse(c.f, c.B / s, k); }
  // Unlike the pulse, this count ignores s, so the fake spectrum drifts at one rate whatever the
  // speed; rotations and phases that should follow speed multiply by g.s themselves.
  double beats() const { return c.f / c.B; }
};

// Built once per render call, so every element of a frame shares one pulse value and one beat
// count.
AudioClock audio_clock(const FrameContext& ctx) {
  return AudioClock{canvas(ctx), std::fmax(read_number(ctx.config, "speed"), 0.25)};
}

// round(255 * clamp(x, 0, 1)) / 255.
float q(double x) { return quantize_alpha(std::clamp(x, 0.0, 1.0)); }

// A count rounded half away from zero and clamped to the render's own range.
uint32_t audio_count(const json& cfg, std::string_view key, double lo, double hi) {
  // Rounding happens before clamping, so a stored 47.5 becomes 48 and a bar count of 200 becomes
  // 96 even though the schema slider stops lower.
  return to_u32(std::clamp(std::round(read_number(cfg, key)), lo, hi));
}

// The fake spectrum: band m at position L in [0, 1] on beat count b with pulse p (k = 3).
double band_level(double m, double L, double b, double sens, double p) {
  // The hashed target moves to a new key every 1 / 0.35 ≈ 2.86 beats.
  const double key = 0.35 * b;
  const double K = std::floor(key);
  const double f = key - K;
  const double h0 = hash01(127.1 * m + 311.7 * K + 13);
  const double h1 = hash01(127.1 * m + 311.7 * (K + 1) + 13);
  // Linear blend between the hashes of keys K and K + 1, so targets glide rather than jump. At b =
  // 4, key is 1.4, K is 1 and f is 0.4, giving h0 + 0.4 (h1 − h0).
  const double hv = h0 + (h1 - h0) * f;
  // The ripple speeds up across the spectrum: band L = 0 cycles once per beat and bands near L = 1
  // cycle almost six times. The 0.6 m offset keeps neighbouring bands out of step.
  const double wave = std::sin(kTau * b * (1 + 5 * L) + 0.6 * m);
  // Five factors multiply: a ripple term in [0.45, 1], the hashed target, a tilt that lowers the
  // highest bands to about 0.55 of the lowest, a beat term lifted by the pulse, and an overall
  // sensitivity gain.
  const double v = (0.45 + 0.55 * (0.5 + 0.5 * wave)) * (0.25 + 0.5 * hv) * (1 - 0.45 * L) *
                   (0.35 + (0.55 + 0.6 * sens) * p) * (0.7 + 0.6 * sens);
  // The 0.04 floor keeps quiet bands visible, and the cap at 1 lets callers scale by a maximum
  // height without overshooting it.
  return std::fmin(std::fmax(v, 0.04), 1.0);
}

// Band of ring position i: the first half runs through the bands; every later position
// repeats band `half` (min(half, n + half - 1 - i) is always half there).
uint32_t ring_band(uint32_t i, uint32_t n, uint32_t half) {
  // Example with n = 8 and half = 4: positions 0 to 3 map to bands 0 to 3, and positions 4 to 7
  // all map to band 4. With n = 1, half is 0 and the single position maps to band 0.
  if (i < half) return i;
  // Widening to 64 bits keeps n + half from wrapping. The result is at most half, so narrowing it
  // back to uint32_t loses nothing.
  return std::min<uint64_t>(half, static_cast<uint64_t>(n) + half - 1 - i);
}

// A row of n bars across the width with a gap share clamped to [0, gmax].
struct BarRow {
  double slot, bw, inset;
  // Left edge of bar i: the slot start plus half the unused gap.
  double x0(uint32_t i) const { return i * slot + inset; }
};

// Callers pass n ≥ 1 through audio_count's lower bound, which keeps w / n finite.
BarRow bar_row(double w, uint32_t n, double gap, double gmax) {
  const double slot = w / n;
  // The gap is a share of the slot, clamped to [0, gmax]. Example: w = 960, n = 48, gap 0.3 gives
  // slot 20, bw 14 and inset 3.
  const double bw = (1 - std::fmin(std::fmax(gap, 0.0), gmax)) * slot;
  return BarRow{slot, bw, (slot - bw) / 2};
}

ComponentMeta audio_meta(std::string_view id, std::string_view name, std::string_view accent,
                         std::vector<std::string> tags, std::string_view description) {
  // Every background in this pack reports the category "Audio"; the arguments are reordered into
  // pack_meta's order.
  return pack_meta(id, name, description, "Audio", accent, std::move(tags));
}

void line(render::Scene& scene, double width, Color c, Point a, Point b) {
  // Draws a single straight stroked segment from a to b.
  stroke(scene, width, c, render::Line{a, b});
}


// Bars rise from a baseline near the bottom edge, coloured bass to treble from left to right, with
// a tip glow and a short reflection below.
class BgAudSpectrum final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-spectrum", "Spectrum Bars", "#f43f5e",
                      {"mood:euphoric", "mood:uplifting", "energy:high", "format:music", "topic:party"},
                      "A classic bottom equalizer: a row of coloured bars leaping on every beat. Pure music energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = slider_field(std::move(f), "bars", "Bar count", 48, 8, 96, 1, "Style");
    f = slider_field(std::move(f), "gap", "Bar gap", 0.3, 0, 0.8, 0.05, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.8, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "low", "Bass", "#f43f5e", "Colors");
    f = color_field(std::move(f), "mid", "Mid", "#f59e0b", "Colors");
    f = color_field(std::move(f), "high", "Treble", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgTop", "Sky", "#11071c", "Colors");
    f = color_field(std::move(f), "bgBot", "Floor", "#02010a", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color low = read_color(cfg, "low"), mid = read_color(cfg, "mid"), high = read_color(cfg, "high");
    const Color bot = read_color(cfg, "bgBot");
    // The backdrop goes in before the Screen layer, so only the bars and glows are screen-blended,
    // lightening whatever lies beneath them.
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bot);
    push_frame_layer(scene, w, h, Mix::Screen);

    // One pulse value drives every bar, so all bars jump together on the beat.
    const double p = g.pulse(3);
    const double sens = read_number(cfg, "sens");
    // The cap of 96 matches the schema maximum, while the floor of 1 keeps bar_row from dividing
    // by zero.
    const uint32_t n = audio_count(cfg, "bars", 1, 96);
    const BarRow row = bar_row(w, n, read_number(cfg, "gap"), 0.8);
    // The baseline sits at 94% of the height, leaving the bottom 6% for reflections.
    const double H = 0.94 * h;
    for (uint32_t i = 0; i < n; ++i) {
      const double L = static_cast<double>(i) / n;
      // The bar height is at most 0.78 h, with a 2-pixel floor so every bar shows.
      const double bh = std::fmax(0.78 * h * band_level(i, L, g.beats(), sens, p), 2.0);
      // Colour bands: L below 0.34 blends bass to mid, L below 0.67 blends mid to treble, and the
      // rest is solid treble. Example: bar 20 of 48 has L ≈ 0.417, giving mid to treble at about
      // 0.23.
      const Color c = L < 0.34   ? lerp_color(low, mid, std::fmin(L / 0.34, 1.0))
                      : L < 0.67 ? lerp_color(mid, high, (L - 0.34) / 0.33)
                                 : high;
      const double x0 = row.x0(i);
      fill(scene,
           linear({0, H - bh}, {0, H},
                  {{0.0f, kWhite.with_alpha(217 / 255.0f)}, {0.25f, c}, {1.0f, c.with_alpha(217 / 255.0f)}}),
           Rect{x0, H - bh, x0 + row.bw, H});
      // The glow size is tied to the bar width and grows with the pulse, so narrow bars get small
      // glows.
      glow_dot(scene, x0 + row.bw / 2, H - bh, (0.9 + 0.8 * p) * row.bw, c, 0.35 + 0.4 * p);
      // The reflection is 40% of the bar height but cannot extend past the frame bottom (h − H =
      // 0.06 h). It is skipped when it would be a pixel or less.
      const double rh = std::fmin(0.4 * bh, h - H);
      if (rh > 1)
        fill(scene, linear({0, H}, {0, H + rh}, {{0.0f, c.with_alpha(77 / 255.0f)}, {1.0f, c.with_alpha(0)}}),
             Rect{x0, H, x0 + row.bw, H + rh});
    }
    // The layer closes before the vignette, so the darkening edges are not screen-blended.
    scene.pop_layer();
    draw_vignette(scene, w, h, bot, 0.7);
  }
};

// Bars grow symmetrically from the horizontal centre line, with a glowing line drawn over them.
class BgAudMirrorEq final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-mirror-eq", "Mirrored Equalizer", "#a855f7",
                      {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:party"},
                      "Bars growing symmetrically up and down from a glowing center line, slamming on the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.85);
    f = slider_field(std::move(f), "bars", "Bar count", 56, 8, 96, 1, "Style");
    f = slider_field(std::move(f), "gap", "Bar gap", 0.25, 0, 0.8, 0.05, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "colA", "Edge", "#a855f7", "Colors");
    f = color_field(std::move(f), "colB", "Core", "#22d3ee", "Colors");
    f = color_field(std::move(f), "line", "Center line", "#fde047", "Colors");
    f = color_field(std::move(f), "bg", "Backdrop", "#060011", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bg");
    const Color a = read_color(cfg, "colA"), b = read_color(cfg, "colB");
    fill_frame(scene, w, h, bg);
    // A faint radial tint in the edge colour, centred on the frame, is laid over the flat
    // backdrop.
    fill_frame(scene, w, h, radial({w / 2, h / 2}, 0.6 * std::max(w, h), {{0.0f, a.with_alpha(31 / 255.0f)}, {1.0f, bg}}));
    push_frame_layer(scene, w, h, Mix::Screen);

    const double p = g.pulse(3);
    const double sens = read_number(cfg, "sens");
    const uint32_t n = audio_count(cfg, "bars", 1, 96);
    const BarRow row = bar_row(w, n, read_number(cfg, "gap"), 0.8);
    for (uint32_t i = 0; i < n; ++i) {
      const double L = static_cast<double>(i) / n;
      // bh is the half-height: each bar spans h/2 ± bh, so together the bars reach at most 0.88 h.
      const double bh = std::fmax(0.44 * h * band_level(i, L, g.beats(), sens, p), 2.0);
      // Colour runs from the core colour at the left (L = 0) toward the edge colour at the right.
      const Color c = lerp_color(b, a, L);
      const double x0 = row.x0(i);
      fill(scene,
           linear({0, h / 2 - bh}, {0, h / 2 + bh},
                  {{0.0f, c.with_alpha(217 / 255.0f)}, {0.5f, kWhite.with_alpha(230 / 255.0f)},
                   {1.0f, c.with_alpha(217 / 255.0f)}}),
           Rect{x0, h / 2 - bh, x0 + row.bw, h / 2 + bh});
    }
    scene.pop_layer();
    // Drawn after the layer is popped, so the line sits on top unblended. Both its thickness and
    // its opacity rise with the pulse.
    line(scene, (1 + 1.5 * p) * std::fmax(0.004 * h, 1.5), read_color(cfg, "line").with_alpha(q(0.6 + 0.4 * p)),
         {0, h / 2}, {w, h / 2});
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Spokes radiate from a ring that slowly spins, around a pulsing core dot and outline.
class BgAudRadialRing final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-radial-ring", "Radial Visualizer", "#22d3ee",
                      {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:party"},
                      "A ring of spectrum bars radiating outward from a pulsing core, exploding on every beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.85);
    f = slider_field(std::move(f), "bars", "Bar count", 72, 12, 96, 1, "Style");
    f = slider_field(std::move(f), "radius", "Ring radius", 26, 12, 42, 1, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "spin", "Beats / spin", 24, 4, 64, 1, "Motion");
    f = color_field(std::move(f), "colA", "Inner", "#22d3ee", "Colors");
    f = color_field(std::move(f), "colB", "Outer", "#a855f7", "Colors");
    f = color_field(std::move(f), "core", "Core", "#ffffff", "Colors");
    f = color_field(std::move(f), "bg", "Backdrop", "#050010", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bg");
    const Color a = read_color(cfg, "colA"), b = read_color(cfg, "colB"), core = read_color(cfg, "core");
    const Point c{w / 2, h / 2};
    const double p = g.pulse(3);
    fill_frame(scene, w, h, bg);
    // The radius comes from the slider times the unit u and swells by up to 12% of it with the
    // pulse.
    const double R = read_number(cfg, "radius") * u * (1 + 0.12 * p);
    glow_dot(scene, c.x, c.y, (1.1 + 0.5 * p) * R, a, 0.4 + 0.3 * p);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double sens = read_number(cfg, "sens");
    const uint32_t n = audio_count(cfg, "bars", 1, 96);
    const uint32_t half = n / 2;
    // The half count is floored at 1 so that m / hl cannot divide by zero when n is 1.
    const double hl = std::max<uint32_t>(half, 1);
    // One full turn every `spin` beats at speed 1. Example: spin 24 at speed 2 turns once per 12
    // beats. Spin is floored at 1.
    const double rot = kTau * g.s * g.beats() / std::fmax(read_number(cfg, "spin"), 1.0);
    // Each stroke takes 75% of the arc length per spoke at radius R, with a minimum of 1.5.
    const double sw = std::fmax(0.75 * kTau * R / n, 1.5);
    const double short_side = std::min(w, h);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t m = ring_band(i, n, half);
      // m / hl maps bands onto [0, 1]. Every position from half onward uses band half at L = 1, so
      // with n = 72, positions 36 to 71 share one level.
      const double level = band_level(m, m / hl, g.beats(), sens, p);
      const double len = std::fmax(0.22 * short_side * level, 2.0);
      const double an = kTau * i / n + rot;
      // Each spoke runs from the ring outward by len and is coloured by its level, so louder
      // spokes lean toward the outer colour.
      line(scene, sw, lerp_color(a, b, level), {c.x + R * std::cos(an), c.y + R * std::sin(an)},
           {c.x + (R + len) * std::cos(an), c.y + (R + len) * std::sin(an)});
    }
    scene.pop_layer();
    // The ring outline and the core fill are drawn after the Screen layer closes, so they cover
    // the spokes' inner ends without blending.
    stroke(scene, std::fmax(0.006 * short_side, 1.0), core.with_alpha(q(0.5 + 0.4 * p)), render::Circle{c, R});
    fill(scene, core.with_alpha(230 / 255.0f), render::Circle{c, std::fmax(0.25 * R * (1 + 0.4 * p), 0.4)});
    draw_vignette(scene, w, h, bg, 0.75);
  }
};

// An optional grid is overlaid by a trace built from two sines plus fixed hashed jitter, stroked
// twice for glow and core.
class BgAudScope final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-scope", "Oscilloscope", "#4ade80",
                      {"mood:focused", "mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:tech"},
                      "A glowing waveform line tracing across the screen, its amplitude leaping with every beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = slider_field(std::move(f), "amp", "Amplitude", 0.6, 0.1, 1, 0.05, "Style");
    f = slider_field(std::move(f), "detail", "Detail", 64, 16, 96, 1, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = toggle_field(std::move(f), "grid", "Show grid", true, "Style");
    f = color_field(std::move(f), "wave", "Wave", "#4ade80", "Colors");
    f = color_field(std::move(f), "glow", "Glow", "#22d3ee", "Colors");
    f = color_field(std::move(f), "gridC", "Grid", "#123018", "Colors");
    f = color_field(std::move(f), "bg", "Screen", "#020a05", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const double short_side = std::min(w, h);
    const Color bg = read_color(cfg, "bg");
    fill_frame(scene, w, h, bg);
    if (classic::read_toggle(cfg, "grid")) {
      const double gw = std::fmax(0.003 * short_side, 0.6);
      const Color gc = read_color(cfg, "gridC");
      // Seventeen vertical and ten horizontal lines divide the frame into a 16 × 9 grid, including
      // both borders.
      for (int j = 0; j <= 16; ++j) line(scene, gw, gc, {j * w / 16, 0}, {j * w / 16, h});
      for (int j = 0; j <= 9; ++j) line(scene, gw, gc, {0, j * h / 9}, {w, j * h / 9});
    }
    const double p = g.pulse(3.5);
    // The peak amplitude combines a resting 0.35 with a pulse kick scaled by sensitivity, all
    // applied to 0.4 h and the amplitude slider.
    const double A = (0.35 + (0.65 + 0.6 * read_number(cfg, "sens")) * p) * 0.4 * h * read_number(cfg, "amp");
    // The detail clamp of 8 to 200 is wider than the schema slider range.
    const uint32_t n = audio_count(cfg, "detail", 8, 200);
    // The phase advances one full turn per beat at speed 1, so the trace scrolls faster with
    // speed.
    const double phi = kTau * g.s * g.c.f / g.c.B;
    std::vector<Point> pts;
    pts.reserve(n + 1);
    for (uint32_t j = 0; j <= n; ++j) {
      const double th = kTau * j / n;
      // The jitter has no time term and is keyed on floor(j / 3), so each run of three points
      // shares one offset and the jagged texture stays put while the sines move.
      const double noise = hash01(127.1 * std::floor(j / 3.0) + 311.7 + 13) - 0.5;
      pts.push_back({j * w / n,
                     h / 2 + A * (std::sin(3 * th - phi) + 0.5 * std::sin(7 * th + phi / 2) + 0.5 * noise) / 1.75});
    }
    const BezPath trace = open_path(pts);
    push_frame_layer(scene, w, h, Mix::Screen);
    // The wide translucent glow is stroked first and the thin near-opaque wave second on the same
    // path, so the core sits on its halo.
    stroke(scene, std::fmax(0.018 * short_side, 3.0), read_color(cfg, "glow").with_alpha(q(0.25 + 0.3 * p)), trace);
    stroke(scene, std::fmax(0.006 * short_side, 1.5), read_color(cfg, "wave").with_alpha(242 / 255.0f), trace);
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// An arc as a 48-segment polyline from a0 to a1.
void draw_vu_arc(render::Scene& scene, double cx, double cy, double r, double a0, double a1, double width,
                 Color colour) {
  // Forty-nine points give 48 equal segments, including both endpoints a0 and a1.
  std::vector<Point> pts;
  pts.reserve(49);
  for (int i = 0; i <= 48; ++i) {
    // The angle is interpolated linearly, so a1 < a0 traces the arc in the other direction.
    const double a = a0 + (a1 - a0) * i / 48;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  stroke(scene, width, colour, open_path(pts));
}

// Two dials sit side by side, each with green and red scale arcs, ticks, a swinging needle and a
// peak lamp.
class BgAudVu final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-vu", "VU Meters", "#f59e0b",
                      {"mood:nostalgic", "mood:warm", "energy:mid", "format:music", "format:podcast", "topic:retro"},
                      "A pair of warm analog VU meters, needles swinging into the red on the beat. Vintage hi-fi.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "dial", "Dial", "#f4e8c1", "Colors");
    f = color_field(std::move(f), "needle", "Needle", "#1a1207", "Colors");
    f = color_field(std::move(f), "safe", "Safe arc", "#3f9c4a", "Colors");
    f = color_field(std::move(f), "red", "Red arc", "#e11d48", "Colors");
    f = color_field(std::move(f), "bg", "Panel", "#1a1208", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bg");
    const Color dial = read_color(cfg, "dial"), needle = read_color(cfg, "needle");
    const Color safe = read_color(cfg, "safe"), red = read_color(cfg, "red");
    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, kBlack, 0.5));

    // The dial radius follows the short side, with a 40-pixel floor.
    const double R = std::fmax(0.3 * std::min(w, h), 40.0);
    const double phi = kTau * g.s * g.c.f / g.c.B;
    const double p = g.pulse(3);
    // The beat kick adds up to 0.85 of full scale at sensitivity 1 and full pulse.
    const double kick = (0.45 + 0.4 * read_number(cfg, "sens")) * p;
    const double arc_w = std::fmax(0.07 * R, 2.0);
    for (int k = 0; k < 2; ++k) {
      const double cx = (k == 0 ? 0.3 : 0.7) * w, cy = 0.62 * h;
      glow_dot(scene, cx, cy, 1.25 * R, dial, 0.25);
      fill(scene, dial.with_alpha(245 / 255.0f), render::Circle{{cx, cy}, R});
      // The needle sweeps 0.7 kPi from 1.15 kPi to 1.85 kPi. The red arc starts at 1.654 kPi,
      // which is level (1.654 − 1.15) / 0.7 = 0.72, the same threshold that lights the peak lamp.
      draw_vu_arc(scene, cx, cy, 0.86 * R, 1.15 * kPi, 1.654 * kPi, arc_w, safe);
      draw_vu_arc(scene, cx, cy, 0.86 * R, 1.654 * kPi, 1.85 * kPi, arc_w, red);
      for (int j = 0; j < 12; ++j) {
        // Twelve ticks, with j / 11 placing the first and last exactly on the sweep ends.
        const double a = 1.15 * kPi + 0.7 * kPi * j / 11;
        line(scene, std::fmax(0.015 * R, 1.0), needle.with_alpha(q(0.6)),
             {cx + 0.78 * R * std::cos(a), cy + 0.78 * R * std::sin(a)},
             {cx + 0.9 * R * std::cos(a), cy + 0.9 * R * std::sin(a)});
      }
      // A slow sine sway in [0.18, 0.53] plus the beat kick, clamped to [0, 1]. The 0.5 k phase
      // offset keeps the two needles slightly apart.
      const double level = std::fmin(std::fmax(0.18 + 0.35 * (0.5 + 0.5 * std::sin(0.5 * k + phi)) + kick, 0.0), 1.0);
      const double a = 1.15 * kPi + 0.7 * kPi * level;
      // The pivot sits 0.18 R below the dial centre, so the needle reads from lower on the face
      // than the scale arcs' centre.
      const Point pivot{cx, cy + 0.18 * R};
      line(scene, std::fmax(0.03 * R, 1.5), needle, pivot, {cx + 0.82 * R * std::cos(a), cy + 0.82 * R * std::sin(a)});
      fill(scene, needle, render::Circle{pivot, std::fmax(0.07 * R, 0.4)});
      if (level > 0.72) {
        const double deg27 = 27 * kPi / 180;
        // The lamp sits at 27° above the right of the dial. Its size and strength scale with the
        // pulse, so it fades out between beats.
        glow_dot(scene, cx + 0.86 * R * std::cos(deg27), cy - 0.86 * R * std::sin(deg27), 0.4 * R * p, red, 0.6 * p);
      }
    }
    // The vignette here darkens toward black rather than the panel colour.
    draw_vignette(scene, w, h, kBlack, 0.8);
  }
};

// A closed blob has its radius at each angle set by a spectrum band, spinning slowly and filled
// with a radial gradient.
class BgAudCircular final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-circular", "Circular Spectrum", "#ec4899",
                      {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:party"},
                      "A liquid radial blob whose rippling outline is driven by the spectrum, swelling on the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.85);
    f = slider_field(std::move(f), "points", "Resolution", 80, 24, 96, 1, "Style");
    f = slider_field(std::move(f), "radius", "Base radius", 30, 14, 46, 1, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "spin", "Beats / spin", 32, 4, 64, 1, "Motion");
    f = color_field(std::move(f), "inner", "Inner", "#fde047", "Colors");
    f = color_field(std::move(f), "outer", "Outer", "#ec4899", "Colors");
    f = color_field(std::move(f), "ring", "Outline", "#ffffff", "Colors");
    f = color_field(std::move(f), "bg", "Backdrop", "#0a0118", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const double short_side = std::min(w, h);
    const Color bg = read_color(cfg, "bg");
    const Color inner = read_color(cfg, "inner"), outer = read_color(cfg, "outer");
    const Point c{w / 2, h / 2};
    const double p = g.pulse(3);
    fill_frame(scene, w, h, bg);
    // The base radius comes from the slider times u and swells by up to 15% of it on the pulse.
    const double Rb = read_number(cfg, "radius") * u * (1 + 0.15 * p);
    glow_dot(scene, c.x, c.y, 2.2 * Rb, outer, 0.18 + 0.12 * p);

    const double sens = read_number(cfg, "sens");
    // The floor of 12 keeps the outline a recognisable loop.
    const uint32_t n = audio_count(cfg, "points", 12, 96);
    const uint32_t half = n / 2;
    const double hl = std::max<uint32_t>(half, 1);
    const double rot = kTau * g.s * g.beats() / std::fmax(read_number(cfg, "spin"), 1.0);
    std::vector<Point> pts;
    pts.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t m = ring_band(i, n, half);
      // The spectrum adds up to 0.16 of the short side on top of the base radius; positions past
      // the halfway point share band half.
      const double r = 0.16 * short_side * band_level(m, m / hl, g.beats(), sens, p) + Rb;
      const double a = kTau * i / n + rot;
      pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    // Because positions past half share one radius, that half of the blob traces an arc rather
    // than a ripple.
    const BezPath outline = closed_path(pts);
    // The gradient radius 0.16 · short side + Rb equals the largest radius a point can reach,
    // since levels cap at 1.
    fill(scene, radial(c, 0.16 * short_side + Rb, {{0.0f, inner}, {0.6f, outer}, {1.0f, outer.with_alpha(q(0.6))}}),
         outline);
    stroke(scene, std::fmax(0.004 * short_side, 1.0), read_color(cfg, "ring").with_alpha(q(0.4 + 0.4 * p)), outline);
    glow_dot(scene, c.x, c.y, 0.5 * Rb * (1 + 0.3 * p), inner, 0.7);
    draw_vignette(scene, w, h, bg, 0.78);
  }
};

// Trapezoid pillars stand on a ground plane, their tops leaning toward the centre as they rise,
// under a glow above the horizon.
class BgAudPillars final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-pillars", "Bar Pillars", "#38bdf8",
                      {"mood:epic", "mood:focused", "energy:high", "format:music", "topic:city", "topic:tech"},
                      "Faux-3D pillars marching toward a horizon, heights leaping with the beat. A digital cityscape.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.85);
    f = slider_field(std::move(f), "bars", "Pillar count", 40, 8, 80, 1, "Style");
    f = slider_field(std::move(f), "gap", "Pillar gap", 0.2, 0, 0.7, 0.05, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "top", "Pillar top", "#38bdf8", "Colors");
    f = color_field(std::move(f), "side", "Pillar side", "#1e3a8a", "Colors");
    f = color_field(std::move(f), "sky", "Sky", "#0b1736", "Colors");
    f = color_field(std::move(f), "ground", "Ground", "#040814", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color top = read_color(cfg, "top"), side = read_color(cfg, "side");
    const Color sky = read_color(cfg, "sky"), ground = read_color(cfg, "ground");
    fill_vertical_gradient(scene, w, h, sky, lerp_color(sky, ground, 0.6));
    fill(scene, ground, Rect{0, 0.42 * h, w, h});
    // The ground starts at 0.42 h, and a glow in the top colour fades in over the band just above
    // that horizon.
    fill(scene, linear({0, 0.27 * h}, {0, 0.42 * h}, {{0.0f, top.with_alpha(0)}, {1.0f, top.with_alpha(64 / 255.0f)}}),
         Rect{0, 0.27 * h, w, 0.42 * h});

    const double p = g.pulse(3);
    const double sens = read_number(cfg, "sens");
    const double S = 0.93 * h;
    // Pillars stand on 0.93 h. The tallest reaches 95% of the way to the horizon, so its top stays
    // just below 0.42 h.
    const double Hmax = 0.95 * (0.93 * h - 0.42 * h);
    const uint32_t n = audio_count(cfg, "bars", 1, 80);
    const BarRow row = bar_row(w, n, read_number(cfg, "gap"), 0.7);
    const double ch = std::fmax(0.006 * h, 1.5);
    const Color cap = top.with_alpha(q(0.85 + 0.15 * p));
    for (uint32_t i = 0; i < n; ++i) {
      const double L = static_cast<double>(i) / n;
      const double level = band_level(i, L, g.beats(), sens, p);
      const double ph = std::fmax(Hmax * level, 2.0);
      // t is the height fraction, clamped to [0, 1], that controls how far the top corners lean.
      const double t = std::fmin(std::fmax(ph / Hmax, 0.0), 1.0);
      // The lean pulls x toward the centre by 9% of its distance at full height. Example: w =
      // 1000, x = 0, t = 1 gives 45.
      auto lean = [&](double x) { return x + (w / 2 - x) * 0.5 * t * 0.18; };
      const double x0 = row.x0(i), x1 = x0 + row.bw;
      fill(scene,
           linear({0, S - ph}, {0, S}, {{0.0f, lerp_color(side, top, level)}, {1.0f, side.with_alpha(230 / 255.0f)}}),
           closed_path({{x0, S}, {lean(x0), S - ph}, {lean(x1), S - ph}, {x1, S}}));
      // The cap is a thin strip resting on the leaned top edge.
      fill(scene, cap, Rect{lean(x0), S - ph - ch, lean(x1), S - ph});
    }
    draw_vignette(scene, w, h, ground, 0.7);
  }
};

// Rings are evenly spaced by phase and drift outward once per beat, fading and thinning with
// distance, around a core flash.
class BgAudPulseRings final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-pulse-rings", "Pulse Rings", "#06b6d4",
                      {"mood:focused", "mood:euphoric", "energy:high", "format:music", "topic:tech"},
                      "Concentric shockwaves born on every beat, racing outward and fading. Sonar for sound.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = slider_field(std::move(f), "rings", "Live rings", 6, 2, 12, 1, "Style");
    f = slider_field(std::move(f), "thick", "Ring thickness", 0.5, 0.1, 1, 0.05, "Style");
    f = color_field(std::move(f), "colA", "Near", "#06b6d4", "Colors");
    f = color_field(std::move(f), "colB", "Far", "#7c3aed", "Colors");
    f = color_field(std::move(f), "core", "Core flash", "#ffffff", "Colors");
    f = color_field(std::move(f), "bg", "Backdrop", "#02040c", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const double short_side = std::min(w, h);
    const Color bg = read_color(cfg, "bg");
    const Color a = read_color(cfg, "colA"), b = read_color(cfg, "colB");
    const Point c{w / 2, h / 2};
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    const uint32_t n = audio_count(cfg, "rings", 1, 16);
    // z counts beats scaled by speed; f is its fractional part, which drives the outward drift.
    const double z = g.s * g.c.f / g.c.B;
    const double f = z - std::floor(z);
    const double T = 0.016 * short_side * std::fmin(std::fmax(read_number(cfg, "thick"), 0.1), 1.0);
    const double Rmax = 0.75 * std::max(w, h);
    for (uint32_t i = 0; i < n; ++i) {
      // Ring i sits at (i + f) / n of the maximum radius. When f wraps, ring i takes the place of
      // ring i + 1, so motion is seamless and ring 0 is reborn at the centre. Example: n = 6, f =
      // 0.5 gives N = 0.083, 0.25, …, 0.917.
      const double N = (i + f) / n;
      const double r = Rmax * N;
      // Rings that have reached the outer radius, or are a pixel or smaller, are skipped.
      if (N >= 1 || r <= 1) continue;
      // Opacity falls off quadratically: N = 0.5 gives 0.85 · 0.25 ≈ 0.21.
      const double o = 0.85 * std::fmin((1 - N) * (1 - N), 1.0);
      if (o <= 0.01) continue;
      // The stroke thins to half the base thickness at the outer edge, with a 1-pixel floor.
      const double sw = std::fmax((1 - 0.5 * N) * T, 1.0);
      const Color col = lerp_color(a, b, N);
      stroke(scene, sw, col.with_alpha(q(o)), render::Circle{c, r});
      // A faint stroke 2.5 times wider around each ring acts as its glow.
      stroke(scene, 2.5 * sw, col.with_alpha(q(0.25 * o)), render::Circle{c, r});
    }
    scene.pop_layer();
    const double p = g.pulse(5);
    // The core flash uses a sharper pulse shape (k = 5) than the other renders and is drawn
    // unblended after the layer.
    glow_dot(scene, c.x, c.y, (0.4 + p) * 0.12 * short_side, read_color(cfg, "core"), 0.3 + 0.6 * p);
    draw_vignette(scene, w, h, bg, 0.8);
  }
};

// Each column is a spectrum band, lit from the bottom up to a fractional height. The top lit dot
// dims partially, and higher dots lean toward the peak colour.
class BgAudDotGrid final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-dot-grid", "Frequency Dot Grid", "#f472b6",
                      {"mood:playful", "mood:euphoric", "energy:high", "format:music", "topic:tech", "topic:party"},
                      "A grid of dots lighting up column by column to a fake spectrum, the whole field flashing on "
                      "beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.85);
    f = slider_field(std::move(f), "cols", "Columns", 32, 8, 64, 1, "Style");
    f = slider_field(std::move(f), "rows", "Rows", 18, 4, 40, 1, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "lo", "Low", "#1e293b", "Colors");
    f = color_field(std::move(f), "hi", "Lit", "#f472b6", "Colors");
    f = color_field(std::move(f), "peak", "Peak", "#fde047", "Colors");
    f = color_field(std::move(f), "bg", "Backdrop", "#060010", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bg");
    const Color lo = read_color(cfg, "lo"), hi = read_color(cfg, "hi"), peak = read_color(cfg, "peak");
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    const uint32_t C = audio_count(cfg, "cols", 2, 96);
    const uint32_t R = audio_count(cfg, "rows", 2, 60);
    // The cell sizes can differ, and the dot radius uses the smaller of the two so dots fit their
    // cells.
    const double cw = w / C, ch = h / R;
    const double r0 = std::fmax(0.32 * std::min(cw, ch), 1.0);
    const double p = g.pulse(3);
    const double b = g.beats();
    // These steps mirror band_level's factors (glide key, ripple, tilt, beat term, gain and [0.04,
    // 1] clamp), but the hashes come from element_hash(i, key).
    const double qk = 0.35 * b;
    const double k0 = std::floor(qk);
    const double phi = qk - k0;
    const double sens = read_number(cfg, "sens");
    const double E = 0.35 + (0.55 + 0.6 * sens) * p;
    const double G = 0.7 + 0.6 * sens;
    for (uint32_t i = 0; i < C; ++i) {
      const double a = element_hash(i, k0), c = element_hash(i, k0 + 1);
      const double v = a + (c - a) * phi;
      const double omega = std::sin((5.0 * i / C + 1) * b * kTau + 0.6 * i);
      double L = (1 - 0.45 * i / C) * (0.45 + 0.55 * (0.5 * omega + 0.5)) * (0.25 + 0.5 * v) * E * G;
      L = std::fmin(std::fmax(L, 0.04), 1.0);
      // H is the number of lit rows and may be fractional, at most R because L ≤ 1.
      const double H = L * R;
      const double x = (i + 0.5) * cw;
      for (uint32_t r = 0; r < R; ++r) {
        // nb counts rows from the bottom, so row R − 1 has nb = 0.
        const double nb = static_cast<double>(R - 1 - r);
        const double y = (r + 0.5) * ch;
        // J is how lit this dot is. Example with H = 7.4: rows with nb ≤ 6 get 1, nb = 7 gets 0.4,
        // and higher rows get 0.
        const double J = std::clamp(H - nb, 0.0, 1.0);
        const double K = 0.08 + 0.92 * J;
        const Color base = lerp_color(lo, hi, J);
        // Lit dots higher in the column shift more toward the peak colour, in proportion to nb /
        // H.
        const double share = std::clamp(std::fmin(nb / std::fmax(H, 1.0), 1.0) * J, 0.0, 1.0);
        const Color col = lerp_color(base, peak, share);
        // The radius grows with brightness and, for lit dots, with the pulse.
        const double rho = (1 + 0.2 * p * J) * (0.6 + 0.7 * K) * r0;
        // Only dots more than 5% lit get a glow; every dot still gets a fill, with unlit ones at
        // alpha near 0.08.
        if (J > 0.05) glow_dot(scene, x, y, 2.2 * rho, col, 0.4 * K);
        fill(scene, col.with_alpha(quantize8(K)), render::Circle{{x, y}, std::fmax(rho, 0.4)});
      }
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.72);
  }
};

// Three translucent bands are built from offset sine pairs with fixed hashed jitter, each
// scrolling at its own rate and filled as a thick ribbon.
class BgAudRibbon final : public Background {
 public:
  ComponentMeta describe() const override {
    return audio_meta("bg-aud-ribbon", "Waveform Ribbon", "#8b5cf6",
                      {"mood:dreamy", "mood:focused", "energy:mid", "format:music", "topic:abstract"},
                      "A thick liquid waveform band scrolling sideways and swelling on the beat. Smooth and hypnotic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = slider_field(std::move(f), "detail", "Detail", 72, 24, 96, 1, "Style");
    f = slider_field(std::move(f), "thick", "Band thickness", 0.5, 0.1, 1, 0.05, "Style");
    f = slider_field(std::move(f), "sens", "Beat sensitivity", 0.85, 0, 1, 0.05, "Motion");
    f = color_field(std::move(f), "colA", "Band A", "#8b5cf6", "Colors");
    f = color_field(std::move(f), "colB", "Band B", "#ec4899", "Colors");
    f = color_field(std::move(f), "bgTop", "Top", "#0a0518", "Colors");
    f = color_field(std::move(f), "bgBot", "Bottom", "#02010a", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const AudioClock g = audio_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color a = read_color(cfg, "colA"), b = read_color(cfg, "colB");
    const Color bot = read_color(cfg, "bgBot");
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bot);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double z = g.s * g.c.f / g.c.B;
    const double p = g.pulse(3);
    // The swing amplitude rests at 0.45 and adds the pulse scaled by sensitivity, applied to 0.16
    // h. The wave term e is halved when used, so the centreline moves about h/2 ± 0.5 A·e.
    const double A = (0.45 + (0.55 + 0.5 * read_number(cfg, "sens")) * p) * 0.16 * h;
    // T is the half-thickness of each ribbon; it swells by up to 40% with the pulse.
    const double T = (1 + 0.4 * p) * 0.06 * h * std::fmin(std::fmax(read_number(cfg, "thick"), 0.1), 1.0);
    const uint32_t n = audio_count(cfg, "detail", 8, 200);
    struct Band {
      Color colour;
      double alpha, X, Y;
    };
    // For each band: colour, peak opacity, a frequency multiplier X that also sets the scroll
    // rate, and Y, which offsets the second sine and seeds the jitter.
    const Band bands[3] = {{a, 0.55, 1.0, 0}, {b, 0.4, 1.6, 1.7}, {lerp_color(a, b, 0.5), 0.28, 2.4, 3.4}};
    std::vector<double> xs(n + 1), ys(n + 1);
    for (const Band& band : bands) {
      // The scroll phase rises with X, so the bands slide at different speeds and keep shifting
      // against one another.
      const double Z = kTau * z * (0.4 + 0.2 * band.X);
      for (uint32_t j = 0; j <= n; ++j) {
        const double th = kTau * j / n;
        const double e = std::sin(band.X * th - Z) + 0.5 * std::sin((2 * band.X + 1) * th + band.Y) +
                         0.5 * (hash01(127.1 * std::floor(j / 4.0) + 311.7 * band.Y + 13) - 0.5);
        xs[j] = j * w / n;
        ys[j] = h / 2 + 0.5 * A * e;
      }
      BezPath path;
      // The outline runs along the top edge (y − T) from left to right, then back along the bottom
      // edge (y + T) from right to left.
      path.move_to(xs[0], ys[0] - T);
      for (uint32_t j = 1; j <= n; ++j) path.line_to(xs[j], ys[j] - T);
      // A signed 64-bit index lets the loop count down through 0 without unsigned wrap-around.
      for (int64_t j = n; j >= 0; --j) path.line_to(xs[j], ys[j] + T);
      path.close();
      const Color c = band.colour;
      fill(scene,
           linear({0, h / 2 - A}, {0, h / 2 + A},
                  {{0.0f, c.with_alpha(q(0.5 * band.alpha))},
                   {0.5f, c.with_alpha(q(band.alpha))},
                   {1.0f, c.with_alpha(q(0.5 * band.alpha))}}),
           std::move(path));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bot, 0.7);
  }
};

}  // namespace

// Appends the ten Audio backgrounds, each owned by out through unique_ptr, in a fixed order that
// places them in the list.
void add_bgpack_audio(BackgroundList& out) {
  out.push_back(std::make_unique<BgAudSpectrum>());
  out.push_back(std::make_unique<BgAudMirrorEq>());
  out.push_back(std::make_unique<BgAudRadialRing>());
  out.push_back(std::make_unique<BgAudScope>());
  out.push_back(std::make_unique<BgAudVu>());
  out.push_back(std::make_unique<BgAudCircular>());
  out.push_back(std::make_unique<BgAudPillars>());
  out.push_back(std::make_unique<BgAudPulseRings>());
  out.push_back(std::make_unique<BgAudDotGrid>());
  out.push_back(std::make_unique<BgAudRibbon>());
}

}  // namespace melvox::component

// The Liquid pack: plasma cells, metaballs, ink, oil sheen, marble veins, lava, chrome,
// watercolour washes, gooey blobs and aurora ribbons, built from soft glows and gradient bands.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/backgrounds/bgpack_points.hpp"
#include "component/packs.hpp"

namespace melvox::component {

namespace bgpack {

// Builds the spine of one spiral vein as the points for indices first..last inclusive. Each point
// sits at angle 2π·T·t + phase and radius r0 + 55·k·t around (cx, cy), where t = j / N. For
// example, with N = 20, r0 = 10, k = 2, T = 2 and phase 0, index j = 10 gives t = 0.5, angle 2π
// and radius 65, so the point is (cx + 65, cy). If last < first, the result is empty.
std::vector<Point> collect_marble_veins(int32_t first, int32_t last, int32_t N, double r0, double k, double phase,
                                        double T, double cx, double cy) {
  std::vector<Point> out;
  if (last < first) return out;
  // The count is taken in 64 bits, so a span such as first = INT32_MIN and last = INT32_MAX does
  // not overflow before the cast to size_t.
  out.reserve(static_cast<size_t>(static_cast<int64_t>(last) - first + 1));
  // An N of zero is treated as 1, so t is then just j and no division by zero happens.
  const double n = N == 0 ? 1.0 : static_cast<double>(N);
  // The index is 64-bit, so ++j after reaching last = INT32_MAX cannot overflow and the loop still
  // ends.
  for (int64_t j = first; j <= last; ++j) {
    const double t = static_cast<double>(j) / n;
    const double a = 2.0 * std::numbers::pi * T * t + phase;
    const double d = r0 + 55.0 * k * t;
    out.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
  }
  return out;
}

}  // namespace bgpack

namespace {

using namespace bgpack;
using render::Affine;
using render::ColorStop;
using render::Mix;
using render::Rect;

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The Liquid clock: speed and intensity as read, pulses over one beat of the frame clock.
struct LiqClock {
  // Every render reads these canvas members: w and h are the frame size, u is the size unit, f is
  // the frame index and B is the beat length in frames.
  Canvas c;
  double s, I;
  // Passes the frame and the beat length from the canvas to beat_pulse along with k. The renders
  // pass k values from 3 to 5.
  double pulse(double k) const { return beat_pulse(c.f, c.B, k); }
};

// Each render builds this clock once, first, and derives all of its timing from it.
LiqClock liq_clock(const FrameContext& ctx) {
  return LiqClock{canvas(ctx), read_number(ctx.config, "speed"), read_number(ctx.config, "intensity")};
}

ComponentMeta liq_meta(std::string_view id, std::string_view name, std::string_view accent,
                       std::vector<std::string> tags, std::string_view description) {
  // Reorders the arguments for pack_meta and fixes the pack name to "Liquid" for all ten
  // backgrounds.
  return pack_meta(id, name, description, "Liquid", accent, std::move(tags));
}

// A glow: the square around (x, y) filled with a radial gradient through the stops.
void glow(render::Scene& scene, double x, double y, double r, std::vector<ColorStop> stops) {
  // Plasma, metaballs, ink, lava and watercolour all draw through this helper, so changing the
  // glow shape here changes all five.
  fill_radial_glow(scene, x, y, r, stops);
}

// Lays an n×n grid of overlapping glows whose colours come from a sum of sines over the cell
// centre and time.
class BgLiqPlasma final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-plasma", "Plasma Field", "#a855f7",
                    {"mood:dreamy", "mood:warm", "energy:mid", "format:music", "topic:abstract"},
                    "Smooth sin-based plasma colours flowing and folding in time with the beat. Hypnotic and warm.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "plasmaA", "Plasma A", "#7c3aed", "Colors");
    f = color_field(std::move(f), "plasmaB", "Plasma B", "#06b6d4", "Colors");
    f = color_field(std::move(f), "plasmaC", "Plasma C", "#ec4899", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0418", "Colors");
    f = slider_field(std::move(f), "cells", "Detail", 9, 4, 16, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> pal{read_color(cfg, "plasmaA"), read_color(cfg, "plasmaB"), read_color(cfg, "plasmaC")};
    // The backdrop is painted before the Screen layer is pushed, so the glows brighten it. The pop
    // at the end must match this push, and the vignette is drawn after the pop so it is not
    // screened.
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    // Read with the same 4..16 bounds that the slider declares in schema.
    const int32_t n = read_count(cfg, "cells", 4, 16);
    const double t = beat_time(ctx, g.s, 0.25);
    const double pulse = g.pulse(3);
    // Peak glow alpha grows with intensity: I = 1 gives 0.63, with 0.315 at the middle stop. Any I
    // ≤ -0.4 clamps G to 0.
    const double G = std::clamp(0.45 * g.I + 0.18, 0.0, 1.0);
    const float a0 = quantize8(G), a1 = quantize8(std::fmin(0.5 * G, 1.0));
    // The radius is 1.4 cell widths, so neighbours overlap. For example, with a 1920×1080 canvas,
    // n = 9, I = 1 and pulse = 1, the radius is 1.4·1080/9·1.25 = 210. The floor of 1 keeps a
    // negative swell from giving a zero or negative radius.
    const double r = std::fmax(1.4 * std::min(w, h) / n * (1 + 0.25 * g.I * pulse), 1.0);
    // With zero alpha every glow would be invisible, so the whole grid is skipped.
    if (G != 0) {
      for (int32_t row = 0; row < n; ++row) {
        for (int32_t col = 0; col < n; ++col) {
          // Cell centres are normalised to 0..1. For example, n = 4 and col = 0 give 0.125.
          const double x = (col + 0.5) / n, y = (row + 0.5) / n;
          // The four sines are averaged to -1..1 and mapped to 0..1, and then 0.05·t is added.
          // That term makes the palette keep drifting over time, so v is not bounded above as t
          // grows.
          const double v = 0.5 +
                           0.5 *
                               (std::sin(4 * (x + y) + 1.3 * t) + std::sin(6 * x + t) + std::cos(6 * y - 0.8 * t) +
                                std::cos(5 * (x - y) - t)) /
                               4 +
                           0.05 * t;
          const Color c = palette_cycle(pal, v);
          glow(scene, x * w, y * h, r, {{0.0f, c.with_alpha(a0)}, {0.4f, c.with_alpha(a1)}, {1.0f, c.with_alpha(0)}});
        }
      }
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

// Draws seven glows on independent sine orbits, with colours cycling through the three blob
// colours and radii swelling with the beat.
class BgLiqMetaballs final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-metaballs", "Metaball Blobs", "#22d3ee",
                    {"mood:playful", "mood:dreamy", "energy:mid", "format:music", "topic:abstract"},
                    "Soft radial blobs drift and merge like lava, swelling on every beat. Organic and playful.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "ballA", "Blob A", "#22d3ee", "Colors");
    f = color_field(std::move(f), "ballB", "Blob B", "#818cf8", "Colors");
    f = color_field(std::move(f), "ballC", "Blob C", "#f472b6", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#070512", "Colors");
    f = slider_field(std::move(f), "size", "Blob size", 46, 20, 90, 1, "Layout");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color balls[3] = {read_color(cfg, "ballA"), read_color(cfg, "ballB"), read_color(cfg, "ballC")};
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.3);
    // The beat pulse scaled by intensity, so an intensity of 0 turns off the swelling.
    const double k = g.pulse(4) * g.I;
    const double size = read_number(cfg, "size");
    for (int i = 0; i < 7; ++i) {
      // Each key gives a separate per-ball value. Keys 1 and 2 set orbit speed, 3 and 4 set phase,
      // 5 sets beat swell and 6 sets size.
      auto hk = [&](double n) { return element_hash(i, n); };
      // The centre stays within 20%..80% of the frame. For example, a sine of 1 puts it at 80% of
      // w.
      const double x = w * (50 + 30 * std::sin(kTau * hk(3) + (1 + 2.5 * hk(1)) * t)) / 100;
      const double y = h * (50 + 30 * std::cos(kTau * hk(4) + (1 + 2.5 * hk(2)) * t)) / 100;
      // For example, size 46, u = 10, hk(6) = 0.5 and k = 0 give 1.0·46·10·0.5 = 230. The floor of
      // 1 guards against a negative swell.
      const double r = std::fmax((0.7 + 0.6 * hk(6)) * size * u * 0.5 * (1 + (0.25 + 0.3 * hk(5)) * k), 1.0);
      // Balls 0, 3 and 6 take colour A, balls 1 and 4 take B, and balls 2 and 5 take C.
      const Color c = balls[i % 3];
      glow(scene, x, y, r,
           {{0.0f, c.with_alpha(quantize8(230 / 255.0))}, {0.55f, c.with_alpha(quantize8(102 / 255.0))},
            {1.0f, c.with_alpha(0)}});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Multiplies a fixed set of ink clouds onto a water gradient. The clouds swell sharply at the
// start of every second beat and then settle.
class BgLiqInk final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-ink", "Ink Diffusion", "#1e1b4b",
                    {"mood:melancholy", "mood:mysterious", "energy:low", "format:music", "format:podcast",
                     "topic:water", "topic:abstract"},
                    "Dark ink clouds bloom outward into water on every beat then slowly settle. Moody and tactile.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "waterColor", "Water", "#e7e2d6", "Colors");
    f = color_field(std::move(f), "inkA", "Ink A", "#11131c", "Colors");
    f = color_field(std::move(f), "inkB", "Ink B", "#2b1d4e", "Colors");
    f = slider_field(std::move(f), "blooms", "Cloud count", 9, 4, 14, 1, "Layout");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color water = read_color(cfg, "waterColor");
    const Color inks[2] = {read_color(cfg, "inkA"), read_color(cfg, "inkB")};
    // The gradient runs from the water colour to a mix halfway toward a fixed grey.
    fill_diagonal_gradient(scene, w, h, water, lerp_color(water, Color::rgba8(180, 178, 168), 0.5));
    // Multiply lets the ink only darken the water beneath it.
    push_frame_layer(scene, w, h, Mix::Multiply);

    const int32_t n = read_count(cfg, "blooms", 4, 14);
    // K ramps from 1 down to 0 over two beats, then jumps back to 1. For example, f = 0 gives 1
    // and f = B gives 0.5.
    const double K = 1 - std::fmod(g.c.f, 2 * g.c.B) / (2 * g.c.B);
    const double D = 0.4 * beat_time(ctx, g.s, 0.2);
    for (int32_t i = 0; i < n; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      // Raising K to a per-cloud power between 2 and 3.5 makes the bloom fade faster than K
      // itself. For example, K = 0.5 with exponent 2 gives 0.25.
      const double e = std::pow(K, 2 + 1.5 * hk(9));
      // Alpha is capped at 0.85, and clouds with no alpha are skipped rather than drawn invisibly.
      const double a = std::clamp(0.35 + 0.4 * g.I * e, 0.0, 0.85);
      if (a <= 0) continue;
      const double r =
          std::fmax(u * (14 + 22 * hk(3)) * 0.5 * (0.6 + 0.25 * (1 + std::sin(hk(7) + D)) + 0.7 * g.I * e), 1.0);
      const Color c = inks[i % 2];
      // Cloud positions come only from the hash, so clouds stay in place and only their size and
      // alpha change.
      glow(scene, hk(1) * w, hk(2) * h, r,
           {{0.0f, c.with_alpha(quantize8(a))},
            {0.4f, c.with_alpha(quantize8(0.55 * a))},
            {0.8f, c.with_alpha(quantize8(0.15 * a))},
            {1.0f, c.with_alpha(0)}});
    }
    scene.pop_layer();
    // The vignette takes the first ink colour, not the water colour.
    draw_vignette(scene, w, h, inks[0], 0.4);
  }
};

// Screens ten horizontal wavy bands whose palette position shifts over time, and whose thickness
// rises and falls over each pair of beats.
class BgLiqOilslick final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-oilslick", "Oil Slick", "#a3e635",
                    {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music", "topic:abstract", "topic:tech"},
                    "Shifting iridescent rainbow sheen bands whose hue cycles with the tempo. Glossy and futuristic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "sheenA", "Sheen A", "#f472b6", "Colors");
    f = color_field(std::move(f), "sheenB", "Sheen B", "#22d3ee", "Colors");
    f = color_field(std::move(f), "sheenC", "Sheen C", "#a3e635", "Colors");
    f = color_field(std::move(f), "sheenD", "Sheen D", "#fbbf24", "Colors");
    f = color_field(std::move(f), "bgColor", "Base", "#0b0f14", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> pal{read_color(cfg, "sheenA"), read_color(cfg, "sheenB"), read_color(cfg, "sheenC"),
                                 read_color(cfg, "sheenD")};
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.12);
    // One full sine period spans two beats, so the half-thickness T swings between 8u and 28u.
    const double b = std::sin(kPi * g.c.f / g.c.B);
    const double T = u * (18 + 10 * b);
    const double J = std::clamp(0.3 * g.I + 0.12, 0.0, 1.0);
    for (int i = 0; i < 10; ++i) {
      const double p = i / 10.0;
      // Adjacent bands sit 0.1 apart in the palette, and the whole set slides along it as t grows.
      const Color c = palette_cycle(pal, 0.1 * t + p);
      const double Y = (p + 0.06 * std::sin(kTau * p + 0.2 * t)) * h;
      render::BezPath path;
      // The top edge runs from left to right and the bottom edge back from right to left, so the
      // outline closes without crossing. Both edges use the same wave, so the band stays 2T thick
      // everywhere.
      path.move_to(0, Y - T);
      for (int j = 0; j <= 8; ++j)
        path.line_to(j * w / 8, Y - T + 0.6 * T * std::sin(3 * kPi * j / 8 + t + i));
      for (int j = 8; j >= 0; --j)
        path.line_to(j * w / 8, Y + T + 0.6 * T * std::sin(3 * kPi * j / 8 + t + i));
      path.close();
      // The vertical gradient is transparent at both edges and peaks at the middle. With J ≤ 0 the
      // band is skipped and its path is just dropped.
      if (J > 0)
        fill(scene,
             linear({0, Y - T}, {0, Y + T},
                    {{0.0f, c.with_alpha(0)}, {0.5f, c.with_alpha(quantize8(J))}, {1.0f, c.with_alpha(0)}}),
             std::move(path));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

// Screens fourteen spiral veins around the centre, evenly spaced in angle, and rotates the whole
// set at a rate set in beats per turn.
class BgLiqMarble final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-marble", "Marble Swirl", "#cbd5e1",
                    {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast", "topic:luxury",
                     "topic:abstract"},
                    "Two-tone marble veins swirl and rotate, locked to the beat. Luxurious and slow-moving.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "stone", "Stone", "#1b2430", "Colors");
    f = color_field(std::move(f), "veinA", "Vein A", "#e2e8f0", "Colors");
    f = color_field(std::move(f), "veinB", "Vein B", "#7dd3fc", "Colors");
    f = slider_field(std::move(f), "turns", "Beats / turn", 24, 8, 64, 1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color stone = read_color(cfg, "stone");
    const Color veins[2] = {read_color(cfg, "veinA"), read_color(cfg, "veinB")};
    fill_vertical_gradient(scene, w, h, stone, lerp_color(stone, kBlack, 0.4));
    push_frame_layer(scene, w, h, Mix::Screen);

    const double pulse = g.pulse(4);
    // Beats elapsed times speed, divided by beats per turn, as an angle. With turns = 24 and s =
    // 1, the set makes one revolution every 24 beats. fmax keeps a turns value of 0 from dividing
    // by zero.
    const double rho = g.c.f / g.c.B * g.s / std::fmax(read_number(cfg, "turns"), 1.0) * kTau;
    const double F = 0.5 * g.I + 0.5;
    const Point centre{w / 2, h / 2};
    for (int i = 0; i < 14; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      // The veins are spread 2π/14 apart, and all of them share the same rotation.
      const double alpha = i / 14.0 * kTau + rho;
      const double r0 = (6 + 10 * hk(1)) * u;
      const double q = 1.5 + 2.5 * hk(2);
      const double hw = (0.8 + 1.6 * hk(3)) * u * (1 + 0.04 * g.I * pulse);
      // Indices 0..20 over N = 20 give 21 points with t running from 0 to 1. The radius grows by
      // 55u, from r0 outward, over q turns.
      const auto spine = collect_marble_veins(0, 20, 20, r0, u, alpha, q, centre.x, centre.y);
      render::BezPath path;
      // The spine always has 21 points, so spine[0] exists. The ribbon edges are offset by ±hw in
      // y.
      path.move_to(spine[0].x, spine[0].y - hw);
      for (const Point& p : spine) path.line_to(p.x, p.y - hw);
      for (auto it = spine.rbegin(); it != spine.rend(); ++it) path.line_to(it->x, it->y + hw);
      path.close();
      // Per-vein alpha is scaled by F = 0.5·I + 0.5, so I = -1 makes A zero and the fill is
      // skipped.
      const double A = (0.22 + 0.25 * hk(4)) * F;
      if (A > 0) fill(scene, veins[i % 2].with_alpha(quantize8(A)), std::move(path));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, stone, 0.7);
  }
};

// Screens eight glowing blobs that rise from below the frame to above it and wrap around, with hot
// centres that brighten on the beat.
class BgLiqLavaflow final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-lavaflow", "Lava Flow", "#f97316",
                    {"mood:warm", "mood:aggressive", "energy:mid", "format:music", "topic:abstract"},
                    "Slow hot blobs rise through a dark fluid, their glow pulsing on every beat. Molten and intense.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "hot", "Hot core", "#fde047", "Colors");
    f = color_field(std::move(f), "lavaA", "Lava A", "#f97316", "Colors");
    f = color_field(std::move(f), "lavaB", "Lava B", "#dc2626", "Colors");
    f = color_field(std::move(f), "bgTop", "Backdrop top", "#1a0606", "Colors");
    f = color_field(std::move(f), "bgBottom", "Backdrop bottom", "#0a0202", "Colors");
    f = slider_field(std::move(f), "size", "Blob size", 40, 18, 80, 1, "Layout");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color hot = read_color(cfg, "hot");
    const Color lava[2] = {read_color(cfg, "lavaA"), read_color(cfg, "lavaB")};
    const Color bottom = read_color(cfg, "bgBottom");
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bottom);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.15);
    const double k = g.pulse(3) * g.I;
    const double swell = 1 + 0.18 * k;
    // The hot centre alpha runs from 0.5 at rest up to 0.9 when k = 1.
    const float core = quantize8(std::clamp(0.5 + 0.4 * k, 0.0, 1.0));
    const double size = read_number(cfg, "size");
    for (int i = 0; i < 8; ++i) {
      auto hk = [&](double n) { return element_hash(i, n); };
      // Each blob's rise phase is in 0..1, with a hashed start and speed. fmod keeps the sign of
      // its argument, so a negative t gives a negative phase, which the next line wraps. For
      // example, -0.3 becomes 0.7.
      double O = std::fmod(hk(2) + (0.4 + 0.4 * hk(1)) * t, 1.0);
      if (O < 0) O += 1.0;
      // The base x falls in 10%..90% of the width, plus a sway of ±8%.
      const double x = (10 + 80 * hk(3) + 8 * std::sin(1.7 * i + 1.3 * t)) / 100 * w;
      // O = 0 puts the blob at 1.15h, below the frame, and O = 1 puts it at -0.15h, above the
      // frame, so the wrap happens out of view.
      const double y = (1.15 - 1.3 * O) * h;
      const double r = std::fmax((0.6 + 0.7 * hk(4)) * size * u * 0.5 * swell, 1.0);
      const Color L = lava[i % 2];
      glow(scene, x, y, r,
           {{0.0f, hot.with_alpha(core)},
            {0.35f, L.with_alpha(quantize8(179 / 255.0))},
            {0.75f, L.with_alpha(quantize8(64 / 255.0))},
            {1.0f, L.with_alpha(0)}});
    }
    scene.pop_layer();
    // A flat hot-colour wash is drawn after the layer pop, capped at 0.5. For example, I = 1 and
    // pulse 1 give 0.12.
    const double M = std::clamp(0.12 * k, 0.0, 0.5);
    if (M > 0) fill_frame(scene, w, h, hot.with_alpha(quantize8(M)));
    draw_vignette(scene, w, h, bottom, 0.8);
  }
};

// Screens nine overlapping metallic bands. Then, on each beat, a separate layer sweeps a tilted
// highlight bar across the frame, fading fast.
class BgLiqChrome final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-chrome", "Liquid Chrome", "#94a3b8",
                    {"mood:elegant", "mood:focused", "energy:mid", "format:music", "topic:tech", "topic:luxury"},
                    "Metallic gradient ripples with bright highlight sweeps that fire on the beat. Sleek and modern.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "metalLo", "Metal low", "#0f172a", "Colors");
    f = color_field(std::move(f), "metalHi", "Metal high", "#cbd5e1", "Colors");
    f = color_field(std::move(f), "tint", "Tint", "#60a5fa", "Colors");
    f = color_field(std::move(f), "highlight", "Highlight", "#ffffff", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color lo = read_color(cfg, "metalLo");
    const Color hi = read_color(cfg, "metalHi");
    const Color tint = read_color(cfg, "tint");
    fill_vertical_gradient(scene, w, h, lerp_color(lo, hi, 0.25), lo);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.2);
    const double E = std::clamp(0.2 + 0.5 * g.I, 0.0, 1.0);
    // Each band spans 2H = 0.2h but the bands sit only h/9 apart, so neighbours overlap.
    const double H = 0.9 * h / 9;
    for (int i = 0; i < 9; ++i) {
      const double yc = i / 9.0 * h + 4 * u * std::sin(4 * kPi * i / 9 + t);
      // The blend from low to high metal ranges over 0.1..0.7, and then 20% tint is mixed in.
      const double K = std::clamp(0.4 + 0.3 * std::sin(i + t), 0.0, 1.0);
      const Color c = lerp_color(lerp_color(lo, hi, K), tint, 0.2);
      fill(scene,
           linear({0, yc - H}, {0, yc + H},
                  {{0.0f, c.with_alpha(0)}, {0.5f, c.with_alpha(quantize8(E))}, {1.0f, c.with_alpha(0)}}),
           Rect{0, yc - H, w, yc + H});
    }
    scene.pop_layer();

    // The beat phase is in 0..1 when f ≥ 0.
    const double phi = std::fmod(g.c.f, g.c.B) / g.c.B;
    // (1 - phi)^5 makes the flash decay fast. With I = 1 it is 0.55 at phi = 0 but only about
    // 0.017 at phi = 0.5.
    const double J = std::clamp(std::pow(1 - phi, 5) * g.I * 0.55, 0.0, 1.0);
    if (J > 0) {
      // This layer is pushed only when something will be drawn, and it is popped inside the same
      // branch.
      push_frame_layer(scene, w, h, Mix::Screen);
      const Color light = read_color(cfg, "highlight");
      // The bar moves from -0.2w to 1.2w over each beat, so it starts and ends off-screen.
      const double xs = (1.4 * phi - 0.2) * w;
      const double K = 10 * u;
      const double ca = std::cos(0.35), sa = std::sin(0.35);
      // Rotation by -0.35 about (xs, h / 2).
      const Affine tilt{ca, -sa, sa, ca, xs - (ca * xs + sa * (h / 2)), h / 2 - (-sa * xs + ca * (h / 2))};
      // The gradient spans xs ± K and the rectangle spans ±2K. The rectangle runs from -h to 2h
      // vertically, so after the tilt it still covers the full frame height.
      fill(scene,
           linear({xs - K, 0}, {xs + K, 0},
                  {{0.0f, light.with_alpha(0)}, {0.5f, light.with_alpha(quantize8(J))}, {1.0f, light.with_alpha(0)}}),
           Rect{xs - 2 * K, -h, xs + 2 * K, 2 * h}, tilt);
      scene.pop_layer();
    }
    draw_vignette(scene, w, h, lo, 0.6);
  }
};

// Multiplies eleven soft colour washes onto paper. Each wash breathes in radius and drifts slowly
// along a diagonal.
class BgLiqWatercolor final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-watercolor", "Watercolor Bleed", "#fca5a5",
                    {"mood:calm", "mood:warm", "energy:low", "format:music", "format:podcast", "topic:abstract"},
                    "Soft overlapping colour washes breathe in and out with the tempo. Gentle, papery and warm.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.5);
    f = color_field(std::move(f), "paper", "Paper", "#fdf6ec", "Colors");
    f = color_field(std::move(f), "washA", "Wash A", "#fca5a5", "Colors");
    f = color_field(std::move(f), "washB", "Wash B", "#a5b4fc", "Colors");
    f = color_field(std::move(f), "washC", "Wash C", "#86efac", "Colors");
    f = color_field(std::move(f), "washD", "Wash D", "#fcd34d", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color paper = read_color(cfg, "paper");
    const Color washes[4] = {read_color(cfg, "washA"), read_color(cfg, "washB"), read_color(cfg, "washC"),
                             read_color(cfg, "washD")};
    fill_frame(scene, w, h, paper);
    push_frame_layer(scene, w, h, Mix::Multiply);

    // b counts beats elapsed. t1 drives the slow drift, and t2 completes one breathing cycle every
    // two beats at speed 1.
    const double b = g.c.f / g.c.B;
    const double t1 = 0.18 * g.s * b;
    const double t2 = 0.5 * g.s * b * kTau;
    const double F = 0.6 + 0.6 * g.I;
    for (int i = 0; i < 11; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      const double a = std::clamp((0.18 + 0.14 * hk(4)) * F, 0.0, 0.6);
      if (a <= 0) continue;
      const double beta = std::sin(0.6 * i + t2);
      const double S = std::sin((0.4 + 0.4 * hk(5)) * t1 + i);
      // beta is mapped to 0..1, so the radius breathes between 0.85 and 1.15 times its base size.
      const double r = std::fmax((0.85 + 0.3 * (0.5 * beta + 0.5)) * u * (18 + 24 * hk(3)) * 0.5, 1.0);
      const Color c = washes[i % 4];
      // The centre moves along the direction (4u, -2u), scaled by S.
      glow(scene, hk(1) * w + 4 * u * S, hk(2) * h - 2 * u * S, r,
           {{0.0f, c.with_alpha(quantize8(a))},
            {0.6f, c.with_alpha(quantize8(0.6 * a))},
            {0.9f, c.with_alpha(quantize8(0.2 * a))},
            {1.0f, c.with_alpha(0)}});
    }
    scene.pop_layer();
    // The vignette colour is the paper mixed 30% toward wash A.
    draw_vignette(scene, w, h, lerp_color(paper, washes[0], 0.3), 0.35);
  }
};

// Draws six round glows through a per-frame scale. On the beat they all stretch taller and
// narrower and lift upward together.
class BgLiqGooey final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-gooey", "Gooey Blobs", "#f472b6",
                    {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:abstract"},
                    "Bouncy rounded blobs squash and jiggle on every beat. Cartoonish, bright and bouncy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "gooA", "Goo A", "#f472b6", "Colors");
    f = color_field(std::move(f), "gooB", "Goo B", "#fb923c", "Colors");
    f = color_field(std::move(f), "gooC", "Goo C", "#4ade80", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#120a1e", "Colors");
    f = slider_field(std::move(f), "size", "Blob size", 34, 16, 60, 1, "Layout");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color goo[3] = {read_color(cfg, "gooA"), read_color(cfg, "gooB"), read_color(cfg, "gooC")};
    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, kBlack, 0.5));
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.3);
    const double k = g.pulse(5) * g.I;
    const double lift = 0.06 * k;
    // sx = 1/N and sy = N keep the area constant. For example, k = 1 gives N = 1.4, sx ≈ 0.714 and
    // sy = 1.4. The floor of 0.2 caps sx at 5 when N is small or negative.
    const double N = 1 + 0.4 * k;
    const double sx = 1 / std::fmax(N, 0.2), sy = N;
    const double size = read_number(cfg, "size");
    for (int i = 0; i < 6; ++i) {
      auto hk = [&](double n) { return element_hash(i, n); };
      const double x = (50 + 28 * std::sin(kTau * hk(1) + (0.8 + 0.6 * hk(7)) * t)) / 100 * w;
      // The lift raises every blob by 6% of the height per unit of k.
      const double y = (0.5 + 0.12 * std::cos(kTau * hk(2) + 1.4 * t) - lift) * h;
      const double r = std::fmax((0.7 + 0.6 * hk(3)) * size * u * 0.5, 1.0);
      const Color c = goo[i % 3];
      // The gradient and the circle are both built at the origin. The transform then scales them
      // by (sx, sy) and moves them to (x, y), so the squash applies to the whole glow.
      fill(scene,
           radial({0, 0}, r,
                  {{0.0f, c.with_alpha(quantize8(235 / 255.0))},
                   {0.55f, c.with_alpha(quantize8(115 / 255.0))},
                   {1.0f, c.with_alpha(0)}}),
           render::Circle{{0, 0}, r}, Affine{sx, 0, 0, sy, x, y});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Screens six wavy horizontal ribbons spread down the frame. Each has a different wave count and a
// width that swells with the beat.
class BgLiqAuroraliquid final : public Background {
 public:
  ComponentMeta describe() const override {
    return liq_meta("bg-liq-auroraliquid", "Aurora Liquid", "#34d399",
                    {"mood:dreamy", "mood:calm", "energy:low", "format:music", "format:podcast", "topic:nature",
                     "topic:abstract"},
                    "Flowing horizontal colour ribbons sway and overlap with the tempo. Liquid, dreamy and wide.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "ribA", "Ribbon A", "#34d399", "Colors");
    f = color_field(std::move(f), "ribB", "Ribbon B", "#818cf8", "Colors");
    f = color_field(std::move(f), "ribC", "Ribbon C", "#f472b6", "Colors");
    f = color_field(std::move(f), "bgTop", "Backdrop top", "#050a16", "Colors");
    f = color_field(std::move(f), "bgBottom", "Backdrop bottom", "#0a0518", "Colors");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const LiqClock g = liq_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color ribs[3] = {read_color(cfg, "ribA"), read_color(cfg, "ribB"), read_color(cfg, "ribC")};
    const Color bottom = read_color(cfg, "bgBottom");
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bottom);
    push_frame_layer(scene, w, h, Mix::Screen);

    const double t = beat_time(ctx, g.s, 0.2);
    // One sine period spans two beats, and this term shifts the phase of all ribbons together.
    const double sway = std::sin(kPi * g.c.f / g.c.B);
    const double swell = 1 + 0.15 * g.I * g.pulse(4);
    const double L = std::clamp(0.18 + 0.4 * g.I, 0.0, 1.0);
    // The wave runs over x / w: a canvas without width has no ribbons.
    for (int i = 0; i < (w > 0 ? 6 : 0); ++i) {
      auto hk = [&](double n) { return element_hash(i, n); };
      const Color c = ribs[i % 3];
      const double Phi = 1.3 * i + t;
      // The ribbon centres are at 1/12, 3/12, …, 11/12 of the height.
      const double p = (i + 0.5) / 6;
      const double yc = p * h;
      const double W = (3 + 5 * hk(2)) * u * swell;
      const double A = (5 + 8 * hk(1)) * u * swell;
      // There are 13 samples, j = 0..12, across the width, and both edges share them.
      double v[13];
      double x[13];
      for (int j = 0; j <= 12; ++j) {
        x[j] = j / 12.0 * w;
        // The wave makes p + 1 cycles across the width, about 1.08 for the top ribbon and 1.92 for
        // the bottom one.
        v[j] = A * std::sin(kTau * (x[j] / w) * (p + 1) + Phi + sway);
      }
      render::BezPath path;
      // The top edge goes forward and the bottom edge comes back, both offset by the same wave, so
      // the thickness stays 2W.
      path.move_to(x[0], yc - W + v[0]);
      for (int j = 1; j <= 12; ++j) path.line_to(x[j], yc - W + v[j]);
      for (int j = 12; j >= 0; --j) path.line_to(x[j], yc + W + v[j]);
      path.close();
      // The gradient spans yc ± (A + W) so it covers the full reach of the wave.
      if (L > 0)
        fill(scene,
             linear({0, yc - A - W}, {0, yc + A + W},
                    {{0.0f, c.with_alpha(0)}, {0.5f, c.with_alpha(quantize8(L))}, {1.0f, c.with_alpha(0)}}),
             std::move(path));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.6);
  }
};

}  // namespace

// Appends one new instance of each of the ten Liquid backgrounds in a fixed order. The list owns
// them, and existing entries are left untouched.
void add_bgpack_liquid(BackgroundList& out) {
  out.push_back(std::make_unique<BgLiqPlasma>());
  out.push_back(std::make_unique<BgLiqMetaballs>());
  out.push_back(std::make_unique<BgLiqInk>());
  out.push_back(std::make_unique<BgLiqOilslick>());
  out.push_back(std::make_unique<BgLiqMarble>());
  out.push_back(std::make_unique<BgLiqLavaflow>());
  out.push_back(std::make_unique<BgLiqChrome>());
  out.push_back(std::make_unique<BgLiqWatercolor>());
  out.push_back(std::make_unique<BgLiqGooey>());
  out.push_back(std::make_unique<BgLiqAuroraliquid>());
}

}  // namespace melvox::component

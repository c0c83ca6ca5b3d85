// The Retro pack: synthwave floors and suns, ray bursts, chevrons, tape scanlines, a neon road,
// a checkerboard floor, arcade pixels and laser fans.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/packs.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace bgpack;
using render::Affine;
using render::Mix;
using render::Rect;

constexpr double kPi = std::numbers::pi;
// A full turn in radians; the starburst divides it into wedge slots, and the laser sway runs one
// sine cycle per unit of f / B.
constexpr double kTau = 2.0 * std::numbers::pi;

// The Retro clock: speed and intensity as read; pulses over one beat of the frame clock.
struct RetroClock {
  Canvas c;
  double S, I;
  // Forwards c.f, c.B and the caller's k to beat_pulse; each background picks its own k, from 3 to
  // 6.
  double pulse(double k) const { return beat_pulse(c.f, c.B, k); }
};

// Speed and intensity are read once per render and not clamped here, so every use below sees the
// raw values.
RetroClock retro_clock(const FrameContext& ctx) {
  return RetroClock{canvas(ctx), read_number(ctx.config, "speed"), read_number(ctx.config, "intensity")};
}

// A computed alpha on the 8-bit grid: round(clamp(a, 0, 1) * 255) / 255.
float alpha_of(double a) { return quantize_alpha(std::clamp(a, 0.0, 1.0)); }

// The integer part of max(value, lower bound); the upper bound is the schema's.
int32_t retro_count(const json& cfg, std::string_view key, double lo) {
  // fmax returns the non-NaN argument, so a missing or NaN value gives lo. Examples: rows 16.7
  // gives 16, and rows 2 with lo 4 gives 4.
  return to_i32(std::trunc(std::fmax(read_number(cfg, key), lo)));
}

// Lands in [0, 1) for finite x, negatives included: fract(-0.25) = 0.75. This keeps the scroll
// phases below in range when speed is negative.
double fract(double x) { return x - std::floor(x); }

ComponentMeta retro_meta(std::string_view id, std::string_view name, std::string_view accent,
                         std::vector<std::string> tags, std::string_view description) {
  // pack_meta takes the description before the category, so the argument order differs from this
  // wrapper's; every background here is filed under "Retro".
  return pack_meta(id, name, description, "Retro", accent, std::move(tags));
}

// A two-point stroke helper, used for grid lines, chevron arms and road edges.
void line(render::Scene& scene, double width, Color c, Point a, Point b) {
  stroke(scene, width, c, render::Line{a, b});
}

class BgRetNeonGridHorizon final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-neon-grid-horizon", "Neon Grid Horizon", "#ff2db7",
                      {"mood:nostalgic", "mood:epic", "energy:high", "format:music", "topic:retro", "topic:city"},
                      "A glowing perspective grid floor scrolling toward a setting sun. Peak synthwave for driving "
                      "anthems.");
  }
  // One FieldList is moved through each helper in turn, and each call returns the extended list.
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "gridColor", "Grid", "#ff2db7", "Colors");
    f = color_field(std::move(f), "sunTop", "Sun top", "#ffe14d", "Colors");
    f = color_field(std::move(f), "sunBot", "Sun bottom", "#ff2d7a", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#1a0033", "Colors");
    f = color_field(std::move(f), "skyBot", "Sky bottom", "#3a0a52", "Colors");
    f = slider_field(std::move(f), "rows", "Grid rows", 16, 6, 28, 1, "Style");
    return {std::move(f)};
  }
  // Paint order is sky gradient, sun glow, sun disc, horizontal rows, converging rays, then
  // vignette. Each step covers the one before it.
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color sky_top = read_color(cfg, "skyTop");
    const Color sun_top = read_color(cfg, "sunTop"), sun_bot = read_color(cfg, "sunBot");
    const Color grid = read_color(cfg, "gridColor");
    fill_vertical_gradient(scene, w, h, sky_top, read_color(cfg, "skyBot"));

    // Horizon at 46% of the height. The sun centre, the row start and the ray origin all share
    // this y.
    const double hy = 0.46 * h;
    const Point sun{w / 2, hy};
    const double P = g.pulse(3);
    // With intensity 1 and a pulse of 1, R = 26u * 1.06 = 27.56u.
    const double R = 26 * m * (1 + 0.06 * g.I * P);
    // The glow reaches 1.9R and fades from semi-opaque sunTop to fully transparent sunBot.
    fill(scene,
         radial(sun, 1.9 * R,
                {{0.0f, sun_top.with_alpha(alpha_of(0.5 + 0.4 * g.I * P))}, {1.0f, sun_bot.with_alpha(0)}}),
         render::Circle{sun, 1.9 * R});
    // The gradient axis runs from the disc's top to its bottom, so sunTop and sunBot meet the edge
    // exactly.
    fill(scene, linear({0, hy - R}, {0, hy + R}, {{0.0f, sun_top}, {1.0f, sun_bot}}), render::Circle{sun, R});

    const int32_t n = retro_count(cfg, "rows", 4);
    // The phase wraps to [0, 1). It covers one row spacing each time f / B * S grows by 2.
    const double phi = fract(g.c.f / g.c.B * g.S * 0.5);
    const double a = 0.6 + 0.4 * g.I;
    // i runs to n + 1 so the scrolled rows still fill the whole floor. With n = 16 and phi 0.25: i
    // = 0 gives d < 0 and is skipped, i = 1 sits just under the horizon (t = 0.047), and i = 17
    // has t = 1.047 and falls below h + 2, so it is skipped too.
    for (int64_t i = 0; i <= static_cast<int64_t>(n) + 1; ++i) {
      const double d = i - phi;
      if (d < 0) continue;
      const double t = d / n;
      // y grows with t², so rows bunch near the horizon and spread toward the bottom edge, which
      // gives the perspective.
      const double y = hy + (h - hy) * t * t;
      if (y > h + 2) continue;
      // Width (0.3u to 1.7u at t = 1) and alpha both grow with t, so near rows look thicker and
      // brighter.
      line(scene, (1.4 * t + 0.3) * m, grid.with_alpha(alpha_of((0.7 * t + 0.18) * a)), {0, y}, {w, y});
    }
    // 29 rays leave the horizon centre. Their bottom x = w/2 + 1.6w·k/14, so the outer rays exit
    // through the sides. Alpha runs from 0.5 at k = 0 to 0.15 at k = ±14.
    for (int k = -14; k <= 14; ++k) {
      const double spread = std::clamp(0.5 - 0.35 * std::fabs(k / 14.0), 0.05, 0.6);
      line(scene, 0.7 * m, grid.with_alpha(alpha_of(spread * a)), {w / 2, hy}, {w / 2 + 1.6 * w * k / 14, h});
    }
    draw_vignette(scene, w, h, sky_top, 0.7);
  }
};

class BgRetVaporwaveSunset final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-vaporwave-sunset", "Vaporwave Sunset", "#ff5fa2",
                      {"mood:nostalgic", "mood:dreamy", "energy:mid", "format:music", "topic:retro"},
                      "A gradient sun sliced by horizontal cutout stripes, glow pulsing on the beat. Dreamy vaporwave "
                      "wash.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "sunHi", "Sun top", "#fff04d", "Colors");
    f = color_field(std::move(f), "sunLo", "Sun bottom", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#2a0a4a", "Colors");
    f = color_field(std::move(f), "skyBot", "Sky bottom", "#ff7eb3", "Colors");
    f = slider_field(std::move(f), "stripes", "Stripe count", 9, 3, 18, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color sky_top = read_color(cfg, "skyTop"), sky_bot = read_color(cfg, "skyBot");
    const Color hi = read_color(cfg, "sunHi"), lo = read_color(cfg, "sunLo");
    const Point c{0.5 * w, 0.42 * h};
    const double P = g.pulse(3);
    // The disc breathes on a smooth sine of f / B, not on the pulse, and only by 3% times
    // intensity.
    const double R = 30 * m * (1 + 0.03 * g.I * std::sin(kPi * g.c.f / g.c.B));
    fill_vertical_gradient(scene, w, h, sky_top, sky_bot);

    // Only the glow goes into the Screen layer. It is popped before the disc so the disc paints
    // normally on top.
    push_frame_layer(scene, w, h, Mix::Screen);
    fill(scene, radial(c, 2.4 * R, {{0.0f, hi.with_alpha(alpha_of(0.35 + 0.5 * g.I * P))}, {1.0f, lo.with_alpha(0)}}),
         render::Circle{c, 2.4 * R});
    scene.pop_layer();
    fill(scene, linear({0, c.y - R}, {0, c.y + R}, {{0.0f, hi}, {1.0f, lo}}), render::Circle{c, R});

    // Stripes start 0.15R below the centre and step down by 0.85R/n. With n = 9, stripe 0 sits at
    // c.y + 0.15R and is 0.4u tall; stripe 8 sits at c.y + 0.906R and is 1.82u tall.
    const int32_t n = retro_count(cfg, "stripes", 3);
    // The cutout colour is sky_bot pushed toward sunLo by the pulse. It is clamped so a large
    // intensity times pulse stays in [0, 1].
    const Color stripe = lerp_color(sky_bot, lo, std::clamp(0.4 * g.I * P, 0.0, 1.0));
    for (int32_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      const double yc = c.y + (0.15 + 0.85 * t) * R;
      const double hgt = (0.4 + 1.6 * t) * m;
      fill(scene, stripe, Rect{c.x - R, yc - hgt / 2, c.x + R, yc + hgt / 2});
    }

    // The reflection starts 0.7R below the sun centre. The layer's clip rectangle keeps it within
    // the band from fy to the bottom.
    const double fy = c.y + 0.7 * R;
    scene.push_layer(render::BlendMode{Mix::Screen, render::Compose::SrcOver}, 1.0f, Affine::identity(),
                     Rect{0, fy, w, h});
    // 18 bars step evenly from fy to the bottom. Alpha falls linearly with j, and half-width
    // shrinks from R to (1 - 17/24)R ≈ 0.29R.
    for (int j = 0; j < 18; ++j) {
      const double a = std::clamp(0.25 * (1 - j / 18.0) * (0.6 + 0.4 * g.I), 0.0, 1.0);
      // 1 - j/18 stays positive for j ≤ 17, so a reaches 0 only when intensity is -1.5 or lower.
      if (a <= 0) continue;
      const double half = (1 - j / 24.0) * R;
      const double top = fy + (h - fy) * j / 18;
      fill(scene, lo.with_alpha(alpha_of(a)), Rect{c.x - half, top, c.x + half, top + 0.6 * m});
    }
    scene.pop_layer();
    // The vignette is drawn last so it darkens the sun and the reflection as well.
    draw_vignette(scene, w, h, sky_top, 0.55);
  }
};

class BgRetStarburst final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-starburst", "Retro Starburst", "#ffcf4d",
                      {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:retro"},
                      "Radiating rays bursting from the center, spinning in lock-step with the beat. Bold 70s/80s "
                      "pop energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "rayA", "Ray A", "#ff2d7a", "Colors");
    f = color_field(std::move(f), "rayB", "Ray B", "#ffcf4d", "Colors");
    f = color_field(std::move(f), "bgInner", "Center", "#3a0a52", "Colors");
    f = color_field(std::move(f), "bgOuter", "Edge", "#12001f", "Colors");
    f = slider_field(std::move(f), "rays", "Ray count", 24, 8, 48, 2, "Style");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 8, 2, 32, 1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color outer = read_color(cfg, "bgOuter");
    const Color rays[2] = {read_color(cfg, "rayA"), read_color(cfg, "rayB")};
    const Point c{w / 2, h / 2};
    const double P = g.pulse(4);
    const double IP = g.I * P;
    fill_frame(scene, w, h, outer);
    fill_frame(scene, w, h, radial(c, 0.7 * std::max(w, h), {{0.0f, read_color(cfg, "bgInner")}, {1.0f, outer}}));

    // Each of the N rays uses two slots, and slot colours alternate. Each wedge covers only the
    // first half of its slot, so backdrop shows between wedges. With N = 24: 48 slots of 7.5°,
    // each wedge 3.75° wide.
    const int32_t N = retro_count(cfg, "rays", 6);
    // The doubling is done in 64 bits so 2N cannot overflow int32.
    const int64_t W = 2 * static_cast<int64_t>(N);
    const double sigma = kTau / static_cast<double>(W);
    // One full turn each time f / B * S reaches beatsPerTurn. The 0.5 floor keeps the divisor
    // positive. With beatsPerTurn 8, S = 1 and f / B = 2, theta = π/2.
    const double theta = kTau * (g.c.f / g.c.B) * g.S / std::fmax(read_number(cfg, "beatsPerTurn"), 0.5);
    // Half the frame diagonal is at most about 0.71 of the longer side, so a length of 0.9 × the
    // longer side makes every wedge reach past the corners.
    const double L = 0.9 * std::max(w, h) * (1 + 0.05 * IP);
    // Wedges are built around (0, 0). This transform rotates them by theta and places them at c,
    // so the geometry needs no per-frame trig for the spin.
    const Affine spin = Affine::translate(c.x, c.y) * Affine::rotate(theta);
    for (int64_t i = 0; i < W; ++i) {
      const double a0 = i * sigma, a1 = i * sigma + sigma / 2;
      const int odd = static_cast<int>(i % 2);
      // Odd slots use rayB and draw 0.1 more opaque than even slots.
      fill(scene, rays[odd].with_alpha(alpha_of(0.35 + 0.1 * odd + 0.25 * IP)),
           closed_path({{0, 0}, {L * std::cos(a0), L * std::sin(a0)}, {L * std::cos(a1), L * std::sin(a1)}}), spin);
    }
    // The centre glow swells by up to 30% on the pulse and hides where the wedge tips meet.
    glow_dot(scene, c.x, c.y, 14 * m * (1 + 0.3 * P), rays[1], 0.6 + 0.3 * IP);
    draw_vignette(scene, w, h, outer, 0.85);
  }
};

class BgRetChevronMarch final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-chevron-march", "Chevron March", "#22d3ee",
                      {"mood:playful", "mood:aggressive", "energy:high", "format:music", "topic:retro"},
                      "Rows of bold chevrons that snap forward one notch on every beat. Punchy retro motion graphics.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "chevA", "Chevron A", "#22d3ee", "Colors");
    f = color_field(std::move(f), "chevB", "Chevron B", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "bgTop", "Backdrop top", "#10021f", "Colors");
    f = color_field(std::move(f), "bgBot", "Backdrop bottom", "#27063f", "Colors");
    f = slider_field(std::move(f), "rows", "Rows", 9, 3, 18, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color top = read_color(cfg, "bgTop");
    fill_vertical_gradient(scene, w, h, top, read_color(cfg, "bgBot"));

    const int32_t n = retro_count(cfg, "rows", 3);
    // Each row is h / n tall. Chevrons repeat every 1.1 row heights across, so M is the count that
    // fits in the width.
    const double r = h / n;
    const double c = 1.1 * r;
    const int32_t M = to_i32(w / c);
    // M + 3 in wrapping 32-bit arithmetic: an infinite quotient (zero height) saturates and wraps.
    const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(M) + 3u);
    const float alpha = alpha_of(0.5 + 0.4 * g.I * g.pulse(4));
    const Color chev[2] = {read_color(cfg, "chevA").with_alpha(alpha), read_color(cfg, "chevB").with_alpha(alpha)};
    // end is negative only when M + 3 wraps past the int32 maximum or M is -4 or less; in those
    // cases the grid is skipped.
    if (end >= 0) {
      for (int32_t i = 0; i < n; ++i) {
        const double yc = (i + 0.5) * r;
        // j runs from -1 to M + 2, so chevrons overhang both edges and no partial gap shows at the
        // sides.
        for (int64_t j = -1; j <= static_cast<int64_t>(M) + 2; ++j) {
          const double x = c * j;
          // The two arms meet at (x, yc - 0.28r), forming a caret 1.1r wide. Row parity picks the
          // colour.
          line(scene, 0.32 * r, chev[i % 2], {x - 0.55 * r, yc + 0.28 * r}, {x, yc - 0.28 * r});
          line(scene, 0.32 * r, chev[i % 2], {x, yc - 0.28 * r}, {x + 0.55 * r, yc + 0.28 * r});
        }
      }
    }
    draw_vignette(scene, w, h, top, 0.6);
  }
};

class BgRetVhsScanlines final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-vhs-scanlines", "VHS Scanlines", "#ff3b6b",
                      {"mood:nostalgic", "mood:gritty", "energy:mid", "format:music", "topic:retro", "topic:tech"},
                      "Color-shifted CRT scanlines with tracking jitter that snaps on the beat. Lo-fi analog "
                      "nostalgia.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "tintR", "Red shift", "#ff3b6b", "Colors");
    f = color_field(std::move(f), "tintB", "Blue shift", "#3bd9ff", "Colors");
    f = color_field(std::move(f), "bgTop", "Backdrop top", "#140018", "Colors");
    f = color_field(std::move(f), "bgBot", "Backdrop bottom", "#001018", "Colors");
    f = slider_field(std::move(f), "jitter", "Tracking jitter", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u, B = g.c.B;
    const Color red = read_color(cfg, "tintR"), blue = read_color(cfg, "tintB");
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), read_color(cfg, "bgBot"));

    // The jitter amount is the pulse scaled by the user's setting. It drives both the line offsets
    // and the bar brightness.
    const double J = g.pulse(6) * read_number(cfg, "jitter");
    // The tracking position needs a frame height; without one it rests at the top.
    const double by = h > 0 ? std::fmod(std::fmod(g.c.f, 4 * B) / (4 * B) * h, h) : 0.0;
    // A frame without area has no line pitch: only the gradient, the bar and the vignette draw.
    const bool lines = m > 0;

    push_frame_layer(scene, w, h, Mix::Screen);
    if (lines) {
      // At least 40 lines. With h = 1080 and u = 10, h/(3u) = 36, so 40 lines at a pitch of 27.
      const int64_t n = to_i64(std::trunc(std::fmax(h / (3 * m), 40.0)));
      const double p = h / static_cast<double>(n);
      const double D = g.I * J * 6 * m;
      for (int64_t i = 0; i < n; ++i) {
        const double y = i * p;
        // q is 1 on the tracking bar and falls linearly to 0 at 0.14h away. Lines near the bar
        // shift further and glow brighter.
        const double q = std::fmax(1 - std::fmin(std::fabs(y - by) / (0.14 * h), 1.0), 0.0);
        // The seed depends only on the line index, so each line keeps the same offset direction
        // every frame. Only D and q change how far it moves.
        const double z = hash01(i * 127.1 + 311.7 + 13);
        // O lies within ±(q + 0.3)·D. The red strip moves left by O and the blue strip moves right
        // by O, which splits the channels.
        const double O = 2 * (q + 0.3) * D * (z - 0.5);
        // The red strip fills the top half of each pitch and is extended 2u to the left, so the
        // shift never uncovers the left edge.
        fill(scene, red.with_alpha(alpha_of(std::fmin(0.1 + 0.25 * q, 1.0))), Rect{-O - 2 * m, y, w - O, y + 0.5 * p});
        // The blue strip spans 0.4p to 0.9p, overlapping the red by 0.1p. It is extended 2u to the
        // right to match.
        fill(scene, blue.with_alpha(alpha_of(std::fmin(0.08 + 0.2 * q, 1.0))),
             Rect{O, y + 0.4 * p, O + w + 2 * m, y + 0.9 * p});
      }
    }
    scene.pop_layer();

    const double a = std::clamp(0.12 + 0.25 * J, 0.0, 1.0);
    // The tracking bar is 2.8% of the height and is drawn outside the Screen layer, so it lightens
    // normally.
    if (a > 0) fill(scene, kWhite.with_alpha(alpha_of(a)), Rect{0, by - 0.014 * h, w, by + 0.014 * h});
    if (lines) {
      // Dark bands 1u tall repeat every 2u. They are drawn after the bar, so they also stripe
      // across it.
      const int64_t K = to_i64(std::trunc(h / (2 * m)));
      for (int64_t i = 0; i < K; ++i)
        fill(scene, kBlack.with_alpha(46 / 255.0f), Rect{0, 2 * i * m, w, 2 * i * m + m});
    }
    draw_vignette(scene, w, h, kBlack, 0.7);
  }
};

class BgRetOutrunRoad final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-outrun-road", "Outrun Road", "#ff2d8e",
                      {"mood:nostalgic", "mood:epic", "energy:mid", "format:music", "topic:retro", "topic:city"},
                      "A neon road receding to a glowing horizon, dashed centre-lines streaming by on tempo. "
                      "Late-night cruise.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "roadColor", "Road", "#1a0a2e", "Colors");
    f = color_field(std::move(f), "edgeColor", "Edge neon", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "dashColor", "Centre dash", "#ffe14d", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#1a0033", "Colors");
    f = color_field(std::move(f), "skyBot", "Sky horizon", "#ff5fa2", "Colors");
    f = slider_field(std::move(f), "dashes", "Dash count", 10, 4, 24, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color sky_top = read_color(cfg, "skyTop"), sky_bot = read_color(cfg, "skyBot");
    fill_vertical_gradient(scene, w, h, sky_top, sky_bot);
    // The horizon glow is clipped to the middle band from 0.3h to 0.7h, so it stays around the
    // vanishing point.
    fill(scene, radial({w / 2, h / 2}, w / 2, {{0.0f, sky_bot.with_alpha(alpha_of(0.6))}, {1.0f, sky_bot.with_alpha(0)}}),
         Rect{0, 0.3 * h, w, 0.7 * h});
    // The road is a trapezoid 3u wide at the horizon (h/2) and 0.84w wide at the bottom edge.
    fill(scene, read_color(cfg, "roadColor"),
         closed_path({{w / 2 - 1.5 * m, h / 2}, {w / 2 + 1.5 * m, h / 2}, {w / 2 + 0.42 * w, h}, {w / 2 - 0.42 * w, h}}));
    const Color edge = read_color(cfg, "edgeColor").with_alpha(alpha_of(0.7 + 0.3 * g.I * g.pulse(3)));
    line(scene, 0.9 * m, edge, {w / 2 - 1.5 * m, h / 2}, {w / 2 - 0.42 * w, h});
    line(scene, 0.9 * m, edge, {w / 2 + 1.5 * m, h / 2}, {w / 2 + 0.42 * w, h});

    const int32_t n = retro_count(cfg, "dashes", 4);
    // phi covers one full dash spacing per unit of f / B * S and wraps, so the dashes loop without
    // a jump.
    const double phi = fract(g.c.f / g.c.B * g.S);
    const Color dash = read_color(cfg, "dashColor").with_alpha(230 / 255.0f);
    // Both lambdas are quadratic in t, like the road's perspective, so the dashes shrink and bunch
    // toward the horizon.
    auto half_width = [&](double t) { return 1.5 * m + (0.42 * w - 1.5 * m) * t * t; };
    auto depth_y = [&](double t) { return h / 2 + (h / 2) * t * t; };
    for (int32_t i = 0; i < n; ++i) {
      // t spans phi/n to (n - 1 + phi)/n. As phi wraps to 0, dash i takes the spot dash i + 1 held
      // just before.
      const double t = (i + phi) / n;
      const double hw = half_width(t);
      // The smaller of the two terms wins; they cross at a half-width of 3.75. At hw = 100:
      // min(4.3, 12) + 0.6u.
      const double d = std::fmin(0.04 * hw + 0.3, 0.12 * hw) + 0.6 * m;
      // Each dash covers the first half of its slot. The end depth is capped at 1 so the last dash
      // stops at the bottom edge.
      fill(scene, dash, Rect{w / 2 - d, depth_y(t), w / 2 + d, depth_y(std::fmin(t + 0.5 / n, 1.0))});
    }
    draw_vignette(scene, w, h, sky_top, 0.6);
  }
};

class BgRetCheckerboardFloor final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-checkerboard-floor", "Checkerboard Floor", "#ff2d8e",
                      {"mood:playful", "mood:nostalgic", "energy:high", "format:music", "topic:retro", "topic:party"},
                      "A perspective checkerboard floor scrolling toward the camera in lock-step with the beat. "
                      "Classic dance-floor vibe.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "tileA", "Tile A", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "tileB", "Tile B", "#10021f", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#1a0033", "Colors");
    f = color_field(std::move(f), "skyBot", "Sky horizon", "#7a1fb0", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 10, 4, 20, 1, "Style");
    f = slider_field(std::move(f), "rows", "Depth rows", 14, 6, 26, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color sky_top = read_color(cfg, "skyTop");
    const Color tile_a = read_color(cfg, "tileA"), tile_b = read_color(cfg, "tileB");
    fill_vertical_gradient(scene, w, h, sky_top, read_color(cfg, "skyBot"));

    const int32_t N = retro_count(cfg, "cols", 4);
    const int32_t D = retro_count(cfg, "rows", 6);
    // J counts scrolled rows. K, its whole part, flips the checker parity, and phi slides the rows
    // within one step.
    const double J = g.c.f / g.c.B * g.S * 0.5;
    const int64_t K = to_i64(std::floor(J));
    const double phi = fract(J);
    const double boost = 0.12 * g.I * g.pulse(4);
    auto depth_y = [&](double t) { return 0.44 * h + 0.56 * h * t * t; };
    auto half_width = [&](double t) { return (0.04 + 1.6 * t) * w / 2; };
    // b and a are a row's near-horizon and lower edges. As phi nears 1, row i reaches the place
    // row i + 1 had at phi 0. Because K rises by 1 at the wrap, K + i + j keeps its parity, so the
    // pattern scrolls without a jump.
    for (int32_t i = 0; i < D; ++i) {
      const double b = std::clamp((i + phi) / D, 0.0, 1.0);
      const double a = std::clamp((i + phi + 1) / D, 0.0, 1.0);
      const double yb = depth_y(b), ya = depth_y(a);
      // Rows clamped fully past the bottom have zero height and are skipped. The negated
      // comparison also skips NaN depths.
      if (b >= 1 || !(ya > yb)) continue;
      // The blend runs from 0.55 at the horizon toward tileA near the bottom; the pulse boost can
      // push it to the clamp at 1.
      const Color c = lerp_color(tile_b, tile_a, std::clamp(0.55 + 0.45 * b + boost, 0.0, 1.0));
      const double Wb = half_width(b), Wa = half_width(a);
      // 2N columns span ±half_width. half_width(1) = 0.82w, which reaches past both frame edges.
      for (int64_t j = -N; j < N; ++j) {
        // != 0 rather than == 1, because j is negative on the left half and C++ % keeps the sign.
        if ((K + i + j) % 2 != 0) continue;
        const double j0 = static_cast<double>(j) / N, j1 = static_cast<double>(j + 1) / N;
        fill(scene, c,
             closed_path({{w / 2 + j0 * Wb, yb}, {w / 2 + j1 * Wb, yb}, {w / 2 + j1 * Wa, ya}, {w / 2 + j0 * Wa, ya}}));
      }
    }
    draw_vignette(scene, w, h, sky_top, 0.7);
  }
};

class BgRetArcadePixelGlow final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-arcade-pixel-glow", "Arcade Pixel Glow", "#39ff14",
                      {"mood:playful", "mood:euphoric", "energy:high", "format:music", "topic:retro", "topic:tech"},
                      "A grid of glowing arcade pixels flickering in beat-driven patterns. Coin-op energy for upbeat "
                      "tracks.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "pixA", "Pixel A", "#39ff14", "Colors");
    f = color_field(std::move(f), "pixB", "Pixel B", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "pixC", "Pixel C", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#070010", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 22, 8, 40, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const Color pix[3] = {read_color(cfg, "pixA"), read_color(cfg, "pixB"), read_color(cfg, "pixC")};
    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);

    const int32_t N = retro_count(cfg, "cols", 6);
    // Square cells of size w / N. Rows are rounded up, and the loop adds one more, so the grid
    // covers the bottom edge.
    const double G = w / N;
    const double rows = std::ceil(h / G);
    const double beats = g.c.f / g.c.B * g.S;
    const double K = std::floor(beats);
    const double M = beats * 1.5;
    const double boost = 0.3 * g.I * g.pulse(5);
    const double gain = 0.6 + 0.4 * g.I;
    // A zero width makes G zero and h / G infinite or NaN. The grid is then skipped and only the
    // backdrop and vignette draw.
    if (std::isfinite(rows)) {
      const int64_t last = to_i64(rows);
      for (int64_t i = 0; i <= last; ++i) {
        for (int32_t j = 0; j < N; ++j) {
          // Q is the cell's linear index, used as the hash seed for both brightness and colour.
          const double Q = static_cast<double>(i * N + j);
          // Mixing K into the seed reshuffles the random part once per whole step of f / B * S.
          const double z = hash01((7 * K + Q) * 127.1 + 3 * 311.7 + 13);
          // The sine term is a diagonal wave moving with M, weighted 0.4, plus 0.6 of random. The
          // upper clamp of 1.2 caps the brightness of boosted cells.
          const double s =
              std::clamp(0.4 * (0.5 + 0.5 * std::sin(0.5 * static_cast<double>(i + j) - M)) + 0.6 * z + boost, 0.0, 1.2);
          // Cells below 0.55 stay dark. At s = 0.55, L = 0.07 * gain, so lit cells start faint.
          if (s < 0.55) continue;
          const double L = std::clamp((s - 0.5) * 1.4 * gain, 0.0, 1.0);
          if (L <= 0) continue;
          // The colour hash omits K, so each cell keeps its colour across frames. The % 3 keeps
          // the index within the three colours.
          const Color c = pix[static_cast<int>(std::floor(3 * hash01(Q * 127.1 + 9 * 311.7 + 13))) % 3];
          // An 8% inset on each side leaves a dark gap between pixels; the square's side is 0.84G.
          const double x0 = j * G + 0.08 * G, y0 = static_cast<double>(i) * G + 0.08 * G;
          const double side = 0.84 * G;
          // The glow is drawn only when its radius exceeds 0.3, so tiny cells skip it.
          if (0.714 * G > 0.3) glow_dot(scene, x0 + side / 2, y0 + side / 2, 0.714 * G, c, std::fmin(0.7 * L, 1.0));
          fill(scene, c.with_alpha(alpha_of(L)), Rect{x0, y0, x0 + side, y0 + side});
        }
      }
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.8);
  }
};

class BgRetLaserRays final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-laser-rays", "80s Laser Rays", "#ff00d4",
                      {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:party", "topic:retro"},
                      "Sweeping coloured laser beams fanning from a point, snapping to a new spread on every beat. "
                      "Concert-stage drama.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "laserA", "Laser A", "#ff00d4", "Colors");
    f = color_field(std::move(f), "laserB", "Laser B", "#00f0ff", "Colors");
    f = color_field(std::move(f), "laserC", "Laser C", "#b026ff", "Colors");
    f = color_field(std::move(f), "bgInner", "Haze", "#1a0026", "Colors");
    f = color_field(std::move(f), "bgOuter", "Edge", "#05000a", "Colors");
    f = slider_field(std::move(f), "beams", "Beam count", 7, 3, 16, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color outer = read_color(cfg, "bgOuter");
    const Color lasers[3] = {read_color(cfg, "laserA"), read_color(cfg, "laserB"), read_color(cfg, "laserC")};
    fill_frame(scene, w, h, outer);
    fill_frame(scene, w, h, radial({w / 2, 0}, h, {{0.0f, read_color(cfg, "bgInner")}, {1.0f, outer}}));
    push_frame_layer(scene, w, h, Mix::Screen);

    const int32_t n = retro_count(cfg, "beams", 3);
    const double P = g.pulse(4);
    // Whole steps of S * f / B. Each step reseeds the beam jitter, so the spread snaps to a new
    // shape.
    const double K = std::floor(g.S * g.c.f / g.c.B);
    // The fan's half-spread in radians. At intensity 1 it is 0.9 * 0.36π ≈ 0.32π, about 58°.
    const double fan = (0.55 + 0.35 * g.I) * 0.36 * kPi;
    // The shared sway moves every beam by up to ±0.25 of the fan over one cycle per unit of f / B.
    const double sway = 0.25 * std::sin(kTau * g.c.f / g.c.B);
    const float alpha = alpha_of(0.3 + 0.4 * g.I * P);
    // The origin sits 5% of the height above the top edge, so the beam roots start off-screen.
    const Point O{w / 2, -0.05 * h};
    for (int32_t i = 0; i < n; ++i) {
      // X spreads the beams evenly over [-1, 1]. The n > 1 test avoids dividing by zero for a
      // single beam.
      const double X = n > 1 ? 2 * (static_cast<double>(i) / (n - 1) - 0.5) : 0.0;
      const double z = hash01((i + K) * 127.1 + 5 * 311.7 + 13);
      // Adding π/2 aims the centre beam straight down (positive y). The hash adds up to ±0.125 of
      // the fan per beam.
      const double theta = (X + sway + 0.25 * (z - 0.5)) * fan + kPi / 2;
      const Point d{std::cos(theta), std::sin(theta)};
      // nn is the unit normal to the beam, used to give the quad its width.
      const Point nn{-std::sin(theta), std::cos(theta)};
      const Point E{O.x + 1.3 * h * d.x, O.y + 1.3 * h * d.y};
      const Color c = lasers[i % 3];
      // Each beam is a quad 0.8u wide at the origin and 4.8u wide at 1.3h out. Its gradient fades
      // to transparent along the beam.
      fill(scene, linear(O, E, {{0.0f, c.with_alpha(alpha)}, {1.0f, c.with_alpha(0)}}),
           closed_path({{O.x - 0.4 * m * nn.x, O.y - 0.4 * m * nn.y},
                        {O.x + 0.4 * m * nn.x, O.y + 0.4 * m * nn.y},
                        {E.x + 2.4 * m * nn.x, E.y + 2.4 * m * nn.y},
                        {E.x - 2.4 * m * nn.x, E.y - 2.4 * m * nn.y}}));
    }
    scene.pop_layer();
    // The origin glow is drawn after the layer is popped, so it paints normally on top of the
    // screened beams.
    glow_dot(scene, O.x, O.y, 18 * m * (1 + 0.3 * P), lasers[0], 0.5 + 0.4 * g.I * P);
    draw_vignette(scene, w, h, outer, 0.75);
  }
};

class BgRetSynthwaveSunBars final : public Background {
 public:
  ComponentMeta describe() const override {
    return retro_meta("bg-ret-synthwave-sun-bars", "Synthwave Sun Bars", "#ff6a3d",
                      {"mood:nostalgic", "mood:warm", "energy:mid", "format:music", "topic:retro"},
                      "A huge circular sun split by horizontal bars that pulse and breathe with the tempo. The "
                      "definitive synthwave emblem.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "sunTop", "Sun top", "#ffe14d", "Colors");
    f = color_field(std::move(f), "sunMid", "Sun mid", "#ff6a3d", "Colors");
    f = color_field(std::move(f), "sunBot", "Sun bottom", "#ff2d8e", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#160029", "Colors");
    f = color_field(std::move(f), "skyBot", "Sky bottom", "#3d0a52", "Colors");
    f = slider_field(std::move(f), "bars", "Bar count", 12, 4, 24, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const RetroClock g = retro_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color sky_top = read_color(cfg, "skyTop"), sky_bot = read_color(cfg, "skyBot");
    const Color top = read_color(cfg, "sunTop"), bot = read_color(cfg, "sunBot");
    const Point c{w / 2, 0.46 * h};
    const double P = g.pulse(3);
    const double IP = g.I * P;
    const double R = 32 * m * (1 + 0.05 * IP);
    fill_vertical_gradient(scene, w, h, sky_top, sky_bot);
    push_frame_layer(scene, w, h, Mix::Screen);
    fill(scene, radial(c, 2.2 * R, {{0.0f, top.with_alpha(alpha_of(0.3 + 0.4 * IP))}, {1.0f, bot.with_alpha(0)}}),
         render::Circle{c, 2.2 * R});
    scene.pop_layer();
    fill(scene, linear({0, c.y - R}, {0, c.y + R}, {{0.0f, top}, {0.5f, read_color(cfg, "sunMid")}, {1.0f, bot}}),
         render::Circle{c, R});

    const int32_t n = retro_count(cfg, "bars", 4);
    // k combines the pulse with a sine of f / B in [0, 1], so the bars both snap and breathe. With
    // intensity 1, k runs from 0.7 up to 1.3 plus 0.4 × the pulse.
    const double k = 0.7 + 0.4 * IP + 0.6 * g.I * (0.5 + 0.5 * std::sin(kPi * g.c.f / g.c.B));
    // Bars take a fixed blend that is 30% of the way from the sky bottom toward the sky top, so
    // they read as cut through the sun.
    const Color bar = lerp_color(sky_bot, sky_top, 0.3);
    for (int32_t i = 0; i < n; ++i) {
      // Bar i sits i/n of R below the centre, so the first bar crosses the sun's middle. Heights
      // grow from 0.3u·k to about 2.1u·k near the bottom.
      const double t = static_cast<double>(i) / n;
      const double yc = c.y + t * R;
      const double hgt = (0.3 + 1.8 * t) * m * k;
      fill(scene, bar, Rect{c.x - R, yc - hgt / 2, c.x + R, yc + hgt / 2});
    }
    draw_vignette(scene, w, h, sky_top, 0.6);
  }
};

}  // namespace

// Appends the ten Retro backgrounds in a fixed order. Each is a new instance owned through its
// unique_ptr in the caller's list.
void add_bgpack_retro(BackgroundList& out) {
  out.push_back(std::make_unique<BgRetNeonGridHorizon>());
  out.push_back(std::make_unique<BgRetVaporwaveSunset>());
  out.push_back(std::make_unique<BgRetStarburst>());
  out.push_back(std::make_unique<BgRetChevronMarch>());
  out.push_back(std::make_unique<BgRetVhsScanlines>());
  out.push_back(std::make_unique<BgRetOutrunRoad>());
  out.push_back(std::make_unique<BgRetCheckerboardFloor>());
  out.push_back(std::make_unique<BgRetArcadePixelGlow>());
  out.push_back(std::make_unique<BgRetLaserRays>());
  out.push_back(std::make_unique<BgRetSynthwaveSunBars>());
}

}  // namespace melvox::component

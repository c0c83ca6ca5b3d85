// The Nature pack: rain on glass, falling petals, caustics, fireflies, snowfall, sunbeams, autumn
// leaves, bubbles, bamboo in the wind and a cloudy sunset. Motion runs on the beat clock
// K = frame / max(frames per beat, 1); `speed` scales the clocks each member names.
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

// Ten animated nature backgrounds share one pattern: describe returns catalogue metadata, schema
// lists the editable colors and one count slider, and render paints a single frame from the frame
// context. Every render starts with fill_vertical_gradient and ends with draw_vignette. Glowing
// elements are drawn inside a Screen-mixed layer that is popped before the vignette. Each element
// takes its fixed traits from element_hash of its index and a constant key, and its motion only
// from clocks built on g.K. The helpers below clamp element counts, build petal and leaf outlines
// and their transforms, and choose among three colors. add_bgpack_nature registers all ten.
constexpr double kTau = 2.0 * std::numbers::pi;

// An element count: saturated to an unsigned integer (NaN and negatives give 0), then clamped.
uint64_t nature_count(const json& cfg, std::string_view key, uint64_t lo, uint64_t hi) {
  // Example with lo 8 and hi 200: 250 becomes 200, 3 becomes 8, and 80 stays 80. Each caller's
  // bounds are looser than its slider's range, so a count edited outside the slider is still
  // bounded.
  return std::clamp<uint64_t>(to_u64(read_number(cfg, key)), lo, hi);
}

// Fixes the category to "Nature" and forwards the rest. Note that pack_meta takes the description
// before the category, unlike this helper's argument order.
ComponentMeta nature_meta(std::string_view id, std::string_view name, std::string_view accent,
                          std::vector<std::string> tags, std::string_view description) {
  return pack_meta(id, name, description, "Nature", accent, std::move(tags));
}

// The pointed oval of a petal or leaf in its own space: tip at (0, -R), tail at (0, R), the two
// sides bulging through the control points (+-k R, -c R).
BezPath pointed_oval(double R, double k, double c) {
  BezPath p;
  p.move_to({0, -R});
  // For k = 0.9 and c = 0.2, each side peaks at t = 0.5 with x = k R / 2 = 0.45 R and y = -c R / 2
  // = -0.1 R. The petal is therefore 0.9 R wide and 2 R long, and widest slightly toward the tip.
  p.quad_to({k * R, -c * R}, {0, R});
  p.quad_to({-k * R, -c * R}, {0, -R});
  p.close();
  return p;
}

// Turned by theta, squashed along its length by V, placed at (x, y).
Affine spun(double theta, double V, double x, double y) {
  const double c = std::cos(theta), s = std::sin(theta);
  // The matrix's determinant is c·Vc + s·Vs = V, so V = 1 is a pure turn and smaller V shrinks
  // area in proportion. Callers keep V between 0.3 and 1.
  return Affine{c, s, -V * s, V * c, x, y};
}

const Color& pick3(const Color& a, const Color& b, const Color& c, double h) {
  // Example: h = 0.5 gives floor(1.5) = 1, so b; h = 0.9 gives 2, so c. The modulo sends h = 1.0
  // (floor 3) back to a, and any larger value keeps cycling.
  const uint64_t k = to_u64(std::floor(3 * h)) % 3;
  return k == 0 ? a : k == 1 ? b : c;
}

// Slanted rain streaks with glowing heads over a glass gradient, plus a few slow mist blobs.
class BgNatRainGlass final : public Background {
 public:
  // Catalogue data only; render reads none of it.
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-rain-glass", "Rain on Glass", "#5b7a99",
                       {"mood:melancholy", "mood:calm", "energy:low", "format:music", "format:podcast",
                        "topic:nature", "topic:water"},
                       "Streaking raindrops trickle down a misty windowpane; fall speed rides the tempo and drips "
                       "ripple on the beat.");
  }
  // The keys registered here are the ones render passes to read_color and nature_count. Renaming a
  // key on one side only leaves render reading a key the schema no longer offers.
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "glassTop", "Glass top", "#243447", "Colors");
    f = color_field(std::move(f), "glassBottom", "Glass bottom", "#0e1822", "Colors");
    f = color_field(std::move(f), "dropColor", "Raindrops", "#aecbe0", "Colors");
    f = color_field(std::move(f), "mistColor", "Mist", "#cfe2ef", "Colors");
    // The slider stops at 20..160, but render clamps "drops" to 8..200.
    f = slider_field(std::move(f), "drops", "Streak count", 80, 20, 160, 5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u, K = g.K;
    const Color bottom = read_color(cfg, "glassBottom");

    // Drawn first and outside any layer, so everything after paints over it.
    fill_vertical_gradient(scene, w, h, read_color(cfg, "glassTop"), bottom);
    // The mist keeps its own pace whatever the speed.
    const Color mist = read_color(cfg, "mistColor");
    // Six fixed blobs, independent of the "drops" count.
    for (int j = 0; j < 6; ++j) {
      // The |sin| term only lifts each blob downward by up to 3u from its base height. Adding j to
      // the phase staggers the six blobs.
      const double y = (0.2 + 0.6 * element_hash(j, 12)) * h + 3 * u * std::fabs(std::sin(j + kTau * 0.2 * K));
      glow_dot(scene, element_hash(j, 11) * w, y, 0.5 * u * (18 + 22 * element_hash(j, 13)), mist, 0.05 + 0.04 * g.I);
    }
    const Color drop = read_color(cfg, "dropColor");
    const uint64_t n = nature_count(cfg, "drops", 8, 200);
    // Streaks and heads blend in Screen mode inside this layer. The matching pop_layer must come
    // before the vignette so the vignette darkens normally.
    push_frame_layer(scene, w, h, Mix::Screen);
    // The fall clock, scaled by g.s. Each streak's own rate multiplies it by 0.4 + 1.2 *
    // element_hash(i, 3).
    const double F = 0.6 * g.s * K;
    // This wobble phase uses K without g.s, so the streaks' sideways sway does not change with
    // g.s.
    const double phi = kTau * 0.5 * K;
    // Head glow size in units of u, swelling with pulse(4).
    const double D = u * (1 + 0.6 * g.pulse(4));
    const double Q = 0.5 + 0.5 * g.I;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      const double a = (0.18 + 0.4 * element_hash(i, 5)) * Q;
      // The skip fires only when the product is not positive, for example when Q is zero or below
      // (g.I at -1 or less).
      if (a <= 0) continue;
      // Adding i to the phase desynchronises neighbouring streaks.
      const double W = std::sin(i + phi);
      const double L = u * (3 + 9 * element_hash(i, 2));
      const double x = element_hash(i, 1) * w;
      // The span is h + L. A wrapped value of 0 puts the streak's lower end at y = 0 with its top
      // L above the frame; a value of 1 puts its top exactly at y = h. A streak therefore enters
      // and leaves fully off-frame.
      const double y = wrap01(element_hash(i, 4) + (0.4 + 1.2 * element_hash(i, 3)) * F) * (h + L);
      // The top end is offset by 0.5 W u and the bottom by 0.3 W u, so the streak slants by 0.2 W
      // u. The 0.4 floor keeps the line visible when u is small.
      stroke(scene, std::max(0.3 * u * (element_hash(i, 6) + 0.4), 0.4), at_alpha(drop, std::min(a, 0.9)),
             render::Line{{x + 0.5 * W * u, y - L}, {x + 0.3 * W * u, y}});
      // The head sits on the streak's lower end, matching the line's second point.
      glow_dot(scene, x + 0.3 * W * u, y, (0.6 + 0.6 * element_hash(i, 7)) * D, drop, std::min(a, 0.8));
    }
    // Closes the Screen layer opened above; the scene's push and pop calls must stay paired.
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.6);
  }
};

// Tumbling three-color petals that fall, sway sideways and flutter in width.
class BgNatPetals final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-petals", "Falling Petals", "#f6a5c0",
                       {"mood:romantic", "mood:calm", "energy:low", "format:music", "format:podcast", "topic:nature",
                        "topic:love"},
                       "Cherry-blossom petals drift down and sway on the breeze, their sway timed to the tempo.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "skyTop", "Sky top", "#fde7ef", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#f7c9da", "Colors");
    f = color_field(std::move(f), "petalA", "Petal A", "#f9b4cc", "Colors");
    f = color_field(std::move(f), "petalB", "Petal B", "#ef88ad", "Colors");
    f = color_field(std::move(f), "petalC", "Petal C", "#ffffff", "Colors");
    f = slider_field(std::move(f), "petals", "Petal count", 70, 20, 160, 5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "skyBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), bottom);
    const Color pa = read_color(cfg, "petalA"), pb = read_color(cfg, "petalB"), pc = read_color(cfg, "petalC");
    const uint64_t n = nature_count(cfg, "petals", 8, 200);
    // Fall clock G is also reused for spin, so a petal's turning speed grows with its fall clock.
    const double G = 0.4 * g.s * g.K;
    // The sway (phi_s) and flutter (phi_f) phases run at different rates so the two motions never
    // lock together.
    const double phi_s = kTau * 0.5 * g.s * g.K, phi_f = kTau * 0.6 * g.s * g.K;
    const double L = 0.6 + 0.4 * g.I;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      const Color& col = pick3(pa, pb, pc, element_hash(i, 9));
      const double a = (0.4 + 0.5 * element_hash(i, 7)) * L;
      // With L at least 0.6, only a g.I below about -0.9 brings a hash-0 petal under this 0.02
      // cut.
      if (a <= 0.02) continue;
      const double R = u * (1 + 1.8 * element_hash(i, 5));
      // The span h + 8u is shifted up by 4u, so wrapped values 0 and 1 map to y = -4u and y = h +
      // 4u. Both points are 4u outside the frame.
      const double y = wrap01(element_hash(i, 3) + (0.4 + element_hash(i, 2)) * G) * (h + 8 * u) - 4 * u;
      // The sideways sway amplitude is (3 + 4 * element_hash(i, 4)) u around the hashed column.
      const double x = element_hash(i, 1) * w + std::sin(1.3 * i + phi_s) * u * (3 + 4 * element_hash(i, 4));
      // The + i term gives every petal a different starting angle at G = 0.
      const double theta = kTau * (1.5 + 2 * element_hash(i, 6)) * G + i;
      // |sin| keeps V between 0.35 and 0.9, so a petal never collapses to a line while it
      // flutters.
      const double V = 0.35 + 0.55 * std::fabs(std::sin(i + phi_f));
      // The outline is built in petal space around the origin, and spun moves it to (x, y).
      fill(scene, at_alpha(col, std::min(a, 0.95)), pointed_oval(R, 0.9, 0.2), spun(theta, V, x, y));
    }
    draw_vignette(scene, w, h, bottom, 0.4);
  }
};

// Drifting, pulsing glow cells over a water gradient, with a bright band under the surface.
class BgNatCaustics final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-caustics", "Underwater Caustics", "#2dd4bf",
                       {"mood:calm", "mood:dreamy", "energy:low", "format:music", "format:podcast", "topic:water",
                        "topic:nature"},
                       "Rippling webs of light dance over a blue-green depth, the ripples pulsing on the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "deepTop", "Water top", "#0c5466", "Colors");
    f = color_field(std::move(f), "deepBottom", "Water deep", "#031f2e", "Colors");
    f = color_field(std::move(f), "caustic", "Caustic light", "#9bf6e6", "Colors");
    f = color_field(std::move(f), "glow", "Surface glow", "#bdf3ff", "Colors");
    f = slider_field(std::move(f), "cells", "Caustic density", 26, 10, 50, 2, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "deepBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "deepTop"), bottom);
    const Color glow = read_color(cfg, "glow");
    // The band fades linearly from the top edge to transparent at mid-height and covers only the
    // top half. Its peak alpha is 0.28 scaled by 0.6 + 0.4 * g.I.
    fill(scene,
         linear({0, 0}, {0, 0.5 * h},
                {{0.0f, at_alpha(glow, (0.6 + 0.4 * g.I) * 0.28)}, {1.0f, glow.with_alpha(0)}}),
         render::Rect{0, 0, w, 0.5 * h});
    const Color caustic = read_color(cfg, "caustic");
    const uint64_t n = nature_count(cfg, "cells", 8, 60);
    // At full pulse with g.I = 1 the cells grow by 1.35×. With g.I = -1 the pulse has no effect.
    const double boost = 1 + 0.35 * g.pulse(3) * (0.5 + 0.5 * g.I);
    push_frame_layer(scene, w, h, Mix::Screen);
    // The shared drift clock; each cell's brightness and wander run at their own multiples of it.
    const double O = 0.5 * g.s * g.K;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Brightness phase t swings from 0 to 1. The rate factor 1 + element_hash(i, 3) and the
      // offset i keep neighbouring cells out of step.
      const double t = 0.5 + 0.5 * std::sin((1 + element_hash(i, 3)) * O + i);
      // Example: at t = 1 with g.I = 1, a = 0.45. At t = 0 with g.I = 0, a = 0.05.
      const double a = (0.1 + 0.35 * t) * (0.5 + 0.5 * g.I);
      if (a <= 0.02) continue;
      // Wander is ±0.06 of the width around the hashed spot. Wrapping lets a cell near one edge
      // reappear at the other.
      const double x = w * wrap01(element_hash(i, 1) + 0.06 * std::sin(i + 0.3 * O));
      const double y = h * wrap01(element_hash(i, 2) + 0.05 * std::cos(1.7 * i + 0.25 * O));
      // Cell size follows the same t as brightness, so bright cells are also large.
      const double r = (0.5 + 0.7 * t) * u * (3 + 7 * element_hash(i, 4)) * boost;
      glow_dot(scene, x, y, r, caustic, std::min(a, 0.7));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.8);
  }
};

// Blinking fireflies on Lissajous-style paths, each with a halo and a solid core, drawn in a
// Screen layer.
class BgNatFireflies final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-fireflies", "Fireflies Meadow", "#d9f99d",
                       {"mood:dreamy", "mood:nostalgic", "energy:low", "format:music", "format:podcast",
                        "topic:nature"},
                       "Glowing fireflies drift and blink across a dusk gradient, their flicker synced to the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "duskTop", "Dusk top", "#1b2a4a", "Colors");
    f = color_field(std::move(f), "duskBottom", "Meadow", "#0a1a12", "Colors");
    f = color_field(std::move(f), "fly", "Firefly", "#eaff9a", "Colors");
    f = color_field(std::move(f), "fly2", "Firefly warm", "#ffd96b", "Colors");
    f = slider_field(std::move(f), "flies", "Firefly count", 60, 15, 140, 5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "duskBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "duskTop"), bottom);
    const Color fly = read_color(cfg, "fly"), fly2 = read_color(cfg, "fly2");
    const uint64_t n = nature_count(cfg, "flies", 8, 160);
    // One clock T drives blinking and both position axes, each at its own per-fly rate.
    const double T = g.s * g.K;
    push_frame_layer(scene, w, h, Mix::Screen);
    // A beat term shared by all flies, added on top of each fly's own blink.
    const double beat = 0.5 * g.pulse(5);
    const double J = 0.5 + 0.5 * g.I;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // The blink term is 0.6 at most, and the beat adds up to 0.5 × pulse(5). J scales both, so J
      // = 0 (g.I = -1) hides every fly.
      const double b =
          (0.6 * (0.5 + 0.5 * std::sin(kTau * element_hash(i, 4) + (1 + 1.5 * element_hash(i, 3)) * T)) + beat) * J;
      // A fly at its blink trough between beats drops under 0.04 and is skipped entirely, not just
      // drawn dim.
      if (b <= 0.04) continue;
      // Splits the flies between the two colors by the hash's first half.
      const Color& col = std::floor(2 * element_hash(i, 8)) == 0 ? fly : fly2;
      // Since sin and cos stay in [-1, 1], x stays within 0.05 w to 0.95 w and y within 0.15 h to
      // 0.95 h. Flies thus never leave the frame.
      const double x = w * (0.5 + 0.45 * std::sin(2.1 * i + (0.3 + 0.4 * element_hash(i, 1)) * T));
      const double y = h * (0.55 + 0.4 * std::cos(1.3 * i + (0.25 + 0.3 * element_hash(i, 2)) * T));
      // Brighter flies are drawn larger; size grows by 0.8 W per unit of b.
      const double W = (0.7 + 0.8 * b) * u * (0.8 + 1.2 * element_hash(i, 5));
      // The halo is 2.4 W in radius and its alpha is capped at 0.7. The core below uses the raw b
      // as alpha and is floored at radius 0.4.
      glow_dot(scene, x, y, 2.4 * W, col, std::min(0.5 * b, 0.7));
      fill(scene, at_alpha(col, b), Circle{{x, y}, std::max(0.45 * W, 0.4)});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.85);
  }
};

// Snowflakes falling with depth-linked size, speed and sway, plus a soft halo each.
class BgNatSnowfall final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-snowfall", "Snowfall", "#dbeafe",
                       {"mood:calm", "mood:melancholy", "energy:low", "format:music", "format:podcast",
                        "topic:nature"},
                       "Snowflakes drift down through a cold winter haze, density and sway tied to the tempo.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "skyTop", "Sky top", "#243b55", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#0c1622", "Colors");
    f = color_field(std::move(f), "snow", "Snow", "#f2f8ff", "Colors");
    f = slider_field(std::move(f), "flakes", "Flake count", 110, 30, 200, 10, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "skyBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), bottom);
    const Color snow = read_color(cfg, "snow");
    const uint64_t n = nature_count(cfg, "flakes", 8, 200);
    const double G = 0.35 * g.s * g.K;
    const double phi = kTau * 0.4 * g.s * g.K;
    const double J = 0.5 + 0.5 * g.I;
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // One depth value makes near flakes bigger, brighter, faster and wider-swaying together.
      const double d = element_hash(i, 9);
      // Example: with g.I = 0 (J = 0.5), a far flake (d = 0) gets a = 0.2 and a near one (d = 1)
      // gets 0.45.
      const double a = (0.4 + 0.5 * d) * J;
      if (a <= 0.03) continue;
      // As with the petals, the span h + 4u shifted by 2u puts the wrap points 2u beyond the top
      // and bottom edges.
      const double y = wrap01(element_hash(i, 3) + (0.3 + 0.9 * d) * G) * (h + 4 * u) - 2 * u;
      // Sway amplitude runs from 1.5u for far flakes to 5.5u for near ones.
      const double x = element_hash(i, 1) * w + (1.5 + 4 * d) * u * std::sin(1.7 * i + phi);
      // Radius runs from 0.24u at d = 0 to 1.32u at d = 1. The fill below floors it at 0.4.
      const double S = 0.6 * u * (0.4 + 1.8 * d);
      // The halo is twice the core radius with a much lower alpha (0.4 a, capped at 0.5), so the
      // core reads as the flake.
      glow_dot(scene, x, y, 2 * S, snow, std::min(0.4 * a, 0.5));
      fill(scene, at_alpha(snow, std::min(a, 0.95)), Circle{{x, y}, std::max(S, 0.4)});
    }
    draw_vignette(scene, w, h, bottom, 0.7);
  }
};

// A fan of light wedges from a source above the frame, sweeping and pulsing, plus a source glow.
class BgNatSunbeams final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-sunbeams", "Sunbeams", "#fde68a",
                       {"mood:uplifting", "mood:warm", "energy:low", "format:music", "format:podcast",
                        "topic:nature"},
                       "God-rays sweep slowly through a soft fog, their brightness pulsing on the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "fogTop", "Fog top", "#3a5a40", "Colors");
    f = color_field(std::move(f), "fogBottom", "Fog floor", "#101c14", "Colors");
    f = color_field(std::move(f), "ray", "Ray light", "#fff4cc", "Colors");
    f = slider_field(std::move(f), "rays", "Ray count", 14, 5, 28, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "fogBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "fogTop"), bottom);
    const Color ray = read_color(cfg, "ray");
    const uint64_t n = nature_count(cfg, "rays", 4, 40);
    // The whole fan swings ±0.25 rad together.
    const double sweep = 0.25 * std::sin(kTau * 0.25 * g.s * g.K);
    // Brightness scales every ray. With g.I = -1 it is 0, and every ray falls under the 0.01 cut.
    const double bright = (0.5 + 0.5 * g.I) * (0.55 + 0.45 * g.pulse(3));
    const double phi = kTau * 0.3 * g.s * g.K;
    // Every frame corner is at most 0.78 w + 1.25 h from the source, which is less than L. Each
    // wedge therefore reaches past the whole frame.
    const double L = 1.4 * (w + h);
    // The source lies a quarter of the height above the top edge.
    const Point S{0.22 * w, -0.25 * h};
    push_frame_layer(scene, w, h, Mix::Screen);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      // Ray angles spread over 1.1 rad starting at 0.35 rad. With the ±0.25 sweep they stay
      // between 0.1 and 1.7 rad, so every ray points down into the frame. The count is clamped to
      // at least 4, so the division never sees zero. Example: n = 14, i = 7 gives 0.9 rad plus
      // sweep.
      const double a = 1.1 * i / static_cast<double>(n) + 0.35 + sweep;
      // delta is the wedge's half-angle in radians. With element_hash(i, 2) = 0 it is 0.014, so
      // each ray spans 0.028 rad.
      const double delta = 0.004 + 0.02 * (0.5 + 1.2 * element_hash(i, 2));
      const double o = (0.05 + 0.1 * element_hash(i, 3) + 0.06 * std::fabs(std::sin(phi + i))) * bright;
      if (o <= 0.01) continue;
      // The radial gradient shares the wedge's apex and length. Each ray is brightest at the
      // source, fades to 40% by 0.6 L and to nothing at L.
      fill(scene,
           radial(S, L,
                  {{0.0f, at_alpha(ray, std::min(o, 0.6))},
                   {0.6f, at_alpha(ray, std::min(0.4 * o, 0.4))},
                   {1.0f, ray.with_alpha(0)}}),
           closed_path({S,
                        {S.x + L * std::cos(a - delta), S.y + L * std::sin(a - delta)},
                        {S.x + L * std::cos(a + delta), S.y + L * std::sin(a + delta)}}));
    }
    scene.pop_layer();
    // Drawn after the pop, so this glow blends normally over the rays rather than in Screen mode.
    glow_dot(scene, 0.22 * w, -0.07 * h, 28 * u, ray, 0.18 * bright);
    draw_vignette(scene, w, h, bottom, 0.6);
  }
};

// Spinning, flattening leaves with a centre vein, falling over a warm sky without a Screen layer.
class BgNatAutumnLeaves final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-autumn-leaves", "Autumn Leaves", "#e07b39",
                       {"mood:nostalgic", "mood:warm", "energy:mid", "format:music", "format:podcast",
                        "topic:nature"},
                       "Warm leaves tumble and spin as they fall across a golden-hour sky, spin rate tied to the "
                       "tempo.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "skyTop", "Sky top", "#f3c97b", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#a8521f", "Colors");
    f = color_field(std::move(f), "leafA", "Leaf A", "#e0632a", "Colors");
    f = color_field(std::move(f), "leafB", "Leaf B", "#c9421d", "Colors");
    f = color_field(std::move(f), "leafC", "Leaf C", "#f0a93c", "Colors");
    f = slider_field(std::move(f), "leaves", "Leaf count", 55, 15, 130, 5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "skyBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), bottom);
    const Color la = read_color(cfg, "leafA"), lb = read_color(cfg, "leafB"), lc = read_color(cfg, "leafC");
    const uint64_t n = nature_count(cfg, "leaves", 8, 160);
    const double G = 0.45 * g.s * g.K;
    const double phi = kTau * 0.5 * g.s * g.K;
    const double J = 0.6 + 0.4 * g.I;
    // The vein width is computed once for all leaves and floored at 0.4.
    const double Wv = std::max(0.25 * u, 0.4);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      const Color& col = pick3(la, lb, lc, element_hash(i, 9));
      const double a = (0.55 + 0.4 * element_hash(i, 7)) * J;
      if (a <= 0.03) continue;
      const double W = u * (1.4 + 2 * element_hash(i, 5));
      const double y = wrap01(element_hash(i, 3) + (0.4 + element_hash(i, 2)) * G) * (h + 8 * u) - 4 * u;
      const double x = element_hash(i, 1) * w + std::sin(phi + i) * u * (3 + 5 * element_hash(i, 4));
      // Spin uses the fall clock G at 2 to 5 turns per unit. The 1.7 i term staggers the starting
      // angles.
      const double theta = 1.7 * i + kTau * (2 + 3 * element_hash(i, 6)) * G;
      // V stays between 0.3 and 1, flattening each leaf as it tumbles. The + 0.5 keeps the phase
      // apart from the sway's.
      const double V = 0.3 + 0.7 * std::fabs(std::sin(i + 0.5 + phi));
      // One transform shared by the leaf body and its vein keeps the two aligned.
      const Affine T = spun(theta, V, x, y);
      fill(scene, at_alpha(col, std::min(a, 0.95)), pointed_oval(W, 1, 0.1), T);
      // The vein runs from (0, -W) to (0, W), the same tip and tail as pointed_oval(W, …), so it
      // spans the whole leaf.
      stroke(scene, Wv, at_alpha(col, std::min(0.5 * a, 0.6)), render::Line{{0, -W}, {0, W}}, T);
    }
    draw_vignette(scene, w, h, bottom, 0.5);
  }
};

// Rising bubbles drawn as a faint glow, a rim ring and a small highlight, in a Screen layer.
class BgNatBubbles final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-bubbles", "Bubbling Water", "#38bdf8",
                       {"mood:calm", "mood:playful", "energy:low", "format:music", "format:podcast", "topic:water",
                        "topic:nature"},
                       "Bubbles rise through deep water, surging faster on every beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "waterTop", "Water top", "#0e7490", "Colors");
    f = color_field(std::move(f), "waterBottom", "Water deep", "#021620", "Colors");
    f = color_field(std::move(f), "bubble", "Bubble", "#cdf4ff", "Colors");
    f = slider_field(std::move(f), "bubbles", "Bubble count", 70, 20, 160, 5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "waterBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "waterTop"), bottom);
    const Color bubble = read_color(cfg, "bubble");
    const uint64_t n = nature_count(cfg, "bubbles", 8, 200);
    const double J = 0.5 + 0.5 * g.I;
    // The pulse scales the whole elapsed clock, so every bubble jumps along its path at each beat.
    const double R = 0.5 * g.s * g.K * (1 + 0.8 * J * g.pulse(3));
    const double phi = kTau * 0.7 * g.s * g.K;
    // Rim width is fixed per frame and floored at 0.4.
    const double Wr = std::max(0.3 * u, 0.4);
    push_frame_layer(scene, w, h, Mix::Screen);
    for (uint64_t k = 0; k < n; ++k) {
      const double i = static_cast<double>(k);
      const double o = (0.2 + 0.35 * element_hash(i, 6)) * J;
      if (o <= 0.03) continue;
      const double S = u * (0.6 + 2.4 * element_hash(i, 5));
      // Subtracting from h + 3u turns the fall pattern into a rise. A wrapped value of 0 sits 3u
      // below the bottom and 1 sits 3u above the top.
      const double y = h + 3 * u - wrap01(element_hash(i, 3) + (0.4 + 1.1 * element_hash(i, 2)) * R) * (h + 6 * u);
      // The side-to-side wiggle runs at 0.7 cycles per unit of K times g.s. The 2 i term gives
      // each bubble its own phase.
      const double x = element_hash(i, 1) * w + (1 + 2 * element_hash(i, 4)) * u * std::sin(2 * i + phi);
      glow_dot(scene, x, y, 1.6 * S, bubble, std::min(0.35 * o, 0.4));
      // The rim is a stroked circle, so the bubble's centre stays see-through.
      stroke(scene, Wr, at_alpha(bubble, std::min(o, 0.7)), Circle{{x, y}, std::max(S, 0.5)});
      // The highlight is offset up and left by 0.3 S, with radius 0.22 S and a floor of 0.4.
      fill(scene, at_alpha(bubble, std::min(1.2 * o, 0.85)),
           Circle{{x - 0.3 * S, y - 0.3 * S}, std::max(0.22 * S, 0.4)});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.8);
  }
};

// Bamboo canes with three leaves each over a row of grass blades, all bent by a shared gust.
class BgNatBambooWind final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-bamboo-wind", "Bamboo Wind", "#3f6212",
                       {"mood:calm", "mood:focused", "energy:low", "format:music", "format:podcast", "topic:nature"},
                       "Silhouette bamboo stalks and grass sway in wind gusts that pulse with the beat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "skyTop", "Sky top", "#cfe8c9", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky haze", "#8fbf7e", "Colors");
    f = color_field(std::move(f), "stalk", "Bamboo", "#1f3318", "Colors");
    f = color_field(std::move(f), "grass", "Grass", "#33501f", "Colors");
    f = slider_field(std::move(f), "stalks", "Stalk count", 16, 6, 30, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bottom = read_color(cfg, "skyBottom");

    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), bottom);
    const Color stalk = read_color(cfg, "stalk"), grass = read_color(cfg, "grass");
    // A slow swell plus a push at every pulse, in pixels; the only place intensity acts.
    const double gust = u * (0.5 + 0.5 * g.I) * (0.4 * (0.5 + 0.5 * std::sin(kTau * 0.3 * g.s * g.K)) + 0.6 * g.pulse(2.5));
    const double blade_phase = kTau * 0.5 * g.s * g.K;
    // The blade count is fixed at 70 and does not depend on the "stalks" setting.
    for (int b = 0; b < 70; ++b) {
      const double i = b;
      // Blades are spaced w / 70 apart, and each is nudged right by up to 2u times its hash.
      const double G = w * i / 70 + 2 * u * element_hash(i, 1);
      const double H = u * (10 + 14 * element_hash(i, 2));
      // Tip offset E combines a per-blade idle sway of ±1.5u with 3 to 6 times the shared gust.
      const double E = 1.5 * u * std::sin(i + blade_phase) + (3 + 3 * element_hash(i, 3)) * gust;
      BezPath blade;
      // Each blade is a thin spike with a 0.8u-wide base on the bottom edge and its tip at (G + E,
      // h - H). The two control points differ slightly in height, so the blade has some width near
      // the top.
      blade.move_to({G - 0.4 * u, h});
      blade.quad_to({G + 0.5 * E, h - 0.6 * H}, {G + E, h - H});
      blade.quad_to({G + 0.5 * E, h - 0.5 * H}, {G + 0.4 * u, h});
      blade.close();
      // The clamp caps grass alpha at 0.6 whatever the hash returns.
      fill(scene, at_alpha(grass, std::clamp(0.25 + 0.2 * element_hash(i, 4), 0.0, 0.6)), std::move(blade));
    }
    const uint64_t n = nature_count(cfg, "stalks", 4, 40);
    const double phi_s = kTau * 0.4 * g.s * g.K, phi_l = kTau * 0.6 * g.s * g.K;
    const Color leaf = stalk.with_alpha(230.0f / 255.0f);
    static constexpr double kAnchor[3] = {1, 0.85, 0.7};
    for (uint64_t k = 0; k < n; ++k) {
      const double j = static_cast<double>(k);
      // Canes are centred in n equal slots, each shifted by 4u × (element_hash(j, 5) - 0.5).
      const double M = w * (j + 0.5) / static_cast<double>(n) + 4 * u * (element_hash(j, 5) - 0.5);
      // The cane top T sits between 0.05 h and 0.25 h for hash values from 0 to 1.
      const double T = h * (0.05 + 0.2 * element_hash(j, 8));
      // The cane lean O is a ±2.5u idle sway plus 5 to 10 times the gust, so gusts bend canes more
      // than grass.
      const double O = 2.5 * u * std::sin(1.3 * j + phi_s) + (5 + 5 * element_hash(j, 7)) * gust;
      BezPath cane;
      cane.move_to({M, h});
      // The control point is the exact midpoint of the two ends, so the cane is a straight segment
      // leaning by O.
      cane.quad_to({M + 0.5 * O, (T + h) / 2}, {M + O, T});
      stroke(scene, std::max(u * (1.6 + 1.6 * element_hash(j, 6)), 1.0), stalk, std::move(cane));
      for (int m = 0; m < 3; ++m) {
        // Leaf anchors step down 5u at a time from the top and sit at 1, 0.85 and 0.7 of the lean.
        const Point A{M + kAnchor[m] * O, T + 5 * u * m};
        // Leaves droop sideways by 0.3 of the cane's lean plus a ±u flutter of their own.
        const double D = 0.3 * O + u * std::sin(phi_l + j + m);
        // Hashing j + m means stalk j's leaf m and stalk j+1's leaf m-1 share a length.
        const double Lm = u * (4 + 3 * element_hash(j + m, 9));
        // Leaves 0 and 2 hang to one side, leaf 1 to the other; neighbouring stalks alternate.
        const bool even = k % 2 == 0;
        // Trace for an even stalk: m = 0 gives false != true, so +1; m = 1 gives true != true, so
        // -1; m = 2 gives +1. Odd stalks flip all three.
        const double sigma = (m == 1) != even ? 1 : -1;
        BezPath p;
        p.move_to(A);
        p.quad_to({A.x + 0.5 * sigma * Lm + D, A.y - 0.3 * Lm}, {A.x + sigma * Lm + D, A.y - 0.5 * Lm});
        p.quad_to({A.x + 0.5 * sigma * Lm + D, A.y + 0.6 * u}, A);
        p.close();
        fill(scene, leaf, std::move(p));
      }
    }
    draw_vignette(scene, w, h, bottom, 0.45);
  }
};

// A three-band sunset sky with a breathing sun glow and stacked drifting cloud layers.
class BgNatCloudSunset final : public Background {
 public:
  ComponentMeta describe() const override {
    return nature_meta("bg-nat-cloud-sunset", "Cloud Drift Sunset", "#fb7185",
                       {"mood:warm", "mood:romantic", "energy:low", "format:music", "format:podcast", "topic:nature"},
                       "Layered clouds drift across a gradient sunset while the warm glow breathes with the tempo.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "skyTop", "Sky top", "#27395e", "Colors");
    f = color_field(std::move(f), "skyMid", "Sky mid", "#e0658a", "Colors");
    f = color_field(std::move(f), "skyBottom", "Horizon", "#ffb347", "Colors");
    f = color_field(std::move(f), "cloud", "Cloud", "#3a2440", "Colors");
    f = color_field(std::move(f), "sun", "Sun glow", "#ffd27a", "Colors");
    f = slider_field(std::move(f), "layers", "Cloud layers", 4, 2, 6, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color top = read_color(cfg, "skyTop"), bottom = read_color(cfg, "skyBottom");

    fill_vertical_gradient(scene, w, h, top, bottom);
    // Overlays the mid color, transparent at the top and bottom edges and at 217/255 alpha at
    // mid-height. This gives the sky a third band without a three-stop base fill.
    fill_frame(scene, w, h,
               linear({0, 0}, {0, h},
                      {{0.0f, top.with_alpha(0)},
                       {0.5f, read_color(cfg, "skyMid").with_alpha(217.0f / 255.0f)},
                       {1.0f, bottom.with_alpha(0)}}));
    const Color sun = read_color(cfg, "sun");
    // breath ranges from 1 to 1.25. The swing vanishes when g.I = -1.
    const double breath = 1 + 0.25 * (0.5 + 0.5 * std::sin(kTau * 0.5 * g.s * g.K)) * (0.5 + 0.5 * g.I);
    push_frame_layer(scene, w, h, Mix::Screen);
    // The outer glow's alpha follows g.I. The inner glow below keeps a fixed 0.6, so the sun's
    // core never fades.
    glow_dot(scene, 0.5 * w, 0.72 * h, 38 * u * breath, sun, (0.6 + 0.4 * g.I) * 0.4);
    glow_dot(scene, 0.5 * w, 0.72 * h, 14 * u * breath, sun, 0.6);
    scene.pop_layer();
    const Color cloud = read_color(cfg, "cloud");
    // The slider offers 2..6 layers, but config values are clamped to 2..8.
    const uint64_t n = nature_count(cfg, "layers", 2, 8);
    // n is at least 2, so D is at least 1 and Z reaches exactly 1 on the last layer.
    const double D = static_cast<double>(std::max<uint64_t>(n - 1, 1));
    // From the highest and faintest layer down to the lowest and densest.
    for (uint64_t L = 0; L < n; ++L) {
      const double Z = static_cast<double>(L) / D;
      // Example with n = 4: alpha climbs from 0.495 (Z = 0) to 0.81 (Z = 1), so the 0.95 cap is
      // never reached.
      const Color puff = at_alpha(cloud, std::min(0.9 * (0.55 + 0.35 * Z), 0.95));
      const double size = 0.6 + 0.8 * Z;
      const double dL = (0.04 + 0.05 * Z) * g.s * g.K;
      // Lower layers hold more puffs: layer 0 has 5, and layer 7 (the most allowed) has 12.
      const uint64_t puffs = L + 5;
      for (uint64_t p = 0; p < puffs; ++p) {
        // p stays below 31, so each puff gets its own hash index across layers.
        const double m = static_cast<double>(31 * L + p);
        // Puffs start evenly spaced across the layer and drift together by dL. The span 1.4 w
        // shifted left by 0.2 w puts the wrap points 0.2 w outside each side.
        const double x =
            wrap01(static_cast<double>(p) / static_cast<double>(puffs) + dL + 0.2 * element_hash(m, 1)) * 1.4 * w -
            0.2 * w;
        // Layer heights run from 0.3 h for Z = 0 to 0.8 h for Z = 1, each puff jittered by ±3u.
        const double y = (0.3 + 0.5 * Z) * h + 6 * u * (element_hash(m, 2) - 0.5);
        const double r = u * (10 + 14 * element_hash(m, 3)) * size;
        // This diagonal transform scales the circle vertically by 0.42 and moves it to (x, y),
        // giving a flat ellipse.
        fill(scene, puff, Circle{{0, 0}, r}, Affine{1, 0, 0, 0.42, x, y});
      }
    }
    // Unlike the other nine, this vignette uses the top sky color.
    draw_vignette(scene, w, h, top, 0.55);
  }
};

}  // namespace

// Appends one instance of each background, in this fixed order, after whatever out already holds.
// The list takes ownership of each through its unique_ptr.
void add_bgpack_nature(BackgroundList& out) {
  out.push_back(std::make_unique<BgNatRainGlass>());
  out.push_back(std::make_unique<BgNatPetals>());
  out.push_back(std::make_unique<BgNatCaustics>());
  out.push_back(std::make_unique<BgNatFireflies>());
  out.push_back(std::make_unique<BgNatSnowfall>());
  out.push_back(std::make_unique<BgNatSunbeams>());
  out.push_back(std::make_unique<BgNatAutumnLeaves>());
  out.push_back(std::make_unique<BgNatBubbles>());
  out.push_back(std::make_unique<BgNatBambooWind>());
  out.push_back(std::make_unique<BgNatCloudSunset>());
}

}  // namespace melvox::component

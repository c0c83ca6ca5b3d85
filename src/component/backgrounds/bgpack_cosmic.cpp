// The Cosmic pack: a wormhole, a pulsar, a ringed planet, comets, a twin-arm galaxy, constellations,
// a meteor shower, orbiting moons, a supernova and a star nursery. Every motion runs on the beat
// clock K = frame / max(frames per beat, 1).
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/packs.hpp"

namespace melvox::component {

namespace {

using namespace bgpack;
using render::Affine;
using render::Circle;
using render::Mix;

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The pack's clock: sizes, K, speed and intensity as read.
struct CosmicClock {
  // c holds the canvas width w, height h, unit u, frame f and frames per beat B. The renders
  // multiply stroke widths and radii by u.
  Canvas c;
  double K, s, I;
  Point centre() const { return {c.w / 2, c.h / 2}; }
  // D is the longer side, so rings and washes sized by it reach the far edge at any aspect. For
  // example, 1920x1080 gives 1920.
  double D() const { return std::max(c.w, c.h); }
  // The pulse over the period P: (1 - fmod(f, P) / P) ^ n.
  double pulse(double P, double n) const { return beat_pulse(c.f, P, n); }
};

// K divides the frame by c.B as the canvas supplies it. For example, frame 90 at 30 frames per
// beat gives K = 3.
CosmicClock cosmic_clock(const FrameContext& ctx) {
  const Canvas c = canvas(ctx);
  return CosmicClock{c, c.f / c.B, read_number(ctx.config, "speed"), read_number(ctx.config, "intensity")};
}

// Maps a byte 0..255 to alpha. 230 gives about 0.9, 128 about 0.5, 89 about 0.35 and 38 about
// 0.15.
Color at8(Color c, int byte) { return c.with_alpha(static_cast<float>(byte) * (1.0f / 255.0f)); }

// Unit vector at angle a in radians.
Point dir(double a) { return {std::cos(a), std::sin(a)}; }
// Moves p by k lengths of d; a negative k steps backwards along d.
Point add(Point p, Point d, double k) { return {p.x + d.x * k, p.y + d.y * k}; }

// std::fmod keeps the sign of x, so a negative remainder is lifted by one period into [0, period).
// For example, wrap(-1, 26) gives 25 and wrap(27, 26) gives 1.
double wrap(double x, double period) {
  double m = std::fmod(x, period);
  if (m < 0) m += period;
  return m;
}

// Reorders the arguments for pack_meta and fixes the pack name, so every background below files
// under the same pack.
ComponentMeta cosmic_meta(std::string_view id, std::string_view name, std::string_view accent,
                          std::vector<std::string> tags, std::string_view description) {
  return pack_meta(id, name, description, "Cosmic", accent, std::move(tags));
}

// A plane squashed on its y axis by `squash`, turned so that its right end rises by the angle
// (cosine and sine given) and moved to `origin`.
Affine tilted_plane(double cos_a, double sin_a, double squash, Point origin) {
  // A circle drawn about (0, 0) through this map comes out as an ellipse centred on origin. A
  // squash of 1 keeps it round; smaller values flatten it further.
  return Affine{cos_a, -sin_a, squash * sin_a, squash * cos_a, origin.x, origin.y};
}

// Background stars in white with fixed hash slots (k0 .. k0+3): no twinkle.
void still_stars(render::Scene& scene, const Canvas& c, int count, int k0, double r0, double rk, double a0,
                 double ak) {
  // Each star takes four hashes of its index: x, y, radius and alpha. The callers pass k0 values
  // of 11, 21 and 31, so the four-slot ranges never overlap and each scene gets its own layout.
  // The radius floor of 0.4 keeps very small units from producing invisible dots. For example, r0
  // 0.2, rk 0.4 and u 2 give radii from 0.4 to 1.2.
  for (int i = 0; i < count; ++i) {
    const double h1 = element_hash(i, k0), h2 = element_hash(i, k0 + 1);
    const double h3 = element_hash(i, k0 + 2), h4 = element_hash(i, k0 + 3);
    const double r = std::max((r0 + rk * h3) * c.u, 0.4);
    fill(scene, at_alpha(kWhite, std::clamp(a0 + ak * h4, 0.0, 1.0)), Circle{{c.w * h1, c.h * h2}, r});
  }
}

class BgCosWormhole final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-wormhole", "Wormhole Tunnel", "#22d3ee",
                       {"mood:mysterious", "mood:epic", "energy:mid", "format:music", "topic:space"},
                       "Concentric rings receding into an infinite tunnel that lurches forward on every beat. "
                       "Hypnotic cosmic travel.");
  }
  // render reads each field back by the same key string, so renaming a key here needs the matching
  // read_color or read_number call changed too.
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "ringA", "Ring inner", "#22d3ee", "Colors");
    f = color_field(std::move(f), "ringB", "Ring outer", "#7c3aed", "Colors");
    f = color_field(std::move(f), "coreColor", "Throat glow", "#f0abfc", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#01010a", "Colors");
    f = slider_field(std::move(f), "twist", "Twist", 0.4, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "beatsPerRing", "Beats / ring", 2.0, 0.5, 8, 0.5, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), ring_a = read_color(cfg, "ringA"), ring_b = read_color(cfg, "ringB");
    const Color core = read_color(cfg, "coreColor");
    const double twist = read_number(cfg, "twist");
    // The floor matches the slider minimum and keeps the divisions below away from zero.
    const double bpr = std::max(read_number(cfg, "beatsPerRing"), 0.5);
    // G counts ring slots passed: one slot every bpr beats at speed s. For example, K 4, s 1 and
    // bpr 2 give G 2.
    const double G = g.K * g.s / bpr;
    // The pulse period is B / (s / bpr) frames, the time one ring takes to move one slot, so the
    // flash lands as each ring advances. With B 30, s 1 and bpr 2 that is 60 frames. The 0.01
    // floor stops speed 0 from dividing by zero.
    const double E = g.pulse(g.c.B / std::max(g.s / bpr, 0.01), 3);

    fill_frame(scene, w, h, bg);
    // Screen blending makes overlapping rings add light rather than cover each other.
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 26; ++i) {
      // t is ring i's depth in [0, 1). As G grows, t rises and the ring moves outwards, then wraps
      // back to the throat. For example, i 25 with G 2 gives wrap(27, 26) / 26, which is 1/26.
      const double t = wrap(i + G, 26) / 26;
      // The exponent 1.8 packs small-t rings close to the centre and spreads the outer ones. At t
      // near 1 the radius approaches 0.85·D.
      const double r = 0.85 * g.D() * std::pow(t, 1.8);
      // Rings under one pixel are skipped.
      if (r < 1) continue;
      // The alpha ramps in over t < 0.12 and falls as 1 - t^4 towards the rim, scaled between 0.35
      // and 0.9 by intensity.
      const double a = std::clamp((1 - std::pow(t, 4)) * std::clamp(t / 0.12, 0.0, 1.0) * (0.55 * g.I + 0.35), 0.0, 1.0);
      if (a <= 0.01) continue;
      // Inner rings (small t) turn further by twist·(1 - t)·τ, and the whole tunnel also spins by
      // 0.3 radians per slot.
      const double q = twist * (1 - t) * kTau + 0.3 * G;
      const double cq = std::cos(q), sq = std::sin(q);
      // Rotates each ring by q and flattens it to 0.92 of its height about the canvas centre, so
      // the drifting ellipses wobble as q changes.
      const Affine T{cq, sq, -0.92 * sq, 0.92 * cq, w / 2, h / 2};
      // The width runs from 6 units at the throat down to 1 at the rim, swelling by up to 40 % on
      // the beat.
      stroke(scene, ((1 - t) * 5 + 1) * u * (1 + 0.4 * E), at_alpha(lerp_color(ring_a, ring_b, std::clamp(t, 0.0, 1.0)), a),
             Circle{{0, 0}, r}, T);
    }
    scene.pop_layer();
    // The throat glow grows from 8 units at rest to 14 at full intensity on the beat.
    const double Rg = u * (8 + 6 * g.I * E);
    glow_dot(scene, w / 2, h / 2, Rg, core, 0.9);
    // A white centre at 0.45 of the glow radius sits on top of the coloured glow.
    fill_radial_glow(scene, w / 2, h / 2, 0.45 * Rg, {{0.0f, at8(kWhite, 230)}, {1.0f, core.with_alpha(0)}});
    draw_vignette(scene, w, h, bg, 0.9);
  }
};

class BgCosPulsar final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-pulsar", "Pulsar", "#a5f3fc",
                       {"mood:epic", "mood:aggressive", "energy:high", "format:music", "topic:space"},
                       "A blazing neutron star firing expanding shock rings of light on every beat. Tight, "
                       "percussive cosmic energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "starColor", "Star core", "#ffffff", "Colors");
    f = color_field(std::move(f), "ringColor", "Shock ring", "#a5f3fc", "Colors");
    f = color_field(std::move(f), "beamColor", "Beams", "#60a5fa", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#020310", "Colors");
    f = slider_field(std::move(f), "ringLife", "Beats / ring", 2.0, 1, 6, 0.5, "Motion");
    f = slider_field(std::move(f), "beams", "Beam length", 0.5, 0, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Point c = g.centre();
    const Color bg = read_color(cfg, "bgColor"), ring = read_color(cfg, "ringColor");
    const Color beam = read_color(cfg, "beamColor"), star = read_color(cfg, "starColor");
    // The floor matches the slider minimum and keeps the wrap period non-zero.
    const double L = std::max(read_number(cfg, "ringLife"), 1.0);
    const double Ks = g.K * g.s;
    // One flash per beat at speed 1. The period B / s frames shortens as speed rises.
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 4);

    fill_frame(scene, w, h, bg);
    // A faint ring-coloured wash at about 6 % alpha fades into the background by 0.7·D.
    fill_frame(scene, w, h, radial(c, 0.7 * g.D(), {{0.0f, at8(ring, 15)}, {1.0f, bg}}));
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 5; ++i) {
      // The five rings are staggered by L/5 beats, so one is always being born. For example, L 2
      // gives offsets of 0, 0.4, 0.8, 1.2 and 1.6 beats. Each ring takes L beats to grow from the
      // centre to 0.65·D.
      const double t = wrap(i * (L / 5) + Ks, L) / L;
      const double r = 0.65 * g.D() * t;
      if (r < 1) continue;
      // Alpha decays as (1 - t)^1.5, so rings fade as they spread.
      const double a = std::clamp(std::pow(1 - t, 1.5) * (0.6 * g.I + 0.3), 0.0, 1.0);
      if (a <= 0.01) continue;
      // The stroke thins from 5 units at birth to 1 unit at the end of its life.
      stroke(scene, (1 + 4 * (1 - t)) * u, at_alpha(ring, a), Circle{c, r});
    }
    scene.pop_layer();
    // A beams value of 0 makes BL zero, and the check below then skips the whole beam layer.
    const double BL = 0.6 * read_number(cfg, "beams") * g.D();
    if (BL > 1) {
      push_frame_layer(scene, w, h, Mix::Screen);
      // τ·0.5·0.25 is π/4 per beat at speed 1, so the beams make a full turn every 8 beats.
      const double theta = Ks * 0.5 * kTau * 0.25;
      const double W = (4 + 4 * E) * u;
      const Color col = at_alpha(beam, (0.25 + 0.4 * E) * g.I);
      // Two beams, the second offset by π, fire in opposite directions.
      for (int j = 0; j < 2; ++j) {
        const double tj = theta + j * kPi;
        const Point side = dir(tj + kPi / 2);
        // Each beam is a triangle with a base 2W wide across the star centre and its apex BL out
        // along tj.
        fill(scene, col, closed_path({add(c, side, W), add(c, side, -W), add(c, dir(tj), BL)}));
      }
      scene.pop_layer();
    }
    // The core size rises from 5 units up to 10 on a full-intensity beat.
    const double S = u * (5 + 5 * E * g.I);
    glow_dot(scene, c.x, c.y, 2.4 * S, ring, 0.8);
    fill_radial_glow(scene, c.x, c.y, S, {{0.0f, kWhite}, {0.5f, at8(star, 230)}, {1.0f, ring.with_alpha(0)}});
    draw_vignette(scene, w, h, bg, 0.88);
  }
};

// The five ring bands of the ringed planet: the wide shimmering pass behind it, the narrow one in front.
void planet_ring(render::Scene& scene, const Affine& T, double R, Color colour, double I, double phi, double E,
                 bool back) {
  // Intensity and the beat brighten every band together, at most by a factor of 1.2.
  const double g = (0.6 + 0.4 * I) * (1 + 0.2 * E);
  for (int i = 0; i < 5; ++i) {
    // Alpha falls by 0.06 per band outwards, from 0.5 to 0.26 before g.
    const double ai = std::clamp((0.5 - 0.06 * i) * g, 0.0, 1.0);
    if (ai <= 0.01) continue;
    // Bands start at 1.35·R and are each 0.14·R wide with 0.08·R gaps. The stroke runs along the
    // middle of ri..ro so its width covers the whole band.
    const double ri = (1.35 + 0.22 * i) * R, ro = ri + 0.14 * R;
    const Circle band{{0, 0}, (ri + ro) / 2};
    // The back pass uses the full band width and shimmers with sin(2·phi + i), kept within 0.4..1.
    // The front pass is 0.6 as wide at a steady 0.9 alpha. The caller draws the back pass before
    // the planet and the front pass after it.
    if (back)
      stroke(scene, ro - ri, at_alpha(colour, std::min(1.0, ai * std::clamp(0.7 + 0.3 * std::sin(2 * phi + i), 0.4, 1.0))),
             band, T);
    else
      stroke(scene, 0.6 * (ro - ri), at_alpha(colour, std::min(1.0, 0.9 * ai)), band, T);
  }
}

class BgCosRingedPlanet final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-ringed-planet", "Ringed Planet", "#fbbf24",
                       {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast", "topic:space"},
                       "A serene gas giant with tilted rings, turning slowly while its atmosphere glows on the beat. "
                       "Majestic and calm.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.5);
    f = color_field(std::move(f), "planetA", "Planet light", "#fde68a", "Colors");
    f = color_field(std::move(f), "planetB", "Planet dark", "#b45309", "Colors");
    f = color_field(std::move(f), "ringColor", "Rings", "#fcd34d", "Colors");
    f = color_field(std::move(f), "glowColor", "Atmosphere", "#fbbf24", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#03030f", "Colors");
    f = slider_field(std::move(f), "tilt", "Ring tilt", 0.62, 0.1, 1, 0.02, "Style");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 64, 8, 160, 1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), glow = read_color(cfg, "glowColor");
    const Color pa = read_color(cfg, "planetA"), pb = read_color(cfg, "planetB"), ring = read_color(cfg, "ringColor");
    // The floor keeps phi finite when the slider is out of range.
    const double bpt = std::max(read_number(cfg, "beatsPerTurn"), 1.0);
    // One full turn every bpt beats at speed 1, for example 64 beats by default.
    const double phi = g.K * g.s / bpt * kTau;
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 3.5);
    const Point p{0.42 * w, 0.46 * h};
    // The planet radius follows the shorter side, so the disc fits both portrait and landscape.
    const double R = 0.22 * std::min(w, h);
    // A fixed turn, given as a cosine and sine pair, is squashed by tilt clamped to 0.1..1 and
    // placed on the planet. planet_ring draws its origin-centred circles through it.
    const Affine T = tilted_plane(0.9393727128473789, 0.34289780745545134,
                                  std::clamp(read_number(cfg, "tilt"), 0.1, 1.0), p);

    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, glow, 0.05));
    // These stars twinkle once every two beats. Unlike the planet's turn, they are not scaled by
    // speed.
    for (int i = 0; i < 90; ++i) {
      const double r = std::max(u * (0.2 + 0.4 * element_hash(i, 3)), 0.4);
      const double tw = 0.5 + 0.5 * std::sin(kTau * element_hash(i, 7) + 0.5 * g.K * kTau);
      const double a = std::clamp((0.3 + 0.5 * element_hash(i, 4)) * (0.4 + 0.6 * tw), 0.0, 1.0);
      fill(scene, at_alpha(kWhite, a), Circle{{w * element_hash(i, 1), h * element_hash(i, 2)}, r});
    }
    // The atmosphere goes down first so the rings and the disc both sit over it.
    glow_dot(scene, p.x, p.y, R * (1.25 + 0.25 * E * g.I), glow, 0.4 + 0.3 * g.I);
    // The wide back pass is painted before the disc, so the disc hides it where the two overlap.
    planet_ring(scene, T, R, ring, g.I, phi, E, true);
    // The gradient's centre is shifted up and left by 0.35·R to light that side. Pad keeps pb
    // beyond 1.5·R.
    fill(scene,
         render::RadialGradient{{p.x - 0.35 * R, p.y - 0.35 * R},
                                0.0,
                                {p.x - 0.35 * R, p.y - 0.35 * R},
                                1.5 * R,
                                {{0.0f, pa}, {0.55f, lerp_color(pa, pb, 0.6)}, {1.0f, pb}},
                                render::Extend::Pad},
         Circle{p, R});
    // The layer is clipped to the disc, and Multiply at 0.5 opacity means the bands only darken
    // the planet itself.
    scene.push_layer(render::BlendMode{Mix::Multiply, render::Compose::SrcOver}, 0.5f, Affine::identity(),
                     Circle{p, R});
    for (int i = 0; i < 6; ++i) {
      // Each band's mix drifts between 0.4 and 0.8 as phi turns, with i offsetting the bands from
      // one another.
      const double m = std::clamp(0.4 + 0.4 * (0.5 + 0.5 * std::sin(phi + i)), 0.0, 1.0);
      // Six bands start every 2R/6 from the top of the disc. Each is 0.18·R tall and bobs by up to
      // 0.08·R as phi changes.
      const double y0 = p.y - R + 2 * R * (i / 6.0 + 0.04 * std::sin(0.1 * phi));
      fill(scene, at8(lerp_color(pa, pb, m), 89), render::Rect{p.x - R, y0, p.x + R, y0 + 0.18 * R});
    }
    scene.pop_layer();
    // The thin front pass is drawn last so it crosses over the disc.
    planet_ring(scene, T, R, ring, g.I, phi, E, false);
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

class BgCosComets final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-comets", "Comet Streaks", "#67e8f9",
                       {"mood:epic", "mood:dreamy", "energy:mid", "format:music", "topic:space"},
                       "Comets sweeping across deep space with glowing tails, a fresh one launching on every few "
                       "beats. Dynamic and bright.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "headColor", "Comet head", "#ffffff", "Colors");
    f = color_field(std::move(f), "tailColor", "Tail", "#67e8f9", "Colors");
    f = color_field(std::move(f), "tail2Color", "Tail tint", "#818cf8", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#02030e", "Colors");
    f = slider_field(std::move(f), "beatsPerComet", "Beats / comet", 2.0, 0.5, 8, 0.5, "Motion");
    f = slider_field(std::move(f), "tailLen", "Tail length", 0.6, 0.1, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), head = read_color(cfg, "headColor");
    const Color tail = read_color(cfg, "tailColor"), tail2 = read_color(cfg, "tail2Color");
    const double bpc = std::max(read_number(cfg, "beatsPerComet"), 0.5);
    // Each comet crosses once every bpc beats. With four comets a quarter-cycle apart, one
    // launches every bpc/4 beats.
    const double G = g.K * g.s / bpc;
    // The pulse period is bpc beats, so the flash peaks when G reaches a whole number, which is
    // when comet 0 relaunches.
    const double E = g.pulse(g.c.B / std::max(g.s / bpc, 0.01), 4);
    const double diag = std::sqrt(h * h + w * w);
    // At the full slider value, tails reach 0.35 of the diagonal.
    const double L = read_number(cfg, "tailLen") * diag * 0.35;
    const double Tw = (1 + 0.2 * E) * (2.5 * g.I + 1.2) * u;
    const double Rh = (3 * g.I + 2) * u;

    fill_frame(scene, w, h, bg);
    still_stars(scene, g.c, 80, 11, 0.2, 0.4, 0.3, 0.4);
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 4; ++i) {
      // The integer part of U counts comet i's launches and the fraction is its progress across
      // the frame.
      const double U = i * 0.25 + G;
      const double n = std::floor(U);
      const double ph = wrap(U, 1);
      // The comet fades in over its first 8 % of travel.
      const double fade_in = ph > 0.08 ? 1 : ph / 0.08;
      // Fading out runs linearly from 1 at ph 0.85 to 0 at ph 1. For example, ph 0.925 gives 1 +
      // 0.075 / -0.15, which is 0.5.
      const double fade_out = ph < 0.85 ? 1 : 1 + (ph - 0.85) / (0.85 - 1);
      const double Y = std::clamp(fade_in * fade_out, 0.0, 1.0);
      if (Y <= 0.01) continue;
      // The seed changes with each launch n, so every pass draws fresh heights and a fresh
      // direction from the hashes.
      const double j = 7.0 * i + n;
      const double g1 = element_hash(j, 1), g2 = element_hash(j, 2), g3 = element_hash(j, 3);
      const bool right = g3 > 0.5;
      const double travel = 1.2 * w * ph;
      // The travel spans 1.2·w from 0.1·w off one side to 0.1·w past the other, so heads enter and
      // leave off-canvas.
      const double x = right ? travel - 0.1 * w : 1.1 * w - travel;
      // The start height lies in [0, 0.8h] and the end height in [0.1h, 0.9h]. The head moves
      // linearly between them with ph.
      const double y0 = 0.8 * h * g1, y1 = 0.8 * h * g2 + 0.1 * h;
      const double y = y0 + ph * (y1 - y0);
      const double sigma = right ? 1 : -1;
      // An empty frame has no diagonal: a level tail instead of 0 / 0.
      const double v = diag > 0 ? (y1 - y0) / diag : 0.0;
      // (sigma, v) / len is a unit vector along the comet's motion. The tail end sits L behind the
      // head along it, so a comet moving right trails to its left.
      const double len = std::max(std::sqrt(v * v + 1), 0.001);
      const Point end{x - sigma * L / len, y - v * L / len};
      // The tail gradient runs from the transparent tint at its end, through the tail colour, to
      // the bright head.
      stroke(scene, Tw,
             linear(end, {x, y},
                    {{0.0f, tail2.with_alpha(0)}, {0.5f, at_alpha(tail, 0.4 * Y)}, {1.0f, at_alpha(head, 0.9 * Y)}}),
             render::Line{end, {x, y}});
      glow_dot(scene, x, y, Rh, head, Y);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

class BgCosTwinGalaxy final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-twin-galaxy", "Twin-Arm Galaxy", "#f472b6",
                       {"mood:epic", "mood:mysterious", "energy:mid", "format:music", "topic:space"},
                       "Two brilliant logarithmic spiral arms sweeping around a flaring core, rotating in lock with "
                       "the beat. Bold and graphic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "armColor", "Arms", "#bae6fd", "Colors");
    f = color_field(std::move(f), "armTint", "Arm tint", "#f472b6", "Colors");
    f = color_field(std::move(f), "coreHot", "Core hot", "#fff7ed", "Colors");
    f = color_field(std::move(f), "coreWarm", "Core warm", "#fb923c", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#01010c", "Colors");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 40, 8, 128, 1, "Motion");
    f = slider_field(std::move(f), "winding", "Arm winding", 0.5, 0.2, 1.2, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Point c = g.centre();
    const Color bg = read_color(cfg, "bgColor"), arm = read_color(cfg, "armColor"), tint = read_color(cfg, "armTint");
    const Color hot = read_color(cfg, "coreHot"), warm = read_color(cfg, "coreWarm");
    const double bpt = std::max(read_number(cfg, "beatsPerTurn"), 1.0);
    // One full turn every bpt beats at speed 1.
    const double rot = g.s * g.K / bpt * kTau;
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 3);
    // The floor keeps the arms from collapsing into a straight line.
    const double wnd = std::max(read_number(cfg, "winding"), 0.05);
    const double Ra = 0.55 * std::min(w, h);

    fill_frame(scene, w, h, bg);
    fill_frame(scene, w, h, radial(c, 0.7 * g.D(), {{0.0f, at8(tint, 13)}, {1.0f, bg}}));
    push_frame_layer(scene, w, h, Mix::Screen);
    // t is each star's place along its arm, from 0 at the core to 1 at the tip.
    for (int i = 0; i < 190; ++i) {
      const double t = element_hash(i, 1);
      // q falls from 1 at the core to 0 at the tip, so inner stars are brighter and larger.
      const double q = std::sqrt(1 - t);
      // One twinkle per beat, not scaled by speed.
      const double tw = 0.5 + 0.5 * std::sin(kTau * element_hash(i, 5) + kTau * g.K);
      const double a = std::clamp((0.3 + 0.6 * q) * (0.6 + 0.4 * tw), 0.0, 1.0);
      // Stars whose hash exceeds 0.7 take the tint colour; the rest take the arm colour.
      const Color col = element_hash(i, 6) > 0.7 ? tint : arm;
      // t^0.7 pushes stars outwards along the arm, and a jitter of ±2 units thickens the arm.
      const double rho = Ra * std::pow(t, 0.7) + 4 * u * (element_hash(i, 3) - 0.5);
      // The angle climbs 6·wnd radians from core to tip. For example, wnd 0.5 sweeps the arm
      // through 3 radians. Odd indices are set π away to form the second arm, and the angular
      // scatter narrows from 0.18 to 0.08 towards the tip.
      const double psi = 6 * wnd * t + (i % 2) * kPi + rot + (0.18 - 0.1 * t) * (element_hash(i, 2) - 0.5);
      fill(scene, at_alpha(col, a), Circle{add(c, dir(psi), rho), std::max(u * (0.4 + 1.2 * q), 0.4)});
    }
    scene.pop_layer();
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int j = 0; j < 2; ++j) {
      // Two hot lobes sit 6 units either side of the centre and turn with rot, keeping them
      // aligned with the arms.
      const Point lobe = add(c, dir(j * kPi + rot), 6 * u);
      glow_dot(scene, lobe.x, lobe.y, u * (5 + 7 * E * g.I), hot, 0.7 + 0.3 * E);
    }
    scene.pop_layer();
    // The warm core glow is drawn over both Screen layers, so the centre stays on top.
    fill_radial_glow(scene, c.x, c.y, u * (10 + 4 * E * g.I),
                     {{0.0f, hot}, {0.4f, at8(warm, 230)}, {1.0f, warm.with_alpha(0)}});
    draw_vignette(scene, w, h, bg, 0.88);
  }
};

class BgCosConstellation final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-constellation", "Constellation Lines", "#c4b5fd",
                       {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast", "topic:space"},
                       "A field of stars wired together by faint lines that light up in sequence on the beat. "
                       "Elegant and minimal.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "starColor", "Stars", "#ffffff", "Colors");
    f = color_field(std::move(f), "lineColor", "Lines", "#c4b5fd", "Colors");
    f = color_field(std::move(f), "litColor", "Lit pulse", "#67e8f9", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#05061a", "Colors");
    f = slider_field(std::move(f), "density", "Link reach", 0.5, 0.2, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    constexpr int kStars = 46;
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), star = read_color(cfg, "starColor");
    const Color line = read_color(cfg, "lineColor"), lit = read_color(cfg, "litColor");
    const double Ks = g.K * g.s;
    // The whole field bobs by ±1.5 units once every four beats.
    const double sway = 1.5 * u * std::sin(0.25 * g.K * kTau);
    // H is the lit position among star indices. It advances two indices per beat at speed 1 and
    // wraps after kStars.
    const double H = wrap(2 * Ks, kStars);
    const double reach = std::min(w, h) * read_number(cfg, "density") * 0.28;
    // dc is the distance to H around the index ring, so the lit wave wraps cleanly. For example, H
    // 45 and x 1 give min(44, 2), which is 2.
    auto dc = [H](double x) {
      const double d = std::fabs(x - H);
      return std::min(d, kStars - d);
    };

    fill_vertical_gradient(scene, w, h, lerp_color(bg, kBlack, 0.3), bg);
    // Positions are computed once per frame and shared by the link pass and the star pass.
    Point p[kStars];
    // Each star drifts up to 2 units on its own hashed phases, with sway added to every y.
    for (int i = 0; i < kStars; ++i)
      p[i] = {w * element_hash(i, 1) + 2 * u * std::sin(kTau * element_hash(i, 5) + 0.2 * Ks),
              h * element_hash(i, 2) + 2 * u * std::cos(kTau * element_hash(i, 6) + 0.17 * Ks) + sway};
    push_frame_layer(scene, w, h, Mix::Screen);
    // Each unordered pair is tested once, which is 46·45/2 or 1035 checks.
    for (int i = 0; i < kStars - 1; ++i) {
      for (int j = i + 1; j < kStars; ++j) {
        const double d = std::hypot(p[i].x - p[j].x, p[i].y - p[j].y);
        // Skips pairs closer than one pixel or beyond reach. Written as a negation, it also drops
        // any NaN distance.
        if (!(d >= 1 && d <= reach)) continue;
        // A link lights by how near its index midpoint lies to H: fully at distance 0 and not at
        // all from 4 steps away. For example, dc 2 gives 0.5·I.
        const double L = std::clamp(1 - 0.25 * dc((i + j) / 2.0), 0.0, 1.0) * g.I;
        // Unlit links still show, brighter when short: 0.35 at zero length, falling to 0 at reach.
        const double a = std::clamp(0.6 * L + 0.35 * (1 - d / reach), 0.0, 1.0);
        if (a <= 0.01) continue;
        stroke(scene, (1.6 * L + 0.4) * u * 0.5, at_alpha(lerp_color(line, lit, std::clamp(L, 0.0, 1.0)), a),
               render::Line{p[i], p[j]});
      }
    }
    scene.pop_layer();
    for (int j = 0; j < kStars; ++j) {
      // A star lights within 3 index steps of H. For example, dc 1.5 gives 0.5·I.
      const double L = std::clamp(1 - dc(j) / 3, 0.0, 1.0) * g.I;
      const double t = 0.6 + 0.4 * (0.5 + 0.5 * std::sin(kTau * element_hash(j, 9) + kTau * g.K));
      const double r = (2 * L + 0.8 * element_hash(j, 4) + 0.7) * u;
      // Only lit stars get a halo, which avoids drawing 46 faint glows every frame.
      if (L > 0.05) glow_dot(scene, p[j].x, p[j].y, 3 * r, lit, 0.8 * L);
      fill(scene, at_alpha(lerp_color(star, lit, std::clamp(L, 0.0, 1.0)), std::clamp((0.4 * L + 0.6) * t, 0.0, 1.0)),
           Circle{p[j], std::max(r, 0.4)});
    }
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

class BgCosMeteorShower final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-meteor-shower", "Meteor Shower", "#fda4af",
                       {"mood:epic", "mood:romantic", "energy:high", "format:music", "topic:space", "topic:nature"},
                       "Streaks of light raining diagonally across the night, falling faster the harder the beat "
                       "hits. Energetic and atmospheric.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "meteorColor", "Meteor", "#ffffff", "Colors");
    f = color_field(std::move(f), "trailColor", "Trail", "#fda4af", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#0b1026", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#020208", "Colors");
    f = slider_field(std::move(f), "angle", "Fall angle", 0.62, 0.2, 1, 0.02, "Style");
    f = slider_field(std::move(f), "length", "Streak length", 0.6, 0.1, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color meteor = read_color(cfg, "meteorColor"), trail = read_color(cfg, "trailColor");
    const Color bottom = read_color(cfg, "skyBottom");
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 4);
    const double Phi = g.K * ((1 + 0.6 * g.I * E) * g.s) * 0.6;
    const double diag = std::sqrt(h * h + w * w);
    // travel and spread are long enough that heads start and finish off-canvas at any aspect.
    const double travel = 1.4 * diag, spread = w + h;
    const double angle = read_number(cfg, "angle");
    const double norm = std::max(std::sqrt(angle * angle + 1), 0.001);
    // d points downwards, tilted by angle units sideways for each unit of fall. For example, 0.62
    // gives about 32 degrees from vertical. The norm is always at least 1.
    const Point d{angle / norm, 1 / norm};
    // nrm is perpendicular to d and spaces the meteor paths sideways.
    const Point nrm{-d.y, d.x};
    const double streak = read_number(cfg, "length") * diag * 0.22;
    const double b = 0.5 + 0.5 * g.I;

    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), bottom);
    still_stars(scene, g.c, 70, 21, 0.2, 0.4, 0.25, 0.4);
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 60; ++i) {
      // The hash offsets each meteor's phase so the meteors fall out of step with one another.
      const double U = wrap(element_hash(i, 1) + Phi, 1);
      const double fade_in = U < 0 ? 0 : U > 0.06 ? 1 : U / 0.06;
      // After the wrap, U lies in [0, 1), so only the middle branches apply. The meteor fades in
      // over 6 % and out from 0.8; for example, U 0.9 gives 0.5.
      const double fade_out = U < 0.8 ? 1 : U > 1 ? 0 : (U - 0.8) / (0.8 - 1) + 1;
      const double Y = std::clamp(fade_in * fade_out * b, 0.0, 1.0);
      if (Y <= 0.01) continue;
      const double across = (element_hash(i, 2) - 0.5) * spread;
      // Each path runs along d through a point near the canvas origin, shifted along nrm by up to
      // half of w + h either way. Each head starts 0.2·diag before that point.
      const Point head{U * travel * d.x + across * nrm.x - 0.2 * diag * d.x,
                       U * travel * d.y + across * nrm.y - 0.2 * diag * d.y};
      // The tail lies streak behind the head, back along the fall direction.
      const Point tail = add(head, d, -streak);
      // Width runs from 0.6 to 1.6 units across meteors.
      const double W = (element_hash(i, 4) + 0.6) * g.c.u;
      stroke(scene, W, linear(tail, head, {{0.0f, trail.with_alpha(0)}, {1.0f, at_alpha(meteor, Y)}}),
             render::Line{tail, head});
      glow_dot(scene, head.x, head.y, 2.5 * W, meteor, Y);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bottom, 0.85);
  }
};

class BgCosOrbitingMoons final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-orbiting-moons", "Orbiting Moons", "#93c5fd",
                       {"mood:playful", "mood:dreamy", "energy:mid", "format:music", "topic:space"},
                       "A glowing planet circled by several moons, each sweeping its orbit in lock with the beat. "
                       "Playful and rhythmic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "planetColor", "Planet", "#1e3a8a", "Colors");
    f = color_field(std::move(f), "planetGlow", "Planet glow", "#3b82f6", "Colors");
    f = color_field(std::move(f), "moonColor", "Moons", "#e2e8f0", "Colors");
    f = color_field(std::move(f), "orbitColor", "Orbit lines", "#475569", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#01030f", "Colors");
    f = slider_field(std::move(f), "beatsPerOrbit", "Beats / orbit", 8, 2, 32, 1, "Motion");
    f = slider_field(std::move(f), "tilt", "Orbit tilt", 0.5, 0.15, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Point c = g.centre();
    const Color bg = read_color(cfg, "bgColor"), planet = read_color(cfg, "planetColor");
    const Color moon = read_color(cfg, "moonColor");
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 3.5);
    // R0 is the innermost orbit radius. The planet body takes 0.55 of it, so the first orbit
    // clears the disc.
    const double R0 = 0.16 * std::min(w, h);
    const double Rp = 0.55 * R0;
    const double bpo = std::max(read_number(cfg, "beatsPerOrbit"), 1.0);
    // A fixed turn, given as a cosine and sine pair, is squashed by tilt and centred on the
    // canvas. The orbit rings and the moon positions both go through it, so the moons stay on
    // their drawn paths.
    const Affine T =
        tilted_plane(0.9210609940028851, 0.3894183423086505, std::clamp(read_number(cfg, "tilt"), 0.1, 1.0), c);

    fill_frame(scene, w, h, bg);
    still_stars(scene, g.c, 70, 31, 0.2, 0.4, 0.25, 0.4);
    const Color orbit = at8(read_color(cfg, "orbitColor"), 89);
    // The five orbit ellipses are 7 units apart, matching the radii the moons use below.
    for (int k = 0; k < 5; ++k) stroke(scene, 0.25 * u, orbit, Circle{{0, 0}, R0 + 7 * u * k}, T);
    glow_dot(scene, c.x, c.y, (2.2 + 0.5 * E * g.I) * Rp, read_color(cfg, "planetGlow"), 0.5 + 0.3 * g.I);
    // The highlight is offset up and left, matching the ringed planet's lighting.
    const Point lit{w / 2 - 0.3 * Rp, h / 2 - 0.3 * Rp};
    fill(scene,
         render::RadialGradient{lit, 0.0, lit, 1.4 * Rp, {{0.0f, lerp_color(planet, kWhite, 0.3)}, {1.0f, planet}},
                                render::Extend::Pad},
         Circle{c, Rp});
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 5; ++i) {
      // Each moon starts at a hashed angle. Moon i completes an orbit every (1 + 0.4·i)·bpo beats
      // at speed 1, so with bpo 8 the periods are 8, 11.2, 14.4, 17.6 and 20.8 beats.
      const double theta = kTau * element_hash(i, 7) + kTau * g.K * g.s / ((1 + 0.4 * i) * bpo);
      const double r = R0 + 7 * u * i;
      const Point m = T.apply({r * std::cos(theta), r * std::sin(theta)});
      // Points with sin θ ≥ 0 draw at full alpha and the rest at half, so each moon dims for half
      // of its orbit.
      const double near = std::sin(theta) >= 0 ? 1 : 0.5;
      const double Rm = (1.4 * element_hash(i, 8) + 1.6) * u;
      glow_dot(scene, m.x, m.y, 2.2 * Rm, moon, 0.4 * near);
      fill(scene, at_alpha(moon, near), Circle{m, std::max(Rm, 0.4)});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

class BgCosSupernova final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-supernova", "Supernova Bloom", "#fbbf24",
                       {"mood:epic", "mood:aggressive", "energy:high", "format:music", "topic:space"},
                       "A dying star that blooms and flashes outward in a burst of rays on every beat. Explosive and "
                       "dramatic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "coreColor", "Core", "#ffffff", "Colors");
    f = color_field(std::move(f), "bloomA", "Bloom inner", "#fde047", "Colors");
    f = color_field(std::move(f), "bloomB", "Bloom outer", "#f97316", "Colors");
    f = color_field(std::move(f), "shockColor", "Shock tint", "#a855f7", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#0a0512", "Colors");
    f = slider_field(std::move(f), "rays", "Ray spread", 0.6, 0, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Point c = g.centre();
    const Color bg = read_color(cfg, "bgColor"), bloom_a = read_color(cfg, "bloomA");
    const Color bloom_b = read_color(cfg, "bloomB");
    // P is the frames per beat at speed s, floored so that speed 0 does not divide by zero.
    const double P = g.c.B / std::max(g.s, 0.01);
    // phase climbs from 0 to 1 through each beat, and q counts down from 1 to 0.
    const double phase = std::fmod(g.c.f, P) / P;
    const double q = 1 - phase;
    // F is a sharp flash and G a slower fade. Half-way through a beat, F is about 0.03 and G about
    // 0.33.
    const double F = std::pow(q, 5), G = std::pow(q, 1.6);

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    // The shock ring expands to 0.7·D over each beat and restarts at the next one.
    const double R = 0.7 * g.D() * phase;
    if (R > 1) {
      const double a = std::clamp(std::pow(q, 1.5) * g.I, 0.0, 1.0);
      if (a > 0.01) stroke(scene, (4 * q + 1) * u, at_alpha(read_color(cfg, "shockColor"), a), Circle{c, R});
    }
    // Ray length is greatest at the start of the beat: up to 70 units at full spread, shrinking to
    // 10 as G decays.
    const double len = (60 * read_number(cfg, "rays") * G + 10) * u;
    // A slow turn of 0.05 radians per beat at speed 1.
    const double spin = 0.05 * g.s * g.K;
    const double W = (1.5 * G + 0.8) * u;
    const double L = (0.5 * g.I + 0.4) * F;
    // The 28 rays are spaced evenly around the star. Each ray's alpha scales the flash level by a
    // hashed factor between 0.5 and 1.
    for (int i = 0; i < 28; ++i) {
      const double a = std::clamp((0.5 * element_hash(i, 2) + 0.5) * L, 0.0, 1.0);
      if (a <= 0.01) continue;
      const Point d = dir(i / 28.0 * kTau + spin);
      const Point p0 = add(c, d, 4 * u);
      // Rays start 4 units out so the core covers their roots. Each reaches 0.6 to 1.4 times len
      // beyond that.
      const Point p1 = add(c, d, (0.8 * element_hash(i, 1) + 0.6) * len + 4 * u);
      stroke(scene, W, linear(p0, p1, {{0.0f, at_alpha(bloom_a, a)}, {1.0f, bloom_b.with_alpha(0)}}), render::Line{p0, p1});
    }
    scene.pop_layer();
    // The bloom glow swells with G, spanning 16 to about 45 units at full intensity.
    fill_radial_glow(scene, c.x, c.y, (18 * G * g.I + 10) * u * 1.6,
                     {{0.0f, at8(bloom_a, 179)}, {0.5f, at8(bloom_b, 89)}, {1.0f, bloom_b.with_alpha(0)}});
    // The white core follows the sharp flash F and is drawn last, on top of the bloom.
    fill_radial_glow(scene, c.x, c.y, (8 * F * g.I + 4) * u,
                     {{0.0f, kWhite}, {0.6f, at8(read_color(cfg, "coreColor"), 230)}, {1.0f, bloom_a.with_alpha(0)}});
    draw_vignette(scene, w, h, bg, 0.85);
  }
};

class BgCosStarNursery final : public Background {
 public:
  ComponentMeta describe() const override {
    return cosmic_meta("bg-cos-star-nursery", "Star Nursery", "#34d399",
                       {"mood:dreamy", "mood:mysterious", "energy:low", "format:music", "format:podcast", "topic:space"},
                       "Towering glowing gas pillars cradling newborn stars that twinkle and pulse on the beat. Lush "
                       "and luminous.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "pillarA", "Pillar A", "#0f766e", "Colors");
    f = color_field(std::move(f), "pillarB", "Pillar B", "#7c3aed", "Colors");
    f = color_field(std::move(f), "glowColor", "Pillar glow", "#34d399", "Colors");
    f = color_field(std::move(f), "starColor", "Newborn stars", "#fef9c3", "Colors");
    f = color_field(std::move(f), "bgColor", "Deep void", "#040118", "Colors");
    f = slider_field(std::move(f), "pillars", "Pillar count", 3, 2, 5, 1, "Style");
    f = slider_field(std::move(f), "twinkle", "Twinkle", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CosmicClock g = cosmic_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), pa = read_color(cfg, "pillarA"), pb = read_color(cfg, "pillarB");
    const Color glow = read_color(cfg, "glowColor"), star = read_color(cfg, "starColor");
    const double E = g.pulse(g.c.B / std::max(g.s, 0.01), 4);
    const double delta = 0.2 * g.K * kTau;
    // The pillar count is read with the bounds 2 and 5, matching the slider.
    const int n = read_count(cfg, "pillars", 2, 5);
    const double twinkle = read_number(cfg, "twinkle");

    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, pb, 0.12));
    push_frame_layer(scene, w, h, Mix::Screen);
    const Color nebula = lerp_color(pa, glow, 0.3);
    // Four nebula blobs sit at 0.2, 0.45, 0.7 and 0.95 of the width. Each drifts ±4 units once
    // every five beats.
    for (int k = 0; k < 4; ++k)
      glow_dot(scene, (0.2 + 0.25 * k) * w + 4 * u * std::sin(delta + k), (0.4 + 0.15 * std::sin(k)) * h,
               (35 + 8 * k) * u * (1 + 0.06 * E * g.I), nebula, 0.18);
    scene.pop_layer();

    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < n; ++i) {
      // Pillar i is centred in its own 1/n slot of the width, with ±3 units of jitter.
      const double X = (i + 0.5) / n * w + 6 * u * (element_hash(i, 1) - 0.5);
      // Heights run from 45 to 75 units and base half-widths from 8 to 14 units.
      const double Hp = (30 * element_hash(i, 3) + 45) * u;
      const double O = (6 * element_hash(i, 2) + 8) * u;
      // d sways each pillar's top by ±2 units, with a period of 1/0.3 beats. It is offset by i so
      // the pillars move out of step.
      const double d = 2 * u * std::sin(0.3 * g.K * kTau + i);
      const Color C = lerp_color(pa, pb, std::clamp(element_hash(i, 4), 0.0, 1.0));
      render::BezPath path;
      // The outline starts one unit below the bottom edge, so no base line shows.
      path.move_to({X - O, h + u});
      // The left edge climbs in six points from X - O to X - 0.45·O + d, with a sine ripple of
      // 0.25·O.
      for (int N = 0; N <= 5; ++N) {
        const double Q = N / 5.0;
        path.line_to({X - (1 - 0.55 * Q) * O + d * Q + 0.25 * O * std::sin(5 * Q + i), h - Hp * Q});
      }
      // A rounded cap peaks 0.4·O above the pillar height, centred on the swayed top.
      path.quad_to({X + d, h - Hp - 0.4 * O}, {X + 0.45 * O + d, h - Hp});
      // The right edge comes back down with its ripple phase shifted by 1.7, so the two sides do
      // not mirror.
      for (int N = 0; N <= 5; ++N) {
        const double Q = 1 - N / 5.0;
        path.line_to({X + (1 - 0.55 * Q) * O + d * Q + 0.25 * O * std::sin(5 * Q + i + 1.7), h - Hp * Q});
      }
      path.line_to({X + O, h + u});
      path.close();
      // The fill runs from the glow colour at the tip, through the pillar's own mix, to a faint
      // base.
      fill(scene, linear({X, h - Hp}, {X, h}, {{0.0f, at8(glow, 128)}, {0.4f, at8(C, 140)}, {1.0f, at8(C, 38)}}),
           std::move(path));
    }
    scene.pop_layer();

    push_frame_layer(scene, w, h, Mix::Screen);
    for (int j = 0; j < 70; ++j) {
      // Twinkle runs from 0 to 1, and the beat adds E·twinkle on top, capped at 1.6.
      const double T =
          std::clamp(0.5 + 0.5 * std::sin(kTau * element_hash(j, 43) + kTau * g.K) + E * twinkle, 0.0, 1.6);
      // The alpha brightness factor is capped at 1 before intensity scales it between 0.6 and 1.
      const double a = std::min(0.5 * T + 0.3, 1.0) * (0.6 + 0.4 * g.I);
      if (a <= 0.02) continue;
      const double S = (0.6 * T + 0.7) * (element_hash(j, 44) + 0.5) * u;
      // Newborn stars sit in the band from 0.25h to 0.95h, among the pillars.
      const Point p{w * element_hash(j, 41), (0.7 * element_hash(j, 42) + 0.25) * h};
      glow_dot(scene, p.x, p.y, 3 * S, star, 0.6 * a);
      fill(scene, at_alpha(star, a), Circle{p, std::max(0.5 * S, 0.4)});
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.88);
  }
};

}  // namespace

// Appends the ten backgrounds in the order listed; the list takes ownership of each one.
void add_bgpack_cosmic(BackgroundList& out) {
  out.push_back(std::make_unique<BgCosWormhole>());
  out.push_back(std::make_unique<BgCosPulsar>());
  out.push_back(std::make_unique<BgCosRingedPlanet>());
  out.push_back(std::make_unique<BgCosComets>());
  out.push_back(std::make_unique<BgCosTwinGalaxy>());
  out.push_back(std::make_unique<BgCosConstellation>());
  out.push_back(std::make_unique<BgCosMeteorShower>());
  out.push_back(std::make_unique<BgCosOrbitingMoons>());
  out.push_back(std::make_unique<BgCosSupernova>());
  out.push_back(std::make_unique<BgCosStarNursery>());
}

}  // namespace melvox::component

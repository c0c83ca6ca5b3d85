// Warp speed: 220 stars streak outwards from the centre as capsules with bright heads, the
// whole field punching forward on every beat.
#include <cmath>
#include <memory>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using namespace classic_bg;
using render::Color;

// Paints a radial backdrop, then 220 capsule streaks around the centre and a vignette. Each star
// has an angle and a depth offset from hashes of its index. The cycle phase and a beat-driven
// surge add to that depth, and depth alone sets each streak's distance, width, length and opacity.
// At speed 1 the cycle lasts the configured number of beats and wraps, so stars that pass depth 1
// reappear at the centre.
constexpr double kTau = 6.283185307179586;

class StarfieldWarp final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "starfield-warp", "Starfield Warp",
        "Hyperdrive starfield streaking past the camera, surging forward on every beat. Wide-open cosmic energy for "
        "anthemic tracks.");
    m.category = "Cosmic";
    m.accent = "#a5b4fc";
    m.tags = {"mood:epic", "mood:euphoric", "energy:high", "format:music", "topic:space"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "starColor", "Star", "#ffffff", "Colors");
    f = color_field(std::move(f), "trailColor", "Trail", "#a5b4fc", "Colors");
    f = color_field(std::move(f), "bgInner", "Backdrop center", "#070612", "Colors");
    f = color_field(std::move(f), "bgOuter", "Backdrop edge", "#000003", "Colors");
    f = slider_field(std::move(f), "warp", "Warp punch", 0.4, 0, 1.0, 0.05, "Motion");
    f = slider_field(std::move(f), "speed", "Speed", 1.0, 0.25, 4.0, 0.25, "Motion");
    f = slider_field(std::move(f), "beatsPerCycle", "Beats / cycle", 4, 1, 16, 1, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double cx = W / 2, cy = H / 2;
    const double L = unit(ctx);
    const double f = ctx.frame;
    const double B = beat_frames(ctx);
    const double s = read_number(cfg, "speed");
    const double warp = read_number(cfg, "warp");

    const Color star = read_color(cfg, "starColor");
    const Color trail = read_color(cfg, "trailColor");
    const Color inner = read_color(cfg, "bgInner");
    const Color outer = read_color(cfg, "bgOuter");

    // Pulse period in frames, shortened by speed; speed is floored at 0.01.
    const double Pb = B / std::fmax(s, 0.01);
    const double p = beat_pulse(f, Pb, 2.4);
    double phi = std::fmod(s * (f / B) / read_number(cfg, "beatsPerCycle"), 1.0);
    if (!std::isfinite(phi)) phi = 0;  // no cycle length: the field stands still
    // M is the surge added to every star's depth. T is the trail length per unit of depth: 8 at
    // rest and 8 + 24 × warp at a full pulse.
    const double M = 0.15 * p * warp;
    const double T = 24 * p * warp + 8;

    // The solid edge fill lies under the gradient, which pads to the edge colour beyond its radius
    // of 0.8 of the longer side.
    fill_frame(scene, W, H, outer);
    fill_frame(scene, W, H, centred_radial({cx, cy}, static_cast<float>(0.8 * std::max(W, H)), {{0.0f, inner}, {1.0f, outer}}));

    for (int i = 0; i < 220; ++i) {
      const double theta = hash(i * 12.9898 + 78.233) * kTau;
      const double z = std::fmod(hash(i * 12.9898 + 156.466) + phi + M, 1.0);
      // Distance grows as depth to the power 2.4, so streaks speed up toward the edges; at z = 0.5
      // it is about 17 units, with width 0.85 units.
      const double D = 90 * std::pow(z, 2.4) * L;
      const double V = (1.2 * z + 0.25) * L;
      const double P = z * T * L;
      // Opacity ramps in linearly over the first 5% of depth and fades as 1 - z^6 near the end; z
      // = 0.5 gives about 0.98.
      const double O = z < 0.05 ? z / 0.05 : 1 - std::pow(z, 6.0);
      // Skips streaks shorter than half a pixel and those that are nearly invisible.
      if (P < 0.5 || O <= 0.01) continue;

      const double ct = std::cos(theta), st = std::sin(theta);
      // Moves the local origin D from the centre along (sin theta, -cos theta), so theta is
      // measured from straight up on screen.
      const render::Affine local{ct, st, -st, ct, cx + D * st, cy - D * ct};
      // The capsule runs from the origin to -P across width V; a corner radius of half the smaller
      // side rounds its ends.
      const render::RoundedRect capsule(render::Rect{-V / 2, -P, V / 2, 0}, std::fmin(V / 2, P / 2));
      // The brush runs from a transparent trail at the inner end to the star colour at the outer
      // end, which gives each streak its bright head.
      const render::LinearGradient brush{
          {0, 0}, {0, -P}, {{0.0f, trail.with_alpha(0.0f)}, {1.0f, star.with_alpha(quantize_alpha(O))}}, render::Extend::Pad};
      scene.fill(render::FillRule::NonZero, local, brush, std::nullopt, capsule);
    }

    draw_vignette(scene, W, H, outer, 0.9);
  }
};

}  // namespace

void add_starfield_warp(BackgroundList& out) { out.push_back(std::make_unique<StarfieldWarp>()); }

}  // namespace melvox::component

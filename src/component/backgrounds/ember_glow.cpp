// The default background: a dark diagonal gradient, a drifting ember that breathes on the
// beat, a warm halo from below and a corner darkening.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;

// round(clamp(x, 0, 1) * 255) / 255
float quantise_alpha(double x) {
  // fmax returns its non-NaN argument, so a NaN input clamps to 0. For example, 0.243 becomes
  // 62/255.
  const double c = std::fmin(std::fmax(x, 0.0), 1.0);
  return static_cast<float>(std::round(c * 255.0)) / 255.0f;
}

class EmberGlow final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "ember-glow", "Ember Glow",
        "Deep gradient with a drifting ember that breathes on the beat. Calm and unobtrusive — the safe default "
        "behind any lyrics.");
    m.category = "Ambient";
    m.accent = "#b45309";
    m.tags = {"mood:warm", "mood:calm", "energy:low", "format:music", "format:podcast"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "baseColor", "Base", "#0a0608", "Colors");
    f = color_field(std::move(f), "glowColor", "Glow", "#7c2d12", "Colors");
    f = color_field(std::move(f), "haloColor", "Lower halo", "#b45309", "Colors");
    f = slider_field(std::move(f), "glow", "Glow strength", 0.18, 0, 0.6, 0.01, "Motion");
    f = slider_field(std::move(f), "speed", "Beat breath", 1.0, 0.25, 3.0, 0.25, "Motion");
    f = slider_field(std::move(f), "vignette", "Vignette", 0.7, 0, 1.0, 0.05, "Style");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    // All gradient radii scale with the longer side, so the glows cover the frame at any aspect
    // ratio.
    const double M = std::max(W, H);
    const double f = ctx.frame;
    // This matches beat_frames: B is at least one frame, so f / B stays finite.
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);
    const render::Rect frame{0, 0, W, H};
    const render::Affine id = render::Affine::identity();

    const render::Color base = read_color(cfg, "baseColor");
    const render::Color glow = read_color(cfg, "glowColor");
    const render::Color halo = read_color(cfg, "haloColor");

    // The base colour goes down first because every gradient after it is translucent.
    scene.fill(render::FillRule::NonZero, id, base, std::nullopt, frame);

    // A diagonal from top-left to bottom-right: a faint glow tint (31/255) in the corner, the base
    // colour at 0.55, and a fixed darker colour at the far corner.
    render::LinearGradient deep;
    deep.start = {0, 0};
    deep.end = {W, H};
    deep.stops = {{0.0f, glow.with_alpha(31.0f / 255.0f)},
                  {0.55f, base},
                  {1.0f, render::Color::rgba8(0x06, 0x03, 0x05)}};
    scene.fill(render::FillRule::NonZero, id, deep, std::nullopt, frame);

    // One breath lasts 1/speed beats. At speed 0.5 a sine cycle spans two beats.
    const double breath = std::sin(2.0 * std::numbers::pi * f / B * read_number(cfg, "speed"));
    const double strength = read_number(cfg, "glow");
    // Only the positive half of the sine adds light. With glow at 0.18 and breath at 1, the alpha
    // is 0.18 + 0.063 = 0.243, which quantises to 62/255. The negative half leaves plain strength.
    const float ember_alpha = quantise_alpha(strength + std::fmax(breath, 0.0) * strength * 0.35);
    // The ember drifts ±8% of the width on a sine of f/240, a period of about 1508 frames
    // regardless of tempo. It stays at 18% of the height.
    const render::Point ember_center{W * (0.5 + 0.08 * std::sin(f / 240.0)), 0.18 * H};
    render::RadialGradient ember;
    ember.start_center = ember_center;
    ember.start_radius = 0;
    ember.end_center = ember_center;
    ember.end_radius = 0.55 * M;
    // The ember fades out by 0.6 of its 0.55M radius, that is by 0.33M.
    ember.stops = {{0.0f, glow.with_alpha(ember_alpha)}, {0.6f, glow.with_alpha(0.0f)}};
    scene.fill(render::FillRule::NonZero, id, ember, std::nullopt, frame);

    // The halo's centre lies below the bottom edge, at 105% of the height, so only its upper part
    // shows.
    const render::Point halo_center{0.7 * W, 1.05 * H};
    render::RadialGradient lower;
    lower.start_center = halo_center;
    lower.start_radius = 0;
    lower.end_center = halo_center;
    lower.end_radius = 0.7 * M;
    lower.stops = {{0.0f, halo.with_alpha(26.0f / 255.0f)}, {0.55f, halo.with_alpha(0.0f)}};
    scene.fill(render::FillRule::NonZero, id, lower, std::nullopt, frame);

    // Its own vignette, not the shared one: the middle stop sits at 0.6.
    const double vignette = read_number(cfg, "vignette");
    // The vignette is skipped at zero or below.
    if (vignette > 0) {
      const render::Point centre{0.5 * W, 0.5 * H};
      // Transparent black for the inner 60%, so the middle stays untouched. Only the outer stop
      // darkens, up to the vignette value clamped to 1, at 0.72M.
      const render::Color black{0, 0, 0, 0};
      render::RadialGradient vg;
      vg.start_center = centre;
      vg.start_radius = 0;
      vg.end_center = centre;
      vg.end_radius = 0.72 * M;
      vg.stops = {{0.0f, black}, {0.6f, black}, {1.0f, black.with_alpha(quantise_alpha(std::fmin(vignette, 1.0)))}};
      scene.fill(render::FillRule::NonZero, id, vg, std::nullopt, frame);
    }
  }
};

}  // namespace

void add_ember_glow(BackgroundList& out) { out.push_back(std::make_unique<EmberGlow>()); }

}  // namespace melvox::component

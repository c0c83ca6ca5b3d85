// Deep space: five soft gas clouds that wander and swell on the beat, fixed pinprick stars in
// front, and corners sinking into the void colour.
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

// Fills the void colour, draws five drifting radial gas clouds inside a pushed layer, then 140
// stars and a vignette over everything. Cloud centres wander around their table position by up to
// 6% of the frame, driven by a drift phase tied to beats. All cloud radii swell together with a
// beat pulse scaled by the breath setting. Stars come from hashes of their index alone, so they
// stay put from frame to frame.
struct Cloud {
  int colour;  // 0 gasA, 1 gasB, 2 gasC
  // a and b are phase offsets for the x and y wobble, x and y the centre in percent of width and
  // height, and R the radius in units before halving.
  double a, b, x, y, R;
};
constexpr Cloud kClouds[] = {
    {0, 0, 1, 40, 45, 90}, {1, 2, 3, 60, 55, 80}, {2, 4, 5, 50, 50, 100}, {0, 1, 4, 25, 35, 50}, {1, 3, 0, 75, 65, 55},
};

class Nebula final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "nebula", "Deep-Space Nebula",
        "Soft layered gas clouds drifting in deep space, pinprick stars in front. Vast and calm.");
    m.category = "Cosmic";
    m.accent = "#ec4899";
    m.tags = {"mood:dreamy", "mood:mysterious", "energy:low", "format:music", "format:podcast", "topic:space"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "gasA", "Gas A", "#0ea5e9", "Colors");
    f = color_field(std::move(f), "gasB", "Gas B", "#ec4899", "Colors");
    f = color_field(std::move(f), "gasC", "Gas C", "#7c3aed", "Colors");
    f = color_field(std::move(f), "starColor", "Stars", "#ffffff", "Colors");
    f = color_field(std::move(f), "bgColor", "Void", "#020210", "Colors");
    f = slider_field(std::move(f), "breath", "Breath", 0.3, 0, 1.0, 0.05, "Motion");
    f = slider_field(std::move(f), "speed", "Drift", 1.0, 0.25, 4.0, 0.25, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double u = unit(ctx);
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const render::Color gas[3] = {read_color(cfg, "gasA"), read_color(cfg, "gasB"), read_color(cfg, "gasC")};
    const render::Color star = read_color(cfg, "starColor");
    const render::Color bg = read_color(cfg, "bgColor");

    const double p = beat_pulse(f, B, 4.0);
    // Radius scale: at breath 1, a pulse of 1 makes the clouds 5% larger; at breath 0 they never
    // swell.
    const double S = 1.0 + 0.05 * read_number(cfg, "breath") * p;
    // Drift phase, 0.15 radians per beat at speed 1.
    const double D = 0.15 * read_number(cfg, "speed") * f / B;

    fill_frame(scene, W, H, bg);

    push_screen_layer(scene, W, H);
    for (const Cloud& c : kClouds) {
      const render::Color col = gas[c.colour];
      const double x = (c.x + 6.0 * std::sin(c.a + D)) / 100.0 * W;
      // y runs at 0.8 of the x rate, so a cloud's path does not close after one x period.
      const double y = (c.y + 6.0 * std::cos(c.b + 0.8 * D)) / 100.0 * H;
      // The fourth cloud, with R = 50, gets radius 25 units, or 26.25 at full swell with breath 1.
      fill_radial_glow(scene, x, y, c.R * u * 0.5 * S,
                       {{0.0f, col.with_alpha(140 / 255.0f)},
                        {0.5f, col.with_alpha(51 / 255.0f)},
                        {1.0f, col.with_alpha(0.0f)}});
    }
    // The stars are drawn after this pop, outside the cloud layer.
    scene.pop_layer();

    // The star field does not depend on the frame.
    for (int i = 0; i < 140; ++i) {
      const double k = 73.71 * i;
      const render::Point centre{hash(k + 13.1) * W, hash(k + 26.2) * H};
      // The radius is at least 0.5 pixel, so the smallest stars still show at low resolutions.
      const double r = std::fmax((0.2 + 0.5 * hash(k + 39.3)) * u * 0.5, 0.5);
      // Alpha is 0.3 plus 0.7 times a hash, snapped to 8 bits.
      fill_plain(scene, star.with_alpha(quantize_alpha(0.3 + 0.7 * hash(k + 52.4))), render::Circle{centre, r});
    }

    draw_vignette(scene, W, H, bg, 0.85);
  }
};

}  // namespace

void add_nebula(BackgroundList& out) { out.push_back(std::make_unique<Nebula>()); }

}  // namespace melvox::component

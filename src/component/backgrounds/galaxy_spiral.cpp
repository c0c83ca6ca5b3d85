// A spiral galaxy face-on: dusty haze, four arms of fixed star particles turning slowly, and a
// core that throbs on every beat.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using namespace classic_bg;

constexpr double kPi = std::numbers::pi;

class GalaxySpiral final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "galaxy-spiral", "Spiral Galaxy",
        "A spiral galaxy turning slowly, with a glowing core that throbs on the beat. Massive cosmic backdrop.");
    m.category = "Cosmic";
    m.accent = "#bfdbfe";
    m.tags = {"mood:epic", "mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:space"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "armColor", "Arms", "#bfdbfe", "Colors");
    f = color_field(std::move(f), "coreHot", "Core hot", "#fef3c7", "Colors");
    f = color_field(std::move(f), "coreWarm", "Core warm", "#f59e0b", "Colors");
    f = color_field(std::move(f), "dustColor", "Dust", "#a855f7", "Colors");
    f = color_field(std::move(f), "bgColor", "Deep space", "#000003", "Colors");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 48, 8, 128, 1, "Motion");
    f = slider_field(std::move(f), "corePulse", "Core pulse", 0.4, 0, 1.0, 0.05, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double u = unit(ctx);
    const render::Point c{W / 2, H / 2};
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const render::Color arm = read_color(cfg, "armColor");
    const render::Color hot = read_color(cfg, "coreHot");
    const render::Color warm = read_color(cfg, "coreWarm");
    const render::Color dust = read_color(cfg, "dustColor");
    const render::Color bg = read_color(cfg, "bgColor");

    // One full turn every beatsPerTurn beats, 48 by default.
    const double theta = turn_angle(f, B, read_number(cfg, "beatsPerTurn"));
    // k runs from 0 to corePulse. It is largest on the beat and decays with the cube of the pulse.
    const double k = beat_pulse(f, B, 3.0) * read_number(cfg, "corePulse");
    const double ct = std::cos(theta), st = std::sin(theta);

    fill_frame(scene, W, H, bg);
    fill_frame(scene, W, H, centred_radial(c, 0.7 * std::max(W, H), {{0.0f, dust.with_alpha(10 / 255.0f)}, {1.0f, bg}}));

    // There are 280 star particles. Each one's position comes from hash at seeds derived from i,
    // so each star keeps its place in the arms between frames.
    for (int i = 0; i < 280; ++i) {
      const double s = 47.71 * i;
      const double h1 = hash(s + 13.7);
      const double h2 = hash(s + 2 * 13.7);
      const double h3 = hash(s + 3 * 13.7);
      // V = 1 - h1. Stars with small h1 sit near the core (see d), and they get a large V, which
      // makes them bigger and brighter.
      const double V = 1.0 - h1;
      // As h1 grows, the angle advances with the distance, which winds the arm into a spiral. i %
      // 4 adds quarter turns to pick one of four arms, and h2 adds up to ±0.25 radians of scatter.
      const double alpha = std::pow(h1, 0.85) * 2.0 * kPi + (i % 4) * kPi / 2.0 + (h2 - 0.5) * 0.5;
      // d is a distance in percent of the frame: 4 + 45·h1^0.6 ± 3. It is 1–7 at h1 = 0 and 46–52
      // at h1 = 1.
      const double d = std::pow(h1, 0.6) * 45.0 + 4.0 + (h3 - 0.5) * 6.0;
      const double x = std::cos(alpha) * d * W / 100.0;
      const double y = std::sin(alpha) * d * H / 100.0;
      const render::Point p{c.x + x * ct - y * st, c.y + x * st + y * ct};
      // The dot radius runs from 0.25u to 1.15u as V rises.
      const double z = (0.9 * V + 0.25) * u;

      // Only stars with V above 0.55 get a warm halo. Its radius grows with V, but only the z term
      // scales with the frame size.
      if (V > 0.55) {
        const double glow = 3.0 * V + 1.0 + z;
        fill_plain(scene,
                   centred_radial(p, static_cast<float>(glow),
                                  {{0.0f, warm.with_alpha(quantize_alpha(std::fmin(0.6 * V, 1.0)))},
                                   {1.0f, warm.with_alpha(0.0f)}}),
                   render::Circle{p, std::fmax(glow, 0.5)});
      }
      // Stars with V above 0.6 take the hot core colour, the rest the arm colour. Alpha runs from
      // 0.4 to 0.9 with V.
      const render::Color dot = V > 0.6 ? hot : arm;
      fill_plain(scene,
                 render::Color{quantize_channel(dot.r), quantize_channel(dot.g), quantize_channel(dot.b),
                               quantize_alpha(0.4 + 0.5 * V)},
                 render::Circle{p, std::fmax(z, 0.5)});
    }

    // The core swells by up to 20% on the beat. At corePulse 0.4 on the beat, k = 0.4 and the
    // radius is 1.08 × 15u = 16.2u.
    const double Rc = (1.0 + 0.2 * k) * 15.0 * u;
    fill_plain(scene,
               centred_radial(c, Rc,
                              {{0.0f, hot}, {0.4f, warm.with_alpha(230 / 255.0f)}, {1.0f, warm.with_alpha(0.0f)}}),
               render::Circle{c, Rc});

    draw_vignette(scene, W, H, bg, 0.85);
  }
};

}  // namespace

void add_galaxy_spiral(BackgroundList& out) { out.push_back(std::make_unique<GalaxySpiral>()); }

}  // namespace melvox::component

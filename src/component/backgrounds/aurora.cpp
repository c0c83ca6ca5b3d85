// Northern lights: a night-sky gradient, stars twinkling on the beat in the upper sky, and four
// translucent curtains whose wavy edges sway with the tempo.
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
using render::Color;
using render::Point;

// Snaps the red, green and blue channels through quantize_channel and passes alpha through
// unchanged; every colour read in render goes through it before use.
Color on_grid(Color c) { return {quantize_channel(c.r), quantize_channel(c.g), quantize_channel(c.b), c.a}; }

class Aurora final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "aurora", "Aurora Borealis",
        "Curtains of green and violet aurora drift over a starry sky. Wide, cinematic, and serene.");
    m.category = "Cosmic";
    m.accent = "#22c55e";
    m.tags = {"mood:calm",      "mood:dreamy",  "energy:low",  "format:music",
              "format:podcast", "topic:nature", "topic:space"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "auroraA", "Aurora A", "#22c55e", "Colors");
    f = color_field(std::move(f), "auroraB", "Aurora B", "#a855f7", "Colors");
    f = color_field(std::move(f), "auroraC", "Aurora C", "#06b6d4", "Colors");
    f = color_field(std::move(f), "skyTop", "Sky top", "#020812", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#0a0418", "Colors");
    f = color_field(std::move(f), "starColor", "Stars", "#e5e7eb", "Colors");
    f = slider_field(std::move(f), "speed", "Sway speed", 1.0, 0.25, 4.0, 0.25, "Motion");
    f = slider_field(std::move(f), "intensity", "Glow", 0.7, 0.2, 1.0, 0.05, "Style");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double u = unit(ctx);
    const double f = ctx.frame;
    const double B = beat_frames(ctx);
    // Elapsed time in beats: at B = 20 frames per beat, frame 50 gives b = 2.5, which drives both
    // the star twinkle and the curtain sway.
    const double b = f / B;

    // Four curtains share a three-colour palette, so the fourth curtain reuses auroraA.
    const Color curtain_colours[4] = {on_grid(read_color(cfg, "auroraA")), on_grid(read_color(cfg, "auroraB")),
                                      on_grid(read_color(cfg, "auroraC")), on_grid(read_color(cfg, "auroraA"))};
    const Color top = on_grid(read_color(cfg, "skyTop"));
    const Color bottom = on_grid(read_color(cfg, "skyBottom"));
    const Color star = on_grid(read_color(cfg, "starColor"));

    // The sky gradient is painted first so that stars and curtains composite over it.
    fill_vertical_gradient(scene, W, H, top, bottom);

    // Star positions depend only on i and the frame size, so the same 90 stars appear in every
    // frame; only their alpha moves.
    for (int i = 0; i < 90; ++i) {
      const double s = 53.21 * i;
      // The hash seeds 53.21·i plus multiples of 9.71 give each star separate values for x, y,
      // radius and alpha. The 0.6 factor on y confines stars to a shallower band than x, which
      // spans all of W.
      const Point c{hash(s + 9.71) * W, 0.6 * hash(s + 2 * 9.71) * H};
      // The radius has a floor of 0.4: with u = 2 and a zero hash, (0.2)·2·0.5 = 0.2, which is
      // raised to 0.4.
      const double r = std::fmax((0.2 + 0.4 * hash(s + 3 * 9.71)) * u * 0.5, 0.4);
      // The sine term completes one cycle each time b grows by 1, so every star twinkles once per
      // beat; adding i to its phase keeps the stars out of unison.
      const double a = 0.3 + 0.6 * hash(s + 4 * 9.71) + 0.2 * std::sin(i + 2 * std::numbers::pi * b);
      fill_plain(scene, star.with_alpha(quantize_alpha(a)), render::Circle{c, r});
    }

    // Curtains are drawn inside this layer, which is closed by the pop_layer after the loop.
    push_screen_layer(scene, W, H);
    // Sway phase grows with beats and the speed slider: at speed 1 it advances 0.15 radians per
    // beat.
    const double Phi = 0.15 * read_number(cfg, "speed") * b;
    // Peak curtain alpha, capped at 1: the default intensity of 0.7 gives 0.385.
    const float I = quantize_alpha(std::fmin(0.55 * read_number(cfg, "intensity"), 1.0));
    // Scales map a 1000 × 600 design space onto the frame.
    const double sx = W / 1000, sy = H / 600;
    for (int k = 0; k < 4; ++k) {
      // Each later curtain sits lower (design baseline 200 to 350) and waves wider (amplitude 30
      // to 66).
      const double h = 200 + 50 * k;
      const double amp = 30 + 12 * k;
      // Curtain k's phase runs (1 + 0.3k) times as fast and starts k radians ahead, so the four
      // curtains never move in lockstep.
      const double phase = (1 + 0.3 * k) * Phi + k;

      Point edge[6];  // design units
      for (int n = 0; n <= 5; ++n) {
        const double t = n / 5.0;
        // Six points span x = 0 to 1000; the (t + 1) factor doubles the phase at the right end, so
        // the right side of each curtain sways faster than the left.
        edge[n] = {1000 * t, h + amp * std::sin(6.3 * t + (t + 1) * phase)};
      }
      // Design y is shifted up by 100 before scaling, so a baseline of 200 lands at 100·sy.
      auto map = [&](Point d) { return Point{d.x * sx, (d.y - 100) * sy}; };
      render::BezPath outline;
      outline.move_to(map(edge[0]));
      // Each edge point serves as a quadratic control with the midpoint to the next point as its
      // end, smoothing the six-point polyline; the curve stops at the midpoint between points 4
      // and 5.
      for (int n = 0; n < 5; ++n) {
        const Point mid{(edge[n].x + edge[n + 1].x) / 2, (edge[n].y + edge[n + 1].y) / 2};
        outline.quad_to(map(edge[n]), map(mid));
      }
      // The outline drops to the bottom of the frame and returns, so the whole region under the
      // wavy edge is filled.
      outline.line_to(edge[5].x * sx, H);
      outline.line_to(edge[0].x * sx, H);
      outline.close();

      const Color col = curtain_colours[k];
      fill_plain(scene,
                 render::LinearGradient{{0, (h - 100) * sy},
                                        {0, H},
                                        {{0.0f, col.with_alpha(0.0f)}, {0.4f, col.with_alpha(I)}, {1.0f, col.with_alpha(0.0f)}},
                                        render::Extend::Pad},
                 std::move(outline));
    }
    scene.pop_layer();

    // The vignette is tinted with the sky-bottom colour.
    draw_vignette(scene, W, H, bottom, 0.7);
  }
};

}  // namespace

// Appends a single Aurora instance to the list.
void add_aurora(BackgroundList& out) { out.push_back(std::make_unique<Aurora>()); }

}  // namespace melvox::component

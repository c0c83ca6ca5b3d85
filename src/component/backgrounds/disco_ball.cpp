// A mirror ball spinning in a dark room: orbiting light spots that flash on the beat, a
// pulsing glow, a shaded body with a turning facet grid and two highlight shards.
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
using render::Point;

// Quantises the three colour channels and leaves alpha unchanged. Every configured colour in this
// background, backdrop included, passes through it.
Color on_grid(Color c) { return {quantize_channel(c.r), quantize_channel(c.g), quantize_channel(c.b), c.a}; }

class DiscoBall final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "disco-ball", "Disco Ball",
        "A spinning mirror ball flinging shards of light around the room. Saturday night fever.");
    m.category = "Retro";
    m.accent = "#fde047";
    m.tags = {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party", "topic:retro"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "ballColor", "Ball facet", "#e2e8f0", "Colors");
    f = color_field(std::move(f), "facetHi", "Facet hi", "#ffffff", "Colors");
    f = color_field(std::move(f), "lightHot", "Light hot", "#fde047", "Colors");
    f = color_field(std::move(f), "lightCool", "Light cool", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0010", "Colors");
    // beatsPerTurn runs 4–64 and defaults to 16. flashes (0–1) scales how far the light spots
    // brighten on the beat.
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / spin", 16, 4, 64, 1, "Motion");
    f = slider_field(std::move(f), "flashes", "Flash punch", 0.5, 0, 1.0, 0.05, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double u = unit(ctx);
    const Point c{W / 2, H / 2};
    const double f = ctx.frame;
    const double B = beat_frames(ctx);
    // The number of beats elapsed, fractional between beats. It drives the spot orbits, which move
    // at a fixed angle per beat.
    const double b = f / B;

    const Color ball = on_grid(read_color(cfg, "ballColor"));
    const Color hi = on_grid(read_color(cfg, "facetHi"));
    const Color hot = on_grid(read_color(cfg, "lightHot"));
    const Color cool = on_grid(read_color(cfg, "lightCool"));
    const Color bg = on_grid(read_color(cfg, "bgColor"));

    const double p = beat_pulse(f, B, 3.0);
    const double theta = turn_angle(f, B, read_number(cfg, "beatsPerTurn"));
    // The spot alpha is 0.4 at rest, plus up to 0.5 × flashes on the beat. With flashes = 0.5 and
    // p = 1 it peaks at 0.65, then decays with p.
    const float A = quantize_alpha(0.4 + 0.5 * read_number(cfg, "flashes") * p);
    // The ball's radius, 15% of the shorter side.
    const double Rb = 15 * u;

    fill_frame(scene, W, H, bg);
    fill_frame(scene, W, H,
               centred_radial(c, 0.7 * std::max(W, H), {{0.0f, hot.with_alpha(13 / 255.0f)}, {1.0f, bg}}));

    // There are 80 spots. Each one's orbit, speed, direction, colour and size come from hash at
    // seeds fixed by i, so a spot is the same from frame to frame. Each parameter uses a different
    // multiple of 17.71 added to s, so they vary independently.
    for (int i = 0; i < 80; ++i) {
      const double s = 89.13 * i;
      // M is the orbit radius in percent of the frame, 25–60. q is the angular speed, 0.2–0.8
      // radians per beat.
      const double M = 25 + 35 * hash(s + 2 * 17.71);
      const double q = 0.2 + 0.6 * hash(s + 17.71);
      const double dir = hash(s + 4 * 17.71) > 0.5 ? 1.0 : -1.0;
      // The starting phase is i radians, which spreads the spots around their orbits. Each then
      // moves by dir × q radians per beat.
      const double a = i + dir * q * b;
      // Each orbit is an ellipse about the frame centre: M% of W across and 0.7M% of H down. At M
      // = 60 a spot reaches from -10% to 110% of the width, so it can pass off frame.
      const Point P{(50 + M * std::cos(a)) / 100 * W, (50 + 0.7 * M * std::sin(a)) / 100 * H};
      const Color col = hash(s + 5 * 17.71) > 0.5 ? hot : cool;
      // The core radius is 0.6u–2.2u, and the soft halo drawn next reaches 2.5 times that.
      const double r = (0.6 + 1.6 * hash(s + 3 * 17.71)) * u;
      fill_plain(scene, centred_radial(P, 2.5 * r, {{0.0f, col.with_alpha(A)}, {1.0f, col.with_alpha(0.0f)}}),
                 render::Circle{P, 2.5 * r});
      fill_plain(scene, col.with_alpha(A), render::Circle{P, r});
    }

    // A square of side 2Rb with corner radius Rb is a circle, so this draws a round glow behind
    // the ball. Its alpha runs from 0.4 to 0.7 with the pulse, softened by 0.4Rb.
    scene.draw_blurred_rounded_rect(render::Affine::identity(), render::Rect{c.x - Rb, c.y - Rb, c.x + Rb, c.y + Rb},
                                    hi.with_alpha(quantize_alpha(0.4 + 0.3 * p)), Rb, 0.4 * Rb);

    const render::Circle disc{c, Rb};
    const Point light{c.x - 0.3 * Rb, c.y - 0.5 * Rb};
    // The highlight point sits up and to the left of the centre. The shading goes from the
    // highlight colour through the ball colour at 0.8Rb to black at 1.6Rb.
    fill_plain(scene,
               render::RadialGradient{light,
                                      0.0,
                                      light,
                                      1.6 * Rb,
                                      {{0.0f, hi}, {0.5f, ball}, {1.0f, Color::rgba8(0, 0, 0)}},
                                      render::Extend::Pad},
               disc);

    const double ct = std::cos(theta), st = std::sin(theta);
    // A rotation by theta about the ball centre. The grid lines are given around the origin and
    // placed by this transform.
    const render::Affine spin{ct, st, -st, ct, c.x, c.y};
    // A multiply layer at 0.45 opacity, clipped to the disc, keeps the rotated grid's square
    // corners from showing outside the ball.
    scene.push_layer(render::BlendMode{render::Mix::Multiply, render::Compose::SrcOver}, 0.45f,
                     render::Affine::identity(), disc);
    render::StrokeStyle line_style;
    // The line width is 2% of the ball radius, but never below 1.
    line_style.width = std::fmax(0.02 * Rb, 1.0);
    line_style.join = render::Join::Round;
    line_style.start_cap = line_style.end_cap = render::Cap::Round;
    line_style.miter_limit = 4;
    const Color grid = Color::rgba8(0, 0, 0, 115);
    // This draws nine horizontal and nine vertical lines, spaced 0.25Rb apart from -Rb to Rb, all
    // turned together by spin.
    for (int k = -4; k <= 4; ++k) {
      const double o = 0.25 * k * Rb;
      scene.stroke(line_style, spin, grid, std::nullopt, render::Line{{-Rb, o}, {Rb, o}});
      scene.stroke(line_style, spin, grid, std::nullopt, render::Line{{o, -Rb}, {o, Rb}});
    }
    // This closes the multiply layer. Every push_layer here is paired with one pop_layer.
    scene.pop_layer();

    // Screen only brightens, and the clip keeps the shards on the ball.
    push_screen_layer_clipped(scene, disc);
    render::SweepGradient shards;
    shards.center = c;
    shards.start_angle = 0;
    shards.end_angle = 6.283185307179586;
    // Around the full turn there are two bright wedges, peaking at 0.12 (alpha 102/255) and 0.72
    // (alpha 77/255) of the turn. The sweep is transparent everywhere else.
    shards.stops = {{0.0f, hi.with_alpha(0.0f)},          {0.12f, hi.with_alpha(102 / 255.0f)},
                    {0.25f, hi.with_alpha(0.0f)},         {0.6f, hi.with_alpha(0.0f)},
                    {0.72f, hi.with_alpha(77 / 255.0f)}, {0.85f, hi.with_alpha(0.0f)}};
    // Rotating about the centre turns the shards with theta while the sweep stays centred on the
    // ball.
    scene.fill(render::FillRule::NonZero, render::Affine::rotate_about(theta, c), std::move(shards), std::nullopt,
               disc);
    scene.pop_layer();

    draw_vignette(scene, W, H, bg, 0.85);
  }

 private:
  // Like push_screen_layer, but clipped to a circle instead of the whole frame.
  static void push_screen_layer_clipped(render::Scene& scene, const render::Circle& clip) {
    scene.push_layer(render::BlendMode{render::Mix::Screen, render::Compose::SrcOver}, 1.0f,
                     render::Affine::identity(), clip);
  }
};

}  // namespace

void add_disco_ball(BackgroundList& out) { out.push_back(std::make_unique<DiscoBall>()); }

}  // namespace melvox::component

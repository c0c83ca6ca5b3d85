// A compact cassette from the front: shell, label, a beat LED, the window with its tape and two
// six-spoke spools turning at a tempo-locked rate. Everything scales with the shorter side.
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
using render::Rect;
using render::RoundedRect;

const Color kBlack = Color::rgba8(0x00, 0x00, 0x00);

render::StrokeStyle round_stroke(double width) {
  render::StrokeStyle s;
  s.width = width;
  s.join = render::Join::Round;
  s.start_cap = s.end_cap = render::Cap::Round;
  s.miter_limit = 4;
  return s;
}

// Draws one spool of radius R centred at (x, y): a shaded disc, then six spokes turned by theta,
// then a black hub hole with a ring. The hole is painted last so that it covers the inner ends of
// the spokes.
void draw_spool(render::Scene& scene, double x, double y, double R, double theta, Color spool, Color hub) {
  // The gradient's focus sits 0.3R left of and 0.4R above the centre, and it reaches black at
  // 1.4R. The lower-right rim lies about 1.9R from the focus, so Pad keeps that edge black and the
  // disc looks lit from the upper left.
  fill_plain(scene,
             render::RadialGradient{{x - 0.3 * R, y - 0.4 * R},
                                    0.0,
                                    {x - 0.3 * R, y - 0.4 * R},
                                    static_cast<float>(1.4 * R),
                                    {{0.0f, spool}, {1.0f, kBlack}},
                                    render::Extend::Pad},
             render::Circle{{x, y}, R});

  // One spoke in local coordinates: a bar 0.1R wide running from the centre out to 0.82R along +y.
  // Its corner radius equals its half-width, so both ends are fully round. The same shape is
  // placed six times through the affine.
  const RoundedRect spoke(Rect{-0.05 * R, 0, 0.05 * R, 0.82 * R}, 0.05 * R);
  for (int k = 0; k < 6; ++k) {
    // The spokes sit a sixth of a full turn apart, offset by theta so that the whole star turns
    // together.
    const double a = theta + k * 6.283185307179586 / 6;
    const double ca = std::cos(a), sa = std::sin(a);
    // This affine rotates the local spoke by a and moves its origin to the spool centre.
    scene.fill(render::FillRule::NonZero, render::Affine{ca, sa, -sa, ca, x, y}, hub, std::nullopt, spoke);
  }

  // The hole's radius of 0.16R is wider than the spokes' half-width of 0.05R, so it hides where
  // the six spokes meet.
  const render::Circle hole{{x, y}, 0.16 * R};
  fill_plain(scene, kBlack, hole);
  scene.stroke(round_stroke(0.04 * R), render::Affine::identity(), hub, std::nullopt, hole);
}

// A front-on cassette whose layout is given in multiples of u. Its two spools turn at a rate
// locked to the beat.
class CassetteTape final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "cassette-tape", "Cassette Tape",
        "A cassette playing center-frame, spools turning in tempo. Pure mixtape nostalgia.");
    m.category = "Retro";
    m.accent = "#fef3c7";
    m.tags = {"mood:nostalgic", "mood:playful", "energy:mid", "format:music", "format:podcast", "topic:retro"};
    return m;
  }

  // Each key here must match a key that render reads. beatsPerTurn defaults to 4 within 1–16 in
  // steps of 1.
  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "shellColor", "Shell", "#1e293b", "Colors");
    f = color_field(std::move(f), "labelColor", "Label", "#fef3c7", "Colors");
    f = color_field(std::move(f), "spoolColor", "Spool", "#0f172a", "Colors");
    f = color_field(std::move(f), "tapeColor", "Tape", "#3f3f46", "Colors");
    f = color_field(std::move(f), "ledColor", "LED", "#ef4444", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0a14", "Colors");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 4, 1, 16, 1, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double cx = W / 2, cy = H / 2;
    // The shell is 65u by 42u and u is one percent of the shorter side, so the shell always fits
    // the frame. On a wide frame it is 42% of the height; on a tall frame it is 65% of the width.
    const double u = unit(ctx);
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const Color shell = read_color(cfg, "shellColor");
    const Color label = read_color(cfg, "labelColor");
    const Color spool = read_color(cfg, "spoolColor");
    const Color tape = read_color(cfg, "tapeColor");
    const Color led = read_color(cfg, "ledColor");
    const Color bg = read_color(cfg, "bgColor");

    // The pulse is 1 on each beat and falls off with exponent 4. Halfway through a beat it is
    // 0.5^4 = 0.0625. The LED alpha therefore runs from 1 on the beat down towards 0.5 before
    // quantising.
    const double p = beat_pulse(f, B, 4.0);
    const float A = quantize_alpha(0.5 + 0.5 * p);
    // The spools make one full turn every beatsPerTurn beats. With B = 30 frames and 4 beats per
    // turn, theta reaches 2π at frame 120.
    const double theta = turn_angle(f, B, read_number(cfg, "beatsPerTurn"));

    // The shell is centred on the frame. The label (3u–15u down) and the window (17u–39u down)
    // both start 3u in from the shell's left edge and end at 62u, leaving a 3u margin on the
    // right.
    const double x0s = cx - 32.5 * u, y0s = cy - 21 * u;
    const Rect shell_rect{x0s, y0s, cx + 32.5 * u, cy + 21 * u};
    const double xl = x0s + 3 * u;
    const Rect label_rect{xl, y0s + 3 * u, x0s + 62 * u, y0s + 15 * u};
    const Rect window_rect{xl, y0s + 17 * u, x0s + 62 * u, y0s + 39 * u};
    // The spools' centre line is the window's vertical middle: 17u + 22u/2 = 28u below the shell
    // top.
    const double sy = y0s + 28 * u;
    // R is 36% of the 22u window height, about 7.92u. The spools are then 15.84u across, leaving
    // roughly 3u above and below them inside the window.
    const double R = 0.36 * (22 * u);
    // The spools sit at 28% and 72% of the 59u window width, that is 19.52u and 45.48u from the
    // shell's left edge. Both are 12.98u from the shell centre, so the pair is symmetric.
    const double left_x = xl + 0.28 * (59 * u);
    const double right_x = xl + 0.72 * (59 * u);

    fill_frame(scene, W, H, bg);
    // Over the backdrop goes a faint wash of the label colour (alpha 13/255). It fades to the
    // backdrop colour at 0.6 of the longer side.
    fill_frame(scene, W, H,
               centred_radial({cx, cy}, static_cast<float>(0.6 * std::max(W, H)),
                              {{0.0f, label.with_alpha(13 / 255.0f)}, {1.0f, bg}}));

    const RoundedRect body(shell_rect, 2 * u);
    // The gradient's endpoints are the shell's top and bottom edges. It runs from shellColor at
    // the top to a fixed dark colour at the bottom.
    fill_plain(scene,
               render::LinearGradient{{cx, cy - 21 * u},
                                      {cx, cy + 21 * u},
                                      {{0.0f, shell}, {1.0f, Color::rgba8(0x0f, 0x17, 0x2a)}},
                                      render::Extend::Pad},
               body);
    scene.stroke(round_stroke(0.6 * u), render::Affine::identity(), Color::rgba8(0x0a, 0x0f, 0x1c), std::nullopt,
                 body);

    fill_plain(scene, label, RoundedRect(label_rect, 0.4 * u));

    // The LED sits inside the label's top-right corner, 1.8u from its right edge. Its 3u glow
    // spills past the label.
    const Point led_c{x0s + 60.2 * u, y0s + 4.8 * u};
    // The glow and the 0.8u core share alpha A, so they pulse together.
    fill_plain(scene, centred_radial(led_c, 3 * u, {{0.0f, led.with_alpha(A)}, {1.0f, led.with_alpha(0.0f)}}),
               render::Circle{led_c, 3 * u});
    fill_plain(scene, led.with_alpha(A), render::Circle{led_c, 0.8 * u});

    fill_plain(scene, kBlack, RoundedRect(window_rect, 0.6 * u));
    // The tape strip runs from one spool centre to the other, 0.4u thick, with its top 0.2R below
    // the centre line. It is drawn before the spools so that they cover its ends.
    fill_plain(scene, tape, Rect{left_x, sy + 0.2 * R, right_x, sy + 0.2 * R + 0.4 * u});

    draw_spool(scene, left_x, sy, R, theta, spool, shell);
    // The right spool turns by -theta, the mirror of the left one. Both paint their spokes and hub
    // ring in the shell colour.
    draw_spool(scene, right_x, sy, R, -theta, spool, shell);

    // The vignette is drawn last so that it darkens everything drawn before it.
    draw_vignette(scene, W, H, bg, 0.85);
  }
};

}  // namespace

void add_cassette_tape(BackgroundList& out) { out.push_back(std::make_unique<CassetteTape>()); }

}  // namespace melvox::component

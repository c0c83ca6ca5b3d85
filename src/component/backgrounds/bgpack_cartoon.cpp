// The Cartoon pack: flat, bright comic shapes (halftone dots, bubbles, confetti, squiggles,
// candy stripes, jelly blobs, polka dots, POW bursts, clouds and falling shapes).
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
using render::Rect;

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The Cartoon clock: s = max(speed, 0.01), intensity as read, tempo pulses over B / s.
struct CartoonClock {
  Canvas c;
  double s, I;
  // Dividing B by s makes speed 2 halve the pulse period; the 0.01 floor on s keeps that division
  // finite when speed is zero or negative.
  double pulse(double k) const { return beat_pulse(c.f, c.B / s, k); }
};

// Reads speed and intensity once per frame. Only speed is floored, so a negative intensity flows
// unchanged into every amplitude below that multiplies by I.
CartoonClock cartoon_clock(const FrameContext& ctx) {
  return CartoonClock{canvas(ctx), std::fmax(read_number(ctx.config, "speed"), 0.01),
                      read_number(ctx.config, "intensity")};
}

// clamp(v, 0, 1) where NaN gives 0.
double unit_clamp(double v) { return std::fmin(std::fmax(v, 0.0), 1.0); }

// An integer count from a real one, saturating (NaN gives 0), capped.
int64_t capped(double v, int64_t cap) { return std::min<int64_t>(to_i64(v), cap); }

// Fixes the pack label to "Cartoon" and reorders the arguments into pack_meta's order: id, name,
// description, pack, accent, tags.
ComponentMeta cartoon_meta(std::string_view id, std::string_view name, std::string_view accent,
                           std::vector<std::string> tags, std::string_view description) {
  return pack_meta(id, name, description, "Cartoon", accent, std::move(tags));
}

// Builds a closed star polygon whose vertices alternate between outer radius R and inner radius
// q*R, rotated by rho. For example, n = 5 gives 10 vertices spaced tau/10 apart.
BezPath star_path(double cx, double cy, double R, double q, uint32_t n, double rho) {
  // A tip count below 3 becomes 2 tips, which gives a four-vertex spindle rather than a degenerate
  // shape.
  const uint32_t tips = n >= 3 ? n : 2;
  BezPath p;
  for (uint32_t k = 0; k < 2 * tips; ++k) {
    // The -pi/2 shift puts vertex 0, an outer tip, straight up from the centre before rho is
    // added; each later vertex is half a tip step further round.
    const double a = kTau * k / (2.0 * tips) + rho - kPi / 2;
    // Even k are tips and odd k are valleys. The valley radius is floored at 0.1 so that q = 0
    // cannot pull the valleys onto the centre.
    const double r = k % 2 == 0 ? R : std::fmax(q * R, 0.1);
    const Point v{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (k == 0)
      p.move_to(v);
    else
      p.line_to(v);
  }
  // Closing the path joins the last valley back to the first tip, so the fill has no open edge.
  p.close();
  return p;
}

// A grid of dots whose radius grows from the top-left to the bottom-right corner and swells with
// the beat. Every seventh diagonal takes the accent colour.
class BgCarHalftonePop final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-halftone-pop", "Comic Halftone Pop", "#ff3d7f",
                        {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:retro"},
                        "A bold pop-art halftone dot field where every dot swells on the beat. Loud and comic-book.");
  }
  ConfigSchema schema() const override {
    // Starts from the shared motion fields, then appends this background's colour and slider
    // fields. The keys given here must match the keys that render reads.
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#fff4cc", "Colors");
    f = color_field(std::move(f), "dotColor", "Dots", "#ff3d7f", "Colors");
    f = color_field(std::move(f), "dotColor2", "Dots accent", "#3d6bff", "Colors");
    f = slider_field(std::move(f), "dotScale", "Dot size", 1.0, 0.4, 2.0, 0.05, "Style");
    f = slider_field(std::move(f), "punch", "Beat punch", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color dot = read_color(cfg, "dotColor"), accent = read_color(cfg, "dotColor2");
    fill_diagonal_gradient(scene, w, h, bg, lerp_color(bg, dot, 0.12));

    const double p = g.pulse(3);
    const double e = g.I * read_number(cfg, "punch");
    // Grid pitch scales with the canvas unit and dotScale. The floor of 8 stops a tiny unit or a
    // zero scale from asking for thousands of cells.
    const double X = std::fmax(m * 10 * read_number(cfg, "dotScale"), 8.0);
    // Two extra rows and columns, together with the -X shift below, cover both edges. The cap of
    // 60 bounds the work at 3600 dots. For example, h = 1080 and X = 20 give 54 + 2 = 56 rows.
    const int64_t rows = capped(std::ceil(h / X) + 2, 60);
    const int64_t cols = capped(std::ceil(w / X) + 2, 60);
    for (int64_t i = 0; i < rows; ++i) {
      for (int64_t j = 0; j < cols; ++j) {
        // The grid starts one cell off-canvas, so edge dots are cut by the frame rather than
        // missing.
        const double x = X * j - X, y = X * i - X;
        // t is 0 at the top-left corner and 1 at x = w, y = h (0.5 + 0.5). Clamping keeps the
        // off-canvas cells within that range.
        const double t = unit_clamp(0.5 * x / w + 0.5 * y / h);
        // The base radius runs from 0.125X to 0.475X along t. The beat factor multiplies it by up
        // to 1 + 0.6*e*p, scaled per diagonal by |sin(0.35(i+j))|. For example, t = 1, e*p = 1 and
        // a sine of 1 give 0.475X * 1.6 = 0.76X.
        const double r = (0.25 + 0.7 * t) * 0.5 * X *
                         (1 + 0.6 * e * p * (0.6 + 0.4 * std::fabs(std::sin(0.35 * static_cast<double>(i + j)))));
        // The negated comparison also skips NaN radii, along with dots too small to matter.
        if (!(r > 0.4)) continue;
        // Dots whose i + j is a multiple of 7 take the accent colour. The radius is kept between
        // 0.4 and 0.8X.
        fill(scene, (i + j) % 7 == 0 ? accent : dot, Circle{{x, y}, std::fmax(std::fmin(r, 0.8 * X), 0.4)});
      }
    }
    draw_vignette(scene, w, h, dot, 0.25);
  }
};

// 46 soft bubbles rise from below the frame and wrap back to the bottom. Each one drifts sideways,
// and all of them lift together on the pulse.
class BgCarFloatingBubbles final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-floating-bubbles", "Floating Bubbles", "#7fe7ff",
                        {"mood:playful", "mood:dreamy", "energy:low", "format:music", "format:podcast", "topic:nature"},
                        "Iridescent soap bubbles rise and wobble, giving an extra bob on every beat. Light and dreamy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "bgTop", "Sky top", "#bdf0ff", "Colors");
    f = color_field(std::move(f), "bgBottom", "Sky bottom", "#6fb7ff", "Colors");
    f = color_field(std::move(f), "bubbleA", "Bubble tint A", "#ffd6f5", "Colors");
    f = color_field(std::move(f), "bubbleB", "Bubble tint B", "#d6fff0", "Colors");
    f = slider_field(std::move(f), "bob", "Beat bob", 0.6, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "rise", "Rise speed", 1.0, 0.25, 3.0, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), read_color(cfg, "bgBottom"));
    const Color A = read_color(cfg, "bubbleA"), Bt = read_color(cfg, "bubbleB");

    // Rise speed enters beat_time as a quarter of the slider, floored at 0.01 so that a zero
    // slider still passes a positive rate.
    const double c = beat_time(ctx, g.s, 0.25 * std::fmax(read_number(cfg, "rise"), 0.01));
    const double p = g.pulse(4);
    // A lift in canvas units: 3 units at full pulse, bob and intensity. Each bubble scales it by
    // its own factor of 0.5 to 1.5 below.
    const double bob = 3 * m * p * read_number(cfg, "bob") * g.I;
    // Intensity 0 gives bubbles at 0.6 of base size, and intensity 1 gives 1.2.
    const double size = 0.6 + 0.6 * g.I;
    // All bubbles draw into one layer, which must be closed by the pop_layer after the loop.
    push_frame_layer(scene, w, h, Mix::Normal);
    // Every per-bubble value comes from element_hash keyed on the index, so each bubble keeps its
    // size, lane and tint from frame to frame.
    for (int i = 0; i < 46; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      const double R = (2 + 7 * hk(2)) * m * size;
      // The fmod phase runs over 1.2, moving y from 1.1h (below the frame) up to -0.1h. For
      // example, phase 0.6 gives 1.1h - 0.72h = 0.38h. Subtracting the bob raises the bubble on
      // the beat.
      const double y = 1.1 * h - 1.2 * h * std::fmod(hk(4) + (0.3 + 0.7 * hk(3)) * c, 1.2) - (hk(6) + 0.5) * bob;
      // Skips bubbles wholly above or below the frame before any drawing work is done.
      if (y < -R || y > h + R) continue;
      // Each bubble sways about its lane by up to 2 to 3 units; its index offsets the sine so
      // neighbours do not sway in step.
      const double x = w * hk(1) + 2 * m * (hk(5) + 0.5) * std::sin(i + 2 * c);
      const Color T = lerp_color(A, Bt, hk(7));
      // N scales every alpha of this bubble, from 0.4 to 0.8 when the hash spans its range.
      const double N = 0.4 + 0.4 * hk(8);
      // Centring the gradient up-left of the bubble centre gives an off-centre sheen.
      const Point light{x - 0.3 * R, y - 0.3 * R};
      // The gradient fades from white at the light point, through the tint, to fully transparent
      // at radius R. The bubble edge therefore comes from the rim stroke, not from the fill.
      fill(scene,
           render::RadialGradient{light,
                                  0.0,
                                  light,
                                  R,
                                  {{0.0f, kWhite.with_alpha(quantize8(0.7 * N))},
                                   {0.6f, T.with_alpha(quantize8(0.5 * N))},
                                   {0.85f, T.with_alpha(quantize8(0.25 * N))},
                                   {1.0f, T.with_alpha(0)}},
                                  render::Extend::Pad},
           Circle{{x, y}, R});
      // The rim sits just inside the fill radius, with its width floored at 1 so that small
      // bubbles still show an outline.
      stroke(scene, std::fmax(0.06 * R, 1.0), kWhite.with_alpha(quantize8(0.7 * N)), Circle{{x, y}, 0.92 * R});
      // A small white highlight is placed up-left, and its radius is floored at 0.4 so it never
      // becomes zero.
      fill(scene, kWhite.with_alpha(quantize8(N)), Circle{{x - 0.35 * R, y - 0.4 * R}, std::fmax(0.16 * R, 0.4)});
    }
    // Closes the layer opened before the loop. Removing either call would unbalance the scene's
    // layer stack.
    scene.pop_layer();
  }
};

// 150 rotated paper rectangles fall through the frame and wrap to the top. Each is nudged left or
// right on every pulse, with its colour chosen by index from four swatches.
class BgCarConfettiBurst final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-confetti-burst", "Confetti Burst", "#ff5d8f",
                        {"mood:playful", "mood:euphoric", "energy:high", "format:music", "topic:party"},
                        "Bright paper confetti tumbles and spins down the screen with a fresh burst on every beat. "
                        "Party-time.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#1d1140", "Colors");
    f = color_field(std::move(f), "c1", "Confetti 1", "#ff5d8f", "Colors");
    f = color_field(std::move(f), "c2", "Confetti 2", "#ffd43b", "Colors");
    f = color_field(std::move(f), "c3", "Confetti 3", "#4dd6ff", "Colors");
    f = color_field(std::move(f), "c4", "Confetti 4", "#7bff8f", "Colors");
    f = slider_field(std::move(f), "fall", "Fall speed", 1.0, 0.25, 3.0, 0.05, "Motion");
    f = slider_field(std::move(f), "spin", "Spin", 1.0, 0, 3.0, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color pal[4] = {read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3"), read_color(cfg, "c4")};
    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, kBlack, 0.3));

    // Fall speed is the beat_time rate, floored at 0.01 so that a zero slider still passes a
    // positive rate.
    const double c = beat_time(ctx, g.s, std::fmax(read_number(cfg, "fall"), 0.01));
    const double p = g.pulse(5);
    const double size = 0.7 + 0.5 * g.I;
    // Adding 1 means spin 0 still turns pieces at a base rate; spin 3 turns them four times as
    // fast.
    const double q = read_number(cfg, "spin") + 1;
    for (int i = 0; i < 150; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      // Each piece's vertical phase wraps in [0, 1) for non-negative inputs, at its own speed of
      // 0.4 to 1.2 times c.
      const double phi = std::fmod(hk(2) + (0.4 + 0.8 * hk(1)) * c, 1.0);
      // Phase 0 sits 4 units above the frame and phase 1 sits 4 units below it, so pieces appear
      // and vanish off-canvas.
      const double ty = phi * (h + 8 * m) - 4 * m;
      // The hash splits the pieces into two groups that kick in opposite directions on the pulse.
      const double kick = hk(4) > 0.5 ? p : -p;
      const double tx = hk(3) * w + 3 * m * std::sin(3 * c + i) + 4 * m * g.I * kick;
      // Starts each piece at a hashed angle and adds (i + 2c) * q, so rotation speeds up with
      // spin.
      const double theta = kTau * hk(6) + (i + 2 * c) * q;
      const double Y = (1 + 1.6 * hk(5)) * m * size;
      // The rectangle is centred on the origin (1.4Y by 0.9Y) and rotated about its own centre
      // before being moved to (tx, ty). Alpha runs from 0.7 to 1 and is clamped.
      fill(scene, pal[i % 4].with_alpha(quantize8(unit_clamp(0.7 + 0.3 * hk(7)))),
           Rect{-0.7 * Y, -0.45 * Y, 0.7 * Y, 0.45 * Y}, Affine::translate(tx, ty) * Affine::rotate(theta));
    }
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

// Eleven wavy polylines span the frame at even heights. Each has its own frequency and drifting
// phase, and all share an amplitude that breathes with time.
class BgCarDoodleSquiggles final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-doodle-squiggles", "Doodle Squiggles", "#ff8a3d",
                        {"mood:playful", "mood:warm", "energy:mid", "format:music", "format:podcast", "topic:study"},
                        "Hand-drawn wavy marker lines that wiggle and breathe in time with the tempo. Sketchbook fun.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "bgColor", "Paper", "#fffaf0", "Colors");
    f = color_field(std::move(f), "ink1", "Ink 1", "#ff8a3d", "Colors");
    f = color_field(std::move(f), "ink2", "Ink 2", "#3d8bff", "Colors");
    f = color_field(std::move(f), "ink3", "Ink 3", "#ff4d87", "Colors");
    f = slider_field(std::move(f), "wiggle", "Wiggle", 0.6, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "thickness", "Line weight", 1.0, 0.4, 2.5, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color inks[3] = {read_color(cfg, "ink1"), read_color(cfg, "ink2"), read_color(cfg, "ink3")};
    fill_frame(scene, w, h, read_color(cfg, "bgColor"));

    // beat_time with rate 1 drives both the phase drift and the breathing below.
    const double c = beat_time(ctx, g.s, 1);
    const double iw = g.I * read_number(cfg, "wiggle");
    // With wiggle or intensity at 0, the amplitude factor still leaves the lines wavy at half
    // strength.
    const double a = 0.5 + iw;
    // The breathing factor swings by ±0.35*iw, completing one cycle per unit of c.
    const double beta = 1 + 0.35 * iw * std::sin(kTau * c);
    // Line weight follows the canvas unit and the slider, floored at 1.5 so lines stay visible on
    // small canvases.
    const double L = std::fmax(0.9 * m * read_number(cfg, "thickness"), 1.5);
    // M runs from 0 to 10 and centres line M at (M + 0.5)/11 of the height. For example, M = 0
    // sits at h/22 and M = 10 at 21h/22.
    for (int M = 0; M <= 10; ++M) {
      auto hk = [&](double k) { return element_hash(M, k); };
      const double W = (3 + 4 * hk(1)) * m * a;
      // Each line gets 2 to 5 main wave cycles across its width, depending on the hash.
      const double n = 2 + 3 * hk(2);
      // The phase starts at a hashed angle and drifts at its own rate, so the lines slide
      // independently.
      const double S = kTau * hk(3) + 0.25 * kTau * (hk(4) + 0.5) * c;
      BezPath path;
      // The curve is sampled at 49 points (q from 0 to 48) and joined with straight segments.
      for (int q = 0; q <= 48; ++q) {
        const double u = q / 48.0;
        // x spans from 3 units left of the frame to 3 units right of it, so line ends are never
        // seen. A weaker second harmonic at 2.3 times the frequency breaks the regular sine.
        const Point pt{(w + 6 * m) * u - 3 * m, (M + 0.5) / 11 * h + W * beta * std::sin(kTau * n * u + S) +
                                                    0.3 * W * std::sin(2.3 * kTau * n * u + 1.7 * S)};
        if (q == 0)
          path.move_to(pt);
        else
          path.line_to(pt);
      }
      // Ink colours cycle by line index. Each stroke width is 0.8 to 1.3 times the base weight.
      stroke(scene, (0.8 + 0.5 * hk(5)) * L, inks[M % 3], std::move(path));
    }
  }
};

// Diagonal stripes in a three-slot pattern: c1, backdrop, c3. They scroll steadily and step
// forward on each pulse.
class BgCarCandyStripes final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-candy-stripes", "Candy Stripes", "#ff5470",
                        {"mood:playful", "mood:uplifting", "energy:mid", "format:music", "topic:retro"},
                        "Diagonal candy-cane stripes scroll smoothly and jump forward a notch on each beat. Sweet and "
                        "snappy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "c1", "Stripe 1", "#ff5470", "Colors");
    f = color_field(std::move(f), "c2", "Stripe 2", "#fff0f3", "Colors");
    f = color_field(std::move(f), "c3", "Stripe 3", "#5ad1ff", "Colors");
    f = slider_field(std::move(f), "stripeW", "Stripe width", 1.0, 0.4, 2.5, 0.05, "Style");
    f = slider_field(std::move(f), "scroll", "Scroll", 1.0, 0, 3.0, 0.05, "Motion");
    f = slider_field(std::move(f), "jump", "Beat jump", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color c1 = read_color(cfg, "c1"), c3 = read_color(cfg, "c3");
    fill_frame(scene, w, h, read_color(cfg, "c2"));

    // A zero or negative scroll is floored at 0 before it reaches beat_time.
    const double c = beat_time(ctx, g.s, std::fmax(read_number(cfg, "scroll"), 0.0));
    // Stripe pitch follows the canvas unit and the slider, floored at 6.
    const double SW = std::fmax(8 * m * read_number(cfg, "stripeW"), 6.0);
    // The band is 1.5 times (w + h) on each side and centred on the canvas. Its half-extent
    // therefore exceeds the half-diagonal, so the rotated stripes cover every corner.
    const double D = 1.5 * (w + h);
    // Four extra stripes cover the offset shift. The cap of 180 bounds the fill count.
    const int64_t n = capped(std::ceil(D / SW) + 4, 180);
    const double p = g.pulse(6);
    // The offset combines a beat jump with 1.5 stripe pitches per unit of c, wrapped at 3*SW, the
    // pattern's period, so the wrap is seamless. For example, c = 2 with no jump gives 3*SW, which
    // wraps to 0.
    const double O = std::fmod(p * read_number(cfg, "jump") * g.I * SW + c * 1.5 * SW, 3 * SW);
    const double k45 = 1 / std::sqrt(2.0);
    // A 45-degree rotation that places the stripe coordinates' origin at the canvas centre.
    const Affine diag{k45, -k45, k45, k45, w / 2, h / 2};
    for (int64_t k = 0; k < n; ++k) {
      // Every third slot is skipped, so the c2 backdrop filled earlier shows through as the middle
      // colour.
      if (k % 3 == 1) continue;
      const double x0 = k * SW - D / 2 + O;
      // Each stripe covers 0.66 of its slot. The remaining 0.34 shows the backdrop between
      // stripes.
      fill(scene, k % 3 == 0 ? c1 : c3, Rect{x0, -D / 2, x0 + 0.66 * SW, D / 2}, diag);
    }
    draw_vignette(scene, w, h, c1, 0.2);
  }
};

// Nine jelly blobs stand on a floor line. Each one hops on its own sine plus the pulse, squashes
// or stretches with height, and carries a shadow, gradient body and two eyes.
class BgCarBouncingBlobs final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-bouncing-blobs", "Bouncing Blobs", "#ff79c6",
                        {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:party"},
                        "A row of cute jelly blobs squashing and springing up on every beat. Bouncy and adorable.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgTop", "Sky top", "#3a2a6b", "Colors");
    f = color_field(std::move(f), "bgBottom", "Floor", "#1a1240", "Colors");
    f = color_field(std::move(f), "blobA", "Blob A", "#ff79c6", "Colors");
    f = color_field(std::move(f), "blobB", "Blob B", "#8be9fd", "Colors");
    f = color_field(std::move(f), "blobC", "Blob C", "#ffd866", "Colors");
    f = slider_field(std::move(f), "bounce", "Bounce height", 0.7, 0, 1, 0.05, "Motion");
    f = slider_field(std::move(f), "squash", "Squash", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color blobs[3] = {read_color(cfg, "blobA"), read_color(cfg, "blobB"), read_color(cfg, "blobC")};
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), read_color(cfg, "bgBottom"));

    // The floor line sits at 0.82 of the height; blobs rest on it and shadows sit just below it.
    const double G = 0.82 * h;
    const double J = g.I * read_number(cfg, "bounce");
    const double squash = read_number(cfg, "squash");
    const double c = beat_time(ctx, g.s, 1);
    // Blobs are evenly spaced: blob R is centred at (R + 0.5)/9 of the width.
    for (int R = 0; R < 9; ++R) {
      const double h1 = element_hash(R, 1), h2 = element_hash(R, 2);
      const double x = (R + 0.5) / 9 * w;
      const double r = (5 + 3 * h1) * m;
      // A canvas without area has blobs of radius 0, which no transform can scale.
      if (!(r > 0)) continue;
      const Color col = blobs[R % 3];
      // Even-index blobs run at half speed, so with s = 1 their pulse period is B / 0.5 = 2B,
      // while odd blobs use B.
      const double period = g.c.B / std::fmax(g.s * (0.5 + 0.5 * (R % 2)), 0.01);
      const double d = beat_pulse(g.c.f, period, 2);
      // X is the hop height factor: 0.4 of a positive half-sine offset per blob, plus 0.6 of that
      // blob's pulse, scaled by J.
      const double X = (0.4 * std::fmax(std::sin(kTau * (0.5 * h2 + c)), 0.0) + 0.6 * d) * J;
      // At X = 0 the blob rests on the floor (its centre is r above G); X = 1 lifts it by 0.4h.
      const double cy = G - 0.4 * h * X - r;
      // X = 0.5 gives a round blob. Lower X squashes it, higher X stretches it, and the scale is
      // floored at 0.3. For example, squash 1 and X = 0 give sy = 0.7.
      const double sy = std::fmax(1 + 0.6 * squash * (X - 0.5), 0.3);
      // Dividing one axis and multiplying the other keeps rx*ry = r*r. For example, sy = 0.7 gives
      // rx ≈ 1.43r and ry = 0.7r.
      const double rx = r / sy, ry = r * sy;
      // The shadow stays on the floor but shrinks and fades as the blob rises.
      glow_dot(scene, x, G + 0.15 * r, (1.4 - 0.5 * X) * rx, kBlack, 0.35 * (1 - 0.4 * X));
      // Maps a circle of radius r at the origin onto the rx by ry ellipse centred at (x, cy).
      const Affine body{rx / r, 0, 0, ry / r, x, cy};
      const Point light{x - 0.3 * rx, cy - 0.3 * ry};
      // The gradient stays in frame coordinates: its brush transform undoes the body's.
      scene.fill(render::FillRule::NonZero, body,
                 render::RadialGradient{light,
                                        0.0,
                                        light,
                                        std::max(rx, ry),
                                        {{0.0f, lerp_color(col, kWhite, 0.4)},
                                         {0.7f, col},
                                         {1.0f, lerp_color(col, kBlack, 0.3)}},
                                        render::Extend::Pad},
                 body.inverse(), Circle{{0, 0}, r});
      // Two eyes are placed at ±0.35 rx, slightly above centre. Each is a white disc with a
      // smaller black pupil drawn on top.
      for (double dx : {-0.35, 0.35}) {
        const Point eye{x + dx * rx, cy - 0.1 * ry};
        fill(scene, kWhite, Circle{eye, std::fmax(0.12 * r, 0.4)});
        fill(scene, kBlack, Circle{eye, std::fmax(0.06 * r, 0.4)});
      }
    }
  }
};

// A grid of two-colour polka dots. A wave travels across the diagonals, swelling the dots, and
// each dot carries a small white shine.
class BgCarPolkaBounce final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-polka-bounce", "Polka Dot Bounce", "#ff477e",
                        {"mood:playful", "mood:nostalgic", "energy:mid", "format:music", "topic:retro"},
                        "A neat grid of polka dots scale-bouncing in rolling beat patterns. Retro and rhythmic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#ffe66d", "Colors");
    f = color_field(std::move(f), "dotA", "Dot A", "#ff477e", "Colors");
    f = color_field(std::move(f), "dotB", "Dot B", "#2ec4b6", "Colors");
    f = slider_field(std::move(f), "grid", "Grid density", 1.0, 0.5, 2.0, 0.1, "Style");
    f = slider_field(std::move(f), "bounce", "Bounce", 0.7, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color dots[2] = {read_color(cfg, "dotA"), read_color(cfg, "dotB")};
    fill_diagonal_gradient(scene, w, h, bg, lerp_color(bg, kWhite, 0.25));

    // Cell pitch shrinks as grid density rises; the density is floored at 0.1 and the pitch at 10.
    // For example, m = 4 and grid 2 give 24.
    const double L = std::fmax(m * 12 / std::fmax(read_number(cfg, "grid"), 0.1), 10.0);
    // One extra row and column cover the partial edge cell. Each dimension is capped at 40.
    const int64_t rows = capped(std::ceil(h / L) + 1, 40);
    const int64_t cols = capped(std::ceil(w / L) + 1, 40);
    // Q advances one full turn per unit of beat time, which moves the wave along.
    const double Q = kTau * beat_time(ctx, g.s, 1);
    const double J = g.I * read_number(cfg, "bounce");
    // An alpha of 153/255, that is 0.6.
    const Color shine = kWhite.with_alpha(quantize8(153 / 255.0));
    for (int64_t i = 0; i < rows; ++i) {
      for (int64_t j = 0; j < cols; ++j) {
        const double x = (j + 0.5) * L, y = (i + 0.5) * L;
        // Only the positive half of the sine swells a dot, so the base radius is 0.32L and the
        // peak is 0.32L * (1 + 0.8J). The (i + j) term makes the wave move along the diagonals.
        const double r =
            0.32 * L * (1 + 0.8 * J * std::fmax(std::sin(0.5 * static_cast<double>(i + j) - Q), 0.0));
        // Also skips NaN radii.
        if (!(r > 0.4)) continue;
        // Alternating colours by (i + j) parity give a checkerboard.
        fill(scene, dots[(i + j) % 2], Circle{{x, y}, std::fmax(r, 0.4)});
        fill(scene, shine, Circle{{x - 0.3 * r, y - 0.3 * r}, std::fmax(0.25 * r, 0.4)});
      }
    }
  }
};

// A slowly turning fan of rays sits behind fourteen star bursts. Each burst pops at a hashed time
// in a four-beat cycle, overshoots, then fades out.
class BgCarComicStarburst final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-comic-starburst", "Comic Starburst", "#ffde59",
                        {"mood:playful", "mood:aggressive", "energy:high", "format:music", "topic:retro"},
                        "Cartoon POW! star bursts pop into view on the beat over a comic radial-ray backdrop. "
                        "Explosive.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.9);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#1a1a2e", "Colors");
    f = color_field(std::move(f), "rayColor", "Rays", "#3a2d6b", "Colors");
    f = color_field(std::move(f), "starA", "Burst A", "#ffde59", "Colors");
    f = color_field(std::move(f), "starB", "Burst B", "#ff5e7e", "Colors");
    f = color_field(std::move(f), "outline", "Outline", "#1a1a2e", "Colors");
    f = slider_field(std::move(f), "pop", "Pop punch", 0.8, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color ray = read_color(cfg, "rayColor"), outline = read_color(cfg, "outline");
    const Color stars[2] = {read_color(cfg, "starA"), read_color(cfg, "starB")};
    fill_frame(scene, w, h, bg);

    const double c = beat_time(ctx, g.s, 1);
    const Point centre{w / 2, h / 2};
    const double reach = w + h;
    // Fills the even sectors of 24, giving 12 wedges that turn 0.08 of a circle per unit of c. The
    // reach of w + h carries each wedge past the corners.
    for (int k = 0; k <= 22; k += 2) {
      const double a0 = kTau * k / 24 + kTau * 0.08 * c, a1 = kTau * (k + 1) / 24 + kTau * 0.08 * c;
      fill(scene, ray,
           closed_path({centre, {centre.x + reach * std::cos(a0), centre.y + reach * std::sin(a0)},
                        {centre.x + reach * std::cos(a1), centre.y + reach * std::sin(a1)}}));
    }
    const double e = g.I * read_number(cfg, "pop");
    for (int j = 0; j < 14; ++j) {
      auto hk = [&](double k) { return element_hash(j, k); };
      // Each star's age within a repeating cycle of 4, offset by its hash. C++ fmod keeps the sign
      // of the dividend, so negative ages are wrapped up into [0, 4).
      double phi = std::fmod(c - 4 * hk(1), 4.0);
      if (phi < 0) phi += 4;
      // A star is only live for the first 1.4 units of its cycle; t is its life fraction.
      const double t = phi / 1.4;
      if (t > 1) continue;
      // Opacity falls linearly from 1 at birth to 0 at the end of the star's life.
      const double a = unit_clamp(1 - t);
      // Skips stars in the last 2% of their life, which would be nearly invisible.
      if (a <= 0.02) continue;
      // Size reaches full within the first sixth of life. The pop overshoot of 1 + 0.3e decays to
      // 1 over the first quarter. For example, t = 0.1 gives 0.6 of full size times (1 + 0.18e).
      const double P = (5 + 6 * hk(4)) * m * std::fmin(6 * t, 1.0) * (1 + 0.3 * e * (1 - std::fmin(4 * t, 1.0)));
      if (P <= 1) continue;
      const double cx = hk(2) * w, cy = hk(3) * h;
      const double rho = kTau * hk(5) + 0.3 * c;
      // The tip count is 9 plus the floored 4*hk(6).
      const uint32_t n = 9 + static_cast<uint32_t>(std::floor(4 * hk(6)));
      const float alpha = quantize8(a);
      const Color body = stars[j % 2];
      // The three layers must stay in this order: an enlarged outline behind, the body over it,
      // then a paler, smaller core on top.
      fill(scene, outline.with_alpha(alpha), star_path(cx, cy, 1.08 * P, 0.55, n, rho));
      fill(scene, body.with_alpha(alpha), star_path(cx, cy, P, 0.55, n, rho));
      fill(scene, lerp_color(body, kWhite, 0.6).with_alpha(alpha), star_path(cx, cy, 0.55 * P, 0.6, n, rho));
    }
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

// Nine puffy clouds drift sideways across a gradient sky with a sun glow. Each cloud is five
// overlapping circles laid over a shade copy and bobbing at its own rate.
class BgCarCloudBobble final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-cloud-bobble", "Cloud Bobble", "#ffffff",
                        {"mood:calm", "mood:playful", "energy:low", "format:music", "format:podcast", "topic:nature"},
                        "Puffy cartoon clouds drift across a sunny sky, bobbing gently up and down with the tempo. "
                        "Cosy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.5);
    f = color_field(std::move(f), "skyTop", "Sky top", "#7ec8ff", "Colors");
    f = color_field(std::move(f), "skyBottom", "Sky bottom", "#cdeeff", "Colors");
    f = color_field(std::move(f), "cloud", "Cloud", "#ffffff", "Colors");
    f = color_field(std::move(f), "cloudShade", "Cloud shade", "#d7ecff", "Colors");
    f = slider_field(std::move(f), "drift", "Drift speed", 1.0, 0, 3.0, 0.05, "Motion");
    f = slider_field(std::move(f), "bob", "Bob", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    fill_vertical_gradient(scene, w, h, read_color(cfg, "skyTop"), read_color(cfg, "skyBottom"));
    // The sun glow is placed at a fixed spot in the upper right.
    glow_dot(scene, 0.85 * w, 0.18 * h, 30 * m, Color::rgba8(0xff, 0xf6, 0xc8), 0.5);

    // Elapsed beats (f over B), which drives both drift and bob below.
    const double N = g.c.f / g.c.B;
    // Drift distance grows linearly with N, scaled by speed and the drift slider; the slider is
    // floored at 0.
    const double D = 6 * m * g.s * std::fmax(read_number(cfg, "drift"), 0.0) * N;
    const double b = read_number(cfg, "bob") * g.I;
    const double size = 0.7 + 0.4 * g.I;
    // Clouds wrap over the canvas width plus 40 units, so they leave 20 units past one side before
    // reappearing on the other.
    const double U = w + 40 * m;
    // An alpha of 230/255 lets a little sky show through the shade.
    const Color shade = read_color(cfg, "cloudShade").with_alpha(quantize8(230 / 255.0));
    const Color body = read_color(cfg, "cloud");
    struct Lobe {
      double dx, dy, r;
    };
    // Lobe offsets and radii are in units of the cloud radius r.
    static constexpr Lobe kLobes[5] = {
        {-1.3, 0.15, 0.7}, {-0.5, -0.25, 0.95}, {0.5, -0.2, 1.0}, {1.35, 0.1, 0.75}, {0, 0.3, 1.1}};
    // The wrap needs a width: a canvas without one has no clouds.
    for (int i = 0; i < (U > 0 ? 9 : 0); ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      // The hashed start plus per-cloud drift wraps within U, then shifts 20 units left. For
      // non-negative arguments, this keeps x in [-20m, w+20m).
      const double x = std::fmod(hk(1) * U + (hk(2) + 0.5) * D, U) - 20 * m;
      // Clouds sit between 0.12 and 0.82 of the height and bob by up to 3 units, each at 0.5 to 1
      // times the base rate, with the index as a phase offset.
      const double cy = (0.12 + 0.7 * hk(3)) * h + 3 * m * b * std::sin(kTau * g.s * N * (0.5 + 0.5 * hk(4)) + i);
      const double r = (5 + 6 * hk(5)) * m * size;
      // Every shade lobe is drawn first, 0.18r lower than the body lobes. The body pass then
      // covers most of it, leaving the shade visible only along the bottom edge.
      for (const Lobe& l : kLobes)
        fill(scene, shade, Circle{{x + l.dx * r, cy + l.dy * r + 0.18 * r}, std::fmax(l.r * r, 0.4)});
      for (const Lobe& l : kLobes) fill(scene, body, Circle{{x + l.dx * r, cy + l.dy * r}, std::fmax(l.r * r, 0.4)});
    }
  }
};

// Ninety shapes (hearts, five-tip stars and shiny circles, chosen by index mod 3) fall and wrap
// through the frame. The pulse speeds up the time that drives them.
class BgCarShapeRain final : public Background {
 public:
  ComponentMeta describe() const override {
    return cartoon_meta("bg-car-shape-rain", "Shape Rain", "#ff6b9d",
                        {"mood:playful", "mood:romantic", "energy:mid", "format:music", "topic:love"},
                        "Cute hearts, stars and circles rain down, falling faster the busier the beat. Sweet and "
                        "lively.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgTop", "Backdrop top", "#2b1b53", "Colors");
    f = color_field(std::move(f), "bgBottom", "Backdrop bottom", "#10204a", "Colors");
    f = color_field(std::move(f), "s1", "Shape 1", "#ff6b9d", "Colors");
    f = color_field(std::move(f), "s2", "Shape 2", "#ffd166", "Colors");
    f = color_field(std::move(f), "s3", "Shape 3", "#6bf0ff", "Colors");
    f = slider_field(std::move(f), "fall", "Fall speed", 1.0, 0.25, 3.0, 0.05, "Motion");
    f = slider_field(std::move(f), "beatBoost", "Beat boost", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const CartoonClock g = cartoon_clock(ctx);
    const double w = g.c.w, h = g.c.h, m = g.c.u;
    const Color bottom = read_color(cfg, "bgBottom");
    const Color pal[3] = {read_color(cfg, "s1"), read_color(cfg, "s2"), read_color(cfg, "s3")};
    fill_vertical_gradient(scene, w, h, read_color(cfg, "bgTop"), bottom);

    const double p = g.pulse(3);
    // The pulse term multiplies the time value from beat_time. With beatBoost or intensity at 0,
    // this reduces to plain beat time.
    const double c = beat_time(ctx, g.s, std::fmax(read_number(cfg, "fall"), 0.01)) *
                     (1 + p * read_number(cfg, "beatBoost") * g.I);
    const double size = 0.7 + 0.5 * g.I;
    for (int i = 0; i < 90; ++i) {
      auto hk = [&](double k) { return element_hash(i, k); };
      // The phase maps to the range from 5 units above the frame to 5 units below it, each shape
      // falling at 0.4 to 1.3 times c.
      const double y = std::fmod(hk(3) + (0.4 + 0.9 * hk(2)) * c, 1.0) * (h + 10 * m) - 5 * m;
      const double x = hk(1) * w + 2 * m * std::sin(1.5 * c + i);
      const double V = (1.4 + 2.2 * hk(4)) * m * size;
      const double a0 = unit_clamp(0.65 + 0.35 * hk(5));
      const Color col = pal[i % 3].with_alpha(quantize8(a0));
      // The shared angle value rotates hearts (at 0.4 times the rate) and stars.
      const double sigma = 0.5 * (i + 0.8 * c);
      if (i % 3 == 0) {
        const double Vh = 0.7 * V;
        BezPath heart;
        // The heart is built around the origin with its point at +0.95Vh on y. The transform then
        // rotates it about the origin and moves it to (x, y).
        heart.move_to(0, 0.95 * Vh);
        heart.curve_to({-1.2 * Vh, 0.1 * Vh}, {-Vh, -0.9 * Vh}, {0, -0.3 * Vh});
        heart.curve_to({Vh, -0.9 * Vh}, {1.2 * Vh, 0.1 * Vh}, {0, 0.95 * Vh});
        heart.close();
        fill(scene, col, std::move(heart), Affine::translate(x, y) * Affine::rotate(0.4 * sigma));
      } else if (i % 3 == 1) {
        // Stars have five tips with an inner radius of 0.45 V, rotated by sigma about their own
        // centre.
        fill(scene, col, star_path(x, y, V, 0.45, 5, sigma));
      } else {
        fill(scene, col, Circle{{x, y}, std::fmax(0.8 * V, 0.4)});
        // Each circle gets a white shine at 0.8 of the shape's opacity, offset up-left.
        fill(scene, kWhite.with_alpha(quantize8(std::fmin(0.8 * a0, 1.0))),
             Circle{{x - 0.25 * V, y - 0.25 * V}, std::fmax(0.22 * V, 0.4)});
      }
    }
    // The vignette uses the bottom backdrop colour so the edges blend into the lower gradient.
    draw_vignette(scene, w, h, bottom, 0.4);
  }
};

}  // namespace

// Appends the ten Cartoon backgrounds in a fixed order, each as a newly constructed instance owned
// by the list.
void add_bgpack_cartoon(BackgroundList& out) {
  out.push_back(std::make_unique<BgCarHalftonePop>());
  out.push_back(std::make_unique<BgCarFloatingBubbles>());
  out.push_back(std::make_unique<BgCarConfettiBurst>());
  out.push_back(std::make_unique<BgCarDoodleSquiggles>());
  out.push_back(std::make_unique<BgCarCandyStripes>());
  out.push_back(std::make_unique<BgCarBouncingBlobs>());
  out.push_back(std::make_unique<BgCarPolkaBounce>());
  out.push_back(std::make_unique<BgCarComicStarburst>());
  out.push_back(std::make_unique<BgCarCloudBobble>());
  out.push_back(std::make_unique<BgCarShapeRain>());
}

}  // namespace melvox::component

// The Neon pack: the line as glowing signage (tubes, bulbs, a laser, chrome, outlines, stacked
// copies, arcs, pastel halos, a bulb sign and a cycling hue). Every member fades in and out on
// the line envelope.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/pack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace pack;
// Used for the angular steps of ring_glow and the sine of NeVaporGlow's float.
constexpr double kPi = std::numbers::pi;

// The entry arrives by value, so setting its category to "Neon" changes only this copy before
// describe_entry turns it into the metadata.
ComponentMeta neon_meta(CatalogueEntry e) {
  e.category = "Neon";
  return describe_entry(e);
}

// Per-frame state of one visible line shared by every template here: the laid-out block, the
// envelope, the frame within the line and the beat length; ox, oy, W and H only forward the
// block's geometry.
struct Lit {
  LineBlock block;
  double env;  // not clamped
  // The line's frame counter as a double, so templates can divide and take fmod without integer
  // truncation.
  double f;
  // Beat length in frames, taken from beat_frames; period_phase, the float, the power-on front and
  // the hue step are all measured against it.
  double B;
  double ox() const { return block.x; }
  double oy() const { return block.y; }
  double W() const { return block.width; }
  double H() const { return block.height; }
};

// Computes the envelope first and lays out the block only when the line is visible, so fully faded
// frames cost no layout; NeVaporGlow alone overrides the line height and spacing defaults.
std::optional<Lit> light(const LineContext& ctx, float line_height = 1.05f, float spacing = 0.02f) {
  const double env = line_envelope(ctx, 0.82);
  // Written as a negated comparison so that a NaN envelope is rejected along with zero and
  // negative values; callers return without drawing.
  if (!(env > 0)) return std::nullopt;
  return Lit{layout_line_block(ctx, ctx.config, line_height, spacing), env, static_cast<double>(ctx.frame_in_line),
             beat_frames(ctx.frames_per_beat)};
}

// Every alpha of the pack is clamped to 0..1 before it is quantised.
Rgba lit_colour(Rgba c, double alpha) { return with_alpha(c, clamp01(alpha)); }

// The phase of a member's own period of B / speed frames: 0 at its start, towards 1.
double period_phase(const Lit& l, double speed) {
  // The speed is floored at 0.01, which keeps a zero or negative slider from dividing by zero or
  // reversing time; e.g. B = 30 and speed 2 give Q = 15, and f = 40 gives fmod 10, so phase 0.667.
  const double Q = l.B / std::fmax(speed, 0.01);
  return std::fmod(l.f, Q) / Q;
}

// One ring of copies: its offset distance in pixels and its alpha before clamping.
struct Ring {
  double radius, alpha;
};

// Extra copies of one draw around its place: for each ring in order, n copies translated by
// r (cos, sin) of j 2 pi / n; the caller draws the original on top afterwards.
template <class Draw>
void ring_glow(int n, std::initializer_list<Ring> rings, Rgba colour, Draw&& draw) {
  // Rings are drawn in list order, so a later ring lands on top of an earlier one; each ring's
  // colour is clamped once and shared by its n copies.
  for (const Ring& r : rings) {
    const Rgba c = lit_colour(colour, r.alpha);
    for (int j = 0; j < n; ++j) {
      // Copies are evenly spaced starting on the positive x axis; with n = 8 they sit every 45
      // degrees, (r, 0), (0.707r, 0.707r), (0, r) and so on.
      const double theta = static_cast<double>(j) * 2.0 * kPi / static_cast<double>(n);
      draw(r.radius * std::cos(theta), r.radius * std::sin(theta), c);
    }
  }
}

// Ring glow of the whole text at (x, y).
void text_ring_glow(render::Scene& scene, const LineBlock& b, double x, double y, int n, std::initializer_list<Ring> rings,
                    Rgba colour) {
  // Each copy is the whole text drawn at the given origin plus the ring offset.
  ring_glow(n, rings, colour, [&](double dx, double dy, Rgba c) { draw_text_at(scene, b, x + dx, y + dy, c); });
}

// Ring glow of one glyph in its place.
void glyph_ring_glow(render::Scene& scene, const LineBlock& b, const PlacedGlyph& g, int n,
                     std::initializer_list<Ring> rings, Rgba colour) {
  // Only the offset varies between copies; the remaining transform arguments match
  // draw_glyph_at_rest, so the halo lines up with the glyph drawn over it.
  ring_glow(n, rings, colour,
            [&](double dx, double dy, Rgba c) { draw_glyph_transformed(scene, b, g, dx, dy, 1, 1, 0, 0, 0, c); });
}

// Draws a glyph with zero offset and the same fixed transform arguments the ring copies use.
void draw_glyph_at_rest(render::Scene& scene, const LineBlock& b, const PlacedGlyph& g, Rgba c) {
  draw_glyph_transformed(scene, b, g, 0, 0, 1, 1, 0, 0, 0, c);
}

// The point at distance d along a rectangle's outline, walked clockwise from its top-left corner.
render::Point outline_point(double left, double top, double w, double h, double d) {
  if (d < w) return {left + d, top};
  if (d < w + h) return {left + w, top + d - w};
  if (d < 2 * w + h) return {left + w - (d - w - h), top + h};
  return {left, top + h - (d - 2 * w - h)};
}

// Scene x of the glyph's middle: block origin plus the glyph's offset plus half its advance; the
// laser and the shine measure their distance from this point.
double glyph_centre_x(const LineBlock& b, const PlacedGlyph& g) { return b.x + g.x + g.advance / 2.0; }

class NeTubeFlicker final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-tube-flicker", "Tube Flicker", "", "#ff2d78", "neon",
                      "Neon tube text that warm-up flickers on entry then glows brighter on every beat. Perfect for "
                      "dramatic reveals.",
                      {"mood:dark", "mood:dreamy", "energy:mid", "format:music", "topic:city", "topic:retro"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("pacifico", false, "#ff2d78");
    f = color_field(std::move(f), "glowColor", "Glow color", "#ff2d78", "Colors");
    return {add_sliders(std::move(f), {{"glowSize", "Glow size", "Style", 18, 4, 60, 1},
                                       {"flickerFrames", "Flicker duration", "Motion", 18, 0, 60, 2},
                                       {"beatBright", "Beat brightness", "Motion", 0.5, 0, 1, 0.05}})};
  }

 protected:
  // Order is: flicker factor, beat brightness, ring glow, then the text on top at the same
  // brightness b.
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    // The warm-up only runs when the setting is a number; the pattern depends on the frame alone.
    double phi = 1.0;
    // find is called only on an object; otherwise the iterator is end(), and the condition repeats
    // the object check so that end() is never compared against a lookup that did not happen.
    const auto it = cfg.is_object() ? cfg.find("flickerFrames") : cfg.end();
    // During the first flickerFrames frames, each frame whose hash of the frame number is at most
    // 0.38 drops to 0.12 brightness, so the same frame always flickers the same way on a
    // re-render.
    if (cfg.is_object() && it != cfg.end() && it->is_number() && l->f < it->get<double>()) {
      phi = hash01(12.9898 * l->f + 1.0) <= 0.38 ? 0.12 : 1.0;
    }
    // Brightness is env times flicker times a beat boost up to 1 + 0.5 beatBright; e.g. env 0.6,
    // phi 1, beatBright 0.5 and pulse 1 give 0.75, while env 1 gives 1.25, clamped to 1.
    const double b = clamp01(l->env * phi * (1.0 + 0.5 * read_number(cfg, "beatBright") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 4)));
    if (!(b > 0)) return;
    const double gs = read_number(cfg, "glowSize");
    // Two rings of eight copies at 0.4 and 0.85 of glowSize, the inner one twice as opaque;
    // glowSize 18 puts them at 7.2 and 15.3 pixels.
    text_ring_glow(scene, l->block, l->ox(), l->oy(), 8, {{0.4 * gs, 0.28 * b}, {0.85 * gs, 0.14 * b}},
                   read_color(cfg, "glowColor"));
    draw_text_at(scene, l->block, l->ox(), l->oy(), lit_colour(read_color(cfg, "textColor"), b));
  }
};

class NeMarqueeBulbs final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-marquee-bulbs", "Marquee Bulbs", "", "#ffe94e", "marquee",
                      "Small light bulbs chase clockwise around the text border in time with the beat. Classic "
                      "old-school marquee energy.",
                      {"mood:nostalgic", "mood:playful", "energy:mid", "format:music", "topic:retro", "topic:city"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("bebas", true, "#ffe94e");
    f = color_field(std::move(f), "bulbColor", "Bulb color", "#ffe94e", "Colors");
    return {add_sliders(std::move(f), {{"bulbCount", "Bulb count", "Style", 24, 8, 48, 2},
                                       {"bulbRadius", "Bulb size", "Style", 6, 2, 14, 1},
                                       {"padding", "Border padding", "Style", 22, 8, 60, 2},
                                       {"chaseSpeed", "Chase speed", "Motion", 1.0, 0.25, 4.0, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const double pad = read_number(cfg, "padding");
    // The bulb rectangle is the text block padded by pad on every side.
    const double left = l->ox() - pad, top = l->oy() - pad;
    const double Rw = l->W() + 2.0 * pad, Rh = l->H() + 2.0 * pad;
    // Perimeter of the padded rectangle; e.g. a 200 x 50 block with pad 22 gives Rw 244, Rh 94 and
    // S 676.
    const double S = 2.0 * (Rw + Rh);
    // At least four bulbs, whatever the slider holds.
    const uint32_t n = to_u32(std::fmax(read_number(cfg, "bulbCount"), 4.0));
    const double v = period_phase(*l, read_number(cfg, "chaseSpeed"));
    // z counts how many bulb slots the chase has advanced in this period; each step flips which
    // bulbs fall on lit slots.
    const uint64_t z = to_u64(std::floor(v * n));
    // Lit bulbs swell from 1 to 1.4 on the beat; the product with env is clamped when the colour
    // is made.
    const double lit = 1.0 + 0.4 * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 5);
    const double radius = read_number(cfg, "bulbRadius");
    const Rgba bulb = read_color(cfg, "bulbColor");
    for (uint32_t i = 0; i < n; ++i) {
      // Each bulb's position along the outline is its even share plus the shared chase phase,
      // wrapped into 0..1 by the fractional part before scaling to the perimeter.
      const double u = static_cast<double>(i) / n + v;
      const render::Point at = outline_point(left, top, Rw, Rh, (u - std::floor(u)) * S);
      // The lit pattern stays on the even slots while the bulbs run through it.
      const double factor = (i + z) % 2 == 0 ? lit : 0.15;
      fill_circle(scene, at.x, at.y, radius, lit_colour(bulb, factor * l->env));
    }
    // Text is drawn after the bulbs so the bulbs never cover it.
    draw_text_at(scene, l->block, l->ox(), l->oy(), lit_colour(read_color(cfg, "textColor"), l->env));
  }
};

class NeLaserScan final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-laser-scan", "Laser Scan", "", "#00f0ff", "scan",
                      "A bright laser beam sweeps left to right across the line, igniting each letter as it passes. "
                      "Sci-fi and punchy.",
                      {"mood:euphoric", "mood:mysterious", "energy:high", "format:music", "topic:space", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("teko", true, "#00f0ff");
    f = color_field(std::move(f), "laserColor", "Laser color", "#00f0ff", "Colors");
    return {add_sliders(std::move(f), {{"laserWidth", "Beam width", "Style", 4, 1, 12, 0.5},
                                       {"glowSpread", "Glow spread", "Style", 40, 10, 120, 5},
                                       {"scanSpeed", "Scan speed", "Motion", 1.0, 0.25, 3.0, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const LineBlock& b = l->block;
    const double env = l->env;
    // Beam x runs from the block's left edge to its right edge once per scanSpeed period, then
    // jumps back.
    const double bx = l->ox() + l->W() * period_phase(*l, read_number(cfg, "scanSpeed"));
    const Rgba laser = read_color(cfg, "laserColor");
    const Rgba text = read_color(cfg, "textColor");
    // Alpha of glyphs the beam has not reached yet.
    const double dim = std::fmin(0.15 * env, 1.0);
    for (const PlacedGlyph& g : collect_glyph_runs(b.layout)) {
      // d is positive once the beam has passed the glyph's centre and negative while the glyph is
      // still ahead.
      const double d = bx - glyph_centre_x(b, g);
      // k ramps from 0 to 1 over 0.15 W + 1 pixels behind the beam; the + 1 keeps the divisor
      // positive for an empty line. With W = 400, d = 30.5 gives k = 0.5.
      const double k = clamp01(d / (0.15 * l->W() + 1.0));
      // Interpolates from the dim alpha at k = 0 to env times k at k = 1, so glyphs ahead of the
      // beam stay dim and passed glyphs reach full envelope.
      const double alpha = dim + k * (clamp01(env * k) - dim);
      if (!(alpha > 0)) continue;
      // near falls from 1 at the beam to 0 at 0.12 W + 1 pixels on either side; squared, it drops
      // quickly, and ring glow is skipped once it falls below 0.01 (near under 0.1).
      const double near = 1.0 - std::fmin(std::fabs(d) / (0.12 * l->W() + 1.0), 1.0);
      const double g2 = near * near;
      if (g2 > 0.01) glyph_ring_glow(scene, b, g, 6, {{8, 0.35 * g2 * env}, {20, 0.15 * g2 * env}}, laser);
      draw_glyph_at_rest(scene, b, g, lit_colour(text, alpha));
    }
    const double spread = read_number(cfg, "glowSpread");
    // The beam extends a tenth of the block height above and below the text.
    const double y0 = l->oy() - 0.1 * l->H(), y1 = l->oy() + 1.1 * l->H();
    // Halo and beam are drawn after the glyphs, so they lie over the lettering.
    blurred_rect(scene, bx - spread, y0, bx + spread, y1, 4, 0.6 * spread, lit_colour(laser, 0.25 * env));
    stroke_segment(scene, bx, y0, bx, y1, read_number(cfg, "laserWidth"), lit_colour(laser, 0.9 * env));
  }
};

class NeChromeShine final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-chrome-shine", "Chrome Shine", "", "#c0c0c0", "chrome",
                      "A bright specular highlight glides across metallic letters, re-triggered on every beat. Shiny, "
                      "sleek, and cinematic.",
                      {"mood:elegant", "mood:epic", "energy:mid", "format:music", "topic:luxury"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("archivo", true, "#c0c0c0");
    f = color_field(std::move(f), "shineColor", "Shine color", "#ffffff", "Colors");
    f = color_field(std::move(f), "metalColor", "Metal base", "#8888aa", "Colors");
    return {add_sliders(std::move(f), {{"shineWidth", "Shine width", "Style", 0.18, 0.04, 0.5, 0.01},
                                       {"shineSpeed", "Shine speed", "Motion", 1.0, 0.25, 4.0, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const LineBlock& b = l->block;
    // The metal base is drawn first as the whole text; the shine is then layered glyph by glyph on
    // top.
    draw_text_at(scene, b, l->ox(), l->oy(), lit_colour(read_color(cfg, "metalColor"), l->env));
    // The shine centre travels from 0.15 W left of the block to 1.15 W, so it starts and ends
    // clear of the text.
    const double centre = l->ox() - 0.15 * l->W() + 1.3 * l->W() * period_phase(*l, read_number(cfg, "shineSpeed"));
    // Half-width in pixels; the + 1 keeps the divisor positive when the slider or width is zero.
    const double hw = read_number(cfg, "shineWidth") * l->W() + 1.0;
    // Strength moves between 0.55 and 0.9 of the envelope with the beat pulse.
    const double strength = (0.55 + 0.35 * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3)) * l->env;
    const Rgba shine = read_color(cfg, "shineColor");
    for (const PlacedGlyph& g : collect_glyph_runs(b.layout)) {
      // Falloff (1 - distance / hw) to the power 1.5; e.g. hw = 73 (0.18 x 400 + 1) and a glyph
      // 36.5 pixels away give about 0.354, and glyphs at hw or beyond get 0 and are skipped.
      const double sigma = std::pow(1.0 - std::fmin(std::fabs(glyph_centre_x(b, g) - centre) / hw, 1.0), 1.5);
      if (sigma > 0.005) draw_glyph_at_rest(scene, b, g, lit_colour(shine, strength * sigma));
    }
  }
};

class NeOutlinePulse final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-outline-pulse", "Outline Pulse", "", "#8b5cf6", "pulse",
                      "A neon glow outline expands and brightens on each beat, settling gently between hits. Great for "
                      "EDM and house.",
                      {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("oswald", true, "#8b5cf6");
    f = color_field(std::move(f), "glowColor", "Glow color", "#8b5cf6", "Colors");
    return {add_sliders(std::move(f), {{"glowBase", "Base glow", "Style", 12, 4, 40, 1},
                                       {"pulseStrength", "Pulse strength", "Motion", 0.8, 0, 2, 0.05},
                                       {"pulseSharp", "Pulse sharpness", "Motion", 4, 1, 10, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const double p = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, read_number(cfg, "pulseSharp"));
    // Glow size grows with the pulse; glowBase 12, pulseStrength 0.8 and p = 1 give V = 21.6.
    const double V = read_number(cfg, "glowBase") * (1.0 + read_number(cfg, "pulseStrength") * p);
    const Rgba glow = read_color(cfg, "glowColor");
    // The rectangle is grown by V / 2 on every side, its blur scales with V, and its alpha rises
    // from 0.25 to 0.45 of the envelope on the pulse.
    blurred_rect(scene, l->ox() - V / 2, l->oy() - V / 2, l->ox() + l->W() + V / 2, l->oy() + l->H() + V / 2, 4, V,
                 lit_colour(glow, (0.25 + 0.2 * p) * l->env));
    const double swell = 1.0 + 0.5 * p;
    // Rings at 0.3 V and 0.7 V whose alphas also swell by up to half again on the pulse.
    text_ring_glow(scene, l->block, l->ox(), l->oy(), 8, {{0.3 * V, 0.32 * swell * l->env}, {0.7 * V, 0.15 * swell * l->env}},
                   glow);
    draw_text_at(scene, l->block, l->ox(), l->oy(), lit_colour(read_color(cfg, "textColor"), l->env));
  }
};

class NeSynthwave final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-synthwave", "Synthwave", "", "#ff6ec7", "synth",
                      "Two color-shifted copies stack to create an 80s retro gradient feel, bobbing on the beat. Pure "
                      "synthwave nostalgia.",
                      {"mood:nostalgic", "mood:dreamy", "energy:mid", "format:music", "topic:retro"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("bebas", true, "#ff6ec7");
    f = color_field(std::move(f), "warmColor", "Warm color", "#ff6ec7", "Colors");
    f = color_field(std::move(f), "coolColor", "Cool color", "#00cfff", "Colors");
    return {add_sliders(std::move(f), {{"stackOffset", "Stack offset", "Style", 6, 0, 24, 1},
                                       {"bobAmount", "Beat bob", "Motion", 10, 0, 40, 1},
                                       {"bobSharp", "Bob sharpness", "Motion", 3, 1, 8, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const double bob =
        read_number(cfg, "bobAmount") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, read_number(cfg, "bobSharp"));
    const double stack = read_number(cfg, "stackOffset");
    // The cool copy is offset right and down by stackOffset and drawn first, so the warm copy sits
    // on top; both copies share the same beat bob.
    draw_text_at(scene, l->block, l->ox() + stack, l->oy() + (stack + bob),
                 lit_colour(read_color(cfg, "coolColor"), 0.7 * l->env));
    draw_text_at(scene, l->block, l->ox(), l->oy() + bob, lit_colour(read_color(cfg, "warmColor"), l->env));
  }
};

class NeElectric final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-electric", "Electric", "", "#7df9ff", "zap",
                      "Jittery electric arcs crackle around the text on every beat hit, with a persistent glow halo. "
                      "High-voltage energy.",
                      {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("teko", true, "#7df9ff");
    f = color_field(std::move(f), "arcColor", "Arc color", "#7df9ff", "Colors");
    return {add_sliders(std::move(f), {{"arcCount", "Arc count", "Style", 14, 4, 30, 2},
                                       {"arcLength", "Arc length", "Style", 22, 6, 60, 2},
                                       {"jitterAmp", "Jitter", "Motion", 4, 0, 16, 1},
                                       {"beatDecay", "Beat decay", "Motion", 3, 1, 8, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const double ox = l->ox(), oy = l->oy(), W = l->W(), H = l->H();
    const double P = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, read_number(cfg, "beatDecay"));
    const Rgba arc = read_color(cfg, "arcColor");
    // This halo reaches 8 pixels past the block and is drawn on every frame regardless of the
    // beat.
    blurred_rect(scene, ox - 8, oy - 8, ox + W + 8, oy + H + 8, 4, 16, lit_colour(arc, 0.15 * l->env));

    // Arc strength follows the beat pulse; arcs are drawn only while it exceeds 0.005.
    const double E = clamp01(0.9 * P * l->env);
    // At least one arc.
    const uint32_t n = to_u32(std::fmax(read_number(cfg, "arcCount"), 1.0));
    const double length = read_number(cfg, "arcLength");
    const double jitter = read_number(cfg, "jitterAmp");
    if (E > 0.005) {
      const double cx = ox + W / 2, cy = oy + H / 2;
      const double S = 2.0 * (W + H);
      for (uint32_t i = 0; i < n; ++i) {
        // New places and shapes on every frame.
        const double seed = 7.31 * i + 0.07 * l->f;
        double h[9];
        for (int k = 0; k < 9; ++k) h[k] = hash01(seed + k);
        // Each arc starts on the unpadded block outline at a hashed distance along its perimeter.
        const render::Point p = outline_point(ox, oy, W, H, h[0] * S);
        // The arc points outward from the block centre, turned by up to 0.6 radians either way for
        // hash values in 0..1.
        const double theta = std::atan2(p.y - cy, p.x - cx) + 1.2 * (h[1] - 0.5);
        // Length varies from 0.5 to 1.3 times arcLength.
        const double len = (0.5 + 0.8 * h[2]) * length;
        // The end point also moves by up to half the jitter amplitude in x and y.
        const render::Point q{p.x + len * std::cos(theta) + jitter * (h[3] - 0.5),
                              p.y + len * std::sin(theta) + jitter * (h[4] - 0.5)};
        // The midpoint is pushed off the straight line by up to 0.3 arcLength, so the two segments
        // drawn below form a bent spark.
        const render::Point m{(p.x + q.x) / 2 + 0.6 * length * (h[5] - 0.5), (p.y + q.y) / 2 + 0.6 * length * (h[6] - 0.5)};
        const double width = 1.2 + 1.2 * h[7];
        // Alpha ranges from 0.6 to 1 times the arc strength.
        const Rgba c = lit_colour(arc, (0.6 + 0.4 * h[8]) * E);
        stroke_segment(scene, p.x, p.y, m.x, m.y, width, c);
        stroke_segment(scene, m.x, m.y, q.x, q.y, width, c);
      }
    }
    // The text shakes by up to 0.5 jitter horizontally and 0.3 jitter vertically, scaled by the
    // pulse; the sines of the frame at different rates make the path irregular, and it stays still
    // when P is 0.
    draw_text_at(scene, l->block, ox + 0.5 * jitter * P * std::sin(2.3 * l->f), oy + 0.3 * jitter * P * std::cos(3.1 * l->f),
                 lit_colour(read_color(cfg, "textColor"), l->env));
  }
};

class NeVaporGlow final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-vapor-glow", "Vapor Glow", "", "#ff9de2", "vapor",
                      "Soft pastel glow halos breathe gently in and out with the beat while the text drifts on a slow "
                      "dreamy float. Vaporwave vibes.",
                      {"mood:dreamy", "mood:nostalgic", "energy:low", "format:music", "topic:retro"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("poppins", false, "#ff9de2");
    f = color_field(std::move(f), "glowA", "Glow A", "#ff9de2", "Colors");
    f = color_field(std::move(f), "glowB", "Glow B", "#9de2ff", "Colors");
    return {add_sliders(std::move(f), {{"glowSize", "Glow size", "Style", 30, 8, 80, 2},
                                       {"floatAmt", "Float amount", "Motion", 8, 0, 30, 1},
                                       {"breatheAmt", "Breathe amount", "Motion", 0.4, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // This template lays out with a taller line height and tighter spacing than the pack default.
    const auto l = light(ctx, 1.1f, 0.01f);
    if (!l) return;
    const double ox = l->ox(), oy = l->oy(), W = l->W(), H = l->H();
    // One float cycle every two beats, moving down first.
    const double m = read_number(cfg, "floatAmt") * std::sin(kPi * l->f / l->B);
    const double u = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // The breathe term (1 - u)^2 is largest at the start of each beat; glowSize 30 and breatheAmt
    // 0.4 give G = 42 at u = 0 and 33 at u = 0.5.
    const double G = read_number(cfg, "glowSize") * (1.0 + read_number(cfg, "breatheAmt") * ((1.0 - u) * (1.0 - u)));
    const Rgba a = read_color(cfg, "glowA");
    // The outer glowA halo reaches G past the block, and the inner glowB halo at 0.7 G is drawn
    // over it; both are shifted by m so they float with the text.
    blurred_rect(scene, ox - G, oy - G + m, ox + W + G, oy + H + G + m, 8, 0.8 * G, lit_colour(a, 0.22 * l->env));
    const double g7 = 0.7 * G;
    blurred_rect(scene, ox - g7, oy - g7 + m, ox + W + g7, oy + H + g7 + m, 8, 0.6 * G,
                 lit_colour(read_color(cfg, "glowB"), 0.18 * l->env));
    // The ring glow also uses glowA, at 0.35 G and 0.75 G.
    text_ring_glow(scene, l->block, ox, oy + m, 6, {{0.35 * G, 0.22 * l->env}, {0.75 * G, 0.10 * l->env}}, a);
    draw_text_at(scene, l->block, ox, oy + m, lit_colour(read_color(cfg, "textColor"), l->env));
  }
};

class NeBulbSign final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-bulb-sign", "Bulb Sign", "", "#ffd700", "sign",
                      "Each letter lights up in sequence like an old neon sign slowly powering on, then flickers "
                      "together on the beat.",
                      {"mood:nostalgic", "mood:warm", "energy:mid", "format:music", "topic:retro", "topic:city"}});
  }
  ConfigSchema schema() const override {
    FieldList f = pack_text_schema("anton", true, "#ffd700");
    f = color_field(std::move(f), "litColor", "Lit color", "#ffd700", "Colors");
    f = color_field(std::move(f), "darkColor", "Unlit color", "#332200", "Colors");
    return {add_sliders(std::move(f), {{"powerOnSpeed", "Power-on speed", "Motion", 1.5, 0.2, 6.0, 0.1},
                                       {"flickerRate", "Flicker rate", "Motion", 0.3, 0, 1, 0.05},
                                       {"glowSize", "Glow size", "Style", 14, 4, 40, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(l->block.layout);
    // The divisor is held at 1 or more; an empty line draws nothing because the loop does not run.
    const double n = static_cast<double>(std::max<size_t>(glyphs.size(), 1));
    // The power-on front advances by powerOnSpeed for every beat of the line.
    const double front = l->f / l->B * read_number(cfg, "powerOnSpeed");
    const double G = read_number(cfg, "glowSize") * (1.0 + 0.4 * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 4));
    // Lit and unlit alphas are capped at 1 because env is not clamped.
    const double a_lit = std::fmin(l->env, 1.0);
    const double a_dim = std::fmin(0.5 * l->env, 1.0);
    const double rate = read_number(cfg, "flickerRate");
    const Rgba lit = read_color(cfg, "litColor");
    const Rgba dark = read_color(cfg, "darkColor");
    for (size_t idx = 0; idx < glyphs.size(); ++idx) {
      const double i = static_cast<double>(idx);
      // Glyph i powers on once front - i / n exceeds 0.5; with n = 10 and speed 1.5, glyph 4 needs
      // front above 0.9, reached after 0.6 beats.
      const bool powered = clamp01(front - i / n) > 0.5;
      // A powered glyph shows lit only on frames where its per-glyph hash exceeds flickerRate, so
      // a higher rate darkens it on more frames.
      if (powered && hash01(17.3 * i + 0.11 * l->f) > rate) {
        // The ring glow is skipped when the lit alpha is negligible.
        if (a_lit > 0.005) glyph_ring_glow(scene, l->block, glyphs[idx], 6, {{0.4 * G, 0.3 * a_lit}, {0.9 * G, 0.12 * a_lit}}, lit);
        draw_glyph_at_rest(scene, l->block, glyphs[idx], lit_colour(lit, a_lit));
      } else {
        // Unpowered glyphs and powered ones that flicker off are drawn in the unlit colour at half
        // the envelope.
        draw_glyph_at_rest(scene, l->block, glyphs[idx], lit_colour(dark, a_dim));
      }
    }
  }
};

// The hue (degrees) at saturation 1 and lightness 0.55, each channel floored to the 8-bit grid.
Rgba hsl_glow(double hue) {
  // Chroma for full saturation at lightness 0.55 is 0.9 and the offset m is 0.1, so every channel
  // lies between 0.1 and 1.
  const double C = 1.0 - std::fabs(2.0 * 0.55 - 1.0);
  const double X = C * (1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0));
  const double m = 0.55 - C / 2.0;
  double r = 0, g = 0, b = 0;
  // Chooses the 60-degree sector; hue 0 gives (0.9, 0, 0) and hue 30 gives (0.9, 0.45, 0) before m
  // is added. The hue must already lie in 0..360.
  if (hue < 60) r = C, g = X;
  else if (hue < 120) r = X, g = C;
  else if (hue < 180) g = C, b = X;
  else if (hue < 240) g = X, b = C;
  else if (hue < 300) r = X, b = C;
  else r = C, b = X;
  // Adds m, floors to whole 8-bit steps, clamps to 0..255 and rescales; hue 0 becomes 255, 25, 25
  // out of 255.
  auto channel = [m](double c) {
    return static_cast<float>(std::fmin(std::fmax(std::floor(255.0 * (c + m)), 0.0), 255.0)) / 255.0f;
  };
  // Alpha is 1 here; lit_colour replaces it when the colour is used.
  return {channel(r), channel(g), channel(b), 1};
}

class NeHueCycle final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return neon_meta({"ne-hue-cycle", "Hue Cycle", "", "#ff3c6e", "hue",
                      "The neon glow hue advances through the spectrum one step per beat, creating a constantly "
                      "evolving color show.",
                      {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(pack_text_schema("bebas", true, "#ff3c6e"),
                        {{"glowSize", "Glow size", "Style", 20, 6, 60, 2},
                         {"hueSteps", "Hue steps", "Motion", 12, 3, 24, 1},
                         {"cycleSpeed", "Cycle speed", "Motion", 1.0, 0.25, 4.0, 0.25},
                         {"glowAlpha", "Glow intensity", "Style", 0.35, 0.05, 1.0, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto l = light(ctx);
    if (!l) return;
    // The beat count is divided by N before it is floored: each hue holds N / speed beats.
    const double N = std::fmax(read_number(cfg, "hueSteps"), 1.0);
    // With B = 30, speed 1 and N = 12, frames 0 to 359 give hue 0 and frames 360 to 719 give 30
    // degrees; the fmod returns the hue to 0 after N steps.
    const double hue = std::fmod(std::floor(l->f / l->B * read_number(cfg, "cycleSpeed") / N) / N * 360.0, 360.0);
    const Rgba glow = hsl_glow(hue);
    const double gs = read_number(cfg, "glowSize");
    const double ox = l->ox(), oy = l->oy();
    // Halo alpha is glowAlpha times the envelope, boosted by up to 1.4 on the beat.
    const double halo = (1.0 + 0.4 * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 4)) * read_number(cfg, "glowAlpha") * l->env;
    // The halo rectangle extends glowSize past the block, with a blur of 0.8 glowSize.
    blurred_rect(scene, ox - gs, oy - gs, ox + l->W() + gs, oy + l->H() + gs, 6, 0.8 * gs, lit_colour(glow, halo));
    // Ring alphas depend on the envelope alone, not on glowAlpha.
    text_ring_glow(scene, l->block, ox, oy, 8, {{0.35 * gs, 0.3 * l->env}, {0.75 * gs, 0.14 * l->env}}, glow);
    draw_text_at(scene, l->block, ox, oy, lit_colour(read_color(cfg, "textColor"), l->env));
  }
};

}  // namespace

// Appends the ten neon templates in this fixed order after any entries already in the list, which
// takes ownership of them through unique_ptr.
void add_pack_neon(TemplateList& out) {
  out.push_back(std::make_unique<NeTubeFlicker>());
  out.push_back(std::make_unique<NeMarqueeBulbs>());
  out.push_back(std::make_unique<NeLaserScan>());
  out.push_back(std::make_unique<NeChromeShine>());
  out.push_back(std::make_unique<NeOutlinePulse>());
  out.push_back(std::make_unique<NeSynthwave>());
  out.push_back(std::make_unique<NeElectric>());
  out.push_back(std::make_unique<NeVaporGlow>());
  out.push_back(std::make_unique<NeBulbSign>());
  out.push_back(std::make_unique<NeHueCycle>());
}

}  // namespace melvox::component

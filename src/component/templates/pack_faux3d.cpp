// The Faux-3D pack: depth faked with the flat scene. Horizontal squeezes stand for turns about a
// vertical axis, stacks of offset copies for extruded sides and long shadows, a scale about the
// block centre for an approach from a vanishing point, a blurred rounded box for a ground shadow.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/pack2_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;
using namespace pack2;

constexpr double kPi = std::numbers::pi;

// Copies the entry, sets its category, then hands it to describe_entry, so each template in this
// file that goes through here is filed under "Faux-3D" without setting the category itself.
ComponentMeta faux3d_meta(CatalogueEntry e) {
  e.category = "Faux-3D";
  return describe_entry(e);
}

// Builds the shared text fields from the font, uppercase flag and accent colour, then appends the
// template's own sliders and colour fields through add_fields.
FieldList faux3d_schema(std::string_view accent, std::string_view font, bool uppercase,
                        const std::vector<OwnField>& own) {
  return add_fields(pack_text_schema(font, uppercase, accent), own);
}

// Small adapters over the pack beat helpers. frame_of gives the frame within the line as a double,
// and beats, phase and pulse forward the line's frames-per-beat so that draw_line code needs only
// the context.
double frame_of(const LineContext& ctx) { return static_cast<double>(ctx.frame_in_line); }
double beats(const LineContext& ctx) { return beat_frames(ctx.frames_per_beat); }
double phase(const LineContext& ctx) { return beat_phase(ctx.frame_in_line, ctx.frames_per_beat); }
double pulse(const LineContext& ctx, double n) { return beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, n); }

// A copy count read from a setting: a count that is not finite draws no copies, and a count past
// the setting's range is held at its top so a bypassed configuration cannot stall a frame.
int32_t copy_count(int32_t n, double setting, int32_t top) {
  if (!std::isfinite(setting)) return 0;
  // Only the top is capped here: a zero or negative n passes through, and every caller's countdown
  // loop (i from n down to 1) then runs zero times.
  return std::min(n, top);
}

// Delays that spread from the first glyph and the centre glyph: |i - c| x stagger x i / g.
double centre_delay(size_t i, size_t glyphs, double stagger) {
  // G is at least 1, so an empty glyph list cannot produce a negative centre. g is floored at 1 so
  // the division never uses zero.
  const double G = static_cast<double>(std::max<size_t>(glyphs, 1));
  const double c = (G - 1.0) / 2.0, g = std::fmax(G / 2.0, 1.0);
  const double k = static_cast<double>(i);
  // Example with 5 glyphs and stagger 1: c = 2 and g = 2.5, so the delays are 0, 0.4, 0, 1.2 and
  // 3.2. The first and centre glyphs start together, and glyphs past the centre wait longest.
  return std::fabs(k - c) * stagger * k / g;
}

// D3PerspectiveIn, D3CardFlip and D3Fold pass these offsets as the pivot arguments of
// draw_glyph_transformed, so every glyph is scaled toward one shared point of the block instead of
// its own origin.
double pivot_x_to_centre(const LineBlock& b, const PlacedGlyph& g) { return block_centre_x(b) - glyph_centre_x(b, g); }
double pivot_y_to_centre(const LineBlock& b, const PlacedGlyph& g) { return block_centre_y(b) - glyph_baseline(b, g); }

// ---------------------------------------------------------------- part one

class D3FlipY final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-flip-y", "3D Flip Y", "", "#38bdf8", "FLIP",
                        "Letters flip into view around a vertical axis on the beat — faking a Y-axis 3D rotation with "
                        "a shrinking sx. Crisp and rhythmic.",
                        {"mood:focused", "mood:playful", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#38bdf8", "bebas", true,
                          {Slider{"stagger", "Reveal stagger", "Motion", 1.6, 0, 5, 0.1},
                           Slider{"wobble", "Idle wobble", "Motion", 0.18, 0, 0.5, 0.01}})};
  }

 protected:
  // Each glyph gets its own staggered spring, and that one value drives both its opacity and its
  // horizontal scale. The result is a fake turn about a vertical axis.
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    // The beat pulse times the wobble setting is later subtracted from the width, so letters that
    // have landed narrow slightly on each beat.
    const double dip = pulse(ctx, 5) * read_number(cfg, "wobble");
    const double stagger = read_number(cfg, "stagger");
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> s = glyph_entry_spring(ctx, i, stagger, {1, 14, 180, false}, 14);
      // A glyph whose spring has not started yet (nullopt) or is still below zero draws nothing
      // this frame.
      if (!s || *s < 0) continue;
      // Opacity reaches full at half spring. For example, s = 0.3 gives 0.6, which is then reduced
      // by the exit fade.
      const double a = clamp01(std::fmin(2.0 * *s, 1.0) * (1.0 - exit));
      // Written as !(a > 0) so that a NaN alpha is rejected along with zero.
      if (!(a > 0)) continue;
      // Spring overshoot above 1 is clipped, so a bounce never widens letters, and the 0.01 floor
      // keeps the glyph from collapsing to zero width. For example, s = 1, wobble 0.18 and a pulse
      // of 1 give sx = 0.82.
      const double sx = std::fmax(std::fmin(*s, 1.0) * (1.0 - dip), 0.01);
      draw_glyph_transformed(scene, b, glyphs[i], 0, 0, sx, 1, 0, 0, 0, with_alpha(text, a));
    }
  }
};

class D3Extrude final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-extrude", "3D Extrude", "", "#fde047", "DEPTH",
                        "Stacked offset copies of the text build a solid 3D extrusion; the light direction pulses with "
                        "the beat. Bold block-letter energy.",
                        {"mood:epic", "mood:playful", "energy:high", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#fde047", "anton", true,
                          {Slider{"depth", "Extrude depth", "Style", 18, 0, 60, 1},
                           Slider{"lightShift", "Light beat shift", "Motion", 0.5, 0, 1.5, 0.05},
                           ColourField{"sideColor", "Side color", "#92400e", "Colors"}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double m = line_envelope(ctx, 0.82);
    // The negated test returns early on a NaN envelope as well as on zero.
    if (!(m > 0)) return;
    const double depth = read_number(cfg, "depth");
    // The depth slider (0–60) is rounded into a copy count, and the count is never allowed above
    // 60.
    const int32_t n = copy_count(rounded_count(depth), depth, 60);
    const double light = read_number(cfg, "lightShift"), wave = std::sin(phase(ctx));
    // The sine wave tilts the per-copy step. With lightShift 0.5, a wave of +1 gives a step of
    // (0.8, 0.65) and a wave of −1 gives (0.6, 0.75), so the extrusion leans as the light moves.
    const double dx = 0.7 + 0.2 * light * wave, dy = 0.7 - 0.1 * light * wave;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba side = read_color(cfg, "sideColor");
    // Copies are drawn from the deepest one forward, so nearer copies paint over farther ones. The
    // face is drawn last, above all of them.
    for (int32_t i = n; i >= 1; --i) {
      const double k = static_cast<double>(i);
      // Side opacity rises from 0.4 at the deepest copy toward 0.7 at the nearest. With n = 18,
      // copy 18 gets 0.4 and copy 1 gets about 0.683, each times the envelope.
      const double alpha = clamp01((0.4 + 0.3 * (1.0 - k / static_cast<double>(std::max(n, 1)))) * m);
      draw_text_at(scene, b, b.x + k * dx, b.y + k * dy, with_alpha(side, alpha));
    }
    // The face alpha is capped with fmin rather than clamp01, so an envelope above 1 still gives a
    // fully opaque face.
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), std::fmin(m, 1.0)));
  }
};

class D3PerspectiveIn final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-perspective-in", "Perspective In", "", "#fb923c", "ZOOM",
                        "Text rushes from a distant vanishing point toward the viewer, carrying a soft drop-shadow "
                        "that shrinks as it arrives. Cinematic.",
                        {"mood:epic", "mood:euphoric", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#fb923c", "archivo", true,
                          {Slider{"farScale", "Far (start) scale", "Motion", 0.1, 0.02, 0.6, 0.01},
                           Slider{"riseHeight", "Rise height", "Motion", 80, 0, 250, 5},
                           Slider{"shadowBlur", "Shadow blur", "Style", 18, 0, 60, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    // One spring drives the whole line, so all glyphs travel together rather than staggered.
    const double s = line_spring(ctx, {1, 14, 160, false}, 14);
    const double a = clamp01((1.0 - exit) * s);
    if (!(a > 0)) return;
    // v is the clamped progress, so spring overshoot cannot push the scale past 1 or turn the rise
    // negative.
    const double v = clamp01(s);
    const double far = read_number(cfg, "farScale");
    // The scale interpolates from farScale at the start to 1 on arrival. For example, far 0.1 and
    // v 0.5 give 0.55.
    const double I = far + (1.0 - far) * v;
    // The vertical offset shrinks to zero on arrival. For example, riseHeight 80 at v = 0.5 gives
    // an offset of 40.
    const double r = read_number(cfg, "riseHeight") * (1.0 - v);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double cx = block_centre_x(b), cy = block_centre_y(b);
    // Shadow strength starts at 0.55 and fades both as the line arrives and with its opacity.
    // Below 0.01 the shadow is not drawn at all.
    const double g = 0.55 * (1.0 - v) * a;
    if (g > 0.01) {
      const double half = b.width * I / 2.0;
      // The shadow box spans the scaled width and sits from a quarter to three quarters of the
      // scaled height below the centre, moved by the same offset as the text. Its blur falls from
      // shadowBlur to 20% of it as v reaches 1.
      blurred_rect(scene, cx - half, cy + r + 0.25 * b.height * I, cx + half, cy + r + 0.75 * b.height * I,
                   0.25 * b.height * I, (1.0 - 0.8 * v) * read_number(cfg, "shadowBlur"),
                   with_alpha(kOpaqueBlack, std::fmin(g, 1.0)));
    }
    const Rgba colour = with_alpha(read_color(cfg, "textColor"), a);
    for (const PlacedGlyph& gl : collect_glyph_runs(b.layout)) {
      // Every glyph gets the same offset and the same uniform scale about the block centre, so the
      // line moves as one body.
      draw_glyph_transformed(scene, b, gl, 0, r, I, I, 0, pivot_x_to_centre(b, gl), pivot_y_to_centre(b, gl), colour);
    }
  }
};

class D3Tumble final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-tumble", "3D Tumble", "", "#c084fc", "ROLL",
                        "Letters roll in like cube faces — rotating while squashing on one axis — staggered, landing "
                        "hard on the beat. Punchy.",
                        {"mood:aggressive", "mood:playful", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#c084fc", "teko", true,
                          {Slider{"stagger", "Reveal stagger", "Motion", 1.4, 0, 5, 0.1},
                           Slider{"turns", "Entry turns", "Motion", 0.5, 0.1, 2, 0.1},
                           Slider{"squash", "Axis squash", "Motion", 0.6, 0, 1, 0.05},
                           Slider{"bob", "Idle bob", "Motion", 4, 0, 20, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const double phi = phase(ctx), bob = read_number(cfg, "bob");
    const double stagger = read_number(cfg, "stagger"), turns = read_number(cfg, "turns"),
                 squash = read_number(cfg, "squash");
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> s = glyph_entry_spring(ctx, i, stagger, {1, 9, 180, false}, 16);
      // Negative spring values are not skipped here. They make the alpha clamp to zero, so the
      // next check drops them anyway.
      if (!s) continue;
      const double a = clamp01(std::fmin(2.0 * *s, 1.0) * (1.0 - exit));
      if (!(a > 0)) continue;
      const double R = clamp01(*s);
      // This is the rotation still to come. With turns 0.5, a glyph at R = 0 is half a turn (π)
      // away, and it reaches 0 when R = 1.
      const double theta = turns * (1.0 - R) * 2.0 * kPi;
      const double grow = 0.3 + 0.7 * R;
      // The vertical scale is squashed during entry and stacks with the growth. With squash 0.6 at
      // R = 0, sy = 0.4 × 0.3 = 0.12, and at R = 1 it is exactly 1.
      const double sy = (1.0 - (1.0 - R) * squash) * grow;
      // The glyph drops 60 units during entry. A line-wide bob and a per-glyph ripple, offset 0.3
      // rad per index, grow in with R, so landed letters keep moving.
      const double dy = bob * std::sin(phi) * R + 60.0 * (1.0 - R) +
                        0.3 * bob * R * std::sin(0.3 * static_cast<double>(i) + phi);
      draw_glyph_transformed(scene, b, glyphs[i], 0, dy, grow, sy, theta, 0, 0, with_alpha(text, a));
    }
  }
};

class D3LongShadow final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-long-shadow", "Long Shadow", "", "#f97316", "SHADOW",
                        "A bold 45° long drop shadow radiates from each letter; shadow length surges on the beat "
                        "downstroke. Flat-design 3D illusion.",
                        {"mood:epic", "mood:gritty", "energy:mid", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#f97316", "oswald", true,
                          {Slider{"shadowLen", "Shadow length", "Style", 40, 10, 120, 5},
                           Slider{"beatPulse", "Beat pulse", "Motion", 0.5, 0, 1.5, 0.05},
                           Slider{"shadowAlpha", "Shadow opacity", "Style", 0.5, 0.1, 1, 0.05},
                           ColourField{"shadowColor", "Shadow color", "#7c2d12", "Colors"}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double m = line_envelope(ctx, 0.82);
    if (!(m > 0)) return;
    // The shadow length grows with the beat pulse. For example, 40 × (1 + 0.5 × 1) = 60 steps. The
    // clamp to 4–120 keeps at least a short shadow and bounds the draws per frame.
    const int32_t n = std::clamp(
        truncated_count(read_number(cfg, "shadowLen") * (1.0 + read_number(cfg, "beatPulse") * pulse(ctx, 4))), 4, 120);
    const double opacity = read_number(cfg, "shadowAlpha");
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba shadow = read_color(cfg, "shadowColor");
    // Each copy is stepped one unit along both axes, giving the 45° diagonal. The farthest copy is
    // drawn first, and its alpha is 30% of the nearest factor: (1 − 0.7k/n) runs from 0.3 at k = n
    // up to nearly 1 at k = 1.
    for (int32_t i = n; i >= 1; --i) {
      const double k = static_cast<double>(i);
      draw_text_at(scene, b, b.x + k, b.y + k,
                   with_alpha(shadow, clamp01(opacity * m * (1.0 - 0.7 * k / static_cast<double>(n)))));
    }
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), std::fmin(m, 1.0)));
  }
};

// ---------------------------------------------------------------- part two

class D3CardFlip final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-card-flip", "Card Flip", "", "#4ade80", "FLIP",
                        "The full lyric line flips like a physical card on every downbeat, momentarily collapsing to a "
                        "thin sliver before opening into the new phrase.",
                        {"mood:focused", "mood:elegant", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#4ade80", "montserrat", true,
                          {Slider{"flipSpeed", "Flip speed", "Motion", 1, 0.25, 3, 0.25},
                           ColourField{"backColor", "Back color", "#166534", "Colors"}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double m = line_envelope(ctx, 0.82);
    if (!(m > 0)) return;
    // c completes flipSpeed full cycles per beat. With flipSpeed 1 it passes zero a quarter and
    // three quarters of the way through each beat, which is when the card is edge-on.
    const double c = std::cos(2.0 * kPi * frame_of(ctx) / beats(ctx) * read_number(cfg, "flipSpeed"));
    // The sign of c picks the side: textColor while c ≥ 0 and backColor otherwise. The colour
    // swaps each time the card passes edge-on.
    const Rgba face = with_alpha(read_color(cfg, c >= 0 ? "textColor" : "backColor"), std::fmin(m, 1.0));
    // |c| becomes the vertical scale. The 0.005 floor leaves a thin sliver instead of zero height.
    const double sy = std::fmax(std::fabs(c), 0.005);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    for (const PlacedGlyph& g : collect_glyph_runs(b.layout)) {
      // The block-centre pivot makes the whole line fold toward its middle rather than each glyph
      // toward its own baseline.
      draw_glyph_transformed(scene, b, g, 0, 0, 1, sy, 0, pivot_x_to_centre(b, g), pivot_y_to_centre(b, g), face);
    }
  }
};

class D3DepthParallax final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-depth-parallax", "Depth Parallax", "", "#818cf8", "DEPTH",
                        "A foreground and several depth copies sway at independent rates on the beat, convincing your "
                        "eye that the text has physical layers.",
                        {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#818cf8", "teko", true,
                          {Slider{"layers", "Depth layers", "Style", 4, 1, 8, 1},
                           Slider{"sway", "Sway amount", "Motion", 12, 0, 50, 1},
                           Slider{"spread", "Layer spread", "Style", 6, 1, 20, 1},
                           ColourField{"depthColor", "Depth color", "#312e81", "Colors"}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double m = line_envelope(ctx, 0.82);
    if (!(m > 0)) return;
    const double layers = read_number(cfg, "layers");
    // Copies are limited to the layer slider's top of 8. A count that is not finite draws no depth
    // layers.
    const int32_t n = copy_count(rounded_count(layers), layers, 8);
    const double A = read_number(cfg, "sway"), D = read_number(cfg, "spread");
    // The beat is a fractional count of beats since the line began, so the sway phases advance
    // continuously.
    const double beat = frame_of(ctx) / beats(ctx);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba depth = read_color(cfg, "depthColor");
    for (int32_t i = n; i >= 1; --i) {
      const double k = static_cast<double>(i);
      // u runs from 1/n at the nearest copy to 1 at the deepest. Deeper layers sway faster: with n
      // = 4 the rate factor goes from 0.625 for layer 1 to 1.0 for layer 4.
      const double u = k / static_cast<double>(n);
      const double Y = (0.5 + 0.5 * u) * 2.0 * kPi * beat;
      // Each layer sits D × k to the side and 0.4 × D × k vertically. On top of that is a sway
      // scaled by u and phased 1.1 rad apart per layer; the vertical sway is 40% as large and a
      // further 0.7 rad along.
      const double x = b.x + (D * k + u * A * std::sin(1.1 * k + Y));
      const double y = b.y + (0.4 * D * k + 0.4 * u * A * std::sin(1.1 * k + 0.7 + Y));
      // Layer opacity runs from 0.3 + 0.4(1 − 1/n) at the nearest copy down to 0.3 at the deepest.
      draw_text_at(scene, b, x, y, with_alpha(depth, clamp01((0.3 + 0.4 * (1.0 - u)) * m)));
    }
    // The foreground drifts sideways by 15% of the sway, once per beat, so that it moves against
    // the depth layers.
    draw_text_at(scene, b, b.x + 0.15 * A * std::sin(2.0 * kPi * beat), b.y,
                 with_alpha(read_color(cfg, "textColor"), std::fmin(m, 1.0)));
  }
};

class D3ZoomTunnel final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-zoom-tunnel", "Zoom Tunnel", "", "#22d3ee", "FLY",
                        "Letters launch from a vanishing point and rush toward the viewer, staggered outward from the "
                        "center — like a tunnel of type flying past.",
                        {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:space"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#22d3ee", "bebas", true,
                          {Slider{"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1},
                           Slider{"farScale", "Start scale", "Motion", 0.05, 0.01, 0.5, 0.01},
                           Slider{"pulse", "Beat scale pulse", "Motion", 0.06, 0, 0.2, 0.01}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.8);
    // q is a beat-driven scale multiplier. For example, a pulse setting of 0.06 and a beat pulse
    // of 1 give 1.06.
    const double q = 1.0 + read_number(cfg, "pulse") * pulse(ctx, 3);
    const double stagger = read_number(cfg, "stagger"), far = read_number(cfg, "farScale");
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> s =
          delayed_spring(ctx, centre_delay(i, glyphs.size(), stagger), {1, 14, 160, false}, 14);
      if (!s) continue;
      // Glyphs become fully opaque at 60% of their spring rather than at half.
      const double a = clamp01(std::fmin(*s / 0.6, 1.0) * (1.0 - exit));
      if (!(a > 0)) continue;
      // The scale runs from farScale to 1 and is then multiplied by the pulse, with a 0.01 floor.
      // For example, far 0.05 and s = 0.5 give 0.525 × q.
      const double sigma = std::fmax((clamp01(*s) * (1.0 - far) + far) * q, 0.01);
      // Unlike D3PerspectiveIn, this passes zero pivot offsets, so the shared block-centre pivot
      // is not applied.
      draw_glyph_transformed(scene, b, glyphs[i], 0, 0, sigma, sigma, 0, 0, 0, with_alpha(text, a));
    }
  }
};

class D3Fold final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-fold", "3D Fold", "", "#f472b6", "FOLD",
                        "The lyric unfolds from a center crease like a sheet of paper — left and right halves swing in "
                        "simultaneously, driven by the beat.",
                        {"mood:elegant", "mood:focused", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#f472b6", "poppins", false,
                          {Slider{"stagger", "Stagger", "Motion", 0.6, 0, 2, 0.1},
                           Slider{"shadowAlpha", "Crease shadow", "Style", 0.25, 0, 0.7, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    const double stagger = read_number(cfg, "stagger"), crease = read_number(cfg, "shadowAlpha");
    // The text colour is read as Rgb8 so that scale8 can darken it before to_rgba8 adds the alpha.
    const Rgb8 text = read_rgb8(cfg, "textColor");
    const LineBlock b = layout_line_block(ctx, cfg, 1.1f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> s =
          delayed_spring(ctx, centre_delay(i, glyphs.size(), stagger), {1, 16, 170, false}, 14);
      if (!s) continue;
      const double a = clamp01(std::fmin(2.0 * *s, 1.0) * (1.0 - exit));
      if (!(a > 0)) continue;
      // The crease shade fades as the spring completes. For example, crease 0.25 at s = 0.2 gives
      // 0.2, which scales the colour by 0.8; once s reaches 1 there is no shade.
      const double shade = clamp01((1.0 - clamp01(*s)) * crease);
      // Unlike D3FlipY, overshoot is kept here up to 1.2, so the fold springs slightly past flat
      // before settling.
      const double sx = std::fmin(std::fmax(*s, 0.01), 1.2);
      // Only the horizontal pivot moves to the block centre, so each glyph's squeeze gathers
      // toward the central crease while its height stays fixed.
      draw_glyph_transformed(scene, b, glyphs[i], 0, 0, sx, 1, 0, pivot_x_to_centre(b, glyphs[i]), 0,
                             to_rgba8(scale8(text, 1.0 - shade), a));
    }
  }
};

class D3IsoBob final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return faux3d_meta({"d3-iso-bob", "Isometric Bob", "", "#a3e635", "ISO",
                        "Letters tilt into an isometric projection and gently bob on the beat — like 3D billboard text "
                        "rendered in a game engine.",
                        {"mood:playful", "mood:focused", "energy:mid", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {faux3d_schema("#a3e635", "bebas", true,
                          {Slider{"isoAngle", "Iso angle °", "Style", 26, 10, 45, 1},
                           Slider{"squash", "Y squash", "Style", 0.55, 0.1, 1, 0.05},
                           Slider{"bob", "Bob height", "Motion", 10, 0, 40, 1},
                           Slider{"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    // The angle setting is converted from degrees to radians and applied as a fixed tilt on every
    // glyph.
    const double theta = read_number(cfg, "isoAngle") * 0.017453292519943295;
    const double phi = phase(ctx), bob = read_number(cfg, "bob");
    // The whole line bobs at 75% of the bob height, in step with the beat phase.
    const double line_bob = 0.75 * bob * std::sin(phi);
    const double stagger = read_number(cfg, "stagger"), squash = read_number(cfg, "squash");
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // The font size sets the entry drop, so larger text falls proportionally farther.
    const double T = b.font_size;
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> s = glyph_entry_spring(ctx, i, stagger, {1, 14, 160, false}, 14);
      if (!s) continue;
      const double a = clamp01(std::fmin(2.0 * *s, 1.0) * (1.0 - exit));
      if (!(a > 0)) continue;
      // The glyph starts half a font size down and settles as the spring completes. For example, T
      // = 80 at s = 0.5 gives a drop of 20; past s = 1 the drop is zero, so overshoot never lifts
      // a glyph.
      const double drop = *s <= 1 ? 0.5 * T * (1.0 - *s) : 0.0;
      // A quarter-height ripple, phased 0.2 rad per glyph, rides on top of the line bob and the
      // drop.
      const double dy = 0.25 * bob * std::sin(0.2 * static_cast<double>(i) + phi) + line_bob + drop;
      const double sx = std::fmin(std::fmax(*s, 0.2), 1.0);
      // The vertical scale is tied to sx, so the squashed isometric ratio holds while the glyph
      // grows from 20% to full width.
      draw_glyph_transformed(scene, b, glyphs[i], 0, dy, sx, squash * sx, theta, 0, 0, with_alpha(text, a));
    }
  }
};

}  // namespace

// Appends one instance of each of the ten templates, in this order, and the list takes ownership
// through unique_ptr.
void add_pack_faux3d(TemplateList& out) {
  out.push_back(std::make_unique<D3FlipY>());
  out.push_back(std::make_unique<D3Extrude>());
  out.push_back(std::make_unique<D3PerspectiveIn>());
  out.push_back(std::make_unique<D3Tumble>());
  out.push_back(std::make_unique<D3LongShadow>());
  out.push_back(std::make_unique<D3CardFlip>());
  out.push_back(std::make_unique<D3DepthParallax>());
  out.push_back(std::make_unique<D3ZoomTunnel>());
  out.push_back(std::make_unique<D3Fold>());
  out.push_back(std::make_unique<D3IsoBob>());
}

}  // namespace melvox::component

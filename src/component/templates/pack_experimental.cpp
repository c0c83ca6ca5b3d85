// The Experimental pack: graphic stunts on beat-locked motion — mirrored halves, strobes, letters
// falling under ghost copies, horizontal echoes, orbiting copies, stretches, flashes, arcs,
// scrambles and a bouncing ball.
#include <algorithm>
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

// Returns the bare field list; each schema() wraps it in a ConfigSchema.
FieldList experimental_schema(std::string_view accent, std::string_view font, bool uppercase,
                              const std::vector<Slider>& own) {
  return add_sliders(pack_text_schema(font, uppercase, accent), own);
}

// As in the Cinematic pack, only the category is set here.
ComponentMeta experimental_meta(CatalogueEntry e) {
  e.category = "Experimental";
  return describe_entry(e);
}

// The pack's common entry: the whole-line spring {1, 16, 150} with adaptive settle times the exit
// from 0.82 of the line, unclamped.
double envelope_a(const LineContext& ctx) { return line_envelope(ctx, 0.82); }

// A glyph's spring, started stagger x i frames into the line; none before its start.
std::optional<double> staggered_spring(const LineContext& ctx, size_t i, double stagger, double damping,
                                       double stiffness, double settle) {
  // Damping, stiffness and settle are chosen per member; the other two spring members stay 1 and
  // false.
  return delayed_spring(ctx, stagger * static_cast<double>(i), {1, damping, stiffness, false}, settle);
}

// Position within a period of B / max(speed, 0.01) frames, 0..1.
double period_position(const LineContext& ctx, double speed) {
  // fmax keeps a zero or negative speed from dividing by zero. For example, a 30-frame beat at
  // speed 2 gives a 15-frame period, so frame 40 sits at 10 / 15 ≈ 0.67.
  const double P = beat_frames(ctx.frames_per_beat) / std::fmax(speed, 0.01);
  return std::fmod(static_cast<double>(ctx.frame_in_line), P) / P;
}

// Turns per beat as an angle: 2 pi x rate x f / B.
double spin_angle(const LineContext& ctx, double rate) {
  // For example, rate 0.12 with a 30-frame beat at frame 250 gives 2π, one full turn.
  return 2.0 * kPi * rate * static_cast<double>(ctx.frame_in_line) / beat_frames(ctx.frames_per_beat);
}

// A copy count from a setting, at least `least`: none when the setting is not finite, and never
// past the top of its range, so a configuration that bypassed normalisation cannot stall a frame.
int32_t copies_of(double setting, int32_t least, int32_t top) {
  if (!std::isfinite(setting)) return 0;
  // For example, with least 2 and top 8, a setting of 4.6 gives 5, 1 gives 2 and 12 gives 8.
  return std::min(std::max(rounded_count(setting), least), top);
}

// Mirror Split: each glyph is drawn twice, upright and flipped, and the two copies move apart by
// the glyph's own spring times a beat-boosted split.
class ExMirror final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-mirror", "Mirror Split", "", "#38bdf8", "mirror",
                              "The line is reflected above and below a center axis; the two halves peel apart on "
                              "every beat. Symmetrical and hypnotic.",
                              {"mood:mysterious", "mood:dreamy", "energy:mid", "format:music", "topic:abstract"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#38bdf8", "bebas", true,
                                {{"split", "Split distance", "Motion", 40, 0, 160, 4},
                                 {"beatPunch", "Beat punch", "Motion", 0.8, 0, 1.5, 0.05},
                                 {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // The pack envelope gates the whole line; each glyph's spring then shapes it further.
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // For example, split 40 and beatPunch 0.8 with a pulse of 1 give 72 pixels.
    const double split =
        read_number(cfg, "split") * (1.0 + read_number(cfg, "beatPunch") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 4));
    const double stagger = read_number(cfg, "stagger");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      // Glyphs whose stagger has not begun are skipped entirely.
      const std::optional<double> gs = staggered_spring(ctx, i, stagger, 14, 180, 14);
      if (!gs) continue;
      const double g = *gs;
      const double u = clamp01(entry_alpha(g, 0, 0.6) * env);
      if (!(u > 0)) continue;
      // The upright copy moves up by g x split at 90 % alpha.
      draw_glyph_transformed(scene, block, glyphs[i], 0, -g * split, 1, 1, 0, 0, 0, with_alpha(text, 0.9 * u));
      // The flipped copy moves down by the same amount at 55 %, so the halves separate evenly
      // about the laid-out line.
      draw_glyph_transformed(scene, block, glyphs[i], 0, g * split, 1, -1, 0, 0, 0, with_alpha(text, 0.55 * u));
    }
  }
};

// Strobe: within each beat period the text switches between its own colour and a grey level.
class ExStrobe final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-strobe", "Strobe", "", "#ffffff", "STROBE",
                              "Text hard-cuts on/off in sync with every beat — a raw strobe flash. Intense and "
                              "confrontational; pairs with EDM drops.",
                              {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#ffffff", "anton", true,
                                {{"duty", "On fraction", "Motion", 0.35, 0.05, 0.95, 0.05},
                                 {"speed", "Beat speed", "Motion", 1, 0.5, 4, 0.5},
                                 {"altColor", "Alt brightness", "Style", 0.15, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    Rgb8 colour = read_rgb8(cfg, "textColor");
    // Off when the period position is not below duty, which also covers a NaN comparison.
    if (!(period_position(ctx, read_number(cfg, "speed")) < read_number(cfg, "duty"))) {
      // altColor is a grey level, not a colour.
      const double grey = read_number(cfg, "altColor") * 255.0;
      colour = {grey, grey, grey};
    }
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // For example, altColor 0.15 gives 38.25 per channel, drawn as 38 because to_rgba8 truncates.
    draw_text_at(scene, block, block.x, block.y, to_rgba8(colour, env));
  }
};

// Type Rain: letters settle into place one by one, each trailed by three fainter, smaller ghosts.
class ExTypeRain final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-type-rain", "Type Rain", "", "#4ade80", "rain",
                              "Each letter tumbles down from above into its final slot like a Matrix rain column, "
                              "with the cascade locked to the beat.",
                              {"mood:mysterious", "mood:dark", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#4ade80", "teko", true,
                                {{"dropHeight", "Fall height", "Motion", 280, 80, 600, 10},
                                 {"stagger", "Stagger", "Motion", 1.6, 0, 5, 0.1},
                                 {"trailAlpha", "Trail alpha", "Style", 0.25, 0, 0.8, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // No line envelope here: each glyph fades on its own spring and the exit.
    const double exit = exit_fade(ctx, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double size = block.font_size;
    const double drop = read_number(cfg, "dropHeight");
    const double stagger = read_number(cfg, "stagger");
    const double trail = read_number(cfg, "trailAlpha");
    // Collected once; the index gives each glyph its stagger.
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> ms = staggered_spring(ctx, i, stagger, 20, 260, 18);
      if (!ms) continue;
      const double m = *ms;
      const double N = clamp01(entry_alpha(m, 0, 0.5) * (1.0 - exit));
      if (!(N > 0)) continue;
      // d shrinks from drop to 0 as m reaches 1; fmax stops an overshoot carrying the letter past
      // its slot.
      const double d = std::fmax(1.0 - m, 0.0) * drop;
      // Three ghosts, each 0.7 font size further up and at 0.9 scale; trail 0.25 gives alphas of
      // 0.25, 0.125 and about 0.083 times N.
      for (int k = 1; k <= 3; ++k) {
        const double a = clamp01(trail / k * N);
        if (!(a > 0)) continue;
        draw_glyph_transformed(scene, block, glyphs[i], 0, d - 0.7 * size * k, 0.9, 0.9, 0, 0, 0, with_alpha(text, a));
      }
      // The letter itself goes into the scene after its ghosts.
      draw_glyph_transformed(scene, block, glyphs[i], 0, d, 1, 1, 0, 0, 0, with_alpha(text, N));
    }
  }
};

// Echo Trail: the line lurches sideways at each beat, and n fading copies follow it back.
class ExEchoTrail final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-echo-trail", "Echo Trail", "", "#c084fc", "echo",
                              "The line lurches horizontally on the beat and leaves a cascade of fading echo copies "
                              "in its wake. Ghostly and cinematic.",
                              {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#c084fc", "oswald", true,
                                {{"travel", "Travel px", "Motion", 60, 0, 200, 5},
                                 {"echoes", "Echo copies", "Motion", 5, 1, 10, 1},
                                 {"decay", "Decay", "Motion", 0.55, 0.1, 0.95, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // Between 1 and 10 copies, and 0 only when the setting is not finite.
    const int32_t n = copies_of(read_number(cfg, "echoes"), 1, 10);
    if (n == 0) return;
    // Clamped to the slider's range so r^k stays between 0 and 1.
    const double r = std::fmin(std::fmax(read_number(cfg, "decay"), 0.1), 0.95);
    const double travel = read_number(cfg, "travel");
    // rest falls from 1 at the start of a beat toward 0 at its end.
    const double rest = 1.0 - beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // Runs from the farthest echo down to k = 0, the line itself, which is added last.
    for (int32_t k = n; k >= 0; --k) {
      const double t = static_cast<double>(k) / n;
      // At k = 0, x is travel x rest^3.5; at k = n it is travel x (0.6 rest^2 - rest^3.5). With
      // travel 60 at a beat start, that gives 60 for the line and -24 for the last echo; all meet
      // at 0 as rest reaches 0.
      const double x = travel * ((1.0 - 0.4 * t) * std::pow(rest, 3.5 - 1.5 * t) - t * std::pow(rest, 3.5));
      // For example, decay 0.55 gives copy 2 an alpha of 0.3025 x env.
      draw_text_at(scene, block, block.x + x, block.y, with_alpha(text, std::pow(r, static_cast<double>(k)) * env));
    }
  }
};

// Kaleido: n rotated copies of the whole line sit on a circle, spin with time and scale with the
// beat.
class ExKaleido final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-kaleido", "Kaleido", "", "#fb923c", "kaleido",
                              "Several rotated copies of the word orbit the center like a kaleidoscope; the whole "
                              "pattern pulses in scale on every beat.",
                              {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:abstract"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#fb923c", "bebas", true,
                                {{"copies", "Copies", "Motion", 4, 2, 8, 1},
                                 {"spinRate", "Spin rate", "Motion", 0.12, 0, 0.8, 0.01},
                                 {"radius", "Orbit radius", "Motion", 80, 0, 250, 5},
                                 {"beatScale", "Beat scale", "Motion", 0.08, 0, 0.3, 0.01}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f, 0.55);
    // At least 2 and at most 8 copies, and 0 only for a non-finite setting.
    const int32_t n = copies_of(read_number(cfg, "copies"), 2, 8);
    const double sigma = spin_angle(ctx, read_number(cfg, "spinRate"));
    const double s = 1.0 + read_number(cfg, "beatScale") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3);
    const double R = read_number(cfg, "radius");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (int32_t j = 0; j < n; ++j) {
      // Evenly spaced plus the spin, so 4 copies start at 0, π/2, π and 3π/2.
      const double theta = static_cast<double>(j) * 2.0 * kPi / n + sigma;
      // The first copy is drawn at the full envelope, the others at 60 %.
      const Rgba colour = with_alpha(text, j == 0 ? env : 0.6 * env);
      for (const PlacedGlyph& g : glyphs) {
        // Each glyph is offset R along theta and rotated by the same theta.
        draw_glyph_transformed(scene, block, g, R * std::cos(theta), R * std::sin(theta), s, s, theta, 0, 0, colour);
      }
    }
  }
};

// Stretch Press: on each beat the line stretches up quickly and relaxes back, narrowing as it
// grows.
class ExStretchPress final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-stretch-press", "Stretch Press", "", "#f43f5e", "stretch",
                              "The line shoots tall then slams flat on every beat like an accordion bellows. Jarring "
                              "and rhythmically visceral.",
                              {"mood:aggressive", "mood:gritty", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#f43f5e", "archivo", true,
                                {{"stretch", "Stretch factor", "Motion", 2.8, 1, 6, 0.1},
                                 {"sharp", "Sharpness", "Motion", 5, 1, 12, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // J rises linearly to 1 over the first 15 % of the beat, then decays: sharp 5 at p = 0.575
    // gives exp(-2.5) ≈ 0.082.
    const double J = p < 0.15 ? p / 0.15 : std::exp(-read_number(cfg, "sharp") * (p - 0.15) / 0.85);
    // U runs from 1 at rest up to stretch at the peak.
    const double U = 1.0 + (read_number(cfg, "stretch") - 1.0) * J;
    // V = 1/sqrt(U) narrows the text as it grows, so U = 2.8 gives V ≈ 0.598; fmax keeps the root
    // finite when U is at or below 0.
    const double V = std::sqrt(1.0 / std::fmax(U, 0.1));
    // V is the horizontal and U the vertical scale, both about the block centre.
    draw_glyphs_about(scene, block, block_centre_x(block), block_centre_y(block), V, U, 0, 0, with_alpha(text, env));
  }
};

// Invert Flash: for a short part of each period, a text-coloured box fills behind the line and the
// text turns to the accent.
class ExInvertFlash final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-invert-flash", "Invert Flash", "", "#facc15", "FLASH",
                              "On every beat the text and accent background colors swap for a single flash. Stark "
                              "and eye-catching for drops and stabs.",
                              {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#facc15", "anton", true,
                                {{"flashDuty", "Flash width", "Motion", 0.08, 0.01, 0.4, 0.01},
                                 {"speed", "Beat speed", "Motion", 1, 0.5, 4, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    // For example, flashDuty 0.08 at speed 1 flashes for the first 8 % of each beat.
    const bool flash = period_position(ctx, read_number(cfg, "speed")) < read_number(cfg, "flashDuty");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    if (flash) {
      const double pad = 0.2 * static_cast<double>(block.font_size);
      // The box pads the text block by 0.2 font size on every side.
      const double hw = block.width / 2.0 + pad, hh = block.height / 2.0 + pad;
      const double cx = block_centre_x(block), cy = block_centre_y(block);
      fill_rect(scene, cx - hw, cy - hh, cx + hw, cy + hh, with_alpha(text, env));
    }
    // Accent text on a text-coloured box during the flash, plain text otherwise.
    draw_text_at(scene, block, block.x, block.y, with_alpha(flash ? read_color(cfg, "accentColor") : text, env));
  }
};

// Spiral Arc: each letter is pushed R x g from its laid-out place along an angle fanned across the
// line, turning with time and pulled in on the beat.
class ExSpiral final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-spiral", "Spiral Arc", "", "#a3e635", "spiral",
                              "Letters are placed along a gently curving arc that rotates slowly; the arc's radius "
                              "pulses inward on every beat. Dreamy and whimsical.",
                              {"mood:dreamy", "mood:playful", "energy:mid", "format:music", "topic:abstract"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#a3e635", "pacifico", false,
                                {{"arcRadius", "Arc radius", "Motion", 180, 60, 400, 10},
                                 {"arcSpread", "Arc spread", "Motion", 1.4, 0.2, 3, 0.1},
                                 {"spinRate", "Spin rate", "Motion", 0.08, 0, 0.5, 0.01},
                                 {"beatPulse", "Beat pulse", "Motion", 0.12, 0, 0.4, 0.01},
                                 {"stagger", "Reveal stagger", "Motion", 1.5, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // n is divided into only when there are at least two glyphs.
    const double n = static_cast<double>(glyphs.size());
    const double sigma = spin_angle(ctx, read_number(cfg, "spinRate"));
    // For example, arcRadius 180 and beatPulse 0.12 with a pulse of 1 give 158.4.
    const double R =
        read_number(cfg, "arcRadius") * (1.0 - read_number(cfg, "beatPulse") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3));
    const double spread = read_number(cfg, "arcSpread");
    const double stagger = read_number(cfg, "stagger");
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> gs = staggered_spring(ctx, i, stagger, 14, 160, 16);
      if (!gs) continue;
      const double g = *gs;
      const double a = clamp01(entry_alpha(g, 0, 0.6) * (1.0 - exit));
      if (!(a > 0)) continue;
      // Fans the glyphs evenly about straight up: 5 glyphs at spread 1.4 run from -0.7 to +0.7
      // around -π/2, and a single glyph sits at -π/2 without dividing by n - 1 = 0.
      const double theta =
          glyphs.size() >= 2 ? (static_cast<double>(i) / (n - 1.0) - 0.5) * spread + sigma - kPi / 2.0 : sigma - kPi / 2.0;
      const double scale = blend(0.3, 1, g);
      // Offsets grow with the spring g, and the extra π/2 draws a glyph at -π/2 upright.
      draw_glyph_transformed(scene, block, glyphs[i], R * g * std::cos(theta), R * g * std::sin(theta), scale, scale,
                             theta + kPi / 2.0, 0, 0, with_alpha(text, a));
    }
  }
};

// Scramble Type: each letter jitters by frame-driven hash offsets that shrink to nothing as its
// spring settles.
class ExScrambleType final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-scramble-type", "Scramble Type", "", "#fb7185", "scramble",
                              "Letters jitter wildly between random offsets, then snap hard into their correct "
                              "positions like a combination lock. Frenetic and fun.",
                              {"mood:playful", "mood:aggressive", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#fb7185", "archivo", true,
                                {{"chaos", "Chaos px", "Motion", 40, 0, 120, 5},
                                 {"speed", "Scramble speed", "Motion", 8, 2, 20, 1},
                                 {"stagger", "Lock stagger", "Motion", 2, 0, 6, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double f = ctx.frame_in_line;
    const double speed = read_number(cfg, "speed");
    // Two different rates keep the x and y jitter from moving in step.
    const double s1 = 0.1 * speed * f, s2 = 0.13 * speed * f;
    const double chaos = read_number(cfg, "chaos");
    const double stagger = read_number(cfg, "stagger");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::optional<double> gs = staggered_spring(ctx, i, stagger, 16, 220, 16);
      if (!gs) continue;
      const double g = *gs;
      const double a = clamp01(entry_alpha(g, 0, 0.5) * (1.0 - exit));
      if (!(a > 0)) continue;
      const double n = static_cast<double>(i);
      // Seeded by glyph index and frame, so each letter jitters differently and the jitter changes
      // every frame.
      const double hx = hash01(7.391 * n + s1), hy = hash01(3.719 * n + s2);
      // J falls from chaos to 0 as g reaches 1; fmax gives no jitter during an overshoot.
      const double J = chaos * std::fmax(1.0 - g, 0.0);
      const double scale = blend(0.4, 1, g);
      draw_glyph_transformed(scene, block, glyphs[i], (2.0 * hx - 1.0) * J, (2.0 * hy - 1.0) * J, scale, scale, 0, 0,
                             0, with_alpha(text, a));
    }
  }
};

// Bouncing Ball: a ball hops from one glyph to the next once per beat and lights the glyph it
// starts the beat on.
class ExBouncingBall final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return experimental_meta({"ex-bouncing-ball", "Bouncing Ball", "", "#fbbf24", "bounce",
                              "A karaoke ball bounces from letter to letter in time with the beat, lighting each one "
                              "in the accent color as it lands. Classic and playful.",
                              {"mood:playful", "mood:nostalgic", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {experimental_schema("#fbbf24", "montserrat", false,
                                {{"ballRadius", "Ball radius", "Style", 8, 3, 20, 1},
                                 {"bounceHeight", "Bounce height", "Motion", 40, 10, 120, 5},
                                 {"glowStd", "Glow blur", "Style", 14, 0, 40, 2}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = envelope_a(ctx);
    if (!(env > 0)) return;
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // Needed because b and c index the glyphs and n is a divisor.
    if (glyphs.empty()) return;
    const Rgb8 text = read_rgb8(cfg, "textColor");
    const Rgb8 accent = read_rgb8(cfg, "accentColor");
    const size_t n = glyphs.size();
    const double B = beat_frames(ctx.frames_per_beat);
    // The beat count wrapped over the glyphs: a 30-frame beat at frame 100 with 4 glyphs gives
    // floor(3.33) = 3, so b = 3.
    const size_t b = static_cast<size_t>(std::fmod(std::floor(static_cast<double>(ctx.frame_in_line) / B), static_cast<double>(n)));
    // After the last glyph the ball heads back to the first, so b = 3 of 4 gives c = 0.
    const size_t c = b + 1 == n ? 0 : b + 1;
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // The landing height, 0.1 font size above the block's top.
    const double yl = block.y - 0.1 * static_cast<double>(block.font_size);
    const double xb = glyph_centre_x(block, glyphs[b]), xc = glyph_centre_x(block, glyphs[c]);
    const double bx = xb + p * (xc - xb);
    // 4p(1 - p) is 0 at both ends of the beat and 1 at its middle, so the ball peaks bounceHeight
    // above the block top mid-beat.
    const double by = yl + 4.0 * p * (1.0 - p) * (block.y - read_number(cfg, "bounceHeight") - yl);

    // plain and lit are computed once per frame and shared by all glyphs.
    const Rgba plain = to_rgba8(text, env);
    // The lit glyph mixes toward the accent by the beat pulse.
    const Rgba lit = to_rgba8(mix8(text, accent, beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 4)), env);
    for (size_t i = 0; i < n; ++i) {
      draw_glyph_transformed(scene, block, glyphs[i], 0, 0, 1, 1, 0, 0, 0, i == b ? lit : plain);
    }
    const double radius = read_number(cfg, "ballRadius");
    const double glow = read_number(cfg, "glowStd");
    // The glow is skipped for a blur of 0.5 or less, including the slider's 0.
    if (glow > 0.5) {
      const double h = 2.0 * radius;
      blurred_rect(scene, bx - h, by - h, bx + h, by + h, h, glow, to_rgba8(accent, 0.7 * env));
    }
    // The ball is added after the glow and the glyphs.
    fill_circle(scene, bx, by, radius, to_rgba8(accent, env));
  }
};

}  // namespace

// Appends the ten Experimental templates; the list owns them.
void add_pack_experimental(TemplateList& out) {
  out.push_back(std::make_unique<ExMirror>());
  out.push_back(std::make_unique<ExStrobe>());
  out.push_back(std::make_unique<ExTypeRain>());
  out.push_back(std::make_unique<ExEchoTrail>());
  out.push_back(std::make_unique<ExKaleido>());
  out.push_back(std::make_unique<ExStretchPress>());
  out.push_back(std::make_unique<ExInvertFlash>());
  out.push_back(std::make_unique<ExSpiral>());
  out.push_back(std::make_unique<ExScrambleType>());
  out.push_back(std::make_unique<ExBouncingBall>());
}

}  // namespace melvox::component

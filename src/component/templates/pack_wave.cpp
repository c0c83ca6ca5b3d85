// The Wave pack: every letter is drawn by itself and a sine or a front that travels along the
// line with the beat gives it an offset, a scale or a tilt. Letters reveal on their own springs
// and fade out together.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/pack2_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;
using pack2::glyph_centre_x;

constexpr double kPi = std::numbers::pi;

// Takes the catalogue entry by value and sets the pack's category on that copy before handing it
// to describe_entry, so every member is listed under one category whatever its entry held.
ComponentMeta wave_meta(CatalogueEntry e) {
  e.category = "Wave";
  return describe_entry(e);
}

// Starts from the pack's shared text fields for the given font, case and accent, then appends the
// member's own sliders after them. The accent is the last argument to pack_text_schema even though
// it comes first here.
FieldList wave_schema(std::string_view accent, std::string_view font, bool uppercase, const std::vector<Slider>& own) {
  return add_sliders(pack_text_schema(font, uppercase, accent), own);
}

// What sets one member's letters apart from the frame.
struct WaveLook {
  // Passed to exit_envelope together with the frame and the line length; every member here uses
  // 0.82 or 0.84.
  double exit_start;
  // Handed straight to layout_line_block as the block's line height and letter spacing.
  float line_height, spacing;
  // Given to glyph_entry_spring for every letter, together with the stagger and the letter's
  // index.
  SpringConfig spring;
  double settle;
  // Example: with span 0.6, a letter at N = 0.3 is drawn at half opacity, and from N = 0.6 on it
  // is fully opaque until the exit fade.
  double reveal_span;  // reveal = min(N / span, 1)
};

// How a letter is moved: scale and rotation about the middle of its advance on the baseline
// shifted by the pivot offsets, then moved by (dx, dy).
struct Move {
  // The defaults leave a letter where the layout put it: no shift, unit scale, no turn and the
  // pivot unmoved.
  double dx = 0, dy = 0, sx = 1, sy = 1, rotation = 0, pivot_dx = 0, pivot_dy = 0;
};

// The letters of the line, each on its own spring; move(block, G, i, glyph, N) gives its motion.
template <class MoveFn>
void draw_wave(render::Scene& scene, const LineContext& ctx, const WaveLook& look, MoveFn&& move) {
  const json& cfg = ctx.config;
  // Lays the whole line out once per frame; every letter's position and the block passed to the
  // move function come from this one layout.
  const LineBlock block = layout_line_block(ctx, cfg, look.line_height, look.spacing);
  // Computed once for the line, so every letter fades out by the same amount on the same frame
  // whatever stage its own reveal has reached.
  const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, look.exit_start);
  // Each member's schema has a stagger slider; here it only reaches glyph_entry_spring, where it
  // spaces the letters' springs by index.
  const double stagger = read_number(cfg, "stagger");
  const Rgba text = read_color(cfg, "textColor");
  const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
  // Never below 1, so a move function that divides by the count never divides by zero; the loop
  // itself does nothing on an empty line.
  const double count = static_cast<double>(std::max<size_t>(glyphs.size(), 1));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // A letter whose spring has no value yet, or a negative one, is skipped entirely; this is what
    // lets the reveal run letter by letter.
    const std::optional<double> n = glyph_entry_spring(ctx, i, stagger, look.spring, look.settle);
    if (!n || *n < 0) continue;
    const double N = *n;
    // Opacity is the reveal times what the exit leaves. Example: span 0.5, N = 0.25 and exit 0.2
    // give 0.5 × 0.8 = 0.4. The min caps a spring that overshoots past the span, so overshoot
    // never adds opacity.
    const double a = clamp01(std::fmin(N / look.reveal_span, 1.0) * (1.0 - exit));
    // Written as !(a > 0) so that zero and NaN opacities are skipped too; the move function is
    // called only for letters that will be drawn.
    if (!(a > 0)) continue;
    // The index passed is the letter's place in the glyph list, so wave phases step per drawn
    // glyph, not per source character.
    const Move m = move(block, count, i, glyphs[i], N);
    draw_glyph_transformed(scene, block, glyphs[i], m.dx, m.dy, m.sx, m.sy, m.rotation, m.pivot_dx, m.pivot_dy,
                           with_alpha(text, a));
  }
}

// Frames in one beat as beat_frames derives them. turns and Front both divide by this value, so
// every wave here keeps time in beats rather than in seconds.
double beats(const LineContext& ctx) { return beat_frames(ctx.frames_per_beat); }
double frame_of(const LineContext& ctx) { return static_cast<double>(ctx.frame_in_line); }
double pulse(const LineContext& ctx, double n) { return beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, n); }
// 2 pi x rate x f / B: `rate` turns per beat.
double turns(const LineContext& ctx, double rate) { return 2.0 * kPi * rate * frame_of(ctx) / beats(ctx); }

// A front that runs from the first letter to the last once per period: 1 where it stands,
// falling off behind it.
struct Front {
  // t0 is where the front stands as a fraction of the line, in [0, 1); sharpness divides the
  // squared distance in at(), so a larger value gives a wider bump.
  double t0, sharpness;
  // Example: a beat of 30 frames and speed 2 give a period T of 15 frames, so at frame 20 t0 = 5 /
  // 15 ≈ 0.33. Speed is floored at 0.01 and sharpness at 0.1, so neither divisor can reach zero.
  Front(const LineContext& ctx, double speed, double sharp) {
    const double T = beats(ctx) / std::fmax(speed, 0.01);
    t0 = std::fmod(frame_of(ctx), T) / T;
    sharpness = std::fmax(sharp, 0.1);
  }
  // d is how far the front has gone past letter i, in line fractions, wrapped into [0, 1). The
  // falloff therefore runs only behind the front: a letter just ahead of it counts as almost a
  // whole line behind. Example with 10 letters, t0 = 0.35 and sharpness 4: letter 3 has d = 0.05
  // and u = 0.25, giving about 0.98, while letter 4 has d = 0.95 and u = 4.75, giving about 0.004.
  double at(size_t i, double count) const {
    double d = t0 - static_cast<double>(i) / count;
    if (d < 0) d += 1.0;
    // Multiplying by half the count turns the line fraction into half-letters, so the bump's width
    // is set in letters rather than in line length.
    const double u = 0.5 * count * d;
    return std::exp(-(u * u) / sharpness);
  }
};

// ---------------------------------------------------------------- part one

class WvFlag final : public PackTemplate {
 public:
  // Catalogue entry for this member; wave_meta adds the pack's category, as it does for every
  // member below.
  ComponentMeta describe() const override {
    return wave_meta({"wv-flag", "Flag Wave", "", "#38bdf8", "wave",
                      "The word ripples like a flag in the wind — a sine wave travels left to right each beat. Breezy "
                      "and playful.",
                      {"mood:playful", "mood:uplifting", "energy:mid", "format:music", "topic:water"}});
  }
  ConfigSchema schema() const override {
    // The four sliders are appended after the pack's text fields, and draw_line reads each one
    // back by the same key.
    return {wave_schema("#38bdf8", "oswald", true,
                        {{"amplitude", "Wave height", "Motion", 28, 0, 80, 1},
                         {"wavelength", "Wavelength", "Motion", 1.2, 0.2, 4, 0.1},
                         {"speed", "Wave speed", "Motion", 1.0, 0.25, 4, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // The set amplitude grows by 0.4 times the beat pulse, so the wave stands taller on the beat.
    const double A = read_number(cfg, "amplitude") * (1.0 + 0.4 * pulse(ctx, 3));
    // speed is in turns per beat, so at speed 1 the wave's phase advances by one full cycle every
    // beat.
    const double phi = turns(ctx, read_number(cfg, "speed"));
    const double wavelength = read_number(cfg, "wavelength");
    // Look for this member: exit starts at 0.82, line height is 1.05 and spacing 0.02, and a
    // letter is fully opaque from N = 0.6.
    draw_wave(scene, ctx, {0.82, 1.05f, 0.02f, {1, 14, 190, false}, 12, 0.6},
              [&](const LineBlock&, double, size_t i, const PlacedGlyph&, double N) {
                Move m;
                // A letter starts with an offset of 50 at N = 0 that shrinks to none at N = 1 (30
                // at N = 0.4, for example). Past 1 the offset stays 0, so spring overshoot does
                // not move it.
                const double rise = N <= 1 ? 50.0 * (1.0 - N) : 0.0;
                // wavelength is in radians per letter. Subtracting phi moves each crest toward
                // higher indexes over time, that is, from the first letter to the last. The height
                // scales with N, so the wave grows in with each letter's reveal and also follows
                // any overshoot.
                m.dy = std::sin(static_cast<double>(i) * wavelength - phi) * A * N + rise;
                // Scale runs from 0.5 to 1 during the entry (0.7 at N = 0.4, for example) and
                // holds at 1 once N passes 1.
                m.sx = m.sy = N <= 1 ? 0.5 + 0.5 * N : 1.0;
                return m;
              });
  }
};

class WvRipple final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-ripple", "Beat Ripple", "", "#06b6d4", "ripple",
                      "A ripple ring expands outward from the center of the line on every beat, pushing letters away "
                      "as it passes. Great for EDM drops.",
                      {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:water"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#06b6d4", "anton", true,
                        {{"push", "Ripple push", "Motion", 30, 0, 100, 2},
                         {"width", "Ring width", "Motion", 0.3, 0.05, 1, 0.05},
                         {"speed", "Ripple speed", "Motion", 1.0, 0.5, 3, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // One ring lasts a beat's frames divided by speed, with speed floored at 0.01. ring is how far
    // the ring has travelled: 0 at the centre, rising toward 1 at the block's edge.
    const double T = beats(ctx) / std::fmax(read_number(cfg, "speed"), 0.01);
    const double ring = std::fmod(frame_of(ctx), T) / T;
    const double push = read_number(cfg, "push"), width = read_number(cfg, "width");
    draw_wave(scene, ctx, {0.82, 1.05f, 0.02f, {1, 15, 180, false}, 14, 0.5},
              [&](const LineBlock& b, double, size_t, const PlacedGlyph& g, double N) {
                // h is half the block width; the distance below is measured in units of it.
                const double cx = pack2::block_centre_x(b), h = b.width / 2.0;
                const double gc = glyph_centre_x(b, g);
                // The letter centre's distance from the block centre, in half-widths, clamped to 1
                // so that letters at the very edge still meet the ring as it nears 1.
                const double d = std::fmin(std::fabs(gc - cx) / h, 1.0);
                const double u = (ring - d) / width;
                // A Gaussian bump around the ring whose width comes from the width slider.
                // Example: ring 0.5, width 0.3 and d 0.4 give u ≈ 0.33 and X ≈ 0.89; a letter
                // exactly on the ring gets X = 1.
                const double X = std::exp(-(u * u));
                Move m;
                // Each letter is pushed outward from the centre by up to push; a letter whose
                // centre sits exactly on the block centre goes to the positive side.
                m.dx = X * push * N * (gc < cx ? -1.0 : 1.0);
                // A y shift of 0.3 of push in the negative direction, scaled by the ring and by N
                // like the sideways push.
                m.dy = -0.3 * push * X * N;
                // Scale rises only to 1.05 at the ring's peak and does not follow N.
                m.sx = m.sy = 1.0 + 0.05 * X;
                return m;
              });
  }
};

class WvOcean final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-ocean", "Ocean Swell", "", "#0ea5e9", "ocean",
                      "Letters ride a slow ocean swell — soft staggered bobbing that swells on the beat. Dreamy for "
                      "ballads and R&B.",
                      {"mood:dreamy", "mood:romantic", "energy:low", "format:music", "topic:water"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#0ea5e9", "poppins", false,
                        {{"swell", "Swell height", "Motion", 14, 0, 50, 1},
                         {"beatBoost", "Beat boost", "Motion", 0.8, 0, 2, 0.1},
                         {"spacing", "Phase spacing", "Motion", 0.9, 0.1, 3, 0.1},
                         {"stagger", "Reveal stagger", "Motion", 1.6, 0, 5, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // Swell height grows by beatBoost times the beat pulse; with beatBoost 0 the swell is steady.
    const double S = read_number(cfg, "swell") * (1.0 + read_number(cfg, "beatBoost") * pulse(ctx, 2.5));
    // A fixed half turn per beat, so one full bob cycle takes two beats.
    const double phi = turns(ctx, 0.5);
    const double spacing = read_number(cfg, "spacing");
    draw_wave(scene, ctx, {0.84, 1.1f, 0.01f, {1, 18, 120, false}, 18, 0.7},
              [&](const LineBlock&, double, size_t i, const PlacedGlyph&, double N) {
                Move m;
                // spacing is the phase step per letter. Adding phi moves crests toward lower
                // indexes, the opposite direction to WvFlag. The bob scales with N, so letters
                // arrive level and swell in.
                m.dy = std::sin(static_cast<double>(i) * spacing + phi) * S * N;
                return m;
              });
  }
};

class WvGooey final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-gooey", "Gooey Stretch", "", "#34d399", "goo",
                      "Letters stretch toward each other like liquid taffy, with a gooey pulse on each beat. Organic "
                      "and satisfying.",
                      {"mood:playful", "mood:dreamy", "energy:mid", "format:music", "topic:water"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#34d399", "pacifico", false,
                        {{"stretch", "Stretch amount", "Motion", 0.25, 0, 0.8, 0.01},
                         {"beatPulse", "Beat pulse", "Motion", 0.5, 0, 1.5, 0.05},
                         {"spacing", "Phase spacing", "Motion", 1.1, 0.2, 3, 0.1},
                         {"stagger", "Reveal stagger", "Motion", 1.5, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // q swells on each beat; it multiplies both the stretch wave and the height below.
    const double q = 1.0 + 0.5 * read_number(cfg, "beatPulse") * pulse(ctx, 3);
    // beat_phase at this frame is the wave's time term; unlike the other members it has no speed
    // slider scaling it.
    const double phi = beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    const double stretch = read_number(cfg, "stretch"), spacing = read_number(cfg, "spacing");
    draw_wave(scene, ctx, {0.82, 1.05f, 0.03f, {1, 10, 160, false}, 14, 0.5},
              [&](const LineBlock&, double, size_t i, const PlacedGlyph&, double N) {
                // Entry growth: 0.2 at N = 0 rising to 1 at N = 1, then held at 1.
                const double g = N <= 1 ? 0.2 + 0.8 * N : 1.0;
                // The letter's width factor, floored at 0.05 so the square root and reciprocal
                // below stay finite and the letter never flips. Example: stretch 0.25, q 1, N 1
                // and a sine of 1 give w = 1.25.
                const double w = std::fmax(1.0 + std::sin(static_cast<double>(i) * spacing + phi) * stretch * N * q, 0.05);
                Move m;
                m.sx = w * g;
                // Height goes as 1 / sqrt(w), so a wider letter gets shorter: w = 1.25 gives about
                // 0.89. The extra factor q makes the beat raise every letter's height alike.
                m.sy = std::fmax(1.0 / std::sqrt(w), 0.05) * q * g;
                return m;
              });
  }
};

class WvLiquidRise final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-liquid-rise", "Liquid Rise", "", "#22d3ee", "fill",
                      "Letters appear to fill up from the bottom like liquid in a vessel, with a surface wobble on the "
                      "beat. Satisfying for breakdowns.",
                      {"mood:dreamy", "mood:focused", "energy:mid", "format:music", "topic:water"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#22d3ee", "teko", true,
                        {{"riseHeight", "Rise height", "Motion", 60, 10, 180, 5},
                         {"wobble", "Surface wobble", "Motion", 8, 0, 30, 1},
                         {"wobbleSpeed", "Wobble speed", "Motion", 2.0, 0.5, 5, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 2.0, 0, 6, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // wobbleSpeed is in turns per beat.
    const double phi = turns(ctx, read_number(cfg, "wobbleSpeed"));
    const double rise_height = read_number(cfg, "riseHeight"), wobble = read_number(cfg, "wobble");
    draw_wave(scene, ctx, {0.84, 1.05f, 0.02f, {1, 20, 140, false}, 16, 0.7},
              [&](const LineBlock&, double, size_t i, const PlacedGlyph&, double N) {
                Move m;
                // A letter rises from rise_height below its place up to its place as N goes from 0
                // to 1; with riseHeight 60, for example, the offset at N = 0.25 is 45.
                const double rise = N <= 1 ? rise_height * (1.0 - N) : 0.0;
                // The wobble steps a fixed 0.7 radians per letter and is weighted by min(N, 1), so
                // an overshooting spring does not enlarge it.
                m.dy = rise + std::sin(0.7 * static_cast<double>(i) + phi) * wobble * std::fmin(N, 1.0);
                // Height grows from 0.1 to 1 over the first half of the entry (0.55 at N = 0.25,
                // for example) while width stays 1. Because the scale pivots on the baseline,
                // letters fill upward.
                const double sy = N <= 0.5 ? 0.1 + 1.8 * N : 1.0;
                m.sy = std::fmin(std::fmax(sy, 0.1), 1.2);
                return m;
              });
  }
};

// ---------------------------------------------------------------- part two

class WvSway final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-sway", "Seaweed Sway", "", "#4ade80", "sway",
                      "The whole line sways like seaweed in a current — letters rotate about their tops in a slow "
                      "left-right lean timed to the beat.",
                      {"mood:calm", "mood:dreamy", "energy:low", "format:music", "topic:water", "topic:nature"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#4ade80", "pacifico", false,
                        {{"lean", "Lean angle", "Motion", 12, 0, 40, 1},
                         {"phaseSpread", "Phase spread", "Motion", 0.5, 0, 2, 0.1},
                         {"speed", "Sway speed", "Motion", 0.5, 0.1, 2, 0.1},
                         {"stagger", "Reveal stagger", "Motion", 1.8, 0, 5, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // speed is in turns per beat.
    const double phi = turns(ctx, read_number(cfg, "speed"));
    const double lean = read_number(cfg, "lean"), spread = read_number(cfg, "phaseSpread");
    draw_wave(scene, ctx, {0.84, 1.05f, 0.02f, {1, 16, 130, false}, 16, 0.6},
              [&](const LineBlock& b, double, size_t i, const PlacedGlyph&, double N) {
                Move m;
                // lean is given in degrees and converted to radians. phaseSpread is the phase step
                // between letters, and the angle is scaled by N, so letters sway only as far as
                // they have revealed.
                m.rotation = std::sin(static_cast<double>(i) * spread + phi) * lean * kPi / 180.0 * N;
                // The pivot moves 0.85 of the font size in negative y from the baseline, so the
                // letter turns about that point (85 for a font size of 100, for example).
                m.pivot_dy = -0.85 * static_cast<double>(b.font_size);
                return m;
              });
  }
};

class WvBounceWave final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-bounce-wave", "Bounce Wave", "", "#fb923c", "bounce",
                      "A traveling bounce passes from the first letter to the last on every beat, each letter popping "
                      "up in sequence. Fun and rhythmic.",
                      {"mood:playful", "mood:uplifting", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#fb923c", "bebas", true,
                        {{"height", "Bounce height", "Motion", 30, 5, 90, 1},
                         {"sharpness", "Peak sharpness", "Motion", 4, 1, 10, 0.5},
                         {"speed", "Wave speed", "Motion", 1.0, 0.25, 3, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // The bounce front crosses the line once per period. A larger sharpness value widens the bump,
    // since it divides the squared distance.
    const Front front(ctx, read_number(cfg, "speed"), read_number(cfg, "sharpness"));
    const double height = read_number(cfg, "height");
    draw_wave(scene, ctx, {0.82, 1.05f, 0.02f, {1, 12, 200, false}, 14, 0.5},
              [&](const LineBlock&, double count, size_t i, const PlacedGlyph&, double N) {
                // Y is 1 for the letter the front stands on and falls off behind it.
                const double Y = front.at(i, count);
                Move m;
                // A lift of height × Y in negative y, scaled by N so that unrevealed letters stay
                // still.
                m.dy = -height * Y * N;
                // Scale reaches 1.15 at the front and is not scaled by N.
                m.sx = m.sy = 1.0 + 0.15 * Y;
                return m;
              });
  }
};

class WvTide final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-tide", "Tide Drift", "", "#818cf8", "tide",
                      "Letters drift sideways in a tide pattern — slow phase-shifted horizontal motion that reverses "
                      "like waves pulling at shore.",
                      {"mood:calm", "mood:dreamy", "energy:low", "format:music", "topic:water", "topic:nature"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#818cf8", "montserrat", false,
                        {{"drift", "Tide drift", "Motion", 18, 0, 70, 1},
                         {"phaseSpread", "Phase spread", "Motion", 1.0, 0.1, 3, 0.1},
                         {"speed", "Tide speed", "Motion", 0.5, 0.1, 2, 0.1},
                         {"stagger", "Reveal stagger", "Motion", 1.5, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double phi = turns(ctx, read_number(cfg, "speed"));
    const double drift = read_number(cfg, "drift"), spread = read_number(cfg, "phaseSpread");
    draw_wave(scene, ctx, {0.84, 1.05f, 0.02f, {1, 16, 150, false}, 16, 0.6},
              [&](const LineBlock&, double, size_t i, const PlacedGlyph&, double N) {
                // k is the letter index, used as a phase step.
                const double k = static_cast<double>(i);
                Move m;
                // Sideways drift, phase-shifted by spread for each letter and scaled by N.
                m.dx = std::sin(phi + k * spread) * drift * N;
                // A small y bob at twice the tide rate and half the per-letter phase step, with a
                // fifth of the drift as its amplitude.
                m.dy = std::sin(2.0 * phi + 0.5 * k * spread) * 0.2 * drift * N;
                return m;
              });
  }
};

class WvJellyRow final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-jelly-row", "Jelly Row", "", "#f0abfc", "squash",
                      "A squash-and-stretch wave rolls across the letters — each one flattens vertically as the wave "
                      "passes, like a row of jelly blobs.",
                      {"mood:playful", "mood:uplifting", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#f0abfc", "anton", true,
                        {{"squash", "Squash amount", "Motion", 0.4, 0.05, 0.9, 0.05},
                         {"sharpness", "Wave sharpness", "Motion", 3, 1, 8, 0.5},
                         {"speed", "Wave speed", "Motion", 1.0, 0.25, 3, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const Front front(ctx, read_number(cfg, "speed"), read_number(cfg, "sharpness"));
    const double squash = read_number(cfg, "squash");
    draw_wave(scene, ctx, {0.82, 1.05f, 0.02f, {1, 12, 180, false}, 14, 0.5},
              [&](const LineBlock& b, double count, size_t i, const PlacedGlyph&, double N) {
                // J is the squash at this letter: up to the squash value at the front, scaled by
                // N.
                const double J = squash * front.at(i, count) * N;
                Move m;
                // Width grows by half of J while height shrinks by J, both floored at 0.05.
                // Example: J = 0.4 gives sx 1.2 and sy 0.6.
                m.sx = std::fmax(1.0 + 0.5 * J, 0.05);
                m.sy = std::fmax(1.0 - J, 0.05);
                // A y shift of a quarter of the font size times J: 10 for font size 100 and J 0.4,
                // for example.
                m.dy = 0.25 * static_cast<double>(b.font_size) * J;
                return m;
              });
  }
};

class WvPulseWave final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return wave_meta({"wv-pulse-wave", "Pulse Wave", "", "#f472b6", "pulse",
                      "A scale pulse surges across the line from left to right, re-triggered on each beat. Energetic "
                      "and hypnotic for club tracks.",
                      {"mood:euphoric", "mood:uplifting", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {wave_schema("#f472b6", "bebas", true,
                        {{"pulseScale", "Pulse scale", "Motion", 0.35, 0.05, 1, 0.05},
                         {"sharpness", "Pulse sharpness", "Motion", 3.5, 1, 8, 0.5},
                         {"speed", "Wave speed", "Motion", 1.0, 0.25, 3, 0.25},
                         {"stagger", "Reveal stagger", "Motion", 1.3, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const Front front(ctx, read_number(cfg, "speed"), read_number(cfg, "sharpness"));
    const double scale = read_number(cfg, "pulseScale");
    // b is a beat multiplier shared by every letter, so it applies even where the front is far
    // away.
    const double b = 1.0 + 0.3 * scale * pulse(ctx, 4);
    draw_wave(scene, ctx, {0.82, 1.05f, 0.02f, {1, 14, 190, false}, 12, 0.5},
              [&](const LineBlock&, double count, size_t i, const PlacedGlyph&, double N) {
                const double Y = front.at(i, count);
                Move m;
                // A uniform scale of 1 + scale × Y × N, multiplied by b and floored at 0.05.
                m.sx = m.sy = std::fmax((1.0 + scale * Y * N) * b, 0.05);
                // Even and odd letters tilt in opposite directions, by up to 0.08 radians under
                // the front.
                m.rotation = (i % 2 == 0 ? 0.08 : -0.08) * Y * N;
                return m;
              });
  }
};

}  // namespace

// Registers the ten members in this order, appending them after whatever out already holds.
void add_pack_wave(TemplateList& out) {
  out.push_back(std::make_unique<WvFlag>());
  out.push_back(std::make_unique<WvRipple>());
  out.push_back(std::make_unique<WvOcean>());
  out.push_back(std::make_unique<WvGooey>());
  out.push_back(std::make_unique<WvLiquidRise>());
  out.push_back(std::make_unique<WvSway>());
  out.push_back(std::make_unique<WvBounceWave>());
  out.push_back(std::make_unique<WvTide>());
  out.push_back(std::make_unique<WvJellyRow>());
  out.push_back(std::make_unique<WvPulseWave>());
}

}  // namespace melvox::component

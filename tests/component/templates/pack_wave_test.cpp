// The Wave pack: catalogue and schemas against the written table, and recorded scenes of every
// member's letter motion (offsets, scales, tilts), its reveal and its exit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::quantize8;

// Used by the member models to turn a phase in cycles into radians (2π per cycle) and lean degrees
// into radians.
constexpr double kPi = std::numbers::pi;

// expect_pack locates the registry entry whose id is "wv-flag" and checks the ten rows against the
// entries that follow it, so the table order must match registration order. Each member's schema
// is the six shared text fields built from its font, uppercase flag and accent, then its four own
// sliders in the order listed.
TEST(PackWave, CatalogueAndSchemas) {
  // Every own field of every member in this pack sits in the one "Motion" group.
  const char* M = "Motion";
  expect_pack(
      {
          {"wv-flag", "Flag Wave", "#38bdf8", "wave", "oswald", true,
           {"mood:playful", "mood:uplifting", "energy:mid", "format:music", "topic:water"},
           "The word ripples like a flag in the wind — a sine wave travels left to right each beat. Breezy and "
           "playful.",
           {slider("amplitude", "Wave height", M, 28, 0, 80, 1), slider("wavelength", "Wavelength", M, 1.2, 0.2, 4, 0.1),
            slider("speed", "Wave speed", M, 1.0, 0.25, 4, 0.25), slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
          {"wv-ripple", "Beat Ripple", "#06b6d4", "ripple", "anton", true,
           {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:water"},
           "A ripple ring expands outward from the center of the line on every beat, pushing letters away as it "
           "passes. Great for EDM drops.",
           {slider("push", "Ripple push", M, 30, 0, 100, 2), slider("width", "Ring width", M, 0.3, 0.05, 1, 0.05),
            slider("speed", "Ripple speed", M, 1.0, 0.5, 3, 0.25), slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"wv-ocean", "Ocean Swell", "#0ea5e9", "ocean", "poppins", false,
           {"mood:dreamy", "mood:romantic", "energy:low", "format:music", "topic:water"},
           "Letters ride a slow ocean swell — soft staggered bobbing that swells on the beat. Dreamy for ballads and "
           "R&B.",
           {slider("swell", "Swell height", M, 14, 0, 50, 1), slider("beatBoost", "Beat boost", M, 0.8, 0, 2, 0.1),
            slider("spacing", "Phase spacing", M, 0.9, 0.1, 3, 0.1), slider("stagger", "Reveal stagger", M, 1.6, 0, 5, 0.1)}},
          {"wv-gooey", "Gooey Stretch", "#34d399", "goo", "pacifico", false,
           {"mood:playful", "mood:dreamy", "energy:mid", "format:music", "topic:water"},
           "Letters stretch toward each other like liquid taffy, with a gooey pulse on each beat. Organic and "
           "satisfying.",
           {slider("stretch", "Stretch amount", M, 0.25, 0, 0.8, 0.01), slider("beatPulse", "Beat pulse", M, 0.5, 0, 1.5, 0.05),
            slider("spacing", "Phase spacing", M, 1.1, 0.2, 3, 0.1), slider("stagger", "Reveal stagger", M, 1.5, 0, 4, 0.1)}},
          {"wv-liquid-rise", "Liquid Rise", "#22d3ee", "fill", "teko", true,
           {"mood:dreamy", "mood:focused", "energy:mid", "format:music", "topic:water"},
           "Letters appear to fill up from the bottom like liquid in a vessel, with a surface wobble on the beat. "
           "Satisfying for breakdowns.",
           {slider("riseHeight", "Rise height", M, 60, 10, 180, 5), slider("wobble", "Surface wobble", M, 8, 0, 30, 1),
            slider("wobbleSpeed", "Wobble speed", M, 2.0, 0.5, 5, 0.25), slider("stagger", "Reveal stagger", M, 2.0, 0, 6, 0.1)}},
          {"wv-sway", "Seaweed Sway", "#4ade80", "sway", "pacifico", false,
           {"mood:calm", "mood:dreamy", "energy:low", "format:music", "topic:water", "topic:nature"},
           "The whole line sways like seaweed in a current — letters rotate about their tops in a slow left-right "
           "lean timed to the beat.",
           {slider("lean", "Lean angle", M, 12, 0, 40, 1), slider("phaseSpread", "Phase spread", M, 0.5, 0, 2, 0.1),
            slider("speed", "Sway speed", M, 0.5, 0.1, 2, 0.1), slider("stagger", "Reveal stagger", M, 1.8, 0, 5, 0.1)}},
          {"wv-bounce-wave", "Bounce Wave", "#fb923c", "bounce", "bebas", true,
           {"mood:playful", "mood:uplifting", "energy:high", "format:music"},
           "A traveling bounce passes from the first letter to the last on every beat, each letter popping up in "
           "sequence. Fun and rhythmic.",
           {slider("height", "Bounce height", M, 30, 5, 90, 1), slider("sharpness", "Peak sharpness", M, 4, 1, 10, 0.5),
            slider("speed", "Wave speed", M, 1.0, 0.25, 3, 0.25), slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
          {"wv-tide", "Tide Drift", "#818cf8", "tide", "montserrat", false,
           {"mood:calm", "mood:dreamy", "energy:low", "format:music", "topic:water", "topic:nature"},
           "Letters drift sideways in a tide pattern — slow phase-shifted horizontal motion that reverses like waves "
           "pulling at shore.",
           {slider("drift", "Tide drift", M, 18, 0, 70, 1), slider("phaseSpread", "Phase spread", M, 1.0, 0.1, 3, 0.1),
            slider("speed", "Tide speed", M, 0.5, 0.1, 2, 0.1), slider("stagger", "Reveal stagger", M, 1.5, 0, 4, 0.1)}},
          {"wv-jelly-row", "Jelly Row", "#f0abfc", "squash", "anton", true,
           {"mood:playful", "mood:uplifting", "energy:mid", "format:music"},
           "A squash-and-stretch wave rolls across the letters — each one flattens vertically as the wave passes, "
           "like a row of jelly blobs.",
           {slider("squash", "Squash amount", M, 0.4, 0.05, 0.9, 0.05), slider("sharpness", "Wave sharpness", M, 3, 1, 8, 0.5),
            slider("speed", "Wave speed", M, 1.0, 0.25, 3, 0.25), slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
          {"wv-pulse-wave", "Pulse Wave", "#f472b6", "pulse", "bebas", true,
           {"mood:euphoric", "mood:uplifting", "energy:high", "format:music", "topic:party"},
           "A scale pulse surges across the line from left to right, re-triggered on each beat. Energetic and "
           "hypnotic for club tracks.",
           {slider("pulseScale", "Pulse scale", M, 0.35, 0.05, 1, 0.05), slider("sharpness", "Pulse sharpness", M, 3.5, 1, 8, 0.5),
            slider("speed", "Wave speed", M, 1.0, 0.25, 3, 0.25), slider("stagger", "Reveal stagger", M, 1.3, 0, 4, 0.1)}},
      },
      "Wave");
}

// What a frame of the case gives the motion of a letter.
struct Letter {
  // Letter only borrows the frame and the glyph, so it must not outlive either;
  // expect_member_frame builds it fresh inside the per-glyph model.
  const Frame& fr;
  size_t i;
  const pack::PlacedGlyph& g;
  // The letter's raw spring value, taken from its own staggered start; it can exceed 1 while the
  // spring overshoots, which is why the models branch on N <= 1.
  double N;
  double G;  // max(glyph count, 1)
  // The absolute frame, not the staggered one, so the wave phase is shared by all letters and only
  // N depends on a letter's turn.
  double f() const { return fr.a.frame; }
  // Beat phase in [0, 1): with B = 15, frame 40 gives 10/15 ≈ 0.667 and frame 45 gives 0, so the
  // (1 - p)^n boosts peak exactly on the beat.
  double p() const { return std::fmod(f(), fr.B()) / fr.B(); }
  double cfg(const char* key) const { return num(fr.cfg, key); }
  double T() const { return fr.p.block.font_size; }
  // Frame x of the middle of this glyph's advance, the same point motion_of uses as the rest
  // position.
  double gc() const { return fr.p.block.x + g.x + g.advance / 2; }
  // Horizontal middle of the laid-out block, the ripple's origin.
  double cx() const { return fr.p.block.x + fr.p.block.width / 2; }
  // The travelling front at this letter.
  double front() const {
    // One pass of the front takes B / speed frames; speed is floored at 0.01 so speed 0 still
    // gives a finite period of 100 beats.
    const double T = fr.B() / std::max(cfg("speed"), 0.01);
    // Distance the front has travelled past this letter, as a fraction of the row; letters it has
    // not reached yet wrap to d + 1, so they sit far behind it.
    double d = std::fmod(f(), T) / T - double(i) / G;
    if (d < 0) d += 1;
    // Example: G = 4, i = 1, frame 40, B = 15, speed 1 gives d = 0.667 - 0.25 = 0.417 and u =
    // 0.833; with sharpness 4 the front is exp(-0.694 / 4) ≈ 0.84.
    const double u = 0.5 * G * d;
    // Sharpness is floored at 0.1, so settings of 0 or 0.01 still give a finite Gaussian.
    return std::exp(-u * u / std::max(cfg("sharpness"), 0.1));
  }
};

// One member's expected model: k feeds the exit envelope, line_height and spacing must match the
// member's own layout, the spring fields drive each letter's entry, and full opacity is reached
// once N reaches span.
struct Member {
  const char* id;
  double k;
  float line_height, spacing;
  double damping, stiffness, settle, span;
  // Returns only the geometry; expect_member_frame fills in the colour afterwards.
  std::function<GlyphWant(const Letter&)> move;
};

// Built once on first call; the order follows the catalogue table.
const std::vector<Member>& members() {
  static const std::vector<Member> all = {
      {"wv-flag", 0.82, 1.05f, 0.02f, 14, 190, 12, 0.6,
       [](const Letter& l) {
         GlyphWant w;
         // On the beat (p = 0) the amplitude is 1.4 times the setting, and it falls back towards 1
         // times by the end of the beat.
         const double A = l.cfg("amplitude") * (1 + 0.4 * std::pow(1 - l.p(), 3));
         const double phi = 2 * kPi * l.cfg("speed") * l.f() / l.fr.B();
         // While N <= 1 the letter also starts 50 units below its rest place (positive y is down)
         // and rises as N reaches 1; overshoot drops that term entirely.
         w.dy = std::sin(l.i * l.cfg("wavelength") - phi) * A * l.N + (l.N <= 1 ? 50 * (1 - l.N) : 0);
         // Letters grow from half size to full size during entry and stay at full size while
         // overshooting.
         w.sx = w.sy = l.N <= 1 ? 0.5 + 0.5 * l.N : 1;
         return w;
       }},
      {"wv-ripple", 0.82, 1.05f, 0.02f, 15, 180, 14, 0.5,
       [](const Letter& l) {
         GlyphWant w;
         const double T = l.fr.B() / std::max(l.cfg("speed"), 0.01);
         // Ring radius as a fraction of the half-width, sweeping from 0 to 1 once per period.
         const double rho = std::fmod(l.f(), T) / T;
         // Distance from the centre is capped at 1, so letters past the half-width meet the ring
         // at its end.
         const double d = std::min(std::abs(l.gc() - l.cx()) / (l.fr.p.block.width / 2), 1.0);
         const double X = std::exp(-std::pow((rho - d) / l.cfg("width"), 2));
         // The comparison is strict, so a letter exactly at the centre counts as right of it and
         // is pushed right.
         w.dx = (l.gc() < l.cx() ? -1 : 1) * X * l.cfg("push") * l.N;
         w.dy = -0.3 * l.cfg("push") * X * l.N;
         // The swell from the ring is not scaled by N, unlike the push.
         w.sx = w.sy = 1 + 0.05 * X;
         return w;
       }},
      {"wv-ocean", 0.84, 1.1f, 0.01f, 18, 120, 18, 0.7,
       [](const Letter& l) {
         GlyphWant w;
         // With the default beatBoost 0.8 the swell is 1.8 times the setting on the beat.
         const double S = l.cfg("swell") * (1 + l.cfg("beatBoost") * std::pow(1 - l.p(), 2.5));
         // The phase advances by π per beat, so one full bob takes two beats.
         w.dy = std::sin(l.i * l.cfg("spacing") + kPi * l.f() / l.fr.B()) * S * l.N;
         return w;
       }},
      {"wv-gooey", 0.82, 1.05f, 0.03f, 10, 160, 14, 0.5,
       [](const Letter& l) {
         GlyphWant w;
         // The beat factor q reaches 1 + 0.5 × beatPulse on the beat.
         const double q = 1 + 0.5 * l.cfg("beatPulse") * std::pow(1 - l.p(), 3);
         // Letters grow from 0.2 to full size during entry.
         const double g = l.N <= 1 ? 0.2 + 0.8 * l.N : 1;
         // Width is floored at 0.05: stretch 0.8 with beatPulse 1.5 gives q = 1.75 on the beat, so
         // 1 - 1.4 would go negative.
         const double width =
             std::max(1 + std::sin(l.i * l.cfg("spacing") + 2 * kPi * l.f() / l.fr.B()) * l.cfg("stretch") * l.N * q, 0.05);
         w.sx = width * g;
         // Height shrinks with the square root of width, e.g. width 1.25 gives 0.894, and is then
         // scaled by the same beat and growth factors.
         w.sy = std::max(1 / std::sqrt(width), 0.05) * q * g;
         return w;
       }},
      {"wv-liquid-rise", 0.84, 1.05f, 0.02f, 20, 140, 16, 0.7,
       [](const Letter& l) {
         GlyphWant w;
         const double phi = 2 * kPi * l.cfg("wobbleSpeed") * l.f() / l.fr.B();
         // The letter rises from riseHeight below its rest place while N <= 1; the wobble is
         // scaled by N capped at 1, so overshoot does not enlarge it.
         w.dy = (l.N <= 1 ? l.cfg("riseHeight") * (1 - l.N) : 0) + std::sin(0.7 * l.i + phi) * l.cfg("wobble") * std::min(l.N, 1.0);
         // Vertical fill grows from 0.1 at N = 0 to 1.0 at N = 0.5 and stays at 1 after that.
         w.sy = std::clamp(l.N <= 0.5 ? 0.1 + 1.8 * l.N : 1.0, 0.1, 1.2);
         return w;
       }},
      {"wv-sway", 0.84, 1.05f, 0.02f, 16, 130, 16, 0.6,
       [](const Letter& l) {
         GlyphWant w;
         const double phi = 2 * kPi * l.cfg("speed") * l.f() / l.fr.B();
         // Lean is converted from degrees: the default 12 gives a peak tilt of about 0.209 rad
         // once N = 1.
         w.rotation = std::sin(l.i * l.cfg("phaseSpread") + phi) * l.cfg("lean") * kPi / 180 * l.N;
         // The pivot is 0.85 font sizes above the baseline, so letters rotate about a point near
         // their tops.
         w.pivot_dy = -0.85 * l.T();
         return w;
       }},
      {"wv-bounce-wave", 0.82, 1.05f, 0.02f, 12, 200, 14, 0.5,
       [](const Letter& l) {
         GlyphWant w;
         // Negative dy is upward, so the bounce lifts the letter by its height times the front.
         w.dy = -l.cfg("height") * l.front() * l.N;
         // The pop in scale follows the front alone, not N.
         w.sx = w.sy = 1 + 0.15 * l.front();
         return w;
       }},
      {"wv-tide", 0.84, 1.05f, 0.02f, 16, 150, 16, 0.6,
       [](const Letter& l) {
         GlyphWant w;
         const double phi = 2 * kPi * l.cfg("speed") * l.f() / l.fr.B();
         w.dx = std::sin(phi + l.i * l.cfg("phaseSpread")) * l.cfg("drift") * l.N;
         // The vertical bob runs at twice the drift frequency with half the phase spread and a
         // fifth of the amplitude.
         w.dy = std::sin(2 * phi + 0.5 * l.i * l.cfg("phaseSpread")) * 0.2 * l.cfg("drift") * l.N;
         return w;
       }},
      {"wv-jelly-row", 0.82, 1.05f, 0.02f, 12, 180, 14, 0.5,
       [](const Letter& l) {
         GlyphWant w;
         // Example: squash 0.4 at the front's peak with N = 1 gives J = 0.4, so sx = 1.2, sy = 0.6
         // and the letter moves down by 0.1 font sizes.
         const double J = l.cfg("squash") * l.front() * l.N;
         w.sx = std::max(1 + 0.5 * J, 0.05);
         w.sy = std::max(1 - J, 0.05);
         w.dy = 0.25 * l.T() * J;
         return w;
       }},
      {"wv-pulse-wave", 0.82, 1.05f, 0.02f, 14, 190, 12, 0.5,
       [](const Letter& l) {
         GlyphWant w;
         // Beat boost of up to 1 + 0.3 × pulseScale, decaying with the fourth power across the
         // beat.
         const double b = 1 + 0.3 * l.cfg("pulseScale") * std::pow(1 - l.p(), 4);
         w.sx = w.sy = std::max((1 + l.cfg("pulseScale") * l.front() * l.N) * b, 0.05);
         // Even-indexed letters tilt by +0.08 rad and odd ones by -0.08 rad at the front,
         // alternating along the row.
         w.rotation = (l.i % 2 ? -0.08 : 0.08) * l.front() * l.N;
         return w;
       }},
  };
  return all;
}

// The whole glyph path of a member at one frame: who is drawn, where, how big, how opaque.
void expect_member_frame(const Member& m, const json& overrides, const LineArgs& a) {
  // The member's own line height and spacing are passed so the recomputed block matches the one it
  // draws in.
  Frame fr(m.id, overrides, a, m.line_height, m.spacing);
  // Read from the merged config, so overrides of stagger apply.
  const double stagger = num(fr.cfg, "stagger");
  const double exit = pack::exit_envelope(a.frame, a.frames, m.k);
  // Matches Letter::G: empty layouts count as one glyph.
  const double G = std::max<double>(fr.p.glyphs.size(), 1);
  expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph& g) {
    std::optional<GlyphWant> w;
    // Letter i starts stagger × i frames into the line; before that it is expected to be absent.
    const double local = a.frame - stagger * i;
    if (local < 0) return w;
    const double N = spring(local, a.fps, {1, m.damping, m.stiffness, false}, m.settle);
    if (N < 0) return w;
    // Example: span 0.6 and N = 0.3 give half opacity before the exit envelope is applied.
    const double alpha = std::clamp(std::min(N / m.span, 1.0) * (1 - exit), 0.0, 1.0);
    if (alpha <= 0) return w;
    w = m.move(Letter{fr, i, g, N, G});
    // The alpha is quantised to 8 bits because expect_glyph_path compares colours exactly.
    w->colour = kText.with_alpha(quantize8(alpha));
    return w;
  });
}

// Every member at every case and frame size must draw exactly the glyphs its model says, with
// matching offsets, linear parts and colours.
TEST(PackWave, LettersMoveAsTheirMemberSays) {
  struct Case {
    uint32_t frame, frames;
    // With fpb 0.5, Frame::B floors the beat at 1 frame, so p is always 0 and every frame counts
    // as on the beat.
    float fpb;
    const char* text;
  } cases[] = {
      {3, 90, 15, "Hello world"},        // entering, letters staggered
      {11, 90, 15, "Hello world"},       // overshooting springs
      {40, 90, 15, "Hello world"},       // settled, mid beat
      {45, 90, 15, "Hello world"},       // on the beat
      {80, 90, 15, "Hello world"},       // fading out together
      {52, 90, 0.5f, "Hello world"},     // a beat shorter than a frame
      {30, 90, 20, "wave after wave after wave after wave"},  // wrapped onto two rows
  };
  for (const Member& m : members()) {
    SCOPED_TRACE(m.id);
    for (const Case& c : cases) {
      // Landscape, portrait and square frames: only the text size and wrap width change.
      for (auto [w, h] : {std::pair{640u, 360u}, {360u, 640u}, {400u, 390u}}) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame << " fpb " << c.fpb << " " << w << "x" << h);
        LineArgs a = at(c.frame, c.frames, c.fpb, c.text);
        a.width = w;
        a.height = h;
        // No overrides, so each member's schema defaults are used.
        expect_member_frame(m, {}, a);
      }
    }
  }
}

// Each override is checked against the model at four frames of a 90-frame line; the floors in
// front() and in the gooey and jelly scales are what keep these cases finite.
TEST(PackWave, SettingsAtTheirEdges) {
  // Each member at settings the edge cases call out: zero motion, floors, bypassed minimums.
  const std::vector<std::pair<const char*, json>> cases = {
      {"wv-flag", {{"amplitude", 0}, {"stagger", 0}}},
      {"wv-ripple", {{"push", 0}}},
      {"wv-ripple", {{"speed", 0.001}}},
      {"wv-gooey", {{"stretch", 0}}},
      {"wv-gooey", {{"stretch", 0.8}, {"beatPulse", 1.5}, {"spacing", 3}}},
      {"wv-liquid-rise", {{"riseHeight", 180}, {"stagger", 6}}},
      {"wv-sway", {{"lean", 0}}},
      {"wv-tide", {{"drift", 0}}},
      {"wv-jelly-row", {{"squash", 0.9}, {"sharpness", 0.01}}},
      {"wv-bounce-wave", {{"sharpness", 0}, {"speed", 0}}},
      {"wv-pulse-wave", {{"pulseScale", 1}, {"stagger", 0}}},
  };
  for (const auto& [id, overrides] : cases) {
    SCOPED_TRACE(::testing::Message() << id << " " << overrides.dump());
    // The ids are compared as strings, not pointers; each id in the case list must exist in
    // members().
    const Member& m = *std::find_if(members().begin(), members().end(), [&](const Member& x) { return x.id == std::string(id); });
    for (uint32_t f : {2u, 9u, 33u, 70u}) expect_member_frame(m, overrides, at(f));
  }
}

// Each scene must hold no commands at all: not on frame 0 with or without stagger, not on a
// one-frame line, and not for empty text in the middle of the line.
TEST(PackWave, NothingOnTheFirstFrameOrWithoutGlyphs) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.id);
    EXPECT_TRUE(Frame(m.id, {}, at(0)).scene.empty());
    EXPECT_TRUE(Frame(m.id, {{"stagger", 0}}, at(0)).scene.empty());
    EXPECT_TRUE(Frame(m.id, {}, at(0, 1)).scene.empty());  // a one-frame line
    EXPECT_TRUE(Frame(m.id, {}, at(30, 90, 15, "")).scene.empty());
  }
}

TEST(PackWave, LateLettersNeverAppearOnAShortLine) {
  // Stagger 6 on a 20-frame line: letter 4 starts on frame 24, after the line has ended.
  for (uint32_t f = 0; f < 20; ++f) {
    Frame fr("wv-liquid-rise", {{"stagger", 6}}, at(f, 20));
    // Only letters 0 to 3 (starting at frames 0, 6, 12 and 18) can begin before frame 20, so at
    // most four glyph commands appear on any frame.
    EXPECT_LE(glyph_cmds(fr.scene).size(), 4u) << f;
  }
}

TEST(PackWave, RippleCentreLetterIsPushedRight) {
  // "o" alone sits exactly at the frame's centre: pushed right and up by the ring.
  Frame fr("wv-ripple", {}, at(40, 90, 15, "o"));
  ASSERT_EQ(fr.p.glyphs.size(), 1u);
  const auto cmds = glyph_cmds(fr.scene);
  ASSERT_EQ(cmds.size(), 1u);
  // No pivot offset is passed, so the 1 + 0.05X scale about the glyph's own middle does not change
  // the measured displacement.
  const Motion mo = motion_of(*cmds[0], fr.p.block, fr.p.glyphs[0]);
  EXPECT_GT(mo.dx, 0);
  EXPECT_LT(mo.dy, 0);
  // Both offsets are push × X × N, dx with sign +1 and dy with factor -0.3, so their ratio is
  // exact.
  EXPECT_NEAR(mo.dy, -0.3 * mo.dx, 1e-9);
}

TEST(PackWave, SingleLetterHoversUnderTheFront) {
  // G = 1: u stays within 0.5, so the bounce stays between e^(-0.25/4) and 1 of its height.
  for (uint32_t f = 30; f < 45; ++f) {
    Frame fr("wv-bounce-wave", {}, at(f, 90, 15, "O"));
    const auto cmds = glyph_cmds(fr.scene);
    ASSERT_EQ(cmds.size(), 1u);
    // The bounce-wave spring is recomputed at 30 fps; letter 0 has no stagger delay, so its local
    // frame is f.
    const double N = spring(f, 30, {1, 12, 200, false}, 14);
    // Dividing by the default height 30 and by N leaves the front value itself.
    const double lift = -motion_of(*cmds[0], fr.p.block, fr.p.glyphs[0]).dy / (30 * N);
    EXPECT_GE(lift, std::exp(-0.25 / 4) - 1e-12) << f;
    EXPECT_LE(lift, 1 + 1e-12) << f;
  }
}

TEST(PackWave, UnparsableTextColourDrawsBlack) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.id);
    // A three-digit hex text colour must leave every command each member draws black at nonzero
    // alpha.
    expect_all_black(Frame(m.id, {{"textColor", "#fff"}}, at(40)).scene);
  }
}

}  // namespace
}  // namespace melvox::component

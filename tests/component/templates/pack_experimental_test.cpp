// The Experimental pack: catalogue and schemas against the written table, and recorded scenes of
// the mirrors, strobes, rain, echoes, orbits, stretches, flashes, arcs, scrambles and the ball.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "component/templates/pack2_frame.hpp"
#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::quantize8;
// Used for the full turns and quarter turns in the kaleido and spiral angle formulas.
constexpr double kPi = std::numbers::pi;

// The member ids that the first-frame, colour and canvas tests loop over. A member left out of
// this list is checked only by the catalogue table and its own scene test.
const char* const kMembers[] = {"ex-mirror",        "ex-strobe",       "ex-type-rain", "ex-echo-trail",
                                "ex-kaleido",       "ex-stretch-press", "ex-invert-flash", "ex-spiral",
                                "ex-scramble-type", "ex-bouncing-ball"};

// expect_pack receives the whole written table and the pack name "Experimental". Each entry gives
// an id, a display name, a colour, sample text, a font, a flag, tags, a description and its
// sliders, in the order shown.
TEST(PackExperimental, CatalogueAndSchemas) {
  // M and S are the group labels passed as the fourth argument of each slider.
  const char* M = "Motion";
  const char* S = "Style";
  expect_pack(
      {
          {"ex-mirror", "Mirror Split", "#38bdf8", "mirror", "bebas", true,
           {"mood:mysterious", "mood:dreamy", "energy:mid", "format:music", "topic:abstract"},
           "The line is reflected above and below a center axis; the two halves peel apart on every beat. "
           "Symmetrical and hypnotic.",
           {slider("split", "Split distance", M, 40, 0, 160, 4), slider("beatPunch", "Beat punch", M, 0.8, 0, 1.5, 0.05),
            slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"ex-strobe", "Strobe", "#ffffff", "STROBE", "anton", true,
           {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"},
           "Text hard-cuts on/off in sync with every beat — a raw strobe flash. Intense and confrontational; pairs "
           "with EDM drops.",
           {slider("duty", "On fraction", M, 0.35, 0.05, 0.95, 0.05), slider("speed", "Beat speed", M, 1, 0.5, 4, 0.5),
            slider("altColor", "Alt brightness", S, 0.15, 0, 1, 0.05)}},
          {"ex-type-rain", "Type Rain", "#4ade80", "rain", "teko", true,
           {"mood:mysterious", "mood:dark", "energy:high", "format:music", "topic:tech"},
           "Each letter tumbles down from above into its final slot like a Matrix rain column, with the cascade "
           "locked to the beat.",
           {slider("dropHeight", "Fall height", M, 280, 80, 600, 10), slider("stagger", "Stagger", M, 1.6, 0, 5, 0.1),
            slider("trailAlpha", "Trail alpha", S, 0.25, 0, 0.8, 0.05)}},
          {"ex-echo-trail", "Echo Trail", "#c084fc", "echo", "oswald", true,
           {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"},
           "The line lurches horizontally on the beat and leaves a cascade of fading echo copies in its wake. "
           "Ghostly and cinematic.",
           {slider("travel", "Travel px", M, 60, 0, 200, 5), slider("echoes", "Echo copies", M, 5, 1, 10, 1),
            slider("decay", "Decay", M, 0.55, 0.1, 0.95, 0.05)}},
          {"ex-kaleido", "Kaleido", "#fb923c", "kaleido", "bebas", true,
           {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:abstract"},
           "Several rotated copies of the word orbit the center like a kaleidoscope; the whole pattern pulses in "
           "scale on every beat.",
           {slider("copies", "Copies", M, 4, 2, 8, 1), slider("spinRate", "Spin rate", M, 0.12, 0, 0.8, 0.01),
            slider("radius", "Orbit radius", M, 80, 0, 250, 5), slider("beatScale", "Beat scale", M, 0.08, 0, 0.3, 0.01)}},
          {"ex-stretch-press", "Stretch Press", "#f43f5e", "stretch", "archivo", true,
           {"mood:aggressive", "mood:gritty", "energy:high", "format:music"},
           "The line shoots tall then slams flat on every beat like an accordion bellows. Jarring and rhythmically "
           "visceral.",
           {slider("stretch", "Stretch factor", M, 2.8, 1, 6, 0.1), slider("sharp", "Sharpness", M, 5, 1, 12, 0.5)}},
          {"ex-invert-flash", "Invert Flash", "#facc15", "FLASH", "anton", true,
           {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"},
           "On every beat the text and accent background colors swap for a single flash. Stark and eye-catching for "
           "drops and stabs.",
           {slider("flashDuty", "Flash width", M, 0.08, 0.01, 0.4, 0.01), slider("speed", "Beat speed", M, 1, 0.5, 4, 0.5)}},
          {"ex-spiral", "Spiral Arc", "#a3e635", "spiral", "pacifico", false,
           {"mood:dreamy", "mood:playful", "energy:mid", "format:music", "topic:abstract"},
           "Letters are placed along a gently curving arc that rotates slowly; the arc's radius pulses inward on "
           "every beat. Dreamy and whimsical.",
           {slider("arcRadius", "Arc radius", M, 180, 60, 400, 10), slider("arcSpread", "Arc spread", M, 1.4, 0.2, 3, 0.1),
            slider("spinRate", "Spin rate", M, 0.08, 0, 0.5, 0.01), slider("beatPulse", "Beat pulse", M, 0.12, 0, 0.4, 0.01),
            slider("stagger", "Reveal stagger", M, 1.5, 0, 4, 0.1)}},
          {"ex-scramble-type", "Scramble Type", "#fb7185", "scramble", "archivo", true,
           {"mood:playful", "mood:aggressive", "energy:high", "format:music"},
           "Letters jitter wildly between random offsets, then snap hard into their correct positions like a "
           "combination lock. Frenetic and fun.",
           {slider("chaos", "Chaos px", M, 40, 0, 120, 5), slider("speed", "Scramble speed", M, 8, 2, 20, 1),
            slider("stagger", "Lock stagger", M, 2, 0, 6, 0.1)}},
          {"ex-bouncing-ball", "Bouncing Ball", "#fbbf24", "bounce", "montserrat", false,
           {"mood:playful", "mood:nostalgic", "energy:high", "format:music"},
           "A karaoke ball bounces from letter to letter in time with the beat, lighting each one in the accent "
           "color as it lands. Classic and playful.",
           {slider("ballRadius", "Ball radius", S, 8, 3, 20, 1), slider("bounceHeight", "Bounce height", M, 40, 10, 120, 5),
            slider("glowStd", "Glow blur", S, 14, 0, 40, 2)}},
      },
      "Experimental");
}

// Expected alphas go through the same pack::quantize8 helper, so colours can be compared with
// EXPECT_EQ instead of a tolerance.
float a8(double a) { return quantize8(a); }

// The glyph commands of the scene, one by one, against (glyph index, what it is drawn with).
void expect_glyphs(const render::Scene& scene, const Placed& p, const std::vector<std::pair<size_t, GlyphWant>>& want) {
  // The commands are checked in scene order, so the order of want is the draw order the template
  // must follow.
  const auto cmds = glyph_cmds(scene);
  // The counts must match exactly. A glyph the test skips because its alpha is zero must produce
  // no command, and any extra command fails here.
  ASSERT_EQ(cmds.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    const auto& [i, w] = want[k];
    SCOPED_TRACE(::testing::Message() << "command " << k << " glyph " << i);
    const render::GlyphsCmd& c = *cmds[k];
    // Each command must draw a single glyph, because each glyph carries its own transform and
    // colour.
    ASSERT_EQ(c.glyphs.size(), 1u);
    EXPECT_EQ(c.glyphs[0].id, p.glyphs[i].glyph_id);
    // motion_of gives the command's offset and linear part relative to the glyph's placed
    // position. The pivot comes from the GlyphWant fields, which want() never sets, so every case
    // here uses their defaults.
    const Motion m = motion_of(c, p.block, p.glyphs[i], w.pivot_dx, w.pivot_dy);
    EXPECT_NEAR(m.dx, w.dx, 1e-6);
    EXPECT_NEAR(m.dy, w.dy, 1e-6);
    // The expected linear part is a scale followed by a rotation: [sx·cos, sx·sin; −sy·sin,
    // sy·cos]. For example, sy = −1 with rotation 0 gives d = −1, a vertical flip. Offsets allow
    // 1e-6, matrix terms 1e-9.
    const double co = std::cos(w.rotation), si = std::sin(w.rotation);
    EXPECT_NEAR(m.a, w.sx * co, 1e-9);
    EXPECT_NEAR(m.b, w.sx * si, 1e-9);
    EXPECT_NEAR(m.c, -w.sy * si, 1e-9);
    EXPECT_NEAR(m.d, w.sy * co, 1e-9);
    // solid() is dereferenced without a check, so every glyph brush must be a solid colour.
    EXPECT_EQ(*solid(c.brush), w.colour);
  }
}

// Builds an expectation from offset, scales, rotation and colour, leaving the pivot at its
// default.
GlyphWant want(double dx, double dy, double sx, double sy, double rotation, render::Color colour) {
  GlyphWant w;
  w.dx = dx;
  w.dy = dy;
  w.sx = sx;
  w.sy = sy;
  w.rotation = rotation;
  w.colour = colour;
  return w;
}

// A glyph's own spring at the case's frame, 0 before its start.
double glyph_spring(const LineArgs& a, size_t i, double stagger, double damping, double stiffness, double settle) {
  // Glyph i starts stagger·i frames late. For example, frame 7, stagger 1.2, glyph 3 gives local
  // 3.4, while glyph 6 gives −0.2 and so stays at 0.
  const double local = a.frame - stagger * static_cast<double>(i);
  // spring is evaluated on the glyph's local frame with target 1 and the given damping, stiffness
  // and settle time.
  return local < 0 ? 0 : spring(local, a.fps, {1, damping, stiffness, false}, settle);
}

// Ramps a spring value to an alpha factor that reaches 1 at high. For example, g = 0.3 with high
// 0.6 gives 0.5; a negative g gives 0 and anything above high gives 1.
double reveal(double g, double high) { return g < 0 ? 0 : g > high ? 1 : g / high; }

// The line's exit envelope at this frame with strength k. The tests use 1 minus this value as
// their fade.
double exit_at(const LineArgs& a, double k) { return pack::exit_envelope(a.frame, a.frames, k); }

// Every member must draw nothing on frame 0, for both forms of at() used here.
TEST(PackExperimental, FirstFrameOfALineDrawsNothing) {
  for (const char* id : kMembers) {
    EXPECT_TRUE(Frame(id, {}, at(0)).scene.empty()) << id;
    EXPECT_TRUE(Frame(id, {}, at(0, 1)).scene.empty()) << id;
  }
}

// Each glyph is drawn twice: upright, lifted by g·H, and as a vertically flipped copy pushed down
// by the same amount.
TEST(PackExperimental, MirrorPeelsEachGlyphFromItsFlippedReflection) {
  struct {
    uint32_t frame;
    float fpb;
    double split, stagger;
  } cases[] = {
      {7, 15, 40, 1.2},   // glyphs still revealing one after another
      {30, 15, 40, 1.2},  // on the beat: the split punches to 1.8 x
      {37, 15, 40, 1.2},
      {9, 15, 40, 0},     // no stagger: every glyph on the same spring
      {30, 15, 0, 1.2},   // no split: upright and reflection meet at the baseline
      {31, 0.5f, 40, 1.2},
  };
  for (const auto& c : cases) {
    Frame fr("ex-mirror", {{"split", c.split}, {"stagger", c.stagger}}, at(c.frame, 90, c.fpb));
    SCOPED_TRACE(c.frame);
    // env is the line's alpha envelope from Frame; it scales both copies' alpha.
    const double env = fr.env();
    // The split grows by 0.8 times the beat pulse, where 0.8 is the beatPunch default. The case
    // comment's 1.8× is the pulse at its peak on the beat.
    const double H = c.split * (1 + 0.8 * pulse(fr.a, 4));
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      // Mirror's per-glyph spring uses damping 14, stiffness 180 and settle 14.
      const double g = glyph_spring(fr.a, i, c.stagger, 14, 180, 14);
      const double u = std::clamp(reveal(g, 0.6) * env, 0.0, 1.0);
      // A glyph at zero alpha draws neither copy, so nothing is expected for it.
      if (u <= 0) continue;
      // The upright copy comes first at 0.9·u, then the flipped copy (sy = −1) at 0.55·u. With
      // split 0 both copies sit at dy 0.
      w.push_back({i, want(0, -g * H, 1, 1, 0, kText.with_alpha(a8(0.9 * u)))});
      w.push_back({i, want(0, g * H, 1, -1, 0, kText.with_alpha(a8(0.55 * u)))});
    }
    // Guards against a case where every glyph is skipped, which would make the comparison pass
    // trivially.
    EXPECT_FALSE(w.empty());
    expect_glyphs(fr.scene, fr.p, w);
  }
}

// Strobe only recolours the glyphs: on the beat and for the duty fraction of each period they keep
// the text colour, and after that they turn grey.
TEST(PackExperimental, StrobeSwitchesToGreyOffTheDutyCycle) {
  struct {
    uint32_t frame;
    float fpb;
    double duty, speed, alt;
    int grey;  // -1: the text colour
  } cases[] = {
      {30, 15, 0.35, 1, 0.15, -1},  // on the beat
      {35, 15, 0.35, 1, 0.15, -1},  // 5/15 of the beat: still on
      {36, 15, 0.35, 1, 0.15, 38},  // 6/15: 0.15 x 255 truncated
      {44, 15, 0.35, 1, 0.15, 38},
      {32, 15, 0.35, 4, 0.15, 38},  // four periods a beat, 3.75 frames each: 2/3.75 in
      {34, 15, 0.35, 4, 0.15, -1},  // 0.25/3.75 in
      {39, 20, 0.95, 1, 1, 255},    // only the last twentieth of the period
      {38, 20, 0.95, 1, 1, -1},
      {40, 15, 0.35, 1, 0, 0},
      {41, 0.5f, 0.35, 1, 0.15, -1},  // B = 1: the period restarts every frame
      {41, 0.5f, 0.35, 2, 0.15, -1},
  };
  // Worked phases: with a 15-frame beat, frame 35 is 5/15 = 0.333 < 0.35, so still on, and frame
  // 36 is 0.4, so grey. At speed 4 frame 32 is 2/3.75 = 0.53 in, so grey.
  for (const auto& c : cases) {
    Frame fr("ex-strobe", {{"duty", c.duty}, {"speed", c.speed}, {"altColor", c.alt}}, at(c.frame, 90, c.fpb));
    SCOPED_TRACE(::testing::Message() << c.frame << " speed " << c.speed);
    // The grey is the same level on all three channels, given out of 255 and opaque. −1 selects
    // kText instead.
    const render::Color base = c.grey < 0 ? kText : render::Color{c.grey / 255.0f, c.grey / 255.0f, c.grey / 255.0f, 1};
    const auto g = glyph_cmds(fr.scene);
    // There is one command per run and no other command in the scene: no background and no extra
    // copy.
    ASSERT_EQ(g.size(), fr.runs());
    ASSERT_EQ(fr.scene.commands().size(), g.size());
    for (const auto* cmd : g) {
      EXPECT_EQ(*solid(cmd->brush), base.with_alpha(a8(fr.env())));
      // The glyphs never move: each transform is a plain translation to the block origin.
      EXPECT_EQ(cmd->transform, render::Affine::translate(fr.p.block.x, fr.p.block.y));
    }
  }
}

// Each glyph falls from above onto its slot, with up to three fading, shrunken ghosts stacked
// above it.
TEST(PackExperimental, TypeRainSpringsUpUnderItsGhostColumn) {
  struct {
    uint32_t frame;
    double trail, stagger;
  } cases[] = {{5, 0.25, 1.6}, {12, 0.25, 1.6}, {30, 0.8, 1.6}, {6, 0, 1.6}, {4, 0.25, 0}, {80, 0.25, 1.6}};
  for (const auto& c : cases) {
    Frame fr("ex-type-rain", {{"trailAlpha", c.trail}, {"stagger", c.stagger}}, at(c.frame));
    SCOPED_TRACE(c.frame);
    // The ghost spacing is a multiple of the font size, so the expected spacing depends on the
    // layout.
    const double size = fr.p.block.font_size;
    const double fade = 1 - exit_at(fr.a, 0.84);
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      // Type rain's spring uses damping 20, stiffness 260 and settle 18.
      const double m = glyph_spring(fr.a, i, c.stagger, 20, 260, 18);
      const double N = std::clamp(reveal(m, 0.5) * fade, 0.0, 1.0);
      if (N <= 0) continue;
      // 280 is the default fall height, since dropHeight is not set. The distance is clamped at
      // zero so an overshoot (m > 1) never lifts a glyph above its slot. For example, m = 0.25
      // gives 210 px.
      const double d = std::max(1 - m, 0.0) * 280;
      // trailAlpha 0 drops all ghost commands instead of drawing them transparent.
      if (c.trail > 0) {
        for (int k = 1; k <= 3; ++k) {
          // Ghost k sits 0.7·size·k above the glyph at scale 0.9 with alpha trail/k·N. With trail
          // 0.25 and N = 1 that is 0.25, 0.125 and 0.083. The ghosts are drawn before the glyph.
          w.push_back({i, want(0, d - 0.7 * size * k, 0.9, 0.9, 0, kText.with_alpha(a8(c.trail / k * N)))});
        }
      }
      w.push_back({i, want(0, d, 1, 1, 0, kText.with_alpha(a8(N)))});
    }
    EXPECT_FALSE(w.empty());
    expect_glyphs(fr.scene, fr.p, w);
  }
  // A spring that overshoots draws the glyph exactly in its slot, never above it.
  bool overshoot = false;
  // Scans frames 1 to 17 for spring values above 1. At each such frame, glyph 0 (stagger 0) must
  // sit exactly in its slot.
  for (uint32_t f = 1; f < 18; ++f) {
    if (spring(f, 30, {1, 20, 260, false}, 18) <= 1) continue;
    overshoot = true;
    Frame fr("ex-type-rain", {{"stagger", 0}, {"trailAlpha", 0}}, at(f));
    const auto g = glyph_cmds(fr.scene);
    ASSERT_FALSE(g.empty());
    EXPECT_NEAR(motion_of(*g[0], fr.p.block, fr.p.glyphs[0]).dy, 0, 1e-9);
  }
  // The scan must have found at least one overshooting frame, or the clamp was never exercised.
  EXPECT_TRUE(overshoot);
}

// The line plus n echo copies, each offset horizontally by a share of travel that decays over the
// beat.
TEST(PackExperimental, EchoTrailDrawsTheFarthestEchoFirstAndTheLineOnTop) {
  struct {
    uint32_t frame;
    float fpb;
    double travel, echoes, decay;
  } cases[] = {
      {30, 15, 60, 5, 0.55},  // on the beat: the line jumps travel px right
      {34, 15, 60, 5, 0.55},
      {40, 15, 120, 1, 0.95},  // one echo: two copies
      {36, 15, 0, 10, 0.1},    // no travel: every copy in place
      {33, 15, 60, 3.5, 0.55},  // 3.5 rounds to 4
      {33, 15, 60, 1e9, 0.55},  // a count past its range (no normalisation) is held at 10
      {25, 0.5f, 60, 5, 0.55},
  };
  for (const auto& c : cases) {
    Frame fr("ex-echo-trail", {{"travel", c.travel}, {"echoes", c.echoes}, {"decay", c.decay}},
             at(c.frame, 90, c.fpb, "Echo"));
    SCOPED_TRACE(c.frame);
    // The echo count is rounded and capped at 10 with no lower clamp. For example, 3.5 rounds to 4
    // and 1e9 becomes 10.
    const int n = static_cast<int>(std::min(std::round(c.echoes), 10.0));
    // q is the share of the period still to come. For example, frame 34 with B = 15 gives 1 − 4/15
    // = 0.733.
    const double q = 1 - std::fmod(c.frame, fr.B()) / fr.B();
    const auto g = glyph_cmds(fr.scene);
    // n echoes plus the line itself.
    ASSERT_EQ(g.size(), static_cast<size_t>(n + 1));
    // The loop runs from k = n down to 0 so that g[n−k] lines up the farthest echo as the first
    // command and the line (k = 0) as the last.
    for (int k = n; k >= 0; --k) {
      // With n = 1 the single echo has t = 1.
      const double t = double(k) / n;
      // At frame 30 (q = 1) the line sits at +travel. An echo with t = 1 sits at travel·(0.6 − 1),
      // that is 24 px left for travel 60.
      const double x = c.travel * ((1 - 0.4 * t) * std::pow(q, 3.5 - 1.5 * t) - t * std::pow(q, 3.5));
      const auto* cmd = g[n - k];
      EXPECT_NEAR(cmd->transform.e, fr.p.block.x + x, 1e-9) << k;
      // There is no vertical motion, so exact equality holds.
      EXPECT_EQ(cmd->transform.f, fr.p.block.y);
      // Alpha falls as decay^k. For example, decay 0.55 at k = 2 gives 0.3025 of the envelope, and
      // the line itself has full envelope.
      EXPECT_EQ(*solid(cmd->brush), kText.with_alpha(a8(std::pow(c.decay, k) * fr.env()))) << k;
    }
    if (c.frame == 30) {
      EXPECT_NEAR(g[n]->transform.e, fr.p.block.x + 60, 1e-9);
    }
  }
}

// n copies of the whole line, each moved radius px along its angle, turned by that angle and
// scaled by the beat pulse.
TEST(PackExperimental, KaleidoOrbitsSmallerCopiesRoundTheLine) {
  struct {
    uint32_t frame;
    float fpb;
    double copies, spin, radius, scale;
  } cases[] = {
      {20, 15, 4, 0.12, 80, 0.08},
      {30, 15, 2, 0.12, 80, 0.08},  // two copies, opposite
      {25, 15, 8, 0, 0, 0.3},       // no orbit, no spin: copies in place, turned apart
      {33, 15, 5.5, 0.8, 250, 0},   // 5.5 rounds to 6
      {21, 0.5f, 4, 0.12, 80, 0.08},
  };
  for (const auto& c : cases) {
    Frame fr("ex-kaleido", {{"copies", c.copies}, {"spinRate", c.spin}, {"radius", c.radius}, {"beatScale", c.scale}},
             at(c.frame, 90, c.fpb, "Kaleido"));
    SCOPED_TRACE(c.frame);
    // The copies are laid out at 0.55 of the text size, computed before the single-precision cast.
    const float size = static_cast<float>(1.0 * 116 * 1.0 * 0.55);
    // The test rebuilds the placement itself at the copy size, centred on (320, 180) with a 420 px
    // wrap, so motion_of measures offsets from that layout.
    const float wrap = 640 - 220;
    Placed p;
    p.block.layout = layout_text(fonts(), "Kaleido", "bebas", size, 1.05f, 0.02f * size, true, wrap, Alignment::Center);
    p.block.width = wrap;
    p.block.height = p.block.layout.height;
    p.block.x = 320 - wrap / 2.0;
    p.block.y = 180 - p.block.height / 2.0;
    p.glyphs = collect_glyph_runs(p.block.layout);
    ASSERT_FALSE(p.glyphs.empty());
    // At least two copies. 5.5 rounds to 6.
    const int n = static_cast<int>(std::max(std::round(c.copies), 2.0));
    // The spin phase. For example, spin 0.12, frame 20 and B = 15 give 2π·0.16 ≈ 1.005 rad.
    const double sigma = 2 * kPi * c.spin * c.frame / fr.B();
    const double s = 1 + c.scale * pulse(fr.a, 3);
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (int j = 0; j < n; ++j) {
      // Copies are spaced evenly around the turn. With n = 2 they are π apart, on opposite sides.
      const double th = j * 2 * kPi / n + sigma;
      // Copy 0 has the full envelope; every other copy has 0.6 of it.
      const render::Color col = kText.with_alpha(a8(j == 0 ? fr.env() : 0.6 * fr.env()));
      for (size_t i = 0; i < p.glyphs.size(); ++i) {
        // Expectations are grouped copy by copy, with every glyph of one copy before the next
        // copy.
        w.push_back({i, want(c.radius * std::cos(th), c.radius * std::sin(th), s, s, th, col)});
      }
    }
    expect_glyphs(fr.scene, p, w);
    EXPECT_EQ(glyph_cmds(fr.scene)[0]->font_size, size);
  }
}

// Scales the whole block about its centre: tall by U and narrow by V, keeping the area.
TEST(PackExperimental, StretchPressScalesTheBlockAboutItsCentre) {
  struct {
    uint32_t frame;
    double stretch, sharp;
    std::string text;
  } cases[] = {
      {30, 2.8, 5, "Press"},    // on the beat: no stretch yet
      {32, 2.8, 5, "Press"},    // rising
      {38, 2.8, 5, "Press"},    // relaxing
      {38, 2.8, 12, "Press"},   // relaxing faster
      {35, 1, 5, "Press"},      // stretch 1 never changes shape
      {32, 6, 1, "a line long enough to wrap onto a second row of the block"},
  };
  for (const auto& c : cases) {
    Frame fr("ex-stretch-press", {{"stretch", c.stretch}, {"sharp", c.sharp}}, at(c.frame, 90, 15, c.text));
    SCOPED_TRACE(c.frame);
    // The phase within a fixed 15-frame beat, matching the fpb passed to at().
    const double p = std::fmod(c.frame, 15.0) / 15;
    // J rises linearly over the first 0.15 of the beat, then decays at rate sharp. For example,
    // frame 32 gives p = 0.133 and J = 0.889, and frame 38 with sharp 5 gives exp(−2.25) ≈ 0.105.
    const double J = p < 0.15 ? p / 0.15 : std::exp(-c.sharp * (p - 0.15) / 0.85);
    // V = 1/√U keeps U·V at 1, with U floored at 0.1 inside the root. For example, J = 0.889 with
    // stretch 2.8 gives U = 2.6 and V ≈ 0.62.
    const double U = 1 + (c.stretch - 1) * J, V = std::sqrt(1 / std::max(U, 0.1));
    const auto& b = fr.p.block;
    expect_glyph_path(fr.scene, fr.p,
                      about(b.x + b.width / 2, b.y + b.height / 2, V, U, 0, 0, kText.with_alpha(a8(fr.env())), fr.p));
    // With stretch 1 the shape term vanishes, so U is exactly 1 whatever J is.
    if (c.stretch == 1) {
      EXPECT_EQ(U, 1);
    }
  }
}

// During the flash a padded box in the text colour is drawn behind the line, and the glyphs switch
// to the accent colour.
TEST(PackExperimental, InvertFlashFillsTheBoxAndSwapsTheTextToTheAccent) {
  const render::Color accent = rgb("#facc15");
  struct {
    uint32_t frame;
    double duty, speed;
    std::string text;
    bool flash;
  } cases[] = {
      {30, 0.08, 1, "Flash", true},
      {31, 0.08, 1, "Flash", true},   // 1/15 of the beat in
      {32, 0.08, 1, "Flash", false},  // 2/15
      {38, 0.08, 2, "Flash", true},   // twice a beat: 7.5-frame periods, 38 is 0.5 frame in
      {35, 0.4, 1, "Flash", true},    // 5/15 < 0.4
      {36, 0.4, 1, "Flash", false},
      {30, 0.08, 1, "", true},        // an empty line still flashes its box
  };
  // Speed 2 halves the period to 7.5 frames. Frame 38 is 0.5 frame in, and 0.5/7.5 = 0.067 is
  // below 0.08.
  for (const auto& c : cases) {
    Frame fr("ex-invert-flash", {{"flashDuty", c.duty}, {"speed", c.speed}}, at(c.frame, 90, 15, c.text));
    SCOPED_TRACE(::testing::Message() << c.frame << " '" << c.text << "'");
    const auto& b = fr.p.block;
    const float alpha = a8(fr.env());
    const auto fills = fr.only<render::FillCmd>();
    // There is exactly one box on a flash frame and none otherwise.
    ASSERT_EQ(fills.size(), c.flash ? 1u : 0u);
    if (c.flash) {
      // The box extends 0.2 of the font size past the block on every side.
      const double pad = 0.2 * b.font_size;
      // The fill precedes the first glyph command, so the box lies under the text.
      EXPECT_EQ(fr.first_glyph(), 1u);  // the box lies behind the text
      const auto& r = std::get<render::Rect>(fills[0]->shape);
      EXPECT_NEAR(r.x0, b.x - pad, 1e-9);
      EXPECT_NEAR(r.x1, b.x + b.width + pad, 1e-9);
      EXPECT_NEAR(r.y0, b.y - pad, 1e-9);
      EXPECT_NEAR(r.y1, b.y + b.height + pad, 1e-9);
      EXPECT_EQ(*solid(fills[0]->brush), kText.with_alpha(alpha));
    }
    const auto g = glyph_cmds(fr.scene);
    ASSERT_EQ(g.size(), fr.runs());
    for (const auto* cmd : g) {
      // The glyphs themselves never move; only their colour follows the flash.
      EXPECT_EQ(*solid(cmd->brush), (c.flash ? accent : kText).with_alpha(alpha));
      EXPECT_EQ(cmd->transform, render::Affine::translate(b.x, b.y));
    }
  }
}

// On the beat the box is solid text colour around the line, and the frame outside it stays dark.
TEST(PackExperimental, InvertFlashBoxRasterisesFlat) {
  Frame fr("ex-invert-flash", {}, at(30, 90, 15, "Flash"));
  // On the beat the quantised envelope must be exactly 1, so the sampled pixels can be compared
  // byte for byte.
  ASSERT_EQ(a8(fr.env()), 1.0f);
  const auto& b = fr.p.block;
  const Pixels px = rasterise_scene(fr.scene, fr.a.width, fr.a.height);
  // A pixel 4 px inside the block's left edge at mid-height, expected to be opaque.
  const auto inside = px.at(static_cast<uint32_t>(b.x + 4), static_cast<uint32_t>(b.y + b.height / 2));
  EXPECT_EQ(inside, (std::array<int, 4>{0xf8, 0xfa, 0xfc, 255}));
  // A pixel 6 px beyond the padded box's left edge must be opaque black.
  const auto outside = px.at(static_cast<uint32_t>(b.x - 0.2 * b.font_size - 6), static_cast<uint32_t>(b.y + b.height / 2));
  EXPECT_EQ(outside, (std::array<int, 4>{0, 0, 0, 255}));
}

// Glyphs spread over a 1.4 rad fan on a circle of radius R·g, each turned to follow the arc and
// growing as its spring settles.
TEST(PackExperimental, SpiralFansTheGlyphsAlongATurningArc) {
  struct {
    uint32_t frame;
    float fpb;
    double spin, pulse_amount, stagger;
    std::string text;
  } cases[] = {
      {6, 15, 0.08, 0.12, 1.5, "spiral"},  // still revealing
      {30, 15, 0.08, 0.12, 1.5, "spiral"},  // on the beat: the arc pulls in
      {40, 15, 0, 0, 1.5, "spiral"},        // a still fan
      {20, 15, 0.5, 0.4, 0, "spiral"},
      {20, 15, 0.08, 0.12, 1.5, "o"},       // one glyph: straight along sigma - pi/2
      {19, 0.5f, 0.08, 0.12, 1.5, "spiral"},
  };
  for (const auto& c : cases) {
    Frame fr("ex-spiral", {{"spinRate", c.spin}, {"beatPulse", c.pulse_amount}, {"stagger", c.stagger}},
             at(c.frame, 90, c.fpb, c.text));
    SCOPED_TRACE(c.frame);
    const double fade = 1 - exit_at(fr.a, 0.84);
    // n is held as a double so that i/(n−1) divides in floating point.
    const double n = fr.p.glyphs.size();
    const double sigma = 2 * kPi * c.spin * c.frame / fr.B();
    // 180 is the default arcRadius, since it is not set here. The radius shrinks by the pulse
    // amount on the beat.
    const double R = 180 * (1 - c.pulse_amount * pulse(fr.a, 3));
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      // Spiral's spring uses damping 14, stiffness 160 and settle 16.
      const double g = glyph_spring(fr.a, i, c.stagger, 14, 160, 16);
      const double a = std::clamp(reveal(g, 0.6) * fade, 0.0, 1.0);
      if (a <= 0) continue;
      // For six glyphs the angles run from sigma − π/2 − 0.7 to sigma − π/2 + 0.7. A single glyph
      // takes the centre angle, which avoids dividing by n − 1 = 0.
      const double th = n >= 2 ? (i / (n - 1) - 0.5) * 1.4 + sigma - kPi / 2 : sigma - kPi / 2;
      // Scale grows from 0.3 to 1 with the clamped spring.
      const double s = 0.3 + 0.7 * std::clamp(g, 0.0, 1.0);
      // Rotating by th + π/2 leaves a glyph at the arc's top (th = −π/2) upright.
      w.push_back({i, want(R * g * std::cos(th), R * g * std::sin(th), s, s, th + kPi / 2, kText.with_alpha(a8(a)))});
    }
    EXPECT_FALSE(w.empty());
    expect_glyphs(fr.scene, fr.p, w);
  }
}

// Each glyph jitters by a per-glyph, per-frame hash offset whose size shrinks to zero as its
// spring settles.
TEST(PackExperimental, ScrambleJittersThenLocksIntoPlace) {
  struct {
    uint32_t frame;
    double chaos, speed, stagger;
  } cases[] = {{5, 40, 8, 2}, {11, 120, 20, 2}, {9, 0, 8, 2}, {4, 40, 2, 0}, {60, 40, 8, 2}};
  for (const auto& c : cases) {
    Frame fr("ex-scramble-type", {{"chaos", c.chaos}, {"speed", c.speed}, {"stagger", c.stagger}}, at(c.frame));
    SCOPED_TRACE(c.frame);
    const double fade = 1 - exit_at(fr.a, 0.84);
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      const double g = glyph_spring(fr.a, i, c.stagger, 16, 220, 16);
      const double a = std::clamp(reveal(g, 0.5) * fade, 0.0, 1.0);
      if (a <= 0) continue;
      // hx and hy are the fractional part of |sin(...)| times a large constant. They lie in [0,
      // 1), and the test can recompute them exactly from the glyph index, speed and frame.
      const double hx = std::fmod(std::fabs(std::sin(7.391 * i + 0.1 * c.speed * c.frame) * 43758.5453), 1.0);
      const double hy = std::fmod(std::fabs(std::sin(3.719 * i + 0.13 * c.speed * c.frame) * 43758.5453), 1.0);
      // The jitter falls to 0 once g reaches 1, which locks the glyph in place. Chaos 0 means no
      // jitter at any time.
      const double J = c.chaos * std::max(1 - g, 0.0);
      const double s = 0.4 + 0.6 * std::clamp(g, 0.0, 1.0);
      // The offsets span −J to +J on each axis.
      w.push_back({i, want((2 * hx - 1) * J, (2 * hy - 1) * J, s, s, 0, kText.with_alpha(a8(a)))});
    }
    EXPECT_FALSE(w.empty());
    expect_glyphs(fr.scene, fr.p, w);
  }
}

// The glyphs stay put with the landing glyph tinted. A ball and an optional halo follow a parabola
// from the hit glyph's centre to the next one's.
TEST(PackExperimental, BouncingBallHopsFromGlyphToGlyphOnTheBeat) {
  const render::Color accent = rgb("#fbbf24");
  struct {
    uint32_t frame;
    float fpb;
    double glow;
    std::string text;
  } cases[] = {
      {30, 15, 14, "bounce"},  // lands on glyph 2
      {37, 15, 14, "bounce"},  // mid-hop from glyph 2 to 3
      {86, 15, 14, "bounce"},  // beat 5: from the last glyph back to the first
      {40, 15, 0.5, "bounce"},  // no glow
      {33, 15, 14, "o"},       // one glyph: hops on the spot
      {29, 0.5f, 14, "bounce"},  // B = 1: one glyph a frame, always at the landing height
      {35, 15, 14, "a line long enough to wrap onto a second row"},
  };
  for (const auto& c : cases) {
    Frame fr("ex-bouncing-ball", {{"glowStd", c.glow}}, at(c.frame, 90, c.fpb, c.text));
    SCOPED_TRACE(::testing::Message() << c.frame << " '" << c.text << "'");
    const auto& b = fr.p.block;
    const size_t n = fr.p.glyphs.size();
    const double env = fr.env();
    // Beats counted so far, modulo the glyph count. Frame 30 with B = 15 gives glyph 2; frame 86
    // gives beat 5, which is the last glyph of "bounce".
    const size_t hit = static_cast<size_t>(std::floor(c.frame / fr.B())) % n;
    // After the last glyph the ball heads back to glyph 0. With a single glyph, next equals hit.
    const size_t next = (hit + 1) % n;
    const double p = std::fmod(c.frame, fr.B()) / fr.B();
    auto centre = [&](size_t i) { return b.x + fr.p.glyphs[i].x + fr.p.glyphs[i].advance / 2; };
    // The landing height is 0.1 of the font size above the block top.
    const double yl = b.y - 0.1 * b.font_size;
    const double bx = centre(hit) + p * (centre(next) - centre(hit));
    // 4p(1−p) peaks at 1 when p = 0.5, reaching 40 px above the block top (the default bounce
    // height). Frame 37 gives p = 0.467 and a factor of 0.996.
    const double by = yl + 4 * p * (1 - p) * (b.y - 40 - yl);
    // Here the period restarts every frame, so p is 0 and the ball sits exactly at the landing
    // height.
    if (c.fpb < 1) {
      EXPECT_EQ(by, yl);
    }

    // Glyphs in place, the landing one mixed toward the accent on the 0..255 scale.
    const double t = pulse(fr.a, 4);
    // Each channel is mixed on the 0..255 scale and truncated before normalising, so the expected
    // colour matches exactly.
    auto mix = [&](int from, int to) { return std::trunc(std::clamp(from + (to - from) * t, 0.0, 255.0)) / 255.0f; };
    const render::Color lit{static_cast<float>(mix(0xf8, 0xfb)), static_cast<float>(mix(0xfa, 0xbf)),
                            static_cast<float>(mix(0xfc, 0x24)), a8(env)};
    std::vector<std::pair<size_t, GlyphWant>> w;
    for (size_t i = 0; i < n; ++i) w.push_back({i, want(0, 0, 1, 1, 0, i == hit ? lit : kText.with_alpha(a8(env)))});
    expect_glyphs(fr.scene, fr.p, w);

    const auto halo = fr.only<render::BlurredRectCmd>();
    // A glow of exactly 0.5 already suppresses the halo; only larger values draw it.
    ASSERT_EQ(halo.size(), c.glow > 0.5 ? 1u : 0u);
    if (!halo.empty()) {
      // The halo is a 32 px square centred on the ball with corner radius 16.
      EXPECT_EQ(halo[0]->rect, (render::Rect{bx - 16, by - 16, bx + 16, by + 16}));
      EXPECT_EQ(halo[0]->radius, 16);
      EXPECT_EQ(halo[0]->std_dev, c.glow);
      EXPECT_EQ(halo[0]->color, accent.with_alpha(a8(0.7 * env)));
    }
    const auto ball = fr.only<render::FillCmd>();
    ASSERT_EQ(ball.size(), 1u);
    // The ball is the last command, drawn over both the glyphs and the halo.
    EXPECT_TRUE(std::holds_alternative<render::FillCmd>(fr.scene.commands().back()));  // the ball on top
    const auto& circle = std::get<render::Circle>(ball[0]->shape);
    EXPECT_NEAR(circle.center.x, bx, 1e-9);
    EXPECT_NEAR(circle.center.y, by, 1e-9);
    // 8 is the default ballRadius.
    EXPECT_EQ(circle.radius, 8);
    EXPECT_EQ(*solid(ball[0]->brush), accent.with_alpha(a8(env)));
  }
  // An empty line has no glyph to land on, so nothing is drawn at all, not even the ball.
  EXPECT_TRUE(Frame("ex-bouncing-ball", {}, at(30, 90, 15, "")).scene.empty());
}

// Every member, given these colour strings, must emit a scene whose commands are all black.
TEST(PackExperimental, UnparsableColoursDrawBlack) {
  for (const char* id : kMembers) {
    SCOPED_TRACE(id);
    // A flash and a lit landing on frame 30, and every glyph up by then.
    const json cfg = {{"textColor", "#fff"}, {"accentColor", "nope"}, {"stagger", 0}, {"altColor", 0}};
    // Frame 30 is on the beat, so flash and landing colours are in play too. The three-digit text
    // colour and the word accent must both come out black.
    Frame fr(id, cfg, at(30, 90, 15, "Black"));
    expect_all_black(fr.scene);
  }
}

// These scenes are only built and discarded; the test passes when construction returns for every
// size.
TEST(PackExperimental, DegenerateCanvasesFinishQuickly) {
  for (const char* id : kMembers) {
    for (auto [w, h] : {std::pair{0u, 0u}, {0u, 360u}, {640u, 0u}, {1u, 1u}, {100u, 2000u}}) {
      // A long line is used so that wrapping is attempted on every canvas, including zero and 1 px
      // sizes.
      LineArgs a = at(30, 90, 15, "a fairly long line of lyrics to break");
      a.width = w;
      a.height = h;
      Frame fr(id, {}, a);
      (void)fr;
    }
  }
}

}  // namespace
}  // namespace melvox::component

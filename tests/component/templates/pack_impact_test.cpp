// The Impact pack: catalogue and schemas against the written table, and recorded scenes of the
// slams, punches, rings, bars, flashes and glows on the kick.
#include <gtest/gtest.h>

#include <cmath>

#include "component/drawkit.hpp"
#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::blend;
using pack::quantize8;


// Ten templates are listed in catalogue order with their controls, split between the Motion and
// Style groups, and checked against the pack named Impact.
TEST(PackImpact, CatalogueAndSchemas) {
  const char* M = "Motion";
  const char* S = "Style";
  expect_pack(
      {
          {"im-zoom-slam", "Zoom Slam", "#ff3b00", "SLAM", "anton", true,
           {"mood:aggressive", "mood:epic", "energy:high", "format:music", "topic:party"},
           "The word enters at enormous scale and slams down to reading size on the beat with a tiny screen-shake. "
           "Perfect for drops.",
           {slider("overshoot", "Overshoot scale", M, 2.4, 1.0, 5.0, 0.1), slider("shake", "Screen shake px", M, 8, 0, 30, 1),
            slider("sharpness", "Kick sharpness", M, 8, 1, 20, 0.5)}},
          {"im-shockwave", "Shockwave", "#f97316", "BOOM", "bebas", true,
           {"mood:epic", "mood:euphoric", "energy:high", "format:music", "topic:party"},
           "Text punches with a kick thump while a shockwave ring expands outward from the center on every beat. EDM "
           "and rock drops.",
           {slider("ringSize", "Max ring radius", M, 400, 100, 800, 10), slider("ringWidth", "Ring stroke width", S, 6, 1, 20, 0.5),
            slider("punchScale", "Punch scale", M, 0.12, 0, 0.4, 0.01), slider("sharpness", "Kick sharpness", M, 7, 1, 20, 0.5)}},
          {"im-strobe-bars", "Strobe Bars", "#facc15", "STROBE", "teko", true,
           {"mood:euphoric", "mood:aggressive", "energy:high", "format:music", "topic:party"},
           "Full-width horizontal bars pulse behind the text on every kick, like stadium strobes. High energy for "
           "festival EDM.",
           {slider("barHeight", "Bar height", S, 14, 2, 60, 1), slider("barCount", "Bar count", S, 3, 1, 8, 1),
            slider("barGap", "Bar gap", S, 28, 4, 80, 2), slider("sharpness", "Kick sharpness", M, 6, 1, 20, 0.5)}},
          {"im-bass-drop", "Bass Drop", "#c084fc", "DROP", "anton", true,
           {"mood:dark", "mood:aggressive", "energy:high", "format:music", "topic:street"},
           "The text squashes flat and jolts downward on every kick like it got hit by a bass wave. Lethal for trap "
           "and dubstep drops.",
           {slider("squash", "Squash amount", M, 0.45, 0, 0.8, 0.01), slider("jolt", "Downward jolt px", M, 18, 0, 60, 1),
            slider("sharpness", "Kick sharpness", M, 9, 1, 20, 0.5)}},
          {"im-stamp", "Stamp", "#fb923c", "STAMP", "bebas", true,
           {"mood:gritty", "mood:epic", "energy:high", "format:music"},
           "Each line slams down like an ink stamp: appears huge and semi-transparent, then hits crisp at full size "
           "with an expanding impact ring.",
           {slider("startScale", "Entry scale", M, 2.0, 1.1, 4.0, 0.1), slider("ringSize", "Impact ring size", S, 280, 50, 600, 10),
            slider("damping", "Spring damping", M, 20, 4, 40, 1)}},
          {"im-kick-flash", "Kick Flash", "#fbbf24", "FLASH", "archivo", true,
           {"mood:euphoric", "mood:aggressive", "energy:high", "format:music", "topic:city"},
           "On every kick the entire line jumps to accent color and scales up sharply, then snaps back — like a "
           "strobe hitting a billboard.",
           {slider("flashScale", "Flash scale", M, 0.15, 0, 0.5, 0.01), slider("sharpness", "Kick sharpness", M, 8, 1, 20, 0.5),
            slider("glowSize", "Glow blur", S, 30, 0, 80, 2)}},
          {"im-slide-slam", "Slide Slam", "#38bdf8", "SLIDE", "oswald", true,
           {"mood:aggressive", "mood:focused", "energy:high", "format:music"},
           "Text rockets in from off-screen left (or right) and slams to center on the downbeat with a brief ringing "
           "overshoot. Aggressive and precise.",
           {slider("slideDir", "Slide direction (1=left, -1=right)", M, 1, -1, 1, 2),
            slider("overshoot", "Overshoot px", M, 24, 0, 80, 2), slider("damping", "Spring damping", M, 14, 4, 30, 1)}},
          {"im-punch-zoom", "Punch Zoom", "#e879f9", "PUNCH", "bebas", true,
           {"mood:aggressive", "mood:euphoric", "energy:high", "format:music"},
           "A rapid scale-in then scale-out 'zoom punch' fires on every beat — feels like a camera smash cut. "
           "Relentless and hypnotic.",
           {slider("zoomPeak", "Zoom peak scale", M, 1.35, 1.0, 2.5, 0.05), slider("zoomSharp", "Punch sharpness", M, 5, 1, 16, 0.5),
            slider("colorFlash", "Color flash", S, 0.4, 0, 1, 0.05)}},
          {"im-hammer", "Hammer", "#f43f5e", "BANG", "anton", true,
           {"mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:street"},
           "Each letter drops from above and hammers onto the baseline with staggered timing locked to the beat, "
           "building a percussive reveal.",
           {slider("dropHeight", "Drop height px", M, 260, 40, 600, 10), slider("stagger", "Hammer stagger", M, 1.4, 0.2, 4.0, 0.1),
            slider("bounce", "Bounce damping", M, 6, 2, 16, 0.5), slider("impactFlash", "Impact flash", S, 0.6, 0, 1, 0.05)}},
          {"im-explode-hold", "Explode Hold", "#4ade80", "BURST", "bebas", true,
           {"mood:epic", "mood:euphoric", "energy:high", "format:music"},
           "The word explodes to oversized on entry then settles into place; each subsequent beat re-bursts it "
           "slightly with an accent glow. Anthemic.",
           {slider("burstScale", "Burst scale", M, 1.8, 1.1, 3.5, 0.1), slider("reBurst", "Re-burst scale", M, 0.1, 0, 0.4, 0.01),
            slider("sharpness", "Kick sharpness", M, 7, 1, 20, 0.5), slider("glowSize", "Glow blur", S, 40, 0, 100, 5)}},
      },
      "Impact");
}


// The pivot that scaled text and rings are expected to centre on; 180 is also the middle the
// strobe bars stack around.
const double kCx = 320, kCy = 180;

TEST(PackImpact, ZoomSlamShrinksThenPunchesAndShakes) {
  struct {
    json overrides;
    LineArgs a;
  } cases[] = {{{}, at(3)}, {{}, at(12)}, {{}, at(47, 90, 15)}, {{{"shake", 0}}, at(31)},
               {{{"overshoot", 1}}, at(30)}, {{}, at(20, 90, 0.5f)}};
  for (const auto& c : cases) {
    Frame fr("im-zoom-slam", c.overrides, c.a);
    SCOPED_TRACE(c.overrides.dump() + " frame " + std::to_string(c.a.frame));
    const double env = line_env(fr.cfg, c.a);
    const double K = pulse(c.a, num(fr.cfg, "sharpness"));
    // The slam blends from the overshoot scale down to 1 along the spring and is floored at 0.01,
    // so the scale never reaches zero. Overshoot 1 makes both ends equal.
    const double b = std::max(blend(num(fr.cfg, "overshoot"), 1, fr.spring_at(18, 260, 20)), 0.01);
    // The kick adds up to 8% on top of the slam scale.
    const double scale = (1 + 0.08 * K) * b;
    const double shake = num(fr.cfg, "shake"), f = c.a.frame;
    // One draw per glyph.
    ASSERT_EQ(fr.scene.commands().size(), fr.p.glyphs.size());
    expect_glyph_path(fr.scene, fr.p,
                      about(kCx, kCy, scale, scale, shake * K * std::sin(7.3 * f), 0.6 * shake * K * std::cos(5.1 * f),
                            kText.with_alpha(quantize8(std::min(env, 1.0))), fr.p));
  }
  EXPECT_TRUE(Frame("im-zoom-slam", {}, at(0, 1)).scene.empty());
}

TEST(PackImpact, ShockwaveRingGrowsThroughTheBeatUnderTheText) {
  for (auto [frame, fpb] : {std::pair{22u, 10.0f}, {27u, 10.0f}, {20u, 0.5f}}) {
    Frame fr("im-shockwave", {}, at(frame, 90, fpb));
    const double env = line_env(fr.cfg, fr.a);
    // The ring grows linearly with the beat position, reaching the default 400 px radius at the
    // beat's end.
    const double p = pack::beat_position(frame, fpb);
    const auto rings = fr.only<render::StrokeCmd>();
    ASSERT_EQ(rings.size(), 1u);
    // The ring is the first command, so the text is drawn over it.
    EXPECT_EQ(fr.first_glyph(), 1u);
    const auto& ring = std::get<render::Circle>(rings[0]->shape);
    EXPECT_EQ(ring.center, (render::Point{kCx, kCy}));
    EXPECT_DOUBLE_EQ(ring.radius, p * 400);  // 0 on every frame below one frame per beat
    EXPECT_EQ(rings[0]->style.width, 6);
    EXPECT_EQ(rings[0]->style.start_cap, render::Cap::Round);
    EXPECT_EQ(rings[0]->transform, render::Affine::identity());
    // Ring alpha fades as (1 - p)^1.5 times the envelope.
    EXPECT_EQ(*solid(rings[0]->brush), rgb("#f97316").with_alpha(quantize8(std::min(std::pow(1 - p, 1.5) * env, 1.0))));
    const double scale = 1 + 0.12 * pulse(fr.a, 7);
    expect_glyph_path(fr.scene, fr.p, about(kCx, kCy, scale, scale, 0, 0, kText.with_alpha(quantize8(std::min(env, 1.0))), fr.p));
  }
}

TEST(PackImpact, StrobeBarsSpanTheWidthCentredOnTheMiddle) {
  struct {
    int count;
    std::vector<double> centres;
  } cases[] = {{1, {180}}, {2, {166, 194}}, {3, {152, 180, 208}}, {0, {}}};
  for (const auto& c : cases) {
    Frame fr("im-strobe-bars", {{"barCount", c.count}}, at(30, 90, 15));  // on the beat
    const double env = line_env(fr.cfg, fr.a);
    const auto bars = fr.only<render::FillCmd>();
    ASSERT_EQ(bars.size(), c.centres.size()) << c.count;
    for (size_t i = 0; i < bars.size(); ++i) {
      // Each bar spans the full 640 px width and is 14 px tall, centred on its line.
      EXPECT_EQ(std::get<render::Rect>(bars[i]->shape), (render::Rect{0, c.centres[i] - 7, 640, c.centres[i] + 7}));
      EXPECT_EQ(*solid(bars[i]->brush), rgb("#facc15").with_alpha(quantize8(std::min(0.7 * env, 1.0))));
    }
    // The text stays still, one run at the block origin, over the bars.
    const auto text = fr.only<render::GlyphsCmd>();
    ASSERT_FALSE(text.empty());
    for (const auto* run : text) EXPECT_EQ(run->transform, render::Affine::translate(fr.p.block.x, fr.p.block.y));
    // All bars come before the first glyph.
    EXPECT_EQ(fr.first_glyph(), bars.size());
  }
  // Portrait: still the full canvas width.
  LineArgs tall = at(30);
  // A 90 by 160 canvas checks that the bars follow the canvas width, not a fixed 640.
  tall.width = 90;
  tall.height = 160;
  const auto bars = Frame("im-strobe-bars", {}, tall).only<render::FillCmd>();
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(std::get<render::Rect>(bars[0]->shape).x1, 90);
}

TEST(PackImpact, BassDropSquashesAndJolts) {
  for (auto [squash, fpb] : {std::pair{0.8, 0.5f}, {0.45, 12.0f}, {1.2, 0.5f}}) {  // 1.2: past the range
    Frame fr("im-bass-drop", {{"squash", squash}}, at(29, 90, fpb));
    const double K = pulse(fr.a, 9);
    // Vertical squash is floored at 0.05, so 1.2 at full pulse, which would give -0.2, stays at
    // 0.05.
    const double sy = std::max(1 - squash * K, 0.05);
    // Width grows by half the squash, and the 18 px jolt follows the kick.
    expect_glyph_path(fr.scene, fr.p,
                      about(kCx, kCy, 1 + 0.5 * squash * K, sy, 0, 18 * K,
                            kText.with_alpha(quantize8(std::min(line_env(fr.cfg, fr.a), 1.0))), fr.p));
  }
}

TEST(PackImpact, StampLandsWithARingOnceDown) {
  // The stamp's spring progress for a frame and damping, clamped to 0..1.5.
  auto F = [](uint32_t f, double damping) {
    return std::clamp(spring(f, 30, {1, damping, 300, false}, 24), 0.0, 1.5);
  };
  for (auto [frame, damping] : {std::pair{1u, 20.0}, {4u, 20.0}, {16u, 20.0}, {31u, 4.0}, {31u, 40.0}}) {
    Frame fr("im-stamp", {{"damping", damping}}, at(frame));
    SCOPED_TRACE(::testing::Message() << frame << " " << damping);
    const double s = F(frame, damping);
    const double exit = pack::exit_envelope(frame, 90, 0.84);
    // Glyph visibility ramps in over the first 0.4 of progress and fades with the exit.
    const double G = std::clamp(pack::entry_alpha(s, 0, 0.4) * (1 - exit), 0.0, 1.0);
    const double p = pack::beat_position(frame, 15);
    // The ring exists only in the first third of the beat, and only once progress has passed 0.7.
    const double ring = G * std::max(1 - 3 * p, 0.0) * pack::entry_alpha(s, 0.7, 1.0);
    const auto rings = fr.only<render::StrokeCmd>();
    // Rings fainter than 0.002 must not be drawn at all.
    ASSERT_EQ(rings.size(), ring > 0.002 ? 1u : 0u);
    if (!rings.empty()) {
      EXPECT_DOUBLE_EQ(std::get<render::Circle>(rings[0]->shape).radius, p * 280);
      EXPECT_EQ(rings[0]->style.width, 4);
      EXPECT_EQ(*solid(rings[0]->brush), rgb("#fb923c").with_alpha(quantize8(std::min(0.8 * ring, 1.0))));
    }
    // Scale blends from the entry scale of 2 down to 1.
    const double scale = std::max(blend(2.0, 1, s), 0.01);
    // Alpha starts at 0.2 and is full once progress reaches 0.5.
    const double alpha = std::clamp((1 - exit) * std::min(0.2 + 1.6 * s, 1.0), 0.0, 1.0);
    expect_glyph_path(fr.scene, fr.p, about(kCx, kCy, scale, scale, 0, 0, kText.with_alpha(quantize8(alpha)), fr.p));
  }
  // Damping 4 overshoots far: clamped at 1.5, full size and full ring while above 1.
  uint32_t peak = 0;
  // Finds the frame where damping 4 peaks, to check that the clamp is hit.
  for (uint32_t f = 1; f < 24; ++f) {
    if (F(f, 4) > F(peak, 4)) peak = f;
  }
  EXPECT_EQ(F(peak, 4), 1.5);
  for (const auto* g : Frame("im-stamp", {{"damping", 4}}, at(peak)).only<render::GlyphsCmd>()) {
    // Even with progress clamped at 1.5, the expected x scale is exactly 1.
    EXPECT_DOUBLE_EQ(g->transform.a, 1);
  }
  // At or above critical damping the motion no longer depends on the damping.
  for (uint32_t f : {1u, 5u, 12u, 40u}) {
    // Scenes for damping from 35 to 40 must match byte for byte at several frames.
    const std::string at35 = fingerprint(Frame("im-stamp", {{"damping", 35}}, at(f)).scene);
    for (double d : {36.0, 38.5, 40.0}) EXPECT_EQ(fingerprint(Frame("im-stamp", {{"damping", d}}, at(f)).scene), at35);
  }
  EXPECT_TRUE(Frame("im-stamp", {}, at(0, 1)).scene.empty());
}

TEST(PackImpact, KickFlashJumpsToTheAccentWithAGlow) {
  for (auto [glow, frame, fpb] : {std::tuple{30.0, 20u, 0.5f}, {30.0, 33u, 10.0f}, {0.0, 20u, 0.5f}}) {
    Frame fr("im-kick-flash", {{"glowSize", glow}}, at(frame, 90, fpb));
    const double env = line_env(fr.cfg, fr.a);
    const double K = pulse(fr.a, 8);
    const double S = 1 + 0.15 * K;
    const auto glows = fr.only<render::BlurredRectCmd>();
    // Glow size 0 must draw no glow at all.
    if (glow == 0) {
      EXPECT_TRUE(glows.empty());
    } else {
      ASSERT_EQ(glows.size(), 1u);
      EXPECT_EQ(fr.first_glyph(), 1u);
      // The glow spans 1.2 times the scaled block in each direction around the pivot.
      const double hw = 0.6 * S * fr.p.block.width, hh = 0.6 * S * fr.p.block.height;
      EXPECT_EQ(glows[0]->rect, (render::Rect{kCx - hw, kCy - hh, kCx + hw, kCy + hh}));
      EXPECT_EQ(glows[0]->radius, 8);
      EXPECT_EQ(glows[0]->std_dev, glow);
      EXPECT_EQ(glows[0]->transform, render::Affine::identity());
      EXPECT_EQ(glows[0]->color, rgb("#fbbf24").with_alpha(quantize8(std::min(0.5 * env * K, 1.0))));
    }
    // Text colour moves from the text colour to the accent with the kick.
    const render::Color colour = lerp_color(kText, rgb("#fbbf24"), K).with_alpha(quantize8(std::min(env, 1.0)));
    expect_glyph_path(fr.scene, fr.p, about(kCx, kCy, S, S, 0, 0, colour, fr.p));
  }
}

TEST(PackImpact, SlideSlamComesFromTheSideOfItsSign) {
  struct {
    double dir;
    double sign;
  } cases[] = {{1, 1}, {0, 1}, {-1, -1}, {-0.0, -1}};
  for (const auto& c : cases) {
    for (uint32_t frame : {1u, 3u, 8u}) {
      Frame fr("im-slide-slam", {{"slideDir", c.dir}}, at(frame));
      const double v = fr.spring_at(14, 280, 20);
      // Alpha ramps in over the first 0.3 of the spring.
      const double T = std::clamp(pack::entry_alpha(v, 0, 0.3), 0.0, 1.0);
      const auto runs = fr.only<render::GlyphsCmd>();
      ASSERT_FALSE(runs.empty());
      // The start offset is one 640 px canvas width plus the block width toward the chosen side,
      // closing to 0 along the spring.
      const double dx = blend((640 + fr.p.block.width) * c.sign, 0, v);
      for (const auto* run : runs) {
        EXPECT_EQ(run->transform, render::Affine::translate(fr.p.block.x + dx, fr.p.block.y)) << c.dir;
        EXPECT_EQ(solid(run->brush)->a, quantize8(T));
      }
    }
  }
  EXPECT_TRUE(Frame("im-slide-slam", {}, at(0, 1)).scene.empty());
}

TEST(PackImpact, PunchZoomEasesOutAndFallsBackByMidBeat) {
  struct {
    json overrides;
    uint32_t frame;
    float fpb;
    // u follows the beat position p. Over the first 0.15 of the beat it eases out to 1.35, as at
    // frame 21, where p is 0.05. It then falls linearly, so frame 25 (p 0.25) gives 1.25. By frame
    // 32 (p 0.6) it is back at 1.
    double u;  // hand-computed zoom
  } cases[] = {
      {{}, 21, 20, 1 + 0.35 * (1 - std::pow(1 - 0.05 / 0.15, 5))},
      {{}, 25, 20, 1.35 - (0.25 - 0.15) / 0.35 * 0.35},
      {{}, 32, 20, 1},
      {{}, 20, 0.5f, 1},  // p stays 0: no zoom, still tinted
      {{{"zoomPeak", 1}}, 22, 20, 1},
  };
  for (const auto& c : cases) {
    Frame fr("im-punch-zoom", c.overrides, at(c.frame, 90, c.fpb));
    const double p = pack::beat_position(c.frame, c.fpb);
    // The tint fades as (1 - p)^5 times the colour flash of 0.4.
    const double m = std::clamp(std::pow(1 - p, 5) * 0.4, 0.0, 1.0);
    const render::Color colour =
        lerp_color(kText, rgb("#e879f9"), m).with_alpha(quantize8(std::min(line_env(fr.cfg, fr.a), 1.0)));
    expect_glyph_path(fr.scene, fr.p, about(kCx, kCy, c.u, c.u, 0, 0, colour, fr.p));
  }
  // With colour flash 0 the text keeps the plain text colour; only its alpha is left free.
  Frame plain("im-punch-zoom", {{"colorFlash", 0}}, at(20, 90, 0.5f));
  for (const auto* g : plain.only<render::GlyphsCmd>()) {
    EXPECT_EQ(*solid(g->brush), kText.with_alpha(solid(g->brush)->a));
  }
}

TEST(PackImpact, HammerDropsEachLetterAndFlashesOnImpact) {
  // Builds the per-glyph model for one frame; the inner lambda holds fr by reference, so it is
  // used only while fr is alive.
  auto model = [](const Frame& fr) {
    return [&fr](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // Stagger and bounce are read from the frame's config, so overrides flow into the model.
      auto e = entered(fr.a, i, num(fr.cfg, "stagger"), {1, num(fr.cfg, "bounce"), 220, false}, 22, -0.3, 0.1, 0.84);
      if (!e) return w;
      const double I = e->s;
      // The flash rises as the drop passes 0.9 and dies out 0.25 away from 1. At I 0.95 it is 0.5
      // * 0.8 = 0.4 of the impact flash.
      const double phi = std::clamp(std::clamp(10 * (I - 0.9), 0.0, 1.0) * std::clamp(1 - 4 * std::fabs(I - 1), 0.0, 1.0) *
                                        num(fr.cfg, "impactFlash"),
                                    0.0, 1.0);
      w = GlyphWant{};
      // At progress 0 a letter sits a full drop height from its place; at 1 it is on the baseline.
      w->dy = (1 - I) * num(fr.cfg, "dropHeight");
      w->colour = lerp_color(kText, rgb("#f43f5e"), phi).with_alpha(quantize8(e->alpha));
      return w;
    };
  };
  // Frame 0, early frames, a flash of 1 and of 0, and a late frame are checked.
  for (auto [frame, flash] : {std::pair{0u, 0.6}, {6u, 0.6}, {9u, 1.0}, {14u, 0.0}, {40u, 0.6}}) {
    Frame fr("im-hammer", {{"impactFlash", flash}}, at(frame));
    expect_glyph_path(fr.scene, fr.p, model(fr));
  }
  // A one-frame line: only glyph 0, at alpha 0.75, dropHeight below its place.
  Frame one("im-hammer", {}, at(0, 1));
  const auto g = one.only<render::GlyphsCmd>();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(solid(g[0]->brush)->a, quantize8(0.75));
  EXPECT_NEAR(motion_of(*g[0], one.p.block, one.p.glyphs[0]).dy, 260, 1e-9);
}

TEST(PackImpact, ExplodeHoldBurstsInAndReBurstsWithAGlow) {
  for (auto [frame, fpb] : {std::pair{2u, 15.0f}, {10u, 15.0f}, {45u, 15.0f}, {50u, 0.5f}}) {
    Frame fr("im-explode-hold", {}, at(frame, 90, fpb));
    SCOPED_TRACE(frame);
    const double env = line_env(fr.cfg, fr.a);
    const double K = pulse(fr.a, 7);
    // Burst progress is clamped to 0..1.5.
    const double b = std::clamp(fr.spring_at(22, 320, 24), 0.0, 1.5);
    // Re-bursts are gated in as progress moves from 0.8 to 1.2, so the entry burst is not boosted.
    const double U = pack::entry_alpha(b, 0.8, 1.2);
    // Scale blends from the burst scale of 1.8 to 1, and each kick adds up to 10% once gated in.
    const double S = std::max(blend(1.8, 1, b), 0.01) * (1 + 0.1 * K * U);
    const double G = 0.55 * U * K * env;
    const auto glows = fr.only<render::BlurredRectCmd>();
    // A glow is expected only above 0.002 strength.
    ASSERT_EQ(glows.size(), G > 0.002 ? 1u : 0u);
    if (!glows.empty()) {
      // The glow spans 1.3 times the scaled block.
      const double hw = 0.65 * S * fr.p.block.width, hh = 0.65 * S * fr.p.block.height;
      EXPECT_EQ(glows[0]->rect, (render::Rect{kCx - hw, kCy - hh, kCx + hw, kCy + hh}));
      EXPECT_EQ(glows[0]->radius, 12);
      EXPECT_EQ(glows[0]->std_dev, 40);
      EXPECT_EQ(glows[0]->color, rgb("#4ade80").with_alpha(quantize8(std::min(G, 1.0))));
    }
    // Alpha starts at 0.3 of the envelope and is full once progress reaches 0.6.
    const double alpha = std::clamp(env * std::min(0.3 + 0.7 * b / 0.6, 1.0), 0.0, 1.0);
    expect_glyph_path(fr.scene, fr.p, about(kCx, kCy, S, S, 0, 0, kText.with_alpha(quantize8(alpha)), fr.p));
  }
  // Glow size 0 must remove the glow.
  EXPECT_TRUE(Frame("im-explode-hold", {{"glowSize", 0}}, at(50, 90, 0.5f)).only<render::BlurredRectCmd>().empty());
}

TEST(PackImpact, UnparsableColoursDrawBlack) {
  // A five-digit hex text colour and a boolean accent colour must both fall back to black.
  Frame fr("im-shockwave", {{"textColor", "#12345"}, {"accentColor", false}}, at(31, 90, 10));
  expect_all_black(fr.scene);
}

}  // namespace
}  // namespace melvox::component

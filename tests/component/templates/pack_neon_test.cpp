// The Neon pack: catalogue and schemas against the written table, and recorded scenes of the
// glows, bulbs, beams, shines, arcs, halos and hues.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::hash01;
using pack::quantize8;
// Used for the ring angles j times 2π/n.
constexpr double kPi = std::numbers::pi;

// Ten members are listed in display order; C groups the colour pickers, whose rows give key,
// label, group and default hex.
TEST(PackNeon, CatalogueAndSchemas) {
  const char* M = "Motion";
  const char* S = "Style";
  const char* C = "Colors";
  expect_pack(
      {
          {"ne-tube-flicker", "Tube Flicker", "#ff2d78", "neon", "pacifico", false,
           {"mood:dark", "mood:dreamy", "energy:mid", "format:music", "topic:city", "topic:retro"},
           "Neon tube text that warm-up flickers on entry then glows brighter on every beat. Perfect for dramatic "
           "reveals.",
           {colour("glowColor", "Glow color", C, "#ff2d78"), slider("glowSize", "Glow size", S, 18, 4, 60, 1),
            slider("flickerFrames", "Flicker duration", M, 18, 0, 60, 2), slider("beatBright", "Beat brightness", M, 0.5, 0, 1, 0.05)}},
          {"ne-marquee-bulbs", "Marquee Bulbs", "#ffe94e", "marquee", "bebas", true,
           {"mood:nostalgic", "mood:playful", "energy:mid", "format:music", "topic:retro", "topic:city"},
           "Small light bulbs chase clockwise around the text border in time with the beat. Classic old-school "
           "marquee energy.",
           {colour("bulbColor", "Bulb color", C, "#ffe94e"), slider("bulbCount", "Bulb count", S, 24, 8, 48, 2),
            slider("bulbRadius", "Bulb size", S, 6, 2, 14, 1), slider("padding", "Border padding", S, 22, 8, 60, 2),
            slider("chaseSpeed", "Chase speed", M, 1.0, 0.25, 4.0, 0.25)}},
          {"ne-laser-scan", "Laser Scan", "#00f0ff", "scan", "teko", true,
           {"mood:euphoric", "mood:mysterious", "energy:high", "format:music", "topic:space", "topic:tech"},
           "A bright laser beam sweeps left to right across the line, igniting each letter as it passes. Sci-fi and "
           "punchy.",
           {colour("laserColor", "Laser color", C, "#00f0ff"), slider("laserWidth", "Beam width", S, 4, 1, 12, 0.5),
            slider("glowSpread", "Glow spread", S, 40, 10, 120, 5), slider("scanSpeed", "Scan speed", M, 1.0, 0.25, 3.0, 0.25)}},
          {"ne-chrome-shine", "Chrome Shine", "#c0c0c0", "chrome", "archivo", true,
           {"mood:elegant", "mood:epic", "energy:mid", "format:music", "topic:luxury"},
           "A bright specular highlight glides across metallic letters, re-triggered on every beat. Shiny, sleek, and "
           "cinematic.",
           {colour("shineColor", "Shine color", C, "#ffffff"), colour("metalColor", "Metal base", C, "#8888aa"),
            slider("shineWidth", "Shine width", S, 0.18, 0.04, 0.5, 0.01), slider("shineSpeed", "Shine speed", M, 1.0, 0.25, 4.0, 0.25)}},
          {"ne-outline-pulse", "Outline Pulse", "#8b5cf6", "pulse", "oswald", true,
           {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:party"},
           "A neon glow outline expands and brightens on each beat, settling gently between hits. Great for EDM and "
           "house.",
           {colour("glowColor", "Glow color", C, "#8b5cf6"), slider("glowBase", "Base glow", S, 12, 4, 40, 1),
            slider("pulseStrength", "Pulse strength", M, 0.8, 0, 2, 0.05), slider("pulseSharp", "Pulse sharpness", M, 4, 1, 10, 0.5)}},
          {"ne-synthwave", "Synthwave", "#ff6ec7", "synth", "bebas", true,
           {"mood:nostalgic", "mood:dreamy", "energy:mid", "format:music", "topic:retro"},
           "Two color-shifted copies stack to create an 80s retro gradient feel, bobbing on the beat. Pure synthwave "
           "nostalgia.",
           {colour("warmColor", "Warm color", C, "#ff6ec7"), colour("coolColor", "Cool color", C, "#00cfff"),
            slider("stackOffset", "Stack offset", S, 6, 0, 24, 1), slider("bobAmount", "Beat bob", M, 10, 0, 40, 1),
            slider("bobSharp", "Bob sharpness", M, 3, 1, 8, 0.5)}},
          {"ne-electric", "Electric", "#7df9ff", "zap", "teko", true,
           {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:tech"},
           "Jittery electric arcs crackle around the text on every beat hit, with a persistent glow halo. "
           "High-voltage energy.",
           {colour("arcColor", "Arc color", C, "#7df9ff"), slider("arcCount", "Arc count", S, 14, 4, 30, 2),
            slider("arcLength", "Arc length", S, 22, 6, 60, 2), slider("jitterAmp", "Jitter", M, 4, 0, 16, 1),
            slider("beatDecay", "Beat decay", M, 3, 1, 8, 0.5)}},
          {"ne-vapor-glow", "Vapor Glow", "#ff9de2", "vapor", "poppins", false,
           {"mood:dreamy", "mood:nostalgic", "energy:low", "format:music", "topic:retro"},
           "Soft pastel glow halos breathe gently in and out with the beat while the text drifts on a slow dreamy "
           "float. Vaporwave vibes.",
           {colour("glowA", "Glow A", C, "#ff9de2"), colour("glowB", "Glow B", C, "#9de2ff"),
            slider("glowSize", "Glow size", S, 30, 8, 80, 2), slider("floatAmt", "Float amount", M, 8, 0, 30, 1),
            slider("breatheAmt", "Breathe amount", M, 0.4, 0, 1, 0.05)}},
          {"ne-bulb-sign", "Bulb Sign", "#ffd700", "sign", "anton", true,
           {"mood:nostalgic", "mood:warm", "energy:mid", "format:music", "topic:retro", "topic:city"},
           "Each letter lights up in sequence like an old neon sign slowly powering on, then flickers together on "
           "the beat.",
           {colour("litColor", "Lit color", C, "#ffd700"), colour("darkColor", "Unlit color", C, "#332200"),
            slider("powerOnSpeed", "Power-on speed", M, 1.5, 0.2, 6.0, 0.1), slider("flickerRate", "Flicker rate", M, 0.3, 0, 1, 0.05),
            slider("glowSize", "Glow size", S, 14, 4, 40, 1)}},
          {"ne-hue-cycle", "Hue Cycle", "#ff3c6e", "hue", "bebas", true,
           {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party"},
           "The neon glow hue advances through the spectrum one step per beat, creating a constantly evolving color "
           "show.",
           {slider("glowSize", "Glow size", S, 20, 6, 60, 2), slider("hueSteps", "Hue steps", M, 12, 3, 24, 1),
            slider("cycleSpeed", "Cycle speed", M, 1.0, 0.25, 4.0, 0.25), slider("glowAlpha", "Glow intensity", S, 0.35, 0.05, 1.0, 0.05)}},
      },
      "Neon");
}

// A 90-frame line of "Neon" with 15-frame beats unless told otherwise.
LineArgs word(uint32_t frame, float fpb = 15.0f, std::string text = "Neon") { return at(frame, 90, fpb, std::move(text)); }

// Clamps before quantising; every expected alpha in this file goes through it.
float env8(double env) { return quantize8(std::clamp(env, 0.0, 1.0)); }

// Ring copies of a whole one-run text around (x, y), then the text itself.
void expect_ring_text(const std::vector<const render::GlyphsCmd*>& g, size_t first, double x, double y, int n,
                      std::vector<std::pair<double, double>> rings, render::Color glow) {
  // Copies are checked ring by ring from the first index, inner ring first. Each ring has n copies
  // at angle j times 2π/n around (x, y). The text drawn after the rings is left for the caller to
  // check.
  size_t k = first;
  for (auto [r, a] : rings) {
    for (int j = 0; j < n; ++j, ++k) {
      ASSERT_LT(k, g.size());
      // Example: n 8, radius 7.2, j 2 is at 90°, so the copy sits at (x, y + 7.2).
      const double th = j * 2 * kPi / n;
      EXPECT_NEAR(g[k]->transform.e, x + r * std::cos(th), 1e-9) << k;
      EXPECT_NEAR(g[k]->transform.f, y + r * std::sin(th), 1e-9) << k;
      EXPECT_EQ(*solid(g[k]->brush), glow.with_alpha(env8(a))) << k;
    }
  }
}

TEST(PackNeon, EveryMemberDrawsNothingOnAOneFrameLine) {
  for (const char* id : {"ne-tube-flicker", "ne-marquee-bulbs", "ne-laser-scan", "ne-chrome-shine", "ne-outline-pulse",
                         "ne-synthwave", "ne-electric", "ne-vapor-glow", "ne-bulb-sign", "ne-hue-cycle"}) {
    EXPECT_TRUE(Frame(id, {}, at(0, 1)).scene.empty()) << id;
  }
}

TEST(PackNeon, TubeFlickerWarmsUpThenSwellsOnTheBeat) {
  size_t dim = 0;
  for (uint32_t f = 1; f < 30; ++f) {
    for (json frames : {json(18), json(0), json("18")}) {  // a text setting gives no warm-up
      Frame fr("ne-tube-flicker", {{"flickerFrames", frames}}, word(f));
      double phi = 1;
      // Warm-up covers frames below flickerFrames, where a frame hash at or below 0.38 drops
      // brightness to 0.12. A setting of 0 has no warm-up frames.
      if (frames.is_number() && f < frames.get<double>()) phi = hash01(12.9898 * f + 1) <= 0.38 ? 0.12 : 1.0;
      // Counts dimmed cases so the check at the end proves the dim branch was exercised.
      dim += phi < 1;
      // 0.5 times 0.5 = 0.25, so a full pulse lifts brightness by a quarter before clamping.
      const double b = std::clamp(fr.env() * phi * (1 + 0.5 * 0.5 * pulse(fr.a, 4)), 0.0, 1.0);
      const auto g = glyph_cmds(fr.scene);
      // Two rings of 8 copies plus the text gives 17 commands.
      ASSERT_EQ(g.size(), 17u);
      // The rings sit at 7.2 and 15.3 px (0.4 and 0.85 of glowSize 18), with the inner ring twice
      // as bright.
      expect_ring_text(g, 0, fr.p.block.x, fr.p.block.y, 8, {{0.4 * 18, 0.28 * b}, {0.85 * 18, 0.14 * b}}, rgb("#ff2d78"));
      EXPECT_EQ(*solid(g[16]->brush), kText.with_alpha(env8(b)));
    }
  }
  EXPECT_GT(dim, 0u);
}

TEST(PackNeon, MarqueeBulbsChaseRoundThePaddedBlock) {
  // Count 9.5 truncates to 9 bulbs, 2 is raised to the floor of 4, and one case uses half-frame
  // beats.
  for (auto [count, frame, fpb, speed] : {std::tuple{24.0, 20u, 15.0f, 1.0}, {9.5, 33u, 15.0f, 2.0},
                                         {2.0, 20u, 15.0f, 1.0}, {24.0, 21u, 0.5f, 1.0}}) {
    Frame fr("ne-marquee-bulbs", {{"bulbCount", count}, {"chaseSpeed", speed}}, word(frame, fpb));
    const auto& b = fr.p.block;
    // The rectangle is padded by 22 on each side, so it is 44 wider and taller than the block; S
    // is its perimeter.
    const double left = b.x - 22, top = b.y - 22, Rw = b.width + 44, Rh = b.height + 44, S = 2 * (Rw + Rh);
    const int n = static_cast<int>(std::max(count, 4.0));
    // Q is the frames per lap, so a chase speed of 2 laps twice per beat.
    const double Q = fr.B() / speed;
    const double v = std::fmod(frame, Q) / Q;
    if (fpb < 1) {
      EXPECT_EQ(v, 0);
    }  // stands at its start
    // z is the bulb slot the chase has reached; its parity with i decides which bulbs are lit.
    const int z = static_cast<int>(std::floor(v * n));
    const auto bulbs = fr.only<render::FillCmd>();
    ASSERT_EQ(bulbs.size(), static_cast<size_t>(n));
    EXPECT_EQ(fr.first_glyph(), bulbs.size());  // the text over the bulbs
    for (int i = 0; i < n; ++i) {
      double u = double(i) / n + v;
      const double d = (u - std::floor(u)) * S;
      // The perimeter is walked clockwise from the top-left: top edge, right edge down, bottom
      // edge leftward, left edge up. Example: Rw 200, Rh 100, d 250 lands on the right edge, 50
      // below the top.
      render::Point want = d < Rw ? render::Point{left + d, top}
                           : d < Rw + Rh ? render::Point{left + Rw, top + d - Rw}
                           : d < 2 * Rw + Rh ? render::Point{left + Rw - (d - Rw - Rh), top + Rh}
                                             : render::Point{left, top + Rh - (d - 2 * Rw - Rh)};
      const auto& c = std::get<render::Circle>(bulbs[i]->shape);
      EXPECT_NEAR(c.center.x, want.x, 1e-9);
      EXPECT_NEAR(c.center.y, want.y, 1e-9);
      EXPECT_EQ(c.radius, 6);
      // Alternate bulbs swell with the beat while the rest sit at 0.15, and the pattern flips each
      // time z advances by one.
      const double factor = (i + z) % 2 == 0 ? 1 + 0.4 * pulse(fr.a, 5) : 0.15;
      EXPECT_EQ(*solid(bulbs[i]->brush), rgb("#ffe94e").with_alpha(env8(factor * fr.env())));
    }
  }
}

TEST(PackNeon, LaserScanLightsTheGlyphsItHasPassed) {
  for (auto [frame, fpb] : {std::pair{30u, 15.0f}, {36u, 15.0f}, {42u, 15.0f}, {23u, 0.5f}}) {
    Frame fr("ne-laser-scan", {}, word(frame, fpb));
    SCOPED_TRACE(frame);
    const auto& b = fr.p.block;
    const double env = fr.env();
    // The beam crosses the block once per beat, so v is the fraction of the current beat.
    const double v = std::fmod(frame, fr.B()) / fr.B();
    const double bx = b.x + b.width * v;
    const auto g = glyph_cmds(fr.scene);
    size_t k = 0;
    for (const auto& gl : fr.p.glyphs) {
      const double d = bx - (b.x + gl.x + gl.advance / 2);
      // kk ramps from 0 to 1 over 0.15 of the width plus 1 px behind the beam; a glyph ahead of it
      // (d < 0) gets 0.
      const double kk = std::clamp(d / (0.15 * b.width + 1), 0.0, 1.0);
      const double D = std::min(0.15 * env, 1.0);
      // Alpha blends from a dim floor of 0.15 times env at kk 0 up to env times kk at kk 1.
      const double alpha = D + kk * (std::clamp(env * kk, 0.0, 1.0) - D);
      const double near = 1 - std::min(std::fabs(d) / (0.12 * b.width + 1), 1.0);
      // A glyph within reach of the beam (near above 0.1) is preceded by 12 glow commands, which
      // are skipped here.
      if (near * near > 0.01) k += 12;  // its ring glow
      ASSERT_LT(k, g.size());
      EXPECT_EQ(*solid(g[k]->brush), kText.with_alpha(env8(alpha)));
      ++k;
    }
    // Every glyph command is accounted for, so no stray copies are drawn.
    EXPECT_EQ(k, g.size());
    const auto halo = fr.only<render::BlurredRectCmd>();
    const auto core = fr.only<render::StrokeCmd>();
    ASSERT_EQ(halo.size(), 1u);
    ASSERT_EQ(core.size(), 1u);
    // The halo is 80 px wide around the beam (glowSpread 40 each side) and overshoots the block by
    // 10% top and bottom.
    EXPECT_EQ(halo[0]->rect, (render::Rect{bx - 40, b.y - 0.1 * b.height, bx + 40, b.y + 1.1 * b.height}));
    EXPECT_EQ(halo[0]->std_dev, 24);
    EXPECT_EQ(halo[0]->color, rgb("#00f0ff").with_alpha(env8(0.25 * env)));
    EXPECT_EQ(std::get<render::Line>(core[0]->shape), (render::Line{{bx, b.y - 0.1 * b.height}, {bx, b.y + 1.1 * b.height}}));
    EXPECT_EQ(core[0]->style.width, 4);
    EXPECT_EQ(*solid(core[0]->brush), rgb("#00f0ff").with_alpha(env8(0.9 * env)));
    // Beam last, over the text.
    EXPECT_FALSE(std::holds_alternative<render::GlyphsCmd>(fr.scene.commands().back()));
  }
}

TEST(PackNeon, ChromeShineSweepsOverAMetalBase) {
  for (auto [width, frame] : {std::pair{0.18, 38u}, {0.04, 38u}, {0.5, 31u}}) {
    Frame fr("ne-chrome-shine", {{"shineWidth", width}}, word(frame, 15, "Chrome"));
    const auto& b = fr.p.block;
    const auto g = glyph_cmds(fr.scene);
    const size_t runs = fr.runs();
    ASSERT_GE(g.size(), runs);
    // The base runs come first, in the metal colour at full envelope.
    for (size_t i = 0; i < runs; ++i) EXPECT_EQ(*solid(g[i]->brush), rgb("#8888aa").with_alpha(env8(fr.env())));
    // The shine starts 0.15 width left of the block, ends 0.15 width past its right edge (−0.15 +
    // 1.3 = 1.15), and sweeps every 15 frames.
    const double sx = b.x - 0.15 * b.width + 1.3 * b.width * (std::fmod(frame, 15.0) / 15);
    const double hw = width * b.width + 1;
    size_t k = runs;
    for (const auto& gl : fr.p.glyphs) {
      // Falloff is (1 - distance/hw) to the power 1.5. A glyph halfway to hw gets about 0.354;
      // glyphs at 0.005 or below get no highlight copy.
      const double s = std::pow(1 - std::min(std::fabs(b.x + gl.x + gl.advance / 2 - sx) / hw, 1.0), 1.5);
      if (s <= 0.005) continue;
      ASSERT_LT(k, g.size());
      // White at (0.55 + 0.35 times pulse) of the envelope, scaled by the falloff.
      EXPECT_EQ(*solid(g[k]->brush), render::Color(1, 1, 1, env8((0.55 + 0.35 * pulse(fr.a, 3)) * fr.env() * s)));
      ++k;
    }
    EXPECT_EQ(k, g.size());
  }
}

TEST(PackNeon, OutlinePulseSwellsTheHaloAndRings) {
  for (auto [strength, frame] : {std::pair{0.8, 30u}, {0.8, 37u}, {0.0, 30u}}) {
    Frame fr("ne-outline-pulse", {{"pulseStrength", strength}}, word(frame));
    const auto& b = fr.p.block;
    const double p = pulse(fr.a, 4), env = fr.env();
    // Example: strength 0.8 with p 0.5 gives V = 16.8; strength 0 holds V at 12.
    const double V = 12 * (1 + strength * p);
    const auto halo = fr.only<render::BlurredRectCmd>();
    ASSERT_EQ(halo.size(), 1u);
    // The halo grows by V/2 on each side and blurs with std_dev V.
    EXPECT_EQ(halo[0]->rect, (render::Rect{b.x - V / 2, b.y - V / 2, b.x + b.width + V / 2, b.y + b.height + V / 2}));
    EXPECT_EQ(halo[0]->std_dev, V);
    EXPECT_EQ(halo[0]->radius, 4);
    EXPECT_EQ(halo[0]->color, rgb("#8b5cf6").with_alpha(env8((0.25 + 0.2 * p) * env)));
    const auto g = glyph_cmds(fr.scene);
    ASSERT_EQ(g.size(), 17u);
    // Ring radii follow V at 0.3 and 0.7 of it, so the rings widen with the halo.
    expect_ring_text(g, 0, b.x, b.y, 8, {{0.3 * V, 0.32 * (1 + 0.5 * p) * env}, {0.7 * V, 0.15 * (1 + 0.5 * p) * env}},
                     rgb("#8b5cf6"));
    EXPECT_EQ(*solid(g[16]->brush), kText.with_alpha(env8(env)));
  }
}

// The cool copy is drawn first, under the warm one, shifted 6 right and 6 down. Both copies bob
// together.
TEST(PackNeon, SynthwaveStacksACoolCopyUnderTheWarm) {
  for (auto [frame, fpb] : {std::pair{31u, 15.0f}, {40u, 15.0f}, {17u, 0.5f}}) {
    Frame fr("ne-synthwave", {}, word(frame, fpb));
    const double bob = 10 * pulse(fr.a, 3);
    if (fpb < 1) {
      // The test expects a full bob, a pulse of 1, when a beat is shorter than a frame.
      EXPECT_EQ(bob, 10);
    }
    const auto g = glyph_cmds(fr.scene);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]->transform, render::Affine::translate(fr.p.block.x + 6, fr.p.block.y + (6 + bob)));
    EXPECT_EQ(*solid(g[0]->brush), rgb("#00cfff").with_alpha(env8(0.7 * fr.env())));
    EXPECT_EQ(g[1]->transform, render::Affine::translate(fr.p.block.x, fr.p.block.y + bob));
    EXPECT_EQ(*solid(g[1]->brush), rgb("#ff6ec7").with_alpha(env8(fr.env())));
  }
}

TEST(PackNeon, ElectricArcsSparkFromTheOutlineOnTheBeat) {
  // Count 5.5 gives 5 arcs (10 strokes), and 4.0 gives 4 arcs.
  for (auto [frame, fpb, count] : {std::tuple{30u, 15.0f, 14.0}, {33u, 15.0f, 5.5}, {14u, 0.5f, 4.0}, {42u, 15.0f, 14.0}}) {
    Frame fr("ne-electric", {{"arcCount", count}}, word(frame, fpb));
    SCOPED_TRACE(frame);
    const auto& b = fr.p.block;
    const double P = pulse(fr.a, 3), env = fr.env();
    // Arcs are drawn only when E exceeds 0.005; otherwise only the halo and text remain.
    const double E = std::clamp(0.9 * P * env, 0.0, 1.0);
    const auto halo = fr.only<render::BlurredRectCmd>();
    ASSERT_EQ(halo.size(), 1u);
    EXPECT_EQ(halo[0]->rect, (render::Rect{b.x - 8, b.y - 8, b.x + b.width + 8, b.y + b.height + 8}));
    EXPECT_EQ(halo[0]->std_dev, 16);
    const auto arcs = fr.only<render::StrokeCmd>();
    const int n = static_cast<int>(count);
    ASSERT_EQ(arcs.size(), E > 0.005 ? 2u * n : 0u);
    // Arcs start on the unpadded block outline, whose perimeter is S, and aim away from its
    // centre.
    const double S = 2 * (b.width + b.height), cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    for (int i = 0; i < static_cast<int>(arcs.size()) / 2; ++i) {
      double h[9];
      // Nine hash values per arc, seeded by index and frame, so the arcs move every frame.
      for (int k = 0; k < 9; ++k) h[k] = hash01(7.31 * i + 0.07 * frame + k);
      const double d = h[0] * S, W = b.width, H = b.height;
      // h[0] picks a start point, walking the outline clockwise from the top-left.
      const render::Point p = d < W ? render::Point{b.x + d, b.y}
                              : d < W + H ? render::Point{b.x + W, b.y + d - W}
                              : d < 2 * W + H ? render::Point{b.x + W - (d - W - H), b.y + H}
                                              : render::Point{b.x, b.y + H - (d - 2 * W - H)};
      const auto& first = std::get<render::Line>(arcs[2 * i]->shape);
      const auto& second = std::get<render::Line>(arcs[2 * i + 1]->shape);
      EXPECT_NEAR(first.p0.x, p.x, 1e-9);
      EXPECT_NEAR(first.p0.y, p.y, 1e-9);
      EXPECT_EQ(first.p1, second.p0);  // the kink joins the two strokes
      // The direction points outward from the centre, turned by 1.2 times (h[1] - 0.5).
      const double th = std::atan2(p.y - cy, p.x - cx) + 1.2 * (h[1] - 0.5);
      // Example: h[2] 0.5 gives (0.5 + 0.4) times 22 = 19.8 px.
      const double len = (0.5 + 0.8 * h[2]) * 22;
      // The tip is jittered by 4 times (h - 0.5) on each axis, with 4 the default jitter.
      EXPECT_NEAR(second.p1.x, p.x + len * std::cos(th) + 4 * (h[3] - 0.5), 1e-9);
      EXPECT_NEAR(second.p1.y, p.y + len * std::sin(th) + 4 * (h[4] - 0.5), 1e-9);
      // Width and colour are checked only on the first stroke of each pair.
      EXPECT_DOUBLE_EQ(arcs[2 * i]->style.width, 1.2 + 1.2 * h[7]);
      EXPECT_EQ(*solid(arcs[2 * i]->brush), rgb("#7df9ff").with_alpha(env8((0.6 + 0.4 * h[8]) * E)));
    }
    const auto g = glyph_cmds(fr.scene);
    ASSERT_EQ(g.size(), 1u);
    // The text shakes by P times the jitter, 2 px in x and 1.2 px in y at most.
    EXPECT_NEAR(g[0]->transform.e, b.x + 0.5 * 4 * P * std::sin(2.3 * frame), 1e-9);
    EXPECT_NEAR(g[0]->transform.f, b.y + 0.3 * 4 * P * std::cos(3.1 * frame), 1e-9);
  }
}

TEST(PackNeon, VaporGlowBreathesAndFloats) {
  for (auto [frame, fpb] : {std::pair{20u, 15.0f}, {37u, 15.0f}, {25u, 0.5f}}) {
    Frame fr("ne-vapor-glow", {}, word(frame, fpb), 1.1f, 0.01f);
    const auto& b = fr.p.block;
    const double env = fr.env();
    // The float runs sin(π times frame / B), one full cycle every two beats.
    const double m = 8 * std::sin(kPi * frame / fr.B());
    const double u = std::fmod(frame, fr.B()) / fr.B();
    // The halo is largest at the start of the beat: u 0 gives 42, easing back to 30.
    const double G = 30 * (1 + 0.4 * ((1 - u) * (1 - u)));
    const auto halos = fr.only<render::BlurredRectCmd>();
    ASSERT_EQ(halos.size(), 2u);
    EXPECT_EQ(halos[0]->rect, (render::Rect{b.x - G, b.y - G + m, b.x + b.width + G, b.y + b.height + G + m}));
    // The outer halo spans G with blur 0.8G; the inner one spans 0.7G with blur 0.6G.
    EXPECT_EQ(halos[0]->std_dev, 0.8 * G);
    EXPECT_EQ(halos[0]->color, rgb("#ff9de2").with_alpha(env8(0.22 * env)));
    const double g7 = 0.7 * G;
    EXPECT_EQ(halos[1]->rect, (render::Rect{b.x - g7, b.y - g7 + m, b.x + b.width + g7, b.y + b.height + g7 + m}));
    EXPECT_EQ(halos[1]->std_dev, 0.6 * G);
    EXPECT_EQ(halos[1]->color, rgb("#9de2ff").with_alpha(env8(0.18 * env)));
    const auto g = glyph_cmds(fr.scene);
    // Two rings of 6 copies plus the text gives 13 commands.
    ASSERT_EQ(g.size(), 13u);
    expect_ring_text(g, 0, b.x, b.y + m, 6, {{0.35 * G, 0.22 * env}, {0.75 * G, 0.10 * env}}, rgb("#ff9de2"));
    EXPECT_EQ(g[12]->transform, render::Affine::translate(b.x, b.y + m));
  }
}

TEST(PackNeon, BulbSignPowersOnLetterByLetter) {
  // Rate 0 and 1 at frame 40 test the extremes of the flicker threshold.
  for (auto [frame, rate] : {std::pair{6u, 0.3}, {12u, 0.3}, {20u, 0.3}, {40u, 0.0}, {40u, 1.0}}) {
    Frame fr("ne-bulb-sign", {{"flickerRate", rate}}, word(frame));
    SCOPED_TRACE(::testing::Message() << frame << " " << rate);
    const double env = fr.env();
    const double n = fr.p.glyphs.size();
    // The glow radius swells by up to 40% on the beat.
    const double G = 14 * (1 + 0.4 * pulse(fr.a, 4));
    const auto g = glyph_cmds(fr.scene);
    size_t k = 0;
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      // Glyph i powers on once frame/15 times 1.5 - i/n passes 0.5. With 4 glyphs, frame 6 powers
      // only glyph 0 and frame 12 powers glyphs 0 to 2.
      const bool powered = std::clamp(frame / 15.0 * 1.5 - i / n, 0.0, 1.0) > 0.5;
      // A powered glyph stays lit only when its per-glyph, per-frame hash exceeds the rate.
      const bool lit = powered && hash01(17.3 * i + 0.11 * frame) > rate;
      if (lit) {
        // Each lit glyph is preceded by two rings of six copies at 0.4G and 0.9G.
        for (int ring = 0; ring < 2; ++ring) {
          for (int j = 0; j < 6; ++j, ++k) {
            ASSERT_LT(k, g.size());
            const Motion mo = motion_of(*g[k], fr.p.block, fr.p.glyphs[i]);
            const double r = ring == 0 ? 0.4 * G : 0.9 * G;
            EXPECT_NEAR(mo.dx, r * std::cos(j * 2 * kPi / 6), 1e-9);
            EXPECT_NEAR(mo.dy, r * std::sin(j * 2 * kPi / 6), 1e-9);
          }
        }
      }
      ASSERT_LT(k, g.size());
      // An unlit glyph is drawn in the dark colour at half the envelope.
      EXPECT_EQ(*solid(g[k]->brush), lit ? rgb("#ffd700").with_alpha(env8(env)) : rgb("#332200").with_alpha(env8(0.5 * env)));
      ++k;
    }
    EXPECT_EQ(k, g.size());
  }
  // Empty text draws nothing at all.
  EXPECT_TRUE(Frame("ne-bulb-sign", {}, word(30, 15, "")).scene.empty());
}

// HSL at saturation 1 and lightness 0.55, channels floored to bytes.
render::Color hsl(double hue) {
  // At lightness 0.55, C is 0.9 and m is 0.1. Example: hue 0 gives channels 255, 25, 25 out of
  // 255; hue 30 gives 255, 140, 25.
  const double C = 1 - std::fabs(2 * 0.55 - 1), X = C * (1 - std::fabs(std::fmod(hue / 60, 2) - 1)), m = 0.55 - C / 2;
  // The hue must stay below 360 so the sector indexes the six-row table.
  const int sector = static_cast<int>(hue / 60);
  const double rgb6[6][3] = {{C, X, 0}, {X, C, 0}, {0, C, X}, {0, X, C}, {X, 0, C}, {C, 0, X}};
  // The channels are floored, not rounded, before dividing back to [0, 1].
  auto ch = [&](double c) { return static_cast<float>(std::clamp(std::floor(255 * (c + m)), 0.0, 255.0)) / 255.0f; };
  return {ch(rgb6[sector][0]), ch(rgb6[sector][1]), ch(rgb6[sector][2]), 1};
}

TEST(PackNeon, HueCycleStepsRoundTheWheel) {
  struct {
    uint32_t frame;
    double steps, speed, hue;
  } cases[] = {
      {20, 12, 1, 0},      // every line starts at hue 0
      {179, 12, 1, 0},     // each hue holds N / speed = 12 beats
      {180, 12, 1, 30},
      {180, 12, 4, 120},   // 48 beats at speed 4
      {90, 3, 1, 240},     // floor(6 / 3) / 3 of the wheel
      {2160, 12, 1, 0},    // 144 beats: the wheel is round
  };
  for (const auto& c : cases) {
    // A 3000-frame line keeps frame 2160 inside the line.
    Frame fr("ne-hue-cycle", {{"hueSteps", c.steps}, {"cycleSpeed", c.speed}}, at(c.frame, 3000, 15, "Neon"));
    SCOPED_TRACE(c.frame);
    const render::Color glow = hsl(c.hue);
    const double env = fr.env();
    const auto halo = fr.only<render::BlurredRectCmd>();
    ASSERT_EQ(halo.size(), 1u);
    // Halo alpha is (1 + 0.4 times pulse) times 0.35 times env, with 0.35 the glowAlpha default.
    EXPECT_EQ(halo[0]->color, glow.with_alpha(env8((1 + 0.4 * pulse(fr.a, 4)) * 0.35 * env)));
    EXPECT_EQ(halo[0]->rect, (render::Rect{fr.p.block.x - 20, fr.p.block.y - 20, fr.p.block.x + fr.p.block.width + 20,
                                           fr.p.block.y + fr.p.block.height + 20}));
    EXPECT_EQ(halo[0]->std_dev, 16);
    EXPECT_EQ(halo[0]->radius, 6);
    const auto g = glyph_cmds(fr.scene);
    ASSERT_EQ(g.size(), 17u);
    // The rings sit at 7 and 15 px (0.35 and 0.75 of glowSize 20), tinted with the stepped hue.
    expect_ring_text(g, 0, fr.p.block.x, fr.p.block.y, 8, {{0.35 * 20, 0.3 * env}, {0.75 * 20, 0.14 * env}}, glow);
  }
}

}  // namespace
}  // namespace melvox::component

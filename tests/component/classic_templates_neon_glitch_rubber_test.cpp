// Neon Sign, Glitch Cut and Rubber Band: recorded scenes of switch-on, motion, exit and sections.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classic_templates_support.hpp"
#include "component/text.hpp"
#include "component/anim.hpp"

namespace melvox::component {
namespace {

using testing::alpha_of;
using testing::commands_of;
using testing::config_with;
using testing::fingerprint;
using testing::LineArgs;
using testing::q8;
using testing::render_line;

// The line "Hi" at `frame` of a line lasting `frames` frames. Other fields keep the LineArgs
// defaults: 640×360, 30 fps, 15 frames per beat.
LineArgs word(uint32_t frame, uint32_t frames = 90) {
  LineArgs a;
  a.text = "Hi";
  a.frame = frame;
  a.frames = frames;
  return a;
}

// ---------------------------------------------------------------- Neon Sign

struct NeonSignTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("neon-sign");
  // Mirrors the tube's entrance curve at 30 fps, so the tests can predict its opacity frame by
  // frame.
  static double spring(double f) { return component::spring(f, 30, {1, 22, 130, false}); }
  // Takes the fractional part of a scaled sine as a repeatable pseudo-random value. Above 0.4 the
  // tube is fully lit; otherwise it drops to 0.15.
  static double flicker(double f) {
    const double x = std::fabs(std::sin(f * 12.9898) * 43758.5453);
    return x - std::floor(x) > 0.4 ? 1.0 : 0.15;
  }
};

// Frame 0 draws nothing. At frame 3 with flickering off there are 17 glyph commands: two rings of
// eight halo copies, then the tube. The layout is 480 wide (640 − 160) and centred, so px = 80; py
// centres the block in the 360-high frame. Copy j of a ring sits at angle j·45° on radius 13.5 or
// 27.
TEST_F(NeonSignTest, HaloRingsThenTube) {
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0)).empty());  // not even the halo

  const render::Scene s = render_line(*t, config_with(*t, {{"flickerFrames", 0}}), word(3));
  const auto g = commands_of<render::GlyphsCmd>(s);
  ASSERT_EQ(s.commands().size(), 17u);
  ASSERT_EQ(g.size(), 17u);
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "pacifico", 130.0f, 1.1f, 2.6f, false, 480.0f, Alignment::Center);
  const double px = 80, py = 180 - layout.height / 2;
  const render::Color glow = render::Color::rgba8(0xec, 0x48, 0x99);
  for (int ring = 0; ring < 2; ++ring) {
    const double R = ring == 0 ? 13.5 : 27.0;
    for (int j = 0; j < 8; ++j) {
      const render::GlyphsCmd& h = *g[ring * 8 + j];
      SCOPED_TRACE(::testing::Message() << "ring " << ring << " j " << j);
      // Halo opacity is fixed per ring and does not follow the entrance spring.
      EXPECT_EQ(*testing::solid(h.brush), glow.with_alpha(ring == 0 ? 77 / 255.0f : 41 / 255.0f));
      EXPECT_NEAR(h.transform.e, px + R * std::cos(j * std::numbers::pi / 4), 1e-9);
      EXPECT_NEAR(h.transform.f, py + R * std::sin(j * std::numbers::pi / 4), 1e-9);
    }
  }
  EXPECT_EQ(g[16]->transform, render::Affine::translate(px, py));
  // Only the tube fades in, with its opacity quantised to 1/255 steps.
  EXPECT_EQ(*testing::solid(g[16]->brush), render::Color::rgba8(255, 255, 255).with_alpha(q8(spring(3))));
}

// Over frames 1–29 the tube's opacity is spring × flicker before frame 20, then spring alone. Both
// rings stay constant: g[0] is on the inner ring, g[15] on the outer. `dimmed` proves that at
// least one frame actually flickered, so the check is not vacuous.
TEST_F(NeonSignTest, WarmUpFlickersTheTubeOnly) {
  bool dimmed = false;
  for (uint32_t f = 1; f < 30; ++f) {
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(f)));
    ASSERT_EQ(g.size(), 17u);
    const double factor = f < 20 ? flicker(f) : 1.0;
    dimmed = dimmed || factor < 1;
    EXPECT_FLOAT_EQ(alpha_of(*g[16]), q8(std::clamp(spring(f) * factor, 0.0, 1.0))) << f;
    EXPECT_FLOAT_EQ(alpha_of(*g[0]), 77 / 255.0f) << f;
    EXPECT_FLOAT_EQ(alpha_of(*g[15]), 41 / 255.0f) << f;
  }
  EXPECT_TRUE(dimmed);
  // Flickering for the whole of a line shorter than flickerFrames.
  LineArgs a = word(49, 50);
  for (uint32_t f = 20; f < 50; ++f) {
    if (flicker(f) < 1) {
      a.frame = f;
      break;
    }
  }
  const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"flickerFrames", 80}}), a));
  // The exit factor is 0 until frame 43, then rises by 1/7 per frame. At frame 49, e = 6/7, so the
  // tube keeps 1/7 of its opacity times the flicker dim.
  const double e = a.frame < 43 ? 0.0 : (a.frame - 43) / 7.0;
  EXPECT_FLOAT_EQ(alpha_of(*g.at(16)), q8(spring(a.frame) * (1 - e) * 0.15));
}

// At the last frame of a 50-frame line the tube is at spring/7 while the halo keeps full ring
// strength. A one-frame line draws nothing at its only frame.
TEST_F(NeonSignTest, ExitKeepsTheHaloAtFullStrength) {
  const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(49, 50)));
  ASSERT_EQ(g.size(), 17u);
  EXPECT_FLOAT_EQ(alpha_of(*g[16]), q8(spring(49) / 7.0));  // e = 6/7
  EXPECT_FLOAT_EQ(alpha_of(*g[0]), 77 / 255.0f);
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0, 1)).empty());
}

// A section label keeps the 17-command structure at size 46. `with_alpha(1)` strips opacity so
// only the colours are compared. "verse" and "VERSE" give identical scenes, so the case of the
// section text does not reach the output.
TEST_F(NeonSignTest, SectionsSizesAndGlowSizeZero) {
  LineArgs a = word(30);
  a.text = "verse";
  a.kind = model::LineKind::Section;
  const render::Scene lower = render_line(*t, config_with(*t), a);
  auto g = commands_of<render::GlyphsCmd>(lower);
  ASSERT_EQ(g.size(), 17u);
  EXPECT_FLOAT_EQ(g[16]->font_size, 46.0f);
  EXPECT_EQ(testing::solid(g[16]->brush)->with_alpha(1), render::Color::rgba8(0xfb, 0xcf, 0xe8));
  EXPECT_EQ(testing::solid(g[3]->brush)->with_alpha(1), render::Color::rgba8(0xec, 0x48, 0x99));
  a.text = "VERSE";
  EXPECT_EQ(fingerprint(render_line(*t, config_with(*t), a)), fingerprint(lower));

  // With `glowSize` 0 every halo copy lands exactly on the tube.
  g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"glowSize", 0}}), word(30)));
  for (const auto* h : g) EXPECT_EQ(h->transform, g[16]->transform);

  // Font size follows the frame: 1080×1920 gives 96.2, 1080×1080 gives 111.8, and a 0×0 frame
  // falls back to 130. For x, W = 1080 gives 540 − 920/2 = 80, and W = 0 gives 0 − 1/2 = −0.5.
  struct Case {
    uint32_t w, h;
    float size;
    double x;
  } cases[] = {{1080, 1920, 96.2f, 80}, {1080, 1080, 111.8f, 80}, {0, 0, 130.0f, -0.5}};
  for (const auto& c : cases) {
    LineArgs b = word(30);
    b.width = c.w;
    b.height = c.h;
    auto gs = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"glowSize", 0}}), b));
    ASSERT_EQ(gs.size(), 17u);
    EXPECT_FLOAT_EQ(gs[16]->font_size, c.size);
    EXPECT_DOUBLE_EQ(gs[16]->transform.e, c.x);  // W / 2 - max(W - 160, 1) / 2
  }
}

// ---------------------------------------------------------------- Glitch Cut

struct GlitchCutTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("glitch-cut");
  // Repeatable pseudo-random value in [0, 1) from a scaled sine, mirroring the template's glitch
  // choice.
  static double hash(double c) {
    const double x = std::sin(c * 91.234) * 437.5453;
    return x - std::floor(x);
  }
};

// Frame 0 is empty. Every other frame draws three coloured copies and then the text. c =
// floor(f/2), so the glitch state holds for two frames, and G = 1 when the hash exceeds 0.7. The
// split is 8 normally and (1.5 + 1)·8 = 20 when glitched. The vertical jolt, up to ±30, applies
// only when glitched. The red copy moves left, cyan moves down half a split, and purple moves
// right and up 0.4 split.
TEST_F(GlitchCutTest, ThreeLayersUnderTheTextEveryFrame) {
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0)).empty());
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "anton", 130.0f, 1.05f, 5.2f, true, 640.0f, Alignment::Center);
  const double py = 180 - layout.height / 2;
  int glitched = 0;
  for (uint32_t f = 1; f < 80; ++f) {
    SCOPED_TRACE(f);
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(f)));
    ASSERT_EQ(g.size(), 4u);
    const double c = std::floor(0.5 * f);
    const double G = hash(c) > 0.7 ? 1 : 0;
    glitched += static_cast<int>(G);
    const double split = (1.5 * G + 1) * 8, jolt = (hash(c + 3) - 0.5) * 60 * G;
    EXPECT_NEAR(g[0]->transform.e, -split, 1e-9);
    EXPECT_NEAR(g[0]->transform.f, py + jolt, 1e-9);
    EXPECT_NEAR(g[1]->transform.e, 0, 1e-9);
    EXPECT_NEAR(g[1]->transform.f, py + 0.5 * split + jolt, 1e-9);
    EXPECT_NEAR(g[2]->transform.e, split, 1e-9);
    EXPECT_NEAR(g[2]->transform.f, py - 0.4 * split + jolt, 1e-9);
    EXPECT_EQ(g[3]->transform, render::Affine::translate(0, py));
    const float a = alpha_of(*g[3]);
    // All three copies share the text's opacity.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(alpha_of(*g[i]), a);
    EXPECT_EQ(testing::solid(g[0]->brush)->with_alpha(1), render::Color::rgba8(0xef, 0x44, 0x44));
    EXPECT_EQ(testing::solid(g[1]->brush)->with_alpha(1), render::Color::rgba8(0x22, 0xd3, 0xee));
    EXPECT_EQ(testing::solid(g[2]->brush)->with_alpha(1), render::Color::rgba8(0xa8, 0x55, 0xf7));
  }
  // Both states must occur within the 79 frames.
  EXPECT_GT(glitched, 0);
  EXPECT_LT(glitched, 79);
}

// With `glitchRate` 0 the split stays at its base of 8 on every frame. With `splitAmount` 0 the
// three copies coincide, any jolt moving them together.
TEST_F(GlitchCutTest, RateZeroNeverGlitchesAndSplitZeroStacks) {
  for (uint32_t f = 1; f < 40; ++f) {
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"glitchRate", 0}}), word(f)));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_DOUBLE_EQ(g[0]->transform.e, -8.0);
    EXPECT_DOUBLE_EQ(g[2]->transform.e, 8.0);
  }
  for (uint32_t f = 1; f < 40; ++f) {
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"splitAmount", 0}}), word(f)));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0]->transform, g[1]->transform);
    EXPECT_EQ(g[1]->transform, g[2]->transform);
  }
}

// A section becomes a single plain glyph command at (0, 200), size 46, in a slate colour. Even
// with uppercase off, "outro" and "OUTRO" render the same.
TEST_F(GlitchCutTest, SectionIsAPlainLabelAtTwoHundred) {
  LineArgs a = word(30);
  a.text = "outro";
  a.kind = model::LineKind::Section;
  const render::Scene s = render_line(*t, config_with(*t, {{"uppercase", false}}), a);
  const auto g = commands_of<render::GlyphsCmd>(s);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0]->transform, render::Affine::translate(0, 200));
  EXPECT_FLOAT_EQ(g[0]->font_size, 46.0f);
  EXPECT_EQ(testing::solid(g[0]->brush)->with_alpha(1), render::Color::rgba8(0x94, 0xa3, 0xb8));
  a.text = "OUTRO";
  EXPECT_EQ(fingerprint(render_line(*t, config_with(*t, {{"uppercase", false}}), a)), fingerprint(s));
}

// The exit uses the template's own spring divided by 7 at frame 49 of 50. A zero width or a zero
// height falls back to the 130 base size. A colour that fails to parse draws black; only RGB is
// compared here.
TEST_F(GlitchCutTest, ExitClassesAndDegenerateInput) {
  auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(49, 50)));
  ASSERT_EQ(g.size(), 4u);
  EXPECT_FLOAT_EQ(alpha_of(*g[3]), q8(component::spring(49, 30, {1, 18, 200, false}) / 7.0));
  struct Case {
    uint32_t w, h;
    float size;
  } cases[] = {{1080, 1920, 96.2f}, {1080, 1080, 111.8f}, {0, 360, 130.0f}, {640, 0, 130.0f}};
  for (const auto& c : cases) {
    LineArgs a = word(30);
    a.width = c.w;
    a.height = c.h;
    g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), a));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_FLOAT_EQ(g[0]->font_size, c.size) << c.w << "x" << c.h;
  }
  // Unparsable layer colours draw black copies.
  g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"rColor", "red"}}), word(30)));
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(testing::solid(g[0]->brush)->with_alpha(1), (render::Color{0, 0, 0, 1}));
}

// ---------------------------------------------------------------- Rubber Band

struct RubberBandTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("rubber-band");
  // Mirrors the template's springy entrance curve, whose overshoot drives the snap-back tested
  // below.
  static double spring(double f) { return component::spring(f, 30, {0.8, 6, 120, false}, 24); }
  // Renders into the member `scene`, so the returned pointer stays valid until the next `draw`.
  // Returns null unless exactly one glyph command was drawn.
  const render::GlyphsCmd* draw(const json& cfg, const LineArgs& a) {
    scene = render_line(*t, cfg, a);
    auto g = commands_of<render::GlyphsCmd>(scene);
    return g.size() == 1 ? g[0] : nullptr;
  }
  render::Scene scene;
};

// Pins the curve's shape: under 1 at frame 3, over 1 at frame 4, above 1.3 at frame 5, and back to
// about 0.874 at frame 10.
TEST_F(RubberBandTest, SpringOvershootsAndSwingsBack) {
  EXPECT_NEAR(spring(1), 0.169, 0.001);
  EXPECT_GT(spring(5), 1.3);
  EXPECT_LT(spring(3), 1.0);
  EXPECT_GT(spring(4), 1.0);
  EXPECT_NEAR(spring(10), 0.874, 0.002);
}

// While s ≤ 1, the x scale moves from 1 + stretch to 1 and the y scale from 1 − stretch/2 to 1;
// once s > 1 both snap to 1. Because only scaling and translation are used, b and c stay 0. The
// block centre (320, height/2) must map to the frame centre (320, 180).
TEST_F(RubberBandTest, EntersStretchedAndSnapsBack) {
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0)).empty());
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "anton", 138.0f, 1.0f, 1.38f, true, 640.0f, Alignment::Center);
  struct Case {
    double stretch;
    uint32_t frame;
  } cases[] = {{0.5, 1}, {0.5, 5}, {0.5, 10}, {1.2, 1}, {0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stretch << " @" << c.frame);
    const auto* g = draw(config_with(*t, {{"stretch", c.stretch}, {"beatTug", 0}}), word(c.frame));
    ASSERT_TRUE(g);
    const double s = spring(c.frame);
    const double ax = s > 1 ? 1 : (1 + c.stretch) + s * (1 - (1 + c.stretch));
    const double ay = s > 1 ? 1 : (1 - 0.5 * c.stretch) + s * (1 - (1 - 0.5 * c.stretch));
    EXPECT_DOUBLE_EQ(g->transform.a, ax);
    EXPECT_DOUBLE_EQ(g->transform.d, ay);
    EXPECT_EQ(g->transform.b, 0.0);
    EXPECT_EQ(g->transform.c, 0.0);
    // The block's centre lands on the frame's centre.
    const render::Point centre = g->transform.apply({320, layout.height / 2});
    EXPECT_NEAR(centre.x, 320, 1e-9);
    EXPECT_NEAR(centre.y, 180, 1e-9);
    EXPECT_FLOAT_EQ(alpha_of(*g), q8(std::clamp(s, 0.0, 1.0)));
  }
  // At frame 10 the default block is about 6 % wider and 3 % flatter again.
  const auto* g = draw(config_with(*t, {{"beatTug", 0}}), word(10));
  EXPECT_NEAR(g->transform.a, 1.063, 0.002);
  EXPECT_NEAR(g->transform.d, 0.969, 0.002);
}

// With 15 frames per beat the tug is sin(2π·frame/15)·0.08. It widens x by (1 + tug) and squashes
// y by (1 − 0.6·tug), on top of the entrance stretch.
TEST_F(RubberBandTest, BeatTugStretchesAcrossAndSquashesDown) {
  const auto* g = draw(config_with(*t), word(40));
  ASSERT_TRUE(g);
  const double s = spring(40);
  const double ax = s > 1 ? 1 : 1.5 + s * (1 - 1.5), ay = s > 1 ? 1 : 0.75 + s * (1 - 0.75);
  const double tug = std::sin(2 * std::numbers::pi / 15 * 40) * 0.08;
  EXPECT_NEAR(g->transform.a, (1 + tug) * ax, 1e-12);
  EXPECT_NEAR(g->transform.d, ay * (1 - 0.6 * tug), 1e-12);
  // B = 1 below one frame per beat: no visible tug.
  for (float fpb : {1.0f, 0.5f, 0.0f}) {
    LineArgs a = word(40);
    a.frames_per_beat = fpb;
    g = draw(config_with(*t), a);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->transform.a, ax, 1e-12) << fpb;
  }
}

// At frame 49 of 50 the exit leaves opacity at 36/255. The section check uses a 640×900 portrait
// frame: the label stays at (0, 200) but its size becomes 0.74 × 46. Upper- and lowercase section
// text again give identical scenes.
TEST_F(RubberBandTest, ExitSectionsAndSizes) {
  const auto* g = draw(config_with(*t), word(49, 50));
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(alpha_of(*g), 36 / 255.0f);  // e = 6/7
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0, 1)).empty());

  LineArgs a = word(30);
  a.text = "hook";
  a.kind = model::LineKind::Section;
  a.height = 900;  // portrait: only the size follows the class
  g = draw(config_with(*t, {{"uppercase", false}}), a);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->transform, render::Affine::translate(0, 200));
  EXPECT_FLOAT_EQ(g->font_size, static_cast<float>(0.74 * 46.0));
  EXPECT_EQ(testing::solid(g->brush)->with_alpha(1), render::Color::rgba8(0xd8, 0xb4, 0xfe));
  const std::string lower = fingerprint(scene);
  a.text = "HOOK";
  draw(config_with(*t, {{"uppercase", false}}), a);
  EXPECT_EQ(fingerprint(scene), lower);

  struct Case {
    uint32_t w, h;
    double scale;
    float size;
  } cases[] = {{640, 360, 0.5, 69.0f}, {640, 360, 1.6, 220.8f}, {1080, 1920, 1.0, 102.12f}, {0, 0, 1.0, 138.0f}};
  for (const auto& c : cases) {
    LineArgs b = word(30);
    b.width = c.w;
    b.height = c.h;
    g = draw(config_with(*t, {{"fontScale", c.scale}}), b);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->font_size, c.size) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace melvox::component

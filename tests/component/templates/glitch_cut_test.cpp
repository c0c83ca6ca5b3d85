// Glitch Cut.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_templates_support.hpp"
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
using testing::word;

// hash keeps only the fractional part of sin(c·91.234)·437.5453, which lies in [0, 1). The test
// uses it to predict which frames glitch.
struct GlitchCutTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("glitch-cut");
  static double hash(double c) {
    const double x = std::sin(c * 91.234) * 437.5453;
    return x - std::floor(x);
  }
};

TEST_F(GlitchCutTest, ThreeLayersUnderTheTextEveryFrame) {
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0)).empty());
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "anton", 130.0f, 1.05f, 5.2f, true, 640.0f, Alignment::Center);
  const double py = 180 - layout.height / 2;
  int glitched = 0;
  // Frame 0 is already shown to be empty, so the loop starts at 1. Every later frame must give
  // four glyph commands: three coloured layers, then the text.
  for (uint32_t f = 1; f < 80; ++f) {
    SCOPED_TRACE(f);
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(f)));
    ASSERT_EQ(g.size(), 4u);
    // c = floor(f/2), so the glitch decision changes every two frames; frames 2k and 2k+1 share
    // it.
    const double c = std::floor(0.5 * f);
    const double G = hash(c) > 0.7 ? 1 : 0;
    glitched += static_cast<int>(G);
    // On a frame without a glitch, the split is 8 and the jolt is 0. On a glitch frame, the split
    // is (1.5 + 1)·8 = 20, and all three layers move together vertically by up to ±30.
    const double split = (1.5 * G + 1) * 8, jolt = (hash(c + 3) - 0.5) * 60 * G;
    // Layer 0 moves left by the split. Layer 1 stays centred but drops 0.5·split. Layer 2 moves
    // right and rises 0.4·split.
    EXPECT_NEAR(g[0]->transform.e, -split, 1e-9);
    EXPECT_NEAR(g[0]->transform.f, py + jolt, 1e-9);
    EXPECT_NEAR(g[1]->transform.e, 0, 1e-9);
    EXPECT_NEAR(g[1]->transform.f, py + 0.5 * split + jolt, 1e-9);
    EXPECT_NEAR(g[2]->transform.e, split, 1e-9);
    EXPECT_NEAR(g[2]->transform.f, py - 0.4 * split + jolt, 1e-9);
    // The text layer is drawn last and never moves, whatever the glitch. All three layers copy its
    // alpha.
    EXPECT_EQ(g[3]->transform, render::Affine::translate(0, py));
    const float a = alpha_of(*g[3]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(alpha_of(*g[i]), a);
    EXPECT_EQ(testing::solid(g[0]->brush)->with_alpha(1), render::Color::rgba8(0xef, 0x44, 0x44));
    EXPECT_EQ(testing::solid(g[1]->brush)->with_alpha(1), render::Color::rgba8(0x22, 0xd3, 0xee));
    EXPECT_EQ(testing::solid(g[2]->brush)->with_alpha(1), render::Color::rgba8(0xa8, 0x55, 0xf7));
  }
  // Over 79 frames, at least one frame glitches and at least one does not. The 0.7 threshold both
  // fires and misses.
  EXPECT_GT(glitched, 0);
  EXPECT_LT(glitched, 79);
}

// With glitchRate 0, every frame keeps the base split of ±8. With splitAmount 0, all three layers
// lie exactly on each other.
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

// A section draws one glyph command, with no layers, at y 200 and size 46. Its fingerprint matches
// capital input even with uppercase off.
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

TEST_F(GlitchCutTest, ExitClassesAndDegenerateInput) {
  auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(49, 50)));
  ASSERT_EQ(g.size(), 4u);
  // On the last frame of a 50-frame line, the text alpha is the frame-49 spring divided by 7, so
  // the line is still drawn.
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
  // A colour string that cannot be parsed still draws all four layers. The red layer is then
  // black.
  EXPECT_EQ(testing::solid(g[0]->brush)->with_alpha(1), (render::Color{0, 0, 0, 1}));
}

}  // namespace
}  // namespace melvox::component

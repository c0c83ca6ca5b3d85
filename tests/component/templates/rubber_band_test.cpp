// Rubber Band.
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

// The fixture renders the "rubber-band" template. spring() evaluates the same spring the expected
// values are built from, at frame f and a rate of 30, with the config {0.8, 6, 120, false} and 24.
struct RubberBandTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("rubber-band");
  static double spring(double f) { return component::spring(f, 30, {0.8, 6, 120, false}, 24); }
  // Keeps the rendered scene in the member so later fingerprint(scene) calls see the last render.
  // Returns nullptr unless exactly one glyph command was drawn, and callers ASSERT on that.
  const render::GlyphsCmd* draw(const json& cfg, const LineArgs& a) {
    scene = render_line(*t, cfg, a);
    auto g = commands_of<render::GlyphsCmd>(scene);
    return g.size() == 1 ? g[0] : nullptr;
  }
  render::Scene scene;
};

// The spring rises to 0.169 at frame 1 and is still under 1 at frame 3. It passes 1 by frame 4,
// exceeds 1.3 at frame 5 and has swung back under, to 0.874, by frame 10.
TEST_F(RubberBandTest, SpringOvershootsAndSwingsBack) {
  EXPECT_NEAR(spring(1), 0.169, 0.001);
  EXPECT_GT(spring(5), 1.3);
  EXPECT_LT(spring(3), 1.0);
  EXPECT_GT(spring(4), 1.0);
  EXPECT_NEAR(spring(10), 0.874, 0.002);
}

TEST_F(RubberBandTest, EntersStretchedAndSnapsBack) {
  // Frame 0 draws nothing.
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
    // Scale x starts at 1 + stretch and y at 1 - stretch/2, and both ease towards 1 by s; any s
    // above 1 pins both to 1. With stretch 0.5 at frame 1 (s ≈ 0.169): a ≈ 1.5 - 0.169·0.5 ≈ 1.416
    // and d ≈ 0.75 + 0.169·0.25 ≈ 0.792. Stretch 0 stays at 1.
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
    // Opacity is s clamped to [0, 1], quantised to 8 bits, so overshoot never goes past full
    // alpha.
    EXPECT_FLOAT_EQ(alpha_of(*g), q8(std::clamp(s, 0.0, 1.0)));
  }
  // At frame 10 the default block is about 6 % wider and 3 % flatter again.
  const auto* g = draw(config_with(*t, {{"beatTug", 0}}), word(10));
  // 1.063 = 1 + (1 - 0.874)·0.5, so the default stretch is 0.5. The same default gives d = 0.75 +
  // 0.874·0.25 ≈ 0.969.
  EXPECT_NEAR(g->transform.a, 1.063, 0.002);
  EXPECT_NEAR(g->transform.d, 0.969, 0.002);
}

TEST_F(RubberBandTest, BeatTugStretchesAcrossAndSquashesDown) {
  const auto* g = draw(config_with(*t), word(40));
  ASSERT_TRUE(g);
  const double s = spring(40);
  const double ax = s > 1 ? 1 : 1.5 + s * (1 - 1.5), ay = s > 1 ? 1 : 0.75 + s * (1 - 0.75);
  // The expected value assumes a 15-frame beat. At frame 40, sin(2π·40/15) = sin(4π/3) ≈ -0.866,
  // so tug ≈ -0.069. Width shrinks about 6.9 % and height grows by 0.6 of that, about 4.2 %.
  const double tug = std::sin(2 * std::numbers::pi / 15 * 40) * 0.08;
  EXPECT_NEAR(g->transform.a, (1 + tug) * ax, 1e-12);
  EXPECT_NEAR(g->transform.d, ay * (1 - 0.6 * tug), 1e-12);
  // B = 1 below one frame per beat: no visible tug.
  for (float fpb : {1.0f, 0.5f, 0.0f}) {
    LineArgs a = word(40);
    // Zero is included: a beat of 1 frame or less must still give a finite, untugged width.
    a.frames_per_beat = fpb;
    g = draw(config_with(*t), a);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->transform.a, ax, 1e-12) << fpb;
  }
}

TEST_F(RubberBandTest, ExitSectionsAndSizes) {
  // Frame 49 of a 50-frame line still draws, faintly, while a one-frame line draws nothing at its
  // only frame.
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
  // Section lines are not scaled by the spring at frame 30: the transform is a pure translation.
  EXPECT_EQ(g->transform, render::Affine::translate(0, 200));
  EXPECT_FLOAT_EQ(g->font_size, static_cast<float>(0.74 * 46.0));
  EXPECT_EQ(testing::solid(g->brush)->with_alpha(1), render::Color::rgba8(0xd8, 0xb4, 0xfe));
  const std::string lower = fingerprint(scene);
  a.text = "HOOK";
  draw(config_with(*t, {{"uppercase", false}}), a);
  // "hook" and "HOOK" render identically with uppercase off, so section text is cased
  // independently of the option.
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

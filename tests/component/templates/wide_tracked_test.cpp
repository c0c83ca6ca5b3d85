// Tracked capitals: the spacing closing on the spring, opacity, sizes per shape and kind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "component/templates/classic_scene_support.hpp"
#include "component/anim.hpp"

namespace melvox::component::tpl2 {
namespace {

// The spring the tests expect the template to close its tracking and fade with, evaluated at a
// rate of 30.
const component::SpringConfig kClose{1.0, 22.0, 110.0, false};

class WideTrackedTest : public ::testing::Test {
 protected:
  std::unique_ptr<Template> t = by_id("wide-tracked");

  // Glyph x positions of the first command, which carry the letter spacing.
  static std::vector<float> xs(const render::Scene& scene) {
    std::vector<float> out;
    const auto g = all_of<render::GlyphsCmd>(scene);
    // A scene with no glyph command yields an empty vector instead of failing.
    if (!g.empty()) {
      for (const auto& gl : g[0]->glyphs) out.push_back(gl.x);
    }
    return out;
  }
};

TEST_F(WideTrackedTest, FirstFrameDrawsNothing) {
  const json cfg = config_with(*t);
  // Frame 0 is empty both for the default kind and for section lines.
  EXPECT_TRUE(render_line(*t, cfg, {.frame = 0}).empty());
  EXPECT_TRUE(render_line(*t, cfg, {.kind = model::LineKind::Section, .frame = 0}).empty());
}

TEST_F(WideTrackedTest, SpacingClosesWithTheSpring) {
  const json cfg = config_with(*t);
  const uint32_t W = 640, H = 360;
  for (uint32_t f : {1u, 6u, 20u, 70u}) {
    const render::Scene scene = render_line(*t, cfg, {.text = "Quiet", .frame = f, .frames = 200, .width = W,
                                                      .height = H});
    const double s = component::spring(f, 30.0, kClose);
    ASSERT_GT(s, 0.0);
    ASSERT_LE(s, 1.0);  // overdamped: never past rest
    // Tracking eases from 1.5 em towards 0.5 em as s rises, and spacing is that times the 56 px
    // size. At frame 1 (s ≈ 0.049): T ≈ 1.451, spacing ≈ 81.3 px.
    const double T = 1.5 + s * (0.5 - 1.5);
    const float spacing = static_cast<float>(T * 56.0);
    // The oracle lays the capitals out in montserrat at 56 px, line height 1.4, 480 px wide (640
    // less 160) and centred. Each expected x is the run offset plus the accumulated advances plus
    // the glyph's own x offset, cast to float as the template stores it.
    const TextLayout oracle =
        layout_text(fonts(), "Quiet", "montserrat", 56.0f, 1.4f, spacing, true, 480.0f, Alignment::Center, 300.0f);
    std::vector<float> want;
    double pen = oracle.lines[0].runs[0].offset;
    for (const auto& g : oracle.lines[0].runs[0].glyphs) {
      want.push_back(static_cast<float>(pen + g.x_offset));
      pen += g.advance;
    }
    EXPECT_EQ(xs(scene), want) << f;
    const auto g = all_of<render::GlyphsCmd>(scene);
    // Every command is a glyph command; nothing else, such as a backdrop, is drawn.
    ASSERT_EQ(g.size(), scene.commands().size());
    // The layout starts at x 80, that is (640 - 480)/2, and is centred vertically by its own
    // height. Alpha is s quantised to 8 bits.
    EXPECT_EQ(g[0]->transform.e, 80.0);
    EXPECT_EQ(g[0]->transform.f, H / 2.0 - oracle.height / 2.0);
    EXPECT_EQ(color_of(g[0]->brush), rgb8(0xf8, 0xfa, 0xfc, q8(s)));
  }
  // Frame 1 at 30 fps is faint and still widely spaced.
  EXPECT_NEAR(component::spring(1, 30.0, kClose), 0.049, 1e-3);
}

TEST_F(WideTrackedTest, OpeningTrackingWidensOverTime) {
  const json cfg = config_with(*t, {{"startTracking", 0.5}, {"endTracking", 1.2}});
  const auto early = xs(render_line(*t, cfg, {.text = "Open", .frame = 2}));
  const auto late = xs(render_line(*t, cfg, {.text = "Open", .frame = 40}));
  ASSERT_EQ(early.size(), 4u);
  ASSERT_EQ(late.size(), 4u);
  // With start 0.5 em and end 1.2 em, tracking grows as the spring rises, so the first-to-last
  // span at frame 40 is wider than at frame 2.
  EXPECT_GT(late[3] - late[0], early[3] - early[0]);
}

TEST_F(WideTrackedTest, SizeByShapeAndKind) {
  struct Case {
    uint32_t w, h;
    model::LineKind kind;
    double scale;
    float size;
    render::Color color;
  } cases[] = {
      {640, 360, model::LineKind::Verse, 1.0, 56.0f, rgb8(0xf8, 0xfa, 0xfc)},
      {640, 360, model::LineKind::Chorus, 1.6, static_cast<float>(1.0 * (1.6 * 56.0)), rgb8(0xf8, 0xfa, 0xfc)},
      {640, 360, model::LineKind::Section, 1.0, 32.0f, rgb8(0x94, 0xa3, 0xb8)},
      {400, 400, model::LineKind::Adlib, 0.5, static_cast<float>(0.78 * (0.5 * 56.0)), rgb8(0xf8, 0xfa, 0xfc)},
      {360, 640, model::LineKind::Verse, 1.0, static_cast<float>(0.62 * (1.0 * 56.0)), rgb8(0xf8, 0xfa, 0xfc)},
      {360, 640, model::LineKind::Section, 1.0, static_cast<float>(0.62 * (1.0 * 32.0)), rgb8(0x94, 0xa3, 0xb8)},
      {0, 360, model::LineKind::Verse, 1.0, 56.0f, rgb8(0xf8, 0xfa, 0xfc)},
  };
  for (const auto& c : cases) {
    const json cfg = config_with(*t, {{"fontScale", c.scale}});
    const render::Scene scene =
        render_line(*t, cfg, {.text = "Sizes", .kind = c.kind, .frame = 90, .frames = 300, .width = c.w,
                              .height = c.h});
    const auto g = all_of<render::GlyphsCmd>(scene);
    ASSERT_FALSE(g.empty()) << c.w << "x" << c.h;
    EXPECT_EQ(g[0]->font_size, c.size) << c.w << "x" << c.h;
    const double s = component::spring(90, 30.0, kClose);
    EXPECT_EQ(color_of(g[0]->brush), c.color.with_alpha(q8(s)));
    // The left edge is w/2 - max(w - 160, 1)/2. At 400 wide this is 200 - 120 = 80, at 360 it is
    // 180 - 100 = 80, and at width 0 it is max(-160, 1) = 1, giving -0.5.
    EXPECT_EQ(g[0]->transform.e, c.w / 2.0 - std::max(c.w - 160.0, 1.0) / 2.0);
  }
}

TEST_F(WideTrackedTest, AlwaysCapitals) {
  const json cfg = config_with(*t);
  // Lower-case input renders identically to upper-case.
  EXPECT_EQ(scene_text(render_line(*t, cfg, {.text = "quiet", .frame = 30})),
            scene_text(render_line(*t, cfg, {.text = "QUIET", .frame = 30})));
}

TEST_F(WideTrackedTest, ExitFromEightyEightPercentNeverReachesZero) {
  const json cfg = config_with(*t);
  // Returns -1 when nothing is drawn, so a missing draw cannot pass as zero alpha.
  auto alpha_at = [&](uint32_t f) {
    const auto g = glyph_draws(render_line(*t, cfg, {.frame = f, .frames = 100}));
    return g.empty() ? -1.0f : color_of(g[0]->brush).a;
  };
  // At frame 88 of 100 the exit has not started and alpha is the entry spring alone. At frame 99
  // it is scaled by 1 - 11/12 = 1/12: a 12-frame fade that is still above zero on the last frame.
  EXPECT_EQ(alpha_at(88), q8(component::spring(88, 30.0, kClose)));
  EXPECT_EQ(alpha_at(99), q8((1.0 - 11.0 / 12.0) * component::spring(99, 30.0, kClose)));
  EXPECT_GT(alpha_at(99), 0.0f);
  // The spacing follows the entry only: the same tracking while the line fades.
  EXPECT_EQ(xs(render_line(*t, cfg, {.frame = 99, .frames = 100})),
            xs(render_line(*t, cfg, {.frame = 99, .frames = 1000})));
}

TEST_F(WideTrackedTest, IgnoresTheBeat) {
  const json cfg = config_with(*t);
  // Beats of half a frame and of 30 frames give the same scene text.
  const std::string base = scene_text(render_line(*t, cfg, {.frame = 12, .frames_per_beat = 0.5f}));
  EXPECT_EQ(base, scene_text(render_line(*t, cfg, {.frame = 12, .frames_per_beat = 30.0f})));
}

TEST_F(WideTrackedTest, WeightSetsTheVariableFamiliesAxis) {
  // The glyph runs carry the weight's variation coordinates; a static family has one weight.
  auto coords = [&](const char* font, const char* weight) {
    const render::Scene scene = render_line(*t, config_with(*t, {{"font", font}, {"weight", weight}}), {.frame = 12});
    return all_of<render::GlyphsCmd>(scene).at(0)->normalized_coords;
  };
  const auto light = coords("montserrat", "300"), bold = coords("montserrat", "700");
  // Montserrat carries one variation coordinate, and weight 300 maps below 700. Weight 400 differs
  // from 300.
  ASSERT_EQ(light.size(), 1u);
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_LT(light[0], bold[0]);
  EXPECT_NE(coords("montserrat", "400"), light);
  // Anton carries no coordinates, and its weight setting does not change the scene.
  EXPECT_TRUE(coords("anton", "700").empty());
  EXPECT_EQ(scene_text(render_line(*t, config_with(*t, {{"font", "anton"}, {"weight", "300"}}), {.frame = 12})),
            scene_text(render_line(*t, config_with(*t, {{"font", "anton"}, {"weight", "700"}}), {.frame = 12})));
}

TEST_F(WideTrackedTest, RasterisedLine) {
  const json cfg = config_with(*t);
  const render::Scene scene =
      render_line(*t, cfg, {.text = "Calm", .frame = 120, .frames = 300, .width = 480, .height = 270});
  // At frame 120 the line has settled; the middle row, 135, of the 480×270 frame crosses the
  // letters.
  const Pixels px = rasterise_scene(scene, 480, 270, "wide_tracked");
  // Four letters across the middle row, the outer ones well apart.
  int lit = 0, first = -1, last = -1;
  for (uint32_t x = 0; x < 480; ++x) {
    // Counts pixels whose first channel is above 200 and records the first and last lit columns.
    if (px.at(x, 135)[0] > 200) {
      ++lit;
      if (first < 0) first = static_cast<int>(x);
      last = static_cast<int>(x);
    }
  }
  EXPECT_GT(lit, 8);
  EXPECT_GT(last - first, 150);
  // A pixel near the top of the middle column is opaque black, away from the text.
  EXPECT_EQ(px.at(240, 10), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(WideTrackedTest, SameContextSameScene) {
  const json cfg = config_with(*t);
  const Line line{.text = "Hold still", .frame = 33};
  // Rendering the same line twice with the same config gives identical scene text.
  EXPECT_EQ(scene_text(render_line(*t, cfg, line)), scene_text(render_line(*t, cfg, line)));
}

}  // namespace
}  // namespace melvox::component::tpl2

// Dropping letters: stagger, hidden glyphs before their start, fall and squash, shadows, the
// exit and section labels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "component/templates/classic_scene_support.hpp"
#include "component/anim.hpp"

namespace melvox::component::tpl2 {
namespace {

// The test's copy of the drop spring, passed to component::spring below to recompute each glyph's
// expected progress.
const component::SpringConfig kDrop{0.7, 10.0, 180.0, false};

class BounceDropTest : public ::testing::Test {
 protected:
  // Each test gets its own template instance from by_id.
  std::unique_ptr<Template> t = by_id("bounce-drop");

  // Lays text out with the template's font settings: size 130 times scale, centred across width w.
  // The tests compare the resulting glyph ids and positions with the draws.
  static std::vector<PositionedGlyph> glyphs_of(const std::string& text, uint32_t w, double scale = 1.0) {
    const float size = static_cast<float>(1.0 * (scale * 130.0));
    return collect_glyph_runs(
        layout_text(fonts(), text, "archivo", size, 1.05f, 0.0f, true, static_cast<float>(w), Alignment::Center));
  }
};

TEST_F(BounceDropTest, FirstFrameDrawsNoGlyph) {
  // Glyph 0 is at spring 0; every later glyph is still ahead of its start and stays hidden,
  // whatever the spring would give at negative time.
  for (double stagger : {1.0, 3.0, 12.0}) {
    // config_with overrides only the keys it is given and leaves the rest at their defaults.
    const json cfg = config_with(*t, {{"stagger", stagger}});
    EXPECT_TRUE(render_line(*t, cfg, {.text = "BOUNCING", .frame = 0}).empty()) << stagger;
  }
  // Where the spring at negative time is far from 0, the glyph is still not drawn.
  ASSERT_GT(std::fabs(component::spring(-3.0, 30.0, kDrop, 18.0)), 1.0);
  const auto g = glyph_draws(render_line(*t, config_with(*t), {.text = "BOUNCING", .frame = 1}));
  // At frame 1 only glyph 0 has started. Each glyph draws its shadow and then itself, so one
  // visible glyph gives two draws.
  ASSERT_EQ(g.size(), 2u);  // glyph 0's shadow and glyph 0
}

TEST_F(BounceDropTest, StaggerStartsOneGlyphEveryFewFrames) {
  const std::string text = "BOUNCING";
  const auto laid = glyphs_of(text, 640);
  ASSERT_EQ(laid.size(), 8u);
  struct Case {
    double stagger;
    uint32_t frame;
    size_t visible;
  } cases[] = {{3, 12, 4}, {3, 13, 5}, {1, 5, 5}, {12, 25, 3}, {12, 24, 2}, {3, 60, 8}};
  for (const auto& c : cases) {
    const json cfg = config_with(*t, {{"stagger", c.stagger}});
    const auto g = glyph_draws(render_line(*t, cfg, {.text = text, .frame = c.frame}));
    EXPECT_EQ(g.size(), 2 * c.visible) << c.stagger << " @" << c.frame;
    // Draws come in glyph order, shadow first, and both draws carry the laid-out glyph's id.
    for (size_t i = 0; i < g.size() / 2; ++i) {
      EXPECT_EQ(g[2 * i]->glyphs.at(0).id, laid[i].glyph_id);
      EXPECT_EQ(g[2 * i + 1]->glyphs.at(0).id, laid[i].glyph_id);
    }
  }
  // A missing stagger drops every letter together.
  json together = config_with(*t);
  // The key is removed rather than set, so every glyph starts at frame 0 and all eight show at
  // frame 2, giving 16 draws.
  together.erase("stagger");
  EXPECT_EQ(glyph_draws(render_line(*t, together, {.text = text, .frame = 2})).size(), 16u);
}

TEST_F(BounceDropTest, FallSquashAndShadowPerGlyph) {
  const std::string text = "DROP";
  const uint32_t W = 640, H = 360;
  const auto laid = glyphs_of(text, W);
  const TextLayout layout =
      layout_text(fonts(), text, "archivo", 130.0f, 1.05f, 0.0f, true, static_cast<float>(W), Alignment::Center);
  // The text block is vertically centred: its top sits at half the height minus half the layout
  // height.
  const double y0 = H / 2.0 - layout.height / 2.0;
  for (double squash : {0.0, 0.35, 0.8}) {
    const json cfg = config_with(*t, {{"squash", squash}, {"dropHeight", 600}});
    const uint32_t f = 7;
    const auto g = glyph_draws(render_line(*t, cfg, {.text = text, .frame = f}));
    ASSERT_EQ(g.size(), 6u);  // glyphs 0, 1 and 2 (t = 7, 4, 1)
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << "squash " << squash << " glyph " << i);
      // Glyph i's local time is frame minus 3 times i, because the default stagger is 3 frames.
      const double s = component::spring(f - 3.0 * i, 30.0, kDrop, 18.0);
      const double c = std::clamp(s, 0.0, 1.0);
      // Progress c clamps the spring's overshoot to [0, 1]. The squash q is 0 at the start and at
      // rest and peaks at c = 0.5, so a landed glyph is unsquashed.
      const double q = std::sin(std::numbers::pi * c) * squash;
      const double sx = 1 + 0.6 * q, sy = 1 - q;
      // Each glyph starts dropHeight (600 here) above its place and falls as c rises.
      const double dy = -600.0 * (1 - c);
      const render::Affine& shadow = g[2 * i]->transform;
      const render::Affine& glyph = g[2 * i + 1]->transform;
      EXPECT_DOUBLE_EQ(glyph.a, sx);
      EXPECT_DOUBLE_EQ(glyph.d, sy);
      EXPECT_EQ(glyph.b, 0.0);
      EXPECT_EQ(glyph.c, 0.0);
      // The origin of the glyph's outline: squashed about the middle of its advance.
      const double X = laid[i].x, Y = y0 + laid[i].y, cx = X + laid[i].advance / 2;
      EXPECT_NEAR(glyph.e, cx + sx * (X - cx), 1e-9);
      EXPECT_NEAR(glyph.f, Y + dy, 1e-9);
      // The shadow sits 6 px below the glyph, scaled by the vertical squash.
      EXPECT_NEAR(shadow.f - glyph.f, 6.0 * sy, 1e-9);
      EXPECT_EQ(shadow.e, glyph.e);
      EXPECT_EQ(shadow.d, glyph.d);
      // Shadow and glyph both fade in with c, quantised through q8.
      const float a = q8(c);
      EXPECT_EQ(color_of(g[2 * i]->brush), rgb8(0x7c, 0x2d, 0x12, a));
      EXPECT_EQ(color_of(g[2 * i + 1]->brush), rgb8(0xfe, 0xf3, 0xc7, a));
      EXPECT_EQ(g[2 * i + 1]->font_size, 130.0f);
    }
  }
  // Half-way down at the strongest squash: 1.48 times as wide and 0.2 times as tall.
  EXPECT_NEAR(1 + 0.6 * std::sin(std::numbers::pi * 0.5) * 0.8, 1.48, 1e-12);
}

// In a 40-frame line the exit starts at frame 34 (85%), so frame 34 has no fade yet. The exit
// spans the 6 frames to the end, so at frame 39 alpha is scaled by 1 - 5/6.
TEST_F(BounceDropTest, ExitFromEightyFivePercent) {
  const json cfg = config_with(*t);
  auto last_alpha = [&](uint32_t f, uint32_t L) {
    const auto g = glyph_draws(render_line(*t, cfg, {.text = "A", .frame = f, .frames = L}));
    return g.empty() ? -1.0f : color_of(g.back()->brush).a;
  };
  const double s34 = std::clamp(component::spring(34, 30.0, kDrop, 18.0), 0.0, 1.0);
  EXPECT_EQ(last_alpha(34, 40), q8(s34));
  const double s39 = std::clamp(component::spring(39, 30.0, kDrop, 18.0), 0.0, 1.0);
  EXPECT_EQ(last_alpha(39, 40), q8((1.0 - 5.0 / 6.0) * s39));
  // A one-frame line: g = 0 and e = 0, but glyph 0 is at spring 0 on its only frame.
  EXPECT_EQ(last_alpha(0, 1), -1.0f);
}

TEST_F(BounceDropTest, SectionLabelSpringsInWithoutFalling) {
  struct Case {
    uint32_t w, h;
    double k;
  } cases[] = {{640, 360, 1.0}, {400, 400, 0.85}, {360, 640, 0.72}, {0, 0, 1.0}};
  for (const auto& c : cases) {
    for (uint32_t f : {0u, 4u, 30u}) {
      const json cfg = config_with(*t, {{"uppercase", false}, {"fontScale", 0.5}});
      const render::Scene scene = render_line(
          *t, cfg, {.text = "Bridge", .kind = model::LineKind::Section, .frame = f, .width = c.w, .height = c.h});
      const auto g = all_of<render::GlyphsCmd>(scene);
      ASSERT_EQ(g.size(), 1u);
      // For example, portrait with fontScale 0.5 gives 0.72 * 0.5 * 46 = 16.56.
      EXPECT_EQ(g[0]->font_size, static_cast<float>(c.k * (0.5 * 46.0)));
      EXPECT_EQ(g[0]->transform.a, 1.0);
      EXPECT_EQ(g[0]->transform.d, 1.0);
      EXPECT_EQ(g[0]->transform.e, 0.0);
      EXPECT_EQ(g[0]->transform.f, 200.0);
      const double s = component::spring(f, 30.0, {1.0, 18.0, 140.0, false});
      EXPECT_EQ(color_of(g[0]->brush), rgb8(0xfc, 0xd3, 0x4d, q8(s)));
    }
  }
}

// The scene must not change with frames_per_beat.
TEST_F(BounceDropTest, IgnoresTheBeat) {
  const json cfg = config_with(*t);
  EXPECT_EQ(scene_text(render_line(*t, cfg, {.text = "Beat", .frame = 9, .frames_per_beat = 0.5f})),
            scene_text(render_line(*t, cfg, {.text = "Beat", .frame = 9, .frames_per_beat = 24.0f})));
}

// At frame 80 of 200 all three letters have landed at full alpha, so the exact text and shadow
// colours appear in the raster. The top-centre pixel shows only the black background.
TEST_F(BounceDropTest, RasterisedLandedLettersOverShadow) {
  const json cfg = config_with(*t, {{"fontScale", 0.5}});
  const render::Scene scene = render_line(*t, cfg, {.text = "HOP", .frame = 80, .frames = 200, .width = 320,
                                                    .height = 180});
  const Pixels px = rasterise_scene(scene, 320, 180, "bounce_drop");
  int text = 0, shadow = 0;
  for (uint32_t y = 0; y < 180; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      const auto p = px.at(x, y);
      text += p == std::array<int, 4>{0xfe, 0xf3, 0xc7, 255} ? 1 : 0;
      shadow += p == std::array<int, 4>{0x7c, 0x2d, 0x12, 255} ? 1 : 0;
    }
  }
  EXPECT_GT(text, 300);
  EXPECT_GT(shadow, 30);
  EXPECT_EQ(px.at(160, 5), (std::array<int, 4>{0, 0, 0, 255}));
}

// The same template, config and line must always give the same scene.
TEST_F(BounceDropTest, SameContextSameScene) {
  const json cfg = config_with(*t);
  const Line line{.text = "Over and over", .frame = 14};
  EXPECT_EQ(scene_text(render_line(*t, cfg, line)), scene_text(render_line(*t, cfg, line)));
}

}  // namespace
}  // namespace melvox::component::tpl2

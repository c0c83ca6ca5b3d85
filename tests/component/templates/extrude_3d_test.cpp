// The extruded sign: spring scale and opacity, side layers under the face, the beat rock, the
// exit and section labels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "component/templates/classic_scene_support.hpp"
#include "component/anim.hpp"

namespace melvox::component::tpl2 {
namespace {

// Spring settings the expected scale and opacity are computed with; every expectation below
// recomputes component::spring with them at 30 fps.
const component::SpringConfig kPop{1.0, 14.0, 150.0, false};

class Extrude3dTest : public ::testing::Test {
 protected:
  std::unique_ptr<Template> t = by_id("extrude-3d");

  // Recomputes the face layout: size = k × scale × 140 (140 at k = scale = 1) and a wrap width of
  // w − 160, clamped to at least 1 (480 for a 640-wide frame).
  TextLayout face_layout(const std::string& text, uint32_t w, double k = 1.0, double scale = 1.0) {
    const float size = static_cast<float>(k * (scale * 140.0));
    return layout_text(fonts(), text, "anton", size, 1.05f, 0.02f * size, true,
                       static_cast<float>(std::max(w - 160.0, 1.0)), Alignment::Center);
  }
};

// Frame 0 draws nothing, and neither does a one-frame line nor a section label at frame 0.
TEST_F(Extrude3dTest, FirstFrameAndOneFrameLineDrawNothing) {
  const json cfg = config_with(*t);
  EXPECT_TRUE(render_line(*t, cfg, {.frame = 0}).empty());
  EXPECT_TRUE(render_line(*t, cfg, {.frame = 0, .frames = 1}).empty());
  EXPECT_TRUE(render_line(*t, cfg, {.kind = model::LineKind::Section, .frame = 0}).empty());
}

TEST_F(Extrude3dTest, FaceAffineScalesAndRocksAboutTheCentre) {
  const json cfg = config_with(*t);
  const uint32_t W = 640, H = 360;
  // Frames on the rising spring, near the overshoot and past it, at 15 frames per beat.
  for (uint32_t f : {1u, 5u, 9u, 20u}) {
    const render::Scene scene = render_line(*t, cfg, {.text = "Block party", .frame = f, .frames = 90,
                                                      .frames_per_beat = 15.0f, .width = W, .height = H});
    const auto glyphs = all_of<render::GlyphsCmd>(scene);
    // Every command must be a glyph draw, so the count below covers the whole scene.
    ASSERT_EQ(glyphs.size(), scene.commands().size());
    const TextLayout layout = face_layout("Block party", W);
    const size_t runs = run_count(layout);
    ASSERT_EQ(glyphs.size(), 19 * runs) << f;  // 18 side layers and the face

    const double s = component::spring(f, 30.0, kPop);
    // The rock angle is sin(2πf/15) × 4°, converted to radians; e.g. f = 5 gives sin(2π/3) ≈
    // 0.866, about 3.46°.
    const double theta = std::sin(2.0 * std::numbers::pi / 15.0 * f) * 4.0 * std::numbers::pi / 180.0;
    const render::Affine& face = glyphs.back()->transform;
    EXPECT_NEAR(face.a, s * std::cos(theta), 1e-12);
    EXPECT_NEAR(face.b, s * std::sin(theta), 1e-12);
    EXPECT_NEAR(face.c, -s * std::sin(theta), 1e-12);
    EXPECT_NEAR(face.d, s * std::cos(theta), 1e-12);
    // The layout's centre lands on the frame's centre.
    const render::Point centre = face.apply({(W - 160.0) / 2.0, layout.height / 2.0});
    EXPECT_NEAR(centre.x, W / 2.0, 1e-9);
    EXPECT_NEAR(centre.y, H / 2.0, 1e-9);

    // Deepest layer first: 0.7 x 18 pixels down and right in the layout's own coordinates.
    const render::Affine& deepest = glyphs.front()->transform;
    // Going through face.apply drops the translation, so the expected offset is scaled and rotated
    // with the face.
    const render::Point shifted = face.apply({12.6, 12.6});
    const render::Point origin = face.apply({0, 0});
    EXPECT_NEAR(deepest.e - face.e, shifted.x - origin.x, 1e-9);
    EXPECT_NEAR(deepest.f - face.f, shifted.y - origin.y, 1e-9);

    // Opacity follows the spring but is clamped at 1 and quantised to 8 bits; side layers and face
    // share it.
    const float alpha = q8(std::fmin(s, 1.0));
    EXPECT_EQ(color_of(glyphs.front()->brush), rgb8(0x92, 0x40, 0x0e, alpha));
    EXPECT_EQ(color_of(glyphs.back()->brush), rgb8(0xfd, 0xe0, 0x47, alpha));
  }
}

TEST_F(Extrude3dTest, ScaleOvershootsWhileOpacityStopsAtOne) {
  // Tilt 0 removes the rock, so transform.a is the spring scale itself.
  const json cfg = config_with(*t, {{"tilt", 0}});
  auto face_scale = [&](uint32_t f, uint32_t fps) {
    const auto g = glyph_draws(render_line(*t, cfg, {.frame = f, .fps = fps}));
    return std::make_pair(g.back()->transform.a, color_of(g.back()->brush).a);
  };
  // Scale starts near 0.07, crosses 1 between frames 6 and 7 and peaks near 1.111 at frame 9,
  // while opacity is already capped at 1.
  EXPECT_NEAR(face_scale(1, 30).first, 0.0708, 5e-4);
  EXPECT_LT(face_scale(6, 30).first, 1.0);
  EXPECT_GT(face_scale(7, 30).first, 1.0);
  const auto [peak, peak_alpha] = face_scale(9, 30);
  EXPECT_NEAR(peak, 1.111, 2e-3);
  EXPECT_EQ(peak_alpha, 1.0f);
  // Real time: frame 18 at 60 fps is frame 9 at 30.
  EXPECT_DOUBLE_EQ(face_scale(18, 60).first, peak);
}

TEST_F(Extrude3dTest, DepthExtremesAndRounding) {
  struct Case {
    json depth;
    size_t layers;
  } cases[] = {{0, 0}, {18, 18}, {60, 60}, {2.5, 3}, {2.49, 2}, {-4, 0}, {"deep", 0}};
  const TextLayout layout = face_layout("Hi", 640);
  const size_t runs = run_count(layout);
  for (const auto& c : cases) {
    const json cfg = config_with(*t, {{"depth", c.depth}});
    const auto g = glyph_draws(render_line(*t, cfg, {.text = "Hi", .frame = 12}));
    EXPECT_EQ(g.size(), (c.layers + 1) * runs) << c.depth;
  }
  // At rest without rock the deepest of 60 layers sits 42 pixels down and right.
  const json cfg = config_with(*t, {{"depth", 60}, {"tilt", 0}});
  // Frame 80 of 200 keeps the sign well before its exit; 0.7 × 60 = 42 pixels of offset, scaled by
  // the spring.
  const auto g = glyph_draws(render_line(*t, cfg, {.text = "Hi", .frame = 80, .frames = 200}));
  const double s = component::spring(80, 30.0, kPop);
  EXPECT_NEAR(g.front()->transform.e - g.back()->transform.e, 42.0 * s, 1e-9);
  EXPECT_NEAR(g.front()->transform.f - g.back()->transform.f, 42.0 * s, 1e-9);
}

TEST_F(Extrude3dTest, NoRockWithoutTiltOrBelowOneFramePerBeat) {
  // At one frame per beat or fewer there is no rock, even with tilt at its 14 maximum.
  for (float fpb : {1.0f, 0.5f, 0.0f}) {
    const auto g = glyph_draws(
        render_line(*t, config_with(*t, {{"tilt", 14}}), {.frame = 7, .frames_per_beat = fpb}));
    ASSERT_FALSE(g.empty());
    EXPECT_NEAR(g.back()->transform.b, 0.0, 1e-12) << fpb;
  }
  const auto g = glyph_draws(render_line(*t, config_with(*t, {{"tilt", 0}}), {.frame = 4}));
  EXPECT_EQ(g.back()->transform.b, 0.0);
  const auto rocked = glyph_draws(render_line(*t, config_with(*t, {{"tilt", 14}}), {.frame = 4}));
  // Frame 4 of a beat lies on the rising half of the sine, so the rotation term is positive.
  EXPECT_GT(rocked.back()->transform.b, 0.0);  // clockwise on screen on the beat's rising half
}

TEST_F(Extrude3dTest, ExitFadesFromEightySixPercent) {
  const json cfg = config_with(*t);
  // Returns -1 when nothing is drawn, so an empty scene fails the comparisons.
  auto alpha_at = [&](uint32_t f) {
    const auto g = glyph_draws(render_line(*t, cfg, {.frame = f, .frames = 50}));
    return g.empty() ? -1.0f : color_of(g.back()->brush).a;
  };
  // 43 of 50 frames is 86%: the last frame before the fade, so opacity is still the clamped spring
  // alone.
  const double s43 = component::spring(43, 30.0, kPop);
  EXPECT_EQ(alpha_at(43), q8(std::fmin(s43, 1.0)));
  const double s49 = component::spring(49, 30.0, kPop);
  // Fade factor is 1 − (f − 43)/7 over the 7 tail frames; at 49 it is 1/7, multiplied by the
  // unclamped spring.
  EXPECT_EQ(alpha_at(49), q8((1.0 - 6.0 / 7.0) * s49));
  EXPECT_GT(alpha_at(49), 0.0f);  // never fully out before the line leaves
}

TEST_F(Extrude3dTest, SectionLabelAtTwoHundred) {
  struct Case {
    uint32_t w, h;
    double k;
  } cases[] = {{640, 360, 1.0}, {400, 400, 0.84}, {360, 640, 0.7}, {0, 360, 1.0}};
  for (const auto& c : cases) {
    // Maximum font scale with uppercase off, to show the label ignores both size-capping and case
    // settings as the checks below spell out.
    const json cfg = config_with(*t, {{"fontScale", 1.6}, {"uppercase", false}});
    const render::Scene scene =
        render_line(*t, cfg, {.text = "Verse two", .kind = model::LineKind::Section, .frame = 30, .width = c.w,
                              .height = c.h});
    const auto g = all_of<render::GlyphsCmd>(scene);
    ASSERT_FALSE(g.empty());
    ASSERT_EQ(g.size(), scene.commands().size());
    // Label size is k × fontScale × 46 (73.6 at 640×360 with fontScale 1.6), laid out across the
    // full canvas width with 0.4 × size spacing.
    const float size = static_cast<float>(c.k * (1.6 * 46.0));
    const TextLayout oracle = layout_text(fonts(), "Verse two", "anton", size, 1.1f, 0.4f * size, true,
                                          static_cast<float>(c.w), Alignment::Center);
    EXPECT_EQ(g.size(), run_count(oracle));  // one block, no extrusion
    EXPECT_EQ(g[0]->font_size, size);
    EXPECT_EQ(g[0]->glyphs[0].id, oracle.lines[0].runs[0].glyphs[0].id);  // capitals regardless
    // The label sits unscaled and unrotated at a fixed y of 200, whatever the canvas height.
    const render::Affine want = render::Affine::translate(0, 200);
    EXPECT_EQ(g[0]->transform.a, want.a);
    EXPECT_EQ(g[0]->transform.b, 0.0);
    EXPECT_EQ(g[0]->transform.e, 0.0);
    EXPECT_EQ(g[0]->transform.f, 200.0);
    // The label's opacity follows the spring at frame 30, quantised without clamping.
    EXPECT_EQ(color_of(g[0]->brush), rgb8(0xfc, 0xd3, 0x4d, q8(component::spring(30, 30.0, kPop))));
  }
}

TEST_F(Extrude3dTest, FontScaleExtremesAndFallbacks) {
  for (double scale : {0.5, 1.6}) {
    const auto g = glyph_draws(render_line(*t, config_with(*t, {{"fontScale", scale}}), {.frame = 9}));
    ASSERT_FALSE(g.empty());
    // Face size is 140 × fontScale at both slider ends: 70 and 224.
    EXPECT_EQ(g.back()->font_size, static_cast<float>(140.0 * scale));
  }
  // An unknown font falls back to anton, and an unparsable colour draws as opaque black.
  const json odd = config_with(*t, {{"font", "nope"}, {"faceColor", "#zzzzzz"}});
  const auto g = glyph_draws(render_line(*t, odd, {.frame = 9}));
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.back()->font->key(), "anton");
  EXPECT_EQ(color_of(g.back()->brush), rgb8(0, 0, 0, 1.0f));
  // A degenerate frame still renders.
  EXPECT_FALSE(render_line(*t, config_with(*t), {.frame = 9, .width = 0, .height = 0}).empty());
}

TEST_F(Extrude3dTest, RasterisedSignShowsSideBelowRightOfFace) {
  // Tilt 0 and depth 30 at frame 60 of 120 give a settled, unrocked sign; the PNG name is used
  // only when the output directory is set.
  const json cfg = config_with(*t, {{"tilt", 0}, {"depth", 30}});
  const render::Scene scene =
      render_line(*t, cfg, {.text = "IO", .frame = 60, .frames = 120, .width = 320, .height = 180});
  const Pixels px = rasterise_scene(scene, 320, 180, "extrude_3d");
  int face = 0, side = 0;
  for (uint32_t y = 0; y < 180; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      const auto p = px.at(x, y);
      // Exact RGBA matches only, so anti-aliased edge pixels count toward neither total.
      face += p == std::array<int, 4>{0xfd, 0xe0, 0x47, 255} ? 1 : 0;
      side += p == std::array<int, 4>{0x92, 0x40, 0x0e, 255} ? 1 : 0;
    }
  }
  EXPECT_GT(face, 200);
  EXPECT_GT(side, 200);
  // The corner stays the black background, so the sign does not fill the frame.
  EXPECT_EQ(px.at(2, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

// Two renders of one context must record identical scenes, command for command.
TEST_F(Extrude3dTest, SameContextSameScene) {
  const json cfg = config_with(*t);
  const Line line{.text = "Twice the same", .frame = 23, .frames_per_beat = 11.5f};
  EXPECT_EQ(scene_text(render_line(*t, cfg, line)), scene_text(render_line(*t, cfg, line)));
}

}  // namespace
}  // namespace melvox::component::tpl2

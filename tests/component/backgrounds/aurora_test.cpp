// Aurora: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// Frame 0 on a 640 by 360 canvas holds, in order: the backdrop, the sky gradient, 90 stars, a
// layer push, four curtains, one more command and the radial vignette. So stars sit at indices 2
// to 91, the layer at 92 and the curtains at 93 to 96.
TEST(AuroraBackground, SkyStarsCurtains) {
  Subject s("aurora");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 2u + 90 + 1 + 4 + 1 + 1);
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(2, 8, 0x12));
  const auto& sky = brush_of<render::LinearGradient>(fill(sc, 1));
  EXPECT_EQ(sky.end, (Point{0, 360}));
  EXPECT_EQ(sky.stops[1].color, rgb(0x0a, 0x04, 0x18));

  for (int i = 0; i < 90; ++i) {
    const auto& f = fill(sc, 2 + i);
    const auto& c = std::get<render::Circle>(f.shape);
    // Stars stay in the top 60 percent of the height, here y at most 216.
    EXPECT_LE(c.center.y, 0.6 * 360);
    EXPECT_GE(c.radius, 0.4);
    // Recomputes each star's frame-0 alpha from the fractional part of a scaled sine of its seed
    // plus a 0.2 * sin(i) term, and expects the quantised value to match exactly.
    const double s53 = 53.21 * i;
    auto h = [](double v) {
      double x = std::fabs(std::sin(v) * 43758.5453);
      return x - std::floor(x);
    };
    const double a = 0.3 + 0.6 * h(s53 + 4 * 9.71) + 0.2 * std::sin(i);
    EXPECT_EQ(std::get<Color>(f.brush).a, q8(a)) << i;
  }

  const auto& layer = cmd<render::PushLayerCmd>(sc, 92);
  EXPECT_EQ(layer.blend.mix, render::Mix::Screen);
  const Color colours[] = {rgb(0x22, 0xc5, 0x5e), rgb(0xa8, 0x55, 0xf7), rgb(0x06, 0xb6, 0xd4), rgb(0x22, 0xc5, 0x5e)};
  for (int k = 0; k < 4; ++k) {
    const auto& f = fill(sc, 93 + k);
    const auto& g = brush_of<render::LinearGradient>(f);
    // Curtain geometry scales x by width / 1000 and y by height / 600, here 0.64 and 0.6. Curtain
    // 0's gradient therefore starts at y 60 and curtain 3's at y 150.
    EXPECT_DOUBLE_EQ(g.start.y, (100 + 50 * k) * 0.6);
    EXPECT_EQ(g.end, (Point{0, 360}));
    EXPECT_EQ(offsets(g.stops), (std::vector<float>{0, 0.4f, 1}));
    EXPECT_EQ(alphas(g.stops), (std::vector<float>{0, q(98), 0}));
    EXPECT_EQ(g.stops[1].color.g, colours[k].g);

    const auto& path = std::get<render::BezPath>(f.shape);
    using V = render::PathVerb;
    // One move and five quads trace the wavy top edge through points 0 to 10. Two lines then drop
    // to the bottom-right and bottom-left corners before the path closes.
    EXPECT_EQ(path.verbs, (std::vector<V>{V::Move, V::Quad, V::Quad, V::Quad, V::Quad, V::Quad, V::Line, V::Line,
                                          V::Close}));
    // Frame 0: phase k; the edge starts at the left border and ends at 90 percent of the width.
    const double h = 200 + 50 * k, amp = 30 + 12 * k;
    // For k = 0 the sine term is 0, which gives y = (200 - 100) * 0.6 = 60.
    EXPECT_EQ(path.points[0], (Point{0, (h + amp * std::sin(double(k)) - 100) * 0.6}));
    EXPECT_EQ(path.points[1], path.points[0]);  // the first control point is the start
    EXPECT_DOUBLE_EQ(path.points[10].x, 900 * 0.64);
    EXPECT_DOUBLE_EQ(path.points[11].x, 640);
    EXPECT_EQ(path.points[11].y, 360);
    EXPECT_EQ(path.points[12], (Point{0, 360}));
  }
  const auto& vignette = brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back()));
  EXPECT_EQ(vignette.stops.back().color, rgb(0x0a, 0x04, 0x18, q(179)));
}

TEST(AuroraBackground, IntensityAndSway) {
  Subject s("aurora");
  auto curtain_alpha = [&](const json& cfg) {
    return brush_of<render::LinearGradient>(fill(s.draw(cfg), 93)).stops[1].color.a;
  };
  // Curtain alpha follows intensity: 0.2 gives q(28), 0 hides the curtains and 3.0 saturates at
  // full opacity.
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 0.2}})), q(28));
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 0}})), 0.0f);
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 3.0}})), 1.0f);

  // Speed 0 freezes the curtains, never the twinkle.
  const json frozen = s.with({{"speed", 0}});
  // Speed 0 is compared at frames 0 and 20. Curtain paths must match while more than half of the
  // 90 star alphas change.
  const render::Scene a = s.draw(frozen, {0}), b = s.draw(frozen, {20});
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(std::get<render::BezPath>(fill(a, 93 + k).shape), std::get<render::BezPath>(fill(b, 93 + k).shape));
  int twinkled = 0;
  for (int i = 0; i < 90; ++i) twinkled += std::get<Color>(fill(a, 2 + i).brush).a != std::get<Color>(fill(b, 2 + i).brush).a;
  EXPECT_GT(twinkled, 45);
  // At default speed, frame 20 moves the curtains, yet every star matches the frozen frame 20, so
  // twinkling does not depend on speed.
  const render::Scene moving = s.at({20});
  EXPECT_NE(std::get<render::BezPath>(fill(moving, 93).shape), std::get<render::BezPath>(fill(b, 93).shape));
  for (int i = 0; i < 90; ++i) EXPECT_EQ(std::get<Color>(fill(moving, 2 + i).brush), std::get<Color>(fill(b, 2 + i).brush));
}

TEST(AuroraBackground, RasterisedSkyEnds) {
  Subject s("aurora");
  // Stars in the sky colour vanish; the curtains start below the top edge.
  const json cfg = s.with({{"starColor", "#020812"}});
  // Rasterised at 64 by 36, the top centre pixel must equal the upper sky colour with zero
  // tolerance.
  const Pixels px = rasterise(s.draw(cfg, {0}), 64, 36);
  EXPECT_TRUE(near_rgb(px.at(32, 0), 0x02, 0x08, 0x12, 0));
  // The curtains glow brightest a little below their edges and fade towards the ground.
  EXPECT_GT(px.luma(32, 20), px.luma(32, 10));
  EXPECT_GT(px.luma(32, 20), 2 * px.luma(32, 34));
  // Without them the ground is the lower sky colour.
  const Pixels sky = rasterise(s.draw(s.with({{"starColor", "#020812"}, {"intensity", 0}}), {0}), 64, 36);
  // With intensity 0 the bottom row matches the lower sky stop within one level.
  EXPECT_TRUE(near_rgb(sky.at(32, 35), 0x0a, 0x04, 0x18, 1));
}

}  // namespace
}  // namespace melvox::component

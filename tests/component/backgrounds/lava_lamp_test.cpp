// Lava Lamp: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

TEST(LavaLampBackground, SevenBlobsOnTheirPaths) {
  Subject s("lava-lamp");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 1u + 1 + 7 + 1 + 1);
  EXPECT_EQ(cmd<render::PushLayerCmd>(sc, 1).blend.mix, render::Mix::Screen);
  const Color colours[] = {rgb(0xf4, 0x3f, 0x5e), rgb(0xa8, 0x55, 0xf7), rgb(0xf5, 0x9e, 0x0b)};
  for (int i = 0; i < 7; ++i) {
    const auto& g = brush_of<render::RadialGradient>(fill(sc, 2 + i));
    EXPECT_EQ(g.stops[0].color, colours[i % 3].with_alpha(q(217)));
    EXPECT_EQ(alphas(g.stops), (std::vector<float>{q(217), q(102), 0}));
    EXPECT_NEAR(g.end_radius, 3.6 * 55 * 0.5, 1e-4);
    // Frame 0: the paths' starting points.
    const double th = 2 * kPi * i / 7;
    EXPECT_DOUBLE_EQ(g.start_center.x, (50 + 28 * std::sin(th)) / 100 * 640);
    EXPECT_DOUBLE_EQ(g.start_center.y, (50 + 28 * std::cos(th + 1.7)) / 100 * 360);
  }
  EXPECT_EQ(brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back())).stops[2].color,
            rgb(0x0c, 0x04, 0x14, q(217)));
}

TEST(LavaLampBackground, TempoSpeedAndSize) {
  Subject s("lava-lamp");
  // Two beats at speed 2: C = 0.8 radians; blob 4 (i mod 3 = 1) moves 3C across and 5C down.
  const auto sc = s.draw(s.with({{"speed", 2.0}}), {30, 15.0f, 640, 360});
  const double C = 30.0 / 15 * 2 * 0.2, th = 2 * kPi * 4 / 7;
  const auto& g = brush_of<render::RadialGradient>(fill(sc, 2 + 4));
  EXPECT_DOUBLE_EQ(g.start_center.x, (50 + 28 * std::sin(3 * C + th)) / 100 * 640);
  EXPECT_DOUBLE_EQ(g.start_center.y, (50 + 28 * std::cos(th + 1.7 + 5 * C)) / 100 * 360);  // (4 + 1) mod 3 + 3

  // Speed 0 freezes the blobs at their frame-0 places.
  EXPECT_EQ(fingerprint(s.draw(s.with({{"speed", 0}}), {90})), fingerprint(s.draw(s.with({{"speed", 0}}), {0})));
  // No size, or no frame: only backdrop, empty layer and vignette.
  json no_size = s.defaults;
  no_size.erase("size");
  EXPECT_EQ(s.draw(no_size, {4}).commands().size(), 4u);
  EXPECT_EQ(s.at({4, 15.0f, 640, 0}).commands().size(), 4u);
  EXPECT_NEAR(brush_of<render::RadialGradient>(fill(s.draw(s.with({{"size", 100}}), {0}), 2)).end_radius, 36 * 0.5,
              1e-5);
}

TEST(LavaLampBackground, RasterisedBlackBlobsLeaveTheBackdrop) {
  Subject s("lava-lamp");
  const Pixels dark = rasterise(s.draw(s.with({{"blobA", ""}, {"blobB", "#xyz"}, {"blobC", 5}})), 64, 36);
  const Pixels lit = rasterise(s.at(), 64, 36);
  // The centre stays inside the vignette's clear middle.
  EXPECT_TRUE(near_rgb(dark.at(32, 18), 0x0c, 0x04, 0x14, 0));
  EXPECT_GT(lit.luma(32, 18), dark.luma(32, 18) + 30);
}

}  // namespace
}  // namespace melvox::component

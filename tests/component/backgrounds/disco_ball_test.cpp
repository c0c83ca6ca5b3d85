// Disco Ball: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// The recorded scene's layout: index 1 is the haze, 80 spots take two commands each from index 2
// to 161, then come the glow at 162 and the ball body at 163. The grid layer push is at 164, its
// 18 strokes run 165 to 182, and its pop is at 183. The shards layer push is at 184, followed by
// the sweep fill, making 188 commands in all.
constexpr size_t kSpots = 2, kGlow = 162, kBall = 163, kGrid = 164, kShards = 184;

TEST(DiscoBallBackground, RoomSpotsBall) {
  Subject s("disco-ball");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 188u);
  // Rb is the ball radius in pixels, 15 * 3.6 = 54 at height 360; the raster test at height 100
  // notes Rb = 15.
  const double Rb = 15 * 3.6;
  const auto& haze = brush_of<render::RadialGradient>(fill(sc, 1));
  EXPECT_EQ(haze.stops[0].color, rgb(0xfd, 0xe0, 0x47, q(13)));
  EXPECT_EQ(haze.stops[1].color, rgb(0x0a, 0x00, 0x10));
  EXPECT_DOUBLE_EQ(haze.end_radius, 0.7 * 640);

  // Frame 0: spot i at angle i, full flash alpha 0.4 + 0.5 * 0.5.
  const float A = q(166);
  // Spot i is a halo followed by its dot, so it sits at kSpots + 2i and kSpots + 2i + 1; spot 79
  // ends at 161, just before kGlow.
  for (size_t i = 0; i < 80; ++i) {
    const auto& halo = fill(sc, kSpots + 2 * i);
    const auto& dot = fill(sc, kSpots + 2 * i + 1);
    const auto& hc = std::get<render::Circle>(halo.shape);
    const auto& dc = std::get<render::Circle>(dot.shape);
    EXPECT_EQ(hc.center, dc.center);
    EXPECT_DOUBLE_EQ(hc.radius, 2.5 * dc.radius);
    // The dot radius must lie between 2.16 and 7.92 pixels, with 1e-9 of slack for rounding.
    EXPECT_GE(dc.radius, 0.6 * 3.6 - 1e-9);
    EXPECT_LE(dc.radius, 2.2 * 3.6 + 1e-9);
    EXPECT_EQ(alphas(brush_of<render::RadialGradient>(halo).stops), (std::vector<float>{A, 0}));
    const Color c = std::get<Color>(dot.brush);
    EXPECT_EQ(c.a, A);
    EXPECT_TRUE(c.g == q(0xe0) || c.g == q(0xd3));
    // On a flattened orbit: (dx / M)^2 + (dy / 0.7M)^2 = 1 with M from 25 to 60 percent.
    const double dx = dc.center.x / 640 * 100 - 50, dy = dc.center.y / 360 * 100 - 50;
    // The centre is turned into percent offsets from the middle and the 0.7 squash is undone, so
    // the orbit angle should equal i wrapped into [-pi, pi]. For example, i = 4 wraps to 4 - 2 pi,
    // about -2.283.
    EXPECT_NEAR(std::atan2(dy / 0.7, dx), std::remainder(double(i), 2 * kPi), 1e-9);
    const double M = std::hypot(dx, dy / 0.7);
    EXPECT_GE(M, 25);
    EXPECT_LE(M, 60);
  }

  // The glow's square bounds the ball, and a corner radius of Rb makes it round; its blur std dev
  // is 0.4 * 54 = 21.6.
  const auto& glow = cmd<render::BlurredRectCmd>(sc, kGlow);
  EXPECT_EQ(glow.rect, (render::Rect{320 - Rb, 180 - Rb, 320 + Rb, 180 + Rb}));
  EXPECT_DOUBLE_EQ(glow.radius, Rb);
  EXPECT_DOUBLE_EQ(glow.std_dev, 0.4 * Rb);
  EXPECT_EQ(glow.color, rgb(255, 255, 255, q(179)));

  const auto& body = brush_of<render::RadialGradient>(fill(sc, kBall));
  // The highlight centre sits up and left of the ball centre: (320 - 16.2, 180 - 27) = (303.8,
  // 153).
  EXPECT_EQ(body.start_center, (Point{320 - 0.3 * Rb, 180 - 0.5 * Rb}));
  EXPECT_DOUBLE_EQ(body.end_radius, 1.6 * Rb);
  EXPECT_EQ(offsets(body.stops), (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(body.stops[1].color, rgb(0xe2, 0xe8, 0xf0));
  EXPECT_EQ(body.stops[2].color, rgb(0, 0, 0));

  const auto& grid = cmd<render::PushLayerCmd>(sc, kGrid);
  EXPECT_EQ(grid.blend, (render::BlendMode{render::Mix::Multiply, render::Compose::SrcOver}));
  EXPECT_EQ(grid.alpha, 0.45f);
  EXPECT_EQ(std::get<render::Circle>(grid.clip), (render::Circle{{320, 180}, Rb}));
  // The values k = -4..4 give nine horizontal and nine vertical lines Rb / 4 = 13.5 pixels apart
  // in ball-local coordinates; the strokes alternate horizontal then vertical from kGrid + 1. At
  // frame 0 the transform is only a move to the centre.
  for (int k = -4; k <= 4; ++k) {
    const auto& h = cmd<render::StrokeCmd>(sc, kGrid + 1 + 2 * (k + 4));
    const auto& v = cmd<render::StrokeCmd>(sc, kGrid + 2 + 2 * (k + 4));
    EXPECT_EQ(std::get<render::Line>(h.shape), (render::Line{{-Rb, 0.25 * k * Rb}, {Rb, 0.25 * k * Rb}}));
    EXPECT_EQ(std::get<render::Line>(v.shape), (render::Line{{0.25 * k * Rb, -Rb}, {0.25 * k * Rb, Rb}}));
    EXPECT_EQ(h.transform, (render::Affine{1, 0, -0.0, 1, 320, 180}));
    // The width is 0.02 * 54 = 1.08 pixels here.
    EXPECT_DOUBLE_EQ(h.style.width, 0.02 * Rb);
    EXPECT_EQ(std::get<Color>(h.brush), rgb(0, 0, 0, q(115)));
  }
  // The grid layer must be closed right before the shards layer opens.
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[kShards - 1]));

  const auto& shards = cmd<render::PushLayerCmd>(sc, kShards);
  EXPECT_EQ(shards.blend.mix, render::Mix::Screen);
  const auto& sweep = brush_of<render::SweepGradient>(fill(sc, kShards + 1));
  EXPECT_EQ(sweep.center, (Point{320, 180}));
  EXPECT_EQ(sweep.start_angle, 0);
  EXPECT_EQ(sweep.end_angle, 2 * kPi);
  // The sweep's only visible stops peak at 0.12 and 0.72 of the turn; the spans 0.25 to 0.6 and
  // after 0.85 stay clear.
  EXPECT_EQ(offsets(sweep.stops), (std::vector<float>{0, 0.12f, 0.25f, 0.6f, 0.72f, 0.85f}));
  EXPECT_EQ(alphas(sweep.stops), (std::vector<float>{0, q(102), 0, 0, q(77), 0}));
}

TEST(DiscoBallBackground, FlashesSpinAndFloors) {
  Subject s("disco-ball");
  // spot_alpha reads the first spot's dot at index 3, and glow_alpha reads the glow's colour
  // alpha.
  auto spot_alpha = [&](const json& cfg, const Frame& f) { return std::get<Color>(fill(s.draw(cfg, f), kSpots + 1).brush).a; };
  auto glow_alpha = [&](const json& cfg, const Frame& f) { return cmd<render::BlurredRectCmd>(s.draw(cfg, f), kGlow).color.a; };
  EXPECT_EQ(spot_alpha(s.with({{"flashes", 0}}), {0}), q(102));
  EXPECT_EQ(glow_alpha(s.with({{"flashes", 0}}), {0}), q(179));
  // At frame 7 of a 15-frame beat, 8/15 of the beat remains, and the glow decays with its cube:
  // 0.4 + 0.3 * 0.1517, about 0.4455. The same form gives 0.7 at frame 0.
  EXPECT_EQ(glow_alpha(s.with({{"flashes", 0}}), {7}), q8(0.4 + 0.3 * std::pow(8.0 / 15, 3)));
  EXPECT_EQ(spot_alpha(s.defaults, {9, 0.5f}), q(166));
  EXPECT_EQ(glow_alpha(s.defaults, {9, 0.5f}), q(179));

  // 16 beats of 15 frames per spin: the shards' transform turns a quarter by frame 60.
  const auto quarter = fill(s.at({60, 15.0f, 640, 360}), kShards + 1).transform;
  // A 90 degree turn needs a = 0 and b = 1, since 16 * 15 = 240 frames make a spin and 60 is a
  // quarter of it.
  EXPECT_NEAR(quarter.a, 0, 1e-12);
  EXPECT_NEAR(quarter.b, 1, 1e-12);
  EXPECT_NEAR(quarter.apply({320, 180}).x, 320, 1e-9);  // about the centre
  // At frame 240 a full spin brings the grid back to unrotated.
  EXPECT_NEAR(cmd<render::StrokeCmd>(s.at({240}), kGrid + 1).transform.a, 1, 1e-12);

  // The frame size floors the facet lines at one pixel; a zero frame draws zero-size spots and ball.
  EXPECT_EQ(cmd<render::StrokeCmd>(s.at({0, 15.0f, 64, 36}), kGrid + 1).style.width, 1.0);
  const render::Scene z = s.at({0, 15.0f, 0, 0});
  EXPECT_EQ(z.commands().size(), 188u);
  // At zero size the scene keeps all 188 commands, and the blur is 0.4 * 0 = 0.
  EXPECT_EQ(cmd<render::BlurredRectCmd>(z, kGlow).std_dev, 0);
}

TEST(DiscoBallBackground, RasterisedGlowAndShards) {
  Subject s("disco-ball");
  const render::Scene sc = s.at({0, 15.0f, 160, 100});  // Rb = 15
  const Pixels full = rasterise(sc, 160, 100);
  // The glow lights the room just outside the rim.
  const Pixels no_glow = rasterise(without<render::BlurredRectCmd>(sc), 160, 100);
  // The pixel at (98, 50) is 3 pixels past the rim of the 15-pixel ball, well within the 6-pixel
  // blur.
  EXPECT_GT(full.luma(80 + 18, 50), no_glow.luma(80 + 18, 50) + 30);
  // The pixel at (80, 10) is 40 pixels above the centre, far outside the glow.
  EXPECT_EQ(full.luma(80, 50 - 40), no_glow.luma(80, 50 - 40));  // far away, nothing
  // The first shard, at 0.12 of the turn (clockwise from the right), brightens the ball there.
  const render::Scene no_sweep = without_command(sc, kShards + 1);
  const Pixels dull = rasterise(no_sweep, 160, 100);
  const double a = 0.12 * 2 * kPi;
  // The pixel 10 pixels out at 0.754 rad is inside the ball; y grows downward, so angles run
  // clockwise, and truncation gives (87, 56).
  const auto x = uint32_t(80 + 10 * std::cos(a)), y = uint32_t(50 + 10 * std::sin(a));
  EXPECT_GT(full.luma(x, y), dull.luma(x, y) + 20);
  // At 2.513 rad the sweep is transparent between its 0.25 and 0.6 stops, so the truncated pixel
  // (71, 55) changes by at most 3.
  const double b = 0.4 * 2 * kPi;  // between the shards
  EXPECT_NEAR(full.luma(uint32_t(80 + 10 * std::cos(b)), uint32_t(50 + 10 * std::sin(b))),
              dull.luma(uint32_t(80 + 10 * std::cos(b)), uint32_t(50 + 10 * std::sin(b))), 3);
}

}  // namespace
}  // namespace melvox::component

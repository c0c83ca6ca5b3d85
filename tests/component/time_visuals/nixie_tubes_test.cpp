// Nixie Tubes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Affine;
using render::Color;
using render::FillCmd;
using render::GlyphsCmd;
using render::Rect;

TEST(NixieTubesRender, TubesHaloAndColonDots) {
  Frame f;
  f.time_sec = 65.9;
  render::Scene s = render_tv("nixie-tubes", {}, f);
  // Four tubes, a colon cell of 0.3 × 84 and four gaps of 10: 336 + 25.2 + 40 = 401.2, so x0 =
  // 759.4.
  const double row = 4 * 84 + 0.3 * 84 + 4 * 10;
  const double x0 = (1920 - row) / 2;
  // The row's bottom sits 76.8 above the frame's bottom: 1080 − 76.8 − 130 = 873.2.
  const double y = 1080 - 76.8 - 130;
  auto fills = all_of<FillCmd>(s);
  // Two fills per tube, four per colon.
  ASSERT_EQ(fills.size(), 4 * 2 + 4u);
  const auto& glass = *fills[0];
  const auto& rr = std::get<render::RoundedRect>(glass.shape);
  EXPECT_NEAR(rr.rect.x0, x0, 1e-9);
  EXPECT_NEAR(rr.rect.y0, y, 1e-9);
  EXPECT_NEAR(rr.rect.y1, y + 130, 1e-9);
  // The corner radius is 0.3 × tubeW = 25.2.
  EXPECT_NEAR(rr.radii[0], 0.3 * 84, 1e-12);
  EXPECT_EQ(solid(glass.brush), hex(0x1c1917));
  // The second fill reuses the glass shape with a radial glow whose end radius is half of tubeW,
  // 42.
  const auto& inner = std::get<render::RadialGradient>(fills[1]->brush);
  EXPECT_EQ(fills[1]->shape, glass.shape);
  EXPECT_NEAR(inner.end_radius, 42, 1e-12);
  EXPECT_EQ(inner.stops, (std::vector<render::ColorStop>{{0, hex(0xfb923c, 115)}, {1, hex(0xfb923c, 0)}}));

  // The colon (third character) glows without a tube.
  const double colon_x = x0 + 2 * (84 + 10);
  const auto& dot_glow = *fills[4];
  const auto& c = std::get<render::Circle>(dot_glow.shape);
  // The upper dot's glow is centred 0.15 × 84 = 12.6 into the colon cell, at 0.38 of the tube
  // height.
  EXPECT_NEAR(c.center.x, colon_x + 0.15 * 84, 1e-9);
  EXPECT_NEAR(c.center.y, y + 0.38 * 130, 1e-9);
  EXPECT_NEAR(c.radius, 0.27 * 84, 1e-12);
  EXPECT_EQ(std::get<render::RadialGradient>(dot_glow.brush).stops,
            (std::vector<render::ColorStop>{{0, hex(0xfb923c)}, {1, hex(0xfb923c, 0)}}));
  // A solid core dot of radius 0.09 × 84 = 7.56 follows the glow. The lower dot pair sits at 0.62
  // of the height.
  EXPECT_NEAR(std::get<render::Circle>(fills[5]->shape).radius, 0.09 * 84, 1e-12);
  EXPECT_EQ(solid(fills[5]->brush), hex(0xfb923c));
  EXPECT_NEAR(std::get<render::Circle>(fills[6]->shape).center.y, y + 0.62 * 130, 1e-9);

  // Per digit: six halo copies round a hexagon, then the digit.
  const TextLayout d0 = lay("0", "teko", static_cast<float>(0.7 * 130), 1, 0, false, 84, Alignment::Center);
  const double ty = y + 65 - d0.height / 2;
  std::vector<const GlyphsCmd*> first;
  // The first digit's glyph commands start at command 2, after the glass and glow fills, and run
  // while the variant index stays 5.
  for (size_t i = 2; i < s.commands().size() && s.commands()[i].index() == 5; ++i) first.push_back(&at<GlyphsCmd>(s, i));
  // The halo copies and the digit have the same glyph count, so the run splits into seven equal
  // parts.
  const size_t per = first.size() / 7;
  ASSERT_EQ(first.size(), 7 * per);
  for (int i = 0; i < 6; ++i) {
    const auto* h = first[static_cast<size_t>(i) * per];
    // The six copies sit 60° apart on a circle of radius 0.02 × 130 = 2.6 around the digit's own
    // position.
    const double a = i * 2 * std::numbers::pi / 6;
    EXPECT_NEAR(h->transform.e, x0 + std::cos(a) * 0.02 * 130, 1e-9) << i;
    EXPECT_NEAR(h->transform.f, ty + std::sin(a) * 0.02 * 130, 1e-9) << i;
    EXPECT_EQ(solid(h->brush), hex(0xfb923c, 102));
  }
  EXPECT_EQ(first[6 * per]->transform, Affine::translate(x0, ty));
  EXPECT_EQ(solid(first[6 * per]->brush), hex(0xfed7aa));
  EXPECT_EQ(glyph_ids({first[6 * per]}), glyph_ids(d0));
}

TEST(NixieTubesRender, GrowsPastNinetyNineMinutesAndLimitsTheRadius) {
  Frame f;
  // 6000 s is 100:00, which adds a fifth tube.
  f.time_sec = 6000;
  auto fills = all_of<FillCmd>(render_tv("nixie-tubes", {}, f));
  ASSERT_EQ(fills.size(), 5 * 2 + 4u);
  // 5 × 84 + 25.2 + 5 × 10 = 495.2 wide, centred.
  const double row = 5 * 84 + 0.3 * 84 + 5 * 10;
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, (1920 - row) / 2, 1e-9);
  // With tubeW 200 and tubeH 40, 0.3 × 200 = 60 exceeds half the height, so the radius is capped
  // at 20.
  fills = all_of<FillCmd>(render_tv("nixie-tubes", {{"tubeW", 200}, {"tubeH", 40}, {"position", "top-left"}}));
  const auto& rr = std::get<render::RoundedRect>(fills[0]->shape);
  EXPECT_EQ(rr.radii[0], 20);  // pill-shaped ends
  EXPECT_NEAR(rr.rect.x0, 76.8, 1e-9);
  EXPECT_NEAR(rr.rect.y0, 76.8, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

// Flip Clock.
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

// Time 0 and a 222 s duration give four cards reading 00:00, and the total "/ 03:42" below them.
TEST(FlipClockRender, CardsGlyphsAndTotal) {
  Frame f;
  f.time_sec = 0;
  f.duration_sec = 222;
  render::Scene s = render_tv("flip-clock", {}, f);
  // card + digit, card + digit, colon glyph, card + digit, card + digit, total
  EXPECT_EQ(kinds(s).substr(0, 5), "FGFGG");
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 4u);
  // The total uses size 0.18 × cardH = 21.6 and tracking 0.25 × 21.6 = 5.4, laid out centred in
  // the full 1920 width.
  const TextLayout total = lay("/ 03:42", "anton", 0.18f * 120, 1, 0.25f * static_cast<float>(0.18 * 120), false,
                               1920, Alignment::Center);
  // The row is 4 × 80 + 0.4 × 80 + 4 × 8 = 384 wide, so centring gives (1920 − 384) / 2 = 768.
  const double x0 = 768;
  // The block ends 0.04 × 1920 = 76.8 above the bottom. It holds a card of 120, a gap of 0.08 ×
  // 120 = 9.6 and the total's height.
  const double y0 = 1080 - 76.8 - (120 + 0.08 * 120 + total.height);
  // Each step is a card plus a gap (88). The step across the colon is its 32 px cell plus a gap:
  // 856 + 88 = 944 for the colon, then 944 + 40 = 984.
  const double xs[] = {768, 856, 984, 1072};
  for (size_t i = 0; i < 4; ++i) {
    const auto& rr = std::get<render::RoundedRect>(fills[i]->shape);
    EXPECT_NEAR(rr.rect.x0, xs[i], 1e-9) << i;
    EXPECT_NEAR(rr.rect.x1, xs[i] + 80, 1e-9) << i;
    EXPECT_NEAR(rr.rect.y0, y0, 1e-9);
    EXPECT_NEAR(rr.rect.y1, y0 + 120, 1e-9);
    EXPECT_EQ(rr.radii, (std::array<double, 4>{8, 8, 8, 8}));
    const auto& grad = std::get<render::LinearGradient>(fills[i]->brush);
    EXPECT_EQ(grad.start, (render::Point{0, y0}));
    EXPECT_EQ(grad.end, (render::Point{0, y0 + 120}));
    const Color card = hex(0x18181b), seam = hex(0x000000);
    // Hard stops at 0.495 and 0.505 draw a seam 1% of the card tall, 1.2 px at cardH 120.
    EXPECT_EQ(grad.stops, (std::vector<render::ColorStop>{
                              {0, card}, {0.495f, card}, {0.495f, seam}, {0.505f, seam}, {0.505f, card}, {1, card}}));
  }
  auto g = all_of<GlyphsCmd>(s);
  // The colon sits in its own narrower cell, drawn like a digit.
  const TextLayout colon = lay(":", "anton", 0.78f * 120, 1, 0, false, 32, Alignment::Center);
  // The six glyph commands are the four digits, the colon and the total.
  ASSERT_EQ(g.size(), 6u);
  const GlyphsCmd* colon_cmd = g[2];
  EXPECT_EQ(glyph_ids({colon_cmd}), glyph_ids(colon));
  // The colon cell starts at x 944 and is centred vertically on the card middle, y0 + 60.
  EXPECT_EQ(colon_cmd->transform, Affine::translate(944, y0 + 60 - colon.height / 2));
  EXPECT_EQ(glyph_ids({g.back()}), glyph_ids(total));
  // The total is laid out centred across 1920. Shifting it by the row centre (x0 + 192 = 960)
  // minus 960 keeps it centred under the row, one gap below the cards.
  EXPECT_EQ(g.back()->transform, Affine::translate(x0 + 192 - 960, y0 + 120 + 0.08 * 120));
  EXPECT_EQ(solid(g.back()->brush), hex(0xfbbf24));
  EXPECT_EQ(solid(g.front()->brush), hex(0xfafaf9));
}

TEST(FlipClockRender, HundredMinutesAddACardAndRadiusIsLimited) {
  Frame f;
  // 6000 s is 100:00, which needs five digit cards.
  f.time_sec = 6000;
  render::Scene s = render_tv("flip-clock", {}, f);
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 5u);
  // 5 x 80 + 0.4 x 80 + 5 x 8 wide, centred.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, (1920 - 472) / 2.0, 1e-9);
  // Two frames within one second are identical.
  f.time_sec = 61.2;
  render::Scene a = render_tv("flip-clock", {}, f);
  f.time_sec = 61.9;
  render::Scene b = render_tv("flip-clock", {}, f);
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(a)), glyph_ids(all_of<GlyphsCmd>(b)));
  // Half the smaller side caps the corner radius (raw settings below the schema range).
  json raw = normalised("flip-clock");
  // cardW 200 with cardH 30 would give a radius above half the height, so it is capped at 30 / 2 =
  // 15.
  raw["cardW"] = 200;
  raw["cardH"] = 30;
  s = render_raw("flip-clock", raw);
  EXPECT_EQ(std::get<render::RoundedRect>(all_of<FillCmd>(s)[0]->shape).radii[0], 15);
  // "top-right": the row's right edge 0.04 W from the frame's right edge.
  s = render_tv("flip-clock", {{"position", "top-right"}});
  fills = all_of<FillCmd>(s);
  // The last card's right edge is 76.8 in from the right, and its top is 76.8 below the frame's
  // top.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills.back()->shape).rect.x1, 1920 - 76.8, 1e-9);
  EXPECT_NEAR(std::get<render::RoundedRect>(fills.back()->shape).rect.y0, 76.8, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

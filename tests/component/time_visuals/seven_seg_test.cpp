// Seven Segment.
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

// At 65.9 s the panel shows 01:05, so the scene holds only fills: the panel, seven segments for
// each of four digits and the two colon dots.
TEST(SevenSegRender, PanelAndLitSegments) {
  Frame f;
  f.time_sec = 65.9;  // 01:05
  render::Scene s = render_tv("seven-seg", {}, f);
  auto fills = all_of<FillCmd>(s);
  // 1 + 28 + 2 = 31 fills, and matching the command count shows that no glyphs or strokes are
  // drawn.
  ASSERT_EQ(fills.size(), 1 + 4 * 7 + 2u);
  ASSERT_EQ(fills.size(), s.commands().size());
  const auto& panel = std::get<render::RoundedRect>(fills[0]->shape);
  // The default bottom-right placement leaves a 76.8 margin, so the 340.6 by 146 panel starts at
  // (1502.6, 857.2).
  const double x = 1920 - 76.8 - 340.6, y = 1080 - 76.8 - 146;
  EXPECT_NEAR(panel.rect.x0, x, 1e-9);
  EXPECT_NEAR(panel.rect.x1, x + 340.6, 1e-9);
  EXPECT_NEAR(panel.rect.y0, y, 1e-9);
  EXPECT_NEAR(panel.rect.y1, y + 146, 1e-9);
  EXPECT_NEAR(panel.radii[0], 13.5, 1e-12);
  EXPECT_EQ(solid(fills[0]->brush), hex(0x1a0808));

  const Color on = hex(0xef4444), off = hex(0xef4444, 20);  // round(0.08 x 255) = 20
  auto lit = [&](size_t digit) {
    std::string out;
    for (size_t k = 0; k < 7; ++k) {
      // Digits 0 and 1 take fills 1 to 14 and the colon dots take 15 and 16, so the later digits
      // shift by two: digit 3's top segment is fill 1 + 21 + 2 = 24.
      const size_t idx = 1 + digit * 7 + (digit >= 2 ? 2 : 0) + k;
      const Color c = solid(fills[idx]->brush);
      EXPECT_TRUE(c == on || c == off);
      out += c == on ? '1' : '0';
    }
    return out;
  };
  // top, upper left, upper right, middle, lower left, lower right, bottom
  EXPECT_EQ(lit(0), "1110111");
  EXPECT_EQ(lit(1), "0010010");
  // Digit 2 is the 0 of the seconds and digit 3 their 5.
  EXPECT_EQ(lit(2), "1110111");
  EXPECT_EQ(lit(3), "1101011");
  // First digit's segments relative to (x + p, y + p), size 90: t = 9, dw = 54.
  const double cx = x + 28, cy = y + 28;
  // Bars are 9 thick and inset by 9 at each end, and the upper and lower verticals meet around the
  // middle bar centred at 45.
  const Rect want[] = {{9, 0, 45, 9},     {0, 9, 9, 40.5},   {45, 9, 54, 40.5},  {9, 40.5, 45, 49.5},
                       {0, 49.5, 9, 81},  {45, 49.5, 54, 81}, {9, 81, 45, 90}};
  for (size_t k = 0; k < 7; ++k) {
    const auto& rr = std::get<render::RoundedRect>(fills[1 + k]->shape);
    EXPECT_NEAR(rr.rect.x0, cx + want[k].x0, 1e-9) << k;
    EXPECT_NEAR(rr.rect.y0, cy + want[k].y0, 1e-9) << k;
    EXPECT_NEAR(rr.rect.x1, cx + want[k].x1, 1e-9) << k;
    EXPECT_NEAR(rr.rect.y1, cy + want[k].y1, 1e-9) << k;
    // The corner radius is 2 at the default size.
    EXPECT_EQ(rr.radii[0], 2);
  }
  // The colon: two dots as wide as its slot.
  const auto& d1 = std::get<render::Circle>(fills[15]->shape);
  const auto& d2 = std::get<render::Circle>(fills[16]->shape);
  // The colon slot starts after two digits and two gaps of 14, with its dot centres one radius
  // (6.3) into it; four gaps and two paddings of 28 give 56 + 216 + 12.6 + 56 = 340.6.
  EXPECT_NEAR(d1.center.x, cx + 2 * (54 + 14) + 6.3, 1e-9);
  // The dots sit at 0.32 and 0.68 of the 90 digit height.
  EXPECT_NEAR(d1.center.y, cy + 0.32 * 90, 1e-9);
  EXPECT_NEAR(d2.center.y, cy + 0.68 * 90, 1e-9);
  EXPECT_NEAR(d1.radius, 6.3, 1e-12);
  EXPECT_EQ(solid(fills[15]->brush), on);
}

TEST(SevenSegRender, DigitsOffAlphaAndSmallSizes) {
  // Every digit of the table, through times whose seconds show it.
  const char* want[] = {"1110111", "0010010", "1011101", "1011011", "0111010",
                        "1101011", "1101111", "1010010", "1111111", "1111011"};
  for (int d = 0; d < 10; ++d) {
    Frame f;
    f.time_sec = d;
    auto fills = all_of<FillCmd>(render_tv("seven-seg", {}, f));
    std::string got;
    // Fill 24 (1 + 3 * 7 + 2) is the first segment of the fourth digit, the last seconds digit; a
    // segment counts as lit only at full alpha.
    for (size_t k = 0; k < 7; ++k) got += solid(fills[1 + 3 * 7 + 2 + k]->brush).a == 1.0f ? '1' : '0';
    EXPECT_EQ(got, want[d]) << d;
  }
  struct Case {
    double off;
    float alpha;
  } cases[] = {{0, 0}, {0.4, 102 / 255.0f}, {0.08, 20 / 255.0f}};
  for (const auto& c : cases) {
    auto fills = all_of<FillCmd>(render_tv("seven-seg", {{"offAlpha", c.off}}));
    EXPECT_EQ(solid(fills[4]->brush).a, c.alpha) << c.off;  // the middle bar of a 0 is unlit
  }
  auto fills = all_of<FillCmd>(render_tv("seven-seg", {{"size", 20}}));
  // At size 20 the corner radius drops to 1.
  EXPECT_EQ(std::get<render::RoundedRect>(fills[1]->shape).radii[0], 1);
  // Five digits from 100 minutes on: the right-aligned panel grows leftwards.
  Frame f;
  f.time_sec = 6000;
  fills = all_of<FillCmd>(render_tv("seven-seg", {}, f));
  // 6000 s reads 100:00, five digits, so 1 + 35 + 2 = 38 fills.
  ASSERT_EQ(fills.size(), 1 + 5 * 7 + 2u);
  // The extra digit and its gap add 54 + 14 = 68 to the 340.6 width; the right edge stays at the
  // margin, so x0 moves left to 1434.6.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, 1920 - 76.8 - (284.6 + 54 + 14 + 56), 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

// Waveform Scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Affine;
using render::Circle;
using render::Color;
using render::FillCmd;
using render::GlyphsCmd;
using render::Rect;
using render::StrokeCmd;

constexpr double kPi = std::numbers::pi;

// At progress 0.5 the strip draws 120 bars plus a playhead, 121 fills, and all glyphs come before
// the first fill.
TEST(WaveformScrollRender, DefaultStripAndPlayedSplit) {
  Frame f;
  f.progress = 0.5;
  f.time_sec = 61.5;
  render::Scene s = render_tv("waveform-scroll", {}, f);
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 121u);
  EXPECT_EQ(kinds(s).find('F'), all_of<GlyphsCmd>(s).size());
  // The padding is 115.2 on each side, so the inner width is 1689.6; the 119 gaps of 2 px take
  // 238, leaving bars about 12.1 px wide. The strip spans y 855.2 to 1015.2 (160 px), centred at
  // 935.2.
  const double barW = (1689.6 - 238) / 120;
  const double mid = (1015.2 + 855.2) / 2;
  for (size_t i = 0; i < 120; ++i) {
    const auto& r = std::get<Rect>(fills[i]->shape);
    EXPECT_NEAR(r.x0, 115.2 + i * (barW + 2), 1e-9);
    EXPECT_NEAR(r.width(), barW, 1e-9);
    EXPECT_NEAR((r.y0 + r.y1) / 2, mid, 1e-9);
    // Recomputes each bar's height from a per-index hash and a sine envelope seeded with 17; since
    // the envelope is at least 0.35, no bar is shorter than 56 px or taller than 160.
    const double hash = [&] {
      double x = std::fabs(std::sin(12.9898 * i + 78.233 * 17) * 43758.5453);
      return x - std::floor(x);
    }();
    const double env = std::fabs(std::sin((i / 120.0) * 9 + 0.5 * 17)) * 0.6 + 0.35;
    EXPECT_NEAR(r.height(), std::fmin(0.25 * hash + env, 1) * 160, 1e-9) << i;
    EXPECT_GE(r.height(), 0.35 * 160 - 1e-9);
    EXPECT_LE(r.height(), 160 + 1e-9);
    // Half of 120 bars are played: bars 0–59 take the accent and the rest grey at alpha 179.
    EXPECT_EQ(solid(fills[i]->brush), i < 60 ? hex(0xfb923c) : hex(0x52525b, 179)) << i;
  }
  const auto& head = std::get<Rect>(fills[120]->shape);
  // The 2 px playhead is centred at 115.2 + 0.5 × 1689.6 = 960 and overhangs the strip by 8 px at
  // top and bottom.
  EXPECT_NEAR(head.x0, 115.2 + 0.5 * 1689.6 - 1, 1e-9);
  EXPECT_NEAR(head.width(), 2, 1e-9);
  EXPECT_NEAR(head.y0, 855.2 - 8, 1e-9);
  EXPECT_NEAR(head.y1, 1015.2 + 8, 1e-9);
  EXPECT_EQ(solid(fills[120]->brush), hex(0xfafaf9));
  // The clock sits left-aligned with the strip, its bottom at 836.
  const TextLayout clock = layout_text(fonts(), "1:01.50", "montserrat", static_cast<float>(0.22 * 160), 1, 0, false,
                                       1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(clock));
  EXPECT_NEAR(g[0]->transform.e, 115.2, 1e-9);
  EXPECT_NEAR(g[0]->transform.f + clock.height, 836, 1e-9);
}

TEST(WaveformScrollRender, ProgressEndsAndDegenerateFrames) {
  struct Case {
    double p;
    size_t played;
    double head;
  } cases[] = {{0, 0, 115.2}, {1, 120, 1920 - 115.2}, {-1, 0, 115.2}, {2, 120, 1920 - 115.2}};
  for (const auto& c : cases) {
    Frame f;
    f.progress = c.p;
    auto fills = all_of<FillCmd>(render_tv("waveform-scroll", {}, f));
    size_t played = 0;
    for (size_t i = 0; i < 120; ++i) played += solid(fills[i]->brush) == hex(0xfb923c);
    EXPECT_EQ(played, c.played) << c.p;
    EXPECT_NEAR(std::get<Rect>(fills.back()->shape).center().x, c.head, 1e-9) << c.p;
  }
  // The shape never depends on time.
  Frame a, b;
  // Bars depend only on the index, not on time or frame number.
  b.time_sec = 99;
  b.frame = 1234;
  auto fa = all_of<FillCmd>(render_tv("waveform-scroll", {}, a));
  auto fb = all_of<FillCmd>(render_tv("waveform-scroll", {}, b));
  for (size_t i = 0; i < 120; ++i) EXPECT_EQ(std::get<Rect>(fa[i]->shape), std::get<Rect>(fb[i]->shape));
  // Many bars on a narrow frame: half-pixel bars that run past the padding.
  Frame narrow;
  narrow.width = 640;
  narrow.height = 360;
  // On a 640 frame the padding is 38.4; 400 bars bottom out at 0.5 px, and with their gaps they
  // overrun the inner width, so the last bar ends past 601.6.
  auto fills = all_of<FillCmd>(render_tv("waveform-scroll", {{"bars", 400}}, narrow));
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).width(), 0.5);
  EXPECT_GT(std::get<Rect>(fills[399]->shape).x1, 640 - 38.4);
  // A zero width: no padding, inner width 1.
  Frame zero;
  // With zero width the padding is 0 and the inner width is raised to 1, so at progress 1 the
  // playhead centre sits at x = 1.
  zero.width = 0;
  zero.progress = 1;
  fills = all_of<FillCmd>(render_tv("waveform-scroll", {}, zero));
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).x0, 0);
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).width(), 0.5);
  EXPECT_EQ(std::get<Rect>(fills.back()->shape).center().x, 1);
  // Without normalisation: one bar across the inner width; no height leaves a 16-pixel playhead.
  json raw = normalised("waveform-scroll");
  raw.erase("bars");
  raw.erase("height");
  fills = all_of<FillCmd>(render_raw("waveform-scroll", raw));
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NEAR(std::get<Rect>(fills[0]->shape).width(), 1689.6, 1e-9);
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).height(), 0);
  EXPECT_NEAR(std::get<Rect>(fills[1]->shape).height(), 16, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

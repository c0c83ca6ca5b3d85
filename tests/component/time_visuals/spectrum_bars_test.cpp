// Spectrum Bars.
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

TEST(SpectrumBarsRender, FrameZeroGeometryAndColours) {
  render::Scene s = render_tv("spectrum-bars");
  EXPECT_EQ(kinds(s).find('F'), all_of<GlyphsCmd>(s).size());  // the clock first
  auto bars = all_of<FillCmd>(s);
  ASSERT_EQ(bars.size(), 28u);
  const double bw = (540 - 27 * 4) / 28.0;
  const double base = 1080 - 76.8;
  for (size_t i = 0; i < 28; ++i) {
    const auto& r = std::get<Rect>(bars[i]->shape);
    EXPECT_NEAR(r.x0, 690 + i * (bw + 4), 1e-9) << i;
    EXPECT_NEAR(r.x1 - r.x0, bw, 1e-9);
    EXPECT_NEAR(r.y1, base, 1e-9);
    const double u = i / 28.0;
    const double want = std::fmax((0.5 + 0.5 * std::sin(0.7 * i)) * (1 - 0.5 * u) * 1.2, 0.06) * 140;
    EXPECT_NEAR(r.y1 - r.y0, want, 1e-9) << i;
    const auto& g = std::get<render::LinearGradient>(bars[i]->brush);
    const Color c = i <= 9 ? hex(0xf43f5e) : (i <= 18 ? hex(0xf59e0b) : hex(0x22d3ee));
    EXPECT_EQ(g.stops, (std::vector<render::ColorStop>{{0, c}, {0.7f, c}, {1, hex(0xffffff, 128)}})) << i;
    EXPECT_EQ(g.start, (render::Point{0, r.y0}));
    EXPECT_EQ(g.end, (render::Point{0, r.y1}));
  }
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).height(), 0.6 * 140, 1e-9);
  EXPECT_NEAR(std::get<Rect>(bars[27]->shape).x1, 1230, 1e-9);
  // The clock's line centred on the box, its top the box's top.
  const TextLayout clock = layout_text(fonts(), "0:00.00", "anton", static_cast<float>(0.32 * 140), 1,
                                       0.06f * static_cast<float>(0.32 * 140), false, 1920, Alignment::Center);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(clock));
  EXPECT_NEAR(g[0]->transform.f, base - 140 - 14 - clock.height, 1e-9);
  EXPECT_NEAR(g[0]->transform.e, 0, 1e-9);
}

TEST(SpectrumBarsRender, BeatsCountsAndNegativeWidths) {
  // Below one frame per beat the energy stays 1.2 and b is the frame.
  Frame f;
  f.frame = 3;
  f.frames_per_beat = 0.5f;
  auto bars = all_of<FillCmd>(render_tv("spectrum-bars", {}, f));
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).height(), (0.5 + 0.5 * std::sin(3 * 2 * kPi)) * 1.2 * 140, 1e-9);
  // Half way through a beat of 10 frames.
  f.frame = 25;
  f.frames_per_beat = 10;
  bars = all_of<FillCmd>(render_tv("spectrum-bars", {}, f));
  const double E = 0.4 + 0.8 * 0.125;
  const double u = 5 / 28.0;
  const double v = (0.5 + 0.5 * std::sin(((1 + 5 * u) * 2.5) * (2 * kPi) + 0.7 * 5)) * (1 - 0.5 * u) * E;
  EXPECT_NEAR(std::get<Rect>(bars[5]->shape).height(), std::fmax(v, 0.06) * 140, 1e-9);
  EXPECT_EQ(all_of<FillCmd>(render_tv("spectrum-bars", {{"bars", 10.5}})).size(), 11u);
  // Gaps that use up the area: each bar spans its width to the left of its start.
  bars = all_of<FillCmd>(render_tv("spectrum-bars", {{"bars", 80}, {"width", 200}, {"gap", 20}}));
  const auto& r = std::get<Rect>(bars[0]->shape);
  EXPECT_NEAR(r.x1 - r.x0, (200 - 79 * 20) / 80.0, 1e-9);
  EXPECT_LT(r.x1, r.x0);
  // A clock wider than the bar area widens the box; the bars stay centred under it.
  render::Scene s = render_tv("spectrum-bars", {{"width", 200}, {"height", 320}, {"position", "top-left"}});
  const double tw = layout_text(fonts(), "0:00.00", "anton", static_cast<float>(0.32 * 320), 1,
                                0.06f * static_cast<float>(0.32 * 320), false, 1920, Alignment::Center)
                        .width;
  ASSERT_GT(tw, 200);
  bars = all_of<FillCmd>(s);
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).x0, 76.8 + (tw - 200) / 2, 1e-9);
  // Without normalisation a missing bar count draws one bar as wide as the area.
  json raw = normalised("spectrum-bars");
  raw.erase("bars");
  bars = all_of<FillCmd>(render_raw("spectrum-bars", raw));
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).width(), 540, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

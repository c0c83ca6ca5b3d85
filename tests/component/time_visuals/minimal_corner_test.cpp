// Minimal Corner.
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

TEST(MinimalCornerRender, TimecodeAndHairlineBottomRight) {
  Frame f;
  f.time_sec = 65.4;
  f.duration_sec = 200;
  f.progress = 0.25;
  render::Scene s = render_tv("minimal-corner", {}, f);
  // 65.4 s and 200 s print with hundredths as 1:05.40 and 3:20.00, with tracking 0.02 × 32 = 0.64.
  const TextLayout l = lay("1:05.40  /  3:20.00", "montserrat", 32, 1.1f, 0.02f * 32.0f, false, 1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(l));
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 2u);
  // The two fills, the track and then the progress, come after the text, as the last two commands.
  EXPECT_EQ(kinds(s).substr(kinds(s).size() - 2), "FF");
  // The margin is 0.04 × 1920 = 76.8.
  const double m = 76.8;
  const double x = 1920 - m - l.width;
  // 10 px below the text is reserved for the line, so the block's height is l.height + 10.
  const double y = 1080 - m - (l.height + 10);
  EXPECT_DOUBLE_EQ(g[0]->transform.e, x);
  EXPECT_DOUBLE_EQ(g[0]->transform.f, y);
  EXPECT_EQ(solid(g[0]->brush), hex(0xf5f5f4));
  // The line sits 8 px under the text and is 2 px tall, filling the 10 px reserve exactly.
  const double yb = y + l.height + 8;
  EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{x, yb, x + l.width, yb + 2}));
  // The track uses the duration text colour at alpha 51.
  EXPECT_EQ(solid(fills[0]->brush), hex(0xa8a29e, 51));
  // Progress 0.25 fills a quarter of the text width.
  EXPECT_EQ(std::get<Rect>(fills[1]->shape), (Rect{x, yb, x + 0.25 * l.width, yb + 2}));
  EXPECT_EQ(solid(fills[1]->brush), hex(0xf59e0b));
  // The progress line ends m above the bottom edge.
  EXPECT_NEAR(yb + 2, 1080 - m, 1e-9);
}

TEST(MinimalCornerRender, OptionsAndPositions) {
  Frame f;
  f.time_sec = 65.4;
  // 3725 s prints as 62:05; minutes are not folded into hours.
  f.duration_sec = 3725;
  const TextLayout l = lay("1:05  /  62:05", "montserrat", 32, 1.1f, 0.64f, false, 1920, Alignment::Start);
  // Without hundredths and without the line: the text moves down by the reserve.
  render::Scene on = render_tv("minimal-corner", {{"showCentis", false}}, f);
  render::Scene off = render_tv("minimal-corner", {{"showCentis", false}, {"showProgress", false}}, f);
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(off)), glyph_ids(l));
  EXPECT_TRUE(all_of<FillCmd>(off).empty());
  EXPECT_DOUBLE_EQ(all_of<GlyphsCmd>(off)[0]->transform.f - all_of<GlyphsCmd>(on)[0]->transform.f, 10);
  // A top placement does not move.
  render::Scene t_on = render_tv("minimal-corner", {{"position", "top-left"}}, f);
  render::Scene t_off = render_tv("minimal-corner", {{"position", "top-left"}, {"showProgress", false}}, f);
  // A top-left block starts at (76.8, 76.8) whether or not the line is shown, since the reserve
  // lies below the text.
  EXPECT_EQ(all_of<GlyphsCmd>(t_on)[0]->transform, Affine::translate(76.8, 76.8));
  EXPECT_EQ(all_of<GlyphsCmd>(t_off)[0]->transform, Affine::translate(76.8, 76.8));
  // Progress 0 and past 1.
  f.progress = 0;
  auto fills = all_of<FillCmd>(render_tv("minimal-corner", {}, f));
  EXPECT_EQ(std::get<Rect>(fills[1]->shape).width(), 0);
  f.progress = 1.7;
  fills = all_of<FillCmd>(render_tv("minimal-corner", {}, f));
  // A progress of 1.7 is clamped to 1, so the progress line matches the track.
  EXPECT_EQ(std::get<Rect>(fills[1]->shape), std::get<Rect>(fills[0]->shape));
  // No position (raw): centred at the bottom.
  json raw = normalised("minimal-corner");
  raw.erase("position");
  // An unparsable dimColor and a non-string accent both fall back to black; the track keeps its
  // alpha of 51.
  raw["dimColor"] = "nope";
  raw["accent"] = 7;
  render::Scene s = render_raw("minimal-corner", raw, f);
  // showCentis defaults to true, so the text includes hundredths.
  const TextLayout full = lay("1:05.40  /  62:05.00", "montserrat", 32, 1.1f, 0.64f, false, 1920, Alignment::Start);
  EXPECT_DOUBLE_EQ(all_of<GlyphsCmd>(s)[0]->transform.e, (1920 - full.width) / 2);
  fills = all_of<FillCmd>(s);
  EXPECT_EQ(solid(fills[0]->brush), hex(0, 51));
  EXPECT_EQ(solid(fills[1]->brush), hex(0));
}

}  // namespace
}  // namespace melvox::component::tvtest

// Cinematic Bar.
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

// At the default 1920 by 1080 frame the bar is 96 tall, so a bottom bar spans y 984 to 1080 and
// its middle is y 1032. 65.9 s is cut to 1:05, and 222 s prints as 3:42.
TEST(CinematicBarRender, BottomBarTextsDotAndLine) {
  Frame f;
  f.time_sec = 65.9;
  f.duration_sec = 222;
  f.progress = 0.5;
  render::Scene s = render_tv("cinematic-bar", {}, f);
  // The bar is the first command, so the texts, dot and line are drawn over it.
  EXPECT_EQ(kinds(s).front(), 'F');
  auto fills = all_of<FillCmd>(s);
  // The four fills are the bar, the centre dot, the line's track and the played part of the line.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{0, 984, 1920, 1080}));
  EXPECT_EQ(solid(fills[0]->brush), hex(0x0a0608));
  EXPECT_EQ(std::get<render::Circle>(fills[1]->shape), (render::Circle{{960, 1032}, 4}));
  EXPECT_EQ(solid(fills[1]->brush), hex(0xf59e0b));
  // The line runs along the bar's upper edge, inside it.
  EXPECT_EQ(std::get<Rect>(fills[2]->shape), (Rect{0, 984, 1920, 987}));
  EXPECT_EQ(solid(fills[2]->brush), hex(0xfafaf9, 31));
  // A progress of 0.5 over 1920 gives a played width of 960.
  EXPECT_EQ(std::get<Rect>(fills[3]->shape), (Rect{0, 984, 960, 987}));

  // The spacing is tracking times size: 0.3 × 32 = 9.6 px.
  const float S = 32;
  const float spacing = static_cast<float>(0.3 * 32.0);
  const TextLayout e = lay("1:05", "montserrat", S, 1, spacing, true, 1920, Alignment::Start);
  const TextLayout t = lay("3:42", "montserrat", S, 1, spacing, true, 1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  const size_t ne = glyph_ids(e).size();
  // The scene's glyphs are the elapsed text followed by the total, concatenated in that order.
  EXPECT_EQ(glyph_ids(g), [&] {
    auto v = glyph_ids(e);
    auto w = glyph_ids(t);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  }());
  // The inset is 0.6 of the bar height, 0.6 × 96 = 57.6. Each text is centred vertically on the
  // bar's middle at y 1032.
  EXPECT_EQ(g.front()->transform, Affine::translate(0.6 * 96, 1032 - 0.5 * e.height));
  EXPECT_EQ(solid(g.front()->brush), hex(0xfafaf9));
  // The total is placed so that its right edge is 57.6 from the frame's right edge. The next check
  // restates this through the translation's e term.
  EXPECT_EQ(g.back()->transform, Affine::translate(1920 - 0.6 * 96 - t.width, 1032 - 0.5 * t.height));
  EXPECT_NEAR(g.back()->transform.e + t.width, 1920 - 57.6, 1e-9);
  EXPECT_EQ(solid(g.back()->brush), hex(0xa8a29e));
  // This guards against an empty elapsed layout, which would let the glyph comparison pass on the
  // total alone.
  EXPECT_GT(ne, 0u);
}

TEST(CinematicBarRender, TopForAnythingButBottomAndNoLineWhenOff) {
  // Only the exact string "bottom" gives a bottom bar. A different case, an empty string and null
  // all put the bar at the top.
  for (json edge : {json("top"), json("Bottom"), json(""), json(nullptr)}) {
    // Raw settings: normalisation would turn the odd values into the default.
    json raw = normalised("cinematic-bar");
    raw["edge"] = edge;
    // render_raw passes the settings through without normalising them, so the odd edge values
    // reach the visual unchanged.
    render::Scene s = render_raw("cinematic-bar", raw);
    auto fills = all_of<FillCmd>(s);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{0, 0, 1920, 96})) << edge;
    // Along the lower edge of a top bar.
    EXPECT_EQ(std::get<Rect>(fills[2]->shape), (Rect{0, 93, 1920, 96})) << edge;
    // With the frame render_raw uses here, the played line has zero width.
    EXPECT_EQ(std::get<Rect>(fills[3]->shape).width(), 0);
  }
  // Turning showProgress off drops both the track and the played line, which leaves only the bar
  // and the dot.
  render::Scene s = render_tv("cinematic-bar", {{"showProgress", false}});
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<render::Circle>(fills[1]->shape));
  // Whole seconds, truncated; a zero duration shows 0:00.
  Frame f;
  // 3599.99 s is truncated to 3599 s, which prints as 59:59 and not as 60:00.
  f.time_sec = 3599.99;
  f.duration_sec = 0;
  s = render_tv("cinematic-bar", {}, f);
  const float spacing = static_cast<float>(0.3 * 32.0);
  auto want = glyph_ids(lay("59:59", "montserrat", 32, 1, spacing, true, 1920, Alignment::Start));
  auto zero = glyph_ids(lay("0:00", "montserrat", 32, 1, spacing, true, 1920, Alignment::Start));
  want.insert(want.end(), zero.begin(), zero.end());
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(s)), want);
}

}  // namespace
}  // namespace melvox::component::tvtest

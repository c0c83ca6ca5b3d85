// Big Clock.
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

TEST(BigClockRender, ShadowThenTextAroundTheConfiguredHeight) {
  Frame f;
  f.time_sec = 65.427;
  render::Scene s = render_tv("big-clock", {}, f);
  auto g = all_of<GlyphsCmd>(s);
  ASSERT_EQ(g.size() % 2, 0u);
  ASSERT_EQ(g.size(), s.commands().size());
  const size_t half = g.size() / 2;
  const TextLayout want = lay("1:05.42", "anton", 280, 0.9f, -0.03f * 280.0f, false, 1920, Alignment::Center);
  std::vector<const GlyphsCmd*> shadow(g.begin(), g.begin() + half), text(g.begin() + half, g.end());
  EXPECT_EQ(glyph_ids(shadow), glyph_ids(want));
  EXPECT_EQ(glyph_ids(text), glyph_ids(want));
  const double y = 1080 * 0.5 + 0.35 * 1080 - want.height * 0.5;
  EXPECT_DOUBLE_EQ(text[0]->transform.e, 0);
  EXPECT_DOUBLE_EQ(text[0]->transform.f, y);
  // Straight below by 4 % of the size, never sideways.
  EXPECT_DOUBLE_EQ(shadow[0]->transform.e, 0);
  EXPECT_NEAR(shadow[0]->transform.f - y, 11.2, 1e-9);
  EXPECT_EQ(solid(shadow[0]->brush), hex(0x000000, 115));
  EXPECT_EQ(solid(text[0]->brush), hex(0xfafaf9));
  EXPECT_EQ(text[0]->font_size, 280.0f);
  // The line fits and is centred by the layout.
  EXPECT_GT(text[0]->glyphs[0].x, 100.0f);
}

TEST(BigClockRender, TextDependsOnTheTimeOnly) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{0, "0:00.00"}, {-4, "0:00.00"}, {NAN, "0:00.00"}, {INFINITY, "0:00.00"}, {59.999, "0:59.99"},
               {60, "1:00.00"}, {3600, "60:00.00"}, {3599.99, "59:59.98"}};
  for (const auto& c : cases) {
    Frame f;
    f.time_sec = c.t;
    f.duration_sec = 5;
    f.progress = 1;
    f.frame = 99;
    render::Scene s = render_tv("big-clock", {}, f);
    auto g = all_of<GlyphsCmd>(s);
    std::vector<const GlyphsCmd*> text(g.begin() + g.size() / 2, g.end());
    EXPECT_EQ(glyph_ids(text), glyph_ids(lay(c.text, "anton", 280, 0.9f, -8.4f, false, 1920, Alignment::Center)))
        << c.t;
  }
}

TEST(BigClockRender, OffsetsAlphaAndFallbacks) {
  // yOffset 0 centres the box; -50 puts its middle on the top edge.
  for (double off : {0.0, -50.0, 50.0}) {
    render::Scene s = render_tv("big-clock", {{"yOffset", off}});
    const auto& text = *all_of<GlyphsCmd>(s).back();
    const TextLayout l = lay("0:00.00", "anton", 280, 0.9f, -8.4f, false, 1920, Alignment::Center);
    EXPECT_DOUBLE_EQ(text.transform.f + l.height / 2, 540 + off / 100 * 1080) << off;
  }
  // A zero strength still draws the shadow, transparent.
  render::Scene s = render_tv("big-clock", {{"shadowAlpha", 0}});
  EXPECT_EQ(solid(at<GlyphsCmd>(s, 0).brush).a, 0.0f);
  // Unparsable colours: black text, a black shadow at the configured strength.
  json raw = normalised("big-clock");
  raw["textColor"] = "#12345";
  raw["shadowColor"] = "red";
  raw["shadowAlpha"] = 2;
  s = render_raw("big-clock", raw);
  EXPECT_EQ(solid(at<GlyphsCmd>(s, 0).brush), hex(0, 255));
  EXPECT_EQ(solid(all_of<GlyphsCmd>(s).back()->brush), hex(0));
  // Too wide for the frame: not centred, it starts at the left edge.
  Frame narrow;
  narrow.width = 640;
  narrow.height = 360;
  s = render_tv("big-clock", {{"size", 600}}, narrow);
  EXPECT_LT(std::fabs(all_of<GlyphsCmd>(s).back()->glyphs[0].x), 60.0f);
}

}  // namespace
}  // namespace melvox::component::tvtest

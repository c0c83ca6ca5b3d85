// The ticker band: band and clip, the tiles that cover it, the scroll, section labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "component/templates/classic_scene_support.hpp"

namespace melvox::component::tpl2 {
namespace {

// tile rebuilds the tile layout the template is expected to use, and the tests compare the
// rendered scene against it.
class MarqueeRollTest : public ::testing::Test {
 protected:
  std::unique_ptr<Template> t = by_id("marquee-roll");

  // The tile layout as the template lays it out for the landscape band at the defaults.
  TextLayout tile(const std::string& text, const std::string& sep, double band = 200.0, double scale = 1.0,
                  bool upper = true) {
    std::string s;
    // One tile is the text followed by the separator, repeated three times.
    for (int i = 0; i < 3; ++i) s += text + sep;
    // The font size is 62% of the band height times the scale. A 200-pixel band gives 124.
    const float size = static_cast<float>(band * 0.62 * scale);
    // The wrap width is huge so the tile stays on one line. The letter spacing is 4% of the size.
    return layout_text(fonts(), s, "bebas", size, 1.0f, 0.04f * size, upper, 10000000.0f, Alignment::Start);
  }

  // Tile origins, one per distinct translation of the glyph commands.
  static std::vector<double> tile_xs(const render::Scene& scene) {
    std::vector<double> xs;
    for (const auto* g : all_of<render::GlyphsCmd>(scene)) {
      // A new origin is recorded each time the x translation changes between consecutive glyph
      // commands. This relies on each tile's runs being consecutive and sharing one translation.
      if (xs.empty() || xs.back() != g->transform.e) xs.push_back(g->transform.e);
    }
    return xs;
  }
};

// A 200-pixel band is centred in 360, so it runs from y 80 to 280, and the clip layer uses the
// same rectangle. Tiles start at 40 − Tw and step by Tw while x < 640.
TEST_F(MarqueeRollTest, FirstFrameIsBandClipAndTilesFromFortyMinusTileWidth) {
  const json cfg = config_with(*t);
  const render::Scene scene = render_line(*t, cfg, {.text = "Go now", .frame = 0, .width = 640, .height = 360});
  const auto& cmds = scene.commands();
  ASSERT_GE(cmds.size(), 4u);

  const auto* band = std::get_if<render::FillCmd>(&cmds[0]);
  ASSERT_TRUE(band);
  const render::Rect want{0, 80, 640, 280};
  EXPECT_EQ(std::get<render::Rect>(band->shape), want);
  EXPECT_EQ(color_of(band->brush), rgb8(0xfa, 0xcc, 0x15));
  EXPECT_EQ(band->rule, render::FillRule::NonZero);

  const auto* layer = std::get_if<render::PushLayerCmd>(&cmds[1]);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->alpha, 1.0f);
  EXPECT_EQ(layer->blend, render::BlendMode{});
  EXPECT_EQ(std::get<render::Rect>(layer->clip), want);
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(cmds.back()));

  const TextLayout oracle = tile("Go now", " \u2605 ");
  const double Tw = oracle.width;
  // Since Tw > 40, the first tile starts left of x 0 and covers the band's left end.
  ASSERT_GT(Tw, 40.0);
  std::vector<double> want_xs;
  for (double x = 40.0 - Tw; x < 640.0; x += Tw) want_xs.push_back(x);
  EXPECT_EQ(tile_xs(scene), want_xs);
  const auto glyphs = all_of<render::GlyphsCmd>(scene);
  EXPECT_EQ(glyphs.size(), want_xs.size() * run_count(oracle));
  for (const auto* g : glyphs) {
    // Every glyph run is centred on y 180.
    EXPECT_EQ(g->transform.f, 180.0 - oracle.height / 2.0);
    EXPECT_EQ(color_of(g->brush), rgb8(0x0a, 0x0a, 0x0a));  // opaque from the first frame
  }
  // Every glyph command sits between the push and the pop.
  EXPECT_EQ(cmds.size(), glyphs.size() + 3);
}

// The scroll is fmod(speed·f, Tw), taken away from 40 − Tw. The first tile therefore stays in (40
// − 2Tw, 40 − Tw]. For example, speed 8 at frame 40 moves it back by 320 mod Tw.
TEST_F(MarqueeRollTest, ScrollsBySpeedAndWrapsEveryTile) {
  const TextLayout oracle = tile("Go now", " \u2605 ");
  const double Tw = oracle.width;
  for (uint32_t f : {1u, 7u, 40u, 333u}) {
    for (double speed : {1.0, 8.0, 24.0}) {
      const json cfg = config_with(*t, {{"speed", speed}});
      const auto xs = tile_xs(render_line(*t, cfg, {.text = "Go now", .frame = f}));
      ASSERT_FALSE(xs.empty());
      // The exact equality holds because the expected value is computed in the same order as the
      // scroll.
      EXPECT_EQ(xs.front(), 40.0 - std::fmod(speed * f, Tw) - Tw) << f << " " << speed;
      EXPECT_LE(xs.front(), 40.0 - Tw);
      EXPECT_GT(xs.front(), 40.0 - 2 * Tw);
    }
  }
  // No entry, exit or beat: the last frame of the line and any tempo draw the same band.
  const json cfg = config_with(*t);
  // The band must not depend on the line length or the tempo, down to the last frame.
  EXPECT_EQ(scene_text(render_line(*t, cfg, {.frame = 89, .frames = 90, .frames_per_beat = 0.25f})),
            scene_text(render_line(*t, cfg, {.frame = 89, .frames = 9000, .frames_per_beat = 40.0f})));
}

TEST_F(MarqueeRollTest, SeparatorStarOrBullet) {
  const std::string star = scene_text(render_line(*t, config_with(*t), {.text = "Hey"}));
  const std::string bullet = scene_text(render_line(*t, config_with(*t, {{"separator", false}}), {.text = "Hey"}));
  json missing = config_with(*t);
  missing.erase("separator");
  EXPECT_NE(star, bullet);
  // A missing separator key and the integer 1 both give the bullet scene, so 1 is not read as
  // true.
  EXPECT_EQ(scene_text(render_line(*t, missing, {.text = "Hey"})), bullet);
  const json not_bool = config_with(*t, {{"separator", 1}});
  EXPECT_EQ(scene_text(render_line(*t, not_bool, {.text = "Hey"})), bullet);

  // The bullet tile is the text and "   •   " three times over.
  const TextLayout oracle = tile("Hey", "   \u2022   ");
  const auto xs = tile_xs(render_line(*t, config_with(*t, {{"separator", false}}), {.text = "Hey"}));
  ASSERT_FALSE(xs.empty());
  // With the bullet separator, the first tile starts exactly one bullet-tile width before x 40.
  EXPECT_EQ(xs.front(), 40.0 - oracle.width);
}

// The band height is 200 in landscape, 180 in square (0.9), and 156 in portrait (0.78). A zero
// width or height falls back to 200. The band spans the full width, so x1 equals w, and a zero
// width has no glyphs to check.
TEST_F(MarqueeRollTest, BandAndTextFollowTheShape) {
  struct Case {
    uint32_t w, h;
    double band;
  } cases[] = {{640, 360, 200.0}, {400, 400, 180.0}, {360, 640, 156.0}, {0, 300, 200.0}, {300, 0, 200.0}};
  for (const auto& c : cases) {
    const render::Scene scene = render_line(*t, config_with(*t), {.text = "Shape", .width = c.w, .height = c.h});
    ASSERT_FALSE(scene.commands().empty()) << c.w << "x" << c.h;
    const auto* band = std::get_if<render::FillCmd>(&scene.commands()[0]);
    ASSERT_TRUE(band);
    const render::Rect r = std::get<render::Rect>(band->shape);
    EXPECT_DOUBLE_EQ(r.height(), c.band) << c.w << "x" << c.h;
    EXPECT_EQ(r.x1, static_cast<double>(c.w));
    const auto glyphs = all_of<render::GlyphsCmd>(scene);
    if (c.w > 0) {
      ASSERT_FALSE(glyphs.empty());
      EXPECT_EQ(glyphs[0]->font_size, static_cast<float>(c.band * 0.62 * 1.0));
    }
  }
}

TEST_F(MarqueeRollTest, SectionLabelIsStaticAndIgnoresFontScale) {
  struct Case {
    uint32_t w, h;
    float size;
  } cases[] = {{640, 360, 48.0f}, {400, 400, 43.2f}, {360, 640, 37.44f}, {640, 0, 48.0f}};
  for (const auto& c : cases) {
    for (double scale : {0.5, 1.6}) {
      const json cfg = config_with(*t, {{"fontScale", scale}, {"uppercase", false}});
      const Line line{.text = "Chorus", .kind = model::LineKind::Section, .frame = 0, .width = c.w, .height = c.h};
      const render::Scene scene = render_line(*t, cfg, line);
      const auto glyphs = all_of<render::GlyphsCmd>(scene);
      // A section draws only glyphs, at (0, 200), with no band or clip layer.
      ASSERT_EQ(glyphs.size(), scene.commands().size());  // no band, no clip
      ASSERT_FALSE(glyphs.empty());
      for (const auto* g : glyphs) {
        EXPECT_EQ(g->font_size, c.size);
        EXPECT_EQ(g->transform.e, 0.0);
        EXPECT_EQ(g->transform.f, 200.0);
        EXPECT_EQ(color_of(g->brush), rgb8(0xfd, 0xe0, 0x47));
      }
      // Capitals always, whatever `uppercase` says.
      const TextLayout oracle = layout_text(fonts(), "Chorus", "bebas", c.size, 1.1f, 0.4f * c.size, true,
                                            static_cast<float>(c.w), Alignment::Center);
      // The first glyph and its x position must match a capitals layout with letter spacing
      // 0.4·size, centred in the canvas width.
      EXPECT_EQ(glyphs[0]->glyphs[0].id, oracle.lines[0].runs[0].glyphs[0].id);
      EXPECT_EQ(glyphs[0]->glyphs[0].x, static_cast<float>(oracle.lines[0].runs[0].offset +
                                                            oracle.lines[0].runs[0].glyphs[0].x_offset));
    }
  }
}

TEST_F(MarqueeRollTest, ZeroFontSizeStepsOnePixel) {
  // Only an unnormalised setting can give a zero size: the tile is 0 wide, the step 1 pixel.
  const json cfg = config_with(*t, {{"fontScale", 0}});
  const auto xs = tile_xs(render_line(*t, cfg, {.text = "Hi", .frame = 5, .width = 200, .height = 120}));
  // A zero-wide tile steps by 1 pixel, from 40 − 1 = 39 while x < 200. That gives the 161 origins
  // 39 to 199.
  ASSERT_EQ(xs.size(), 200u - 39u);
  EXPECT_EQ(xs.front(), 39.0);
  EXPECT_EQ(xs.back(), 199.0);
}

TEST_F(MarqueeRollTest, NarrowTileLeavesTheLeftEndUncovered) {
  // A tile below 20 pixels always starts right of the band's left end.
  const json cfg = config_with(*t, {{"fontScale", 0.004}, {"separator", false}});
  for (uint32_t f = 0; f < 12; ++f) {
    const auto xs = tile_xs(render_line(*t, cfg, {.text = "", .frame = f, .width = 120, .height = 90}));
    ASSERT_FALSE(xs.empty());
    EXPECT_GT(xs.front(), 0.0) << f;
    EXPECT_LT(xs.front(), 40.0) << f;
  }
}

TEST_F(MarqueeRollTest, RasterisedBandAndText) {
  // An 80-pixel band from y 50 to 130; the text's cap height stays well inside it.
  const json cfg = config_with(*t, {{"bandHeight", 80}});
  const render::Scene scene = render_line(*t, cfg, {.text = "Marquee roll", .frame = 12, .width = 320, .height = 180});
  const Pixels px = rasterise_scene(scene, 320, 180, "marquee_roll");
  // Rows 40 and 140 lie outside the band, where the rasterised background is opaque black.
  EXPECT_EQ(px.at(160, 40), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(px.at(160, 140), (std::array<int, 4>{0, 0, 0, 255}));
  int band = 0, dark = 0;
  for (uint32_t x = 0; x < 320; ++x) {
    // Row 52 must be band colour across all 320 columns. Row 90, near the text's middle, must hold
    // at least 30 pixels in the text colour.
    band += px.at(x, 52) == std::array<int, 4>{0xfa, 0xcc, 0x15, 255} ? 1 : 0;
    dark += px.at(x, 90) == std::array<int, 4>{0x0a, 0x0a, 0x0a, 255} ? 1 : 0;
  }
  EXPECT_EQ(band, 320);  // the band's top rows carry no glyph
  EXPECT_GT(dark, 30);   // text across its middle row
}

// Rendering the same line twice with the same configuration must give the same scene text.
TEST_F(MarqueeRollTest, SameContextSameScene) {
  const json cfg = config_with(*t);
  const Line line{.text = "Again and again", .frame = 17};
  EXPECT_EQ(scene_text(render_line(*t, cfg, line)), scene_text(render_line(*t, cfg, line)));
}

}  // namespace
}  // namespace melvox::component::tpl2

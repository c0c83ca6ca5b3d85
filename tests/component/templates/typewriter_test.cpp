// Typewriter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_templates_support.hpp"
#include "component/text.hpp"
#include "component/anim.hpp"

namespace melvox::component {
namespace {

using testing::alpha_of;
using testing::commands_of;
using testing::config_with;
using testing::fingerprint;
using testing::LineArgs;
using testing::q8;
using testing::render_line;

// Sums glyphs over every glyph command, so the count of typed characters does not depend on how
// the runs are split.
size_t glyph_total(const render::Scene& s) {
  size_t n = 0;
  for (const auto* g : commands_of<render::GlyphsCmd>(s)) n += g->glyphs.size();
  return n;
}

struct TypewriterTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("typewriter");
  // Ten distinct letters over 300 frames, so the exit fade does not touch the frames tested.
  static LineArgs letters(uint32_t frame) {
    LineArgs a;
    a.text = "ABCDEFGHIJ";
    a.frame = frame;
    a.frames = 300;
    return a;
  }
};

TEST_F(TypewriterTest, FrameZeroShowsOnlyTheCaret) {
  // With no character typed yet, the caret rectangle is the only command.
  const render::Scene s = render_line(*t, config_with(*t), letters(0));
  ASSERT_EQ(s.commands().size(), 1u);
  const auto& caret = std::get<render::FillCmd>(s.commands()[0]);
  const auto& r = std::get<render::Rect>(caret.shape);
  // The caret's left edge sits at x 326 for empty text. It is 0.18 of the 110 px size wide and
  // spans ±0.45 of it around the vertical centre, 180.
  EXPECT_DOUBLE_EQ(r.x0, 326.0);
  EXPECT_DOUBLE_EQ(r.x1, 326.0 + 0.18 * 110);
  EXPECT_DOUBLE_EQ(r.y0, 180 - 0.45 * 110);
  EXPECT_DOUBLE_EQ(r.y1, 180 + 0.45 * 110);
  EXPECT_EQ(*testing::solid(caret.brush), render::Color::rgba8(0x22, 0xd3, 0xee));
}

TEST_F(TypewriterTest, CharactersTypedAtTheRate) {
  struct Case {
    json cps;
    uint32_t frame;
    size_t shown;
  } cases[] = {
      {4, 14, 1}, {4, 15, 2},  {4, 74, 9},   // one every 7.5 frames
      {60, 3, 6}, {60, 9, 10}, {60, 200, 10},  // two per frame, never past the text
      {0, 29, 0}, {0, 30, 1},                // c = max(cps, 1): one per second
      {22, 1, 0}, {22, 2, 1},                // the first one at f >= 30 / 22
  };
  for (const auto& c : cases) {
    const render::Scene s = render_line(*t, config_with(*t, {{"cps", c.cps}, {"caretBlink", false}}), letters(c.frame));
    EXPECT_EQ(glyph_total(s), c.shown) << "cps " << c.cps << " frame " << c.frame;
  }
  json raw = config_with(*t);
  // With cps absent, frame 30 shows exactly one glyph, matching the one-per-second floor that cps
  // 0 gets.
  raw.erase("cps");
  EXPECT_EQ(glyph_total(render_line(*t, raw, letters(30))), 1u);
}

TEST_F(TypewriterTest, CaretBlinksEveryTwelveFrames) {
  struct Case {
    bool blink;
    uint32_t frame;
    bool caret;
  } cases[] = {{true, 0, true}, {true, 11, true}, {true, 12, false}, {true, 23, false},
               {true, 24, true}, {false, 12, true}, {false, 23, true}};
  for (const auto& c : cases) {
    const render::Scene s = render_line(*t, config_with(*t, {{"caretBlink", c.blink}}), letters(c.frame));
    EXPECT_EQ(commands_of<render::FillCmd>(s).size(), c.caret ? 1u : 0u) << c.blink << " " << c.frame;
  }
}

TEST_F(TypewriterTest, ExitFadesTextAndCaretTogether) {
  LineArgs a = letters(13);
  a.frames = 15;
  // In a 15-frame line, frame 13 is still fully opaque and frame 14 is halfway faded. The caret
  // and every glyph command share that alpha.
  auto s = render_line(*t, config_with(*t, {{"caretBlink", false}}), a);
  EXPECT_FLOAT_EQ(testing::solid(commands_of<render::FillCmd>(s).at(0)->brush)->a, 1.0f);
  a.frame = 14;  // e = 1/2
  s = render_line(*t, config_with(*t, {{"caretBlink", false}}), a);
  EXPECT_FLOAT_EQ(testing::solid(commands_of<render::FillCmd>(s).at(0)->brush)->a, 128 / 255.0f);
  for (const auto* g : commands_of<render::GlyphsCmd>(s)) EXPECT_FLOAT_EQ(alpha_of(*g), 128 / 255.0f);

  // One frame: the caret alone, opaque.
  a.frames = 1;
  a.frame = 0;
  // Default config here, so blink is on; frame 0 is in the caret's visible half.
  s = render_line(*t, config_with(*t), a);
  ASSERT_EQ(s.commands().size(), 1u);
  EXPECT_FLOAT_EQ(testing::solid(std::get<render::FillCmd>(s.commands()[0]).brush)->a, 1.0f);
}

TEST_F(TypewriterTest, SectionsAndWideTextPlaceTheCaret) {
  LineArgs a = letters(100);
  a.text = "intro";
  a.kind = model::LineKind::Section;
  const render::Scene s = render_line(*t, config_with(*t, {{"caretBlink", false}}), a);
  const auto g = commands_of<render::GlyphsCmd>(s);
  ASSERT_EQ(g.size(), 1u);
  // Section text is drawn at 48 px in its own colour and is cased independently of its input, yet
  // the caret is still drawn.
  EXPECT_FLOAT_EQ(g[0]->font_size, 48.0f);
  EXPECT_EQ(*testing::solid(g[0]->brush), render::Color::rgba8(0x64, 0x74, 0x8b));
  a.text = "INTRO";
  EXPECT_EQ(fingerprint(render_line(*t, config_with(*t, {{"caretBlink", false}}), a)), fingerprint(s));
  ASSERT_EQ(commands_of<render::FillCmd>(s).size(), 1u);

  // One word wider than the frame: the caret is pushed in from the right edge.
  a = letters(100);
  const render::Scene wide = render_line(*t, config_with(*t, {{"fontScale", 1.6}, {"caretBlink", false}}), a);
  const auto& r = std::get<render::Rect>(commands_of<render::FillCmd>(wide).at(0)->shape);
  // The size goes through float as the template computes it, 1.6·110 = 176, so the double
  // comparisons match exactly.
  const double size = static_cast<float>(1.6 * 110.0);
  // The word is wider than the frame, so the caret's right edge is held at x 640 instead of
  // following the text.
  EXPECT_DOUBLE_EQ(r.x0, 640 - 0.18 * size);
  EXPECT_DOUBLE_EQ(r.y0, 180 - 0.45 * size);

  // Classes and the degenerate frame.
  struct Case {
    uint32_t w, h;
    float size;
  } cases[] = {{1080, 1080, 94.6f}, {1080, 1920, 82.5f}, {0, 0, 110.0f}};
  for (const auto& c : cases) {
    LineArgs b = letters(40);
    b.width = c.w;
    b.height = c.h;
    auto gs = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), b));
    ASSERT_FALSE(gs.empty());
    EXPECT_FLOAT_EQ(gs[0]->font_size, c.size) << c.w << "x" << c.h;
  }
}

TEST_F(TypewriterTest, RasterisedCaretIsTheCaretColour) {
  // Frame 5 falls in the caret's visible half of the blink.
  const render::Scene s = render_line(*t, config_with(*t), letters(5));
  const auto& r = std::get<render::Rect>(commands_of<render::FillCmd>(s).at(0)->shape);
  const auto px = testing::rasterise_scene(s, 640, 360);
  // Samples the centre column of the caret rectangle on the middle row, 180, where only the caret
  // covers the pixel.
  const auto mid = px.at(static_cast<uint32_t>(r.center().x), 180);
  EXPECT_EQ(mid, (std::array<int, 4>{0x22, 0xd3, 0xee, 255}));
}

}  // namespace
}  // namespace melvox::component

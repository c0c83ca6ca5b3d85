/*
 * Tests shared template helpers: the aspect class chosen from a frame size, the six leading text
 * schema fields, drawing a single glyph with its own offset, scale and rotation, and the section
 * label. A font registry built once serves every test, and glyph_cmds fails any scene that holds a
 * command other than glyphs. GlyphFixture lays out "Wave" and checks where single-glyph transforms
 * land against the plain run. The SectionLabel fixture draws a Section line at a chosen frame and
 * frame size, then checks size and place by aspect class, forced upper case and spacing, the fade
 * envelope, and fallbacks for bad settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/tplcommon.hpp"
#include "component/anim.hpp"

namespace melvox::component {
namespace {

// A function-local static registers the fonts on first use and shares them across all tests.
FontRegistry& fonts() {
  static FontRegistry reg = register_fonts();
  return reg;
}

// Also records a failure for any non-glyph command, since these helpers are expected to emit only
// text.
std::vector<const render::GlyphsCmd*> glyph_cmds(const render::Scene& scene) {
  std::vector<const render::GlyphsCmd*> out;
  for (const auto& c : scene.commands()) {
    EXPECT_TRUE(std::holds_alternative<render::GlyphsCmd>(c));
    if (auto* g = std::get_if<render::GlyphsCmd>(&c)) out.push_back(g);
  }
  return out;
}

// The boundary cases show 1049/1000 and 1050/1000 still counting as Square while 1060/1000 does
// not; any zero side falls back to Landscape. The enum values are pinned as well.
TEST(TplAspect, ClassFromRatio) {
  struct Case {
    uint32_t w, h;
    AspectClass want;
  } cases[] = {
      {1080, 1080, AspectClass::Square},   {1080, 1920, AspectClass::Portrait}, {1920, 1080, AspectClass::Landscape},
      {1000, 1049, AspectClass::Square},   {1050, 1000, AspectClass::Square},   {1000, 1060, AspectClass::Portrait},
      {1060, 1000, AspectClass::Landscape}, {0, 1080, AspectClass::Landscape},  {1080, 0, AspectClass::Landscape},
      {0, 0, AspectClass::Landscape},
  };
  for (const auto& c : cases) EXPECT_EQ(aspect_class(c.w, c.h), c.want) << c.w << "x" << c.h;
  EXPECT_EQ(static_cast<int>(AspectClass::Portrait), 1);
  EXPECT_EQ(static_cast<int>(AspectClass::Square), 2);
}

TEST(TplSchema, SixLeadingFields) {
  // The font and accent arguments become the font and accentColor defaults; the `true` becomes the
  // uppercase default.
  FieldList f = pack_text_schema("bebas", true, "#ff3366");
  ASSERT_EQ(f.size(), 6u);
  struct Want {
    const char* key;
    ControlKind control;
    const char* label;
    const char* group;
    json def;
  } want[] = {
      {"textColor", ControlKind::Color, "Text", "Colors", "#f8fafc"},
      {"sectionColor", ControlKind::Color, "Section label", "Colors", "#94a3b8"},
      {"accentColor", ControlKind::Color, "Accent", "Colors", "#ff3366"},
      {"font", ControlKind::Select, "Font", "Type", "bebas"},
      {"uppercase", ControlKind::Toggle, "Uppercase", "Type", true},
      {"fontScale", ControlKind::Slider, "Font scale", "Type", 1.0},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i].key, want[i].key);
    EXPECT_EQ(f[i].control, want[i].control) << want[i].key;
    EXPECT_EQ(f[i].label, want[i].label);
    EXPECT_EQ(f[i].group, std::optional<std::string>(want[i].group));
    EXPECT_EQ(f[i].default_value, want[i].def) << want[i].key;
  }
  // The font select lists eight fonts from Anton to Pacifico; only the font scale slider has a
  // range, 0.5 to 1.6 in steps of 0.05.
  ASSERT_TRUE(f[3].options.has_value());
  ASSERT_EQ(f[3].options->size(), 8u);
  EXPECT_EQ(f[3].options->front(), (SelectOption{"anton", "Anton"}));
  EXPECT_EQ(f[3].options->back(), (SelectOption{"pacifico", "Pacifico"}));
  EXPECT_EQ(f[5].min, 0.5);
  EXPECT_EQ(f[5].max, 1.6);
  EXPECT_EQ(f[5].step, 0.05);
  EXPECT_FALSE(f[0].min.has_value());
  EXPECT_FALSE(f[4].options.has_value());
}

// "Wave" is laid out at 60 px with spacing 4, centred in a 400 px box at (100, 50), giving four
// glyphs.
struct GlyphFixture : ::testing::Test {
  TextBlock block;
  std::vector<PositionedGlyph> glyphs;
  void SetUp() override {
    block.layout = layout_text(fonts(), "Wave", "anton", 60, 1.1f, 4, false, 400, Alignment::Center);
    block.x = 100;
    block.y = 50;
    block.width = 400;
    block.height = block.layout.height;
    glyphs = collect_glyph_runs(block.layout);
    ASSERT_EQ(glyphs.size(), 4u);
  }
  // Draws glyph i on its own and checks the command holds one glyph at (0, 0) in the glyph's font
  // and size with the given colour, so all placement must come from the returned transform.
  render::Affine draw(size_t i, double dx, double dy, double sx, double sy, double rot, double px = 0,
                      double py = 0) {
    render::Scene scene;
    draw_glyph_transformed(scene, block, glyphs[i], dx, dy, sx, sy, rot, px, py, {1, 0, 0, 0.5f});
    auto cmds = glyph_cmds(scene);
    EXPECT_EQ(cmds.size(), 1u);
    const auto& g = *cmds[0];
    EXPECT_EQ(g.font, glyphs[i].font);
    EXPECT_EQ(g.font_size, 60.0f);
    EXPECT_EQ(std::get<render::Color>(g.brush), (render::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(g.glyphs.size(), 1u);
    EXPECT_EQ(g.glyphs[0].id, glyphs[i].glyph_id);
    EXPECT_EQ(g.glyphs[0].x, 0.0f);
    EXPECT_EQ(g.glyphs[0].y, 0.0f);
    return g.transform;
  }
};

void expect_point(render::Point got, double x, double y) {
  EXPECT_NEAR(got.x, x, 1e-9);
  EXPECT_NEAR(got.y, y, 1e-9);
}

// With no offset, unit scale and no rotation, each glyph lands within 1e-3 of where the whole run
// draws it.
TEST_F(GlyphFixture, IdentityLandsWhereTheRunWouldDrawIt) {
  render::Scene runs;
  draw_glyph_runs(runs, block.layout, render::Affine::translate(block.x, block.y), {1, 1, 1, 1});
  auto cmds = glyph_cmds(runs);
  ASSERT_EQ(cmds.size(), 1u);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    render::Affine t = draw(i, 0, 0, 1, 1, 0);
    render::Point want = cmds[0]->transform.apply({cmds[0]->glyphs[i].x, cmds[0]->glyphs[i].y});
    render::Point got = t.apply({0, 0});
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(t.a, 1, 1e-12);
    EXPECT_NEAR(t.d, 1, 1e-12);
  }
}

TEST_F(GlyphFixture, ScaleAndRotateAboutTheMiddleOfTheAdvance) {
  const auto& g = glyphs[1];
  // (bx, by) is glyph 1's baseline origin on screen; half its advance locates the pivot on the
  // baseline.
  const double bx = block.x + g.x, by = block.y + g.y, half = g.advance / 2;

  // Enlarged about the baseline middle: grows up and to both sides, the baseline stays.
  render::Affine t = draw(1, 0, 0, 1.5, 1.5, 0);
  // At scale 1.5 the pivot stays put, the origin moves 0.5 × half further left, and a point 10 px
  // above the baseline ends up 15 px above it.
  expect_point(t.apply({half, 0}), bx + half, by);
  expect_point(t.apply({0, 0}), bx + half - 1.5 * half, by);
  expect_point(t.apply({half, -10}), bx + half, by - 15);

  // Scale first, then a quarter turn clockwise: +x of the glyph points down the screen.
  t = draw(1, 0, 0, 2, 1, std::numbers::pi / 2);
  // One pixel right of the pivot scales to 2 px, and a quarter turn with y pointing down sends it
  // to 2 px below the pivot.
  expect_point(t.apply({half + 1, 0}), bx + half, by + 2);

  // The pivot offsets move the fixed point; the offset moves everything.
  t = draw(1, 7, -3, 0.5, 0.5, 0.3, 5, -20);
  // The pivot offsets (5, −20) move the fixed point away from the baseline middle; the offset (7,
  // −3) then shifts the result.
  expect_point(t.apply({half + 5, -20}), bx + half + 5 + 7, by - 20 - 3);
}

// Expected font size, top and left translation of the label for a given frame size.
struct LabelCase {
  uint32_t w, h;
  float size;
  double top, x;
};

class SectionLabel : public ::testing::Test {
 protected:
  component::TimelineLine line{"l1", "Chorus", 0, 100, model::LineKind::Section};
  json config = {{"sectionColor", "#94a3b8"}, {"font", "anton"}};

  // Sets frame_count to `frames` so the line and the context agree on the section's length.
  render::Scene draw(uint32_t frame, uint32_t frames, uint32_t w = 1920, uint32_t h = 1080) {
    line.frame_count = frames;
    LineContext ctx{line, config, fonts(), frame, frames, 15.0f, 30, w, h};
    render::Scene scene;
    draw_section_label(scene, ctx, config);
    return scene;
  }
};

TEST_F(SectionLabel, SizeAndPlacementByAspectClass) {
  const double s = component::spring(20, 30, {1, 20, 140, false}, 14.0);
  // The 22 px rise shrinks as the spring approaches 1 and is 0 once it overshoots.
  const double rise = s > 1 ? 0 : 22 - 22 * s;
  // Landscape uses 46 px in a 1700 px box centred at 960; square scales by 0.86 in 952 px at top
  // 170; portrait by 0.74 in 1000 px at top 230. A zero width still gives a box 1 px wide, so x =
  // −0.5.
  LabelCase cases[] = {
      {1920, 1080, 46.0f, 130, 960 - 850},
      {1080, 1080, static_cast<float>(46 * 0.86), 170, 540 - 476},
      {1080, 1920, static_cast<float>(46 * 0.74), 230, 540 - 500},
      {0, 1080, 46.0f, 130, 0 - 0.5},  // max width raised to 1
  };
  for (const auto& c : cases) {
    auto scene = draw(20, 100, c.w, c.h);
    auto cmds = glyph_cmds(scene);
    ASSERT_FALSE(cmds.empty()) << c.w << "x" << c.h;
    EXPECT_EQ(cmds[0]->font_size, c.size);
    EXPECT_NEAR(cmds[0]->transform.e, c.x, 1e-9);
    EXPECT_NEAR(cmds[0]->transform.f, c.top + rise, 1e-9);
    EXPECT_EQ(cmds[0]->font->key(), "anton");
  }
}

TEST_F(SectionLabel, AlwaysUpperCaseSpacedAndCentred) {
  // Uppercase, font scale and text colour are all ignored: the label stays "CHORUS" at 46 px in
  // sectionColor.
  config["uppercase"] = false;
  config["fontScale"] = 1.6;
  config["textColor"] = "#ff0000";
  auto scene = draw(30, 100);
  auto cmds = glyph_cmds(scene);
  ASSERT_EQ(cmds.size(), 1u);
  auto want = layout_text(fonts(), "CHORUS", "anton", 46, 1.1f, 0.42f * 46, false, 1700, Alignment::Center);
  auto wg = collect_glyph_runs(want);
  ASSERT_EQ(cmds[0]->glyphs.size(), wg.size());
  for (size_t i = 0; i < wg.size(); ++i) {
    EXPECT_EQ(cmds[0]->glyphs[i].id, wg[i].glyph_id);
    EXPECT_NEAR(cmds[0]->glyphs[i].x, wg[i].x, 1e-3);
  }
  // Letter spacing of 0.42 × size between neighbours.
  auto plain = collect_glyph_runs(layout_text(fonts(), "CHORUS", "anton", 46, 1.1f, 0, false, 1700, Alignment::Start));
  // Neighbouring glyphs are 0.42 × 46 = 19.32 px further apart than in the unspaced layout.
  EXPECT_NEAR((wg[1].x - wg[0].x) - (plain[1].x - plain[0].x), 0.42 * 46, 1e-3);
  // Centred: the spaced line sits in the middle of the 1700-pixel width.
  EXPECT_NEAR(want.lines[0].offset, (1700 - want.lines[0].advance) / 2, 1e-9);
  EXPECT_EQ(std::get<render::Color>(cmds[0]->brush).r, 0x94 / 255.0f);
}

TEST_F(SectionLabel, EnvelopeRisesHoldsAndFades) {
  // Returns −1 when nothing is drawn, which keeps "hidden" distinct from an alpha of 0.
  auto alpha_at = [&](uint32_t f, uint32_t frames) -> double {
    auto scene = draw(f, frames);
    auto cmds = glyph_cmds(scene);
    return cmds.empty() ? -1 : std::get<render::Color>(cmds[0]->brush).a;
  };
  EXPECT_EQ(alpha_at(0, 100), -1);   // spring at rest: nothing
  EXPECT_EQ(alpha_at(0, 1), -1);     // a one-frame section never shows
  // The label holds at full alpha at frame 83, is about half faded at 92, and is gone from frame
  // 100 on.
  EXPECT_NEAR(alpha_at(83, 100), 1.0, 1.0 / 255);
  EXPECT_NEAR(alpha_at(92, 100), 0.5, 1.5 / 255);
  EXPECT_EQ(alpha_at(100, 100), -1);
  EXPECT_EQ(alpha_at(150, 100), -1);
  // The alpha is snapped to 8 bits.
  double a = alpha_at(3, 100);
  EXPECT_NEAR(a * 255, std::round(a * 255), 1e-4);
  const double s3 = component::spring(3, 30, {1, 20, 140, false}, 14.0);
  EXPECT_FLOAT_EQ(static_cast<float>(a), static_cast<float>(std::round(s3 * 255) / 255));
}

TEST_F(SectionLabel, BadSettingsFallBack) {
  // An unparseable colour falls back to near-opaque black, and a non-string font falls back to
  // anton.
  config = {{"sectionColor", "#zzzzzz"}, {"font", 7}};
  auto scene = draw(30, 100);
  auto cmds = glyph_cmds(scene);
  ASSERT_FALSE(cmds.empty());
  auto c = std::get<render::Color>(cmds[0]->brush);
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_GT(c.a, 0.9f);
  EXPECT_EQ(cmds[0]->font->key(), "anton");

  // A hex colour without "#" is still read: ff8000 gives red 1 and green 128/255.
  config = {{"sectionColor", "ff8000"}, {"font", "pacifico"}};
  scene = draw(30, 100);
  cmds = glyph_cmds(scene);
  ASSERT_FALSE(cmds.empty());
  c = std::get<render::Color>(cmds[0]->brush);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 128 / 255.0f);
  EXPECT_EQ(cmds[0]->font->key(), "pacifico");

  // A null config, which is not an object, still draws with the default font.
  config = json();  // not an object
  scene = draw(30, 100);
  cmds = glyph_cmds(scene);
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds[0]->font->key(), "anton");
}

TEST_F(SectionLabel, SizeFollowsTheLineKind) {
  // A Chorus line on a portrait frame uses 140 × 0.74 = 103.6 px instead of the section size.
  line.kind = model::LineKind::Chorus;
  auto scene = draw(30, 100, 1080, 1920);
  auto cmds = glyph_cmds(scene);
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds[0]->font_size, static_cast<float>(140 * 0.74));
}

}  // namespace
}  // namespace melvox::component

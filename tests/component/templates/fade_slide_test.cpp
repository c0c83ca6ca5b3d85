// Fade Slide.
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

// Each test gets its own fixture, so each one renders with a template instance it does not share
// with any other test.
struct FadeSlideTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("fade-slide");
};

// A LineArgs with default values is the first frame. A line only one frame long also draws
// nothing. Both scenes must hold no commands at all.
TEST_F(FadeSlideTest, FirstFrameAndOneFrameLinesDrawNothing) {
  LineArgs a;
  EXPECT_TRUE(render_line(*t, config_with(*t), a).empty());
  a.frames = 1;
  EXPECT_TRUE(render_line(*t, config_with(*t), a).empty());
}

// The expected geometry is built here without the template. The spring progress sp at frame 10 is
// clamped to c for the slide and the bar width. A beat bob is added. The bar is centred on x 320,
// and the text follows it.
TEST_F(FadeSlideTest, BarGlowAndTextAsWritten) {
  LineArgs a;
  a.text = "Hi";
  a.frame = 10;
  const render::Scene s = render_line(*t, config_with(*t), a);
  ASSERT_EQ(s.commands().size(), 3u);
  const auto& glow = std::get<render::BlurredRectCmd>(s.commands()[0]);
  const auto& bar = std::get<render::FillCmd>(s.commands()[1]);
  const auto& text = std::get<render::GlyphsCmd>(s.commands()[2]);

  const double sp = component::spring(10, 30, {1, 18, 120, false}, 18);  // settle clamp(90 / 3, 1, 18)
  // c drives the position and the bar width. The unclamped sp drives the bob. The alpha checks cap
  // sp at 1 with min.
  const double c = std::clamp(sp, 0.0, 1.0);
  // The bob has amplitude 4, scaled by sp, with a 15-frame period. At frame 10 the phase is
  // 2π·10/15, so sin is about −0.866 and the bob is about −3.46·sp.
  const double bob = std::sin(2 * std::numbers::pi / 15 * 10) * 4 * sp;
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "poppins", 104.0f, 1.1f, 1.04f, false, 400.0f, Alignment::Center);
  // The text block and a 27-pixel gap are centred together on y 180. While the line enters, they
  // are pushed down by 60·(1−c). The 5-pixel bar starts at this y, and the text starts 27 pixels
  // below it.
  const double y = 180 - (layout.height + 27) / 2 + 60 * (1 - c) + bob;
  const double V = 90 * c;
  const render::Rect r{320 - V / 2, y, 320 + V / 2, y + 5};

  // The glow is drawn in screen space over exactly the bar's rectangle. It has corner radius 2.5
  // and blur 12.
  EXPECT_EQ(glow.transform, render::Affine::identity());
  EXPECT_NEAR(glow.rect.x0, r.x0, 1e-9);
  EXPECT_NEAR(glow.rect.y0, r.y0, 1e-9);
  EXPECT_NEAR(glow.rect.x1, r.x1, 1e-9);
  EXPECT_NEAR(glow.rect.y1, r.y1, 1e-9);
  EXPECT_EQ(glow.radius, 2.5);
  EXPECT_EQ(glow.std_dev, 12.0);
  // The glow alpha is 0.8·sp, capped at 1 and quantised by q8. Setting with_alpha(1) compares only
  // the colour channels.
  EXPECT_FLOAT_EQ(glow.color.a, q8(std::min(1.0, 0.8 * sp)));
  EXPECT_EQ(glow.color.with_alpha(1), render::Color::rgba8(0xf5, 0x9e, 0x0b));

  const auto& rr = std::get<render::RoundedRect>(bar.shape);
  EXPECT_NEAR(rr.rect.x0, r.x0, 1e-9);
  EXPECT_NEAR(rr.rect.y1, r.y1, 1e-9);
  EXPECT_DOUBLE_EQ(rr.radii[0], 2.5);
  EXPECT_FLOAT_EQ(testing::solid(bar.brush)->a, q8(std::min(1.0, sp)));

  EXPECT_FLOAT_EQ(text.font_size, 104.0f);
  // The text x offset is 120, which is (640 − 400) / 2 for the 400-pixel wrap width.
  EXPECT_NEAR(text.transform.e, 120, 1e-9);
  EXPECT_NEAR(text.transform.f, y + 27, 1e-9);
  EXPECT_FLOAT_EQ(alpha_of(text), q8(std::min(1.0, sp)));

  // Without the bar the text alone is centred.
  const render::Scene plain = render_line(*t, config_with(*t, {{"showAccentBar", false}}), a);
  // With the bar off, the scene keeps only the glyph command, and the 27-pixel gap drops out of
  // the centring.
  ASSERT_EQ(plain.commands().size(), 1u);
  EXPECT_NEAR(std::get<render::GlyphsCmd>(plain.commands()[0]).transform.f,
              180 - layout.height / 2 + 60 * (1 - c) + bob, 1e-9);
}

TEST_F(FadeSlideTest, BarStartsJustAboveFivePixels) {
  // The longest settle (18 frames) still grows the bar past 5 pixels by frame 1, so the corner
  // radius min(V, 5) / 2 is 2.5 on every drawn frame.
  LineArgs a;
  a.text = "Hi";
  a.frame = 1;
  const render::Scene s = render_line(*t, config_with(*t), a);
  ASSERT_EQ(s.commands().size(), 3u);
  const auto& rr = std::get<render::RoundedRect>(std::get<render::FillCmd>(s.commands()[1]).shape);
  // The width is checked against the raw spring at frame 1. This agrees with the clamped width
  // only while that spring is still at most 1.
  EXPECT_NEAR(rr.rect.width(), 90 * component::spring(1, 30, {1, 18, 120, false}, 18), 1e-9);
  EXPECT_GT(rr.rect.width(), 5.0);
  EXPECT_DOUBLE_EQ(rr.radii[0], 2.5);
}

// Section lines draw a single glyph command, with no glow or bar, in their own colour.
TEST_F(FadeSlideTest, SectionsAreSmallCapitalsWithoutBar) {
  LineArgs a;
  a.text = "bridge";
  a.kind = model::LineKind::Section;
  a.frame = 40;
  const render::Scene s = render_line(*t, config_with(*t, {{"fontScale", 1.5}}), a);
  const auto g = commands_of<render::GlyphsCmd>(s);
  ASSERT_EQ(s.commands().size(), g.size());
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FLOAT_EQ(g[0]->font_size, 66.0f);
  EXPECT_EQ(*testing::solid(g[0]->brush), render::Color::rgba8(0x94, 0xa3, 0xb8));
  a.text = "BRIDGE";
  // Lowercase and capital input give the same fingerprint, so section text is shown in capitals
  // whatever its case.
  EXPECT_EQ(fingerprint(s), fingerprint(render_line(*t, config_with(*t, {{"fontScale", 1.5}}), a)));
}

TEST_F(FadeSlideTest, ExitFadesWithoutVanishing) {
  LineArgs a;
  a.text = "Hi";
  a.frames = 100;
  a.frame = 80;  // floor(0.8 L): still full
  auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), a));
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FLOAT_EQ(alpha_of(*g[0]), 1.0f);
  a.frame = 99;  // e = 19/20
  const render::Scene last = render_line(*t, config_with(*t), a);
  g = commands_of<render::GlyphsCmd>(last);
  ASSERT_EQ(g.size(), 1u);
  // At e = 19/20 the alpha is 1 − e = 0.05. 0.05·255 = 12.75 rounds to 13, so the last frame still
  // draws faintly.
  EXPECT_FLOAT_EQ(alpha_of(*g[0]), 13 / 255.0f);
  // The glow fades with the same factor, on top of its own 0.8.
  EXPECT_FLOAT_EQ(std::get<render::BlurredRectCmd>(last.commands()[0]).color.a, q8(0.8 * 0.05));
}

// At 640x360 the base size is 104 times fontScale: 0.5 gives 52 and 1.6 gives 166.4. A square 1080
// frame gives 91.52 (104·0.88), and portrait gives 81.12 (104·0.78). A 0x0 frame falls back to the
// landscape 104.
TEST_F(FadeSlideTest, SettingsAtTheirEndsAndFramesPerBeat) {
  struct Case {
    uint32_t w, h;
    double scale;
    float size;
  } cases[] = {{640, 360, 0.5, 52.0f}, {640, 360, 1.6, 166.4f}, {1080, 1080, 1.0, 91.52f}, {1080, 1920, 1.0, 81.12f},
               {0, 0, 1.0, 104.0f}};
  for (const auto& c : cases) {
    LineArgs a;
    a.text = "Hi";
    a.frame = 30;
    a.width = c.w;
    a.height = c.h;
    auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"fontScale", c.scale}}), a));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0]->font_size, c.size) << c.w << "x" << c.h;
  }
  // B = 1 below one frame per beat: sin(2 pi f) leaves no visible bob.
  LineArgs a;
  a.text = "Hi";
  a.frame = 33;
  a.frames_per_beat = 0.25f;
  // A frames_per_beat of 0.25 renders exactly like 1.0, so values below one act as one frame per
  // beat.
  const std::string low = fingerprint(render_line(*t, config_with(*t), a));
  a.frames_per_beat = 1.0f;
  EXPECT_EQ(fingerprint(render_line(*t, config_with(*t), a)), low);
  const auto bobbed = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), a));
  const auto still = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"beatBob", 0}}), a));
  // At one frame per beat, the bob at frame 33 is 4·sp·sin(2π·33), which is 0 up to rounding. It
  // therefore matches a render with beatBob 0 to within 1e-9.
  EXPECT_NEAR(bobbed.at(0)->transform.f, still.at(0)->transform.f, 1e-9);
}

// The scene is rasterised at 640x360 and sampled at column 320, on the middle row of the 5-pixel
// bar (y0 + 2.5). Each channel may differ from the accent colour by 2.
TEST_F(FadeSlideTest, RasterisedBarIsTheAccentColour) {
  LineArgs a;
  a.text = "Hi";
  a.frame = 60;
  const render::Scene s = render_line(*t, config_with(*t), a);
  const auto& bar = std::get<render::RoundedRect>(std::get<render::FillCmd>(s.commands()[1]).shape);
  const auto px = testing::rasterise_scene(s, 640, 360);
  const auto mid = px.at(320, static_cast<uint32_t>(std::floor(bar.rect.y0 + 2.5)));
  EXPECT_NEAR(mid[0], 0xf5, 2);
  EXPECT_NEAR(mid[1], 0x9e, 2);
  EXPECT_NEAR(mid[2], 0x0b, 2);
}

}  // namespace
}  // namespace melvox::component

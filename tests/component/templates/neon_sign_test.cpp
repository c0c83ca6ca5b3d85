// Neon Sign.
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
using testing::word;

// Each test gets a fresh "neon-sign" template, and the fixture supplies two helpers that recompute
// the tube's expected brightness independently of the template.
struct NeonSignTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("neon-sign");
  // Spring at 30 fps with damping 22 and stiffness 130, the envelope the tube's alpha follows as
  // it lights up.
  static double spring(double f) { return component::spring(f, 30, {1, 22, 130, false}); }
  // Takes the fractional part of a sine-based hash of the frame, so a given frame always gives the
  // same answer; fractions above 0.4 keep the tube at full strength and the rest drop it to 0.15.
  static double flicker(double f) {
    const double x = std::fabs(std::sin(f * 12.9898) * 43758.5453);
    return x - std::floor(x) > 0.4 ? 1.0 : 0.15;
  }
};

TEST_F(NeonSignTest, HaloRingsThenTube) {
  // On frame 0 the scene is empty, so the halo is not drawn even though its alpha does not depend
  // on the spring.
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0)).empty());  // not even the halo

  // Setting flickerFrames to 0 switches flicker off, so the tube's alpha on frame 3 is the spring
  // alone.
  const render::Scene s = render_line(*t, config_with(*t, {{"flickerFrames", 0}}), word(3));
  const auto g = commands_of<render::GlyphsCmd>(s);
  // Expects 17 glyph commands and nothing else: two rings of eight halo copies, drawn first, and
  // then the tube itself at index 16.
  ASSERT_EQ(s.commands().size(), 17u);
  ASSERT_EQ(g.size(), 17u);
  const TextLayout layout =
      layout_text(testing::fonts(), "Hi", "pacifico", 130.0f, 1.1f, 2.6f, false, 480.0f, Alignment::Center);
  // The 480-wide layout is centred on a 640-wide canvas, which puts its left edge at 80; py
  // centres the block vertically on a 360-high canvas, whose middle is 180.
  const double px = 80, py = 180 - layout.height / 2;
  const render::Color glow = render::Color::rgba8(0xec, 0x48, 0x99);
  for (int ring = 0; ring < 2; ++ring) {
    // The outer ring is twice as far out as the inner one: 13.5 px and 27 px.
    const double R = ring == 0 ? 13.5 : 27.0;
    for (int j = 0; j < 8; ++j) {
      const render::GlyphsCmd& h = *g[ring * 8 + j];
      SCOPED_TRACE(::testing::Message() << "ring " << ring << " j " << j);
      // The halo alpha depends only on the ring, 77/255 inside and 41/255 outside, never on the
      // frame.
      EXPECT_EQ(*testing::solid(h.brush), glow.with_alpha(ring == 0 ? 77 / 255.0f : 41 / 255.0f));
      // Copy j sits at angle j × 45° from the tube's origin. For example, j = 2 gives cos = 0 and
      // sin = 1, an offset of (0, R).
      EXPECT_NEAR(h.transform.e, px + R * std::cos(j * std::numbers::pi / 4), 1e-9);
      EXPECT_NEAR(h.transform.f, py + R * std::sin(j * std::numbers::pi / 4), 1e-9);
    }
  }
  // The tube is drawn last and without an offset, so it sits on top of both rings.
  EXPECT_EQ(g[16]->transform, render::Affine::translate(px, py));
  EXPECT_EQ(*testing::solid(g[16]->brush), render::Color::rgba8(255, 255, 255).with_alpha(q8(spring(3))));
}

TEST_F(NeonSignTest, WarmUpFlickersTheTubeOnly) {
  bool dimmed = false;
  // With the default settings, flicker only scales frames before 20. From frame 20 on the factor
  // is 1 and the tube follows the spring.
  for (uint32_t f = 1; f < 30; ++f) {
    const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(f)));
    ASSERT_EQ(g.size(), 17u);
    const double factor = f < 20 ? flicker(f) : 1.0;
    // Records that at least one frame was actually dimmed, so the loop cannot pass without testing
    // any flicker.
    dimmed = dimmed || factor < 1;
    EXPECT_FLOAT_EQ(alpha_of(*g[16]), q8(std::clamp(spring(f) * factor, 0.0, 1.0))) << f;
    // The first inner-ring copy and the last outer-ring copy keep their fixed alpha through the
    // warm-up, which shows that flicker leaves the halo alone.
    EXPECT_FLOAT_EQ(alpha_of(*g[0]), 77 / 255.0f) << f;
    EXPECT_FLOAT_EQ(alpha_of(*g[15]), 41 / 255.0f) << f;
  }
  EXPECT_TRUE(dimmed);
  // Flickering for the whole of a line shorter than flickerFrames.
  LineArgs a = word(49, 50);
  // Looks for the first dimmed frame at 20 or later. Flicker reaches it because flickerFrames 80
  // is longer than the whole line.
  for (uint32_t f = 20; f < 50; ++f) {
    if (flicker(f) < 1) {
      a.frame = f;
      break;
    }
  }
  const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"flickerFrames", 80}}), a));
  // The exit fade starts on frame 43 of 50 and grows by 1/7 each frame; for example, frame 45
  // gives e = 2/7.
  const double e = a.frame < 43 ? 0.0 : (a.frame - 43) / 7.0;
  // The tube multiplies the spring, the remaining exit and the 0.15 flicker level together.
  EXPECT_FLOAT_EQ(alpha_of(*g.at(16)), q8(spring(a.frame) * (1 - e) * 0.15));
}

TEST_F(NeonSignTest, ExitKeepsTheHaloAtFullStrength) {
  const auto g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t), word(49, 50)));
  ASSERT_EQ(g.size(), 17u);
  // On frame 49 no flicker applies with the defaults, so the tube keeps spring × 1/7.
  EXPECT_FLOAT_EQ(alpha_of(*g[16]), q8(spring(49) / 7.0));  // e = 6/7
  EXPECT_FLOAT_EQ(alpha_of(*g[0]), 77 / 255.0f);
  // A one-frame line is empty on its only frame, frame 0.
  EXPECT_TRUE(render_line(*t, config_with(*t), word(0, 1)).empty());
}

TEST_F(NeonSignTest, SectionsSizesAndGlowSizeZero) {
  // A Section line shows how headings are styled, separately from lyric lines.
  LineArgs a = word(30);
  a.text = "verse";
  a.kind = model::LineKind::Section;
  const render::Scene lower = render_line(*t, config_with(*t), a);
  auto g = commands_of<render::GlyphsCmd>(lower);
  ASSERT_EQ(g.size(), 17u);
  // Section labels use a fixed 46 px size instead of the 130 px lyric size.
  EXPECT_FLOAT_EQ(g[16]->font_size, 46.0f);
  // Colours are compared with alpha forced to 1, so the fade does not affect them. The tube uses a
  // pale tint and the halo uses the glow colour.
  EXPECT_EQ(testing::solid(g[16]->brush)->with_alpha(1), render::Color::rgba8(0xfb, 0xcf, 0xe8));
  EXPECT_EQ(testing::solid(g[3]->brush)->with_alpha(1), render::Color::rgba8(0xec, 0x48, 0x99));
  a.text = "VERSE";
  // The same label written in capitals renders an identical scene, so the case of a section label
  // makes no difference.
  EXPECT_EQ(fingerprint(render_line(*t, config_with(*t), a)), fingerprint(lower));

  g = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"glowSize", 0}}), word(30)));
  // With glowSize 0 every halo copy collapses onto the tube's own transform.
  for (const auto* h : g) EXPECT_EQ(h->transform, g[16]->transform);

  struct Case {
    uint32_t w, h;
    float size;
    double x;
  } cases[] = {{1080, 1920, 96.2f, 80}, {1080, 1080, 111.8f, 80}, {0, 0, 130.0f, -0.5}};
  for (const auto& c : cases) {
    LineArgs b = word(30);
    b.width = c.w;
    b.height = c.h;
    auto gs = commands_of<render::GlyphsCmd>(render_line(*t, config_with(*t, {{"glowSize", 0}}), b));
    ASSERT_EQ(gs.size(), 17u);
    EXPECT_FLOAT_EQ(gs[16]->font_size, c.size);
    EXPECT_DOUBLE_EQ(gs[16]->transform.e, c.x);  // W / 2 - max(W - 160, 1) / 2
  }
}

}  // namespace
}  // namespace melvox::component

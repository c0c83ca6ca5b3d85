// Letter Dance: recorded scenes of the staggered entrance, the dance, the exit and section labels.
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

// Commands are gathered from the scene stored in the fixture, which stays alive until the next
// call replaces it. Pointers from an earlier call are not used after a later one.
struct LetterDanceTest : ::testing::Test {
  std::unique_ptr<Template> t = testing::template_by_id("letter-dance");
  std::vector<const render::GlyphsCmd*> glyphs(const json& cfg, const LineArgs& a) {
    scene = render_line(*t, cfg, a);
    return commands_of<render::GlyphsCmd>(scene);
  }
  render::Scene scene;
};

// Twelve characters, one glyph each, on a 90-frame line: a delay of 1.5 frames per glyph.
LineArgs twelve(uint32_t frame) {
  LineArgs a;
  a.text = "HELLO WORLD!";
  a.frame = frame;
  a.frames = 90;
  return a;
}

// Glyph i starts at i·d, where d = 18·revealStagger/12, and it is drawn only once frame − i·d > 0.
// At frame 10 with d = 1.5, this holds for i < 6.67, so 7 glyphs show. With stagger 2, d = 3 and 4
// glyphs show. With stagger 0 every glyph shares start 0, so frame 1 draws all 12 and frame 0
// draws none.
TEST_F(LetterDanceTest, GlyphsAppearOnlyFromTheirStart) {
  struct Case {
    uint32_t frame;
    double stagger;
    size_t drawn;
  } cases[] = {
      {0, 1.0, 0},    // the first glyph's spring is 0 at its start
      {1, 1.0, 1},    // glyph 1 is half a frame ahead: not drawn, not flung
      {10, 1.0, 7},   // i < 10 / 1.5
      {10, 2.0, 4},   // delay 3
      {1, 0.0, 12},   // everything enters together
      {0, 0.0, 0},
  };
  for (const auto& c : cases) {
    auto g = glyphs(config_with(*t, {{"revealStagger", c.stagger}}), twelve(c.frame));
    EXPECT_EQ(g.size(), c.drawn) << "frame " << c.frame << " stagger " << c.stagger;
  }
}

TEST_F(LetterDanceTest, NoGlyphIsEverThrownOffItsPlace) {
  // An under-damped spring evaluated before its start would scale glyphs by huge factors.
  for (auto kind : {model::LineKind::Verse, model::LineKind::Adlib}) {
    for (uint32_t f = 0; f < 90; ++f) {
      LineArgs a = twelve(f);
      a.kind = kind;
      for (const auto* g : glyphs(config_with(*t), a)) {
        // For a rotation and scale, hypot(a, b) is the scale factor. The offsets are checked
        // against the 640x360 canvas with a 100-pixel margin.
        const double k = std::hypot(g->transform.a, g->transform.b);
        EXPECT_GE(k, 0.5) << f;
        EXPECT_LE(k, 1.3) << f;
        EXPECT_GT(g->transform.e, -100.0) << f;
        EXPECT_LT(g->transform.e, 740.0) << f;
        EXPECT_GT(g->transform.f, -100.0) << f;
        EXPECT_LT(g->transform.f, 460.0) << f;
      }
    }
  }
}

// The written map of a glyph point, evaluated independently of the template.
TEST_F(LetterDanceTest, GlyphTransformFollowsTheFormula) {
  struct Case {
    model::LineKind kind;
    uint32_t frame;
    component::SpringConfig spring;
    double amp, rot;
  } cases[] = {
      {model::LineKind::Verse, 6, {1, 14, 220, false}, 12, 3.5},
      {model::LineKind::Chorus, 33, {1, 14, 220, false}, 12, 3.5},
      {model::LineKind::Adlib, 9, {1, 9, 140, false}, 12 * 1.8, 3.5 * 1.7},
  };
  // H is the canvas height. The glyph block is centred vertically in it.
  const double H = 360;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    LineArgs a = twelve(c.frame);
    a.kind = c.kind;
    auto drawn = glyphs(config_with(*t), a);
    // The base size depends on the kind: verse 130, chorus 160, adlib 200. Adlib also uses a
    // faster spring and bigger dance and rotation, per the cases above.
    const float base = c.kind == model::LineKind::Verse ? 130.0f : c.kind == model::LineKind::Chorus ? 160.0f : 200.0f;
    TextLayout layout =
        layout_text(testing::fonts(), a.text, "anton", base, 1.05f, 0.02f * base, true, 480.0f, Alignment::Center);
    const auto placed = collect_glyph_runs(layout);
    ASSERT_EQ(placed.size(), 12u);
    const double x0 = 80, y0 = H / 2 - layout.height / 2;
    // d is the per-glyph delay at the default stagger, and B is 15 frames per beat. phi is the
    // beat phase at this frame.
    const double d = 18.0 / 12.0, B = 15, phi = 2 * std::numbers::pi / B * c.frame;
    size_t next = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
      const double tt = c.frame - d * static_cast<double>(i);
      // A glyph at or before its start is skipped, so next advances only for drawn glyphs. The
      // drawn list must match them in order.
      if (!(tt > 0)) continue;
      const double s = component::spring(tt, 30, c.spring, 12);
      const double cl = std::clamp(s, 0.0, 1.0);
      // The rotation wobble is given in degrees and converted to radians. It is scaled by the
      // unclamped spring, so an overshoot rotates a little further.
      const double th = std::sin(1.3 * (0.55 * i) + phi / 2) * c.rot * s * std::numbers::pi / 180;
      // The scale is an up-to-5% pulse, applied only while the cosine is positive. That is
      // multiplied by an entrance growth from 0.55 to 1 as the clamped spring goes from 0 to 1.
      const double k = (1 + std::max(std::cos(0.55 * i + phi), 0.0) * 0.05 * s) * (0.55 + 0.45 * cl);
      // dy is the sine dance plus an entrance drop of 70 pixels, which shrinks to 0 once the
      // spring is settled.
      const double dy = std::sin(0.55 * i + phi) * c.amp * s + 70 * (1 - cl);
      // The pivot is at the glyph's horizontal centre on its baseline. Rotation and scale act
      // around it before dy is added.
      const double px = x0 + placed[i].x + placed[i].advance / 2, py = y0 + placed[i].y;
      ASSERT_LT(next, drawn.size());
      const render::GlyphsCmd& g = *drawn[next++];
      EXPECT_EQ(g.glyphs.at(0).id, placed[i].glyph_id);
      EXPECT_FLOAT_EQ(g.font_size, base);
      EXPECT_FLOAT_EQ(alpha_of(g), q8(std::min(s, 1.0)));
      // The origin checks the translation. The point (12, −40) also exercises the rotation and the
      // scale.
      for (render::Point q : {render::Point{0, 0}, render::Point{12, -40}}) {
        const double x = x0 + placed[i].x + q.x, y = y0 + placed[i].y + q.y;
        const render::Point want{k * std::cos(th) * (x - px) - k * std::sin(th) * (y - py) + px,
                                 k * std::sin(th) * (x - px) + k * std::cos(th) * (y - py) + py + dy};
        const render::Point got = g.transform.apply(q);
        EXPECT_NEAR(got.x, want.x, 1e-6) << i;
        EXPECT_NEAR(got.y, want.y, 1e-6) << i;
      }
    }
    // No glyph may be drawn beyond those whose start has passed.
    EXPECT_EQ(next, drawn.size());
  }
}

TEST_F(LetterDanceTest, ExitRisesAndFadesWithoutVanishing) {
  const json still = config_with(*t, {{"danceAmplitude", 0}, {"rotation", 0}, {"beatPulse", 0}});
  // Frame 70 is before the exit and has no dance, rotation or pulse. Any difference from it later
  // is therefore caused by the exit alone.
  LineArgs a = twelve(70);
  a.frames = 100;
  const render::Scene before_scene = render_line(*t, still, a);
  auto before = commands_of<render::GlyphsCmd>(before_scene);
  a.frame = 78;  // the exit starts at floor(0.78 L) with e = 0
  auto at_start = glyphs(still, a);
  ASSERT_EQ(at_start.size(), 12u);
  EXPECT_FLOAT_EQ(alpha_of(*at_start[0]), 1.0f);
  a.frame = 99;
  auto last = glyphs(still, a);
  ASSERT_EQ(before.size(), 12u);
  ASSERT_EQ(last.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    // e = 21/22: alpha round(255/22) = 12, lifted by 40 e.
    EXPECT_FLOAT_EQ(alpha_of(*last[i]), 12.0f / 255.0f) << i;
    EXPECT_NEAR(last[i]->transform.f - before[i]->transform.f, -40.0 * 21.0 / 22.0, 1e-6) << i;
    // The exit only lifts the glyphs; it never moves them sideways.
    EXPECT_NEAR(last[i]->transform.e, before[i]->transform.e, 1e-6) << i;
  }
}

// A section label is one glyph run at x 80. It starts 20 pixels low (y 140) with alpha 0 and is
// still emitted as a command. It settles to y 120.
TEST_F(LetterDanceTest, SectionLabelSpringsInAndIsDrawnAtAlphaZero) {
  LineArgs a;
  a.text = "Chorus";
  a.kind = model::LineKind::Section;
  a.frames = 90;
  a.frame = 0;
  auto first = glyphs(config_with(*t), a);
  ASSERT_EQ(first.size(), 1u);  // one text block, one run
  EXPECT_EQ(scene.commands().size(), 1u);
  EXPECT_FLOAT_EQ(alpha_of(*first[0]), 0.0f);
  EXPECT_EQ(first[0]->transform, render::Affine::translate(80, 140));
  EXPECT_FLOAT_EQ(first[0]->font_size, 56.0f);
  EXPECT_EQ(first[0]->glyphs.size(), 6u);  // capitals of one word

  a.frame = 89;  // e = 19/20, settled spring
  auto last = glyphs(config_with(*t), a);
  ASSERT_EQ(last.size(), 1u);
  // At e = 19/20 the alpha is 0.05·255 = 12.75, which rounds to 13.
  EXPECT_FLOAT_EQ(alpha_of(*last[0]), 13.0f / 255.0f);
  EXPECT_NEAR(last[0]->transform.f, 120.0, 1e-3);

  // A one-frame line: settle duration clamped up to 1, label at alpha 0.
  a.frames = 1;
  a.frame = 0;
  auto one = glyphs(config_with(*t), a);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(alpha_of(*one[0]), 0.0f);
}

// For verses the size is 130·fontScale: 65 at 0.5 and 208 at 1.6. The square and portrait classes
// use smaller sizes. Sections use 46 with margin 56 and top 170 in the square class, and 38, 32
// and 220 in portrait. The near-square 1100x1060 frame lands in the square class.
TEST_F(LetterDanceTest, LayoutClassesPickSizesMarginsAndLabelTops) {
  struct Case {
    uint32_t w, h;
    model::LineKind kind;
    double scale;
    float size;
    double x0, top;  // x0 and the label top only checked for sections
  } cases[] = {
      {640, 360, model::LineKind::Verse, 0.5, 65, 0, 0},
      {640, 360, model::LineKind::Verse, 1.6, 208, 0, 0},
      {640, 360, model::LineKind::Chorus, 1.0, 160, 0, 0},
      {640, 360, model::LineKind::Adlib, 1.0, 200, 0, 0},
      {1080, 1080, model::LineKind::Section, 1.0, 46, 56, 170},
      {1100, 1060, model::LineKind::Section, 1.0, 46, 56, 170},
      {1080, 1920, model::LineKind::Section, 1.0, 38, 32, 220},
      {1080, 1080, model::LineKind::Verse, 1.0, 110, 0, 0},
      {1080, 1920, model::LineKind::Adlib, 1.0, 150, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " size " << c.size);
    LineArgs a;
    a.text = "Hi";
    a.kind = c.kind;
    a.frame = 40;
    a.width = c.w;
    a.height = c.h;
    auto g = glyphs(config_with(*t, {{"fontScale", c.scale}}), a);
    ASSERT_FALSE(g.empty());
    EXPECT_FLOAT_EQ(g[0]->font_size, c.size);
    if (c.kind == model::LineKind::Section) {
      EXPECT_NEAR(g[0]->transform.e, c.x0, 1e-9);
      EXPECT_NEAR(g[0]->transform.f, c.top, 1e-3);
    }
  }
}

TEST_F(LetterDanceTest, FramesPerBeatBelowOneIsOneFramePerBeat) {
  LineArgs a = twelve(40);
  std::string prints[3];
  const float fpbs[] = {1.0f, 0.5f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    a.frames_per_beat = fpbs[i];
    glyphs(config_with(*t), a);
    prints[i] = fingerprint(scene);
  }
  // frames_per_beat values of 0.5 and 0 render like 1. At 1, the phase 2π·40 is a whole number of
  // turns.
  EXPECT_EQ(prints[0], prints[1]);
  EXPECT_EQ(prints[0], prints[2]);
  a.frames_per_beat = 15.0f;
  glyphs(config_with(*t), a);
  // At 15 frames per beat the phase 2π·40/15 is not a whole turn, so the scene must differ.
  EXPECT_NE(fingerprint(scene), prints[0]);
}

TEST_F(LetterDanceTest, DegenerateInputsDrawSafely) {
  LineArgs a = twelve(30);
  a.text = "";
  // Empty text draws no glyphs, for a verse and for a section.
  EXPECT_TRUE(glyphs(config_with(*t), a).empty());
  a.kind = model::LineKind::Section;
  EXPECT_TRUE(glyphs(config_with(*t), a).empty());

  // Zero sizes: landscape values, wrap width 1.
  a = twelve(30);
  a.width = 0;
  a.height = 0;
  auto g = glyphs(config_with(*t), a);
  EXPECT_FALSE(g.empty());
  EXPECT_FLOAT_EQ(g[0]->font_size, 130.0f);

  // A raw, empty configuration: size 0 and black glyphs, no failure.
  a = twelve(30);
  // Without any configuration keys, rendering still succeeds. Every glyph gets size 0 and a black
  // solid brush.
  g = glyphs(json::object(), a);
  for (const auto* cmd : g) {
    EXPECT_FLOAT_EQ(cmd->font_size, 0.0f);
    const render::Color* c = testing::solid(cmd->brush);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->r + c->g + c->b, 0.0f);
  }
}

}  // namespace
}  // namespace melvox::component

// The Minimal pack: catalogue and schemas against the written table, and recorded scenes of the
// spacing, reveals, rules, underlines, ticks and dot.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::hash01;
using pack::quantize8;

// Ten members are listed in display order. Each row gives id, display name, hex swatch, a tag
// word, font, a flag, tag list, description and control schema. The table and the pack name are
// handed to expect_pack. In every slider the fourth number lies between the fifth and sixth, e.g.
// trackingWide 18 within 2 to 60 in steps of 1, and tightSpacing -6 within -20 to 0.
TEST(PackMinimal, CatalogueAndSchemas) {
  // Group labels shared by the slider rows below, so each schema names its group the same way.
  const char* M = "Motion";
  const char* S = "Style";
  // Only the first row uses this list; every other row spells its tags out.
  const std::vector<std::string> calm = {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast"};
  expect_pack(
      {
          {"mi-fade-tracking", "Fade Tracking", "#94a3b8", "minimal", "poppins", false, calm,
           "The line fades in while letter-spacing contracts from wide to its resting value. Cool and editorial — "
           "perfect for indie/dream-pop.",
           {slider("trackingWide", "Wide spacing (px)", M, 18, 2, 60, 1),
            slider("beatPulse", "Beat opacity pulse", M, 0.06, 0, 0.25, 0.005)}},
          {"mi-underline-grow", "Underline Grow", "#38bdf8", "underline", "montserrat", false,
           {"mood:elegant", "mood:focused", "energy:low", "format:music", "format:podcast"},
           "A thin accent underline slides across under the lyric, then its width breathes gently on the beat. Sleek "
           "and modern.",
           {slider("lineThick", "Line thickness", S, 2, 0.5, 6, 0.5), slider("beatPulse", "Beat pulse width", M, 0.12, 0, 0.5, 0.01),
            slider("gap", "Text–line gap", S, 8, 2, 24, 1)}},
          {"mi-wipe-reveal", "Wipe Reveal", "#a3e635", "reveal", "poppins", false,
           {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast"},
           "A clean rectangular wipe slides across the line from left to right, unveiling the text. Crisp and "
           "cinematic.",
           {slider("wipeSpeed", "Wipe speed", M, 1, 0.2, 3, 0.1), slider("beatPulse", "Beat scale pulse", M, 0.015, 0, 0.06, 0.005)}},
          {"mi-rule-line", "Rule Line", "#f59e0b", "ruled", "montserrat", false,
           {"mood:elegant", "mood:focused", "energy:low", "format:music", "format:podcast", "topic:business"},
           "A thin horizontal rule draws across the canvas first; the lyric then fades in above it. Editorial and "
           "composed.",
           {slider("ruleThick", "Rule thickness", S, 1.5, 0.5, 5, 0.5), slider("ruleGap", "Rule–text gap", S, 10, 2, 32, 1),
            slider("beatGlow", "Beat glow", M, 0.3, 0, 1, 0.05)}},
          {"mi-word-sequence", "Word Sequence", "#c084fc", "sequence", "poppins", false,
           {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast", "topic:story"},
           "Letters fade in one after another in a clean stagger, giving a word-by-word reading feel. Understated and "
           "lyrical.",
           {slider("stagger", "Stagger", M, 2.5, 0.5, 8, 0.1), slider("riseOffset", "Rise offset", M, 12, 0, 40, 1),
            slider("beatGlow", "Beat glow", M, 0.05, 0, 0.2, 0.005)}},
          {"mi-baseline-settle", "Baseline Settle", "#86efac", "settle", "montserrat", false,
           {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast"},
           "Each letter drifts down from a tiny offset to its baseline, settling at slightly different times. "
           "Delicate and precise.",
           {slider("offsetAmt", "Settle distance", M, 14, 2, 40, 1), slider("stagger", "Stagger", M, 1.2, 0.2, 4, 0.1),
            slider("idleDrift", "Idle drift", M, 1.2, 0, 6, 0.2)}},
          {"mi-dot-beat", "Dot Beat", "#fb923c", "dot", "poppins", false,
           {"mood:focused", "mood:warm", "energy:mid", "format:music", "format:podcast"},
           "Clean centred lyric with a small accent dot to one side that scales on every beat. Minimal yet alive.",
           {slider("dotSize", "Dot radius", S, 5, 2, 14, 0.5), slider("dotGap", "Dot gap", S, 18, 6, 48, 1),
            slider("beatScale", "Beat scale", M, 1.8, 1, 4, 0.1)}},
          {"mi-frame-corners", "Frame Corners", "#67e8f9", "frame", "poppins", false,
           {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:business"},
           "Four thin L-shaped corner ticks draw in around the lyric; they flick outward on every beat. Precise and "
           "architectural.",
           {slider("cornerLen", "Corner length", S, 18, 6, 48, 1), slider("cornerGap", "Frame padding", S, 12, 4, 36, 1),
            slider("lineThick", "Line thickness", S, 1.5, 0.5, 4, 0.5), slider("beatFlick", "Beat flick", M, 5, 0, 20, 0.5)}},
          {"mi-quiet-float", "Quiet Float", "#a5b4fc", "float", "poppins", false,
           {"mood:calm", "mood:dreamy", "energy:low", "format:music", "format:podcast"},
           "The lyric drifts upward almost imperceptibly while fading in and out — meditative and ambient, ideal for "
           "slow tracks.",
           {slider("floatDist", "Float distance", M, 18, 4, 60, 1), slider("floatSpeed", "Float speed", M, 0.3, 0.1, 1, 0.05),
            slider("beatNudge", "Beat nudge", M, 1.5, 0, 8, 0.25)}},
          {"mi-kerning-pop", "Kerning Pop", "#fda4af", "kerning", "montserrat", false,
           {"mood:elegant", "mood:focused", "energy:mid", "format:music", "format:podcast"},
           "Letters ease from tight tracking to their resting spacing, each with a micro scale-pop on the beat. "
           "Refined typographic energy.",
           {slider("tightSpacing", "Tight offset (px)", M, -6, -20, 0, 0.5), slider("stagger", "Stagger", M, 1, 0.2, 4, 0.1),
            slider("beatMicro", "Beat micro-pulse", M, 0.025, 0, 0.08, 0.005)}},
      },
      "Minimal");
}

// Holds the spring's second argument at 30 and the first and last parameter fields at 1 and false.
// The tests then vary only damping, stiffness and the settle value when rebuilding a member's
// expected progress.
double spring_at(uint32_t f, double damping, double stiffness, double settle) {
  return spring(f, 30, {1, damping, stiffness, false}, settle);
}

// Frame 0 of a one-frame line must draw nothing for nine members; word sequence is the single
// exception checked below.
TEST(PackMinimal, FirstFramesOfALine) {
  for (const char* id : {"mi-fade-tracking", "mi-underline-grow", "mi-wipe-reveal", "mi-rule-line", "mi-dot-beat",
                         "mi-frame-corners", "mi-quiet-float", "mi-baseline-settle", "mi-kerning-pop"}) {
    // Streaming the id makes a failing member name itself.
    EXPECT_TRUE(Frame(id, {}, at(0, 1)).scene.empty()) << id;
  }
  // Word sequence: glyph 0 only, at the beat glow, riseOffset below its place.
  Frame ws("mi-word-sequence", {}, at(0, 1));
  const auto g = glyph_cmds(ws.scene);
  ASSERT_EQ(g.size(), 1u);
  // Compared against quantize8 of the value, so the brush is expected to hold the 8-bit alpha, not
  // the raw 0.05.
  EXPECT_EQ(solid(g[0]->brush)->a, quantize8(0.05));
  // A dy of 12 at the first frame means the glyph has not yet risen at all.
  EXPECT_NEAR(motion_of(*g[0], ws.p.block, ws.p.glyphs[0]).dy, 12, 1e-9);
}

// The cases cover the default width at an early frame, the slider maximum of 60 mid-spring, and a
// late frame with half-frame beats.
TEST(PackMinimal, FadeTrackingContractsTheSpacing) {
  for (auto [frame, fpb, wide] : {std::tuple{3u, 15.0f, 18.0}, {9u, 15.0f, 60.0}, {40u, 0.5f, 18.0}}) {
    // The spring is clamped before use, so overshoot never widens the spacing past its resting
    // value.
    const double t = std::clamp(spring_at(frame, 20, 140, 16), 0.0, 1.0);
    // Example: t = 0 with wide 18 gives 0.02 + 18/116 ≈ 0.175; once t reaches 1 only 0.02 remains.
    const float factor = static_cast<float>(0.02 + (1 - t) * wide / 116);
    // The factor is handed to Frame, and the loop below checks the drawn runs against fr.p's
    // layout.
    Frame fr("mi-fade-tracking", {{"trackingWide", wide}}, at(frame, 90, fpb), 1.05f, factor);
    // Alpha is the envelope plus the beatPulse default of 0.06 times the pulse, clamped to [0, 1].
    const double alpha = std::clamp(fr.env() + pulse(fr.a, 3) * 0.06, 0.0, 1.0);
    const auto runs = glyph_cmds(fr.scene);
    // One glyph command per non-empty run; the loop skips empty runs so k stays aligned with the
    // commands.
    ASSERT_EQ(runs.size(), fr.runs());
    // The laid-out glyphs land where the wide layout puts them.
    size_t k = 0;
    for (const auto& line : fr.p.block.layout.lines) {
      for (const auto& run : line.runs) {
        if (run.glyphs.empty()) continue;
        // Each run is translated to the block origin, so glyph x values are block-relative.
        EXPECT_EQ(runs[k]->transform, render::Affine::translate(fr.p.block.x, fr.p.block.y));
        // The last glyph must sit at the run offset plus the advances of every earlier glyph plus
        // its own x_offset. This checks the accumulated pen, not a fixed position.
        EXPECT_NEAR(runs[k]->glyphs.back().x, run.offset + [&] {
          double pen = 0;
          for (size_t i = 0; i + 1 < run.glyphs.size(); ++i) pen += run.glyphs[i].advance;
          return pen + run.glyphs.back().x_offset;
        }(), 1e-3);
        // Every run carries the same alpha.
        EXPECT_EQ(*solid(runs[k]->brush), kText.with_alpha(quantize8(alpha)));
        ++k;
      }
    }
  }
}

TEST(PackMinimal, UnderlineAndRuleGrowFromTheCentre) {
  for (auto [frame, fpb] : {std::pair{4u, 15.0f}, {20u, 15.0f}, {33u, 0.5f}}) {
    // The empty block still gets its line, so the underline and rule are tested without any
    // glyphs.
    for (const char* text : {"Hello world", ""}) {  // the empty block still gets its line
      {
        Frame fr("mi-underline-grow", {}, at(frame, 90, fpb, text));
        const auto& b = fr.p.block;
        const double u = std::clamp(spring_at(frame, 18, 130, 14), 0.0, 1.0);
        // The underline's length is the spring share of the block width, widened by up to 12% on
        // the beat. Example: width 200, u 0.5, pulse 0 gives L 100, so x0 = b.x + 50 and the line
        // stays centred.
        const double L = u * b.width * (1 + pulse(fr.a, 4) * 0.12);
        const auto lines = fr.only<render::StrokeCmd>();
        ASSERT_EQ(lines.size(), 1u);
        // Exactly one extra command, so nothing other than the text runs and the line is drawn.
        EXPECT_EQ(fr.scene.commands().size(), fr.runs() + 1);  // after the text
        // The gap plus half the thickness: 8 + 1 here, and 10 + 0.75 for the 1.5-thick rule below.
        const double x0 = b.x + (b.width - L) / 2, y = b.y + b.height + 8 + 1;
        EXPECT_EQ(std::get<render::Line>(lines[0]->shape), (render::Line{{x0, y}, {x0 + L, y}}));
        EXPECT_EQ(lines[0]->style.width, 2);
        // The underline's alpha is the envelope capped at 1, with no beat term.
        EXPECT_EQ(*solid(lines[0]->brush), rgb("#38bdf8").with_alpha(quantize8(std::min(fr.env(), 1.0))));
      }
      {
        Frame fr("mi-rule-line", {}, at(frame, 90, fpb, text));
        const auto& b = fr.p.block;
        // The rule uses a stiffer spring (22, 150) than the underline (18, 130).
        const double v = std::clamp(spring_at(frame, 22, 150, 14), 0.0, 1.0);
        const double env = fr.env();
        const auto& cmds = fr.scene.commands();
        ASSERT_FALSE(cmds.empty());
        const auto& rule = std::get<render::StrokeCmd>(cmds[0]);  // first
        const double x0 = b.x + (b.width - v * b.width) / 2, y = b.y + b.height + 10 + 0.75;
        EXPECT_EQ(std::get<render::Line>(rule.shape), (render::Line{{x0, y}, {x0 + v * b.width, y}}));
        // Beat glow fills only the headroom above the envelope: at env 1 the pulse adds nothing.
        EXPECT_EQ(*solid(rule.brush),
                  rgb("#f59e0b").with_alpha(quantize8(std::clamp(env + (1 - env) * pulse(fr.a, 4) * 0.3, 0.0, 1.0))));
        // Text appears only once the rule is past half length. v 0.5 gives 0, and v 0.75 gives 0.5
        // times env.
        const double text_alpha = std::clamp(env * std::clamp(2 * (v - 0.5), 0.0, 1.0), 0.0, 1.0);
        // At zero text alpha the runs are left out entirely, not drawn transparent.
        EXPECT_EQ(cmds.size(), 1 + (text_alpha > 0 ? fr.runs() : 0));
      }
    }
  }
  // A grown rule on a 1920-wide canvas is 1700 px long, whatever the lyric.
  LineArgs wide = at(60, 90, 15, "Hi");
  wide.width = 1920;
  wide.height = 1080;
  // The first stroke is the rule, and its length is p1.x - p0.x.
  const auto& r = std::get<render::Line>(Frame("mi-rule-line", {}, wide).only<render::StrokeCmd>()[0]->shape);
  EXPECT_NEAR(r.p1.x - r.p0.x, 1700, 1e-6);
}

// Speeds 0.2 and 3 at frame 8 show the slider changing how far the front has travelled.
TEST(PackMinimal, WipeRevealLightsGlyphsBehindTheFront) {
  for (auto [frame, speed, fpb] : {std::tuple{4u, 1.0, 15.0f}, {8u, 0.2, 15.0f}, {8u, 3.0, 15.0f}, {30u, 1.0, 0.5f}}) {
    Frame fr("mi-wipe-reveal", {{"wipeSpeed", speed}}, at(frame, 90, fpb));
    const auto& b = fr.p.block;
    // Speed scales the stiffness, so speed 3 springs at 480.
    const double q = spring_at(frame, 22, 160 * speed, 14);
    // The front moves across the block in canvas space, and a glyph fades up over a soft band of
    // 8% of the width plus 1 px. With width 200 the band is 17 px.
    const double front = b.x + std::clamp(q, 0.0, 1.0) * b.width, soft = 0.08 * b.width + 1;
    const double scale = 1 + pulse(fr.a, 4) * 0.015;
    // The callback returns an empty optional for a glyph expected to be missing, or the wanted
    // scale and colour for a drawn one.
    expect_glyph_path(fr.scene, fr.p, [&](size_t, const pack::PlacedGlyph& g) {
      std::optional<GlyphWant> w;
      const double cx = b.x + g.x + g.advance / 2;
      // A glyph whose centre is past the front is not drawn.
      if (cx > front) return w;
      // Example: front at b.x + 100, soft 17, glyph centre at b.x + 91.5 gives alpha 0.5.
      const double a = std::clamp(std::clamp((front - cx) / soft, 0.0, 1.0), 0.0, 1.0);
      if (a <= 0) return w;
      w = GlyphWant{};
      // Every revealed glyph shares the beat scale of 1 + 0.015 times the pulse.
      w->sx = w->sy = scale;
      w->colour = kText.with_alpha(quantize8(a));
      return w;
    });
  }
}

TEST(PackMinimal, WordSequenceRisesLetterByLetter) {
  for (auto [frame, fpb] : {std::pair{6u, 15.0f}, {17u, 15.0f}, {22u, 0.5f}}) {
    Frame fr("mi-word-sequence", {}, at(frame, 90, fpb));
    const double glow = pulse(fr.a, 3) * 0.05;
    const double exit = pack::exit_envelope(frame, 90, 0.84);
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // The stagger is 2.5 frames per glyph, so at frame 6 glyphs 0 to 2 have started and glyph 3,
      // due at 7.5, is absent.
      const double local = frame - 2.5 * i;
      if (local < 0) return w;
      // Each glyph runs its own spring from its local start, settling with value 18.
      const double L = spring(local, 30, {1, 22, 160, false}, 18);
      // The glow is added after the exit factor, so fading out never scales the glow down.
      const double a = std::clamp(pack::entry_alpha(L, 0, 0.9) * (1 - exit) + glow, 0.0, 1.0);
      if (a <= 0) return w;
      w = GlyphWant{};
      // A glyph starts 12 px below its place and rises as L settles toward 1.
      w->dy = 12 * (1 - std::clamp(L, 0.0, 1.0));
      w->colour = kText.with_alpha(quantize8(a));
      return w;
    });
  }
}

// Drift 0 removes the idle bob; drift 6 pairs the maximum with half-frame beats.
TEST(PackMinimal, BaselineSettleDriftsDownThenBobs) {
  for (auto [frame, drift, fpb] : {std::tuple{5u, 1.2, 15.0f}, {40u, 1.2, 15.0f}, {40u, 0.0, 15.0f}, {41u, 6.0, 0.5f}}) {
    Frame fr("mi-baseline-settle", {{"idleDrift", drift}}, at(frame, 90, fpb));
    // The bob phase advances 0.4 of a cycle every fr.B() frames.
    const double phase = 0.4 * 2 * std::numbers::pi * frame / fr.B();
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // An empty result means glyph i has not entered yet at this frame.
      auto e = entered(fr.a, i, 1.2, {1, 24, 170, false}, 18, 0, 0.8, 0.85);
      if (!e) return w;
      // Each glyph gets its own start height from hash01 of its index, scaled by the default
      // settle distance 14, so letters land at different times.
      const double o = -14 * (0.5 + 0.5 * hash01(7.31 * i + 1));
      w = GlyphWant{};
      // The start offset fades as s rises while the sine bob grows with s. With drift 0 only the
      // settle term remains.
      w->dy = o * (1 - std::clamp(e->s, 0.0, 1.0)) + std::sin(0.6 * i + phase) * drift * e->s;
      w->colour = kText.with_alpha(quantize8(e->alpha));
      return w;
    });
  }
}

TEST(PackMinimal, DotBeatSwellsBesideTheBlock) {
  for (auto [frame, fpb, scale] : {std::tuple{30u, 15.0f, 1.8}, {36u, 15.0f, 1.8}, {20u, 0.5f, 1.0}}) {
    // A beatScale of 1 keeps the radius fixed at 5 on any beat.
    Frame fr("mi-dot-beat", {{"beatScale", scale}}, at(frame, 90, fpb));
    const auto& b = fr.p.block;
    const double P = pulse(fr.a, 5);
    const auto dots = fr.only<render::FillCmd>();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FALSE(std::holds_alternative<render::GlyphsCmd>(fr.scene.commands().back()));  // over the text
    const auto& c = std::get<render::Circle>(dots[0]->shape);
    // The dot sits dotGap 18 px right of the block and is vertically centred on it.
    EXPECT_EQ(c.center, (render::Point{b.x + b.width + 18, b.y + b.height / 2}));
    // Example: scale 1.8 with P 0.5 gives 5 times 1.4 = 7.
    EXPECT_DOUBLE_EQ(c.radius, 5 * (1 + (scale - 1) * P));
    // The dot never drops below 60% of the envelope, and the beat lifts it toward full.
    EXPECT_EQ(*solid(dots[0]->brush), rgb("#fb923c").with_alpha(quantize8(std::clamp((0.6 + 0.4 * P) * fr.env(), 0.0, 1.0))));
  }
}

TEST(PackMinimal, FrameCornersDrawInAndFlickOut) {
  for (auto [frame, fpb] : {std::pair{5u, 15.0f}, {30u, 15.0f}, {20u, 0.5f}}) {
    // Empty text shows the corner ticks are drawn even around an empty block.
    Frame fr("mi-frame-corners", {}, at(frame, 90, fpb, ""));
    const auto& b = fr.p.block;
    // Each tick arm grows to the default cornerLen of 18 as the spring settles.
    const double c = std::clamp(spring_at(frame, 20, 140, 14), 0.0, 1.0), a = 18 * c;
    const double flick = pulse(fr.a, 5) * 5;
    // The beat flick pushes all four corners outward by pulse times 5 on top of the padding of 12.
    const double l = b.x - 12 - flick, t = b.y - 12 - flick, r = b.x + b.width + 12 + flick,
                 bt = b.y + b.height + 12 + flick;
    // The order is top-left, top-right, bottom-left, bottom-right, each as a horizontal arm then a
    // vertical one, with every arm pointing inward along the frame.
    const std::vector<render::Line> want = {{{l, t}, {l + a, t}},   {{l, t}, {l, t + a}},   {{r, t}, {r - a, t}},
                                            {{r, t}, {r, t + a}},   {{l, bt}, {l + a, bt}}, {{l, bt}, {l, bt - a}},
                                            {{r, bt}, {r - a, bt}}, {{r, bt}, {r, bt - a}}};
    const auto ticks = fr.only<render::StrokeCmd>();
    ASSERT_EQ(ticks.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(std::get<render::Line>(ticks[i]->shape), want[i]) << i;
      EXPECT_EQ(ticks[i]->style.width, 1.5);
      // Every tick shares the alpha env times c, so the ticks fade in with their length.
      EXPECT_EQ(*solid(ticks[i]->brush), rgb("#67e8f9").with_alpha(quantize8(std::clamp(fr.env() * c, 0.0, 1.0))));
    }
  }
}

TEST(PackMinimal, QuietFloatRisesOverTheLine) {
  for (auto [frame, frames, fpb] : {std::tuple{10u, 90u, 15.0f}, {89u, 90u, 15.0f}, {45u, 90u, 0.5f}}) {
    Frame fr("mi-quiet-float", {}, at(frame, frames, fpb));
    // The rise is capped at 18 times 0.3 = 5.4 px. Example: frame 89 of 90 gives -(89/91) times
    // 5.4 ≈ -5.28.
    const double drift = -std::min(frame / (frames + 1.0), 1.0) * 18 * 0.3;
    for (const auto* g : glyph_cmds(fr.scene)) {
      // Every run shares the drift plus a beat nudge of pulse times 1.5.
      EXPECT_EQ(g->transform, render::Affine::translate(fr.p.block.x, fr.p.block.y + drift + pulse(fr.a, 4) * 1.5));
    }
    // Keeps the loop above from passing vacuously on an empty scene.
    EXPECT_FALSE(fr.scene.empty());
  }
}

// Tight 0 removes the squeeze, and -20 is the slider minimum.
TEST(PackMinimal, KerningPopEasesOutOfTightSpacing) {
  for (auto [frame, tight, fpb] : {std::tuple{4u, -6.0, 15.0f}, {9u, -20.0, 15.0f}, {9u, 0.0, 15.0f}, {50u, -6.0, 0.5f}}) {
    Frame fr("mi-kerning-pop", {{"tightSpacing", tight}}, at(frame, 90, fpb));
    const double P = pulse(fr.a, 5);
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      auto e = entered(fr.a, i, 1, {1, 20, 150, false}, 16, 0, 0.8, 0.84);
      if (!e) return w;
      w = GlyphWant{};
      // At s = 0 glyph i is pulled by tight times i. With -6 and glyph 3 that is -18 px, which
      // shrinks to 0 as s reaches 1.
      w->dx = tight * i * (1 - std::clamp(e->s, 0.0, 1.0));
      // A small per-glyph scale from hash01 times the beat micro-pulse, floored at 0.01.
      w->sx = w->sy = std::max((1 + hash01(3.17 * i) * 0.025 * 0.5) * (1 + P * 0.025), 0.01);
      w->colour = kText.with_alpha(quantize8(e->alpha));
      return w;
    });
  }
}

// A text that is not a valid hex colour and a plain number are given as colour settings, and the
// whole scene is expected in black.
TEST(PackMinimal, UnparsableColoursDrawBlack) {
  Frame fr("mi-dot-beat", {{"textColor", "#ggg000"}, {"accentColor", 7}}, at(30));
  expect_all_black(fr.scene);
}

}  // namespace
}  // namespace melvox::component

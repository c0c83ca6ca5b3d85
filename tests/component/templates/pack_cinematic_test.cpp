// The Cinematic pack: its catalogue and schemas against the written table, and recorded scenes of
// each member's fades, hairlines, bands, bars and glows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack2_frame.hpp"
#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::quantize8;
constexpr double kTau = 2 * std::numbers::pi;

// The ten Cinematic ids, used by the tests that loop over every member.
const char* const kMembers[] = {"ci-title-card", "ci-light-sweep", "ci-letterbox", "ci-fade-through-black",
                                "ci-elegant-rise", "ci-spotlight",  "ci-gilded",    "ci-slow-zoom",
                                "ci-reveal-bar",  "ci-grand-settle"};

TEST(PackCinematic, CatalogueAndSchemas) {
  const char* M = "Motion";
  const char* S = "Style";
  // Each row gives id, name, accent, sample text, font, a flag, tags, description and sliders.
  // Sliders are given as key, label, group, default, minimum, maximum and step.
  expect_pack(
      {
          {"ci-title-card", "Title Card", "#c9a84c", "TITLE", "bebas", true,
           {"mood:epic", "mood:elegant", "energy:low", "format:music", "format:podcast"},
           "Grand centred fade with letter-spacing that eases open and a thin accent hairline beneath. Suits "
           "orchestral and cinematic scores.",
           {slider("spacing", "Max letter spacing", M, 18, 0, 60, 1), slider("hairlineW", "Hairline width", S, 120, 0, 600, 10),
            slider("hairlineH", "Hairline thickness", S, 2, 1, 8, 0.5)}},
          {"ci-light-sweep", "Light Sweep", "#e8d5a3", "sweep", "montserrat", false,
           {"mood:elegant", "mood:dreamy", "energy:mid", "format:music"},
           "A soft light band sweeps across the lyric each beat, brightening every letter it passes. Luminous and "
           "graceful.",
           {slider("sweepWidth", "Sweep band width", M, 160, 40, 400, 10),
            slider("sweepBright", "Brightness boost", S, 0.55, 0, 1, 0.05)}},
          {"ci-letterbox", "Letterbox", "#d4af37", "CINEMA", "bebas", true,
           {"mood:epic", "mood:elegant", "energy:low", "format:music"},
           "Black cinematic bars close in from top and bottom; the lyric fades in the exposed strip. Bars subtly "
           "breathe on the beat.",
           {slider("barFrac", "Bar height fraction", S, 0.15, 0.05, 0.35, 0.01),
            slider("breathe", "Beat breathe", M, 0.012, 0, 0.05, 0.002)}},
          {"ci-fade-through-black", "Fade Through Black", "#6b7280", "dark", "poppins", false,
           {"mood:dark", "mood:melancholy", "energy:low", "format:music"},
           "Text rises from deep darkness with a soft vignette glow, dimming slightly on each beat. Brooding and "
           "atmospheric.",
           {slider("rise", "Rise distance", M, 40, 0, 120, 5), slider("vigAlpha", "Vignette alpha", S, 0.35, 0, 0.8, 0.05),
            slider("beatDim", "Beat dim", M, 0.12, 0, 0.4, 0.01)}},
          {"ci-elegant-rise", "Elegant Rise", "#a78bfa", "grace", "montserrat", false,
           {"mood:elegant", "mood:romantic", "energy:low", "format:music", "topic:love"},
           "A slow, poised upward rise with a fade; a delicate accent hairline draws in beneath the text on entry. "
           "Perfect for ballads.",
           {slider("rise", "Rise distance", M, 55, 10, 150, 5), slider("hairlineW", "Hairline width", S, 80, 0, 400, 10),
            slider("stagger", "Letter stagger", M, 1.6, 0, 5, 0.1)}},
          {"ci-spotlight", "Spotlight", "#fde68a", "glow", "bebas", true,
           {"mood:warm", "mood:romantic", "energy:low", "format:music"},
           "A warm, soft radial spotlight glow pulses gently behind the text, dimming slightly on every beat. "
           "Theatrical and intimate.",
           {slider("glowSize", "Glow radius", S, 0.55, 0.1, 1.2, 0.05), slider("glowAlpha", "Glow alpha", S, 0.45, 0, 0.9, 0.05),
            slider("beatDim", "Beat dim", M, 0.15, 0, 0.5, 0.01)}},
          {"ci-gilded", "Gilded", "#d4af37", "GOLD", "bebas", true,
           {"mood:elegant", "mood:warm", "energy:mid", "format:music", "topic:luxury"},
           "A gold shimmer band sweeps across the letters on each beat, gilding them with warm reflected light. "
           "Opulent and refined.",
           {slider("shimmerW", "Shimmer width", M, 180, 40, 500, 10),
            slider("shimmerBoost", "Shimmer intensity", S, 0.7, 0, 1, 0.05)}},
          {"ci-slow-zoom", "Slow Zoom", "#93c5fd", "ZOOM", "oswald", true,
           {"mood:dreamy", "mood:nostalgic", "energy:low", "format:music", "format:podcast"},
           "A continuous, imperceptibly slow Ken-Burns scale of the lyric paired with a graceful fade. Timeless and "
           "meditative.",
           {slider("zoomStart", "Zoom from (scale)", M, 0.92, 0.5, 1, 0.01),
            slider("zoomEnd", "Zoom to (scale)", M, 1.06, 1, 1.5, 0.01),
            slider("beatBreath", "Beat breath", M, 0.007, 0, 0.03, 0.001)}},
          {"ci-reveal-bar", "Reveal Bar", "#f59e0b", "REVEAL", "archivo", true,
           {"mood:epic", "mood:gritty", "energy:mid", "format:music"},
           "A sharp accent bar sweeps across the frame, uncovering the text in its wake like a film title reveal. "
           "Dramatic and precise.",
           {slider("barThick", "Bar thickness", S, 4, 1, 16, 1), slider("revealSpeed", "Reveal speed", M, 1, 0.3, 3, 0.1)}},
          {"ci-grand-settle", "Grand Settle", "#c084fc", "GRAND", "bebas", true,
           {"mood:epic", "mood:euphoric", "energy:high", "format:music"},
           "Text descends from oversized into its final resting position with a soft ambient glow that pulses on the "
           "beat. Commanding.",
           {slider("dropFrom", "Drop-from extra scale", M, 0.28, 0.05, 0.8, 0.01),
            slider("dropY", "Drop distance", M, 60, 0, 200, 5), slider("glowAlpha", "Glow alpha", S, 0.4, 0, 0.9, 0.05),
            slider("beatPulse", "Beat pulse", M, 0.12, 0, 0.4, 0.01)}},
      },
      "Cinematic");
}

// ---- the members' envelopes, written out

double sp(const LineArgs& a, double damping, double stiffness, double settle) {
  // Spring at the line's own fps with the given damping, stiffness and settle.
  return spring(a.frame, a.fps, {1, damping, stiffness, false}, settle);
}
double clamped(const LineArgs& a, double damping, double stiffness, double settle) {
  return std::clamp(sp(a, damping, stiffness, settle), 0.0, 1.0);
}
// Exit envelope over the line, with its tail starting at fraction k.
double exit_of(const LineArgs& a, double k) { return pack::exit_envelope(a.frame, a.frames, k); }
double soft(const LineArgs& a) {
  // Uses the adaptive settle (a third of the line, kept within 1 to 18) and fades out from 0.82.
  // The result is not clamped, so it can exceed 1 on overshoot.
  return sp(a, 16, 150, std::max(std::min(a.frames / 3.0, 18.0), 1.0)) * (1 - exit_of(a, 0.82));
}
double beat_pos(const LineArgs& a) {
  // Fraction of the current beat elapsed, in [0, 1). Frames per beat below 1 count as 1, so on
  // whole frames the position is always 0.
  const double B = std::max<double>(a.frames_per_beat, 1);
  return std::fmod(a.frame, B) / B;
}
// Beat phase in radians, one full turn per beat.
double beat_phase(const LineArgs& a) { return kTau * a.frame / std::max<double>(a.frames_per_beat, 1); }

LineArgs hd(uint32_t frame, uint32_t frames = 90, float fpb = 15.0f) {
  // Same as at, on a 1920 × 1080 canvas.
  LineArgs a = at(frame, frames, fpb);
  a.width = 1920;
  a.height = 1080;
  return a;
}

TEST(PackCinematic, EveryMemberDrawsNothingOnTheFirstFrame) {
  for (const char* id : kMembers) {
    auto t = template_by_id(id);
    // Frame 0 is blank for every member, while frame 30 always draws something.
    EXPECT_TRUE(render_line(*t, config_with(*t), at(0)).empty()) << id;
    EXPECT_FALSE(render_line(*t, config_with(*t), at(30)).empty()) << id;
  }
}

TEST(PackCinematic, TitleCardOpensItsTrackingAndGrowsAHairlineBeneath) {
  const render::Color accent = rgb("#c9a84c");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(3)}, {json::object(), at(40)}, {{{"spacing", 0}}, at(10)},
           {{{"spacing", 60}, {"hairlineW", 600}, {"hairlineH", 8}}, at(80)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    auto t = template_by_id("ci-title-card");
    const json cfg = config_with(*t, overrides);
    // The title card's entry spring (damping 22, stiffness 80, settle 18) drives the fade, the
    // tracking and the hairline width together.
    const double h = clamped(a, 22, 80, 18);
    const double alpha = std::clamp((1 - exit_of(a, 0.85)) * h, 0.0, 1.0);
    // The line laid out with the opened tracking, in pixels on top of 0.02 x size.
    TimelineLine line{"l1", a.text, 100, a.frames, a.kind};
    const LineContext ctx{line, cfg, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height};
    const pack::LineBlock want = pack::layout_line_block(
        ctx, cfg, 1.05f, 0.02f, 1.0, static_cast<float>(h) * static_cast<float>(num(cfg, "spacing")));
    const render::Scene scene = render_line(*t, cfg, a);
    ASSERT_GT(scene.commands().size(), 1u);
    render::Scene text_part, want_text;
    // Copies every command except the last into a text-only scene. std::get throws if any of them
    // is not a glyph command.
    for (size_t i = 0; i + 1 < scene.commands().size(); ++i) text_part.draw_glyphs(std::get<render::GlyphsCmd>(scene.commands()[i]));
    pack::draw_text_at(want_text, want, want.x, want.y, kText.with_alpha(quantize8(alpha)));
    EXPECT_EQ(fingerprint(text_part), fingerprint(want_text));
    // The hairline, after the text.
    const auto* fill = std::get_if<render::FillCmd>(&scene.commands().back());
    ASSERT_TRUE(fill);
    const auto& r = std::get<render::Rect>(fill->shape);
    const double w = h * num(cfg, "hairlineW");
    // The hairline is centred on x = 320, the middle of the default 640-wide canvas, and its width
    // grows with the spring.
    EXPECT_NEAR(r.x0, 320 - w / 2, 1e-9);
    EXPECT_NEAR(r.x1, 320 + w / 2, 1e-9);
    // The hairline sits 14 px below the bottom of the laid-out block.
    EXPECT_NEAR(r.y0, want.y + want.height + 14, 1e-9);
    EXPECT_NEAR(r.y1 - r.y0, num(cfg, "hairlineH"), 1e-9);
    // The hairline's alpha is 0.9 × the text alpha, so it stays a little fainter than the text.
    EXPECT_EQ(*solid(fill->brush), accent.with_alpha(quantize8(std::min(0.9 * alpha, 1.0))));
  }
  // The opened tracking moves the glyphs: settled, the line is wider than with spacing 0.
  const Frame closed("ci-title-card", {{"spacing", 0}}, at(40));
  const Frame open("ci-title-card", {}, at(40));
  EXPECT_NE(fingerprint(closed.scene), fingerprint(open.scene));
  auto first_x = [](const render::Scene& sc) {
    const auto* g = glyph_cmds(sc).front();
    return g->transform.e + g->glyphs.front().x;
  };
  // The line is centred, so extra tracking widens it and moves its first glyph left.
  EXPECT_LT(first_x(open.scene), first_x(closed.scene));
}

// Light sweep and gilded: the band's weight at each glyph mixes its colour, the glyphs stay in place.
TEST(PackCinematic, SweepBandsMixEachGlyphsColourOnTheByteScale) {
  struct Member {
    const char* id;
    const char* width_key;
    const char* strength_key;
    float spacing;
    bool toward_white;  // light sweep lifts toward white; gilded mixes toward the accent
  } members[] = {{"ci-light-sweep", "sweepWidth", "sweepBright", 0.02f, true},
                 {"ci-gilded", "shimmerW", "shimmerBoost", 0.04f, false}};
  for (const Member& m : members) {
    for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
             {json::object(), at(20)}, {json::object(), at(24)}, {{{m.strength_key, 1}}, at(27)},
             {{{m.width_key, 400}}, at(50, 90, 40)}, {json::object(), at(80)}}) {
      SCOPED_TRACE(::testing::Message() << m.id << " " << overrides.dump() << " frame " << a.frame);
      const Frame f(m.id, overrides, a, 1.05f, m.spacing);
      const double alpha = std::min(soft(a), 1.0);
      const double w = num(f.cfg, m.width_key), strength = num(f.cfg, m.strength_key);
      // The same sweep as band_centre: starting one band width left of the box and ending one band
      // width right of it over each beat.
      const double centre = f.p.block.x - w + (2 * w + f.p.block.width) * beat_pos(a);
      const auto text = pack2::read_rgb8(f.cfg, "textColor");
      const auto target = m.toward_white ? pack2::Rgb8{255, 255, 255} : pack2::read_rgb8(f.cfg, "accentColor");
      size_t lifted = 0;
      expect_glyph_path(f.scene, f.p, [&](size_t, const pack::PlacedGlyph& g) {
        const double d = std::abs(f.p.block.x + g.x + g.advance / 2 - centre);
        const double V = d < w / 2 ? (1 - d / (w / 2)) * strength : 0;
        lifted += V > 0;
        // The channel is truncated on the byte scale. For example, 248 toward 255 at weight 0.5
        // gives trunc(251.5) = 251.
        auto ch = [&](double c, double to) { return static_cast<float>(std::trunc(c + (to - c) * V)) / 255.0f; };
        GlyphWant want;
        want.colour = {ch(text.r, target.r), ch(text.g, target.g), ch(text.b, target.b), quantize8(alpha)};
        return std::optional<GlyphWant>(want);
      });
      // At 15 frames per beat, frame 24 is at beat position 0.6, which puts the band inside the
      // box.
      if (a.frame == 24) EXPECT_GT(lifted, 0u) << "the band is over the box";
    }
    // Below one frame per beat the band waits left of the box: every glyph in the text colour.
    const Frame still(m.id, {{m.strength_key, 1}}, at(30, 90, 0.5f), 1.05f, m.spacing);
    // Only the colour is compared; the fade alpha is whatever the glyph carries.
    for (const auto* g : glyph_cmds(still.scene)) EXPECT_EQ(*solid(g->brush), kText.with_alpha(solid(g->brush)->a));
  }
}

TEST(PackCinematic, LetterboxBarsOpenBreatheAndCloseAroundTheText) {
  struct {
    json overrides;
    LineArgs args;
  } cases[] = {{{}, hd(3)}, {{}, hd(30)}, {{}, hd(34)}, {{}, hd(89, 100)}, {{{"barFrac", 0.35}, {"breathe", 0.05}}, hd(41)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump() + " frame " + std::to_string(c.args.frame));
    const Frame f("ci-letterbox", c.overrides, c.args, 1.05f, 0.04f);
    // Bars follow their own spring (damping 20, stiffness 70, settle 16) and an exit tail from
    // 0.82.
    const double h = clamped(c.args, 20, 70, 16), e = exit_of(c.args, 0.82);
    // F is the settled bar height, 0.15 × 1080 = 162 with the defaults. u = 540 is half the
    // canvas, where the two bars meet and close the frame.
    const double F = num(f.cfg, "barFrac") * 1080, u = 540;
    // At h = 0 the bars are closed at u, and they open toward F as h rises. The beat breath is
    // scaled by h, so it is absent while the bars are closed.
    double v = (F - u) * h + u + h * std::sin(beat_phase(c.args)) * num(f.cfg, "breathe") * 1080;
    // The exit pushes the bars back toward closed, and the height is clamped so they never overlap
    // or go negative.
    v = std::clamp(v + e * (u - F), 0.0, u);
    const auto fills = f.only<render::FillCmd>();
    ASSERT_EQ(fills.size(), 2u);
    // The two bars are drawn first, so the first glyph command comes third.
    EXPECT_EQ(f.first_glyph(), 2u) << "bars under the text";
    const auto& top = std::get<render::Rect>(fills[0]->shape);
    const auto& bottom = std::get<render::Rect>(fills[1]->shape);
    EXPECT_EQ(top.x0, 0);
    EXPECT_EQ(top.x1, 1920);
    EXPECT_NEAR(top.y1, v, 1e-9);
    EXPECT_NEAR(bottom.y0, 1080 - v, 1e-9);
    EXPECT_EQ(bottom.y1, 1080);
    for (const auto* b : fills) EXPECT_EQ(*solid(b->brush), (render::Color{0, 0, 0, 1}));
    const auto glyphs = glyph_cmds(f.scene);
    ASSERT_EQ(glyphs.size(), f.runs());
    EXPECT_EQ(solid(glyphs[0]->brush)->a, quantize8(std::clamp((1 - e) * h, 0.0, 1.0)));
  }
  // Settled on a beat the bars are 162 px; on the last frame of a 100-frame line, between two
  // breaths, about 519.
  const Frame settled("ci-letterbox", {}, hd(60));
  // Frame 60 is exactly four beats at 15 frames per beat, so the sine breath is zero and the bar
  // sits at its settled 162.
  EXPECT_NEAR(std::get<render::Rect>(settled.only<render::FillCmd>()[0]->shape).y1, 162, 0.05);
  const Frame last("ci-letterbox", {}, hd(99, 100, 33));
  // The exit tail starts at 82 and spans 18 frames, so e = 17/18, and 99/33 is a whole beat count,
  // so the breath is zero. That gives 162 + 17/18 × 378 = 519.
  EXPECT_NEAR(std::get<render::Rect>(last.only<render::FillCmd>()[0]->shape).y1, 519, 1);
}

TEST(PackCinematic, FadeThroughBlackRisesOverATruncatedVignette) {
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), hd(4)}, {json::object(), hd(30)}, {json::object(), hd(37)}, {json::object(), hd(85)},
           {{{"vigAlpha", 0.8}, {"rise", 120}, {"beatDim", 0.4}}, hd(12)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("ci-fade-through-black", overrides, a, 1.1f, 0.01f);
    // The text spring (damping 24, stiffness 60, settle 20) and an exit tail from 0.86 give the
    // combined fade t.
    const double h = clamped(a, 24, 60, 20), e = exit_of(a, 0.86);
    const double t = std::clamp((1 - e) * h, 0.0, 1.0);
    // A single blurred vignette is drawn before the text.
    const auto glows = f.only<render::BlurredRectCmd>();
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(f.first_glyph(), 1u);
    // 1920 x 1080: from (366, 213.3) to (1554, 866.7), radius 237.6, deviation 267.3.
    EXPECT_NEAR(glows[0]->rect.x0, 366, 1e-9);
    EXPECT_NEAR(glows[0]->rect.y0, 213.3, 1e-9);
    EXPECT_NEAR(glows[0]->rect.x1, 1554, 1e-9);
    EXPECT_NEAR(glows[0]->rect.y1, 866.7, 1e-9);
    EXPECT_NEAR(glows[0]->radius, 237.6, 1e-9);
    EXPECT_NEAR(glows[0]->std_dev, 267.3, 1e-9);
    EXPECT_EQ(glows[0]->color,
              (render::Color{0, 0, 0, static_cast<float>(std::trunc(num(f.cfg, "vigAlpha") * t * 220)) / 255.0f}));
    // P is 1 at the start of each beat and falls as (1 − position)³. The text dims by P × beatDim.
    const double P = std::pow(1 - beat_pos(a), 3);
    // The text starts rise pixels below its resting y and climbs as the spring settles, then sinks
    // by up to rise/2 during the exit.
    const double y = f.p.block.y + num(f.cfg, "rise") * (1 - h) + e * num(f.cfg, "rise") / 2;
    const auto glyphs = glyph_cmds(f.scene);
    ASSERT_EQ(glyphs.size(), f.runs());
    EXPECT_NEAR(glyphs[0]->transform.f, y, 1e-9);
    EXPECT_NEAR(glyphs[0]->transform.e, f.p.block.x, 1e-9);
    EXPECT_EQ(solid(glyphs[0]->brush)->a, quantize8(std::clamp((1 - P * num(f.cfg, "beatDim")) * t, 0.0, 1.0)));
  }
  // Truncated, not rounded: 0.35 x 220 = 77 exactly once settled, 0.35 x t x 220 below it before.
  const Frame early("ci-fade-through-black", {}, hd(5));
  const double t = clamped(hd(5), 24, 60, 20);
  EXPECT_EQ(early.only<render::BlurredRectCmd>()[0]->color.a, static_cast<float>(std::floor(0.35 * t * 220)) / 255.0f);
}

TEST(PackCinematic, ElegantRiseLiftsGlyphsInTurnAndDrawsTheHairlineLate) {
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(2)}, {json::object(), at(9)}, {json::object(), at(14)}, {json::object(), at(60)},
           {{{"stagger", 0}}, at(6)}, {{{"stagger", 5}, {"rise", 150}}, at(40)}, {json::object(), at(86)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("ci-elegant-rise", overrides, a, 1.1f, 0.01f);
    const double e = exit_of(a, 0.84);
    const double stagger = num(f.cfg, "stagger");
    render::Scene glyphs_only;
    for (const auto* g : glyph_cmds(f.scene)) glyphs_only.draw_glyphs(*g);
    expect_glyph_path(glyphs_only, f.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // Glyph i starts stagger × i frames late. With the default 1.6, glyph 5 starts on frame 8.
      const double local = a.frame - stagger * i;
      // A glyph that has not started yet stays at rest. Overshoot is capped at 1.5.
      const double E = std::clamp(local < 0 ? 0 : spring(local, a.fps, {1, 20, 80, false}, 20), 0.0, 1.5);
      // A glyph reaches full alpha once its spring passes 0.8, before it has finished rising.
      const double g = std::clamp(std::min(E / 0.8, 1.0) * (1 - e), 0.0, 1.0);
      // Glyphs with zero alpha are expected to be absent from the scene.
      if (g <= 0) return w;
      w = GlyphWant{};
      // The lift only applies up to E = 1; when the spring overshoots, the glyph sits at rest
      // rather than above it.
      w->dy = E <= 1 ? num(f.cfg, "rise") * (1 - E) : 0;
      w->colour = kText.with_alpha(quantize8(g));
      return w;
    });
    const double s0 = clamped(a, 20, 80, 20);
    // The hairline waits until the line spring passes 0.7 and is fully grown at 1. For example, s0
    // = 0.85 gives q = 0.5.
    const double q = std::clamp((1 - e) * (s0 < 0.7 ? 0 : (s0 - 0.7) / 0.3), 0.0, 1.0);
    const auto strokes = f.only<render::StrokeCmd>();
    if (q <= 0) {
      EXPECT_TRUE(strokes.empty());
      continue;
    }
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<render::StrokeCmd>(f.scene.commands().back())) << "the hairline is in front";
    const auto& l = std::get<render::Line>(strokes[0]->shape);
    // The hairline is centred on x = 320, 12 px below the block.
    const double w = q * num(f.cfg, "hairlineW"), y = f.p.block.y + f.p.block.height + 12;
    EXPECT_NEAR(l.p0.x, 320 - w / 2, 1e-9);
    EXPECT_NEAR(l.p1.x, 320 + w / 2, 1e-9);
    EXPECT_NEAR(l.p0.y, y, 1e-9);
    EXPECT_NEAR(l.p1.y, y, 1e-9);
    EXPECT_EQ(strokes[0]->style.width, 1.5);
    EXPECT_EQ(strokes[0]->style.start_cap, render::Cap::Round);
    EXPECT_EQ(strokes[0]->style.join, render::Join::Round);
    EXPECT_EQ(*solid(strokes[0]->brush), rgb("#a78bfa").with_alpha(quantize8(std::min(0.85 * q, 1.0))));
  }
  // An empty line still draws its hairline.
  auto t = template_by_id("ci-elegant-rise");
  // A line with empty text still draws its hairline, but no glyphs.
  const render::Scene empty = render_line(*t, config_with(*t), at(40, 90, 15, ""));
  EXPECT_EQ(commands_of<render::StrokeCmd>(empty).size(), 1u);
  EXPECT_TRUE(glyph_cmds(empty).empty());
}

TEST(PackCinematic, SpotlightGlowDimsOnTheBeatWhileTheTextHolds) {
  const render::Color accent = rgb("#fde68a");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), hd(30)}, {json::object(), hd(38)}, {json::object(), hd(6)}, {{{"glowSize", 1.2}, {"beatDim", 0.5}}, hd(45)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("ci-spotlight", overrides, a, 1.05f, 0.05f);
    const double A = soft(a);
    const double P = std::pow(1 - beat_pos(a), 2.5);
    // The glow size is a fraction of the canvas height, so the default 0.55 gives R = 594 on 1080.
    const double R = num(f.cfg, "glowSize") * 1080;
    const auto glows = f.only<render::BlurredRectCmd>();
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(f.first_glyph(), 1u);
    EXPECT_NEAR(glows[0]->rect.x0, 960 - R, 1e-9);
    // The glow is 2R wide and 1.2R tall, centred on the canvas at (960, 540).
    EXPECT_NEAR(glows[0]->rect.y0, 540 - 0.6 * R, 1e-9);
    EXPECT_NEAR(glows[0]->rect.x1, 960 + R, 1e-9);
    EXPECT_NEAR(glows[0]->rect.y1, 540 + 0.6 * R, 1e-9);
    EXPECT_NEAR(glows[0]->radius, 0.5 * R, 1e-9);
    EXPECT_NEAR(glows[0]->std_dev, 0.6 * R, 1e-9);
    EXPECT_EQ(glows[0]->color,
              accent.with_alpha(quantize8(std::clamp(num(f.cfg, "glowAlpha") * A * (1 - P * num(f.cfg, "beatDim")), 0.0, 1.0))));
    // The text follows the soft envelope alone. Only the glow dims on the beat.
    for (const auto* g : glyph_cmds(f.scene)) EXPECT_EQ(*solid(g->brush), kText.with_alpha(quantize8(std::min(A, 1.0))));
  }
  // The defaults at 1920 x 1080: from (366, 183.6) to (1554, 896.4), radius 297, deviation 356.4.
  const Frame f("ci-spotlight", {}, hd(30));
  const auto* g = f.only<render::BlurredRectCmd>()[0];
  EXPECT_NEAR(g->rect.x0, 366, 1e-9);
  EXPECT_NEAR(g->rect.y0, 183.6, 1e-9);
  EXPECT_NEAR(g->rect.y1, 896.4, 1e-9);
  EXPECT_NEAR(g->std_dev, 356.4, 1e-9);
}

TEST(PackCinematic, SlowZoomScalesTheWholeLineAboutItsCentre) {
  struct {
    json overrides;
    LineArgs args;
  } cases[] = {{{}, at(5, 100)},  {{}, at(50, 100)}, {{}, at(97, 100)},
               {{{"zoomStart", 1}, {"zoomEnd", 1}, {"beatBreath", 0}}, at(60, 100)},
               {{{"beatBreath", 0.03}}, at(20, 100, 0.5f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump() + " frame " + std::to_string(c.args.frame));
    const Frame f("ci-slow-zoom", c.overrides, c.args);
    const double a = std::clamp((1 - exit_of(c.args, 0.86)) * clamped(c.args, 28, 60, 24), 0.0, 1.0);
    const double from = num(f.cfg, "zoomStart"), to = num(f.cfg, "zoomEnd");
    // The scale moves linearly from zoomStart to zoomEnd over the first 100 frames and then holds,
    // plus a sine breath each beat.
    const double z = from + (to - from) * std::min(c.args.frame / 100.0, 1.0) +
                     std::sin(beat_phase(c.args)) * num(f.cfg, "beatBreath");
    expect_glyph_path(f.scene, f.p,
                      about(f.p.block.x + f.p.block.width / 2, f.p.block.y + f.p.block.height / 2, z, z, 0, 0,
                            kText.with_alpha(quantize8(a)), f.p));
  }
  // Frame 50 of 100 on a beat's half: the mean of the two scales exactly (sin(pi) aside).
  const Frame mid("ci-slow-zoom", {}, at(50, 100, 20));
  EXPECT_NEAR(glyph_cmds(mid.scene)[0]->transform.a, (0.92 + 1.06) / 2 + std::sin(kTau * 2.5) * 0.007, 1e-12);
}

TEST(PackCinematic, RevealBarUncoversOnlyGlyphsLeftOfIt) {
  const render::Color accent = rgb("#f59e0b");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(2)}, {json::object(), at(4)}, {json::object(), at(8)}, {json::object(), at(40)},
           {{{"barThick", 16}, {"revealSpeed", 3}}, at(4)}, {json::object(), at(84)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("ci-reveal-bar", overrides, a);
    // The reveal spring (damping 18, stiffness 90, settle 14) moves the bar. The exit tail fades
    // only the colours, not the bar's position.
    const double g = clamped(a, 18, 90, 14);
    const double h = std::clamp((1 - exit_of(a, 0.82)) * g, 0.0, 1.0);
    const double S = f.p.block.font_size;
    // The bar runs from half a font size left of the block to half a font size past its right end.
    // For example, g = 0.5 puts it at the block's middle.
    const double K = f.p.block.x - S / 2 + (f.p.block.width + S) * g;
    const auto fills = f.only<render::FillCmd>();
    ASSERT_EQ(fills.size(), 1u);
    // The bar is the first command, so glyphs draw over it.
    ASSERT_TRUE(std::holds_alternative<render::FillCmd>(f.scene.commands().front())) << "bar first";
    const auto& r = std::get<render::Rect>(fills[0]->shape);
    const double cy = f.p.block.y + f.p.block.height / 2, half = num(f.cfg, "barThick") / 2;
    EXPECT_NEAR(r.x0, K - half, 1e-9);
    EXPECT_NEAR(r.x1, K + half, 1e-9);
    // The bar is 1.15 × the block height tall, centred on the block.
    EXPECT_NEAR(r.y0, cy - 0.575 * f.p.block.height, 1e-9);
    EXPECT_NEAR(r.y1, cy + 0.575 * f.p.block.height, 1e-9);
    EXPECT_EQ(*solid(fills[0]->brush), accent.with_alpha(quantize8(h)));
    size_t shown = 0;
    expect_glyph_path(f.scene, f.p, [&](size_t, const pack::PlacedGlyph& gl) {
      std::optional<GlyphWant> w;
      // Only glyphs whose centre is strictly left of the bar are drawn.
      if (!(f.p.block.x + gl.x + gl.advance / 2 < K)) return w;
      ++shown;
      w = GlyphWant{};
      w->colour = kText.with_alpha(quantize8(h));
      return w;
    });
    // On frame 4 the bar is partway across, so some glyphs are revealed but not all.
    if (a.frame == 4) {
      EXPECT_GT(shown, 0u);
      EXPECT_LT(shown, f.p.glyphs.size()) << "half revealed";
    }
  }
}

TEST(PackCinematic, GrandSettleDescendsFromOversizedWithAGlowThatFollows) {
  const render::Color accent = rgb("#c084fc");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(3)}, {json::object(), at(10)}, {json::object(), at(45)}, {json::object(), at(52)},
           {{{"dropFrom", 0.8}, {"dropY", 0}}, at(4)}, {{{"beatPulse", 0.4}}, at(30, 90, 0.5f)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("ci-grand-settle", overrides, a, 1.05f, 0.05f);
    const double s = clamped(a, 26, 75, 22);
    const double h = std::clamp((1 - exit_of(a, 0.84)) * s, 0.0, 1.0);
    const double P = std::pow(1 - beat_pos(a), 2.5);
    // The scale starts at 1 + dropFrom and settles to 1, and the beat pulse multiplies in as the
    // spring arrives. For example, at s = 0 with the defaults, k = 1.28. The scale is floored at
    // 0.01.
    const double k = std::max((1 + num(f.cfg, "dropFrom") * (1 - s)) * (1 + num(f.cfg, "beatPulse") * P * s), 0.01);
    const double dy = num(f.cfg, "dropY") * (1 - s);
    const auto glows = f.only<render::BlurredRectCmd>();
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(f.first_glyph(), 1u);
    // D is half the 360 canvas height times the scale. The glow is 2D wide and D tall, centred at
    // (320, 180 + dy), so it follows the text down.
    const double D = 0.5 * 360 * k;
    EXPECT_NEAR(glows[0]->rect.x0, 320 - D, 1e-9);
    EXPECT_NEAR(glows[0]->rect.y0, 180 + dy - D / 2, 1e-9);
    EXPECT_NEAR(glows[0]->rect.x1, 320 + D, 1e-9);
    EXPECT_NEAR(glows[0]->rect.y1, 180 + dy + D / 2, 1e-9);
    EXPECT_NEAR(glows[0]->radius, 0.4 * D, 1e-9);
    EXPECT_NEAR(glows[0]->std_dev, 0.55 * D, 1e-9);
    // The glow dims by up to a quarter at the start of each beat.
    EXPECT_EQ(glows[0]->color, accent.with_alpha(quantize8(std::clamp((1 - 0.25 * P) * num(f.cfg, "glowAlpha") * h, 0.0, 1.0))));
    render::Scene glyphs_only;
    for (const auto* g : glyph_cmds(f.scene)) glyphs_only.draw_glyphs(*g);
    expect_glyph_path(glyphs_only, f.p,
                      about(f.p.block.x + f.p.block.width / 2, f.p.block.y + f.p.block.height / 2, k, k, 0, dy,
                            kText.with_alpha(quantize8(h)), f.p));
  }
}

TEST(PackCinematic, UnparsableColoursDrawBlack) {
  for (const char* id : kMembers) {
    SCOPED_TRACE(id);
    auto t = template_by_id(id);
    // A seven-digit text colour and a three-digit accent are both unparsable, so every member must
    // draw in black.
    expect_all_black(render_line(*t, config_with(*t, {{"textColor", "f8fafc0"}, {"accentColor", "#abc"}}), at(30)));
  }
}

}  // namespace
}  // namespace melvox::component

// The Particle pack: its catalogue and schemas against the written table, recorded scenes of each
// member's glyph motion and particles, and what every member owes the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::hash01;
using pack::quantize8;
constexpr double kTau = 2 * std::numbers::pi;

const char* const kMembers[] = {"pa-scatter-in", "pa-explode-out", "pa-dust-settle", "pa-confetti", "pa-sparkle",
                                "pa-disintegrate", "pa-magnet", "pa-firefly", "pa-rain-drop", "pa-starburst"};

TEST(PackParticle, CatalogueAndSchemas) {
  const char* M = "Motion";
  const char* S = "Style";
  expect_pack(
      {
          {"pa-scatter-in", "Scatter In", "#f472b6", "scatter", "archivo", true,
           {"mood:epic", "mood:mysterious", "energy:high", "format:music"},
           "Letters fly in from deterministic random scattered positions and rotations, snapping into place. Great "
           "for dramatic reveals.",
           {slider("spread", "Scatter spread", M, 400, 50, 900, 10), slider("spin", "Entry spin", M, 1.5, 0, 6, 0.25),
            slider("stagger", "Reveal stagger", M, 1.8, 0, 5, 0.1)}},
          {"pa-explode-out", "Explode Out", "#f59e0b", "BOOM", "anton", true,
           {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"},
           "Letters sit in place, then burst outward with a pop on every beat before snapping back. Electric energy "
           "for drops.",
           {slider("blastRadius", "Blast radius", M, 60, 10, 200, 5),
            slider("sharpness", "Beat sharpness", M, 4, 1, 10, 0.5),
            slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"pa-dust-settle", "Dust Settle", "#d4a96a", "dust", "poppins", false,
           {"mood:nostalgic", "mood:dreamy", "energy:low", "format:music", "topic:nature"},
           "Letters materialise like settling dust — gentle random micro-offsets that decay into still, with a soft "
           "beat shimmer.",
           {slider("drift", "Drift distance", M, 30, 0, 100, 2), slider("shimmer", "Beat shimmer", M, 4, 0, 20, 1),
            slider("stagger", "Reveal stagger", M, 2.5, 0, 6, 0.1)}},
          {"pa-confetti", "Confetti", "#ec4899", "party", "pacifico", false,
           {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party"},
           "Bursts of tiny coloured confetti rectangles erupt behind the lyric on every beat, then flutter down. "
           "Party-ready.",
           {slider("count", "Confetti count", M, 22, 5, 50, 1), slider("speed", "Burst speed", M, 1.8, 0.5, 4, 0.1),
            slider("size", "Piece size", S, 7, 2, 20, 1)}},
          {"pa-sparkle", "Sparkle", "#fde68a", "shine", "montserrat", false,
           {"mood:dreamy", "mood:romantic", "energy:low", "format:music", "topic:love"},
           "Tiny twinkling star-dots flutter around every letter, pulsing brighter on the downbeat. Magical and "
           "delicate.",
           {slider("dotCount", "Dots per letter", M, 4, 1, 10, 1), slider("orbitR", "Orbit radius", M, 18, 5, 60, 1),
            slider("dotSize", "Dot size", S, 3, 1, 8, 0.5), slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
          {"pa-disintegrate", "Disintegrate", "#ef4444", "break", "bebas", true,
           {"mood:aggressive", "mood:gritty", "energy:high", "format:music"},
           "Letters jitter and shed particle fragments that intensify on every beat, as if the text is crumbling. "
           "Perfect for heavy drops.",
           {slider("jitter", "Jitter px", M, 5, 0, 20, 1), slider("particles", "Particle count", M, 6, 1, 16, 1),
            slider("shed", "Shed distance", M, 30, 5, 80, 2), slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"pa-magnet", "Magnet", "#22d3ee", "snap", "teko", true,
           {"mood:focused", "mood:epic", "energy:high", "format:music", "topic:tech"},
           "Letters fly in from far off as if attracted by a magnet, the final snap hardening on the downbeat with a "
           "pulse.",
           {slider("pullDist", "Pull distance", M, 500, 100, 1200, 20),
            slider("snapBoost", "Snap boost", M, 0.12, 0, 0.4, 0.01),
            slider("stagger", "Reveal stagger", M, 1.6, 0, 5, 0.1)}},
          {"pa-firefly", "Firefly", "#86efac", "glow", "montserrat", false,
           {"mood:mysterious", "mood:dreamy", "energy:low", "format:music", "topic:nature"},
           "Glowing firefly dots drift and converge on each letter, blinking brighter in sync with the beat. Ethereal "
           "and mysterious.",
           {slider("flies", "Fireflies per letter", M, 5, 1, 12, 1), slider("wanderR", "Wander radius", M, 40, 5, 120, 5),
            slider("flySize", "Firefly size", S, 4, 1, 10, 0.5), slider("stagger", "Reveal stagger", M, 1.5, 0, 4, 0.1)}},
          {"pa-rain-drop", "Rain Drop", "#7dd3fc", "rain", "oswald", true,
           {"mood:melancholy", "mood:dreamy", "energy:mid", "format:music", "topic:water", "topic:nature"},
           "Letters fall like raindrops from above, staggered by position, squash-landing with a satisfying beat "
           "splash.",
           {slider("dropH", "Drop height", M, 300, 50, 700, 10), slider("squash", "Splash squash", M, 0.22, 0, 0.5, 0.01),
            slider("stagger", "Letter stagger", M, 2, 0, 5, 0.1)}},
          {"pa-starburst", "Starburst", "#fbbf24", "STAR", "bebas", true,
           {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:party"},
           "Short radial lines shoot out from each letter on every beat like a starburst, fading instantly. Bold and "
           "kinetic for choruses.",
           {slider("rays", "Ray count", M, 8, 3, 16, 1), slider("rayLen", "Ray length", M, 28, 5, 80, 2),
            slider("thickness", "Ray thickness", S, 2, 0.5, 6, 0.5),
            slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
      },
      "Particle");
}

// ---- the members' own model of a glyph's entry

// Glyph i's spring: its starting value 0 until its turn.
double glyph_s(const LineArgs& a, size_t i, double stagger, const SpringConfig& sc, double settle) {
  // Glyph i starts stagger × i frames after the line does. For example, with stagger 1.8, glyph 2
  // starts at frame 3.6, so at frame 3 its local time is −0.6 and the spring value stays 0.
  const double local = a.frame - stagger * static_cast<double>(i);
  // A negative local time returns 0 without calling spring. Every model therefore sees a value of
  // exactly 0 for a glyph that has not started, and several members test for that 0 (s ≤ 0, or
  // alpha ≤ 0) to leave the glyph out.
  return local < 0 ? 0 : spring(local, a.fps, sc, settle);
}
// Members multiply their alpha by one minus this value. Its second argument places the start of
// the fade as a fraction of the line: the dust settle case puts 0.84 of 90 frames at frame 75.
double exit_of(const LineArgs& a, double k) { return pack::exit_envelope(a.frame, a.frames, k); }
// Linear 0-to-1 ramp between lo and hi, held at 0 below and at 1 above. For example, ramp(0.25, 0,
// 0.5) is 0.5.
double ramp(double s, double lo, double hi) { return s < lo ? 0 : s > hi ? 1 : (s - lo) / (hi - lo); }
// The whole line's entry spring, used for the alpha of the particle members' text. Its settle
// length is a third of the line, held between 1 and 18 frames: 90 frames gives 30, which becomes
// 18, and a 1-frame line gives 1/3, which becomes 1.
double line_s(const LineArgs& a) {
  return spring(a.frame, a.fps, {1, 16, 150, false}, std::max(std::min(a.frames / 3.0, 18.0), 1.0));
}
// Fraction of the current beat already played, from 0 at the beat up to just below 1.
double beat_pos(const LineArgs& a) {
  // Frames per beat is floored at 1, so a rate of 0.5 counts as 1. Every integer frame then lands
  // on a beat position of 0, which is what the "every frame bursts" cases rely on.
  const double B = std::max<double>(a.frames_per_beat, 1);
  // For example, frame 34 at 15 frames a beat gives 34 mod 15 = 4, so 4 / 15 ≈ 0.27, matching the
  // starburst case comment.
  return std::fmod(a.frame, B) / B;
}
// Spring shared by the scatter, explode, sparkle, disintegrate and starburst models. Each of those
// calls it with a settle of 14.
const SpringConfig kGlyph{1, 14, 180, false};

// One scene to check: overrides are merged over the member's defaults by config_with, and args
// chooses the frame, the line length and the beat rate.
struct Case {
  json overrides;
  LineArgs args;
};

// Renders every case and checks the glyph commands against model(cfg, args, placed, i, glyph).
template <class Model>
void run_glyph_cases(const char* id, const std::vector<Case>& cases, Model model, float line_height = 1.05f,
                     float spacing = 0.02f) {
  // The ASSERT returns from this helper if the id is unknown, so the remaining cases are not run.
  auto t = template_by_id(id);
  ASSERT_TRUE(t);
  size_t drawn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << id << " " << c.overrides.dump() << " frame " << c.args.frame << " fpb "
                                      << c.args.frames_per_beat);
    // Layout is recomputed here with the same line height and spacing the member uses. If these
    // differ from the member's own values, every glyph position compared below is off.
    const json cfg = config_with(*t, c.overrides);
    const Placed p = place(cfg, c.args, line_height, spacing);
    // The glyph command count is summed across cases so that the check after the loop can tell
    // whether the member drew anything.
    const render::Scene scene = render_line(*t, cfg, c.args);
    drawn += glyph_cmds(scene).size();
    // The model is asked for each placed glyph in turn. An empty optional from a model stands for
    // a glyph with no alpha.
    expect_glyph_path(scene, p, [&](size_t i, const pack::PlacedGlyph& g) { return model(cfg, c.args, p, i, g); });
  }
  // Requiring more than three glyphs per case on average stops a member that draws almost nothing
  // from passing because there is nothing to compare.
  EXPECT_GT(drawn, 3 * cases.size()) << id;
}

// Scatter model: glyphs start from a hashed angle and distance, and the offset, spin and shrink
// scale with 1 − s, the part of the spring not yet travelled.
TEST(PackParticle, ScatterInFliesInFromHashedPlacesAndSpins) {
  run_glyph_cases("pa-scatter-in",
                  {{{}, at(1)},
                   {{}, at(6)},
                   {{}, at(5)},  // glyph 0 overshoots: past its place, spin reversed
                   {{}, at(60)},
                   {{{"stagger", 0}, {"spin", 0}}, at(3)},
                   {{{"spread", 900}}, at(85)}},  // the exit fades every glyph
                  [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
                    std::optional<GlyphWant> w;
                    const double s = glyph_s(a, i, num(cfg, "stagger"), kGlyph, 14);
                    // Alpha rises as 2s until s reaches 0.5 and is full after that, then is cut by
                    // the exit fade. For example, s = 0.3 gives 0.6 before the exit.
                    const double alpha = std::clamp((s < 0 ? 0 : s > 0.5 ? 1 : 2 * s) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
                    if (alpha <= 0) return w;
                    // n is offset by one so glyph 0 does not hash the input 0. u goes negative
                    // once the spring overshoots past 1, so the offset and the spin then point the
                    // other way.
                    const double n = i + 1.0, u = 1 - s;
                    const double theta = kTau * hash01(3.71 * n);
                    // Each glyph's start distance is between 0.4 spread and that plus 0.6 of a
                    // hashed share of spread, so no glyph starts exactly in place.
                    const double d = (0.4 + 0.6 * hash01(7.13 * n)) * num(cfg, "spread");
                    w = GlyphWant{};
                    w->dx = std::cos(theta) * d * u;
                    w->dy = std::sin(theta) * d * u;
                    // A hashed sign and size, times spin turns, times u. At u = 0 the glyph is
                    // upright.
                    w->rotation = (2 * hash01(5.3 * n) - 1) * num(cfg, "spin") * u * kTau;
                    // s is clamped here, so an overshoot never scales a glyph above 1. The check
                    // at the end of this test confirms that.
                    w->sx = w->sy = 0.2 + 0.8 * std::clamp(s, 0.0, 1.0);
                    w->colour = kText.with_alpha(quantize8(alpha));
                    return w;
                  });
  // The first frame shows nothing: glyph 0 has s = 0, the others have not started.
  auto t = template_by_id("pa-scatter-in");
  // At frame 0, glyph 0 has s = 0, which gives alpha 0, and the later glyphs have not started, so
  // the scene is empty.
  EXPECT_TRUE(render_line(*t, config_with(*t), at(0)).empty());
  // Glyph 0 overshoots on frame 5 (s > 1): the scale stays 1 while the offset points back.
  const LineArgs a = at(5);
  // 1.8 is the catalogue's default stagger for this member, the value config_with(*t) applies in
  // the Frame below.
  const double s = glyph_s(a, 0, 1.8, kGlyph, 14);
  ASSERT_GT(s, 1);
  const Frame f("pa-scatter-in", {}, a);
  const Motion m = motion_of(*glyph_cmds(f.scene)[0], f.p.block, f.p.glyphs[0]);
  EXPECT_NEAR(m.scale_x(), 1, 1e-12);
  const double theta = kTau * hash01(3.71);
  // The dot product of the offset with glyph 0's hashed start direction (n = 1) is negative, which
  // shows that the offset now points past the glyph's place.
  EXPECT_LT(m.dx * std::cos(theta) + m.dy * std::sin(theta), 0);
}

// Explode model: each started glyph is pushed along a hashed angle by the beat pulse, then pulled
// back as the beat decays.
TEST(PackParticle, ExplodeOutBurstsOnTheBeatAndSnapsBack) {
  run_glyph_cases("pa-explode-out",
                  {{{}, at(3)},
                   {{}, at(30)},            // on a beat: the largest burst
                   {{}, at(37)},            // half a beat later: almost back
                   {{}, at(31, 90, 0.5f)},  // below one frame a beat: every frame bursts
                   {{{"sharpness", 1}}, at(50)},
                   {{{"stagger", 0}, {"blastRadius", 200}}, at(8)}},
                  [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
                    std::optional<GlyphWant> w;
                    const double s = glyph_s(a, i, num(cfg, "stagger"), kGlyph, 14);
                    // The exit fade starts at 0.82 of the line, as it does for most members here.
                    const double alpha = std::clamp(ramp(s, 0, 0.5) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
                    if (alpha <= 0) return w;
                    // Beat pulse: 1 on the beat, decaying at a rate set by sharpness. For example,
                    // frame 30 at 15 frames a beat gives 1, and frame 37 gives (8/15)^4 ≈ 0.081,
                    // which is "almost back".
                    const double P = std::pow(1 - beat_pos(a), num(cfg, "sharpness"));
                    const double theta = kTau * hash01(4.13 * (i + 1.0));
                    // The radius is scaled by s, so a glyph only just entering bursts less.
                    const double r = num(cfg, "blastRadius") * P * s;
                    w = GlyphWant{};
                    w->dx = std::cos(theta) * r;
                    w->dy = std::sin(theta) * r;
                    // The glyph swells by up to 15 % at the peak of the pulse. The 0.01 floor
                    // keeps the scale positive.
                    w->sx = w->sy = std::max(1 + 0.15 * P * s, 0.01);
                    w->colour = kText.with_alpha(quantize8(alpha));
                    return w;
                  });
}

// Dust settle model: a softer spring (settle 22), a hashed drift and a per-frame shimmer, both
// shrinking to nothing as the spring settles.
TEST(PackParticle, DustSettleDriftsAndShimmersIntoStill) {
  run_glyph_cases(
      "pa-dust-settle",
      {{{}, at(2)}, {{}, at(9)}, {{}, at(70)}, {{{"shimmer", 0}}, at(6)}, {{{"drift", 0}, {"shimmer", 20}}, at(5)},
       {{}, at(80)}},  // past floor(0.84 x 90) = 75: fading
      [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
        std::optional<GlyphWant> w;
        const double s = glyph_s(a, i, num(cfg, "stagger"), {1, 20, 100, false}, 22);
        // Alpha reaches full only at s = 0.8 and fades from 0.84 of the line.
        const double alpha = std::clamp(ramp(s, 0, 0.8) * (1 - exit_of(a, 0.84)), 0.0, 1.0);
        if (alpha <= 0) return w;
        const double n = i + 1.0, f = a.frame;
        // Unlike scatter, u is clamped at 0, so the spring's overshoot does not reverse the drift.
        const double u = std::max(1 - s, 0.0);
        const double theta = kTau * hash01(2.91 * n);
        w = GlyphWant{};
        // The shimmer is a sine of glyph and frame, and the drift is a fixed hashed direction.
        // Both are scaled by u, so "shimmer" 20 with "drift" 0 still stills out.
        w->dx = (std::sin(3.3 * n + 1.9 * f) * num(cfg, "shimmer") + std::cos(theta) * num(cfg, "drift")) * u;
        w->dy = (std::cos(5.7 * n + 2.3 * f) * num(cfg, "shimmer") + std::sin(theta) * num(cfg, "drift")) * u;
        // The glyph grows from half size to full as s goes from 0 to 1.
        w->sx = w->sy = 0.5 + 0.5 * std::clamp(s, 0.0, 1.0);
        w->colour = kText.with_alpha(quantize8(alpha));
        return w;
      },
      1.1f, 0.01f);
}

// Magnet model: a stiff spring carries each glyph in from pullDist along a hashed angle, and a
// sharp beat pulse swells it once it has landed.
TEST(PackParticle, MagnetPullsFromAfarAndSwellsOnTheBeat) {
  run_glyph_cases("pa-magnet",
                  {{{}, at(2)}, {{}, at(7)}, {{}, at(45)}, {{}, at(52)}, {{{"snapBoost", 0}}, at(45)},
                   {{{"pullDist", 1200}, {"stagger", 0}}, at(3)}},
                  [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
                    std::optional<GlyphWant> w;
                    const double s = glyph_s(a, i, num(cfg, "stagger"), {1, 18, 260, false}, 14);
                    const double alpha = std::clamp(ramp(s, 0, 0.4) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
                    if (alpha <= 0) return w;
                    // The pulse is (1 − beat position)^6 times snapBoost, so it is largest on the
                    // beat and nearly gone within half a beat. snapBoost 0 removes it.
                    const double b = std::pow(1 - beat_pos(a), 6) * num(cfg, "snapBoost");
                    const double theta = kTau * hash01(3.17 * (i + 1.0));
                    const double u = std::max(1 - s, 0.0);
                    w = GlyphWant{};
                    w->dx = std::cos(theta) * num(cfg, "pullDist") * u;
                    w->dy = std::sin(theta) * num(cfg, "pullDist") * u;
                    // The swell is scaled by s, so a glyph still flying in swells less.
                    w->sx = w->sy = std::max(1 + b * s, 0.01);
                    w->colour = kText.with_alpha(quantize8(alpha));
                    return w;
                  });
}

// Rain drop model: each glyph starts dropH below its place (dy is positive), springs up, and
// squashes wide and flat only while the spring overshoots.
TEST(PackParticle, RainDropFallsUpIntoPlaceAndSquashesOnTheOvershoot) {
  run_glyph_cases("pa-rain-drop",
                  {{{}, at(0)},  // every glyph already shows, faint, dropH below
                   {{}, at(5)},
                   {{}, at(9)},
                   {{}, at(14)},
                   {{{"squash", 0}}, at(9)},
                   {{{"squash", 0.5}, {"stagger", 0}}, at(5)},
                   {{}, at(85)}},
                  [](const json& cfg, const LineArgs& a, const Placed& p, size_t i, const pack::PlacedGlyph& g) {
                    std::optional<GlyphWant> w;
                    const double s = glyph_s(a, i, num(cfg, "stagger"), {1, 9, 220, false}, 18);
                    // The entry ramp runs from s = −0.1 to 0.2. An unstarted glyph has s = 0, so
                    // it already shows at (0 + 0.1) / 0.3 = 1/3 alpha.
                    const double entry = s < -0.1 ? 0 : s > 0.2 ? 1 : (s + 0.1) / (0.2 + 0.1);
                    const double alpha = std::clamp(entry * (1 - exit_of(a, 0.84)), 0.0, 1.0);
                    if (alpha <= 0) return w;
                    // Squash comes only from the overshoot past s = 1. For example, s = 1.2 with
                    // squash 0.22 gives P = 0.044.
                    const double P = std::max(s - 1, 0.0) * num(cfg, "squash");
                    w = GlyphWant{};
                    // At s = 0 the glyph sits a full dropH low: 300 px with the default.
                    w->dy = std::max(1 - s, 0.0) * num(cfg, "dropH");
                    w->sx = 1 + 2.5 * P;
                    // The glyph widens by 2.5 times as much as it flattens. The height is floored
                    // at 5 %, so squash 0.5 cannot flatten a glyph to zero.
                    w->sy = std::max(1 - P, 0.05);
                    // The scale's pivot is the block's horizontal centre, written relative to the
                    // glyph's own centre.
                    w->pivot_dx = (p.block.x + p.block.width / 2) - (p.block.x + g.x + g.advance / 2);
                    w->colour = kText.with_alpha(quantize8(alpha));
                    return w;
                  });
  // On the first frame every glyph, started or not, sits 300 px low at a third of full alpha.
  const Frame f("pa-rain-drop", {}, at(0));
  const auto cmds = glyph_cmds(f.scene);
  // Every glyph is drawn on the first frame, whether or not its turn has come.
  ASSERT_EQ(cmds.size(), f.p.glyphs.size());
  for (size_t i = 0; i < cmds.size(); ++i) {
    EXPECT_NEAR(motion_of(*cmds[i], f.p.block, f.p.glyphs[i]).dy, 300, 1e-9);
    // The brush alpha is 1/3, the entry ramp at s = 0.
    EXPECT_EQ(solid(cmds[i]->brush)->a, quantize8(1.0 / 3.0));
  }
}

// ---- particles around the text

TEST(PackParticle, ConfettiBurstsFromTheCentreBehindTheText) {
  // Each case re-derives the burst phase, the piece positions and the alpha from the frame, the
  // beat rate and the overrides.
  struct {
    json overrides;
    LineArgs args;
  } cases[] = {
      {{}, at(20)},
      {{}, at(8, 90, 30)},                           // mid-burst
      {{{"speed", 0}}, at(40)},                      // one burst per 100 beats
      {{{"count", 5}, {"size", 20}}, at(25, 90, 0.5f)},  // bursts restart every 1 / speed frames
  };
  const render::Color accent = rgb("#ec4899");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    const Frame f("pa-confetti", c.overrides, c.args);
    // Line alpha: the whole-line spring times the exit fade. It is shared by the text and, through
    // Ac, by the pieces.
    const double A = line_s(c.args) * (1 - exit_of(c.args, 0.82));
    // Burst period in frames: a beat divided by speed, with speed floored at 0.01. Speed 0
    // therefore gives one burst every 100 beats, and speed 1.8 at 0.5 frames a beat gives a burst
    // every 1 / 1.8 frames.
    const double T = std::max<double>(c.args.frames_per_beat, 1) / std::max(num(f.cfg, "speed"), 0.01);
    // tau is the phase within the current burst, from 0 at launch towards 1.
    const double tau = std::fmod(c.args.frame, T) / T;
    // Piece alpha falls steeply as the burst ages. The (1 − tau)^5 factor is floored at 0.1 before
    // the second falloff is applied.
    const double Ac = std::max(std::pow(1 - tau, 5), 0.1) * std::pow(1 - tau, 1.5) * A;
    const auto fills = f.only<render::FillCmd>();
    // The count is truncated on conversion, so 7.9 gives 7 pieces.
    const size_t n = num(f.cfg, "count");
    ASSERT_EQ(fills.size(), n);
    // The first glyph command comes right after the n fills, so every piece is painted under the
    // text.
    EXPECT_EQ(f.first_glyph(), n) << "particles lie under the text";
    const double size = num(f.cfg, "size");
    for (size_t k = 0; k < n; ++k) {
      const auto& r = std::get<render::Rect>(fills[k]->shape);
      const double theta = kTau * hash01(6.28 * (k + 1.0));
      // Each piece's flight radius is a hashed share, from 0.3 to 1, of 0.6 × 360 px.
      const double R = (0.3 + 0.7 * hash01(3.7 * (k + 1.0))) * 0.6 * 360;
      EXPECT_NEAR((r.x0 + r.x1) / 2, 320 + std::cos(theta) * R * tau, 1e-9);
      // Pieces spread from (320, 180) by R × tau. The extra −0.3 × tau × 360 term lifts the whole
      // burst upward as it ages.
      EXPECT_NEAR((r.y0 + r.y1) / 2, 180 + std::sin(theta) * R * tau - 0.3 * tau * 360, 1e-9);
      EXPECT_NEAR(r.x1 - r.x0, size, 1e-9);
      // Each piece is a rectangle size wide and 0.4 × size tall.
      EXPECT_NEAR(r.y1 - r.y0, 0.4 * size, 1e-9);
      // Even pieces take the accent colour and odd ones the text colour.
      EXPECT_EQ(*solid(fills[k]->brush), (k % 2 == 0 ? accent : kText).with_alpha(quantize8(Ac)));
    }
    const auto glyphs = glyph_cmds(f.scene);
    // The text is drawn as f.runs() glyph commands, the first at the plain line alpha.
    ASSERT_EQ(glyphs.size(), f.runs());
    EXPECT_EQ(solid(glyphs[0]->brush)->a, quantize8(A));
  }
  auto t = template_by_id("pa-confetti");
  // Nothing on the first frame; no particles for a count below 1; particles but no text for an empty line.
  EXPECT_TRUE(render_line(*t, config_with(*t), at(0)).empty());
  // A negative count draws no pieces.
  EXPECT_TRUE(commands_of<render::FillCmd>(render_line(*t, config_with(*t, {{"count", -3}}), at(20))).empty());
  EXPECT_EQ(commands_of<render::FillCmd>(render_line(*t, config_with(*t, {{"count", 7.9}}), at(20))).size(), 7u);
  // A count no normalised configuration holds stops at the slider's maximum.
  EXPECT_EQ(commands_of<render::FillCmd>(render_line(*t, config_with(*t, {{"count", 1e12}}), at(20))).size(), 50u);
  const render::Scene empty = render_line(*t, config_with(*t), at(20, 90, 15, ""));
  // An empty line still bursts the default 22 pieces, but draws no glyphs.
  EXPECT_EQ(commands_of<render::FillCmd>(empty).size(), 22u);
  EXPECT_TRUE(glyph_cmds(empty).empty());
}

TEST(PackParticle, SparkleOrbitsDotsAroundStartedLettersAndFadesTheTextTwice) {
  const render::Color accent = rgb("#fde68a");
  // The last case, frame 86, lies in the exit fade, where the text's double fade shows.
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(5)}, {json::object(), at(40)}, {{{"dotCount", 2}, {"stagger", 0}}, at(30, 90, 0.5f)},
           {json::object(), at(86)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("pa-sparkle", overrides, a);
    const double e = exit_of(a, 0.82);
    const double A = line_s(a) * (1 - e);
    // Beat pulse (1 − beat position)^3. It brightens the dots and enlarges them by up to 30 %.
    const double E = std::pow(1 - beat_pos(a), 3);
    // Elapsed beats, which drive each dot's orbit angle and twinkle.
    const double beats = a.frame / std::max<double>(a.frames_per_beat, 1);
    // dotCount is truncated to a whole number of dots per letter.
    const size_t n = num(f.cfg, "dotCount");
    const auto fills = f.only<render::FillCmd>();
    size_t d = 0;
    for (size_t k = 0; k < f.p.glyphs.size(); ++k) {
      const double sk = glyph_s(a, k, num(f.cfg, "stagger"), kGlyph, 14);
      // Only letters whose spring has started get dots. Fills are expected in letter order, then
      // in dot order.
      if (sk <= 0) continue;
      const auto& g = f.p.glyphs[k];
      // Orbit centre: the middle of the glyph's advance, half a font size above its baseline.
      const double gx = f.p.block.x + g.x + g.advance / 2, gy = f.p.block.y + g.y - 0.5 * f.p.block.font_size;
      for (size_t j = 0; j < n; ++j, ++d) {
        ASSERT_LT(d, fills.size());
        // Per-dot hash seed. The 31 × k stride keeps letters' seeds apart as long as dotCount is
        // at most 31.
        const double U = j + 31.0 * k + 1;
        const double h = hash01(5.1 * U), v = 0.4 + 0.6 * hash01(2.7 * U);
        const double phi = kTau * (h + v * beats);
        // The orbit radius grows with the letter's spring, so dots open out from the letter as it
        // enters.
        const double r = (0.6 + 0.4 * hash01(3.3 * U)) * num(f.cfg, "orbitR") * sk;
        // Dot alpha is a twinkle between 0.2 and 1, times a beat boost from 0.6 to 1, times the
        // line alpha and the letter's spring. Odd dots are cut to 70 %.
        const double X = (0.6 + 0.4 * std::sin(kTau * (1.3 * h + 2 * v * beats))) * (0.6 + 0.4 * E) * A * sk *
                         (j % 2 ? 0.7 : 1.0);
        const auto& c = std::get<render::Circle>(fills[d]->shape);
        EXPECT_NEAR(c.center.x, gx + std::cos(phi) * r, 1e-9);
        // The orbit is flattened to 0.6 of its height.
        EXPECT_NEAR(c.center.y, gy + 0.6 * std::sin(phi) * r, 1e-9);
        EXPECT_NEAR(c.radius, (0.7 + 0.3 * E) * num(f.cfg, "dotSize"), 1e-12);
        // Odd dots take the text colour and even ones the accent.
        EXPECT_EQ(*solid(fills[d]->brush), (j % 2 ? kText : accent).with_alpha(quantize8(X)));
      }
    }
    // Every fill belongs to some started letter, and no fill is left unmatched.
    EXPECT_EQ(d, fills.size());
    EXPECT_GT(d, 0u);
    EXPECT_EQ(f.first_glyph(), d) << "dots first, then the text";
    const auto glyphs = glyph_cmds(f.scene);
    ASSERT_EQ(glyphs.size(), f.runs());
    // The text alpha carries the exit fade twice, A × (1 − e), so it falls faster than the dots
    // near the end of the line.
    EXPECT_EQ(solid(glyphs[0]->brush)->a, quantize8(A * (1 - e)));
  }
  auto t = template_by_id("pa-sparkle");
  EXPECT_TRUE(render_line(*t, config_with(*t), at(0)).empty());
  EXPECT_TRUE(commands_of<render::FillCmd>(render_line(*t, config_with(*t, {{"dotCount", 0}}), at(30))).empty());
}

TEST(PackParticle, DisintegrateShedsFragmentsBeforeEachJitteringGlyph) {
  const render::Color accent = rgb("#ef4444");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(6)}, {json::object(), at(40)}, {{{"jitter", 0}, {"particles", 3}}, at(47)},
           {json::object(), at(33, 90, 0.5f)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("pa-disintegrate", overrides, a);
    // The beat pulse for this member is (1 − p)^4. It drives the jitter, the shedding reach and
    // the fragment alpha together.
    const double p = beat_pos(a), E = std::pow(1 - p, 4);
    // Glyph jitter amplitude is jitter on the off-beat, rising to three times that on the beat.
    const double J = (1 + 2 * E) * num(f.cfg, "jitter");
    const size_t n = num(f.cfg, "particles");
    const auto& cmds = f.scene.commands();
    // at_cmd walks the command list in order: each visible glyph's fragments come immediately
    // before its own glyph command.
    size_t at_cmd = 0, drawn = 0;
    for (size_t k = 0; k < f.p.glyphs.size(); ++k) {
      const double s = glyph_s(a, k, num(f.cfg, "stagger"), kGlyph, 14);
      const double alpha = std::clamp(ramp(s, 0, 0.5) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
      // A glyph with no alpha draws neither its fragments nor itself.
      if (alpha <= 0) continue;
      const auto& g = f.p.glyphs[k];
      const double gx = f.p.block.x + g.x + g.advance / 2, gy = f.p.block.y + g.y - 0.3 * f.p.block.font_size;
      for (size_t m = 0; m < n; ++m) {
        ASSERT_LT(at_cmd, cmds.size());
        const auto* fill = std::get_if<render::FillCmd>(&cmds[at_cmd++]);
        ASSERT_TRUE(fill) << "fragment " << m << " of glyph " << k;
        const double U = m + 17.0 * k + 1;
        // Each fragment's life is the fractional part of a hashed offset plus the beat position.
        // It restarts from 0 once per beat, with fragments out of step with one another.
        const double life = hash01(2.3 * U) + p, R = life - std::floor(life);
        // Fragments move outward with R, reaching between half of shed (off-beat) and all of it
        // (on the beat).
        const double theta = kTau * hash01(5.9 * U), d = R * num(f.cfg, "shed") * (0.5 + 0.5 * E);
        const auto& c = std::get<render::Circle>(fill->shape);
        EXPECT_NEAR(c.center.x, gx + d * std::cos(theta), 1e-9);
        EXPECT_NEAR(c.center.y, gy + d * std::sin(theta), 1e-9);
        EXPECT_NEAR(c.radius, 1.5 + 2 * hash01(1.7 * U), 1e-12);
        // The fragment fades as (1 − R)^2, so a fragment is faintest at the edge of its reach.
        EXPECT_EQ(*solid(fill->brush), accent.with_alpha(quantize8((1 - R) * (1 - R) * alpha * (0.4 + 0.6 * E))));
      }
      ASSERT_LT(at_cmd, cmds.size());
      const auto* glyph = std::get_if<render::GlyphsCmd>(&cmds[at_cmd++]);
      ASSERT_TRUE(glyph) << "glyph " << k;
      const Motion mo = motion_of(*glyph, f.p.block, g);
      // Jitter is a sine and cosine of glyph index and frame. jitter 0 pins the glyph in place.
      EXPECT_NEAR(mo.dx, std::sin(11.7 * k + 2.3 * a.frame) * J, 1e-9);
      EXPECT_NEAR(mo.dy, std::cos(8.3 * k + 3.1 * a.frame) * J, 1e-9);
      EXPECT_NEAR(mo.scale_x(), 1, 1e-12);
      EXPECT_EQ(*solid(glyph->brush), kText.with_alpha(quantize8(alpha)));
      ++drawn;
    }
    // No command follows the last glyph.
    EXPECT_EQ(at_cmd, cmds.size());
    EXPECT_GT(drawn, 0u);
  }
}

TEST(PackParticle, FireflyGlowsAndCoresCloseInOnLettersThenTheText) {
  const render::Color accent = rgb("#86efac");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(4)}, {json::object(), at(50)}, {{{"flies", 3}, {"flySize", 10}}, at(20, 90, 0.5f)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("pa-firefly", overrides, a);
    const double e = exit_of(a, 0.82), A = line_s(a) * (1 - e);
    const double E = std::pow(1 - beat_pos(a), 3), beats = a.frame / std::max<double>(a.frames_per_beat, 1);
    const double size = num(f.cfg, "flySize");
    const size_t n = num(f.cfg, "flies");
    const auto& cmds = f.scene.commands();
    size_t c = 0;
    for (size_t k = 0; k < f.p.glyphs.size(); ++k) {
      // Fireflies use their own spring {1, 14, 160} with a settle of 16, and skip letters whose
      // spring value is at most 0.01.
      const double sk = glyph_s(a, k, num(f.cfg, "stagger"), {1, 14, 160, false}, 16);
      if (sk <= 0.01) continue;
      const auto& g = f.p.glyphs[k];
      const double gx = f.p.block.x + g.x + g.advance / 2, gy = f.p.block.y + g.y - 0.4 * f.p.block.font_size;
      // Wander radius shrinks from wanderR to 0.3 × wanderR as the letter settles. This is how the
      // flies close in.
      const double Rw = (1 - 0.7 * sk) * num(f.cfg, "wanderR");
      for (size_t j = 0; j < n; ++j) {
        const double U = j + 19.0 * k + 1;
        const double v = 0.3 + 0.4 * hash01(2.1 * U);
        const double phi = kTau * (hash01(7.3 * U) + v * beats);
        // Each fly's radius is a hashed share, from 0.6 to 1, of the shrinking wander radius.
        const double r = (0.6 + 0.4 * hash01(4.4 * U)) * Rw;
        // Each fly's orbit is flattened to 0.8 of its height.
        const double qx = gx + r * std::cos(phi), qy = gy + 0.8 * r * std::sin(phi);
        // Blink wave: 1.5 times faster than the orbit, from a hashed phase.
        const double t = std::sin(kTau * (hash01(3.1 * U) + 1.5 * v * beats));
        // Fly alpha is a squared blink between 0.4 and 1, times a beat boost from 0.5 to 1, times
        // the line alpha and the letter's spring.
        const double X = (0.4 + 0.6 * std::pow((t + 1) / 2, 2)) * (0.5 + 0.5 * E) * A * sk;
        // Each fly is two consecutive commands, a blurred glow and then its core.
        ASSERT_LT(c + 1, cmds.size());
        const auto* glow = std::get_if<render::BlurredRectCmd>(&cmds[c++]);
        const auto* core = std::get_if<render::FillCmd>(&cmds[c++]);
        ASSERT_TRUE(glow && core) << "firefly " << j << " of glyph " << k;
        // The glow rectangle reaches 3 × size beyond the fly's centre, with a corner radius of 3 ×
        // size and a blur of 2 × size.
        EXPECT_NEAR(glow->rect.x0, qx - 3 * size, 1e-9);
        EXPECT_NEAR(glow->rect.y1, qy + 3 * size, 1e-9);
        EXPECT_EQ(glow->radius, 3 * size);
        EXPECT_EQ(glow->std_dev, 2 * size);
        // The glow carries a quarter of the fly's alpha.
        EXPECT_EQ(glow->color, accent.with_alpha(quantize8(0.25 * X)));
        const auto& circle = std::get<render::Circle>(core->shape);
        EXPECT_NEAR(circle.center.x, qx, 1e-9);
        EXPECT_NEAR(circle.center.y, qy, 1e-9);
        EXPECT_NEAR(circle.radius, (0.8 + 0.2 * E) * size, 1e-12);
        // Every third fly's core is accent-coloured at full fly alpha, and the others are
        // text-coloured at 60 %.
        EXPECT_EQ(*solid(core->brush), j % 3 == 0 ? accent.with_alpha(quantize8(X)) : kText.with_alpha(quantize8(0.6 * X)));
      }
    }
    EXPECT_GT(c, 0u);
    EXPECT_EQ(f.first_glyph(), c);
    const auto glyphs = glyph_cmds(f.scene);
    ASSERT_EQ(glyphs.size(), f.runs());
    // As with sparkle, the text carries the exit fade twice.
    EXPECT_EQ(solid(glyphs[0]->brush)->a, quantize8(A * (1 - e)));
  }
}

// No fragments, fireflies or rays for a count of 0 or below; the letters are still drawn.
TEST(PackParticle, ZeroCountsLeaveOnlyTheLetters) {
  struct {
    const char* id;
    const char* key;
    double value;
  } cases[] = {{"pa-disintegrate", "particles", 0}, {"pa-firefly", "flies", 0},     {"pa-firefly", "flies", -2},
               {"pa-starburst", "rays", 0},         {"pa-sparkle", "dotCount", -1}, {"pa-disintegrate", "particles", 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " " << c.key << " " << c.value);
    const Frame f(c.id, {{c.key, c.value}}, at(30));
    ASSERT_FALSE(f.scene.empty());
    // Every command in the scene is a glyph command.
    EXPECT_EQ(glyph_cmds(f.scene).size(), f.scene.commands().size());
  }
}

TEST(PackParticle, StarburstRaysLieUnderEveryGlyphAndVanishAfterTheFlash) {
  const render::Color accent = rgb("#fbbf24");
  for (const auto& [overrides, a] : std::vector<std::pair<json, LineArgs>>{
           {json::object(), at(30)},  // on the beat
           {json::object(), at(34)},  // 0.27 of a beat in: the flash is fading
           {{{"rays", 3}, {"thickness", 6}, {"stagger", 0}}, at(10, 90, 0.5f)},
           {{{"thickness", 0}}, at(45)}}) {
    SCOPED_TRACE(overrides.dump() + " frame " + std::to_string(a.frame));
    const Frame f("pa-starburst", overrides, a);
    // P is the ray pulse, (1 − p)^5. F is the flash: it is cut linearly to 0 at 40 % of the beat.
    // For example, frame 34 gives p ≈ 0.27, P ≈ 0.21 and F ≈ 0.07.
    const double p = beat_pos(a), P = std::pow(1 - p, 5), F = std::clamp(1 - p / 0.4, 0.0, 1.0) * P;
    // Rays start 0.15 of a font size out from the glyph centre.
    const double thick = num(f.cfg, "thickness"), inner = 0.15 * f.p.block.font_size;
    const size_t n = num(f.cfg, "rays");
    const auto& cmds = f.scene.commands();
    size_t c = 0;
    for (size_t k = 0; k < f.p.glyphs.size(); ++k) {
      const double s = glyph_s(a, k, num(f.cfg, "stagger"), kGlyph, 14);
      const double alpha = std::clamp(ramp(s, 0, 0.5) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
      // Ray alpha K is the glyph alpha times the flash times s. A glyph with K ≤ 0 gets no rays,
      // and the ordered walk below then expects its next ray at the next glyph.
      const double K = alpha * F * s;
      if (alpha <= 0 || K <= 0) continue;
      const auto& g = f.p.glyphs[k];
      const double gx = f.p.block.x + g.x + g.advance / 2, gy = f.p.block.y + g.y - 0.4 * f.p.block.font_size;
      for (size_t j = 0; j < n; ++j) {
        // Rays are spread evenly round the glyph, each turned by up to 0.3 × a hashed amount. The
        // 100 × k stride gives each glyph different offsets.
        const double psi = kTau * j / n + 0.3 * hash01(1.3 * (100.0 * k + j));
        // Ray length grows with the glyph's spring and the beat pulse.
        const double outer = inner + s * num(f.cfg, "rayLen") * P;
        // A thickness of 0 drops the stroke but still draws the round tip, which then has radius
        // 0.
        if (thick != 0) {
          ASSERT_LT(c, cmds.size());
          const auto* ray = std::get_if<render::StrokeCmd>(&cmds[c++]);
          ASSERT_TRUE(ray);
          const auto& l = std::get<render::Line>(ray->shape);
          EXPECT_NEAR(l.p0.x, gx + inner * std::cos(psi), 1e-9);
          EXPECT_NEAR(l.p1.y, gy + outer * std::sin(psi), 1e-9);
          EXPECT_EQ(ray->style.width, thick);
          EXPECT_EQ(ray->style.start_cap, render::Cap::Round);
          EXPECT_EQ(ray->style.end_cap, render::Cap::Round);
          EXPECT_EQ(ray->style.join, render::Join::Round);
          // Odd rays are text-coloured at 80 % of K, and even rays are accent-coloured at full K.
          EXPECT_EQ(*solid(ray->brush), j % 2 ? kText.with_alpha(quantize8(0.8 * K)) : accent.with_alpha(quantize8(K)));
        }
        ASSERT_LT(c, cmds.size());
        const auto* tip = std::get_if<render::FillCmd>(&cmds[c++]);
        ASSERT_TRUE(tip);
        const auto& circle = std::get<render::Circle>(tip->shape);
        EXPECT_NEAR(circle.center.x, gx + outer * std::cos(psi), 1e-9);
        // The tip circle's radius equals the ray thickness.
        EXPECT_EQ(circle.radius, thick);
        EXPECT_EQ(*solid(tip->brush), accent.with_alpha(quantize8(0.9 * K)));
      }
    }
    EXPECT_EQ(f.first_glyph(), c) << "rays first";
    // Then the glyphs, swelling by 5 % of the pulse.
    render::Scene glyphs_only;
    // The commands from c onward are copied into their own scene so the glyph-path check can be
    // reused. std::get throws if anything other than a glyph follows the rays.
    for (size_t i = c; i < cmds.size(); ++i) glyphs_only.draw_glyphs(std::get<render::GlyphsCmd>(cmds[i]));
    expect_glyph_path(glyphs_only, f.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      const double s = glyph_s(a, i, num(f.cfg, "stagger"), kGlyph, 14);
      const double alpha = std::clamp(ramp(s, 0, 0.5) * (1 - exit_of(a, 0.82)), 0.0, 1.0);
      if (alpha <= 0) return w;
      w = GlyphWant{};
      // After the rays, each glyph swells by 5 % of the pulse.
      w->sx = w->sy = std::max(1 + 0.05 * P * s, 0.01);
      w->colour = kText.with_alpha(quantize8(alpha));
      return w;
    });
  }
  // Past 40 % of the beat no ray is drawn; the glyphs still are.
  const Frame late("pa-starburst", {}, at(37));
  EXPECT_EQ(late.first_glyph(), 0u);
  EXPECT_FALSE(late.scene.empty());
}

// ---- what every member owes the frame

// Zero-sized and one-pixel frames, a frame narrower than its margin, an empty line and a one-frame
// line all render and hand the scene only finite geometry.
TEST(PackParticle, DegenerateCanvasesAndLinesDrawFiniteScenes) {
  // Canvas width and height, line text and line length for each scene.
  struct {
    uint32_t w, h;
    std::string text;
    uint32_t frames;
  } cases[] = {{0, 0, "Hello world", 90}, {1, 1, "Hello world", 90}, {40, 1000, "Hello world", 90},
               {640, 360, "", 90},        {640, 360, "x", 1}};
  for (const char* id : kMembers) {
    auto t = template_by_id(id);
    const json cfg = config_with(*t);
    for (const auto& c : cases) {
      for (uint32_t frame : {0u, 20u, 89u}) {
        // The frame is held to the last frame of the line, so the one-frame line renders frame 0
        // three times.
        LineArgs a = at(std::min(frame, c.frames - 1), c.frames, 15, c.text);
        a.width = c.w;
        a.height = c.h;
        // The scene is reduced to text by fingerprint, and any "nan" or "inf" in that text fails
        // the member.
        const std::string fp = fingerprint(render_line(*t, cfg, a));
        EXPECT_EQ(fp.find("nan"), std::string::npos) << id << " " << c.w << "x" << c.h;
        EXPECT_EQ(fp.find("inf"), std::string::npos) << id << " " << c.w << "x" << c.h;
      }
    }
  }
}

// Colour settings that do not parse draw every shape and glyph in black.
TEST(PackParticle, UnparsableColoursDrawBlack) {
  for (const char* id : kMembers) {
    auto t = template_by_id(id);
    // A three-digit hex text colour and a doubled-hash accent with non-hex digits are both
    // expected to fall back to black.
    const render::Scene scene = render_line(*t, config_with(*t, {{"textColor", "#fff"}, {"accentColor", "##zz0000"}}), at(30));
    ASSERT_FALSE(scene.empty()) << id;
    for (const auto& c : scene.commands()) {
      const render::Color* col = nullptr;
      // Whichever command type this is, col ends up pointing at its solid brush colour or its glow
      // colour. Nothing is left unread, because of the ASSERT that follows.
      if (auto* f = std::get_if<render::FillCmd>(&c)) col = solid(f->brush);
      if (auto* s = std::get_if<render::StrokeCmd>(&c)) col = solid(s->brush);
      if (auto* g = std::get_if<render::GlyphsCmd>(&c)) col = solid(g->brush);
      if (auto* b = std::get_if<render::BlurredRectCmd>(&c)) col = &b->color;
      ASSERT_TRUE(col) << id;
      // Black means zero red, green and blue. Alpha is left to the member.
      EXPECT_EQ(col->r + col->g + col->b, 0) << id;
    }
  }
}

}  // namespace
}  // namespace melvox::component

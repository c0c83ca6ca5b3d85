// The Kinetic pack: its catalogue and schemas against the written table, and recorded scenes of
// each member's entry, beat motion and extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::blend;
using pack::quantize8;
constexpr double kPi = std::numbers::pi;


// Checks the whole Kinetic pack against the written table. Each row gives id, display name,
// colour, a short word, font, a flag, tags, description and the slider schema, and expect_pack
// compares them with the pack named "Kinetic". Changing a default, range or step in a member means
// changing its row here too.
TEST(PackKinetic, CatalogueAndSchemas) {
  // Every slider is in this "Motion" group except Heartbeat's flash, which sits under "Style".
  const char* M = "Motion";
  expect_pack(
      {
          {"k-wave-letters", "Wave Letters", "#22d3ee", "wave", "anton", true,
           {"mood:playful", "mood:uplifting", "energy:high", "format:music"},
           "A sine wave rolls through the line letter by letter; the wave's height swells on every beat. Buoyant and "
           "playful.",
           {slider("amplitude", "Wave height", M, 26, 0, 80, 1), slider("wavelength", "Wavelength", M, 1.4, 0.3, 4, 0.1),
            slider("beatSwell", "Beat swell", M, 0.6, 0, 1.5, 0.05),
            slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
          {"k-pendulum", "Pendulum", "#f472b6", "swing", "oswald", true,
           {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"},
           "Each letter hangs by an invisible thread and swings left-right on the beat, settling after it lands. "
           "Hypnotic for mid-tempo songs.",
           {slider("swing", "Swing angle", M, 16, 0, 45, 1), slider("decay", "Settle", M, 0.4, 0, 1, 0.05),
            slider("stagger", "Reveal stagger", M, 1.0, 0, 4, 0.1)}},
          {"k-typo-pop", "Typo Pop", "#fbbf24", "POP", "archivo", true,
           {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:party"},
           "Letters snap into place with a springy overshoot, then breathe on the beat. Crisp and modern — great for "
           "pop and hip-hop.",
           {slider("overshoot", "Overshoot", M, 1.0, 0, 1, 0.05), slider("breathe", "Beat breathe", M, 0.08, 0, 0.3, 0.01),
            slider("stagger", "Reveal stagger", M, 1.6, 0, 5, 0.1)}},
          {"k-jelly-wobble", "Jelly Wobble", "#34d399", "jelly", "anton", true,
           {"mood:playful", "mood:warm", "energy:mid", "format:music"},
           "The whole word lands and jiggles like jelly, squashing wide then tall on every beat. Cartoonish fun for "
           "upbeat tracks.",
           {slider("squash", "Squash", M, 0.18, 0, 0.5, 0.01), slider("wobbleDecay", "Wobble decay", M, 4, 1, 10, 0.5)}},
          {"k-orbit-in", "Orbit In", "#a78bfa", "orbit", "teko", true,
           {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:space"},
           "Letters spiral in from random orbits, spinning as they arrive, then hold with a gentle beat tilt. Cosmic "
           "and energetic.",
           {slider("radius", "Orbit radius", M, 220, 0, 600, 10), slider("spin", "Entry spin", M, 2, 0, 6, 0.25),
            slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"k-stagger-rise", "Stagger Rise", "#60a5fa", "rise", "poppins", false,
           {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast"},
           "Letters rise and fade in one after another, then drift in a slow beat float. Understated and elegant for "
           "verses.",
           {slider("rise", "Rise distance", M, 50, 0, 160, 5), slider("float", "Idle float", M, 6, 0, 30, 1),
            slider("stagger", "Reveal stagger", M, 2.0, 0, 6, 0.1)}},
          {"k-heartbeat", "Heartbeat", "#ef4444", "pulse", "archivo", true,
           {"mood:romantic", "mood:warm", "energy:mid", "format:music", "topic:love"},
           "The line pulses with a lub-dub double thump locked to the tempo, accent color flashing on the downbeat. "
           "Visceral and emotional.",
           {slider("thump", "Thump strength", M, 0.14, 0, 0.4, 0.01), slider("flash", "Accent flash", "Style", 0.5, 0, 1, 0.05)}},
          {"k-shiver", "Shiver", "#f59e0b", "shiver", "anton", true,
           {"mood:gritty", "mood:aggressive", "energy:high", "format:music", "topic:street"},
           "Every letter trembles, the jitter spiking on each beat then calming between. Tense and gritty — suits "
           "trap and drill.",
           {slider("jitter", "Jitter px", M, 6, 0, 24, 1), slider("beatBoost", "Beat boost", M, 2, 1, 5, 0.25)}},
          {"k-cascade-drop", "Cascade Drop", "#10b981", "drop", "teko", true,
           {"mood:epic", "mood:playful", "energy:high", "format:music"},
           "Letters drop in from off-screen top, one after another, bouncing as they land. Weighty and rhythmic.",
           {slider("dropHeight", "Drop height", M, 320, 50, 800, 10), slider("bounce", "Bounce", M, 8, 3, 16, 0.5),
            slider("stagger", "Reveal stagger", M, 1.8, 0, 5, 0.1)}},
          {"k-spin-in", "Spin In", "#ec4899", "spin", "archivo", true,
           {"mood:euphoric", "mood:playful", "energy:high", "format:music"},
           "Letters whirl in with a full rotation and a scale-up, then rock side to side on the beat. Dynamic and "
           "showy.",
           {slider("turns", "Entry turns", M, 1, 0, 4, 0.25), slider("tilt", "Beat tilt", M, 8, 0, 30, 1),
            slider("stagger", "Reveal stagger", M, 1.5, 0, 5, 0.1)}},
      },
      "Kinetic");
}

// One scene to check: the JSON overrides are laid over the member's defaults by config_with, and
// the args come from at(), which sets the frame, line length and frames per beat.
struct Case {
  json overrides;
  LineArgs args;
};

// Renders each case and checks every glyph against the member's own model.
template <class Model>
void run_cases(const char* id, const std::vector<Case>& cases, float line_height, float spacing, Model model) {
  // ASSERT ends the test when the id is unknown, because every later step dereferences t.
  auto t = template_by_id(id);
  ASSERT_TRUE(t);
  size_t drawn = 0;
  for (const Case& c : cases) {
    // The trace makes any failing expectation name the member, its overrides, the frame and the
    // frames per beat.
    SCOPED_TRACE(::testing::Message() << id << " " << c.overrides.dump() << " frame " << c.args.frame << " fpb "
                                      << c.args.frames_per_beat);
    const json cfg = config_with(*t, c.overrides);
    // The layout from place() and the rendered scene share cfg and args, so glyph i of the scene
    // lines up with p.glyphs[i].
    const Placed p = place(cfg, c.args, line_height, spacing);
    const render::Scene scene = render_line(*t, cfg, c.args);
    // The scene must hold glyph commands and nothing else; any other command would make the two
    // counts differ.
    EXPECT_EQ(glyph_cmds(scene).size(), scene.commands().size()) << "glyphs only";
    drawn += scene.commands().size();
    // The model gets the config, args, layout, glyph index and placed glyph. It returns an empty
    // optional when entered() or the line envelope yields nothing for that glyph.
    expect_glyph_path(scene, p, [&](size_t i, const pack::PlacedGlyph& g) { return model(cfg, c.args, p, i, g); });
  }
  // This guards against cases that pass because almost nothing is drawn. With eight cases, the
  // scenes together must hold more than 24 commands.
  EXPECT_GT(drawn, 3 * cases.size()) << id;
}

TEST(PackKinetic, WaveLettersRiseGrowAndRideTheBeat) {
  run_cases("k-wave-letters",
            {{{}, at(0)},
             {{}, at(4)},
             {{}, at(40)},
             {{{"amplitude", 0}}, at(5)},         // only the 60 px rise and the growth
             {{{"beatSwell", 0}}, at(33)},        // constant height
             {{}, at(20, 90, 0.5f)},              // whole turns: height = amplitude, wave term sin(wavelength i)
             {{{"stagger", 0}}, at(2)},
             {{}, at(0, 1)}},
            1.05f, 0.02f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 14, 200, false}, 12, 0, 0.6, 0.82);
              if (!e) return w;
              // phi is the beat phase. fpb is raised to at least 1, so at fpb 0.5 frame 20 gives
              // phi = 40π, a whole number of turns: sin(phi) = 0 and the height is just amplitude.
              const double phi = 2 * kPi * a.frame / std::max<double>(a.frames_per_beat, 1);
              // The height swings by half of beatSwell each way. The default 26 with beatSwell 0.6
              // gives 26·(1 ± 0.3), from 18.2 to 33.8 px.
              const double A = num(cfg, "amplitude") * (1 + 0.5 * num(cfg, "beatSwell") * std::sin(phi));
              // The clamp keeps the scale within 0.6 to 1 and the rise term at zero when the
              // spring value s overshoots past 1.
              const double scale = 0.6 + 0.4 * std::clamp(e->s, 0.0, 1.0);
              w = GlyphWant{};
              // The wave is scaled by s, and whatever is left of the 60 px rise is added. At s =
              // 0.5 the rise term is 30 px; with amplitude 0 only the rise remains.
              w->dy = e->s * std::sin(num(cfg, "wavelength") * i + phi) * A + 60 * (1 - std::clamp(e->s, 0.0, 1.0));
              w->sx = w->sy = scale;
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
  // The first frame of a line draws nothing: every started glyph has s = 0.
  auto t = template_by_id("k-wave-letters");
  // Frame 0 must give an empty scene, not a scene of invisible glyphs.
  EXPECT_TRUE(render_line(*t, config_with(*t), at(0)).empty());
}

TEST(PackKinetic, PendulumSwingsAboutAPointAboveEachLetter) {
  run_cases("k-pendulum",
            {{{}, at(9)},
             {{}, at(50)},
             {{{"decay", 1}}, at(29)},  // nearly died out just before every second beat
             {{{"decay", 1}}, at(30)},  // and full again on it
             {{{"decay", 0}}, at(29)},
             {{{"swing", 0}}, at(12)},
             {{}, at(13, 90, 0.5f)}},
            1.05f, 0.02f, [](const json& cfg, const LineArgs& a, const Placed& p, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 12, 160, false}, 14, 0, 0.5, 0.82);
              if (!e) return w;
              // Frames per beat are floored at 1 so phi and the two-beat decay period stay finite
              // when fpb is below one frame.
              const double B = std::max<double>(a.frames_per_beat, 1);
              const double phi = 2 * kPi * a.frame / B;
              // damp falls in a straight line from 1 to 1 − decay over each span of two beats,
              // then jumps back to 1. With B = 15 and decay 1, frame 29 gives 1 − 29/30 ≈ 0.03 and
              // frame 30 gives 1.
              const double damp = 1 - std::fmod(a.frame, 2 * B) / (2 * B) * num(cfg, "decay");
              w = GlyphWant{};
              // The swing slider is in degrees and is turned into radians here. Each letter is
              // offset by 0.4 rad of phase, and the angle grows in with s.
              w->rotation = e->s * (num(cfg, "swing") * kPi / 180 * std::sin(0.4 * i + phi)) * damp;
              // The pivot sits 1.2 font sizes above the glyph, so the rotation swings the letter
              // like a weight on a thread.
              w->pivot_dy = -1.2 * p.block.font_size;
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
}

TEST(PackKinetic, TypoPopOvershootsThenBreathes) {
  run_cases("k-typo-pop",
            {{{}, at(2)},  // glyph 1 just started: tiny, held at 0.01 or more
             {{}, at(6)},
             {{}, at(45)},
             {{{"overshoot", 0}}, at(3)},  // full size from the first visible frame
             {{{"breathe", 0.3}}, at(30, 90, 0.5f)}},
            1.05f, 0.03f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 7, 180, false}, 14, 0, 0.4, 0.82);
              if (!e) return w;
              const double B = std::max<double>(a.frames_per_beat, 1);
              // breath peaks at 1 + breathe on the beat and falls as the square of the time left
              // in the beat. With breathe 0.08 it is 1.08 on the beat and 1.02 halfway through.
              const double breath = 1 + num(cfg, "breathe") * std::pow(1 - std::fmod(a.frame, B) / B, 2);
              w = GlyphWant{};
              // overshoot scales how far s strays from 1, so overshoot 0 gives full size on the
              // first visible frame. The 0.01 floor keeps the scale positive while s is still near
              // or below zero.
              w->sx = w->sy = std::max(((e->s - 1) * num(cfg, "overshoot") + 1) * breath, 0.01);
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
}

TEST(PackKinetic, JellyWobbleSquashesAboutTheCentreLine) {
  auto t = template_by_id("k-jelly-wobble");
  const json cfg = config_with(*t, {{"squash", 0.5}, {"wobbleDecay", 1}});
  // fpb 25, frame 28: 0.12 of a beat after the second beat, the first wobble's peak.
  const LineArgs a = at(28, 90, 25);
  const Placed p = place(cfg, a);
  const render::Scene s = render_line(*t, cfg, a);
  const auto cmds = glyph_cmds(s);
  ASSERT_EQ(cmds.size(), p.glyphs.size());
  // 320 is the horizontal centre of the 640-wide frame given to line_envelope below.
  const double cx = 320;
  // The wobble 0.12 beats after the beat with wobbleDecay 1: sin(0.48π) ≈ 0.998 times exp(−0.12) ≈
  // 0.887 gives w ≈ 0.885.
  const double w = std::sin(4 * kPi * 0.12) * std::exp(-0.12);
  // Every glyph shares one alpha: the line envelope at frame 28 of 90, capped at 1 and quantized.
  // The arguments are frame, frames, fpb, fps, width and height.
  const float alpha = quantize8(std::min(pack::line_envelope({TimelineLine{"l1", a.text, 100, 90, model::LineKind::Verse},
                                                               cfg, fonts(), 28, 90, 25, 30, 640, 360},
                                                              0.82),
                                         1.0));
  for (size_t i = 0; i < cmds.size(); ++i) {
    // The pivot is the horizontal centre of the line with no vertical offset, so squashing happens
    // about that centre and on the baseline.
    const Motion m = motion_of(*cmds[i], p.block, p.glyphs[i], cx - (p.block.x + p.glyphs[i].x + p.glyphs[i].advance / 2), 0);
    EXPECT_NEAR(m.dx, 0, 1e-9);
    EXPECT_NEAR(m.dy, 0, 1e-9);  // every glyph keeps its baseline
    // The width grows by squash·w and the height shrinks by the same amount. With squash 0.5 and w
    // ≈ 0.885 that is about 1.44 and 0.56.
    EXPECT_NEAR(m.a, 1 + 0.5 * w, 1e-12);
    EXPECT_NEAR(m.d, 1 - 0.5 * w, 1e-12);
    EXPECT_EQ(solid(cmds[i]->brush)->a, alpha);
  }
  EXPECT_NEAR(1 + 0.5 * w, 1.44, 0.01);
  // Exactly on the beat the line is unscaled.
  const render::Scene scene = render_line(*t, cfg, at(25, 90, 25));
  for (const auto* c : glyph_cmds(scene)) {
    EXPECT_DOUBLE_EQ(c->transform.a, 1);
    EXPECT_DOUBLE_EQ(c->transform.d, 1);
  }
  // The line envelope: a one-frame line draws nothing.
  EXPECT_TRUE(render_line(*t, cfg, at(0, 1)).empty());
}

TEST(PackKinetic, OrbitInFliesFromTheCircle) {
  run_cases("k-orbit-in",
            {{{}, at(1)},  // glyph 0 straight to the right of its place
             {{}, at(7)},
             {{}, at(60)},  // settled: a rock of at most 0.05 rad
             {{{"radius", 0}}, at(6)}},
            1.05f, 0.02f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 16, 150, false}, 16, 0, 0.5, 0.82);
              if (!e) return w;
              const double phi = 2 * kPi * a.frame / std::max<double>(a.frames_per_beat, 1);
              // Each letter gets a fixed angle step, wrapped into [0, 2π). Glyph 0 gets θ = 0, so
              // it starts straight to the right of its place.
              const double theta = std::fmod(2.399963 * i, 2 * kPi);
              // The radius shrinks to 0 as s reaches 1. The max keeps an overshoot of s above 1
              // from pushing the glyph out on the opposite side.
              const double R = std::max(1 - e->s, 0.0) * num(cfg, "radius");
              w = GlyphWant{};
              w->dx = std::cos(theta) * R;
              w->dy = std::sin(theta) * R;
              w->sx = w->sy = blend(0.3, 1, e->s);
              // The rotation is a settled rock of at most 0.05 rad plus the spin that has not yet
              // unwound. With spin 2 at s = 0.75 that is 0.25·2·2π = π.
              w->rotation = 0.05 * std::sin(0.3 * i + phi) + (1 - e->s) * num(cfg, "spin") * 2 * kPi;
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
}

TEST(PackKinetic, StaggerRiseComesUpFromBelowAndFloats) {
  run_cases("k-stagger-rise",
            {{{}, at(3)}, {{}, at(12)}, {{}, at(70)}, {{{"rise", 0}}, at(8)}, {{{"float", 0}}, at(70)}, {{}, at(88)}},
            1.1f, 0.01f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 18, 130, false}, 18, 0, 0.8, 0.84);
              if (!e) return w;
              // This is half the beat phase, so the idle float completes one cycle every two
              // beats.
              const double half = 0.5 * 2 * kPi * a.frame / std::max<double>(a.frames_per_beat, 1);
              w = GlyphWant{};
              // The offset is rise blended toward 0 by s, plus a float of ±float px that is scaled
              // by s so it only appears once the letter has landed.
              w->dy = blend(num(cfg, "rise"), 0, e->s) + e->s * std::sin(0.5 * i + half) * num(cfg, "float");
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
}

TEST(PackKinetic, HeartbeatThumpsAndFlashesTowardTheAccent) {
  auto t = template_by_id("k-heartbeat");
  struct {
    json overrides;
    LineArgs args;
    // The expected transform scale for both axes. mix is how far each colour channel moves from
    // the text colour toward the accent.
    double scale;  // expected
    double mix;
  } cases[] = {
      // Below one frame per beat the line holds its largest thump and flash.
      {{}, at(20, 90, 0.5f), 1 + 0.14 * (1 + 0.6 * std::pow(0.28, 6)), std::min((1 + std::pow(0.28, 6)) * 0.5, 1.0)},
      {{{"flash", 0}}, at(20, 90, 0.5f), 1 + 0.14 * (1 + 0.6 * std::pow(0.28, 6)), 0},
      {{{"thump", 0}}, at(20, 90, 0.5f), 1, std::min((1 + std::pow(0.28, 6)) * 0.5, 1.0)},
      // 0.28 of a beat after the beat: the dub at its peak.
      {{}, at(32, 90, 25), 1 + 0.14 * (std::pow(1 - 0.28, 6) + 0.6), (std::pow(1 - 0.28, 6) + 1) * 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    const json cfg = config_with(*t, c.overrides);
    const Placed p = place(cfg, c.args);
    const render::Scene scene = render_line(*t, cfg, c.args);
    const auto cmds = glyph_cmds(scene);
    ASSERT_EQ(cmds.size(), p.glyphs.size());
    // The pivot is the centre of the text block, so a zero dx and dy mean the line scales about
    // its own middle.
    const double cx = 320, cy = p.block.y + p.block.height / 2;
    // The accent matches the member's catalogue colour #ef4444.
    const render::Color text = kText, accent = render::Color::rgba8(0xef, 0x44, 0x44);
    // Channels are mixed in 8-bit space, clamped, truncated and brought back to [0, 1]. For
    // example, 255 and 239 at mix 0.5 give 247/255.
    auto mixed = [&](float a8, float b8) {
      return std::trunc(std::clamp(a8 + (b8 - a8) * static_cast<float>(c.mix), 0.0f, 255.0f)) / 255.0f;
    };
    for (size_t i = 0; i < cmds.size(); ++i) {
      const auto& g = p.glyphs[i];
      const Motion m = motion_of(*cmds[i], p.block, g, cx - (p.block.x + g.x + g.advance / 2), cy - (p.block.y + g.y));
      EXPECT_NEAR(m.dx, 0, 1e-9);
      EXPECT_NEAR(m.dy, 0, 1e-9);
      EXPECT_NEAR(m.a, c.scale, 1e-12);
      EXPECT_NEAR(m.d, c.scale, 1e-12);
      const render::Color got = *solid(cmds[i]->brush);
      EXPECT_EQ(got.r, mixed(std::round(text.r * 255), std::round(accent.r * 255)));
      EXPECT_EQ(got.g, mixed(std::round(text.g * 255), std::round(accent.g * 255)));
      EXPECT_EQ(got.b, mixed(std::round(text.b * 255), std::round(accent.b * 255)));
    }
  }
  // An accent that does not parse pulls the text toward black.
  const json cfg = config_with(*t, {{"accentColor", "red"}, {"flash", 1}});
  const render::Scene scene = render_line(*t, cfg, at(20, 90, 0.5f));
  const auto cmds = glyph_cmds(scene);
  ASSERT_FALSE(cmds.empty());
  // The alpha is copied from the drawn colour, so only r, g and b are compared with black.
  const render::Color black{0, 0, 0, solid(cmds[0]->brush)->a};
  EXPECT_EQ(*solid(cmds[0]->brush), black);
  EXPECT_TRUE(render_line(*t, cfg, at(0, 1)).empty());
}

TEST(PackKinetic, ShiverTremblesHarderOnTheBeat) {
  run_cases("k-shiver",
            {{{}, at(0)},  // the line spring is 0 on the first frame: nothing
             {{}, at(15)},
             {{}, at(22)},
             {{}, at(9, 90, 0.5f)},  // R = jitter x beatBoost on every frame
             {{{"jitter", 0}}, at(15)},
             {{{"beatBoost", 1}}, at(17)}},
            1.05f, 0.02f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              // There is no per-glyph entry here. The whole line shares one envelope, so every
              // glyph appears together, and a non-positive envelope draws none.
              TimelineLine line{"l1", a.text, 100, a.frames, model::LineKind::Verse};
              const double env =
                  pack::line_envelope({line, cfg, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height}, 0.82);
              if (env <= 0) return w;
              const double B = std::max<double>(a.frames_per_beat, 1);
              // pulse is 1 on the beat and falls as the cube of the time left in the beat.
              const double pulse = std::pow(1 - std::fmod(a.frame, B) / B, 3);
              const double jitter = num(cfg, "jitter");
              // R runs from jitter·beatBoost on the beat down toward jitter. The defaults 6 and 2
              // give 12 px on the beat. At fpb 0.5, fmod(frame, 1) is 0, so pulse is 1 on every
              // frame.
              const double R = jitter * ((num(cfg, "beatBoost") - 1) * pulse + 1);
              const double f = a.frame;
              w = GlyphWant{};
              // The sines and cosines of index and frame give a fixed, repeatable jitter, so the
              // same frame always renders the same offsets.
              w->dx = std::sin(12.9 * i + 2.3 * f) * R;
              w->dy = std::cos(7.7 * i + 3.1 * f) * R;
              // The tilt follows R relative to jitter, so it peaks at ±0.04·beatBoost rad. With
              // jitter 0 the divisor is 1 and R is 0, so there is no rotation.
              w->rotation = std::sin(i + 1.7 * f) * 0.04 * R / std::max(jitter, 1.0);
              w->colour = kText.with_alpha(quantize8(std::min(env, 1.0)));
              return w;
            });
}

TEST(PackKinetic, CascadeDropSpringsUpFromBelow) {
  auto model = [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
    std::optional<GlyphWant> w;
    // The bounce slider is passed into the spring arguments of entered(), so it changes how the
    // landing settles, not how far the glyph falls.
    auto e = entered(a, i, num(cfg, "stagger"), {1, num(cfg, "bounce"), 200, false}, 20, -0.2, 0.2, 0.84);
    if (!e) return w;
    w = GlyphWant{};
    // At s = 0 the glyph sits dropHeight below its place and reaches its place at s = 1. With a
    // spring overshoot past 1 it goes slightly above its place.
    w->dy = (1 - e->s) * num(cfg, "dropHeight");
    w->colour = kText.with_alpha(quantize8(e->alpha));
    return w;
  };
  run_cases("k-cascade-drop",
            {{{}, at(0, 1)}, {{}, at(5)}, {{{"bounce", 3}}, at(9)}, {{{"bounce", 16}, {"dropHeight", 50}}, at(9)}},
            1.05f, 0.02f, model);
  // A one-frame line shows glyph 0 at half opacity, dropHeight below its place.
  auto t = template_by_id("k-cascade-drop");
  const render::Scene scene = render_line(*t, config_with(*t), at(0, 1));
  const auto cmds = glyph_cmds(scene);
  // Only glyph 0 has started on a one-frame line.
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(solid(cmds[0]->brush)->a, quantize8(0.5));
}

TEST(PackKinetic, SpinInWhirlsThenRocks) {
  run_cases("k-spin-in",
            {{{}, at(2)}, {{}, at(8)}, {{}, at(50)}, {{{"turns", 0}}, at(4)}, {{{"tilt", 0}}, at(50)}},
            1.05f, 0.02f, [](const json& cfg, const LineArgs& a, const Placed&, size_t i, const pack::PlacedGlyph&) {
              std::optional<GlyphWant> w;
              auto e = entered(a, i, num(cfg, "stagger"), {1, 15, 150, false}, 16, 0, 0.5, 0.82);
              if (!e) return w;
              const double phi = 2 * kPi * a.frame / std::max<double>(a.frames_per_beat, 1);
              w = GlyphWant{};
              w->sx = w->sy = blend(0.2, 1, e->s);
              // The leftover entry turns unwind as s rises: turns 1 at s = 0 is a full 2π. The
              // beat tilt is in degrees and grows in with s.
              w->rotation = (1 - e->s) * num(cfg, "turns") * 2 * kPi +
                            e->s * std::sin(0.4 * i + phi) * num(cfg, "tilt") * kPi / 180;
              w->colour = kText.with_alpha(quantize8(e->alpha));
              return w;
            });
}

// Colour settings that do not parse draw black; the motion is unchanged.
TEST(PackKinetic, UnparsableTextColourDrawsBlack) {
  // These four members are checked with a textColor that is a number, not a colour string.
  for (const char* id : {"k-wave-letters", "k-jelly-wobble", "k-shiver", "k-cascade-drop"}) {
    auto t = template_by_id(id);
    const json good = config_with(*t);
    const json bad = config_with(*t, {{"textColor", 12}});
    const render::Scene good_scene = render_line(*t, good, at(30));
    const render::Scene bad_scene = render_line(*t, bad, at(30));
    const auto a = glyph_cmds(good_scene);
    const auto b = glyph_cmds(bad_scene);
    ASSERT_EQ(a.size(), b.size()) << id;
    ASSERT_FALSE(a.empty()) << id;
    for (size_t i = 0; i < a.size(); ++i) {
      // The transforms must match exactly, so the bad colour changes nothing about placement or
      // motion.
      EXPECT_EQ(a[i]->transform, b[i]->transform) << id;
      // Black takes the alpha of the good scene, so the fade is also unchanged.
      const render::Color black{0, 0, 0, solid(a[i]->brush)->a};
      EXPECT_EQ(*solid(b[i]->brush), black) << id;
    }
  }
}

}  // namespace
}  // namespace melvox::component

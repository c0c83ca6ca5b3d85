// The Glitch pack: catalogue and schemas against the written table, and recorded scenes of the
// copies, bands, slabs, jitters, drops and echoes, all pure functions of the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::hash01;
using pack::quantize8;

// Converts v to the truncating 8-bit alpha that band fills are expected to carry: scale by 255,
// clamp to 0..255, drop the fraction, divide back. For example, 0.5 gives 127.5, which becomes
// 127, so the result is about 0.498 rather than a rounded 128/255.
float cut(double v) { return std::trunc(std::clamp(v * 255, 0.0, 255.0)) / 255.0f; }

// Ten templates are listed in catalogue order. Each gives its id, display name, swatch colour,
// sample word, font, a flag, tags, description and controls, and the list is checked against the
// pack named Glitch. M and C are the control group names that the sliders and colours fall under.
TEST(PackGlitch, CatalogueAndSchemas) {
  const char* M = "Motion";
  const char* C = "Colors";
  expect_pack(
      {
          {"gl-rgb-split", "RGB Split", "#ef4444", "SPLIT", "anton", true,
           {"mood:dark", "mood:aggressive", "energy:high", "format:music", "topic:tech"},
           "Three chromatic ghost copies separate on every beat. Raw and cyberpunk — suits DnB and industrial.",
           {slider("splitPx", "Base split px", M, 8, 0, 40, 1), slider("beatSpike", "Beat spike", M, 2.5, 1, 6, 0.1),
            colour("rColor", "R layer", C, "#ef4444"), colour("cColor", "Cyan layer", C, "#22d3ee"),
            colour("bColor", "Blue layer", C, "#818cf8")}},
          {"gl-scanlines", "Scanlines", "#22d3ee", "SCAN", "bebas", true,
           {"mood:dark", "mood:mysterious", "energy:mid", "format:music", "topic:tech", "topic:retro"},
           "Horizontal scan gaps roll over the text like a CRT refresh; the text flickers harder on the beat.",
           {slider("lineGap", "Scan gap px", M, 5, 2, 20, 1), slider("scrollSpeed", "Scroll speed", M, 1.0, 0.1, 4.0, 0.1),
            slider("flicker", "Flicker depth", M, 0.3, 0, 0.8, 0.05)}},
          {"gl-datamosh", "Datamosh", "#f472b6", "MOSH", "archivo", true,
           {"mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:tech"},
           "The word is sliced into horizontal slabs that jump sideways; the chaos peaks on the beat drop. Pure "
           "digital destruction.",
           {slider("slabs", "Slab count", M, 8, 3, 24, 1), slider("maxShift", "Max shift px", M, 28, 0, 80, 2),
            slider("beatMult", "Beat multiplier", M, 3, 1, 6, 0.25)}},
          {"gl-corrupt", "Corrupt", "#a855f7", "ERROR", "teko", true,
           {"mood:gritty", "mood:dark", "energy:high", "format:music", "topic:street"},
           "Individual letters twitch and offset in glitch bursts that fire on the beat. Gritty and chaotic for drill "
           "and industrial.",
           {slider("jitterPx", "Jitter px", M, 12, 0, 40, 1), slider("burstRate", "Burst rate", M, 0.4, 0, 1, 0.05),
            slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1)}},
          {"gl-vhs", "VHS", "#f59e0b", "REWIND", "oswald", true,
           {"mood:nostalgic", "mood:gritty", "energy:mid", "format:music", "topic:retro"},
           "VHS tracking errors: the whole line waves horizontally, a chromatic fringe splits R from B, and the tape "
           "rolls on the beat.",
           {slider("wobble", "Wobble px", M, 5, 0, 25, 1), slider("fringe", "Chroma fringe px", M, 6, 0, 20, 1),
            slider("rollChance", "Roll chance", M, 0.15, 0, 0.6, 0.05)}},
          {"gl-pixel-streak", "Pixel Streak", "#34d399", "STREAK", "bebas", true,
           {"mood:aggressive", "mood:dark", "energy:high", "format:music", "topic:tech"},
           "Letters leave bright vertical smear streaks downward on each beat hit, like a stuck pixel row. Great for "
           "DnB drops.",
           {slider("streakLen", "Streak length px", M, 60, 10, 200, 5), slider("streakWidth", "Streak width px", M, 3, 1, 10, 0.5),
            slider("stagger", "Letter stagger", M, 1.0, 0, 3, 0.1), colour("streakColor", "Streak color", C, "#34d399")}},
          {"gl-signal-loss", "Signal Loss", "#fb923c", "LOST", "archivo", true,
           {"mood:dark", "mood:mysterious", "energy:mid", "format:music", "topic:tech"},
           "The text vanishes and re-locks, simulating a digital signal drop. Tension and relief sync perfectly with "
           "the beat.",
           {slider("dropRate", "Drop frequency", M, 0.5, 0.1, 2.0, 0.1), slider("dropDepth", "Drop depth", M, 0.85, 0, 1, 0.05),
            slider("noiseShift", "Noise shift px", M, 14, 0, 40, 1)}},
          {"gl-hologram", "Hologram", "#22d3ee", "HOLO", "teko", true,
           {"mood:mysterious", "mood:dreamy", "energy:mid", "format:music", "topic:tech", "topic:space"},
           "A ghostly cyan hologram projection: scrolling bright bands, periodic flicker, and a subtle skew. Sci-fi "
           "and cinematic.",
           {slider("bandSpeed", "Band scroll speed", M, 1.5, 0.1, 5.0, 0.1), slider("skewPx", "Skew px", M, 8, 0, 30, 1),
            slider("flicker", "Flicker intensity", M, 0.25, 0, 0.7, 0.05), colour("holoColor", "Holo color", C, "#22d3ee")}},
          {"gl-stutter", "Stutter", "#818cf8", "ECHO", "oswald", true,
           {"mood:dark", "mood:gritty", "energy:high", "format:music", "topic:tech"},
           "Each beat leaves a ghostly echo copy of the letters displaced in time — the visual equivalent of a "
           "stutter edit.",
           {slider("echoOffsetX", "Echo offset X px", M, 12, 0, 40, 1), slider("echoOffsetY", "Echo offset Y px", M, 6, 0, 30, 1),
            slider("echoAlpha", "Echo opacity", M, 0.3, 0, 0.8, 0.05), slider("echoDecay", "Echo decay", M, 4, 1, 10, 0.5)}},
          {"gl-decode", "Decode", "#10b981", "DECODE", "montserrat", true,
           {"mood:mysterious", "mood:focused", "energy:mid", "format:music", "topic:tech"},
           "Letters lock into position from scrambled offsets and shrunk scales — like encrypted text being "
           "decrypted in real time.",
           {slider("scramblePx", "Scramble distance", M, 60, 0, 200, 5), slider("beatJitter", "Beat re-scramble", M, 0.3, 0, 1, 0.05),
            slider("stagger", "Decode stagger", M, 2.0, 0, 6, 0.1)}},
      },
      "Glitch");
}


// One expected whole-text draw: where its transform puts it (x, y) and the solid colour its brush
// must have.
struct Run {
  double x, y;
  render::Color colour;
};

// The block-path draws of a scene: each a whole-text run translated to its place.
void expect_runs(const Frame& fr, const std::vector<Run>& want) {
  // Every glyph command in draw order; a copy of the text may take several runs.
  const auto runs = glyph_cmds(fr.scene);
  // R is how many runs one copy of the text takes, so each entry of want accounts for R
  // consecutive commands.
  const size_t R = fr.runs();
  // Requiring at least one run stops an empty scene from passing against an empty want list.
  ASSERT_GT(R, 0u);
  ASSERT_EQ(runs.size(), R * want.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    // Integer division maps command i to its copy: with R = 2 and four copies, commands 0 and 1
    // belong to copy 0 and commands 6 and 7 to copy 3.
    const Run& w = want[i / R];
    SCOPED_TRACE(i);
    EXPECT_NEAR(runs[i]->transform.e, w.x, 1e-9);
    EXPECT_NEAR(runs[i]->transform.f, w.y, 1e-9);
    // A unit x scale means each copy is only moved, never resized.
    EXPECT_EQ(runs[i]->transform.a, 1);
    EXPECT_EQ(*solid(runs[i]->brush), w.colour);
  }
}

TEST(PackGlitch, RgbSplitSpreadsThreeCopiesUnderTheText) {
  // Cases are a normal beat of 15 frames, a beat shorter than one frame, and a zero base split
  // that stacks every copy on the text.
  for (auto [split, frame, fpb] : {std::tuple{8.0, 20u, 15.0f}, {8.0, 33u, 0.5f}, {0.0, 20u, 15.0f}}) {
    Frame fr("gl-rgb-split", {{"splitPx", split}}, at(frame, 90, fpb));
    const double A = fr.env();
    // The split widens by up to 1.5 times its base on the pulse. Below one frame per beat the
    // check that follows shows the full 2.5 times, so a base of 8 px becomes 20 px.
    const double S = split * (1 + pulse(fr.a, 5) * 1.5);
    if (fpb < 1) {
      EXPECT_DOUBLE_EQ(S, split * 2.5);
    }
    // Vertical jitter centred on zero, chosen per frame and scaled by half the current split; a
    // zero split therefore also removes the jitter.
    const double J = (hash01(0.13 * frame) - 0.5) * S * 0.5;
    const double ox = fr.p.block.x, oy = fr.p.block.y;
    // The three coloured copies share one alpha, 0.75 of the envelope, capped at 1.
    const float copy = quantize8(std::min(0.75 * A, 1.0));
    // Expected order is red shifted left, cyan right, blue right and down, and finally the plain
    // text at the block origin, so the text is drawn over its copies.
    expect_runs(fr, {{ox - S, oy + J, rgb("#ef4444").with_alpha(copy)},
                     {ox + 0.6 * S, oy - 0.7 * J, rgb("#22d3ee").with_alpha(copy)},
                     {ox + 0.2 * S, oy + 0.3 * S, rgb("#818cf8").with_alpha(copy)},
                     {ox, oy, kText.with_alpha(quantize8(std::min(A, 1.0)))}});
  }
  // Frame 0 of a one-frame line must draw nothing.
  EXPECT_TRUE(Frame("gl-rgb-split", {}, at(0, 1)).scene.empty());
}

TEST(PackGlitch, ScanlineBandsRollDownOverTheText) {
  struct {
    json overrides;
    LineArgs a;
  } cases[] = {{{}, at(7, 90, 15)}, {{{"flicker", 0}}, at(30, 90, 15)}, {{{"lineGap", 11}}, at(41, 90, 20)},
               {{}, at(13, 90, 0.5f)}, {{}, at(20, 90, 15, "")}};
  for (const auto& c : cases) {
    Frame fr("gl-scanlines", c.overrides, c.a);
    SCOPED_TRACE(c.overrides.dump() + " " + std::to_string(c.a.frame));
    const double A = fr.env();
    // Text alpha is the envelope dimmed by pulse times flicker depth, clamped to 0..1; flicker 0
    // leaves the plain envelope.
    const double E = std::clamp((1 - pulse(fr.a, 4) * num(fr.cfg, "flicker")) * A, 0.0, 1.0);
    const auto& b = fr.p.block;
    // The gap is floored at 2, so the band period 2R is never below 4 px, even for a value under
    // the slider minimum.
    const double R = std::max(num(fr.cfg, "lineGap"), 2.0), size = b.font_size;
    // The scroll offset wraps within one period. With R 5, speed 1 and frame / B() equal to 1.5, v
    // = fmod(15, 10) = 5.
    const double v = std::fmod(2 * R * num(fr.cfg, "scrollSpeed") * c.a.frame / fr.B(), 2 * R);
    if (c.a.frames_per_beat < 1) {
      EXPECT_EQ(v, 0);
    }  // whole speeds stand still
    std::vector<render::Rect> bands;
    // Bands start half a font size plus one band height above the block, shifted down by v, and
    // step by 2R until half a font size past the bottom. Each band is 0.6R tall and 4 px wider
    // than the block on both sides.
    for (double y = b.y - 0.5 * size - 0.6 * R + v; y < b.y + b.height + 0.5 * size; y += 2 * R)
      bands.push_back({b.x - 4, y, b.x + b.width + 4, y + 0.6 * R});
    const auto& cmds = fr.scene.commands();
    // Text runs come first, then the bands, so the bands are drawn over the text.
    const size_t runs = fr.runs();  // none for an empty text: the bands still come
    ASSERT_EQ(cmds.size(), runs + bands.size());
    for (size_t i = 0; i < runs; ++i) {
      EXPECT_EQ(*solid(std::get<render::GlyphsCmd>(cmds[i]).brush), kText.with_alpha(quantize8(E)));
    }
    for (size_t i = 0; i < bands.size(); ++i) {
      const auto& f = std::get<render::FillCmd>(cmds[runs + i]);
      const auto& r = std::get<render::Rect>(f.shape);
      EXPECT_NEAR(r.y0, bands[i].y0, 1e-9);
      EXPECT_NEAR(r.y1, bands[i].y1, 1e-9);
      EXPECT_EQ(r.x0, bands[i].x0);
      EXPECT_EQ(r.x1, bands[i].x1);
      // Bands are black, and their alpha is truncated by cut rather than quantized like the text.
      EXPECT_EQ(*solid(f.brush), (render::Color{0, 0, 0, cut(0.55 * A)}));
    }
  }
}

TEST(PackGlitch, DatamoshSlabsJumpSideways) {
  // The second case asks for 30 slabs, above the slider's maximum of 24, on a beat shorter than
  // one frame. The third sets the shift to zero, and the last uses multiplier 1 with the fewest
  // slabs.
  for (auto [shift, mult, slabs, frame, fpb] : {std::tuple{28.0, 3.0, 8.0, 17u, 15.0f}, {28.0, 3.0, 30.0, 18u, 0.5f},
                                               {0.0, 3.0, 8.0, 19u, 15.0f}, {28.0, 1.0, 3.0, 45u, 15.0f}}) {
    Frame fr("gl-datamosh", {{"maxShift", shift}, {"beatMult", mult}, {"slabs", slabs}}, at(frame, 90, fpb));
    const double A = fr.env();
    const size_t N = fr.p.glyphs.size();
    const uint64_t K = static_cast<uint64_t>(slabs);
    // The beat multiplier is 1 off the pulse and reaches mult on it; mult 1 keeps it at 1
    // throughout.
    const double Mb = 1 + (mult - 1) * pulse(fr.a, 5);
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      // Glyph i falls into one of K equal index bands, and the bands rotate by the frame. With K
      // 8, N 4 and frame 17, glyph 1 gives (1 + 8*1/4) % 8 = 3.
      const double n = static_cast<double>((frame % K + K * i / N) % K);
      GlyphWant w;
      // Only slabs whose per-frame hash is above 0.6 move. The move is spread over plus or minus
      // shift times the multiplier, so a zero shift leaves every glyph in place.
      if (hash01(0.23 * frame + n) > 0.6) w.dx = (hash01(17.3 * n + 0.07 * frame) - 0.5) * 2 * shift * Mb;
      w.colour = kText.with_alpha(quantize8(std::min(A, 1.0)));
      return std::optional<GlyphWant>(w);
    });
  }
  // An empty text yields an empty scene.
  EXPECT_TRUE(Frame("gl-datamosh", {}, at(20, 90, 15, "")).scene.empty());
}

TEST(PackGlitch, CorruptLettersTwitchInBursts) {
  // Cases are the defaults, burst rate 0, rate 1 on a beat shorter than one frame, and zero
  // jitter.
  for (auto [rate, jitter, frame, fpb] : {std::tuple{0.4, 12.0, 9u, 15.0f}, {0.0, 12.0, 24u, 15.0f},
                                         {1.0, 12.0, 26u, 0.5f}, {0.4, 0.0, 33u, 15.0f}}) {
    Frame fr("gl-corrupt", {{"burstRate", rate}, {"jitterPx", jitter}}, at(frame, 90, fpb));
    const double P = pulse(fr.a, 4);
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // When entered returns nothing, the model expects no draw for that glyph; otherwise its
      // alpha and spring settings drive the expected colour.
      auto e = entered(fr.a, i, 1.2, {1, 14, 180, false}, 14, 0, 0.6, 0.82);
      if (!e) return w;
      // A burst fires when the glyph's hash is above 1 - rate, so rate 0 needs a hash above 1.
      // Half the pulse is added on top, and the sum scales the jitter, so zero jitter keeps
      // letters still.
      const double V = ((hash01(13.7 * i + 0.31 * frame) > 1 - rate ? 1 : 0) + 0.5 * P) * jitter;
      w = GlyphWant{};
      // Horizontal offset spans plus or minus V; the vertical offset on the next line spans half
      // that.
      w->dx = (hash01(5.3 * i + 1.1 * frame) - 0.5) * 2 * V;
      w->dy = (hash01(7.1 * i + 0.9 * frame) - 0.5) * V;
      w->colour = kText.with_alpha(quantize8(e->alpha));
      return w;
    });
  }
  EXPECT_TRUE(Frame("gl-corrupt", {}, at(0, 1)).scene.empty());
}

TEST(PackGlitch, VhsSwaysFringesAndRolls) {
  size_t rolled = 0;
  // Every third frame from 1 to 58 is sampled, each with the default roll chance and with no roll
  // at all.
  for (uint32_t frame = 1; frame < 60; frame += 3) {
    for (double chance : {0.15, 0.0}) {
      Frame fr("gl-vhs", {{"rollChance", chance}}, at(frame, 90, 12));
      const double A = fr.env();
      // d restarts at 1 on each multiple of 12 frames and falls linearly. At frame 7, d = 5/12 and
      // the kick below is 5 * 0.174, about 0.87 px.
      const double d = 1 - std::fmod(frame, 12.0) / 12;
      // A 5 px sine sway plus a squared kick that decays over each 12-frame cycle.
      const double X = 5 * std::sin(0.17 * frame) + 5 * (d * d);
      double y = fr.p.block.y;
      // The tape rolls when the chance beats a per-frame hash, moving the line by up to 72 px
      // either way (360 * 0.5 * 0.4).
      if (chance > hash01(0.07 * frame)) {
        y += 360 * (hash01(0.29 * frame) - 0.5) * 0.4;
        ++rolled;
      }
      // The fringe is 6 px off the beat and doubles at full pulse.
      const double F = 6 * (1 + pulse(fr.a, 3));
      const float fringe = quantize8(std::min(0.65 * A, 1.0));
      const double ox = fr.p.block.x;
      // Red and blue fringes sit F either side of the swayed text, and the text is drawn last.
      expect_runs(fr, {{ox + X - F, y, render::Color::rgba8(239, 68, 68).with_alpha(fringe)},
                       {ox + X + F, y, render::Color::rgba8(99, 102, 241).with_alpha(fringe)},
                       {ox + X, y, kText.with_alpha(quantize8(std::min(A, 1.0)))}});
    }
  }
  // At least one sampled frame must roll, so the roll branch is exercised.
  EXPECT_GT(rolled, 0u);
}

TEST(PackGlitch, PixelStreaksHangFromEachLetterOnTheBeat) {
  for (auto [frame, fpb] : {std::pair{16u, 15.0f}, {29u, 15.0f}, {21u, 0.5f}}) {
    Frame fr("gl-pixel-streak", {}, at(frame, 90, fpb));
    const double P = pulse(fr.a, 4);
    // The streak length follows the pulse from 0 to the default 60 px.
    const double Ls = 60 * P;
    const auto& b = fr.p.block;
    // Streak then glyph, per glyph.
    size_t k = 0;
    const auto& cmds = fr.scene.commands();
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      // Glyphs that entered returns nothing for draw neither streak nor letter.
      auto e = entered(fr.a, i, 1.0, {1, 14, 180, false}, 14, 0, 0.6, 0.82);
      if (!e) continue;
      const auto& g = fr.p.glyphs[i];
      // Streaks shorter than 0.5 px are skipped, leaving only the glyph.
      if (Ls > 0.5) {
        ASSERT_LT(k, cmds.size());
        const auto& f = std::get<render::FillCmd>(cmds[k++]);
        // Each streak is centred on the glyph's advance, starts 0.8 font sizes above its y and is
        // 3 px wide.
        const double cx = b.x + g.x + g.advance / 2, top = b.y + g.y - 0.8 * b.font_size;
        EXPECT_EQ(std::get<render::Rect>(f.shape), (render::Rect{cx - 1.5, top, cx + 1.5, top + Ls}));
        EXPECT_EQ(*solid(f.brush), rgb("#34d399").with_alpha(quantize8(std::clamp(P * e->alpha * 0.9, 0.0, 1.0))));
      }
      ASSERT_LT(k, cmds.size());
      const auto& gl = std::get<render::GlyphsCmd>(cmds[k++]);
      EXPECT_EQ(*solid(gl.brush), kText.with_alpha(quantize8(e->alpha)));
    }
    // Every command must be accounted for, and the next check requires at least one.
    EXPECT_EQ(k, cmds.size());
    EXPECT_GT(k, 0u);
  }
  // Late in the beat the streaks are gone.
  EXPECT_TRUE(commands_of<render::FillCmd>(Frame("gl-pixel-streak", {}, at(44, 90, 15)).scene).empty());
}

TEST(PackGlitch, SignalLossDropsAroundTheBeat) {
  size_t drops = 0;
  // Frames 1 to 79 are checked, each with the default drop depth and with depth 0.
  for (uint32_t frame = 1; frame < 80; ++frame) {
    for (double depth : {0.85, 0.0}) {
      Frame fr("gl-signal-loss", {{"dropDepth", depth}}, at(frame, 90, 10));
      double A = fr.env();
      // The drop slot changes every two frames, so a drop decision holds for frame pairs.
      const double n = std::floor(0.5 * frame);
      double dx = 0;
      // A drop fires when pulse times depth beats the slot's hash. It cuts alpha to at most 0.4 of
      // the envelope and shifts the text by up to 14 px either way.
      if (pulse(fr.a, 3) * depth > hash01(3.71 * n)) {
        ++drops;
        A *= 0.4 * hash01(7.3 * frame + n);
        dx = (hash01(2.1 * frame) - 0.5) * 2 * 14;
      }
      SCOPED_TRACE(::testing::Message() << frame << " " << depth);
      // A non-positive alpha must leave the scene empty instead of drawing invisible text.
      if (A <= 0) {
        EXPECT_TRUE(fr.scene.empty());
        continue;
      }
      expect_runs(fr, {{fr.p.block.x + dx, fr.p.block.y, kText.with_alpha(quantize8(std::min(A, 1.0)))}});
    }
  }
  // At least one drop must occur over the sweep.
  EXPECT_GT(drops, 0u);
}

TEST(PackGlitch, HologramGhostBandsAndText) {
  struct {
    json overrides;
    LineArgs a;
  } cases[] = {{{}, at(9, 90, 15)}, {{{"flicker", 0}, {"skewPx", 0}}, at(40, 90, 15)}, {{}, at(14, 90, 0.5f)},
               {{{"bandSpeed", 2}}, at(15, 90, 0.5f, "")}, {{{"holoColor", "nope"}}, at(22, 90, 15)}};
  for (const auto& c : cases) {
    Frame fr("gl-hologram", c.overrides, c.a);
    SCOPED_TRACE(c.overrides.dump() + " " + std::to_string(c.a.frame));
    const double A = fr.env();
    // Alpha is the envelope reduced by a per-frame hash times flicker, scaled by pulse + 1, then
    // clamped.
    const double m = std::clamp(A * (1 - hash01(5.3 * c.a.frame) * num(fr.cfg, "flicker") * (pulse(fr.a, 2) + 1)), 0.0, 1.0);
    const auto& b = fr.p.block;
    // The expected colour comes from read_color itself, so the unparsable case is checked against
    // whatever that call yields.
    const render::Color holo = pack::read_color(fr.cfg, "holoColor");
    // The skew moves ghost and text together along a sine with a period of B() frames.
    const double x = b.x + std::sin(2 * std::numbers::pi * c.a.frame / fr.B()) * num(fr.cfg, "skewPx");
    const double size = b.font_size, Y = 0.55 * size;
    // Band scroll wraps at 2Y while bands step by Y, so the pattern repeats twice within each
    // wrap.
    const double v = std::fmod(2 * Y * num(fr.cfg, "bandSpeed") * c.a.frame / fr.B(), 2 * Y);
    std::vector<double> tops;
    // Band tops start 0.68 font sizes above the block and continue until half a font size past its
    // bottom.
    for (double y = b.y - 0.68 * size + v; y < b.y + b.height + 0.5 * size; y += Y) tops.push_back(y);
    const auto& cmds = fr.scene.commands();
    const size_t R = fr.runs();
    // Order is ghost runs, then bands, then text runs; with empty text the bands alone remain.
    ASSERT_EQ(cmds.size(), 2 * R + tops.size());
    for (size_t i = 0; i < R; ++i) {
      const auto& ghost = std::get<render::GlyphsCmd>(cmds[i]);
      const auto& text = std::get<render::GlyphsCmd>(cmds[R + tops.size() + i]);
      EXPECT_NEAR(ghost.transform.e, x, 1e-9);
      EXPECT_NEAR(text.transform.e, x, 1e-9);
      EXPECT_EQ(*solid(ghost.brush), holo.with_alpha(quantize8(std::min(0.55 * m, 1.0))));
      EXPECT_EQ(*solid(text.brush), holo.with_alpha(quantize8(m)));
    }
    for (size_t i = 0; i < tops.size(); ++i) {
      const auto& f = std::get<render::FillCmd>(cmds[R + i]);
      const auto& r = std::get<render::Rect>(f.shape);
      EXPECT_NEAR(r.y0, tops[i], 1e-6);
      // Each band is 0.18 font sizes tall, with its alpha truncated by cut.
      EXPECT_NEAR(r.y1 - r.y0, 0.18 * size, 1e-6);
      EXPECT_EQ(r.x0, b.x - 4);
      EXPECT_EQ(r.x1, b.x + b.width + 4);
      EXPECT_EQ(*solid(f.brush), holo.with_alpha(cut(0.35 * m)));
    }
  }
}

TEST(PackGlitch, StutterEchoesJumpOutOnTheBeat) {
  // Cases are two points in the beat, a faster decay, a beat shorter than one frame, and zero echo
  // opacity.
  for (auto [alpha, decay, frame, fpb] : {std::tuple{0.3, 4.0, 31u, 15.0f}, {0.3, 4.0, 37u, 15.0f},
                                         {0.3, 10.0, 37u, 15.0f}, {0.3, 4.0, 12u, 0.5f}, {0.0, 4.0, 30u, 15.0f}}) {
    Frame fr("gl-stutter", {{"echoAlpha", alpha}, {"echoDecay", decay}}, at(frame, 90, fpb));
    SCOPED_TRACE(::testing::Message() << alpha << " " << decay << " " << frame);
    const double A = fr.env();
    // phi is the frame's position within the beat.
    const double phi = std::fmod(frame, fr.B());
    // Echo strength decays exponentially across the beat. With decay 4 halfway through, e^-2 is
    // about 0.135, times 0.3 and the envelope.
    const double Le = std::exp(-decay * phi / fr.B()) * alpha * A;
    // Echo displacement is 1 at the beat start and falls as the fourth power of the remaining
    // fraction.
    const double M = std::pow(1 - phi / fr.B(), 4);
    const auto cmds = glyph_cmds(fr.scene);
    // Echoes are drawn only while their strength exceeds 0.01; otherwise each glyph is a single
    // draw.
    const size_t per = Le > 0.01 ? 3 : 1;
    ASSERT_EQ(cmds.size(), per * fr.p.glyphs.size());
    for (size_t i = 0; i < fr.p.glyphs.size(); ++i) {
      const auto& g = fr.p.glyphs[i];
      // The glyph itself is the last command of its group and never moves sideways.
      const render::GlyphsCmd& text = *cmds[per * i + per - 1];
      EXPECT_EQ(*solid(text.brush), kText.with_alpha(quantize8(std::min(A, 1.0))));
      EXPECT_NEAR(motion_of(text, fr.p.block, g).dx, 0, 1e-9);
      if (per == 1) continue;
      // Even glyphs echo to the right and odd glyphs to the left by 12 px, with a per-glyph
      // vertical offset of up to 6 px, both scaled by M.
      const double dx = (i % 2 ? -12 : 12) * M, dy = (hash01(3.7 * i) - 0.5) * 2 * 6 * M;
      const Motion m1 = motion_of(*cmds[3 * i], fr.p.block, g), m2 = motion_of(*cmds[3 * i + 1], fr.p.block, g);
      EXPECT_NEAR(m1.dx, dx, 1e-9);
      EXPECT_NEAR(m1.dy, dy, 1e-9);
      // The second echo lies 1.6 times farther in x and 1.4 times in y and is fainter: 0.4 against
      // 0.7 of the echo strength.
      EXPECT_NEAR(m2.dx, 1.6 * dx, 1e-9);
      EXPECT_NEAR(m2.dy, 1.4 * dy, 1e-9);
      EXPECT_EQ(*solid(cmds[3 * i]->brush), render::Color::rgba8(129, 140, 248).with_alpha(quantize8(std::min(0.7 * Le, 1.0))));
      EXPECT_EQ(*solid(cmds[3 * i + 1]->brush), render::Color::rgba8(167, 139, 250).with_alpha(quantize8(std::min(0.4 * Le, 1.0))));
    }
  }
}

TEST(PackGlitch, DecodeLocksLettersInFromScatteredOffsets) {
  // Cases cover two early frames, full re-scramble on a beat shorter than one frame, no scramble,
  // and no beat jitter late in the line.
  for (auto [px, jitter, frame, fpb] : {std::tuple{60.0, 0.3, 5u, 15.0f}, {60.0, 0.3, 14u, 15.0f},
                                       {60.0, 1.0, 50u, 0.5f}, {0.0, 0.3, 9u, 15.0f}, {60.0, 0.0, 60u, 15.0f}}) {
    Frame fr("gl-decode", {{"scramblePx", px}, {"beatJitter", jitter}}, at(frame, 90, fpb));
    const double P = pulse(fr.a, 5);
    expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph&) {
      std::optional<GlyphWant> w;
      // Glyphs that entered returns nothing for are not drawn; s is the glyph's lock-in progress.
      auto e = entered(fr.a, i, 2.0, {1, 16, 160, false}, 18, 0, 0.7, 0.84);
      if (!e) return w;
      // The remaining scramble is floored at 0, so a spring overshoot past 1 adds no scatter.
      const double s = e->s, r = std::max(1 - s, 0.0);
      w = GlyphWant{};
      // A fixed per-glyph scatter fades with r. A per-frame beat jitter grows with s and the
      // pulse, so it only shakes letters that have locked.
      w->dx = (hash01(17.1 * i + 1) - 0.5) * 2 * px * r + (hash01(3.3 * i + 0.17 * frame) - 0.5) * 2 * px * jitter * P * s;
      w->dy = (hash01(5.9 * i + 2) - 0.5) * px * r + (hash01(9.1 * i + 0.31 * frame) - 0.5) * 2 * px * 0.3 * jitter * P * s;
      // Scale grows from 0.3 at s 0 to full size at s 1 and stays 1 during overshoot.
      w->sx = w->sy = s <= 1 ? 0.3 + 0.7 * s : 1;
      w->colour = kText.with_alpha(quantize8(e->alpha));
      return w;
    });
  }
}

}  // namespace
}  // namespace melvox::component

// The Faux-3D pack: catalogue and schemas against the written table, recorded scenes of the
// per-glyph flips, rolls, zooms and folds, and of the copy stacks, ground shadow and card flip.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace testing;
using pack::quantize8;

// Full turn in radians; the expected transforms below rebuild beat phases and turn counts with it.
constexpr double kPi = std::numbers::pi;

// Checks every member's id, name, accent colour, badge, font, tags, description and setting schema
// against the table, under the pack name "Faux-3D".
TEST(PackFaux3d, CatalogueAndSchemas) {
  // Short group names for the schema entries; every slider and colour in the table lands in one of
  // these three groups.
  const char* M = "Motion";
  const char* S = "Style";
  const char* C = "Colors";
  expect_pack(
      {
          {"d3-flip-y", "3D Flip Y", "#38bdf8", "FLIP", "bebas", true,
           {"mood:focused", "mood:playful", "energy:mid", "format:music"},
           "Letters flip into view around a vertical axis on the beat — faking a Y-axis 3D rotation with a shrinking "
           "sx. Crisp and rhythmic.",
           {slider("stagger", "Reveal stagger", M, 1.6, 0, 5, 0.1), slider("wobble", "Idle wobble", M, 0.18, 0, 0.5, 0.01)}},
          {"d3-extrude", "3D Extrude", "#fde047", "DEPTH", "anton", true,
           {"mood:epic", "mood:playful", "energy:high", "format:music", "topic:street"},
           "Stacked offset copies of the text build a solid 3D extrusion; the light direction pulses with the beat. "
           "Bold block-letter energy.",
           {slider("depth", "Extrude depth", S, 18, 0, 60, 1), slider("lightShift", "Light beat shift", M, 0.5, 0, 1.5, 0.05),
            colour("sideColor", "Side color", C, "#92400e")}},
          {"d3-perspective-in", "Perspective In", "#fb923c", "ZOOM", "archivo", true,
           {"mood:epic", "mood:euphoric", "energy:high", "format:music"},
           "Text rushes from a distant vanishing point toward the viewer, carrying a soft drop-shadow that shrinks as "
           "it arrives. Cinematic.",
           {slider("farScale", "Far (start) scale", M, 0.1, 0.02, 0.6, 0.01), slider("riseHeight", "Rise height", M, 80, 0, 250, 5),
            slider("shadowBlur", "Shadow blur", S, 18, 0, 60, 1)}},
          {"d3-tumble", "3D Tumble", "#c084fc", "ROLL", "teko", true,
           {"mood:aggressive", "mood:playful", "energy:high", "format:music"},
           "Letters roll in like cube faces — rotating while squashing on one axis — staggered, landing hard on the "
           "beat. Punchy.",
           {slider("stagger", "Reveal stagger", M, 1.4, 0, 5, 0.1), slider("turns", "Entry turns", M, 0.5, 0.1, 2, 0.1),
            slider("squash", "Axis squash", M, 0.6, 0, 1, 0.05), slider("bob", "Idle bob", M, 4, 0, 20, 1)}},
          {"d3-long-shadow", "Long Shadow", "#f97316", "SHADOW", "oswald", true,
           {"mood:epic", "mood:gritty", "energy:mid", "format:music", "topic:street"},
           "A bold 45° long drop shadow radiates from each letter; shadow length surges on the beat downstroke. "
           "Flat-design 3D illusion.",
           {slider("shadowLen", "Shadow length", S, 40, 10, 120, 5), slider("beatPulse", "Beat pulse", M, 0.5, 0, 1.5, 0.05),
            slider("shadowAlpha", "Shadow opacity", S, 0.5, 0.1, 1, 0.05), colour("shadowColor", "Shadow color", C, "#7c2d12")}},
          {"d3-card-flip", "Card Flip", "#4ade80", "FLIP", "montserrat", true,
           {"mood:focused", "mood:elegant", "energy:mid", "format:music"},
           "The full lyric line flips like a physical card on every downbeat, momentarily collapsing to a thin "
           "sliver before opening into the new phrase.",
           {slider("flipSpeed", "Flip speed", M, 1, 0.25, 3, 0.25), colour("backColor", "Back color", C, "#166534")}},
          {"d3-depth-parallax", "Depth Parallax", "#818cf8", "DEPTH", "teko", true,
           {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"},
           "A foreground and several depth copies sway at independent rates on the beat, convincing your eye that "
           "the text has physical layers.",
           {slider("layers", "Depth layers", S, 4, 1, 8, 1), slider("sway", "Sway amount", M, 12, 0, 50, 1),
            slider("spread", "Layer spread", S, 6, 1, 20, 1), colour("depthColor", "Depth color", C, "#312e81")}},
          {"d3-zoom-tunnel", "Zoom Tunnel", "#22d3ee", "FLY", "bebas", true,
           {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:space"},
           "Letters launch from a vanishing point and rush toward the viewer, staggered outward from the center — "
           "like a tunnel of type flying past.",
           {slider("stagger", "Reveal stagger", M, 1.2, 0, 4, 0.1), slider("farScale", "Start scale", M, 0.05, 0.01, 0.5, 0.01),
            slider("pulse", "Beat scale pulse", M, 0.06, 0, 0.2, 0.01)}},
          {"d3-fold", "3D Fold", "#f472b6", "FOLD", "poppins", false,
           {"mood:elegant", "mood:focused", "energy:mid", "format:music"},
           "The lyric unfolds from a center crease like a sheet of paper — left and right halves swing in "
           "simultaneously, driven by the beat.",
           {slider("stagger", "Stagger", M, 0.6, 0, 2, 0.1), slider("shadowAlpha", "Crease shadow", S, 0.25, 0, 0.7, 0.05)}},
          {"d3-iso-bob", "Isometric Bob", "#a3e635", "ISO", "bebas", true,
           {"mood:playful", "mood:focused", "energy:mid", "format:music", "topic:tech"},
           "Letters tilt into an isometric projection and gently bob on the beat — like 3D billboard text rendered "
           "in a game engine.",
           {slider("isoAngle", "Iso angle °", S, 26, 10, 45, 1), slider("squash", "Y squash", S, 0.55, 0.1, 1, 0.05),
            slider("bob", "Bob height", M, 10, 0, 40, 1), slider("stagger", "Reveal stagger", M, 1.4, 0, 4, 0.1)}},
      },
      "Faux-3D");
}

// ---------------------------------------------------------------- per-glyph members

double delay_from_centre(size_t i, size_t n, double stagger) {
  // G counts the glyphs, with an empty line treated as one. c is the middle index and g is half
  // the count floored at 1, so a single glyph divides by 1 rather than by 0.5.
  const double G = std::max<double>(n, 1), c = (G - 1) / 2, g = std::max(G / 2, 1.0);
  // The distance from the middle is also scaled by the index itself, so glyph 0 always starts at
  // once. For ten glyphs at stagger 1.2, c = 4.5 and g = 5, so glyph 1 waits 3.5 x 1.2 x 1 / 5 =
  // 0.84 frames.
  return std::abs(double(i) - c) * stagger * double(i) / g;
}

// Holds one glyph's expected state on one frame: the frame under test, the glyph's index and
// placement, its spring value s and its alpha with the exit fade already applied. The helpers
// derive beat clocks and centre offsets from the frame.
struct GlyphCase {
  const Frame& fr;
  size_t i;
  const pack::PlacedGlyph& g;
  double s, alpha;
  double cfg(const char* key) const { return num(fr.cfg, key); }
  // Unwrapped beat phase in radians, one full turn per beat of fr.B() frames.
  double phi() const { return 2 * kPi * fr.a.frame / fr.B(); }
  // Position inside the current beat in [0, 1). It is 0 on the beat and rises to just under 1
  // before the next beat.
  double p() const { return std::fmod(fr.a.frame, fr.B()) / fr.B(); }
  // Horizontal distance from the glyph's own centre (its origin plus half its advance) to the
  // block centre. block.x cancels, leaving width/2 - x - advance/2.
  double to_cx() const { return fr.p.block.x + fr.p.block.width / 2 - (fr.p.block.x + g.x + g.advance / 2); }
  // Vertical distance from the glyph's y to the block's middle; block.y cancels in the same way.
  double to_cy() const { return fr.p.block.y + fr.p.block.height / 2 - (fr.p.block.y + g.y); }
};

// Describes how one per-glyph member is expected to behave, for the shared checker
// expect_glyph_member.
struct GlyphMember {
  const char* id;
  // Fraction of the line at which the exit fade starts; it is passed to pack::exit_envelope.
  double k;
  // Line height the Frame lays the text out with, so the expected placement matches the member's
  // own.
  float line_height;
  // Damping and stiffness fill the spring config {1, damping, stiffness, false}, and settle is the
  // last argument given to spring.
  double damping, stiffness, settle;
  bool from_centre;  // delays spread from the centre, else stagger x i
  // Maps the glyph's spring value to its entry opacity, before the exit fade is applied.
  std::function<double(double)> reveal;
  // Builds the expected transform and colour of a glyph that is visible on this frame.
  std::function<GlyphWant(const GlyphCase&)> look;
};

// The five members that are checked glyph by glyph. The list is built once and returned by
// reference.
const std::vector<GlyphMember>& glyph_members() {
  static const std::vector<GlyphMember> all = {
      {"d3-flip-y", 0.82, 1.05f, 14, 180, 14, false, [](double s) { return s < 0 ? 0.0 : std::min(2 * s, 1.0); },
       [](const GlyphCase& c) {
         GlyphWant w;
         // The idle wobble narrows the glyph right on the beat and relaxes as the beat passes.
         // With wobble 0.18, s = 1 and p = 0, sx is 0.82; the 0.01 floor keeps the scale nonzero
         // while s is 0.
         w.sx = std::max(std::min(c.s, 1.0) * (1 - std::pow(1 - c.p(), 5) * c.cfg("wobble")), 0.01);
         w.colour = kText.with_alpha(quantize8(c.alpha));
         return w;
       }},
      {"d3-tumble", 0.82, 1.05f, 9, 180, 16, false, [](double s) { return std::min(2 * s, 1.0); },
       [](const GlyphCase& c) {
         GlyphWant w;
         // R is the entry progress with overshoot cut off; b is the idle bob height.
         const double R = std::clamp(c.s, 0.0, 1.0), b = c.cfg("bob");
         // Unwinds from `turns` full turns to none: the default 0.5 starts half a turn (pi) away
         // and lands at 0.
         w.rotation = c.cfg("turns") * (1 - R) * 2 * kPi;
         // Width grows from 0.3 to full size over the entry.
         w.sx = 0.3 + 0.7 * R;
         // Height takes the same growth times an axis squash that fades out as R reaches 1. With
         // squash 1 the glyph starts at zero height.
         w.sy = (1 - (1 - R) * c.cfg("squash")) * (0.3 + 0.7 * R);
         // A 60 px drop that vanishes as R reaches 1, plus a bob on the beat phase and a smaller
         // bob shifted by 0.3 rad per glyph index, both faded in with R.
         w.dy = b * std::sin(c.phi()) * R + 60 * (1 - R) + 0.3 * b * R * std::sin(0.3 * c.i + c.phi());
         w.colour = kText.with_alpha(quantize8(c.alpha));
         return w;
       }},
      {"d3-zoom-tunnel", 0.8, 1.05f, 14, 160, 14, true, [](double s) { return std::min(s / 0.6, 1.0); },
       [](const GlyphCase& c) {
         GlyphWant w;
         // Beat pulse that peaks on the beat and decays with the cube of the time left in the
         // beat.
         const double q = 1 + c.cfg("pulse") * std::pow(1 - c.p(), 3);
         // Uniform scale rising from farScale to 1 as the spring settles, times the pulse. With
         // farScale 0.05, s = 0, on the beat and pulse 0.06, the scale is 0.05 x 1.06 = 0.053.
         w.sx = w.sy = std::max((std::clamp(c.s, 0.0, 1.0) * (1 - c.cfg("farScale")) + c.cfg("farScale")) * q, 0.01);
         w.colour = kText.with_alpha(quantize8(c.alpha));
         return w;
       }},
      {"d3-fold", 0.84, 1.1f, 16, 170, 14, true, [](double s) { return std::min(2 * s, 1.0); },
       [](const GlyphCase& c) {
         GlyphWant w;
         // The horizontal unfold lets the spring overshoot up to 1.2, but the scale never reaches
         // 0.
         w.sx = std::clamp(c.s, 0.01, 1.2);
         // Scaling pivots on the block's centre rather than on the glyph's own, so both halves
         // swing in about the middle crease.
         w.pivot_dx = c.to_cx();
         // The shade is strongest at the start of the entry and gone once s reaches 1. With
         // shadowAlpha 0.25 at s = 0, each channel is darkened to 75 %.
         const double shade = std::clamp((1 - std::clamp(c.s, 0.0, 1.0)) * c.cfg("shadowAlpha"), 0.0, 1.0);
         // The expected colour is built from fixed base bytes, scaled toward black by the shade,
         // then given the glyph alpha.
         w.colour = render::Color::rgba8(uint8_t(0xf8 * (1 - shade)), uint8_t(0xfa * (1 - shade)),
                                         uint8_t(0xfc * (1 - shade)))
                        .with_alpha(quantize8(c.alpha));
         return w;
       }},
      {"d3-iso-bob", 0.84, 1.05f, 14, 160, 14, false, [](double s) { return std::min(2 * s, 1.0); },
       [](const GlyphCase& c) {
         GlyphWant w;
         const double b = c.cfg("bob");
         // While the spring is at or below its target, the glyph sits lower by up to half the font
         // size; once the spring overshoots, the drop is 0. Larger text gives a longer drop, which
         // is why the portrait canvas is also checked.
         const double drop = c.s <= 1 ? 0.5 * c.fr.p.block.font_size * (1 - c.s) : 0;
         w.dy = 0.25 * b * std::sin(0.2 * c.i + c.phi()) + 0.75 * b * std::sin(c.phi()) + drop;
         // Width is clamped into [0.2, 1], so overshoot never widens the glyph.
         w.sx = std::clamp(c.s, 0.2, 1.0);
         // Height is the Y squash times the already clamped width.
         w.sy = c.cfg("squash") * w.sx;
         // The iso angle setting is in degrees: 26 becomes about 0.454 rad.
         w.rotation = c.cfg("isoAngle") * kPi / 180;
         w.colour = kText.with_alpha(quantize8(c.alpha));
         return w;
       }},
  };
  return all;
}

// Rebuilds the expected per-glyph scene for member m on one frame and compares it with what the
// template drew.
void expect_glyph_member(const GlyphMember& m, const json& overrides, const LineArgs& a) {
  Frame fr(m.id, overrides, a, m.line_height);
  // Stagger is read from the merged config, so an override of 0 starts all glyphs together.
  const double stagger = num(fr.cfg, "stagger");
  // The exit fade is a single value for the whole line, multiplied into each glyph's alpha.
  const double exit = pack::exit_envelope(a.frame, a.frames, m.k);
  // Returning an empty optional for a glyph means that glyph is expected not to be drawn.
  expect_glyph_path(fr.scene, fr.p, [&](size_t i, const pack::PlacedGlyph& g) {
    std::optional<GlyphWant> w;
    // Members that spread from the centre use the centre delays; the others wait stagger x i
    // frames.
    const double delay = m.from_centre ? delay_from_centre(i, fr.p.glyphs.size(), stagger) : stagger * i;
    const double local = a.frame - delay;
    // A glyph whose turn has not come yet draws nothing.
    if (local < 0) return w;
    // The spring runs on the glyph's own clock (frames since its turn) at the line's fps.
    const double s = spring(local, a.fps, {1, m.damping, m.stiffness, false}, m.settle);
    const double alpha = std::clamp(m.reveal(s) * (1 - exit), 0.0, 1.0);
    // A fully transparent glyph, whether before its reveal or after the exit, is expected to be
    // skipped.
    if (alpha <= 0) return w;
    w = m.look(GlyphCase{fr, i, g, s, alpha});
    return w;
  });
}

// Sweeps every per-glyph member across a 90-frame line. The cases include a beat shorter than one
// frame, a long line that wraps, and a single glyph.
TEST(PackFaux3d, GlyphMembersFlipRollZoomFoldAndTilt) {
  struct Case {
    uint32_t frame;
    float fpb;
    const char* text;
  } cases[] = {{0, 15, "Hello world"},  {2, 15, "Hello world"},   {7, 15, "Hello world"}, {13, 15, "Hello world"},
               {45, 15, "Hello world"}, {52, 15, "Hello world"},  {83, 15, "Hello world"}, {40, 0.5f, "Hello world"},
               {25, 20, "fold the paper along its crease and open it again"}, {20, 15, "A"}};
  for (const GlyphMember& m : glyph_members()) {
    SCOPED_TRACE(m.id);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "frame " << c.frame << " fpb " << c.fpb << " " << c.text);
      // Each case runs three ways: with defaults, with no stagger, and on a 360 x 640 portrait
      // canvas.
      expect_glyph_member(m, {}, at(c.frame, 90, c.fpb, c.text));
      expect_glyph_member(m, {{"stagger", 0}}, at(c.frame, 90, c.fpb, c.text));
      LineArgs portrait = at(c.frame, 90, c.fpb, c.text);  // the entry drop of the iso bob follows the text size
      portrait.width = 360;
      portrait.height = 640;
      expect_glyph_member(m, {}, portrait);
    }
  }
  // Edge settings: no wobble, the widest tumble, the largest pulse, no crease shade, the 45° cube.
  const std::vector<std::pair<const char*, json>> edges = {
      {"d3-flip-y", {{"wobble", 0.5}}},          {"d3-tumble", {{"turns", 2}, {"squash", 1}, {"bob", 0}}},
      {"d3-zoom-tunnel", {{"pulse", 0.2}, {"farScale", 0.5}}}, {"d3-fold", {{"shadowAlpha", 0}}},
      {"d3-fold", {{"shadowAlpha", 0.7}, {"stagger", 2}}},     {"d3-iso-bob", {{"isoAngle", 45}, {"squash", 1}, {"bob", 0}}},
  };
  // Settings at the slider ends, each checked on frames during the entry, mid-line and later.
  for (const auto& [id, overrides] : edges) {
    // Every id listed in edges is one of glyph_members, so dereferencing the found iterator is
    // valid.
    const GlyphMember& m =
        *std::find_if(glyph_members().begin(), glyph_members().end(), [&](const auto& x) { return x.id == std::string(id); });
    SCOPED_TRACE(::testing::Message() << id << " " << overrides.dump());
    for (uint32_t f : {3u, 9u, 30u, 45u}) expect_glyph_member(m, overrides, at(f));
  }
}

TEST(PackFaux3d, CentreDelaysSpreadFromTheFirstAndMiddleGlyphs) {
  // Ten glyphs at stagger 1.2 wait 0, 0.84, 1.2, 1.08, 0.48, 0.6, 2.16, 4.2, 6.72, 9.72 frames.
  const double want[] = {0, 0.84, 1.2, 1.08, 0.48, 0.6, 2.16, 4.2, 6.72, 9.72};
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(delay_from_centre(i, 10, 1.2), want[i], 1e-12) << i;
  // So on frame 2 the first six glyphs are under way and the last four still wait.
  for (const char* id : {"d3-zoom-tunnel", "d3-fold"}) {
    // Line height per member as in its GlyphMember entry: 1.1 for the fold, 1.05 for the tunnel.
    Frame fr(id, {{"stagger", 1.2}}, at(2, 90, 15, "ABCDEFGHIJ"), id == std::string("d3-fold") ? 1.1f : 1.05f);
    ASSERT_EQ(fr.p.glyphs.size(), 10u);
    const auto cmds = glyph_cmds(fr.scene);
    // Glyph 6 waits 2.16 frames, so on frame 2 its local time is negative; it and the three glyphs
    // after it draw nothing.
    ASSERT_EQ(cmds.size(), 6u) << id;
    // The commands that are drawn belong to the first six glyphs, in layout order.
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(cmds[k]->glyphs[0].id, fr.p.glyphs[k].glyph_id) << id;
  }
}

// ---------------------------------------------------------------- whole-line members

// The line envelope m = s x (1 - e) with the shared spring {1, 16, 150} and the adaptive settle.
double block_env(const LineArgs& a) { return line_env(json::object(), a, 0.82); }

// Every glyph command of one whole-text draw translated to (x, y), in one colour.
void expect_copy(const std::vector<const render::GlyphsCmd*>& cmds, size_t& k, const Frame& fr, double x, double y,
                 render::Color colour) {
  // Expects one command per glyph run of the line. k carries across calls, so successive copies
  // are checked in draw order.
  for (size_t r = 0; r < fr.runs(); ++r) {
    ASSERT_LT(k, cmds.size());
    const render::GlyphsCmd& c = *cmds[k++];
    EXPECT_NEAR(c.transform.e, x, 1e-9);
    EXPECT_NEAR(c.transform.f, y, 1e-9);
    // Copies are only translated, never scaled.
    EXPECT_EQ(c.transform.a, 1);
    EXPECT_EQ(c.transform.d, 1);
    EXPECT_EQ(*solid(c.brush), colour);
  }
}

// depth rounds to the copy count. The cases give 18 copies, 1 copy, none (face only), the slider
// top of 60, and 2.5 rounding to 3 on a beat shorter than a frame.
TEST(PackFaux3d, ExtrusionStacksSideCopiesBehindTheFace) {
  const render::Color side = rgb("#92400e");
  for (auto [frame, depth, shift, fpb] : {std::tuple{5u, 18.0, 0.5, 15.0f}, {40u, 18.0, 1.5, 15.0f}, {44u, 1.0, 0.5, 15.0f},
                                          {44u, 0.0, 0.5, 15.0f}, {80u, 60.0, 1.0, 15.0f}, {33u, 2.5, 0.5, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << frame << " depth " << depth);
    Frame fr("d3-extrude", {{"depth", depth}, {"lightShift", shift}}, at(frame, 90, fpb));
    const double m = block_env(fr.a);
    ASSERT_GT(m, 0);
    const int n = int(std::round(depth));
    // Light sway: the sine of the beat phase shifts the step between copies.
    const double sw = std::sin(2 * kPi * frame / fr.B());
    // Step between copies: with shift 0.5 and a sine of 1, dx = 0.8 px and dy = 0.65 px.
    const double dx = 0.7 + 0.2 * shift * sw, dy = 0.7 - 0.1 * shift * sw;
    const auto cmds = glyph_cmds(fr.scene);
    // n side copies plus the face, each drawn as one command per run.
    EXPECT_EQ(cmds.size(), (n + 1) * fr.runs());
    size_t k = 0;
    // Copies run from the deepest (i = n) to the nearest, so the face ends up on top.
    for (int i = n; i >= 1; --i) {
      // Opacity rises from 0.4 x m at the deepest copy toward 0.7 x m next to the face.
      const double alpha = std::clamp((0.4 + 0.3 * (1 - double(i) / std::max(n, 1))) * m, 0.0, 1.0);
      expect_copy(cmds, k, fr, fr.p.block.x + i * dx, fr.p.block.y + i * dy, side.with_alpha(quantize8(alpha)));
    }
    // The face is drawn last, at the block origin, in the text colour.
    expect_copy(cmds, k, fr, fr.p.block.x, fr.p.block.y, kText.with_alpha(quantize8(std::min(m, 1.0))));
  }
}

TEST(PackFaux3d, LongShadowSurgesOnTheBeatWithinFourAndOneHundredTwenty) {
  const render::Color shade = rgb("#7c2d12");
  struct {
    uint32_t frame;
    double len, pulse_amount, opacity;
    int copies;
  } cases[] = {
      {45, 40, 0.5, 0.5, 60},    // on the beat: 40 x 1.5
      {52, 40, 0.5, 0.5, 41},    // mid beat: trunc(40 x (1 + 0.5 x (8/15)^4))
      {45, 120, 1.5, 1, 120},    // capped
      {45, 10, 0, 0.1, 10},
      {45, 2, 0, 0.5, 4},        // a bypassed length still draws four
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame << " len " << c.len);
    Frame fr("d3-long-shadow", {{"shadowLen", c.len}, {"beatPulse", c.pulse_amount}, {"shadowAlpha", c.opacity}},
             at(c.frame));
    const double m = block_env(fr.a);
    // The copy count swells with the fourth power of the time left in a 15-frame beat, then is
    // clamped into [4, 120]. On frame 52: 52 mod 15 = 7, (8/15)^4 ≈ 0.081, and 40 x 1.04 = 41.6,
    // which truncates to 41.
    const int n = std::clamp(int(c.len * (1 + c.pulse_amount * std::pow(1 - fr.a.frame % 15 / 15.0, 4))), 4, 120);
    EXPECT_EQ(n, c.copies);
    const auto cmds = glyph_cmds(fr.scene);
    ASSERT_EQ(cmds.size(), (n + 1) * fr.runs());
    size_t k = 0;
    for (int i = n; i >= 1; --i) {
      // The shadow fades along its length: copy 1 has opacity x m x (1 - 0.7/n), and the farthest
      // copy has 0.3 x opacity x m.
      const double alpha = std::clamp(c.opacity * m * (1 - 0.7 * i / n), 0.0, 1.0);
      // Copy i sits i px right and i px down, which gives the 45° diagonal.
      expect_copy(cmds, k, fr, fr.p.block.x + i, fr.p.block.y + i, shade.with_alpha(quantize8(alpha)));
    }
    expect_copy(cmds, k, fr, fr.p.block.x, fr.p.block.y, kText.with_alpha(quantize8(std::min(m, 1.0))));
  }
}

TEST(PackFaux3d, DepthCopiesSwayAtTheirOwnRates) {
  const render::Color deep = rgb("#312e81");
  // layers rounds to the copy count, so 2.5 gives 3.
  for (auto [frame, layers, sway, spread] : {std::tuple{6u, 4.0, 12.0, 6.0}, {37u, 1.0, 12.0, 6.0}, {50u, 8.0, 50.0, 20.0},
                                             {50u, 3.0, 0.0, 6.0}, {50u, 2.5, 12.0, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << frame << " layers " << layers);
    Frame fr("d3-depth-parallax", {{"layers", layers}, {"sway", sway}, {"spread", spread}}, at(frame));
    // beat counts beats since the start of the line, without wrapping.
    const double m = block_env(fr.a), beat = frame / fr.B();
    const int n = int(std::round(layers));
    const auto cmds = glyph_cmds(fr.scene);
    ASSERT_EQ(cmds.size(), (n + 1) * fr.runs());
    size_t k = 0;
    for (int i = n; i >= 1; --i) {
      // u runs from 1/n at the nearest copy to 1 at the farthest. The farthest copy sways one
      // cycle per beat, and nearer copies sway more slowly, down toward half that rate.
      const double u = double(i) / n, Y = (0.5 + 0.5 * u) * 2 * kPi * beat;
      // Each layer steps spread px right and 0.4 x spread px down, plus a sway scaled by u with a
      // phase offset of 1.1 x i. The vertical sway is 0.4 of the horizontal one and runs 0.7 rad
      // ahead.
      expect_copy(cmds, k, fr, fr.p.block.x + spread * i + u * sway * std::sin(1.1 * i + Y),
                  fr.p.block.y + 0.4 * spread * i + 0.4 * u * sway * std::sin(1.1 * i + 0.7 + Y),
                  deep.with_alpha(quantize8(std::clamp((0.3 + 0.4 * (1 - u)) * m, 0.0, 1.0))));
    }
    // The face sways horizontally by 0.15 x sway once per beat, with no vertical sway.
    expect_copy(cmds, k, fr, fr.p.block.x + 0.15 * sway * std::sin(2 * kPi * beat), fr.p.block.y,
                kText.with_alpha(quantize8(std::min(m, 1.0))));
  }
}

TEST(PackFaux3d, CardFlipSqueezesTheLineAndShowsItsBack) {
  const render::Color back = rgb("#166534");
  struct {
    uint32_t frame;
    double speed;
    float fpb;
    bool shows_back;
  } cases[] = {{30, 1, 15, false}, {33, 1, 15, false}, {34, 1, 15, true}, {37, 1, 15, true}, {38, 1, 15, true},
               {31, 3, 15, false}, {42, 0.25, 16, true}, {60, 1, 0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame << " speed " << c.speed);
    Frame fr("d3-card-flip", {{"flipSpeed", c.speed}}, at(c.frame, 90, c.fpb));
    // Cosine of the flip angle. At 15 frames per beat and speed 1, frame 33 gives cos 72° > 0 and
    // frame 34 gives cos 96° < 0, so the back shows from frame 34.
    const double cs = std::cos(2 * kPi * c.frame / fr.B() * c.speed);
    EXPECT_EQ(cs < 0, c.shows_back);
    const render::Color face = (cs < 0 ? back : kText).with_alpha(quantize8(std::min(block_env(fr.a), 1.0)));
    const double cx = fr.p.block.x + fr.p.block.width / 2, cy = fr.p.block.y + fr.p.block.height / 2;
    // The line is squashed vertically about the block centre to |cos|, floored at 0.005 so its
    // height never collapses to zero.
    expect_glyph_path(fr.scene, fr.p, about(cx, cy, 1, std::max(std::abs(cs), 0.005), 0, 0, face, fr.p));
  }
  // A quarter beat: c is 0 to rounding, and the line is a sliver of 0.005 of its height.
  Frame q("d3-card-flip", {{"flipSpeed", 1}}, at(36, 90, 16));
  for (const auto* g : glyph_cmds(q.scene)) EXPECT_NEAR(g->transform.d, 0.005, 1e-12);
}

TEST(PackFaux3d, PerspectiveInArrivesOverAGroundShadow) {
  for (auto [frame, far, rise, blur] : {std::tuple{2u, 0.1, 80.0, 18.0}, {5u, 0.6, 250.0, 60.0}, {8u, 0.1, 80.0, 0.0},
                                        {30u, 0.1, 80.0, 18.0}, {84u, 0.1, 80.0, 18.0}}) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame << " far " << far);
    Frame fr("d3-perspective-in", {{"farScale", far}, {"riseHeight", rise}, {"shadowBlur", blur}}, at(frame));
    // The spring the template is expected to use on this line: 30 fps, settle 14.
    const double s = spring(frame, 30, {1, 14, 160, false}, 14);
    const double a = std::clamp((1 - pack::exit_envelope(frame, 90, 0.84)) * s, 0.0, 1.0);
    const double v = std::clamp(s, 0.0, 1.0), I = far + (1 - far) * v, r = rise * (1 - v);
    const auto& b = fr.p.block;
    const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    const auto shadows = fr.only<render::BlurredRectCmd>();
    // The shadow's opacity fades both as the text arrives and as the line exits; below 0.01 no
    // shadow is drawn.
    const double g = 0.55 * (1 - v) * a;
    if (g > 0.01) {
      ASSERT_EQ(shadows.size(), 1u);
      // The shadow is the first command, so it is drawn under the glyphs.
      EXPECT_EQ(fr.first_glyph(), 1u);  // under the text
      const auto& sh = *shadows[0];
      EXPECT_NEAR(sh.rect.x0, cx - b.width * I / 2, 1e-9);
      EXPECT_NEAR(sh.rect.x1, cx + b.width * I / 2, 1e-9);
      // The shadow spans from a quarter to three quarters of the scaled block height below the
      // text centre, and is moved down with the rise.
      EXPECT_NEAR(sh.rect.y0, cy + r + 0.25 * b.height * I, 1e-9);
      EXPECT_NEAR(sh.rect.y1, cy + r + 0.75 * b.height * I, 1e-9);
      EXPECT_NEAR(sh.radius, 0.25 * b.height * I, 1e-9);
      // The blur shrinks to a fifth of the setting as the text lands.
      EXPECT_NEAR(sh.std_dev, (1 - 0.8 * v) * blur, 1e-9);
      const render::Color black{0, 0, 0, quantize8(std::min(g, 1.0))};
      EXPECT_EQ(sh.color, black);
      EXPECT_EQ(sh.transform, render::Affine::identity());
    } else {
      EXPECT_TRUE(shadows.empty());
    }
    expect_glyph_path(fr.scene, fr.p, about(cx, cy, I, I, 0, r, kText.with_alpha(quantize8(a)), fr.p));
  }
}

// ---------------------------------------------------------------- the pack as a whole

TEST(PackFaux3d, NothingOnTheFirstFrame) {
  for (const char* id : {"d3-flip-y", "d3-extrude", "d3-perspective-in", "d3-tumble", "d3-long-shadow", "d3-card-flip",
                         "d3-depth-parallax", "d3-zoom-tunnel", "d3-fold", "d3-iso-bob"}) {
    EXPECT_TRUE(Frame(id, {}, at(0)).scene.empty()) << id;
    // The same check on a one-frame line with no stagger.
    EXPECT_TRUE(Frame(id, {{"stagger", 0}}, at(0, 1)).scene.empty()) << id;
  }
}

// Values outside the slider ranges stay bounded. Extrude draws only its face at infinity, NaN or a
// negative depth, and 60 copies at 1e12. Parallax draws no copies at infinity and 8 at 1e9. The
// long shadow draws 120 at infinity and its minimum of 4 at NaN.
TEST(PackFaux3d, CopyCountsFromBypassedSettingsStayBounded) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    const char* id;
    const char* key;
    double value;
    size_t copies;
  } cases[] = {{"d3-extrude", "depth", inf, 0},       {"d3-extrude", "depth", nan, 0},   {"d3-extrude", "depth", 1e12, 60},
               {"d3-extrude", "depth", -5, 0},        {"d3-depth-parallax", "layers", inf, 0},
               {"d3-depth-parallax", "layers", 1e9, 8}, {"d3-long-shadow", "shadowLen", inf, 120},
               {"d3-long-shadow", "shadowLen", nan, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " " << c.key << " " << c.value);
    Frame fr(c.id, {{c.key, c.value}}, at(40));
    EXPECT_EQ(glyph_cmds(fr.scene).size(), (c.copies + 1) * fr.runs());
  }
}

TEST(PackFaux3d, UnparsableColoursDrawBlack) {
  // Every colour key gets a value the colour reader rejects: the short form, five bare digits, a
  // number, and non-hex letters.
  const json bad = {{"textColor", "#fff"}, {"sideColor", "92400"}, {"shadowColor", 7}, {"backColor", ""}, {"depthColor", "#zzzzzz"}};
  for (const char* id : {"d3-flip-y", "d3-extrude", "d3-tumble", "d3-long-shadow", "d3-depth-parallax", "d3-zoom-tunnel",
                         "d3-fold", "d3-iso-bob"}) {
    SCOPED_TRACE(id);
    expect_all_black(Frame(id, bad, at(40)).scene);
  }
  expect_all_black(Frame("d3-card-flip", bad, at(37)).scene);  // its back
}

}  // namespace
}  // namespace melvox::component

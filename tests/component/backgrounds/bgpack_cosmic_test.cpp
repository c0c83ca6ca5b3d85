// The Cosmic pack: its catalogue, and per member the beat-clock geometry it calls out: rings born at
// the throat, beams only when long enough, the planet's band layer, staggered comet slots, the lit
// constellation head, meteor brightness, squashed orbits, the shock ring's first frame and pillars.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Pins the Cosmic pack's ten catalogue rows and then, member by member, the geometry its beat
// clock produces: ring radii and turns, layer and path counts, stroke widths, brush kinds and the
// floors its settings are clamped to. Each test builds a Subject for one id, draws a scene from
// the defaults or from overrides made with with(), and reads the recorded commands through the
// support helpers. A schema entry reads key|control|label|group|default, and sliders add
// min|max|step. The render's floors, checked further down, do not always match those slider
// minimums.
const std::vector<CatalogueRow> kCosmic = {
    {"bg-cos-wormhole", "Wormhole Tunnel", "Cosmic", "#22d3ee",
     "mood:mysterious, mood:epic, energy:mid, format:music, topic:space",
     "Concentric rings receding into an infinite tunnel that lurches forward on every beat. Hypnotic cosmic travel.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; ringA|color|Ring inner|Colors|#22d3ee; ringB|color|Ring outer|Colors|#7c3aed; coreColor|color|Throat glow|Colors|#f0abfc; bgColor|color|Void|Colors|#01010a; twist|slider|Twist|Motion|0.4|0|1|0.05; beatsPerRing|slider|Beats / ring|Motion|2|0.5|8|0.5"},
    {"bg-cos-pulsar", "Pulsar", "Cosmic", "#a5f3fc",
     "mood:epic, mood:aggressive, energy:high, format:music, topic:space",
     "A blazing neutron star firing expanding shock rings of light on every beat. Tight, percussive cosmic energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; starColor|color|Star core|Colors|#ffffff; ringColor|color|Shock ring|Colors|#a5f3fc; beamColor|color|Beams|Colors|#60a5fa; bgColor|color|Void|Colors|#020310; ringLife|slider|Beats / ring|Motion|2|1|6|0.5; beams|slider|Beam length|Style|0.5|0|1|0.05"},
    {"bg-cos-ringed-planet", "Ringed Planet", "Cosmic", "#fbbf24",
     "mood:calm, mood:elegant, energy:low, format:music, format:podcast, topic:space",
     "A serene gas giant with tilted rings, turning slowly while its atmosphere glows on the beat. Majestic and calm.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.5|0|1|0.05; planetA|color|Planet light|Colors|#fde68a; planetB|color|Planet dark|Colors|#b45309; ringColor|color|Rings|Colors|#fcd34d; glowColor|color|Atmosphere|Colors|#fbbf24; bgColor|color|Void|Colors|#03030f; tilt|slider|Ring tilt|Style|0.62|0.1|1|0.02; beatsPerTurn|slider|Beats / turn|Motion|64|8|160|1"},
    {"bg-cos-comets", "Comet Streaks", "Cosmic", "#67e8f9",
     "mood:epic, mood:dreamy, energy:mid, format:music, topic:space",
     "Comets sweeping across deep space with glowing tails, a fresh one launching on every few beats. Dynamic and bright.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; headColor|color|Comet head|Colors|#ffffff; tailColor|color|Tail|Colors|#67e8f9; tail2Color|color|Tail tint|Colors|#818cf8; bgColor|color|Void|Colors|#02030e; beatsPerComet|slider|Beats / comet|Motion|2|0.5|8|0.5; tailLen|slider|Tail length|Style|0.6|0.1|1|0.05"},
    {"bg-cos-twin-galaxy", "Twin-Arm Galaxy", "Cosmic", "#f472b6",
     "mood:epic, mood:mysterious, energy:mid, format:music, topic:space",
     "Two brilliant logarithmic spiral arms sweeping around a flaring core, rotating in lock with the beat. Bold and graphic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; armColor|color|Arms|Colors|#bae6fd; armTint|color|Arm tint|Colors|#f472b6; coreHot|color|Core hot|Colors|#fff7ed; coreWarm|color|Core warm|Colors|#fb923c; bgColor|color|Void|Colors|#01010c; beatsPerTurn|slider|Beats / turn|Motion|40|8|128|1; winding|slider|Arm winding|Style|0.5|0.2|1.2|0.05"},
    {"bg-cos-constellation", "Constellation Lines", "Cosmic", "#c4b5fd",
     "mood:calm, mood:elegant, energy:low, format:music, format:podcast, topic:space",
     "A field of stars wired together by faint lines that light up in sequence on the beat. Elegant and minimal.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; starColor|color|Stars|Colors|#ffffff; lineColor|color|Lines|Colors|#c4b5fd; litColor|color|Lit pulse|Colors|#67e8f9; bgColor|color|Void|Colors|#05061a; density|slider|Link reach|Style|0.5|0.2|1|0.05"},
    {"bg-cos-meteor-shower", "Meteor Shower", "Cosmic", "#fda4af",
     "mood:epic, mood:romantic, energy:high, format:music, topic:space, topic:nature",
     "Streaks of light raining diagonally across the night, falling faster the harder the beat hits. Energetic and atmospheric.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; meteorColor|color|Meteor|Colors|#ffffff; trailColor|color|Trail|Colors|#fda4af; skyTop|color|Sky top|Colors|#0b1026; skyBottom|color|Sky bottom|Colors|#020208; angle|slider|Fall angle|Style|0.62|0.2|1|0.02; length|slider|Streak length|Style|0.6|0.1|1|0.05"},
    {"bg-cos-orbiting-moons", "Orbiting Moons", "Cosmic", "#93c5fd",
     "mood:playful, mood:dreamy, energy:mid, format:music, topic:space",
     "A glowing planet circled by several moons, each sweeping its orbit in lock with the beat. Playful and rhythmic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; planetColor|color|Planet|Colors|#1e3a8a; planetGlow|color|Planet glow|Colors|#3b82f6; moonColor|color|Moons|Colors|#e2e8f0; orbitColor|color|Orbit lines|Colors|#475569; bgColor|color|Void|Colors|#01030f; beatsPerOrbit|slider|Beats / orbit|Motion|8|2|32|1; tilt|slider|Orbit tilt|Style|0.5|0.15|1|0.05"},
    {"bg-cos-supernova", "Supernova Bloom", "Cosmic", "#fbbf24",
     "mood:epic, mood:aggressive, energy:high, format:music, topic:space",
     "A dying star that blooms and flashes outward in a burst of rays on every beat. Explosive and dramatic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; coreColor|color|Core|Colors|#ffffff; bloomA|color|Bloom inner|Colors|#fde047; bloomB|color|Bloom outer|Colors|#f97316; shockColor|color|Shock tint|Colors|#a855f7; bgColor|color|Void|Colors|#0a0512; rays|slider|Ray spread|Style|0.6|0|1|0.05"},
    {"bg-cos-star-nursery", "Star Nursery", "Cosmic", "#34d399",
     "mood:dreamy, mood:mysterious, energy:low, format:music, format:podcast, topic:space",
     "Towering glowing gas pillars cradling newborn stars that twinkle and pulse on the beat. Lush and luminous.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; pillarA|color|Pillar A|Colors|#0f766e; pillarB|color|Pillar B|Colors|#7c3aed; glowColor|color|Pillar glow|Colors|#34d399; starColor|color|Newborn stars|Colors|#fef9c3; bgColor|color|Deep void|Colors|#040118; pillars|slider|Pillar count|Style|3|2|5|1; twinkle|slider|Twinkle|Motion|0.6|0|1|0.05"},
};

// Counts fill and stroke commands whose shape variant holds Shape, ignoring layer and other
// commands. A command is either a fill or a stroke, so each one adds at most one to the count.
template <class Shape>
size_t shapes_of(const render::Scene& s) {
  size_t n = 0;
  for (const auto& c : s.commands()) {
    // holds_alternative yields a bool, so each matching command adds 1 and any other adds 0.
    if (const auto* f = std::get_if<render::FillCmd>(&c)) n += std::holds_alternative<Shape>(f->shape);
    if (const auto* k = std::get_if<render::StrokeCmd>(&c)) n += std::holds_alternative<Shape>(k->shape);
  }
  return n;
}

// Counts strokes by brush kind. With gradient true it counts linear-gradient brushes; with false
// it counts every other brush, such as solid colours, because the bool test is compared with
// gradient.
size_t strokes_with(const render::Scene& s, bool gradient) {
  size_t n = 0;
  for (size_t i : indices_of<render::StrokeCmd>(s))
    n += std::holds_alternative<render::LinearGradient>(stroke_at(s, i).brush) == gradient;
  return n;
}

TEST(PackCosmic, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kCosmic); }

// Each case draws a member once with a value past its range and once with the range end, and
// requires identical fingerprints. The bound is the render's own floor or ceiling, which can sit
// below the slider minimum: ringed planet beatsPerTurn floors at 1 while its slider starts at 8,
// and moons tilt floors at 0.1 against 0.15. The last case shows that star-nursery pillars
// truncate: 2.9 is inside the range yet draws as 2.
TEST(PackCosmic, SettingsOutsideTheirBoundsDrawAsTheBound) {
  struct Case {
    const char* id;
    const char* key;
    double outside, bound;
  } cases[] = {
      {"bg-cos-wormhole", "beatsPerRing", 0.1, 0.5},      {"bg-cos-pulsar", "ringLife", 0.2, 1},
      {"bg-cos-ringed-planet", "tilt", 0.02, 0.1},        {"bg-cos-ringed-planet", "beatsPerTurn", 0.5, 1},
      {"bg-cos-comets", "beatsPerComet", 0.2, 0.5},       {"bg-cos-twin-galaxy", "winding", 0.01, 0.05},
      {"bg-cos-orbiting-moons", "tilt", 0.05, 0.1},       {"bg-cos-orbiting-moons", "beatsPerOrbit", 0.3, 1},
      {"bg-cos-star-nursery", "pillars", 9, 5},           {"bg-cos-star-nursery", "pillars", 2.9, 2},
  };
  for (const auto& c : cases) {
    const Subject sub(c.id);
    // One frame for every case: frame 37 at 9 frames per beat on 96x54. 37 is not a multiple of 9,
    // so it is off the beat.
    const Frame at{37, 9.0f, 96, 54};
    EXPECT_EQ(fingerprint(sub.draw(sub.with({{c.key, c.outside}}), at)),
              fingerprint(sub.draw(sub.with({{c.key, c.bound}}), at)))
        << c.id << " " << c.key;
  }
}

// Collects the radius of each stroked circle in recording order and skips every other stroke.
// Comparing two results therefore compares ring layout only, not colours or widths.
std::vector<double> circle_radii(const render::Scene& s) {
  std::vector<double> out;
  for (size_t i : indices_of<render::StrokeCmd>(s))
    if (const auto* c = std::get_if<render::Circle>(&stroke_at(s, i).shape)) out.push_back(c->radius);
  return out;
}

// For both ring members, speed 0 stops ring travel but not the beat. Frames 0 and 37 keep
// identical radii yet still give different scenes. At default speed the radii move.
TEST(PackCosmic, SpeedZeroFreezesTheRingsWhileThePulseRuns) {
  for (const char* id : {"bg-cos-wormhole", "bg-cos-pulsar"}) {
    const Subject sub(id);
    const json frozen = sub.with({{"speed", 0}});
    EXPECT_EQ(circle_radii(sub.draw(frozen, {0, 10.0f})), circle_radii(sub.draw(frozen, {37, 10.0f}))) << id;
    // Frame 0 is on the beat and 37 is seven frames past one at 10 frames per beat. The scenes
    // still differ because the beat-driven part, such as the 40 % width pulse, keeps running.
    EXPECT_NE(fingerprint(sub.draw(frozen, {0, 10.0f})), fingerprint(sub.draw(frozen, {37, 10.0f}))) << id;
    // The default config checks the opposite case: at normal speed the same two frames move the
    // rings.
    EXPECT_NE(circle_radii(sub.at({0, 10.0f})), circle_radii(sub.at({37, 10.0f}))) << id;
  }
}

TEST(PackCosmic, WormholeRingsAreBornAtTheThroat) {
  const Subject sub("bg-cos-wormhole");
  // Frame 0 on 64x36: ring i at t = i/26 with radius 0.85 * 64 * t^1.8; rings 0 to 2 are under a pixel.
  const render::Scene s = sub.at({0, 10.0f, 64, 36});
  const auto strokes = indices_of<render::StrokeCmd>(s);
  // Ring slots run i = 0..25, which is 26 rings. Rings 0 to 2 fall under a pixel and are not
  // drawn, which leaves 23 strokes.
  ASSERT_EQ(strokes.size(), 23u);
  // The first stroke is ring 3, so rings are recorded from the throat outward. Its radius is 54.4
  // * (3/26)^1.8 ≈ 1.1 px; ring 2 would be about 0.54 px.
  const auto& first = stroke_at(s, strokes[0]);
  EXPECT_NEAR(std::get<render::Circle>(first.shape).radius, 0.85 * 64 * std::pow(3.0 / 26, 1.8), 1e-9);
  // The ring plane is squashed to 0.92 on its y axis and turned by twist * (1 - t) * 2pi.
  const double q = 0.4 * (1 - 3.0 / 26) * 2 * std::numbers::pi;
  EXPECT_NEAR(first.transform.a, std::cos(q), 1e-12);
  EXPECT_NEAR(first.transform.d, 0.92 * std::cos(q), 1e-12);
  // e is the x translation: the tunnel is centred at half of the 64 px width.
  EXPECT_EQ(first.transform.e, 32.0);
  // Beat pulse: widths grow by 40 % on the beat (frame 0) against late in the period.
  EXPECT_NEAR(first.style.width, ((1 - 3.0 / 26) * 5 + 1) * 0.36 * 1.4, 1e-9);
}

// A beam length of 0 removes both the extra layer and the two BezPath shapes. At 0.5 the scene
// carries one more layer than at 0 and exactly two paths.
TEST(PackCosmic, PulsarBeamsNeedALength) {
  const Subject sub("bg-cos-pulsar");
  const render::Scene none = sub.draw(sub.with({{"beams", 0}}));
  const render::Scene two = sub.draw(sub.with({{"beams", 0.5}}));
  EXPECT_EQ(count_of<render::PushLayerCmd>(none), 1u);
  EXPECT_EQ(count_of<render::PushLayerCmd>(two), 2u);
  EXPECT_EQ(shapes_of<render::BezPath>(none), 0u);
  EXPECT_EQ(shapes_of<render::BezPath>(two), 2u);
}

// On 160x90 the planet clip is a circle at (67.2, 41.4) with radius 19.8. Position uses both axes,
// but the radius scales with the height only.
TEST(PackCosmic, RingedPlanetBandsUnderAMultiplyLayerClippedToThePlanet) {
  const Subject sub("bg-cos-ringed-planet");
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto layers = indices_of<render::PushLayerCmd>(s);
  ASSERT_EQ(layers.size(), 1u);
  const auto& layer = cmd<render::PushLayerCmd>(s, layers[0]);
  EXPECT_EQ(layer.blend.mix, render::Mix::Multiply);
  EXPECT_EQ(layer.alpha, 0.5f);
  EXPECT_EQ(std::get<render::Circle>(layer.clip), (render::Circle{{0.42 * 160, 0.46 * 90}, 0.22 * 90}));
  // Five bands behind, six cloud bands, five narrower bands in front.
  const auto strokes = indices_of<render::StrokeCmd>(s);
  // The ten strokes are the five back bands and the five front bands. The six cloud bands add no
  // stroke commands.
  ASSERT_EQ(strokes.size(), 10u);
  // By command index, the multiply layer is pushed between the two sets of strokes: back bands
  // come before the push and front bands after it.
  EXPECT_LT(strokes[4], layers[0]);
  EXPECT_GT(strokes[5], layers[0]);
  // Front band i is compared with back band i, so both sets are drawn in the same order.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(stroke_at(s, strokes[5 + i]).style.width, 0.6 * stroke_at(s, strokes[i]).style.width, 1e-9);
}

TEST(PackCosmic, CometSlotZeroWaitsForItsFadeIn) {
  const Subject sub("bg-cos-comets");
  // Gradient-brushed strokes are the visible comets. At frame 0 slot 0 is at age 0 and not yet
  // drawn.
  EXPECT_EQ(strokes_with(sub.at({0, 10.0f}), true), 3u);
  // Half a beat later (G = 0.25) slot 0 sits at age 0.25 and slot 3 has relaunched at age 0.
  EXPECT_EQ(strokes_with(sub.at({5, 10.0f}), true), 3u);
  // Frame 1 shows one more than frames 0 and 5: slot 0 has aged past its fade-in, and slot 3 has
  // not yet relaunched at age 0.
  EXPECT_EQ(strokes_with(sub.at({1, 10.0f}), true), 4u);
}

TEST(PackCosmic, ConstellationLightsAroundTheHead) {
  const Subject sub("bg-cos-constellation");
  const render::Scene lit = sub.at({0, 10.0f, 160, 90});
  const render::Scene dark = sub.draw(sub.with({{"intensity", 0}}), {0, 10.0f, 160, 90});
  // Head at star 0: stars 45, 0, 1 (and 2, 44 at a third) get a glow square; none without intensity.
  EXPECT_EQ(shapes_of<render::Rect>(lit) - shapes_of<render::Rect>(dark), 5u);
  // With intensity 0 every link has the same width, 0.2 size units. For a 90 px tall canvas the
  // size unit is 0.9, just as it is 0.36 for a 36 px canvas.
  for (size_t i : indices_of<render::StrokeCmd>(dark)) EXPECT_NEAR(stroke_at(dark, i).style.width, 0.2 * 0.9, 1e-12);
  // A reach of zero (no height) draws no links.
  EXPECT_EQ(count_of<render::StrokeCmd>(sub.at({0, 10.0f, 160, 0})), 0u);
}

TEST(PackCosmic, MeteorsAtHalfBrightnessWithoutIntensity) {
  const Subject sub("bg-cos-meteor-shower");
  // Intensity 0 on 160x90 at frame 12, which is off the beat.
  const render::Scene s = sub.draw(sub.with({{"intensity", 0}}), {12, 10.0f, 160, 90});
  ASSERT_GT(count_of<render::StrokeCmd>(s), 10u);
  for (size_t i : indices_of<render::StrokeCmd>(s)) {
    // Every meteor stroke uses a linear gradient; std::get fails the test if any brush is not one.
    const auto& g = std::get<render::LinearGradient>(stroke_at(s, i).brush);
    // Stop 0 is fully transparent. Stop 1 is capped at byte 128, half of 255.
    EXPECT_LE(g.stops[1].color.a, a8(128));
    EXPECT_EQ(g.stops[0].color.a, 0.0f);
  }
}

TEST(PackCosmic, OrbitsAreSquashedAndTurned) {
  const Subject sub("bg-cos-orbiting-moons");
  // Two tilts check that tilt changes only the y scale of the orbit transform.
  for (double tilt : {0.5, 1.0}) {
    const render::Scene s = sub.draw(sub.with({{"tilt", tilt}}), {0, 10.0f, 160, 90});
    const auto strokes = indices_of<render::StrokeCmd>(s);
    ASSERT_EQ(strokes.size(), 5u);
    // The first stroke's transform: a and b do not change between the two tilts, so the turn is
    // fixed and only d carries the tilt.
    const render::Affine& T = stroke_at(s, strokes[0]).transform;
    EXPECT_DOUBLE_EQ(T.a, 0.9210609940028851);
    EXPECT_DOUBLE_EQ(T.b, -0.3894183423086505);
    EXPECT_DOUBLE_EQ(T.d, tilt * 0.9210609940028851);
    // The orbit plane is centred on the 160x90 canvas.
    EXPECT_EQ((render::Point{T.e, T.f}), (render::Point{80, 45}));
    // The fifth orbit's radius is 0.16 * 90 = 14.4 plus 7 * 0.9 * 4 = 25.2, which is 39.6 px.
    EXPECT_EQ(std::get<render::Circle>(stroke_at(s, strokes[4]).shape).radius, 0.16 * 90 + 7 * 0.9 * 4);
  }
}

TEST(PackCosmic, SupernovaRingWaitsForTheBeatToGrow) {
  const Subject sub("bg-cos-supernova");
  // Frame 20 at 10 frames per beat is exactly on a beat, which is phase 0.
  const render::Scene beat = sub.at({20, 10.0f});
  EXPECT_EQ(strokes_with(beat, false), 0u);  // phase 0: no shock ring
  // All 28 strokes on the beat use a gradient brush.
  EXPECT_EQ(strokes_with(beat, true), 28u);
  // Frame 29 is nine frames into the beat, and by then one solid-brush stroke, the shock ring, is
  // drawn.
  const render::Scene late = sub.at({29, 10.0f});
  EXPECT_EQ(strokes_with(late, false), 1u);
}

TEST(PackCosmic, StarNurseryPillarsShareTheWidth) {
  const Subject sub("bg-cos-star-nursery");
  // Pillar values truncate after clamping: 2.9 gives 2 and 3.7 gives 3. Each pillar is one
  // BezPath.
  for (auto [value, pillars] : {std::pair{2.9, 2u}, {3.7, 3u}, {5.0, 5u}}) {
    const render::Scene s = sub.draw(sub.with({{"pillars", value}}), {0, 10.0f, 160, 90});
    EXPECT_EQ(shapes_of<render::BezPath>(s), pillars) << value;
    // The layer count stays at three whatever the pillar count.
    EXPECT_EQ(count_of<render::PushLayerCmd>(s), 3u);
  }
}

}  // namespace
}  // namespace melvox::component::bgtest

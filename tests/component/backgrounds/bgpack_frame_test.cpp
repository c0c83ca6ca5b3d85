// The pack frame's helpers and the point lists as tables, and the rules every pack member keeps:
// frames per beat below 1, unparsable colours, degenerate canvases and determinism.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include "bgpack_support.hpp"
#include "component/backgrounds/bgpack_points.hpp"

namespace melvox::component::bgtest {
namespace {

using namespace bgpack;

// Checks the shared pack helpers against value tables, then sweeps every registered member of the
// listed pack prefixes for rules they must all keep. The helper tests call the frame and
// point-list functions directly, and build a FrameContext by hand where one is needed; point lists
// are compared with closed-form angles and radii. The member tests draw through Subject and
// compare fingerprints. A drawing change in any pack that breaks the frames-per-beat floor, the
// colour fallback, degenerate sizes or repeatability fails here.
TEST(PackBackgroundFrame, Quantize8RoundsHalvesUpAndClamps) {
  struct Case {
    double v;
    int byte;
  } cases[] = {{0.5, 128}, {0.7, 179}, {0.45, 115}, {0.4, 102}, {0.25, 64}, {0.9, 230},
               {-0.3, 0},  {1.7, 255}, {std::nan(""), 0}};
  // The byte is round(v * 255) with halves rounding up, after clamping to [0, 1]. So 0.5 gives
  // 127.5 and then 128, 0.45 gives 114.75 and then 115, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(quantize8(c.v), static_cast<float>(c.byte) * (1.0f / 255.0f)) << c.v;
}

TEST(PackBackgroundFrame, AtAlphaPutsAComputedOpacityOnTheByteGrid) {
  const Color c = rgb(10, 20, 30);
  struct Case {
    double a;
    int byte;
  } cases[] = {{0.4675, 119}, {0.275, 70}, {0.5, 128}, {1.7, 255}, {-0.2, 0}, {std::nan(""), 0}};
  for (const auto& k : cases) {
    // Only alpha changes, snapped to the byte grid: 0.4675 * 255 = 119.21 becomes 119, and 0.275 *
    // 255 = 70.125 becomes 70.
    const Color got = at_alpha(c, k.a);
    EXPECT_EQ(got, c.with_alpha(static_cast<float>(k.byte) / 255.0f)) << k.a;
  }
}

TEST(PackBackgroundFrame, Wrap01FoldsIntoTheUnitInterval) {
  struct Case {
    double x, expected;
  } cases[] = {{0.25, 0.25}, {1.25, 0.25}, {-0.25, 0.75}, {-1.0, 0.0}, {3.0, 0.0}};
  // Negative inputs fold upward (-0.25 becomes 0.75), and whole numbers of either sign land on 0,
  // never on 1.
  for (const auto& k : cases) EXPECT_DOUBLE_EQ(wrap01(k.x), k.expected) << k.x;
}

TEST(PackBackgroundFrame, OpenAndClosedPathsDifferOnlyInTheClose) {
  const std::vector<Point> pts{{0, 0}, {4, 0}, {4, 3}};
  const render::BezPath open = open_path(pts), closed = closed_path(pts);
  // The open path has a move plus two lines. The closed path adds only a close verb and shares the
  // same points.
  EXPECT_EQ(open.verbs.size(), 3u);
  EXPECT_EQ(closed.verbs.size(), 4u);
  EXPECT_EQ(open.points, closed.points);
  // An empty point list gives a path with no verbs, not a lone move.
  EXPECT_TRUE(open_path({}).verbs.empty());
}

TEST(PackBackgroundFrame, ReadCountClampsThenTruncates) {
  struct Case {
    json value;
    int expected;
  } cases[] = {{3.7, 4}, {9.9, 9}, {9, 9}, {9.0, 9}, {25, 18}, {"9", 4}, {nullptr, 4}, {-3, 4}};
  for (const auto& c : cases) {
    // Clamping runs before truncation, which is why 3.7 gives 4: it is first raised to 4. In
    // contrast 9.9 truncates to 9. A string, null, negative or missing value gives 4.
    EXPECT_EQ(read_count(json{{"n", c.value}}, "n", 4, 18), c.expected) << c.value.dump();
  }
  EXPECT_EQ(read_count(json::object(), "n", 4, 18), 4);
}

TEST(PackBackgroundFrame, BeatFramesFloorsAtOneAndPulseSpikesOnMultiples) {
  const json cfg = json::object();
  auto ctx = [&](float fpb, uint32_t frame) {
    // Builds a 64x36 context in which only the frame index and frames per beat vary.
    return FrameContext{cfg, fonts(), 0, 0, 0, 64, 36, frame, 30, fpb};
  };
  // Frames per beat of 0 and 0.4 both floor at 1; 12.5 stays fractional.
  EXPECT_EQ(beat_frames(ctx(0.0f, 0)), 1.0);
  EXPECT_EQ(beat_frames(ctx(0.4f, 0)), 1.0);
  EXPECT_EQ(beat_frames(ctx(12.5f, 0)), 12.5);
  // Beat time is frame / frames per beat times both factors: 25 / 10 * 2 * 0.25 = 1.25.
  EXPECT_DOUBLE_EQ(beat_time(ctx(10.0f, 25), 2.0, 0.25), 25 / 10.0 * 2.0 * 0.25);
  EXPECT_EQ(size_unit(ctx(1, 0)), 0.36);
  for (double k : {2.0, 3.0, 6.0}) {
    EXPECT_EQ(beat_pulse(0, 8, k), 1.0);
    EXPECT_EQ(beat_pulse(24, 8, k), 1.0);
    // The pulse is (1 - position in beat)^k. Frame 6 of 8 is 0.75 into the beat, leaving 0.25^k.
    // Frames 0 and 24 are beat multiples and give 1.
    EXPECT_DOUBLE_EQ(beat_pulse(6, 8, k), std::pow(0.25, k));
  }
  // Fractional periods work: 7 mod 2.5 = 2, so the pulse is 1 - 2/2.5 = 0.2.
  EXPECT_EQ(beat_pulse(7, 2.5, 1), 1 - 2.0 / 2.5);
}

TEST(PackBackgroundFrame, TempoClockRunsItsPeriodOnSpeed) {
  struct Case {
    json speed;
    float fpb;
    uint32_t frame;
    double K, P, phase;
  } cases[] = {
      {1.0, 10.0f, 25, 2.5, 10, 0.5},   {2.0, 10.0f, 25, 2.5, 5, 0.0},  {0.25, 10.0f, 25, 2.5, 40, 25.0 / 40},
      {0.0, 10.0f, 25, 2.5, 1000, 0.025}, {"fast", 0.0f, 3, 3, 100, 0.03}, {-1.0, 0.5f, 0, 0, 100, 0},
  };
  for (const auto& c : cases) {
    const json cfg{{"speed", c.speed}, {"intensity", 0.4}};
    // K is frame / beat frames and P is beat frames / speed, with speed floored at 0.01. A
    // non-numeric or negative speed also gives the floor. For speed 0: P = 10 / 0.01 = 1000 and
    // phase = 25/1000. For "fast" with 0 frames per beat (floored to 1): K = 3, P = 100, phase =
    // 0.03.
    const TempoClock g = tempo_clock(FrameContext{cfg, fonts(), 0, 0, 0, 64, 36, c.frame, 30, c.fpb});
    EXPECT_DOUBLE_EQ(g.K, c.K) << c.speed.dump();
    EXPECT_DOUBLE_EQ(g.P, c.P) << c.speed.dump();
    EXPECT_DOUBLE_EQ(g.phase(), c.phase) << c.speed.dump();
    // The clock's pulse(2) is (1 - phase)^2 on the clock's own period.
    EXPECT_DOUBLE_EQ(g.pulse(2), (1 - c.phase) * (1 - c.phase)) << c.speed.dump();
    EXPECT_EQ(g.I, 0.4);
    // The clock carries the intensity from the config and the context's size unit.
    EXPECT_EQ(g.c.u, 0.36);
  }
}

TEST(PackBackgroundFrame, ElementHashIsTheSeededSineHash) {
  const double y = std::fabs(std::sin(140.1) * 43758.5453);
  EXPECT_EQ(element_hash(1, 0), y - std::floor(y));
  // The hash must stay inside [0, 1) for any element and seed.
  for (int i = 0; i < 50; ++i) {
    const double v = element_hash(i, i % 7);
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

TEST(PackBackgroundFrame, PaletteCycleBlendsAroundTheRing) {
  const Color a = rgb(255, 0, 0), b = rgb(0, 255, 0), c = rgb(0, 0, 255);
  const std::vector<Color> pal{a, b, c};
  struct Case {
    double x;
    Color expected;
  } cases[] = {{0, a}, {1.0 / 3, b}, {2.0 / 3, c}, {1, a}, {-1.0 / 3, c}, {(3 - 0.5) / 3, rgb(127, 0, 127)},
               {1.0 / 6, rgb(127, 127, 0)}};
  // x is read in whole turns of the palette, so each colour owns a third of a turn. 1/6 sits
  // halfway from red to green, and 2.5/3 sits halfway from blue back to red. The blend gives 127
  // as the midpoint of 0 and 255.
  for (const auto& k : cases) EXPECT_EQ(palette_cycle(pal, k.x), k.expected) << k.x;
  // Negative positions wrap like wrap01: -0.25 is the same as 0.75.
  EXPECT_EQ(palette_cycle(pal, -0.25), palette_cycle(pal, 0.75));
}

TEST(PackBackgroundFrame, FrameLayerClipsToTheFrameWithItsMixAndOpacity) {
  render::Scene s;
  push_frame_layer(s, 64, 36, render::Mix::Multiply, 0.5f);
  const auto& push = cmd<render::PushLayerCmd>(s, 0);
  EXPECT_EQ(push.blend.mix, render::Mix::Multiply);
  // The layer keeps ordinary source-over composition and sets only the mix mode.
  EXPECT_EQ(push.blend.compose, render::Compose::SrcOver);
  EXPECT_EQ(push.alpha, 0.5f);
  EXPECT_EQ(push.transform, render::Affine::identity());
  EXPECT_EQ(std::get<render::Rect>(push.clip), (render::Rect{0, 0, 64, 36}));
}

TEST(PackBackgroundPoints, CirclePointsStartAtThePhaseAndTurnClockwise) {
  const double pi = std::numbers::pi;
  struct Case {
    uint32_t first, last, n;
    double phase;
    std::vector<double> angles;
  } cases[] = {
      {0, 3, 3, 0, {0, 2 * pi / 3, 4 * pi / 3}},
      {0, 4, 4, 0.5, {0.5, 0.5 + pi / 2, 0.5 + pi, 0.5 + 3 * pi / 2}},
      {0, 3, 0, 0.25, {0.25, 0.25 + 2 * pi, 0.25 + 4 * pi}},  // a count of 0 acts as 1
      {2, 4, 8, 0, {pi / 2, 3 * pi / 4}},
      {3, 3, 3, 0, {}},
      {4, 2, 3, 0, {}},
  };
  for (const auto& c : cases) {
    // Point i uses the angle phase + 2pi * i / n for i in [first, last), at radius 10 around (100,
    // 50). An empty or reversed range gives no points. With y pointing down, a growing angle turns
    // clockwise on screen.
    const auto pts = collect_circle_points(c.first, c.last, c.n, c.phase, 10, 100, 50);
    ASSERT_EQ(pts.size(), c.angles.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].x, 100 + 10 * std::cos(c.angles[i]), 1e-9);
      EXPECT_NEAR(pts[i].y, 50 + 10 * std::sin(c.angles[i]), 1e-9);
    }
  }
  // At angle 0 the point is exact, with no rounding error.
  EXPECT_EQ(collect_circle_points(0, 1, 3, 0, 10, 100, 50)[0], (Point{110, 50}));
}

TEST(PackBackgroundPoints, MarbleVeinsRunOutwardAlongASpiralArm) {
  const double pi = std::numbers::pi;
  // Indices run inclusive from 0 to 20, which is 21 points. The angle goes from phase 0.3 through
  // 1.5 turns, and the radius grows linearly from 30 to 140.
  const auto pts = collect_marble_veins(0, 20, 20, 30, 2, 0.3, 1.5, 200, 100);
  ASSERT_EQ(pts.size(), 21u);
  EXPECT_NEAR(pts[0].x, 200 + 30 * std::cos(0.3), 1e-9);
  EXPECT_NEAR(pts[0].y, 100 + 30 * std::sin(0.3), 1e-9);
  const double end = 2 * pi * 1.5 + 0.3;
  EXPECT_NEAR(pts[20].x, 200 + 140 * std::cos(end), 1e-9);
  EXPECT_NEAR(pts[20].y, 100 + 140 * std::sin(end), 1e-9);
  const double mid = 2 * pi * 1.5 * 0.5 + 0.3;
  // The middle index is halfway on both: radius 85 and 0.75 turns.
  EXPECT_NEAR(pts[10].x, 200 + 85 * std::cos(mid), 1e-9);
  // The range is inclusive at both ends: a reversed range is empty, equal ends give one point, and
  // -2..2 gives five.
  EXPECT_TRUE(collect_marble_veins(5, 4, 20, 30, 2, 0, 1, 0, 0).empty());
  EXPECT_EQ(collect_marble_veins(3, 3, 20, 30, 2, 0, 1, 0, 0).size(), 1u);
  EXPECT_EQ(collect_marble_veins(-2, 2, 4, 10, 1, 0, 0, 0, 0).size(), 5u);
}

// Every registered member of the packs below.
std::vector<std::string> pack_members() {
  std::vector<std::string> ids;
  for (const auto& bg : all_backgrounds()) {
    const std::string id = bg->describe().id;
    for (const char* prefix : {"bg-geo-", "bg-liq-", "bg-ret-", "bg-aud-", "bg-car-", "bg-cos-",
                               // Nature and Neon
                               "bg-nat-", "bg-neo-",
                               // Minimal and Abstract
                               "bg-min-", "bg-abs-"})
      if (id.rfind(prefix, 0) == 0) ids.push_back(id);
  }
  return ids;
}

TEST(PackBackgroundMembers, FramesPerBeatBelowOneCountAsOne) {
  for (const auto& id : pack_members()) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    for (uint32_t frame : {0u, 3u, 17u}) {
      const std::string one = fingerprint(sub.at({frame, 1.0f}));
      // Frames per beat of 0 and 0.5 must draw byte-identically to 1 at on-beat and off-beat
      // frames alike.
      EXPECT_EQ(fingerprint(sub.at({frame, 0.0f})), one);
      EXPECT_EQ(fingerprint(sub.at({frame, 0.5f})), one);
    }
  }
}

TEST(PackBackgroundMembers, UnparsableColoursDrawAsOpaqueBlack) {
  for (const auto& id : pack_members()) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    // Three configs start from the defaults: every colour field set to black, set to an invalid
    // string, or removed.
    json black = sub.defaults, bad = sub.defaults, missing = sub.defaults;
    int k = 0;
    for (const auto& f : sub.bg->schema().fields) {
      if (f.control != ControlKind::Color) continue;
      black[f.key] = "#000000";
      static const char* kBad[] = {"#abc", "red", "", "#12345g"};
      // k runs across the colour fields only, so successive fields take the four invalid forms in
      // turn.
      bad[f.key] = kBad[k++ % 4];
      missing.erase(f.key);
    }
    const Frame at{5, 6.0f, 96, 54};
    const std::string expected = fingerprint(sub.draw(black, at));
    EXPECT_EQ(fingerprint(sub.draw(bad, at)), expected);
    EXPECT_EQ(fingerprint(sub.draw(missing, at)), expected);
  }
}

// Zero and one pixel widths and heights must not produce NaN or infinity, nor a runaway number of
// commands.
TEST(PackBackgroundMembers, DegenerateCanvasesFinishWithFiniteScenes) {
  for (const auto& id : pack_members()) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    for (auto [w, h] : {std::pair{0u, 0u}, {0u, 90u}, {160u, 0u}, {1u, 1u}, {1u, 90u}, {160u, 1u}}) {
      const render::Scene s = sub.at({7, 12.0f, w, h});
      EXPECT_TRUE(all_finite(s)) << w << "x" << h;
      EXPECT_LT(s.commands().size(), 100000u) << w << "x" << h;
    }
  }
}

TEST(PackBackgroundMembers, AFrameIsAPureFunctionOfItsInputs) {
  const auto ids = pack_members();
  ASSERT_FALSE(ids.empty());
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    const Frame at{41, 11.5f, 160, 90};
    const std::string first = fingerprint(sub.at(at));
    // Draws other frames and sizes in between to show that nothing carries over from one draw to
    // the next.
    for (uint32_t other : {0u, 7u, 900u}) (void)sub.at({other, 3.0f, 64, 36});
    EXPECT_EQ(fingerprint(sub.at(at)), first);
    EXPECT_TRUE(all_finite(sub.at(at)));
    // A fresh Subject for the same id must reproduce the first scene.
    const Subject again(id);
    EXPECT_EQ(fingerprint(again.at(at)), first);
  }
}

}  // namespace
}  // namespace melvox::component::bgtest

// Kaleidoscope: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// A slice is its layer push and two bloom fills; the closing pop is only checked.
struct Slice {
  render::PushLayerCmd layer;
  render::FillCmd first, second;
};
std::vector<Slice> slices(const render::Scene& sc) {
  std::vector<Slice> out;
  // The walk starts after the backdrop in steps of four and stops when fewer than four commands
  // remain. With 42 commands, i runs 1, 5, ..., 37 to give 10 slices, and index 41 is never read.
  for (size_t i = 1; i + 3 < sc.commands().size(); i += 4) {
    out.push_back({cmd<render::PushLayerCmd>(sc, i), fill(sc, i + 1), fill(sc, i + 2)});
    EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[i + 3]));
  }
  return out;
}

TEST(KaleidoscopeBackground, SlicesAroundTheCentre) {
  Subject s("kaleidoscope");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 1u + 10 * 4 + 1);
  const auto list = slices(sc);
  // R = 0.75 * 734.3, about 550.7, which goes past the 367.2 half-diagonal so slices reach the
  // corners. u is the slice angle, 2 pi / 10.
  const double R = 0.75 * std::sqrt(640.0 * 640 + 360.0 * 360), u = 2 * kPi / 10;
  EXPECT_GT(R, std::hypot(320, 180));
  const Color colours[] = {rgb(0x22, 0xd3, 0xee), rgb(0xf4, 0x72, 0xb6), rgb(0xfa, 0xcc, 0x15)};
  for (size_t i = 0; i < list.size(); ++i) {
    const Slice& sl = list[i];
    // Even slices screen and odd slices lighten.
    EXPECT_EQ(sl.layer.blend.mix, i % 2 == 0 ? render::Mix::Screen : render::Mix::Lighten);
    EXPECT_EQ(sl.layer.blend.compose, render::Compose::SrcOver);
    EXPECT_EQ(sl.layer.alpha, 0.85f);
    const double a = i * u;
    // Slice i is rotated by i * u about (320, 180), and its first bloom uses the same transform.
    EXPECT_NEAR(sl.layer.transform.a, std::cos(a), 1e-12);
    EXPECT_NEAR(sl.layer.transform.b, std::sin(a), 1e-12);
    EXPECT_EQ(sl.layer.transform.e, 320);
    EXPECT_EQ(sl.layer.transform.f, 180);
    EXPECT_EQ(sl.first.transform, sl.layer.transform);
    EXPECT_EQ(std::get<render::Rect>(sl.first.shape), (render::Rect{0, -R, R, R}));

    const auto& b1 = brush_of<render::RadialGradient>(sl.first);
    EXPECT_EQ(b1.start_center, (Point{0.4 * R, 0.18 * R}));
    EXPECT_EQ(b1.end_radius, 0.5 * R);
    // The colours cycle by three, and the second bloom takes the next colour at a lower alpha.
    EXPECT_EQ(b1.stops[0].color, colours[i % 3].with_alpha(q(230)));
    EXPECT_EQ(b1.stops[1].color.a, 0.0f);
    const auto& b2 = brush_of<render::RadialGradient>(sl.second);
    EXPECT_EQ(b2.start_center, (Point{0.7 * R, 0.3 * R}));
    EXPECT_EQ(b2.end_radius, 0.35 * R);
    EXPECT_EQ(b2.stops[0].color, colours[(i + 1) % 3].with_alpha(q(217)));
  }
  // A wedge with a six-segment outer edge.
  const auto& wedge = std::get<render::BezPath>(list[0].layer.clip);
  // The wedge has its apex, a point at R on the x axis, then six segments along the arc to angle
  // u: eight points, closed.
  ASSERT_EQ(wedge.points.size(), 8u);
  EXPECT_EQ(wedge.points[0], (Point{0, 0}));
  EXPECT_EQ(wedge.points[1], (Point{R, 0}));
  EXPECT_NEAR(wedge.points[7].x, R * std::cos(u), 1e-9);
  EXPECT_NEAR(wedge.points[7].y, R * std::sin(u), 1e-9);
  EXPECT_EQ(wedge.verbs.back(), render::PathVerb::Close);
}

TEST(KaleidoscopeBackground, SliceCountsAndTurn) {
  Subject s("kaleidoscope");
  struct Case {
    json slices;
    size_t want;
  } cases[] = {{0, 2}, {nullptr, 2}, {1.4, 2}, {9.5, 10}, {9.4, 9}, {5, 5}, {24, 24}, {-3, 2}, {1e12, 360}};
  for (const auto& c : cases) {
    json cfg = s.with({{"slices", c.slices}});
    // The null case removes the key instead of storing null.
    if (c.slices.is_null()) cfg.erase("slices");
    EXPECT_EQ(slices(s.draw(cfg, {0})).size(), c.want) << c.slices.dump();
  }
  // An odd count: the last slice shares the first one's mode.
  const auto odd = slices(s.draw(s.with({{"slices", 5}}), {0}));
  // Slice 4 is even, so it screens like slice 0 beside it.
  EXPECT_EQ(odd[4].layer.blend.mix, render::Mix::Screen);

  // 16 beats per turn of 15 frames: a quarter turn at frame 60, a whole one at 240.
  const auto quarter = slices(s.at({60}))[0].layer.transform;
  EXPECT_NEAR(quarter.a, 0, 1e-12);
  EXPECT_NEAR(quarter.b, 1, 1e-12);
  const auto whole = slices(s.at({240}))[0].layer.transform;
  EXPECT_NEAR(whole.a, 1, 1e-12);
  EXPECT_NEAR(whole.b, 0, 1e-12);
  // No turn length in a raw configuration: the wheel rests.
  json no_turn = s.defaults;
  no_turn.erase("beatsPerTurn");
  // Without beatsPerTurn, frame 77 must match frame 0 exactly.
  EXPECT_EQ(fingerprint(s.draw(no_turn, {77})), fingerprint(s.at({0})));
}

TEST(KaleidoscopeBackground, RasterisedBlackBloomsLeaveTheBackdrop) {
  Subject s("kaleidoscope");
  // "-" parses as no colour, so the blooms are black; screening or lightening black leaves the
  // backdrop's colour within 1 per channel.
  const Pixels dark = rasterise(s.draw(s.with({{"colorA", "-"}, {"colorB", "-"}, {"colorC", "-"}})), 64, 36);
  for (auto [x, y] : {std::pair{32u, 18u}, std::pair{40u, 12u}, std::pair{22u, 24u}})
    EXPECT_TRUE(near_rgb(dark.at(x, y), 6, 4, 0x0b, 1)) << x << "," << y;
  const Pixels lit = rasterise(s.at(), 64, 36);
  // Lit blooms must raise this off-centre pixel by more than 60 luma.
  EXPECT_GT(lit.luma(44, 18), dark.luma(44, 18) + 60);
}

}  // namespace
}  // namespace melvox::component

/*
 * Checks the drawing helpers by the fill and stroke commands they record: shape, brush, gradient
 * stops and stroke style. Colours passed in are snapped to the 8-bit grid by some helpers and used
 * unchanged by others. Inputs that would draw nothing (small radius, zero strength, zero width)
 * add no command. The last test rasterises a gradient, a glow dot and a vignette together and
 * checks pixels against the expected blend.
 */
#include "component/drawkit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/rasteriser.hpp"

namespace melvox::component {
namespace {

using render::Color;
using render::ColorStop;
using render::FillCmd;
using render::StrokeCmd;
constexpr double kPi = std::numbers::pi;

// Throws if index i is out of range or holds another command type.
const FillCmd& fill_at(const render::Scene& s, size_t i) { return std::get<FillCmd>(s.commands().at(i)); }
const render::RadialGradient& radial(const FillCmd& f) { return std::get<render::RadialGradient>(f.brush); }
std::vector<float> alphas(const std::vector<ColorStop>& stops) {
  std::vector<float> a;
  for (const auto& s : stops) a.push_back(s.color.a);
  return a;
}
// The float an 8-bit channel value stands for, matching the snapped colours.
float q(int byte) { return byte / 255.0f; }

TEST(Drawkit, RadialGlowFillsItsSquareWithTheCallersStops) {
  render::Scene s;
  // A radius of 0.5 records nothing, while 0.51 does.
  fill_radial_glow(s, 10, 20, 0.5, {{0, {1, 1, 1, 1}}});
  EXPECT_TRUE(s.empty());
  std::vector<ColorStop> stops{{0, {0.3f, 0.2f, 0.1f, 0.7f}}, {1, {0.3f, 0.2f, 0.1f, 0}}};
  fill_radial_glow(s, 10, 20, 0.51, stops);
  ASSERT_EQ(s.commands().size(), 1u);
  const FillCmd& f = fill_at(s, 0);
  EXPECT_EQ(f.rule, render::FillRule::NonZero);
  EXPECT_EQ(f.transform, render::Affine::identity());
  EXPECT_FALSE(f.brush_transform);
  const auto& rect = std::get<render::Rect>(f.shape);
  // The square is centred on (10, 20) with side twice the radius: 1.02 wide, starting at 10 -
  // 0.51.
  EXPECT_DOUBLE_EQ(rect.width(), 1.02);
  EXPECT_DOUBLE_EQ(rect.x0, 10 - 0.51);
  const auto& g = radial(f);
  EXPECT_EQ(g.start_center, (render::Point{10, 20}));
  EXPECT_EQ(g.end_center, (render::Point{10, 20}));
  EXPECT_EQ(g.start_radius, 0);
  EXPECT_EQ(g.end_radius, double(0.51f));  // a 32-bit radius
  EXPECT_EQ(g.stops, stops);
  EXPECT_EQ(g.extend, render::Extend::Pad);
}

// Dots of radius 0.4 or below draw nothing. Otherwise there are three stops: a peak, a stop at
// offset 0.4 and a transparent edge. The peak alpha is the alpha argument clamped to [0, 1]. At 2
// it clamps to 1, giving 255 and 128. At 0.5 it gives 128 and 64. At -1 all stops are zero, but a
// command is still recorded.
TEST(Drawkit, GlowDotStops) {
  struct Case {
    double r, alpha;
    std::vector<float> want;  // empty: nothing drawn
  } cases[] = {
      {0.3, 1, {}},
      {0.4, 1, {}},  // under the glow's own limit of 0.5
      {5, 2, {q(255), q(128), 0}},
      {5, 0.5, {q(128), q(64), 0}},
      {5, -1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    render::Scene s;
    glow_dot(s, 3, 4, c.r, {0.2f, 0.5f, 1.0f, 0.1f}, c.alpha);
    if (c.want.empty()) {
      EXPECT_TRUE(s.empty()) << c.r;
      continue;
    }
    ASSERT_EQ(s.commands().size(), 1u);
    const auto& g = radial(fill_at(s, 0));
    EXPECT_EQ(alphas(g.stops), c.want) << c.alpha;
    ASSERT_EQ(g.stops.size(), 3u);
    EXPECT_EQ(g.stops[1].offset, 0.4f);
    for (const auto& st : g.stops) {
      // The colour is snapped to 8 bits; its own alpha is ignored.
      EXPECT_EQ(st.color.r, q(51));
      EXPECT_EQ(st.color.g, q(128));
      EXPECT_EQ(st.color.b, 1.0f);
    }
    EXPECT_EQ(g.end_radius, 5);
  }
}

TEST(Drawkit, VignetteOfAFullHdFrame) {
  render::Scene s;
  draw_vignette(s, 1920, 1080, {0.2f, 0, 0, 0.3f}, 0);
  EXPECT_TRUE(s.empty());
  draw_vignette(s, 1920, 1080, {0.2f, 0, 0, 0.3f}, 0.7);
  draw_vignette(s, 1920, 1080, {0.2f, 0, 0, 0.3f}, 1.5);
  ASSERT_EQ(s.commands().size(), 2u);
  const FillCmd& f = fill_at(s, 0);
  EXPECT_EQ(std::get<render::Rect>(f.shape), (render::Rect{0, 0, 1920, 1080}));
  const auto& g = radial(f);
  EXPECT_EQ(g.start_center, (render::Point{960, 540}));
  EXPECT_EQ(g.end_radius, double(1382.4f));
  EXPECT_EQ(alphas(g.stops), (std::vector<float>{0, 0, q(179)}));
  EXPECT_EQ(g.stops[1].offset, 0.55f);
  EXPECT_EQ(g.stops[2].color.r, q(51));
  EXPECT_EQ(alphas(radial(fill_at(s, 1)).stops).back(), 1.0f);
}

// A solid fill of the first colour covers the frame, then a linear gradient goes from (0, 0) to
// (0, h) for vertical or to (w, h) for diagonal.
TEST(Drawkit, FrameGradientsAreASolidFillThenTheGradient) {
  Color a{0.1f, 0.2f, 0.3f, 0.5f}, b{0.9f, 0.8f, 0.7f, 1};
  for (bool diagonal : {false, true}) {
    render::Scene s;
    if (diagonal)
      fill_diagonal_gradient(s, 300, 200, a, b);
    else
      fill_vertical_gradient(s, 300, 200, a, b);
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(std::get<Color>(fill_at(s, 0).brush), a);  // colours used unchanged
    EXPECT_EQ(std::get<render::Rect>(fill_at(s, 1).shape), (render::Rect{0, 0, 300, 200}));
    const auto& g = std::get<render::LinearGradient>(fill_at(s, 1).brush);
    EXPECT_EQ(g.start, (render::Point{0, 0}));
    EXPECT_EQ(g.end, diagonal ? (render::Point{300, 200}) : (render::Point{0, 200}));
    EXPECT_EQ(g.stops, (std::vector<ColorStop>{{0, a}, {1, b}}));
  }
}

// A full turn gives 64 segments and a quarter 16. Any tiny, zero or NaN sweep still gives 2. Two
// full turns give 96, not 128. The path opens with a move, holds segments + 1 points and is never
// closed.
TEST(Drawkit, ArcSegmentCounts) {
  struct Case {
    double a0, a1;
    size_t segments;
  } cases[] = {{0, 2 * kPi, 64}, {0, kPi / 2, 16}, {1, 1.01, 2}, {0, 4 * kPi, 96}, {0, 0, 2}, {0, NAN, 2}};
  for (const auto& c : cases) {
    render::Scene s;
    stroke_arc(s, 0, 0, 10, c.a0, c.a1, 2, {1, 1, 1, 1});
    ASSERT_EQ(s.commands().size(), 1u);
    const auto& p = std::get<render::BezPath>(std::get<StrokeCmd>(s.commands()[0]).shape);
    EXPECT_EQ(p.points.size(), c.segments + 1) << c.a1;
    EXPECT_EQ(p.verbs.front(), render::PathVerb::Move);
    EXPECT_NE(p.verbs.back(), render::PathVerb::Close);
  }
}

TEST(Drawkit, ArcGeometryAndStroke) {
  render::Scene s;
  Color c{0.3f, 0.6f, 0.9f, 0.4f};
  // A negative sweep runs counter-clockwise. It starts at angle 0, (120, 50), and ends above the
  // centre at (100, 30), in 16 segments.
  stroke_arc(s, 100, 50, 20, 0, -kPi / 2, 3, c);  // counter-clockwise quarter
  stroke_arc_segments(s, 0, 0, 10, 0, kPi, 5, 2, c);
  // Zero radius, zero width and a negative radius each draw nothing, so only the first two calls
  // record commands.
  stroke_arc(s, 0, 0, 0, 0, 1, 2, c);
  stroke_arc(s, 0, 0, 1, 0, 1, 0, c);
  stroke_arc_segments(s, 0, 0, -1, 0, 1, 4, 2, c);
  ASSERT_EQ(s.commands().size(), 2u);
  const auto& st = std::get<StrokeCmd>(s.commands()[0]);
  EXPECT_EQ(st.style.width, 3);
  EXPECT_EQ(st.style.join, render::Join::Round);
  EXPECT_EQ(st.style.start_cap, render::Cap::Round);
  EXPECT_EQ(st.style.end_cap, render::Cap::Round);
  EXPECT_EQ(st.style.miter_limit, 4);
  EXPECT_TRUE(st.style.dashes.empty());
  EXPECT_EQ(std::get<Color>(st.brush), c);
  const auto& p = std::get<render::BezPath>(st.shape);
  ASSERT_EQ(p.points.size(), 17u);
  EXPECT_DOUBLE_EQ(p.points[0].x, 120);
  EXPECT_DOUBLE_EQ(p.points[0].y, 50);
  EXPECT_NEAR(p.points[16].x, 100, 1e-12);
  EXPECT_DOUBLE_EQ(p.points[16].y, 30);  // up the screen: y points down
  EXPECT_LT(p.points[8].y, 50);
  // An explicit segment count of 5 gives 6 points.
  const auto& five = std::get<render::BezPath>(std::get<StrokeCmd>(s.commands()[1]).shape);
  EXPECT_EQ(five.points.size(), 6u);
}

// Both ends are snapped to bytes first, t is clamped to [0, 1] with NaN taken as 0, and the blend
// is truncated. Black to white at 0.5 gives 127, not 128.
TEST(Drawkit, LerpColorTruncatesOnTheByteGrid) {
  Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
  EXPECT_EQ(lerp_color(black, white, 0.5), (Color{q(127), q(127), q(127), 1}));
  Color a{0.2f, 0.5f, 0.9f, 0.3f}, b{0.7f, 0.1f, 0.4f, 1};
  Color qa{q(51), q(128), q(230), q(77)}, qb{q(179), q(26), q(102), 1};
  EXPECT_EQ(lerp_color(a, b, -1), qa);
  EXPECT_EQ(lerp_color(a, b, 2), qb);
  EXPECT_EQ(lerp_color(a, b, NAN), qa);
  // 51 + 0.25 * 128 = 83; 128 - 0.25 * 102 = 102.5 -> 102; alpha 77 + 0.25 * 178 = 121.5 -> 121.
  EXPECT_EQ(lerp_color(a, b, 0.25), (Color{q(83), q(102), q(198), q(121)}));
  // quantize_channel rounds instead: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(quantize_channel(0.2f), q(51));
  EXPECT_EQ(quantize_channel(0.5f), q(128));
}

// A 4 x 100 frame: a black-to-white gradient, a half-alpha red dot of radius 20 at (2, 50) and a
// full-strength blue vignette. Pixels are sampled at their centres, so row y reads the gradient at
// y + 0.5.
TEST(Drawkit, RasterisedFlatRegions) {
  render::Scene s;
  fill_vertical_gradient(s, 4, 100, {0, 0, 0, 1}, {1, 1, 1, 1});
  glow_dot(s, 2, 50, 20, {1, 0, 0, 1}, 0.5);
  draw_vignette(s, 4, 100, {0, 0, 1, 1}, 1);
  std::vector<uint8_t> px(4 * 100 * 4);
  render::rasterise(s, 4, 100, px.data());
  // Byte c (0 red, 1 green, 2 blue, 3 alpha) of pixel (x, y), four bytes per pixel.
  auto at = [&](int x, int y, int c) { return int(px[(y * 4 + x) * 4 + c]); };
  EXPECT_NEAR(at(1, 20, 1), 52, 1);  // the gradient at y = 20.5, inside 0.55 R of the vignette
  // At the bottom the vignette (R = 72) shows: t = 49.5 / 72, blue alpha (t - 0.55) / 0.45.
  double v = (std::hypot(0.5, 49.5) / 72 - 0.55) / 0.45;
  EXPECT_NEAR(at(1, 99, 1), 254 * (1 - v), 2);
  EXPECT_NEAR(at(1, 99, 2), 254 * (1 - v) + 255 * v, 2);
  // The dot's centre: nearly half red over the mid grey.
  double a = (128 - 64 * (std::hypot(0.5, 0.5) / 20 / 0.4)) / 255;
  EXPECT_NEAR(at(2, 50, 0), 129 * (1 - a) + 255 * a, 2);
  EXPECT_NEAR(at(2, 50, 1), 129 * (1 - a), 2);
  // The opaque gradient underneath keeps the alpha at 255.
  EXPECT_EQ(at(2, 50, 3), 255);
}

}  // namespace
}  // namespace melvox::component

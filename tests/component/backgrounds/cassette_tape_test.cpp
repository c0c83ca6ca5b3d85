// Cassette Tape: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// Command indexes of one frame: 9 cassette fills and strokes, two spools of 9, the vignette.
constexpr size_t kBody = 2, kEdge = 3, kLabel = 4, kLedGlow = 5, kLed = 6, kWindow = 7, kTape = 8, kLeftSpool = 9,
                 kRightSpool = 18;

// u is the shorter side over 100, so 1080 / 100 = 10.8. The body is 65u by 42u, which is 702 by
// 453.6, and it is centred, so its top-left corner is x0 = 960 - 351 = 609, y0 = 540 - 226.8 =
// 313.2. Label, LED, window and spools are then placed from that corner in units of u.
TEST(CassetteTapeBackground, DrawnInOrderAndScaledToTheShorterSide) {
  Subject s("cassette-tape");
  const render::Scene sc = s.at({0, 15.0f, 1920, 1080});
  // 2 + 7 cassette commands + 2 spools of 9 + the vignette = 28. This is asserted first because
  // every fixed index below relies on it.
  ASSERT_EQ(sc.commands().size(), 28u);
  const double u = 10.8, x0 = 960 - 32.5 * u, y0 = 540 - 21 * u;

  const auto& glow = brush_of<render::RadialGradient>(fill(sc, 1));
  // The radius passes through float, so the expected 0.6 * 1920 = 1152 is rounded the same way
  // before the exact compare.
  EXPECT_EQ(glow.end_radius, double(float(0.6 * 1920)));
  EXPECT_EQ(glow.stops[0].color, rgb(0xfe, 0xf3, 0xc7, q(13)));
  EXPECT_EQ(glow.stops[1].color, rgb(0x0a, 0x0a, 0x14));

  const auto& body = std::get<render::RoundedRect>(fill(sc, kBody).shape);
  EXPECT_DOUBLE_EQ(body.rect.width(), 702);
  EXPECT_DOUBLE_EQ(body.rect.height(), 453.6);
  EXPECT_DOUBLE_EQ(body.rect.center().x, 960);
  EXPECT_DOUBLE_EQ(body.rect.center().y, 540);
  EXPECT_DOUBLE_EQ(body.radii[0], 2 * u);
  const auto& shade = brush_of<render::LinearGradient>(fill(sc, kBody));
  EXPECT_EQ(shade.stops[1].color, rgb(0x0f, 0x17, 0x2a));

  const auto& edge = cmd<render::StrokeCmd>(sc, kEdge);
  EXPECT_DOUBLE_EQ(edge.style.width, 0.6 * u);
  EXPECT_EQ(edge.style.join, render::Join::Round);
  EXPECT_EQ(edge.style.start_cap, render::Cap::Round);
  EXPECT_TRUE(edge.style.dashes.empty());
  EXPECT_EQ(std::get<Color>(edge.brush), rgb(0x0a, 0x0f, 0x1c));

  EXPECT_EQ(std::get<render::RoundedRect>(fill(sc, kLabel).shape).rect,
            (render::Rect{x0 + 3 * u, y0 + 3 * u, x0 + 62 * u, y0 + 15 * u}));
  const auto& led = std::get<render::Circle>(fill(sc, kLed).shape);
  EXPECT_EQ(led.center, (Point{x0 + 60.2 * u, y0 + 4.8 * u}));
  EXPECT_DOUBLE_EQ(led.radius, 0.8 * u);
  EXPECT_EQ(std::get<Color>(fill(sc, kWindow).brush), rgb(0, 0, 0));

  // The spool radius is R = 7.92u, about 85.5 px. Spool centres sit at 28% and 72% of the 59u
  // span, and the tape runs between them, 0.2R below their centre line.
  const double R = 0.36 * 22 * u, sy = y0 + 28 * u;
  const double left = x0 + 3 * u + 0.28 * 59 * u, right = x0 + 3 * u + 0.72 * 59 * u;
  const auto& tape = std::get<render::Rect>(fill(sc, kTape).shape);
  EXPECT_DOUBLE_EQ(tape.x0, left);
  EXPECT_DOUBLE_EQ(tape.x1, right);
  EXPECT_DOUBLE_EQ(tape.y0, sy + 0.2 * R);
  EXPECT_NEAR(tape.height(), 0.4 * u, 1e-9);

  for (size_t base : {kLeftSpool, kRightSpool}) {
    const auto& reel = fill(sc, base);
    const auto& c = std::get<render::Circle>(reel.shape);
    EXPECT_DOUBLE_EQ(c.center.x, base == kLeftSpool ? left : right);
    EXPECT_DOUBLE_EQ(c.radius, R);
    const auto& shine = brush_of<render::RadialGradient>(reel);
    EXPECT_DOUBLE_EQ(shine.start_center.x, c.center.x - 0.3 * R);
    EXPECT_DOUBLE_EQ(shine.start_center.y, c.center.y - 0.4 * R);
    EXPECT_EQ(shine.end_radius, double(float(1.4 * R)));
    EXPECT_EQ(shine.stops[0].color, rgb(0x0f, 0x17, 0x2a));
    EXPECT_EQ(shine.stops[1].color, rgb(0, 0, 0));
    const double Rr = c.radius;
    // Each spool is nine commands: the reel, six spokes, a hub fill and its ring stroke. Each
    // spoke is drawn upright in local space and placed by its transform, whose a term is cos(k *
    // 60 degrees) and whose e term is the spool centre x.
    for (size_t k = 0; k < 6; ++k) {
      const auto& spoke = fill(sc, base + 1 + k);
      const auto& bar = std::get<render::RoundedRect>(spoke.shape);
      EXPECT_EQ(bar.rect, (render::Rect{-0.05 * Rr, 0, 0.05 * Rr, 0.82 * Rr}));
      EXPECT_EQ(bar.radii[0], 0.05 * Rr);
      EXPECT_EQ(std::get<Color>(spoke.brush), rgb(0x1e, 0x29, 0x3b));  // the shell colour
      EXPECT_NEAR(spoke.transform.a, std::cos(k * kPi / 3), 1e-12);
      EXPECT_EQ(spoke.transform.e, c.center.x);
    }
    EXPECT_EQ(std::get<render::Circle>(fill(sc, base + 7).shape), (render::Circle{c.center, 0.16 * Rr}));
    EXPECT_EQ(std::get<Color>(fill(sc, base + 7).brush), rgb(0, 0, 0));
    const auto& ring = cmd<render::StrokeCmd>(sc, base + 8);
    EXPECT_EQ(std::get<render::Circle>(ring.shape), (render::Circle{c.center, 0.16 * Rr}));
    EXPECT_EQ(ring.style.width, 0.04 * Rr);
    EXPECT_EQ(std::get<Color>(ring.brush), rgb(0x1e, 0x29, 0x3b));
  }
  // A portrait frame gives the same cassette.
  const render::Scene tall = s.at({0, 15.0f, 1080, 1920});
  // A portrait 1080 x 1920 frame keeps the shorter side at 1080, so u and the 702 px width do not
  // change.
  EXPECT_DOUBLE_EQ(std::get<render::RoundedRect>(fill(tall, kBody).shape).rect.width(), 702);
}

TEST(CassetteTapeBackground, LedFlashesOnTheBeat) {
  Subject s("cassette-tape");
  struct Case {
    uint32_t frame;
    float fpb;
    float alpha;
  } cases[] = {{0, 16, 1}, {8, 16, q(135)}, {15, 16, q(128)}, {16, 16, 1}, {7, 0.5f, 1}, {7, 1, 1}};
  for (const auto& c : cases) {
    const render::Scene sc = s.at({c.frame, c.fpb});
    EXPECT_EQ(std::get<Color>(fill(sc, kLed).brush).a, c.alpha) << c.frame << " " << c.fpb;
    // The glow's two stops follow the LED alpha and fade to 0.
    EXPECT_EQ(alphas(brush_of<render::RadialGradient>(fill(sc, kLedGlow)).stops), (std::vector<float>{c.alpha, 0}));
  }
}

TEST(CassetteTapeBackground, SpoolsTurnOppositeWays) {
  Subject s("cassette-tape");
  auto spoke0 = [&](const json& cfg, uint32_t f, size_t base) { return fill(s.draw(cfg, {f}), base + 1).transform; };
  // Four beats of 15 frames per turn: a quarter turn at frame 15.
  const auto l = spoke0(s.defaults, 15, kLeftSpool), r = spoke0(s.defaults, 15, kRightSpool);
  // beatsPerTurn 4 at 15 frames per beat is 60 frames per turn, so frame 15 is a quarter turn.
  // There a = cos 90 degrees = 0, b is 1 for the left spool and -1 for the right, and frame 60
  // completes the turn with a back at 1.
  EXPECT_NEAR(l.a, 0, 1e-12);
  EXPECT_NEAR(l.b, 1, 1e-12);  // clockwise on screen
  EXPECT_NEAR(r.b, -1, 1e-12);
  EXPECT_NEAR(spoke0(s.defaults, 60, kLeftSpool).a, 1, 1e-12);
  // Below one frame per beat the spools turn once every beatsPerTurn frames.
  EXPECT_NEAR(fill(s.at({1, 0.5f}), kLeftSpool + 1).transform.b, 1, 1e-12);
  // No turn length: the spools rest.
  json raw = s.defaults;
  // With beatsPerTurn removed, frame 37 must give the same spoke transform as frame 0.
  raw.erase("beatsPerTurn");
  EXPECT_EQ(spoke0(raw, 37, kLeftSpool), spoke0(s.defaults, 0, kLeftSpool));
}

TEST(CassetteTapeBackground, ZeroSizeCollapsesToTheCentre) {
  Subject s("cassette-tape");
  // A 0 x 50 frame gives u = 0, so all 28 commands remain, but the body shrinks to the point (0,
  // 25), the frame centre.
  const render::Scene sc = s.at({3, 15.0f, 0, 50});
  ASSERT_EQ(sc.commands().size(), 28u);
  EXPECT_EQ(std::get<render::RoundedRect>(fill(sc, kBody).shape).rect, (render::Rect{0, 25, 0, 25}));
}

TEST(CassetteTapeBackground, RasterisedLabelAndWindow) {
  Subject s("cassette-tape");
  // At 160 x 100, u = 1, x0 = 47.5 and y0 = 29. Pixel (57, 38) lies on the label, (80, 51) in the
  // window, and (107, 33) under the LED, which is lit at frame 0 because frame 0 is a beat.
  const Pixels px = rasterise(s.at({0, 15.0f, 160, 100}), 160, 100);  // u = 1
  const double x0 = 80 - 32.5, y0 = 50 - 21;
  EXPECT_TRUE(near_rgb(px.at(uint32_t(x0 + 10), uint32_t(y0 + 9)), 0xfe, 0xf3, 0xc7, 0));
  EXPECT_TRUE(near_rgb(px.at(80, uint32_t(y0 + 22)), 0, 0, 0, 0));  // the window between the spools
  // The LED lights its corner of the label on the beat.
  EXPECT_GT(px.at(uint32_t(x0 + 60.2), uint32_t(y0 + 4.8))[0], 200);
}

}  // namespace
}  // namespace melvox::component

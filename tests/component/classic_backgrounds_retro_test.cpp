// Cassette Tape and Disco Ball: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
// Angles here are radians; spoke, spot and shard angles are compared against multiples of this
// constant.
constexpr double kPi = std::numbers::pi;

// ---- Cassette Tape ----

// Command indexes of one frame: 9 cassette fills and strokes, two spools of 9, the vignette.
constexpr size_t kBody = 2, kEdge = 3, kLabel = 4, kLedGlow = 5, kLed = 6, kWindow = 7, kTape = 8, kLeftSpool = 9,
                 kRightSpool = 18;

// At 1920 x 1080 the unit u is one hundredth of the shorter side, 10.8. The cassette is 65u by 42u
// centred on the frame, so its body is 702 by 453.6 with x0, y0 its top-left corner, and every
// other part is placed in u from that corner.
TEST(CassetteTapeBackground, DrawnInOrderAndScaledToTheShorterSide) {
  Subject s("cassette-tape");
  const render::Scene sc = s.at({0, 15.0f, 1920, 1080});
  // 9 cassette commands, plus 2 spools of 9, plus the vignette gives 28.
  ASSERT_EQ(sc.commands().size(), 28u);
  const double u = 10.8, x0 = 960 - 32.5 * u, y0 = 540 - 21 * u;

  const auto& glow = brush_of<render::RadialGradient>(fill(sc, 1));
  // Compared exactly against 0.6 x 1920 rounded through float, so the recorded radius carries
  // float precision rather than the exact double.
  EXPECT_EQ(glow.end_radius, double(float(0.6 * 1920)));
  EXPECT_EQ(glow.stops[0].color, rgb(0xfe, 0xf3, 0xc7, q(13)));
  EXPECT_EQ(glow.stops[1].color, rgb(0x0a, 0x0a, 0x14));

  const auto& body = std::get<render::RoundedRect>(fill(sc, kBody).shape);
  EXPECT_DOUBLE_EQ(body.rect.width(), 702);
  EXPECT_DOUBLE_EQ(body.rect.height(), 453.6);
  EXPECT_DOUBLE_EQ(body.rect.center().x, 960);
  EXPECT_DOUBLE_EQ(body.rect.center().y, 540);
  // The corner radius is 2u = 21.6.
  EXPECT_DOUBLE_EQ(body.radii[0], 2 * u);
  const auto& shade = brush_of<render::LinearGradient>(fill(sc, kBody));
  EXPECT_EQ(shade.stops[1].color, rgb(0x0f, 0x17, 0x2a));

  const auto& edge = cmd<render::StrokeCmd>(sc, kEdge);
  // The outline is 0.6u = 6.48 wide, with round joins and caps and no dashes.
  EXPECT_DOUBLE_EQ(edge.style.width, 0.6 * u);
  EXPECT_EQ(edge.style.join, render::Join::Round);
  EXPECT_EQ(edge.style.start_cap, render::Cap::Round);
  EXPECT_TRUE(edge.style.dashes.empty());
  EXPECT_EQ(std::get<Color>(edge.brush), rgb(0x0a, 0x0f, 0x1c));

  // The label spans 59u by 12u, starting 3u in from the corner.
  EXPECT_EQ(std::get<render::RoundedRect>(fill(sc, kLabel).shape).rect,
            (render::Rect{x0 + 3 * u, y0 + 3 * u, x0 + 62 * u, y0 + 15 * u}));
  const auto& led = std::get<render::Circle>(fill(sc, kLed).shape);
  // The LED sits inside the label's top-right corner.
  EXPECT_EQ(led.center, (Point{x0 + 60.2 * u, y0 + 4.8 * u}));
  EXPECT_DOUBLE_EQ(led.radius, 0.8 * u);
  EXPECT_EQ(std::get<Color>(fill(sc, kWindow).brush), rgb(0, 0, 0));

  // The spool radius R is 0.36 of a 22u span, 85.536 at u = 10.8. Spool centres sit 28u below the
  // top, at 28% and 72% across the 59u span that starts 3u in, and the tape strip runs between the
  // two centres.
  const double R = 0.36 * 22 * u, sy = y0 + 28 * u;
  const double left = x0 + 3 * u + 0.28 * 59 * u, right = x0 + 3 * u + 0.72 * 59 * u;
  const auto& tape = std::get<render::Rect>(fill(sc, kTape).shape);
  EXPECT_DOUBLE_EQ(tape.x0, left);
  EXPECT_DOUBLE_EQ(tape.x1, right);
  EXPECT_DOUBLE_EQ(tape.y0, sy + 0.2 * R);
  // Compared with a tolerance because the height comes from subtracting two large coordinates.
  EXPECT_NEAR(tape.height(), 0.4 * u, 1e-9);

  // Each spool takes nine commands from its base: the reel, six spokes, the hub and its ring.
  for (size_t base : {kLeftSpool, kRightSpool}) {
    const auto& reel = fill(sc, base);
    const auto& c = std::get<render::Circle>(reel.shape);
    EXPECT_DOUBLE_EQ(c.center.x, base == kLeftSpool ? left : right);
    EXPECT_DOUBLE_EQ(c.radius, R);
    // The shine starts 0.3R left of and 0.4R above the centre; its end radius again goes through
    // float.
    const auto& shine = brush_of<render::RadialGradient>(reel);
    EXPECT_DOUBLE_EQ(shine.start_center.x, c.center.x - 0.3 * R);
    EXPECT_DOUBLE_EQ(shine.start_center.y, c.center.y - 0.4 * R);
    EXPECT_EQ(shine.end_radius, double(float(1.4 * R)));
    EXPECT_EQ(shine.stops[0].color, rgb(0x0f, 0x17, 0x2a));
    EXPECT_EQ(shine.stops[1].color, rgb(0, 0, 0));
    const double Rr = c.radius;
    // At frame 0 spoke k lies at k x 60 degrees. Its transform's a is cos(k pi / 3) and its
    // translation e is the spool centre, so the bar is drawn in spool-local coordinates, from the
    // centre out to 0.82R and 0.1R wide.
    for (size_t k = 0; k < 6; ++k) {
      const auto& spoke = fill(sc, base + 1 + k);
      const auto& bar = std::get<render::RoundedRect>(spoke.shape);
      EXPECT_EQ(bar.rect, (render::Rect{-0.05 * Rr, 0, 0.05 * Rr, 0.82 * Rr}));
      EXPECT_EQ(bar.radii[0], 0.05 * Rr);
      EXPECT_EQ(std::get<Color>(spoke.brush), rgb(0x1e, 0x29, 0x3b));  // the shell colour
      EXPECT_NEAR(spoke.transform.a, std::cos(k * kPi / 3), 1e-12);
      EXPECT_EQ(spoke.transform.e, c.center.x);
    }
    // The hub is filled black at 0.16R and then outlined in the shell colour, 0.04R wide.
    EXPECT_EQ(std::get<render::Circle>(fill(sc, base + 7).shape), (render::Circle{c.center, 0.16 * Rr}));
    EXPECT_EQ(std::get<Color>(fill(sc, base + 7).brush), rgb(0, 0, 0));
    const auto& ring = cmd<render::StrokeCmd>(sc, base + 8);
    EXPECT_EQ(std::get<render::Circle>(ring.shape), (render::Circle{c.center, 0.16 * Rr}));
    EXPECT_EQ(ring.style.width, 0.04 * Rr);
    EXPECT_EQ(std::get<Color>(ring.brush), rgb(0x1e, 0x29, 0x3b));
  }
  // A portrait frame gives the same cassette.
  const render::Scene tall = s.at({0, 15.0f, 1080, 1920});
  // 1080 x 1920 has the same shorter side, so u stays 10.8 and the width stays 702.
  EXPECT_DOUBLE_EQ(std::get<render::RoundedRect>(fill(tall, kBody).shape).rect.width(), 702);
}

// With 16 frames per beat the LED is fully lit on frames 0 and 16, where beats start, and dimmer
// inside the beat: alpha 135/255 at frame 8 and 128/255 at frame 15. With 0.5 or 1 frame per beat
// every frame starts a beat, so frame 7 is fully lit. The glow's inner stop follows the LED alpha
// and its outer stop is transparent.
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
    EXPECT_EQ(alphas(brush_of<render::RadialGradient>(fill(sc, kLedGlow)).stops), (std::vector<float>{c.alpha, 0}));
  }
}

TEST(CassetteTapeBackground, SpoolsTurnOppositeWays) {
  Subject s("cassette-tape");
  auto spoke0 = [&](const json& cfg, uint32_t f, size_t base) { return fill(s.draw(cfg, {f}), base + 1).transform; };
  // Four beats of 15 frames per turn: a quarter turn at frame 15.
  const auto l = spoke0(s.defaults, 15, kLeftSpool), r = spoke0(s.defaults, 15, kRightSpool);
  EXPECT_NEAR(l.a, 0, 1e-12);
  EXPECT_NEAR(l.b, 1, 1e-12);  // clockwise on screen
  // The right spool's sine is negated: the same quarter turn the other way.
  EXPECT_NEAR(r.b, -1, 1e-12);
  // Frame 60 completes the 60-frame turn, so the cosine is back to 1.
  EXPECT_NEAR(spoke0(s.defaults, 60, kLeftSpool).a, 1, 1e-12);
  // Below one frame per beat the spools turn once every beatsPerTurn frames.
  EXPECT_NEAR(fill(s.at({1, 0.5f}), kLeftSpool + 1).transform.b, 1, 1e-12);
  // No turn length: the spools rest.
  json raw = s.defaults;
  raw.erase("beatsPerTurn");
  // Without the key, frame 37 draws the same spoke as frame 0.
  EXPECT_EQ(spoke0(raw, 37, kLeftSpool), spoke0(s.defaults, 0, kLeftSpool));
}

// A 0 x 50 frame gives u = 0, so every part shrinks to the centre (0, 25). All 28 commands are
// still recorded, which keeps the indexes stable.
TEST(CassetteTapeBackground, ZeroSizeCollapsesToTheCentre) {
  Subject s("cassette-tape");
  const render::Scene sc = s.at({3, 15.0f, 0, 50});
  ASSERT_EQ(sc.commands().size(), 28u);
  EXPECT_EQ(std::get<render::RoundedRect>(fill(sc, kBody).shape).rect, (render::Rect{0, 25, 0, 25}));
}

TEST(CassetteTapeBackground, RasterisedLabelAndWindow) {
  Subject s("cassette-tape");
  const Pixels px = rasterise(s.at({0, 15.0f, 160, 100}), 160, 100);  // u = 1
  // x0 = 47.5 and y0 = 29.
  const double x0 = 80 - 32.5, y0 = 50 - 21;
  // (57, 38) lies inside the label, which runs from x 50.5 to 109.5 and y 32 to 44, and must match
  // its cream with zero tolerance.
  EXPECT_TRUE(near_rgb(px.at(uint32_t(x0 + 10), uint32_t(y0 + 9)), 0xfe, 0xf3, 0xc7, 0));
  EXPECT_TRUE(near_rgb(px.at(80, uint32_t(y0 + 22)), 0, 0, 0, 0));  // the window between the spools
  // The LED lights its corner of the label on the beat.
  EXPECT_GT(px.at(uint32_t(x0 + 60.2), uint32_t(y0 + 4.8))[0], 200);
}

// ---- Disco Ball ----

constexpr size_t kSpots = 2, kGlow = 162, kBall = 163, kGrid = 164, kShards = 184;

// At 640 x 360, u = 3.6, so the ball radius Rb = 15u = 54, centred at (320, 180). Of the 188
// commands, the haze is at 1 and 80 spot pairs fill 2 to 161. Then come the glow at 162 and the
// ball at 163, the grid layer at 164 with 18 lines and its pop at 183, and the shard layer from
// 184.
TEST(DiscoBallBackground, RoomSpotsBall) {
  Subject s("disco-ball");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 188u);
  const double Rb = 15 * 3.6;
  const auto& haze = brush_of<render::RadialGradient>(fill(sc, 1));
  EXPECT_EQ(haze.stops[0].color, rgb(0xfd, 0xe0, 0x47, q(13)));
  EXPECT_EQ(haze.stops[1].color, rgb(0x0a, 0x00, 0x10));
  EXPECT_DOUBLE_EQ(haze.end_radius, 0.7 * 640);

  // Frame 0: spot i at angle i, full flash alpha 0.4 + 0.5 * 0.5.
  const float A = q(166);
  // Each spot is a halo and a dot at consecutive indexes. The halo shares the dot's centre at 2.5
  // times its radius, and the dot's radius lies between 0.6u and 2.2u.
  for (size_t i = 0; i < 80; ++i) {
    const auto& halo = fill(sc, kSpots + 2 * i);
    const auto& dot = fill(sc, kSpots + 2 * i + 1);
    const auto& hc = std::get<render::Circle>(halo.shape);
    const auto& dc = std::get<render::Circle>(dot.shape);
    EXPECT_EQ(hc.center, dc.center);
    EXPECT_DOUBLE_EQ(hc.radius, 2.5 * dc.radius);
    EXPECT_GE(dc.radius, 0.6 * 3.6 - 1e-9);
    EXPECT_LE(dc.radius, 2.2 * 3.6 + 1e-9);
    EXPECT_EQ(alphas(brush_of<render::RadialGradient>(halo).stops), (std::vector<float>{A, 0}));
    const Color c = std::get<Color>(dot.brush);
    EXPECT_EQ(c.a, A);
    // Dots use one of two greens.
    EXPECT_TRUE(c.g == q(0xe0) || c.g == q(0xd3));
    // On a flattened orbit: (dx / M)^2 + (dy / 0.7M)^2 = 1 with M from 25 to 60 percent.
    const double dx = dc.center.x / 640 * 100 - 50, dy = dc.center.y / 360 * 100 - 50;
    // Centres are turned into percent of the frame and measured from its middle. std::remainder
    // folds angle i into (-pi, pi] so that it can be compared with atan2.
    EXPECT_NEAR(std::atan2(dy / 0.7, dx), std::remainder(double(i), 2 * kPi), 1e-9);
    const double M = std::hypot(dx, dy / 0.7);
    EXPECT_GE(M, 25);
    EXPECT_LE(M, 60);
  }

  // A blurred square circumscribing the ball with corner radius Rb draws a blurred disc. Its
  // deviation is 0.4Rb = 21.6 and its colour is white at 179/255.
  const auto& glow = cmd<render::BlurredRectCmd>(sc, kGlow);
  EXPECT_EQ(glow.rect, (render::Rect{320 - Rb, 180 - Rb, 320 + Rb, 180 + Rb}));
  EXPECT_DOUBLE_EQ(glow.radius, Rb);
  EXPECT_DOUBLE_EQ(glow.std_dev, 0.4 * Rb);
  EXPECT_EQ(glow.color, rgb(255, 255, 255, q(179)));

  // The shading starts 0.3Rb left of and 0.5Rb above the centre and reaches 1.6Rb, past the rim,
  // passing a pale grey at its middle and ending in black.
  const auto& body = brush_of<render::RadialGradient>(fill(sc, kBall));
  EXPECT_EQ(body.start_center, (Point{320 - 0.3 * Rb, 180 - 0.5 * Rb}));
  EXPECT_DOUBLE_EQ(body.end_radius, 1.6 * Rb);
  EXPECT_EQ(offsets(body.stops), (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(body.stops[1].color, rgb(0xe2, 0xe8, 0xf0));
  EXPECT_EQ(body.stops[2].color, rgb(0, 0, 0));

  // The facet grid sits in a multiply layer at 0.45 alpha, clipped to the ball. Line pairs for k =
  // -4 to 4 are a quarter Rb apart, so k = 4 and k = -4 lie on the ball's bounding square, and in
  // each pair the horizontal line comes before the vertical one.
  const auto& grid = cmd<render::PushLayerCmd>(sc, kGrid);
  EXPECT_EQ(grid.blend, (render::BlendMode{render::Mix::Multiply, render::Compose::SrcOver}));
  EXPECT_EQ(grid.alpha, 0.45f);
  EXPECT_EQ(std::get<render::Circle>(grid.clip), (render::Circle{{320, 180}, Rb}));
  for (int k = -4; k <= 4; ++k) {
    const auto& h = cmd<render::StrokeCmd>(sc, kGrid + 1 + 2 * (k + 4));
    const auto& v = cmd<render::StrokeCmd>(sc, kGrid + 2 + 2 * (k + 4));
    EXPECT_EQ(std::get<render::Line>(h.shape), (render::Line{{-Rb, 0.25 * k * Rb}, {Rb, 0.25 * k * Rb}}));
    EXPECT_EQ(std::get<render::Line>(v.shape), (render::Line{{0.25 * k * Rb, -Rb}, {0.25 * k * Rb, Rb}}));
    // At frame 0 the transform is no rotation plus the move to the centre; -0.0 compares equal to
    // 0.
    EXPECT_EQ(h.transform, (render::Affine{1, 0, -0.0, 1, 320, 180}));
    EXPECT_DOUBLE_EQ(h.style.width, 0.02 * Rb);
    EXPECT_EQ(std::get<Color>(h.brush), rgb(0, 0, 0, q(115)));
  }
  // The command just before the shard layer closes the grid layer.
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[kShards - 1]));

  // Shards are a screen layer filled with a full-circle sweep whose two bright stops sit at 0.12
  // and 0.72 of the turn, at 102/255 and 77/255 alpha.
  const auto& shards = cmd<render::PushLayerCmd>(sc, kShards);
  EXPECT_EQ(shards.blend.mix, render::Mix::Screen);
  const auto& sweep = brush_of<render::SweepGradient>(fill(sc, kShards + 1));
  EXPECT_EQ(sweep.center, (Point{320, 180}));
  EXPECT_EQ(sweep.start_angle, 0);
  EXPECT_EQ(sweep.end_angle, 2 * kPi);
  EXPECT_EQ(offsets(sweep.stops), (std::vector<float>{0, 0.12f, 0.25f, 0.6f, 0.72f, 0.85f}));
  EXPECT_EQ(alphas(sweep.stops), (std::vector<float>{0, q(102), 0, 0, q(77), 0}));
}

// With flashes at 0 the spot alpha drops to its 0.4 base (102/255). The glow still starts each
// beat at 0.7 (179/255), and by frame 7 of 15 it has fallen to 0.4 + 0.3 x (8/15)^3. Below one
// frame per beat every frame starts a beat, so frame 9 shows full spot and glow alpha.
TEST(DiscoBallBackground, FlashesSpinAndFloors) {
  Subject s("disco-ball");
  auto spot_alpha = [&](const json& cfg, const Frame& f) { return std::get<Color>(fill(s.draw(cfg, f), kSpots + 1).brush).a; };
  auto glow_alpha = [&](const json& cfg, const Frame& f) { return cmd<render::BlurredRectCmd>(s.draw(cfg, f), kGlow).color.a; };
  EXPECT_EQ(spot_alpha(s.with({{"flashes", 0}}), {0}), q(102));
  EXPECT_EQ(glow_alpha(s.with({{"flashes", 0}}), {0}), q(179));
  EXPECT_EQ(glow_alpha(s.with({{"flashes", 0}}), {7}), q8(0.4 + 0.3 * std::pow(8.0 / 15, 3)));
  EXPECT_EQ(spot_alpha(s.defaults, {9, 0.5f}), q(166));
  EXPECT_EQ(glow_alpha(s.defaults, {9, 0.5f}), q(179));

  // 16 beats of 15 frames per spin: the shards' transform turns a quarter by frame 60.
  const auto quarter = fill(s.at({60, 15.0f, 640, 360}), kShards + 1).transform;
  EXPECT_NEAR(quarter.a, 0, 1e-12);
  EXPECT_NEAR(quarter.b, 1, 1e-12);
  EXPECT_NEAR(quarter.apply({320, 180}).x, 320, 1e-9);  // about the centre
  // Frame 240 completes the 16 x 15 frame spin, so the grid's rotation is back to cos = 1 on the
  // default 64 x 36 frame.
  EXPECT_NEAR(cmd<render::StrokeCmd>(s.at({240}), kGrid + 1).transform.a, 1, 1e-12);

  // The frame size floors the facet lines at one pixel; a zero frame draws zero-size spots and ball.
  EXPECT_EQ(cmd<render::StrokeCmd>(s.at({0, 15.0f, 64, 36}), kGrid + 1).style.width, 1.0);
  const render::Scene z = s.at({0, 15.0f, 0, 0});
  EXPECT_EQ(z.commands().size(), 188u);
  // Zero size gives a blur deviation of 0 without dropping any of the 188 commands.
  EXPECT_EQ(cmd<render::BlurredRectCmd>(z, kGlow).std_dev, 0);
}

// At 160 x 100, u = 1, so the ball has radius 15 and is centred at (80, 50).
TEST(DiscoBallBackground, RasterisedGlowAndShards) {
  Subject s("disco-ball");
  const render::Scene sc = s.at({0, 15.0f, 160, 100});  // Rb = 15
  const Pixels full = rasterise(sc, 160, 100);
  // The glow lights the room just outside the rim.
  const Pixels no_glow = rasterise(without<render::BlurredRectCmd>(sc), 160, 100);
  // (98, 50) lies 3 pixels outside the rim, and the glow must add more than 30 to its summed RGB
  // there.
  EXPECT_GT(full.luma(80 + 18, 50), no_glow.luma(80 + 18, 50) + 30);
  EXPECT_EQ(full.luma(80, 50 - 40), no_glow.luma(80, 50 - 40));  // far away, nothing
  // The first shard, at 0.12 of the turn (clockwise from the right), brightens the ball there.
  const render::Scene no_sweep = without_command(sc, kShards + 1);
  const Pixels dull = rasterise(no_sweep, 160, 100);
  // Samples 10 pixels from the centre at 0.12 of a turn. y grows downward, so positive angles run
  // clockwise on screen.
  const double a = 0.12 * 2 * kPi;
  const auto x = uint32_t(80 + 10 * std::cos(a)), y = uint32_t(50 + 10 * std::sin(a));
  EXPECT_GT(full.luma(x, y), dull.luma(x, y) + 20);
  // 0.4 lies between the transparent stops at 0.25 and 0.6, so the sweep changes the sum there by
  // at most 3.
  const double b = 0.4 * 2 * kPi;  // between the shards
  EXPECT_NEAR(full.luma(uint32_t(80 + 10 * std::cos(b)), uint32_t(50 + 10 * std::sin(b))),
              dull.luma(uint32_t(80 + 10 * std::cos(b)), uint32_t(50 + 10 * std::sin(b))), 3);
}

}  // namespace
}  // namespace melvox::component

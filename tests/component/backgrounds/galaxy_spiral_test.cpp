// Spiral Galaxy: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// Every command is a fill: the backdrop at 0, the haze at 1, then glows and dots, with the core
// second to last.
TEST(GalaxySpiralBackground, ParticlesGlowNearTheCore) {
  Subject s("galaxy-spiral");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  const auto fills = all_of<render::FillCmd>(sc);
  ASSERT_EQ(fills.size(), sc.commands().size());

  const auto& haze = brush_of<render::RadialGradient>(fills[1]);
  EXPECT_DOUBLE_EQ(haze.end_radius, 0.7 * 640);
  EXPECT_EQ(haze.stops[0].color, rgb(0xa8, 0x55, 0xf7, q(10)));
  EXPECT_EQ(haze.stops[1].color, rgb(0, 0, 3));

  // Between haze and core: 280 dots, each after its glow when it has one.
  const Color arm = rgb(0xbf, 0xdb, 0xfe), hot = rgb(0xfe, 0xf3, 0xc7), warm = rgb(0xf5, 0x9e, 0x0b);
  size_t dots = 0, glows = 0, warm_around_arm = 0;
  // The bounds skip the backdrop, the haze and the last two fills.
  for (size_t i = 2; i + 2 < fills.size(); ++i) {
    const auto& circle = std::get<render::Circle>(fills[i].shape);
    // A fill with a radial brush is a glow, and the fill after it is its dot; the next pass counts
    // that dot in the else branch, so dots covers every dot.
    if (const auto* g = std::get_if<render::RadialGradient>(&fills[i].brush)) {
      ++glows;
      EXPECT_EQ(g->start_center, circle.center);
      EXPECT_EQ(g->stops[0].color.r, warm.r);
      EXPECT_EQ(g->stops[1].color.a, 0.0f);
      const auto& dot = fills[i + 1];
      EXPECT_EQ(std::get<render::Circle>(dot.shape).center, circle.center);
      EXPECT_GE(circle.radius, std::get<render::Circle>(dot.shape).radius + 1);
      // 3V + 1 + z exceeds the dot radius z by the pixel term.
      const float dot_r = std::get<Color>(dot.brush).r;
      EXPECT_TRUE(dot_r == hot.r || dot_r == arm.r);
      // This counts glows whose dot has the arm colour.
      if (dot_r == arm.r) ++warm_around_arm;
    } else {
      ++dots;
      const Color c = std::get<Color>(fills[i].brush);
      EXPECT_TRUE(c.g == hot.g || c.g == arm.g);
      EXPECT_GE(c.a, q(102));
    }
  }
  EXPECT_EQ(dots, 280u);
  EXPECT_GT(glows, 50u);
  EXPECT_GT(warm_around_arm, 0u);  // 0.55 < V <= 0.6

  const auto& core = brush_of<render::RadialGradient>(fills[fills.size() - 2]);
  EXPECT_EQ(core.start_center, (Point{320, 180}));
  // At frame 0 the radius is 1.08 * 54 = 58.32.
  EXPECT_DOUBLE_EQ(core.end_radius, (1 + 0.2 * 0.4) * 15 * 3.6);
  EXPECT_EQ(offsets(core.stops), (std::vector<float>{0, 0.4f, 1}));
  EXPECT_EQ(alphas(core.stops), (std::vector<float>{1, q(230), 0}));
}

TEST(GalaxySpiralBackground, TurnsAboutTheCentreAndThrobs) {
  Subject s("galaxy-spiral");
  // Only solid circles are dots; glows have gradient brushes and drop out.
  auto dot_centres = [&](const render::Scene& sc) {
    std::vector<Point> out;
    for (const auto& f : all_of<render::FillCmd>(sc))
      if (std::holds_alternative<Color>(f.brush) && std::holds_alternative<render::Circle>(f.shape))
        out.push_back(std::get<render::Circle>(f.shape).center);
    return out;
  };
  const auto still = dot_centres(s.at({0, 15.0f, 640, 360}));
  const auto turned = dot_centres(s.at({100, 15.0f, 640, 360}));
  // 48 beats of 15 frames make one full turn.
  const auto full = dot_centres(s.at({48 * 15, 15.0f, 640, 360}));
  ASSERT_EQ(still.size(), 280u);
  ASSERT_EQ(turned.size(), 280u);
  for (size_t i = 0; i < still.size(); ++i) {
    const double r0 = std::hypot(still[i].x - 320, still[i].y - 180);
    // An unchanged distance from (320, 180) means the dots turn about the centre.
    EXPECT_NEAR(std::hypot(turned[i].x - 320, turned[i].y - 180), r0, 1e-9);
    EXPECT_NEAR(full[i].x, still[i].x, 1e-9);
  }
  // This shows frame 100 really moved the dots.
  EXPECT_NE(turned[0].x, still[0].x);

  auto core_radius = [&](const json& cfg, const Frame& fr) {
    const auto fills = all_of<render::FillCmd>(s.draw(cfg, fr));
    return std::get<render::Circle>(fills[fills.size() - 2].shape).radius;
  };
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 0}}), {0, 15.0f, 640, 360}), 15 * 3.6);
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 0}}), {7, 15.0f, 640, 360}), 15 * 3.6);
  // At frame 7, 8/15 of the beat remains: 1 + 0.2 * 0.1517 * 0.4 is about 1.0121, a radius near
  // 54.66.
  EXPECT_DOUBLE_EQ(core_radius(s.defaults, {7, 15.0f, 640, 360}),
                   (1 + 0.2 * (std::pow(8.0 / 15, 3) * 0.4)) * 15 * 3.6);
  // At half a frame per beat, frame 7 gets the full pulse, giving 1.2 * 54 = 64.8.
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 1.0}}), {7, 0.5f, 640, 360}), 1.2 * 15 * 3.6);
}

TEST(GalaxySpiralBackground, ZeroSizeDotsAreHalfAPixel) {
  Subject s("galaxy-spiral");
  size_t dots = 0;
  for (const auto& f : all_of<render::FillCmd>(s.at({4, 15.0f, 0, 0}))) {
    if (std::holds_alternative<Color>(f.brush) && std::holds_alternative<render::Circle>(f.shape)) {
      // Even at zero size each dot keeps a radius of half a pixel.
      EXPECT_EQ(std::get<render::Circle>(f.shape).radius, 0.5);
      ++dots;
    }
  }
  EXPECT_EQ(dots, 280u);
}

}  // namespace
}  // namespace melvox::component

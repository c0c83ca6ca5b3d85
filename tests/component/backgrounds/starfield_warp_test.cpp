// Starfield Warp: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

struct WarpStar {
  render::Affine t;
  render::RoundedRect shape;
  render::LinearGradient brush;
};
std::vector<WarpStar> warp_stars(const render::Scene& sc) {
  std::vector<WarpStar> out;
  for (const auto& f : all_of<render::FillCmd>(sc))
    if (auto* rr = std::get_if<render::RoundedRect>(&f.shape))
      out.push_back({f.transform, *rr, std::get<render::LinearGradient>(f.brush)});
  return out;
}

TEST(StarfieldWarpBackground, FirstStarsOnTheirFixedDirections) {
  Subject s("starfield-warp");
  // Without punch and at phase 0 each star sits at its base depth.
  const render::Scene sc = s.draw(s.with({{"warp", 0}}), {0, 15.0f, 640, 360});
  const auto stars = warp_stars(sc);
  ASSERT_GE(stars.size(), 2u);
  struct Known {
    double theta, z;
  } known[] = {{1.149297, 0.972895}, {1.633095, 0.926096}};
  const double L = 3.6;
  for (int i = 0; i < 2; ++i) {
    const auto& st = stars[i];
    const double th = known[i].theta, z = known[i].z;
    EXPECT_NEAR(st.t.a, std::cos(th), 2e-6);
    EXPECT_NEAR(st.t.b, std::sin(th), 2e-6);
    EXPECT_EQ(st.t.c, -st.t.b);
    const double D = 90 * std::pow(z, 2.4) * L;
    EXPECT_NEAR(st.t.e, 320 + D * std::sin(th), 1e-3);
    EXPECT_NEAR(st.t.f, 180 - D * std::cos(th), 1e-3);
    const double P = z * 8 * L, V = (1.2 * z + 0.25) * L;
    EXPECT_NEAR(st.shape.rect.y0, -P, 1e-5);
    EXPECT_EQ(st.shape.rect.y1, 0);
    EXPECT_NEAR(st.shape.rect.x1 - st.shape.rect.x0, V, 1e-5);
    EXPECT_NEAR(st.shape.radii[0], std::min(V / 2, P / 2), 1e-5);
    EXPECT_EQ(st.brush.start, (Point{0, 0}));
    EXPECT_EQ(st.brush.end, (Point{0, st.shape.rect.y0}));
    EXPECT_EQ(st.brush.stops[0].color, rgb(0xa5, 0xb4, 0xfc, 0));
    EXPECT_EQ(st.brush.stops[1].color.r, 1.0f);
    EXPECT_NEAR(st.brush.stops[1].color.a, q8(1 - std::pow(z, 6)), 1e-6);
  }
}

TEST(StarfieldWarpBackground, BeatPunchAndSkips) {
  Subject s("starfield-warp");
  // Frame 0: p = 1, punch 0.06 carries star 0 past the end of its flight, into its fade-in.
  const auto first = warp_stars(s.at({0, 15.0f, 640, 360}));
  const double z0 = std::fmod(0.972895 + 0.06, 1.0);
  EXPECT_NEAR(first[0].shape.rect.y0, -z0 * 17.6 * 3.6, 1e-4);
  EXPECT_NEAR(first[0].brush.stops[1].color.a, std::round(z0 / 0.05 * 255) / 255, 1e-6);

  // Every star drawn is at least half a pixel long and visibly opaque.
  for (uint32_t f : {0u, 7u, 31u}) {
    for (const auto& st : warp_stars(s.at({f, 15.0f, 640, 360}))) {
      EXPECT_LE(st.shape.rect.y0, -0.5);
      EXPECT_GT(st.brush.stops[1].color.a, 0.0f);
    }
  }
  // Speed 0 without normalisation: the field stands (punch aside) — frames 3 and 40 alike.
  const json still = s.with({{"speed", 0}, {"warp", 0}});
  EXPECT_EQ(fingerprint(s.draw(still, {3})), fingerprint(s.draw(still, {40})));

  // Zero size: only the two backdrop fills and the vignette.
  EXPECT_EQ(s.at({5, 15.0f, 0, 0}).commands().size(), 3u);
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  const auto& centre = brush_of<render::RadialGradient>(fill(sc, 1));
  EXPECT_EQ(centre.end_radius, double(float(0.8 * 640)));
  EXPECT_EQ(centre.stops[0].color, rgb(7, 6, 0x12));
  EXPECT_EQ(centre.stops[1].color, rgb(0, 0, 3));
}

TEST(StarfieldWarpBackground, CycleLengthDecidesTheFlight) {
  Subject s("starfield-warp");
  // beatsPerCycle / speed beats per flight: 4 beats of 15 frames bring every star home.
  const json calm = s.with({{"warp", 0}});
  EXPECT_EQ(fingerprint(s.draw(calm, {60})), fingerprint(s.draw(calm, {0})));
  EXPECT_NE(fingerprint(s.draw(calm, {30})), fingerprint(s.draw(calm, {0})));
  const json fast = s.with({{"warp", 0}, {"speed", 2.0}, {"beatsPerCycle", 2.0}});
  EXPECT_EQ(fingerprint(s.draw(fast, {15})), fingerprint(s.draw(calm, {60})));
}

}  // namespace
}  // namespace melvox::component

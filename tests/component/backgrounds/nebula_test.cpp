// Nebula: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// The command list is backdrop, push layer, five clouds, pop layer, 140 stars and vignette, so the
// pop must sit at index 7.
TEST(NebulaBackground, LayersCloudsStarsVignette) {
  Subject s("nebula");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  ASSERT_EQ(sc.commands().size(), 1u + 1 + 5 + 1 + 140 + 1);
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(0x02, 0x02, 0x10));
  const auto& layer = cmd<render::PushLayerCmd>(sc, 1);
  // Screen mixing lets the clouds only brighten the backdrop; the layer is clipped to the whole
  // 640 by 360 frame.
  EXPECT_EQ(layer.blend, (render::BlendMode{render::Mix::Screen, render::Compose::SrcOver}));
  EXPECT_EQ(layer.alpha, 1.0f);
  EXPECT_EQ(std::get<render::Rect>(layer.clip), (render::Rect{0, 0, 640, 360}));
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[7]));

  // Frame 0 is a beat: full swell 1 + 0.05 * 0.3; no drift yet.
  const double S = 1 + 0.05 * 0.3;
  const auto& c1 = brush_of<render::RadialGradient>(fill(sc, 2));
  // With no drift at frame 0, the first cloud sits at 40 percent of the width: 256 pixels.
  EXPECT_DOUBLE_EQ(c1.start_center.x, 0.40 * 640);
  EXPECT_DOUBLE_EQ(c1.start_center.y, (45 + 6 * std::cos(1.0)) / 100 * 360);
  // 90 * 3.6 * 0.5 = 162 pixels; the beat swell S = 1.015 makes it about 164.43.
  EXPECT_NEAR(c1.end_radius, 90 * 3.6 * 0.5 * S, 1e-4);
  EXPECT_EQ(alphas(c1.stops), (std::vector<float>{q(140), q(51), 0}));
  EXPECT_EQ(offsets(c1.stops), (std::vector<float>{0, 0.5f, 1}));
  // Clouds take gas A, B, C, A, B.
  const Color gas[] = {rgb(0x0e, 0xa5, 0xe9), rgb(0xec, 0x48, 0x99), rgb(0x7c, 0x3a, 0xed), rgb(0x0e, 0xa5, 0xe9),
                       rgb(0xec, 0x48, 0x99)};
  // Only green is compared; it is enough to tell the three gas colours apart.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(brush_of<render::RadialGradient>(fill(sc, 2 + i)).stops[0].color.g, gas[i].g);

  const auto& vignette = brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back()));
  // The vignette is the last command, and its outer stop is the backdrop colour.
  EXPECT_EQ(vignette.stops.back().color, rgb(0x02, 0x02, 0x10, q(217)));  // 0.85
}

TEST(NebulaBackground, SwellAndDrift) {
  Subject s("nebula");
  auto cloud3 = [&](const json& cfg, uint32_t f) {
    // Index 4 is the third cloud, after the backdrop fill and the push layer.
    return brush_of<render::RadialGradient>(fill(s.draw(cfg, {f, 15.0f, 640, 360}), 4));
  };
  // Halfway through a beat the pulse (1 - 7/15)^4 has nearly gone.
  const double p7 = std::pow(1 - 7.0 / 15, 4);
  // Seven frames into a 15-frame beat the pulse is (8/15)^4, about 0.081, so the 180-pixel radius
  // grows only to about 180.22.
  EXPECT_NEAR(cloud3(s.defaults, 7).end_radius, 100 * 3.6 * 0.5 * (1 + 0.05 * 0.3 * p7), 1e-4);
  // Breath 1 at a beat gives a full swell of 1.05, while the default breath gives 1 + 0.05 * 0.3.
  EXPECT_NEAR(cloud3(s.with({{"breath", 1.0}}), 0).end_radius, 100 * 3.6 * 0.5 * 1.05, 1e-4);
  // With breath 0 the radius no longer depends on the beat phase.
  EXPECT_EQ(cloud3(s.with({{"breath", 0}}), 0).end_radius, cloud3(s.with({{"breath", 0}}), 7).end_radius);

  // The drift is 0.15 * speed * frames / beat length: 0.15 * 2 * 40 / 15 = 0.8 radians.
  const double D = 0.15 * 2.0 * 40 / 15;
  const auto moved = cloud3(s.with({{"speed", 2.0}}), 40);
  EXPECT_DOUBLE_EQ(moved.start_center.x, (50 + 6 * std::sin(4 + D)) / 100 * 640);
  // The vertical term advances at 0.8 of the horizontal rate, here 0.64 radians.
  EXPECT_DOUBLE_EQ(moved.start_center.y, (50 + 6 * std::cos(5 + 0.8 * D)) / 100 * 360);
  // No drift: frame-0 positions.
  EXPECT_EQ(cloud3(s.with({{"speed", 0}}), 40).start_center, cloud3(s.defaults, 0).start_center);
}

TEST(NebulaBackground, StarsAreFixed) {
  Subject s("nebula");
  auto stars = [&](const json& cfg, const Frame& fr) {
    auto fills = all_of<render::FillCmd>(s.draw(cfg, fr));
    // The stars are the 140 fills just before the final vignette fill; this needs at least 141
    // fills.
    return std::vector<render::FillCmd>(fills.end() - 141, fills.end() - 1);
  };
  // Rebuilds a scene from only the star fills, so the fingerprint compares stars and nothing else.
  auto text = [](const std::vector<render::FillCmd>& v) {
    render::Scene sc;
    for (const auto& f : v) sc.fill(f.rule, f.transform, f.brush, f.brush_transform, f.shape);
    return fingerprint(sc);
  };
  const auto base = stars(s.defaults, {0, 15.0f, 640, 360});
  // Breath, speed, gas colour, a late frame and a different beat length leave every star
  // unchanged.
  EXPECT_EQ(text(stars(s.with({{"breath", 1.0}, {"speed", 4.0}, {"gasA", "#ff0000"}}), {333, 7.0f, 640, 360})),
            text(base));
  // Star 0: at the origin's hashes, alpha 0.3 + 0.7 * hash rounded to 8 bits.
  const auto& c = std::get<render::Circle>(base[0].shape);
  // Star 0's x is the fractional part of the hashed value, scaled by the width; fmod of a
  // non-negative number by 1 keeps only that fraction.
  EXPECT_NEAR(c.center.x, std::fmod(std::fabs(std::sin(13.1) * 43758.5453), 1.0) * 640, 1e-6);
  EXPECT_EQ(std::get<Color>(base[0].brush).r, 1.0f);
  for (const auto& st : base) {
    const float a = std::get<Color>(st.brush).a;
    EXPECT_GE(a, q(77));
    // Every star alpha is a whole number of 255ths.
    EXPECT_EQ(a * 255, std::round(a * 255));
  }
  // Never under half a pixel.
  for (const auto& st : stars(s.defaults, {0, 15.0f, 20, 10}))
    EXPECT_EQ(std::get<render::Circle>(st.shape).radius, 0.5);
}

TEST(NebulaBackground, ZeroSizeDrawsNoCloud) {
  Subject s("nebula");
  const render::Scene z = s.at({3, 15.0f, 0, 40});
  // A zero width drops the five clouds but keeps the backdrop, the empty layer pair, 140 stars and
  // the vignette: 143 commands.
  EXPECT_EQ(z.commands().size(), 1u + 1 + 1 + 140 + 1);
}

TEST(NebulaBackground, RasterisedBlackGasIsInvisible) {
  Subject s("nebula");
  // Stars in the void colour vanish too, so the middle is exactly the void.
  const json dark = s.with({{"gasA", "x"}, {"gasB", "x"}, {"gasC", "x"}, {"starColor", "#204060"}, {"bgColor", "#204060"}});
  // "x" is not a colour, so all gases become black. Screen mixing with black leaves the backdrop,
  // and stars in the backdrop colour add nothing.
  const Pixels px = rasterise(s.draw(dark, {0, 15.0f, 64, 36}), 64, 36);
  for (auto [x, y] : {std::pair{32u, 18u}, std::pair{20u, 15u}, std::pair{44u, 22u}})
    EXPECT_TRUE(near_rgb(px.at(x, y), 0x20, 0x40, 0x60, 0));
  const Pixels lit = rasterise(s.draw(s.with({{"starColor", "#204060"}, {"bgColor", "#204060"}}), {0}), 64, 36);
  // With the default gases the centre pixel's luma must rise by more than 60.
  EXPECT_GT(lit.luma(32, 18), px.luma(32, 18) + 60);
}

}  // namespace
}  // namespace melvox::component

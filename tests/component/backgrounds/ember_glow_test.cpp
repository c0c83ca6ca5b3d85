// Ember Glow: the five fills, the beat breath, fallbacks and a rasterised check of the vignette.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_templates_support.hpp"

namespace melvox::component {
namespace {

using testing::fingerprint;

// The fixture finds the component in the registry and fills an empty config from its schema to get
// the defaults every test starts from.
struct EmberGlowTest : ::testing::Test {
  std::unique_ptr<Background> bg = find_component(all_backgrounds(), "ember-glow");
  json defaults = normalize_config(bg->schema(), json::object());

  // Only top-level keys are replaced or added; a nested object in the overrides replaces the whole
  // value rather than merging.
  json with(const json& overrides) const {
    json c = defaults;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) c[it.key()] = it.value();
    return c;
  }
  // The context's time is frame / 30 seconds at a rate of 30; frames per beat default to 4 and the
  // size to 64 by 36. Each call renders into a fresh scene.
  render::Scene draw(const json& cfg, uint32_t frame, float fpb = 4.0f, uint32_t w = 64, uint32_t h = 36) const {
    FrameContext ctx{cfg, testing::fonts(), frame / 30.0, 10.0, 0.5, w, h, frame, 30, fpb};
    render::Scene s;
    bg->render(s, ctx);
    return s;
  }
  // at() and std::get throw on a wrong index or command kind, so a changed layout fails the test
  // instead of reading junk.
  static const render::FillCmd& fill(const render::Scene& s, size_t i) {
    return std::get<render::FillCmd>(s.commands().at(i));
  }
  static const render::RadialGradient& radial(const render::Scene& s, size_t i) {
    return std::get<render::RadialGradient>(fill(s, i).brush);
  }
  // The ember's centre alpha.
  static float ember_alpha(const render::Scene& s) { return radial(s, 2).stops.at(0).color.a; }
};

render::Color rgb(uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// The scene holds five fills over the whole frame: a flat base, a diagonal deep gradient, the
// ember, a lower halo and the vignette.
TEST_F(EmberGlowTest, FirstFrameHasFiveFillsAsWritten) {
  const render::Scene s = draw(defaults, 0);
  ASSERT_EQ(s.commands().size(), 5u);
  const render::Rect frame{0, 0, 64, 36};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(fill(s, i).rule, render::FillRule::NonZero);
    EXPECT_EQ(fill(s, i).transform, render::Affine::identity());
    EXPECT_FALSE(fill(s, i).brush_transform.has_value());
    EXPECT_EQ(std::get<render::Rect>(fill(s, i).shape), frame);
  }
  const render::Color base = rgb(0x0a, 0x06, 0x08), glow = rgb(0x7c, 0x2d, 0x12), halo = rgb(0xb4, 0x53, 0x09);

  EXPECT_EQ(std::get<render::Color>(fill(s, 0).brush), base);

  const auto& deep = std::get<render::LinearGradient>(fill(s, 1).brush);
  EXPECT_EQ(deep.start, (render::Point{0, 0}));
  EXPECT_EQ(deep.end, (render::Point{64, 36}));
  ASSERT_EQ(deep.stops.size(), 3u);
  EXPECT_EQ(deep.stops[0], (render::ColorStop{0.0f, glow.with_alpha(31 / 255.0f)}));
  EXPECT_EQ(deep.stops[1], (render::ColorStop{0.55f, base}));
  EXPECT_EQ(deep.stops[2], (render::ColorStop{1.0f, rgb(6, 3, 5)}));

  // At frame 0 the ember sits on the centre line at its resting strength round(0.18 * 255) = 46.
  const auto& ember = radial(s, 2);
  // The ember centre is (32, 6.48), with radius 0.55 * 64 = 35.2.
  EXPECT_EQ(ember.start_center, (render::Point{32, 0.18 * 36}));
  EXPECT_EQ(ember.end_center, ember.start_center);
  EXPECT_EQ(ember.start_radius, 0.0);
  EXPECT_DOUBLE_EQ(ember.end_radius, 0.55 * 64);
  ASSERT_EQ(ember.stops.size(), 2u);
  EXPECT_EQ(ember.stops[0], (render::ColorStop{0.0f, glow.with_alpha(46 / 255.0f)}));
  EXPECT_EQ(ember.stops[1], (render::ColorStop{0.6f, glow.with_alpha(0.0f)}));

  const auto& lower = radial(s, 3);
  // The halo centre is (44.8, 37.8), below the bottom edge at 36, so only its upper part shows.
  EXPECT_EQ(lower.start_center, (render::Point{0.7 * 64, 1.05 * 36}));
  EXPECT_DOUBLE_EQ(lower.end_radius, 0.7 * 64);
  ASSERT_EQ(lower.stops.size(), 2u);
  EXPECT_EQ(lower.stops[0], (render::ColorStop{0.0f, halo.with_alpha(26 / 255.0f)}));
  EXPECT_EQ(lower.stops[1], (render::ColorStop{0.55f, halo.with_alpha(0.0f)}));

  // Its own vignette: middle stop at 0.6, edge alpha round(0.7 * 255) = 179.
  const auto& vig = radial(s, 4);
  EXPECT_EQ(vig.start_center, (render::Point{32, 18}));
  // The radius is 46.08; a corner lies 36.7 from the centre, about 0.8 of the radius, so it falls
  // past the clear 0.6 stop.
  EXPECT_DOUBLE_EQ(vig.end_radius, 0.72 * 64);
  ASSERT_EQ(vig.stops.size(), 3u);
  EXPECT_EQ(vig.stops[0], (render::ColorStop{0.0f, {0, 0, 0, 0}}));
  EXPECT_EQ(vig.stops[1], (render::ColorStop{0.6f, {0, 0, 0, 0}}));
  EXPECT_EQ(vig.stops[2], (render::ColorStop{1.0f, {0, 0, 0, 179 / 255.0f}}));
}

TEST_F(EmberGlowTest, BreathSwellsInTheFirstHalfOfEachBeatAndDrifts) {
  struct Case {
    json overrides;
    uint32_t frame;
    float fpb;
    // The expected ember alpha is in 255ths; at 4 frames per beat, frame 1 is a quarter beat and
    // frame 3 is three quarters.
    int alpha;
  } cases[] = {
      {json::object(), 1, 4.0f, 62},          // sine peak: 0.18 * 1.35 = 0.243
      {json::object(), 3, 4.0f, 46},          // negative lobe rests at glow
      {{{"speed", 2.0}}, 1, 8.0f, 62},        // period B / speed
      {{{"speed", 0}}, 1, 4.0f, 46},          // no breath
      {{{"glow", 0.6}}, 1, 4.0f, 207},        // 0.81 at the maximum
      {{{"glow", 1.0}}, 1, 4.0f, 255},        // raw values beyond 1 clamp
      {{{"glow", 0}}, 1, 4.0f, 0},
      {json::object(), 5, 0.5f, 46},          // B = 1: sin(2 pi f) at whole frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump() + " frame " + std::to_string(c.frame));
    // The comparison is an exact float match against c.alpha / 255.
    EXPECT_EQ(ember_alpha(draw(with(c.overrides), c.frame, c.fpb)), c.alpha / 255.0f);
  }
  const render::Scene s = draw(defaults, 377);
  // The drift follows sin(frame / 240); 377 / 240 is about pi / 2, so x is near its farthest
  // point, 64 * 0.58 = 37.12.
  EXPECT_DOUBLE_EQ(radial(s, 2).start_center.x, 64 * (0.5 + 0.08 * std::sin(377 / 240.0)));
  // glow 0 leaves the top-left tint of the deep gradient.
  EXPECT_EQ(std::get<render::LinearGradient>(fill(draw(with({{"glow", 0}}), 1), 1).brush).stops[0].color.a,
            31 / 255.0f);
}

// Beats of half a frame or zero frames must render exactly like one frame per beat at frames 0, 7
// and 31.
TEST_F(EmberGlowTest, FramesPerBeatBelowOneBreathesOncePerFrame) {
  for (uint32_t f : {0u, 7u, 31u}) {
    const std::string one = fingerprint(draw(defaults, f, 1.0f));
    EXPECT_EQ(fingerprint(draw(defaults, f, 0.5f)), one);
    EXPECT_EQ(fingerprint(draw(defaults, f, 0.0f)), one);
  }
}

TEST_F(EmberGlowTest, VignetteOnlyWhenPositive) {
  // Zero, a missing key and the string "0.5" all drop the vignette fill, leaving four commands.
  EXPECT_EQ(draw(with({{"vignette", 0}}), 3).commands().size(), 4u);
  json missing = defaults;
  missing.erase("vignette");
  EXPECT_EQ(draw(missing, 3).commands().size(), 4u);
  EXPECT_EQ(draw(with({{"vignette", "0.5"}}), 3).commands().size(), 4u);
  const render::Scene raw = draw(with({{"vignette", 1.5}}), 3);
  ASSERT_EQ(raw.commands().size(), 5u);
  // A raw 1.5 yields a fully opaque edge stop.
  EXPECT_EQ(radial(raw, 4).stops[2].color.a, 1.0f);
}

TEST_F(EmberGlowTest, UnparsableColoursFallBackToBlack) {
  // A word, a number and a five-digit hex all fail to parse as colours.
  const render::Scene s = draw(with({{"baseColor", "nope"}, {"glowColor", 12}, {"haloColor", "#12345"}}), 1);
  EXPECT_EQ(std::get<render::Color>(fill(s, 0).brush), (render::Color{0, 0, 0, 1}));
  const auto& deep = std::get<render::LinearGradient>(fill(s, 1).brush);
  // The stops keep their alphas: 31 for the tint, 62 for the ember at the breath peak of frame 1,
  // and 26 for the halo.
  EXPECT_EQ(deep.stops[0].color, (render::Color{0, 0, 0, 31 / 255.0f}));
  EXPECT_EQ(deep.stops[1].color, (render::Color{0, 0, 0, 1}));
  EXPECT_EQ(radial(s, 2).stops[0].color, (render::Color{0, 0, 0, 62 / 255.0f}));
  EXPECT_EQ(radial(s, 3).stops[0].color, (render::Color{0, 0, 0, 26 / 255.0f}));
}

TEST_F(EmberGlowTest, ZeroSizeAndDeterminism) {
  // A 0 by 0 frame still emits all five fills, each on an empty rect.
  const render::Scene empty = draw(defaults, 9, 4.0f, 0, 0);
  EXPECT_EQ(empty.commands().size(), 5u);
  EXPECT_EQ(std::get<render::Rect>(fill(empty, 0).shape), (render::Rect{0, 0, 0, 0}));

  const std::string alone = fingerprint(draw(defaults, 250, 13.5f));
  // These 36 draws at other frames and speed must leave no state that changes the frame-250
  // render.
  for (uint32_t f = 0; f < 250; f += 7) draw(with({{"speed", 3.0}}), f, 13.5f);
  EXPECT_EQ(fingerprint(draw(defaults, 250, 13.5f)), alone);
}

TEST_F(EmberGlowTest, RasterisedVignetteDarkensOnlyTheCorners) {
  const auto plain = testing::rasterise_scene(draw(with({{"vignette", 0}}), 0), 64, 36);
  const auto dark = testing::rasterise_scene(draw(with({{"vignette", 1.0}}), 0), 64, 36);
  // Inside 0.6 of the radius nothing changes; the corners lose most of their light.
  EXPECT_EQ(plain.at(32, 18), dark.at(32, 18));
  // The vignette is clear at the centre, so that pixel is unchanged; at the corner, about 0.8 of
  // the radius, it darkens.
  const auto corner = plain.at(0, 0), corner_dark = dark.at(0, 0);
  EXPECT_GT(corner[0], 0);
  EXPECT_LT(corner_dark[0], corner[0]);
  // The opaque base keeps the corner's alpha at 255 under the vignette.
  EXPECT_EQ(corner_dark[3], 255);
  // The warm ember lights the top centre more than the bottom corner of the same tint.
  EXPECT_GT(plain.at(32, 6)[0], plain.at(60, 34)[0]);
}

}  // namespace
}  // namespace melvox::component

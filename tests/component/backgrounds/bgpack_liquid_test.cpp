// The Liquid pack: its catalogue, the clock that follows the speed as read, and per member the
// glows, bands and ribbons with their intensity and beat rules.
#include <gtest/gtest.h>

#include <cmath>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Each row gives id, display name, pack, swatch colour, tags, description and a schema string;
// schema entries are split by semicolons, with fields split by bars as key, kind, label, group and
// default, and sliders add min, max and step (speed: default 1, range 0.25 to 4, step 0.25).
// expect_catalogue checks the rows in this order, so a new member must be inserted at its registry
// position.
const std::vector<CatalogueRow> kLiquid = {
    {"bg-liq-plasma", "Plasma Field", "Liquid", "#a855f7",
     "mood:dreamy, mood:warm, energy:mid, format:music, topic:abstract",
     "Smooth sin-based plasma colours flowing and folding in time with the beat. Hypnotic and warm.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; plasmaA|color|Plasma A|Colors|#7c3aed; plasmaB|color|Plasma B|Colors|#06b6d4; plasmaC|color|Plasma C|Colors|#ec4899; bgColor|color|Backdrop|Colors|#0a0418; cells|slider|Detail|Style|9|4|16|1"},
    {"bg-liq-metaballs", "Metaball Blobs", "Liquid", "#22d3ee",
     "mood:playful, mood:dreamy, energy:mid, format:music, topic:abstract",
     "Soft radial blobs drift and merge like lava, swelling on every beat. Organic and playful.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; ballA|color|Blob A|Colors|#22d3ee; ballB|color|Blob B|Colors|#818cf8; ballC|color|Blob C|Colors|#f472b6; bgColor|color|Backdrop|Colors|#070512; size|slider|Blob size|Layout|46|20|90|1"},
    {"bg-liq-ink", "Ink Diffusion", "Liquid", "#1e1b4b",
     "mood:melancholy, mood:mysterious, energy:low, format:music, format:podcast, topic:water, topic:abstract",
     "Dark ink clouds bloom outward into water on every beat then slowly settle. Moody and tactile.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; waterColor|color|Water|Colors|#e7e2d6; inkA|color|Ink A|Colors|#11131c; inkB|color|Ink B|Colors|#2b1d4e; blooms|slider|Cloud count|Layout|9|4|14|1"},
    {"bg-liq-oilslick", "Oil Slick", "Liquid", "#a3e635",
     "mood:dreamy, mood:mysterious, energy:mid, format:music, topic:abstract, topic:tech",
     "Shifting iridescent rainbow sheen bands whose hue cycles with the tempo. Glossy and futuristic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; sheenA|color|Sheen A|Colors|#f472b6; sheenB|color|Sheen B|Colors|#22d3ee; sheenC|color|Sheen C|Colors|#a3e635; sheenD|color|Sheen D|Colors|#fbbf24; bgColor|color|Base|Colors|#0b0f14"},
    {"bg-liq-marble", "Marble Swirl", "Liquid", "#cbd5e1",
     "mood:elegant, mood:calm, energy:low, format:music, format:podcast, topic:luxury, topic:abstract",
     "Two-tone marble veins swirl and rotate, locked to the beat. Luxurious and slow-moving.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; stone|color|Stone|Colors|#1b2430; veinA|color|Vein A|Colors|#e2e8f0; veinB|color|Vein B|Colors|#7dd3fc; turns|slider|Beats / turn|Motion|24|8|64|1"},
    {"bg-liq-lavaflow", "Lava Flow", "Liquid", "#f97316",
     "mood:warm, mood:aggressive, energy:mid, format:music, topic:abstract",
     "Slow hot blobs rise through a dark fluid, their glow pulsing on every beat. Molten and intense.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; hot|color|Hot core|Colors|#fde047; lavaA|color|Lava A|Colors|#f97316; lavaB|color|Lava B|Colors|#dc2626; bgTop|color|Backdrop top|Colors|#1a0606; bgBottom|color|Backdrop bottom|Colors|#0a0202; size|slider|Blob size|Layout|40|18|80|1"},
    {"bg-liq-chrome", "Liquid Chrome", "Liquid", "#94a3b8",
     "mood:elegant, mood:focused, energy:mid, format:music, topic:tech, topic:luxury",
     "Metallic gradient ripples with bright highlight sweeps that fire on the beat. Sleek and modern.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; metalLo|color|Metal low|Colors|#0f172a; metalHi|color|Metal high|Colors|#cbd5e1; tint|color|Tint|Colors|#60a5fa; highlight|color|Highlight|Colors|#ffffff"},
    {"bg-liq-watercolor", "Watercolor Bleed", "Liquid", "#fca5a5",
     "mood:calm, mood:warm, energy:low, format:music, format:podcast, topic:abstract",
     "Soft overlapping colour washes breathe in and out with the tempo. Gentle, papery and warm.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.5|0|1|0.05; paper|color|Paper|Colors|#fdf6ec; washA|color|Wash A|Colors|#fca5a5; washB|color|Wash B|Colors|#a5b4fc; washC|color|Wash C|Colors|#86efac; washD|color|Wash D|Colors|#fcd34d"},
    {"bg-liq-gooey", "Gooey Blobs", "Liquid", "#f472b6",
     "mood:playful, mood:uplifting, energy:high, format:music, topic:abstract",
     "Bouncy rounded blobs squash and jiggle on every beat. Cartoonish, bright and bouncy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; gooA|color|Goo A|Colors|#f472b6; gooB|color|Goo B|Colors|#fb923c; gooC|color|Goo C|Colors|#4ade80; bgColor|color|Backdrop|Colors|#120a1e; size|slider|Blob size|Layout|34|16|60|1"},
    {"bg-liq-auroraliquid", "Aurora Liquid", "Liquid", "#34d399",
     "mood:dreamy, mood:calm, energy:low, format:music, format:podcast, topic:nature, topic:abstract",
     "Flowing horizontal colour ribbons sway and overlap with the tempo. Liquid, dreamy and wide.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; ribA|color|Ribbon A|Colors|#34d399; ribB|color|Ribbon B|Colors|#818cf8; ribC|color|Ribbon C|Colors|#f472b6; bgTop|color|Backdrop top|Colors|#050a16; bgBottom|color|Backdrop bottom|Colors|#0a0518"},
};

TEST(PackLiquid, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kLiquid); }

// Oil slick and aurora liquid are not in this list, so neither is held to the frozen-flow rule
// here.
TEST(PackLiquid, SpeedZeroFreezesTheFlowButNotTheBeat) {
  // Frames 0 and 20 are both beat boundaries at 10 frames per beat: with the flow stopped they
  // match; at speed 1 the flow has moved on.
  for (const char* id : {"bg-liq-plasma", "bg-liq-metaballs", "bg-liq-ink", "bg-liq-marble", "bg-liq-lavaflow",
                         "bg-liq-chrome", "bg-liq-watercolor", "bg-liq-gooey"}) {
    const Subject sub(id);
    // Both draws set speed to 0; only the frame differs, so any difference would come from a clock
    // that still runs with the speed at 0.
    EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 0}}), {0, 10.0f})),
              fingerprint(sub.draw(sub.with({{"speed", 0}}), {20, 10.0f})))
        << id;
    // sub.at uses the defaults, where speed is 1, so the same two beat frames must now differ.
    EXPECT_NE(fingerprint(sub.at({0, 10.0f})), fingerprint(sub.at({20, 10.0f}))) << id;
    // Off the beat the pulse has changed the picture even with the flow stopped.
    if (std::string(id) != "bg-liq-watercolor") {
      // Frame 5 is half a beat after frame 0. Watercolor is skipped, so its frozen picture may
      // match on and off the beat.
      EXPECT_NE(fingerprint(sub.draw(sub.with({{"speed", 0}}), {0, 10.0f})),
                fingerprint(sub.draw(sub.with({{"speed", 0}}), {5, 10.0f})))
          << id;
    }
  }
}

// Each case names a fill command, a gradient stop within it and the alpha byte that stop must keep
// at intensity 0.
TEST(PackLiquid, IntensityZeroKeepsTheBaseAlphas) {
  struct Case {
    const char* id;
    size_t command;
    size_t stop;
    int byte;
  } cases[] = {
      {"bg-liq-plasma", 2, 0, 46},    {"bg-liq-plasma", 2, 1, 23},      {"bg-liq-ink", 3, 0, 89},
      {"bg-liq-oilslick", 2, 1, 31},  {"bg-liq-lavaflow", 3, 0, 128},   {"bg-liq-chrome", 3, 1, 51},
      {"bg-liq-auroraliquid", 3, 1, 46},
  };
  for (const auto& c : cases) {
    const Subject sub(c.id);
    const render::Scene s = sub.draw(sub.with({{"intensity", 0}}));
    const auto& f = fill(s, c.command);
    // Any brush that is not a radial gradient is read as a linear one, so every listed command
    // must carry one of the two.
    const auto& stops = std::holds_alternative<render::RadialGradient>(f.brush)
                            ? brush_of<render::RadialGradient>(f).stops
                            : brush_of<render::LinearGradient>(f).stops;
    // stops.at throws on an out-of-range stop index, which fails the case rather than reading past
    // the list.
    EXPECT_EQ(stops.at(c.stop).color.a, a8(c.byte)) << c.id;
  }
}

// Worked counts: cells 3.7 is raised to the minimum 4, giving 4 x 4 = 16 glows; 16.9 is held at
// 16, giving 256; 9 gives 81. Blooms 20 is held at the maximum 14, and the string "7" yields 4
// clouds, not 7.
TEST(PackLiquid, CellAndCloudCountsClampThenTruncate) {
  struct Case {
    const char* id;
    const char* key;
    json value;
    size_t glows;
  } cases[] = {{"bg-liq-plasma", "cells", 3.7, 16},   {"bg-liq-plasma", "cells", 16.9, 256},
               {"bg-liq-plasma", "cells", 9, 81},     {"bg-liq-ink", "blooms", 20, 14},
               {"bg-liq-ink", "blooms", "7", 4}};
  for (const auto& c : cases) {
    const Subject sub(c.id);
    const render::Scene s = sub.draw(sub.with({{c.key, c.value}}));
    size_t glows = 0;
    // A glow is any radial-gradient fill on a rectangle other than the full 64 x 36 default frame,
    // so a full-frame radial fill is not counted.
    for (const auto& f : all_of<render::FillCmd>(s))
      if (std::holds_alternative<render::RadialGradient>(f.brush) && std::holds_alternative<render::Rect>(f.shape) &&
          !(std::get<render::Rect>(f.shape) == render::Rect{0, 0, 64, 36}))
        ++glows;
    EXPECT_EQ(glows, c.glows) << c.id << " " << c.value.dump();
  }
}

// The loop stops one command short of the end, so the last command is never held to the 1 pixel
// radius.
TEST(PackLiquid, GlowRadiiNeverFallBelowOnePixel) {
  // A 1 x 1 canvas has unit 0.01: every glow is held at radius 1, above the glow cut of 0.5.
  for (const char* id : {"bg-liq-plasma", "bg-liq-metaballs", "bg-liq-ink"}) {
    const Subject sub(id);
    // The last two frame fields give a 1 x 1 canvas.
    const render::Scene s = sub.at({0, 10.0f, 1, 1});
    size_t glows = 0;
    for (size_t i = 0; i + 1 < s.commands().size(); ++i) {
      const auto* f = std::get_if<render::FillCmd>(&s.commands()[i]);
      if (!f || !std::holds_alternative<render::RadialGradient>(f->brush)) continue;
      ++glows;
      EXPECT_EQ(brush_of<render::RadialGradient>(*f).end_radius, 1.0) << id;
    }
    EXPECT_GT(glows, 0u) << id;
  }
}

// Ink runs at the default 15 frames per beat, so a bloom every second beat repeats every 30
// frames.
TEST(PackLiquid, InkBloomsEverySecondBeatUnderMultiply) {
  const Subject sub("bg-liq-ink");
  // Fill command 3 is the first cloud.
  auto first_cloud = [&](uint32_t frame) { return brush_of<render::RadialGradient>(fill(sub.at({frame}), 3)); };
  const render::Scene s = sub.at({0});
  // Command 2 is the layer the clouds are drawn into.
  EXPECT_EQ(cmd<render::PushLayerCmd>(s, 2).blend.mix, render::Mix::Multiply);
  // 15 frames per beat: frame 29 ends the ramp, frame 30 blooms again.
  const auto late = first_cloud(29), bloom = first_cloud(30);
  EXPECT_LT(late.end_radius, bloom.end_radius);
  // Worked value: at frame 29 the phase is 29/30, so 1 - 29/30 = 1/30; raised to a power of at
  // least 2, it leaves the alpha close to 0.35. The 0.8 is the default intensity.
  EXPECT_EQ(late.stops[0].color.a, bgpack::quantize8(0.35 + 0.4 * 0.8 * std::pow(1 - 29.0 / 30, 2 + 1.5 * bgpack::element_hash(0, 9))));
  // Frame 30 restarts the cycle, so its cloud alpha equals frame 0's.
  EXPECT_EQ(bloom.stops[0].color.a, first_cloud(0).stops[0].color.a);
  // The vignette darkens toward ink A, not the water.
  const auto& vig = brush_of<render::RadialGradient>(fill(s, s.commands().size() - 1));
  EXPECT_EQ(vig.stops[2].color.with_alpha(1), rgb(0x11, 0x13, 0x1c));
}

TEST(PackLiquid, OilSlickBandsStartAtTheTopEdge) {
  const Subject sub("bg-liq-oilslick");
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // At 160 x 90 the scene holds 12 fills: one before the 10 bands and one after them.
  ASSERT_EQ(count_of<render::FillCmd>(s), 1u + 10u + 1u);
  const auto& first = brush_of<render::LinearGradient>(fill(s, 2));
  // At 160 x 90, T is 18 scaled by 0.9, which is 16.2.
  const double T = 0.9 * 18;  // sin(0) breathing
  EXPECT_EQ(first.start, (Point{0, -T}));
  EXPECT_EQ(first.end, (Point{0, T}));
  const auto& path = std::get<render::BezPath>(fill(s, 2).shape);
  // Each band path has a start point, 9 points along one edge and 9 back along the other.
  EXPECT_EQ(path.points.size(), 1u + 9u + 9u);
  // Every band keeps its thickness: matching points of both edges lie 2T apart.
  for (size_t j = 0; j < 9; ++j) EXPECT_NEAR(path.points[18 - j].y - path.points[1 + j].y, 2 * T, 1e-9);
}

// Veins occupy fill commands 3 to 16: 14 of them between 2 leading fills and 1 trailing fill.
TEST(PackLiquid, MarbleVeinsAreShiftedSpinesAtHalfAlphaWithoutIntensity) {
  const Subject sub("bg-liq-marble");
  const render::Scene full = sub.draw(sub.with({{"intensity", 1}}));
  const render::Scene half = sub.draw(sub.with({{"intensity", 0}}));
  ASSERT_EQ(count_of<render::FillCmd>(full), 2u + 14u + 1u);
  for (size_t i = 3; i < 3 + 14; ++i) {
    const auto& path = std::get<render::BezPath>(fill(full, i).shape);
    ASSERT_EQ(path.points.size(), 1u + 21u + 21u);
    // The path repeats its first point at index 1.
    EXPECT_EQ(path.points[0], path.points[1]);
    // Points 21 and 22 join the two edges, so half their y gap is the vein's half-width.
    const double hw = (path.points[22].y - path.points[21].y) / 2;
    EXPECT_NEAR(path.points[42].y - path.points[1].y, 2 * hw, 1e-9);
    // The vein index i - 3 seeds the hash. Intensity 0 must give exactly half this alpha, and
    // intensity 1 must give the full value.
    const double A = (0.22 + 0.25 * bgpack::element_hash(static_cast<double>(i - 3), 4));
    EXPECT_EQ(solid(fill(full, i).brush).a, bgpack::quantize8(A));
    EXPECT_EQ(solid(fill(half, i).brush).a, bgpack::quantize8(A * 0.5));
  }
  // A turn of less than one beat counts as one.
  EXPECT_EQ(fingerprint(sub.draw(sub.with({{"turns", 0}}), {4})), fingerprint(sub.draw(sub.with({{"turns", 1}}), {4})));
}

TEST(PackLiquid, LavaRisesAndWrapsAndFlashesOnTheBeat) {
  const Subject sub("bg-liq-lavaflow");
  // Frames up to 5000 check that blob heights wrap rather than drift away. With height 90 the
  // bounds are -13.5 and 103.5.
  for (uint32_t frame : {0u, 100u, 1000u, 5000u}) {
    const render::Scene s = sub.at({frame, 10.0f, 160, 90});
    // Commands 3 to 10 are the eight blobs.
    for (size_t i = 3; i < 11; ++i) {
      const double y = brush_of<render::RadialGradient>(fill(s, i)).start_center.y;
      EXPECT_GT(y, -0.15 * 90 - 1e-9);
      EXPECT_LE(y, 1.15 * 90 + 1e-9);
    }
  }
  const render::Scene beat = sub.at({0});
  // The flash is the second-to-last command, drawn in the hot colour #fde047.
  const auto& flash = fill(beat, beat.commands().size() - 2);
  EXPECT_EQ(solid(flash.brush), rgb(0xfd, 0xe0, 0x47, a8(24)));  // 0.12 * 0.8 of 255
  // At intensity 0 the scene holds 11 fills.
  EXPECT_EQ(count_of<render::FillCmd>(sub.draw(sub.with({{"intensity", 0}}))), 2u + 8u + 1u);
}

TEST(PackLiquid, ChromeSweepRestartsAtTheBeatTiltedAndTall) {
  const Subject sub("bg-liq-chrome");
  // Intensity 1 at frame 0 makes the sweep fire on the beat.
  const render::Scene s = sub.draw(sub.with({{"intensity", 1}}), {0, 10.0f, 160, 90});
  const auto pushes = indices_of<render::PushLayerCmd>(s);
  ASSERT_EQ(pushes.size(), 2u);
  // The sweep bar is the first command after the second layer push.
  const auto& bar = fill(s, pushes[1] + 1);
  // Worked rectangle: x runs from -32 - 18 = -50 to -32 + 18 = -14, and y runs from -90 to 180,
  // three frame heights tall.
  EXPECT_EQ(std::get<render::Rect>(bar.shape), (render::Rect{-0.2 * 160 - 2 * 9, -90, -0.2 * 160 + 2 * 9, 180}));
  EXPECT_EQ(brush_of<render::LinearGradient>(bar).stops[1].color.a, a8(140));
  // A b of -sin 0.35 and a c of sin 0.35 make the bar's transform a rotation by 0.35 radians.
  EXPECT_DOUBLE_EQ(bar.transform.b, -std::sin(0.35));
  EXPECT_DOUBLE_EQ(bar.transform.c, std::sin(0.35));
  // The point (-32, 45), the bar's centre x at mid-height, maps to itself, so the tilt pivots
  // there.
  const Point pivot = bar.transform.apply({-32, 45});
  EXPECT_NEAR(pivot.x, -32, 1e-9);
  EXPECT_NEAR(pivot.y, 45, 1e-9);
  // At intensity 0 only one layer is pushed, so no sweep layer is drawn.
  EXPECT_EQ(count_of<render::PushLayerCmd>(sub.draw(sub.with({{"intensity", 0}}))), 1u);
}

TEST(PackLiquid, WatercolorWashesMultiplyOntoPaper) {
  const Subject sub("bg-liq-watercolor");
  const render::Scene s = sub.at({0});
  EXPECT_EQ(cmd<render::PushLayerCmd>(s, 1).blend.mix, render::Mix::Multiply);
  // 13 fills: one before the 11 washes and one after them.
  EXPECT_EQ(count_of<render::FillCmd>(s), 1u + 11u + 1u);
  const auto& vig = brush_of<render::RadialGradient>(fill(s, s.commands().size() - 1));
  // The vignette's outer colour is the paper moved 0.3 of the way toward wash A.
  EXPECT_EQ(vig.stops[2].color.with_alpha(1), lerp_color(rgb(0xfd, 0xf6, 0xec), rgb(0xfc, 0xa5, 0xa5), 0.3));
  // Intensity 0 draws at 0.6 of the alpha factor: wash 0 at (0.18 + 0.14 h4) * 0.6.
  const render::Scene quiet = sub.draw(sub.with({{"intensity", 0}}));
  // Wash 0 is fill command 2 of the quiet scene.
  EXPECT_EQ(brush_of<render::RadialGradient>(fill(quiet, 2)).stops[0].color.a,
            bgpack::quantize8((0.18 + 0.14 * bgpack::element_hash(0, 4)) * 0.6));
}

TEST(PackLiquid, GooeyBlobsStretchAndJumpOnTheBeat) {
  const Subject sub("bg-liq-gooey");
  const render::Scene jump = sub.draw(sub.with({{"intensity", 1}}));
  const render::Scene rest = sub.draw(sub.with({{"intensity", 0}}));
  // Fill 3 is the first blob, drawn at frame 0, on the beat.
  const auto& beat = fill(jump, 3);
  EXPECT_DOUBLE_EQ(beat.transform.d, 1.4);
  // Stretching y by 1.4 and x by 1 / 1.4 keeps the blob's area: 1.4 x (1 / 1.4) = 1.
  EXPECT_DOUBLE_EQ(beat.transform.a, 1 / 1.4);
  const auto& calm = fill(rest, 3);
  EXPECT_EQ(calm.transform.a, 1.0);
  EXPECT_EQ(calm.transform.d, 1.0);
  // On the beat the blob's vertical offset differs from the calm one by 0.06 of the 36 pixel
  // default height, 2.16 pixels.
  EXPECT_NEAR(calm.transform.f - beat.transform.f, 0.06 * 36, 1e-9);
  // The circle is centred at the origin, so its transform alone places it.
  EXPECT_EQ(std::get<render::Circle>(beat.shape).center, (Point{0, 0}));
}

TEST(PackLiquid, AuroraRibbonsCarryMoreWavesLowerDown) {
  const Subject sub("bg-liq-auroraliquid");
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // 9 fills: 2 before the 6 ribbons and 1 after them.
  ASSERT_EQ(count_of<render::FillCmd>(s), 2u + 6u + 1u);
  for (size_t i = 0; i < 6; ++i) {
    const auto& path = std::get<render::BezPath>(fill(s, 3 + i).shape);
    // 13 points per edge, one edge out and one back.
    ASSERT_EQ(path.points.size(), 13u + 13u);
    const auto& g = brush_of<render::LinearGradient>(fill(s, 3 + i));
    // Ribbon centres are evenly spaced down the frame: ribbon 0 at 7.5 and ribbon 5 at 82.5 on a
    // 90 pixel height.
    EXPECT_NEAR((g.start.y + g.end.y) / 2, (i + 0.5) / 6 * 90, 1e-9);
  }
}

}  // namespace
}  // namespace melvox::component::bgtest

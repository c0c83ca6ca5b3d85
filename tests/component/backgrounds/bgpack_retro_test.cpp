// The Retro pack: its catalogue, its counts (lower bounds only, never rounded up), the settings
// that do or do not move the picture, and the geometry each member calls out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Ten rows in registry order. expect_catalogue checks row i against the i-th registry entry after
// the first row's id, so inserting or reordering a member on either side fails. Slider defaults
// and bounds are printed with %g, so the text reads 1 and 0.25, never 1.0. Colour fields carry
// only their default.
const std::vector<CatalogueRow> kRetro = {
    {"bg-ret-neon-grid-horizon", "Neon Grid Horizon", "Retro", "#ff2db7",
     "mood:nostalgic, mood:epic, energy:high, format:music, topic:retro, topic:city",
     "A glowing perspective grid floor scrolling toward a setting sun. Peak synthwave for driving anthems.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; gridColor|color|Grid|Colors|#ff2db7; sunTop|color|Sun top|Colors|#ffe14d; sunBot|color|Sun bottom|Colors|#ff2d7a; skyTop|color|Sky top|Colors|#1a0033; skyBot|color|Sky bottom|Colors|#3a0a52; rows|slider|Grid rows|Style|16|6|28|1"},
    {"bg-ret-vaporwave-sunset", "Vaporwave Sunset", "Retro", "#ff5fa2",
     "mood:nostalgic, mood:dreamy, energy:mid, format:music, topic:retro",
     "A gradient sun sliced by horizontal cutout stripes, glow pulsing on the beat. Dreamy vaporwave wash.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; sunHi|color|Sun top|Colors|#fff04d; sunLo|color|Sun bottom|Colors|#ff2d8e; skyTop|color|Sky top|Colors|#2a0a4a; skyBot|color|Sky bottom|Colors|#ff7eb3; stripes|slider|Stripe count|Style|9|3|18|1"},
    {"bg-ret-starburst", "Retro Starburst", "Retro", "#ffcf4d",
     "mood:playful, mood:uplifting, energy:high, format:music, topic:retro",
     "Radiating rays bursting from the center, spinning in lock-step with the beat. Bold 70s/80s pop energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; rayA|color|Ray A|Colors|#ff2d7a; rayB|color|Ray B|Colors|#ffcf4d; bgInner|color|Center|Colors|#3a0a52; bgOuter|color|Edge|Colors|#12001f; rays|slider|Ray count|Style|24|8|48|2; beatsPerTurn|slider|Beats / turn|Motion|8|2|32|1"},
    {"bg-ret-chevron-march", "Chevron March", "Retro", "#22d3ee",
     "mood:playful, mood:aggressive, energy:high, format:music, topic:retro",
     "Rows of bold chevrons that snap forward one notch on every beat. Punchy retro motion graphics.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; chevA|color|Chevron A|Colors|#22d3ee; chevB|color|Chevron B|Colors|#ff2d8e; bgTop|color|Backdrop top|Colors|#10021f; bgBot|color|Backdrop bottom|Colors|#27063f; rows|slider|Rows|Style|9|3|18|1"},
    {"bg-ret-vhs-scanlines", "VHS Scanlines", "Retro", "#ff3b6b",
     "mood:nostalgic, mood:gritty, energy:mid, format:music, topic:retro, topic:tech",
     "Color-shifted CRT scanlines with tracking jitter that snaps on the beat. Lo-fi analog nostalgia.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; tintR|color|Red shift|Colors|#ff3b6b; tintB|color|Blue shift|Colors|#3bd9ff; bgTop|color|Backdrop top|Colors|#140018; bgBot|color|Backdrop bottom|Colors|#001018; jitter|slider|Tracking jitter|Motion|0.5|0|1|0.05"},
    {"bg-ret-outrun-road", "Outrun Road", "Retro", "#ff2d8e",
     "mood:nostalgic, mood:epic, energy:mid, format:music, topic:retro, topic:city",
     "A neon road receding to a glowing horizon, dashed centre-lines streaming by on tempo. Late-night cruise.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; roadColor|color|Road|Colors|#1a0a2e; edgeColor|color|Edge neon|Colors|#ff2d8e; dashColor|color|Centre dash|Colors|#ffe14d; skyTop|color|Sky top|Colors|#1a0033; skyBot|color|Sky horizon|Colors|#ff5fa2; dashes|slider|Dash count|Style|10|4|24|1"},
    {"bg-ret-checkerboard-floor", "Checkerboard Floor", "Retro", "#ff2d8e",
     "mood:playful, mood:nostalgic, energy:high, format:music, topic:retro, topic:party",
     "A perspective checkerboard floor scrolling toward the camera in lock-step with the beat. Classic dance-floor vibe.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; tileA|color|Tile A|Colors|#ff2d8e; tileB|color|Tile B|Colors|#10021f; skyTop|color|Sky top|Colors|#1a0033; skyBot|color|Sky horizon|Colors|#7a1fb0; cols|slider|Columns|Style|10|4|20|1; rows|slider|Depth rows|Style|14|6|26|1"},
    {"bg-ret-arcade-pixel-glow", "Arcade Pixel Glow", "Retro", "#39ff14",
     "mood:playful, mood:euphoric, energy:high, format:music, topic:retro, topic:tech",
     "A grid of glowing arcade pixels flickering in beat-driven patterns. Coin-op energy for upbeat tracks.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; pixA|color|Pixel A|Colors|#39ff14; pixB|color|Pixel B|Colors|#ff2d8e; pixC|color|Pixel C|Colors|#22d3ee; bgColor|color|Backdrop|Colors|#070010; cols|slider|Columns|Style|22|8|40|1"},
    {"bg-ret-laser-rays", "80s Laser Rays", "Retro", "#ff00d4",
     "mood:euphoric, mood:epic, energy:high, format:music, topic:party, topic:retro",
     "Sweeping coloured laser beams fanning from a point, snapping to a new spread on every beat. Concert-stage drama.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; laserA|color|Laser A|Colors|#ff00d4; laserB|color|Laser B|Colors|#00f0ff; laserC|color|Laser C|Colors|#b026ff; bgInner|color|Haze|Colors|#1a0026; bgOuter|color|Edge|Colors|#05000a; beams|slider|Beam count|Style|7|3|16|1"},
    {"bg-ret-synthwave-sun-bars", "Synthwave Sun Bars", "Retro", "#ff6a3d",
     "mood:nostalgic, mood:warm, energy:mid, format:music, topic:retro",
     "A huge circular sun split by horizontal bars that pulse and breathe with the tempo. The definitive synthwave emblem.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; sunTop|color|Sun top|Colors|#ffe14d; sunMid|color|Sun mid|Colors|#ff6a3d; sunBot|color|Sun bottom|Colors|#ff2d8e; skyTop|color|Sky top|Colors|#160029; skyBot|color|Sky bottom|Colors|#3d0a52; bars|slider|Bar count|Style|12|4|24|1"},
};

// Looks up bg-ret-neon-grid-horizon in all_backgrounds() and asserts that the following slots
// exist. Then it compares each member's name, category, accent, tags, description and schema text.
// A missing first id stops the test at the ASSERT.
TEST(PackRetro, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kRetro); }

// Frame 37 at 9 frames per beat is about 4.11 beats in, which is mid-beat, so any speed-driven
// motion would show. The same frame drawn at the slider's two ends, 0.25 and 4, must give equal
// fingerprints for each listed member.
TEST(PackRetro, SpeedChangesNothingWhereItIsNotRead) {
  for (const char* id : {"bg-ret-vaporwave-sunset", "bg-ret-chevron-march", "bg-ret-vhs-scanlines",
                         "bg-ret-synthwave-sun-bars"}) {
    const Subject sub(id);
    EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 0.25}}), {37, 9.0f})),
              fingerprint(sub.draw(sub.with({{"speed", 4}}), {37, 9.0f})))
        << id;
  }
  // This is the control case. The neon grid does read speed, so its two fingerprints must differ,
  // which shows the comparison above can detect a speed change at this frame.
  const Subject moving("bg-ret-neon-grid-horizon");
  EXPECT_NE(fingerprint(moving.draw(moving.with({{"speed", 0.25}}), {37, 9.0f})),
            fingerprint(moving.draw(moving.with({{"speed", 4}}), {37, 9.0f})));
}

// Each case sets one count key and checks exact fill and stroke totals. Laser beams 9.9 gives 9
// beams, not 10. Sun bars 2 is below the slider minimum of 4 and draws 4 bars. Chevron rows 1 is
// below its minimum of 3 and expects 2 * 3 * (4 + 4) = 48 strokes, because 64 / 13 is integer
// division and gives 4.
TEST(PackRetro, CountsTakeTheirLowerBoundAndTruncate) {
  struct Case {
    const char* id;
    const char* key;
    json value;
    size_t fills, strokes;  // SIZE_MAX: not checked
  } cases[] = {
      {"bg-ret-starburst", "rays", 8, 2 + 16 + 1 + 1, 0},          // base, halo, 16 wedges, glow, vignette
      {"bg-ret-starburst", "rays", nullptr, 2 + 12 + 1 + 1, 0},    // missing: 6 rays
      {"bg-ret-laser-rays", "beams", 9.9, 2 + 9 + 1 + 1, 0},
      {"bg-ret-synthwave-sun-bars", "bars", 2, 2 + 1 + 1 + 4 + 1, 0},
      {"bg-ret-vaporwave-sunset", "stripes", "9", 2 + 1 + 1 + 3 + 18 + 1, 0},
      {"bg-ret-outrun-road", "dashes", 4.9, 2 + 1 + 1 + 4 + 1, 2},
      {"bg-ret-chevron-march", "rows", 1, 2 + 1, 2 * 3 * ((64 / 13) + 4)},  // rows of 12 px, cells 13.2 px
  };
  for (const auto& c : cases) {
    const Subject sub(c.id);
    // Every case starts from the member's default configuration, so only the key under test
    // differs from the defaults.
    json cfg = sub.with({});
    // A null value marks removal: the key is erased rather than set to JSON null, so the member
    // sees the key as missing.
    if (c.value.is_null())
      cfg.erase(c.key);
    else
      cfg[c.key] = c.value;
    const render::Scene s = sub.draw(cfg);
    // Several cases share one id, so the dumped value in the message tells which of them failed.
    EXPECT_EQ(count_of<render::FillCmd>(s), c.fills) << c.id << " " << c.value.dump();
    EXPECT_EQ(count_of<render::StrokeCmd>(s), c.strokes) << c.id << " " << c.value.dump();
  }
}

// The horizontal line count follows the row count plus two, with truncation. 16.9 is read as 16
// and allows 18 lines, where rounding to 17 would give 19. The 29 other strokes are subtracted
// first, so any change to them shifts every row of this check.
TEST(PackRetro, NeonGridLinesCrowdTowardTheHorizon) {
  const Subject sub("bg-ret-neon-grid-horizon");
  for (auto [rows, most] : {std::pair{6.0, 8u}, {28.0, 30u}, {16.9, 18u}}) {
    // This draws frame 0 at 10 frames per beat on a 160 x 90 frame. The first stroke must start at
    // x = 0 on the horizon, 0.46 * 90 = 41.4 px down.
    const render::Scene s = sub.draw(sub.with({{"rows", rows}}), {0, 10.0f, 160, 90});
    const size_t horizontal = count_of<render::StrokeCmd>(s) - 29;
    // The count may sit one below the bound, so either most or most - 1 passes.
    EXPECT_LE(horizontal, most) << rows;
    EXPECT_GE(horizontal, most - 1) << rows;
    // On phase 0 the first line lies on the horizon.
    EXPECT_EQ(std::get<render::Line>(stroke_at(s, indices_of<render::StrokeCmd>(s)[0]).shape).p0, (Point{0, 0.46 * 90}));
  }
  // Intensity 0: sun radius 26 m and glow alpha 0.5.
  const render::Scene quiet = sub.draw(sub.with({{"intensity", 0}}), {0, 10.0f, 160, 90});
  // This is an exact compare against the double 26 * 0.9 = 23.4, so the radius must come out as
  // that same product.
  EXPECT_EQ(std::get<render::Circle>(fill(quiet, 3).shape).radius, 26 * 0.9);
  // Fill 2 is taken as the radial glow and fill 3 as the circle. Adding a fill before them shifts
  // both indexes.
  EXPECT_EQ(brush_of<render::RadialGradient>(fill(quiet, 2)).stops[0].color.a, q(128));
}

TEST(PackRetro, VaporwaveStripesArePureSkyWithoutIntensity) {
  const Subject sub("bg-ret-vaporwave-sunset");
  // With intensity 0, all nine default stripes, fills 6 to 14, take plain skyBot #ff7eb3.
  const render::Scene s = sub.draw(sub.with({{"intensity", 0}}));
  // gradient (2), layer, glow, pop, disc, then the stripes
  for (size_t i = 6; i < 6 + 9; ++i) EXPECT_EQ(solid(fill(s, i).brush), rgb(0xff, 0x7e, 0xb3));
  const auto pushes = all_of<render::PushLayerCmd>(s);
  // Exactly two layers are pushed. The second one's clip rectangle starts at 0.42 * 36 + 0.7 * 30
  // * 0.36 = 15.12 + 7.56 = 22.68.
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_NEAR(std::get<render::Rect>(pushes[1].clip).y0, 0.42 * 36 + 0.7 * 30 * 0.36, 1e-9);
}

TEST(PackRetro, StarburstTurnsOncePerBeatAtDoubleSpeedOverTwoBeats) {
  const Subject sub("bg-ret-starburst");
  // Speed 2 over beatsPerTurn 2 makes one full turn per beat. At 12 frames per beat, frame 12 must
  // match frame 0 in the rotation terms a and b. Frame 6 is half a turn, where a, the cosine, is
  // -1.
  const json cfg = sub.with({{"speed", 2}, {"beatsPerTurn", 2}});
  const auto a = fill(sub.draw(cfg, {0, 12.0f}), 2).transform;
  const auto b = fill(sub.draw(cfg, {12, 12.0f}), 2).transform;
  EXPECT_NEAR(a.a, b.a, 1e-9);
  EXPECT_NEAR(a.b, b.b, 1e-9);
  const auto half = fill(sub.draw(cfg, {6, 12.0f}), 2).transform;
  EXPECT_NEAR(half.a, -1.0, 1e-9);
}

TEST(PackRetro, ChevronsNeedAFrameHeight) {
  const Subject sub("bg-ret-chevron-march");
  // A 160 x 0 frame leaves the chevrons no height, so the scene keeps only three commands. It must
  // still end with the vignette, of radius 0.72 * 160 = 115.2 centred at (80, 0).
  const render::Scene flat = sub.at({0, 10.0f, 160, 0});
  EXPECT_EQ(flat.commands().size(), 3u);  // gradient and vignette only
  EXPECT_TRUE(ends_with_vignette(flat, 160, 0));
}

TEST(PackRetro, VhsLinesAndScanlinesOnAFullHdFrame) {
  const Subject sub("bg-ret-vhs-scanlines");
  // On 1920 x 1080 the layer between push and pop holds 80 commands, two for each of 40 lines.
  // After the pop come the bar, 50 scanlines and the vignette, 52 commands in all.
  const render::Scene s = sub.at({0, 10.0f, 1920, 1080});
  const auto push = indices_of<render::PushLayerCmd>(s)[0];
  const auto pop = indices_of<render::PopLayerCmd>(s)[0];
  EXPECT_EQ(pop - push - 1, 2u * 40u);
  // bar, 50 dark scanlines of height 10.8, vignette
  EXPECT_EQ(s.commands().size() - pop - 1, 1u + 50u + 1u);
  // pop + 2 skips the bar to reach the first scanline. Fifty of them at 10.8 px cover 540 px, half
  // the frame height.
  EXPECT_NEAR(std::get<render::Rect>(fill(s, pop + 2).shape).height(), 10.8, 1e-9);
  // Without jitter no line shifts and the bar stays at 0.12.
  const render::Scene calm = sub.draw(sub.with({{"jitter", 0}}), {0, 10.0f, 160, 90});
  const size_t calm_push = indices_of<render::PushLayerCmd>(calm)[0];
  EXPECT_EQ(std::get<render::Rect>(fill(calm, calm_push + 2).shape).x0, 0.0);
  EXPECT_EQ(solid(fill(calm, indices_of<render::PopLayerCmd>(calm)[0] + 1).brush).a, q(31));
}

TEST(PackRetro, CheckerboardFarRowStartsAtTheCentreTile) {
  const Subject sub("bg-ret-checkerboard-floor");
  // The far-left corners of the tiles in the farthest row.
  auto far_row = [&](uint32_t frame) {
    std::vector<double> xs;
    const render::Scene s = sub.at({frame, 10.0f, 160, 90});
    // Tiles are BezPath fills. Those whose first point lies on y = 0.44 * 90 = 39.6 form the
    // farthest row, and their first x values are collected.
    for (const auto& f : all_of<render::FillCmd>(s))
      if (auto* p = std::get_if<render::BezPath>(&f.shape); p && p->points[0].y == 0.44 * 90) xs.push_back(p->points[0].x);
    return xs;
  };
  const auto first = far_row(0);
  EXPECT_EQ(first.size(), 10u);  // every other one of 20 columns
  // At frame 0, x = 80, the centre of the 160 px frame, must be one of the ten starts.
  EXPECT_NE(std::find(first.begin(), first.end(), 80.0), first.end());
  // Two beats later at speed 1 the rows are back in place with the parity flipped.
  const auto later = far_row(20);
  // Frame 20 at 10 frames per beat is exactly two beats on. The row still holds ten tiles, but 80
  // must no longer be a start, so the parity at the centre has flipped.
  EXPECT_EQ(later.size(), 10u);
  EXPECT_EQ(std::find(later.begin(), later.end(), 80.0), later.end());
}

TEST(PackRetro, ArcadeGridOnAFullHdFrame) {
  const Subject sub("bg-ret-arcade-pixel-glow");
  const render::Scene s = sub.at({0, 10.0f, 1920, 1080});
  size_t squares = 0;
  // This counts solid-colour Rect fills, which include the backdrop. The remainder must be at
  // least one and at most 22 columns by 14, which is 308.
  for (const auto& f : all_of<render::FillCmd>(s))
    if (std::holds_alternative<render::Rect>(f.shape) && std::holds_alternative<Color>(f.brush)) ++squares;
  EXPECT_LE(squares - 1, 22u * 14u);  // minus the backdrop
  EXPECT_GT(squares - 1, 0u);
}

TEST(PackRetro, LaserFanAtIntensityZero) {
  const Subject sub("bg-ret-laser-rays");
  // Three beams at intensity 0 on 160 x 90. Fills 3 to 5 are linear gradients, each starting at
  // (80, -4.5): the frame's centre x, 4.5 px above the top edge.
  const render::Scene s = sub.draw(sub.with({{"intensity", 0}, {"beams", 3}}), {0, 10.0f, 160, 90});
  for (size_t i = 3; i < 6; ++i) {
    const auto& g = brush_of<render::LinearGradient>(fill(s, i));
    EXPECT_EQ(g.stops[0].color.a, q(77));
    EXPECT_EQ(g.start, (Point{80, -4.5}));
  }
  // The middle beam points down apart from its jitter.
  const auto& mid = brush_of<render::LinearGradient>(fill(s, 4));
  // fan = 0.55 * 0.36 * pi, about 0.622 rad. The middle beam's direction may stray from straight
  // down (pi / 2 with y growing downward) by at most an eighth of that, about 0.078 rad or 4.5
  // degrees.
  const double fan = 0.55 * 0.36 * std::numbers::pi;
  EXPECT_LE(std::fabs(std::atan2(mid.end.y - mid.start.y, mid.end.x - mid.start.x) - std::numbers::pi / 2),
            0.125 * fan + 1e-9);
}

TEST(PackRetro, SunBarsAtIntensityZero) {
  const Subject sub("bg-ret-synthwave-sun-bars");
  // At intensity 0 on 160 x 90, fill 5 is a circle of radius 32 * 0.9 = 28.8. Fill 7 is (0.3 + 1.8
  // / 12) * 0.9 * 0.7 = 0.45 * 0.63 = 0.2835 px tall, where 12 is the default bar count. Fill 6 is
  // the colour 0.3 of the way from skyBot to skyTop.
  const render::Scene s = sub.draw(sub.with({{"intensity", 0}}), {0, 10.0f, 160, 90});
  EXPECT_EQ(brush_of<render::RadialGradient>(fill(s, 3)).stops[0].color.a, q(77));
  EXPECT_EQ(std::get<render::Circle>(fill(s, 5).shape).radius, 32 * 0.9);
  const auto& bar = std::get<render::Rect>(fill(s, 7).shape);
  EXPECT_NEAR(bar.height(), (0.3 + 1.8 / 12) * 0.9 * 0.7, 1e-9);
  EXPECT_EQ(solid(fill(s, 6).brush), lerp_color(rgb(0x3d, 0x0a, 0x52), rgb(0x16, 0x00, 0x29), 0.3));
}

}  // namespace
}  // namespace melvox::component::bgtest

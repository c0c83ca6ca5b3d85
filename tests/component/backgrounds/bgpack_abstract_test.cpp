// The Abstract pack: its catalogue, layers and vignettes, how counts are rounded and clamped, and per
// member the geometry it calls out: moire grids past the slider range, Voronoi rows, the
// spirograph's ellipse, flow steps of one length, index contours, ripple rings, Truchet flips,
// constellation links within reach, straight stripes and the warped grid's lines and crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Each row gives id, display name, category, accent colour, tags, description and a control
// schema. The schema's entries are separated by "; ", each reading "key|kind|label|group|default",
// with three further numbers on sliders. The drawing clamps tested below differ from those slider
// numbers: moire lines of 2 draw as 4, though its slider row lists 20 after the default.
const std::vector<CatalogueRow> kAbstract = {
    {"bg-abs-moire", "Moire Interference", "Abstract", "#38bdf8",
     "mood:mysterious, mood:focused, energy:mid, format:music, topic:abstract",
     "Two overlapping line grids drifting into shifting moire bands that snap on the beat. Hypnotic op-art.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; lineA|color|Grid A|Colors|#38bdf8; lineB|color|Grid B|Colors|#f472b6; bgColor|color|Backdrop|Colors|#070912; lines|slider|Line count|Style|60|20|120|2; twist|slider|Twist|Motion|0.12|0|0.4|0.01"},
    {"bg-abs-voronoi", "Voronoi Cells", "Abstract", "#a78bfa",
     "mood:mysterious, mood:dreamy, energy:mid, format:music, topic:abstract",
     "A drifting field of cells shaded by their nearest seed, each cell pulsing brighter on the beat. Crystalline and organic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; c1|color|Color 1|Colors|#a78bfa; c2|color|Color 2|Colors|#22d3ee; c3|color|Color 3|Colors|#f472b6; bgColor|color|Backdrop|Colors|#0a0712; seeds|slider|Seed count|Style|16|6|28|1; grid|slider|Resolution|Style|36|16|44|2"},
    {"bg-abs-spirograph", "Spirograph", "Abstract", "#facc15",
     "mood:elegant, mood:mysterious, energy:mid, format:music, topic:abstract, topic:science",
     "Nested rotating circles tracing glowing hypotrochoid curves, the whole pattern rotating in lock with the beat. Mathematical lace.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; c1|color|Curve A|Colors|#facc15; c2|color|Curve B|Colors|#22d3ee; c3|color|Curve C|Colors|#f472b6; bgColor|color|Backdrop|Colors|#080610; ratio|slider|Gear ratio|Style|7|2|13|1; beatsPerTurn|slider|Beats / turn|Motion|16|4|48|1"},
    {"bg-abs-flowfield", "Flow Field", "Abstract", "#34d399",
     "mood:dreamy, mood:calm, energy:mid, format:music, topic:abstract, topic:nature",
     "Hundreds of short strokes streaming along a smooth, evolving vector field that advances with the tempo. Generative wind.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; c1|color|Stroke A|Colors|#34d399; c2|color|Stroke B|Colors|#60a5fa; bgColor|color|Backdrop|Colors|#060a0c; count|slider|Strokes|Style|320|80|400|10; scale|slider|Field scale|Style|3|1|7|0.5"},
    {"bg-abs-contours", "Contour Rings", "Abstract", "#fb923c",
     "mood:calm, mood:focused, energy:low, format:music, format:podcast, topic:abstract",
     "Topographic concentric contour lines that warp and breathe with the tempo, like an animated elevation map. Cartographic and calm.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; lineColor|color|Contours|Colors|#fb923c; accentColor|color|Accent line|Colors|#fde68a; bgColor|color|Backdrop|Colors|#0b0805; rings|slider|Ring count|Style|22|8|36|1; warp|slider|Warp amount|Motion|0.5|0|1|0.05"},
    {"bg-abs-ripples", "Interference Ripples", "Abstract", "#2dd4bf",
     "mood:dreamy, mood:mysterious, energy:mid, format:music, topic:abstract, topic:water",
     "Overlapping circular wave ripples emitted from several sources on each beat, crossing into shimmering interference. Pond-on-the-downbeat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; c1|color|Wave A|Colors|#2dd4bf; c2|color|Wave B|Colors|#818cf8; bgColor|color|Backdrop|Colors|#05080a; sources|slider|Sources|Style|4|2|7|1; waves|slider|Rings / source|Style|9|4|16|1"},
    {"bg-abs-truchet", "Truchet Tiles", "Abstract", "#f97316",
     "mood:playful, mood:focused, energy:mid, format:music, topic:abstract",
     "A grid of quarter-arc tiles whose orientations flip in rolling beat patterns, weaving endless maze-like paths. Generative tilework.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; lineColor|color|Arcs|Colors|#f97316; altColor|color|Alt arcs|Colors|#fb7185; bgColor|color|Backdrop|Colors|#0c0a08; cols|slider|Columns|Style|14|6|28|1; flip|slider|Flip chance|Motion|0.35|0|0.9|0.05"},
    {"bg-abs-constellation", "Particle Constellation", "Abstract", "#60a5fa",
     "mood:mysterious, mood:focused, energy:mid, format:music, topic:tech, topic:space",
     "Drifting points linked by thin lines whenever they pass close, the whole web flashing brighter on every beat. Networked and alive.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; dotColor|color|Nodes|Colors|#e0f2fe; lineColor|color|Links|Colors|#60a5fa; bgColor|color|Backdrop|Colors|#060810; count|slider|Nodes|Style|60|20|110|2; linkDist|slider|Link distance|Style|16|6|30|1"},
    {"bg-abs-stripes", "Kinetic Stripes", "Abstract", "#ef4444",
     "mood:aggressive, mood:playful, energy:high, format:music, topic:retro, topic:abstract",
     "Bold op-art stripes that bend, slide, and breathe their width with the tempo, throbbing on the beat. Loud, graphic, retro-poster energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; c1|color|Stripe A|Colors|#ef4444; c2|color|Stripe B|Colors|#fafafa; c3|color|Stripe C|Colors|#1d4ed8; bgColor|color|Backdrop|Colors|#111111; stripes|slider|Stripe count|Style|18|6|40|1; bend|slider|Bend|Motion|0.5|0|1|0.05"},
    {"bg-abs-warpgrid", "Warped Grid", "Abstract", "#22d3ee",
     "mood:mysterious, mood:focused, energy:mid, format:music, topic:tech, topic:abstract",
     "A clean square grid pinched and rippled by a travelling sine warp that pumps on every beat. Digital fabric in motion.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; lineColor|color|Grid|Colors|#22d3ee; accentColor|color|Crossings|Colors|#f0abfc; bgColor|color|Backdrop|Colors|#06070d; cells|slider|Cells across|Style|18|6|36|1; warp|slider|Warp depth|Motion|0.6|0|1|0.05"},
};

template <class Shape>
std::vector<Shape> stroked(const render::Scene& s) {
  std::vector<Shape> out;
  for (const auto& k : all_of<render::StrokeCmd>(s))
    if (const auto* p = std::get_if<Shape>(&k.shape)) out.push_back(*p);
  return out;
}

template <class Shape>
size_t filled(const render::Scene& s) {
  size_t n = 0;
  for (const auto& f : all_of<render::FillCmd>(s)) n += std::holds_alternative<Shape>(f.shape);
  return n;
}

// Glow dots are the filled squares with a three-stop radial brush that is not clear at its centre.
size_t glow_count(const render::Scene& s) {
  size_t n = 0;
  for (const auto& f : all_of<render::FillCmd>(s)) {
    const auto* g = std::get_if<render::RadialGradient>(&f.brush);
    // The size test comes first, so stops[0] is read only on three-stop gradients.
    n += g && g->stops.size() == 3 && g->stops[0].color.a > 0;
  }
  return n;
}

// The registry's Abstract members must match these rows field for field and in this order.
TEST(PackBgAbstract, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kAbstract); }

// Renders every member at frame 4 on 160 by 90, then checks how many layers it pushes and how
// strong its vignette is.
TEST(PackBgAbstract, LayersAndVignettesPerMember) {
  struct Case {
    const char* id;
    size_t layers;
    double vignette;
  } cases[] = {{"bg-abs-moire", 1, 0.75},     {"bg-abs-voronoi", 0, 0.6},        {"bg-abs-spirograph", 1, 0.7},
               {"bg-abs-flowfield", 1, 0.6},  {"bg-abs-contours", 0, 0.7},       {"bg-abs-ripples", 1, 0.65},
               {"bg-abs-truchet", 0, 0.6},    {"bg-abs-constellation", 1, 0.6},  {"bg-abs-stripes", 0, 0.5},
               {"bg-abs-warpgrid", 0, 0.65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    const render::Scene s = sub.at({4, 10.0f, 160, 90});
    const auto layers = all_of<render::PushLayerCmd>(s);
    ASSERT_EQ(layers.size(), c.layers);
    for (const auto& l : layers) {
      // Every pushed layer blends with Screen and clips to the whole frame.
      EXPECT_EQ(l.blend.mix, render::Mix::Screen);
      EXPECT_EQ(std::get<render::Rect>(l.clip), (render::Rect{0, 0, 160, 90}));
    }
    // The backdrop first, the vignette in the backdrop colour last.
    const Color bg = solid(fill(s, 0).brush);
    EXPECT_EQ(std::get<render::Rect>(fill(s, 0).shape), (render::Rect{0, 0, 160, 90}));
    ASSERT_TRUE(ends_with_vignette(s, 160, 90));
    const auto& v = std::get<render::RadialGradient>(std::get<render::FillCmd>(s.commands().back()).brush);
    // The vignette's outer stop is the backdrop colour at the quantised alpha, for example 0.75
    // for moire.
    EXPECT_EQ(v.stops[2].color, bg.with_alpha(quantize_alpha(c.vignette)));
  }
}

// Each pair must draw identically. 20.5 becomes 21 and 9.5 becomes 10, while 2.4 rounds to 2 and
// then clamps up to 4. Clamps seen here: lines at least 4, seeds at most 28, sources at least 1,
// strokes within 20 to 400, and cells at most 36.
TEST(PackBgAbstract, CountsRoundFloatsThenClamp) {
  // Each raw value draws as its equivalent: floats round half away from zero, then the clamp.
  struct Case {
    const char* id;
    const char* key;
    json raw, same;
  } cases[] = {
      {"bg-abs-moire", "lines", 2, 4},          {"bg-abs-moire", "lines", 20.5, 21},
      {"bg-abs-voronoi", "seeds", 40, 28},      {"bg-abs-voronoi", "seeds", 10.5, 11},
      {"bg-abs-voronoi", "grid", 3, 8},         {"bg-abs-spirograph", "ratio", 6.5, 7},
      {"bg-abs-spirograph", "ratio", 1, 2},     {"bg-abs-flowfield", "count", 5, 20},
      {"bg-abs-flowfield", "count", 900, 400},  {"bg-abs-contours", "rings", 2, 4},
      {"bg-abs-contours", "rings", 9.5, 10},    {"bg-abs-ripples", "sources", 0, 1},
      {"bg-abs-ripples", "waves", 30, 16},      {"bg-abs-truchet", "cols", 2.4, 4},
      {"bg-abs-constellation", "count", 3, 8},  {"bg-abs-stripes", "stripes", 2, 3},
      {"bg-abs-warpgrid", "cells", 50, 36},     {"bg-abs-warpgrid", "cells", 7.49, 7},
  };
  for (const auto& c : cases) {
    const Subject sub(c.id);
    // Frame 6 on 96 by 54 keeps the scenes small; fingerprints compare whole scenes.
    const Frame at{6, 10.0f, 96, 54};
    EXPECT_EQ(fingerprint(sub.draw(sub.with({{c.key, c.raw}}), at)),
              fingerprint(sub.draw(sub.with({{c.key, c.same}}), at)))
        << c.id << " " << c.key << " " << c.raw.dump();
  }
  // Other numbers are used as stored: a fractional beats per turn changes the spirograph.
  const Subject spiro("bg-abs-spirograph");
  // beatsPerTurn is not rounded, so 16.4 and 16 must give different scenes at frame 30.
  EXPECT_NE(fingerprint(spiro.draw(spiro.with({{"beatsPerTurn", 16.4}}), {30, 10.0f})),
            fingerprint(spiro.draw(spiro.with({{"beatsPerTurn", 16}}), {30, 10.0f})));
  // Floors that are not counts: a scale below 0.5 and beats per turn below 1.
  const Subject flow("bg-abs-flowfield");
  // A field scale below 0.5 draws as 0.5, and beats per turn below 1 draws as 1.
  EXPECT_EQ(fingerprint(flow.draw(flow.with({{"scale", 0.1}}), {6, 10.0f})),
            fingerprint(flow.draw(flow.with({{"scale", 0.5}}), {6, 10.0f})));
  EXPECT_EQ(fingerprint(spiro.draw(spiro.with({{"beatsPerTurn", 0.2}}), {6, 10.0f})),
            fingerprint(spiro.draw(spiro.with({{"beatsPerTurn", 1}}), {6, 10.0f})));
}

TEST(PackBgAbstract, MoireGridsGrowWithTheCountUpToACapAndKeepAnAlphaFloor) {
  const Subject sub("bg-abs-moire");
  // A raw count far past any frame's pixels stops at 10000 lines a side, so the scene stays bounded.
  for (auto [lines, per_grid] : {std::pair{60.0, 121u}, {2.0, 9u}, {500.0, 1001u}, {1e12, 20001u}}) {
    const render::Scene s = sub.draw(sub.with({{"lines", lines}}), {0, 10.0f, 160, 90});
    EXPECT_EQ(stroked<render::Line>(s).size(), 2 * per_grid) << lines;
  }
  const auto strokes = all_of<render::StrokeCmd>(sub.at({0, 10.0f, 160, 90}));
  // At the default intensity of 0.7 the line alpha is q(119); intensity 0 still leaves q(70).
  EXPECT_EQ(solid(strokes[0].brush).a, q(119));
  // On the beat grid A is upright about the centre and grid B kicks round by 0.22 * intensity.
  EXPECT_EQ(strokes[0].transform, (render::Affine{1, 0, -0.0, 1, 80, 45}));
  // Grid B's angle is 0.18 + 0.22 * 0.7 = 0.334 radians. strokes[121] is grid B's first line
  // because grid A fills indices 0 to 120.
  const double thetaB = 0.18 + 0.22 * 0.7;
  EXPECT_NEAR(strokes[121].transform.a, std::cos(thetaB), 1e-12);
  EXPECT_NEAR(strokes[121].transform.b, std::sin(thetaB), 1e-12);
  // Lines j = -N..N at spacing D / N, grid B offset by half a spacing, each spanning 2D.
  const double D = std::hypot(160.0, 90.0), R = D / 60;
  const auto& a0 = std::get<render::Line>(strokes[0].shape);
  EXPECT_NEAR(a0.p0.x, -60 * R, 1e-9);
  EXPECT_EQ(a0.p0.y, -D);
  EXPECT_EQ(a0.p1.y, D);
  EXPECT_NEAR(std::get<render::Line>(strokes[121].shape).p0.x, -60 * R + 0.5 * R, 1e-9);
  EXPECT_EQ(strokes[0].style.width, 0.6);
  const auto dim = all_of<render::StrokeCmd>(sub.draw(sub.with({{"intensity", 0}}), {0, 10.0f, 160, 90}));
  EXPECT_EQ(solid(dim[0].brush).a, q(70));
}

TEST(PackBgAbstract, VoronoiRowsFollowTheAspect) {
  const Subject sub("bg-abs-voronoi");
  struct Case {
    uint32_t w, h;
    size_t cells;
  } cases[] = {{1920, 1080, 20 * 36}, {1080, 1920, 28 * 36}, {0, 0, 0}, {0, 90, 28 * 36}};
  // Cells number 20 * 36 at 1920 by 1080 and 28 * 36 for a portrait frame. A zero width with
  // height 90 still gives 28 * 36, while a zero-sized frame gives no cells.
  for (const auto& c : cases) {
    const render::Scene s = sub.at({3, 10.0f, c.w, c.h});
    // Two Rect fills are not cells: the backdrop and the vignette.
    EXPECT_EQ(filled<render::Rect>(s) - 2, c.cells) << c.w << "x" << c.h;  // less backdrop and vignette
  }
  const render::Scene s = sub.at({3, 10.0f, 1920, 1080});
  const auto& cell = std::get<render::Rect>(fill(s, 1).shape);
  // Cells are 1920 / 36, about 53.3 px, wide and 1080 / 20 = 54 px tall.
  EXPECT_NEAR(cell.x1 - cell.x0, 1920.0 / 36, 1e-9);
  EXPECT_NEAR(cell.y1 - cell.y0, 54, 1e-9);
  // Cells are opaque mixes of the backdrop toward their seed's colour.
  for (size_t i = 1; i <= 720; ++i) EXPECT_EQ(solid(fill(s, i).brush).a, 1.0f);
}

TEST(PackBgAbstract, VoronoiCellsTakeTheNearestSeedAndDarkenAtBorders) {
  // Two seeds only: every cell is painted by one of two palette colours, and cells on the border
  // between them are darker (closer to the backdrop) than cells deep inside either region.
  const Subject sub("bg-abs-voronoi");
  // A black backdrop and full intensity make cell brightness directly comparable.
  const json cfg = sub.with({{"seeds", 2}, {"bgColor", "#000000"}, {"intensity", 1}});
  const render::Scene s = sub.draw(cfg, {0, 10.0f, 320, 180});
  float darkest = 1, brightest = 0;
  // Skips command 0 (the backdrop) and the last command (the vignette). Brightness here is r + g +
  // b.
  for (size_t i = 1; i < s.commands().size() - 1; ++i) {
    const Color c = solid(fill(s, i).brush);
    darkest = std::min(darkest, c.r + c.g + c.b);
    brightest = std::max(brightest, c.r + c.g + c.b);
  }
  // The darkest cell must be under half as bright as the brightest, which shows the darkening at
  // borders.
  EXPECT_LT(darkest, 0.5f * brightest);
}

TEST(PackBgAbstract, SpirographWithRatioTwoTracesAnEllipse) {
  const Subject sub("bg-abs-spirograph");
  // Speed 0 and frame 0: no rotation, no wobble, the full beat swell.
  const render::Scene s = sub.draw(sub.with({{"ratio", 2}, {"speed", 0}}), {0, 10.0f, 160, 90});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 3u);
  // U is 0.9 here and 10.8 at 1920 by 1080, a hundredth of the frame height in both. R = 38 * 0.9
  // * 1.084, about 37.07.
  const double U = 0.9, R = 38 * U * (1 + 0.12 * 0.7);
  const auto& path = std::get<render::BezPath>(strokes[0].shape);
  // 361 points close the curve: the last point returns to the first.
  ASSERT_EQ(path.points.size(), 361u);
  EXPECT_EQ(path.verbs.back(), render::PathVerb::Line);
  // With ratio 2 the curve is an ellipse centred at (80, 45), with semi-axes R/2 + d and R/2 - d,
  // so every point must satisfy the ellipse equation.
  const double d = 0.55 * R / 2;
  for (const auto& p : path.points) {
    const double ex = (p.x - 80) / (R / 2 + d), ey = (p.y - 45) / (R / 2 - d);
    EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-9);
  }
  EXPECT_NEAR(path.points.front().x, path.points.back().x, 1e-9);
  // Widths step down per curve and never go under half a pixel; alphas fade per curve.
  const double widths[] = {0.5, 0.5, 0.5};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strokes[i].style.width, widths[i]);
    // Alphas are 0.88, about 0.722 and about 0.563 for curves 0 to 2.
    EXPECT_EQ(solid(strokes[i].brush).a, quantize_alpha((1 - 0.18 * i) * 0.88));
  }
  const auto wide = all_of<render::StrokeCmd>(sub.at({0, 10.0f, 1920, 1080}));
  // At 1920 by 1080 the widths clear the floor: 3.024 for curve 0 and 1.944 for curve 2.
  EXPECT_NEAR(wide[0].style.width, 0.28 * 10.8, 1e-12);
  EXPECT_NEAR(wide[2].style.width, 0.18 * 10.8, 1e-12);
}

TEST(PackBgAbstract, FlowStrokesTakeFourStepsOfOneLength) {
  const Subject sub("bg-abs-flowfield");
  for (double intensity : {0.0, 0.6, 1.0}) {
    const render::Scene s = sub.draw(sub.with({{"intensity", intensity}}), {7, 10.0f, 160, 90});
    const auto paths = stroked<render::BezPath>(s);
    ASSERT_EQ(paths.size(), 320u);
    // Step length is (0.8 * intensity + 0.6) * 4 * 0.9: 2.16 at intensity 0, 3.888 at 0.6 and 5.04
    // at 1.
    const double L = (0.8 * intensity + 0.6) * 4 * 0.9;
    for (const auto& p : paths) {
      // Five points make four steps, each of length L.
      ASSERT_EQ(p.points.size(), 5u);
      for (size_t k = 1; k < 5; ++k) {
        const double step = std::hypot(p.points[k].x - p.points[k - 1].x, p.points[k].y - p.points[k - 1].y);
        ASSERT_NEAR(step, L, 1e-9);
      }
      // Starts lie inside the frame.
      EXPECT_GE(p.points[0].x, 0);
      EXPECT_LT(p.points[0].x, 160);
    }
  }
  // The field evolves with the beats: the same stroke heads elsewhere later.
  const auto a = stroked<render::BezPath>(sub.at({0, 10.0f, 160, 90}));
  const auto b = stroked<render::BezPath>(sub.at({40, 10.0f, 160, 90}));
  // Stroke 0's end point must differ between frames 0 and 40.
  EXPECT_NE(a[0].points[4], b[0].points[4]);
}

TEST(PackBgAbstract, EveryFifthContourIsTheAccentAtDoubleWidth) {
  const Subject sub("bg-abs-contours");
  const render::Scene s = sub.draw(sub.with({{"rings", 10}}), {0, 10.0f, 1920, 1080});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 10u);
  const Color accent = rgb(0xfd, 0xe6, 0x8a), line = rgb(0xfb, 0x92, 0x3c);
  // The base width is 0.22 * 10.8 = 2.376 px. Rings 5 and 10 take the accent colour at 4.752 px.
  const double sw = 0.22 * 10.8;
  for (size_t k = 1; k <= 10; ++k) {
    const auto& st = strokes[k - 1];
    const bool index = k % 5 == 0;
    EXPECT_NEAR(st.style.width, index ? 2 * sw : sw, 1e-12) << k;
    EXPECT_EQ(solid(st.brush).with_alpha(1), index ? accent : line) << k;
    const auto& path = std::get<render::BezPath>(st.shape);
    // Each ring has 121 points and ends with a closing verb.
    ASSERT_EQ(path.points.size(), 121u);
    EXPECT_EQ(path.verbs.back(), render::PathVerb::Close);
  }
  // Ring alphas fall outward from ((1 - 0.1) 0.5 + 0.18) 0.86.
  EXPECT_EQ(solid(strokes[0].brush).a, quantize_alpha((0.9 * 0.5 + 0.18) * 0.86));
  EXPECT_EQ(solid(strokes[9].brush).a, quantize_alpha(0.18 * 0.86));
  // Ring 10 sits around 0.6 of the diagonal: its mean radius is within the warp of it.
  const auto& outer = std::get<render::BezPath>(strokes[9].shape);
  double mean = 0;
  // Averages the distance of the first 120 points from the centre (960, 540).
  for (size_t j = 0; j < 120; ++j) mean += std::hypot(outer.points[j].x - 960, outer.points[j].y - 540) / 120;
  // Rmax is about 1321.7 px, and the mean must lie within 2 percent of Rmax of 1.072 Rmax.
  const double Rmax = 0.6 * std::hypot(1920.0, 1080.0);
  EXPECT_NEAR(mean, Rmax * (1 + 0.6 * 0.12), 0.02 * Rmax);
}

TEST(PackBgAbstract, RipplesSkipTinyAndFadedRings) {
  const Subject sub("bg-abs-ripples");
  // A raw source count of 0 still draws one source.
  const render::Scene one = sub.draw(sub.with({{"sources", 0}}), {5, 10.0f, 160, 90});
  // Each source has one glow dot, so glow_count counts sources.
  EXPECT_EQ(glow_count(one), 1u);
  for (uint32_t frame : {0u, 5u, 13u}) {
    const render::Scene s = sub.at({frame, 10.0f, 160, 90});
    // At frames 0, 5 and 13 there are 4 sources, with at most 9 rings each.
    EXPECT_EQ(glow_count(s), 4u);
    const auto rings = all_of<render::StrokeCmd>(s);
    EXPECT_LE(rings.size(), 4u * 9u);
    EXPECT_GT(rings.size(), 0u);
    for (const auto& r : rings) {
      const double rho = std::get<render::Circle>(r.shape).radius;
      // u is the radius over 0.6 of the diagonal, about 110.1 px here. Each drawn ring must lie
      // between 1 px and that reach, with alpha above q(2) and width 0.6.
      const double u = rho / (0.6 * std::hypot(160.0, 90.0));
      EXPECT_GT(rho, 1);
      EXPECT_LT(u, 1);
      EXPECT_GT(solid(r.brush).a, q(2));
      EXPECT_EQ(r.style.width, 0.6);
    }
  }
  // Between beats (the flash at 0.5) a ring is gone by u of about 0.964.
  const render::Scene late = sub.draw(sub.with({{"intensity", 0}}), {5, 10.0f, 160, 90});
  // At intensity 0 on frame 5, every ring radius stays under about 106.2 px.
  for (const auto& r : all_of<render::StrokeCmd>(late))
    EXPECT_LT(std::get<render::Circle>(r.shape).radius, 0.9637 * 0.6 * std::hypot(160.0, 90.0));
}

TEST(PackBgAbstract, TruchetTilesFlipOnlyWithAChance) {
  const Subject sub("bg-abs-truchet");
  // 1920 x 1080 with 14 columns: 137.14 pixel tiles, 8 rows, two arcs each.
  const render::Scene s = sub.at({0, 10.0f, 1920, 1080});
  const auto arcs = all_of<render::StrokeCmd>(s);
  // With 8 rows that makes 14 * 8 * 2 = 224 arcs.
  ASSERT_EQ(arcs.size(), 14u * 8u * 2u);
  const double tile = 1920.0 / 14;
  // Arc width is 0.16 of the tile, about 21.9 px, and each arc has 11 points.
  EXPECT_NEAR(arcs[0].style.width, 0.16 * tile, 1e-9);
  const auto& first = std::get<render::BezPath>(arcs[0].shape);
  ASSERT_EQ(first.points.size(), 11u);
  // On the beat the arcs are at half brightness: (0.6 + 0.4 * 0.6) * 0.5.
  EXPECT_EQ(solid(arcs[0].brush).a, quantize_alpha(0.84 * 0.5));
  EXPECT_EQ(solid(all_of<render::StrokeCmd>(sub.at({9, 10.0f, 1920, 1080}))[0].brush).a,
            quantize_alpha(0.84 * (0.5 + 0.5 * 0.9)));
  // Neighbouring tiles alternate colours.
  EXPECT_EQ(solid(arcs[0].brush).with_alpha(1), rgb(0xf9, 0x73, 0x16));
  EXPECT_EQ(solid(arcs[2].brush).with_alpha(1), rgb(0xfb, 0x71, 0x85));

  // Prints every arc point with %.17g, so equal strings mean equal doubles. The 48-byte buffer
  // fits two such numbers.
  auto shapes = [&](const json& cfg, uint32_t frame) {
    std::string out;
    char buf[48];
    for (const auto& a : stroked<render::BezPath>(sub.draw(cfg, {frame, 10.0f, 160, 90})))
      for (const auto& p : a.points) {
        std::snprintf(buf, sizeof buf, "%.17g %.17g;", p.x, p.y);
        out += buf;
      }
    return out;
  };
  // Without a flip chance (or without intensity) the pattern never changes; with one it re-rolls per beat.
  for (const json& still : {sub.with({{"flip", 0}}), sub.with({{"intensity", 0}})})
    EXPECT_EQ(shapes(still, 0), shapes(still, 35));
  const json lively = sub.with({{"flip", 0.9}, {"intensity", 1}});
  // Frames 0 and 10 differ while 10 and 19 match, so a flip pattern holds until the next re-roll.
  EXPECT_NE(shapes(lively, 0), shapes(lively, 10));
  EXPECT_EQ(shapes(lively, 10), shapes(lively, 19));
  // At speed 0 the beat index stays 0, so the flips never change.
  const json frozen = sub.with({{"flip", 0.9}, {"intensity", 1}, {"speed", 0}});
  EXPECT_EQ(shapes(frozen, 0), shapes(frozen, 57));
}

TEST(PackBgAbstract, ConstellationLinksStayWithinReach) {
  const Subject sub("bg-abs-constellation");
  for (uint32_t frame : {0u, 6u, 90u}) {
    const render::Scene s = sub.at({frame, 10.0f, 160, 90});
    // Links may be at most 16 * 0.9 = 14.4 px long, and both ends must lie inside the 160 by 90
    // frame.
    const double L = 16 * 0.9;
    const auto links = stroked<render::Line>(s);
    EXPECT_GT(links.size(), 0u);
    for (const auto& l : links) {
      const double d = std::hypot(l.p0.x - l.p1.x, l.p0.y - l.p1.y);
      EXPECT_LE(d, L + 1e-9);
      for (const Point& p : {l.p0, l.p1}) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 160);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 90);
      }
    }
    // One glow per node: 60 at the default count.
    EXPECT_EQ(glow_count(s), 60u);
  }
  // Below 8 nodes it draws 8; the links come before the nodes.
  const render::Scene few = sub.draw(sub.with({{"count", 2}}), {0, 10.0f, 160, 90});
  EXPECT_EQ(glow_count(few), 8u);
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto strokes = indices_of<render::StrokeCmd>(s);
  const auto fills = indices_of<render::FillCmd>(s);
  // fills[0] is the backdrop, so the last stroke coming before fills[1] puts every link ahead of
  // every node.
  EXPECT_LT(strokes.back(), fills[1]);
}

TEST(PackBgAbstract, StripesAreStraightWithoutBend) {
  const Subject sub("bg-abs-stripes");
  const render::Scene s = sub.draw(sub.with({{"bend", 0}}), {4, 10.0f, 160, 90});
  size_t stripes = 0;
  for (const auto& f : all_of<render::FillCmd>(s)) {
    const auto* p = std::get_if<render::BezPath>(&f.shape);
    if (!p) continue;
    ++stripes;
    // With bend 0 each stripe has 30 points: 15 down its left edge at one x and 15 down its right
    // edge at another, then it closes.
    ASSERT_EQ(p->points.size(), 30u);
    EXPECT_EQ(p->verbs.back(), render::PathVerb::Close);
    for (size_t j = 0; j < 15; ++j) {
      EXPECT_EQ(p->points[j].x, p->points[0].x);
      EXPECT_EQ(p->points[15 + j].x, p->points[15].x);
    }
    EXPECT_LT(p->points[0].x, p->points[15].x);
    // Point 14 ends the left edge at the bottom of the frame, y 90.
    EXPECT_EQ(p->points[14].y, 90);
    // At intensity 0.7 the stripe alpha is 0.85 + 0.15 * 0.7 = 0.955.
    EXPECT_EQ(solid(f.brush).a, quantize_alpha(0.85 + 0.15 * 0.7));
  }
  EXPECT_EQ(stripes, 18u);
  // A stripe count of 2 draws 3 stripes.
  EXPECT_EQ(filled<render::BezPath>(sub.draw(sub.with({{"stripes", 2}}), {4, 10.0f, 160, 90})), 3u);
  // Half a beat on, stripe i stands at (0.5 + i) / n of the width.
  size_t i = 0;
  for (const auto& f : all_of<render::FillCmd>(sub.draw(sub.with({{"bend", 0}}), {5, 10.0f, 160, 90})))
    if (const auto* p = std::get_if<render::BezPath>(&f.shape)) {
      // The midpoint of stripe i at frame 5, for example stripe 0 at 160 / 36, about 4.44 px.
      EXPECT_NEAR((p->points[0].x + p->points[15].x) / 2, (0.5 + i) / 18 * 160, 1e-9) << i;
      ++i;
    }
}

TEST(PackBgAbstract, WarpGridLinesAndCrossings) {
  const Subject sub("bg-abs-warpgrid");
  struct Case {
    uint32_t w, h;
    size_t rows;
  } cases[] = {{1920, 1080, 10}, {1080, 1920, 24}, {160, 90, 10}};
  for (const auto& c : cases) {
    const render::Scene s = sub.at({2, 10.0f, c.w, c.h});
    const auto lines = stroked<render::BezPath>(s);
    // rows + 1 horizontal lines of 19 points come first, then 19 vertical lines of rows + 1
    // points. A circle marks every crossing.
    ASSERT_EQ(lines.size(), (c.rows + 1) + 19) << c.w << "x" << c.h;
    EXPECT_EQ(lines[0].points.size(), 19u);
    EXPECT_EQ(lines.back().points.size(), c.rows + 1);
    EXPECT_EQ(filled<render::Circle>(s), (c.rows + 1) * 19);
  }
  // Without warp the grid is straight and square on the frame.
  const render::Scene flat = sub.draw(sub.with({{"warp", 0}}), {2, 10.0f, 1920, 1080});
  const auto lines = stroked<render::BezPath>(flat);
  // At warp 0, row r lies at y = 108r and column c at x = 1920c / 18, about 106.7c.
  for (size_t r = 0; r <= 10; ++r)
    for (const auto& p : lines[r].points) EXPECT_NEAR(p.y, r * 108.0, 1e-9);
  for (size_t c = 0; c <= 18; ++c)
    for (const auto& p : lines[11 + c].points) EXPECT_NEAR(p.x, c * 1920.0 / 18, 1e-9);
  // Nothing but backdrop and vignette once the line alpha is gone.
  const render::Scene off = sub.draw(sub.with({{"intensity", -1}}), {2, 10.0f, 160, 90});
  // Intensity -1 removes the lines and the crossings, leaving only the backdrop and the vignette.
  EXPECT_EQ(off.commands().size(), 2u);
}

}  // namespace
}  // namespace melvox::component::bgtest

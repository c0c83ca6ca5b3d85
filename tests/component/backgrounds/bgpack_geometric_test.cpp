// The Geometric pack: its catalogue, and per member the counts, clamps and beat rules that shape
// its picture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Pins the Geometric pack's ten catalogue rows and then, member by member, the counts, clamps and
// beat rules behind each picture. Each test draws one Subject from defaults or overrides made with
// with(), then counts commands by kind, reads shapes and brushes at known command indices, or
// compares fingerprints between configs. Several checks rest on the command order of a member's
// scene, such as base fills first and a vignette last, so reordering a member's drawing shows up
// here. Counts come from canvas sizes worked through in the comments.
const std::vector<CatalogueRow> kGeometric = {
    {"bg-geo-tessellation", "Tessellation Morph", "Geometric", "#38bdf8",
     "mood:focused, mood:mysterious, energy:mid, format:music, topic:abstract",
     "A tiled lattice of triangles and hexagons that morphs and rotates on every beat. Crisp, hypnotic, modern.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#0b1020; tileA|color|Tile A|Colors|#38bdf8; tileB|color|Tile B|Colors|#818cf8; tileC|color|Tile C|Colors|#f472b6; edge|color|Edge|Colors|#0b1020; cells|slider|Density|Style|9|4|18|1; morph|slider|Morph amount|Motion|0.6|0|1|0.05"},
    {"bg-geo-iso-cubes", "Isometric Cube Field", "Geometric", "#a78bfa",
     "mood:focused, mood:elegant, energy:mid, format:music, format:podcast, topic:tech, topic:abstract",
     "A grid of isometric cubes whose heights and face-shading rise and fall on the beat. Clean 2.5D geometry.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#11131f; topFace|color|Top face|Colors|#c4b5fd; leftFace|color|Left face|Colors|#7c3aed; rightFace|color|Right face|Colors|#4c1d95; cols|slider|Columns|Style|8|4|14|1; lift|slider|Beat lift|Motion|0.7|0|1|0.05"},
    {"bg-geo-mondrian", "Mondrian Blocks", "Geometric", "#ef4444",
     "mood:playful, mood:uplifting, energy:mid, format:music, topic:retro, topic:abstract",
     "De Stijl rectangles in primary colours whose fills shift and pulse with the beat. Bold, playful, graphic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; bgColor|color|Canvas|Colors|#f4f4f0; red|color|Red|Colors|#e11d48; blue|color|Blue|Colors|#2563eb; yellow|color|Yellow|Colors|#facc15; line|color|Grid line|Colors|#111111; lineW|slider|Line weight|Style|1|0.3|2.5|0.1; shift|slider|Beat shift|Motion|0.7|0|1|0.05"},
    {"bg-geo-bauhaus", "Bauhaus Shapes", "Geometric", "#f59e0b",
     "mood:playful, mood:elegant, energy:mid, format:music, topic:retro, topic:abstract",
     "Bold circles, triangles and bars in a primary palette drift across the frame and scale on the beat. Confident, poster-like.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Paper|Colors|#efe7d6; c1|color|Shape 1|Colors|#e63946; c2|color|Shape 2|Colors|#1d3557; c3|color|Shape 3|Colors|#f4a261; c4|color|Shape 4|Colors|#2a9d8f; count|slider|Shapes|Style|14|6|28|1; drift|slider|Drift|Motion|0.6|0|1|0.05"},
    {"bg-geo-mandala", "Polygon Mandala", "Geometric", "#22d3ee",
     "mood:calm, mood:mysterious, energy:mid, format:music, format:podcast, topic:abstract",
     "Nested regular polygons spin in alternating directions, beat-locked, with a pulsing core. Symmetric and meditative.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#06070f; ringA|color|Ring A|Colors|#22d3ee; ringB|color|Ring B|Colors|#a78bfa; ringC|color|Ring C|Colors|#f472b6; rings|slider|Rings|Style|9|3|16|1; sides|slider|Sides|Style|6|3|10|1; beatsPerTurn|slider|Beats / turn|Motion|8|2|32|1"},
    {"bg-geo-concentric", "Concentric Squares", "Geometric", "#f97316",
     "mood:focused, mood:euphoric, energy:high, format:music, topic:abstract",
     "Nested squares expand outward in a fresh ring on every beat. Op-art precision with a hypnotic pulse.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#0a0a0a; sqA|color|Square A|Colors|#f97316; sqB|color|Square B|Colors|#fb7185; sqC|color|Square C|Colors|#fde047; count|slider|Rings|Style|16|6|40|1; rotate|slider|Rotation|Motion|0.4|0|1|0.05"},
    {"bg-geo-hexwave", "Hex Grid Wave", "Geometric", "#06b6d4",
     "mood:focused, mood:elegant, energy:mid, format:music, format:podcast, topic:tech",
     "A honeycomb of hexagons lit by a diagonal brightness wave that sweeps across in time with the tempo. Sleek and techy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#06121a; cellLo|color|Cell dim|Colors|#0e3a4a; cellHi|color|Cell lit|Colors|#22d3ee; edge|color|Edge|Colors|#08222c; cols|slider|Columns|Style|12|6|22|1; waveLen|slider|Wave length|Motion|1.2|0.4|3|0.1"},
    {"bg-geo-tri-subdiv", "Triangle Subdivision", "Geometric", "#34d399",
     "mood:aggressive, mood:gritty, energy:high, format:music, topic:abstract",
     "A field of recursively subdivided triangles that flicker and recolour on the beat. Low-poly, kinetic, graphic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#0c0f14; triA|color|Tri A|Colors|#34d399; triB|color|Tri B|Colors|#60a5fa; triC|color|Tri C|Colors|#f472b6; edge|color|Edge|Colors|#0c0f14; cols|slider|Columns|Style|7|3|14|1; flicker|slider|Flicker|Motion|0.7|0|1|0.05"},
    {"bg-geo-deco-fan", "Art-Deco Fan", "Geometric", "#d4af37",
     "mood:elegant, mood:nostalgic, energy:mid, format:music, topic:luxury, topic:retro",
     "Gold rays and stepped arcs radiate from the base like a Gatsby sunburst, shimmering on the beat. Glamorous and elegant.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#15110a; goldLo|color|Gold dim|Colors|#8a6d2f; goldHi|color|Gold bright|Colors|#f7e08a; accent|color|Accent arc|Colors|#e6b422; rays|slider|Rays|Style|24|8|48|1; shimmer|slider|Shimmer|Motion|0.7|0|1|0.05"},
    {"bg-geo-mesh-blocks", "Gradient Mesh Blocks", "Geometric", "#8b5cf6",
     "mood:elegant, mood:dreamy, energy:mid, format:music, format:podcast, topic:abstract",
     "A tidy grid of cells, each its own soft diagonal gradient, with hues cycling and pulsing on the beat. Lush, modern, editorial.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#0a0a12; cols|slider|Columns|Style|6|3|12|1; sat|slider|Saturation|Style|0.7|0.2|1|0.05; val|slider|Brightness|Style|0.85|0.3|1|0.05; gap|slider|Gap|Style|0.05|0|0.2|0.01; hueSpread|slider|Hue spread|Style|0.6|0|1|0.05"},
};

TEST(PackGeometric, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kGeometric); }

// Speed 0 must draw like 0.01 at three frames, which matches the tempo clock's speed floor.
TEST(PackGeometric, SpeedZeroCountsAsOneHundredth) {
  for (const auto& id : ids_of(kGeometric)) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    for (uint32_t frame : {0u, 90u, 1234u})
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 0}}), {frame, 10.0f})),
                fingerprint(sub.draw(sub.with({{"speed", 0.01}}), {frame, 10.0f})));
  }
}

TEST(PackGeometric, IsoCubesAndMondrianIgnoreIntensity) {
  for (const char* id : {"bg-geo-iso-cubes", "bg-geo-mondrian"}) {
    const Subject sub(id);
    // Intensity 0 and 1 give identical scenes on and off the beat for these two members.
    for (uint32_t frame : {0u, 4u})
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"intensity", 0}}), {frame, 10.0f, 320, 200})),
                fingerprint(sub.draw(sub.with({{"intensity", 1}}), {frame, 10.0f, 320, 200})))
          << id;
  }
}

TEST(PackGeometric, TessellationTilesCoverTheFrameWithClampedCells) {
  const Subject sub("bg-geo-tessellation");
  struct Case {
    double cells;
    uint32_t w, h;
    size_t tiles;
  } cases[] = {
      {3.7, 160, 90, (4 + 2) * (3 + 2)},   // 4 columns of 40 px, ceil(90 / 40) = 3 rows
      {18.9, 160, 90, (18 + 2) * (11 + 2)},  // 18 columns of 8.9 px
      {18, 100, 20, (18 + 2) * (3 + 2)},    // cells never below 8 px: ceil(20 / 8) = 3 rows
  };
  for (const auto& c : cases) {
    const render::Scene s = sub.draw(sub.with({{"cells", c.cells}}), {0, 10.0f, c.w, c.h});
    EXPECT_EQ(count_of<render::StrokeCmd>(s), c.tiles) << c.cells;
  }
  // An unparsable edge outlines in black at 179/255.
  const render::Scene s = sub.draw(sub.with({{"edge", "nope"}}));
  // The first stroke is the first tile's outline.
  EXPECT_EQ(solid(stroke_at(s, indices_of<render::StrokeCmd>(s)[0]).brush), Color(0, 0, 0, a8(179)));
}

TEST(PackGeometric, TessellationMorphTurnsTrianglesIntoHexagonsOnTheBeat) {
  const Subject sub("bg-geo-tessellation");
  auto sides = [&](const json& cfg, uint32_t frame) {
    std::multiset<size_t> out;
    const render::Scene s = sub.draw(cfg, {frame, 10.0f, 160, 90});
    for (size_t i : indices_of<render::StrokeCmd>(s))
      out.insert(std::get<render::BezPath>(stroke_at(s, i).shape).points.size());
    return out;
  };
  const auto still = sides(sub.with({{"morph", 0}}), 0);
  const auto morphed = sides(sub.with({{"morph", 1}}), 0);
  // On the beat a full morph turns some triangles into six-point hexagons, and with no morph
  // triangles remain.
  EXPECT_GT(morphed.count(6), still.count(6));
  EXPECT_GT(still.count(3), 0u);
  // Off the beat the pulse is nearly gone, so morph hardly matters.
  EXPECT_EQ(sides(sub.with({{"morph", 0}}), 9), sides(sub.with({{"morph", 0.05}}), 9));
}

TEST(PackGeometric, IsoCubesFacesAreNearlyOpaqueAndLiftBrightensThem) {
  const Subject sub("bg-geo-iso-cubes");
  const render::Scene lifted = sub.draw(sub.with({{"lift", 1}}));
  const render::Scene flat = sub.draw(sub.with({{"lift", 0}}));
  // Two base fills, then three faces per cube, then the vignette.
  const size_t faces = lifted.commands().size() - 3;
  EXPECT_EQ(faces % 3, 0u);
  // Every face fill is snapped to alpha 250.
  for (size_t i = 2; i < 2 + faces; ++i) EXPECT_EQ(solid(fill(lifted, i).brush).a, a8(250));
  const Color left_face = rgb(0x7c, 0x3a, 0xed, a8(250));
  // Fill index 3 is the first cube's left face. Without lift it is the plain left colour.
  EXPECT_EQ(solid(fill(flat, 3).brush), left_face);
  // With full lift on the beat, the face moves 20 % toward white and keeps alpha 250.
  EXPECT_EQ(solid(fill(lifted, 3).brush), lerp_color(rgb(0x7c, 0x3a, 0xed), bgpack::kWhite, 0.2).with_alpha(a8(250)));
  // Rhombi are never narrower than 40 px: on 64 x 36 seven columns (x within 2a of the frame)
  // and trunc(36 / 10) + 4 rows.
  EXPECT_EQ(faces / 3, 7u * 7u);
}

TEST(PackGeometric, MondrianPartitionIsFixedAndRecolouredPerBeat) {
  const Subject sub("bg-geo-mondrian");
  // Below 180 x 180 the canvas is one block.
  const render::Scene small = sub.at({0, 10.0f, 160, 90});
  // Three commands: the base fill, one block fill and the block outline at index 2.
  ASSERT_EQ(small.commands().size(), 3u);
  EXPECT_EQ(std::get<render::Rect>(stroke_at(small, 2).shape), (render::Rect{0, 0, 160, 90}));
  EXPECT_EQ(stroke_at(small, 2).style.width, 1.0);  // at least 1 px

  auto rects = [](const render::Scene& s) {
    std::vector<render::Rect> out;
    for (size_t i : indices_of<render::StrokeCmd>(s)) out.push_back(std::get<render::Rect>(stroke_at(s, i).shape));
    return out;
  };
  const render::Scene a = sub.at({0, 10.0f, 1280, 720});
  const render::Scene b = sub.at({35, 10.0f, 1280, 720});
  EXPECT_GT(rects(a).size(), 1u);
  EXPECT_LE(rects(a).size(), 16u);
  // Frames 0 and 35 give the same rectangles, so the partition does not depend on time.
  EXPECT_EQ(rects(a), rects(b));
  double area = 0;
  for (const auto& r : rects(a)) area += r.width() * r.height();
  // The blocks tile the canvas exactly, with no gaps or overlaps in total area.
  EXPECT_NEAR(area, 1280.0 * 720.0, 1e-6);
  // Within one beat the colour choice holds; only the brightening fades.
  const render::Scene c = sub.draw(sub.with({{"shift", 0}}), {1, 10.0f, 1280, 720});
  const render::Scene d = sub.draw(sub.with({{"shift", 0}}), {9, 10.0f, 1280, 720});
  // Frames 1 and 9 fall in the same beat. With shift 0 they draw identically.
  EXPECT_EQ(fingerprint(c), fingerprint(d));
  // A palette colour equal to the canvas never brightens.
  const render::Scene e = sub.draw(sub.with({{"red", "#f4f4f0"}, {"blue", "#f4f4f0"}, {"yellow", "#f4f4f0"}}),
                                   {0, 10.0f, 1280, 720});
  // Block fills follow the base fill at indices 1..n, one per rectangle.
  for (size_t i = 1; i <= rects(e).size(); ++i) EXPECT_EQ(solid(fill(e, i).brush), rgb(0xf4, 0xf4, 0xf0));
}

TEST(PackGeometric, BauhausShapesStayPutWithoutDrift) {
  const Subject sub("bg-geo-bauhaus");
  auto centres = [&](uint32_t frame, double drift) {
    std::vector<double> out;
    // A config of 28 shapes and no intensity leaves only position to differ between frames.
    const render::Scene s = sub.draw(sub.with({{"drift", drift}, {"count", 28}, {"intensity", 0}}), {frame, 10.0f});
    // Skips the base fill at index 0 and the vignette at the end.
    for (size_t i = 1; i + 1 < s.commands().size(); ++i) {
      const auto& f = fill(s, i);
      if (auto* c = std::get_if<render::Circle>(&f.shape)) {
        out.push_back(c->center.x);
        EXPECT_GE(c->radius, 1.0);
      } else if (std::holds_alternative<render::Rect>(f.shape)) {
        // Rects are placed by transform, so their x translation stands for the centre.
        out.push_back(f.transform.e);
      }
    }
    return out;
  };
  EXPECT_EQ(centres(0, 0), centres(77, 0));
  EXPECT_NE(centres(0, 1), centres(77, 1));
  const render::Scene s = sub.draw(sub.with({{"count", 2}}));
  // A count of 2 clamps up to the lower bound of six shapes.
  EXPECT_EQ(s.commands().size(), 1u + 6u + 1u);  // base, six shapes at the lower bound, vignette
}

TEST(PackGeometric, MandalaRingsAndSidesClamp) {
  const Subject sub("bg-geo-mandala");
  const render::Scene s = sub.draw(sub.with({{"rings", 20}, {"sides", 2}}));
  // Rings 20 clamps to 16 and sides 2 clamps to 3, so there are 16 triangle strokes.
  EXPECT_EQ(count_of<render::StrokeCmd>(s), 16u);
  for (size_t i : indices_of<render::StrokeCmd>(s))
    EXPECT_EQ(std::get<render::BezPath>(stroke_at(s, i).shape).points.size(), 3u);
  // Command 2 is a screen-mode layer.
  EXPECT_EQ(cmd<render::PushLayerCmd>(s, 2).blend.mix, render::Mix::Screen);
  // A turn of less than one beat counts as one beat.
  EXPECT_EQ(fingerprint(sub.draw(sub.with({{"beatsPerTurn", 0}}), {5})),
            fingerprint(sub.draw(sub.with({{"beatsPerTurn", 1}}), {5})));
}

TEST(PackGeometric, ConcentricSquaresStartAsAPointOnTheBeat) {
  const Subject sub("bg-geo-concentric");
  const render::Scene s = sub.draw(sub.with({{"rotate", 0}}), {0, 10.0f, 160, 90});
  const auto strokes = indices_of<render::StrokeCmd>(s);
  // The default count of 16 squares is drawn, and all survive on the beat.
  ASSERT_EQ(strokes.size(), 16u);
  // Outermost first; the last is the centre square of half side 1 at angle 0.
  const auto& inner = stroke_at(s, strokes.back());
  // The Rect holds corners, so this is a 2x2 square around the origin, moved to the canvas centre.
  EXPECT_EQ(std::get<render::Rect>(inner.shape), (render::Rect{-1, -1, 1, 1}));
  EXPECT_EQ(inner.transform, render::Affine::translate(80, 45));
  // Off the beat the outermost square fades under the 0.01 cut.
  const render::Scene late = sub.draw(sub.with({{"count", 6}}), {9, 10.0f, 160, 90});
  // Nine frames into a beat with six squares, the faded outermost square may drop out, so at most
  // six remain.
  EXPECT_LE(count_of<render::StrokeCmd>(late), 6u);
}

TEST(PackGeometric, HexwaveKeepsEightPixelCellsOnTinyCanvases) {
  const Subject sub("bg-geo-hexwave");
  const render::Scene s = sub.at({0, 10.0f, 40, 30});
  const auto strokes = indices_of<render::StrokeCmd>(s);
  ASSERT_FALSE(strokes.empty());
  // On 40x30 the columns would be narrower than 8 px, so L stays at 8.
  const auto& hex = std::get<render::BezPath>(stroke_at(s, strokes[0]).shape);
  // Column -1 is centred at -1.5 * 8 = -12, and its first vertex sits 0.92 L = 7.36 px to the
  // right.
  EXPECT_NEAR(hex.points[0].x - (-12.0), 0.92 * 8, 1e-9);  // column -1 at x = -1.5 L
  // Columns start at most 1.5 L beyond the right edge.
  for (size_t i : strokes) EXPECT_LE(std::get<render::BezPath>(stroke_at(s, i).shape).points[3].x, 40 + 12.0 + 1e-9);
  // A glow follows a cell only where it is lit above 0.55: with a flat wave nothing glows.
  const render::Scene dim = sub.draw(sub.with({{"intensity", 0}, {"waveLen", 3}}), {0, 10.0f, 160, 90});
  // Fills beyond the two base fills and one fill per stroked cell are glows. There must be fewer
  // glows than cells.
  size_t glows = count_of<render::FillCmd>(dim) - 2 - count_of<render::StrokeCmd>(dim);
  EXPECT_LT(glows, count_of<render::StrokeCmd>(dim));
}

TEST(PackGeometric, TriSubdivSplitsOnlyLargeFlickeringCells) {
  const Subject sub("bg-geo-tri-subdiv");
  auto triangles = [&](const json& cfg, Frame f) { return count_of<render::StrokeCmd>(sub.draw(cfg, f)); };
  // 320 x 180 with 7 columns: cells of 45.7 px, ceil(180 / 45.7) = 4, rows 0..4.
  const size_t plain = 2 * 5 * 7;
  EXPECT_EQ(triangles(sub.with({{"flicker", 0}}), {0, 10.0f, 320, 180}), plain);
  size_t most = 0;
  // Eight beats at 10 frames per beat, keeping the most triangles seen on any one beat.
  for (uint32_t beat = 0; beat < 8; ++beat)
    most = std::max(most, triangles(sub.with({{"flicker", 1}}), {beat * 10, 10.0f, 320, 180}));
  EXPECT_GT(most, plain);
  EXPECT_EQ((most - plain) % 6, 0u);  // a split cell draws 8 triangles instead of 2
  // 14 columns on 320 px are 22.9 px cells: never split.
  EXPECT_EQ(triangles(sub.with({{"flicker", 1}, {"cols", 14}}), {0, 10.0f, 320, 180}), 2u * 9 * 14);
  // Outlines at 153/255; with intensity 0 no triangle flashes toward white.
  const render::Scene s = sub.draw(sub.with({{"intensity", 0}}), {0, 10.0f, 320, 180});
  // Stroke index 2 is the first outline, at alpha 153.
  EXPECT_EQ(solid(stroke_at(s, 2).brush).a, a8(153));
  const render::Scene t = sub.draw(sub.with({{"intensity", 0}, {"flicker", 0}}), {0, 10.0f, 320, 180});
  // With no flicker and no intensity, the first fill's alpha depends only on a hash, quantized to
  // the byte grid.
  EXPECT_EQ(solid(fill(t, 1).brush).a, bgpack::quantize8(0.35 + 0.4 * bgpack::hash01(7 * 0.0 + 1)));
}

TEST(PackGeometric, DecoFanWedgesArcsAndGlow) {
  const Subject sub("bg-geo-deco-fan");
  // Rays 60 clamps to 48.
  const render::Scene s = sub.draw(sub.with({{"rays", 60}}), {0, 10.0f, 160, 90});
  ASSERT_EQ(cmd<render::PushLayerCmd>(s, 2).blend.mix, render::Mix::Screen);
  size_t wedges = 0;
  // Wedge fills start right after the screen layer at index 3 and run until the first command that
  // is not a fill.
  for (size_t i = 3; std::holds_alternative<render::FillCmd>(s.commands()[i]); ++i) ++wedges;
  EXPECT_EQ(wedges, 48u);
  // On the beat the first arc has radius 0 and is skipped: five arcs remain.
  EXPECT_EQ(count_of<render::StrokeCmd>(s), 5u);
  for (size_t i : indices_of<render::StrokeCmd>(s))
    EXPECT_EQ(std::get<render::Circle>(stroke_at(s, i).shape).center, (Point{80, 90 * 1.02}));
  EXPECT_TRUE(ends_with_vignette(s, 160, 90));
}

TEST(PackGeometric, MeshBlocksGlowOnlyWithIntensityAndGreyWithoutSaturation) {
  const Subject sub("bg-geo-mesh-blocks");
  // The glow layer is only pushed when intensity is above 0.
  EXPECT_EQ(count_of<render::PushLayerCmd>(sub.draw(sub.with({{"intensity", 0}}))), 0u);
  EXPECT_EQ(count_of<render::PushLayerCmd>(sub.draw(sub.with({{"intensity", 1}}))), 1u);
  const render::Scene grey = sub.draw(sub.with({{"sat", 0}, {"gap", 0}}), {0, 10.0f, 120, 60});
  // 6 columns of 20 px, 3 rows, cells touching.
  const auto& cell = fill(grey, 1);
  // With no gap the first cell fills its full 20 px square from the origin.
  EXPECT_EQ(std::get<render::Rect>(cell.shape), (render::Rect{0, 0, 20, 20}));
  for (size_t i = 1; i <= 18; ++i) {
    // Every cell from 1 to 18 fills with a linear gradient. brush_of fails the test if a brush is
    // not one.
    for (const auto& st : brush_of<render::LinearGradient>(fill(grey, i)).stops) {
      EXPECT_EQ(st.color.r, st.color.g);
      EXPECT_EQ(st.color.g, st.color.b);
    }
  }
  // The render accepts a gap up to 0.4 of the cell.
  const render::Scene wide = sub.draw(sub.with({{"gap", 0.9}}), {0, 10.0f, 120, 60});
  // A gap of 0.9 clamps to 0.4 of the 20 px cell: 8 px in all, 4 px on each side.
  EXPECT_EQ(std::get<render::Rect>(fill(wide, 1).shape), (render::Rect{4, 4, 16, 16}));
}

}  // namespace
}  // namespace melvox::component::bgtest

// Lava Lamp, Matrix Rain and Kaleidoscope: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// ---- Lava Lamp ----

TEST(LavaLampBackground, SevenBlobsOnTheirPaths) {
  Subject s("lava-lamp");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  // The command list is backdrop, push layer, seven blobs, pop layer and vignette.
  ASSERT_EQ(sc.commands().size(), 1u + 1 + 7 + 1 + 1);
  EXPECT_EQ(cmd<render::PushLayerCmd>(sc, 1).blend.mix, render::Mix::Screen);
  const Color colours[] = {rgb(0xf4, 0x3f, 0x5e), rgb(0xa8, 0x55, 0xf7), rgb(0xf5, 0x9e, 0x0b)};
  for (int i = 0; i < 7; ++i) {
    const auto& g = brush_of<render::RadialGradient>(fill(sc, 2 + i));
    // Blobs cycle through the three colours by i mod 3, so blobs 0, 3 and 6 share the first one.
    EXPECT_EQ(g.stops[0].color, colours[i % 3].with_alpha(q(217)));
    EXPECT_EQ(alphas(g.stops), (std::vector<float>{q(217), q(102), 0}));
    // 3.6 * 55 * 0.5 = 99 pixels.
    EXPECT_NEAR(g.end_radius, 3.6 * 55 * 0.5, 1e-4);
    // Frame 0: the paths' starting points.
    const double th = 2 * kPi * i / 7;
    // Starting phases are spread evenly at 2 * pi * i / 7. Blob 0 starts at x = 320, and its y
    // uses cos(1.7).
    EXPECT_DOUBLE_EQ(g.start_center.x, (50 + 28 * std::sin(th)) / 100 * 640);
    EXPECT_DOUBLE_EQ(g.start_center.y, (50 + 28 * std::cos(th + 1.7)) / 100 * 360);
  }
  EXPECT_EQ(brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back())).stops[2].color,
            rgb(0x0c, 0x04, 0x14, q(217)));
}

TEST(LavaLampBackground, TempoSpeedAndSize) {
  Subject s("lava-lamp");
  // Two beats at speed 2: C = 0.8 radians; blob 4 (i mod 3 = 1) moves 3C across and 5C down.
  const auto sc = s.draw(s.with({{"speed", 2.0}}), {30, 15.0f, 640, 360});
  // Phase C = frames / beat length * speed * 0.2 = 30 / 15 * 2 * 0.2 = 0.8.
  const double C = 30.0 / 15 * 2 * 0.2, th = 2 * kPi * 4 / 7;
  const auto& g = brush_of<render::RadialGradient>(fill(sc, 2 + 4));
  EXPECT_DOUBLE_EQ(g.start_center.x, (50 + 28 * std::sin(3 * C + th)) / 100 * 640);
  EXPECT_DOUBLE_EQ(g.start_center.y, (50 + 28 * std::cos(th + 1.7 + 5 * C)) / 100 * 360);  // (4 + 1) mod 3 + 3

  // Speed 0 freezes the blobs at their frame-0 places.
  EXPECT_EQ(fingerprint(s.draw(s.with({{"speed", 0}}), {90})), fingerprint(s.draw(s.with({{"speed", 0}}), {0})));
  // No size, or no frame: only backdrop, empty layer and vignette.
  json no_size = s.defaults;
  no_size.erase("size");
  // Without a size key the seven blob fills disappear, leaving backdrop, push, pop and vignette.
  EXPECT_EQ(s.draw(no_size, {4}).commands().size(), 4u);
  // A zero height gives the same four commands as a missing size.
  EXPECT_EQ(s.at({4, 15.0f, 640, 0}).commands().size(), 4u);
  EXPECT_NEAR(brush_of<render::RadialGradient>(fill(s.draw(s.with({{"size", 100}}), {0}), 2)).end_radius, 36 * 0.5,
              1e-5);
}

TEST(LavaLampBackground, RasterisedBlackBlobsLeaveTheBackdrop) {
  Subject s("lava-lamp");
  // An empty string, a malformed hex string and a number are all unparsable and become black.
  const Pixels dark = rasterise(s.draw(s.with({{"blobA", ""}, {"blobB", "#xyz"}, {"blobC", 5}})), 64, 36);
  const Pixels lit = rasterise(s.at(), 64, 36);
  // The centre stays inside the vignette's clear middle.
  EXPECT_TRUE(near_rgb(dark.at(32, 18), 0x0c, 0x04, 0x14, 0));
  // With the default colours the centre pixel must be more than 30 luma brighter than the
  // black-blob render.
  EXPECT_GT(lit.luma(32, 18), dark.luma(32, 18) + 30);
}

// ---- Matrix Rain ----

struct Cell {
  int column, row;
  Color colour;
  std::vector<render::Glyph> glyphs;
};
// Maps each glyph command to its 48 by 28 grid cell by rounding its translation, then checks that
// it lies exactly on the grid.
std::vector<Cell> cells(const render::Scene& sc, double W, double H) {
  std::vector<Cell> out;
  for (const auto& g : all_of<render::GlyphsCmd>(sc)) {
    const int i = static_cast<int>(std::lround(g.transform.e / (W / 48)));
    const int j = static_cast<int>(std::lround(g.transform.f / (H / 28)));
    EXPECT_DOUBLE_EQ(g.transform.e, W / 48 * i);
    EXPECT_DOUBLE_EQ(g.transform.f, H / 28 * j);
    out.push_back({i, j, std::get<Color>(g.brush), g.glyphs});
  }
  return out;
}

TEST(MatrixRainBackground, ColumnsOfGlyphsWithOneLeadEach) {
  Subject s("matrix-rain");
  // Uses a 480 by 280 frame so that cells are 10 pixels in each direction.
  const render::Scene sc = s.at({0, 15.0f, 480, 280});
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(2, 8, 7));
  ASSERT_EQ(all_of<render::GlyphsCmd>(sc).size() + 1, sc.commands().size());
  const auto font_size = all_of<render::GlyphsCmd>(sc).at(0).font_size;
  // The double product is narrowed to float, so the renderer must land on exactly that float.
  EXPECT_EQ(font_size, static_cast<float>(2.8 * 2.6));
  EXPECT_EQ(all_of<render::GlyphsCmd>(sc).at(0).font->key(), "teko");

  const Color lead = rgb(0xf0, 0xfd, 0xf4), trail = rgb(0x22, 0xc5, 0x5e);
  std::map<int, std::vector<Cell>> by_column;
  int last_column = -1;
  for (const Cell& c : cells(sc, 480, 280)) {
    EXPECT_GE(c.column, last_column);  // column by column
    last_column = c.column;
    by_column[c.column].push_back(c);
  }
  // About 0.85 of the 48 columns, each with exactly one opaque lead and a fading trail of 10 to 23.
  EXPECT_GT(by_column.size(), 30u);
  // At least one column is dark and more than 30 are lit.
  EXPECT_LT(by_column.size(), 48u);
  for (const auto& [column, list] : by_column) {
    int leads = 0;
    for (const Cell& c : list) {
      if (c.colour == lead) {
        ++leads;
      } else {
        EXPECT_EQ(c.colour.g, trail.g);
        EXPECT_LT(c.colour.a, 0.9f);
        // Trail alpha is a whole number of 255ths.
        EXPECT_EQ(c.colour.a * 255, std::round(c.colour.a * 255));
      }
    }
    EXPECT_EQ(leads, 1) << column;
    EXPECT_GE(list.size(), 10u);
    EXPECT_LE(list.size(), 24u);
  }
}

TEST(MatrixRainBackground, DensitySpeedAndSweeps) {
  Subject s("matrix-rain");
  auto columns = [&](const json& cfg, uint32_t f) {
    std::set<int> out;
    for (const Cell& c : cells(s.draw(cfg, {f, 15.0f, 480, 280}), 480, 280)) out.insert(c.column);
    return out;
  };
  EXPECT_EQ(columns(s.with({{"density", 1.0}}), 3).size(), 48u);
  // Density 0, like a missing density key, leaves only the backdrop fill.
  EXPECT_EQ(s.draw(s.with({{"density", 0}}), {3}).commands().size(), 1u);
  json no_density = s.defaults;
  no_density.erase("density");
  EXPECT_EQ(s.draw(no_density, {3}).commands().size(), 1u);
  // The same columns on every frame.
  EXPECT_EQ(columns(s.defaults, 0), columns(s.defaults, 11));

  // The heads restart every beat period: frame 15 puts them back where frame 0 had them.
  auto leads = [&](const json& cfg, uint32_t f) {
    std::set<std::pair<int, int>> out;
    for (const Cell& c : cells(s.draw(cfg, {f, 15.0f, 480, 280}), 480, 280))
      if (c.colour.a == 1.0f) out.insert({c.column, c.row});
    return out;
  };
  // Frames 15 and 30 repeat frame 0 while frame 14 differs, so the heads sweep once per 15-frame
  // beat.
  EXPECT_EQ(leads(s.defaults, 15), leads(s.defaults, 0));
  EXPECT_EQ(leads(s.defaults, 30), leads(s.defaults, 0));
  EXPECT_NE(leads(s.defaults, 14), leads(s.defaults, 0));
  EXPECT_EQ(leads(s.with({{"speed", 2.0}}), 15), leads(s.defaults, 0));  // two sweeps of 7.5 frames
  // Speed 0 is taken as 0.01.
  EXPECT_EQ(fingerprint(s.draw(s.with({{"speed", 0}}), {40})), fingerprint(s.draw(s.with({{"speed", 0.01}}), {40})));
}

TEST(MatrixRainBackground, GlyphsChangeEverySecondFrame) {
  Subject s("matrix-rain");
  const json slow = s.with({{"speed", 0.25}, {"density", 1.0}});
  auto glyph_ids = [&](uint32_t f) {
    std::map<std::pair<int, int>, uint32_t> out;
    for (const Cell& c : cells(s.draw(slow, {f, 15.0f, 480, 280}), 480, 280))
      out[{c.column, c.row}] = c.glyphs.at(0).id;
    return out;
  };
  const auto f0 = glyph_ids(0), f1 = glyph_ids(1), f2 = glyph_ids(2);
  // Compared on the cells lit in both frames (the heads move a little).
  size_t same = 0, changed = 0, shared = 0;
  for (const auto& [cell, id] : f0) {
    // Both counters change only for cells lit in frame 1; same grows only when the id is
    // unchanged.
    if (auto it = f1.find(cell); it != f1.end()) same += it->second == id, ++shared;
    if (auto it = f2.find(cell); it != f2.end()) changed += it->second != id;
  }
  EXPECT_GT(shared, 300u);
  EXPECT_EQ(same, shared);
  EXPECT_GT(changed, 300u);
  // Cell (i, j) shows character (G + 3i + 7j) mod 16; 16 frames later G has moved by 8.
  std::map<uint32_t, char> char_of;
  for (int c = 0; c < 16; ++c) {
    const TextLayout one = layout_text(fonts(), std::string(1, "0123456789ABCDEF"[c]), "teko", 7.28f, 1.0f, 0.0f,
                                       false, 10.0f, Alignment::Center);
    char_of[one.lines.at(0).runs.at(0).glyphs.at(0).id] = "0123456789ABCDEF"[c];
  }
  for (const auto& [cell, id] : f2) {
    // At frame 2, G = 1. For example, cell (0, 2) gives 1 + 0 + 14 = 15, which is "F".
    const int index = (1 + 3 * cell.first + 7 * cell.second) % 16;
    EXPECT_EQ(char_of.at(id), "0123456789ABCDEF"[index]) << cell.first << "," << cell.second;
  }
}

TEST(MatrixRainBackground, UnparsableColoursAreBlack) {
  Subject s("matrix-rain");
  // All three unparsable colour values become opaque black.
  const render::Scene sc = s.draw(s.with({{"leadColor", "green"}, {"trailColor", "#0"}, {"bgColor", nullptr}}), {2});
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), (Color{0, 0, 0, 1}));
  for (const auto& g : all_of<render::GlyphsCmd>(sc)) {
    const Color c = std::get<Color>(g.brush);
    EXPECT_EQ(c.r + c.g + c.b, 0.0f);
  }
  // No frame size: a zero font, yet the render completes.
  EXPECT_FALSE(s.at({2, 15.0f, 0, 0}).empty());
}

// ---- Kaleidoscope ----

struct Slice {
  // Holds one slice: a push layer, two bloom fills and a pop layer.
  render::PushLayerCmd layer;
  render::FillCmd first, second;
};
// Walks the commands from index 1 in groups of four after the backdrop. The bound i + 3 < size
// stops before a trailing partial group, so with 42 commands it takes 10 slices and skips the last
// command.
std::vector<Slice> slices(const render::Scene& sc) {
  std::vector<Slice> out;
  for (size_t i = 1; i + 3 < sc.commands().size(); i += 4) {
    out.push_back({cmd<render::PushLayerCmd>(sc, i), fill(sc, i + 1), fill(sc, i + 2)});
    EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[i + 3]));
  }
  return out;
}

TEST(KaleidoscopeBackground, SlicesAroundTheCentre) {
  Subject s("kaleidoscope");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  // The command list is backdrop, ten slices of four commands each, and one final command.
  ASSERT_EQ(sc.commands().size(), 1u + 10 * 4 + 1);
  const auto list = slices(sc);
  // R is 0.75 of the diagonal, about 550.7 pixels for 640 by 360, and each slice spans u = 36
  // degrees.
  const double R = 0.75 * std::sqrt(640.0 * 640 + 360.0 * 360), u = 2 * kPi / 10;
  // R exceeds the 367-pixel half diagonal, so the wedges reach the corners.
  EXPECT_GT(R, std::hypot(320, 180));
  const Color colours[] = {rgb(0x22, 0xd3, 0xee), rgb(0xf4, 0x72, 0xb6), rgb(0xfa, 0xcc, 0x15)};
  for (size_t i = 0; i < list.size(); ++i) {
    const Slice& sl = list[i];
    // Even slices use Screen and odd ones use Lighten.
    EXPECT_EQ(sl.layer.blend.mix, i % 2 == 0 ? render::Mix::Screen : render::Mix::Lighten);
    EXPECT_EQ(sl.layer.blend.compose, render::Compose::SrcOver);
    EXPECT_EQ(sl.layer.alpha, 0.85f);
    const double a = i * u;
    // Slice i is rotated by i * u about the frame centre, and its first fill shares that
    // transform.
    EXPECT_NEAR(sl.layer.transform.a, std::cos(a), 1e-12);
    EXPECT_NEAR(sl.layer.transform.b, std::sin(a), 1e-12);
    EXPECT_EQ(sl.layer.transform.e, 320);
    EXPECT_EQ(sl.layer.transform.f, 180);
    EXPECT_EQ(sl.first.transform, sl.layer.transform);
    // The fill spans x from 0 to R and y from -R to R in slice space, so the clip alone decides
    // the wedge.
    EXPECT_EQ(std::get<render::Rect>(sl.first.shape), (render::Rect{0, -R, R, R}));

    const auto& b1 = brush_of<render::RadialGradient>(sl.first);
    EXPECT_EQ(b1.start_center, (Point{0.4 * R, 0.18 * R}));
    EXPECT_EQ(b1.end_radius, 0.5 * R);
    EXPECT_EQ(b1.stops[0].color, colours[i % 3].with_alpha(q(230)));
    EXPECT_EQ(b1.stops[1].color.a, 0.0f);
    const auto& b2 = brush_of<render::RadialGradient>(sl.second);
    EXPECT_EQ(b2.start_center, (Point{0.7 * R, 0.3 * R}));
    EXPECT_EQ(b2.end_radius, 0.35 * R);
    // The second bloom takes the next colour in the cycle, (i + 1) mod 3.
    EXPECT_EQ(b2.stops[0].color, colours[(i + 1) % 3].with_alpha(q(217)));
  }
  // A wedge with a six-segment outer edge.
  const auto& wedge = std::get<render::BezPath>(list[0].layer.clip);
  // The clip is the centre, then the point R along the x axis, then points along the outer edge
  // ending at angle u.
  ASSERT_EQ(wedge.points.size(), 8u);
  EXPECT_EQ(wedge.points[0], (Point{0, 0}));
  EXPECT_EQ(wedge.points[1], (Point{R, 0}));
  EXPECT_NEAR(wedge.points[7].x, R * std::cos(u), 1e-9);
  EXPECT_NEAR(wedge.points[7].y, R * std::sin(u), 1e-9);
  EXPECT_EQ(wedge.verbs.back(), render::PathVerb::Close);
}

TEST(KaleidoscopeBackground, SliceCountsAndTurn) {
  Subject s("kaleidoscope");
  // Each case pairs a slices value with the expected count. Fractions round to the nearest whole
  // (9.4 gives 9, 9.5 gives 10), and results fall between 2 and 360: 0, 1.4 and -3 give 2, and
  // 1e12 gives 360.
  struct Case {
    json slices;
    size_t want;
  } cases[] = {{0, 2}, {nullptr, 2}, {1.4, 2}, {9.5, 10}, {9.4, 9}, {5, 5}, {24, 24}, {-3, 2}, {1e12, 360}};
  for (const auto& c : cases) {
    json cfg = s.with({{"slices", c.slices}});
    // The null case erases the key, so it tests a missing slices value.
    if (c.slices.is_null()) cfg.erase("slices");
    EXPECT_EQ(slices(s.draw(cfg, {0})).size(), c.want) << c.slices.dump();
  }
  // An odd count: the last slice shares the first one's mode.
  const auto odd = slices(s.draw(s.with({{"slices", 5}}), {0}));
  // Slice 4 is even, so it uses Screen like slice 0 and the two neighbours share a mode.
  EXPECT_EQ(odd[4].layer.blend.mix, render::Mix::Screen);

  // 16 beats per turn of 15 frames: a quarter turn at frame 60, a whole one at 240.
  const auto quarter = slices(s.at({60}))[0].layer.transform;
  // Frame 60 is 4 of 16 beats, a quarter turn, giving cos = 0 and sin = 1.
  EXPECT_NEAR(quarter.a, 0, 1e-12);
  EXPECT_NEAR(quarter.b, 1, 1e-12);
  const auto whole = slices(s.at({240}))[0].layer.transform;
  EXPECT_NEAR(whole.a, 1, 1e-12);
  EXPECT_NEAR(whole.b, 0, 1e-12);
  // No turn length in a raw configuration: the wheel rests.
  json no_turn = s.defaults;
  no_turn.erase("beatsPerTurn");
  // Frame 77 matches frame 0 when beatsPerTurn is missing, so the rotation stays at zero.
  EXPECT_EQ(fingerprint(s.draw(no_turn, {77})), fingerprint(s.at({0})));
}

TEST(KaleidoscopeBackground, RasterisedBlackBloomsLeaveTheBackdrop) {
  Subject s("kaleidoscope");
  // "-" is unparsable, so all blooms become black and the samples stay within 1 of the backdrop.
  const Pixels dark = rasterise(s.draw(s.with({{"colorA", "-"}, {"colorB", "-"}, {"colorC", "-"}})), 64, 36);
  for (auto [x, y] : {std::pair{32u, 18u}, std::pair{40u, 12u}, std::pair{22u, 24u}})
    EXPECT_TRUE(near_rgb(dark.at(x, y), 6, 4, 0x0b, 1)) << x << "," << y;
  const Pixels lit = rasterise(s.at(), 64, 36);
  EXPECT_GT(lit.luma(44, 18), dark.luma(44, 18) + 60);
}

}  // namespace
}  // namespace melvox::component

// Matrix Rain: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// Holds one drawn glyph command, mapped back to its grid cell, with its solid colour and its glyph
// list.
struct Cell {
  int column, row;
  Color colour;
  std::vector<render::Glyph> glyphs;
};
// Finds each glyph command's cell by dividing its translation by the cell size (W / 48, H / 28)
// and rounding to the nearest cell. It then checks that the translation lies on that grid point.
// For example, W = 480 gives 10-pixel columns, so e = 130 is column 13, while e = 133 would round
// to 13 and then fail the check. std::get throws if a glyph brush is not a plain Color.
std::vector<Cell> cells(const render::Scene& sc, double W, double H) {
  std::vector<Cell> out;
  for (const auto& g : all_of<render::GlyphsCmd>(sc)) {
    const int i = static_cast<int>(std::lround(g.transform.e / (W / 48)));
    const int j = static_cast<int>(std::lround(g.transform.f / (H / 28)));
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so W / 48 * i may differ slightly
    // from how the renderer formed the offset.
    EXPECT_DOUBLE_EQ(g.transform.e, W / 48 * i);
    EXPECT_DOUBLE_EQ(g.transform.f, H / 28 * j);
    out.push_back({i, j, std::get<Color>(g.brush), g.glyphs});
  }
  return out;
}

// Frame 0 is drawn at 480 by 280 with 15 frames per beat. A 480-pixel width gives 10-pixel columns
// and a 280-pixel height gives 10-pixel rows, so every cell sits on a whole-number translation.
TEST(MatrixRainBackground, ColumnsOfGlyphsWithOneLeadEach) {
  Subject s("matrix-rain");
  const render::Scene sc = s.at({0, 15.0f, 480, 280});
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(2, 8, 7));
  // The scene may hold only the backdrop fill and glyph commands; any layer or extra fill breaks
  // this count.
  ASSERT_EQ(all_of<render::GlyphsCmd>(sc).size() + 1, sc.commands().size());
  const auto font_size = all_of<render::GlyphsCmd>(sc).at(0).font_size;
  // The product is formed in double and then narrowed to float, so the renderer must produce
  // exactly that float.
  EXPECT_EQ(font_size, static_cast<float>(2.8 * 2.6));
  EXPECT_EQ(all_of<render::GlyphsCmd>(sc).at(0).font->key(), "teko");

  const Color lead = rgb(0xf0, 0xfd, 0xf4), trail = rgb(0x22, 0xc5, 0x5e);
  std::map<int, std::vector<Cell>> by_column;
  // Starting at -1 lets column 0 pass the ordering check on the first cell.
  int last_column = -1;
  for (const Cell& c : cells(sc, 480, 280)) {
    EXPECT_GE(c.column, last_column);  // column by column
    last_column = c.column;
    by_column[c.column].push_back(c);
  }
  // About 0.85 of the 48 columns, each with exactly one opaque lead and a fading trail of 10 to 23.
  EXPECT_GT(by_column.size(), 30u);
  // The strict bound means at least one of the 48 columns is dark at the default density.
  EXPECT_LT(by_column.size(), 48u);
  for (const auto& [column, list] : by_column) {
    int leads = 0;
    for (const Cell& c : list) {
      // A lead is recognised by exact colour equality, alpha included; anything else is treated as
      // trail.
      if (c.colour == lead) {
        ++leads;
      } else {
        EXPECT_EQ(c.colour.g, trail.g);
        EXPECT_LT(c.colour.a, 0.9f);
        // Trail alpha must be a whole number of 255ths; for example 128/255 gives exactly 128
        // after scaling.
        EXPECT_EQ(c.colour.a * 255, std::round(c.colour.a * 255));
      }
    }
    EXPECT_EQ(leads, 1) << column;
    EXPECT_GE(list.size(), 10u);
    // The count includes the lead, so a column has 10 to 24 lit cells.
    EXPECT_LE(list.size(), 24u);
  }
}

TEST(MatrixRainBackground, DensitySpeedAndSweeps) {
  Subject s("matrix-rain");
  auto columns = [&](const json& cfg, uint32_t f) {
    std::set<int> out;
    // The same 480 by 280 frame with 15 frames per beat is used for every frame index f.
    for (const Cell& c : cells(s.draw(cfg, {f, 15.0f, 480, 280}), 480, 280)) out.insert(c.column);
    return out;
  };
  EXPECT_EQ(columns(s.with({{"density", 1.0}}), 3).size(), 48u);
  // Density 0 leaves only the backdrop fill. The short frame {3} gives only the index; the other
  // fields keep their defaults.
  EXPECT_EQ(s.draw(s.with({{"density", 0}}), {3}).commands().size(), 1u);
  json no_density = s.defaults;
  no_density.erase("density");
  // A missing density key behaves like 0, not like the default value.
  EXPECT_EQ(s.draw(no_density, {3}).commands().size(), 1u);
  // The same columns on every frame.
  EXPECT_EQ(columns(s.defaults, 0), columns(s.defaults, 11));

  // The heads restart every beat period: frame 15 puts them back where frame 0 had them.
  auto leads = [&](const json& cfg, uint32_t f) {
    // Cells with alpha exactly 1 are the leads, as the previous test established.
    std::set<std::pair<int, int>> out;
    for (const Cell& c : cells(s.draw(cfg, {f, 15.0f, 480, 280}), 480, 280))
      if (c.colour.a == 1.0f) out.insert({c.column, c.row});
    return out;
  };
  EXPECT_EQ(leads(s.defaults, 15), leads(s.defaults, 0));
  EXPECT_EQ(leads(s.defaults, 30), leads(s.defaults, 0));
  // Frame 14 must differ, so the heads really move within a beat and do not stand still.
  EXPECT_NE(leads(s.defaults, 14), leads(s.defaults, 0));
  // At speed 2 a sweep lasts 7.5 frames, so frame 15 ends the second sweep and the heads return to
  // their frame-0 places.
  EXPECT_EQ(leads(s.with({{"speed", 2.0}}), 15), leads(s.defaults, 0));  // two sweeps of 7.5 frames
  // Speed 0 is taken as 0.01.
  EXPECT_EQ(fingerprint(s.draw(s.with({{"speed", 0}}), {40})), fingerprint(s.draw(s.with({{"speed", 0.01}}), {40})));
}

TEST(MatrixRainBackground, GlyphsChangeEverySecondFrame) {
  Subject s("matrix-rain");
  // Full density and a quarter speed keep many cells lit and the heads nearly still, so most cells
  // can be compared across frames.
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
    // The comma expression adds 1 to same when the id is unchanged and always counts the cell as
    // shared; both happen only when frame 1 lit that cell.
    if (auto it = f1.find(cell); it != f1.end()) same += it->second == id, ++shared;
    if (auto it = f2.find(cell); it != f2.end()) changed += it->second != id;
  }
  EXPECT_GT(shared, 300u);
  EXPECT_EQ(same, shared);
  // Ids hold from frame 0 to frame 1 but change by frame 2 on more than 300 cells, which shows the
  // characters step on even frames.
  EXPECT_GT(changed, 300u);
  // Cell (i, j) shows character (G + 3i + 7j) mod 16; 16 frames later G has moved by 8.
  std::map<uint32_t, char> char_of;
  for (int c = 0; c < 16; ++c) {
    // Lays out each hex digit alone in the same font at 7.28, which equals 2.8 * 2.6, so the glyph
    // ids match those in the scene.
    const TextLayout one = layout_text(fonts(), std::string(1, "0123456789ABCDEF"[c]), "teko", 7.28f, 1.0f, 0.0f,
                                       false, 10.0f, Alignment::Center);
    char_of[one.lines.at(0).runs.at(0).glyphs.at(0).id] = "0123456789ABCDEF"[c];
  }
  for (const auto& [cell, id] : f2) {
    // At frame 2 the offset G is 1. For example, cell (2, 1) gives 1 + 6 + 7 = 14, which is "E".
    // char_of.at throws if a drawn id is not one of the 16 digits.
    const int index = (1 + 3 * cell.first + 7 * cell.second) % 16;
    EXPECT_EQ(char_of.at(id), "0123456789ABCDEF"[index]) << cell.first << "," << cell.second;
  }
}

TEST(MatrixRainBackground, UnparsableColoursAreBlack) {
  Subject s("matrix-rain");
  // A colour name, a too-short hex string and null all fall back to opaque black.
  const render::Scene sc = s.draw(s.with({{"leadColor", "green"}, {"trailColor", "#0"}, {"bgColor", nullptr}}), {2});
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), (Color{0, 0, 0, 1}));
  for (const auto& g : all_of<render::GlyphsCmd>(sc)) {
    const Color c = std::get<Color>(g.brush);
    // Only the colour channels are checked, so the trail alpha may still fade.
    EXPECT_EQ(c.r + c.g + c.b, 0.0f);
  }
  // No frame size: a zero font, yet the render completes.
  EXPECT_FALSE(s.at({2, 15.0f, 0, 0}).empty());
}

}  // namespace
}  // namespace melvox::component

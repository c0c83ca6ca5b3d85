/*
 * Tests text layout and drawing end to end. Text goes through `layout_text` into lines of runs,
 * then through `collect_glyph_runs` into positioned glyphs, and through `draw_glyph_runs` into
 * scene commands, which `ink` finally rasterises. The tests cover font-key selection and fallback,
 * uppercasing, greedy line breaking, alignment, letter spacing, per-character font fallback,
 * outline caching under threads and variable weight axes. Expected glyph ids come from HarfBuzz
 * run directly on the built-in font data, so they do not depend on the layout code under test.
 * Every layout shares one registry, so a call must not change what later calls see.
 */
#include <gtest/gtest.h>

#include <hb.h>

#include <cmath>
#include <set>
#include <thread>

#include "component/fonts.hpp"
#include "component/text.hpp"
#include "render/rasteriser.hpp"

namespace melvox::component {
namespace {

// One registry for the whole file: building it parses eight fonts.
FontRegistry& fonts() {
  // A function-local static is initialised once, even when first reached from several threads.
  // Every test reuses it, which is also why the weight test checks that a layout leaves the
  // registry unchanged.
  static FontRegistry reg = register_fonts();
  return reg;
}

// The defaults are Anton at 46 px, line height 1.1, no spacing, no uppercasing, 2000 px wide and
// start-aligned, so each test passes only the arguments it varies.
TextLayout lay(std::string_view text, std::string_view key = "anton", float size = 46, float lh = 1.1f,
               float spacing = 0, bool upper = false, float max_width = 2000, Alignment a = Alignment::Start,
               float weight = kDefaultWeight) {
  return layout_text(fonts(), text, key, size, lh, spacing, upper, max_width, a, weight);
}

std::set<std::string> run_keys(const TextLayout& t) {
  // A set records which faces were used, however many runs each face produced.
  std::set<std::string> keys;
  for (const auto& line : t.lines)
    for (const auto& run : line.runs) keys.insert(run.font->key());
  return keys;
}

// Counts drawn glyphs: a space hanging at a line end counts, a newline does not.
size_t glyph_count(const TextLayout& t) { return collect_glyph_runs(t).size(); }

// The glyph of a character in the first of the family's files that has it, or 0.
uint32_t nominal_glyph(std::string_view key, uint32_t cp) {
  for (const auto& f : builtin_fonts()) {
    if (f.key != key) continue;
    for (const auto& data : f.files) {
      // The blob borrows the font bytes read-only with no release callback, so the data in
      // `builtin_fonts()` must outlive the blob, face and font, which are all destroyed before the
      // next file.
      hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()),
                                       static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
      hb_face_t* face = hb_face_create(blob, 0);
      hb_font_t* font = hb_font_create(face);
      // Starting at 0 means a character the file lacks reads as 0.
      hb_codepoint_t g = 0;
      hb_font_get_nominal_glyph(font, cp, &g);
      hb_font_destroy(font);
      hb_face_destroy(face);
      hb_blob_destroy(blob);
      // Files are tried in table order, so the first file holding the character wins.
      if (g != 0) return g;
    }
  }
  return 0;
}

// Keys match exactly and case-sensitively: the empty key, "BEBAS", the family name "Bebas Neue"
// and an unknown key all resolve to Anton.
TEST(TextFonts, KeysSelectFamiliesExactlyAndUnknownKeysFallBackToAnton) {
  struct Case {
    const char* key;
    const char* face;
  } cases[] = {
      {"anton", "anton"},     {"bebas", "bebas"},     {"oswald", "oswald"},     {"archivo", "archivo"},
      {"teko", "teko"},       {"montserrat", "montserrat"}, {"poppins", "poppins"}, {"pacifico", "pacifico"},
      {"", "anton"},          {"BEBAS", "anton"},     {"Bebas Neue", "anton"},  {"comic-sans", "anton"},
  };
  for (const auto& c : cases) {
    auto t = lay("Hello", c.key);
    EXPECT_EQ(run_keys(t), std::set<std::string>{c.face}) << "key '" << c.key << "'";
  }
  // Family names as the files carry them.
  for (const auto& f : builtin_fonts()) EXPECT_EQ(fonts().family_for(f.key), f.family);
  // `family_for` falls back to the default family for an unknown key, just as layout does.
  EXPECT_EQ(fonts().family_for("nope"), "Anton");
  EXPECT_EQ(fonts().default_family(), "Anton");
}

TEST(TextFonts, FontOptionsListTheEightInTableOrder) {
  auto opts = font_options();
  ASSERT_EQ(opts.size(), 8u);
  EXPECT_EQ(opts.front(), (FontOption{"anton", "Anton"}));
  EXPECT_EQ(opts[1], (FontOption{"bebas", "Bebas Neue"}));
  EXPECT_EQ(opts.back(), (FontOption{"pacifico", "Pacifico"}));
  // nlohmann's default object keeps keys sorted, so "label" prints before "value" whatever order
  // the serialiser used.
  EXPECT_EQ(nlohmann::json(opts.front()).dump(), R"({"label":"Anton","value":"anton"})");
  // Every option's key lays out in its own face.
  for (const auto& o : opts) EXPECT_EQ(run_keys(lay("Ab", o.value)), std::set<std::string>{o.value});
}

TEST(TextLayoutTest, UppercaseUsesFullMappings) {
  // With full case mapping the six characters of "straße" become seven because ß maps to "SS". The
  // result must then match "STRASSE" glyph for glyph, while the same text without uppercasing
  // stays six glyphs.
  auto upper = lay("straße", "anton", 46, 1.1f, 0, true);
  auto plain = lay("STRASSE");
  auto glyphs = collect_glyph_runs(upper);
  ASSERT_EQ(glyphs.size(), 7u);
  auto expected = collect_glyph_runs(plain);
  ASSERT_EQ(expected.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(glyphs[i].glyph_id, expected[i].glyph_id);
  EXPECT_EQ(glyphs[0].glyph_id, nominal_glyph("anton", 'S'));
  EXPECT_EQ(glyph_count(lay("straße")), 6u);
}

TEST(TextLayoutTest, LinesAreLineHeightTimesSizeApart) {
  // Narrow enough that the two words cannot share a line.
  auto t = lay("one two", "anton", 46, 1.1f, 0, false, 10);
  ASSERT_EQ(t.lines.size(), 2u);
  // Baselines are size × line height apart: 46 × 1.1 = 50.6, and the height is 2 × 50.6.
  EXPECT_NEAR(t.lines[1].baseline - t.lines[0].baseline, 50.6, 1e-4);
  EXPECT_NEAR(t.height, 2 * 50.6, 1e-4);

  auto g = collect_glyph_runs(t);
  // The space after "one" stays on line one, so glyph 4 is the first of "two".
  ASSERT_EQ(g.size(), 7u);  // "one", the hanging space, "two"
  EXPECT_EQ(g[0].glyph_id, nominal_glyph("anton", 'o'));
  EXPECT_EQ(g[4].glyph_id, nominal_glyph("anton", 't'));
  EXPECT_NEAR(g[4].y - g[0].y, 50.6, 1e-4);
  EXPECT_DOUBLE_EQ(g[4].x, 0.0);
  EXPECT_EQ(g[4].font_size, 46.0f);
  // Anton is static, so its glyphs carry no variation coordinates.
  EXPECT_TRUE(g[4].coords.empty());
}

TEST(TextLayoutTest, BaselineSitsInTheMiddleOfTheLeading) {
  // Doubling the line height adds half the extra room above the first baseline.
  auto a = lay("Hi", "anton", 40, 1.0f);
  auto b = lay("Hi", "anton", 40, 2.0f);
  ASSERT_EQ(a.lines.size(), 1u);
  EXPECT_NEAR(a.height, 40, 1e-4);
  EXPECT_NEAR(b.height, 80, 1e-4);
  // Height is size × line height, 40 then 80. The extra 40 of leading is split evenly, so the
  // first baseline moves down by 20.
  EXPECT_NEAR(b.lines[0].baseline - a.lines[0].baseline, 20, 1e-4);
}

TEST(TextLayoutTest, AlignmentWithinMaxWidth) {
  const float W = 1000;
  auto start = lay("Hi there", "anton", 46, 1.1f, 0, false, W, Alignment::Start);
  auto centre = lay("Hi there", "anton", 46, 1.1f, 0, false, W, Alignment::Center);
  auto end = lay("Hi there", "anton", 46, 1.1f, 0, false, W, Alignment::End);
  double adv = start.lines.at(0).advance;
  ASSERT_GT(adv, 0);
  EXPECT_DOUBLE_EQ(start.lines[0].offset, 0);
  // Centre places the line at (W − advance) / 2, end at W − advance, and the first glyph's x
  // follows the offset.
  EXPECT_DOUBLE_EQ(centre.lines[0].offset, (W - adv) / 2);
  EXPECT_DOUBLE_EQ(end.lines[0].offset, W - adv);
  EXPECT_DOUBLE_EQ(collect_glyph_runs(centre)[0].x, (W - adv) / 2);

  // A trailing space does not count as the line's width.
  auto spaced = lay("Hi there ", "anton", 46, 1.1f, 0, false, W, Alignment::Center);
  // A trailing space leaves the measured advance, and so the centring, unchanged.
  EXPECT_DOUBLE_EQ(spaced.lines[0].offset, centre.lines[0].offset);
}

TEST(TextLayoutTest, AWordWiderThanMaxWidthOverflowsFromTheLeftEdge) {
  for (auto a : {Alignment::Start, Alignment::Center, Alignment::End}) {
    // At 50 px the word cannot fit. Whatever the alignment, its offset is 0, never negative.
    auto t = lay("Supercalifragilistic", "anton", 46, 1.1f, 0, false, 50, a);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_GT(t.lines[0].advance, 50);
    EXPECT_DOUBLE_EQ(t.lines[0].offset, 0);
    EXPECT_DOUBLE_EQ(collect_glyph_runs(t).front().x, 0);
  }
  // Words still break apart when each fits alone; the long one keeps its own line.
  auto t = lay("a Supercalifragilistic b", "anton", 46, 1.1f, 0, false, 50);
  EXPECT_EQ(t.lines.size(), 3u);
}

TEST(TextLayoutTest, GreedyBreakingKeepsWordsThatFit) {
  auto one = lay("aaa bbb", "anton", 46, 1.1f, 0, false, 5000);
  double both = one.lines.at(0).advance;
  // A width one pixel above "aaa bbb" keeps those two words together and pushes "ccc" down. Line
  // one then measures exactly `both`, with the space before "ccc" excluded, and the layout width
  // is that widest line.
  auto tight = lay("aaa bbb ccc", "anton", 46, 1.1f, 0, false, static_cast<float>(both + 1));
  ASSERT_EQ(tight.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(tight.lines[0].advance, both);
  EXPECT_DOUBLE_EQ(tight.width, both);

  // A newline always breaks and draws nothing.
  auto hard = lay("aaa\nbbb");
  ASSERT_EQ(hard.lines.size(), 2u);
  EXPECT_EQ(glyph_count(hard), 6u);
  // An empty line between two newlines still takes a full line height, so the height is 3 × 50.6.
  auto blank = lay("a\n\nb");
  EXPECT_EQ(blank.lines.size(), 3u);
  EXPECT_NEAR(blank.height, 3 * 50.6, 1e-3);
}

TEST(TextLayoutTest, LetterSpacingWidensEveryCharacter) {
  auto plain = lay("ABC");
  // Spacing 10 after each of three characters adds 30 to the line. Glyph i moves right by 10·i,
  // and the first glyph's own advance grows by 10.
  auto spaced = lay("ABC", "anton", 46, 1.1f, 10);
  EXPECT_NEAR(spaced.lines.at(0).advance, plain.lines.at(0).advance + 30, 1e-3);
  auto a = collect_glyph_runs(plain), b = collect_glyph_runs(spaced);
  ASSERT_EQ(a.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(b[i].x, a[i].x + 10.0 * static_cast<double>(i), 1e-3);
  EXPECT_NEAR(b[0].advance, a[0].advance + 10, 1e-4);
}

TEST(TextLayoutTest, EmptyTextDrawsNothing) {
  auto t = lay("");
  EXPECT_TRUE(t.lines.empty());
  EXPECT_TRUE(collect_glyph_runs(t).empty());
  render::Scene scene;
  // An empty layout adds no commands to the scene.
  draw_glyph_runs(scene, t, render::Affine::identity(), {1, 1, 1, 1});
  EXPECT_TRUE(scene.empty());
}

TEST(TextLayoutTest, MissingCharactersComeFromAnotherBuiltInFont) {
  // Anton has no Devanagari; Teko is the first built-in font that has it.
  ASSERT_EQ(nominal_glyph("anton", 0x0915), 0u);
  ASSERT_NE(nominal_glyph("teko", 0x0915), 0u);
  auto t = lay("ab \u0915", "anton");
  EXPECT_EQ(run_keys(t), (std::set<std::string>{"anton", "teko"}));
  auto g = collect_glyph_runs(t);
  EXPECT_EQ(g.back().font->key(), "teko");
  EXPECT_NE(g.back().glyph_id, 0u);
}

TEST(TextDraw, OneCommandPerRunAtTheCollectedPositions) {
  // Two words at 60 px land on two lines, giving one draw command per run. The loop walks every
  // command's glyphs in order against the collected list, so positions must agree after the cast
  // to float.
  auto t = lay("one two", "bebas", 46, 1.1f, 2, false, 60, Alignment::Center);
  render::Scene scene;
  auto xf = render::Affine::translate(10, 20);
  render::Color c{0.5f, 0.25f, 1.0f, 0.75f};
  draw_glyph_runs(scene, t, xf, c);
  ASSERT_EQ(scene.commands().size(), 2u);
  auto collected = collect_glyph_runs(t);
  size_t k = 0;
  for (const auto& cmd : scene.commands()) {
    const auto& g = std::get<render::GlyphsCmd>(cmd);
    EXPECT_EQ(g.font->key(), "bebas");
    EXPECT_EQ(g.font_size, 46.0f);
    EXPECT_TRUE(g.normalized_coords.empty());
    // The layout transform rides on the command; it is not baked into glyph positions.
    EXPECT_EQ(g.transform, xf);
    EXPECT_FALSE(g.glyph_transform.has_value());
    EXPECT_EQ(std::get<render::Color>(g.brush), c);
    EXPECT_TRUE(std::holds_alternative<render::FillRule>(g.style));
    for (const auto& glyph : g.glyphs) {
      ASSERT_LT(k, collected.size());
      EXPECT_EQ(glyph.id, collected[k].glyph_id);
      EXPECT_FLOAT_EQ(glyph.x, static_cast<float>(collected[k].x));
      EXPECT_FLOAT_EQ(glyph.y, static_cast<float>(collected[k].y));
      ++k;
    }
  }
  // `k` reaching the full count proves that no collected glyph was left undrawn.
  EXPECT_EQ(k, collected.size());
}

TEST(TextOutlines, OutlinesAreCachedAndSafeAcrossThreads) {
  auto t = lay("Aa Zz", "montserrat");
  auto glyphs = collect_glyph_runs(t);
  const auto& face = *glyphs.front().font;
  EXPECT_GT(face.units_per_em(), 0);
  EXPECT_FALSE(face.data().empty());

  auto a = face.glyph_outline(glyphs[0].glyph_id);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->verbs.front(), render::PathVerb::Move);
  EXPECT_EQ(a->verbs.back(), render::PathVerb::Close);
  // The same pointer on the second request shows the outline is cached, not rebuilt.
  EXPECT_EQ(face.glyph_outline(glyphs[0].glyph_id), a);  // cached
  // Glyph 2 of "Aa Zz" is the space, which has no outline and yields null, as does an id beyond
  // the font.
  EXPECT_EQ(face.glyph_outline(glyphs[2].glyph_id), nullptr);  // the space
  EXPECT_EQ(face.glyph_outline(0xFFFFFF), nullptr);

  // Fresh glyphs asked for from many bands at once come out whole and shared.
  std::vector<std::vector<std::shared_ptr<const render::BezPath>>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      for (uint32_t id = 1; id < 200; ++id) seen[i].push_back(face.glyph_outline(id));
    });
  for (auto& th : threads) th.join();
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]);
  size_t with_outline = 0;
  for (const auto& p : seen[0]) with_outline += p != nullptr;
  // More than 100 of the 199 ids must have outlines, so the check compares real shapes, not mostly
  // nulls.
  EXPECT_GT(with_outline, 100u);
}

// Ink of a layout drawn in white at 1:1 on a small canvas: the sum of the red channel.
long ink(const TextLayout& t) {
  render::Scene scene;
  draw_glyph_runs(scene, t, render::Affine::translate(4, 4), {1, 1, 1, 1});
  // The canvas is 160 × 90 RGBA, four bytes per pixel, so the loop reads every fourth byte.
  std::vector<uint8_t> px(160 * 90 * 4);
  render::rasterise(scene, 160, 90, px.data());
  long sum = 0;
  for (size_t i = 0; i < px.size(); i += 4) sum += px[i];
  return sum;
}

TEST(TextWeight, VariableFamiliesCarryTheWeightAxisAndStaticOnesIgnoreIt) {
  struct Case {
    const char* key;
    bool variable;
  } cases[] = {{"anton", false}, {"bebas", false},  {"oswald", true},  {"archivo", false},
               {"teko", true},   {"montserrat", true}, {"poppins", false}, {"pacifico", false}};
  for (const auto& c : cases) {
    // `at(w)` lays out the same word at weight w, so only the weight differs between the three
    // layouts.
    auto at = [&](float w) { return lay("Hamburg", c.key, 24, 1.2f, 0, false, 2000, Alignment::Start, w); };
    auto light = at(300), normal = at(kDefaultWeight), bold = at(700);
    auto coords = [](const TextLayout& t) { return t.lines.at(0).runs.at(0).coords; };
    if (!c.variable) {
      EXPECT_TRUE(coords(normal).empty()) << c.key;
      EXPECT_TRUE(coords(bold).empty()) << c.key;
      // Static families ignore weight, so 300 and 700 must give identical ink and width.
      EXPECT_EQ(ink(light), ink(bold)) << c.key;
      EXPECT_EQ(light.width, bold.width) << c.key;
      continue;
    }
    // One normalised coordinate per axis, in F2Dot14; a heavier weight sits further up the axis.
    ASSERT_EQ(coords(normal).size(), 1u) << c.key;
    EXPECT_LT(coords(light)[0], coords(normal)[0]) << c.key;
    EXPECT_LT(coords(normal)[0], coords(bold)[0]) << c.key;
    // The outlines follow: more ink and wider advances at each step.
    EXPECT_LT(ink(light), ink(normal)) << c.key;
    EXPECT_LT(ink(normal), ink(bold)) << c.key;
    EXPECT_LT(light.width, bold.width) << c.key;
    // Every glyph of the run carries the coordinates; the drawn command hands them on.
    for (const auto& g : collect_glyph_runs(bold)) EXPECT_EQ(g.coords, coords(bold));
    render::Scene scene;
    draw_glyph_runs(scene, bold, {}, {1, 1, 1, 1});
    const auto& cmd = std::get<render::GlyphsCmd>(scene.commands().at(0));
    // Coordinates are stored as F2Dot14, and the command gets them divided by 16384 into floats; a
    // stored 8192, for example, becomes 0.5.
    EXPECT_EQ(cmd.normalized_coords, std::vector<float>{coords(bold)[0] / 16384.0f}) << c.key;
  }
}

TEST(TextWeight, WeightsOutsideTheAxisAreClampedAndTheRegistryFollowsEachCall) {
  // Oswald's axis runs from 200 to 700.
  auto at = [](float w) { return lay("Wave", "oswald", 40, 1.2f, 0, false, 2000, Alignment::Start, w); };
  // Weights below and above the axis clamp to its ends, and NaN lays out like the default weight.
  EXPECT_EQ(at(100).lines[0].runs[0].coords, at(200).lines[0].runs[0].coords);
  EXPECT_EQ(at(900).lines[0].runs[0].coords, at(700).lines[0].runs[0].coords);
  EXPECT_EQ(at(NAN).lines[0].runs[0].coords, lay("Wave", "oswald").lines[0].runs[0].coords);
  // A layout at another weight in between does not leak into the next default one.
  auto before = lay("Wave", "oswald");
  // A layout at 700 runs between two default layouts; equal widths and coordinates show it left
  // nothing behind in the shared registry.
  at(700);
  auto after = lay("Wave", "oswald");
  EXPECT_EQ(before.width, after.width);
  EXPECT_EQ(before.lines[0].runs[0].coords, after.lines[0].runs[0].coords);
}

TEST(TextWeight, OutlinesAreCachedPerCoordinates) {
  auto t = lay("H", "montserrat");
  auto g = collect_glyph_runs(t).at(0);
  const auto& face = *g.font;
  std::vector<float> light{-0.5f}, heavy{0.8f};
  auto a = face.glyph_outline(g.glyph_id, light);
  auto b = face.glyph_outline(g.glyph_id, heavy);
  ASSERT_TRUE(a && b);
  // Different coordinates give different outlines, and each is cached under its own coordinates.
  EXPECT_NE(*a, *b);
  EXPECT_EQ(face.glyph_outline(g.glyph_id, light), a);
  EXPECT_EQ(face.glyph_outline(g.glyph_id, heavy), b);
  // No coordinates is the font's default instance, the same as all axes at 0.
  std::vector<float> zero{0.0f};
  // An empty coordinate list and all axes at 0 both give the default instance, shared through the
  // same cache entry.
  EXPECT_EQ(face.glyph_outline(g.glyph_id), face.glyph_outline(g.glyph_id, zero));
}

TEST(TextFonts, VariableFamiliesSpanTheirScriptParts) {
  // Latin, Latin Extended, Vietnamese and Cyrillic letters all come from the family's own parts.
  for (const char* key : {"oswald", "montserrat"}) {
    // A single key in the result means no character fell back to another family, and non-zero ids
    // mean none became .notdef.
    auto t = lay("Aą Ữ Жж", key);
    EXPECT_EQ(run_keys(t), std::set<std::string>{key}) << key;
    for (const auto& g : collect_glyph_runs(t)) EXPECT_NE(g.glyph_id, 0u) << key;
  }
}

}  // namespace
}  // namespace melvox::component

/*
 * Tests that characters no built-in family covers are shaped from an installed outline face found
 * through fontconfig. The registry remembers each code point's answer, found or not, so it asks
 * once per code point. Text the built-ins cover must keep its exact glyph ids and positions and
 * make no installed lookup at all. An installed face must stay usable after its registry is gone
 * and serve outlines to several threads and to banded rasterisation. Tests that need an installed
 * star font skip when fontconfig lists none; the rest always run.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "component/text.hpp"
#include "render/rasteriser.hpp"

namespace melvox::component {
namespace {

// The code point the star tests expect no built-in family to cover.
constexpr char32_t kStar = 0x2605;

// Whether the machine has an installed outline font with `c`, asked of fontconfig directly so
// that a broken fallback fails instead of skipping.
bool installed_font_has(char32_t c) {
  // Builds a pattern requiring both a charset containing c and outline format, and lists matches
  // under the default configuration. A null or empty set means none; each object created is
  // destroyed before returning.
  FcPattern* pat = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, static_cast<FcChar32>(c));
  FcPatternAddCharSet(pat, FC_CHARSET, cs);
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  bool any = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  return any;
}

// Expands to an if statement, so it must be the first statement of a test body, before any work
// that the skip should avoid.
#define SKIP_WITHOUT_INSTALLED_FONT_FOR(c) \
  if (!installed_font_has(c)) GTEST_SKIP() << "no installed font has U+" << std::hex << static_cast<uint32_t>(c)

TextLayout lay(FontRegistry& reg, std::string_view text, std::string_view key, float size = 46) {
  // Line height 1.1, no extra spacing, no upper-casing and a 2000 px width, so short test strings
  // stay on one start-aligned line.
  return layout_text(reg, text, key, size, 1.1f, 0, false, 2000, Alignment::Start);
}

// Installed faces are told apart by the "system:" prefix of their key; a null handle counts as not
// installed.
bool is_installed(const FontHandle& f) { return f && f->key().starts_with("system:"); }

// The star of "A ★ B", or nothing.
std::optional<PositionedGlyph> star_of(const std::vector<PositionedGlyph>& glyphs) {
  // "A ★ B" shapes to five glyphs: A, space, star, space, B. Any other count returns nothing so
  // the caller's ASSERT fails instead of indexing past the end.
  if (glyphs.size() != 5) return std::nullopt;
  return glyphs[2];
}

TEST(TextInstalledFallback, AStarMissingFromEveryBuiltInComesFromAnInstalledFace) {
  SKIP_WITHOUT_INSTALLED_FONT_FOR(kStar);
  FontHandle star_face;
  uint32_t star_id = 0;
  {
    // The registry lives only in this block, so the outline checks after it run with the registry
    // already destroyed.
    FontRegistry reg = register_fonts();
    auto glyphs = collect_glyph_runs(lay(reg, "A \u2605 B", "bebas"));
    auto star = star_of(glyphs);
    ASSERT_TRUE(star);
    EXPECT_EQ(glyphs[0].font->key(), "bebas");
    EXPECT_EQ(glyphs[4].font->key(), "bebas");
    ASSERT_TRUE(is_installed(star->font)) << star->font->key();
    EXPECT_NE(star->glyph_id, 0u);  // not the missing-glyph box
    EXPECT_GT(star->advance, 0);
    EXPECT_FALSE(star->font->data().empty());
    // Glyph 3 (the space after the star) starts exactly where the star's advance ends, so the
    // fallback glyph moves the pen like any other.
    EXPECT_DOUBLE_EQ(glyphs[3].x, star->x + star->advance);  // the pen runs on through the star

    // The face is loaded once, and the code point asked for once, whatever the text around it.
    auto again = collect_glyph_runs(lay(reg, "\u2605 MARQUEE ROLL \u2605", "anton"));
    EXPECT_EQ(again.front().font, star->font);
    EXPECT_EQ(again.back().font, star->font);
    EXPECT_EQ(again.front().glyph_id, star->glyph_id);
    // Even from a different family, anton, the same handle and glyph id come back and the lookup
    // counter stays at 1.
    EXPECT_EQ(reg.installed_font_lookups(), 1u);

    // Several runs: bebas, the installed face, bebas; drawn as one command each.
    render::Scene scene;
    draw_glyph_runs(scene, lay(reg, "A \u2605 B", "bebas"), render::Affine::identity(), {1, 1, 1, 1});
    // Three commands for three runs, because the font changes twice.
    EXPECT_EQ(scene.commands().size(), 3u);
    // The handle and glyph id are copied out so they are still held once the registry goes.
    star_face = star->font;
    star_id = star->glyph_id;
  }
  // A layout's faces outlive the registry that made them.
  auto outline = star_face->glyph_outline(star_id);
  ASSERT_TRUE(outline);
  EXPECT_FALSE(outline->empty());
  EXPECT_GT(star_face->units_per_em(), 0);
}

TEST(TextInstalledFallback, ACharacterNoFontHasKeepsTheFamilysMissingGlyph) {
  // U+0378 is unassigned: nothing covers it, and the answer is remembered.
  FontRegistry reg = register_fonts();
  // The second round proves the negative answer is cached: the counter stays at 1. The glyph stays
  // bebas's id 0.
  for (int round = 0; round < 2; ++round) {
    auto glyphs = collect_glyph_runs(lay(reg, "a\u0378", "bebas"));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].font->key(), "bebas");
    EXPECT_EQ(glyphs[1].glyph_id, 0u);
    EXPECT_EQ(reg.installed_font_lookups(), 1u);
  }
}

// Layouts of text the built-in fonts cover, as they came out before installed fonts joined
// the fallback: ids and positions must not move by a bit. (Teko's and Montserrat's ids are
// those of their variable files; at the normal weight every position is the one the static
// Regular files gave.)
struct GoldenGlyph {
  // The font key, glyph id, pen x, baseline y and advance expected for one glyph, compared
  // exactly.
  const char* font;
  uint32_t id;
  double x, y, advance;
};
// The arguments passed to layout_text, then the expected line count, layout width and height, and
// every glyph in order.
struct GoldenCase {
  const char* text;
  const char* key;
  float size, line_height, spacing;
  bool upper;
  float max_width;
  Alignment alignment;
  size_t lines;
  double width, height;
  std::vector<GoldenGlyph> glyphs;
};

TEST(TextInstalledFallback, TextTheBuiltInsCoverLaysOutAsBeforeWithoutAskingInstalledFonts) {
  // The third case's middle character is served by teko, a built-in fallback, and the pacifico
  // case upper-cases accented text. Neither may reach installed fonts.
  const GoldenCase cases[] = {
      {"Hello, World!", "anton", 46, 1.1f, 0, false, 2000, Alignment::Start, 1, 229.1240234375, 50.600004196166992,
       {
           {"anton", 122, 0, 44.784866333007812, 22.955078125},
           {"anton", 589, 22.955078125, 44.784866333007812, 22.4609375},
           {"anton", 824, 45.416015625, 44.784866333007812, 11.41015625},
           {"anton", 824, 56.826171875, 44.784866333007812, 11.41015625},
           {"anton", 916, 68.236328125, 44.784866333007812, 22.8427734375},
           {"anton", 531, 91.0791015625, 44.784866333007812, 10.87109375},
           {"anton", 1142, 101.9501953125, 44.784866333007812, 10.78125},
           {"anton", 333, 112.7314453125, 44.784866333007812, 32.748046875},
           {"anton", 916, 145.4794921875, 44.784866333007812, 22.8427734375},
           {"anton", 1060, 168.322265625, 44.784866333007812, 15.947265625},
           {"anton", 824, 184.26953125, 44.784866333007812, 11.41015625},
           {"anton", 546, 195.6796875, 44.784866333007812, 22.91015625},
           {"anton", 660, 218.58984375, 44.784866333007812, 10.5341796875},
       }},
      {"one two three", "bebas", 40, 1.2f, 3, false, 150, Alignment::Center, 2, 127.99999809265137, 96,
       {
           {"bebas", 219, 11.000000953674316, 36, 19},
           {"bebas", 212, 30.000000953674316, 36, 20.079999923706055},
           {"bebas", 165, 50.080000877380371, 36, 17.520000457763672},
           {"bebas", 3, 67.600001335144043, 36, 9.3999996185302734},
           {"bebas", 247, 77.000000953674316, 36, 17.719999313354492},
           {"bebas", 265, 94.720000267028809, 36, 25.279998779296875},
           {"bebas", 219, 119.99999904632568, 36, 19},
           {"bebas", 3, 138.99999904632568, 36, 9.3999996185302734},
           {"bebas", 247, 29.24000072479248, 84, 17.559999465942383},
           {"bebas", 182, 46.800000190734863, 84, 19.799999237060547},
           {"bebas", 235, 66.59999942779541, 84, 19.119998931884766},
           {"bebas", 165, 85.719998359680176, 84, 17.520000457763672},
           {"bebas", 165, 103.23999881744385, 84, 17.520000457763672},
       }},
      {"ab \u0915 cd", "anton", 46, 1.1f, 0, false, 2000, Alignment::Start, 1, 137.58007049560547, 58.975868225097656,
       {
           {"anton", 364, 0, 44.784866333007812, 22.236328125},
           {"anton", 442, 22.236328125, 44.784866333007812, 23.0673828125},
           {"anton", 1142, 45.3037109375, 44.784866333007812, 10.78125},
           {"teko", 96, 56.0849609375, 44.784866333007812, 25.208000183105469},
           {"anton", 1142, 81.292961120605469, 44.784866333007812, 10.78125},
           {"anton", 484, 92.074211120605469, 44.784866333007812, 22.595703125},
           {"anton", 546, 114.66991424560547, 44.784866333007812, 22.91015625},
       }},
      {"Caf\u00e9 d\u00e9j\u00e0 vu", "pacifico", 30, 1.0f, 0, true, 300, Alignment::End, 1, 243.1199951171875, 30,
       {
           {"pacifico", 32, 56.8800048828125, 27.75, 20.579999923706055},
           {"pacifico", 4, 77.460004806518555, 27.75, 23.579999923706055},
           {"pacifico", 64, 101.04000473022461, 27.75, 21.35999870300293},
           {"pacifico", 45, 122.40000343322754, 27.75, 20.579999923706055},
           {"pacifico", 3, 142.98000335693359, 27.75, 7.9499998092651367},
           {"pacifico", 38, 150.93000316619873, 27.75, 25.079999923706055},
           {"pacifico", 45, 176.01000308990479, 27.75, 20.579999923706055},
           {"pacifico", 88, 196.59000301361084, 27.75, 22.289999008178711},
           {"pacifico", 21, 218.88000202178955, 27.75, 23.579999923706055},
           {"pacifico", 3, 242.46000194549561, 27.75, 7.9499998092651367},
           {"pacifico", 183, 250.41000175476074, 27.75, 22.889999389648438},
           {"pacifico", 162, 273.30000114440918, 27.75, 26.69999885559082},
       }},
      {"Go now   \u2022   next", "montserrat", 24, 1.1f, 1.5f, false, 2000, Alignment::Start, 1, 215.12400341033936, 26.400001525878906,
       {
           {"montserrat", 21, 0, 21.804000854492188, 20.052000045776367},
           {"montserrat", 96, 20.052000045776367, 21.804000854492188, 16.548000335693359},
           {"montserrat", 175, 36.600000381469727, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 94, 44.38800048828125, 21.804000854492188, 17.724000930786133},
           {"montserrat", 96, 62.112001419067383, 21.804000854492188, 16.187999725341797},
           {"montserrat", 117, 78.30000114440918, 21.804000854492188, 22.596000671386719},
           {"montserrat", 175, 100.8960018157959, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 175, 108.68400192260742, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 175, 116.47200202941895, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 191, 124.26000213623047, 21.804000854492188, 8.5799999237060547},
           {"montserrat", 175, 132.84000205993652, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 175, 140.62800216674805, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 175, 148.41600227355957, 21.804000854492188, 7.7880001068115234},
           {"montserrat", 94, 156.20400238037109, 21.804000854492188, 17.724000930786133},
           {"montserrat", 73, 173.92800331115723, 21.804000854492188, 15.63599967956543},
           {"montserrat", 118, 189.56400299072266, 21.804000854492188, 14.315999984741211},
           {"montserrat", 110, 203.88000297546387, 21.804000854492188, 11.244000434875488},
       }},
  };
  FontRegistry reg = register_fonts();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = layout_text(reg, c.text, c.key, c.size, c.line_height, c.spacing, c.upper, c.max_width, c.alignment);
    EXPECT_EQ(t.lines.size(), c.lines);
    // Exact double equality: any shift in shaping or layout arithmetic fails here.
    EXPECT_DOUBLE_EQ(t.width, c.width);
    EXPECT_DOUBLE_EQ(t.height, c.height);
    auto glyphs = collect_glyph_runs(t);
    ASSERT_EQ(glyphs.size(), c.glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(glyphs[i].font->key(), c.glyphs[i].font);
      EXPECT_EQ(glyphs[i].glyph_id, c.glyphs[i].id);
      EXPECT_DOUBLE_EQ(glyphs[i].x, c.glyphs[i].x);
      EXPECT_DOUBLE_EQ(glyphs[i].y, c.glyphs[i].y);
      EXPECT_DOUBLE_EQ(glyphs[i].advance, c.glyphs[i].advance);
    }
  }
  // Zero lookups across all cases: text the built-ins cover never consults fontconfig.
  EXPECT_EQ(reg.installed_font_lookups(), 0u);
}

TEST(TextInstalledFallback, AnInstalledFaceServesParallelRasterBands) {
  SKIP_WITHOUT_INSTALLED_FONT_FOR(kStar);
  FontRegistry reg = register_fonts();
  auto layout = lay(reg, "\u2605", "bebas", 48);
  auto glyphs = collect_glyph_runs(layout);
  ASSERT_EQ(glyphs.size(), 1u);
  ASSERT_TRUE(is_installed(glyphs[0].font));
  const auto& face = *glyphs[0].font;

  // Many bands asking for fresh outlines at once get the same shared paths.
  std::vector<std::vector<std::shared_ptr<const render::BezPath>>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      for (uint32_t id = glyphs[0].glyph_id; id < glyphs[0].glyph_id + 150; ++id) seen[i].push_back(face.glyph_outline(id));
    });
  for (auto& th : threads) th.join();
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]);
  // The star's own outline must exist; later ids may be absent and still compare equal.
  ASSERT_TRUE(seen[0].front());

  // The star fills pixels, and banded rasterisation agrees with a single band.
  const uint32_t w = 64, h = 64;
  render::Scene scene;
  draw_glyph_runs(scene, layout, render::Affine::translate(4, 4), {1, 1, 1, 1});
  // RGBA, four bytes per pixel, 64×64.
  std::vector<uint8_t> one(w * h * 4), many(w * h * 4);
  render::rasterise(scene, w, h, one.data(), {.workers = 1});
  render::rasterise(scene, w, h, many.data(), {.workers = 8});
  // One worker and eight must produce byte-identical images.
  EXPECT_EQ(one, many);
  size_t lit = 0;
  // Counts pixels whose first channel is above half, at least 100 of the 4096, so the star
  // actually drew.
  for (size_t p = 0; p < one.size(); p += 4) lit += one[p] > 128;
  EXPECT_GT(lit, 100u);
}

}  // namespace
}  // namespace melvox::component

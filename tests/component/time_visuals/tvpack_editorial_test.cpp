// The Editorial pack: catalogue, and the typographic blocks at the moments that matter.
#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Rect;

// Shared tag list for the entries tagged elegant and mid-energy: Drop Cap, Pull Quote and Byline.
const std::vector<std::string> kElegantMid = {"mood:elegant", "energy:mid", "format:music", "format:podcast",
                                              "topic:story"};
// Shared tag list for Index, Caption Box and Ledger.
const std::vector<std::string> kFocusedLow = {"mood:focused", "energy:low", "format:music", "format:podcast",
                                              "topic:business"};
// Builds the expected descriptor of the position select as pipe-separated fields: kind, key,
// label, group, the given default, then the trailing pos field.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// Expected size slider in the Layout group: default, low and high bounds, then a last field that
// is 1 for every size slider here.
std::string size(int def, int lo, int hi) {
  return "slider|size|Size|Layout|" + std::to_string(def) + "|" + std::to_string(lo) + "|" + std::to_string(hi) + "|1";
}
// Expected colour picker in the Colors group, with the given key, label and default hex.
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Expected font select in the Type group. The key and label default to font/Font, so the same
// helper can also build the second labelFont picker.
std::string font(const char* def, const char* key = "font", const char* label = "Font") {
  return std::string("select|") + key + "|" + label + "|Type|" + def + "|font";
}

TEST(TvpackEditorial, CatalogueAndSchemas) {
  // Each entry gives id, display name, description, a hex colour, tags and the schema fields in
  // order. The field order matters as much as their content.
  const std::vector<EntryWant> pack = {
      {"tve-folio", "Folio", "A page-corner folio: a small-caps label over a large timecode, divided by a hair rule.",
       "#fafaf9", {"mood:elegant", "energy:low", "format:music", "format:podcast", "topic:story"},
       {pos("bottom-left"), size(120, 48, 320), colour("textColor", "Timecode", "#fafaf9"),
        colour("labelColor", "Label", "#a8a29e"), colour("ruleColor", "Rule", "#78716c"), font("anton"),
        font("archivo", "labelFont", "Label font")}},
      {"tve-drop-cap", "Drop Cap",
       "A huge minutes digit set as a drop cap, with the seconds stacked small in two rows beside it.", "#f59e0b",
       kElegantMid,
       {pos("bottom-left"), size(200, 80, 460), colour("capColor", "Drop cap", "#f59e0b"),
        colour("textColor", "Seconds", "#fafaf9"), colour("labelColor", "Label", "#a8a29e"), font("anton")}},
      {"tve-masthead", "Masthead",
       "A full-width newspaper masthead strip: TIME at left, the timecode centered, REMAINING at right, between thin "
       "rules.",
       "#fafaf9", {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:business"},
       {"select|anchor|Anchor|Layout|top|top=Top,bottom=Bottom", size(64, 24, 160),
        colour("textColor", "Timecode", "#fafaf9"), colour("labelColor", "Labels", "#a8a29e"),
        colour("ruleColor", "Rules", "#57534e"), font("anton", "font", "Timecode font"),
        font("archivo", "labelFont", "Label font")}},
      {"tve-pull-quote", "Pull Quote", "The timecode set between oversized quotation marks that scale subtly on every beat.",
       "#f59e0b", kElegantMid,
       {pos("bottom-center"), size(150, 60, 360), colour("textColor", "Timecode", "#fafaf9"),
        colour("quoteColor", "Quotes", "#f59e0b"), font("anton"), "slider|pulse|Beat pulse|Motion|0.6|0|1|0.05"}},
      {"tve-index", "Index",
       "A right-edge vertical index of percentages; passed marks are struck through, the current one highlighted.",
       "#f59e0b", kFocusedLow,
       {"select|anchor|Anchor|Layout|right|right=Right edge,left=Left edge", size(40, 16, 96),
        colour("textColor", "Upcoming", "#a8a29e"), colour("doneColor", "Passed", "#57534e"),
        colour("activeColor", "Current", "#f59e0b"), font("archivo")}},
      {"tve-byline", "Byline", "A current \u2014 total byline whose en-dash stretches across the gap as the song progresses.",
       "#fafaf9", kElegantMid,
       {pos("bottom-center"), size(90, 36, 220), colour("textColor", "Timecodes", "#fafaf9"),
        colour("dashColor", "Dash", "#f59e0b"), font("bebas")}},
      {"tve-caption-box", "Caption Box", "A small ruled caption box with figure-number styling: FIG. 1 \u2014 1:23 OF 3:45.",
       "#a8a29e", kFocusedLow,
       {pos("bottom-right"), size(30, 14, 72), colour("textColor", "Text", "#fafaf9"),
        colour("figColor", "Figure no.", "#f59e0b"), colour("boxColor", "Box rule", "#78716c"), font("archivo")}},
      {"tve-kicker", "Kicker", "A slanted oversized italic-feel timecode with a small upright kicker label set above it.",
       "#f59e0b", {"mood:gritty", "energy:mid", "format:music", "format:podcast", "topic:story"},
       {pos("bottom-left"), size(170, 60, 400), "slider|skew|Slant|Layout|0.22|0|0.5|0.01",
        colour("textColor", "Timecode", "#fafaf9"), colour("kickerColor", "Kicker", "#f59e0b"), font("anton")}},
      {"tve-ledger", "Ledger",
       "Three aligned columns \u2014 ELAPSED, REMAINING, TOTAL \u2014 separated by thin rules, with tabular numerals.",
       "#fafaf9", kFocusedLow,
       {pos("bottom-center"), size(70, 28, 180), colour("textColor", "Numbers", "#fafaf9"),
        colour("labelColor", "Labels", "#a8a29e"), colour("ruleColor", "Column rules", "#57534e"),
        font("anton", "font", "Number font"), font("archivo", "labelFont", "Label font")}},
      {"tve-versal", "Versal", "A huge outlined timecode that fills with solid color from left to right as the song progresses.",
       "#f59e0b", {"mood:epic", "energy:mid", "format:music", "format:podcast", "topic:story"},
       {pos("bottom-center"), size(240, 80, 520), colour("outlineColor", "Outline", "#78716c"),
        colour("fillColor", "Fill", "#f59e0b"), font("anton")}},
  };
  // The whole table is passed to expect_pack, together with the pack name Editorial and the id
  // tvm-eclipse.
  expect_pack(pack, "Editorial", "tvm-eclipse");
}

// The clocks of the text members, as tables of (time, text).
TEST(TvpackEditorial, ClocksNeverWrapIntoHours) {
  struct Case {
    const char* id;
    double t;
    const char* text;
    const char* font;
  };
  // 3725.9 s floors to 3725 = 62·60 + 5, so it prints as 62:05 and never as 1:02:05. Masthead pads
  // the minutes to two digits, giving 00:00 and 100:00. Drop Cap prints only the minutes, 62.
  // Negative and NaN times print as zero.
  const Case cases[] = {{"tve-folio", 0, "0:00", "anton"},         {"tve-folio", 3725.9, "62:05", "anton"},
                        {"tve-pull-quote", 0, "0:00", "anton"},    {"tve-pull-quote", 3725.9, "62:05", "anton"},
                        {"tve-masthead", 0, "00:00", "anton"},     {"tve-masthead", 6000, "100:00", "anton"},
                        {"tve-masthead", 3725.9, "62:05", "anton"}, {"tve-drop-cap", 3725.9, "62", "anton"},
                        {"tve-kicker", -5, "0:00", "anton"},        {"tve-versal", NAN, "0:00", "anton"}};
  // Each member is rendered with its default config at the case's time only. The failure message
  // carries the id and the time.
  for (const Case& c : cases)
    EXPECT_TRUE(draws_text(render_tv(c.id, {}, {.time_sec = c.t}), c.text, c.font)) << c.id << " " << c.t;
}

TEST(TvpackEditorial, FolioStacksLabelRuleAndTimecode) {
  // The rule colour "#zzzzzz" does not parse, so the rule falls back to hex(0).
  auto s = render_tv("tve-folio", {{"ruleColor", "#zzzzzz"}}, {.time_sec = 7});
  // Three commands: the label run, the rule fill, then the timecode run.
  ASSERT_EQ(kinds(s), "GFG");
  EXPECT_TRUE(draws_text(s, "NOW PLAYING", "archivo"));
  // Command 1 is the rule. It is 1.5 px thick and starts at the 5% margin of a 1920 px width, x =
  // 96.
  const Rect rule = std::get<Rect>(fill_at(s, 1).shape);
  EXPECT_NEAR(rule.y1 - rule.y0, 1.5, 1e-12);
  EXPECT_DOUBLE_EQ(rule.x0, 0.05 * 1920);
  EXPECT_EQ(solid(fill_at(s, 1).brush), hex(0));
  // The second glyph run sits below the rule's bottom edge by max(0.12 × size, 4). With the
  // default size 120 that gap is 14.4 px.
  EXPECT_NEAR(glyph_transform(s, 1).f, rule.y1 + std::fmax(0.12 * 120, 4), 1e-9);
}

TEST(TvpackEditorial, DropCapStacksTheSecondsDigits) {
  // At 3725.9 s the minutes are 62 and the seconds 05.
  auto s = render_tv("tve-drop-cap", {{"position", "top-left"}}, {.time_sec = 3725.9});
  // Four glyph runs. The last two hold the seconds digits 0 and 5, one run each.
  ASSERT_EQ(kinds(s), "GGGG");
  const auto g = all_of<render::GlyphsCmd>(s);
  EXPECT_TRUE(draws_text(s, "62", "anton"));
  EXPECT_EQ(glyph_ids({g[2]}), ids_of_text("0", "anton"));
  EXPECT_EQ(glyph_ids({g[3]}), ids_of_text("5", "anton"));
  // The two seconds digits share one x and stack downward: the 5 has a larger y than the 0.
  EXPECT_DOUBLE_EQ(g[2]->transform.e, g[3]->transform.e);
  EXPECT_GT(g[3]->transform.f, g[2]->transform.f);
  EXPECT_DOUBLE_EQ(g[1]->transform.f, g[2]->transform.f);  // the column starts level with the cap
}

TEST(TvpackEditorial, MastheadAnchorsItsStrip) {
  // Reference layout of the masthead timecode: "00:00" at size 64, tracking −0.02 × 64, laid out
  // across the full 1920 px width and centred.
  const auto tc = layout_text(fonts(), "00:00", "anton", 64, 1, -0.02f * 64, false, 1920, Alignment::Center);
  auto s = render_tv("tve-masthead", {{"anchor", "bottom"}});
  // Two rule fills come first, then three glyph runs.
  ASSERT_EQ(kinds(s), "FFGGG");
  // The strip's top edge is the height minus the 4% margin (0.04 × 1080 = 43.2) minus 1.4 times
  // the timecode run's height.
  EXPECT_NEAR(std::get<Rect>(fill_at(s, 0).shape).y0, 1080 - 43.2 - 1.4 * tc.height, 1e-9);
  // This run has an x translation of 0. Laying it out centred across the full width, as tc is,
  // needs no horizontal shift.
  EXPECT_DOUBLE_EQ(glyph_transform(s, 2).e, 0);
  // Anchor values are matched by exact case. "Bottom" is not recognised, so the strip falls back
  // to the top, y0 = 43.2.
  s = render_tv("tve-masthead", {{"anchor", "Bottom"}});
  EXPECT_DOUBLE_EQ(std::get<Rect>(fill_at(s, 0).shape).y0, 0.04 * 1080);
}

TEST(TvpackEditorial, PullQuoteMarksScaleOnTheBeat) {
  // With beat pulse 1 at frame 30, the quote marks scale up to 1.18.
  auto s = render_tv("tve-pull-quote", {{"pulse", 1}}, {.frame = 30});
  ASSERT_EQ(kinds(s), "GGG");
  const auto g = all_of<render::GlyphsCmd>(s);
  // g[0] and g[2] are the runs on either side of g[1]. Both scale to 1.18, read here from a and d.
  // The middle run g[1] keeps a scale of 1.
  EXPECT_NEAR(g[0]->transform.a, 1.18, 1e-12);
  EXPECT_NEAR(g[2]->transform.d, 1.18, 1e-12);
  EXPECT_EQ(g[1]->transform.a, 1.0);
  // With pulse 0, the same frame leaves the marks unscaled.
  s = render_tv("tve-pull-quote", {{"pulse", 0}}, {.frame = 30});
  EXPECT_EQ(all_of<render::GlyphsCmd>(s)[0]->transform.a, 1.0);
}

TEST(TvpackEditorial, IndexStrikesPassedMarks) {
  struct Case {
    double p;
    int passed;
    int current;  // row of the current mark, -1 for none
  };
  // Ten marks. The cases fit passed = floor(10p), with the current mark at that row. At p = 1 all
  // ten are passed and none is current.
  for (const Case c : {Case{0, 0, 0}, Case{0.35, 3, 3}, Case{0.999, 9, 9}, Case{1, 10, -1}}) {
    auto s = render_tv("tve-index", {}, {.progress = c.p});
    const auto fills = all_of<render::FillCmd>(s);
    int strikes = 0, bars = 0;
    for (const auto* f : fills) {
      const Rect r = std::get<Rect>(f->shape);
      // Strike-throughs are the fills exactly 2 px high. The current-mark bar is the single fill
      // exactly 3 px wide.
      if (r.height() == 2) ++strikes;
      if (r.width() == 3) ++bars;
    }
    EXPECT_EQ(strikes, c.passed) << c.p;
    EXPECT_EQ(bars, c.current >= 0 ? 1 : 0) << c.p;
    if (c.current >= 0) {
      const auto g = all_of<render::GlyphsCmd>(s);
      // The glyph run index equals the row, and the current row takes the default activeColor.
      EXPECT_EQ(solid(g[c.current]->brush), hex(0xf59e0b)) << c.p;
    }
  }
  // Left edge: labels at the margin, the bar to the right of the current label.
  auto s = render_tv("tve-index", {{"anchor", "left"}}, {.progress = 0});
  // With the left anchor, the first label starts at the 4% margin, 0.04 × 1920 = 76.8. The bar at
  // command 1 lies further right.
  EXPECT_DOUBLE_EQ(glyph_transform(s).e, 0.04 * 1920);
  EXPECT_GT(std::get<Rect>(fill_at(s, 1).shape).x0, 0.04 * 1920);
}

TEST(TvpackEditorial, BylineDashGrowsAcrossTheSong) {
  for (double p : {0.0, 1.0}) {
    // 83.4 s prints as 1:23 and the 225 s duration as 3:45.
    auto s = render_tv("tve-byline", {}, {.time_sec = 83.4, .duration_sec = 225, .progress = p});
    // The current time, the dash stroke, then the total.
    ASSERT_EQ(kinds(s), "GSG");
    const auto dash = std::get<render::Line>(stroke_at(s, 1).shape);
    // With the default size 90 the dash runs 45 px at p = 0 and 234 px at p = 1, that is 0.5× and
    // 2.6× the size. The width of 5.4 is 0.06 × 90.
    EXPECT_NEAR(dash.p1.x - dash.p0.x, p == 0 ? 45 : 234, 1e-9);
    EXPECT_NEAR(stroke_at(s, 1).style.width, 5.4, 1e-12);
    EXPECT_TRUE(draws_text(s, "1:23", "bebas"));
    EXPECT_TRUE(draws_text(s, "3:45", "bebas"));
  }
  // Anchored bottom-right, the block widens to the left as the dash grows. Its first run therefore
  // starts 234 − 45 = 189 px further left at p = 1.
  const double x0 = glyph_transform(render_tv("tve-byline", {{"position", "bottom-right"}}, {.progress = 0})).e;
  const double x1 = glyph_transform(render_tv("tve-byline", {{"position", "bottom-right"}}, {.progress = 1})).e;
  EXPECT_NEAR(x0 - x1, 189, 1e-9);
}

TEST(TvpackEditorial, CaptionBoxFigureNumbers) {
  struct Case {
    double p;
    const char* fig;
  };
  // The cases fit floor(10p) + 1 capped at 10: 0.37 gives 3 + 1 = 4, and p = 1 would give 11,
  // shown as 10.
  for (const Case c : {Case{0, "FIG. 1"}, Case{0.1, "FIG. 2"}, Case{0.37, "FIG. 4"}, Case{1, "FIG. 10"}}) {
    auto s = render_tv("tve-caption-box", {}, {.time_sec = 83.4, .duration_sec = 225, .progress = c.p});
    // The box rule stroke, the figure-number run, a fill, then the caption run.
    ASSERT_EQ(kinds(s), "SGFG");
    EXPECT_TRUE(draws_text(s, c.fig, "archivo")) << c.p;
    EXPECT_TRUE(draws_text(s, "1:23 OF 3:45", "archivo"));
    // The fill at command 2 uses the default text colour at alpha 204, which is 0.8 of 255.
    EXPECT_EQ(solid(fill_at(s, 2).brush), hex(0xfafaf9, 204));
  }
}

TEST(TvpackEditorial, KickerLeansItsTimecode) {
  // Slant 0.5 at top-left, and 61 s prints as 1:01.
  auto s = render_tv("tve-kicker", {{"skew", 0.5}, {"position", "top-left"}}, {.time_sec = 61});
  ASSERT_EQ(kinds(s), "GG");
  // The second run is the timecode. The kicker label comes first.
  const auto& t = glyph_transform(s, 1);
  // Reference layout of the timecode: size 170, 0.9, tracking −0.02 × 170, a 2880 px wide line,
  // start-aligned.
  const auto tc = layout_text(fonts(), "1:01", "anton", 170, 0.9f, -0.02f * 170, false, 2880, Alignment::Start);
  // The horizontal shear term is minus the slant.
  EXPECT_EQ(t.c, -0.5);
  // The x translation is the 5% margin, 96, plus slant × the run's height. That is 0.5 × height
  // here.
  EXPECT_NEAR(t.e, 0.05 * 1920 + 0.5 * tc.height, 1e-9);
  s = render_tv("tve-kicker", {{"skew", 0}});
  EXPECT_EQ(glyph_transform(s, 1).c, 0.0);
}

TEST(TvpackEditorial, LedgerColumns) {
  auto s = render_tv("tve-ledger", {}, {.time_sec = 83.4, .duration_sec = 225});
  // Three label/number pairs with a rule fill between each pair.
  ASSERT_EQ(kinds(s), "GGFGGFGG");
  for (const char* text : {"1:23", "2:21", "3:45", "ELAPSED", "REMAINING", "TOTAL"})
    EXPECT_TRUE(draws_text(s, text, std::string(text)[0] >= 'A' ? "archivo" : "anton")) << text;
  // A time past the 0.5 s duration must show remaining as 0:00 and never as a negative clock.
  s = render_tv("tve-ledger", {}, {.time_sec = 300, .duration_sec = 0.5});
  EXPECT_TRUE(draws_text(s, "0:00", "anton"));
  EXPECT_FALSE(draws_text(s, "-4:59", "anton"));
}

TEST(TvpackEditorial, VersalFillsFromTheLeft) {
  struct Case {
    double p;
    const char* kinds;
  };
  // Base pass only; the caret without a fill; the fill and the caret; the fill without caret.
  for (const Case c : {Case{0, "G"}, Case{0.001, "GF"}, Case{0.5, "GLGPF"}, Case{1, "GLGP"}}) {
    // The fill colour "#00ff00x" does not parse. The fill run therefore falls back to hex(0),
    // checked below.
    auto s = render_tv("tve-versal", {{"fillColor", "#00ff00x"}}, {.time_sec = 61, .progress = c.p});
    EXPECT_EQ(kinds(s), c.kinds) << c.p;
    // The base outline run always uses the outline colour at alpha 115 out of 255.
    EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[0]->brush), hex(0x78716c, 115));
    if (c.p == 0.5) {
      const auto& layer = std::get<render::PushLayerCmd>(s.commands()[1]);
      const auto tc = layout_text(fonts(), "1:01", "anton", 240, 0.9f, -0.02f * 240, false, 2880, Alignment::Start);
      // The clip layer at command 1 ends half the timecode's width to the right of the run's x
      // translation. At p = 0.5 exactly the left half shows as filled.
      EXPECT_NEAR(std::get<Rect>(layer.clip).x1 - glyph_transform(s).e, 0.5 * tc.width, 1e-9);
      EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[1]->brush), hex(0));
    }
  }
}

}  // namespace
}  // namespace melvox::component::tvtest

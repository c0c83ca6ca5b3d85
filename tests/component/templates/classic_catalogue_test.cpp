// Catalogue entries, schemas and registry places of the stand-alone templates and of the
// default background, each against its written table; then the settings of marquee-roll,
// extrude-3d, bounce-drop and wide-tracked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "component/registry.hpp"
#include "component/templates/classic_scene_support.hpp"
#include "component/classic_templates_support.hpp"

namespace melvox::component {
namespace {

// One expected schema field, in the order the schema must list it; min, max and step stay empty
// for anything but a slider, and `def` takes its JSON type from the literal, so slider defaults
// are written as 12.0 rather than 12.
struct Row {
  const char* key;
  ControlKind control;
  const char* label;
  const char* group;
  json def;
  std::optional<double> min, max, step;
};

// The expected meta of one component plus its expected schema rows in schema order; `preview` is
// optional because a component may carry no preview text at all.
struct Entry {
  const char* id;
  const char* name;
  const char* description;
  const char* category;
  const char* accent;
  std::optional<std::string> preview;
  std::vector<std::string> tags;
  std::vector<Row> rows;
};

// One-letter control aliases keep each table row on a single line; the tpl2 namespace below
// declares its own copies.
constexpr auto C = ControlKind::Color;
constexpr auto S = ControlKind::Slider;
constexpr auto T = ControlKind::Toggle;
constexpr auto F = ControlKind::Select;

// Select row for the font; expect_entry pairs every Select row with the eight-font option list, so
// the default must be one of those keys.
Row font(const char* def) { return {"font", F, "Font", "Type", def, {}, {}, {}}; }
// Toggle row shared by every template here; only the default differs between them.
Row upper(bool def) { return {"uppercase", T, "Uppercase", "Type", def, {}, {}, {}}; }
// Font-scale slider shared by all six: default 1.0 in 0.5..1.6 at 0.05, the same row the later
// four repeat in schema_cases.
Row scale() { return {"fontScale", S, "Font scale", "Type", 1.0, 0.5, 1.6, 0.05}; }

// Built once on first call as a function-local static and kept until the program ends, so tests
// can hold references to its entries across the whole run.
const std::vector<Entry>& templates_table() {
  static const std::vector<Entry> t = {
      {"letter-dance", "Letter Dance",
       "Per-letter spring entrance with a continuous beat-synced bounce. The original Tarvel look — great for "
       "high-energy tracks.",
       "Kinetic", "#f59e0b", "Tarvel", {"mood:playful", "mood:euphoric", "energy:high", "format:music"},
       {{"verseColor", C, "Verse", "Colors", "#fde68a", {}, {}, {}},
        {"chorusColor", C, "Chorus", "Colors", "#fff7ed", {}, {}, {}},
        {"adlibColor", C, "Adlib", "Colors", "#f59e0b", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#fed7aa", {}, {}, {}},
        font("anton"), upper(true), scale(),
        {"danceAmplitude", S, "Dance bounce", "Motion", 12.0, 0, 48, 1},
        {"rotation", S, "Letter rotation", "Motion", 3.5, 0, 14, 0.5},
        {"beatPulse", S, "Beat pulse", "Motion", 0.05, 0, 0.25, 0.01},
        {"revealStagger", S, "Reveal stagger", "Motion", 1.0, 0, 2, 0.05}}},
      {"fade-slide", "Fade & Slide",
       "Minimal lyrics that fade and glide into place with an optional accent bar. Calm and readable for slower "
       "songs.",
       "Minimal", "#38bdf8", "Lyrics", {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast"},
       {{"textColor", C, "Text", "Colors", "#f8fafc", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#94a3b8", {}, {}, {}},
        {"accentColor", C, "Accent bar", "Colors", "#f59e0b", {}, {}, {}},
        font("poppins"), upper(false), scale(),
        {"slideDistance", S, "Slide distance", "Motion", 60.0, 0, 200, 5},
        {"beatBob", S, "Beat bob", "Motion", 4.0, 0, 30, 1},
        {"showAccentBar", T, "Accent bar", "Style", true, {}, {}, {}}}},
      {"typewriter", "Typewriter",
       "Characters tap in one at a time with a blinking caret — manuscript / lyric-sheet vibe.", "Kinetic",
       "#22d3ee", "Word by word_",
       {"mood:focused", "mood:nostalgic", "energy:low", "format:music", "format:podcast", "topic:story"},
       {{"textColor", C, "Text", "Colors", "#f8fafc", {}, {}, {}},
        {"caretColor", C, "Caret", "Colors", "#22d3ee", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#64748b", {}, {}, {}},
        font("oswald"), upper(false), scale(),
        {"cps", S, "Chars / sec", "Motion", 22.0, 4, 60, 1},
        {"caretBlink", T, "Blink caret", "Motion", true, {}, {}, {}}}},
      {"neon-sign", "Neon Sign",
       "Cursive neon-tube text with a colored glow halo and a brief warm-up flicker on entrance.", "Retro",
       "#ec4899", "neon", {"mood:dreamy", "mood:romantic", "energy:mid", "format:music", "topic:retro", "topic:city"},
       {{"tubeColor", C, "Tube", "Colors", "#ffffff", {}, {}, {}},
        {"glowColor", C, "Glow", "Colors", "#ec4899", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#fbcfe8", {}, {}, {}},
        font("pacifico"), upper(false), scale(),
        {"flickerFrames", S, "Warm-up flicker", "Motion", 20.0, 0, 80, 2},
        {"glowSize", S, "Glow size", "Style", 30.0, 6, 80, 2}}},
      {"glitch-cut", "Glitch Cut",
       "RGB-split + tear bands. Cyberpunk text that twitches at random — pairs well with industrial / DnB.",
       "Glitch", "#a855f7", "G L I T C H",
       {"mood:dark", "mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:tech"},
       {{"textColor", C, "Text", "Colors", "#f8fafc", {}, {}, {}},
        {"rColor", C, "R layer", "Colors", "#ef4444", {}, {}, {}},
        {"gColor", C, "G layer", "Colors", "#22d3ee", {}, {}, {}},
        {"bColor", C, "B layer", "Colors", "#a855f7", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#94a3b8", {}, {}, {}},
        font("anton"), upper(true), scale(),
        {"splitAmount", S, "RGB split px", "Glitch", 8.0, 0, 30, 1},
        {"glitchRate", S, "Glitch rate", "Glitch", 0.5, 0, 2.0, 0.05}}},
      {"rubber-band", "Rubber Band",
       "The whole line stretches and snaps like a rubber band, with a small tug on each beat.", "Kinetic",
       "#c084fc", "stretch \u00b7 snap", {"mood:playful", "mood:uplifting", "energy:high", "format:music"},
       {{"textColor", C, "Text", "Colors", "#fdf4ff", {}, {}, {}},
        {"sectionColor", C, "Section label", "Colors", "#d8b4fe", {}, {}, {}},
        font("anton"), upper(true), scale(),
        {"stretch", S, "Stretch", "Motion", 0.5, 0, 1.2, 0.05},
        {"beatTug", S, "Beat tug", "Motion", 0.08, 0, 0.3, 0.01}}},
  };
  return t;
}

// The default background's expected entry; its preview is std::nullopt, so the check at
// preview_text requires the background to report no preview.
const Entry& ember_entry() {
  static const Entry e{
      "ember-glow", "Ember Glow",
      "Deep gradient with a drifting ember that breathes on the beat. Calm and unobtrusive — the safe default "
      "behind any lyrics.",
      "Ambient", "#b45309", std::nullopt,
      {"mood:warm", "mood:calm", "energy:low", "format:music", "format:podcast"},
      {{"baseColor", C, "Base", "Colors", "#0a0608", {}, {}, {}},
       {"glowColor", C, "Glow", "Colors", "#7c2d12", {}, {}, {}},
       {"haloColor", C, "Lower halo", "Colors", "#b45309", {}, {}, {}},
       {"glow", S, "Glow strength", "Motion", 0.18, 0, 0.6, 0.01},
       {"speed", S, "Beat breath", "Motion", 1.0, 0.25, 3.0, 0.25},
       {"vignette", S, "Vignette", "Style", 0.7, 0, 1.0, 0.05}}};
  return e;
}

// Compares one component's meta and schema against its table entry, field by field, with the id
// and then the field key in the trace so a failure names both.
void expect_entry(const ComponentMeta& m, const ConfigSchema& schema, const Entry& want) {
  SCOPED_TRACE(want.id);
  EXPECT_EQ(m.id, want.id);
  EXPECT_EQ(m.name, want.name);
  EXPECT_EQ(m.description, want.description);
  // Category, accent and group are optional on the component side, so wrapping the expected text
  // demands they be present and equal.
  EXPECT_EQ(m.category, std::optional<std::string>(want.category));
  EXPECT_EQ(m.accent, std::optional<std::string>(want.accent));
  EXPECT_EQ(m.preview_text, want.preview);
  EXPECT_EQ(m.tags, want.tags);

  // ASSERT inside a void helper leaves only this helper; the caller's loop still goes on to the
  // next entry, while the per-field loop below never indexes past a short schema.
  ASSERT_EQ(schema.fields.size(), want.rows.size());
  for (size_t i = 0; i < want.rows.size(); ++i) {
    const ConfigField& f = schema.fields[i];
    const Row& r = want.rows[i];
    SCOPED_TRACE(r.key);
    EXPECT_EQ(f.key, r.key);
    EXPECT_EQ(f.control, r.control);
    EXPECT_EQ(f.label, r.label);
    EXPECT_EQ(f.group, std::optional<std::string>(r.group));
    // JSON equality alone may treat 60 and 60.0 as equal, hence the extra type check on the next
    // line.
    EXPECT_EQ(f.default_value, r.def);
    EXPECT_EQ(f.default_value.type(), r.def.type());  // sliders hold floats: 60.0, not 60
    EXPECT_EQ(f.min, r.min);
    EXPECT_EQ(f.max, r.max);
    EXPECT_EQ(f.step, r.step);
    // Every Select field must offer these eight fonts in this exact order; every other control
    // must leave options unset.
    if (r.control == ControlKind::Select) {
      const std::vector<SelectOption> fonts = {{"anton", "Anton"},         {"bebas", "Bebas Neue"},
                                               {"oswald", "Oswald"},       {"archivo", "Archivo Black"},
                                               {"teko", "Teko"},           {"montserrat", "Montserrat"},
                                               {"poppins", "Poppins"},     {"pacifico", "Pacifico"}};
      EXPECT_EQ(f.options, std::optional<std::vector<SelectOption>>(fonts));
    } else {
      EXPECT_FALSE(f.options.has_value());
    }
  }
}

// Looks each template up by id and checks it against its table row, stopping the test on the first
// id the lookup cannot find.
TEST(ClassicCatalogue, TemplatesMatchTheirTables) {
  for (const Entry& want : templates_table()) {
    auto t = testing::template_by_id(want.id);
    ASSERT_TRUE(t);
    expect_entry(t->describe(), t->schema(), want);
  }
}

// The background is found in the background list, not the template list, and is checked with the
// same helper.
TEST(ClassicCatalogue, EmberGlowMatchesItsTable) {
  auto bg = find_component(all_backgrounds(), "ember-glow");
  ASSERT_TRUE(bg);
  expect_entry(bg->describe(), bg->schema(), ember_entry());
}

// default_config must produce one key per schema field holding that field's default, with the JSON
// types the tables give (1.0 stays a float, "anton" a string).
TEST(ClassicCatalogue, DefaultConfigsAsWritten) {
  auto ld = testing::template_by_id("letter-dance");
  EXPECT_EQ(default_config(ld->schema()),
            json::parse(R"({"verseColor": "#fde68a", "chorusColor": "#fff7ed", "adlibColor": "#f59e0b",
              "sectionColor": "#fed7aa", "font": "anton", "uppercase": true, "fontScale": 1.0,
              "danceAmplitude": 12.0, "rotation": 3.5, "beatPulse": 0.05, "revealStagger": 1.0})"));
  auto bg = find_component(all_backgrounds(), "ember-glow");
  EXPECT_EQ(default_config(bg->schema()),
            json::parse(R"({"baseColor": "#0a0608", "glowColor": "#7c2d12", "haloColor": "#b45309",
              "glow": 0.18, "speed": 1.0, "vignette": 0.7})"));
  // The preview texts with their exact characters.
  EXPECT_EQ(testing::template_by_id("typewriter")->describe().preview_text->size(), 13u);
  EXPECT_EQ(*testing::template_by_id("rubber-band")->describe().preview_text, "stretch \xC2\xB7 snap");
}

// Only the first six template slots are pinned, so later registrations may follow; the background
// list must start with ember-glow.
TEST(ClassicCatalogue, RegistryPlaces) {
  const TemplateList templates = all_templates();
  const char* order[] = {"letter-dance", "fade-slide", "typewriter", "neon-sign", "glitch-cut", "rubber-band"};
  ASSERT_GE(templates.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(templates[i]->describe().id, order[i]) << i;
  const BackgroundList backgrounds = all_backgrounds();
  ASSERT_FALSE(backgrounds.empty());
  EXPECT_EQ(backgrounds.front()->describe().id, "ember-glow");
}

// A frame is a pure function of its context: alone, with fresh fonts, it equals the same frame
// rendered after many others.
TEST(ClassicCatalogue, FrameAloneEqualsFrameAfterOthers) {
  // A registry of its own, never used for any other render, so the lone frame cannot see cached
  // glyph or layout state from the shared fonts().
  FontRegistry fresh = register_fonts();
  for (const Entry& e : templates_table()) {
    SCOPED_TRACE(e.id);
    auto t = testing::template_by_id(e.id);
    // Settings for the template as built by the shared fixture, reused for every render of this
    // template.
    const json cfg = testing::config_with(*t);
    for (auto kind : {model::LineKind::Verse, model::LineKind::Section, model::LineKind::Adlib}) {
      // The same line is drawn as three kinds so verse, section and adlib paths are all covered.
      component::TimelineLine line{"a", "Hello there world", 10, 90, kind};
      render::Scene alone;
      // Its arguments match those of `after` exactly; any difference between the two fingerprints
      // can only come from state left by earlier renders or by the other registry.
      t->render(alone, LineContext{line, cfg, fresh, 40, 90, 12.5f, 30, 640, 360});

      // Forty frames of history before the compared frame: each round draws a different line and
      // text on a different canvas, then the compared line at frame f.
      for (uint32_t f = 0; f < 40; ++f) {
        // The text alternates with the parity of f, so per-text caches are refilled on every
        // round.
        component::TimelineLine other{"b", f % 2 ? "Other words" : "verse two", 0, 60, model::LineKind::Chorus};
        render::Scene scratch;
        t->render(scratch, LineContext{other, cfg, testing::fonts(), f, 60, 7.0f, 24, 320, 320});
        t->render(scratch, LineContext{line, cfg, testing::fonts(), f, 90, 12.5f, 30, 640, 360});
      }
      render::Scene after;
      t->render(after, LineContext{line, cfg, testing::fonts(), 40, 90, 12.5f, 30, 640, 360});
      // Rules out a pass where both scenes are empty.
      EXPECT_FALSE(alone.empty());
      EXPECT_EQ(testing::fingerprint(after), testing::fingerprint(alone)) << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace melvox::component

namespace melvox::component::tpl2 {
namespace {

// Meta expectations for the four later templates; `preview` is a plain pointer here, so each of
// them must report a preview text.
struct MetaCase {
  const char* id;
  const char* name;
  const char* description;
  const char* category;
  const char* accent;
  const char* preview;
  std::vector<std::string> tags;
};

const MetaCase kMetas[] = {
    {"marquee-roll", "Marquee Roll",
     "Ticker-style scrolling band. Words slide right-to-left and repeat \u2014 perfect for hype loops.", "Kinetic",
     "#facc15", "\u2605 MARQUEE ROLL \u2605",
     {"mood:playful", "mood:euphoric", "energy:high", "format:music", "topic:party", "topic:city"}},
    {"extrude-3d", "3D Extrude", "Heavy 3D-extruded letters with a beat-synced rock. Block-party flyer energy.",
     "Typography", "#fde047", "EXTRUDE",
     {"mood:epic", "mood:playful", "energy:mid", "format:music", "topic:party", "topic:street"}},
    {"bounce-drop", "Bounce Drop",
     "Letters tumble from above and squash-bounce on landing \u2014 bright, cartoonish energy.", "Kinetic", "#fef3c7",
     "BOUNCE!", {"mood:playful", "mood:uplifting", "energy:high", "format:music"}},
    {"wide-tracked", "Wide Tracked", "Light, tracked-out uppercase that closes into place. Fashion-editorial restraint.",
     "Minimal", "#e2e8f0", "T R A C K E D",
     {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast", "topic:luxury"}},
};

// The same meta checks as expect_entry, minus the schema; `<< c.id` names the template on failure
// because there is no scoped trace.
TEST(ClassicCatalogue, MetaEntriesOfTheLaterFour) {
  for (const auto& c : kMetas) {
    auto t = by_id(c.id);
    ASSERT_TRUE(t);
    const ComponentMeta m = t->describe();
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.name, c.name) << c.id;
    EXPECT_EQ(m.description, c.description) << c.id;
    EXPECT_EQ(m.category, std::optional<std::string>(c.category)) << c.id;
    EXPECT_EQ(m.accent, std::optional<std::string>(c.accent)) << c.id;
    EXPECT_EQ(m.preview_text, std::optional<std::string>(c.preview)) << c.id;
    EXPECT_EQ(m.tags, c.tags) << c.id;
  }
}

// Checks relative registry order without requiring all ten catalogue ids to be registered.
TEST(ClassicCatalogue, StandAloneOrderInRegistry) {
  const std::vector<std::string> stand_alone = {"letter-dance", "fade-slide",  "typewriter", "neon-sign",
                                                "glitch-cut",   "rubber-band", "marquee-roll", "extrude-3d",
                                                "bounce-drop",  "wide-tracked"};
  // Registry ids in registry order.
  std::vector<std::string> ids;
  for (const auto& t : all_templates()) ids.push_back(t->describe().id);
  // Whatever stand-alone entries are present lead the registry, in catalogue order, and ours
  // are among them.
  std::vector<std::string> present;
  // Catalogue ids that are registered, kept in catalogue order.
  for (const auto& id : stand_alone) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) present.push_back(id);
  }
  // Makes the slice on the next line stay inside ids before it is taken.
  ASSERT_LE(present.size(), ids.size());
  // The first present.size() registry ids must be exactly the present catalogue ids in catalogue
  // order; e.g. with all ten present, ids[0..9] must equal the full list.
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(present.size())), present);
  // These four must be registered, so `present` holds at least four ids.
  for (const char* id : {"marquee-roll", "extrude-3d", "bounce-drop", "wide-tracked"}) {
    EXPECT_NE(std::find(present.begin(), present.end(), id), present.end()) << id;
  }
  // With the full catalogue the later four fill slots 6 to 9; the first and last of them are
  // pinned directly.
  if (present.size() == stand_alone.size()) {
    EXPECT_EQ(ids[6], "marquee-roll");
    EXPECT_EQ(ids[9], "wide-tracked");
  }
}

// Which option list a Select field must carry; None means options must be absent.
enum class Opts { None, Fonts, Weights };

struct FieldCase {
  const char* key;
  ControlKind control;
  const char* label;
  const char* group;
  json def;
  std::optional<double> min, max, step;
  // Defaults to None so non-select rows can stop after step.
  Opts options = Opts::None;
};

struct SchemaCase {
  const char* id;
  std::vector<FieldCase> fields;
  // JSON text of the expected default_config, parsed where it is compared.
  const char* defaults;
};

constexpr auto C = ControlKind::Color;
constexpr auto S = ControlKind::Slider;
constexpr auto T = ControlKind::Toggle;
constexpr auto Sel = ControlKind::Select;
// Short name for std::nullopt in the min, max and step columns.
const std::nullopt_t no = std::nullopt;

// Built once on first call and kept for the run, like templates_table.
const std::vector<SchemaCase>& schema_cases() {
  static const std::vector<SchemaCase> cases = {
      {"marquee-roll",
       {
           {"textColor", C, "Text", "Colors", "#0a0a0a", no, no, no},
           {"bandColor", C, "Band", "Colors", "#facc15", no, no, no},
           {"sectionColor", C, "Section label", "Colors", "#fde047", no, no, no},
           {"font", Sel, "Font", "Type", "bebas", no, no, no, Opts::Fonts},
           {"uppercase", T, "Uppercase", "Type", true, no, no, no},
           {"fontScale", S, "Font scale", "Type", 1.0, 0.5, 1.6, 0.05},
           {"speed", S, "Scroll speed", "Motion", 8.0, 1, 24, 1},
           {"bandHeight", S, "Band height", "Style", 200.0, 80, 400, 10},
           {"separator", T, "Star separator", "Style", true, no, no, no},
       },
       R"({"textColor": "#0a0a0a", "bandColor": "#facc15", "sectionColor": "#fde047", "font": "bebas",
           "uppercase": true, "fontScale": 1.0, "speed": 8.0, "bandHeight": 200.0, "separator": true})"},
      {"extrude-3d",
       {
           {"faceColor", C, "Face", "Colors", "#fde047", no, no, no},
           {"sideColor", C, "Side", "Colors", "#92400e", no, no, no},
           {"sectionColor", C, "Section label", "Colors", "#fcd34d", no, no, no},
           {"font", Sel, "Font", "Type", "anton", no, no, no, Opts::Fonts},
           {"uppercase", T, "Uppercase", "Type", true, no, no, no},
           {"fontScale", S, "Font scale", "Type", 1.0, 0.5, 1.6, 0.05},
           {"depth", S, "Depth", "Style", 18.0, 0, 60, 1},
           {"tilt", S, "Beat tilt \u00b0", "Motion", 4.0, 0, 14, 0.5},
       },
       R"({"faceColor": "#fde047", "sideColor": "#92400e", "sectionColor": "#fcd34d", "font": "anton",
           "uppercase": true, "fontScale": 1.0, "depth": 18.0, "tilt": 4.0})"},
      {"bounce-drop",
       {
           {"textColor", C, "Text", "Colors", "#fef3c7", no, no, no},
           {"shadowColor", C, "Drop shadow", "Colors", "#7c2d12", no, no, no},
           {"sectionColor", C, "Section label", "Colors", "#fcd34d", no, no, no},
           {"font", Sel, "Font", "Type", "archivo", no, no, no, Opts::Fonts},
           {"uppercase", T, "Uppercase", "Type", true, no, no, no},
           {"fontScale", S, "Font scale", "Type", 1.0, 0.5, 1.6, 0.05},
           {"dropHeight", S, "Drop height", "Motion", 280.0, 60, 600, 10},
           {"stagger", S, "Stagger", "Motion", 3.0, 1, 12, 1},
           {"squash", S, "Squash", "Motion", 0.35, 0, 0.8, 0.05},
       },
       R"({"textColor": "#fef3c7", "shadowColor": "#7c2d12", "sectionColor": "#fcd34d", "font": "archivo",
           "uppercase": true, "fontScale": 1.0, "dropHeight": 280.0, "stagger": 3.0, "squash": 0.35})"},
      {"wide-tracked",
       {
           {"textColor", C, "Text", "Colors", "#f8fafc", no, no, no},
           {"sectionColor", C, "Section label", "Colors", "#94a3b8", no, no, no},
           {"font", Sel, "Font", "Type", "montserrat", no, no, no, Opts::Fonts},
           {"fontScale", S, "Font scale", "Type", 1.0, 0.5, 1.6, 0.05},
           {"endTracking", S, "Final tracking em", "Type", 0.5, 0.05, 1.2, 0.02},
           {"startTracking", S, "Start tracking em", "Motion", 1.5, 0.5, 3.0, 0.05},
           {"weight", Sel, "Weight", "Type", "300", no, no, no, Opts::Weights},
       },
       R"({"textColor": "#f8fafc", "sectionColor": "#94a3b8", "font": "montserrat", "fontScale": 1.0,
           "endTracking": 0.5, "startTracking": 1.5, "weight": "300"})"},
  };
  return cases;
}

// Fonts gives the eight-font list that expect_entry also uses; any other value gives the four
// weights. Keys are strings, so the weight default "300" is a JSON string.
std::vector<SelectOption> options_of(Opts o) {
  if (o == Opts::Fonts) {
    return {{"anton", "Anton"}, {"bebas", "Bebas Neue"}, {"oswald", "Oswald"}, {"archivo", "Archivo Black"},
            {"teko", "Teko"},   {"montserrat", "Montserrat"}, {"poppins", "Poppins"}, {"pacifico", "Pacifico"}};
  }
  return {{"300", "Light 300"}, {"400", "Regular 400"}, {"500", "Medium 500"}, {"700", "Bold 700"}};
}

// Fields are compared by index, so schema order is the editor order; wide-tracked keeps
// endTracking (Type) before startTracking (Motion) and weight last, so grouping must not reorder
// them.
TEST(ClassicCatalogue, SchemasInEditorOrder) {
  for (const auto& sc : schema_cases()) {
    auto t = by_id(sc.id);
    ASSERT_TRUE(t);
    const ConfigSchema schema = t->schema();
    ASSERT_EQ(schema.fields.size(), sc.fields.size()) << sc.id;
    for (size_t i = 0; i < sc.fields.size(); ++i) {
      const ConfigField& got = schema.fields[i];
      const FieldCase& want = sc.fields[i];
      SCOPED_TRACE(std::string(sc.id) + "." + want.key);
      EXPECT_EQ(got.key, want.key);
      EXPECT_EQ(got.control, want.control);
      EXPECT_EQ(got.label, want.label);
      EXPECT_EQ(got.group, std::optional<std::string>(want.group));
      EXPECT_EQ(got.default_value, want.def);
      // Catches 8 versus 8.0 or "300" versus 300, which value equality may let through.
      EXPECT_EQ(got.default_value.type(), want.def.type());
      EXPECT_EQ(got.min, want.min);
      EXPECT_EQ(got.max, want.max);
      EXPECT_EQ(got.step, want.step);
      // Absence and content are checked separately: a missing list fails the ASSERT before it is
      // dereferenced.
      if (want.options == Opts::None) {
        EXPECT_FALSE(got.options.has_value());
      } else {
        ASSERT_TRUE(got.options.has_value());
        EXPECT_EQ(*got.options, options_of(want.options));
      }
    }
    // The schema's defaults must rebuild exactly the object written in the case text.
    EXPECT_EQ(default_config(schema), json::parse(sc.defaults)) << sc.id;
  }
}

// Only descriptors whose id matches one of the four cases are compared; every other descriptor in
// the list is skipped.
TEST(ClassicCatalogue, DescriptorsListTheDefaults) {
  for (const auto& d : describe_all_templates()) {
    for (const auto& sc : schema_cases()) {
      if (d.meta.id == sc.id) {
        EXPECT_EQ(d.default_config, json::parse(sc.defaults)) << sc.id;
      }
    }
  }
}

}  // namespace
}  // namespace melvox::component::tpl2

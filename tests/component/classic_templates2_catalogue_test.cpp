// Catalogue entries, settings and registry places of marquee-roll, extrude-3d, bounce-drop and
// wide-tracked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "classic_templates2_support.hpp"

namespace melvox::component::tpl2 {
namespace {

// One expected catalogue entry. `category`, `accent` and `preview` are wrapped in std::optional
// when compared, so a missing value fails as surely as a wrong one. `tags` is compared as a whole
// vector, so tag order matters.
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

// ASSERT stops the loop at the first unknown id, because `describe()` would otherwise be called
// through a null pointer. Each later check streams the id so a failure names its template.
TEST(ClassicTemplates2Catalogue, MetaEntries) {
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

// The stand-alone templates in catalogue order. The test checks order only among those actually
// registered, so it still holds in a build that leaves some of them out.
TEST(ClassicTemplates2Catalogue, StandAloneOrderInRegistry) {
  const std::vector<std::string> stand_alone = {"letter-dance", "fade-slide",  "typewriter", "neon-sign",
                                                "glitch-cut",   "rubber-band", "marquee-roll", "extrude-3d",
                                                "bounce-drop",  "wide-tracked"};
  std::vector<std::string> ids;
  // Registry ids, in the order `all_templates()` yields them.
  for (const auto& t : all_templates()) ids.push_back(t->describe().id);
  // Whatever stand-alone entries are present lead the registry, in catalogue order, and ours
  // are among them.
  std::vector<std::string> present;
  // Keeps catalogue order, not registry order. So `present` is what the registry prefix must look
  // like.
  for (const auto& id : stand_alone) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) present.push_back(id);
  }
  // Guards the slice on the next line against running past the end of `ids`.
  ASSERT_LE(present.size(), ids.size());
  // The registry must begin with exactly `present`. For example, if typewriter were missing, the
  // first five ids would have to be letter-dance, fade-slide, neon-sign, glitch-cut, rubber-band.
  // The cast feeds the size into iterator arithmetic.
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(present.size())), present);
  // The four templates tested in this file must all be registered, whatever else is missing.
  for (const char* id : {"marquee-roll", "extrude-3d", "bounce-drop", "wide-tracked"}) {
    EXPECT_NE(std::find(present.begin(), present.end(), id), present.end()) << id;
  }
  // Fixed positions can only be asserted when all ten are present: marquee-roll is then seventh
  // (index 6) and wide-tracked tenth (index 9).
  if (present.size() == stand_alone.size()) {
    EXPECT_EQ(ids[6], "marquee-roll");
    EXPECT_EQ(ids[9], "wide-tracked");
  }
}

// Which option list `options_of` builds for a Select field. `None` means the field must carry no
// options at all.
enum class Opts { None, Fonts, Weights };

// One expected `ConfigField`. `def` is JSON so its type can be checked too: slider defaults are
// written as 8.0, not 8. `min`, `max` and `step` stay empty for non-sliders, and `options`
// defaults to None, so rows that omit it expect no option list.
struct FieldCase {
  const char* key;
  ControlKind control;
  const char* label;
  const char* group;
  json def;
  std::optional<double> min, max, step;
  Opts options = Opts::None;
};

// Fields in the order the editor shows them, plus the expected default config as raw JSON text,
// parsed at comparison time.
struct SchemaCase {
  const char* id;
  std::vector<FieldCase> fields;
  const char* defaults;
};

// One-letter aliases keep each table row on a single line.
constexpr auto C = ControlKind::Color;
constexpr auto S = ControlKind::Slider;
constexpr auto T = ControlKind::Toggle;
constexpr auto Sel = ControlKind::Select;
// Fills the min/max/step columns of non-slider rows.
const std::nullopt_t no = std::nullopt;

// A function-local static is built on the first call and reused by both schema tests.
// wide-tracked's `weight` default is the string "300", matching the string values of the weight
// options.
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

// Fonts gives eight font ids with display names in a fixed order. Every other value yields the
// four weights; `None` never arrives here because the caller checks it first.
std::vector<SelectOption> options_of(Opts o) {
  if (o == Opts::Fonts) {
    return {{"anton", "Anton"}, {"bebas", "Bebas Neue"}, {"oswald", "Oswald"}, {"archivo", "Archivo Black"},
            {"teko", "Teko"},   {"montserrat", "Montserrat"}, {"poppins", "Poppins"}, {"pacifico", "Pacifico"}};
  }
  return {{"300", "Light 300"}, {"400", "Regular 400"}, {"500", "Medium 500"}, {"700", "Bold 700"}};
}

// Compares every field positionally, so reordering fields in a template fails even when the set of
// fields is unchanged.
TEST(ClassicTemplates2Catalogue, SchemasInEditorOrder) {
  for (const auto& sc : schema_cases()) {
    auto t = by_id(sc.id);
    ASSERT_TRUE(t);
    const ConfigSchema schema = t->schema();
    // ASSERT on the count keeps `schema.fields[i]` in range below.
    ASSERT_EQ(schema.fields.size(), sc.fields.size()) << sc.id;
    for (size_t i = 0; i < sc.fields.size(); ++i) {
      const ConfigField& got = schema.fields[i];
      const FieldCase& want = sc.fields[i];
      // Labels failures as, for example, "marquee-roll.speed".
      SCOPED_TRACE(std::string(sc.id) + "." + want.key);
      EXPECT_EQ(got.key, want.key);
      EXPECT_EQ(got.control, want.control);
      EXPECT_EQ(got.label, want.label);
      EXPECT_EQ(got.group, std::optional<std::string>(want.group));
      EXPECT_EQ(got.default_value, want.def);
      // The type check catches a default stored as integer 8 where float 8.0 is expected.
      EXPECT_EQ(got.default_value.type(), want.def.type());
      EXPECT_EQ(got.min, want.min);
      EXPECT_EQ(got.max, want.max);
      EXPECT_EQ(got.step, want.step);
      if (want.options == Opts::None) {
        EXPECT_FALSE(got.options.has_value());
      } else {
        // ASSERT before dereferencing the optional.
        ASSERT_TRUE(got.options.has_value());
        EXPECT_EQ(*got.options, options_of(want.options));
      }
    }
    // The defaults derived from the schema must equal the table's JSON object for that template.
    EXPECT_EQ(default_config(schema), json::parse(sc.defaults)) << sc.id;
  }
}

// Matches descriptors to cases by id. Descriptors of other templates are ignored, and a case with
// no descriptor passes silently; the schema test above covers that template's existence.
TEST(ClassicTemplates2Catalogue, DescriptorsListTheDefaults) {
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

// Catalogue entries and settings of the stand-alone time visuals, and their registry places.
#include <gtest/gtest.h>

#include <optional>

#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

// Opts picks which fixed option list a select field must carry. None marks fields that must have
// no options.
enum class Opts { None, Position, Font, Edge };

// FieldWant holds one expected schema field. min, max and step stay empty for every control except
// sliders.
struct FieldWant {
  const char* key;
  ControlKind control;
  const char* label;
  const char* group;
  json def;
  std::optional<double> min, max, step;
  Opts options = Opts::None;
};

// EntryWant holds one visual's expected descriptor and its fields in schema order.
struct EntryWant {
  const char* id;
  const char* name;
  const char* description;
  const char* category;
  const char* accent;
  std::vector<std::string> tags;
  std::vector<FieldWant> fields;
};

constexpr auto kColor = ControlKind::Color;
constexpr auto kSlider = ControlKind::Slider;
constexpr auto kToggle = ControlKind::Toggle;
constexpr auto kSelect = ControlKind::Select;

// Colour fields have no range and no options.
FieldWant color(const char* key, const char* label, const char* group, const char* def) {
  return {key, kColor, label, group, def, {}, {}, {}};
}
// Sliders carry their default together with their minimum, maximum and step.
FieldWant slider(const char* key, const char* label, const char* group, double def, double mn, double mx,
                 double st) {
  return {key, kSlider, label, group, def, mn, mx, st};
}
FieldWant toggle(const char* key, const char* label, const char* group, bool def) {
  return {key, kToggle, label, group, def, {}, {}, {}};
}
// A select field's expected options come from options_of, chosen by o.
FieldWant select(const char* key, const char* label, const char* group, const char* def, Opts o) {
  return {key, kSelect, label, group, def, {}, {}, {}, o};
}
// Position and font selects share their key, label and group across entries; only the default
// differs.
FieldWant position(const char* def) { return select("position", "Position", "Layout", def, Opts::Position); }
FieldWant font(const char* def) { return select("font", "Font", "Type", def, Opts::Font); }

// The order here matters twice over. RegistryPlacesAfterNone checks that registry slot i + 1 holds
// entry i, and EntriesAndSchemas compares the fields by index. The vector is a function-local
// static, so it is built once.
const std::vector<EntryWant>& entries() {
  static const std::vector<EntryWant> e = {
      {"big-clock",
       "Big Clock",
       "Massive centered timecode that anchors the frame. The HUD as feature.",
       "Minimal",
       "#fafaf9",
       {"mood:focused", "energy:mid", "format:music", "format:podcast"},
       {slider("size", "Size", "Type", 280, 60, 600, 1), font("anton"),
        color("textColor", "Text", "Colors", "#fafaf9"), color("shadowColor", "Shadow", "Colors", "#000000"),
        slider("yOffset", "Vertical", "Layout", 35, -50, 50, 1),
        slider("shadowAlpha", "Shadow strength", "Colors", 0.45, 0, 1, 0.05)}},
      {"minimal-corner",
       "Minimal Corner",
       "A whisper-quiet timecode in the corner, with a hairline progress line beneath. Broadcast-style and "
       "lyric-safe.",
       "Minimal",
       "#f5f5f4",
       {"mood:elegant", "energy:low", "format:music", "format:podcast"},
       {position("bottom-right"), font("montserrat"), slider("size", "Size", "Type", 32, 14, 80, 1),
        color("textColor", "Text", "Colors", "#f5f5f4"), color("dimColor", "Duration text", "Colors", "#a8a29e"),
        color("accent", "Progress", "Colors", "#f59e0b"),
        toggle("showProgress", "Show progress bar", "Options", true),
        toggle("showCentis", "Centiseconds", "Options", true)}},
      {"cinematic-bar",
       "Cinematic Bar",
       "A letterbox-style bar across the frame with spaced caps and a slim progress line. Trailer / streaming "
       "vibes.",
       "Cinematic",
       "#0a0608",
       {"mood:epic", "energy:mid", "format:music", "format:podcast"},
       {select("edge", "Edge", "Layout", "bottom", Opts::Edge), slider("height", "Bar height", "Layout", 96, 40, 220, 1),
        color("barColor", "Bar color", "Colors", "#0a0608"), color("textColor", "Text", "Colors", "#fafaf9"),
        color("dimColor", "Duration text", "Colors", "#a8a29e"),
        color("progressColor", "Progress line", "Colors", "#f59e0b"), font("montserrat"),
        slider("size", "Font size", "Type", 32, 14, 80, 1),
        slider("tracking", "Letter spacing", "Type", 0.3, 0, 0.8, 0.02),
        toggle("showProgress", "Progress line", "Options", true)}},
      {"beat-dots",
       "Beat Dots",
       "A row of step-sequencer dots \u2014 fills as the song plays, with the active dot pulsing on every beat.",
       "Rhythm",
       "#f59e0b",
       {"mood:playful", "energy:high", "format:music"},
       {position("bottom-center"), slider("count", "Dot count", "Layout", 16, 4, 48, 1),
        slider("dotSize", "Dot size", "Layout", 18, 6, 60, 1), slider("gap", "Gap", "Layout", 14, 2, 60, 1),
        color("trackColor", "Empty", "Colors", "#3f3f46"), color("fillColor", "Filled", "Colors", "#f59e0b"),
        color("activeColor", "Active", "Colors", "#fbbf24"), color("textColor", "Text", "Colors", "#fafaf9"),
        font("montserrat"), toggle("showText", "Show timecode", "Options", true),
        slider("pulse", "Beat pulse", "Motion", 0.5, 0, 1, 0.05)}},
      {"spectrum-bars",
       "Spectrum Bars",
       "Live spectrum analyzer \u2014 bass on the left, treble on the right, all pulsing on the beat.",
       "Music",
       "#f43f5e",
       {"mood:euphoric", "energy:high", "format:music"},
       {position("bottom-center"), slider("bars", "Bar count", "Layout", 28, 6, 80, 1),
        slider("width", "Width", "Layout", 540, 200, 1200, 1), slider("height", "Max height", "Layout", 140, 40, 320, 1),
        slider("gap", "Gap", "Layout", 4, 0, 20, 1), color("textColor", "Text", "Colors", "#fafaf9"), font("anton"),
        color("lowColor", "Bass", "Colors", "#f43f5e"), color("midColor", "Mid", "Colors", "#f59e0b"),
        color("highColor", "Treble", "Colors", "#22d3ee")}},
      {"waveform-scroll",
       "Waveform Scroll",
       "SoundCloud-style waveform strip \u2014 played portion lights up, unplayed sits in shadow.",
       "Music",
       "#fb923c",
       {"mood:warm", "energy:mid", "format:music", "format:podcast"},
       {slider("bars", "Bars", "Layout", 120, 30, 400, 1), slider("height", "Height", "Layout", 160, 60, 320, 1),
        slider("bottomPct", "Bottom %", "Layout", 6, 0, 50, 0.5),
        slider("paddingPct", "Side padding %", "Layout", 6, 0, 30, 0.5),
        color("pastColor", "Played", "Colors", "#fb923c"), color("futureColor", "Unplayed", "Colors", "#52525b"),
        color("textColor", "Text", "Colors", "#fafaf9"), font("montserrat"),
        slider("seed", "Shape seed", "Layout", 17, 0, 99, 1)}},
      {"flip-clock",
       "Flip Clock",
       "Split-flap departure-board digits with a horizontal seam \u2014 airport / train station vibe.",
       "Retro",
       "#fbbf24",
       {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:retro"},
       {position("bottom-center"), slider("cardW", "Card width", "Layout", 80, 30, 200, 1),
        slider("cardH", "Card height", "Layout", 120, 40, 280, 1), slider("gap", "Gap", "Layout", 8, 0, 40, 1),
        font("anton"), color("cardColor", "Card", "Colors", "#18181b"), color("textColor", "Text", "Colors", "#fafaf9"),
        color("seamColor", "Seam", "Colors", "#000000"), color("accentColor", "Highlight", "Colors", "#fbbf24")}},
      {"nixie-tubes",
       "Nixie Tubes",
       "Warm orange nixie-tube digits glowing inside little glass cylinders. Steampunk-meets-clock-radio.",
       "Retro",
       "#fb923c",
       {"mood:nostalgic", "energy:low", "format:music", "format:podcast", "topic:retro"},
       {position("bottom-center"), slider("tubeW", "Tube width", "Layout", 84, 30, 200, 1),
        slider("tubeH", "Tube height", "Layout", 130, 40, 280, 1), slider("gap", "Gap", "Layout", 10, 0, 40, 1),
        font("teko"), color("glassColor", "Glass", "Colors", "#1c1917"), color("glowColor", "Glow", "Colors", "#fb923c"),
        color("digitColor", "Digit", "Colors", "#fed7aa")}},
      {"seven-seg",
       "Seven Segment",
       "Authentic 7-segment LED clock \u2014 every off bar still dimly lit, just like a microwave display.",
       "Retro",
       "#ef4444",
       {"mood:gritty", "energy:mid", "format:music", "format:podcast", "topic:retro"},
       {position("bottom-right"), slider("size", "Digit size", "Layout", 90, 20, 240, 1),
        slider("gap", "Gap", "Layout", 14, 0, 40, 1), color("onColor", "On segment", "Colors", "#ef4444"),
        slider("offAlpha", "Off dim", "Colors", 0.08, 0, 0.4, 0.01),
        color("bgColor", "Background", "Colors", "#1a0808"), slider("padding", "Padding", "Layout", 28, 0, 120, 1)}},
      {"analog-watch",
       "Analog Watch",
       "Swiss-style analog watch \u2014 three hands sweep with the song, beat subdial at 6 o'clock.",
       "Minimal",
       "#d4d4d4",
       {"mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:luxury"},
       {position("bottom-right"), slider("size", "Size", "Layout", 260, 100, 540, 1),
        color("bezelColor", "Bezel", "Colors", "#d4d4d4"), color("faceColor", "Face", "Colors", "#fafaf9"),
        color("numeralColor", "Numerals", "Colors", "#0a0a0a"), color("handColor", "Hands", "Colors", "#0a0a0a"),
        color("secColor", "Second", "Colors", "#dc2626"), font("anton")}},
  };
  return e;
}

// These are the expected value and label pairs in their exact order, compared as whole vectors.
// None yields an empty list, but EntriesAndSchemas checks None fields for absent options without
// calling this.
std::vector<SelectOption> options_of(Opts o) {
  switch (o) {
    case Opts::Position:
      return {{"bottom-left", "Bottom left"}, {"bottom-right", "Bottom right"}, {"bottom-center", "Bottom center"},
              {"top-left", "Top left"},       {"top-right", "Top right"},       {"top-center", "Top center"}};
    case Opts::Font:
      return {{"anton", "Anton"},   {"bebas", "Bebas Neue"},      {"oswald", "Oswald"},   {"archivo", "Archivo Black"},
              {"teko", "Teko"},     {"montserrat", "Montserrat"}, {"poppins", "Poppins"}, {"pacifico", "Pacifico"}};
    case Opts::Edge:
      return {{"top", "Top"}, {"bottom", "Bottom"}};
    case Opts::None:
      break;
  }
  return {};
}

// The registry must list "none" first, then these ten visuals in the order of entries().
TEST(ClassicTimeVisualCatalogue, RegistryPlacesAfterNone) {
  auto list = all_time_visuals();
  // At least 11 entries, so that list[i + 1] stays in range for all ten.
  ASSERT_GE(list.size(), 11u);
  EXPECT_EQ(list[0]->describe().id, "none");
  for (size_t i = 0; i < entries().size(); ++i) EXPECT_EQ(list[i + 1]->describe().id, entries()[i].id) << i;
}

TEST(ClassicTimeVisualCatalogue, EntriesAndSchemas) {
  for (const auto& want : entries()) {
    SCOPED_TRACE(want.id);
    auto v = visual(want.id);
    ASSERT_TRUE(v);
    const ComponentMeta m = v->describe();
    EXPECT_EQ(m.id, want.id);
    EXPECT_EQ(m.name, want.name);
    EXPECT_EQ(m.description, want.description);
    EXPECT_EQ(m.category, want.category);
    EXPECT_EQ(m.accent, want.accent);
    // None of these visuals sets a preview text.
    EXPECT_FALSE(m.preview_text);
    EXPECT_EQ(m.tags, want.tags);

    const ConfigSchema s = v->schema();
    // Asserting the sizes first keeps the indexed loop below within both vectors.
    ASSERT_EQ(s.fields.size(), want.fields.size());
    json defaults = json::object();
    for (size_t i = 0; i < want.fields.size(); ++i) {
      const ConfigField& f = s.fields[i];
      const FieldWant& w = want.fields[i];
      SCOPED_TRACE(w.key);
      EXPECT_EQ(f.key, w.key);
      EXPECT_EQ(f.control, w.control);
      EXPECT_EQ(f.label, w.label);
      EXPECT_EQ(f.group, w.group);
      // The optionals are compared directly, so a non-slider field must leave min, max and step
      // unset, not zero.
      EXPECT_EQ(f.min, w.min);
      EXPECT_EQ(f.max, w.max);
      EXPECT_EQ(f.step, w.step);
      if (w.options == Opts::None) {
        EXPECT_FALSE(f.options);
      } else {
        EXPECT_EQ(f.options, options_of(w.options));
      }
      EXPECT_EQ(f.default_value, w.def);
      // The expected defaults are built from the wanted fields. default_config must therefore map
      // every schema key to its default and add nothing.
      defaults[w.key] = w.def;
    }
    EXPECT_EQ(default_config(s), defaults);
  }
}

// This pins the exact compact JSON of one descriptor and of its default config.
TEST(ClassicTimeVisualCatalogue, DescriptorJsonOfOneEntry) {
  auto v = visual("seven-seg");
  ASSERT_TRUE(v);
  const std::string meta = to_compact_json(v->describe());
  // The unset preview text adds no key to the JSON.
  EXPECT_EQ(meta,
            "{\"id\":\"seven-seg\",\"name\":\"Seven Segment\",\"description\":\"Authentic 7-segment LED clock "
            "\u2014 every off bar still dimly lit, just like a microwave display.\",\"category\":\"Retro\","
            "\"accent\":\"#ef4444\",\"tags\":[\"mood:gritty\",\"energy:mid\",\"format:music\",\"format:podcast\","
            "\"topic:retro\"]}");
  // Keys come out sorted (bgColor before gap), not in schema order. Slider defaults print as
  // doubles, such as 14.0, even when whole.
  EXPECT_EQ(dump_compact(default_config(v->schema())),
            R"({"bgColor":"#1a0808","gap":14.0,"offAlpha":0.08,"onColor":"#ef4444","padding":28.0,"position":"bottom-right","size":90.0})");
}

}  // namespace
}  // namespace melvox::component::tvtest

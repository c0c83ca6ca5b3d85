// The nine stand-alone backgrounds after the default: registry places, catalogue entries,
// schemas, and what every one of them shares (beat floor, zero sizes, raw configurations).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "component/classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;

// Expected catalogue fields for one background. Tags compare as an ordered vector, so their order
// matters.
struct Entry {
  std::string id, name, description, category, accent;
  std::vector<std::string> tags;
};

// The nine backgrounds in the registry order that follows the default at index 0.
// RegistryPlacesAfterTheDefault depends on this order, and the other tests iterate it. The vector
// is a function-local static, built once.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> e = {
      {"nebula", "Deep-Space Nebula",
       "Soft layered gas clouds drifting in deep space, pinprick stars in front. Vast and calm.", "Cosmic", "#ec4899",
       {"mood:dreamy", "mood:mysterious", "energy:low", "format:music", "format:podcast", "topic:space"}},
      {"lava-lamp", "Lava Lamp",
       "Fat color blobs drift and merge in slow tempo. Trippy and warm — perfect for psychedelia and dreampop.",
       "Abstract", "#f43f5e",
       {"mood:dreamy", "mood:warm", "energy:low", "format:music", "format:podcast", "topic:retro",
        "topic:abstract"}},
      {"matrix-rain", "Matrix Rain",
       "Cascading green glyphs falling in tempo. Pure hacker-cinema vibes for anything dark and digital.", "Cyber",
       "#22c55e", {"mood:dark", "mood:gritty", "energy:high", "format:music", "topic:tech"}},
      {"kaleidoscope", "Kaleidoscope",
       "Mirrored slices of shifting color rotating in time with the song. Hypnotic geometric trip.", "Abstract",
       "#22d3ee", {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music", "topic:abstract"}},
      {"galaxy-spiral", "Spiral Galaxy",
       "A spiral galaxy turning slowly, with a glowing core that throbs on the beat. Massive cosmic backdrop.",
       "Cosmic", "#bfdbfe",
       {"mood:epic", "mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:space"}},
      {"cassette-tape", "Cassette Tape",
       "A cassette playing center-frame, spools turning in tempo. Pure mixtape nostalgia.", "Retro", "#fef3c7",
       {"mood:nostalgic", "mood:playful", "energy:mid", "format:music", "format:podcast", "topic:retro"}},
      {"disco-ball", "Disco Ball",
       "A spinning mirror ball flinging shards of light around the room. Saturday night fever.", "Retro", "#fde047",
       {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party", "topic:retro"}},
      {"starfield-warp", "Starfield Warp",
       "Hyperdrive starfield streaking past the camera, surging forward on every beat. Wide-open cosmic energy for "
       "anthemic tracks.",
       "Cosmic", "#a5b4fc", {"mood:epic", "mood:euphoric", "energy:high", "format:music", "topic:space"}},
      {"aurora", "Aurora Borealis",
       "Curtains of green and violet aurora drift over a starry sky. Wide, cinematic, and serene.", "Cosmic",
       "#22c55e",
       {"mood:calm", "mood:dreamy", "energy:low", "format:music", "format:podcast", "topic:nature", "topic:space"}},
  };
  return e;
}

// A color field has no bounds; a slider has all three.
struct Field {
  // A present min is what SchemasInEditorOrder reads as a slider, and an absent one as a colour
  // field.
  std::string key, label, group;
  json def;
  std::optional<double> min, max, step;
};
// Colour fields always sit in the Colors group, with no min, max or step.
Field color(std::string key, std::string label, std::string def) {
  return {std::move(key), std::move(label), "Colors", def, {}, {}, {}};
}
// The default is stored as a JSON number, to be compared with the schema's numeric default.
Field slider(std::string key, std::string label, std::string group, double def, double lo, double hi, double step) {
  return {std::move(key), std::move(label), std::move(group), def, lo, hi, step};
}

// Expected fields for each id, in editor order. They are indexed in step with schema().fields, so
// reordering either side fails at that index.
const std::map<std::string, std::vector<Field>>& schemas() {
  static const std::map<std::string, std::vector<Field>> s = {
      {"nebula",
       {color("gasA", "Gas A", "#0ea5e9"), color("gasB", "Gas B", "#ec4899"), color("gasC", "Gas C", "#7c3aed"),
        color("starColor", "Stars", "#ffffff"), color("bgColor", "Void", "#020210"),
        slider("breath", "Breath", "Motion", 0.3, 0, 1.0, 0.05),
        slider("speed", "Drift", "Motion", 1.0, 0.25, 4.0, 0.25)}},
      {"lava-lamp",
       {color("blobA", "Blob A", "#f43f5e"), color("blobB", "Blob B", "#a855f7"), color("blobC", "Blob C", "#f59e0b"),
        color("bgColor", "Backdrop", "#0c0414"), slider("size", "Blob size", "Layout", 55, 20, 100, 1),
        slider("speed", "Drift speed", "Motion", 1.0, 0.25, 4.0, 0.25)}},
      {"matrix-rain",
       {color("trailColor", "Trail", "#22c55e"), color("leadColor", "Lead glyph", "#f0fdf4"),
        color("bgColor", "Backdrop", "#020807"), slider("speed", "Speed", "Motion", 1.0, 0.25, 4.0, 0.25),
        slider("density", "Density", "Layout", 0.85, 0.3, 1.0, 0.05)}},
      {"kaleidoscope",
       {color("colorA", "Color A", "#22d3ee"), color("colorB", "Color B", "#f472b6"),
        color("colorC", "Color C", "#facc15"), color("bgColor", "Backdrop", "#06040b"),
        slider("slices", "Slices", "Layout", 10, 4, 24, 2),
        slider("beatsPerTurn", "Beats / turn", "Motion", 16, 4, 64, 1)}},
      {"galaxy-spiral",
       {color("armColor", "Arms", "#bfdbfe"), color("coreHot", "Core hot", "#fef3c7"),
        color("coreWarm", "Core warm", "#f59e0b"), color("dustColor", "Dust", "#a855f7"),
        color("bgColor", "Deep space", "#000003"), slider("beatsPerTurn", "Beats / turn", "Motion", 48, 8, 128, 1),
        slider("corePulse", "Core pulse", "Motion", 0.4, 0, 1.0, 0.05)}},
      {"cassette-tape",
       {color("shellColor", "Shell", "#1e293b"), color("labelColor", "Label", "#fef3c7"),
        color("spoolColor", "Spool", "#0f172a"), color("tapeColor", "Tape", "#3f3f46"),
        color("ledColor", "LED", "#ef4444"), color("bgColor", "Backdrop", "#0a0a14"),
        slider("beatsPerTurn", "Beats / turn", "Motion", 4, 1, 16, 1)}},
      {"disco-ball",
       {color("ballColor", "Ball facet", "#e2e8f0"), color("facetHi", "Facet hi", "#ffffff"),
        color("lightHot", "Light hot", "#fde047"), color("lightCool", "Light cool", "#22d3ee"),
        color("bgColor", "Backdrop", "#0a0010"), slider("beatsPerTurn", "Beats / spin", "Motion", 16, 4, 64, 1),
        slider("flashes", "Flash punch", "Motion", 0.5, 0, 1.0, 0.05)}},
      {"starfield-warp",
       {color("starColor", "Star", "#ffffff"), color("trailColor", "Trail", "#a5b4fc"),
        color("bgInner", "Backdrop center", "#070612"), color("bgOuter", "Backdrop edge", "#000003"),
        slider("warp", "Warp punch", "Motion", 0.4, 0, 1.0, 0.05), slider("speed", "Speed", "Motion", 1.0, 0.25, 4.0, 0.25),
        slider("beatsPerCycle", "Beats / cycle", "Motion", 4, 1, 16, 1)}},
      {"aurora",
       {color("auroraA", "Aurora A", "#22c55e"), color("auroraB", "Aurora B", "#a855f7"),
        color("auroraC", "Aurora C", "#06b6d4"), color("skyTop", "Sky top", "#020812"),
        color("skyBottom", "Sky bottom", "#0a0418"), color("starColor", "Stars", "#e5e7eb"),
        slider("speed", "Sway speed", "Motion", 1.0, 0.25, 4.0, 0.25),
        slider("intensity", "Glow", "Style", 0.7, 0.2, 1.0, 0.05)}},
  };
  return s;
}

// ember-glow must be first, and the nine entries must fill indexes 1 to 9. The ASSERT on a size of
// at least 10 keeps that indexing in range.
TEST(ClassicBackgrounds, RegistryPlacesAfterTheDefault) {
  const auto all = all_backgrounds();
  ASSERT_GE(all.size(), 10u);
  EXPECT_EQ(all[0]->describe().id, "ember-glow");
  for (size_t i = 0; i < entries().size(); ++i) EXPECT_EQ(all[i + 1]->describe().id, entries()[i].id) << i;
}

TEST(ClassicBackgrounds, CatalogueEntries) {
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.id);
    Subject s(e.id);
    // If the id does not resolve, the ASSERT ends the whole test before describe() is reached.
    ASSERT_TRUE(s.bg);
    const ComponentMeta m = s.bg->describe();
    EXPECT_EQ(m.name, e.name);
    EXPECT_EQ(m.description, e.description);
    EXPECT_EQ(m.category, e.category);
    EXPECT_EQ(m.accent, e.accent);
    EXPECT_FALSE(m.preview_text.has_value());
    EXPECT_EQ(m.tags, e.tags);
  }
}

TEST(ClassicBackgrounds, SchemasInEditorOrder) {
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.id);
    Subject s(e.id);
    ASSERT_TRUE(s.bg);
    const ConfigSchema schema = s.bg->schema();
    const auto& want = schemas().at(e.id);
    // The field count is asserted first, so want[i] and schema.fields[i] stay in range in the
    // loop.
    ASSERT_EQ(schema.fields.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const ConfigField& got = schema.fields[i];
      const Field& w = want[i];
      SCOPED_TRACE(w.key);
      EXPECT_EQ(got.key, w.key);
      EXPECT_EQ(got.label, w.label);
      EXPECT_EQ(got.group, w.group);
      // The control kind is inferred from the expectation: a min means Slider, and none means
      // Color.
      EXPECT_EQ(got.control, w.min ? ControlKind::Slider : ControlKind::Color);
      EXPECT_EQ(got.default_value, w.def);
      EXPECT_EQ(got.min, w.min);
      EXPECT_EQ(got.max, w.max);
      EXPECT_EQ(got.step, w.step);
      // No field in these schemas carries options.
      EXPECT_FALSE(got.options.has_value());
    }
  }
}

TEST(ClassicBackgrounds, DefaultConfigurationsAsListed) {
  // default_config builds one object keyed by field key from the defaults. Colours appear as
  // strings and sliders as numbers such as 0.4 and 4.0.
  EXPECT_EQ(default_config(Subject("starfield-warp").bg->schema()),
            json::parse(R"({"starColor": "#ffffff", "trailColor": "#a5b4fc", "bgInner": "#070612",
                            "bgOuter": "#000003", "warp": 0.4, "speed": 1.0, "beatsPerCycle": 4.0})"));
  EXPECT_EQ(default_config(Subject("cassette-tape").bg->schema()),
            json::parse(R"({"shellColor": "#1e293b", "labelColor": "#fef3c7", "spoolColor": "#0f172a",
                            "tapeColor": "#3f3f46", "ledColor": "#ef4444", "bgColor": "#0a0a14",
                            "beatsPerTurn": 4.0})"));
}

// The colours each background opens with and closes with (its vignette).
const std::map<std::string, json> kBaseColours = {
    {"nebula", {{"bgColor", "#12345g"}}},
    {"lava-lamp", {{"bgColor", "#12345g"}}},
    {"matrix-rain", {{"bgColor", "#12345g"}}},
    {"kaleidoscope", {{"bgColor", "#12345g"}}},
    {"galaxy-spiral", {{"bgColor", "#12345g"}}},
    {"cassette-tape", {{"bgColor", "#12345g"}}},
    {"disco-ball", {{"bgColor", "#12345g"}}},
    {"starfield-warp", {{"bgOuter", "#12345g"}}},
    {"aurora", {{"skyTop", "#12345g"}, {"skyBottom", 7}}},
};

// Each background must meet four shared rules: the beat floor, frame independence, degenerate
// sizes with raw configurations, and the black fallback colour.
TEST(ClassicBackgrounds, SharedRules) {
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.id);
    Subject s(e.id);

    // Frames per beat below one count as one.
    for (uint32_t f : {0u, 3u, 17u}) {
      // Frames-per-beat values of 0.5 and 0 must draw exactly what 1 draws, at frames 0, 3 and 17.
      const std::string one = fingerprint(s.at({f, 1.0f}));
      EXPECT_EQ(fingerprint(s.at({f, 0.5f})), one) << f;
      EXPECT_EQ(fingerprint(s.at({f, 0.0f})), one) << f;
    }

    // A frame is a function of its number alone.
    const std::string alone = fingerprint(s.at({777, 13.5f}));
    // Draws at other frames with a different speed in between must leave frame 777's output
    // unchanged, so no state may carry from one draw to the next.
    for (uint32_t f = 0; f < 40; f += 13) s.draw(s.with({{"speed", 3.0}}), {f, 7.0f});
    EXPECT_EQ(fingerprint(s.at({777, 13.5f})), alone);

    // Degenerate frames and raw configurations finish and never put a non-finite number in the scene.
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 36u}, std::pair{64u, 0u}}) {
      // Sizes 0 x 0, 0 x 36 and 64 x 0 must still produce commands, with only finite numbers in
      // them.
      const render::Scene z = s.at({5, 15.0f, w, h});
      EXPECT_FALSE(z.empty());
      EXPECT_TRUE(all_finite(z)) << w << "x" << h;
    }
    // Raw configurations bypass the defaults: an empty object, an array in place of an object, and
    // a speed given as text, each at frames 0 and 9.
    for (const json& raw : {json::object(), json::array(), json{{"speed", "fast"}}}) {
      for (uint32_t f : {0u, 9u}) EXPECT_TRUE(all_finite(s.draw(raw, {f}))) << raw.dump() << " frame " << f;
    }

    // An unparsable base colour is opaque black, and so is the vignette that closes the frame.
    const render::Scene black = s.draw(s.with(kBaseColours.at(e.id)), {2});
    // kBaseColours gives each background's opening colour key an unparsable value, and aurora also
    // gets a number for skyBottom. The first fill must then be opaque black.
    EXPECT_EQ(std::get<Color>(fill(black, 0).brush), (Color{0, 0, 0, 1}));
    // Matrix rain is skipped because its scene does not close with a vignette. For every other
    // background, the last stop of the closing gradient must have zero red and blue and an alpha
    // above 0.5.
    if (e.id != "matrix-rain") {  // the rain has no vignette
      // std::get throws if the last command is not a FillCmd, so a background that ends with any
      // other command fails here.
      const auto& vignette = brush_of<render::RadialGradient>(std::get<render::FillCmd>(black.commands().back()));
      EXPECT_EQ(vignette.stops.back().color.r, 0.0f);
      EXPECT_EQ(vignette.stops.back().color.b, 0.0f);
      EXPECT_GT(vignette.stops.back().color.a, 0.5f);
    }
  }
}

}  // namespace
}  // namespace melvox::component

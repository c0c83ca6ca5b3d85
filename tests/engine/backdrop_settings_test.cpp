/*
 * Checks that backdrop_config_from_json reads lenient JSON into a BackdropConfig, and that
 * backdrop_config_schema describes the six editor fields, their JSON form and the defaults derived
 * from them. Each read case compares all six fields, so a field that silently keeps its default
 * fails.
 */
#include <gtest/gtest.h>

#include "component/schema.hpp"
#include "engine/backdrop_settings.hpp"

namespace melvox::engine {
namespace {

using media::BackdropConfig;
using media::BlendMode;

// Traced cases: matching is case-sensitive, so "Contain" and "Multiply" fall back to cover and
// screen. A scrim of 2 clamps to 0.9, a blur of -3 to 0 and a brightness of 9 to 1.5. A string
// opacity, a numeric blend mode, a bool fit and unknown keys all read as defaults, and null reads
// like an empty object.
TEST(BackdropConfigRead, NormalisesLenientlyAgainstTheSchema) {
  struct Case {
    const char* json;
    BackdropConfig want;
  } cases[] = {
      {R"({})", {0.35, 0, 1.0, 1.0, BlendMode::Screen, false}},
      {R"(null)", {0.35, 0, 1.0, 1.0, BlendMode::Screen, false}},
      {R"({"fit":"contain","blendMode":"multiply"})", {0.35, 0, 1.0, 1.0, BlendMode::Multiply, true}},
      {R"({"fit":"Contain","blendMode":"Multiply"})", {0.35, 0, 1.0, 1.0, BlendMode::Screen, false}},
      {R"({"scrim":2,"blur":-3,"brightness":9,"overlayOpacity":"x"})", {0.9, 0, 1.5, 1.0, BlendMode::Screen, false}},
      {R"({"scrim":0,"blur":12,"brightness":0.5,"overlayOpacity":0.25,"blendMode":"soft-light"})",
       {0, 12, 0.5, 0.25, BlendMode::SoftLight, false}},
      {R"({"blendMode":7,"fit":true,"extra":1})", {0.35, 0, 1.0, 1.0, BlendMode::Screen, false}},
  };
  for (const auto& c : cases) {
    BackdropConfig got = backdrop_config_from_json(json::parse(c.json));
    EXPECT_EQ(got.scrim, c.want.scrim) << c.json;
    EXPECT_EQ(got.blur, c.want.blur) << c.json;
    EXPECT_EQ(got.brightness, c.want.brightness) << c.json;
    EXPECT_EQ(got.overlay_opacity, c.want.overlay_opacity) << c.json;
    EXPECT_EQ(got.blend, c.want.blend) << c.json;
    EXPECT_EQ(got.contain, c.want.contain) << c.json;
  }
}

TEST(BackdropSchema, SixFieldsInEditorOrder) {
  auto schema = backdrop_config_schema();
  ASSERT_EQ(schema.fields.size(), 6u);
  const char* keys[] = {"fit", "scrim", "blur", "brightness", "blendMode", "overlayOpacity"};
  const char* groups[] = {"Layout", "Legibility", "Legibility", "Legibility", "Animation overlay", "Animation overlay"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(schema.fields[i].key, keys[i]);
    EXPECT_EQ(schema.fields[i].group, groups[i]);
  }
  // The scrim slider's bounds of 0 and 0.9 are the ones the read test clamps against, and its
  // default of 0.35 is what an empty object reads as.
  EXPECT_EQ(component::to_compact_json(schema.fields[1]),
            R"({"key":"scrim","control":"slider","label":"Dim","group":"Legibility","min":0.0,"max":0.9,"step":0.05,"default":0.35})");
  ASSERT_TRUE(schema.fields[4].options);
  EXPECT_EQ(schema.fields[4].options->size(), 9u);
  EXPECT_EQ((*schema.fields[4].options)[1].label, "Screen (lift)");
  EXPECT_EQ(component::to_compact_json(schema.fields[0]),
            R"J({"key":"fit","control":"select","label":"Fit","group":"Layout","options":[{"value":"cover","label":"Cover (fill)"},{"value":"contain","label":"Contain (fit)"}],"default":"cover"})J");
  // The expected dump lists keys alphabetically, not in the editor order checked above, and shows
  // whole numbers such as blur as 0.0.
  EXPECT_EQ(dump_compact(component::default_config(schema)),
            R"({"blendMode":"screen","blur":0.0,"brightness":1.0,"fit":"cover","overlayOpacity":1.0,"scrim":0.35})");
}

}  // namespace
}  // namespace melvox::engine

/*
 * Checks how a stored configuration is treated against a schema. normalize_config returns an
 * object holding a value for every schema field, keeping good members, bounding numbers and
 * falling back to defaults. validate_config leaves passing values unchanged and otherwise returns
 * a list of messages. Every test builds the sample schema afresh. dump_compact writes keys
 * alphabetically, so expected strings follow key order, not schema order.
 */
#include <gtest/gtest.h>

#include "component/config.hpp"
#include "component/schema.hpp"

namespace melvox::component {
namespace {

// speed: slider [0.25, 4] default 1; on: toggle; font: select a|b; color: color; note: text.
ConfigSchema sample_schema() {
  // Each builder takes the list built so far by move and returns it with one more field. The
  // resulting order (speed, on, font, color, note) is the order the unknown-field messages list.
  FieldList f = slider_field({}, "speed", "Speed", 1, 0.25, 4, 0.05, "Motion");
  f = toggle_field(std::move(f), "on", "On", true, "Options");
  f = select_field(std::move(f), "font", "Font", "a", {{"a", "A"}, {"b", "B"}}, "Type");
  f = color_field(std::move(f), "color", "Colour", "#112233", "Colors");
  ConfigField text;
  text.key = "note";
  text.control = ControlKind::Text;
  text.label = "Note";
  text.group = "Options";
  text.default_value = "hi";
  f.push_back(text);
  return ConfigSchema{f};
}

// Every schema default, as dump_compact writes it; the slider default is written as 1.0.
const char* kDefaults = R"({"color":"#112233","font":"a","note":"hi","on":true,"speed":1.0})";

// Any input that is not an object gives exactly the defaults.
TEST(NormalizeConfig, NonObjectsGiveDefaults) {
  for (const char* text : {"null", "[1,2]", "\"x\"", "3", "true"}) {
    EXPECT_EQ(dump_compact(normalize_config(sample_schema(), json::parse(text))), kDefaults) << text;
  }
}

TEST(NormalizeConfig, ValuesJudgedByControl) {
  struct Case {
    const char* key;
    const char* input;  // the member's value as JSON
    const char* stored;
  };
  // Slider: numbers are clamped to [0.25, 4] and stored as doubles; strings and booleans take the
  // default. Toggle: only real booleans pass, so 0 and "false" keep true. Select: only an option
  // value passes, and the label "B" does not. Colour: any string passes unchecked, other types
  // take the default. Text: null takes the default.
  const Case cases[] = {
      {"speed", "10", "4.0"},     {"speed", "0", "0.25"},     {"speed", "2", "2.0"},
      {"speed", "1.5", "1.5"},    {"speed", "\"2\"", "1.0"},  {"speed", "true", "1.0"},
      {"speed", "-7", "0.25"},    {"on", "false", "false"},   {"on", "0", "true"},
      {"on", "\"false\"", "true"}, {"font", "\"b\"", "\"b\""}, {"font", "\"B\"", "\"a\""},
      {"font", "1", "\"a\""},     {"color", "\"not a colour\"", "\"not a colour\""},
      {"color", "255", "\"#112233\""}, {"note", "\"x\"", "\"x\""}, {"note", "null", "\"hi\""},
  };
  for (const Case& c : cases) {
    json cfg = json::object();
    cfg[c.key] = json::parse(c.input);
    json out = normalize_config(sample_schema(), cfg);
    EXPECT_EQ(dump_compact(out[c.key]), c.stored) << c.key << " = " << c.input;
    // Each result still has all five schema fields, not just the one that was set.
    EXPECT_EQ(out.size(), 5u);
  }
}

TEST(NormalizeConfig, UnknownKeysDroppedAndEmptySchema) {
  // Keys match exactly, so "Speed" is dropped as unknown along with "zzz".
  json cfg = json::parse(R"({"zzz":1,"speed":3,"Speed":2})");
  EXPECT_EQ(dump_compact(normalize_config(sample_schema(), cfg)),
            R"({"color":"#112233","font":"a","note":"hi","on":true,"speed":3.0})");
  EXPECT_EQ(dump_compact(normalize_config(ConfigSchema{}, cfg)), "{}");
}

// Covers a minimum without a maximum, a maximum without a minimum, and neither. free is copied
// from lo and only its min is cleared, so it has no bounds at all. -3 rises to lo's minimum 1, 9
// falls to hi's maximum 2, and -1e300 passes unchanged.
TEST(NormalizeConfig, OneSidedBoundsAndSelectWithoutOptions) {
  ConfigField lo;
  lo.key = "lo";
  lo.control = ControlKind::Slider;
  lo.min = 1;
  lo.default_value = 5;
  ConfigField hi = lo;
  hi.key = "hi";
  hi.min.reset();
  hi.max = 2;
  ConfigField free = lo;
  free.key = "free";
  free.min.reset();
  ConfigField sel;
  sel.key = "sel";
  sel.control = ControlKind::Select;
  sel.default_value = "d";
  ConfigSchema s{{lo, hi, free, sel}};
  json out = normalize_config(s, json::parse(R"({"lo":-3,"hi":9,"free":-1e300,"sel":"d"})"));
  EXPECT_EQ(dump_compact(out), R"({"free":-1e+300,"hi":2.0,"lo":1.0,"sel":"d"})");
  // Defaults are copied as they are, never bounded.
  EXPECT_EQ(dump_compact(normalize_config(s, json::object())), R"({"free":5,"hi":5,"lo":5,"sel":"d"})");
}

TEST(ValidateConfig, EmptyObjectGivesDefaults) {
  auto r = validate_config(sample_schema(), json::object());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(dump_compact(*r), kDefaults);
}

// Unlike normalisation, a passing value such as "zz" for the colour is kept, and missing fields
// are filled from defaults.
TEST(ValidateConfig, PassingValuesAreNotClampedOrRounded) {
  auto r = validate_config(sample_schema(), json::parse(R"({"speed":2,"font":"b","on":false,"color":"zz"})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(dump_compact(*r), R"({"color":"zz","font":"b","note":"hi","on":false,"speed":2.0})");
}

TEST(ValidateConfig, NonObjectIsTheOnlyMessage) {
  for (const char* text : {"[]", "null", "7"}) {
    auto r = validate_config(sample_schema(), json::parse(text));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), std::vector<std::string>{"config must be a JSON object"});
  }
}

TEST(ValidateConfig, MessagesPerFieldKind) {
  struct Case {
    const char* config;
    const char* message;
  };
  // Each bad config gives exactly one message. Bounds and numbers go through
  // format_message_number. Values of the wrong type are echoed as compact JSON, with object keys
  // in sorted order. The unknown-field message lists the known fields in schema order.
  const Case cases[] = {
      {R"({"speed":0.1})", "field `speed`: 0.1 is below the minimum 0.25"},
      {R"({"speed":5})", "field `speed`: 5 is above the maximum 4"},
      {R"({"speed":-3})", "field `speed`: -3 is below the minimum 0.25"},
      {R"({"speed":"fast"})", "field `speed`: expected a number, got \"fast\""},
      {R"({"speed":null})", "field `speed`: expected a number, got null"},
      {R"({"on":"yes"})", "field `on`: expected true/false, got \"yes\""},
      {R"({"on":{"b":1,"a":[2]}})", "field `on`: expected true/false, got {\"a\":[2],\"b\":1}"},
      {R"({"font":"c"})", "field `font`: invalid option `c` (valid: a, b)"},
      {R"({"font":3})", "field `font`: expected a string option, got 3"},
      {R"({"color":1.5})", "field `color`: expected a string, got 1.5"},
      {R"({"note":false})", "field `note`: expected a string, got false"},
      {R"({"x":1})", "unknown field `x` (known fields: speed, on, font, color, note)"},
  };
  for (const Case& c : cases) {
    auto r = validate_config(sample_schema(), json::parse(c.config));
    ASSERT_FALSE(r.has_value()) << c.config;
    EXPECT_EQ(r.error(), std::vector<std::string>{c.message});
  }
}

// Unknown keys come first, alphabetically (alpha before zeta), then field errors in schema order
// (on before font), whatever order the input had.
TEST(ValidateConfig, UnknownKeysInKeyOrderThenFieldsInSchemaOrder) {
  auto r = validate_config(sample_schema(), json::parse(R"({"zeta":1,"font":"q","on":"no","alpha":2})"));
  ASSERT_FALSE(r.has_value());
  const std::string known = "(known fields: speed, on, font, color, note)";
  EXPECT_EQ(r.error(), (std::vector<std::string>{"unknown field `alpha` " + known, "unknown field `zeta` " + known,
                                                 "field `on`: expected true/false, got \"no\"",
                                                 "field `font`: invalid option `q` (valid: a, b)"}));
  // With no fields the known-field list is empty but the message keeps its brackets.
  auto empty = validate_config(ConfigSchema{}, json::parse(R"({"k":1})"));
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), std::vector<std::string>{"unknown field `k` (known fields: )"});
}

// Whole values lose the decimal point, and very large or very small values are written out in
// full, never with an exponent.
TEST(ValidateConfig, MessageNumbers) {
  EXPECT_EQ(format_message_number(4.0), "4");
  EXPECT_EQ(format_message_number(0.25), "0.25");
  EXPECT_EQ(format_message_number(-3.0), "-3");
  EXPECT_EQ(format_message_number(0.1), "0.1");
  EXPECT_EQ(format_message_number(1e21), "1000000000000000000000");
  EXPECT_EQ(format_message_number(1.5e-7), "0.00000015");
}

}  // namespace
}  // namespace melvox::component

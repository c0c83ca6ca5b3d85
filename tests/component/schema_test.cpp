/*
 * Pins the config-schema field builders, the JSON forms of fields and schemas, and default_config.
 * Each builder takes a field list by value and returns it with one field appended, so calls chain
 * through std::move. The compact form keeps member order and drops unset optionals, while the
 * value form sorts every object's keys. Non-finite slider defaults are written as integer 0, and
 * default_config keys are sorted rather than following schema order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "component/meta.hpp"
#include "component/schema.hpp"

namespace melvox::component {
namespace {

TEST(SchemaBuilders, ChainAppendsInCallOrderWithGroups) {
  // Passing {} starts an empty list; each later builder appends at the end, so indices follow call
  // order.
  FieldList f = color_field({}, "textColor", "Text", "#ffffff", "Colors");
  f = slider_field(std::move(f), "speed", "Speed", 1, 0.5, 1.6, 0.05, "Motion");
  f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].key, "textColor");
  EXPECT_EQ(f[0].control, ControlKind::Color);
  EXPECT_EQ(f[1].control, ControlKind::Slider);
  EXPECT_EQ(f[2].control, ControlKind::Toggle);
  EXPECT_EQ(f[0].group, "Colors");
  // An empty group string still counts as present, unlike a field that was built with no group
  // set.
  EXPECT_EQ(f[2].group, std::optional<std::string>(""));  // present even when empty
  // Colour fields carry no range, step or options.
  EXPECT_FALSE(f[0].min || f[0].max || f[0].step || f[0].options);
  // Toggle fields likewise carry no range or options.
  EXPECT_FALSE(f[2].min || f[2].options);
}

TEST(SchemaJson, FieldFormsPinned) {
  struct Case {
    FieldList fields;
    const char* compact;
  };
  // The cases cover: whole numbers printed with ".0", infinite and NaN defaults printed as integer
  // 0, select options kept in the order given, and empty options printed as an empty array.
  const Case cases[] = {
      {slider_field({}, "fontScale", "Size", 1, 0.5, 1.6, 0.05, "Type"),
       R"({"key":"fontScale","control":"slider","label":"Size","group":"Type","min":0.5,"max":1.6,"step":0.05,"default":1.0})"},
      {slider_field({}, "a", "A", std::numeric_limits<double>::infinity(), 0, 1, 0.1, "G"),
       R"({"key":"a","control":"slider","label":"A","group":"G","min":0.0,"max":1.0,"step":0.1,"default":0})"},
      {slider_field({}, "a", "A", std::nan(""), 0, 1, 0.1, "G"),
       R"({"key":"a","control":"slider","label":"A","group":"G","min":0.0,"max":1.0,"step":0.1,"default":0})"},
      {slider_field({}, "s", "S", 16, 8, 64, 1, "Type"),
       R"({"key":"s","control":"slider","label":"S","group":"Type","min":8.0,"max":64.0,"step":1.0,"default":16.0})"},
      {select_field({}, "font", "Font", "anton", {}, "Type"),
       R"({"key":"font","control":"select","label":"Font","group":"Type","options":[],"default":"anton"})"},
      {select_field({}, "font", "Font", "b", {{"b", "Bee"}, {"a", "Ay"}}, "Type"),
       R"({"key":"font","control":"select","label":"Font","group":"Type","options":[{"value":"b","label":"Bee"},{"value":"a","label":"Ay"}],"default":"b"})"},
      {color_field({}, "c", "Colour", "#ff0000", "Colors"),
       R"({"key":"c","control":"color","label":"Colour","group":"Colors","default":"#ff0000"})"},
      {toggle_field({}, "u", "Up", false, "Options"),
       R"({"key":"u","control":"toggle","label":"Up","group":"Options","default":false})"},
  };
  for (const Case& c : cases) {
    // Each builder call in the table must have made exactly one field.
    ASSERT_EQ(c.fields.size(), 1u);
    EXPECT_EQ(to_compact_json(c.fields[0]), c.compact);
  }
}

TEST(SchemaJson, AbsentGroupAndTextKindAndValueForm) {
  // A field set up by hand with no group gets no "group" key, and the Text kind is written as
  // "text".
  ConfigField f;
  f.key = "note";
  f.control = ControlKind::Text;
  f.label = "Note";
  f.default_value = "hi";
  EXPECT_EQ(to_compact_json(f), R"({"key":"note","control":"text","label":"Note","default":"hi"})");

  // The inner select_field runs first, so the select is field 0 and the slider is field 1.
  ConfigSchema s{slider_field(select_field({}, "k", "K", "a", {{"a", "A"}}, "G"), "n", "N", 2, 0, 4, 1, "G")};
  // The value form orders every object's keys; arrays keep their order.
  EXPECT_EQ(dump_compact(to_json_value(s)),
            R"({"fields":[{"control":"select","default":"a","group":"G","key":"k","label":"K","options":[{"label":"A","value":"a"}]},)"
            R"({"control":"slider","default":2.0,"group":"G","key":"n","label":"N","max":4.0,"min":0.0,"step":1.0}]})");
  // An empty schema still writes an empty fields array.
  EXPECT_EQ(to_compact_json(ConfigSchema{}), R"({"fields":[]})");
}

// The fields are appended as uppercase, font, fontScale, but default_config writes them in key
// order as font, fontScale, uppercase; an empty schema gives {}.
TEST(DefaultConfig, KeyOrderNotSchemaOrder) {
  EXPECT_EQ(dump_compact(default_config(ConfigSchema{})), "{}");
  FieldList f = toggle_field({}, "uppercase", "Caps", true, "Type");
  f = select_field(std::move(f), "font", "Font", "anton", {{"anton", "Anton"}}, "Type");
  f = slider_field(std::move(f), "fontScale", "Size", 1, 0.5, 2, 0.1, "Type");
  EXPECT_EQ(dump_compact(default_config(ConfigSchema{f})), R"({"font":"anton","fontScale":1.0,"uppercase":true})");
}

}  // namespace
}  // namespace melvox::component

/*
 * Tests project JSON. This covers the compact writer's exact output, the defaults taken when only
 * the nine required keys are given, the reader's messages for bad documents, number formatting,
 * string escapes, the pretty form and the nesting limit. doc builds the required keys and splices
 * extra text before the closing brace, with_bpm swaps the bpm value, and read deserializes while
 * recording any failure. Round trips check that written text reads back equal and writes again
 * byte for byte.
 */
#include "model/project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/json_text.hpp"

namespace m = melvox::model;

namespace {

// Keys come in a fixed order, whole floats keep a .0, and absent optional members are written as
// null.
constexpr const char* kDefaultCompact =
    R"({"version":2,"id":"p1","title":"Untitled","audio":null,"fps":30,"bpm":120.0,"width":1920,"height":1080,)"
    R"("templateId":"letter-dance","templateConfig":{},"backgroundId":"ember-glow","backgroundConfig":{},)"
    R"("timeVisualId":"none","timeVisualConfig":{},"backgroundVideo":null,"backgroundVideoConfig":{},)"
    R"("backgroundSound":null,"backgroundSoundVolume":0.5,"backgroundSoundLoop":true,"lines":[],)"
    R"("maxSecondsByKind":{"section":6.0,"verse":5.0,"chorus":4.0,"adlib":5.0},"createdAt":0,"updatedAt":0})";

// The nine required keys; `extra` is spliced in before the closing brace.
std::string doc(const std::string& extra = "") {
  std::string d =
      R"({"id":"p","title":"T","fps":30,"bpm":120,"width":64,"height":32,"templateId":"t","backgroundId":"b","lines":[])";
  if (!extra.empty()) d += "," + extra;
  return d + "}";
}

std::string with_bpm(const std::string& bpm) {
  std::string d = doc();
  // 9 is the length of "bpm":120, the text being replaced.
  return d.replace(d.find("\"bpm\":120"), 9, "\"bpm\":" + bpm);
}

// On failure a default Project is returned, so the test goes on to comparisons that then fail
// visibly.
m::Project read(const std::string& text) {
  auto p = m::project_deserialize(text);
  EXPECT_TRUE(p.has_value()) << text << "\n" << (p ? "" : p.error().message());
  return p ? *p : m::Project{};
}

// The default project must write exactly the constant above, read back equal, and clone equal.
TEST(ProjectJson, DefaultProjectCompactForm) {
  m::Project p = m::default_project("p1");
  EXPECT_EQ(m::serialize_project(p), kDefaultCompact);
  EXPECT_EQ(read(kDefaultCompact), p);
  EXPECT_EQ(m::clone_project(p), p);
}

// Missing config members read as JSON null, not the empty object default_project gives, and are
// written back as null. The remaining optional fields match default_project.
TEST(ProjectJson, RequiredKeysOnlyTakeTheDefaults) {
  m::Project p = read(doc());
  EXPECT_EQ(p.version, 2u);
  EXPECT_FALSE(p.audio || p.background_video || p.background_sound);
  EXPECT_EQ(p.time_visual_id, "none");
  EXPECT_TRUE(p.template_config.is_null() && p.background_config.is_null() && p.time_visual_config.is_null() &&
              p.background_video_config.is_null());
  EXPECT_EQ(p.background_sound_volume, 0.5);
  EXPECT_TRUE(p.background_sound_loop);
  EXPECT_EQ(p.max_seconds_by_kind, m::default_max_seconds_by_kind());
  EXPECT_EQ(p.created_at, 0);
  EXPECT_EQ(p.updated_at, 0);
  EXPECT_EQ(m::serialize_project(p),
            R"({"version":2,"id":"p","title":"T","audio":null,"fps":30,"bpm":120.0,"width":64,"height":32,)"
            R"("templateId":"t","templateConfig":null,"backgroundId":"b","backgroundConfig":null,"timeVisualId":"none",)"
            R"("timeVisualConfig":null,"backgroundVideo":null,"backgroundVideoConfig":null,"backgroundSound":null,)"
            R"("backgroundSoundVolume":0.5,"backgroundSoundLoop":true,"lines":[],)"
            R"("maxSecondsByKind":{"section":6.0,"verse":5.0,"chorus":4.0,"adlib":5.0},"createdAt":0,"updatedAt":0})");
}

TEST(ProjectJson, RejectsBadDocumentsNamingTheProblem) {
  struct Case {
    std::string text;
    std::string needle;
  };
  // Each case is matched by substring. Missing and duplicate fields, wrong types, case-sensitive
  // enum spellings, 32-bit float overflow, integer width and a lone surrogate escape each have
  // their own text. createdAt rejects 1.7e12 because of its exponent, even though the value is
  // whole.
  const Case cases[] = {
      {"{}", "missing field `id`"},
      {R"({"id":"x"})", "missing field `title`"},
      {R"({"id":"x","title":"t","lines":[]})", "missing field `fps`"},
      {"[]", "expected struct Project"},
      {"nul", "expected value"},
      {doc() + " x", "trailing characters"},
      {doc("\"title\":\"again\""), "duplicate field `title`"},
      {doc("\"version\":null"), "invalid type: null"},
      {doc("\"timeVisualId\":null"), "invalid type: null, expected a string"},
      {doc("\"backgroundSoundLoop\":1"), "expected a boolean"},
      {doc("\"backgroundSoundVolume\":null"), "invalid type: null"},
      {doc("\"createdAt\":1.7e12"), "expected i64"},
      {doc("\"updatedAt\":9223372036854775808"), "expected i64"},
      {doc("\"maxSecondsByKind\":{\"Verse\":1}"), "unknown variant `Verse`"},
      {doc("\"maxSecondsByKind\":{\"bridge\":1}"), "unknown variant `bridge`, expected one of `section`, `verse`"},
      {doc("\"maxSecondsByKind\":{\"verse\":1e39}"), "out of range for a 32-bit float"},
      {doc("\"maxSecondsByKind\":null"), "invalid type: null"},
      {doc("\"audio\":{\"name\":\"a\",\"assetId\":\"x.mp3\"}"), "missing field `durationSec`"},
      {doc("\"backgroundVideo\":{\"name\":\"a\",\"assetId\":\"x\",\"durationSec\":0,\"width\":1,\"height\":1,"
           "\"kind\":\"Image\"}"),
       "unknown variant `Image`, expected one of `video`, `image`"},
      {doc("\"backgroundVideo\":{\"name\":\"a\",\"assetId\":\"x\",\"durationSec\":0,\"width\":1.5,\"height\":1}"),
       "expected u32"},
      {with_bpm("1e39"), "out of range for a 32-bit float"},
      {with_bpm("1e400"), "number out of range"},
      {with_bpm("\"120\""), "invalid type: string \"120\", expected f32"},
      {doc("\"templateConfig\":{\"a\":\"\\ud800\"}"), "surrogate"},
  };
  for (const auto& c : cases) {
    auto p = m::project_deserialize(c.text);
    ASSERT_FALSE(p.has_value()) << c.text;
    EXPECT_NE(p.error().message().find(c.needle), std::string::npos) << c.text << " -> " << p.error().message();
  }
  // Integer fields reject fractions, exponents, signs and values beyond 32 bits.
  for (std::string fps : {"30.0", "3e1", "-1", "4294967296"}) {
    std::string text = doc();
    // 8 is the length of "fps":30.
    text.replace(text.find("\"fps\":30"), 8, "\"fps\":" + fps);
    EXPECT_FALSE(m::project_deserialize(text).has_value()) << fps;
  }
  // Line kinds are case-sensitive.
  EXPECT_FALSE(m::lyric_line_deserialize(R"({"id":"a","text":"b","kind":"Verse"})").has_value());
}

// Reading from text appends the position of the offending value. Column 9 of the line `  "id": 5`
// is the 5. Reading an already parsed value gives the same message without a position.
TEST(ProjectJson, ErrorsFromTextNameLineAndColumn) {
  auto p = m::project_deserialize("{\n  \"id\": 5\n}");
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().message(), "invalid type: integer `5`, expected a string at line 2 column 9");
  auto q = m::project_from_value(melvox::json::parse(R"({"id":5})"));
  ASSERT_FALSE(q.has_value());
  EXPECT_EQ(q.error().message(), "invalid type: integer `5`, expected a string");
}

// Unknown keys such as notes are dropped. Inside maxSecondsByKind and config objects a repeated
// key keeps its last value, unlike a repeated top-level key, which is an error. Configs are
// written with keys sorted at every level, while arrays keep their order. A backgroundVideo
// without kind reads as Video and is written with kind video.
TEST(ProjectJson, AcceptedFormsAndHowTheyAreWrittenBack) {
  m::Project p = read(doc(R"("notes":[1,{"x":2}],"maxSecondsByKind":{"verse":3,"verse":2.5},)"
                          R"("templateConfig":{"b":1,"a":1.0,"c":{"z":null,"y":[1.5,-2,"s"]},"a":2.0},)"
                          R"("backgroundConfig":7,"timeVisualConfig":"text","audio":null,)"
                          R"("backgroundVideo":{"name":"n","assetId":"v.mp4","durationSec":2,"width":1280,"height":720})"));
  EXPECT_EQ(p.bpm, 120.0f);
  ASSERT_EQ(p.max_seconds_by_kind.size(), 1u);
  EXPECT_EQ(p.max_seconds_by_kind.at(m::LineKind::Verse), 2.5f);
  ASSERT_TRUE(p.background_video);
  EXPECT_EQ(p.background_video->kind, m::BackdropKind::Video);
  std::string out = m::serialize_project(p);
  EXPECT_EQ(out.find("notes"), std::string::npos);
  EXPECT_NE(out.find(R"("bpm":120.0,)"), std::string::npos);
  EXPECT_NE(out.find(R"("templateConfig":{"a":2.0,"b":1,"c":{"y":[1.5,-2,"s"],"z":null}})"), std::string::npos);
  EXPECT_NE(out.find(R"("backgroundConfig":7,)"), std::string::npos);
  EXPECT_NE(out.find(R"("timeVisualConfig":"text",)"), std::string::npos);
  EXPECT_NE(out.find(R"("maxSecondsByKind":{"verse":2.5})"), std::string::npos);
  EXPECT_NE(out.find(R"({"name":"n","assetId":"v.mp4","durationSec":2.0,"width":1280,"height":720,"kind":"video"})"),
            std::string::npos);

  // An explicit empty map stays empty and is written as {}, whereas a missing key takes the
  // defaults.
  m::Project empty_map = read(doc(R"("maxSecondsByKind":{})"));
  EXPECT_TRUE(empty_map.max_seconds_by_kind.empty());
  EXPECT_NE(m::serialize_project(empty_map).find(R"("maxSecondsByKind":{},)"), std::string::npos);

  // Writer output reads back equal and writes identically.
  m::Project again = read(out);
  EXPECT_EQ(again, p);
  EXPECT_EQ(m::serialize_project(again), out);
}

TEST(ProjectJson, LinesTimesAndNumberForms) {
  // doc() is built twice, once to search and once to edit. 10 is the length of "lines":[]. An
  // integer startSec reads as 12.0, and null and absent end times both read as empty.
  m::Project p = read(doc().replace(doc().find(R"("lines":[])"), 10,
                                    R"("lines":[{"id":"l1","text":"a","kind":"chorus","startSec":12},)"
                                    R"({"id":"l2","text":"b","kind":"adlib","startSec":null,"endSec":0.1}])"));
  ASSERT_EQ(p.lines.size(), 2u);
  EXPECT_EQ(p.lines[0].start_sec, 12.0);
  EXPECT_FALSE(p.lines[0].end_sec);
  EXPECT_FALSE(p.lines[1].start_sec);
  EXPECT_EQ(m::serialize_lyric_line(p.lines[0]),
            R"({"id":"l1","text":"a","kind":"chorus","startSec":12.0,"endSec":null})");
  EXPECT_EQ(m::serialize_lyric_line(p.lines[1]), R"({"id":"l2","text":"b","kind":"adlib","startSec":null,"endSec":0.1})");

  // Single-precision fields are shortened as floats; non-finite values become null.
  p.bpm = 0.1f;
  p.background_sound_volume = std::numeric_limits<double>::quiet_NaN();
  // An infinite end time is written as null, the same text an absent one gives.
  p.lines[0].end_sec = std::numeric_limits<double>::infinity();
  std::string out = m::serialize_project(p);
  EXPECT_NE(out.find(R"("bpm":0.1,)"), std::string::npos);
  EXPECT_NE(out.find(R"("backgroundSoundVolume":null,)"), std::string::npos);
  EXPECT_NE(out.find(R"("startSec":12.0,"endSec":null})"), std::string::npos);
}

TEST(ProjectJson, NumberFormatting) {
  struct Case {
    double v;
    const char* text;
  };
  // Whole values keep .0. Plain notation runs up to 1e20, and exponent form starts at 1e21 with a
  // plus sign. Small values stay plain at 0.000001 but switch to exponent form by 1e-7. -0.0 keeps
  // its sign, and NaN and infinities become null.
  const Case cases[] = {{0.0, "0.0"},         {-0.0, "-0.0"},       {120.0, "120.0"},
                        {0.1, "0.1"},         {1.5e-7, "1.5e-7"},   {1e-7, "1e-7"},
                        {0.000001, "0.000001"}, {1e20, "100000000000000000000.0"},
                        {1e21, "1e+21"},      {123456789.125, "123456789.125"},
                        {5e-324, "5e-324"},   {std::numeric_limits<double>::quiet_NaN(), "null"},
                        {-std::numeric_limits<double>::infinity(), "null"}};
  for (const auto& c : cases) EXPECT_EQ(m::format_f64(c.v), c.text);
  EXPECT_EQ(m::format_f32(0.1f), "0.1");
  // 2^24 is written in full with .0, while the largest finite float takes exponent form.
  EXPECT_EQ(m::format_f32(16777216.0f), "16777216.0");
  EXPECT_EQ(m::format_f32(3.4028235e38f), "3.4028235e+38");
  // Every written number reads back to the same value.
  for (double v : {0.1, 1.0 / 3, 1e300, 2.2250738585072014e-308, 123456.789e10}) {
    auto n = m::parse_json_node(m::format_f64(v));
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->as_double(), v);
  }
}

TEST(ProjectJson, TextEscapesAndPrettyForm) {
  m::Project p = m::default_project("p");
  p.title = "a\nb\"c\\ d\x01\x1f\t é";
  std::string out = m::serialize_project(p);
  EXPECT_NE(out.find(R"("title":"a\nb\"c\\ d\u0001\u001f\t é")"), std::string::npos);
  EXPECT_EQ(read(out).title, p.title);

  p.lines.push_back({"l", "x", m::LineKind::Section, 1.0, std::nullopt});
  p.template_config = melvox::json::parse(R"({"k":[1,{}],"e":[]})");
  // The pretty form indents by two spaces, writes empty containers as [] and {}, and sorts config
  // keys as the compact form does. It reads back to the same project.
  std::string pretty = m::project_pretty_json(p);
  EXPECT_EQ(pretty.substr(0, 33), "{\n  \"version\": 2,\n  \"id\": \"p\",\n  ");
  EXPECT_NE(pretty.find("  \"templateConfig\": {\n    \"e\": [],\n    \"k\": [\n      1,\n      {}\n    ]\n  },\n"),
            std::string::npos);
  EXPECT_NE(pretty.find("  \"lines\": [\n    {\n      \"id\": \"l\",\n"), std::string::npos);
  EXPECT_NE(pretty.find("  \"backgroundConfig\": {},\n"), std::string::npos);
  EXPECT_EQ(pretty.back(), '}');
  EXPECT_EQ(read(pretty), read(m::serialize_project(p)));
  EXPECT_EQ(read(pretty), p);
  // The summary keeps id, title, updatedAt in that order.
  EXPECT_EQ(m::project_summary_pretty_json({"i", "t", 5}), "{\n  \"id\": \"i\",\n  \"title\": \"t\",\n  \"updatedAt\": 5\n}");
}

TEST(ProjectJson, HostileNestingIsAnErrorNotACrash) {
  // A 100000-deep array inside a config member must give the recursion limit message rather than
  // crash.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto p = m::project_deserialize(doc("\"templateConfig\":" + deep));
  ASSERT_FALSE(p.has_value());
  EXPECT_NE(p.error().message().find("recursion limit exceeded"), std::string::npos);
  // Already parsed values go through the same limit.
  melvox::json v = melvox::json::parse(doc());
  melvox::json nested = melvox::json::array();
  // Wraps the array 1000 times, so templateConfig ends up 1001 levels deep.
  for (int i = 0; i < 1000; ++i) nested = melvox::json::array({nested});
  v["templateConfig"] = nested;
  EXPECT_FALSE(m::project_from_value(v).has_value());
  EXPECT_FALSE(m::project_deserialize("\"\xff\"").has_value());  // invalid UTF-8
}

}  // namespace

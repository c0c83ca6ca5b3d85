/*
 * Tests import of legacy JSON in two shapes. One is a versioned bundle holding a project and,
 * optionally, an embedded song as a data URL. The other is a flat form carrying only fps and
 * lines. The bundle helper wraps a fixed project and splices in an audio member when given one.
 * Tests cover which fields survive, the defaults a flat import gets, how data URL media types
 * become file extensions, and the outer error text naming the failing step.
 */
#include "model/legacy.hpp"

#include <gtest/gtest.h>

#include <string>

#include "util/base64.hpp"

namespace m = melvox::model;
using m::LineKind;

namespace {

// A project in the legacy key spelling. Import should keep its title, fps, creation time, line ids
// and audio member, but give it a fresh project id.
const std::string kProject =
    R"({"id":"old","title":"Song","fps":24,"bpm":90,"width":640,"height":360,"templateId":"t","backgroundId":"b",)"
    R"("createdAt":5,"audio":{"name":"s","assetId":"a.mp3","durationSec":3},)"
    R"("lines":[{"id":"keep-1","text":"hi","kind":"verse","startSec":1.5}]})";

// An empty argument leaves the audio key out of the bundle altogether.
std::string bundle(const std::string& audio) {
  return R"({"version":"kx-bundle-1","project":)" + kProject + (audio.empty() ? "" : ",\"audio\":" + audio) + "}";
}

TEST(LegacyImport, BundleWithEmbeddedSong) {
  const std::string song = "RIFF\x01\x02 fake wav";
  auto r = m::import_legacy_json(bundle(R"({"dataUrl":"data:audio/wav;base64,)" + melvox::base64_encode(song) +
                                        R"(","other":1})"));
  ASSERT_TRUE(r.has_value()) << r.error().chain();
  EXPECT_NE(r->project.id, "old");
  EXPECT_EQ(r->project.title, "Song");
  EXPECT_EQ(r->project.fps, 24u);
  EXPECT_EQ(r->project.created_at, 5);
  ASSERT_EQ(r->project.lines.size(), 1u);
  EXPECT_EQ(r->project.lines[0].id, "keep-1");
  EXPECT_EQ(r->project.lines[0].start_sec, 1.5);
  ASSERT_TRUE(r->project.audio);  // the project's own member stays
  EXPECT_EQ(r->project.audio->asset_id, "a.mp3");
  ASSERT_TRUE(r->audio);
  EXPECT_EQ(r->audio->extension, "wav");
  EXPECT_EQ(std::string(r->audio->bytes.begin(), r->audio->bytes.end()), song);

  // A song that cannot be decoded is dropped without an error.
  for (std::string bad : {R"({"dataUrl":"data:audio/wav;base64"})", R"({"dataUrl":"data:audio/wav,QUJD\nRA=="})",
                          R"({"dataUrl":"data:audio/wav,QUJDRA"})", R"({"dataUrl":7})", R"("not an object")"}) {
    auto b = m::import_legacy_json(bundle(bad));
    ASSERT_TRUE(b.has_value()) << bad;
    EXPECT_FALSE(b->audio) << bad;
  }
}

TEST(LegacyImport, DataUrlMediaTypes) {
  struct Case {
    std::string head;
    std::string ext;
  };
  // Parameters after a semicolon are ignored. The type match is case-sensitive, so an upper-case
  // subtype or a non-audio type falls back to audio. A missing or doubled data: prefix still
  // resolves. The payload is base64-decoded even without a ;base64 marker.
  const Case cases[] = {{"data:audio/ogg;codecs=opus;base64", "ogg"}, {"data:audio/MPEG;base64", "audio"},
                        {"data:image/png;base64", "audio"},           {"audio/mpeg;base64", "mp3"},
                        {"data:data:audio/wav", "wav"},               {"data:audio/x-wav", "wav"},
                        {"data:audio/mp4", "m4a"},                    {"data:audio/aac", "m4a"},
                        {"", "audio"}};
  for (const auto& c : cases) {
    auto node = m::parse_json_node(R"({"dataUrl":")" + c.head + R"(,AAE="})");
    ASSERT_TRUE(node.has_value());
    auto a = m::decode_data_url_audio(*node);
    ASSERT_TRUE(a.has_value()) << c.head;
    EXPECT_EQ(a->extension, c.ext) << c.head;
    EXPECT_EQ(a->bytes, (std::vector<uint8_t>{0, 1}));
  }
  // An empty payload decodes to no bytes rather than to a failure.
  auto empty = m::parse_json_node(R"({"dataUrl":"data:audio/mpeg;base64,"})");
  auto a = m::decode_data_url_audio(*empty);
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->bytes.empty());
}

// Lines are kept in input order. A bare string becomes an empty verse, a wrongly cased kind
// becomes Verse, text is kept untrimmed, and a string startSec is dropped. Other fields take
// defaults, and the project and each line get distinct fresh ids.
TEST(LegacyImport, FlatForm) {
  auto r = m::import_legacy_json(
      R"({"fps":25,"lines":[{"text":"Hello","kind":"chorus","startSec":1.5},{"text":"World"},)"
      R"({"text":" pad ","kind":"Chorus","startSec":"2"},{"kind":"verse"},"plain",{"kind":"section","startSec":3}]})");
  ASSERT_TRUE(r.has_value());
  const m::Project& p = r->project;
  EXPECT_FALSE(r->audio);
  EXPECT_EQ(p.title, "Imported lyrics");
  EXPECT_EQ(p.fps, 25u);
  EXPECT_EQ(p.bpm, 120.0f);
  EXPECT_EQ(p.template_id, "letter-dance");
  EXPECT_FALSE(p.audio);
  EXPECT_EQ(p.created_at, 0);
  ASSERT_EQ(p.lines.size(), 6u);
  EXPECT_EQ(p.lines[0], (m::LyricLine{p.lines[0].id, "Hello", LineKind::Chorus, 1.5, std::nullopt}));
  EXPECT_EQ(p.lines[1], (m::LyricLine{p.lines[1].id, "World", LineKind::Verse, std::nullopt, std::nullopt}));
  EXPECT_EQ(p.lines[2], (m::LyricLine{p.lines[2].id, " pad ", LineKind::Verse, std::nullopt, std::nullopt}));
  EXPECT_EQ(p.lines[3].kind, LineKind::Verse);
  EXPECT_EQ(p.lines[4], (m::LyricLine{p.lines[4].id, "", LineKind::Verse, std::nullopt, std::nullopt}));
  EXPECT_EQ(p.lines[5].kind, LineKind::Section);
  EXPECT_EQ(p.lines[5].start_sec, 3.0);
  EXPECT_NE(p.lines[0].id, p.lines[1].id);
  EXPECT_NE(p.id, p.lines[0].id);

  struct Fps {
    std::string text;
    uint32_t fps;
  };
  // Only an exact whole number from 0 up to 32 bits is taken as fps. Fractions, negatives, -0,
  // strings, exponent forms and larger values fall back to 30, as does any top level that is not
  // an object. A kx-bundle-1 document with no project key, and a kx-bundle-2 document even with a
  // null project, are read as the flat form.
  const Fps fps_cases[] = {{R"({"fps":29.97})", 30}, {R"({"fps":-1})", 30}, {R"({"fps":"25"})", 30},
                           {R"({"fps":0})", 0},      {R"({"fps":-0})", 30}, {R"({"fps":4294967296})", 30},
                           {R"({"fps":2e1})", 30},   {"null", 30},          {"[]", 30},
                           {"{}", 30},               {R"({"version":"kx-bundle-1","fps":50})", 50},
                           {R"({"version":"kx-bundle-2","fps":50,"project":null})", 50}};
  for (const auto& c : fps_cases) {
    auto f = m::import_legacy_json(c.text);
    ASSERT_TRUE(f.has_value()) << c.text;
    EXPECT_EQ(f->project.fps, c.fps) << c.text;
    EXPECT_EQ(f->project.title, "Imported lyrics") << c.text;
  }
}

TEST(LegacyImport, FailuresNameTheirStep) {
  struct Case {
    std::string text;
    std::string outer;
  };
  // The outer message names the step, and at least one inner message holds the cause. Version 1
  // with an explicit null project fails at decoding, not at parsing as in the flat form.
  const Case cases[] = {
      {"", "parsing legacy JSON"},
      {"{\"fps\":", "parsing legacy JSON"},
      {"{} {}", "parsing legacy JSON"},
      {"garbage", "parsing legacy JSON"},
      {std::string(5000, '[') + std::string(5000, ']'), "parsing legacy JSON"},
      {R"({"version":"kx-bundle-1","project":null})", "decoding bundled project"},
      {R"({"version":"kx-bundle-1","project":{"id":"x"}})", "decoding bundled project"},
      {R"({"version":"kx-bundle-1","project":{"id":"x","title":"t","fps":1.5}})", "decoding bundled project"},
  };
  for (const auto& c : cases) {
    auto r = m::import_legacy_json(c.text);
    ASSERT_FALSE(r.has_value()) << c.text.substr(0, 60);
    EXPECT_EQ(r.error().message(), c.outer) << c.text.substr(0, 60);
    EXPECT_GE(r.error().messages().size(), 2u);
  }
  auto missing = m::import_legacy_json(R"({"version":"kx-bundle-1","project":{"id":"x"}})");
  EXPECT_NE(missing.error().chain().find("missing field `title`"), std::string::npos);
}

TEST(LegacyImport, EnormousFileIsRefusedNotExhaustingMemory) {
  std::string many = "[";
  // Builds 1,000,001 zeros, one past the value limit named in the expected message.
  for (int i = 0; i < 1'000'001; ++i) many += i ? ",0" : "0";
  many += "]";
  auto r = m::import_legacy_json(many);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "parsing legacy JSON");
  EXPECT_NE(r.error().chain().find("more than 1000000 values"), std::string::npos);
}

}  // namespace

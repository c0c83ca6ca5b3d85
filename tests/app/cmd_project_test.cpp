// Project, lyrics and catalogue commands against a real store.
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "app_fixture.hpp"
#include "util/base64.hpp"

namespace melvox::app_test {
namespace {

using ProjectCommands = AppFixture;

TEST_F(ProjectCommands, NewProjectsAreDistinctStampedAndNotStored) {
  // new_project only builds a value: each call has its own id, and none is stored.
  ordered_json a = ok("new_project"), b = ok("new_project");
  EXPECT_NE(a["id"], b["id"]);
  EXPECT_EQ(a["title"], "Untitled");
  EXPECT_GT(a["createdAt"].get<int64_t>(), 0);
  // A fresh project's createdAt equals its updatedAt.
  EXPECT_EQ(a["createdAt"], a["updatedAt"]);
  EXPECT_EQ(ok("list_projects"), ordered_json::array());
}

TEST_F(ProjectCommands, SaveLoadListAndDelete) {
  json p = new_project_value();
  p["title"] = "First";
  p["createdAt"] = 0;
  // A save answers null on success.
  EXPECT_EQ(ok("save_project", {{"project", p}}), nullptr);
  ordered_json loaded = ok("load_project", {{"id", p["id"]}});
  EXPECT_EQ(loaded["title"], "First");
  EXPECT_GT(loaded["createdAt"].get<int64_t>(), 0);  // a zero createdAt takes the save time

  // Save times are milliseconds: the second save must fall in a later one to sort first.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  json second = new_project_value();
  second["title"] = "Second";
  second["createdAt"] = 1234;
  ok("save_project", {{"project", second}});
  // A nonzero createdAt is kept as given, unlike the zero above.
  EXPECT_EQ(ok("load_project", {{"id", second["id"]}})["createdAt"], 1234);
  ordered_json list = ok("list_projects");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["title"], "Second");  // newest first
  EXPECT_EQ(list[0].size(), 3u);          // id, title, updatedAt

  EXPECT_EQ(ok("delete_project", {{"id", p["id"]}}), nullptr);
  // Deleting an id that was never stored is no error.
  EXPECT_EQ(ok("delete_project", {{"id", "never-stored"}}), nullptr);
  // A missing id loads as null, not as an error.
  EXPECT_EQ(ok("load_project", {{"id", p["id"]}}), nullptr);
  EXPECT_EQ(ok("list_projects").size(), 1u);
}

TEST_F(ProjectCommands, ADamagedStoredProjectIsAnErrorNotNull) {
  json p = new_project_value();
  ok("save_project", {{"project", p}});
  {
    // The braces scope this store lock, so it is released before the commands below need the
    // store.
    auto store = app::lock_store(state);
    ASSERT_TRUE(store);
    sqlite3_stmt* st = nullptr;
    // Writes truncated JSON straight into the row, bypassing save_project's checks.
    ASSERT_EQ(sqlite3_prepare_v2(store->value()->connection(), "UPDATE projects SET json = '{\"id\": 3' WHERE id = ?1",
                                 -1, &st, nullptr),
              SQLITE_OK);
    const std::string id = p["id"];
    // SQLITE_TRANSIENT makes SQLite copy the id text when binding.
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  // A row that does not parse answers an error, unlike the null answer for a missing id.
  EXPECT_FALSE(err("load_project", {{"id", p["id"]}}).empty());
  EXPECT_EQ(ok("list_projects").size(), 1u);  // the row stays
}

TEST_F(ProjectCommands, DuplicateAnswersTheCopyAsStored) {
  json source = new_project_value();
  source["title"] = "Song";
  ok("save_project", {{"project", source}});
  struct Case {
    json title;
    const char* expected;
  } cases[] = {{"  Live take \t", "Live take"}, {"   ", "Song"}, {nullptr, "Song"}, {"\u3000Echo\u2003", "Echo"}};
  for (const auto& c : cases) {
    json args = {{"project", source}};
    // The null case leaves the key out, which is the absent form.
    if (!c.title.is_null()) args["title"] = c.title;
    ordered_json copy = ok("duplicate_project", args);
    EXPECT_NE(copy["id"], source["id"]);
    EXPECT_EQ(copy["title"], c.expected);
    // The answer carries the stored timestamps, so a later save keeps the stored createdAt.
    ordered_json stored = ok("load_project", {{"id", copy["id"]}});
    // The copy is already saved, and its answer equals what a load returns, timestamps included.
    EXPECT_EQ(copy, stored);
    EXPECT_GT(copy["createdAt"].get<int64_t>(), 0);
  }
  // The source plus four copies makes 5 stored projects.
  EXPECT_EQ(ok("list_projects").size(), 5u);
  // Duplicating never renames the source.
  EXPECT_EQ(ok("load_project", {{"id", source["id"]}})["title"], "Song");
}

TEST_F(ProjectCommands, ImportLegacyStoresTheEmbeddedSongOnly) {
  // A bundle whose song cannot be measured: stored anyway, duration 0, named "imported".
  json project = new_project_value();
  project["title"] = "Old";
  // The payload is the 16 bytes of "not really audio", base64-encoded in a data URL.
  const std::string song = "data:audio/mpeg;base64," + base64_encode(std::string_view("not really audio"));
  json bundle = {{"version", "kx-bundle-1"}, {"project", project}, {"audio", {{"dataUrl", song}, {"name", "s.mp3"}}}};
  // index 0 holds the success value and index 1 the error text, which is streamed if the assertion
  // fails.
  Answer a = call("import_legacy", {{"text", bundle.dump()}});
  ASSERT_EQ(a.index(), 0u) << std::get<1>(a);
  ordered_json imported = std::get<0>(a);
  EXPECT_EQ(imported["title"], "Old");
  // The imported project gets a fresh id rather than the bundle's.
  EXPECT_NE(imported["id"], project["id"]);
  ASSERT_FALSE(imported["audio"].is_null());
  EXPECT_EQ(imported["audio"]["name"], "imported");
  EXPECT_EQ(imported["audio"]["durationSec"], 0.0);
  // The decoded payload is stored byte for byte: 16 bytes.
  EXPECT_EQ(file_bytes(assets() / imported["audio"]["assetId"].get<std::string>()).size(), 16u);
  EXPECT_EQ(ok("list_projects"), ordered_json::array());  // not saved

  // Text that is not JSON gets a fixed message.
  EXPECT_EQ(err("import_legacy", {{"text", "not json"}}), "parsing legacy JSON");
}

TEST_F(ProjectCommands, LyricsAndCatalogues) {
  // Empty text gives an empty array, not an error.
  EXPECT_EQ(ok("parse_lyrics", {{"text", ""}}), ordered_json::array());
  // The section header becomes an entry of its own ahead of "la la", so the lyric sits at index 1.
  ordered_json lines = ok("parse_lyrics", {{"text", "[Chorus]\nla la\n"}});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1]["text"], "la la");
  // Parsed lines are untimed: startSec is null.
  EXPECT_TRUE(lines[1]["startSec"].is_null());
  // The bounds of a lyric import hold for pasted text too.
  EXPECT_EQ(err("parse_lyrics", {{"text", "ok\n" + std::string(5001, 'a')}}),
            "lyric line 2 is longer than the limit of 5000 characters");
  // Exactly 5000 characters is accepted, so the limit is inclusive.
  EXPECT_EQ(ok("parse_lyrics", {{"text", std::string(5000, 'a')}}).size(), 1u);

  // Every catalogue must be non-empty, and its first entry must carry meta, schema and
  // defaultConfig.
  for (const char* list : {"list_templates", "list_backgrounds", "list_time_visuals"}) {
    ordered_json d = ok(list);
    ASSERT_FALSE(d.empty()) << list;
    EXPECT_TRUE(d[0].contains("meta") && d[0].contains("schema") && d[0].contains("defaultConfig")) << list;
  }
  ordered_json backdrop = ok("backdrop_schema");
  EXPECT_EQ(backdrop["meta"]["id"], "background-video");
  EXPECT_EQ(backdrop["meta"]["name"], "Video backdrop");
  EXPECT_EQ(backdrop["meta"]["tags"], ordered_json::array());
  // The backdrop meta leaves these optional keys out rather than setting them to null.
  for (const char* absent : {"category", "accent", "previewText"}) EXPECT_FALSE(backdrop["meta"].contains(absent));
  EXPECT_TRUE(backdrop["defaultConfig"].contains("fit"));

  ordered_json fonts = ok("font_options");
  // Eight fonts; the first and last entries are pinned by value and label.
  ASSERT_EQ(fonts.size(), 8u);
  EXPECT_EQ(fonts[0], (ordered_json{{"value", "anton"}, {"label", "Anton"}}));
  EXPECT_EQ(fonts[7], (ordered_json{{"value", "pacifico"}, {"label", "Pacifico"}}));
}

}  // namespace
}  // namespace melvox::app_test

// Video export by command: the answer, the events, the clip range checks and the output name.
#include "app/export_video.hpp"
#include "app_fixture.hpp"

namespace melvox::app_test {
namespace {

// Fixture that builds small projects for video exports.
class ExportCommands : public AppFixture {
 protected:
  // 64x36 at 10 fps keeps every frame tiny, so the frame count is seconds * 10; for example, 1.0
  // gives 10 frames. The song points at "gone.wav", which is never imported. The two lines cover 0
  // to 0.5 s and 0.5 to 1 s.
  json small_project(double seconds) {
    json p = new_project_value();
    p["width"] = 64;
    p["height"] = 36;
    p["fps"] = 10;
    p["title"] = "My Song!";
    p["audio"] = {{"name", "s.wav"}, {"assetId", "gone.wav"}, {"durationSec", seconds}};
    p["lines"] = json::array({{{"id", "a"}, {"text", "one"}, {"kind", "verse"}, {"startSec", 0.0}, {"endSec", 0.5}},
                              {{"id", "b"}, {"text", "two"}, {"kind", "verse"}, {"startSec", 0.5}, {"endSec", 1.0}}});
    return p;
  }
};

TEST_F(ExportCommands, AnswersThePathThenReportsProgressAndDone) {
  const auto out = dir / "clip.mp4";
  // The path is padded with spaces; the answer below equals the bare path, so the padding is
  // trimmed before use.
  json args = {{"project", small_project(1.0)}, {"outPath", "  " + out.string() + " "}};
  EXPECT_EQ(ok("export_video_cmd", args), out.string());
  // Waits for either final event; the next checks tell which one came.
  ASSERT_TRUE(wait_for_event("render_done") || wait_for_event("render_error"));
  auto evs = events();
  ASSERT_FALSE(evs.empty());
  EXPECT_EQ(evs.back().name, "render_done") << evs.back().payload.dump();
  uint32_t expected = 1;
  // Every event but the last is progress, counted from 1 with a total of 10, one per frame.
  for (size_t i = 0; i + 1 < evs.size(); ++i) {
    EXPECT_EQ(evs[i].name, "render_progress");
    EXPECT_EQ(evs[i].payload["done"], expected++);
    EXPECT_EQ(evs[i].payload["total"], 10);
  }
  const ordered_json& done = evs.back().payload;
  EXPECT_EQ(done["path"], out.string());
  EXPECT_EQ(done["frames"], 10);
  EXPECT_EQ(done["muxedAudio"], false);  // the song's file is gone: a silent video
  std::vector<std::string> keys;
  for (auto it = done.begin(); it != done.end(); ++it) keys.push_back(it.key());
  // ordered_json keeps insertion order, so this checks both the key set and its order.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "encoder", "frames", "muxedAudio"}));
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

TEST_F(ExportCommands, RangeErrorsAreAnsweredAndStartNothing) {
  // An unknown start id is answered at once with the id in the text.
  EXPECT_EQ(err("export_video_cmd", {{"project", small_project(1.0)}, {"startLineId", "zz"}}),
            "export range: lyric line zz not found");
  // Line b begins at 0.5 and line a ends at 0.5. An end equal to the start counts as empty.
  EXPECT_EQ(err("export_video_cmd", {{"project", small_project(1.0)}, {"startLineId", "b"}, {"endLineId", "a"}}),
            "export range is empty: the end line ends before the start line begins");
  // No event: the range is checked before any render begins.
  EXPECT_TRUE(events().empty());
}

TEST_F(ExportCommands, AnOutputOntoTheStoreIsRefusedBeforeAnyFrame) {
  const auto db = dir / "store" / "projects.db";
  const auto before = std::filesystem::file_size(db);
  const std::string e = err("export_video_cmd", {{"project", small_project(1.0)}, {"outPath", db.string()}});
  // rfind(..., 0) == 0 is a prefix test; the store path that follows is not pinned.
  EXPECT_EQ(e.rfind("refusing to write " + db.string() + ": it is part of the project store at ", 0), 0u) << e;
  // The unchanged size shows the database was not truncated or rewritten.
  EXPECT_EQ(std::filesystem::file_size(db), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(ExportCommands, TheDefaultOutputIsNamedAfterTheTitleInTheExportsFolder) {
  json p = small_project(0.2);
  // An all-space outPath counts as absent, so a default path in store/exports is answered.
  const std::string path = ok("export_video_cmd", {{"project", p}, {"outPath", "   "}}).get<std::string>();
  const std::filesystem::path out(path);
  EXPECT_EQ(out.parent_path(), dir / "store" / "exports");
  // "My Song!" becomes the slug "My-Song", followed by a hyphen and further text.
  EXPECT_EQ(out.filename().string().rfind("My-Song-", 0), 0u) << path;
  EXPECT_EQ(out.extension(), ".mp4");
  ASSERT_TRUE(wait_for_event("render_done"));
}

TEST(TitleSlug, LettersAndNumbersStayEverythingElseIsAHyphen) {
  // Each character that is not a letter or digit becomes a hyphen, and hyphens at the ends are
  // dropped. For example, "My Song!" gives "My-Song-", which becomes "My-Song".
  EXPECT_EQ(app::title_slug("My Song!"), "My-Song");
  // Inner runs stay doubled: "  a  b " gives "--a--b-", which becomes "a--b".
  EXPECT_EQ(app::title_slug("  a  b "), "a--b");
  // A title with no letters or digits leaves nothing, so "export" is used.
  EXPECT_EQ(app::title_slug("?! ..."), "export");
  EXPECT_EQ(app::title_slug(""), "export");
  // Non-ASCII letters count as letters and are kept.
  EXPECT_EQ(app::title_slug("Ünïcödé 2"), "Ünïcödé-2");
  EXPECT_EQ(app::title_slug("a/b\\c"), "a-b-c");
}

TEST_F(ExportCommands, ClosingTheApplicationMidExportLeavesNoFileBehind) {
  const auto out = dir / "long.mp4";
  // 600 s at 10 fps is 6000 frames, far more than can finish before shutdown.
  json p = small_project(600.0);  // 6000 frames: still running when the dispatcher shuts down
  EXPECT_EQ(ok("export_video_cmd", {{"project", p}, {"outPath", out.string()}}), out.string());
  ASSERT_TRUE(wait_for_event("render_progress"));
  // Shutting down mid-render must remove the output and any partial file whose name starts with
  // "long.".
  dispatcher.shutdown();
  EXPECT_FALSE(std::filesystem::exists(out));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("long."), std::string::npos) << entry.path();
  for (const auto& e : events()) EXPECT_NE(e.name, "render_done");
  // After shutdown, new exports are refused with a fixed message.
  EXPECT_EQ(err("export_video_cmd", {{"project", p}, {"outPath", out.string()}}), "the application is closing");
}

}  // namespace
}  // namespace melvox::app_test

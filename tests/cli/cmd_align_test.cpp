// melvox cli align: against the fake service, and end to end with the real one.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "align/runtime.hpp"
#include "cli/cli_fixture.hpp"
#include "cli/commands.hpp"
#include "fakes/align_fake.hpp"
#include "model/temp_dir.hpp"

namespace melvox::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each case runs progress_line on one event and payload. The fraction is rounded to a whole
// percent, so 0.456 gives 45.6 and prints 46, and 0.125 gives 12.5, which rounds to 12. An event
// without a fraction prints only its stage. A payload whose stage isn't a string, whose fraction
// isn't a number, or which isn't an object leaves just the bracketed event name and a space.
TEST(AlignProgressLine, StageAndWholePercent) {
  const std::vector<std::tuple<const char*, json, const char*>> cases = {
      {"align_progress", json{{"stage", "align"}, {"fraction", 0.456}}, "[align_progress] align 46%"},
      {"align_progress", json{{"stage", "align"}, {"fraction", 0.125}}, "[align_progress] align 12%"},  // ties to even
      {"align_progress", json{{"stage", "done"}, {"fraction", 1}}, "[align_progress] done 100%"},
      {"model_download_progress", json{{"kind", "model_download"}, {"stage", "start"}}, "[model_download_progress] start"},
      {"align_progress", json{{"fraction", "0.5"}, {"stage", 3}}, "[align_progress] "},
      {"align_progress", json(0.5), "[align_progress] "},
  };
  // The payload is streamed on failure so the failing case can be identified.
  for (const auto& [event, payload, line] : cases) EXPECT_EQ(cli::progress_line(event, payload), line) << payload;
}

// A project with a song and imported lyrics, and the fake service in place of the real one.
class AlignCli : public CliTest {
 protected:
  // Filled by make_project: the project id parsed from the "created project " line, and the ids of
  // the imported lines in document order, section headers included.
  std::string id;
  std::vector<std::string> line_ids;
  // Environment for align runs; make_project points it at the temp store and swaps in the fake
  // alignment script, which writes what it received to record().
  ProcOptions opt;

  void make_project(const std::string& lyrics, bool with_audio = true) {
    std::vector<std::string> args = {"project", "new", "--title", "Song"};
    if (with_audio) {
      auto wav = root.path / "tone.wav";
      // An ffmpeg lavfi source makes 1.5 s of mono silence at 8 kHz, so the project has a real
      // audio asset without a checked-in file.
      ASSERT_TRUE(testing_support::ffmpeg_make("-f lavfi -i anullsrc=r=8000:cl=mono -t 1.5", wav));
      args.insert(args.end(), {"--audio", wav.string()});
    }
    auto made = cli(args);
    ASSERT_EQ(made.code, 0) << made.err;
    // The last line of `project new` output is "created project <id>", so cutting the fixed prefix
    // leaves the id.
    id = lines_of(made.out).back().substr(std::string("created project ").size());
    auto file = write_file("lyrics.txt", lyrics);
    ASSERT_EQ(cli({"lyrics", "import", "--project", id, "--file", file.string()}).code, 0);
    const json doc = project();
    for (const auto& l : doc["lines"]) line_ids.push_back(l["id"]);
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.env["TOVRA_ALIGN_PYTHON"] = testing_support::kSystemPython;
    opt.env["TOVRA_ALIGN_SCRIPT"] = testing_support::align_fake_script().string();
    opt.env["FAKE_ALIGN_RECORD"] = record().string();
  }
  json project() { return json::parse(show(id)); }
  fs::path record() const { return root.path / "record.json"; }
  // Extra flags are appended after the project id, and the run always uses opt's environment.
  ProcResult align(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"align", "--project", id};
    args.insert(args.end(), extra.begin(), extra.end());
    return cli_with(args, opt);
  }
};

// Four imported lines, two of them section headers: only the two sung lines (ids 1 and 3) go to
// the service, and each header takes the start of the sung line after it.
TEST_F(AlignCli, TimesLinesFillsSectionsAndStopsTheService) {
  make_project("[Verse]\nfirst sung line\n[Chorus]\nsecond sung line\n");
  ASSERT_EQ(line_ids.size(), 4u);
  opt.env["FAKE_ALIGN_BODY"] = json{{"starts", {{line_ids[1], 2.25}, {line_ids[3], 9.5}}}}.dump();
  // Stdout lines with the progress marker should turn into progress lines on the tool's stdout.
  // Other output from the service should go to stderr with an "[align] " prefix, which the test
  // checks further down.
  opt.env["FAKE_ALIGN_STDOUT"] =
      "@@PROGRESS@@ {\"stage\":\"align\",\"fraction\":0.456}\\n"
      "@@PROGRESS@@ {\"kind\":\"model_download\",\"stage\":\"start\",\"model\":\"m\"}\\n"
      "hello from the fake";
  auto r = align();
  ASSERT_EQ(r.code, 0) << r.err;
  // "2 lines" counts only the sung lines sent to the service. "4/4" counts every line that ends up
  // with a start, the headers included.
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                 "aligning 2 lines to tone.wav (separate=true) — first run loads the models, please wait…",
                                 "[align_progress] align 46%", "[model_download_progress] start",
                                 "aligned 4/4 lines; project saved"}));
  EXPECT_NE(r.err.find("[align] hello from the fake\n"), std::string::npos) << r.err;
  auto lines = project()["lines"];
  EXPECT_EQ(lines[0]["startSec"], 2.25);
  EXPECT_EQ(lines[1]["startSec"], 2.25);
  EXPECT_EQ(lines[2]["startSec"], 9.5);
  EXPECT_EQ(lines[3]["startSec"], 9.5);

  auto rec = testing_support::read_record(record());
  // The fake's recorded pid must be gone once the command returns, so the tool stops the service
  // it started.
  EXPECT_FALSE(testing_support::process_alive(rec["pid"]));
  auto body = json::parse(rec["requests"][0]["body"].get<std::string>());
  EXPECT_EQ(body["separate"], true);
  EXPECT_EQ(body["lines"].size(), 2u);
  // Passes if the path sent to the service is absolute or resolves from the test's working
  // directory.
  EXPECT_TRUE(fs::path(body["audio_path"].get<std::string>()).is_absolute() ||
              fs::exists(body["audio_path"].get<std::string>()));

  // A second run starts and stops a service of its own.
  auto again = align({"--separate", "false", "--language", "en", "--device", "cpu"});
  ASSERT_EQ(again.code, 0) << again.err;
  auto rec2 = testing_support::read_record(record());
  // A different pid shows the first service was not reused.
  EXPECT_NE(rec2["pid"], rec["pid"]);
  EXPECT_FALSE(testing_support::process_alive(rec2["pid"]));
  body = json::parse(rec2["requests"][0]["body"].get<std::string>());
  EXPECT_EQ(body["separate"], false);
  EXPECT_EQ(body["language"], "en");
  EXPECT_EQ(body["device"], "cpu");
}

// The fake times only the middle of three lines. The others keep a null start, and the summary
// counts only lines that got a start (1/3).
TEST_F(AlignCli, UntimedLinesKeepTheirStartsAndAreNotCounted) {
  make_project("one\ntwo\nthree\n");
  opt.env["FAKE_ALIGN_BODY"] = json{{"starts", {{line_ids[1], 4.0}}}}.dump();
  auto r = align();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lines_of(r.out).back(), "aligned 1/3 lines; project saved");
  auto lines = project()["lines"];
  EXPECT_TRUE(lines[0]["startSec"].is_null());
  EXPECT_EQ(lines[1]["startSec"], 4.0);
}

// Before replying, the fake runs a separate `project update` on the same project. Both the new
// title and the alignment result must survive, so the save after alignment must not overwrite the
// whole project with the copy read earlier.
TEST_F(AlignCli, AnEditSavedDuringTheAlignmentIsKept) {
  make_project("one\ntwo\n");
  opt.env["FAKE_ALIGN_BODY"] = json{{"starts", {{line_ids[0], 1.5}}}}.dump();
  opt.env["FAKE_ALIGN_BEFORE_REPLY"] =
      json::array({MELVOX_BINARY, "cli", "project", "update", "--project", id, "--title", "Renamed"}).dump();
  auto r = align();
  ASSERT_EQ(r.code, 0) << r.err;
  const json doc = project();
  EXPECT_EQ(doc["title"], "Renamed");
  EXPECT_EQ(doc["lines"][0]["startSec"], 1.5);
}

// Two failures: the service answers 422 with a detail message, and the service process dies during
// the request. In both, the stored project must not change and the service pid must not be alive.
TEST_F(AlignCli, AFailedAlignmentSavesNothingAndLeavesNoChild) {
  make_project("one\ntwo\n");
  const std::string before = show(id);
  struct Case {
    std::map<std::string, std::string> env;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"FAKE_ALIGN_STATUS", "422"}, {"FAKE_ALIGN_BODY", R"({"detail":"could not decode audio"})"}},
       "error: alignment failed: could not decode audio\n"},
      {{{"FAKE_ALIGN_MODE", "die_on_align"}}, "error: alignment request failed: connection to 127.0.0.1:"},
  };
  for (const auto& c : cases) {
    for (const auto& [k, v] : c.env) opt.env[k] = v;
    auto r = align();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    EXPECT_EQ(show(id), before);
    EXPECT_FALSE(testing_support::process_alive(testing_support::read_record(record())["pid"]));
    // Remove this case's variables so the next case starts from the base environment.
    for (const auto& [k, v] : c.env) opt.env.erase(k);
  }
}

// Both refusals come before any service is launched. With only section headers there is nothing to
// align, and no record file appears. A script path that doesn't exist fails before anything is
// printed to stdout.
TEST_F(AlignCli, ChecksBeforeTheServiceStarts) {
  make_project("[Intro]\n[Outro]\n");
  auto sections = align();
  EXPECT_EQ(sections.code, 1);
  EXPECT_EQ(sections.err, "error: no sung lyric lines to align (run `lyrics import` first)\n");
  EXPECT_FALSE(fs::exists(record()));

  opt.env["TOVRA_ALIGN_SCRIPT"] = "/no/such/server.py";
  auto file = write_file("more.txt", "a sung line\n");
  ASSERT_EQ(cli({"lyrics", "import", "--project", id, "--file", file.string()}).code, 0);
  auto no_script = align();
  EXPECT_EQ(no_script.err, "error: TOVRA_ALIGN_SCRIPT does not exist: /no/such/server.py\n");
  EXPECT_EQ(no_script.out, "");
}

TEST_F(AlignCli, ProjectWithoutAudio) {
  make_project("a line\n", /*with_audio=*/false);
  auto r = align();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: project has no audio (create it with `project new --audio …`)\n");
}

TEST_F(AlignCli, MissingSongFile) {
  make_project("a line\n");
  // Deleting every stored asset file leaves the project pointing at an audio asset that no longer
  // exists on disk.
  for (const auto& e : fs::directory_iterator(root.path / "store" / "assets")) fs::remove(e.path());
  auto r = align();
  EXPECT_EQ(r.err, "error: audio asset is missing on disk\n");
}

// End to end: a spoken song whose line starts are known, timed by the real service.
class AlignCliService : public CliTest {};

// A helper script writes spoken.wav and spoken.json. The JSON holds the "lines" text and their
// true "starts". It needs the prepared Python runtime under the source tree.
TEST_F(AlignCliService, AlignsASpokenSongWithItsKnownStarts) {
  const fs::path src = MELVOX_SOURCE_DIR;
  ASSERT_TRUE(fs::exists(src / "align-service/runtime/python/bin/python3")) << "run scripts/setup first";
  const fs::path song = root.path / "spoken";
  std::string make = "/usr/bin/python3 '" + (src / "tests/align/make_spoken_song.py").string() + "' '" +
                     song.string() + "' --lines 6 --seed 3";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::ifstream truth_file(song.string() + ".json");
  json truth = json::parse(truth_file);

  auto made = cli({"project", "new", "--title", "Spoken", "--audio", song.string() + ".wav"});
  ASSERT_EQ(made.code, 0) << made.err;
  std::string id = lines_of(made.out).back().substr(std::string("created project ").size());
  std::string lyrics = "[Verse]\n";
  for (const auto& l : truth["lines"]) lyrics += l.get<std::string>() + "\n";
  auto file = write_file("lyrics.txt", lyrics);
  ASSERT_EQ(cli({"lyrics", "import", "--project", id, "--file", file.string()}).code, 0);

  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = root.path.string();
  // Clearing these variables lets the binary find the service on its own, through the candidate
  // directories next to it.
  opt.env["TOVRA_ALIGN_PYTHON"] = std::nullopt;
  opt.env["TOVRA_ALIGN_SCRIPT"] = std::nullopt;
  opt.env["TOVRA_ALIGN_MODELS"] = std::nullopt;
  if (!align::find_align_service_base(align::cli_candidate_dirs(fs::path(MELVOX_BINARY)))) {
    // A build folder outside the source tree: point at the service explicitly.
    opt.env["TOVRA_ALIGN_PYTHON"] = "/usr/bin/python3";
    opt.env["TOVRA_ALIGN_SCRIPT"] = (src / "align-service/align_server.py").string();
  }
  auto r = cli_with({"align", "--project", id}, opt);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // 7 = the [Verse] header plus the 6 generated lines.
  EXPECT_EQ(lines_of(r.out).back(), "aligned 7/7 lines; project saved");
  EXPECT_NE(r.out.find("[align_progress] done 100%"), std::string::npos) << r.out;

  auto lines = json::parse(show(id))["lines"];
  // Lines are offset by one because index 0 is the [Verse] header. Each aligned start must be
  // within 0.3 s of the generated truth.
  for (size_t i = 0; i < truth["starts"].size(); ++i) {
    ASSERT_TRUE(lines[i + 1]["startSec"].is_number()) << i;
    double got = lines[i + 1]["startSec"];
    double want = truth["starts"][i];
    EXPECT_LE(std::fabs(got - want), 0.3) << "line " << i << ": " << got << " vs " << want;
  }
  EXPECT_EQ(lines[0]["startSec"], lines[1]["startSec"]);  // the section takes its first line's start
}

}  // namespace
}  // namespace melvox::testing

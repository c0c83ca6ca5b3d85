/*
 * Tests align_command and align_service_health_command. They resolve the runtime from the
 * TOVRA_ALIGN_* variables, start or reuse the sidecar, send the project's audio path and sung
 * lines, and fill section starts into the answer. The AlignCommand fixture holds a store slot
 * built like the shell's, a SidecarSlot with short limits, and an AlignShell whose emit records
 * progress events. AlignDispatch runs the main path again through the dispatcher, with camelCase
 * project JSON as the page sends it.
 */
#include "app/cmd_align.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "app/app_fixture.hpp"
#include "fakes/align_fake.hpp"
#include "model/temp_dir.hpp"

namespace melvox::app {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using model::LineKind;

// A store slot like the shell's: a mutex, a failed mark and an optional open store.
struct StoreSlot {
  std::mutex m;
  bool poisoned = false;
  std::optional<model::Store> store;
  // Each call locks m, refuses a poisoned slot or a missing store, then runs fn on the open store
  // with the lock held for all of fn.
  WithStore with() {
    return [this](const StoreFn& fn) -> Result<std::string> {
      std::lock_guard lock(m);
      if (poisoned) return fail("poisoned lock: another task failed inside");
      if (!store) return fail("project store not initialized");
      return fn(*store);
    };
  }
};

struct AlignCommand : ::testing::Test {
  TempDir dir;
  ScopedEnv env;
  StoreSlot stores;
  align::SidecarSlot slot;
  std::mutex m;
  std::vector<std::pair<std::string, json>> events;
  AlignShell shell;

  void SetUp() override {
    stores.store.emplace(*model::Store::open(dir.path() / "store"));
    // A few bytes are enough, because the checks here only need the file to exist.
    std::ofstream(stores.store->assets_dir() / "song.wav") << "RIFF";
    slot.limits.ready_deadline = align::Seconds(5.0);
    slot.limits.ready_pause = align::Seconds(0.05);
    slot.log = [](std::string_view) {};
    env.set("TOVRA_ALIGN_PYTHON", kSystemPython);
    env.set("TOVRA_ALIGN_SCRIPT", align_fake_script().string());
    // With no models override, models come from shell.data_dir, which places HF_HOME under
    // "appdata/models".
    env.set("TOVRA_ALIGN_MODELS", std::nullopt);
    env.set("FAKE_ALIGN_RECORD", record().string());
    env.set("FAKE_ALIGN_MODE", "ok");
    shell.data_dir = dir.path() / "appdata";
    shell.emit = [this](const std::string& e, const json& p) {
      std::lock_guard lock(m);
      events.emplace_back(e, p);
    };
  }
  void TearDown() override { align::shutdown_sidecar(slot); }
  fs::path record() const { return dir.path() / "record.json"; }

  // Each project has a 10 s song, and each line's text is "text " followed by its id, for example
  // "text v1".
  AlignCommandArgs args(std::vector<std::pair<const char*, LineKind>> entries, const char* asset = "song.wav") {
    AlignCommandArgs a;
    a.project.audio = model::AudioMeta{"Song", asset, 10.0};
    for (auto [id, kind] : entries) a.project.lines.push_back({id, std::string("text ") + id, kind, std::nullopt, std::nullopt});
    return a;
  }
  Result<json> run(const AlignCommandArgs& a) { return align_command(slot, stores.with(), shell, a); }
};

// Every case fails before the service starts, so the record file must never appear.
TEST_F(AlignCommand, ChecksBeforeAnythingStarts) {
  auto no_audio = args({});
  no_audio.project.audio.reset();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    AlignCommandArgs a;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"poisoned store", [this] { stores.poisoned = true; }, args({{"a", LineKind::Verse}}),
       "poisoned lock: another task failed inside"},
      {"no store", [this] { stores.store.reset(); }, args({{"a", LineKind::Verse}}), "project store not initialized"},
      {"no song, no sung lines either", [] {}, no_audio, "project has no audio"},
      {"song file removed", [this] { fs::remove(stores.store->assets_dir() / "song.wav"); }, args({{"a", LineKind::Verse}}),
       "audio asset is missing on disk"},
      {"id that is a path", [] {}, args({{"a", LineKind::Verse}}, "../store/projects.db"), "audio asset is missing on disk"},
      {"only section lines", [] {}, args({{"s", LineKind::Section}}), "no sung lyric lines to align"},
  };
  for (const auto& c : cases) {
    c.arrange();
    auto r = run(c.a);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
    EXPECT_FALSE(fs::exists(record())) << c.name << ": the service was started";
    // Restores the slot, the store and the song after each case, so the next case starts from the
    // fixture's state.
    stores.poisoned = false;
    if (!stores.store) stores.store.emplace(*model::Store::open(dir.path() / "store"));
    std::ofstream(stores.store->assets_dir() / "song.wav") << "RIFF";
  }
}

TEST_F(AlignCommand, AnswersStartsWithSectionsFilledAndEmitsProgress) {
  env.set("FAKE_ALIGN_BODY", R"({"starts":{"v1":2.0,"v2":7.5}})");
  // Two progress lines on the child's output, one for a download and one for alignment.
  env.set("FAKE_ALIGN_STDOUT",
          "@@PROGRESS@@ {\"kind\":\"model_download\",\"stage\":\"start\",\"model\":\"m\"}\\n"
          "@@PROGRESS@@ {\"stage\":\"align\",\"fraction\":0.5}");
  auto a = args({{"s1", LineKind::Section}, {"v1", LineKind::Verse}, {"s2", LineKind::Section}, {"v2", LineKind::Chorus},
                 {"s3", LineKind::Section}});
  a.separate = false;
  a.language = "en";
  auto r = run(a);
  ASSERT_TRUE(r) << r.error().message();
  // s1 takes v1's 2.0 and s2 takes v2's 7.5, while s3 has no later timed line and is left out.
  EXPECT_EQ(*r, json::parse(R"({"s1":2.0,"v1":2.0,"s2":7.5,"v2":7.5})"));

  auto rec = read_record(record());
  auto body = json::parse(rec["requests"][0]["body"].get<std::string>());
  EXPECT_EQ(body["audio_path"], (stores.store->assets_dir() / "song.wav").string());
  // Only sung lines are sent, as id and text in project order; section lines are not.
  EXPECT_EQ(body["lines"], json::parse(R"([{"id":"v1","text":"text v1"},{"id":"v2","text":"text v2"}])"));
  EXPECT_EQ(body["separate"], false);
  EXPECT_EQ(body["language"], "en");
  EXPECT_EQ(rec["env"]["HF_HOME"], (dir.path() / "appdata/models/huggingface").string());

  // Events come from a reader thread, so the test polls up to 100 times at 10 ms before checking
  // them.
  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard lock(m);
      if (events.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard lock(m);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "model_download_progress");
  EXPECT_EQ(events[1].first, "align_progress");
  EXPECT_EQ(events[1].second["fraction"], 0.5);
}

TEST_F(AlignCommand, DefaultsAndReuseAcrossCommands) {
  env.set("FAKE_ALIGN_BODY", R"({"starts":{}})");
  ASSERT_TRUE(run(args({{"v", LineKind::Verse}})));
  long pid = read_record(record())["pid"];
  ASSERT_TRUE(run(args({{"v", LineKind::Verse}})));
  auto rec = read_record(record());
  // The pid is the same across both commands, so the service was reused.
  EXPECT_EQ(rec["pid"], pid);  // the same service served both
  ASSERT_EQ(rec["requests"].size(), 2u);
  auto body = json::parse(rec["requests"][1]["body"].get<std::string>());
  // When the args leave them out, separate defaults to true and language and device to empty
  // strings.
  EXPECT_EQ(body["separate"], true);
  EXPECT_EQ(body["language"], "");
  EXPECT_EQ(body["device"], "");
}

TEST_F(AlignCommand, RuntimeAndServiceErrorsPassThrough) {
  env.set("TOVRA_ALIGN_SCRIPT", "/no/such/server.py");
  auto r = run(args({{"v", LineKind::Verse}}));
  ASSERT_FALSE(r);
  // A runtime resolution error passes through word for word.
  EXPECT_EQ(r.error().message(), "TOVRA_ALIGN_SCRIPT does not exist: /no/such/server.py");

  env.set("TOVRA_ALIGN_SCRIPT", align_fake_script().string());
  env.set("FAKE_ALIGN_STATUS", "422");
  env.set("FAKE_ALIGN_BODY", R"({"detail":"could not decode audio"})");
  r = run(args({{"v", LineKind::Verse}}));
  ASSERT_FALSE(r);
  // A 422 answer with a detail becomes "alignment failed: " followed by that detail.
  EXPECT_EQ(r.error().message(), "alignment failed: could not decode audio");
}

TEST_F(AlignCommand, HealthReportsTheServiceWithItsKeys) {
  auto h = align_service_health_command(slot, shell);
  ASSERT_TRUE(h) << h.error().message();
  // The health answer is the service's JSON in compact form.
  EXPECT_EQ(dump_compact(*h),
            R"({"status":"ok","devices":{"cuda":false,"mps":false,"align_device":"cpu","demucs_device":"cpu","torch":"none"}})");
  shell.data_dir = fail("no data directory here");
  env.set("TOVRA_ALIGN_MODELS", std::nullopt);
  auto failed = align_service_health_command(slot, shell);
  ASSERT_FALSE(failed);
  // With no data folder and no models override, the data folder's error is the answer.
  EXPECT_EQ(failed.error().message(), "no data directory here");
}

// Through the dispatcher, as the page calls them.
class AlignDispatch : public app_test::AppFixture {
 protected:
  // Set as a member initializer so the variables are in place before SetUp runs. The record path
  // depends on dir, so it is set in SetUp.
  ScopedEnv env{{"TOVRA_ALIGN_PYTHON", kSystemPython},
                {"TOVRA_ALIGN_SCRIPT", align_fake_script().string()},
                {"TOVRA_ALIGN_MODELS", std::nullopt},
                {"FAKE_ALIGN_MODE", "ok"}};
  void SetUp() override {
    AppFixture::SetUp();
    env.set("FAKE_ALIGN_RECORD", (dir / "record.json").string());
    AlignShell shell;
    shell.data_dir = dir / "appdata";
    register_align_commands(dispatcher, shell);
  }
  // Dispatched commands use state.sidecar, so that is the slot that must be shut down.
  void TearDown() override { align::shutdown_sidecar(state.sidecar); }
};

TEST_F(AlignDispatch, AlignAndHealthAnswerThePage) {
  EXPECT_EQ(err("align"), "invalid args `project` for command `align`: command align missing required key project");
  json project = new_project_value();
  std::ofstream(assets() / "song.wav") << "RIFF";
  project["audio"] = {{"name", "song.wav"}, {"assetId", "song.wav"}, {"durationSec", 3.0}};
  project["lines"] = json::parse(R"([{"id":"s","text":"Intro","kind":"section","startSec":null,"endSec":null},
                                     {"id":"v","text":"la la","kind":"verse","startSec":null,"endSec":null}])");
  // A string given for separate is rejected, and only the message prefix is checked.
  EXPECT_EQ(err("align", {{"project", project}, {"separate", "yes"}}).rfind("invalid args `separate` for command `align`: ", 0), 0u);

  env.set("FAKE_ALIGN_BODY", R"({"starts":{"v":1.5}})");
  env.set("FAKE_ALIGN_STDOUT", "@@PROGRESS@@ {\"stage\":\"align\",\"fraction\":0.25}");
  // A null language is accepted, and the answer keeps s before v.
  EXPECT_EQ(ok("align", {{"project", project}, {"language", nullptr}}), (ordered_json{{"s", 1.5}, {"v", 1.5}}));
  EXPECT_TRUE(wait_for_event("align_progress", std::chrono::seconds(5)));
  EXPECT_EQ(ok("align_service_health")["devices"]["align_device"], "cpu");
  // The service stays in the slot after the commands, ready for the next request.
  EXPECT_TRUE(state.sidecar.sidecar.has_value());  // kept for the next request
}

}  // namespace
}  // namespace melvox::app

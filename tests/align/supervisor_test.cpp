/*
 * Exercises the sidecar supervisor. ensure_sidecar starts the alignment service in a SidecarSlot,
 * probes it, reuses a healthy one and replaces a dead or failing one, and shutdown_sidecar stops
 * it. The FakeService fixture runs a fake service script under the system Python, steered by
 * FAKE_ALIGN_MODE, which writes its argv, environment, pid and requests to a record file that the
 * tests read back. Other tests call sidecar_environment, the pipe output readers and debug_quoted
 * directly.
 */
#include "align/supervisor.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "fakes/align_fake.hpp"
#include "model/temp_dir.hpp"

namespace melvox::align {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace std::chrono_literals;

// The fake service behind a slot with short limits; diagnostic lines and progress are kept.
struct FakeService : ::testing::Test {
  TempDir dir;
  // Variables set here reach the spawned child, which is why the fake reads FAKE_ALIGN_RECORD and
  // the inherited PYTHONPATH shows up in its record.
  ScopedEnv env;
  SidecarSlot slot;
  // Guards logged and events, which reader threads fill while the test thread reads them.
  std::mutex m;
  std::vector<std::string> logged;
  std::vector<std::pair<std::string, json>> events;

  void SetUp() override {
    // Short limits keep the failure cases fast: 5 s to become healthy and a 0.05 s ready_pause.
    slot.limits.ready_deadline = Seconds(5.0);
    slot.limits.ready_pause = Seconds(0.05);
    slot.log = [this](std::string_view line) {
      std::lock_guard lock(m);
      logged.emplace_back(line);
    };
    env.set("FAKE_ALIGN_RECORD", record().string());
    env.set("FAKE_ALIGN_MODE", "ok");
  }
  // Stops any child still running, so no process outlives its test.
  void TearDown() override { shutdown_sidecar(slot); }

  fs::path record() const { return dir.path() / "record.json"; }
  AlignRuntime runtime() const {
    AlignRuntime rt;
    rt.python = kSystemPython;
    rt.script = align_fake_script();
    // This models folder does not exist beforehand; the first test checks that starting the
    // service creates it.
    rt.models = dir.path() / "models";
    return rt;
  }
  ProgressSink sink() {
    return [this](const std::string& e, const json& p) {
      std::lock_guard lock(m);
      events.emplace_back(e, p);
    };
  }
  // Returns -1 when the record holds no pid.
  long recorded_pid() { return read_record(record()).value("pid", -1L); }
};

TEST_F(FakeService, StartsWithItsArgumentsAndEnvironment) {
  env.set("UNSPLASH_ACCESS_KEY", "secret-key");
  env.set("PYTHONPATH", "/inherited/a:/inherited/b");
  env.set("TOVRA_ALIGN_TOKEN", "from-parent");
  AlignRuntime rt = runtime();
  // Setting site_packages puts it at the front of the child's PYTHONPATH.
  rt.site_packages = dir.path() / "site";
  auto ep = ensure_sidecar(slot, rt, sink());
  ASSERT_TRUE(ep) << ep.error().message();
  auto rec = read_record(record());
  ASSERT_TRUE(rec.is_object());
  std::vector<std::string> argv = rec["argv"];
  // The recorded argv is the script, "--port" and the chosen port.
  EXPECT_EQ(argv, (std::vector<std::string>{align_fake_script().string(), "--port", std::to_string(ep->port)}));
  auto& e = rec["env"];
  EXPECT_EQ(e["HF_HOME"], (rt.models / "huggingface").string());
  EXPECT_EQ(e["TORCH_HOME"], (rt.models / "torch").string());
  EXPECT_EQ(e["HF_HUB_DISABLE_TELEMETRY"], "1");
  EXPECT_EQ(e["PYTHONUNBUFFERED"], "1");
  // The offline variables only appear when models are shipped in the resources, as the next test
  // shows.
  EXPECT_FALSE(e.contains("HF_HUB_OFFLINE"));
  EXPECT_FALSE(e.contains("TRANSFORMERS_OFFLINE"));
  // Site-packages comes first, joined with ':' to the inherited entries.
  EXPECT_EQ(e["PYTHONPATH"], (dir.path() / "site").string() + ":/inherited/a:/inherited/b");
  // Not every variable of the parent reaches the child.
  EXPECT_FALSE(e.contains("UNSPLASH_ACCESS_KEY"));
  // TOVRA_DLL_DIR holds the folder of the running executable.
  EXPECT_EQ(e["TOVRA_DLL_DIR"], current_executable()->parent_path().string());
  // A fresh random token each launch, never the parent's value.
  EXPECT_EQ(e["TOVRA_ALIGN_TOKEN"], ep->token);
  // A token is 64 characters long.
  EXPECT_EQ(ep->token.size(), 64u);
  EXPECT_TRUE(fs::is_directory(rt.models));  // created before the start
}

TEST(SidecarEnvironment, OfflineAndPathRules) {
  AlignRuntime rt;
  rt.models = "/m";
  rt.resource_models = true;
  rt.site_packages = "/site";
  // With resource_models true, the two offline flags sit between PYTHONUNBUFFERED and PYTHONPATH,
  // and the token comes last. So index 6 is PYTHONPATH, which holds only "/site" because no
  // inherited path is given.
  auto env = sidecar_environment(rt, "tok", std::nullopt, std::nullopt);
  std::vector<std::string> names;
  for (auto& [k, v] : env) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"HF_HOME", "TORCH_HOME", "HF_HUB_DISABLE_TELEMETRY", "PYTHONUNBUFFERED",
                                             "HF_HUB_OFFLINE", "TRANSFORMERS_OFFLINE", "PYTHONPATH", kTokenEnv}));
  EXPECT_EQ(env[6].second, "/site");
  rt.models = "";
  // An empty models path turns HF_HOME into the relative "huggingface".
  EXPECT_EQ(sidecar_environment(rt, "tok", std::nullopt, std::nullopt)[0].second, "huggingface");
}

TEST_F(FakeService, ReusesAHealthyServiceAndReplacesADeadOne) {
  auto first = ensure_sidecar(slot, runtime(), sink());
  ASSERT_TRUE(first) << first.error().message();
  long pid1 = recorded_pid();
  auto again = ensure_sidecar(slot, runtime(), sink());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->port, first->port);
  EXPECT_EQ(recorded_pid(), pid1);

  ::kill(static_cast<pid_t>(pid1), SIGKILL);
  std::this_thread::sleep_for(100ms);
  auto third = ensure_sidecar(slot, runtime(), sink());
  ASSERT_TRUE(third) << third.error().message();
  long pid3 = recorded_pid();
  EXPECT_NE(pid3, pid1);
  // A replacement service gets a new token as well as a new process.
  EXPECT_NE(third->token, first->token);

  shutdown_sidecar(slot);
  EXPECT_FALSE(slot.sidecar);
  EXPECT_FALSE(process_alive(pid3));
  // Calling it twice on a now empty slot must do nothing.
  shutdown_sidecar(slot);  // an empty slot: nothing happens
}

TEST_F(FakeService, AServiceAnsweringWithAnErrorStatusIsReplaced) {
  ASSERT_TRUE(ensure_sidecar(slot, runtime(), sink()));
  long pid1 = recorded_pid();
  // With a token it does not know, the running child answers its probe with 401.
  slot.sidecar->endpoint.token = "wrong";
  auto next = ensure_sidecar(slot, runtime(), sink());
  ASSERT_TRUE(next) << next.error().message();
  EXPECT_NE(recorded_pid(), pid1);
  EXPECT_FALSE(process_alive(pid1));
}

TEST_F(FakeService, StartFailures) {
  struct Case {
    const char* mode;
    std::string prefix;
  };
  for (const Case& c : {Case{"exit", "alignment sidecar exited before it became healthy on port "},
                        Case{"never", "alignment sidecar did not become healthy on port "},
                        Case{"health500", "alignment sidecar did not become healthy on port "}}) {
    env.set("FAKE_ALIGN_MODE", c.mode);
    // Removing the record makes recorded_pid read this case's child, not the previous one.
    fs::remove(record());
    // A dead child is reported as dead even with a deadline far away; the others meet theirs.
    const bool dies = std::string(c.mode) == "exit";
    // If "exit" were detected only by the timeout, it would take 60 s, so a quick pass shows the
    // exit is noticed directly. The other modes use 1 s, so their message ends with " within 1s".
    slot.limits.ready_deadline = Seconds(dies ? 60.0 : 1.0);
    auto ep = ensure_sidecar(slot, runtime(), sink());
    ASSERT_FALSE(ep) << c.mode;
    EXPECT_TRUE(ep.error().message().starts_with(c.prefix)) << ep.error().message();
    EXPECT_FALSE(slot.sidecar) << c.mode;
    if (dies) {
      std::lock_guard lock(m);
      // The child's output lines are logged with the "[align] " prefix.
      EXPECT_NE(std::find(logged.begin(), logged.end(), "[align] fake service: broken on purpose"), logged.end());
    } else {
      EXPECT_TRUE(ep.error().message().ends_with(" within 1s")) << ep.error().message();
      // A child that never became healthy is killed before the error is returned.
      EXPECT_FALSE(process_alive(recorded_pid())) << c.mode;
    }
  }
}

TEST_F(FakeService, SpawnFailureQuotesTheInterpreter) {
  AlignRuntime rt = runtime();
  rt.python = dir.path() / "no \"such\" python";
  auto ep = ensure_sidecar(slot, rt, sink());
  ASSERT_FALSE(ep);
  // The interpreter path is quoted with its inner quotes escaped, and the system error text
  // follows it.
  EXPECT_EQ(ep.error().message(), "failed to spawn alignment sidecar (\"" + dir.path().string() +
                                      "/no \\\"such\\\" python\"): No such file or directory");
}

TEST_F(FakeService, PoisonedSlotFailsButShutdownStillStopsTheChild) {
  ASSERT_TRUE(ensure_sidecar(slot, runtime(), sink()));
  long pid = recorded_pid();
  // A poisoned slot refuses to ensure a service, but shutdown_sidecar still stops the running
  // child.
  slot.poisoned = true;
  auto ep = ensure_sidecar(slot, runtime(), sink());
  ASSERT_FALSE(ep);
  EXPECT_EQ(ep.error().message(), "poisoned lock: another task failed inside");
  shutdown_sidecar(slot);
  EXPECT_FALSE(process_alive(pid));
}

TEST_F(FakeService, ASecondCallerWaitsForTheStartAndReusesIt) {
  Result<SidecarEndpoint> a, b;
  std::thread t1([&] { a = ensure_sidecar(slot, runtime(), sink()); });
  std::thread t2([&] { b = ensure_sidecar(slot, runtime(), sink()); });
  t1.join();
  t2.join();
  ASSERT_TRUE(a && b);
  // Both racing callers end up on one port, so the second does not start a service of its own.
  EXPECT_EQ(a->port, b->port);
}

// Reader threads over a pipe: every form of output line.
TEST(SidecarOutput, ProgressLinesAndEchoes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::pair<std::string, json>> events;
  std::vector<std::string> logged;
  std::thread reader([&] {
    sidecar_output_reader(
        fds[0], [&](const std::string& e, const json& p) { events.emplace_back(e, p); },
        [&](std::string_view l) { logged.emplace_back(l); });
  });
  // Only "@@PROGRESS@@ " followed by one JSON value and at most trailing whitespace becomes an
  // event. Kind "model_download" maps to model_download_progress, and anything else, including a
  // bare number, maps to align_progress. A missing space, bad JSON or trailing text makes the line
  // an echo instead. An exact "@@READY@@" is dropped, carriage returns are stripped, an invalid
  // byte is replaced, and a last line with no line feed is still delivered.
  std::string out =
      "@@PROGRESS@@ {\"kind\":\"model_download\",\"stage\":\"start\",\"model\":\"m\"}\n"
      "@@PROGRESS@@ {\"kind\":\"other\",\"stage\":\"align\"}\n"
      "@@PROGRESS@@ 0.5\r\n"
      "@@PROGRESS@@ {\"stage\":\"x\"}   \n"
      "@@PROGRESS@@{\"stage\":\"x\"}\n"
      "@@PROGRESS@@ {not json\n"
      "@@PROGRESS@@ {} trailing\n"
      "@@READY@@\n"
      "@@READY@@ \n"
      "plain text\r\n"
      "bad \xff byte\n"
      "last line without a line feed";
  ASSERT_EQ(::write(fds[1], out.data(), out.size()), static_cast<ssize_t>(out.size()));
  ::close(fds[1]);
  reader.join();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].first, "model_download_progress");
  EXPECT_EQ(events[0].second["model"], "m");
  EXPECT_EQ(events[1].first, "align_progress");
  EXPECT_EQ(events[2].first, "align_progress");
  EXPECT_EQ(events[2].second, json(0.5));
  EXPECT_EQ(events[3].second["stage"], "x");
  EXPECT_EQ(logged, (std::vector<std::string>{"[align] @@PROGRESS@@{\"stage\":\"x\"}", "[align] @@PROGRESS@@ {not json",
                                               "[align] @@PROGRESS@@ {} trailing", "[align] @@READY@@ ",
                                               "[align] plain text", "[align] bad \xEF\xBF\xBD byte",
                                               "[align] last line without a line feed"}));
}

TEST(SidecarOutput, StandardErrorIsEchoedWhole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> logged;
  std::thread reader([&] { forward_sidecar_log(fds[0], [&](std::string_view l) { logged.emplace_back(l); }); });
  // The 20000-byte line spans several reads and must still arrive as one echoed line.
  std::string long_line(20000, 'a');  // longer than one read buffer
  std::string out = "@@PROGRESS@@ {}\n" + long_line + "\n";
  ASSERT_EQ(::write(fds[1], out.data(), out.size()), static_cast<ssize_t>(out.size()));
  ::close(fds[1]);
  reader.join();
  // On this stream, progress lines are echoed and not parsed into events.
  EXPECT_EQ(logged, (std::vector<std::string>{"[align] @@PROGRESS@@ {}", "[align] " + long_line}));
}

// The text is wrapped in quotes, with each backslash and quote escaped.
TEST(SidecarOutput, DebugQuoting) { EXPECT_EQ(debug_quoted("C:\\a \"b\""), "\"C:\\\\a \\\"b\\\"\""); }

}  // namespace
}  // namespace melvox::align

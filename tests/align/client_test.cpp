/*
 * Tests the alignment client's JSON forms, and tests its calls against a fake service script
 * started in place of the real one. The fixture steers the fake through environment variables: its
 * mode, its reply status and body, and a record file where it writes its pid and the requests it
 * saw. The fake reads these when it starts, so a test that changes them shuts the sidecar down and
 * the next call launches a fresh one. Every test ends by shutting the sidecar down.
 */
#include "align/client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fakes/align_fake.hpp"
#include "model/temp_dir.hpp"

namespace melvox::align {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace std::chrono_literals;

// Keys come out alphabetically with no white space, and quotes inside a line's text are escaped.
TEST(AlignRequestJson, CompactWithItsKeyOrder) {
  AlignRequest r{"/a/song.mp3", "", "", {{"l1", "Hello \"you\""}, {"l2", "two"}}, true};
  EXPECT_EQ(align_request_json(r),
            "{\"audio_path\":\"/a/song.mp3\",\"device\":\"\",\"language\":\"\",\"lines\":[{\"id\":\"l1\",\"text\":"
            "\"Hello \\\"you\\\"\"},{\"id\":\"l2\",\"text\":\"two\"}],\"separate\":true}");
}

TEST(AlignReaders, StrictRules) {
  struct Case {
    std::string body;
    bool ok;
  };
  // Extra keys and surrounding white space pass. The reader rejects a starts value that is not a
  // number, a key repeated at either level, a starts that is not an object, a missing starts, text
  // after the value, a top level that is not an object, and empty text.
  const std::vector<Case> align_cases = {
      {R"({"starts":{"a":1,"b":2.5}})", true},
      {R"({"starts":{},"extra":[1,2]})", true},
      {"  {\"starts\":{}}  \n", true},
      {R"({"starts":{"a":null}})", false},
      {R"({"starts":{"a":true}})", false},
      {R"({"starts":{"a":"1"}})", false},
      {R"({"starts":{"a":1,"a":2}})", false},
      {R"({"starts":{},"starts":{}})", false},
      {R"({"starts":[]})", false},
      {R"({})", false},
      {R"({"starts":{}} {})", false},
      {R"([])", false},
      {"", false},
  };
  for (const auto& c : align_cases) EXPECT_EQ(align_response_from_json(c.body).has_value(), c.ok) << c.body;
  auto r = align_response_from_json(R"({"starts":{"a":1,"b":2.5}})");
  EXPECT_EQ(r->starts, (std::map<std::string, double>{{"a", 1.0}, {"b", 2.5}}));

  const std::string devices = R"("devices":{"cuda":false,"mps":true,"align_device":"cpu","demucs_device":"cpu","torch":"2"})";
  // A health body fails when a boolean is given as a number, when a device field is missing, when
  // status is not a string, or when there is no devices object.
  const std::vector<Case> health_cases = {
      {"{\"status\":\"ok\"," + devices + "}", true},
      {R"({"status":"ok","devices":{"cuda":0,"mps":false,"align_device":"","demucs_device":"","torch":""}})", false},
      {R"({"status":"ok","devices":{"cuda":false,"mps":false,"align_device":"","demucs_device":""}})", false},
      {R"({"status":1,"devices":{"cuda":false,"mps":false,"align_device":"","demucs_device":"","torch":""}})", false},
      {R"({"status":"ok"})", false},
  };
  for (const auto& c : health_cases) EXPECT_EQ(health_info_from_json(c.body).has_value(), c.ok) << c.body;
  auto h = health_info_from_json("{\"status\":\"ok\"," + devices + "}");
  // Written back, status comes before devices and the device fields keep their given order, so
  // this form is not sorted by key.
  EXPECT_EQ(dump_compact(health_info_to_json(*h)),
            "{\"status\":\"ok\",\"devices\":{\"cuda\":false,\"mps\":true,\"align_device\":\"cpu\","
            "\"demucs_device\":\"cpu\",\"torch\":\"2\"}}");
}

struct AlignFake : ::testing::Test {
  TempDir dir;
  ScopedEnv env;
  SidecarSlot slot;
  std::vector<AlignLine> lines{{"l1", "first line"}, {"l2", "second line"}};

  void SetUp() override {
    slot.limits.ready_deadline = Seconds(5.0);
    slot.limits.ready_pause = Seconds(0.05);
    slot.log = [](std::string_view) {};
    env.set("FAKE_ALIGN_RECORD", (dir.path() / "record.json").string());
    env.set("FAKE_ALIGN_MODE", "ok");
  }
  void TearDown() override { shutdown_sidecar(slot); }
  AlignRuntime runtime() const {
    AlignRuntime rt;
    rt.python = kSystemPython;
    rt.script = align_fake_script();
    rt.models = dir.path() / "models";
    return rt;
  }
  Result<StartMap> align() { return align_lyrics(slot, runtime(), nullptr, "/song.wav", lines, "", true, ""); }
};

TEST_F(AlignFake, RepliesAndTheirTexts) {
  struct Case {
    const char* status;
    const char* body;
    std::string message;  // empty: success
  };
  // An empty message means success. A 422 whose detail is not a string, and a 500 with a body that
  // is not JSON, fall back to the HTTP status. Cases ending in ": " must also carry some detail
  // after the prefix.
  const std::vector<Case> cases = {
      {"200", R"({"starts":{"l1":0.5,"l2":3}})", ""},
      {"422", R"({"detail":"audio file not found"})", "alignment failed: audio file not found"},
      {"422", R"({"detail":["not","a","string"]})", "alignment failed: HTTP 422"},
      {"500", "Internal error, not JSON", "alignment failed: HTTP 500"},
      {"200", R"({"starts":{"l1":null}})", "bad align response: "},
      {"200", "not json", "bad align response: "},
  };
  for (const auto& c : cases) {
    env.set("FAKE_ALIGN_STATUS", c.status);
    env.set("FAKE_ALIGN_BODY", c.body);
    shutdown_sidecar(slot);  // the fake reads its replies when it starts
    auto r = align();
    if (c.message.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(*r, (StartMap{{"l1", 0.5}, {"l2", 3.0}}));
    } else {
      ASSERT_FALSE(r) << c.body;
      EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
      if (c.message.ends_with(": ")) {
        EXPECT_GT(r.error().message().size(), c.message.size());
      }
    }
  }
  // The request carried the launch's token and its JSON body.
  auto rec = read_record(dir.path() / "record.json");
  ASSERT_EQ(rec["requests"].size(), 1u);
  EXPECT_EQ(rec["requests"][0]["path"], "/align");
  EXPECT_EQ(rec["requests"][0]["token"], slot.sidecar->endpoint.token);
  EXPECT_EQ(rec["requests"][0]["content_type"], "application/json");
  EXPECT_EQ(rec["requests"][0]["body"], align_request_json({"/song.wav", "", "", lines, true}));
}

TEST_F(AlignFake, TransportFailures) {
  // A fake that dies on /align must surface as a failed connection to the loopback address. A hang
  // must then time out at the 0.3 s align_read limit, and the message must quote that limit.
  env.set("FAKE_ALIGN_MODE", "die_on_align");
  auto died = align();
  ASSERT_FALSE(died);
  EXPECT_TRUE(died.error().message().starts_with("alignment request failed: connection to 127.0.0.1:"))
      << died.error().message();

  shutdown_sidecar(slot);
  env.set("FAKE_ALIGN_MODE", "hang_align");
  slot.limits.align_read = Seconds(0.3);
  auto hung = align();
  ASSERT_FALSE(hung);
  EXPECT_TRUE(hung.error().message().starts_with("alignment request failed: timed out after 0.3s"))
      << hung.error().message();
}

TEST_F(AlignFake, Health) {
  auto h = sidecar_health(slot, runtime(), nullptr);
  ASSERT_TRUE(h) << h.error().message();
  EXPECT_EQ(h->status, "ok");
  EXPECT_EQ(h->devices.align_device, "cpu");

  shutdown_sidecar(slot);
  // A health reply without devices must be rejected by the reader rather than passed on.
  env.set("FAKE_ALIGN_MODE", "health_reply");
  env.set("FAKE_ALIGN_BODY", R"({"status":"ok"})");
  auto bad = sidecar_health(slot, runtime(), nullptr);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("bad health response: ")) << bad.error().message();
}

TEST_F(AlignFake, ABusyServiceIsNotKilledUnderItsRequest) {
  // While /align runs, the fake's health answers take longer than the probe waits.
  env.set("FAKE_ALIGN_MODE", "slowhealth");
  env.set("FAKE_ALIGN_BODY", R"({"starts":{"l1":1}})");
  ASSERT_TRUE(ensure_sidecar(slot, runtime(), nullptr));
  // The first launch's pid is kept, so the test can check that this process is still alive after
  // the probe.
  long pid = read_record(dir.path() / "record.json")["pid"];
  Result<StartMap> first;
  std::thread t([&] { first = align(); });
  // The 700 ms lets the first align call get under way. The probe made during it must succeed
  // while the original process stays alive.
  std::this_thread::sleep_for(700ms);
  auto probe = ensure_sidecar(slot, runtime(), nullptr);
  t.join();
  ASSERT_TRUE(probe) << probe.error().message();
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->at("l1"), 1.0);
  EXPECT_TRUE(process_alive(pid));
}

}  // namespace
}  // namespace melvox::align

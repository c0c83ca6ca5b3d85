// The real alignment service's door: its token, its health report, its errors.
#include <gtest/gtest.h>

#include <thread>

#include "align/client.hpp"
#include "align/http.hpp"
#include "fakes/align_fake.hpp"
#include "model/temp_dir.hpp"

namespace melvox::align {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Runs the service script itself with the system interpreter, keeping the models folder inside a
// fresh temporary directory. The fixture sets a 0.05 s ready pause and discards the log.
struct RealService : ::testing::Test {
  TempDir dir;
  SidecarSlot slot;
  AlignRuntime rt;
  void SetUp() override {
    rt.python = kSystemPython;
    rt.script = fs::path(MELVOX_SOURCE_DIR) / "align-service/align_server.py";
    rt.models = dir.path() / "models";
    slot.limits.ready_pause = Seconds(0.05);
    slot.log = [](std::string_view) {};
  }
  // Stops any service the test started, so none outlives its fixture.
  void TearDown() override { shutdown_sidecar(slot); }
};

TEST_F(RealService, RefusesRequestsWithoutItsToken) {
  auto ep = ensure_sidecar(slot, rt, nullptr);
  ASSERT_TRUE(ep) << ep.error().message();
  // Tries no token and a wrong token, each with a GET to /health and a POST to /align: four
  // requests, each of which must get 401.
  for (const char* token : {"", "not-the-token"}) {
    for (const char* method : {"GET", "POST"}) {
      HttpRequest req{method, std::string(method) == "GET" ? "/health" : "/align", {}, "{}"};
      if (*token) req.headers.emplace_back(kTokenHeader, token);
      auto reply = http_loopback(ep->port, req, Seconds(5), Seconds(5));
      ASSERT_TRUE(reply) << reply.error().description;
      EXPECT_EQ(reply->status, 401) << method << " with token '" << token << "'";
    }
  }
  // The client's own health call carries the token and must succeed. It reports a CPU aligner,
  // "none" for torch and no CUDA.
  auto h = sidecar_health(slot, rt, nullptr);
  ASSERT_TRUE(h) << h.error().message();
  EXPECT_EQ(h->status, "ok");
  EXPECT_EQ(h->devices.align_device, "cpu");
  EXPECT_EQ(h->devices.torch, "none");
  EXPECT_FALSE(h->devices.cuda);
}

TEST_F(RealService, ExplainsWhatItCannotAlign) {
  // A missing file and a plain-text file must each fail with the service's own detail after the
  // "alignment failed: " prefix.
  auto missing = align_lyrics(slot, rt, nullptr, (dir.path() / "nothing.wav").string(), {{"a", "hello"}}, "", true, "");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "alignment failed: audio file not found: " + (dir.path() / "nothing.wav").string());
  std::ofstream(dir.path() / "junk.wav") << "not audio at all";
  auto junk = align_lyrics(slot, rt, nullptr, (dir.path() / "junk.wav").string(), {{"a", "hello"}}, "", false, "");
  ASSERT_FALSE(junk);
  EXPECT_TRUE(junk.error().message().starts_with("alignment failed: could not decode audio: ")) << junk.error().message();
}

TEST(RealServiceStart, RefusesToRunWithoutAToken) {
  // With the token variable removed from the child's environment, the script must exit with 2 and
  // name the missing variable on stderr.
  auto out = util::run_process(kSystemPython, {(fs::path(MELVOX_SOURCE_DIR) / "align-service/align_server.py").string(),
                                               "--port", "1"},
                               util::SpawnOptions{.env_remove = {kTokenEnv}});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->exit_code, 2);
  EXPECT_NE(std::string(out->err.begin(), out->err.end()).find("TOVRA_ALIGN_TOKEN is not set"), std::string::npos);
}

}  // namespace
}  // namespace melvox::align

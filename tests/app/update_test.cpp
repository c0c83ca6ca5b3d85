// The update check against a loopback release server, and the version order it relies on.
#include "app/update.hpp"

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "fakes/unsplash_fake.hpp"

namespace melvox::app_test {
namespace {

// The path the fake server answers on. The architecture comes from `update_arch()`, and the
// version is the one the app reports as its own, `0.1.0`, which the manifests below are compared
// against.
const std::string kPath = "/melvox/linux/" + app::update_arch() + "/0.1.0";

TEST(UpdateCheck, EndpointCarriesTargetArchitectureAndVersion) {
  EXPECT_EQ(app::update_endpoint("https://h.example/", "linux", "x86_64", "0.1.0"),
            "https://h.example/melvox/linux/x86_64/0.1.0");
}

TEST(UpdateCheck, VersionsCompareBySemanticPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"0.1.1", "0.1.0", 1}, {"0.10.0", "0.9.9", 1}, {"1.0.0", "1.0.0", 0},
               {"1.0.0-rc.1", "1.0.0", -1}, {"1.0.0-rc.2", "1.0.0-rc.10", -1}, {"1.0.0-alpha", "1.0.0-1", 1},
               {"1.0.0+build.5", "1.0.0", 0}};
  // Streaming both operands names the failing pair in the test report.
  for (const auto& c : cases) EXPECT_EQ(app::compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
  // A two-part version, a leading v, a leading zero, an empty or zero-led pre-release and the
  // empty string all produce a result that tests false, rather than an order.
  for (const char* bad : {"1.0", "v1.0.0", "01.0.0", "1.0.0-", "1.0.0-01", ""})
    EXPECT_FALSE(app::compare_versions(bad, "1.0.0")) << bad;
}

class UpdateServer : public AppFixture {
 protected:
  testing::FakeUnsplash fake;
  // Declared after `fake`, so the server already exists when its base address is read; members are
  // built in declaration order.
  app::Dispatcher checker{state, nullptr, app::DispatcherOptions{fake.base(), 2}};

  // Sends the command through the dispatcher's callback interface and blocks on the promise until
  // the answer arrives. Capturing `p` by reference holds because `get()` waits for `set_value`
  // before `p` leaves scope.
  Answer check() {
    std::promise<Answer> p;
    checker.invoke("check_for_update", json::object(), [&](Answer a) { p.set_value(std::move(a)); });
    return p.get_future().get();
  }
};

// A manifest counts as an update only when its version is newer than 0.1.0 and it has a signed
// release, either at the top level or under `platforms` keyed `"linux-"` plus the architecture. A
// duplicate key makes the whole manifest invalid JSON.
TEST_F(UpdateServer, AnswersNullAnUpdateOrTheFailure) {
  const std::string signed_release = R"("url":"https://x/melvox.tar.gz","signature":"c2ln")";
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string answer;  // JSON text of the answer, or the error text prefixed by "!"
  } cases[] = {
      {"no content", 204, "", "null"},
      {"same version", 200, R"({"version":"0.1.0",)" + signed_release + "}", "null"},
      {"older version", 200, R"({"version":"0.0.9",)" + signed_release + "}", "null"},
      {"newer with notes", 200, R"({"version":"0.2.0","notes":"Faster export","pub_date":"2026-01-01T00:00:00Z",)" +
                                    signed_release + "}",
       R"({"version":"0.2.0","currentVersion":"0.1.0","notes":"Faster export"})"},
      {"newer without notes", 200,
       R"({"version":"0.2.0","platforms":{"linux-)" + app::update_arch() + R"(":{)" + signed_release + "}}}",
       R"({"version":"0.2.0","currentVersion":"0.1.0","notes":null})"},
      {"not JSON", 200, "<html>", "!update manifest is not valid JSON"},
      {"no version", 200, "{" + signed_release + "}", "!update manifest has no `version`"},
      {"version not semantic", 200, R"({"version":"two",)" + signed_release + "}", "!update manifest: version"},
      {"duplicate key", 200, R"({"version":"0.2.0","version":"0.3.0",)" + signed_release + "}",
       "!update manifest is not valid JSON"},
      {"no signature", 200, R"({"version":"0.2.0","url":"https://x"})", "!update manifest: the release has no"},
      {"other platform only", 200, R"({"version":"0.2.0","platforms":{"windows-x86_64":{)" + signed_release + "}}}",
       "!update manifest has no release for linux-"},
      {"server error", 500, "oops", "!update check failed: the release server answered status 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case routes the same path again, replacing the previous case's response.
    fake.route(kPath, testing::FakeResponse{c.status, c.body, {{"Content-Type", "application/json"}}, 0});
    // Folds the answer into one string: the `std::string` alternative, an error text, gets a `"!"`
    // prefix, and any other alternative is JSON and is dumped, giving `"null"` when there is no
    // update.
    const std::string got = std::visit(
        [](const auto& v) -> std::string {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return "!" + v;
          else return v.dump();
        },
        check());
    // Error cases compare only the prefix, since the text may go on, e.g. `"...no release for
    // linux-"` followed by the architecture.
    if (c.answer[0] == '!')
      EXPECT_EQ(got.substr(0, c.answer.size()), c.answer) << got;
    else
      EXPECT_EQ(got, c.answer);
  }
}

TEST(UpdateCheckOffline, AnUnreachableServerIsAnErrorText) {
  // A port nothing listens on: bind one, learn it, close it.
  std::string base;
  {
    // Destroying the fake server at the end of the block frees its port, so `base` names an
    // address with no listener.
    testing::FakeUnsplash closed;
    base = closed.base();
  }
  // Called directly, with no dispatcher in between.
  auto r = app::check_for_update(base, "0.1.0");
  ASSERT_FALSE(r);
  // `rfind` at position 0 is a starts-with check.
  EXPECT_EQ(r.error().message().rfind("update check failed: ", 0), 0u) << r.error().message();
  // Plain http is only for the loopback.
  auto outside = app::check_for_update("http://updates.invalid", "0.1.0");
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message(), "update endpoint is not an https address");
}

}  // namespace
}  // namespace melvox::app_test

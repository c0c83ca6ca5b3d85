// backdrop search and backdrop fetch over a client of the loopback fake, in this process,
// against a temporary store; and, through the executable, the paths that need no network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/cli_fixture.hpp"
#include "cli/unsplash.hpp"
#include "fakes/unsplash_fake.hpp"
#include "model/store.hpp"

namespace melvox::testing {
namespace {

namespace fs = std::filesystem;
using cli::UnsplashClient;

// Runs backdrop search and backdrop fetch in this process through run_backdrop_search_with and
// run_backdrop_fetch_with, giving them a loopback-mode client of FakeUnsplash. The store directory
// and access key come from environment variables, and stdout is captured into an Outcome. Fetch
// resolves a photo by query or id, sends tracking, downloads the image sized to the project
// canvas, stores it as a .jpg asset and sets the backdrop. The tests check the printed lines, the
// recorded requests, the saved project and the asset directory, including that failures change
// neither. A second fixture runs the executable for checks that stop before any request.
json photo_value(const std::string& id, const std::string& description = "A red wall") {
  return json{{"id", id},
              {"description", description},
              {"color", "#c0ffee"},
              {"width", 6000},
              {"height", 4000},
              {"user", {{"name", "Ada Lovelace"}}},
              {"links", {{"html", "https://unsplash.com/photos/" + id}, {"download_location", "{base}/photos/" + id + "/download"}}},
              {"urls", {{"raw", "{base}/img/" + id + "?ixid=1"}}}};
}

// The fake fills in the {base} placeholders in served values, as the rawUrl check in
// SearchLinesJsonAndNoResults shows.
FakeResponse json_reply(const json& v) { return FakeResponse{200, v.dump(), {}, 0}; }

// Sets a variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before setenv, because a later setenv may invalidate the pointer
  // getenv returned. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Restores or removes the variable. name_ is only a pointer, so the name passed in must outlive
  // this object, as string literals do.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Records what one in-process command call produced: whether it succeeded, its error text on
// failure, and everything it printed to stdout.
struct Outcome {
  bool ok = false;
  std::string error;
  std::string out;
};

class UnsplashCommands : public ::testing::Test {
 protected:
  // Declaration order matters here. root exists before store_env points TOVRA_STORE_DIR at it, and
  // fake listens before client reads its base. Destruction runs in reverse, so the environment is
  // restored after the fake stops and before root goes.
  TempDir root;
  ScopedEnv store_env{"TOVRA_STORE_DIR", root.path.c_str()};
  // A key is present by default, so only TheKeyIsCheckedFirst reaches the missing-key path.
  ScopedEnv key_env{"UNSPLASH_ACCESS_KEY", "test-key"};
  FakeUnsplash fake;
  UnsplashClient client{fake.base(), UnsplashClient::LoopbackHttpForTests{}};

  fs::path assets_dir() const { return root.path / "store" / "assets"; }

  // The canvas set here decides the search orientation and the download width. The non-empty
  // config lets tests see whether fetch keeps it or replaces it.
  std::string new_project(uint32_t width = 1920, uint32_t height = 1080) {
    // The store lives in root/store, and the commands find the same store through TOVRA_STORE_DIR.
    auto store = model::Store::open(root.path / "store");
    EXPECT_TRUE(store);
    model::Project p = model::default_project("proj1");
    p.width = width;
    p.height = height;
    p.background_video_config = json{{"scrim", 0.2}};
    EXPECT_TRUE(store->save(p));
    return p.id;
  }
  // Store::load returns a result holding an optional project. The first check needs the read to
  // succeed and the second needs the project to exist.
  model::Project load(const std::string& id) {
    auto store = model::Store::open(root.path / "store");
    auto p = store->load(id);
    EXPECT_TRUE(p && *p);
    return **p;
  }
  // Every file name is listed, temporary ones included, so a failed fetch must leave the directory
  // empty.
  std::vector<std::string> assets() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(assets_dir())) names.push_back(e.path().filename().string());
    return names;
  }

  // Routes everything one fetch can need for the id: search, photo lookup, tracking and tiny_jpeg
  // as the image.
  void serve_standard(const std::string& id = "abc") {
    fake.route("/search/photos", json_reply({{"results", {photo_value(id)}}}));
    fake.route("/photos/" + id, json_reply(photo_value(id)));
    fake.route("/photos/" + id + "/download", json_reply({{"url", "x"}}));
    fake.route("/img/" + id, FakeResponse{200, tiny_jpeg(), {}, 0});
  }

  // CaptureStdout and GetCapturedStdout are always paired, even when the command fails, so capture
  // does not carry over into the next call.
  Outcome fetch(const cli::backdrop_cmd::Fetch& args) {
    ::testing::internal::CaptureStdout();
    auto r = cli::run_backdrop_fetch_with(client, args);
    Outcome out;
    out.out = ::testing::internal::GetCapturedStdout();
    out.ok = r.has_value();
    if (!r) out.error = r.error().message();
    return out;
  }
  Outcome search(const cli::backdrop_cmd::Search& args) {
    ::testing::internal::CaptureStdout();
    auto r = cli::run_backdrop_search_with(client, args);
    Outcome out;
    out.out = ::testing::internal::GetCapturedStdout();
    out.ok = r.has_value();
    if (!r) out.error = r.error().message();
    return out;
  }
};

// On a 1920x1080 canvas the search asks for landscape and a single result, and the 6000x4000 photo
// is fetched at w=1920.
TEST_F(UnsplashCommands, FetchByQueryStoresTheImageAsTheBackdrop) {
  const std::string id = new_project();
  serve_standard();
  Outcome r = fetch({id, std::string("red wall"), std::nullopt, std::nullopt});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.out,
            "downloading abc (6000x4000, #c0ffee) …\n"
            "stored Unsplash abc — Ada Lovelace (16x8 after sizing)\n"
            "set backdrop on proj1\n"
            "attribution: Photo by Ada Lovelace on Unsplash — https://unsplash.com/photos/abc\n");

  // The top hit for the canvas orientation, its tracking request, then the sized image.
  auto reqs = fake.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].path, "/search/photos");
  EXPECT_EQ(reqs[0].query, "query=red+wall&per_page=1&content_filter=high&orientation=landscape");
  EXPECT_EQ(reqs[1].path, "/photos/abc/download");
  EXPECT_EQ(reqs[1].header("authorization"), "Client-ID test-key");
  EXPECT_EQ(reqs[2].path, "/img/abc");
  EXPECT_EQ(reqs[2].query, "ixid=1&w=1920&fm=jpg&q=85&fit=max");

  model::Project p = load(id);
  ASSERT_TRUE(p.background_video);
  const auto& bv = *p.background_video;
  EXPECT_EQ(bv.name, "Unsplash abc — Ada Lovelace");
  EXPECT_EQ(bv.kind, model::BackdropKind::Image);
  // The stored size comes from the downloaded bytes (16x8, matching the printed line), not from
  // the photo's 6000x4000.
  EXPECT_EQ(bv.width, 16u);
  EXPECT_EQ(bv.height, 8u);
  EXPECT_EQ(bv.duration_sec, 0.0);
  // The asset id is generated, so only its .jpg ending is fixed.
  ASSERT_EQ(bv.asset_id.size() > 4 && bv.asset_id.substr(bv.asset_id.size() - 4) == ".jpg", true) << bv.asset_id;
  // Exactly the image, with no temporary file left beside it.
  EXPECT_EQ(assets(), std::vector<std::string>{bv.asset_id});
  std::ifstream in(assets_dir() / bv.asset_id, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), tiny_jpeg());
  // Without --config the earlier settings stay.
  EXPECT_EQ(p.background_video_config, (json{{"scrim", 0.2}}));
}

// On a 1080x1920 canvas the photo must cover 1920 rows at 3:2, which gives w=2880. A photo id
// skips the search, and the given config replaces scrim 0.2 after validation fills in defaults.
TEST_F(UnsplashCommands, FetchByPhotoIdSizesForAPortraitCanvasAndTakesTheConfig) {
  const std::string id = new_project(1080, 1920);
  serve_standard("xyz");
  Outcome r = fetch({id, std::nullopt, std::string("xyz"), std::string(R"({"scrim":0.5})")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(fake.requests_to("/search/photos").empty());
  ASSERT_EQ(fake.requests_to("/photos/xyz").size(), 1u);
  ASSERT_EQ(fake.requests_to("/img/xyz").size(), 1u);
  EXPECT_EQ(fake.requests_to("/img/xyz")[0].query, "ixid=1&w=2880&fm=jpg&q=85&fit=max");
  model::Project p = load(id);
  ASSERT_TRUE(p.background_video);
  ASSERT_TRUE(p.background_video_config.is_object());
  EXPECT_EQ(p.background_video_config["scrim"], 0.5);
  EXPECT_TRUE(p.background_video_config.contains("blendMode"));  // validated: omitted keys take defaults
}

// Cases that fail before the network, in their order. A --config that is not JSON is reported
// before the project lookup, and the project lookup comes before the query/photo check. None of
// them prints anything.
TEST_F(UnsplashCommands, FetchFailuresInTheirOrderAndNothingSaved) {
  const std::string id = new_project();
  serve_standard();
  const model::Project before = load(id);
  using F = cli::backdrop_cmd::Fetch;
  struct Case {
    const char* name;
    F args;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"both", {id, std::string("q"), std::string("abc"), std::nullopt}, "pass exactly one of --query or --photo"},
      {"neither", {id, std::nullopt, std::nullopt, std::nullopt}, "pass exactly one of --query or --photo"},
      {"project before the combination", {"nope", std::nullopt, std::nullopt, std::nullopt},
       "project nope not found (try `melvox cli project list`)"},
      {"config before anything", {"nope", std::nullopt, std::nullopt, std::string("{not json")},
       "--config is not valid JSON: *"},
      {"config problems listed", {id, std::string("q"), std::nullopt, std::string(R"({"bogus":1})")},
       "invalid backdrop config:\n  - *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = fetch(c.args);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.out, "");
    if (c.want.back() == '*')
      EXPECT_EQ(r.error.rfind(c.want.substr(0, c.want.size() - 1), 0), 0u) << r.error;
    else
      EXPECT_EQ(r.error, c.want);
  }
  // None of the cases above sent a request.
  EXPECT_TRUE(fake.requests().empty());

  // Failures after the network starts: an empty search, a rejected key and a rate-limited lookup.
  fake.route("/search/photos", json_reply({{"results", json::array()}}));
  Outcome none = fetch({id, std::string("zzz"), std::nullopt, std::nullopt});
  EXPECT_EQ(none.error, "no Unsplash results for \"zzz\"");

  fake.route("/search/photos", FakeResponse{401, "{}", {}, 0});
  Outcome denied = fetch({id, std::string("zzz"), std::nullopt, std::nullopt});
  EXPECT_EQ(denied.error, "searching Unsplash: Unsplash rejected the access key (401) — check the key");

  fake.route("/photos/abc", FakeResponse{403, "{}", {}, 0});
  Outcome limited = fetch({id, std::nullopt, std::string("abc"), std::nullopt});
  EXPECT_EQ(limited.error, "fetching Unsplash photo abc: Unsplash rate limit hit (403) — demo apps get 50 requests/hour");

  EXPECT_TRUE(assets().empty());
  // The whole project compares equal to the copy taken before, not just its backdrop.
  EXPECT_EQ(load(id), before);
}

TEST_F(UnsplashCommands, AnImageOverTheLimitStoresNothing) {
  const std::string id = new_project();
  serve_standard();
  client.set_read_limit(4096);
  fake.route("/img/abc", FakeResponse{200, {}, {}, 4097});
  const model::Project before = load(id);
  Outcome r = fetch({id, std::string("red"), std::nullopt, std::nullopt});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "reading Unsplash image bytes: the body is larger than the read limit of 4096 bytes");
  // The progress line is printed before the download starts, so it stays in the output even though
  // nothing is stored.
  EXPECT_EQ(r.out, "downloading abc (6000x4000, #c0ffee) …\n");
  EXPECT_TRUE(assets().empty());
  EXPECT_EQ(load(id), before);
}

TEST_F(UnsplashCommands, ARedirectToPlainHttpStoresNothing) {
  const std::string id = new_project();
  serve_standard();
  fake.route("/img/abc", FakeResponse{302, "", {{"Location", "{base}/img/plain"}}, 0});
  fake.route("/img/plain", FakeResponse{200, tiny_jpeg(), {}, 0});
  Outcome r = fetch({id, std::string("red"), std::nullopt, std::nullopt});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("downloading Unsplash image: ", 0), 0u) << r.error;
  EXPECT_TRUE(fake.requests_to("/img/plain").empty());
  EXPECT_TRUE(assets().empty());
  EXPECT_FALSE(load(id).background_video);
}

// The downloaded bytes are probed as an image before anything is stored, and a probe failure
// leaves neither an asset nor a backdrop.
TEST_F(UnsplashCommands, BytesThatAreNoImageLeaveNoAssetAndNoBackdrop) {
  const std::string id = new_project();
  serve_standard();
  fake.route("/img/abc", FakeResponse{200, "this is not a picture", {}, 0});
  Outcome r = fetch({id, std::string("red"), std::nullopt, std::nullopt});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("probing downloaded image: ", 0), 0u) << r.error;
  EXPECT_TRUE(assets().empty());
  EXPECT_FALSE(load(id).background_video);
}

// Each text line holds id, size, colour, author and description, with (no description) for an
// empty one and control characters stripped. JSON mode prints every hit returned, 3 here even
// though only 2 were asked for.
TEST_F(UnsplashCommands, SearchLinesJsonAndNoResults) {
  json noisy = photo_value("n1", "neon\x1b[2J sign\nat night");
  noisy["user"] = json::object();
  fake.route("/search/photos", json_reply({{"results", {photo_value("p1"), photo_value("p2", ""), noisy}}}));
  Outcome lines = search({"neon", std::nullopt, std::nullopt, 8, false});
  ASSERT_TRUE(lines.ok) << lines.error;
  EXPECT_EQ(lines.out,
            "p1  6000x4000  #c0ffee  Ada Lovelace  — A red wall\n"
            "p2  6000x4000  #c0ffee  Ada Lovelace  — (no description)\n"
            "n1  6000x4000  #c0ffee  Unknown  — neon[2J sign at night\n");
  EXPECT_EQ(fake.requests_to("/search/photos").back().query, "query=neon&per_page=8&content_filter=high");

  Outcome as_json = search({"neon", std::nullopt, std::nullopt, 2, true});
  ASSERT_TRUE(as_json.ok) << as_json.error;
  json printed = json::parse(as_json.out);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[1]["description"], "");
  EXPECT_EQ(printed[2]["author"], "Unknown");
  EXPECT_EQ(printed[0]["rawUrl"], fake.base() + "/img/p1?ixid=1");

  fake.route("/search/photos", json_reply({{"results", json::array()}}));
  EXPECT_EQ(search({"zzz", std::nullopt, std::nullopt, 8, false}).out, "(no results for \"zzz\")\n");
  EXPECT_EQ(search({"zzz", std::nullopt, std::nullopt, 8, true}).out, "[]\n");
}

// An explicit --orientation is used without looking the project up, so a missing project is fine,
// and any sends no parameter. Without it, the orientation comes from the project's canvas, or is
// left out when no project is given.
TEST_F(UnsplashCommands, SearchOrientation) {
  new_project(1080, 1920);
  fake.route("/search/photos", json_reply({{"results", json::array()}}));
  auto sent = [&] {
    const std::string q = fake.requests_to("/search/photos").back().query;
    size_t at = q.find("orientation=");
    return at == std::string::npos ? std::string("none") : q.substr(at + 12);
  };
  ASSERT_TRUE(search({"q", std::nullopt, std::string("proj1"), 8, false}).ok);
  EXPECT_EQ(sent(), "portrait");
  ASSERT_TRUE(search({"q", std::string("squarish"), std::string("missing"), 8, false}).ok);
  EXPECT_EQ(sent(), "squarish");
  ASSERT_TRUE(search({"q", std::string("any"), std::string("missing"), 8, false}).ok);
  EXPECT_EQ(sent(), "none");
  ASSERT_TRUE(search({"q", std::nullopt, std::nullopt, 8, false}).ok);
  EXPECT_EQ(sent(), "none");

  // Orientation names are case-sensitive. Both errors arise before any request is sent.
  const size_t asked = fake.requests().size();
  Outcome bad = search({"q", std::string("Portrait"), std::nullopt, 8, false});
  EXPECT_EQ(bad.error, "unknown --orientation `Portrait` (valid: landscape, portrait, squarish, any)");
  Outcome missing = search({"q", std::nullopt, std::string("missing"), 8, false});
  EXPECT_EQ(missing.error, "project missing not found (try `melvox cli project list`)");
  EXPECT_EQ(fake.requests().size(), asked);
}

// The missing key is reported before a bad orientation, a conflicting --query and --photo, or an
// unknown project.
TEST_F(UnsplashCommands, TheKeyIsCheckedFirst) {
  ScopedEnv no_key("UNSPLASH_ACCESS_KEY", nullptr);
  Outcome s = search({"q", std::string("bogus"), std::nullopt, 8, false});
  EXPECT_EQ(s.error.rfind("no Unsplash access key — ", 0), 0u) << s.error;
  Outcome f = fetch({"nope", std::string("q"), std::string("p"), std::nullopt});
  EXPECT_EQ(f.error.rfind("no Unsplash access key — ", 0), 0u) << f.error;
  EXPECT_TRUE(fake.requests().empty());

  // The key file in the store root serves as well.
  std::ofstream(root.path / "unsplash_key") << "file-key\n";
  fake.route("/search/photos", json_reply({{"results", json::array()}}));
  ASSERT_TRUE(search({"q", std::nullopt, std::nullopt, 8, false}).ok);
  EXPECT_EQ(fake.requests_to("/search/photos").back().header("authorization"), "Client-ID file-key");
}

// Through the executable: the paths that stop before any request.
class UnsplashExecutable : public CliTest {
 protected:
  // Runs the built executable with the store directory set to root and the key variable set from
  // key.
  ProcResult run(std::vector<std::string> args, std::optional<std::string> key = std::nullopt) {
    ProcOptions opt;
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.env["UNSPLASH_ACCESS_KEY"] = key;
    return cli_with(std::move(args), opt);
  }
};

// Each case expects exit code 1, nothing on stdout and the message prefixed with "error: " on
// stderr.
TEST_F(UnsplashExecutable, MissingKey) {
  const std::string text = "error: no Unsplash access key — set UNSPLASH_ACCESS_KEY or write the key to " +
                           (root.path / "unsplash_key").string() + " (free key: https://unsplash.com/developers)\n";
  for (auto args : {std::vector<std::string>{"backdrop", "search", "--query", "sea"},
                    std::vector<std::string>{"backdrop", "fetch", "--project", "p", "--query", "sea"}}) {
    auto r = run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, text);
  }
  // Blank variable and a key file holding only a line end: still no key.
  write_file("unsplash_key", "\n");
  auto blank = run({"backdrop", "search", "--query", "sea"}, "   ");
  EXPECT_EQ(blank.err, text);
}

TEST_F(UnsplashExecutable, ChecksBeforeTheNetwork) {
  auto orientation = run({"backdrop", "search", "--query", "sea", "--orientation", "wide"}, "k");
  EXPECT_EQ(orientation.code, 1);
  EXPECT_EQ(orientation.err, "error: unknown --orientation `wide` (valid: landscape, portrait, squarish, any)\n");

  auto project = run({"backdrop", "fetch", "--project", "nope", "--photo", "x"}, "k");
  EXPECT_EQ(project.code, 1);
  EXPECT_EQ(project.err, "error: project nope not found (try `melvox cli project list`)\n");

  const std::string id = new_project();
  auto both = run({"backdrop", "fetch", "--project", id, "--photo", "x", "--query", "sea"}, "k");
  EXPECT_EQ(both.code, 1);
  EXPECT_EQ(both.err, "error: pass exactly one of --query or --photo\n");

  auto config = run({"backdrop", "fetch", "--project", id, "--photo", "x", "--config", "[1"});
  EXPECT_EQ(config.code, 1);
  EXPECT_EQ(config.err.rfind("error: --config is not valid JSON: ", 0), 0u) << config.err;
}

}  // namespace
}  // namespace melvox::testing

// The photo-service client against a loopback fake: records, sizing, the key, requests,
// failures and the safety rules (https only, the key on the API origin only, capped bodies).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "cli/cli_process.hpp"
#include "cli/unsplash.hpp"
#include "fakes/unsplash_fake.hpp"

namespace melvox::testing {
namespace {

using cli::UnsplashClient;
using cli::UnsplashPhoto;

// Exercises the Unsplash client against FakeUnsplash, a loopback server that answers each route
// with a canned FakeResponse and records every request it receives. photo_value builds a complete
// photo record containing {base} placeholders; these stay literal when the record is parsed
// directly. The pure helpers (record parsing, pretty JSON, sizing, orientation, key lookup and
// failure texts) are tested by value. search, photo and download run through a client built in
// LoopbackHttpForTests mode, because only that mode lets it speak plain http to the fake.
json photo_value(const std::string& id = "abc") {
  return json{{"id", id},
              {"description", "A red wall"},
              {"alt_description", "wall"},
              {"color", "#c0ffee"},
              {"width", 6000},
              {"height", 4000},
              {"user", {{"name", "Ada Lovelace"}}},
              {"links", {{"html", "https://unsplash.com/photos/" + id}, {"download_location", "{base}/photos/" + id + "/download"}}},
              {"urls", {{"raw", "{base}/img/" + id + "?ixid=1"}}}};
}

// The FakeResponse fields are status, body, extra headers and a generated body length, which the
// read-limit test uses. This helper leaves the last two empty.
FakeResponse json_reply(const json& v, int status = 200) { return FakeResponse{status, v.dump(), {}, 0}; }

// Loopback test mode allows plain http, but only to loopback hosts, as the refusal tests further
// down show.
UnsplashClient client_for(const FakeUnsplash& fake) {
  return UnsplashClient(fake.base(), UnsplashClient::LoopbackHttpForTests{});
}

// Each case edits the full record once and states whether parse_unsplash_photo must accept the
// result; an accepted record then runs the optional check.
TEST(UnsplashPhotoRecord, ParsesAndRejects) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    bool accepted;
    std::function<void(const UnsplashPhoto&)> check;
  };
  // The cases fix these fallbacks. author becomes Unknown when user is missing. description takes
  // alt_description when it is null or not a string, but an empty string is kept, and with neither
  // field present it is empty. links and color default to empty strings. A record is rejected when
  // urls.raw is missing, when id is not a string, when width or height is not a non-negative
  // integer that fits 32 bits (6000.0 fails too), or when it is not an object.
  const std::vector<Case> cases = {
      {"full", [](json&) {}, true,
       [](const UnsplashPhoto& p) {
         EXPECT_EQ(p.id, "abc");
         EXPECT_EQ(p.description, "A red wall");
         EXPECT_EQ(p.color, "#c0ffee");
         EXPECT_EQ(p.width, 6000u);
         EXPECT_EQ(p.height, 4000u);
         EXPECT_EQ(p.author, "Ada Lovelace");
         EXPECT_EQ(p.page_url, "https://unsplash.com/photos/abc");
         EXPECT_EQ(p.raw_url, "{base}/img/abc?ixid=1");
         EXPECT_EQ(p.download_location, "{base}/photos/abc/download");
       }},
      {"no user", [](json& v) { v.erase("user"); }, true, [](const UnsplashPhoto& p) { EXPECT_EQ(p.author, "Unknown"); }},
      {"null description", [](json& v) { v["description"] = nullptr; }, true,
       [](const UnsplashPhoto& p) { EXPECT_EQ(p.description, "wall"); }},
      {"empty description", [](json& v) { v["description"] = ""; }, true,
       [](const UnsplashPhoto& p) { EXPECT_EQ(p.description, ""); }},
      {"numeric description", [](json& v) { v["description"] = 3; }, true,
       [](const UnsplashPhoto& p) { EXPECT_EQ(p.description, "wall"); }},
      {"no descriptions", [](json& v) { v.erase("description"); v.erase("alt_description"); }, true,
       [](const UnsplashPhoto& p) { EXPECT_EQ(p.description, ""); }},
      {"no links, no colour", [](json& v) { v.erase("links"); v.erase("color"); }, true,
       [](const UnsplashPhoto& p) {
         EXPECT_EQ(p.page_url, "");
         EXPECT_EQ(p.download_location, "");
         EXPECT_EQ(p.color, "");
       }},
      {"control characters", [](json& v) { v["description"] = "red\x1b[31m wall\nat\tdusk\x7f"; v["user"]["name"] = "A\xC2\x9B" "da"; },
       true,
       [](const UnsplashPhoto& p) {
         // ESC, DEL and the two-byte C1 character in the author are dropped. The newline and the
         // tab each become a single space rather than vanishing.
         EXPECT_EQ(p.description, "red[31m wall at dusk");
         EXPECT_EQ(p.author, "Ada");
       }},
      {"no raw", [](json& v) { v["urls"].erase("raw"); }, false, nullptr},
      {"urls not an object", [](json& v) { v["urls"] = "x"; }, false, nullptr},
      {"no id", [](json& v) { v.erase("id"); }, false, nullptr},
      {"numeric id", [](json& v) { v["id"] = 7; }, false, nullptr},
      {"fractional width", [](json& v) { v["width"] = 6000.5; }, false, nullptr},
      {"float-written width", [](json& v) { v["width"] = 6000.0; }, false, nullptr},
      {"negative height", [](json& v) { v["height"] = -1; }, false, nullptr},
      {"height beyond 32 bits", [](json& v) { v["height"] = 4294967296ull; }, false, nullptr},
      {"not an object", [](json& v) { v = json::array(); }, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json v = photo_value();
    c.edit(v);
    auto p = cli::parse_unsplash_photo(v);
    // An ASSERT failure here ends the whole test, so cases after a wrong verdict are not reported.
    ASSERT_EQ(p.has_value(), c.accepted);
    if (p && c.check) c.check(*p);
  }
}

// photos_pretty_json writes JSON indented by two spaces, using camelCase keys in this fixed order,
// with empty strings for unset text fields. An empty list prints as [] with no line break.
TEST(UnsplashPhotoRecord, JsonFormInKeyOrder) {
  UnsplashPhoto p;
  p.id = "x";
  p.width = 3;
  p.height = 2;
  p.author = "Unknown";
  p.raw_url = "https://images/x";
  EXPECT_EQ(cli::photos_pretty_json({p}),
            "[\n  {\n    \"id\": \"x\",\n    \"description\": \"\",\n    \"color\": \"\",\n    \"width\": 3,\n"
            "    \"height\": 2,\n    \"author\": \"Unknown\",\n    \"pageUrl\": \"\",\n    \"rawUrl\": \"https://images/x\",\n"
            "    \"downloadLocation\": \"\"\n  }\n]");
  EXPECT_EQ(cli::photos_pretty_json({}), "[]");
}

// unsplash_download_width returns the width the photo needs, scaled, to cover the canvas in both
// directions. The result is capped at the photo's own width but never goes below 2.
TEST(UnsplashSizing, WidthCoversTheCanvasButNeverExceedsThePhoto) {
  struct Case {
    uint32_t pw, ph, cw, ch, want;
  };
  // Some traced cases. 6000x4000 on 1080x1920: the height needs 1920 × 6000/4000 = 2880, which
  // beats 1080. 1000x800 on 1920x1080: the needed 1920 is capped to 1000. 1x1000: the needed 1920
  // is capped to 1 and then raised to 2. A zero height drops the height term, and a zero canvas
  // yields 2.
  const Case cases[] = {
      {6000, 4000, 1920, 1080, 1920}, {6000, 4000, 1080, 1920, 2880}, {4000, 6000, 1080, 1920, 1280},
      {4000, 3000, 1080, 1080, 1440}, {1000, 800, 1920, 1080, 1000},  {5000, 0, 1920, 1080, 1920},
      {1, 1000, 1920, 1080, 2},       {0, 100, 1920, 1080, 2},        {3, 2, 0, 0, 2},
      {4294967295u, 1, 10, 4294967295u, 4294967295u},
  };
  // The last case needs 4294967295 × 4294967295 from the height term. The expected 4294967295
  // shows that this product is not cut to 32 bits before it is capped to the photo width.
  for (const auto& c : cases) {
    UnsplashPhoto p;
    p.width = c.pw;
    p.height = c.ph;
    EXPECT_EQ(cli::unsplash_download_width(p, c.cw, c.ch), c.want) << c.pw << "x" << c.ph << " on " << c.cw << "x" << c.ch;
  }
  // The sizing parameters follow & when the raw URL already has a query, and ? otherwise.
  EXPECT_EQ(cli::unsplash_image_url("https://i/x?ixid=1", 1920), "https://i/x?ixid=1&w=1920&fm=jpg&q=85&fit=max");
  EXPECT_EQ(cli::unsplash_image_url("https://i/x", 2), "https://i/x?w=2&fm=jpg&q=85&fit=max");
}

// canvas_orientation still calls a ratio of 1.05 squarish (1050x1000) but 1051x1000 landscape, and
// 1000x1053 portrait. A zero side counts as landscape.
TEST(UnsplashSizing, CanvasOrientation) {
  struct Case {
    uint32_t w, h;
    const char* want;
  };
  const Case cases[] = {{1920, 1080, "landscape"}, {1080, 1920, "portrait"}, {1080, 1080, "squarish"},
                        {1050, 1000, "squarish"},  {1051, 1000, "landscape"}, {1000, 1053, "portrait"},
                        {0, 1080, "landscape"},    {1080, 0, "landscape"}};
  for (const auto& c : cases) EXPECT_EQ(cli::canvas_orientation(c.w, c.h), c.want) << c.w << "x" << c.h;
}

// unsplash_access_key_from takes the variable's value (null when unset) and the store root. A set,
// valid UTF-8 value that is non-blank after Unicode trimming wins. Failing that, the trimmed
// unsplash_key file in the root is used, and failing both, the result is the missing-key error
// naming that file.
TEST(UnsplashAccessKey, EnvironmentThenKeyFileThenTheMissingKeyText) {
  TempDir root;
  const std::string missing = "no Unsplash access key — set UNSPLASH_ACCESS_KEY or write the key to " +
                              (root.path / "unsplash_key").string() + " (free key: https://unsplash.com/developers)";
  // Both outcomes fold into one string, so each expectation is a single comparison.
  auto key = [&](const char* env) {
    auto k = cli::unsplash_access_key_from(env, root.path);
    return k ? *k : "ERR " + k.error().message();
  };
  EXPECT_EQ(key(nullptr), "ERR " + missing);
  EXPECT_EQ(key("  \t env-key \n"), "env-key");
  EXPECT_EQ(key("\xC2\xA0key\xE3\x80\x80"), "key");  // Unicode blanks trimmed too
  // std::ofstream truncates by default, so each write replaces the whole key file.
  std::ofstream(root.path / "unsplash_key") << "\n";
  EXPECT_EQ(key("   "), "ERR " + missing);  // blank variable, blank file
  std::ofstream(root.path / "unsplash_key") << "  file-key\n";
  EXPECT_EQ(key("   "), "file-key");
  EXPECT_EQ(key("\xff\xfe"), "file-key");  // not valid text counts as unset
  EXPECT_EQ(key("env-key"), "env-key");
  // A key that would split the request header is refused.
  EXPECT_EQ(key("abc\r\nX-Evil: 1"), "ERR the Unsplash access key holds control characters");
}

// unsplash_send turns a transport result (status, transport error text, body) into a message
// prefixed with the action. Status 0 reports the transport error. 401 and 403 get fixed advice.
// Any other status gives HTTP, the code and the body.
TEST(UnsplashSend, FailureTexts) {
  EXPECT_EQ(cli::unsplash_send("searching Unsplash", {0, "Couldn't connect", {}}), "searching Unsplash: Couldn't connect");
  EXPECT_EQ(cli::unsplash_send("searching Unsplash", {401, {}, "x"}),
            "searching Unsplash: Unsplash rejected the access key (401) — check the key");
  EXPECT_EQ(cli::unsplash_send("downloading Unsplash image", {403, {}, "x"}),
            "downloading Unsplash image: Unsplash rate limit hit (403) — demo apps get 50 requests/hour");
  EXPECT_EQ(cli::unsplash_send("c", {502, {}, "bad gateway"}), "c: HTTP 502 bad gateway");
}

// Members initialise in declaration order, so fake is already listening when client reads its base
// address. Each test gets a fresh server, route table and request log.
class UnsplashFakeTest : public ::testing::Test {
 protected:
  FakeUnsplash fake;
  UnsplashClient client = client_for(fake);
};

TEST_F(UnsplashFakeTest, SearchSendsItsParametersAndHeadersAndKeepsOrder) {
  json bad = photo_value("bad");
  bad["urls"].erase("raw");
  fake.route("/search/photos", json_reply({{"total", 3}, {"results", {photo_value("p1"), bad, photo_value("p2")}}}));

  // The query mixes a space, &, / and a non-ASCII letter. Spaces become +, and the reserved bytes
  // and the letter's UTF-8 bytes are percent-encoded.
  auto hits = client.search("the-key", "red wall & sky/ü", "portrait", 8);
  ASSERT_TRUE(hits) << hits.error().message();
  ASSERT_EQ(hits->size(), 2u);  // the element without urls.raw is dropped
  EXPECT_EQ((*hits)[0].id, "p1");
  EXPECT_EQ((*hits)[1].id, "p2");

  auto reqs = fake.requests_to("/search/photos");
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].query, "query=red+wall+%26+sky%2F%C3%BC&per_page=8&content_filter=high&orientation=portrait");
  EXPECT_EQ(reqs[0].header("authorization"), "Client-ID the-key");
  EXPECT_EQ(reqs[0].header("accept-version"), "v1");

  // per_page is 1 to 30; no orientation parameter when there is none.
  const std::pair<uint64_t, const char*> counts[] = {{0, "1"}, {30, "30"}, {31, "30"}, {1000, "30"}};
  for (auto [count, sent] : counts) {
    ASSERT_TRUE(client.search("k", "q", "", count));
    EXPECT_EQ(fake.requests_to("/search/photos").back().query,
              std::string("query=q&per_page=") + sent + "&content_filter=high");
  }
}

TEST_F(UnsplashFakeTest, PhotoLookupKeepsTheIdInOneSegment) {
  // The route is registered in encoded form. /, ? and the space are percent-encoded so the id
  // stays a single path segment, and the parsed record keeps the decoded id.
  fake.route("/photos/a%2Fb%3Fc%20d", json_reply(photo_value("a/b?c d")));
  auto p = client.photo("k", "a/b?c d");
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->id, "a/b?c d");
  EXPECT_EQ(fake.requests_to("/photos/a%2Fb%3Fc%20d").size(), 1u);

  // ".." cannot climb out of /photos/.
  auto up = client.photo("k", "..");
  EXPECT_FALSE(up);
  // Dots are encoded too, so the server never sees a .. segment. No route matches it, so the
  // lookup fails.
  EXPECT_EQ(fake.requests().back().path, "/photos/%2E%2E");

  json incomplete = photo_value("nr");
  incomplete["urls"].erase("raw");
  fake.route("/photos/nr", json_reply(incomplete));
  auto missing = client.photo("k", "nr");
  ASSERT_FALSE(missing);
  // A reply that fails parse_unsplash_photo is an error naming the id, not an empty result.
  EXPECT_EQ(missing.error().message(), "Unsplash photo nr response missing fields");
}

// Error bodies are cut to 200 characters, not bytes, and stripped of control characters. A body
// that is not valid UTF-8 is dropped entirely, leaving only "HTTP 500 ".
TEST_F(UnsplashFakeTest, FailedRequestsAndBadReplies) {
  // The body is 150 a, 100 b and é, which is 251 characters. Cut to 200, it keeps all 150 a and 50
  // b.
  const std::string long_body = std::string(150, 'a') + std::string(100, 'b') + "\xC3\xA9";
  struct Case {
    const char* name;
    FakeResponse reply;
    std::string want;  // exact text, or a prefix when it ends with "*"
  };
  const std::vector<Case> cases = {
      {"401", {401, "{\"errors\":[\"OAuth error\"]}", {}, 0},
       "searching Unsplash: Unsplash rejected the access key (401) — check the key"},
      {"403", {403, "Rate Limit Exceeded", {}, 0},
       "searching Unsplash: Unsplash rate limit hit (403) — demo apps get 50 requests/hour"},
      {"500 long body", {500, long_body, {}, 0}, "searching Unsplash: HTTP 500 " + std::string(150, 'a') + std::string(50, 'b')},
      {"500 multibyte body counted in characters", {500, std::string(199, 'z') + "\xC3\xA9\xC3\xA9", {}, 0},
       "searching Unsplash: HTTP 500 " + std::string(199, 'z') + "\xC3\xA9"},
      {"503 control characters", {503, "down\x1b]0;owned\x07 now", {}, 0}, "searching Unsplash: HTTP 503 down]0;owned now"},
      {"500 not text", {500, "\xff\xfe\xfd", {}, 0}, "searching Unsplash: HTTP 500 "},
      {"not JSON", {200, "<html>", {}, 0}, "reading Unsplash search response: *"},
      {"repeated key", {200, "{\"results\":[],\"results\":[]}", {}, 0}, "reading Unsplash search response: *"},
      {"no results array", {200, "{\"results\":{}}", {}, 0}, "Unsplash search response has no results array"},
      {"not an object", {200, "[1]", {}, 0}, "Unsplash search response has no results array"},
  };
  // Unparsable bodies, including one with a repeated key, become read errors whose detail comes
  // from the parser, so only the prefix is compared. Valid JSON whose results is not an array, or
  // that is not an object at all, gets a fixed text instead.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.route("/search/photos", c.reply);
    auto r = client.search("k", "q", "", 1);
    ASSERT_FALSE(r);
    const std::string& got = r.error().message();
    // A trailing * means the prefix followed by at least one more character of detail.
    if (c.want.back() == '*') {
      const std::string prefix = c.want.substr(0, c.want.size() - 1);
      EXPECT_EQ(got.rfind(prefix, 0), 0u) << got;
      EXPECT_GT(got.size(), prefix.size()) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

// The inner fake is destroyed at the end of the block, freeing its port, so nothing is expected to
// listen there. Only the action prefix is fixed, because the rest comes from the transport.
TEST_F(UnsplashFakeTest, NoServerIsATransportFailure) {
  int port = 0;
  {
    FakeUnsplash gone;
    port = gone.port();
  }
  UnsplashClient nowhere("http://127.0.0.1:" + std::to_string(port), UnsplashClient::LoopbackHttpForTests{});
  auto r = nowhere.search("k", "q", "", 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().rfind("searching Unsplash: ", 0), 0u) << r.error().message();
  EXPECT_GT(r.error().message().size(), std::string("searching Unsplash: ").size());
}

TEST_F(UnsplashFakeTest, PlainHttpIsRefusedOutsideTheLoopbackTestMode) {
  // The product client speaks https only, even to loopback.
  UnsplashClient product(fake.base());
  fake.route("/search/photos", json_reply({{"results", json::array()}}));
  auto r = product.search("k", "q", "", 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "searching Unsplash: only https addresses are allowed");
  // The refusal happens before any connection, so the fake records nothing.
  EXPECT_TRUE(fake.requests().empty());

  // The test mode allows plain http to loopback hosts only.
  UnsplashPhoto p;
  p.id = "x";
  p.width = p.height = 100;
  // This address is not a loopback host, so even the test mode refuses plain http to it and no
  // request is made.
  p.raw_url = "http://198.51.100.7/img";
  auto d = client.download("k", p, 10, 10);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message(), "downloading Unsplash image: only https addresses are allowed");
  EXPECT_TRUE(fake.requests().empty());
}

// download first sends the tracking request to download_location with both key headers. It then
// fetches the raw URL sized by unsplash_download_width, which gives w=2880 for 6000x4000 on a
// 1080x1920 canvas, without either header.
TEST_F(UnsplashFakeTest, DownloadTracksThenFetchesTheSizedImageWithoutTheKey) {
  fake.route("/photos/abc/download", json_reply({{"url", "x"}}));
  fake.route("/img/abc", FakeResponse{200, tiny_jpeg(), {}, 0});
  auto p = cli::parse_unsplash_photo(photo_value());
  ASSERT_TRUE(p);
  // Parsing leaves the {base} placeholders literal, so both addresses are pointed at the fake
  // explicitly.
  p->raw_url = fake.base() + "/img/abc?ixid=1";
  p->download_location = fake.base() + "/photos/abc/download";

  auto bytes = client.download("the-key", *p, 1080, 1920);
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), tiny_jpeg());

  auto reqs = fake.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].path, "/photos/abc/download");
  EXPECT_EQ(reqs[0].header("authorization"), "Client-ID the-key");
  EXPECT_EQ(reqs[0].header("accept-version"), "v1");
  EXPECT_EQ(reqs[1].path, "/img/abc");
  EXPECT_EQ(reqs[1].query, "ixid=1&w=2880&fm=jpg&q=85&fit=max");
  EXPECT_FALSE(reqs[1].has("authorization"));
  EXPECT_FALSE(reqs[1].has("accept-version"));
}

// The tracking result never changes what download returns. A tracking request is sent only when
// download_location is set and on the API base's origin.
TEST_F(UnsplashFakeTest, TrackingNeverDecidesTheDownload) {
  fake.route("/img/abc", FakeResponse{200, tiny_jpeg(), {}, 0});
  UnsplashPhoto p;
  p.id = "abc";
  p.width = 100;
  p.height = 100;
  p.raw_url = fake.base() + "/img/abc";

  // A failing tracking request changes nothing.
  fake.route("/photos/abc/download", FakeResponse{500, "boom", {}, 0});
  p.download_location = fake.base() + "/photos/abc/download";
  EXPECT_TRUE(client.download("k", p, 50, 50));
  EXPECT_EQ(fake.requests_to("/photos/abc/download").size(), 1u);

  // No tracking address: only the image request.
  p.download_location.clear();
  EXPECT_TRUE(client.download("k", p, 50, 50));
  EXPECT_EQ(fake.requests_to("/photos/abc/download").size(), 1u);

  // A tracking address on another origin never receives the key, so it is not asked at all.
  p.download_location = "http://localhost:" + std::to_string(fake.port()) + "/photos/abc/download";
  EXPECT_TRUE(client.download("k", p, 50, 50));
  // The count is still the 1 from the first call, so the localhost address was never contacted,
  // even though it reaches the same server.
  EXPECT_EQ(fake.requests_to("/photos/abc/download").size(), 1u);
  // Across all three downloads, the image request never carried the key.
  for (const auto& r : fake.requests())
    if (r.path == "/img/abc") EXPECT_FALSE(r.has("authorization"));
}

// The image host's 403 gets the same rate-limit wording as an API 403.
TEST_F(UnsplashFakeTest, ImageFailures) {
  UnsplashPhoto p;
  p.id = "abc";
  p.width = 100;
  p.height = 100;
  p.raw_url = fake.base() + "/img/abc";

  fake.route("/img/abc", FakeResponse{200, "", {}, 0});
  auto empty = client.download("k", p, 50, 50);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "Unsplash image download was empty");

  fake.route("/img/abc", FakeResponse{403, "", {}, 0});
  auto limited = client.download("k", p, 50, 50);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message(),
            "downloading Unsplash image: Unsplash rate limit hit (403) — demo apps get 50 requests/hour");

  // A redirect to plain http is refused, even in the loopback test mode.
  fake.route("/img/abc", FakeResponse{302, "", {{"Location", "{base}/img/elsewhere"}}, 0});
  fake.route("/img/elsewhere", FakeResponse{200, tiny_jpeg(), {}, 0});
  auto redirected = client.download("k", p, 50, 50);
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error().message().rfind("downloading Unsplash image: ", 0), 0u) << redirected.error().message();
  // The redirect target was never requested, so the refusal comes before the redirect is followed.
  EXPECT_TRUE(fake.requests_to("/img/elsewhere").empty());
}

// A body exactly at the read limit is returned whole, and one byte over is an error rather than a
// truncated image.
TEST_F(UnsplashFakeTest, AnImageOverTheReadLimitFailsInsteadOfBeingCut) {
  UnsplashPhoto p;
  p.id = "abc";
  p.width = 100;
  p.height = 100;
  p.raw_url = fake.base() + "/img/abc";

  client.set_read_limit(1000);
  // The fourth FakeResponse field makes the fake send a body of that many bytes.
  fake.route("/img/abc", FakeResponse{200, {}, {}, 1000});
  auto at_limit = client.download("k", p, 50, 50);
  ASSERT_TRUE(at_limit) << at_limit.error().message();
  EXPECT_EQ(at_limit->size(), 1000u);

  fake.route("/img/abc", FakeResponse{200, {}, {}, 1001});
  auto over = client.download("k", p, 50, 50);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "reading Unsplash image bytes: the body is larger than the read limit of 1000 bytes");

  // The real limit: 64 MiB and one byte is refused.
  UnsplashClient full = client_for(fake);
  fake.route("/img/abc", FakeResponse{200, {}, {}, cli::kUnsplashImageReadLimit + 1});
  auto big = full.download("k", p, 50, 50);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(),
            "reading Unsplash image bytes: the body is larger than the read limit of 67108864 bytes");
}

}  // namespace
}  // namespace melvox::testing

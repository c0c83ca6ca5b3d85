#pragma once
// The photo-service client behind `backdrop search` and `backdrop fetch`: the access key,
// search, photo lookup and the sized image download, over libcurl with per-request time-outs.
//
// Safety: requests and redirects are https only; the access key goes only to the API's own
// origin; text from the service is stripped of control characters when a record is read; a
// body larger than its read limit fails instead of being cut short.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/common.hpp"
#include "cli/grammar.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::cli {

inline constexpr const char* kUnsplashApiBase = "https://api.unsplash.com";
inline constexpr const char* kUnsplashDeveloperPage = "https://unsplash.com/developers";
inline constexpr uint64_t kUnsplashImageReadLimit = 64ull * 1024 * 1024;

struct UnsplashPhoto {
  std::string id;
  std::string description;
  std::string color;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string author;
  std::string page_url;           // JSON pageUrl
  std::string raw_url;            // JSON rawUrl
  std::string download_location;  // JSON downloadLocation
  bool operator==(const UnsplashPhoto&) const = default;
};

// Nothing when the object lacks id, width, height or urls.raw (or has them of another type).
std::optional<UnsplashPhoto> parse_unsplash_photo(const json& value);
ordered_json serialize_unsplash_photo(const UnsplashPhoto& photo);
std::string photos_pretty_json(const std::vector<UnsplashPhoto>& photos);

// Removes C0 and C1 control characters and DEL so service text cannot drive a terminal; tab,
// line feed and carriage return become a blank, so words stay apart on the one output line.
std::string strip_control_chars(std::string_view text);

// UNSPLASH_ACCESS_KEY (trimmed, when set, valid UTF-8 and not blank), else the trimmed
// content of `unsplash_key` in the store root, else the missing-key error text.
Result<std::string> unsplash_access_key(const std::filesystem::path& store_root);
// Same, with the environment value given (nullptr when unset).
Result<std::string> unsplash_access_key_from(const char* env_value, const std::filesystem::path& store_root);

// The width to request: covers the canvas in both directions, never wider than the photo, at least 2.
uint32_t unsplash_download_width(const UnsplashPhoto& photo, uint32_t canvas_width, uint32_t canvas_height);
// rawUrl with the sizing parameters appended.
std::string unsplash_image_url(std::string_view raw_url, uint32_t width);

// What a request that did not succeed gave back.
struct UnsplashFailure {
  long status = 0;          // 0: no response status at all
  std::string description;  // the HTTP client's text when status is 0
  std::string body;         // the response body (possibly only its start) otherwise
};
// The error text of a failed request, led by what was being done.
std::string unsplash_send(std::string_view context, const UnsplashFailure& failure);

class UnsplashClient {
 public:
  // Test-only: also allows plain http, and only to 127.0.0.1 or localhost.
  struct LoopbackHttpForTests {};

  explicit UnsplashClient(std::string api_base = kUnsplashApiBase);
  UnsplashClient(std::string api_base, LoopbackHttpForTests);

  Result<std::vector<UnsplashPhoto>> search(const std::string& key, const std::string& query,
                                            const std::string& orientation, uint64_t count) const;
  Result<UnsplashPhoto> photo(const std::string& key, const std::string& id) const;
  // The image bytes (never empty), after the download-tracking request.
  Result<std::vector<uint8_t>> download(const std::string& key, const UnsplashPhoto& photo, uint32_t canvas_width,
                                        uint32_t canvas_height) const;

  // Lowers the body read limit (tests).
  void set_read_limit(uint64_t bytes) { read_limit_ = bytes; }
  const std::string& api_base() const { return api_base_; }

  struct Response;

 private:
  Response get(const std::string& url, bool api_headers, const std::string& key) const;
  bool address_allowed(const std::string& url) const;

  std::string api_base_;
  bool loopback_http_ = false;
  uint64_t read_limit_ = kUnsplashImageReadLimit;
};

// The command bodies over a given client (the product passes a client of the real service).
CmdResult run_backdrop_search_with(const UnsplashClient& client, const backdrop_cmd::Search& args);
CmdResult run_backdrop_fetch_with(const UnsplashClient& client, const backdrop_cmd::Fetch& args);

// "landscape", "portrait" or "squarish" for a canvas; a zero side is landscape.
std::string canvas_orientation(uint32_t width, uint32_t height);

}  // namespace melvox::cli

/*
 * Implements the photo-service client: it finds the access key in the environment or a key file,
 * builds search and photo-lookup addresses, and downloads a sized image. Every request goes
 * through UnsplashClient::get, which checks the address, sets up a fresh libcurl handle with
 * time-outs and https-only redirects, and caps the body in the write_body callback. The
 * Authorization header is attached only when the address has the API base's origin. A Response
 * then passes through request_failure, which turns an error status into text, and read_body, which
 * handles over-limit and transport failures. parse_reply then reads the JSON and
 * parse_unsplash_photo turns its objects into records whose text is stripped of control
 * characters.
 */
#include "cli/unsplash.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <mutex>

#include "model/json_text.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

// 15 seconds to connect; unlike the read time-out it covers only connection setup.
constexpr long kConnectTimeoutMs = 15000;
// No byte for this long on one read ends the request; there is no limit on the whole.
constexpr long kReadTimeoutSec = 120;
// A sixth redirect fails the transfer with a 3xx status left in the response, which
// request_failure reports as a transport failure.
constexpr long kMaxRedirects = 5;
// Only the start of an error body is ever shown.
constexpr uint64_t kErrorBodyLimit = 64 * 1024;
// Counted in code points by body_prefix, not bytes.
constexpr size_t kErrorBodyChars = 200;

// Decodes one code point of valid UTF-8 at `i`; returns its length (0 when invalid there).
size_t utf8_decode(std::string_view s, size_t i, uint32_t& cp) {
  // The lead byte picks the length: C2–DF two, E0–EF three, F0–F4 four; continuation bytes, C0, C1
  // and F5 upward give 0. The whole sequence is then checked by is_valid_utf8. For C3 A9 the
  // payload is (0x03 << 6) | 0x29 = 0xE9.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (len == 0 || i + len > s.size() || !model::is_valid_utf8(s.substr(i, len))) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
  return len;
}

// The code points with the Unicode White_Space property.
bool is_unicode_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Leading and trailing Unicode white space removed; `s` is valid UTF-8.
std::string trim_unicode(std::string_view s) {
  // begin is where the first non-space code point starts and end is where the last one ends. For "
  // ab" followed by U+3000, begin is 2 and end is 4, and the three-byte U+3000 is dropped.
  size_t begin = 0, end = 0;
  bool seen = false;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t len = utf8_decode(s, i, cp);
    // An undecodable byte counts as one non-space byte, since cp stays 0, so it is kept inside the
    // result.
    if (len == 0) len = 1;
    if (!is_unicode_space(cp)) {
      if (!seen) begin = i;
      seen = true;
      end = i + len;
    }
    i += len;
  }
  // Empty or all-space input gives an empty string.
  return seen ? std::string(s.substr(begin, end - begin)) : std::string();
}

// Works on raw bytes, so a tab counts as control, while every byte of a multibyte UTF-8 character
// is 0x80 or more and passes.
bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Two uppercase hex digits, e.g. 0x2F gives "%2F".
std::string hex_escape(unsigned char c) { return fmt::format("%{:02X}", c); }

// application/x-www-form-urlencoded.
std::string form_encode(std::string_view s) {
  // Each byte outside the kept set is escaped on its own, so "red café" becomes "red+caf%C3%A9".
  std::string out;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_')
      out += ch;
    else if (c == ' ')
      out += '+';
    else
      out += hex_escape(c);
  }
  return out;
}

// One path segment: a "/" or "?" in an id stays inside the segment, and "." or ".." cannot
// climb out of /photos/.
std::string path_segment_encode(std::string_view s) {
  // "." and ".." are escaped as a whole ("%2E%2E"), so the server sees a literal segment; "..." or
  // "a.b" keep their dots.
  const bool only_dots = !s.empty() && s.find_first_not_of('.') == std::string_view::npos && s.size() <= 2;
  std::string out;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '~' || (c == '.' && !only_dots) || c == '!' || c == '$' || c == '&' ||
                      c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' ||
                      c == '=' || c == ':' || c == '@';
    // '/', '?', '#', '%', spaces and all non-ASCII bytes are escaped, so an id such as "a/b"
    // becomes "a%2Fb".
    out += keep ? std::string(1, ch) : hex_escape(c);
  }
  return out;
}

struct UrlParts {
  std::string scheme, host, port;
};

std::optional<UrlParts> url_parts(const std::string& url) {
  // The unique_ptr releases the parsed handle on every return path, including the early failures.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
    char* v = nullptr;
    if (curl_url_get(u.get(), which, &v, flags) != CURLUE_OK || !v) return false;
    out = lower_ascii(v);
    curl_free(v);
    return true;
  };
  if (!part(CURLUPART_SCHEME, 0, parts.scheme) || !part(CURLUPART_HOST, 0, parts.host) ||
      !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.port))
    return std::nullopt;
  return parts;
}

// An address that does not parse is never the same origin as anything.
bool same_origin(const std::string& a, const std::string& b) {
  auto pa = url_parts(a), pb = url_parts(b);
  return pa && pb && pa->scheme == pb->scheme && pa->host == pb->host && pa->port == pb->port;
}

// Only those two host names are loopback here; the comparison follows the lowercasing, so
// "LOCALHOST" matches.
bool is_loopback_http(const std::string& url) {
  auto p = url_parts(url);
  return p && p->scheme == "http" && (p->host == "127.0.0.1" || p->host == "localhost");
}

// The first request in the process runs curl's global setup exactly once, even when several
// threads call get at the same time.
void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Service replies: a syntax error keeps the reader's description; a repeated key is an error too.
Result<json> parse_reply(const std::string& body) {
  // The first, lenient parse supplies the reader's own syntax-error text; the strict parse runs
  // only once the body is syntactically valid.
  auto loose = parse_json(body);
  if (!loose) return fail(json_reader_words(loose.error().message()));
  return parse_json(body, true);
}

std::optional<std::string> string_member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  // A member of another type counts as absent; service text is cleaned here, as it is read.
  return strip_control_chars(it->get_ref<const std::string&>());
}

// Accepts integers from 0 to UINT32_MAX whether the JSON library stored them signed or unsigned.
// Floats such as 4000.0, negative values and values of 4294967296 or more give none, which makes a
// photo without a usable width or height unreadable.
std::optional<uint32_t> u32_member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    if (v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  if (it->is_number_integer()) {
    const int64_t v = it->get<int64_t>();
    if (v < 0 || v > static_cast<int64_t>(UINT32_MAX)) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  return std::nullopt;
}

const json* object_member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_object()) return nullptr;
  // The pointer refers into `obj` and stays valid only while `obj` is alive and unchanged.
  return &*it;
}

// The first `max_chars` characters of a body read as text; empty when it is not text. A body
// cut at the read cap may end inside a character: that partial character is dropped.
std::string body_prefix(std::string_view body, bool truncated, size_t max_chars) {
  std::string_view text = body;
  // A body cut at the cap may end mid-character. Dropping one to three bytes restores it: a
  // trailing lone C3 from "é" goes after one step. Invalid text that was not cut, or that stays
  // invalid, gives an empty prefix.
  if (!model::is_valid_utf8(text) && truncated) {
    for (size_t cut = 1; cut <= 3 && cut <= text.size(); ++cut)
      if (model::is_valid_utf8(text.substr(0, text.size() - cut))) {
        text = text.substr(0, text.size() - cut);
        break;
      }
  }
  if (!model::is_valid_utf8(text)) return {};
  size_t i = 0, chars = 0;
  // Counts code points. The max with 1 keeps the loop moving even if a position does not decode.
  while (i < text.size() && chars < max_chars) {
    uint32_t cp = 0;
    i += std::max<size_t>(1, utf8_decode(text, i, cp));
    ++chars;
  }
  // Stripping happens after the cut, so removed control characters make the result shorter than
  // max_chars.
  return strip_control_chars(text.substr(0, i));
}

}  // namespace

// ---- records ----

std::string strip_control_chars(std::string_view text) {
  // Works byte by byte: "a\tb" followed by ESC and "[31m" becomes "a b[31m". C1 controls are the
  // two-byte forms C2 80 to C2 9F, and both bytes are dropped together.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t' || c == '\n' || c == '\r') {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      continue;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // U+0080..U+009F
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Only id, width, height and urls.raw are required; every other field falls back to a default.
std::optional<UnsplashPhoto> parse_unsplash_photo(const json& value) {
  if (!value.is_object()) return std::nullopt;
  UnsplashPhoto p;
  auto id = string_member(value, "id");
  auto width = u32_member(value, "width");
  auto height = u32_member(value, "height");
  const json* urls = object_member(value, "urls");
  std::optional<std::string> raw = urls ? string_member(*urls, "raw") : std::nullopt;
  if (!id || !width || !height || !raw) return std::nullopt;
  p.id = std::move(*id);
  p.width = *width;
  p.height = *height;
  p.raw_url = std::move(*raw);
  // alt_description is used only when description is absent or not a string; an empty description
  // string is kept as it is.
  if (auto d = string_member(value, "description"))
    p.description = std::move(*d);
  else if (auto alt = string_member(value, "alt_description"))
    p.description = std::move(*alt);
  p.color = string_member(value, "color").value_or("");
  const json* user = object_member(value, "user");
  p.author = (user ? string_member(*user, "name") : std::nullopt).value_or("Unknown");
  const json* links = object_member(value, "links");
  // Without links both addresses stay empty, and an empty download_location makes download skip
  // the tracking request.
  if (links) {
    p.page_url = string_member(*links, "html").value_or("");
    p.download_location = string_member(*links, "download_location").value_or("");
  }
  return p;
}

ordered_json serialize_unsplash_photo(const UnsplashPhoto& p) {
  // ordered_json keeps insertion order, so the keys come out in this fixed order under camelCase
  // names rather than the service's own.
  ordered_json o = ordered_json::object();
  o["id"] = p.id;
  o["description"] = p.description;
  o["color"] = p.color;
  o["width"] = p.width;
  o["height"] = p.height;
  o["author"] = p.author;
  o["pageUrl"] = p.page_url;
  o["rawUrl"] = p.raw_url;
  o["downloadLocation"] = p.download_location;
  return o;
}

std::string photos_pretty_json(const std::vector<UnsplashPhoto>& photos) {
  ordered_json arr = ordered_json::array();
  for (const auto& p : photos) arr.push_back(serialize_unsplash_photo(p));
  return model::write_json_pretty(arr);
}

// ---- access key ----

Result<std::string> unsplash_access_key_from(const char* env_value, const fs::path& store_root) {
  std::string key;
  // The environment value wins only when it is valid UTF-8 and not blank after trimming; otherwise
  // the key file is tried.
  if (env_value && model::is_valid_utf8(env_value)) key = trim_unicode(env_value);
  const fs::path file = store_root / "unsplash_key";
  if (key.empty()) {
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open. A missing
    // file simply leaves the key empty.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      std::string text;
      char buf[4096];
      bool ok = true;
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
          // A read interrupted by a signal is retried rather than treated as an error.
          if (errno == EINTR) continue;
          ok = false;
          break;
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > 65536) {  // no key is this long
          ok = false;
          break;
        }
      }
      ::close(fd);
      // A read error, an oversized file or invalid UTF-8 leaves the key empty, giving the same
      // missing-key error as having no file.
      if (ok && model::is_valid_utf8(text)) key = trim_unicode(text);
    }
  }
  if (key.empty())
    return fail("no Unsplash access key — set UNSPLASH_ACCESS_KEY or write the key to " + display_path(file) +
                " (free key: " + kUnsplashDeveloperPage + ")");
  // The key goes into a request header, where a line break would start a header of its own.
  if (has_control(key)) return fail("the Unsplash access key holds control characters");
  return key;
}

Result<std::string> unsplash_access_key(const fs::path& store_root) {
  return unsplash_access_key_from(std::getenv("UNSPLASH_ACCESS_KEY"), store_root);
}

// ---- sizing ----

uint32_t unsplash_download_width(const UnsplashPhoto& photo, uint32_t canvas_width, uint32_t canvas_height) {
  // Width needed so the image covers the canvas both ways. A 6000×4000 photo on a 1080×1920 canvas
  // gives max(1080, 1920 × 1.5) = 2880; on 1920×1080 it gives max(1920, 1620) = 1920.
  uint32_t w = canvas_width;
  if (photo.height != 0) {
    const double x = std::max(static_cast<double>(canvas_width),
                              static_cast<double>(canvas_height) * static_cast<double>(photo.width) /
                                  static_cast<double>(photo.height));
    const double c = std::ceil(x);
    // A non-positive result gives 0, and anything at or above 4294967295 clamps to UINT32_MAX
    // before the cast.
    const uint32_t cover = !(c > 0) ? 0u : c >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(c);
    w = std::min(cover, photo.width);
  }
  // The floor of 2 covers photos with a width of 0 or 1; a photo with zero height gets the canvas
  // width.
  return std::max<uint32_t>(w, 2);
}

std::string unsplash_image_url(std::string_view raw_url, uint32_t width) {
  std::string url(raw_url);
  url += raw_url.find('?') != std::string_view::npos ? "&" : "?";
  url += fmt::format("w={}&fm=jpg&q=85&fit=max", width);
  return url;
}

std::string unsplash_send(std::string_view context, const UnsplashFailure& f) {
  // Status 0 shows the client's description; 401 and 403 get fixed texts without the body; any
  // other status shows its number and the body prefix.
  if (f.status == 0) return fmt::format("{}: {}", context, f.description);
  if (f.status == 401) return fmt::format("{}: Unsplash rejected the access key (401) — check the key", context);
  if (f.status == 403) return fmt::format("{}: Unsplash rate limit hit (403) — demo apps get 50 requests/hour", context);
  return fmt::format("{}: HTTP {} {}", context, f.status, f.body);
}

std::string canvas_orientation(uint32_t width, uint32_t height) {
  // Ratios within 0.05 of 1 are squarish: 1000×1050 gives 0.952, so squarish, and 1920×1080 gives
  // 1.78, so landscape.
  if (width == 0 || height == 0) return "landscape";
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  if (std::fabs(ratio - 1.0f) <= 0.05f) return "squarish";
  return ratio < 1.0f ? "portrait" : "landscape";
}

// ---- requests ----

struct UnsplashClient::Response {
  // The last status curl saw, which after redirects is the final response's; 0 when none arrived.
  long status = 0;
  std::string body;
  bool over_limit = false;       // a success body went past the read limit
  bool body_truncated = false;   // an error body was cut at its cap
  bool ok = false;               // the transfer itself completed
  std::string error;             // the transport's description when !ok
};

UnsplashClient::UnsplashClient(std::string api_base) : api_base_(std::move(api_base)) {}
// Only this constructor permits plain http, and only to loopback hosts.
UnsplashClient::UnsplashClient(std::string api_base, LoopbackHttpForTests)
    : api_base_(std::move(api_base)), loopback_http_(true) {}

// Any https address passes; http passes only for a loopback host on a client built with the test
// tag. Everything else is refused before a connection is made.
bool UnsplashClient::address_allowed(const std::string& url) const {
  auto p = url_parts(url);
  if (!p) return false;
  if (p->scheme == "https") return true;
  return loopback_http_ && is_loopback_http(url);
}

namespace {

// get and write_body share this through CURLOPT_WRITEDATA; the handle lets the callback read the
// status while the body arrives.
struct Sink {
  CURL* handle = nullptr;
  std::string* body = nullptr;
  uint64_t limit = 0;
  bool over_limit = false;
  bool error_truncated = false;
};

// The status is checked on each chunk. An error body fills up to 64 KiB and then aborts with
// error_truncated set. A success body aborts as soon as it would pass `limit` (exactly `limit`
// bytes is allowed). Returning CURL_WRITEFUNC_ERROR makes curl_easy_perform fail, so the response
// is not ok.
size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // The min keeps room at 0 instead of wrapping once the body has reached the cap.
    const uint64_t room = kErrorBodyLimit - std::min<uint64_t>(kErrorBodyLimit, sink->body->size());
    if (n > room) {
      sink->body->append(data, static_cast<size_t>(room));
      sink->error_truncated = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } else if (sink->body->size() + n > sink->limit) {
    sink->over_limit = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink->body->append(data, n);
  return n;
}

// Frees the header list and the handle when a request ends; `h` is null when curl_easy_init fails,
// which get checks.
struct CurlHandle {
  CURL* h = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    if (headers) curl_slist_free_all(headers);
    if (h) curl_easy_cleanup(h);
  }
};

}  // namespace

UnsplashClient::Response UnsplashClient::get(const std::string& url, bool api_headers, const std::string& key) const {
  Response r;
  if (!address_allowed(url)) {
    r.error = "only https addresses are allowed";
    return r;
  }
  curl_init_once();
  CurlHandle c;  // a fresh client per request: nothing is kept between calls
  if (!c.h) {
    r.error = "could not create an HTTP client";
    return r;
  }
  // Must outlive curl_easy_perform, which writes its failure text here.
  char errbuf[CURL_ERROR_SIZE] = {0};
  Sink sink{c.h, &r.body, read_limit_, false, false};
  const bool plain_loopback = loopback_http_ && is_loopback_http(url);
  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  // Plain http is allowed only for loopback test addresses, and redirects below are https only
  // even then.
  curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, plain_loopback ? "http,https" : "https");
  curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // Fewer than 1 byte per second for kReadTimeoutSec seconds aborts the transfer.
  curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, kReadTimeoutSec);
  // Keeps curl from using signals for its time-outs, which matters in a threaded process.
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c.h, CURLOPT_USERAGENT, "melvox/0.1.0");
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &write_body);
  curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &sink);
  // Test requests to loopback skip any proxy set in the environment.
  if (plain_loopback) curl_easy_setopt(c.h, CURLOPT_NOPROXY, "*");
  // The key goes only to the API's own origin; curl drops the header itself when a redirect
  // leaves that host.
  if (api_headers && same_origin(url, api_base_) && address_allowed(api_base_)) {
    // The key is checked again because get can be called with a key that did not come from
    // unsplash_access_key.
    if (has_control(key)) {
      r.error = "the Unsplash access key holds control characters";
      return r;
    }
    c.headers = curl_slist_append(c.headers, ("Authorization: Client-ID " + key).c_str());
    c.headers = curl_slist_append(c.headers, "Accept-Version: v1");
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
  }
  const CURLcode code = curl_easy_perform(c.h);
  // Read even after a failed transfer: write_body's aborts still leave the error or success status
  // here.
  curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &r.status);
  r.over_limit = sink.over_limit;
  r.body_truncated = sink.error_truncated;
  r.ok = code == CURLE_OK;
  // curl's detailed buffer text is preferred over the generic code text, and either is stripped
  // before it reaches output.
  if (!r.ok) r.error = strip_control_chars(errbuf[0] ? errbuf : curl_easy_strerror(code));
  return r;
}

namespace {

// The failure text of a request that got no usable response, or nothing.
std::optional<std::string> request_failure(const UnsplashClient::Response& r, std::string_view context) {
  // Checked first, because an error body capped by write_body also leaves the transfer not ok.
  if (r.status >= 400) return unsplash_send(context, {r.status, {}, body_prefix(r.body, r.body_truncated, kErrorBodyChars)});
  // No status, or a redirect that could not be followed.
  if (r.status == 0 || (!r.ok && !r.over_limit && r.status >= 300 && r.status < 400))
    return unsplash_send(context, {0, r.error, {}});
  // A 2xx that failed mid-body, for example over the limit or timed out, falls through to
  // read_body.
  return std::nullopt;
}

// The body of a successful response, or the failure text of reading it.
Result<std::string> read_body(UnsplashClient::Response& r, std::string_view reading, uint64_t limit) {
  // Checked before ok because the over-limit abort also fails the transfer; this gives the limit
  // message instead of curl's write error.
  if (r.over_limit) return fail(fmt::format("{}: the body is larger than the read limit of {} bytes", reading, limit));
  if (!r.ok) return fail(fmt::format("{}: {}", reading, r.error));
  return std::move(r.body);
}

}  // namespace

Result<std::vector<UnsplashPhoto>> UnsplashClient::search(const std::string& key, const std::string& query,
                                                          const std::string& orientation, uint64_t count) const {
  // A count of 0 asks for 1 and anything over 30 asks for 30, e.g. 100 gives per_page=30.
  const uint64_t per_page = count == 0 ? 1 : std::min<uint64_t>(count, 30);
  std::string url = api_base_ + "/search/photos?query=" + form_encode(query) + "&per_page=" + std::to_string(per_page) +
                    "&content_filter=high";
  if (!orientation.empty()) url += "&orientation=" + form_encode(orientation);
  Response r = get(url, true, key);
  if (auto f = request_failure(r, "searching Unsplash")) return fail(*f);
  MV_TRY(std::string body, read_body(r, "reading Unsplash search response", read_limit_));
  auto value = parse_reply(body);
  if (!value) return fail("reading Unsplash search response: " + value.error().message());
  if (!value->is_object() || !value->contains("results") || !(*value)["results"].is_array())
    return fail("Unsplash search response has no results array");
  std::vector<UnsplashPhoto> photos;
  // Elements that do not parse are skipped, so fewer photos than per_page, even none, can come
  // back without an error.
  for (const auto& element : (*value)["results"])
    if (auto p = parse_unsplash_photo(element)) photos.push_back(std::move(*p));
  return photos;
}

Result<UnsplashPhoto> UnsplashClient::photo(const std::string& key, const std::string& id) const {
  // The id goes into one path segment, while the error context below shows it as given.
  Response r = get(api_base_ + "/photos/" + path_segment_encode(id), true, key);
  if (auto f = request_failure(r, "fetching Unsplash photo " + id)) return fail(*f);
  MV_TRY(std::string body, read_body(r, "reading Unsplash photo response", read_limit_));
  auto value = parse_reply(body);
  if (!value) return fail("reading Unsplash photo response: " + value.error().message());
  auto p = parse_unsplash_photo(*value);
  if (!p) return fail("Unsplash photo " + id + " response missing fields");
  return std::move(*p);
}

Result<std::vector<uint8_t>> UnsplashClient::download(const std::string& key, const UnsplashPhoto& photo,
                                                      uint32_t canvas_width, uint32_t canvas_height) const {
  // Tracking counts the download for the photographer; whatever it answers, the image comes
  // next. A tracking address off the API's origin would never get the key, so it is not asked.
  if (!photo.download_location.empty() && same_origin(photo.download_location, api_base_))
    (void)get(photo.download_location, true, key);
  const uint32_t w = unsplash_download_width(photo, canvas_width, canvas_height);
  // The image request carries no API headers and no key.
  Response r = get(unsplash_image_url(photo.raw_url, w), false, {});
  if (auto f = request_failure(r, "downloading Unsplash image")) return fail(*f);
  MV_TRY(std::string body, read_body(r, "reading Unsplash image bytes", read_limit_));
  // A successful but empty body is a failure, so a returned image always holds at least one byte.
  if (body.empty()) return fail("Unsplash image download was empty");
  return std::vector<uint8_t>(body.begin(), body.end());
}

}  // namespace melvox::cli

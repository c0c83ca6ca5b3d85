/*
 * Checks for a newer release with one GET and reports it without downloading anything.
 * check_for_update builds the endpoint from the base address, the fixed target "linux", this
 * machine's architecture and the running version. It refuses any address that is not https, except
 * plain http on the loopback, and fetches the body through libcurl into a size-capped buffer. A
 * 204 answer means no update. A 200 body goes to update_from_manifest, which checks the manifest's
 * shape and compares its version with the current one using the semantic-version parser.
 * cmd_check_for_update wraps this as a command that answers null or an info object.
 */
#include "app/update.hpp"

#include <curl/curl.h>
#include <sys/utsname.h>

#include <fmt/format.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/commands.hpp"

namespace melvox::app {

namespace {

constexpr long kConnectTimeoutMs = 10000;
constexpr long kTimeoutMs = 30000;
// The manifest body cap is 1 MiB (1 << 20 = 1048576 bytes); write_body aborts the transfer as soon
// as the collected text would pass it.
constexpr size_t kManifestLimit = size_t{1} << 20;

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement that itself contains `what` is
  // not replaced again and the loop always ends.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

std::string update_arch() {
  struct utsname u {};
  // A failed uname still yields a word, so the endpoint can always be built.
  if (uname(&u) != 0) return "unknown";
  std::string m = u.machine;
  // Some kernels report the BSD-style names; mapping them means "amd64" and "x86_64" ask for the
  // same build.
  if (m == "amd64") return "x86_64";
  if (m == "arm64") return "aarch64";
  return m;
}

namespace {

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  // Pre-release identifiers in their order, kept as text so compare_ident can choose numeric or
  // alphanumeric ordering; empty means a release.
  std::vector<std::string> pre;
};

bool parse_number(std::string_view s, uint64_t& out) {
  // At most 19 digits, so the value cannot overflow: 9999999999999999999 is below 2^64 ≈ 1.8e19. A
  // leading zero is refused except for "0" itself.
  if (s.empty() || s.size() > 19 || (s.size() > 1 && s[0] == '0')) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool ident_ok(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    // Empty pieces are kept, so "1..2" gives {"1", "", "2"}, and the empty piece later fails
    // ident_ok or parse_number.
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::optional<Version> parse_version(std::string_view s) {
  // Build metadata after '+' is checked identifier by identifier and then dropped, so it never
  // affects precedence.
  const size_t plus = s.find('+');
  if (plus != std::string_view::npos) {
    for (auto part : split(s.substr(plus + 1), '.'))
      if (!ident_ok(part)) return std::nullopt;
    s = s.substr(0, plus);
  }
  Version v;
  // The first '-' starts the pre-release, and later hyphens belong to its identifiers because
  // ident_ok allows '-'. For example, "1.2.3-rc-1.4+b7" gives the core 1.2.3 and the pre-release
  // {"rc-1", "4"}.
  const size_t dash = s.find('-');
  if (dash != std::string_view::npos) {
    for (auto part : split(s.substr(dash + 1), '.')) {
      if (!ident_ok(part)) return std::nullopt;
      uint64_t n;
      const bool numeric = part.find_first_not_of("0123456789") == std::string_view::npos;
      if (numeric && !parse_number(part, n)) return std::nullopt;  // no leading zeros
      v.pre.emplace_back(part);
    }
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch))
    return std::nullopt;
  return v;
}

int compare_ident(const std::string& a, const std::string& b) {
  const bool an = a.find_first_not_of("0123456789") == std::string::npos;
  const bool bn = b.find_first_not_of("0123456789") == std::string::npos;
  if (an && bn) {
    // Numeric identifiers have no leading zeros, so the longer one is larger ("10" > "9"); equal
    // lengths compare digit by digit.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (an != bn) return an ? -1 : 1;  // numeric identifiers sort first
  // Alphanumeric identifiers compare by byte value, so "Z" sorts before "a".
  return a < b ? -1 : a == b ? 0 : 1;
}

Result<const json*> member(const json& obj, const char* key, bool required) {
  auto it = obj.find(key);
  // A null member counts as absent, so an optional `notes: null` is accepted and a required
  // `version: null` is reported as missing.
  if (it == obj.end() || it->is_null()) {
    if (required) return fail(fmt::format("update manifest has no `{}`", key));
    return static_cast<const json*>(nullptr);
  }
  if (!it->is_string())
    return fail(fmt::format("update manifest: `{}` is not a string", key));
  return &*it;
}

Result<void> check_download(const json& obj, const std::string& where) {
  // Unlike member, this refuses a null url or signature; their text is only checked and never
  // returned.
  for (const char* key : {"url", "signature"}) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
      return fail(fmt::format("update manifest: {} has no `{}` text", where, key));
  }
  return {};
}

struct CurlHandle {
  // The handle is freed on every return path; a failed init leaves h null, which check_for_update
  // tests.
  CURL* h = curl_easy_init();
  ~CurlHandle() {
    if (h) curl_easy_cleanup(h);
  }
};

struct Body {
  std::string text;
  bool over = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* b = static_cast<Body*>(user);
  const size_t n = size * count;
  // Returning CURL_WRITEFUNC_ERROR makes curl_easy_perform fail; `over` lets the caller report the
  // size rather than curl's generic write error.
  if (b->text.size() + n > kManifestLimit) {
    b->over = true;
    return CURL_WRITEFUNC_ERROR;
  }
  b->text.append(data, n);
  return n;
}

bool plain_loopback(std::string_view url) {
  for (std::string_view prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/"})
    if (url.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

ordered_json update_info_to_value(const UpdateInfo& info) {
  ordered_json j;
  j["version"] = info.version;
  j["currentVersion"] = info.current_version;
  j["notes"] = info.notes ? ordered_json(*info.notes) : ordered_json(nullptr);
  return j;
}

std::string update_endpoint(std::string_view base_url, std::string_view target, std::string_view arch,
                            std::string_view current_version) {
  std::string path = kUpdateEndpointPath;
  replace_all(path, "{{target}}", target);
  replace_all(path, "{{arch}}", arch);
  replace_all(path, "{{current_version}}", current_version);
  std::string base(base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb) return std::nullopt;
  auto cmp = [](uint64_t x, uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(va->major, vb->major)) return c;
  if (int c = cmp(va->minor, vb->minor)) return c;
  if (int c = cmp(va->patch, vb->patch)) return c;
  // A pre-release sorts before its release.
  if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
  // Reached only when both are pre-releases of the same core; the identifiers are compared
  // pairwise, and the first difference decides.
  for (size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
    if (int c = compare_ident(va->pre[i], vb->pre[i])) return c;
  // When every shared identifier is equal, the longer list wins: "1.0.0-alpha" < "1.0.0-alpha.1".
  return cmp(va->pre.size(), vb->pre.size());
}

Result<std::optional<UpdateInfo>> update_from_manifest(std::string_view body, std::string_view current_version,
                                                       std::string_view platform) {
  // Duplicate keys are rejected, so a manifest cannot carry two different versions or addresses.
  auto parsed = parse_json(body, /*reject_duplicates=*/true);
  if (!parsed) return fail("update manifest is not valid JSON: " + parsed.error().message());
  const json& m = *parsed;
  if (!m.is_object()) return fail("update manifest is not a JSON object");
  MV_TRY(const json* version, member(m, "version", true));
  MV_TRY(const json* notes, member(m, "notes", false));
  // pub_date only has to be text when present; its value is not used.
  MV_TRY(const json* pub_date, member(m, "pub_date", false));
  (void)pub_date;
  auto platforms = m.find("platforms");
  if (platforms != m.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return fail("update manifest: `platforms` is not an object");
    // With a platforms map, only this platform's entry is checked (for example "linux-x86_64"), so
    // other entries may be malformed without failing.
    auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object())
      return fail(fmt::format("update manifest has no release for {}", platform));
    MV_TRY_VOID(check_download(*entry, std::string(platform)));
  } else {
    MV_TRY_VOID(check_download(m, "the release"));
  }
  const std::string remote = version->get<std::string>();
  auto order = compare_versions(remote, current_version);
  if (!order) return fail(fmt::format("update manifest: version \"{}\" is not a semantic version", remote));
  // An equal or older remote version is not an error: it answers "no update", the same as status
  // 204.
  if (*order <= 0) return std::optional<UpdateInfo>();
  UpdateInfo info{remote, std::string(current_version),
                  notes ? std::optional<std::string>(notes->get<std::string>()) : std::nullopt};
  return std::optional<UpdateInfo>(std::move(info));
}

Result<std::optional<UpdateInfo>> check_for_update(std::string_view base_url, std::string_view current_version) {
  const std::string target = "linux", arch = update_arch();
  const std::string url = update_endpoint(base_url, target, arch, current_version);
  const bool loopback = plain_loopback(url);
  // rfind at position 0 is a prefix test.
  if (url.rfind("https://", 0) != 0 && !loopback) return fail("update endpoint is not an https address");
  static std::once_flag once;
  // curl_global_init is not thread-safe, so it runs once per process, before the first handle is
  // made.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CurlHandle c;
  if (!c.h) return fail("update check failed: could not create an HTTP client");
  char errbuf[CURL_ERROR_SIZE] = {0};
  Body body;
  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  // The allowed protocol follows the check above, so only a loopback address may use http.
  curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
  // Redirects may only go to https, even from the loopback, and at most five are followed.
  curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(c.h, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  // Stops libcurl from using signals, for example for resolver timeouts, which matters when other
  // threads run.
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c.h, CURLOPT_USERAGENT, "melvox/0.1.0");
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &write_body);
  curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &body);
  // Proxies are bypassed for the loopback, so the local server is reached directly.
  if (loopback) curl_easy_setopt(c.h, CURLOPT_NOPROXY, "*");
  const CURLcode code = curl_easy_perform(c.h);
  // Checked before the curl code, because an oversized body also makes the transfer fail.
  if (body.over) return fail("update check failed: the manifest is larger than 1 MiB");
  if (code != CURLE_OK)
    return fail(std::string("update check failed: ") + (errbuf[0] ? errbuf : curl_easy_strerror(code)));
  long status = 0;
  curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
  // 204 means the server knows of no newer release.
  if (status == 204) return std::optional<UpdateInfo>();
  if (status != 200) return fail(fmt::format("update check failed: the release server answered status {}", status));
  // The platform key is "linux-" followed by the architecture word, matching the manifest's
  // platforms map.
  return update_from_manifest(body.text, current_version, target + "-" + arch);
}

Answer cmd_check_for_update(CommandContext& ctx, const json&) {
  // A non-empty base address in the context replaces the built-in release server.
  const std::string base = ctx.update_base_url.empty() ? std::string(kUpdateBaseUrl) : ctx.update_base_url;
  MV_ANSWER_TRY(std::optional<UpdateInfo> info, check_for_update(base, kAppVersion));
  // When there is no update, the page gets null.
  if (!info) return ok_answer(nullptr);
  return ok_answer(update_info_to_value(*info));
}

}  // namespace melvox::app

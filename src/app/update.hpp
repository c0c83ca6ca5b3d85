#pragma once
// The update check: one GET of the release manifest for this target, architecture and version.
// It only reports; nothing is downloaded or installed.
#include <optional>
#include <string>
#include <string_view>

#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::app {

inline constexpr const char* kAppVersion = "0.1.0";
// The release server of the embedded configuration.
inline constexpr const char* kUpdateBaseUrl = "https://updates.halvardtrenum.com";
inline constexpr const char* kUpdateEndpointPath = "/melvox/{{target}}/{{arch}}/{{current_version}}";

struct UpdateInfo {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
};
// {"version", "currentVersion", "notes"} in this order; notes null when absent.
ordered_json update_info_to_value(const UpdateInfo& info);

// The endpoint path with {{target}}, {{arch}} and {{current_version}} put in, after `base_url`.
std::string update_endpoint(std::string_view base_url, std::string_view target, std::string_view arch,
                            std::string_view current_version);

// The architecture word of this machine ("x86_64", "aarch64").
std::string update_arch();

// Semantic versions "MAJOR.MINOR.PATCH[-pre][+build]"; negative when a < b, 0 when equal in
// precedence. Nothing when either is not such a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// The manifest answered with status 200: {version, notes?, pub_date?, and either platforms with
// an entry {url, signature} for `platform`, or url and signature}. An update exists when its
// version is strictly greater than `current_version`.
Result<std::optional<UpdateInfo>> update_from_manifest(std::string_view body, std::string_view current_version,
                                                       std::string_view platform);

// Asks the release server at `base_url` (https; plain http only on the loopback, for tests).
// Status 204 means no update. Errors are the texts the command answers.
Result<std::optional<UpdateInfo>> check_for_update(std::string_view base_url, std::string_view current_version);

}  // namespace melvox::app

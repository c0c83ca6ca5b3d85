#pragma once
// The page's files, embedded compressed in the executable and served over the app's own scheme.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvox::app {

// The scheme the window loads the page from; the bridge answers only pages of this scheme.
inline constexpr const char* kUiScheme = "melvox";
inline constexpr const char* kUiStartUrl = "melvox://app/index.html";

struct UiFile {
  std::string mime;
  std::string body;  // decompressed
};

// The file at `path` ("/index.html"; "/" and "" mean the index), or nothing. A query or
// fragment is ignored; a path that leaves the page's folder ("..") is nothing.
std::optional<UiFile> ui_file(std::string_view path);
// Every embedded path, sorted.
std::vector<std::string> ui_file_paths();
// By extension; "application/octet-stream" when unknown.
std::string ui_mime_type(std::string_view path);

}  // namespace melvox::app

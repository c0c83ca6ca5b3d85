/*
 * Serves the page's files from gzip blobs linked into the program: ui_file trims the request path,
 * maps it to an embedded entry by exact match, decompresses that entry on each call and pairs it
 * with a MIME type chosen by extension.
 */
#include "app/ui_assets.hpp"

#include <zlib.h>

#include <cstddef>
#include <cstring>

namespace melvox::app {

struct EmbeddedUiFile {
  const char* path;
  const unsigned char* begin;
  const unsigned char* end;
};
extern const EmbeddedUiFile kEmbeddedUiFiles[];
extern const size_t kEmbeddedUiFileCount;

namespace {

std::optional<std::string> gunzip(const unsigned char* data, size_t size) {
  z_stream z{};
  // 16 + MAX_WBITS makes zlib expect a gzip header; the body is read in 32 KiB chunks, and
  // anything short of a complete stream yields nullopt.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  std::string out;
  char buf[1 << 15];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string ui_mime_type(std::string_view path) {
  struct Kind {
    const char* ext;
    const char* mime;
  };
  static const Kind kinds[] = {
      {".html", "text/html"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
      {".css", "text/css"},   {".svg", "image/svg+xml"},  {".png", "image/png"},
      {".json", "application/json"}, {".woff2", "font/woff2"}, {".ico", "image/x-icon"},
  };
  // Matched by case-sensitive suffix in table order, so "logo.PNG" falls through to
  // application/octet-stream.
  for (const auto& k : kinds)
    if (ends_with(path, k.ext)) return k.mime;
  return "application/octet-stream";
}

std::optional<UiFile> ui_file(std::string_view path) {
  // Query and fragment are dropped: "/app.js?v=2" looks up "/app.js".
  const size_t cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty() || path == "/") path = "/index.html";
  // Any "..", even inside a file name, is refused.
  if (path.find("..") != std::string_view::npos) return std::nullopt;
  for (size_t i = 0; i < kEmbeddedUiFileCount; ++i) {
    const EmbeddedUiFile& f = kEmbeddedUiFiles[i];
    if (path != f.path) continue;
    auto body = gunzip(f.begin, static_cast<size_t>(f.end - f.begin));
    if (!body) return std::nullopt;
    return UiFile{ui_mime_type(path), std::move(*body)};
  }
  return std::nullopt;
}

std::vector<std::string> ui_file_paths() {
  std::vector<std::string> out;
  for (size_t i = 0; i < kEmbeddedUiFileCount; ++i) out.emplace_back(kEmbeddedUiFiles[i].path);
  return out;
}

}  // namespace melvox::app

// backdrop set/config/clear/schema; search and fetch go to the photo-service handlers.
#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "cli/commands.hpp"
#include "component/config.hpp"
#include "component/schema.hpp"
#include "engine/backdrop_settings.hpp"
#include "media/backdrop.hpp"
#include "model/json_text.hpp"
#include "util/json.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

// Lets std::visit take one lambda per alternative of the command variant, and each lambda is an
// overload of one call operator.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// The deduction guide lets `Overloaded{...}` be written without naming the lambda types.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Extensions are matched after lowercasing, and one found in neither list makes `--kind`
// necessary.
constexpr const char* kImageExtensions[] = {"png", "jpg", "jpeg", "webp", "bmp", "tif", "tiff", "avif", "heic", "heif"};
constexpr const char* kVideoExtensions[] = {"mp4", "mov", "m4v", "mkv", "webm", "avi", "gif"};

// The text after the last dot of the final component; none without a dot or when the only
// dot starts the name.
std::optional<std::string> file_extension(const fs::path& file) {
  // For example, "clip.final.MP4" gives "MP4" and ".hidden" gives none, while "take." gives an
  // empty text that matches neither list.
  const std::string name = last_component(file);
  const size_t dot = name.rfind('.');
  if (name.empty() || dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

Result<bool> decide_is_image(const backdrop_cmd::Set& a) {
  // An explicit `--kind` wins over the extension; any spelling other than exactly "image" or
  // "video" is an error.
  if (a.kind) {
    if (*a.kind == "image") return true;
    if (*a.kind == "video") return false;
    return fail("unknown --kind `" + terminal_text(*a.kind) + "` (valid: image, video)");
  }
  // A missing extension becomes empty text, and only ASCII A–Z are lowered, so "JPG" matches
  // "jpg".
  std::string ext = terminal_text(file_extension(a.file).value_or(""));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (std::find(std::begin(kImageExtensions), std::end(kImageExtensions), ext) != std::end(kImageExtensions))
    return true;
  if (std::find(std::begin(kVideoExtensions), std::end(kVideoExtensions), ext) != std::end(kVideoExtensions))
    return false;
  // With no extension the message shows "`.`", asking for `--kind`.
  return fail("can't tell image from video for `." + ext + "` — pass --kind image|video");
}

CmdResult backdrop_set(const backdrop_cmd::Set& a) {
  std::error_code ec;
  (void)fs::status(a.file, ec);
  if (ec) return fail("backdrop file not found: " + display_path(a.file));
  // The kind and config are checked before the store is opened, and the project is looked up
  // before the copy, so bad input leaves the store untouched.
  MV_TRY(bool is_image, decide_is_image(a));
  MV_TRY(std::optional<json> config, parse_backdrop_config(a.config));
  MV_TRY(model::Store store, open_store());
  MV_TRY_VOID(find_project(store, a.project));

  auto meta = store.import_backdrop_file(a.file, is_image);
  if (!meta) return fail(importing_backdrop_context(meta.error()));
  // A positive duration is shown to one decimal, e.g. 12.34 becomes ", 12.3s"; otherwise nothing
  // is appended.
  const std::string duration = meta->duration_sec > 0 ? fmt::format(", {:.1f}s", meta->duration_sec) : "";
  print_line(fmt::format("imported {} backdrop: {} ({}x{}{})", is_image ? "image" : "video",
                         terminal_text(meta->name), meta->width, meta->height, duration));

  // The copy took its time outside the write lock; the change goes onto the latest copy.
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& latest) -> CmdResult {
    latest.background_video = std::move(*meta);
    // Without `--config`, the project keeps whatever backdrop config it already had.
    if (config) latest.background_video_config = std::move(*config);
    return {};
  }));
  print_line("set backdrop on " + terminal_text(a.project));
  return {};
}

CmdResult backdrop_config(const backdrop_cmd::Config& a) {
  MV_TRY(std::optional<json> config, parse_backdrop_config(a.config));
  MV_TRY(model::Store store, open_store());
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& project) -> CmdResult {
    // The check runs on the copy read inside the transaction, so a backdrop cleared meanwhile is
    // seen.
    if (!project.background_video) return fail("project has no backdrop — set one first (`backdrop set`/`fetch`)");
    project.background_video_config = std::move(*config);
    return {};
  }));
  print_line("updated backdrop config on " + terminal_text(a.project));
  return {};
}

CmdResult backdrop_clear(const backdrop_cmd::Clear& a) {
  MV_TRY(model::Store store, open_store());
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& project) -> CmdResult {
    // Clearing a project without a backdrop is not an error: it notes that, still saves, and
    // reports success.
    if (!project.background_video) print_line("(project had no backdrop)");
    project.background_video.reset();
    return {};
  }));
  print_line("cleared backdrop on " + terminal_text(a.project));
  return {};
}

CmdResult backdrop_schema() {
  // The printed default is the schema's normalization of an empty object, that is, the value every
  // field takes when unset.
  const component::ConfigSchema schema = engine::backdrop_config_schema();
  json out = json::object();
  out["schema"] = component::to_json_value(schema);
  out["default"] = component::normalize_config(schema, json::object());
  print_line(model::write_json_pretty(out));
  return {};
}

}  // namespace

CmdResult run_backdrop(const Backdrop& command) {
  // Search and fetch go straight to their photo-service handlers; the other sub-commands are
  // handled in this file.
  return std::visit(Overloaded{
                        [](const backdrop_cmd::Set& a) { return backdrop_set(a); },
                        [](const backdrop_cmd::Search& a) { return run_backdrop_search(a); },
                        [](const backdrop_cmd::Fetch& a) { return run_backdrop_fetch(a); },
                        [](const backdrop_cmd::Config& a) { return backdrop_config(a); },
                        [](const backdrop_cmd::Clear& a) { return backdrop_clear(a); },
                        [](const backdrop_cmd::Schema&) { return backdrop_schema(); },
                    },
                    command);
}

}  // namespace melvox::cli

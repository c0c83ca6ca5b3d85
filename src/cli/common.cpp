/*
 * Holds the helpers that every CLI command shares. They find the data directory and open the
 * store, load projects and change them inside a write transaction, parse kind words and resolution
 * presets, and escape text for the terminal. store_root_from picks the root from the environment
 * variable, XDG_DATA_HOME or the home folder, and open_store opens the "store" folder under it.
 * update_project is the one read-modify-write path: it begins the transaction, loads the project,
 * applies the change, saves and commits. Error texts are built from context phrases placed before
 * the underlying message.
 */
#include "cli/common.hpp"

#include "component/config.hpp"
#include "engine/backdrop_settings.hpp"
#include "media/backdrop.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "model/json_text.hpp"
#include "util/decimal.hpp"
#include "util/json.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

// The app config's file name appears only in error messages; its text is the embedded JSON below,
// which store_root reads for the identifier.
const char* const kAppConfigFileName = "melvox.conf.json";
const char* const kAppConfigJson = R"({
  "productName": "Melvox",
  "version": "0.1.0",
  "identifier": "com.halvardtrenum.melvox"
})";

std::string lossy_utf8(std::string_view s) { return model::lossy_utf8(s); }

std::string terminal_text(std::string_view s) {
  const std::string text = lossy_utf8(s);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += fmt::format("\\x{:02x}", c);
      }
      continue;
    }
    // C1 controls are U+0080..U+009F (C2 80..C2 9F); the line and paragraph separators are
    // U+2028 and U+2029 (E2 80 A8, E2 80 A9).
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
      ++i;
      continue;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u{2028}" : "\\u{2029}";
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Paths are shown through the same escaping, so a file name with a newline still prints on one
// line.
std::string display_path(const fs::path& p) { return terminal_text(p.native()); }

// Writes the bytes as given plus a newline; embedded NUL bytes are kept, since the length comes
// from the view.
void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::string shortest_f32(float v) { return shortest_decimal(v); }

// Trailing slashes and "/." are stripped repeatedly: "/a/b/./" gives "b". Results of ".", "..",
// "/" or empty all return "".
std::string last_component(const fs::path& p) {
  std::string s = p.native();
  for (;;) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "/.") == 0) {
      s.erase(s.size() - 2);
      continue;
    }
    break;
  }
  size_t slash = s.rfind('/');
  std::string last = slash == std::string::npos ? s : s.substr(slash + 1);
  if (last == "." || last == ".." || last == "/") return {};
  return last;
}

namespace {

// A non-empty HOME wins; otherwise the home folder comes from the passwd entry of the real user
// id, and the 16 KiB buffer holds that entry's strings.
std::optional<std::string> home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home);
  struct passwd pw;
  struct passwd* result = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir)
    return std::string(result->pw_dir);
  return std::nullopt;
}

}  // namespace

// Takes its inputs as arguments instead of reading the environment. An explicit store dir is used
// only when it is valid UTF-8. Otherwise the root is an absolute XDG_DATA_HOME plus the config's
// identifier, or HOME/.local/share plus the identifier.
Result<fs::path> store_root_from(const char* store_dir_env, std::string_view config_name, std::string_view config_json,
                                 const char* xdg_data_home, const char* home) {
  if (store_dir_env && model::is_valid_utf8(store_dir_env)) return fs::path(store_dir_env);
  auto cfg = parse_json(config_json);
  if (!cfg) return fail("parsing " + std::string(config_name) + ": " + cfg.error().message());
  // The embedded config must be an object with a string "identifier"; anything else fails before
  // any directory is chosen.
  if (!cfg->is_object() || !cfg->contains("identifier") || !(*cfg)["identifier"].is_string())
    return fail(std::string(config_name) + " has no identifier");
  const std::string identifier = (*cfg)["identifier"].get<std::string>();
  // XDG: a relative XDG_DATA_HOME is ignored.
  fs::path data;
  if (xdg_data_home && *xdg_data_home && xdg_data_home[0] == '/') {
    data = xdg_data_home;
  } else if (home && *home) {
    // E.g. with XDG_DATA_HOME unset and home "/home/u", the root is
    // "/home/u/.local/share/<identifier>".
    data = fs::path(home) / ".local" / "share";
  } else {
    return fail("no OS data dir");
  }
  return data / identifier;
}

Result<fs::path> store_root() {
  auto home = home_dir();
  return store_root_from(std::getenv("TOVRA_STORE_DIR"), kAppConfigFileName, kAppConfigJson,
                         std::getenv("XDG_DATA_HOME"), home ? home->c_str() : nullptr);
}

Result<model::Store> open_store() {
  MV_TRY(fs::path root, store_root());
  // The store always lives in the "store" subfolder of the root.
  fs::path dir = root / "store";
  auto store = model::Store::open(dir);
  if (!store) return fail("opening store at " + display_path(dir) + ": " + store.error().message());
  return std::move(*store);
}

// Tells a load error, which passes through the store's message, apart from a missing project,
// which fails with a hint to run the list command.
Result<model::Project> find_project(model::Store& store, const std::string& id) {
  auto loaded = store.load(id);
  if (!loaded) return fail(loaded.error().message());
  if (!*loaded) return fail("project " + terminal_text(id) + " not found (try `melvox cli project list`)");
  return std::move(**loaded);
}

CmdResult update_project(model::Store& store, const std::string& id,
                         const std::function<CmdResult(model::Project&)>& change) {
  // The write transaction starts before the load, so the change is applied to the latest saved
  // copy and not to one read earlier.
  auto transaction = store.begin_write();
  if (!transaction) return fail(transaction.error().message());
  MV_TRY(model::Project project, find_project(store, id));
  // A failing change returns here, before anything is saved or committed.
  MV_TRY_VOID(change(project));
  auto saved = store.save(project);
  if (!saved) return fail(saved.error().message());
  auto committed = transaction->commit();
  if (!committed) return fail(committed.error().message());
  return {};
}

// Maps user spellings to the three canonical words, e.g. "time-visuals" or "hud" gives
// "timevisual"; matching is exact and case-sensitive.
Result<std::string> parse_component_kind(std::string_view text) {
  if (text == "template" || text == "templates") return std::string("template");
  if (text == "background" || text == "backgrounds") return std::string("background");
  if (text == "timevisual" || text == "timevisuals" || text == "time-visual" || text == "time-visuals" ||
      text == "hud")
    return std::string("timevisual");
  return fail("unknown kind `" + terminal_text(text) + "` (valid: template, background, timevisual)");
}

// Returns the first preset whose name matches. The list of valid names is built during the scan
// and is complete only when no preset matched, which is the only case that uses it.
Result<std::pair<uint32_t, uint32_t>> resolution_preset(std::string_view name) {
  std::string valid;
  for (const auto& p : kCanvasPresets) {
    if (name == p.name) return std::pair<uint32_t, uint32_t>{p.width, p.height};
    if (!valid.empty()) valid += ", ";
    valid += p.name;
  }
  return fail("unknown resolution `" + terminal_text(name) + "` (valid: " + valid + ")");
}

std::string project_pretty_json(const model::Project& project) { return model::project_pretty_json(project); }

// Lines and summaries are written as pretty JSON arrays in ordered_json, which keeps the key order
// that the model's value builders produce.
std::string lines_pretty_json(const std::vector<model::LyricLine>& lines) {
  ordered_json arr = ordered_json::array();
  for (const auto& l : lines) arr.push_back(model::lyric_line_to_value(l));
  return model::write_json_pretty(arr);
}

std::string summaries_pretty_json(const std::vector<model::ProjectSummary>& summaries) {
  ordered_json arr = ordered_json::array();
  for (const auto& s : summaries) arr.push_back(model::project_summary_to_value(s));
  return model::write_json_pretty(arr);
}

std::string writing_context(const fs::path& out, const std::string& fs_error) {
  return "writing " + display_path(out) + ": " + fs_error;
}
std::string rendering_frame_context(uint64_t frame, const Error& render_error) {
  return "rendering frame " + std::to_string(frame) + ": " + render_error.message();
}
std::string gpu_renderer_context(const Error& renderer_error) {
  return "creating GPU renderer: " + renderer_error.message();
}
std::string importing_backdrop_context(const Error& import_error) {
  return "importing backdrop: " + import_error.message();
}
std::string probing_image_context(const Error& probe_error) {
  return "probing downloaded image: " + probe_error.message();
}
// Unlike the string helpers above, these add the phrase as context on the error chain, so the
// cause is kept.
Error render_frame_context(Error e, uint64_t frame) {
  return std::move(e).context("rendering frame " + std::to_string(frame));
}
Error copy_audio_context(Error e, const fs::path& source) {
  return std::move(e).context("copying audio " + display_path(source));
}

std::string json_reader_words(std::string m) {
  if (m.rfind("[json.exception.", 0) == 0) {
    size_t close = m.find("] ");
    if (close != std::string::npos) m.erase(0, close + 2);
  }
  return m;
}

// No --config gives an empty optional, and the caller keeps the stored config. Otherwise the text
// must parse and pass the backdrop schema, and the validated value is what gets returned.
Result<std::optional<json>> parse_backdrop_config(const std::optional<std::string>& text) {
  if (!text) return std::optional<json>{};
  auto parsed = parse_json(*text);
  if (!parsed) return fail("--config is not valid JSON: " + json_reader_words(parsed.error().message()));
  auto validated = component::validate_config(engine::backdrop_config_schema(), *parsed);
  if (!validated) {
    std::string report = "invalid backdrop config:\n";
    // Each schema problem goes on its own escaped bullet line, followed by a hint naming the
    // command that shows the fields.
    for (const auto& problem : validated.error()) report += "  - " + terminal_text(problem) + "\n";
    report += "(see `melvox cli backdrop schema` for the fields)";
    return fail(report);
  }
  return std::optional<json>{std::move(*validated)};
}

}  // namespace melvox::cli

#pragma once
// Helpers every command handler shares: the store root, the store, project lookup, kind words,
// canvas presets, output lines, JSON printing and the error texts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/project.hpp"
#include "model/store.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::cli {

// Every handler returns success or an error whose outermost message is the text to show.
using CmdResult = Result<void>;

// The embedded application configuration (only its "identifier" is read here).
extern const char* const kAppConfigFileName;
extern const char* const kAppConfigJson;

// Where the store lives: TOVRA_STORE_DIR when set and valid UTF-8 (exactly as set), else the
// per-user data directory joined with the application identifier.
Result<std::filesystem::path> store_root();
// Same, with the configuration text and the environment lookups given (for tests).
Result<std::filesystem::path> store_root_from(const char* store_dir_env, std::string_view config_name,
                                              std::string_view config_json, const char* xdg_data_home,
                                              const char* home);

Result<model::Store> open_store();
Result<model::Project> find_project(model::Store& store, const std::string& id);
// One read-modify-write of a project inside an immediate write transaction: finds it, lets
// `change` check and edit it (a failure stores nothing), saves and commits.
CmdResult update_project(model::Store& store, const std::string& id,
                         const std::function<CmdResult(model::Project&)>& change);

// "template", "background" or "timevisual".
Result<std::string> parse_component_kind(std::string_view text);
inline constexpr const char* kKindWords[] = {"template", "background", "timevisual"};

struct CanvasPreset {
  const char* name;
  uint32_t width;
  uint32_t height;
};
inline constexpr CanvasPreset kCanvasPresets[] = {
    {"landscape", 1920, 1080},
    {"vertical", 1080, 1920},
    {"square", 1080, 1080},
};
Result<std::pair<uint32_t, uint32_t>> resolution_preset(std::string_view name);

inline std::string error_to_string(const Error& e) { return e.message(); }

std::string project_pretty_json(const model::Project& project);
std::string lines_pretty_json(const std::vector<model::LyricLine>& lines);
std::string summaries_pretty_json(const std::vector<model::ProjectSummary>& summaries);

// Error-text builders.
std::string writing_context(const std::filesystem::path& out, const std::string& fs_error);
std::string rendering_frame_context(uint64_t frame, const Error& render_error);
std::string gpu_renderer_context(const Error& renderer_error);
std::string importing_backdrop_context(const Error& import_error);
std::string probing_image_context(const Error& probe_error);
Error render_frame_context(Error e, uint64_t frame);
Error copy_audio_context(Error e, const std::filesystem::path& source);

// One line to standard output.
void print_line(std::string_view text);

// Stored or typed text as the tool's tables and messages show it: control characters (C0, C1,
// DEL, U+2028, U+2029) escaped ("\n", "\x1b", "\u{85}", "\u{2028}"), invalid UTF-8 replaced,
// so no text can fake a row or reach the terminal as an escape sequence. JSON output is raw.
std::string terminal_text(std::string_view s);
// A path as shown in messages: its bytes as terminal_text shows them.
std::string display_path(const std::filesystem::path& p);
std::string lossy_utf8(std::string_view s);

// A 32-bit float in its shortest form without an exponent ("19.99", "400", "NaN", "inf").
std::string shortest_f32(float v);

// The last component of a path the way users mean it ("a/b.mp3/" gives "b.mp3"); empty when
// there is none ("/", "..").
std::string last_component(const std::filesystem::path& p);

// The JSON reader's own words, without the library's exception tag.
std::string json_reader_words(std::string message);

// The backdrop settings of --config: absent without it; otherwise strictly validated, or the
// report of every problem.
Result<std::optional<json>> parse_backdrop_config(const std::optional<std::string>& text);

}  // namespace melvox::cli

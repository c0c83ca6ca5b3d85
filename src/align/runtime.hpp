#pragma once
// Where the alignment service lives: its interpreter, script, package folder and model folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace melvox::align {

struct AlignRuntime {
  std::filesystem::path python;
  std::optional<std::filesystem::path> site_packages;
  std::filesystem::path script;
  std::filesystem::path models;
  bool resource_models = false;  // the models ship with the service: it runs offline
  bool operator==(const AlignRuntime&) const = default;
};

// A relative path with forward slashes ("align-service/runtime/venv") to the absolute path of
// that file or folder, or nothing when it does not exist.
using ResourceResolver = std::function<std::optional<std::filesystem::path>(std::string_view relative)>;

// An environment variable as text; unset, or not valid UTF-8, gives nothing.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

Result<AlignRuntime> resolve_align_runtime(const ResourceResolver& resolver, const std::filesystem::path& data_dir,
                                           const EnvLookup& env = process_env);

// Removes the Windows verbatim prefix ("\\?\", "\\?\UNC\") so the child gets plain paths.
std::filesystem::path strip_verbatim_prefix(const std::filesystem::path& p);

// The first candidate holding "align-service/align_server.py".
std::optional<std::filesystem::path> find_align_service_base(const std::vector<std::filesystem::path>& candidates);
std::optional<std::filesystem::path> resolve_in_base_dir(const std::optional<std::filesystem::path>& base,
                                                         std::string_view relative);

// Where the command-line tool looks for the service: beside its own executable ("../Resources",
// then the executable's folder and its ancestors, six folders at most). Never the current
// folder's ancestors: a program found wherever the user happens to stand is not run.
std::vector<std::filesystem::path> cli_candidate_dirs(const std::optional<std::filesystem::path>& executable);
Result<AlignRuntime> resolve_align_runtime_for_cli(const std::filesystem::path& data_dir);
Result<AlignRuntime> resolve_align_runtime_for_cli(const std::filesystem::path& data_dir,
                                                   const std::optional<std::filesystem::path>& executable,
                                                   const EnvLookup& env);

// The desktop entry: the shell's resource folder (the one holding align-service) and its
// application data folder, or the shell's error text for the latter.
Result<AlignRuntime> resolve_align_runtime_for_app(const std::optional<std::filesystem::path>& resource_dir,
                                                   const Result<std::filesystem::path>& data_dir,
                                                   const EnvLookup& env = process_env);

// The running executable's path (/proc/self/exe), when it can be read.
std::optional<std::filesystem::path> current_executable();

}  // namespace melvox::align

/*
 * Works out where the alignment service's Python, its site-packages, its script and its model
 * folder are. resolve_align_runtime does the work: each item comes from an environment variable
 * when one is set, otherwise from a ResourceResolver that maps a relative path to an existing one,
 * and models fall back to the data folder. The CLI entry builds that resolver from the first
 * directory near the executable that holds align-service/align_server.py; the app entry builds it
 * from a given resource folder. Windows verbatim prefixes are stripped before the paths are
 * returned.
 */
#include "align/runtime.hpp"

#include <cstdlib>
#include <system_error>

#include "model/json_text.hpp"

namespace melvox::align {

namespace fs = std::filesystem;

namespace {

bool path_exists(const fs::path& p) {
  // An error such as a denied permission counts as absent rather than failing.
  std::error_code ec;  // links followed; readable metadata of any kind of entry counts
  return fs::exists(p, ec) && !ec;
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  // A missing path or an error both give false.
  return fs::is_directory(p, ec);
}

// Tries the Windows layout Lib/site-packages first, then the first lib/python3* folder that holds
// site-packages; with several python3 folders the pick follows directory order.
Result<fs::path> venv_site_packages(const fs::path& venv) {
  fs::path windows = venv / "Lib" / "site-packages";
  if (is_folder(windows)) return windows;
  std::error_code ec;
  fs::directory_iterator it(venv / "lib", ec);
  if (!ec) {
    // The file system's own order, on purpose: no sorting.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      // An iteration error ends the search, which then reports failure.
      if (ec) break;
      std::string name = model::lossy_utf8(it->path().filename().native());
      if (name.size() >= 7 && name.starts_with("python3") && is_folder(it->path() / "site-packages"))
        return it->path() / "site-packages";
    }
  }
  return fail("bundled venv has no site-packages under " + model::lossy_utf8(venv.native()));
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is unset and one that is not valid UTF-8 both read as unset.
  if (!v || !model::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

// For example \\?\C:\x becomes C:\x and \\?\UNC\host\share becomes \\host\share. The UNC form is
// tested first because it also starts with the shorter prefix.
fs::path strip_verbatim_prefix(const fs::path& p) {
  std::string text = model::lossy_utf8(p.native());
  if (text.starts_with("\\\\?\\UNC\\")) return fs::path("\\\\" + text.substr(8));
  if (text.starts_with("\\\\?\\")) return fs::path(text.substr(4));
  return p;
}

Result<AlignRuntime> resolve_align_runtime(const ResourceResolver& resolver, const fs::path& data_dir,
                                           const EnvLookup& env) {
  AlignRuntime rt;
  // The override is only checked for existence, and no site-packages is set with it, since the
  // venv lookup lives in the else branch.
  if (auto python = env("TOVRA_ALIGN_PYTHON")) {
    if (!path_exists(*python)) return fail("TOVRA_ALIGN_PYTHON does not exist: " + *python);
    rt.python = *python;
  } else {
    // The POSIX interpreter layout is tried before the Windows one.
    auto found = resolver("align-service/runtime/python/bin/python3");
    if (!found) found = resolver("align-service/runtime/python/python.exe");
    if (!found)
      return fail(
          "No bundled Python interpreter found (align-service/runtime/python). Build it with "
          "align-service/setup-runtime.sh, or set TOVRA_ALIGN_PYTHON for dev.");
    rt.python = *found;
    auto venv = resolver("align-service/runtime/venv");
    if (!venv) return fail("bundled venv not found (align-service/runtime/venv)");
    MV_TRY(fs::path site, venv_site_packages(*venv));
    rt.site_packages = site;
  }

  // The variable is taken as given, unchecked. Shipped models are used only if they contain
  // huggingface/hub, which also sets resource_models. Otherwise <data_dir>/models is used, and it
  // need not exist yet.
  if (auto models = env("TOVRA_ALIGN_MODELS")) {
    rt.models = *models;
  } else if (auto shipped = resolver("align-service/runtime/models"); shipped && is_folder(*shipped / "huggingface" / "hub")) {
    rt.models = *shipped;
    rt.resource_models = true;
  } else {
    rt.models = data_dir / "models";
  }

  rt.python = strip_verbatim_prefix(rt.python);
  if (rt.site_packages) rt.site_packages = strip_verbatim_prefix(*rt.site_packages);

  if (auto script = env("TOVRA_ALIGN_SCRIPT")) {
    if (!path_exists(*script)) return fail("TOVRA_ALIGN_SCRIPT does not exist: " + *script);
    rt.script = *script;
  } else {
    auto found = resolver("align-service/align_server.py");
    if (!found)
      return fail("Alignment service script not found (align-service/align_server.py). Set TOVRA_ALIGN_SCRIPT for dev.");
    rt.script = *found;
  }
  rt.script = strip_verbatim_prefix(rt.script);
  rt.models = strip_verbatim_prefix(rt.models);
  return rt;
}

// Candidates are tried in list order, so the order built by cli_candidate_dirs decides which one
// wins.
std::optional<fs::path> find_align_service_base(const std::vector<fs::path>& candidates) {
  for (const auto& c : candidates)
    if (path_exists(c / "align-service" / "align_server.py")) return c;
  return std::nullopt;
}

std::optional<fs::path> resolve_in_base_dir(const std::optional<fs::path>& base, std::string_view relative) {
  if (!base) return std::nullopt;
  fs::path p = *base / fs::path(std::string(relative));
  if (!path_exists(p)) return std::nullopt;
  return p;
}

// For /opt/app/bin/tool this gives /opt/app/bin/../Resources, then /opt/app/bin, /opt/app, /opt
// and /. The walk takes at most six folders and stops at the root, where the parent equals itself.
std::vector<fs::path> cli_candidate_dirs(const std::optional<fs::path>& executable) {
  std::vector<fs::path> out;
  if (!executable || !executable->has_parent_path()) return out;
  fs::path dir = executable->parent_path();
  out.push_back(dir / "../Resources");
  for (int i = 0; i < 6; ++i) {
    out.push_back(dir);
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return out;
}

std::optional<fs::path> current_executable() {
  std::error_code ec;
  // Reads the /proc/self/exe link; on any error the result is nullopt, which leaves
  // cli_candidate_dirs empty.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

Result<AlignRuntime> resolve_align_runtime_for_cli(const fs::path& data_dir, const std::optional<fs::path>& executable,
                                                   const EnvLookup& env) {
  std::optional<fs::path> base = find_align_service_base(cli_candidate_dirs(executable));
  if (base) {
    std::error_code ec;
    // The canonical form resolves links and the ".." of the Resources candidate. If that fails,
    // the base is dropped and the resolver finds nothing, so only the environment variables can
    // then supply the interpreter and the script.
    fs::path canonical = fs::canonical(*base, ec);
    base = ec ? std::nullopt : std::optional<fs::path>(canonical);
  }
  // Captures the base by value, so the resolver does not depend on this frame.
  auto resolver = [base](std::string_view relative) { return resolve_in_base_dir(base, relative); };
  return resolve_align_runtime(resolver, data_dir, env);
}

Result<AlignRuntime> resolve_align_runtime_for_cli(const fs::path& data_dir) {
  return resolve_align_runtime_for_cli(data_dir, current_executable(), process_env);
}

Result<AlignRuntime> resolve_align_runtime_for_app(const std::optional<fs::path>& resource_dir,
                                                   const Result<fs::path>& data_dir, const EnvLookup& env) {
  // A data folder that failed to resolve is reported with its own message before anything else is
  // looked up.
  if (!data_dir) return fail(data_dir.error().message());
  auto resolver = [resource_dir](std::string_view relative) { return resolve_in_base_dir(resource_dir, relative); };
  return resolve_align_runtime(resolver, *data_dir, env);
}

}  // namespace melvox::align

#pragma once
// The page's auto-timing commands: `align` and `align_service_health`. Plain functions over what
// they need of the shell, so the dispatcher calls them and tests drive them directly.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "align/client.hpp"
#include "app/dispatcher.hpp"
#include "model/project.hpp"
#include "model/store.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::app {

// The shell's event emission, as the alignment commands call it.
using ProgressEmitter = std::function<void(const std::string& event, const nlohmann::json& payload)>;

// What the alignment commands need of the shell.
struct AlignShell {
  std::optional<std::filesystem::path> resource_dir;  // the folder that holds align-service
  Result<std::filesystem::path> data_dir = fail("no application data directory");
  ProgressEmitter emit;  // to every listener of the page; failures are the emitter's to ignore
};

// Runs a function on the open store under the store slot's lock; fails with the slot's own text
// ("poisoned lock: ...", "project store not initialized") without calling it.
using StoreFn = std::function<Result<std::string>(const model::Store&)>;
using WithStore = std::function<Result<std::string>(const StoreFn&)>;

struct AlignCommandArgs {
  model::Project project;
  std::string language;  // empty: the service detects it
  bool separate = true;
  std::string device;  // empty: the service chooses
};

// The song's file inside the asset folder, as text.
Result<std::string> resolve_audio_path(const WithStore& with_store, const model::Project& project);

// The runtime, a sink that emits the service's progress as events, then the request.
Result<align::StartMap> align_command_body(align::SidecarSlot& slot, const AlignShell& shell,
                                           const std::string& audio_path, const std::vector<align::AlignLine>& lines,
                                           const std::string& language, bool separate, const std::string& device);
Result<align::HealthInfo> align_service_health_body(align::SidecarSlot& slot, const AlignShell& shell);

// `align`: blocking; the dispatcher runs it off the main thread. Answers line id -> seconds,
// section lines included.
Result<json> align_command(align::SidecarSlot& slot, const WithStore& with_store, const AlignShell& shell,
                           const AlignCommandArgs& args);
// `align_service_health`: the service's report with its snake_case keys.
Result<ordered_json> align_service_health_command(align::SidecarSlot& slot, const AlignShell& shell);

// The desktop's resource folder (the one beside the executable that holds align-service) and
// its application data folder (the root the store lives in).
AlignShell desktop_align_shell();

// Installs `align` (decoded, then run on the blocking pool) and `align_service_health`
// (answered at once) over the dispatcher's state; `shell.emit` is replaced by the dispatcher's.
void register_align_commands(Dispatcher& dispatcher, AlignShell shell);

}  // namespace melvox::app

/*
 * Connects the auto-timing commands to the dispatcher. register_align_commands replaces the
 * shell's emitter with the dispatcher's and shares one const copy of the shell between both
 * handlers. The `align` handler decodes its args and then runs align_command on the blocking pool.
 * align_command works in this order: it resolves the song's path under the store lock through
 * WithStore, collects the sung lines, then sends the request through align_command_body. Both
 * commands resolve the runtime from the shell's folders on every call, and the service's progress
 * reaches the page as events through event_sink.
 */
#include "app/cmd_align.hpp"

#include <exception>
#include <system_error>

#include "align/sections.hpp"
#include "app/args.hpp"
#include "app/commands.hpp"
#include "cli/common.hpp"
#include "model/json_text.hpp"
#include "model/lyrics.hpp"

namespace melvox::app {

namespace fs = std::filesystem;

namespace {

align::ProgressSink event_sink(const AlignShell& shell) {
  ProgressEmitter emit = shell.emit;  // its own copy: the reader thread outlives this call
  return [emit](const std::string& event, const json& payload) {
    // An empty emitter drops every event. The catch-all swallows any exception the emitter throws,
    // so progress reporting cannot end the alignment.
    if (!emit) return;
    try {
      emit(event, payload);
    } catch (...) {
      // A failure to emit is ignored.
    }
  };
}

Result<align::AlignRuntime> app_runtime(const AlignShell& shell) {
  return align::resolve_align_runtime_for_app(shell.resource_dir, shell.data_dir);
}

}  // namespace

Result<std::string> resolve_audio_path(const WithStore& with_store, const model::Project& project) {
  // with_store produces a Result<std::string>, so the path is turned into text while the lock is
  // held, and only that string leaves it.
  return with_store([&](const model::Store& store) -> Result<std::string> {
    if (!project.audio) return fail("project has no audio");
    // An id that is not a bare file name names no file.
    auto path = asset_file_path(store, project.audio->asset_id);
    std::error_code ec;
    if (!path || !fs::exists(*path, ec)) return fail("audio asset is missing on disk");
    return model::lossy_utf8(path->native());
  });
}

Result<align::StartMap> align_command_body(align::SidecarSlot& slot, const AlignShell& shell,
                                           const std::string& audio_path, const std::vector<align::AlignLine>& lines,
                                           const std::string& language, bool separate, const std::string& device) {
  MV_TRY(align::AlignRuntime runtime, app_runtime(shell));
  return align::align_lyrics(slot, runtime, event_sink(shell), audio_path, lines, language, separate, device);
}

Result<align::HealthInfo> align_service_health_body(align::SidecarSlot& slot, const AlignShell& shell) {
  MV_TRY(align::AlignRuntime runtime, app_runtime(shell));
  return align::sidecar_health(slot, runtime, event_sink(shell));
}

Result<json> align_command(align::SidecarSlot& slot, const WithStore& with_store, const AlignShell& shell,
                           const AlignCommandArgs& args) {
  MV_TRY(std::string audio, resolve_audio_path(with_store, args.project));
  std::vector<align::AlignLine> lines = model::sung_lines(args.project.lines);
  // With no sung lines, the call fails before any runtime is resolved or any request is sent.
  if (lines.empty()) return fail("no sung lyric lines to align");
  Result<align::StartMap> starts;
  // Exceptions from runtime resolution or from the request become error results, so the caller
  // always receives a Result.
  try {
    starts = align_command_body(slot, shell, audio, lines, args.language, args.separate, args.device);
  } catch (const std::exception& e) {
    return fail(std::string("alignment task failed: ") + e.what());
  } catch (...) {
    return fail("alignment task failed: unknown failure");
  }
  if (!starts) return fail(starts.error().message());
  json answer = json::object();
  // fill_section_starts is given the project's full line list and the service's starts. The answer
  // maps each line id to seconds, and a repeated id keeps its last value.
  for (const auto& [id, sec] : align::fill_section_starts(args.project.lines, std::move(*starts))) answer[id] = sec;
  return answer;
}

Result<ordered_json> align_service_health_command(align::SidecarSlot& slot, const AlignShell& shell) {
  MV_TRY(align::HealthInfo info, align_service_health_body(slot, shell));
  return align::health_info_to_json(info);
}

AlignShell desktop_align_shell() {
  AlignShell shell;
  // The resource folder is searched for among the candidate folders derived from the executable's
  // path. A store_root failure stays in data_dir as the error that later runtime resolution
  // receives.
  shell.resource_dir = align::find_align_service_base(align::cli_candidate_dirs(align::current_executable()));
  shell.data_dir = cli::store_root();
  return shell;
}

namespace {

Result<AlignCommandArgs> decode_align_args(const json& args) {
  ArgReader in(args, "align");
  AlignCommandArgs out;
  MV_TRY(out.project, in.project("project"));
  MV_TRY(auto language, in.optional_text("language"));
  MV_TRY(auto separate, in.optional_bool("separate"));
  MV_TRY(auto device, in.optional_text("device"));
  // An absent language or device becomes "", which leaves the choice to the service, and an absent
  // separate becomes true. A key of the wrong type fails the whole decode.
  out.language = language.value_or("");
  out.separate = separate.value_or(true);
  out.device = device.value_or("");
  return out;
}

WithStore store_of(AppState& state) {
  // The function holds `state` by reference, so it must not outlive the AppState. A failed
  // lock_store is returned without calling fn.
  return [&state](const StoreFn& fn) -> Result<std::string> {
    MV_TRY(auto guard, lock_store(state));
    return fn(*guard.value());
  };
}

}  // namespace

void register_align_commands(Dispatcher& dispatcher, AlignShell shell) {
  const EventEmitter& emit = dispatcher.emitter();
  // Any emitter passed in is overwritten. The lambda keeps its own copy of the dispatcher's
  // emitter and converts each payload to ordered_json.
  shell.emit = [emit](const std::string& event, const json& payload) { emit(event, ordered_json(payload)); };
  // A single immutable shell is shared by both handlers and by every queued job, so a running job
  // keeps it alive.
  auto shared = std::make_shared<const AlignShell>(std::move(shell));
  AppState& state = dispatcher.state();
  // The dispatcher and the state are captured by reference, so both must outlive the handlers.
  dispatcher.set_handler("align", [&dispatcher, &state, shared](const json& args, Reply reply) {
    auto decoded = decode_align_args(args);
    if (!decoded) return reply(error_answer(decoded.error()));
    // The decoded args move into a shared_ptr, so the blocking job owns them after the handler
    // returns.
    auto owned = std::make_shared<AlignCommandArgs>(std::move(*decoded));
    dispatcher.run_blocking([&state, shared, owned, reply] {
      auto answer = align_command(state.sidecar, store_of(state), *shared, *owned);
      if (!answer) return reply(error_answer(answer.error()));
      reply(Answer(std::in_place_index<0>, ordered_json(*answer)));
    });
  });
  // This command runs inline on the handler's thread, without being passed to the blocking pool.
  dispatcher.set_handler("align_service_health", [&state, shared](const json&, Reply reply) {
    auto answer = align_service_health_command(state.sidecar, *shared);
    if (!answer) return reply(error_answer(answer.error()));
    reply(Answer(std::in_place_index<0>, std::move(*answer)));
  });
}

}  // namespace melvox::app

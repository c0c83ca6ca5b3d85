// Video export: settled on the main thread, run on a thread of its own, followed by the page
// through "render_progress", "render_done" and "render_error".
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "app/commands.hpp"
#include "app/export_video.hpp"
#include "cli/common.hpp"
#include "export/export_job.hpp"
#include "export/thumbnail.hpp"
#include "media/encode.hpp"
#include "util/clock.hpp"

namespace melvox::app {

namespace fs = std::filesystem;

namespace {

// Both an id with no file path and a file that does not exist give nullopt. fs::exists reports
// errors through ec, so a filesystem error also counts as absent.
std::optional<fs::path> existing_asset(const model::Store& store, const std::string& asset_id) {
  auto path = asset_file_path(store, asset_id);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!fs::exists(*path, ec)) return std::nullopt;
  return *path;
}

}  // namespace

// Alphabetic and numeric code points are kept. Every other code point, and each invalid UTF-8
// sequence (c < 0), becomes a single '-'. Dashes are trimmed from both ends, but runs inside are
// kept: "Hello, World!" becomes "Hello--World-", then "Hello--World". A title that is empty or all
// dashes gives "export".
std::string title_slug(std::string_view title) {
  std::string out;
  const auto* s = reinterpret_cast<const uint8_t*>(title.data());
  // The length is capped at INT32_MAX because U8_NEXT takes int32_t indices.
  const int32_t n = static_cast<int32_t>(std::min<size_t>(title.size(), INT32_MAX));
  for (int32_t i = 0; i < n;) {
    const int32_t at = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    const int8_t type = c < 0 ? 0 : u_charType(c);
    const bool keep = c >= 0 && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
                                 type == U_LETTER_NUMBER || type == U_OTHER_NUMBER);
    if (keep)
      out.append(title.substr(at, i - at));
    else
      out += '-';
  }
  const size_t b = out.find_first_not_of('-');
  if (b == std::string::npos) return "export";
  const size_t e = out.find_last_not_of('-');
  return out.substr(b, e - b + 1);
}

Result<ExportPlan> plan_export(AppState& state, const model::Project& project, const ExportRequest& request) {
  // The clip range is resolved before the lock is taken, so an unknown line id fails without
  // touching the store.
  MV_TRY(exporter::ClipRange clip, exporter::resolve_clip_range(project, request.start_line_id, request.end_line_id));
  ExportPlan plan;
  exporter::ExportJob& job = plan.job;
  {
    MV_TRY(auto guard, lock_store(state));
    const model::Store& store = *guard.value();
    // A path that is blank after trimming falls back to a generated name in the exports folder:
    // the slug, a dash, the current milliseconds (clamped at 0) and ".mp4".
    std::string out = request.out_path ? exporter::trimmed_title(*request.out_path) : std::string();
    if (!out.empty()) {
      job.output_path = fs::path(out);
    } else {
      job.output_path = store.exports_dir() /
                        (title_slug(project.title) + "-" + std::to_string(std::max<int64_t>(now_ms(), 0)) + ".mp4");
    }
    // Both the page's path and the generated path must pass the store's check.
    MV_TRY_VOID(store.check_output_path(job.output_path));
    // A missing asset leaves the job's path empty rather than failing the export.
    if (project.audio) job.song_path = existing_asset(store, project.audio->asset_id);
    if (project.background_video) job.backdrop_path = existing_asset(store, project.background_video->asset_id);
    if (project.background_sound) {
      if (auto sound = existing_asset(store, project.background_sound->asset_id)) {
        const float volume = static_cast<float>(project.background_sound_volume);
        // A NaN volume gives 0, and any other volume is clamped to 0 to 1. For example, 1.5
        // becomes 1.0 and -0.2 becomes 0.0.
        const float gain = std::isnan(volume) ? 0.0f : std::fmin(std::fmax(volume, 0.0f), 1.0f);
        job.background_sound = media::BackgroundSoundInput{*sound, gain, project.background_sound_loop};
      }
    }
  }
  job.backdrop_is_image = project.background_video && project.background_video->kind == model::BackdropKind::Image;
  job.clip = clip;
  job.allow_hw_encoder = true;
  job.gpu_yuv = true;
  // An absent codec or quality falls back to "h264" or "medium".
  job.codec = media::codec_from_str(request.codec.value_or("h264"));
  job.quality = media::quality_from_str(request.quality.value_or("medium"));
  return plan;
}

void export_worker(const EventEmitter& emit, const model::Project& project, const exporter::ExportJob& job,
                   const std::atomic<bool>& cancelled) {
  exporter::detail::ExportOptions options;
  options.depth = exporter::pipeline_depth_from_env();
  // The application is closing: the next frame fails, and the job removes its temporary file, so
  // no half-written video is left behind.
  options.render_fault = [&cancelled](uint32_t) -> std::optional<Error> {
    if (cancelled.load()) return Error("export stopped: the application is closing");
    return std::nullopt;
  };
  auto result = exporter::detail::run_export(
      project, job,
      [&](uint32_t done, uint32_t total) {
        // Progress events stop as soon as the cancel flag is set.
        if (!cancelled.load()) emit("render_progress", exporter::export_progress_to_value({done, total}));
      },
      options);
  // After a cancel, neither "render_done" nor "render_error" is emitted, so the page receives no
  // final event.
  if (cancelled.load()) return;
  if (result)
    emit("render_done", exporter::export_result_to_value(*result));
  else
    emit("render_error", ordered_json(result.error().message()));
}

Answer cmd_export_video(CommandContext& ctx, const json& args) {
  ArgReader a(args, "export_video_cmd");
  MV_ANSWER_TRY(model::Project project, a.project("project"));
  ExportRequest request;
  MV_ANSWER_TRY(request.codec, a.optional_text("codec"));
  MV_ANSWER_TRY(request.quality, a.optional_text("quality"));
  MV_ANSWER_TRY(request.out_path, a.optional_text("outPath"));
  MV_ANSWER_TRY(request.start_line_id, a.optional_text("startLineId"));
  MV_ANSWER_TRY(request.end_line_id, a.optional_text("endLineId"));
  MV_ANSWER_TRY(ExportPlan plan, plan_export(ctx.state, project, request));
  // The command answers with this display path at once; the outcome of the render arrives later as
  // events.
  const std::string path_text = cli::display_path(plan.job.output_path);
  EventEmitter emit = ctx.emit;
  // The project and a copy of the job go into one shared pair, so the worker owns them after the
  // command returns.
  auto shared = std::make_shared<std::pair<model::Project, exporter::ExportJob>>(std::move(project), plan.job);
  // If start_export fails, its error becomes the command's answer.
  MV_ANSWER_TRY_VOID(ctx.start_export([emit, shared](const std::atomic<bool>& cancelled) {
    export_worker(emit, shared->first, shared->second, cancelled);
  }));
  return ok_answer(path_text);
}

}  // namespace melvox::app

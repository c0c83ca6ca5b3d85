// export: the project to an MP4 with progress lines.
#include <cmath>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "cli/commands.hpp"
#include "export/clip_range.hpp"
#include "export/export_job.hpp"
#include "media/encode.hpp"
#include "util/interrupt.hpp"
#include "util/numeric.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

// Uses the error_code overload, so a stat failure counts as "not there" instead of throwing.
bool exists_now(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The asset's file when the id is a plain file name and the file is there.
Result<std::optional<fs::path>> present_asset(const model::Store& store, const std::string& asset_id) {
  MV_TRY(fs::path file, store.asset_path(asset_id));
  if (!exists_now(file)) return std::optional<fs::path>{};
  return std::optional<fs::path>{std::move(file)};
}

Result<exporter::ExportJob> export_job_for(const model::Store& store, const model::Project& project,
                                           const ExportArgs& a, const exporter::ClipRange& clip) {
  // Builds the encoder job from the project's assets. Each optional input is set only when its
  // asset file is present.
  exporter::ExportJob job;
  job.output_path = a.out;
  if (project.audio) {
    MV_TRY(job.song_path, present_asset(store, project.audio->asset_id));
  }
  if (project.background_sound) {
    // The background sound is added only when its file exists; its volume is clamped to 0..1, so a
    // stored 1.4 plays at 1.0.
    MV_TRY(auto file, present_asset(store, project.background_sound->asset_id));
    if (file) {
      const float gain = static_cast<float>(project.background_sound_volume);
      job.background_sound =
          media::BackgroundSoundInput{*file, static_cast<float>(clamp_safe(gain, 0.0, 1.0)), project.background_sound_loop};
    }
  }
  if (project.background_video) {
    MV_TRY(job.backdrop_path, present_asset(store, project.background_video->asset_id));
    // The backdrop entry can be a still image or a video; the flag tells the exporter which one it
    // got.
    job.backdrop_is_image = project.background_video->kind == model::BackdropKind::Image;
  }
  job.clip = clip;
  // Hardware encoding and GPU YUV conversion are always requested here; codec and quality come
  // from the command's strings.
  job.allow_hw_encoder = true;
  job.gpu_yuv = true;
  job.codec = media::codec_from_str(a.codec);
  job.quality = media::quality_from_str(a.quality);
  return job;
}

// Frame index to seconds with two decimals, e.g. frame 90 at 30 fps gives "3.00". At 0 fps, frame
// 0 gives "NaN" and any other frame gives "inf".
std::string seconds2(uint32_t frame, uint32_t fps) {
  const double s = static_cast<double>(frame) / static_cast<double>(fps);
  if (std::isnan(s)) return "NaN";
  return fmt::format("{:.2f}", s);
}

}  // namespace

CmdResult run_export(const ExportArgs& a) {
  // Ctrl-C or SIGTERM removes the export's temporary files; an earlier output stays as it was.
  util::remove_temp_files_on_interrupt("error: export interrupted");
  MV_TRY(model::Store store, open_store());
  MV_TRY(model::Project project, find_project(store, a.project));
  // The output path is checked against the store before the project is rendered, so a refused path
  // costs no encoding time.
  if (auto guard = store.check_output_path(a.out); !guard) return fail(terminal_text(guard.error().message()));
  // A --resolution preset overrides the size only in this in-memory copy; the stored project keeps
  // its own size.
  if (a.resolution) {
    MV_TRY(auto size, resolution_preset(*a.resolution));
    project.width = size.first;
    project.height = size.second;
  }
  // The clip range is resolved from the optional start and end lyric lines; its error text is
  // shown on its own.
  auto clip = exporter::resolve_clip_range(project, a.start_line, a.end_line);
  if (!clip) return fail(clip.error().message());

  // From here on the error text is the whole chain.
  auto job = export_job_for(store, project, a, *clip);
  if (!job) return fail(job.error().chain());

  // `printed` makes the first callback always print, even at 0%. After that, a line is printed
  // only when the whole percentage changes.
  bool printed = false;
  uint64_t last_percent = 0;
  auto on_progress = [&](uint32_t done, uint32_t total) {
    // Integer percent, e.g. 37 of 200 frames gives 18. A total of 0 counts as done, which avoids
    // the division.
    const uint64_t percent = total == 0 ? 100 : uint64_t{done} * 100 / total;
    if (printed && percent == last_percent) return;
    printed = true;
    last_percent = percent;
    print_line(fmt::format("progress {}% ({}/{} frames)", percent, done, total));
    // Flushed on each line so a reader on a pipe sees progress as it happens, not when the buffer
    // fills.
    std::fflush(stdout);
  };
  auto result = exporter::run_export(project, *job, on_progress);
  if (!result) return fail(result.error().chain());

  std::string line = fmt::format("exported {} frames ({}×{}) via {} → {}", result->frames, project.width,
                                 project.height, result->encoder, display_path(result->path));
  if (result->muxed_audio) line += " (audio muxed)";
  // The clip note appears only when the range has an end, given in seconds at the project's frame
  // rate.
  if (clip->end)
    line += fmt::format(" (clip {}s–{}s of the song)", seconds2(clip->start, project.fps), seconds2(*clip->end, project.fps));
  print_line(line);
  return {};
}

}  // namespace melvox::cli

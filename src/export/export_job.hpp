#pragma once
// The export job: frames of a composition rendered (on a render thread by default), encoded,
// finished and, when the project has sound, muxed with the mixed audio into the MP4 file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/compose.hpp"
#include "export/clip_range.hpp"
#include "media/encode.hpp"
#include "media/mux.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"
#include "render/yuv.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::exporter {

namespace fs = std::filesystem;

// Everything run_export needs besides the project; the front ends fill it in.
struct ExportJob {
  fs::path output_path;                                         // its extension picks the container
  std::optional<fs::path> song_path;                            // set only when the file exists
  std::optional<media::BackgroundSoundInput> background_sound;  // set only when its file exists
  std::optional<fs::path> backdrop_path;
  bool backdrop_is_image = false;
  ClipRange clip;
  bool allow_hw_encoder = true;
  bool gpu_yuv = true;
  media::Codec codec = media::Codec::H264;
  media::Quality quality = media::Quality::Medium;
};

struct RgbaFrame {
  std::vector<uint8_t> bytes;
};
// One frame on its way to the encoder.
using RenderedFrame = std::variant<RgbaFrame, render::YuvPlanes>;

struct ExportProgress {
  uint32_t done = 0;
  uint32_t total = 0;
};

struct ExportResult {
  fs::path path;
  std::string encoder;
  uint32_t frames = 0;
  bool muxed_audio = false;
};

// {"done", "total"} and {"path", "encoder", "frames", "muxedAudio"}, keys in this order. A path
// that is not valid UTF-8 is written with replacement characters.
ordered_json export_progress_to_value(const ExportProgress& progress);
ordered_json export_result_to_value(const ExportResult& result);

using ProgressFn = std::function<void(uint32_t done, uint32_t total)>;

// Blocks until the export is over. On success the file at output_path is the finished video;
// on failure an existing file there is left as it was.
Result<ExportResult> run_export(const model::Project& project, const ExportJob& job, const ProgressFn& on_progress);

Result<RenderedFrame> render_export_frame(render::FrameRenderer& renderer, engine::Composition& composition,
                                          uint32_t frame, bool gpu_yuv);
// Consumes the frame; `index` only names it in the error.
Result<void> encode_frame(media::VideoEncoder& encoder, RenderedFrame frame, uint32_t index);
Result<std::optional<render::YuvPlanes>> gpu_yuv_frame_context(Result<std::optional<render::YuvPlanes>> outcome,
                                                               uint32_t frame);
// Attaches the job's backdrop to the composition; a backdrop file that is gone is no error.
Result<void> open_backdrop(engine::Composition& composition, const ExportJob& job);
// The sibling "<stem>.<tag>.<ext>" of the output path ("export" and "mp4" when missing).
fs::path temp_video_path(const fs::path& output_path, std::string_view tag);
// Muxes (or moves) the written video into output_path and reports the result.
Result<ExportResult> finalize_export(const ExportJob& job, const fs::path& video_path, const std::string& encoder_name,
                                     uint32_t frames, double start_sec);

Error render_thread_failed_error(std::string_view cause);
Error render_thread_panicked_error();

// Frames of the composition the export covers: round(fps × seconds), at least 1.
uint32_t export_total_frames(const model::Project& project);

// TOVRA_PIPELINE_DEPTH: unset or invalid gives 3; 0 renders and encodes on one thread.
inline constexpr uint64_t kDefaultPipelineDepth = 3;
// A larger depth is clamped to this: frames waiting in the queue are held in memory.
inline constexpr uint64_t kMaxPipelineDepth = 32;
uint64_t pipeline_depth_from(std::optional<std::string_view> value);
uint64_t pipeline_depth_from_env();

namespace detail {
// Seams for tests: the pipeline depth, and a fault that stands in for the renderer's own
// failure of a frame (an error) or a fault that stops the rendering thread (a throw).
struct ExportOptions {
  uint64_t depth = kDefaultPipelineDepth;
  // Threads that draw frames side by side when the pipeline is on; 0 takes one per core.
  uint32_t render_threads = 0;
  std::function<std::optional<Error>(uint32_t frame)> render_fault;
};
Result<ExportResult> run_export(const model::Project& project, const ExportJob& job, const ProgressFn& on_progress,
                                const ExportOptions& options);
}  // namespace detail

}  // namespace melvox::exporter

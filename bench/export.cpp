// Export throughput of the default project (1920x1080, 30 fps, 10 s, H.264 medium): the whole
// export, rendering alone, and encoding alone of the same frames. Run by hand:
//   bench_export [frames] [width height]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/compose.hpp"
#include "export/export_job.hpp"
#include "media/encode.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

extern "C" {
#include <libavutil/log.h>
}

using namespace melvox;
namespace fs = std::filesystem;

namespace {

// Wall time on the steady clock, which never jumps backwards when the system clock is changed.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Prints the whole error chain and returns 1, so main can end with return die(...).
int die(const Error& e) {
  std::fprintf(stderr, "error: %s\n", e.chain().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Lowers FFmpeg's logging to errors only, so the output holds just the figures printed below.
  av_log_set_level(AV_LOG_ERROR);
  model::Project project = model::default_project("bench");
  project.width = 1920;
  project.height = 1080;
  project.fps = 30;
  project.audio.reset();  // 10 s: 300 frames
  project.lines = {
      model::LyricLine{"a", "Every frame is a pure function", model::LineKind::Verse, 0.5, 3.5},
      model::LyricLine{"b", "Of its number and the tempo", model::LineKind::Chorus, 3.5, 6.5},
      model::LyricLine{"c", "Rendered, queued and encoded", model::LineKind::Verse, 6.5, 9.5},
  };
  // Width and height are read only when a frame count precedes them; std::atoi gives 0 for text
  // that is not a number.
  if (argc >= 4) {
    project.width = static_cast<uint32_t>(std::atoi(argv[2]));
    project.height = static_cast<uint32_t>(std::atoi(argv[3]));
  }
  uint32_t frames = exporter::export_total_frames(project);
  // The count can only shrink the project's own length: with 300 frames, an argument of 500 still
  // gives 300.
  if (argc >= 2) frames = std::min<uint32_t>(frames, static_cast<uint32_t>(std::atoi(argv[1])));

  // The process id in the name keeps runs started at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("melvox-bench-export-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("export benchmark: %ux%u, %u fps, %u frames, H.264 medium, pipeline depth %llu\n", project.width,
              project.height, project.fps, frames,
              static_cast<unsigned long long>(exporter::pipeline_depth_from_env()));

  // 1. The whole export, as the front ends run it.
  exporter::ExportJob job;
  job.output_path = dir / "export.mp4";
  // Clipping to the same frame count makes the export comparable with the render-only and
  // encode-only steps.
  job.clip = exporter::ClipRange{0, frames};
  auto t0 = std::chrono::steady_clock::now();
  auto result = exporter::run_export(project, job, {});
  // The time is taken before the error check, so a failed export returns without printing any
  // figures.
  const double export_sec = seconds_since(t0);
  if (!result) return die(result.error());

  // 2. Rendering alone (YUV on the device, as the export does); frames kept on disk for step 3.
  const fs::path frames_file = dir / "frames.yuv";
  double render_sec = 0;
  {
    auto renderer = render::renderer_new(project.width, project.height);
    if (!renderer) return die(renderer.error());
    engine::Composition composition = engine::compose(project);
    std::ofstream out(frames_file, std::ios::binary);
    for (uint32_t i = 0; i < frames; ++i) {
      auto t = std::chrono::steady_clock::now();
      auto frame = exporter::render_export_frame(*renderer, composition, i, true);
      // Only the render call is timed; copying the planes to disk is left out.
      render_sec += seconds_since(t);
      if (!frame) return die(frame.error());
      // std::get throws std::bad_variant_access if the frame came back as a type other than
      // YuvPlanes.
      auto& yuv = std::get<render::YuvPlanes>(*frame);
      // Each frame is written as Y, then U, then V, and step 3 reads the planes in that same
      // order.
      out.write(reinterpret_cast<const char*>(yuv.y.data()), static_cast<std::streamsize>(yuv.y.size()));
      out.write(reinterpret_cast<const char*>(yuv.u.data()), static_cast<std::streamsize>(yuv.u.size()));
      out.write(reinterpret_cast<const char*>(yuv.v.data()), static_cast<std::streamsize>(yuv.v.size()));
    }
  }

  // 3. Encoding alone: the same frames fed straight to the encoder (reading them is not timed).
  double encode_sec = 0;
  std::string encoder_name;
  {
    auto enc = media::video_encoder_open(dir / "encode.mp4", project.width, project.height, project.fps,
                                         media::Codec::H264, media::Quality::Medium, true);
    if (!enc) return die(enc.error());
    encoder_name = enc->name();
    // For 1920 x 1080 the luma plane is 2,073,600 bytes and each chroma plane is 960 x 540 =
    // 518,400, so each frame is 3,110,400 bytes.
    const size_t ysize = size_t(project.width) * project.height;
    const size_t csize = size_t(project.width / 2) * (project.height / 2);
    std::vector<uint8_t> y(ysize), u(csize), v(csize);
    std::ifstream in(frames_file, std::ios::binary);
    for (uint32_t i = 0; i < frames; ++i) {
      in.read(reinterpret_cast<char*>(y.data()), static_cast<std::streamsize>(ysize));
      in.read(reinterpret_cast<char*>(u.data()), static_cast<std::streamsize>(csize));
      in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(csize));
      // The clock starts after the reads, so disk time stays out of encode_sec.
      auto t = std::chrono::steady_clock::now();
      auto r = media::video_encoder_push_yuv420p(*enc, y, u, v);
      encode_sec += seconds_since(t);
      if (!r) return die(r.error());
    }
    auto t = std::chrono::steady_clock::now();
    // Finishing is timed as part of encoding; the encoder is moved in, so enc must not be used
    // afterwards.
    auto r = media::video_encoder_finish(std::move(*enc));
    encode_sec += seconds_since(t);
    if (!r) return die(r.error());
  }

  // This name comes from the export, while the encode-only line prints the standalone encoder's
  // name, so the two can be compared.
  std::printf("encoder: %s\n", result->encoder.c_str());
  std::printf("export:      %7.2f s  %7.2f fps\n", export_sec, frames / export_sec);
  std::printf("render only: %7.2f s  %7.2f fps\n", render_sec, frames / render_sec);
  std::printf("encode only: %7.2f s  %7.2f fps  (%s)\n", encode_sec, frames / encode_sec, encoder_name.c_str());
  std::printf("export time / encode-only time: %.2f\n", export_sec / encode_sec);
  // Below 1 when the export overlaps rendering with encoding: for example 12 s over (6 + 8) s
  // gives 0.86.
  std::printf("export time / (render + encode) time: %.2f\n", export_sec / (render_sec + encode_sec));
  // The error_code overload lets a failed cleanup pass without throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

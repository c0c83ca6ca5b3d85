// render-frame and thumbnail: one still of a project as a PNG.
#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "cli/commands.hpp"
#include "component/config.hpp"
#include "engine/compose.hpp"
#include "export/export_job.hpp"
#include "export/thumbnail.hpp"
#include "media/png.hpp"
#include "render/frame_renderer.hpp"
#include "util/interrupt.hpp"
#include "util/numeric.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

// Seconds with two decimals; a frame rate of 0 gives "NaN" or "inf" rather than a crash.
std::string two_decimals(double v) {
  if (std::isnan(v)) return "NaN";
  return fmt::format("{:.2f}", v);
}

double frame_seconds(uint32_t frame, uint32_t fps) { return static_cast<double>(frame) / static_cast<double>(fps); }

// The project's backdrop, when its file is in the asset folder.
CmdResult attach_cli_backdrop(const model::Store& store, const model::Project& project,
                              engine::Composition& composition) {
  if (!project.background_video) return {};
  auto file = store.asset_path(project.background_video->asset_id);
  if (!file) return fail(file.error().message());
  auto attached = exporter::attach_backdrop_file(composition, *file, project.background_video->kind);
  if (!attached) return fail(attached.error().message());
  return {};
}

// Encodes and writes the still; the file is replaced only once it is complete.
CmdResult write_still(const fs::path& out, const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  auto written = media::write_png_rgba(out, rgba, width, height);
  if (written) return {};
  // The encoder's failure is a bare message; a write failure is a context phrase over the
  // file-system cause.
  const auto& chain = written.error().messages();
  if (chain.size() < 2) return fail(written.error().message());
  return fail(writing_context(out, chain.back()));
}

// The still goes through a temporary sibling: an interrupt removes it, and a path that is the
// store's own file is refused before anything is rendered.
Result<model::Store> open_store_for_still(const fs::path& out) {
  util::remove_temp_files_on_interrupt("error: interrupted");
  MV_TRY(model::Store store, open_store());
  if (auto guard = store.check_output_path(out); !guard) return fail(terminal_text(guard.error().message()));
  return store;
}

}  // namespace

CmdResult run_render_frame(const RenderFrameArgs& a) {
  MV_TRY(model::Store store, open_store_for_still(a.out));
  MV_TRY(model::Project project, find_project(store, a.project));
  if (a.resolution) {
    MV_TRY(auto size, resolution_preset(*a.resolution));
    project.width = size.first;
    project.height = size.second;
  }
  const double v = a.frame;
  if (v < 0 || (!a.seconds && v - std::trunc(v) != 0))
    return fail("frame must be a non-negative integer (got " + component::format_message_number(v) +
                "); pass --seconds for a time");

  const uint32_t total = exporter::export_total_frames(project);
  const double wanted = a.seconds ? std::round(v * static_cast<double>(project.fps)) : v;
  const uint32_t frame = std::min(to_u32(wanted), total - 1);

  engine::Composition composition = engine::compose(project);
  MV_TRY_VOID(attach_cli_backdrop(store, project, composition));

  auto renderer = render::renderer_new(project.width, project.height);
  if (!renderer) return fail(gpu_renderer_context(renderer.error()));
  auto rgba = renderer->render_frame_rgba(composition, frame);
  if (!rgba) return fail(rendering_frame_context(frame, rgba.error()));
  MV_TRY_VOID(write_still(a.out, *rgba, project.width, project.height));

  print_line(fmt::format("rendered frame {}/{} ({}s) → {}", frame, total,
                         two_decimals(frame_seconds(frame, project.fps)), display_path(a.out)));
  return {};
}

CmdResult run_thumbnail(const ThumbnailArgs& a) {
  MV_TRY(model::Store store, open_store_for_still(a.out));
  MV_TRY(model::Project project, find_project(store, a.project));
  const uint32_t total = exporter::export_total_frames(project);
  uint32_t frame = total / 2;
  if (a.at) {
    const double at = *a.at;
    if (!(at >= 0)) return fail("--at must be non-negative (got " + component::format_message_number(at) + ")");
    frame = to_u32(std::round(at * static_cast<double>(project.fps)));
  }
  frame = std::min(frame, total - 1);

  engine::Composition composition = exporter::thumbnail_project(project, frame);
  MV_TRY_VOID(attach_cli_backdrop(store, project, composition));

  auto renderer = render::renderer_new(project.width, project.height);
  if (!renderer) return fail(gpu_renderer_context(renderer.error()));
  auto rgba = renderer->render_frame_rgba(composition, frame);
  if (!rgba)
    return fail("rendering thumbnail frame " + std::to_string(frame) + ": " + rgba.error().message());
  MV_TRY_VOID(write_still(a.out, *rgba, project.width, project.height));

  print_line(fmt::format("thumbnail at {}s ({}×{}, title \"{}\") → {}", two_decimals(frame_seconds(frame, project.fps)),
                         project.width, project.height, terminal_text(exporter::trimmed_title(project.title)),
                         display_path(a.out)));
  return {};
}

}  // namespace melvox::cli

#pragma once
// What export_video_cmd settles before its thread starts, and the thread's body.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "export/export_job.hpp"
#include "model/project.hpp"

namespace melvox::app {

struct ExportRequest {
  std::optional<std::string> codec, quality, out_path, start_line_id, end_line_id;
};

struct ExportPlan {
  exporter::ExportJob job;
};

// Every character that is not a letter or a number becomes a hyphen, hyphens are trimmed at both
// ends, and nothing left gives "export".
std::string title_slug(std::string_view title);

// The clip, the output path (the trimmed `outPath`, or "<slug>-<ms>.mp4" in the exports folder)
// and the media files that exist. Holds the store lock only while it resolves paths.
Result<ExportPlan> plan_export(AppState& state, const model::Project& project, const ExportRequest& request);

// Runs the export and emits its events. Once `cancelled` is set, the export stops at its next
// frame, leaves no file behind and emits nothing more.
void export_worker(const EventEmitter& emit, const model::Project& project, const exporter::ExportJob& job,
                   const std::atomic<bool>& cancelled);

}  // namespace melvox::app

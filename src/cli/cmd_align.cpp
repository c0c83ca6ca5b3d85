// align: times a project's sung lines with the local alignment service, started for this one
// request and stopped as soon as it returns.
#include <cmath>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "align/client.hpp"
#include "align/sections.hpp"
#include "cli/commands.hpp"
#include "model/lyrics.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

std::string progress_line(const std::string& event, const json& payload) {
  std::string stage;
  if (payload.is_object()) {
    auto it = payload.find("stage");
    if (it != payload.end() && it->is_string()) stage = it->get<std::string>();
  }
  std::string line = fmt::format("[{}] {}", event, stage);
  if (payload.is_object()) {
    auto it = payload.find("fraction");
    if (it != payload.end() && it->is_number()) {
      // Whole percent, ties to even.
      double pct = std::nearbyint(it->get<double>() * 100.0);
      line += fmt::format(" {:.0f}%", pct);
    }
  }
  return line;
}

void print_progress(const std::string& event, const json& payload) {
  print_line(progress_line(event, payload));
  std::fflush(stdout);
}

CmdResult run_align(const AlignArgs& a) {
  MV_TRY(model::Store store, open_store());
  MV_TRY(model::Project project, find_project(store, a.project));
  if (!project.audio) return fail("project has no audio (create it with `project new --audio …`)");
  auto audio = store.asset_path(project.audio->asset_id);
  std::error_code ec;
  if (!audio || !fs::exists(*audio, ec)) return fail("audio asset is missing on disk");
  std::vector<model::SungLine> lines = model::sung_lines(project.lines);
  if (lines.empty()) return fail("no sung lyric lines to align (run `lyrics import` first)");

  MV_TRY(fs::path root, store_root());
  MV_TRY(align::AlignRuntime runtime, align::resolve_align_runtime_for_cli(root));

  align::SidecarSlot slot;
  print_line(fmt::format("aligning {} lines to {} (separate={}) — first run loads the models, please wait…",
                         lines.size(), project.audio->name, a.separate ? "true" : "false"));
  std::fflush(stdout);
  auto starts = align::align_lyrics(slot, runtime, print_progress, display_path(*audio), lines, a.language,
                                    a.separate, a.device);
  align::shutdown_sidecar(slot);
  if (!starts) return fail(starts.error().message());

  // Alignment takes minutes: the starts go onto a fresh read inside one write transaction, so an
  // edit saved meanwhile by the window or another command is kept.
  size_t timed = 0, total = 0;
  MV_TRY_VOID(update_project(store, project.id, [&](model::Project& fresh) -> CmdResult {
    auto filled = align::fill_section_starts(fresh.lines, *starts);
    timed = 0;
    for (auto& line : fresh.lines) {
      if (auto it = filled.find(line.id); it != filled.end()) {
        line.start_sec = it->second;
        ++timed;
      }
    }
    total = fresh.lines.size();
    return {};
  }));
  print_line(fmt::format("aligned {}/{} lines; project saved", timed, total));
  return {};
}

}  // namespace melvox::cli

#pragma once
// The bodies of the desktop commands, as the dispatcher's table calls them. Each decodes its own
// arguments (ArgReader) and answers a JSON result or an error text.
#include <atomic>
#include <functional>
#include <string>

#include "app/app_state.hpp"
#include "app/args.hpp"
#include "app/dispatcher.hpp"
#include "util/json.hpp"

namespace melvox::app {

struct CommandContext {
  AppState& state;
  const EventEmitter& emit;
  // Runs `work` on a new export thread; `cancelled` turns true when the application exits.
  // Fails with the system's text when no thread can be started.
  std::function<Result<void>(std::function<void(const std::atomic<bool>& cancelled)> work)> start_export;
  std::string update_base_url;
};

using CommandBody = Answer (*)(CommandContext& ctx, const json& args);

// Error text of a failed step: its outermost message.
inline Answer error_answer(const Error& e) { return Answer(std::in_place_index<1>, e.message()); }
inline Answer error_answer(std::string text) { return Answer(std::in_place_index<1>, std::move(text)); }

#define MV_ANSWER_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                        \
  if (!tmp) return error_answer(tmp.error()); \
  decl = std::move(*tmp)
#define MV_ANSWER_TRY(decl, expr) MV_ANSWER_TRY_IMPL(MV_CONCAT(mv_answer_, __LINE__), decl, expr)
#define MV_ANSWER_TRY_VOID(expr)                            \
  do {                                                      \
    auto mv_answer_v = (expr);                              \
    if (!mv_answer_v) return error_answer(mv_answer_v.error()); \
  } while (0)

inline Answer ok_answer(ordered_json v) { return Answer(std::in_place_index<0>, std::move(v)); }

// Projects, lyrics and catalogues.
Answer cmd_new_project(CommandContext&, const json&);
Answer cmd_load_project(CommandContext&, const json&);
Answer cmd_save_project(CommandContext&, const json&);
Answer cmd_list_projects(CommandContext&, const json&);
Answer cmd_delete_project(CommandContext&, const json&);
Answer cmd_duplicate_project(CommandContext&, const json&);
Answer cmd_import_legacy(CommandContext&, const json&);
Answer cmd_parse_lyrics(CommandContext&, const json&);
Answer cmd_list_templates(CommandContext&, const json&);
Answer cmd_list_backgrounds(CommandContext&, const json&);
Answer cmd_list_time_visuals(CommandContext&, const json&);
Answer cmd_backdrop_schema(CommandContext&, const json&);
Answer cmd_font_options(CommandContext&, const json&);
// Waveforms.
Answer cmd_waveform(CommandContext&, const json&);
Answer cmd_waveform_range(CommandContext&, const json&);
// Assets.
Answer cmd_import_audio_bytes(CommandContext&, const json&);
Answer cmd_read_asset_bytes(CommandContext&, const json&);
Answer cmd_import_backdrop_bytes(CommandContext&, const json&);
Answer cmd_import_backdrop_image_bytes(CommandContext&, const json&);
// Thumbnails and stills.
Answer cmd_render_thumbnail(CommandContext&, const json&);
Answer cmd_thumbnail_preview(CommandContext&, const json&);
Answer cmd_export_thumbnail(CommandContext&, const json&);
// Video export.
Answer cmd_export_video(CommandContext&, const json&);
// Update check.
Answer cmd_check_for_update(CommandContext&, const json&);

}  // namespace melvox::app

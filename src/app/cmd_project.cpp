// Projects, lyrics and catalogues: the store commands hold the store lock for their operation.
#include <algorithm>

#include "app/commands.hpp"
#include "component/config.hpp"
#include "component/meta.hpp"
#include "component/registry.hpp"
#include "component/text.hpp"
#include "engine/backdrop_settings.hpp"
#include "export/thumbnail.hpp"
#include "media/backdrop.hpp"
#include "model/ids.hpp"
#include "model/legacy.hpp"
#include "model/lyrics.hpp"
#include "model/probe.hpp"
#include "util/clock.hpp"
#include "util/files.hpp"

namespace melvox::app {

namespace {

Answer ok(ordered_json v) { return ok_answer(std::move(v)); }

ordered_json descriptors_value(const std::vector<component::ComponentDescriptor>& list) {
  ordered_json out = ordered_json::array();
  for (const auto& d : list) out.push_back(component::to_ordered_json(d));
  return out;
}

}  // namespace

// The new project is only answered, not saved. Both timestamps share one now_ms value, clamped at
// 0.
Answer cmd_new_project(CommandContext&, const json&) {
  model::Project p = model::default_project(model::new_unique_id());
  const int64_t now = std::max<int64_t>(now_ms(), 0);
  p.created_at = now;
  p.updated_at = now;
  return ok(model::project_to_value(p));
}

Answer cmd_load_project(CommandContext& ctx, const json& args) {
  ArgReader a(args, "load_project");
  MV_ANSWER_TRY(std::string id, a.text("id"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY(auto loaded, store.value()->load(id));
  // A project that is not stored answers null rather than an error; a failure to load is still an
  // error.
  if (!loaded) return ok(nullptr);
  return ok(model::project_to_value(*loaded));
}

Answer cmd_save_project(CommandContext& ctx, const json& args) {
  ArgReader a(args, "save_project");
  MV_ANSWER_TRY(model::Project project, a.project("project"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY_VOID(store.value()->save(project));
  return ok(nullptr);
}

Answer cmd_list_projects(CommandContext& ctx, const json&) {
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  // Each summary is converted in the order the store's list returns.
  MV_ANSWER_TRY(auto list, store.value()->list());
  ordered_json out = ordered_json::array();
  for (const auto& s : list) out.push_back(model::project_summary_to_value(s));
  return ok(std::move(out));
}

Answer cmd_delete_project(CommandContext& ctx, const json& args) {
  ArgReader a(args, "delete_project");
  // Only the id is read here; any result of deleting an unknown id is up to the store's
  // delete_project.
  MV_ANSWER_TRY(std::string id, a.text("id"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY_VOID(store.value()->delete_project(id));
  return ok(nullptr);
}

// The copy is answered as stored, timestamps included: answering it with zero timestamps (and
// so stamping it anew at its next save) would give the page a project whose created time
// differs from the stored one.
Answer cmd_duplicate_project(CommandContext& ctx, const json& args) {
  ArgReader a(args, "duplicate_project");
  MV_ANSWER_TRY(model::Project project, a.project("project"));
  MV_ANSWER_TRY(std::optional<std::string> title, a.optional_text("title"));
  model::Project copy = model::clone_project(project);
  // A fresh id makes save write a new record instead of overwriting the source project.
  copy.id = model::new_unique_id();
  if (title) {
    // A title that is blank after trimming leaves the cloned title unchanged.
    std::string trimmed = exporter::trimmed_title(*title);
    if (!trimmed.empty()) copy.title = std::move(trimmed);
  }
  copy.created_at = 0;
  copy.updated_at = 0;
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY_VOID(store.value()->save(copy));
  // The answer is loaded back from the store, so it carries the stored values rather than the
  // zeros set above.
  MV_ANSWER_TRY(auto stored, store.value()->load(copy.id));
  // A save that succeeded but left nothing to load is reported as an error naming the new id.
  if (!stored) return error_answer("duplicated project " + copy.id + " was not stored");
  return ok(model::project_to_value(*stored));
}

Answer cmd_import_legacy(CommandContext& ctx, const json& args) {
  ArgReader a(args, "import_legacy");
  MV_ANSWER_TRY(std::string text, a.text("text"));
  // The lock is taken before parsing, so it covers the legacy parse as well as the asset write.
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY(model::LegacyImport imported, model::import_legacy_json(text));
  model::Project project = std::move(imported.project);
  if (imported.audio) {
    // Embedded audio is stored as a new asset named "imported", with duration 0 if probing fails.
    // The project itself is only answered, not saved.
    MV_ANSWER_TRY(std::string asset_id, store.value()->put_asset(imported.audio->extension, imported.audio->bytes));
    double duration = 0.0;
    if (auto file = store.value()->asset_path(asset_id)) {
      if (auto d = model::probe_duration(*file)) duration = *d;
    }
    project.audio = model::AudioMeta{"imported", asset_id, duration};
  }
  return ok(model::project_to_value(project));
}

Answer cmd_parse_lyrics(CommandContext&, const json& args) {
  ArgReader a(args, "parse_lyrics");
  MV_ANSWER_TRY(std::string text, a.text("text"));
  // The same bounds as a lyric import from a file: a pasted megabyte line would stall the editor.
  if (text.size() > model::kMaxLyricTextBytes)
    return error_answer("the lyric text is larger than the limit of " +
                        util::size_limit_text(model::kMaxLyricTextBytes));
  // Lines are parsed only after both the size check and the per-line check pass; a failed line
  // check answers with its own text.
  if (auto lines = model::check_lyric_lines(text); !lines) return error_answer(lines.error().message());
  ordered_json out = ordered_json::array();
  for (const auto& line : model::parse_lyrics(text)) out.push_back(model::lyric_line_to_value(line));
  return ok(std::move(out));
}

Answer cmd_list_templates(CommandContext&, const json&) {
  // Each list answers its descriptors as an array, in the order the describe function returns
  // them.
  return ok(descriptors_value(component::describe_all_templates()));
}
Answer cmd_list_backgrounds(CommandContext&, const json&) {
  return ok(descriptors_value(component::describe_all_backgrounds()));
}
Answer cmd_list_time_visuals(CommandContext&, const json&) {
  return ok(descriptors_value(component::describe_all_time_visuals()));
}

Answer cmd_backdrop_schema(CommandContext&, const json&) {
  component::ComponentDescriptor d;
  // The backdrop descriptor is built here rather than taken from the registry.
  d.meta = component::ComponentMeta::make("background-video", "Video backdrop", "A looped user video behind the lyrics.");
  d.schema = engine::backdrop_config_schema();
  // The defaults are derived from the schema, so they follow any change to it.
  d.default_config = component::default_config(d.schema);
  return ok(component::to_ordered_json(d));
}

Answer cmd_font_options(CommandContext&, const json&) {
  ordered_json out = ordered_json::array();
  for (const auto& o : component::font_options()) {
    // Each font option is answered as a {value, label} object, in the order of font_options.
    ordered_json item;
    item["value"] = o.value;
    item["label"] = o.label;
    out.push_back(std::move(item));
  }
  return ok(std::move(out));
}

}  // namespace melvox::app

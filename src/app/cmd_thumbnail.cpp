// Component thumbnails, video thumbnails as PNG data URLs, and the full-size still as a file.
// One renderer serves them all; drawing is one at a time under its lock, encoding is not.
#include <algorithm>
#include <cmath>

#include "app/commands.hpp"
#include "app/thumbnails.hpp"
#include "component/registry.hpp"
#include "engine/compose.hpp"
#include "export/thumbnail.hpp"
#include "media/png.hpp"
#include "util/base64.hpp"
#include "util/numeric.hpp"

namespace melvox::app {

namespace fs = std::filesystem;

namespace {

// Keeps a requested side between 64 and 1920 pixels: 20 becomes 64, 4000 becomes 1920, and 480
// stays 480. Only the two thumbnail commands hold sizes this way; the exported still is not held.
uint32_t held_size(uint32_t v) { return std::clamp<uint32_t>(v, 64, 1920); }

// Encodes the RGBA pixels as PNG and wraps the base64 text in a data URL the page can show
// directly; an encoding failure is passed up unchanged.
Result<std::string> png_data_url(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  MV_TRY(std::vector<uint8_t> png, media::encode_png_rgba(rgba, width, height));
  return "data:image/png;base64," + base64_encode(png);
}

// Draws under the renderer slot's lock, creating the renderer at this size when it is empty.
Result<std::vector<uint8_t>> draw_locked(AppState& state, engine::Composition& composition, uint32_t frame,
                                         uint32_t width, uint32_t height) {
  // The guard keeps the slot locked until the frame is drawn. A renderer already in the slot is
  // reused as it is, so width and height only count when the slot is still empty.
  MV_TRY(auto renderer, state.thumbnail_renderer.lock());
  if (!renderer.value()) {
    MV_TRY(render::FrameRenderer made, render::renderer_new(width, height));
    renderer.value().emplace(std::move(made));
  }
  return renderer.value()->render_frame_rgba(composition, frame);
}

}  // namespace

SampleProject component_sample_project(const std::string& kind, const std::string& id, uint32_t width,
                                       uint32_t height) {
  // Every sample starts from the same defaults; frame_hint stays 30 for a kind that is not
  // recognized.
  SampleProject s{model::default_project("thumb"), 30};
  model::Project& p = s.project;
  p.fps = 30;
  p.bpm = 120.0f;
  p.width = width;
  p.height = height;
  p.audio = model::AudioMeta{"thumb", "none", 100.0};
  p.template_id = "letter-dance";
  p.background_id = "ember-glow";
  p.time_visual_id = "none";
  if (kind == "template") {
    p.template_id = id;
    std::string text = "Lyrics";
    // The template's own preview text is shown when the template is registered and provides one;
    // otherwise the line reads "Lyrics".
    if (auto found = component::find_component(component::all_templates(), id)) {
      auto meta = found->describe();
      if (meta.preview_text) text = *meta.preview_text;
    }
    p.lines.push_back(model::LyricLine{"l", text, model::LineKind::Chorus, 0.0, 8.0});
    s.frame_hint = 34;
  } else if (kind == "background") {
    p.background_id = id;
    s.frame_hint = 48;
  } else if (kind == "time-visual") {
    p.time_visual_id = id;
    // Sixty seconds in at the project rate: 30 × 60 = 1800. render_component_thumbnail then holds
    // this to the composition's last frame.
    s.frame_hint = p.fps * 60;
  }
  return s;
}

Result<std::vector<uint8_t>> render_component_thumbnail(render::FrameRenderer& renderer, const std::string& kind,
                                                        const std::string& id, uint32_t width, uint32_t height) {
  SampleProject s = component_sample_project(kind, id, width, height);
  engine::Composition composition = engine::compose(s.project);
  // Clamps the hint into the composition: with 1000 frames a hint of 1800 draws frame 999, and an
  // empty composition draws frame 0.
  const uint32_t last = composition.total_frames > 0 ? composition.total_frames - 1 : 0;
  return renderer.render_frame_rgba(composition, std::min(s.frame_hint, last));
}

Result<ThumbnailFrame> render_thumbnail_rgba(AppState& state, const model::Project& project, uint32_t frame) {
  // Without audio the length is taken as 10 seconds, so at 30 fps n = 300 and a requested frame of
  // 500 shows frame 299.
  const double seconds = project.audio ? project.audio->duration_sec : 10.0;
  const uint32_t n = to_u32(std::round(static_cast<double>(project.fps) * seconds));
  const uint32_t shown = n == 0 ? 0 : std::min(frame, n - 1);
  engine::Composition composition = exporter::thumbnail_project(project, shown);
  if (project.background_video) {
    fs::path file;
    {
      // The store lock covers only the path lookup and is released before the backdrop is attached
      // and the frame drawn.
      MV_TRY(auto store, lock_store(state));
      auto resolved = asset_file_path(*store.value(), project.background_video->asset_id);
      // An id that names no file draws no backdrop, like a file that is gone.
      if (resolved) file = std::move(*resolved);
    }
    // A file that resolves but cannot be attached fails the whole thumbnail.
    if (!file.empty()) MV_TRY_VOID(exporter::attach_backdrop_file(composition, file, project.background_video->kind));
  }
  MV_TRY(std::vector<uint8_t> rgba, draw_locked(state, composition, shown, composition.width, composition.height));
  return ThumbnailFrame{std::move(rgba), composition.width, composition.height};
}

Answer cmd_render_thumbnail(CommandContext& ctx, const json& args) {
  ArgReader a(args, "render_thumbnail");
  MV_ANSWER_TRY(std::string kind, a.text("kind"));
  MV_ANSWER_TRY(std::string id, a.text("id"));
  MV_ANSWER_TRY(std::optional<uint32_t> w, a.optional_u32("width"));
  MV_ANSWER_TRY(std::optional<uint32_t> h, a.optional_u32("height"));
  // Omitted sides fall back to 480 × 270; given sides are held to the 64–1920 range.
  const uint32_t width = w ? held_size(*w) : 480;
  const uint32_t height = h ? held_size(*h) : 270;
  std::vector<uint8_t> rgba;
  {
    // Drawing happens under the renderer lock, which the inner block releases before the PNG is
    // encoded, so another thumbnail can draw while this one encodes.
    MV_ANSWER_TRY(auto renderer, ctx.state.thumbnail_renderer.lock());
    if (!renderer.value()) {
      MV_ANSWER_TRY(render::FrameRenderer made, render::renderer_new(width, height));
      renderer.value().emplace(std::move(made));
    }
    MV_ANSWER_TRY(rgba, render_component_thumbnail(*renderer.value(), kind, id, width, height));
  }
  MV_ANSWER_TRY(std::string url, png_data_url(rgba, width, height));
  return ok_answer(url);
}

Answer cmd_thumbnail_preview(CommandContext& ctx, const json& args) {
  ArgReader a(args, "thumbnail_preview");
  MV_ANSWER_TRY(model::Project project, a.project("project"));
  MV_ANSWER_TRY(uint32_t frame, a.u32("frame"));
  MV_ANSWER_TRY(uint32_t width, a.u32("width"));
  MV_ANSWER_TRY(uint32_t height, a.u32("height"));
  // The held size is written into the project copy before rendering, so the composition and the
  // data URL both use it.
  project.width = held_size(width);
  project.height = held_size(height);
  MV_ANSWER_TRY(ThumbnailFrame f, render_thumbnail_rgba(ctx.state, project, frame));
  MV_ANSWER_TRY(std::string url, png_data_url(f.rgba, f.width, f.height));
  return ok_answer(url);
}

Answer cmd_export_thumbnail(CommandContext& ctx, const json& args) {
  ArgReader a(args, "export_thumbnail_cmd");
  MV_ANSWER_TRY(model::Project project, a.project("project"));
  MV_ANSWER_TRY(uint32_t frame, a.u32("frame"));
  MV_ANSWER_TRY(std::string out_path, a.text("outPath"));
  {
    // A still written over the database or an asset would destroy the project it shows.
    MV_ANSWER_TRY(auto store, lock_store(ctx.state));
    // The store lock is dropped right after this check, before rendering, which takes the store
    // lock again itself.
    if (auto guard = store.value()->check_output_path(fs::path(out_path)); !guard)
      return error_answer(guard.error().message());
  }
  MV_ANSWER_TRY(ThumbnailFrame f, render_thumbnail_rgba(ctx.state, project, frame));
  // Written to a sibling file and renamed into place: a failure never leaves a truncated PNG.
  auto written = media::write_png_rgba(fs::path(out_path), f.rgba, f.width, f.height);
  if (!written) {
    const auto& chain = written.error().messages();
    // Answers with the last message of the write error's chain, or a fixed text when the chain is
    // empty.
    return error_answer(chain.empty() ? std::string("writing thumbnail failed") : chain.back());
  }
  return ok_answer(out_path);
}

}  // namespace melvox::app

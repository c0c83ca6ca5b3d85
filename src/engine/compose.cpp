/*
 * Turns a project into a renderable composition and draws single frames of it. compose picks the
 * template, background and time visual by id from the registries and normalises each one's
 * settings against its own schema. It also derives the frame count from the audio length, builds
 * the lyric timeline and reads the backdrop settings, leaving the backdrop state empty for the
 * caller to attach. build_frame_scene then reads only the composition and the frame number,
 * drawing the backdrop, background, lines on screen and time visual in that order.
 */
#include "engine/compose.hpp"
#include "engine/backdrop_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "component/config.hpp"

namespace melvox::engine {

namespace {

[[noreturn]] void program_error(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

// The registry entry with `id`, else the first entry of a freshly built registry.
template <class Kind>
std::unique_ptr<Kind> resolve(std::vector<std::unique_ptr<Kind>> (*build)(), const std::string& id,
                              const char* empty_message) {
  // The first registry is passed as a temporary, so the fallback builds another to take its first
  // entry; an empty registry aborts the program.
  if (auto found = component::find_component(build(), id)) return found;
  auto registry = build();
  if (registry.empty()) program_error(empty_message);
  return std::move(registry.front());
}

uint32_t total_frames_for(uint32_t fps, double seconds) {
  // E.g. 30 fps over 10.2 s rounds to 306 frames; zero fps or a zero or negative length falls to 1
  // frame, and a huge product gives UINT32_MAX.
  const double frames = std::round(static_cast<double>(fps) * seconds);
  if (!(frames >= 1.0)) return 1;  // below 1, or NaN
  if (frames >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(frames);
}

}  // namespace

float frames_per_beat(uint32_t fps, float bpm) {
  // E.g. 30 fps at 120 bpm gives 15 frames per beat; a bpm of 0 or NaN fails the test and uses 1,
  // giving 1800.
  const float beat = bpm >= 1.0f ? bpm : 1.0f;
  return static_cast<float>(fps) * 60.0f / beat;
}

Composition compose(const model::Project& project) { return compose(project, RegistrySource{}); }

Composition compose(const model::Project& project, const RegistrySource& registries) {
  Composition c;
  c.lyric_template = resolve(registries.templates, project.template_id, "at least one template registered");
  c.background = resolve(registries.backgrounds, project.background_id, "at least one background registered");
  c.time_visual = resolve(registries.time_visuals, project.time_visual_id, "at least one time-visual registered");
  c.template_config = component::normalize_config(c.lyric_template->schema(), project.template_config);
  c.background_config = component::normalize_config(c.background->schema(), project.background_config);
  c.time_visual_config = component::normalize_config(c.time_visual->schema(), project.time_visual_config);
  // Without audio the composition lasts ten seconds.
  const double seconds = project.audio ? project.audio->duration_sec : 10.0;
  c.total_frames = total_frames_for(project.fps, seconds);
  c.lines = component::build_timeline(project.lines, project.fps, project.max_seconds_by_kind, c.total_frames);
  c.backdrop_config = backdrop_config_from_json(project.background_video_config);
  c.width = project.width;
  c.height = project.height;
  c.fps = project.fps;
  c.bpm = project.bpm;
  return c;
}

std::vector<const component::TimelineLine*> active_lines(const component::Timeline& lines, uint32_t frame) {
  std::vector<const component::TimelineLine*> out;
  out.reserve(4);
  for (const component::TimelineLine& l : lines) {
    // frame - start < count: no wrap-around for lines near the end of the frame range.
    if (l.start_frame <= frame && frame - l.start_frame < l.frame_count) out.push_back(&l);
  }
  return out;
}

void build_frame_scene(render::Scene& scene, Composition& composition, uint32_t frame,
                       component::FontRegistry& fonts) {
  const Composition& c = composition;
  // fps1 keeps the time divisions finite when the project's fps is 0; progress is clamped so
  // frames past the end read as 1.
  const uint32_t fps1 = std::max<uint32_t>(c.fps, 1);
  const double time_sec = static_cast<double>(frame) / static_cast<double>(fps1);
  const double duration_sec = static_cast<double>(c.total_frames) / static_cast<double>(fps1);
  const double progress =
      c.total_frames == 0 ? 0.0 : std::min(static_cast<double>(frame) / static_cast<double>(c.total_frames), 1.0);
  const float fpb = frames_per_beat(c.fps, c.bpm);

  const bool has_backdrop = composition.backdrop_state.has_value();
  if (has_backdrop) {
    media::draw_backdrop(scene, *composition.backdrop_state, c.backdrop_config, c.width, c.height, time_sec);
  }

  component::FrameContext bg_ctx{c.background_config, fonts, time_sec, duration_sec, progress, c.width, c.height,
                                 frame, fps1, fpb};
  if (has_backdrop) {
    // The whole animated background is blended over the backdrop as one picture.
    const float alpha = std::clamp(static_cast<float>(c.backdrop_config.overlay_opacity), 0.0f, 1.0f);
    scene.push_layer(render::BlendMode{media::to_render_mix(c.backdrop_config.blend), render::Compose::SrcOver},
                     std::isnan(alpha) ? 0.0f : alpha, render::Affine::identity(),
                     render::Rect{0, 0, static_cast<double>(c.width), static_cast<double>(c.height)});
    c.background->render(scene, bg_ctx);
    scene.pop_layer();
  } else {
    c.background->render(scene, bg_ctx);
  }

  for (const component::TimelineLine* line : active_lines(c.lines, frame)) {
    // Each template call gets the frame counted from its line's start, e.g. frame 130 on a line
    // starting at 100 is local frame 30.
    component::LineContext line_ctx{*line, c.template_config, fonts, frame - line->start_frame, line->frame_count,
                                    fpb, fps1, c.width, c.height};
    c.lyric_template->render(scene, line_ctx);
  }

  component::FrameContext tv_ctx{c.time_visual_config, fonts, time_sec, duration_sec, progress, c.width, c.height,
                                 frame, fps1, fpb};
  c.time_visual->render(scene, tv_ctx);
}

}  // namespace melvox::engine

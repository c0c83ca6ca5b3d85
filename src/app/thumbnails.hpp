#pragma once
// The pictures behind the thumbnail commands.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"
#include "util/result.hpp"

namespace melvox::app {

struct SampleProject {
  model::Project project;
  uint32_t frame_hint = 30;
};

// The fixed project a component picture is drawn from: only the requested component differs.
// Kinds are "template", "background" and "time-visual"; any other kind swaps nothing in.
SampleProject component_sample_project(const std::string& kind, const std::string& id, uint32_t width,
                                       uint32_t height);

Result<std::vector<uint8_t>> render_component_thumbnail(render::FrameRenderer& renderer, const std::string& kind,
                                                        const std::string& id, uint32_t width, uint32_t height);

struct ThumbnailFrame {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The project's video thumbnail at `frame` (held to its last frame), with its backdrop when the
// file is in the asset folder.
Result<ThumbnailFrame> render_thumbnail_rgba(AppState& state, const model::Project& project, uint32_t frame);

}  // namespace melvox::app

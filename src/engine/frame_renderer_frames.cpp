// The composition-level half of the frame renderer. Kept in its own file: it is the only code
// that needs the composition engine and the fonts, so scene-only users link without them.
#include "component/text.hpp"
#include "engine/compose.hpp"
#include "render/frame_renderer.hpp"

namespace melvox::render {

component::FontRegistry& FrameRenderer::fonts() {
  if (!fonts_) fonts_ = std::make_shared<component::FontRegistry>(component::register_fonts());
  return *fonts_;
}

Result<std::vector<uint8_t>> FrameRenderer::render_frame_rgba(engine::Composition& composition, uint32_t frame) {
  ensure_size(composition.width, composition.height);
  Scene scene;
  engine::build_frame_scene(scene, composition, frame, fonts());
  return render_scene_to_rgba(scene);
}

Result<std::optional<YuvPlanes>> FrameRenderer::render_frame_yuv420(engine::Composition& composition,
                                                                   uint32_t frame) {
  // Resized first, also when the size is then declined.
  ensure_size(composition.width, composition.height);
  if (!yuv_size_supported(width_, height_)) return std::optional<YuvPlanes>{};
  Scene scene;
  engine::build_frame_scene(scene, composition, frame, fonts());
  return render_scene_to_yuv420(scene);
}

}  // namespace melvox::render

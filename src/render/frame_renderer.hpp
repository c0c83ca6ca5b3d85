#pragma once
// Off-screen frame rendering: a vector scene is rasterised into the device's target texture and
// read back as tightly packed RGBA, or converted to YUV420P planes band by band as it is drawn.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/device.hpp"
#include "render/scene.hpp"
#include "render/yuv.hpp"
#include "util/result.hpp"

namespace melvox::component {
class FontRegistry;
}
namespace melvox::engine {
struct Composition;
}

namespace melvox::render {

// ---- the 2D vector renderer on the device ----

enum class AaMethod { Area, Msaa8, Msaa16 };

struct AaSupport {
  bool area = true, msaa8 = false, msaa16 = false;
};

struct VectorRendererOptions {
  AaSupport antialiasing_support;
  bool use_cpu = false;
  uint32_t num_init_threads = 1;
  bool pipeline_cache = false;
};

struct RenderParams {
  Color base_color{0, 0, 0, 1};
  uint32_t width = 0, height = 0;
  AaMethod antialiasing = AaMethod::Area;
  // Runs on each finished band of rows while the render is still under way (see RasterOptions).
  std::function<void(uint32_t first_row, uint32_t rows)> rows_done;
};

// Replays a Scene with the CPU rasteriser into an RGBA8 storage texture of the device.
class VectorRenderer {
 public:
  // Fails (with the cause) when the options enable no antialiasing method.
  static Result<VectorRenderer> create(gpu::Device& device, const VectorRendererOptions& options);

  // Fails (with the cause) when the target cannot be written or the method is not supported.
  Result<void> render_to_texture(gpu::Device& device, gpu::Queue& queue, const Scene& scene,
                                 const gpu::TextureView& target, const RenderParams& params) const;

 private:
  VectorRendererOptions options_;
};

// ---- the frame renderer ----

// width * 4 rounded up to the 256-byte row alignment of texture-to-buffer copies.
uint32_t padded_row_bytes(uint32_t width);

// The errors of the frame renderer; each takes the vector renderer's cause.
Error renderer_create_error(const Error& cause);
Error render_failed_error(const Error& cause);

class FrameRenderer;
Result<FrameRenderer> renderer_new(uint32_t width, uint32_t height);

class FrameRenderer {
 public:
  FrameRenderer(FrameRenderer&&) = default;
  FrameRenderer& operator=(FrameRenderer&&) = default;

  // Makes the target texture and the readback buffer match the size; a new size also drops
  // the YUV converter, whose bindings refer to the old texture.
  void ensure_size(uint32_t width, uint32_t height);

  // Draws one frame of the composition (after resizing to it) and reads it back as RGBA.
  // The composition is only read, but for its backdrop state, which drawing advances.
  Result<std::vector<uint8_t>> render_frame_rgba(engine::Composition& composition, uint32_t frame);

  // Resizes to the composition first, then draws the frame and converts it to YUV420P.
  // Nothing (not an error) when the size does not allow the conversion; the caller then uses
  // render_frame_rgba.
  Result<std::optional<YuvPlanes>> render_frame_yuv420(engine::Composition& composition, uint32_t frame);

  // Rasterises the scene into the target and reads it back: width * height * 4 bytes.
  Result<std::vector<uint8_t>> render_scene_to_rgba(const Scene& scene);

  // Rasterises the scene into the target, converting each band as it is drawn. Nothing (not an
  // error) when the current size does not allow the conversion: a width that is not a
  // multiple of 8, an odd height, or a zero size.
  Result<std::optional<YuvPlanes>> render_scene_to_yuv420(const Scene& scene);

  // Whether the device conversion takes frames of this size.
  static bool yuv_size_supported(uint32_t width, uint32_t height) {
    return width != 0 && height != 0 && width % 8 == 0 && height % 2 == 0;
  }

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t padded_row() const { return padded_row_; }
  gpu::Device& device() { return *gpu_context_.devices[device_index_]; }
  const gpu::Texture& target_texture() const { return target_texture_; }
  const gpu::Buffer& readback_buffer() const { return readback_buffer_; }
  const std::optional<YuvConverter>& yuv_converter() const { return yuv_converter_; }

 private:
  friend Result<FrameRenderer> renderer_new(uint32_t width, uint32_t height);
  FrameRenderer() = default;

  Result<void> render_to_target(const Scene& scene, std::function<void(uint32_t, uint32_t)> rows_done = {});
  void make_target(uint32_t width, uint32_t height);
  component::FontRegistry& fonts();

  gpu::GpuContext gpu_context_;
  size_t device_index_ = 0;
  std::optional<VectorRenderer> vector_renderer_;
  // Built with the first composition frame, so scene-only users never load the fonts.
  std::shared_ptr<component::FontRegistry> fonts_;
  gpu::Texture target_texture_;
  gpu::TextureView target_view_;
  gpu::Buffer readback_buffer_;
  std::optional<YuvConverter> yuv_converter_;
  uint32_t width_ = 0, height_ = 0;
  uint32_t padded_row_ = 0;
};

}  // namespace melvox::render

/*
 * Renders a vector scene off screen on the selected GPU device and returns it either as packed
 * RGBA bytes or as YUV420 planes. VectorRenderer checks its options and the target texture, then
 * rasterises the scene straight into the texture's texels. FrameRenderer keeps the target texture,
 * its view, a readback buffer with padded rows, the current size and a lazily built YUV converter,
 * all of them built together by make_target. The RGBA path renders, copies the texture into the
 * buffer, maps the buffer and strips the row padding. The YUV path instead converts each band of
 * rows as soon as the rasteriser reports it finished.
 */
#include "render/frame_renderer.hpp"

#include <fmt/format.h>

#include <cstring>

#include "render/rasteriser.hpp"

namespace melvox::render {

namespace BufferUsage = gpu::BufferUsage;
namespace TextureUsage = gpu::TextureUsage;

// ---- VectorRenderer ----

Result<VectorRenderer> VectorRenderer::create(gpu::Device&, const VectorRendererOptions& options) {
  const AaSupport& aa = options.antialiasing_support;
  // Only an options set with area enabled and both multisampled modes off gets past these two
  // checks.
  if (!aa.area && !aa.msaa8 && !aa.msaa16) return fail("no antialiasing method enabled");
  // The rasteriser computes coverage analytically; it has no multisampled variants.
  if (aa.msaa8 || aa.msaa16) return fail("multisampled antialiasing is not available");
  VectorRenderer r;
  r.options_ = options;
  return r;
}

Result<void> VectorRenderer::render_to_texture(gpu::Device&, gpu::Queue&, const Scene& scene,
                                               const gpu::TextureView& target, const RenderParams& params) const {
  // The request must ask for Area, and Area must also have been enabled at creation.
  if (params.antialiasing != AaMethod::Area || !options_.antialiasing_support.area)
    return fail("the requested antialiasing method was not enabled when the renderer was created");
  const gpu::Texture& t = target.texture();
  if (!t) return fail("no target texture");
  if (!t.error().empty()) return fail(fmt::format("target texture is invalid: {}", t.error()));
  if (t.format() != gpu::TextureFormat::Rgba8Unorm) return fail("target texture must be RGBA8 unorm");
  if (!(t.usage() & TextureUsage::StorageBinding)) return fail("target texture lacks the storage-binding usage");
  if (params.width != t.width() || params.height != t.height())
    return fail(fmt::format("render size {} x {} differs from the target's {} x {}", params.width, params.height,
                            t.width(), t.height()));
  // The size check above has already run, so a zero-sized target that matches the parameters
  // succeeds without rasterising anything.
  if (params.width == 0 || params.height == 0) return {};
  RasterOptions ro;
  ro.base = params.base_color;
  ro.rows_done = params.rows_done;
  // The rasteriser writes into the texture's texels directly and calls rows_done for each finished
  // band.
  rasterise(scene, params.width, params.height, t.texels().data(), ro);
  return {};
}

// ---- FrameRenderer ----

uint32_t padded_row_bytes(uint32_t width) {
  const uint64_t row = uint64_t{width} * 4;
  const uint64_t align = gpu::kCopyBytesPerRowAlignment;
  // With the 256-byte alignment, width 100 gives 400 bytes per row, which rounds up to 512.
  const uint64_t padded = (row + align - 1) / align * align;
  // Widths this large are rejected by the device anyway; keep the value from wrapping.
  return padded > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(padded);
}

Error renderer_create_error(const Error& cause) {
  return Error(fmt::format("creating the vector renderer failed: {}", cause.chain()));
}

Error render_failed_error(const Error& cause) { return Error(fmt::format("vector render failed: {}", cause.chain())); }

namespace {

gpu::TextureDescriptor target_descriptor(uint32_t width, uint32_t height) {
  gpu::TextureDescriptor d;
  d.label = "frame target";
  d.width = width;
  d.height = height;
  d.depth_or_array_layers = 1;
  d.mip_level_count = 1;
  d.sample_count = 1;
  d.format = gpu::TextureFormat::Rgba8Unorm;
  d.usage = TextureUsage::CopySrc | TextureUsage::TextureBinding | TextureUsage::StorageBinding;
  return d;
}

// Hands the mapping's outcome to the waiting readback; called once per request.
void readback_map_callback(gpu::OneShot<gpu::MapResult>::Sender& tx, gpu::MapResult result) {
  tx.send(std::move(result));
}

}  // namespace

void FrameRenderer::make_target(uint32_t width, uint32_t height) {
  gpu::Device& dev = device();
  target_texture_ = dev.create_texture(target_descriptor(width, height));
  target_view_ = target_texture_.create_view();
  padded_row_ = padded_row_bytes(width);
  // The buffer holds height rows at the padded stride, which is the stride the copy in
  // render_scene_to_rgba writes at.
  readback_buffer_ = dev.create_buffer(
      {"frame readback", uint64_t{height} * padded_row_, BufferUsage::MapRead | BufferUsage::CopyDst, false});
  width_ = width;
  height_ = height;
}

Result<FrameRenderer> renderer_new(uint32_t width, uint32_t height) {
  FrameRenderer r;
  auto index = r.gpu_context_.device();
  // An empty index means no usable hardware device was found.
  if (!index) return fail("no compatible GPU device found (software device)");
  r.device_index_ = *index;

  VectorRendererOptions options;
  // Area only, which is the one combination VectorRenderer::create accepts.
  options.antialiasing_support = AaSupport{true, false, false};
  options.use_cpu = false;
  options.num_init_threads = 1;
  options.pipeline_cache = false;
  auto vr = VectorRenderer::create(r.device(), options);
  if (!vr) return fail(renderer_create_error(vr.error()));
  r.vector_renderer_ = std::move(*vr);

  r.make_target(width, height);
  // The converter is built on the first YUV render, against the target made just above.
  r.yuv_converter_.reset();
  return r;
}

void FrameRenderer::ensure_size(uint32_t width, uint32_t height) {
  // An unchanged size keeps the texture, the buffer and the converter.
  if (width == width_ && height == height_) return;
  make_target(width, height);
  // The converter binds the old view and has planes of the old size.
  yuv_converter_.reset();
}

Result<void> FrameRenderer::render_to_target(const Scene& scene, std::function<void(uint32_t, uint32_t)> rows_done) {
  gpu::Device& dev = device();
  RenderParams params;
  params.base_color = Color{0, 0, 0, 1};
  params.width = width_;
  params.height = height_;
  params.antialiasing = AaMethod::Area;
  params.rows_done = std::move(rows_done);
  // The width and height come from the current target, so render_to_texture's size check matches.
  auto r = vector_renderer_->render_to_texture(dev, dev.queue(), scene, target_view_, params);
  if (!r) return fail(render_failed_error(r.error()));
  return {};
}

Result<std::vector<uint8_t>> FrameRenderer::render_scene_to_rgba(const Scene& scene) {
  MV_TRY_VOID(render_to_target(scene));
  gpu::Device& dev = device();

  auto encoder = dev.create_command_encoder("copy frame out");
  encoder.copy_texture_to_buffer({target_texture_, 0, 0, 0, 0}, {readback_buffer_, 0, padded_row_, std::nullopt},
                                 {width_, height_, 1});
  MV_TRY(auto commands, std::move(encoder).finish());
  MV_TRY_VOID(dev.queue().submit(std::move(commands)));

  // The map callback sends its result through this one-shot channel, and the device is waited on
  // until rx can be taken.
  auto [tx, rx] = gpu::OneShot<gpu::MapResult>::make();
  readback_buffer_.map_async(gpu::MapMode::Read, [tx = std::move(tx)](gpu::MapResult result) mutable {
    readback_map_callback(tx, std::move(result));
  });
  gpu::wait_on_device<gpu::MapResult>(dev, rx);
  auto mapped = rx.take();
  // An empty take means no result was ever sent; a present but failed result carries the mapping
  // error.
  if (!mapped) return fail("readback map channel closed unexpectedly");
  if (!*mapped) return fail(std::move(mapped->error()));

  // Only width * 4 bytes of each padded row are copied, for example 400 of every 512 when the
  // width is 100.
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> out(row * height_);
  auto range = readback_buffer_.mapped_range();
  for (uint32_t y = 0; y < height_; ++y)
    std::memcpy(out.data() + y * row, range.data() + static_cast<size_t>(y) * padded_row_, row);
  readback_buffer_.unmap();
  return out;
}

Result<std::optional<YuvPlanes>> FrameRenderer::render_scene_to_yuv420(const Scene& scene) {
  // An unsupported size returns an empty optional rather than an error, and the caller then falls
  // back to RGBA.
  if (!yuv_size_supported(width_, height_)) return std::optional<YuvPlanes>{};
  gpu::Device& dev = device();
  // The converter is bound to the current view and size; ensure_size drops it whenever the target
  // is replaced.
  if (!yuv_converter_) yuv_converter_ = YuvConverter::create(dev, target_view_, width_, height_);
  // Each band is converted on its own thread the moment it is drawn, while it is in the cache;
  // a pass over the whole frame afterwards would read every texel back from memory.
  const size_t luma = size_t{width_} * height_;
  YuvPlanes planes;
  planes.y.resize(luma);
  // The chroma planes are a quarter of the luma size: 16 x 4 gives 64 Y bytes and 16 each for U
  // and V.
  planes.u.resize(luma / 4);
  planes.v.resize(luma / 4);
  const uint8_t* texels = target_texture_.texels().data();
  const YuvConverter& converter = *yuv_converter_;
  // The callback holds planes and texels by reference, which is sound because it only runs inside
  // render_to_target.
  MV_TRY_VOID(render_to_target(scene, [&](uint32_t first_row, uint32_t rows) {
    converter.convert_rows(texels, first_row, rows, planes);
  }));
  return std::optional<YuvPlanes>(std::move(planes));
}

}  // namespace melvox::render

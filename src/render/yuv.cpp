#include "render/yuv.hpp"

#include <cmath>
#include <cstring>

namespace melvox::render {
namespace {

using gpu::BindingKind;
namespace BufferUsage = gpu::BufferUsage;

// The kernel below mirrors, statement for statement, the shader the GPU path runs:
//
//   struct Params { width: u32, height: u32, _pad0: u32, _pad1: u32 }
//   @group(0) @binding(0) var tex: texture_2d<f32>;
//   @group(0) @binding(1) var<uniform> params: Params;
//   @group(0) @binding(2) var<storage, read_write> y_plane: array<u32>;
//   @group(0) @binding(3) var<storage, read_write> u_plane: array<u32>;
//   @group(0) @binding(4) var<storage, read_write> v_plane: array<u32>;
//   @compute @workgroup_size(8, 8, 1) fn main(@builtin(global_invocation_id) gid: vec3<u32>)
//
// All arithmetic is in 32-bit floats, each operation rounded on its own (no fused multiply-add),
// values are truncated to integers, and four samples are packed per word, the first in the
// lowest byte. In these floats pure white gives U = V = 127.

struct Rgb {
  float r, g, b;
};

// textureLoad of an 8-bit unorm channel (byte / 255) times 255.0, tabulated per byte value.
struct ScaledTexel {
  float v[256];
  ScaledTexel() {
    for (int b = 0; b < 256; ++b) v[b] = (static_cast<float>(b) / 255.0f) * 255.0f;
  }
};
const ScaledTexel kScaled;

// Texel channels scaled to 0..255; alpha is ignored.
inline Rgb load_rgb(const uint8_t* texel) { return {kScaled.v[texel[0]], kScaled.v[texel[1]], kScaled.v[texel[2]]}; }

// min(max(v, 0), 255) as the shader's clamp; NaN gives 0 like max(NaN, 0). Written out so the
// compiler need not call into libm for every sample.
inline float clamp255(float v) {
  if (!(v > 0.0f)) return 0.0f;
  return v > 255.0f ? 255.0f : v;
}

inline float y_of(Rgb c) {
  float s = 0.257f * c.r;
  s = s + 0.504f * c.g;
  s = s + 0.098f * c.b;
  s = s + 16.0f;
  return clamp255(s);
}

inline float u_of(Rgb c) {
  float s = -0.148f * c.r;
  s = s - 0.291f * c.g;
  s = s + 0.439f * c.b;
  s = s + 128.0f;
  return clamp255(s);
}

inline float v_of(Rgb c) {
  float s = 0.439f * c.r;
  s = s - 0.368f * c.g;
  s = s - 0.071f * c.b;
  s = s + 128.0f;
  return clamp255(s);
}

inline uint32_t pack4(float a, float b, float c, float d) {
  // Values are clamped to [0, 255], so the conversion truncates toward zero in range.
  return (static_cast<uint32_t>(a) & 0xffu) | ((static_cast<uint32_t>(b) & 0xffu) << 8) |
         ((static_cast<uint32_t>(c) & 0xffu) << 16) | ((static_cast<uint32_t>(d) & 0xffu) << 24);
}

inline void store_le(uint32_t* words, int32_t index, uint32_t value) {
  // Planes are read back as bytes in memory order; little-endian words put `a` first.
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  std::memcpy(words + index, bytes, 4);
}

void yuv_main(const gpu::Bindings& b, gpu::Dim3 gid) {
  const gpu::TextureView& tex = b.texture(0);
  const uint32_t* params = b.words(1);
  const int32_t width = static_cast<int32_t>(params[0]);
  const int32_t height = static_cast<int32_t>(params[1]);
  const int32_t w8 = width / 8;
  const int32_t h2 = height / 2;
  const int32_t w4 = width / 4;
  const int32_t gx = static_cast<int32_t>(gid.x);
  const int32_t gy = static_cast<int32_t>(gid.y);
  if (gx >= w8 || gy >= h2) return;

  const int32_t x0 = gx * 8;
  const int32_t y0 = gy * 2;

  // The block's 8 x 2 colours, loaded once; the luma and chroma steps read the same values.
  Rgb px[2][8];
  for (int32_t r = 0; r < 2; ++r) {
    const uint8_t* row = tex.texel(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0 + r));
    for (int32_t i = 0; i < 8; ++i) px[r][i] = load_rgb(row + 4 * i);
  }

  uint32_t* y_plane = b.words(2);
  for (int32_t r = 0; r < 2; ++r) {
    const int32_t y = y0 + r;
    const int32_t row_base = y * w4;
    const Rgb* p = px[r];
    store_le(y_plane, row_base + gx * 2, pack4(y_of(p[0]), y_of(p[1]), y_of(p[2]), y_of(p[3])));
    store_le(y_plane, row_base + gx * 2 + 1, pack4(y_of(p[4]), y_of(p[5]), y_of(p[6]), y_of(p[7])));
  }

  float us[4], vs[4];
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t bx = 2 * k;
    const Rgb a = px[0][bx], c = px[0][bx + 1], d = px[1][bx], e = px[1][bx + 1];
    // The colour is averaged first and converted second.
    Rgb avg;
    avg.r = (((a.r + c.r) + d.r) + e.r) * 0.25f;
    avg.g = (((a.g + c.g) + d.g) + e.g) * 0.25f;
    avg.b = (((a.b + c.b) + d.b) + e.b) * 0.25f;
    us[k] = u_of(avg);
    vs[k] = v_of(avg);
  }
  const int32_t cidx = gy * w8 + gx;
  store_le(b.words(3), cidx, pack4(us[0], us[1], us[2], us[3]));
  store_le(b.words(4), cidx, pack4(vs[0], vs[1], vs[2], vs[3]));
}

}  // namespace

gpu::Dim3 YuvConverter::workgroup_grid(uint32_t width, uint32_t height) {
  const uint32_t blocks_x = width / 8;
  const uint32_t blocks_y = height / 2;
  return {(blocks_x + 7) / 8, (blocks_y + 7) / 8, 1};
}

YuvConverter YuvConverter::create(gpu::Device& device, const gpu::TextureView& view, uint32_t width, uint32_t height) {
  auto module = device.create_shader_module({"rgba->yuv420p", "main", {8, 8, 1}, yuv_main});
  auto layout = device.create_bind_group_layout("yuv bind layout", {
                                                                       {0, BindingKind::Texture2dFloat},
                                                                       {1, BindingKind::UniformBuffer},
                                                                       {2, BindingKind::StorageBufferReadWrite},
                                                                       {3, BindingKind::StorageBufferReadWrite},
                                                                       {4, BindingKind::StorageBufferReadWrite},
                                                                   });
  auto pipeline_layout = device.create_pipeline_layout("yuv pipeline layout", {layout});

  YuvConverter c;
  c.pipeline_ = device.create_compute_pipeline("yuv pipeline", pipeline_layout, module, "main");

  // A 32-bit product, as the planes are addressed in 32-bit words.
  const uint64_t luma = static_cast<uint32_t>(width * height);
  const uint64_t chroma = luma / 4;
  auto buffer = [&](const char* label, uint64_t size, uint32_t usage, bool mapped) {
    return device.create_buffer({label, size, usage, mapped});
  };
  c.y_plane_ = buffer("y plane", luma, BufferUsage::Storage | BufferUsage::CopySrc, false);
  c.u_plane_ = buffer("u plane", chroma, BufferUsage::Storage | BufferUsage::CopySrc, false);
  c.v_plane_ = buffer("v plane", chroma, BufferUsage::Storage | BufferUsage::CopySrc, false);
  c.y_readback_ = buffer("y readback", luma, BufferUsage::MapRead | BufferUsage::CopyDst, false);
  c.u_readback_ = buffer("u readback", chroma, BufferUsage::MapRead | BufferUsage::CopyDst, false);
  c.v_readback_ = buffer("v readback", chroma, BufferUsage::MapRead | BufferUsage::CopyDst, false);
  gpu::Buffer params = buffer("yuv params", 16, BufferUsage::Uniform | BufferUsage::CopyDst, true);
  auto bytes = params.mapped_range_mut();
  if (bytes.size() == 16) {
    const uint8_t p[16] = {static_cast<uint8_t>(width),       static_cast<uint8_t>(width >> 8),
                           static_cast<uint8_t>(width >> 16), static_cast<uint8_t>(width >> 24),
                           static_cast<uint8_t>(height),      static_cast<uint8_t>(height >> 8),
                           static_cast<uint8_t>(height >> 16), static_cast<uint8_t>(height >> 24)};
    std::memcpy(bytes.data(), p, 16);
  }
  params.unmap();

  c.bind_group_ = device.create_bind_group("yuv bind group", layout,
                                           {{0, view}, {1, params}, {2, c.y_plane_}, {3, c.u_plane_}, {4, c.v_plane_}});
  c.width_ = width;
  c.height_ = height;
  return c;
}

Result<YuvPlanes> YuvConverter::convert(gpu::Device& device, gpu::Queue& queue) const {
  auto encoder = device.create_command_encoder("yuv convert");
  {
    auto pass = encoder.begin_compute_pass("yuv pass");
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, bind_group_);
    const gpu::Dim3 grid = workgroup_grid(width_, height_);
    pass.dispatch_workgroups(grid.x, grid.y, grid.z);
    pass.end();
  }
  const uint64_t luma = static_cast<uint32_t>(width_ * height_);
  const uint64_t chroma = luma / 4;
  encoder.copy_buffer_to_buffer(y_plane_, 0, y_readback_, 0, luma);
  encoder.copy_buffer_to_buffer(u_plane_, 0, u_readback_, 0, chroma);
  encoder.copy_buffer_to_buffer(v_plane_, 0, v_readback_, 0, chroma);
  MV_TRY(auto commands, std::move(encoder).finish());
  MV_TRY_VOID(queue.submit(std::move(commands)));

  YuvPlanes planes;
  MV_TRY(planes.y, read_back_plane(device, y_readback_));
  MV_TRY(planes.u, read_back_plane(device, u_readback_));
  MV_TRY(planes.v, read_back_plane(device, v_readback_));
  return planes;
}

Result<std::vector<uint8_t>> read_back_plane(gpu::Device& device, const gpu::Buffer& buffer) {
  auto [tx, rx] = gpu::OneShot<gpu::MapResult>::make();
  buffer.map_async(gpu::MapMode::Read, [tx = std::move(tx)](gpu::MapResult r) mutable { tx.send(std::move(r)); });
  gpu::wait_on_device<gpu::MapResult>(device, rx);
  auto result = rx.take();
  if (!result) return fail("yuv readback channel closed");
  if (!*result) return fail(std::move(result->error()));
  auto range = buffer.mapped_range();
  std::vector<uint8_t> bytes(range.begin(), range.end());
  buffer.unmap();
  return bytes;
}

}  // namespace melvox::render

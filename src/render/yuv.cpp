#include "render/yuv.hpp"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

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

inline void store_le(uint8_t* at, uint32_t value) {
  // Planes are read back as bytes in memory order; little-endian words put `a` first.
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  std::memcpy(at, bytes, 4);
}

// Four texels' channels as 32-bit floats: textureLoad of an 8-bit unorm channel (byte / 255)
// times 255.0, which in 32-bit floats gives back every byte value exactly. Alpha is ignored.
struct Rgb4 {
  __m128 r, g, b;
};
inline Rgb4 load_rgb4(const uint8_t* texels) {
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
  const __m128i low = _mm_set1_epi32(0xff);
  auto channel = [&](int shift) { return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, shift), low)); };
  return {channel(0), channel(8), channel(16)};
}

// The shader's formulas on four samples at once, each operation rounded on its own in the
// shader's order, then min(max(v, 0), 255) (no NaN can come from bytes):
//   y = 0.257 r + 0.504 g + 0.098 b + 16,  u = -0.148 r - 0.291 g + 0.439 b + 128,
//   v = 0.439 r - 0.368 g - 0.071 b + 128.
inline __m128 clamp255_4(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)); }
inline __m128 y_of4(const Rgb4& c) {
  __m128 s = _mm_mul_ps(_mm_set1_ps(0.257f), c.r);
  s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(0.504f), c.g));
  s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(0.098f), c.b));
  s = _mm_add_ps(s, _mm_set1_ps(16.0f));
  return clamp255_4(s);
}
inline __m128 u_of4(const Rgb4& c) {
  __m128 s = _mm_mul_ps(_mm_set1_ps(-0.148f), c.r);
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_set1_ps(0.291f), c.g));
  s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(0.439f), c.b));
  s = _mm_add_ps(s, _mm_set1_ps(128.0f));
  return clamp255_4(s);
}
inline __m128 v_of4(const Rgb4& c) {
  __m128 s = _mm_mul_ps(_mm_set1_ps(0.439f), c.r);
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_set1_ps(0.368f), c.g));
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_set1_ps(0.071f), c.b));
  s = _mm_add_ps(s, _mm_set1_ps(128.0f));
  return clamp255_4(s);
}
// pack4 of four clamped samples: truncated, the first in the lowest byte.
inline uint32_t pack4v(__m128 v) {
  const __m128i i = _mm_cvttps_epi32(v);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128())));
}

// One 8 x 2 block: `top` and `bottom` are its two rows of texels; the eight luma samples of
// each row go to `y_top` and `y_bottom`, the four chroma samples to `u` and `v`.
inline void convert_block(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top, uint8_t* y_bottom, uint8_t* u,
                          uint8_t* v) {
  // The block's 8 x 2 colours, loaded once, four at a time; luma and chroma read the same values.
  const Rgb4 px[2][2] = {{load_rgb4(top), load_rgb4(top + 16)}, {load_rgb4(bottom), load_rgb4(bottom + 16)}};
  uint8_t* luma[2] = {y_top, y_bottom};
  for (int32_t r = 0; r < 2; ++r) {
    store_le(luma[r], pack4v(y_of4(px[r][0])));
    store_le(luma[r] + 4, pack4v(y_of4(px[r][1])));
  }

  // The colour is averaged first and converted second: (((a + c) + d) + e) * 0.25 per channel,
  // a and c the top pair of a 2 x 2 block, d and e the bottom pair.
  auto evens = [](__m128 lo, __m128 hi) { return _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)); };
  auto odds = [](__m128 lo, __m128 hi) { return _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)); };
  auto average = [&](__m128 Rgb4::*ch) {
    const __m128 a = evens(px[0][0].*ch, px[0][1].*ch), c = odds(px[0][0].*ch, px[0][1].*ch);
    const __m128 d = evens(px[1][0].*ch, px[1][1].*ch), e = odds(px[1][0].*ch, px[1][1].*ch);
    return _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(a, c), d), e), _mm_set1_ps(0.25f));
  };
  const Rgb4 avg{average(&Rgb4::r), average(&Rgb4::g), average(&Rgb4::b)};
  store_le(u, pack4v(u_of4(avg)));
  store_le(v, pack4v(v_of4(avg)));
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
  auto byte_at = [&](uint32_t binding, int32_t word) { return reinterpret_cast<uint8_t*>(b.words(binding) + word); };
  convert_block(tex.texel(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0)),
                tex.texel(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0 + 1)), byte_at(2, y0 * w4 + gx * 2),
                byte_at(2, (y0 + 1) * w4 + gx * 2), byte_at(3, gy * w8 + gx), byte_at(4, gy * w8 + gx));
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

void YuvConverter::convert_rows(const uint8_t* texels, uint32_t first_row, uint32_t rows, YuvPlanes& planes) const {
  const size_t w = width_, w8 = width_ / 8;
  for (uint32_t gy = first_row / 2; gy < (first_row + rows) / 2 && gy < height_ / 2; ++gy) {
    const size_t y0 = size_t{gy} * 2;
    const uint8_t* top = texels + y0 * w * 4;
    const uint8_t* bottom = top + w * 4;
    uint8_t* y_top = planes.y.data() + y0 * w;
    uint8_t* y_bottom = y_top + w;
    uint8_t* u = planes.u.data() + size_t{gy} * (w / 2);
    uint8_t* v = planes.v.data() + size_t{gy} * (w / 2);
    for (size_t gx = 0; gx < w8; ++gx)
      convert_block(top + gx * 32, bottom + gx * 32, y_top + gx * 8, y_bottom + gx * 8, u + gx * 4, v + gx * 4);
  }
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

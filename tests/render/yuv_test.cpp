#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/device.hpp"
#include "render/yuv.hpp"

namespace melvox::render {
namespace {

using RGB = std::array<uint8_t, 3>;

// A texture of the size, filled by `pixel(x, y)`, converted on a fresh device.
template <class F>
YuvPlanes convert(uint32_t w, uint32_t h, F pixel) {
  gpu::Device dev;
  gpu::TextureDescriptor d;
  d.label = "frame target";
  d.width = w;
  d.height = h;
  d.usage = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc | gpu::TextureUsage::StorageBinding;
  gpu::Texture tex = dev.create_texture(d);
  auto texels = tex.texels();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      RGB c = pixel(x, y);
      uint8_t* p = texels.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  auto conv = YuvConverter::create(dev, tex.create_view(), w, h);
  auto planes = conv.convert(dev, dev.queue());
  EXPECT_TRUE(planes) << planes.error().chain();
  return planes ? *planes : YuvPlanes{};
}

TEST(Yuv, SampleValuesOfFlatBlocks) {
  struct Case {
    const char* name;
    RGB colour;
    uint8_t y, u, v;
  };
  // Truncation, not rounding: grey's 125.952 gives 125; in 32-bit floats white's chroma is
  // 127.99999, hence 127.
  const Case cases[] = {
      {"black", {0, 0, 0}, 16, 128, 128},
      {"white", {255, 255, 255}, 235, 127, 127},
      {"grey", {128, 128, 128}, 125, 128, 128},
      {"red", {255, 0, 0}, 81, 90, 239},
  };
  for (const auto& c : cases) {
    YuvPlanes p = convert(8, 2, [&](uint32_t, uint32_t) { return c.colour; });
    ASSERT_EQ(p.y.size(), 16u) << c.name;
    ASSERT_EQ(p.u.size(), 4u) << c.name;
    ASSERT_EQ(p.v.size(), 4u) << c.name;
    for (uint8_t s : p.y) EXPECT_EQ(s, c.y) << c.name;
    for (uint8_t s : p.u) EXPECT_EQ(s, c.u) << c.name;
    for (uint8_t s : p.v) EXPECT_EQ(s, c.v) << c.name;
  }
}

TEST(Yuv, ChromaComesFromTheAveragedColour) {
  // One red pixel in the top-left of the first 2 x 2 block, black elsewhere.
  YuvPlanes p = convert(8, 2, [](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? RGB{255, 0, 0} : RGB{0, 0, 0}; });
  EXPECT_EQ(p.y[0], 81);
  EXPECT_EQ(p.y[1], 16);
  EXPECT_EQ(p.y[8], 16);
  EXPECT_EQ(p.u[0], 118);  // average (63.75, 0, 0)
  EXPECT_EQ(p.v[0], 155);
  EXPECT_EQ(p.u[1], 128);
  EXPECT_EQ(p.v[1], 128);
}

TEST(Yuv, LumaIsInPixelOrder) {
  // Left half black, right half white; the packing puts the first pixel in the lowest byte.
  const uint32_t w = 24, h = 4;
  YuvPlanes p = convert(w, h, [&](uint32_t x, uint32_t) { return x < w / 2 ? RGB{0, 0, 0} : RGB{255, 255, 255}; });
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) EXPECT_EQ(p.y[y * w + x], x < w / 2 ? 16 : 235) << x << "," << y;
}

TEST(Yuv, DispatchGridAndPlaneSizes) {
  struct Case {
    uint32_t w, h, gx, gy;
  };
  const Case cases[] = {{8, 2, 1, 1}, {1920, 1080, 30, 68}, {1080, 1920, 17, 120}, {1080, 1080, 17, 68}, {72, 18, 2, 2}};
  for (const auto& c : cases) {
    gpu::Dim3 g = YuvConverter::workgroup_grid(c.w, c.h);
    EXPECT_EQ(g.x, c.gx) << c.w << "x" << c.h;
    EXPECT_EQ(g.y, c.gy) << c.w << "x" << c.h;
    EXPECT_EQ(g.z, 1u);
  }
  YuvPlanes big = convert(1920, 1080, [](uint32_t, uint32_t) { return RGB{0, 0, 0}; });
  EXPECT_EQ(big.y.size(), 2073600u);
  EXPECT_EQ(big.u.size(), 518400u);
  EXPECT_EQ(big.v.size(), 518400u);
}

TEST(Yuv, RoundedUpGridWritesOnlyInsideTheFrame) {
  // 72 x 18 has 9 x 9 blocks in a 16 x 16 grid of invocations: the extra ones write nothing,
  // and every sample inside follows the formula.
  const uint32_t w = 72, h = 18;
  auto colour = [](uint32_t x, uint32_t y) {
    return RGB{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(255 - x)};
  };
  YuvPlanes p = convert(w, h, colour);
  ASSERT_EQ(p.y.size(), w * h);
  ASSERT_EQ(p.u.size(), w * h / 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      RGB c = colour(x, y);
      float s = 0.257f * c[0];
      s = s + 0.504f * c[1];
      s = s + 0.098f * c[2];
      s = s + 16.0f;
      ASSERT_EQ(p.y[y * w + x], static_cast<uint8_t>(s)) << x << "," << y;
    }
}


TEST(Yuv, EveryByteFollowsTheFormulas) {
  // Each channel takes every byte value in some pixel, with neighbours that differ, so a lane
  // or block taken in the wrong order shows.
  const uint32_t w = 1024, h = 2;
  auto colour = [](uint32_t x, uint32_t y) {
    return RGB{static_cast<uint8_t>(x), static_cast<uint8_t>(x * 7 + y * 93), static_cast<uint8_t>(255 - x * 5 - y)};
  };
  YuvPlanes p = convert(w, h, colour);
  ASSERT_EQ(p.u.size(), w * h / 4);
  auto texel = [&](uint32_t x, uint32_t y, int ch) { return (static_cast<float>(colour(x, y)[ch]) / 255.0f) * 255.0f; };
  auto clamp = [](float v) { return v > 0.0f ? (v > 255.0f ? 255.0f : v) : 0.0f; };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      float s = 0.257f * texel(x, y, 0);
      s = s + 0.504f * texel(x, y, 1);
      s = s + 0.098f * texel(x, y, 2);
      ASSERT_EQ(p.y[y * w + x], static_cast<uint8_t>(clamp(s + 16.0f))) << x << "," << y;
    }
  for (uint32_t x = 0; x < w / 2; ++x) {
    float avg[3];
    for (int ch = 0; ch < 3; ++ch)
      avg[ch] = (((texel(2 * x, 0, ch) + texel(2 * x + 1, 0, ch)) + texel(2 * x, 1, ch)) + texel(2 * x + 1, 1, ch)) * 0.25f;
    float u = -0.148f * avg[0];
    u = u - 0.291f * avg[1];
    u = u + 0.439f * avg[2];
    float v = 0.439f * avg[0];
    v = v - 0.368f * avg[1];
    v = v - 0.071f * avg[2];
    EXPECT_EQ(p.u[x], static_cast<uint8_t>(clamp(u + 128.0f))) << x;
    EXPECT_EQ(p.v[x], static_cast<uint8_t>(clamp(v + 128.0f))) << x;
  }
}

}  // namespace
}  // namespace melvox::render

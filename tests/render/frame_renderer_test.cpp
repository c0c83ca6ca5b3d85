/*
 * Checks that the frame renderer's packed RGBA and YUV 4:2:0 output agrees with its GPU target,
 * its readback buffer and its row padding. Each test builds a renderer with `make`, then calls
 * `ensure_size` and the `render_scene_to_*` methods in turn. The tests also check which GPU
 * objects survive a resize, that the converter is created on the first YUV render, and that
 * converting bands as they are drawn gives the same planes as the converter's own kernel. A size
 * the device cannot hold must fail the render without breaking later frames.
 */
#include <gtest/gtest.h>

#include "render/frame_renderer.hpp"

namespace melvox::render {
namespace {

// Paints a solid axis-aligned rectangle in pixel space, using the non-zero rule, the identity
// transform and no brush transform.
void fill_rect(Scene& s, double x0, double y0, double x1, double y1, Color c) {
  s.fill(FillRule::NonZero, Affine::identity(), c, std::nullopt, Rect{x0, y0, x1, y1});
}

FrameRenderer make(uint32_t w, uint32_t h) {
  auto r = renderer_new(w, h);
  EXPECT_TRUE(r) << r.error().chain();
  return std::move(*r);
}

TEST(FrameRenderer, PaddedRowAndReadbackBufferSize) {
  struct Case {
    uint32_t width, padded;
  };
  // Rows are padded to a multiple of 256 bytes: 1366 pixels are 5464 bytes, which round up to
  // 5632; 65 pixels are 260 bytes, which round up to 512. 1920 pixels are already 7680, and width
  // 0 stays 0.
  const Case cases[] = {{1920, 7680}, {1080, 4352}, {1366, 5632}, {64, 256}, {1, 256}, {65, 512}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(padded_row_bytes(c.width), c.padded) << c.width;

  FrameRenderer r = make(1366, 3);
  EXPECT_EQ(r.padded_row(), 5632u);
  // The readback buffer holds every padded row: 3 rows of 5632 bytes is 16896.
  EXPECT_EQ(r.readback_buffer().size(), 3u * 5632u);
  EXPECT_EQ(r.readback_buffer().label(), "frame readback");
  EXPECT_EQ(r.target_texture().label(), "frame target");
}

TEST(FrameRenderer, EmptySceneIsOpaqueBlackWithoutPadding) {
  for (uint32_t w : {1u, 7u, 64u, 100u}) {
    FrameRenderer r = make(w, 3);
    auto rgba = r.render_scene_to_rgba(Scene{});
    ASSERT_TRUE(rgba) << rgba.error().chain();
    // The result is packed at 4 bytes per pixel with no row padding, even for widths such as 7 and
    // 100 whose GPU rows are padded.
    ASSERT_EQ(rgba->size(), size_t{w} * 3 * 4);
    for (size_t i = 0; i < rgba->size(); i += 4) {
      EXPECT_EQ((*rgba)[i], 0);
      EXPECT_EQ((*rgba)[i + 1], 0);
      EXPECT_EQ((*rgba)[i + 2], 0);
      EXPECT_EQ((*rgba)[i + 3], 255);
    }
  }
}

TEST(FrameRenderer, RowsLineUpAcrossThePadding) {
  // 65 wide: 260 bytes per row padded to 512. A column and a row of colour must land exactly
  // where they were drawn in the packed result.
  FrameRenderer r = make(65, 4);
  Scene s;
  fill_rect(s, 64, 0, 65, 4, Color{1, 0, 0, 1});  // last column red
  fill_rect(s, 0, 2, 64, 3, Color{0, 0, 1, 1});   // row 2 blue, but for the last column
  auto rgba = r.render_scene_to_rgba(s);
  ASSERT_TRUE(rgba) << rgba.error().chain();
  ASSERT_EQ(rgba->size(), 65u * 4 * 4);
  auto px = [&](uint32_t x, uint32_t y) {
    // Indexes the packed result with a row stride of 65 pixels, not the 512-byte padded row.
    const uint8_t* p = rgba->data() + (y * 65 + x) * 4;
    return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  for (uint32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(px(64, y), (std::array<uint8_t, 4>{255, 0, 0, 255})) << y;
    EXPECT_EQ(px(0, y), (std::array<uint8_t, 4>{0, 0, y == 2 ? uint8_t{255} : uint8_t{0}, 255})) << y;
  }
  // After the readback the buffer is left unmapped, so the next frame can map it again.
  EXPECT_EQ(r.readback_buffer().map_state(), gpu::MapState::Unmapped);

  // The buffer is reused: a second frame replaces the first.
  auto again = r.render_scene_to_rgba(Scene{});
  ASSERT_TRUE(again);
  // Byte 256 is pixel (64, 0), which was red in the first frame; it must now be black.
  EXPECT_EQ((*again)[64 * 4], 0);
}

TEST(FrameRenderer, EnsureSizeKeepsOrDropsTheConverter) {
  FrameRenderer r = make(16, 4);
  ASSERT_FALSE(r.yuv_converter());
  auto first = r.render_scene_to_yuv420(Scene{});
  ASSERT_TRUE(first) << first.error().chain();
  ASSERT_TRUE(first->has_value());
  ASSERT_TRUE(r.yuv_converter());
  const gpu::Buffer plane = r.yuv_converter()->y_plane();
  const gpu::Texture texture = r.target_texture();

  // At an unchanged size the converter and the target texture are kept. A new size replaces the
  // texture and drops the converter, and the next YUV render builds a converter at the new width.
  r.ensure_size(16, 4);
  ASSERT_TRUE(r.yuv_converter());
  EXPECT_TRUE(r.yuv_converter()->y_plane().same_as(plane));
  EXPECT_TRUE(r.target_texture().same_as(texture));

  r.ensure_size(24, 6);
  EXPECT_FALSE(r.yuv_converter());
  EXPECT_FALSE(r.target_texture().same_as(texture));
  EXPECT_EQ(r.width(), 24u);
  EXPECT_EQ(r.height(), 6u);
  auto next = r.render_scene_to_yuv420(Scene{});
  ASSERT_TRUE(next && next->has_value());
  ASSERT_TRUE(r.yuv_converter());
  EXPECT_EQ(r.yuv_converter()->width(), 24u);
  EXPECT_EQ((*next)->y.size(), 24u * 6u);
}

TEST(FrameRenderer, YuvDeclinesSizesTheConversionCannotTake) {
  struct Case {
    uint32_t w, h;
    bool converts;
  };
  // A declined size is not an error. The result succeeds but holds no planes, the renderer still
  // takes the new size, and no converter exists afterwards.
  const Case cases[] = {{1366, 8, false}, {1920, 1081, false}, {0, 2, false}, {8, 0, false}, {8, 2, true}};
  for (const auto& c : cases) {
    FrameRenderer r = make(8, 2);
    r.ensure_size(c.w, c.h);
    auto out = r.render_scene_to_yuv420(Scene{});
    ASSERT_TRUE(out) << out.error().chain();
    EXPECT_EQ(out->has_value(), c.converts) << c.w << "x" << c.h;
    EXPECT_EQ(r.width(), c.w);
    EXPECT_EQ(r.height(), c.h);
    EXPECT_EQ(static_cast<bool>(r.yuv_converter()), c.converts);
  }
}

TEST(FrameRenderer, RgbaAndYuvAgreeThroughTheConversion) {
  const uint32_t w = 64, h = 32;
  Scene s;
  fill_rect(s, 0, 0, 40, 20, Color::rgba8(200, 40, 90));
  fill_rect(s, 10.5, 5.25, 60, 30, Color::rgba8(30, 220, 120, 160));  // soft edges and blending
  s.fill(FillRule::NonZero, Affine::identity(), Color::rgba8(250, 250, 10), std::nullopt, Circle{{44, 12}, 9.3});

  FrameRenderer r = make(w, h);
  auto rgba = r.render_scene_to_rgba(s);
  auto yuv = r.render_scene_to_yuv420(s);
  ASSERT_TRUE(rgba && yuv && yuv->has_value());
  const YuvPlanes& p = **yuv;

  auto rgb = [&](uint32_t x, uint32_t y) {
    const uint8_t* q = rgba->data() + (y * w + x) * 4;
    return std::array<float, 3>{q[0] / 255.0f * 255.0f, q[1] / 255.0f * 255.0f, q[2] / 255.0f * 255.0f};
  };
  auto clamp = [](float v) { return v < 0 ? 0.0f : v > 255 ? 255.0f : v; };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      auto c = rgb(x, y);
      // This uses the limited-range BT.601 coefficients. The sums are taken one term at a time,
      // because another grouping can round differently in float. The cast then truncates, so 16.9
      // becomes 16.
      float l = 0.257f * c[0];
      l = l + 0.504f * c[1];
      l = l + 0.098f * c[2];
      l = l + 16.0f;
      ASSERT_EQ(p.y[y * w + x], static_cast<uint8_t>(clamp(l))) << x << "," << y;
    }
  for (uint32_t j = 0; j < h / 2; ++j)
    for (uint32_t i = 0; i < w / 2; ++i) {
      // Chroma comes from the mean of each 2x2 block, and the U and V planes have a row stride of
      // w/2.
      auto a = rgb(2 * i, 2 * j), b = rgb(2 * i + 1, 2 * j), c = rgb(2 * i, 2 * j + 1), d = rgb(2 * i + 1, 2 * j + 1);
      std::array<float, 3> m;
      for (int k = 0; k < 3; ++k) m[k] = (((a[k] + b[k]) + c[k]) + d[k]) * 0.25f;
      float u = -0.148f * m[0];
      u = u - 0.291f * m[1];
      u = u + 0.439f * m[2];
      u = u + 128.0f;
      float v = 0.439f * m[0];
      v = v - 0.368f * m[1];
      v = v - 0.071f * m[2];
      v = v + 128.0f;
      ASSERT_EQ(p.u[j * (w / 2) + i], static_cast<uint8_t>(clamp(u))) << i << "," << j;
      ASSERT_EQ(p.v[j * (w / 2) + i], static_cast<uint8_t>(clamp(v))) << i << "," << j;
    }
}

TEST(FrameRenderer, BandsConvertedAsTheyAreDrawnMatchTheDeviceKernel) {
  // Several bands of 64 rows and a short last one; each band is converted on the thread that
  // drew it, and the planes are those of the kernel run over the finished texture.
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{136, 150}, {8, 2}, {64, 128}}) {
    Scene s;
    fill_rect(s, 0, 0, w, h, Color::rgba8(20, 30, 40));
    LinearGradient g;
    g.start = {0, 0};
    g.end = {static_cast<double>(w), static_cast<double>(h)};
    g.stops = {{0.0f, Color::rgba8(255, 0, 80)}, {1.0f, Color::rgba8(0, 200, 255, 120)}};
    s.fill(FillRule::NonZero, Affine::identity(), g, std::nullopt, Rect{1.5, 0.25, w - 3.0, h - 0.75});
    s.fill(FillRule::NonZero, Affine::identity(), Color::rgba8(250, 250, 10, 200), std::nullopt,
           Circle{{w * 0.6, h * 0.4}, h * 0.3});

    FrameRenderer r = make(w, h);
    auto fused = r.render_scene_to_yuv420(s);
    ASSERT_TRUE(fused && fused->has_value()) << w << "x" << h;
    // Runs the converter's kernel again over the finished target texture, to compare with the
    // planes produced band by band.
    auto kernel = r.yuv_converter()->convert(r.device(), r.device().queue());
    ASSERT_TRUE(kernel) << kernel.error().chain();
    EXPECT_EQ((*fused)->y, kernel->y) << w << "x" << h;
    EXPECT_EQ((*fused)->u, kernel->u) << w << "x" << h;
    EXPECT_EQ((*fused)->v, kernel->v) << w << "x" << h;
  }
}

TEST(FrameRenderer, SizeBeyondTheDeviceFailsTheRenderInsteadOfAllocating) {
  FrameRenderer r = make(8, 2);
  // A width of 100000 is beyond the device, so the render reports an error whose message starts
  // with "vector render failed: ".
  r.ensure_size(100000, 2);
  auto rgba = r.render_scene_to_rgba(Scene{});
  ASSERT_FALSE(rgba);
  EXPECT_TRUE(rgba.error().message().starts_with("vector render failed: ")) << rgba.error().message();
  // Back to a valid size, the renderer works again.
  r.ensure_size(8, 2);
  EXPECT_TRUE(r.render_scene_to_rgba(Scene{}));
}

}  // namespace
}  // namespace melvox::render

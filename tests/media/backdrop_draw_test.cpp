/*
 * Checks draw_backdrop and its helpers without decoding: stills are built in memory and drawn into
 * a render::Scene, then the recorded commands are inspected. The tests cover blend-mode parsing,
 * the image transform for cover and contain, the order of layer, image, scrim and pop commands,
 * how scrim and brightness are quantised, the box blur, and the cache that keeps one processed
 * image per configuration. Pixel checks read the image buffer that the scene holds, and that
 * buffer must stay unchanged once drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/backdrop.hpp"

namespace melvox::media {
namespace {

using render::Command;

// Fills w * h opaque RGBA pixels with one colour and moves them into the shared buffer of a still
// that has no cache.
BackdropState flat_still(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return BackdropState{BackdropSource{BackdropStill{std::make_shared<const std::vector<uint8_t>>(std::move(px)), w, h}},
                       std::nullopt};
}

// Collects pointers to every command of type T in scene order; they point into the scene and stay
// valid only while it lives unchanged.
template <class T>
std::vector<const T*> commands_of(const render::Scene& scene) {
  std::vector<const T*> out;
  for (const auto& c : scene.commands())
    if (auto* p = std::get_if<T>(&c)) out.push_back(p);
  return out;
}

// The defaults leave the image as it is: no scrim, no blur, brightness 1 and cover fit.
BackdropConfig config(double scrim = 0, double blur = 0, double brightness = 1, bool contain = false) {
  BackdropConfig c;
  c.scrim = scrim;
  c.blur = blur;
  c.brightness = brightness;
  c.contain = contain;
  return c;
}

// Only the exact lowercase, hyphenated names are recognised; empty, capitalised or underscored
// text falls back to Screen, and each mode maps to the render mix of the same name.
TEST(BackdropConfigRead, BlendModesMatchExactly) {
  struct Case {
    const char* text;
    BlendMode mode;
    render::Mix mix;
  } cases[] = {
      {"normal", BlendMode::Normal, render::Mix::Normal},
      {"screen", BlendMode::Screen, render::Mix::Screen},
      {"multiply", BlendMode::Multiply, render::Mix::Multiply},
      {"overlay", BlendMode::Overlay, render::Mix::Overlay},
      {"soft-light", BlendMode::SoftLight, render::Mix::SoftLight},
      {"hard-light", BlendMode::HardLight, render::Mix::HardLight},
      {"lighten", BlendMode::Lighten, render::Mix::Lighten},
      {"darken", BlendMode::Darken, render::Mix::Darken},
      {"difference", BlendMode::Difference, render::Mix::Difference},
      {"", BlendMode::Screen, render::Mix::Screen},
      {"Multiply", BlendMode::Screen, render::Mix::Screen},
      {"soft_light", BlendMode::Screen, render::Mix::Screen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blend_mode_from_str(c.text), c.mode) << c.text;
    EXPECT_EQ(to_render_mix(blend_mode_from_str(c.text)), c.mix) << c.text;
  }
}

// Cover scales by the larger of W / iw and H / ih, contain by the smaller, and the image is
// centred. For example, 64 x 32 into 32 x 32 covers at scale 1 with x offset (32 - 64) / 2 = -16,
// and contains at 0.5 as 32 x 16 with y offset (32 - 16) / 2 = 8.
TEST(BackdropDraw, CoverFillsAndContainFitsCentred) {
  struct Case {
    uint32_t iw, ih, W, H;
    bool contain;
    double dw, dh, ox, oy;
  } cases[] = {
      {64, 32, 32, 32, false, 64, 32, -16, 0},
      {64, 32, 32, 32, true, 32, 16, 0, 8},
      {32, 64, 64, 32, false, 64, 128, 0, -48},
      {32, 64, 64, 32, true, 16, 32, 24, 0},
      // A 1920 x 1080 video decoded at 1080 x 608 for a portrait canvas.
      {1080, 608, 1080, 1920, false, 1080.0 * 1920 / 608, 1920, (1080 - 1080.0 * 1920 / 608) * 0.5, 0},
      {1080, 608, 1080, 1920, true, 1080, 608, 0, 656},
  };
  for (const auto& c : cases) {
    auto state = flat_still(c.iw, c.ih, 10, 20, 30);
    render::Scene scene;
    draw_backdrop(scene, state, config(0, 0, 1, c.contain), c.W, c.H, 0);
    auto images = commands_of<render::ImageCmd>(scene);
    ASSERT_EQ(images.size(), 1u);
    const auto& t = images[0]->transform;
    // a and d are the scales, so multiplied by the source size they give the drawn size; e and f
    // are the offsets, and b and c being zero means no rotation or shear.
    EXPECT_DOUBLE_EQ(t.a * c.iw, c.dw) << c.iw << "x" << c.ih << " contain " << c.contain;
    EXPECT_DOUBLE_EQ(t.d * c.ih, c.dh);
    EXPECT_DOUBLE_EQ(t.e, c.ox);
    EXPECT_DOUBLE_EQ(t.f, c.oy);
    EXPECT_EQ(t.b, 0);
    EXPECT_EQ(t.c, 0);
  }
  // The worked figures: 3410.53 wide at -1165.26.
  auto state = flat_still(1080, 608, 0, 0, 0);
  // 1920 / 608 ≈ 3.1579, times 1080 gives 3410.53, and (1080 - 3410.53) / 2 = -1165.26.
  render::Scene scene;
  draw_backdrop(scene, state, config(), 1080, 1920, 0);
  const auto& t = commands_of<render::ImageCmd>(scene)[0]->transform;
  EXPECT_NEAR(t.a * 1080, 3410.53, 0.005);
  EXPECT_NEAR(t.e, -1165.26, 0.005);
}

// The scrim fill comes after the image inside the layer, so it darkens the image. The layer's 16 x
// 8 clip matches the canvas, so the cover image's overflow is cut off.
TEST(BackdropDraw, ClipLayerImageScrimInOrder) {
  auto state = flat_still(8, 8, 1, 2, 3);
  render::Scene scene;
  draw_backdrop(scene, state, config(0.35), 16, 8, 0);
  const auto& cmds = scene.commands();
  ASSERT_EQ(cmds.size(), 4u);
  auto* layer = std::get_if<render::PushLayerCmd>(&cmds[0]);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->blend, (render::BlendMode{render::Mix::Normal, render::Compose::SrcOver}));
  EXPECT_EQ(layer->alpha, 1.0f);
  ASSERT_TRUE(std::holds_alternative<render::Rect>(layer->clip));
  auto clip = std::get<render::Rect>(layer->clip);
  EXPECT_EQ(clip.x1 - clip.x0, 16);
  EXPECT_EQ(clip.y1 - clip.y0, 8);
  EXPECT_TRUE(std::holds_alternative<render::ImageCmd>(cmds[1]));
  EXPECT_TRUE(std::holds_alternative<render::FillCmd>(cmds[2]));
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(cmds[3]));
}

// The cases fit a whole 8-bit step taken downward from scrim * 255 and capped at 255: 0.35 gives
// 89.25 and so 89, and 0.002 gives 0.51 and a fill of alpha 0. A scrim of 0 or less draws no fill
// at all.
TEST(BackdropDraw, ScrimOpacityIsWholeEightBitSteps) {
  struct Case {
    double scrim;
    int a8;  // -1: no scrim drawn
  } cases[] = {{0.35, 89}, {0.9, 229}, {1.0, 255}, {2.0, 255}, {0.0, -1}, {-0.5, -1}, {0.002, 0}};
  for (const auto& c : cases) {
    auto state = flat_still(4, 4, 0, 0, 0);
    render::Scene scene;
    draw_backdrop(scene, state, config(c.scrim), 4, 4, 0);
    auto fills = commands_of<render::FillCmd>(scene);
    if (c.a8 < 0) {
      EXPECT_TRUE(fills.empty()) << c.scrim;
      continue;
    }
    ASSERT_EQ(fills.size(), 1u) << c.scrim;
    auto colour = std::get<render::Color>(fills[0]->brush);
    // 0.003921569 is 1 / 255 as a float, which turns the step back into an alpha.
    EXPECT_EQ(colour, (render::Color{0, 0, 0, static_cast<float>(c.a8) * 0.003921569f})) << c.scrim;
  }
  // The largest stored scrim (0.9, what 2 normalises to) is 229 / 255.
  auto state = flat_still(4, 4, 0, 0, 0);
  render::Scene scene;
  draw_backdrop(scene, state, config(0.9), 4, 4, 0);
  EXPECT_EQ(std::get<render::Color>(commands_of<render::FillCmd>(scene)[0]->brush).a, 229 * 0.003921569f);
}

// Returns the pixel buffer of the first image command; .at(0) throws if the scene drew no image.
const std::vector<uint8_t>& drawn_pixels(const render::Scene& scene) {
  return *commands_of<render::ImageCmd>(scene).at(0)->image.pixels;
}

TEST(BackdropDraw, BrightnessScalesColourAndKeepsAlpha) {
  struct Case {
    double brightness;
    uint8_t in[4], out[4];
  } cases[] = {
      {1.5, {200, 100, 0, 255}, {255, 150, 0, 255}},
      {1.0005, {200, 101, 3, 255}, {200, 101, 3, 255}},
      {0.5, {201, 3, 1, 128}, {101, 2, 1, 128}},  // halves round away from zero
      {0.2, {255, 10, 7, 0}, {51, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 6; ++i) px.insert(px.end(), c.in, c.in + 4);
    BackdropState state{BackdropSource{BackdropStill{std::make_shared<const std::vector<uint8_t>>(px), 3, 2}},
                        std::nullopt};
    render::Scene scene;
    draw_backdrop(scene, state, config(0, 0, c.brightness), 3, 2, 0);
    const auto& got = drawn_pixels(scene);
    ASSERT_EQ(got.size(), 24u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.out[i]) << c.brightness << " channel " << i;
    // Brightness works on a copy; the still's own buffer keeps its input values.
    EXPECT_EQ(px, *std::get<BackdropStill>(state.source.media).pixels);  // the source is untouched
  }
}

// Two RGBA pixels in one row are blurred with radius 40, far wider than the image, so the 81-pixel
// window repeats each edge pixel. Red gives 40 * 81 / 81 = 40 and 41 * 81 / 81 = 41; blue gives
// (41 * 162 + 40 * 243) / 81 = 202.
TEST(BackdropBlur, TwoPixelsWithAHugeRadiusRepeatTheEdges) {
  std::vector<uint8_t> src = {0, 81, 162, 10, 81, 0, 243, 20};
  std::vector<uint8_t> dst(8, 0);
  box_blur_pass(src, dst, 2, 1, 40, true);
  // (41 p0 + 40 p1) / 81 and (40 p0 + 41 p1) / 81, truncated; alpha copied.
  std::vector<uint8_t> want = {40, 41, 202, 10, 41, 40, 203, 20};
  EXPECT_EQ(dst, want);
  std::vector<uint8_t> col(8, 0);
  // The same pixels laid out as one column, with the last argument false, give the same result, so
  // both directions follow the same edge rule.
  box_blur_pass(src, col, 1, 2, 40, false);
  EXPECT_EQ(col, want);
}

// All rows are equal, so a vertical pass can change nothing. The cases fit a box radius of blur
// rounded: 0.4 leaves the edge alone, 0.5 averages 3 pixels to (0 + 0 + 255) / 3 = 85, and 2
// averages 5 pixels, giving 51, 102, 153 and 204.
TEST(BackdropBlur, SoftensATwoColourEdgeButNeverAlpha) {
  // 8 x 3: left half black, right half white, alpha varying by column.
  const uint32_t w = 8, h = 3;
  std::vector<uint8_t> px(w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[4 * (x + y * w)];
      p[0] = p[1] = p[2] = x < 4 ? 0 : 255;
      p[3] = static_cast<uint8_t>(200 + x);
    }
  struct Case {
    double blur;
    std::vector<int> row;  // red of one row after blurring
  } cases[] = {
      {0, {0, 0, 0, 0, 255, 255, 255, 255}},
      {0.4, {0, 0, 0, 0, 255, 255, 255, 255}},
      {0.5, {0, 0, 0, 85, 170, 255, 255, 255}},
      {2, {0, 0, 51, 102, 153, 204, 255, 255}},
  };
  for (const auto& c : cases) {
    BackdropState state{BackdropSource{BackdropStill{std::make_shared<const std::vector<uint8_t>>(px), w, h}},
                        std::nullopt};
    render::Scene scene;
    draw_backdrop(scene, state, config(0, c.blur), w, h, 0);
    const auto& got = drawn_pixels(scene);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = &got[4 * (x + y * w)];
        EXPECT_EQ(p[0], c.row[x]) << "blur " << c.blur << " at " << x << "," << y;
        EXPECT_EQ(p[1], p[0]);
        // Alpha keeps its per-column value of 200 + x, even across the blurred edge.
        EXPECT_EQ(p[3], 200 + x);
      }
  }
}

// Two draws with one config, at times 0 and 123.5, share the processed buffer and transform, with
// 100 * 1.2 = 120. Changing brightness to 1.3 makes a new buffer holding 130 and leaves the old
// one at 120, so scenes that hold it stay valid.
TEST(BackdropDraw, AStillIsProcessedOnceAndDrawnTheSameAtEveryTime) {
  auto state = flat_still(4, 2, 100, 100, 100);
  auto cfg = config(0.35, 1, 1.2);
  render::Scene a, b, c;
  draw_backdrop(a, state, cfg, 8, 8, 0);
  draw_backdrop(b, state, cfg, 8, 8, 123.5);
  auto first = commands_of<render::ImageCmd>(a)[0]->image.pixels;
  auto second = commands_of<render::ImageCmd>(b)[0]->image.pixels;
  EXPECT_EQ(first.get(), second.get());  // the cached image itself
  EXPECT_EQ(commands_of<render::ImageCmd>(a)[0]->transform, commands_of<render::ImageCmd>(b)[0]->transform);
  EXPECT_EQ((*first)[0], 120);

  cfg.brightness = 1.3;
  draw_backdrop(c, state, cfg, 8, 8, 0);
  auto third = commands_of<render::ImageCmd>(c)[0]->image.pixels;
  EXPECT_NE(third.get(), first.get());
  EXPECT_EQ((*third)[0], 130);
  EXPECT_EQ((*first)[0], 120);  // a scene that still holds the old image keeps it intact
}

// With null pixels, draw_backdrop records nothing, not even the layer or the 0.5 scrim, and fills
// no cache.
TEST(BackdropDraw, NothingIsDrawnWithoutAFrame) {
  BackdropState state{BackdropSource{BackdropStill{nullptr, 4, 4}}, std::nullopt};
  render::Scene scene;
  draw_backdrop(scene, state, config(0.5), 4, 4, 0);
  EXPECT_TRUE(scene.empty());
  EXPECT_FALSE(state.cache);
}

}  // namespace
}  // namespace melvox::media

// The frame renderer driven by a composition: stand-in components with known pixels, and real
// looks whose frames must not depend on the number of rasteriser workers.
#include <gtest/gtest.h>

#include "component/text.hpp"
#include "engine/compose.hpp"
#include "media/backdrop.hpp"
#include "render/frame_renderer.hpp"
#include "render/rasteriser.hpp"

namespace melvox::render {
namespace {

using component::ComponentMeta;
using component::ConfigSchema;

// A solid rectangle in canvas pixels, untransformed and unclipped.
void fill(Scene& s, double x0, double y0, double x1, double y1, Color c) {
  s.fill(FillRule::NonZero, Affine::identity(), c, std::nullopt, Rect{x0, y0, x1, y1});
}

// Whole canvas; the red channel counts frames so frames differ.
class FrameBackground : public component::Background {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("frame-bg", "Frame", ""); }
  ConfigSchema schema() const override { return {}; }
  void render(Scene& s, const component::FrameContext& c) const override {
    // The red byte is frame * 10 truncated to 8 bits: frame 5 gives 50 and frame 12 gives 120.
    // From frame 26 on, the value wraps.
    fill(s, 0, 0, c.width, c.height, Color::rgba8(static_cast<uint8_t>(c.frame * 10), 40, 200));
  }
};

// A white bar in the top rows while a line is on screen.
class BarTemplate : public component::Template {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("bar", "Bar", ""); }
  ConfigSchema schema() const override { return {}; }
  void render(Scene& s, const component::LineContext& c) const override {
    // Covers rows 0 to 3 across the full width, so row 10 still shows the background.
    fill(s, 0, 0, c.width, 4, Color{1, 1, 1, 1});
  }
};

class NoTimeVisual : public component::TimeVisual {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("none", "None", ""); }
  ConfigSchema schema() const override { return {}; }
  // Draws nothing; its id "none" is the one the real registries use for "no time visual".
  void render(Scene&, const component::FrameContext&) const override {}
};

// Each factory returns a single entry, so compose ends on these components whatever ids the
// default project names.
component::TemplateList templates() {
  component::TemplateList l;
  l.push_back(std::make_unique<BarTemplate>());
  return l;
}
component::BackgroundList backgrounds() {
  component::BackgroundList l;
  l.push_back(std::make_unique<FrameBackground>());
  return l;
}
component::TimeVisualList time_visuals() {
  component::TimeVisualList l;
  l.push_back(std::make_unique<NoTimeVisual>());
  return l;
}

// At 10 fps, the line's 1.0 to 2.0 s becomes frames 10 to 19.
engine::Composition composition(uint32_t w, uint32_t h) {
  model::Project p = model::default_project("p");
  p.width = w;
  p.height = h;
  p.fps = 10;
  model::LyricLine line;
  line.id = "l";
  line.text = "hello";
  line.start_sec = 1.0;  // frames 10 to 19
  line.end_sec = 2.0;
  p.lines = {line};
  return engine::compose(p, engine::RegistrySource{templates, backgrounds, time_visuals});
}

std::array<uint8_t, 4> px(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t x, uint32_t y) {
  // Rows are packed with no padding, four bytes per pixel; the index is widened before
  // multiplying.
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The renderer is made at 8 by 2 but renders at the composition's 48 by 20, and width() and
// height() report the new size. Frame 12 is inside the line, so (47, 0) is in the white bar and
// (47, 10) shows the background with red 120.
TEST(FrameRendererFrames, RgbaFollowsTheCompositionAndFrame) {
  auto r = renderer_new(8, 2);
  ASSERT_TRUE(r) << r.error().chain();
  engine::Composition c = composition(48, 20);

  auto f5 = r->render_frame_rgba(c, 5);
  ASSERT_TRUE(f5) << f5.error().chain();
  EXPECT_EQ(r->width(), 48u);
  EXPECT_EQ(r->height(), 20u);
  ASSERT_EQ(f5->size(), 48u * 20u * 4u);
  EXPECT_EQ(px(*f5, 48, 0, 0), (std::array<uint8_t, 4>{50, 40, 200, 255}));

  auto f12 = r->render_frame_rgba(c, 12);
  ASSERT_TRUE(f12);
  EXPECT_EQ(px(*f12, 48, 47, 0), (std::array<uint8_t, 4>{255, 255, 255, 255})) << "line on screen";
  EXPECT_EQ(px(*f12, 48, 47, 10), (std::array<uint8_t, 4>{120, 40, 200, 255}));

  // Any order: frame 5 again is the same frame.
  auto again = r->render_frame_rgba(c, 5);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *f5);
}

TEST(FrameRendererFrames, YuvMatchesTheRgbaFrame) {
  auto r = renderer_new(48, 20);
  ASSERT_TRUE(r);
  engine::Composition c = composition(48, 20);
  auto rgba = r->render_frame_rgba(c, 12);
  auto yuv = r->render_frame_yuv420(c, 12);
  ASSERT_TRUE(rgba && yuv) << (yuv ? "" : yuv.error().chain());
  // The outer result is the error channel; an empty inner value means the renderer declined to
  // produce planes.
  ASSERT_TRUE(yuv->has_value());
  const YuvPlanes& p = **yuv;
  ASSERT_EQ(p.y.size(), 48u * 20u);
  // Chroma planes are subsampled by two in each direction: 48 by 20 gives 24 by 10.
  ASSERT_EQ(p.u.size(), 24u * 10u);
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 48; ++x) {
      auto q = px(*rgba, 48, x, y);
      // BT.601 limited-range luma weights. They are summed term by term in float and truncated by
      // the cast, and the comparison is exact, so the rounding order of these steps matters.
      float l = 0.257f * q[0];
      l = l + 0.504f * q[1];
      l = l + 0.098f * q[2];
      l = l + 16.0f;
      ASSERT_EQ(p.y[y * 48 + x], static_cast<uint8_t>(l)) << x << "," << y;
    }
}

// After a successful YUV frame at 48 by 20, a composition of another size still renders without
// error. The YUV output comes back empty, the renderer takes the new size, and its converter is
// gone. RGBA output then works at the new size.
TEST(FrameRendererFrames, YuvDeclinesAfterResizing) {
  struct Case {
    uint32_t w, h;
  };
  for (const Case& s : {Case{44, 20}, Case{48, 21}}) {
    auto r = renderer_new(48, 20);
    ASSERT_TRUE(r);
    engine::Composition ok = composition(48, 20);
    ASSERT_TRUE(r->render_frame_yuv420(ok, 0));
    ASSERT_TRUE(r->yuv_converter());

    engine::Composition c = composition(s.w, s.h);
    auto out = r->render_frame_yuv420(c, 0);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->has_value()) << s.w << "x" << s.h;
    EXPECT_EQ(r->width(), s.w);
    EXPECT_EQ(r->height(), s.h);
    EXPECT_FALSE(r->yuv_converter());
    auto rgba = r->render_frame_rgba(c, 0);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->size(), size_t{s.w} * s.h * 4);
  }
}

// ---- the real looks: a frame is the same bytes whatever the number of workers ----

struct Look {
  const char* name;
  const char* template_id;
  const char* background_id;
  const char* time_visual_id;
  uint32_t still_w = 0, still_h = 0;  // an image backdrop of this size, or none
  const char* backdrop_config = "{}";
};

// A still with detail everywhere, so scaling and blurring it show.
media::BackdropState patterned_still(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>((x ^ y) * 37);
      p[2] = static_cast<uint8_t>(y * 255 / h);
      p[3] = 255;
    }
  return {media::BackdropSource{media::BackdropStill{std::make_shared<const std::vector<uint8_t>>(std::move(px)), w, h}},
          std::nullopt};
}

// Uses the real registries through compose(p). The backdrop is set after compose, because compose
// leaves backdrop_state empty.
engine::Composition look(const Look& l, uint32_t w, uint32_t h) {
  model::Project p = model::default_project("p");
  p.width = w;
  p.height = h;
  p.template_id = l.template_id;
  p.background_id = l.background_id;
  p.time_visual_id = l.time_visual_id;
  // Two overlapping lines, so the frames hold one line entering, two lines, one leaving.
  p.lines = {{"a", "Every frame tells", model::LineKind::Verse, 0.2, 1.2},
             {"b", "the same story twice", model::LineKind::Chorus, 0.9, 2.0}};
  p.background_video_config = json::parse(l.backdrop_config);
  engine::Composition c = engine::compose(p);
  if (l.still_w) c.backdrop_state = patterned_still(l.still_w, l.still_h);
  return c;
}

// The 97 by 71 still has to be scaled to the 256 by 144 canvas and blurred; the last look's still
// is the canvas size.
const Look kLooks[] = {
    {"defaults", "letter-dance", "ember-glow", "none"},
    {"neon over disco ball", "neon-sign", "disco-ball", "flip-clock"},
    {"stacked text", "extrude-3d", "aurora", "tve-ledger"},
    {"defaults over a blurred backdrop", "letter-dance", "ember-glow", "none", 97, 71,
     R"({"blur":3,"scrim":0.4,"blendMode":"screen"})"},
    // A still of the canvas's own size: drawn without scaling.
    {"defaults over a backdrop", "letter-dance", "ember-glow", "none", 256, 144},
};

// Every third frame up to 66 is rasterised once with one worker as the reference, then compared
// byte for byte with several other worker counts, including 0. The static font registry is built
// once and reused for every look.
TEST(FrameRendererFrames, EveryWorkerCountGivesTheSameBytes) {
  const uint32_t w = 256, h = 144;
  static component::FontRegistry fonts = component::register_fonts();
  for (const Look& l : kLooks) {
    engine::Composition c = look(l, w, h);
    // These asserts ensure each look really resolved to the named components, not to the
    // first-entry fallback.
    ASSERT_EQ(c.lyric_template->describe().id, l.template_id);
    ASSERT_EQ(c.background->describe().id, l.background_id);
    ASSERT_EQ(c.time_visual->describe().id, l.time_visual_id);
    for (uint32_t frame = 0; frame <= 66; frame += 3) {
      Scene scene;
      engine::build_frame_scene(scene, c, frame, fonts);
      std::vector<uint8_t> one(size_t{w} * h * 4), many(one.size());
      rasterise(scene, w, h, one.data(), {.workers = 1});
      for (uint32_t workers : {2u, 3u, 5u, 8u, 12u, 16u, 64u, 0u}) {
        rasterise(scene, w, h, many.data(), {.workers = workers});
        size_t diff = 0;
        // Counts differing bytes, so a failure shows how much of the frame changed.
        for (size_t i = 0; i < one.size(); ++i) diff += one[i] != many[i];
        EXPECT_EQ(diff, 0u) << l.name << ", frame " << frame << ", " << workers << " workers";
      }
    }
  }
}


// FNV-1a over the frame's bytes.
uint64_t frame_hash(const std::vector<uint8_t>& px) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : px) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Speed work must leave the pictures as they are: a few frames of each look, pinned.
TEST(FrameRendererFrames, PinnedFramesOfTheLooksStayAsTheyWere) {
  struct Pin {
    const Look look;
    uint32_t frame;
    uint64_t hash;
  };
  // The hashes cover frames 12 and 40 of every look. The rasteriser runs with default options, so
  // any change in how these frames come out fails here.
  const Pin pins[] = {
      {kLooks[0], 12, 0xda3f24f9ed5476e1}, {kLooks[0], 40, 0x61512cceefe92868},
      {kLooks[1], 12, 0xdda9923c1eaf0b70}, {kLooks[1], 40, 0x316f30a33a657534},
      {kLooks[2], 12, 0x756be73078f9e31c}, {kLooks[2], 40, 0x126f4e6635393d67},
      {kLooks[3], 12, 0x1d3a4c12cb2b4703}, {kLooks[3], 40, 0xbbbd774eace5c20b},
      {kLooks[4], 12, 0x4174bd2fd0e3f0af}, {kLooks[4], 40, 0xfb295c8ce49e8a68},
  };
  const uint32_t w = 256, h = 144;
  static component::FontRegistry fonts = component::register_fonts();
  for (const Pin& pin : pins) {
    engine::Composition c = look(pin.look, w, h);
    Scene scene;
    engine::build_frame_scene(scene, c, pin.frame, fonts);
    std::vector<uint8_t> px(size_t{w} * h * 4);
    rasterise(scene, w, h, px.data());
    // Prints the hash actually computed in hex, next to the pinned value, on a mismatch.
    EXPECT_EQ(frame_hash(px), pin.hash) << pin.look.name << ", frame " << pin.frame << ": 0x" << std::hex
                                        << frame_hash(px);
  }
}

}  // namespace
}  // namespace melvox::render

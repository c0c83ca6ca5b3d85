// The backdrop as the composition draws it: under the background's blend layer, rasterised.
#include <gtest/gtest.h>

#include <cmath>

#include "component/text.hpp"
#include "engine/compose.hpp"
#include "media/backdrop.hpp"
#include "model/project.hpp"
#include "render/rasteriser.hpp"

namespace melvox::media {
namespace {

using component::ComponentMeta;
using component::ConfigSchema;

// FlatBackground reads this at render time, so each test assigns it before calling render_frame;
// it keeps its last value from one test to the next.
render::Color g_background{0, 0, 0, 0};  // what the stand-in background fills the canvas with

// Covers the whole ctx.width by ctx.height canvas with g_background, which the backdrop's blend
// mode then mixes against.
class FlatBackground final : public component::Background {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("flat", "Flat", "flat"); }
  ConfigSchema schema() const override { return {}; }
  void render(render::Scene& scene, const component::FrameContext& ctx) const override {
    scene.fill(render::FillRule::NonZero, render::Affine::identity(), g_background, std::nullopt,
               render::Rect::from_origin_size(0, 0, ctx.width, ctx.height));
  }
};
// Draws nothing, so no template output reaches the pixels being checked.
class NoTemplate final : public component::Template {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("none", "None", "none"); }
  ConfigSchema schema() const override { return {}; }
  void render(render::Scene&, const component::LineContext&) const override {}
};
// Draws nothing, like NoTemplate.
class NoTimeVisual final : public component::TimeVisual {
 public:
  ComponentMeta describe() const override { return ComponentMeta::make("none", "None", "none"); }
  ConfigSchema schema() const override { return {}; }
  void render(render::Scene&, const component::FrameContext&) const override {}
};

// Registry handed to engine::compose; each factory returns a one-item list, so the only drawing in
// the frame comes from the flat background and the backdrop.
const engine::RegistrySource kFlat{
    [] {
      component::TemplateList l;
      l.push_back(std::make_unique<NoTemplate>());
      return l;
    },
    [] {
      component::BackgroundList l;
      l.push_back(std::make_unique<FlatBackground>());
      return l;
    },
    [] {
      component::TimeVisualList l;
      l.push_back(std::make_unique<NoTimeVisual>());
      return l;
    }};

// Builds an opaque RGBA still: w * h * 4 bytes all set to v, then every fourth byte from index 3
// (alpha) set to 255; 8 x 8 gives 256 bytes.
BackdropState grey_still(uint32_t w, uint32_t h, uint8_t v) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, v);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return BackdropState{BackdropSource{BackdropStill{std::make_shared<const std::vector<uint8_t>>(px), w, h}},
                       std::nullopt};
}

// A rasterised RGBA frame with rows of w pixels; red reads the first byte of pixel (x, y) with no
// bounds check.
struct Frame {
  std::vector<uint8_t> px;
  uint32_t w;
  int red(uint32_t x, uint32_t y) const { return px[4 * (x + y * w)]; }
};

// Composes a default project resized to w x h with the given backdrop config, then builds the
// scene at 0 and rasterises it into a fresh w * h * 4 buffer.
Frame render_frame(const json& backdrop_config, std::optional<BackdropState> state, uint32_t w, uint32_t h) {
  model::Project p = model::default_project("p");
  p.width = w;
  p.height = h;
  p.background_video_config = backdrop_config;
  engine::Composition c = engine::compose(p, kFlat);
  // Assigned after compose, so the backdrop drawn is the test's state; std::nullopt gives a frame
  // with no backdrop.
  c.backdrop_state = std::move(state);
  // Static, so fonts are registered once for the whole test program.
  static component::FontRegistry fonts = component::register_fonts();
  render::Scene scene;
  engine::build_frame_scene(scene, c, 0, fonts);
  Frame f{std::vector<uint8_t>(static_cast<size_t>(w) * h * 4), w};
  render::rasterise(scene, w, h, f.px.data());
  return f;
}

// Expected greys over backdrop 100: screen gives 255 - 155 * 155 / 255 ≈ 160.8 and multiply gives
// 100 * 100 / 255 ≈ 39.2. Normal at opacity 0.5 gives the mean of 200 and 100, difference gives
// |200 - 100|, darken keeps the smaller 100, and lighten at opacity 0 leaves only the backdrop.
TEST(BackdropCompose, TheBackgroundBlendsOverTheBackdrop) {
  // Backdrop grey 100 under a background of grey 200 (or 100), no scrim.
  struct Case {
    const char* config;
    uint8_t background;
    double want;
  } cases[] = {
      {R"({"scrim":0,"blendMode":"screen"})", 100, 255 - 155.0 * 155 / 255},
      {R"({"scrim":0,"blendMode":"multiply"})", 100, 100.0 * 100 / 255},
      {R"({"scrim":0,"blendMode":"normal","overlayOpacity":0.5})", 200, 150},
      {R"({"scrim":0,"blendMode":"difference"})", 200, 100},
      {R"({"scrim":0,"blendMode":"darken"})", 200, 100},
      {R"({"scrim":0,"blendMode":"lighten","overlayOpacity":0})", 200, 100},
  };
  for (const auto& c : cases) {
    g_background = render::Color::rgba8(c.background, c.background, c.background);
    Frame f = render_frame(json::parse(c.config), grey_still(8, 8, 100), 8, 8);
    // Checked at the centre and at a corner to show the blend is uniform; the tolerance of 2
    // absorbs 8-bit rounding.
    EXPECT_NEAR(f.red(4, 4), c.want, 2.0) << c.config;
    EXPECT_NEAR(f.red(0, 7), c.want, 2.0) << c.config;
  }
}

// Contain scales the 8 x 4 still by min(8/8, 8/4) = 1 and centres it, so the top and bottom two
// rows get no image. Black under a black scrim stays 0, while the middle is 200 darkened by the
// scrim to about 130.
TEST(BackdropCompose, ContainLeavesBlackBandsAndTheScrimCoversAll) {
  g_background = render::Color{0, 0, 0, 0};
  // An 8 x 4 still on an 8 x 8 canvas: bands of two rows above and below.
  Frame f = render_frame(json::parse(R"({"fit":"contain"})"), grey_still(8, 4, 200), 8, 8);
  EXPECT_EQ(f.red(3, 0), 0);
  EXPECT_EQ(f.red(3, 7), 0);
  EXPECT_NEAR(f.red(3, 4), 200 * (1 - 89 / 255.0), 2.0);  // default scrim 0.35: 89 / 255

  // Cover scales the same still by max(1, 2) = 2 to 16 x 8, so the first and last rows hold image
  // too, each 120 * 1.5 = 180 with no scrim.
  Frame cover = render_frame(json::parse(R"({"brightness":1.5,"scrim":0})"), grey_still(8, 4, 120), 8, 8);
  EXPECT_NEAR(cover.red(3, 0), 180, 1.0);
  EXPECT_NEAR(cover.red(3, 7), 180, 1.0);
}

// A state with null pixels and no state at all both leave the background's red of 50, so a missing
// frame never blanks the background.
TEST(BackdropCompose, WithoutABackdropFrameTheBackgroundStillDraws) {
  g_background = render::Color::rgba8(50, 60, 70);
  BackdropState empty{BackdropSource{BackdropStill{nullptr, 4, 4}}, std::nullopt};
  Frame f = render_frame(json::parse(R"({"blendMode":"normal"})"), std::move(empty), 4, 4);
  EXPECT_NEAR(f.red(1, 1), 50, 1.0);
  Frame none = render_frame(json::object(), std::nullopt, 4, 4);
  EXPECT_NEAR(none.red(1, 1), 50, 1.0);
}

}  // namespace
}  // namespace melvox::media

// A real project, composed with the default components, rasterised end to end.
#include <gtest/gtest.h>

#include "engine/compose.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

using namespace melvox;

namespace {
model::Project small_project() {
  auto p = model::default_project("p1");
  p.width = 160;
  p.height = 90;
  p.lines.push_back({"l1", "Hello world", model::LineKind::Verse, 0.0, 2.0});
  return p;
}

// Sum of the brightest channel over the middle band of rows, where the lyric sits.
uint64_t centre_brightness(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
  uint64_t sum = 0;
  for (uint32_t y = h / 3; y < 2 * h / 3; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* px = &rgba[(size_t(y) * w + x) * 4];
      sum += std::max({px[0], px[1], px[2]});
    }
  return sum;
}
}  // namespace

TEST(DefaultProjectFrame, LyricAppearsOverTheDefaultBackground) {
  auto project = small_project();
  auto comp = engine::compose(project);
  ASSERT_EQ(comp.lyric_template->describe().id, "letter-dance");
  ASSERT_EQ(comp.background->describe().id, "ember-glow");
  auto renderer = render::renderer_new(comp.width, comp.height);
  ASSERT_TRUE(renderer.has_value()) << renderer.error().chain();

  auto before = renderer->render_frame_rgba(comp, 0);  // no glyph has entered yet
  auto settled = renderer->render_frame_rgba(comp, 30);
  ASSERT_TRUE(before.has_value() && settled.has_value());
  ASSERT_EQ(settled->size(), size_t(160) * 90 * 4);
  for (size_t i = 3; i < settled->size(); i += 4) ASSERT_EQ((*settled)[i], 255);
  EXPECT_GT(centre_brightness(*settled, 160, 90), centre_brightness(*before, 160, 90) + 160 * 30);

  // Any frame renders alone: the same frame after others is identical.
  auto again = renderer->render_frame_rgba(comp, 30);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *settled);
}

/*
 * Holds the tabulated gradient sampler and the Screen compositor of the raster internals to exact
 * bytes. The gradient sampler is checked against a per-pixel reference formula, and Screen against
 * Cairo. Random gradients, transforms and boxes come from fixed seeds, so every failure repeats,
 * and each one names its case index and pixel.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "render/raster_internal.hpp"

namespace melvox::render::raster {
namespace {

// The per-pixel definition the tabulated paths must reproduce byte for byte: the brush point
// of each pixel centre, the gradient's parameter, then the ramp's lookup.
std::vector<uint32_t> reference(const Brush& brush, const Ramp& ramp, const Affine& m, const PixelBox& box) {
  std::vector<uint32_t> out;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      // Maps the pixel centre through the affine: x' = a·x + c·y + e and y' = b·x + d·y + f.
      const double px = m.a * (x + 0.5) + m.c * (y + 0.5) + m.e, py = m.b * (x + 0.5) + m.d * (y + 0.5) + m.f;
      double t;
      if (const auto* lg = std::get_if<LinearGradient>(&brush)) {
        const double dx = lg->end.x - lg->start.x, dy = lg->end.y - lg->start.y, len2 = dx * dx + dy * dy;
        // Projects the brush point onto the gradient axis, scaled by the squared length. From
        // (0,0) to (10,0), the centre 5.5 gives t = 0.55. Multiplying by dx/len2 rather than
        // dividing fixes the rounding that the sampler must match.
        t = (px - lg->start.x) * (dx / len2) + (py - lg->start.y) * (dy / len2);
      } else {
        const auto& rg = std::get<RadialGradient>(brush);
        const double qx = px - rg.start_center.x, qy = py - rg.start_center.y;
        // Only start_center and end_radius are used, which covers the concentric case with start
        // radius 0 that the test builds. A distance of 15 with radius 30 gives t = 0.5.
        t = std::sqrt(qx * qx + qy * qy) * (1.0 / rg.end_radius);
      }
      out.push_back(ramp.at(t));
    }
  return out;
}

TEST(RasterPaint, PaddedGradientsMatchThePerPixelDefinitionWhereTheirEndsAreSkipped) {
  // Glows and vignettes: clear or solid ends over most of the box, hard steps, tiny and huge
  // radii, centres off the box, rotated, skewed and scaled brush spaces.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  const Color clear{0.8f, 0.3f, 0.1f, 0}, warm{0.9f, 0.4f, 0.1f, 0.35f}, ink{0, 0, 0, 1};
  const std::vector<std::vector<ColorStop>> stop_sets = {
      {{0.0f, warm}, {0.6f, clear}},
      {{0.0f, clear}, {0.6f, clear}, {1.0f, ink}},
      {{0.0f, warm}, {0.5f, warm}, {0.5f, ink}},
      {{0.3f, ink}, {0.31f, warm}, {0.7f, clear}},
      {{0.0f, warm}, {1.0f, ink}},
  };
  int cases = 0;
  for (int k = 0; k < 400; ++k) {
    const auto& stops = stop_sets[k % stop_sets.size()];
    Brush brush;
    if (k % 2) {
      RadialGradient g;
      g.start_center = g.end_center = {u(rng) * 300 - 50, u(rng) * 200 - 50};
      g.start_radius = 0;
      // The radius falls in 0.3–1.3 when k is a multiple of 7, in 0–5000 when k is a multiple of
      // 11, and in 20–320 otherwise.
      g.end_radius = k % 7 == 0 ? 0.3 + u(rng) : k % 11 == 0 ? 5000 * u(rng) : 20 + 300 * u(rng);
      g.stops = stops;
      brush = g;
    } else {
      LinearGradient g;
      g.start = {u(rng) * 200, u(rng) * 100};
      // When k is a multiple of 9 the x extent stays within ±1, which gives a very short, steep
      // gradient.
      g.end = {g.start.x + (u(rng) - 0.5) * (k % 9 == 0 ? 2 : 400), g.start.y + (u(rng) - 0.5) * 300};
      if (k % 13 == 4) g.end.y = g.start.y;  // horizontal: constant down each column
      else if (k % 17 == 2) g.end.x = g.start.x;  // vertical: constant along each row
      g.stops = stops;
      brush = g;
    }
    Affine m = Affine::identity();
    if (k % 3 == 1) {
      const double a = u(rng) * 6.3, s = 0.5 + u(rng) * 2;
      m = Affine{std::cos(a) * s, std::sin(a) * s, -std::sin(a) * s * 1.3, std::cos(a) * s, u(rng) * 80 - 40,
                 u(rng) * 80 - 40};
    } else if (k % 3 == 2) {
      m = Affine{1, 0, 0.4 * (u(rng) - 0.5), 1, 1e5 * u(rng), -7.25};  // skewed, far translated
      // Shifts the brush by the same large offset as the transform, so the gradient stays near the
      // box while far-off coordinates are still exercised.
      if (auto* rg = std::get_if<RadialGradient>(&brush)) rg->start_center.x = rg->end_center.x += m.e;
      if (auto* lg = std::get_if<LinearGradient>(&brush)) lg->start.x += m.e, lg->end.x += m.e;
    }
    const int x0 = static_cast<int>(u(rng) * 40), y0 = static_cast<int>(u(rng) * 40);
    const PixelBox box{x0, y0, x0 + 1 + static_cast<int>(u(rng) * 250), y0 + 1 + static_cast<int>(u(rng) * 60)};
    Ramp ramp(stops, Extend::Pad, 1.0f);
    // Building the table makes `sample_gradient` take its tabulated path instead of per-pixel ramp
    // evaluation.
    ramp.build_table();
    // The sentinel makes any pixel the sampler fails to write differ from the reference.
    std::vector<uint32_t> out(static_cast<size_t>(box.width()) * box.height(), 0xdeadbeef);
    PixelBox drawn = box;
    ASSERT_TRUE(sample_gradient(brush, m, 1.0f, box, out.data(), &ramp, &drawn)) << k;
    const auto want = reference(brush, ramp, m, box);
    for (size_t i = 0; i < out.size(); ++i) {
      const int x = box.x0 + static_cast<int>(i % box.width()), y = box.y0 + static_cast<int>(i / box.width());
      ASSERT_EQ(out[i], want[i]) << "case " << k << ", pixel " << x << "," << y;
      // The narrowed box leaves out clear pixels only.
      if (x < drawn.x0 || x >= drawn.x1 || y < drawn.y0 || y >= drawn.y1) ASSERT_EQ(want[i], 0u) << k;
    }
    ++cases;
  }
  // Each case reaches this count only if every pixel passed, so this confirms that no case ended
  // early.
  EXPECT_EQ(cases, 400);
}

TEST(RasterPaint, ScreenIsCairosScreenByteForByte) {
  // Every channel pair over opaque pixels (the band under an outermost layer always is), then
  // random premultiplied pixels over any alpha; odd widths and padded rows.
  std::mt19937 rng(11);
  // Each channel is at most alpha, so the pixels are valid premultiplied ARGB. Every 5th index is
  // opaque and every 7th is clear; 7 is checked later, so index 35 comes out clear.
  auto premultiplied = [&](int i) {
    uint32_t a = rng() % 256;
    if (i % 5 == 0) a = 255;
    if (i % 7 == 0) a = 0;
    return a << 24 | (rng() % (a + 1)) << 16 | (rng() % (a + 1)) << 8 | (rng() % (a + 1));
  };
  struct Case {
    int w, h;
    bool opaque_below;
  } cases[] = {{256, 256, true}, {257, 9, false}, {3, 5, true}, {61, 40, false}};
  for (const auto& c : cases) {
    cairo_surface_t* below = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
    cairo_surface_t* above = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
    // Cairo reports stride in bytes and may pad rows, so its surfaces are indexed by stride/4,
    // while `mine` is packed at c.w.
    const int bs = cairo_image_surface_get_stride(below) / 4, as = cairo_image_surface_get_stride(above) / 4;
    auto* b = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(below));
    auto* a = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(above));
    std::vector<uint32_t> mine(static_cast<size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int i = y * c.w + x;
        if (c.w == 256) {
          // In the 256×256 case the two surfaces together cover every pair of byte values in the
          // red and green channels.
          a[y * as + x] = 0xff000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | (x ^ y);
          b[y * bs + x] = 0xff000000u | static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x) << 8 | (x + y) % 256;
        } else {
          a[y * as + x] = premultiplied(i);
          b[y * bs + x] = c.opaque_below ? 0xff000000u | (rng() & 0xffffff) : premultiplied(i + 1);
        }
        mine[i] = b[y * bs + x];
      }
    // The data was written directly, so Cairo must be told before painting. The flush before
    // reading back plays the same role in the other direction.
    cairo_surface_mark_dirty(below);
    cairo_surface_mark_dirty(above);
    // Composites the above pixels, at Cairo's stride, onto the packed copy of below. Cairo then
    // does the same to below itself.
    screen_onto(a, as, mine.data(), c.w, c.w, c.h);
    cairo_t* cr = cairo_create(below);
    cairo_set_source_surface(cr, above, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(below);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(mine[y * c.w + x], b[y * bs + x]) << c.w << "x" << c.h << " at " << x << "," << y;
    cairo_surface_destroy(above);
    cairo_surface_destroy(below);
  }
}

}  // namespace
}  // namespace melvox::render::raster

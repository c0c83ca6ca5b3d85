// Rasteriser time per 1920x1080 frame, one worker against the whole pool. Run by hand.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "render/rasteriser.hpp"
#include "util/parallel.hpp"

using namespace melvox::render;

namespace {

constexpr uint32_t W = 1920, H = 1080;

// Takes the fractional part of a scaled sine, which is deterministic, so every run builds exactly
// the same scene; the result lies in [0, 1).
double hash01(double x) {
  double y = std::fabs(std::sin(x) * 43758.5453);
  return y - std::floor(y);
}

// Ring-shaped glyphs built from quadratics and cubics, like real outlines.
class StubFont : public GlyphSource {
 public:
  double units_per_em() const override { return 1000; }
  // Glyph 0 has no outline and gives nullptr; glyph_block places it at every seventh position so
  // empty glyphs are exercised too. The variation span is ignored.
  std::shared_ptr<const BezPath> glyph_outline(uint32_t id, std::span<const float>) const override {
    if (id == 0) return nullptr;
    auto p = std::make_shared<BezPath>();
    // The width ranges from 400 to 560 in font units as id % 5 changes; id 3 gives 520.
    double w = 400 + 40 * (id % 5);
    p->move_to(0, 0).line_to(w, 0).quad_to({w + 80, 350}, {w, 700}).curve_to({w * 0.6, 760}, {w * 0.3, 760}, {0, 700});
    p->close();
    // The inner contour runs the opposite way round from the outer one, so under the non-zero rule
    // it cuts a hole.
    p->move_to(100, 100).line_to(100, 600).curve_to({w * 0.4, 640}, {w * 0.7, 640}, {w - 100, 600});
    p->line_to(w - 100, 100).close();
    return p;
  }
  // Returns a reference to a member, which stays valid as long as the font does.
  const std::string& key() const override { return key_; }

 private:
  std::string key_ = "stub";
};

void glow(Scene& s, double cx, double cy, double r, Color c, float a) {
  // Full alpha at the centre, half of it at 0.4 of the radius, transparent at the edge; Pad keeps
  // the outside transparent.
  std::vector<ColorStop> stops{{0, c.with_alpha(a)}, {0.4f, c.with_alpha(a * 0.5f)}, {1, c.with_alpha(0)}};
  // The fill is bounded by the square around the circle.
  s.fill(FillRule::NonZero, Affine{}, RadialGradient{{cx, cy}, 0, {cx, cy}, r, stops, Extend::Pad}, std::nullopt,
         Rect{cx - r, cy - r, cx + r, cy + r});
}

void vignette(Scene& s) {
  // With 1920 x 1080 this gives R = 0.72 x 1920 = 1382.4 px.
  double R = 0.72 * std::max(W, H);
  Color k{0, 0, 0, 0};
  // Transparent out to 0.55 R (about 760 px), then darkening to black at alpha 179/255 at R.
  s.fill(FillRule::NonZero, Affine{},
         RadialGradient{{W / 2.0, H / 2.0}, 0, {W / 2.0, H / 2.0}, R,
                        {{0, k}, {0.55f, k}, {1, k.with_alpha(179 / 255.0f)}}, Extend::Pad},
         std::nullopt, Rect{0, 0, double(W), double(H)});
}

Scene gradient_screen_vignette() {
  Scene s;
  Color top{0.05f, 0.02f, 0.12f, 1}, bottom{0.4f, 0.1f, 0.3f, 1};
  s.fill(FillRule::NonZero, Affine{}, top, std::nullopt, Rect{0, 0, double(W), double(H)});
  // Both stops are opaque, so the gradient fully covers the solid fill drawn under it.
  s.fill(FillRule::NonZero, Affine{}, LinearGradient{{0, 0}, {0, double(H)}, {{0, top}, {1, bottom}}}, std::nullopt,
         Rect{0, 0, double(W), double(H)});
  // The glows sit in a Screen layer, so they only lighten the gradient; the layer is popped before
  // the vignette, which therefore darkens them normally.
  s.push_layer({Mix::Screen, Compose::SrcOver}, 1.0f, Affine{}, Rect{0, 0, double(W), double(H)});
  for (int i = 0; i < 24; ++i)
    glow(s, hash01(i * 1.7) * W, hash01(i * 3.1) * H, 80 + 200 * hash01(i * 5.3), {1, 0.6f, 0.2f, 1}, 0.5f);
  s.pop_layer();
  vignette(s);
  return s;
}

Scene glows300() {
  Scene s;
  s.fill(FillRule::NonZero, Affine{}, Color{0.02f, 0.02f, 0.05f, 1}, std::nullopt, Rect{0, 0, double(W), double(H)});
  for (int i = 0; i < 300; ++i)
    glow(s, hash01(i * 12.9898) * W, hash01(i * 78.233) * H, 10 + 70 * hash01(i * 3.7), {1, 0.5f, 0.1f, 1},
         0.3f + 0.6f * float(hash01(i * 9.1)));
  return s;
}

Scene glyph_block() {
  Scene s;
  auto font = std::make_shared<StubFont>();
  for (int line = 0; line < 2; ++line) {
    GlyphsCmd run;
    run.font = font;
    run.font_size = 110;
    run.transform = Affine::translate(180, 480 + 150 * line);
    run.brush = Color{1, 1, 1, 1};
    float x = 0;
    for (int g = 0; g < 24; ++g) {
      // Position 3 of every 7 gets the empty glyph 0; the rest cycle through ids 1 to 9.
      uint32_t id = (g % 7 == 3) ? 0 : 1 + g % 9;
      run.glyphs.push_back({id, x, 0});
      // At 64 px per glyph the 24 glyphs span 1536 px, ending before x = 1716 once the 180 px
      // offset is added, inside the halo's right edge at 1740.
      x += 64;
    }
    // A soft halo behind each line, then the glyphs.
    s.draw_blurred_rounded_rect(Affine{}, Rect{170, 390.0 + 150 * line, 1740, 500.0 + 150 * line},
                                Color{0.2f, 0.6f, 1, 0.4f}, 8, 16);
    // Drawn after the halo so the glyphs lie on top of it.
    s.draw_glyphs(run);
  }
  return s;
}

// The warm-up frame is not counted; after sorting the nine times, t[4] is the median, so one slow
// frame cannot move the result.
double ms_per_frame(const Scene& s, uint32_t workers, std::vector<uint8_t>& out) {
  RasterOptions o;
  o.workers = workers;
  rasterise(s, W, H, out.data(), o);  // warm-up
  std::vector<double> t;
  for (int i = 0; i < 9; ++i) {
    auto a = std::chrono::steady_clock::now();
    rasterise(s, W, H, out.data(), o);
    auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main() {
  // One RGBA buffer, 4 bytes per pixel, is reused by every measurement.
  std::vector<uint8_t> out(size_t(W) * H * 4);
  struct Named {
    const char* name;
    Scene scene;
  } scenes[] = {{"gradient + screen layer + vignette", gradient_screen_vignette()},
                {"300 glows", glows300()},
                {"two-line glyph block with halos", glyph_block()}};
  std::printf("rasterise %ux%u, median of 9 frames, %zu workers\n", W, H, melvox::worker_count());
  for (auto& s : scenes) {
    double one = ms_per_frame(s.scene, 1, out);
    double many = ms_per_frame(s.scene, 0, out);
    // The speed-up is one worker's time over all workers' time: 40 ms against 8 ms prints 5.00x.
    std::printf("%-36s one worker %8.2f ms   all workers %8.2f ms   speed-up %5.2fx\n", s.name, one, many,
                one / many);
  }
  return 0;
}

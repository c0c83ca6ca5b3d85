#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "render/raster_internal.hpp"
#include "render/rasteriser.hpp"

namespace melvox::render {
namespace {

struct Frame {
  uint32_t w, h;
  std::vector<uint8_t> px;
  std::array<int, 4> at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Frame render(const Scene& s, uint32_t w, uint32_t h, uint32_t workers = 1) {
  Frame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0xcd)};
  RasterOptions o;
  o.workers = workers;
  rasterise(s, w, h, f.px.data(), o);
  return f;
}

using Px = std::array<int, 4>;
const Affine I{};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void fill_rect(Scene& s, Rect r, Brush b, Affine t = {}) { s.fill(FillRule::NonZero, t, std::move(b), std::nullopt, r); }

TEST(Raster, EmptySceneIsOpaqueBlack) {
  Scene s;
  Frame f = render(s, 7, 5);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 7; ++x) EXPECT_EQ(f.at(x, y), (Px{0, 0, 0, 255}));
}

TEST(Raster, ClearBaseGivesStraightAlphaWhereverPixelsAreMixed) {
  // Clear, opaque and partly covered pixels side by side (and in one group of four): each is
  // written as straight RGBA.
  Scene s;
  fill_rect(s, Rect{2.5, 0, 9, 3}, Color::rgba8(255, 0, 0));
  fill_rect(s, Rect{11, 0, 13, 3}, Color::rgba8(0, 200, 0, 102));
  Frame f{13, 3, std::vector<uint8_t>(13 * 3 * 4, 0xcd)};
  RasterOptions o;
  o.base = Color{0, 0, 0, 0};
  rasterise(s, 13, 3, f.px.data(), o);
  for (uint32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(f.at(0, y), (Px{0, 0, 0, 0}));
    EXPECT_EQ(f.at(1, y), (Px{0, 0, 0, 0}));
    EXPECT_EQ(f.at(2, y), (Px{255, 0, 0, 128}));
    EXPECT_EQ(f.at(5, y), (Px{255, 0, 0, 255}));
    EXPECT_EQ(f.at(9, y), (Px{0, 0, 0, 0}));
    EXPECT_EQ(f.at(12, y), (Px{0, 200, 0, 102}));
  }
}

TEST(Raster, SolidFillInteriorIsExact) {
  // Colours reach the frame as 8-bit premultiplied values composited over black.
  struct Case {
    Color c;
    Px want;
  } cases[] = {
      {{0.2f, 0.4f, 0.6f, 1.0f}, {51, 102, 153, 255}},
      {{1.0f, 1.0f, 1.0f, 0.5f}, {128, 128, 128, 255}},
      {{0.2f, 0.4f, 0.6f, 0.5f}, {26, 51, 77, 255}},  // round(51*128/255), ...
      {{1.0f, 0.0f, 0.0f, 1.0f / 255}, {1, 0, 0, 255}},
      {{1.5f, -1.0f, 0.5f, 1.0f}, {255, 0, 128, 255}},
  };
  for (const auto& c : cases) {
    Scene s;
    fill_rect(s, {1, 1, 9, 9}, c.c);
    Frame f = render(s, 10, 10);
    EXPECT_EQ(f.at(5, 5), c.want) << c.c.r << " " << c.c.a;
    EXPECT_EQ(f.at(0, 0), (Px{0, 0, 0, 255}));
  }
}

TEST(Raster, TranslucentFillsCompositeSourceOver) {
  Scene s;
  fill_rect(s, {0, 0, 4, 4}, Color{1, 0, 0, 1});
  fill_rect(s, {0, 0, 4, 4}, Color{0, 0, 1, 0.5f});
  Frame f = render(s, 4, 4);
  // 255 * (1 - 128/255) = 127, blue 128.
  EXPECT_EQ(f.at(2, 2), (Px{127, 0, 128, 255}));
}

TEST(Raster, FillRulesDiffer) {
  BezPath p;
  // Two nested squares in the same direction: non-zero fills the hole, even-odd leaves it.
  p.move_to(0, 0).line_to(10, 0).line_to(10, 10).line_to(0, 10).close();
  p.move_to(3, 3).line_to(7, 3).line_to(7, 7).line_to(3, 7).close();
  for (auto [rule, hole] : {std::pair{FillRule::NonZero, 255}, std::pair{FillRule::EvenOdd, 0}}) {
    Scene s;
    s.fill(rule, I, Color{1, 1, 1, 1}, std::nullopt, p);
    Frame f = render(s, 10, 10);
    EXPECT_EQ(f.at(5, 5)[0], hole);
    EXPECT_EQ(f.at(1, 1)[0], 255);
  }
}

TEST(Raster, QuadraticsAreExactCubics) {
  // A quadratic whose control point lies on the chord is a straight edge.
  BezPath p;
  p.move_to(0, 0).quad_to({5, 0}, {10, 0});
  p.line_to(10, 10).line_to(0, 10).close();
  Scene s;
  s.fill(FillRule::NonZero, I, Color{1, 1, 1, 1}, std::nullopt, p);
  Frame f = render(s, 10, 10);
  for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(f.at(x, 0)[0], 255);
}

TEST(Raster, LayersDrawnWithoutGroupsGiveTheGroupsBytes) {
  // An outermost plain layer opened by an opaque image over its whole clip, and an outermost
  // Screen layer, are drawn without Cairo groups when the clip is a whole-pixel rectangle. The
  // same layers clipped by a path (always grouped) must give the same bytes; a translucent
  // image or one that leaves part of the clip bare keeps its group.
  const uint32_t w = 48, h = 150;
  auto pixels = std::make_shared<std::vector<uint8_t>>(40 * 30 * 4);
  for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 37 % 256);
  Image opaque{40, 30, pixels, 1.0f};
  auto see_through = std::make_shared<std::vector<uint8_t>>(*pixels);
  for (size_t i = 3; i < see_through->size(); i += 4) (*see_through)[i] = 200;
  Image translucent{40, 30, see_through, 1.0f};
  const Affine cover = Affine::translate(-2, -3) * Affine::scale(1.3, 5.2);
  struct Case {
    Image image;
    Affine at;
  } cases[] = {{opaque, cover}, {translucent, cover}, {opaque, Affine::translate(4, 0) * Affine::scale(1.3, 5.2)}};
  for (const auto& c : cases) {
    auto scene = [&](bool path_clip) {
      Scene s;
      fill_rect(s, Rect{0, 0, w, h}, Color::rgba8(20, 90, 160));
      const Rect clip{0, 0, w, h};
      auto push = [&](BlendMode b) {
        if (path_clip)
          s.push_layer(b, 1.0f, I, to_path(clip));
        else
          s.push_layer(b, 1.0f, I, clip);
      };
      push({Mix::Normal, Compose::SrcOver});
      s.draw_image(c.image, c.at);
      fill_rect(s, Rect{5.5, 10, 40, 120.25}, Color::rgba8(0, 0, 0, 90));
      s.pop_layer();
      push({Mix::Screen, Compose::SrcOver});
      fill_rect(s, Rect{10, 20, 30, 140}, Color::rgba8(200, 40, 10, 170));
      s.fill(FillRule::NonZero, I, Color::rgba8(30, 220, 120, 255), std::nullopt, Circle{{24, 75}, 20.5});
      s.pop_layer();
      return s;
    };
    EXPECT_EQ(render(scene(false), w, h, 3).px, render(scene(true), w, h, 3).px);
  }
}

TEST(Raster, ScreenLayerLightens) {
  Scene s;
  fill_rect(s, {0, 0, 8, 8}, Color::rgba8(100, 50, 200));
  s.push_layer({Mix::Screen, Compose::SrcOver}, 1.0f, I, Rect{0, 0, 8, 8});
  fill_rect(s, {0, 0, 8, 8}, Color::rgba8(100, 100, 0));
  s.pop_layer();
  Frame f = render(s, 8, 8);
  // 1 - (1 - a)(1 - b) in bytes: 100 + 100 - 100*100/255.
  Px p = f.at(4, 4);
  EXPECT_NEAR(p[0], 161, 1);
  EXPECT_NEAR(p[1], 130, 1);
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[3], 255);
}

TEST(Raster, LayerOpacityAndMultiply) {
  Scene s;
  fill_rect(s, {0, 0, 4, 4}, Color::rgba8(200, 200, 200));
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 1.0f, I, Rect{0, 0, 4, 4});
  fill_rect(s, {0, 0, 4, 4}, Color::rgba8(128, 255, 0));
  s.pop_layer();
  s.push_layer({}, 0.5f, I, Rect{0, 0, 4, 4});
  fill_rect(s, {0, 0, 4, 4}, Color::rgba8(255, 255, 255));
  s.pop_layer();
  Px p = render(s, 4, 4).at(1, 1);
  // multiply: 200*128/255 = 100, 200, 0; then half white over it.
  EXPECT_NEAR(p[0], 100 + (255 - 100) / 2, 2);
  EXPECT_NEAR(p[1], 200 + (255 - 200) / 2, 2);
  EXPECT_NEAR(p[2], 128, 1);
}

TEST(Raster, LayerClipsToAnyShape) {
  Scene s;
  s.push_layer({}, 1.0f, Affine::translate(10, 10), Circle{{0, 0}, 5});
  fill_rect(s, {0, 0, 20, 20}, Color{1, 1, 1, 1});
  s.pop_layer();
  fill_rect(s, {0, 19, 1, 20}, Color{0, 1, 0, 1});  // after the layer, unclipped
  Frame f = render(s, 20, 20);
  EXPECT_EQ(f.at(10, 10)[0], 255);
  EXPECT_EQ(f.at(12, 12)[0], 255);
  EXPECT_EQ(f.at(2, 2)[0], 0);
  EXPECT_EQ(f.at(10, 17)[0], 0);
  EXPECT_EQ(f.at(0, 19), (Px{0, 255, 0, 255}));
}

TEST(Raster, CopyLayerReplacesInsideClip) {
  Scene s;
  fill_rect(s, {0, 0, 8, 8}, Color{1, 0, 0, 1});
  s.push_layer({Mix::Normal, Compose::Copy}, 1.0f, I, Rect{0, 0, 4, 8});
  fill_rect(s, {0, 0, 8, 8}, Color{0, 0, 1, 0.5f});
  s.pop_layer();
  Frame f = render(s, 8, 8);
  EXPECT_EQ(f.at(6, 4), (Px{255, 0, 0, 255}));
  // Half-transparent blue replaced the opaque red; straight alpha output.
  EXPECT_EQ(f.at(1, 4), (Px{0, 0, 255, 128}));
}

TEST(Raster, StrokeWidthCapsAndDashes) {
  Scene s;
  StrokeStyle st = StrokeStyle::of_width(4).with_caps(Cap::Butt);
  s.stroke(st, I, Color{1, 1, 1, 1}, std::nullopt, Line{{4, 10}, {36, 10}});
  StrokeStyle dashed = StrokeStyle::of_width(4).with_caps(Cap::Butt);
  dashed.dashes = {4, 4};
  s.stroke(dashed, I, Color{1, 1, 1, 1}, std::nullopt, Line{{4, 30}, {36, 30}});
  Frame f = render(s, 40, 40);
  EXPECT_EQ(f.at(20, 9)[0], 255);
  EXPECT_EQ(f.at(20, 12)[0], 0);
  EXPECT_EQ(f.at(2, 10)[0], 0);  // butt cap: nothing before the start
  EXPECT_EQ(f.at(5, 30)[0], 255);
  EXPECT_EQ(f.at(9, 30)[0], 0);
  EXPECT_EQ(f.at(13, 30)[0], 255);
}

TEST(Raster, GradientStrokeUnderScale) {
  // The pen follows the transform: 2 units wide scaled by 3 is 6 pixels; the brush spans the line.
  Scene s;
  LinearGradient g{{0, 0}, {10, 0}, {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}, Extend::Pad};
  s.stroke(StrokeStyle::of_width(2).with_caps(Cap::Butt), Affine::scale(3), g, std::nullopt, Line{{0, 5}, {10, 5}});
  Frame f = render(s, 30, 30);
  EXPECT_EQ(f.at(15, 13)[0], f.at(15, 16)[0]);
  EXPECT_EQ(f.at(15, 11)[0], 0);
  EXPECT_NEAR(f.at(15, 15)[0], 132, 1);  // t = 15.5 / 30
  EXPECT_NEAR(f.at(28, 15)[0], 242, 1);
}

TEST(Raster, LinearGradientAndExtendModes) {
  ColorStop a{0, {0, 0, 0, 1}}, b{1, {1, 1, 1, 1}};
  struct Case {
    Extend e;
    int at5, at15, at25;  // pixel centres 5.5, 15.5, 25.5 on a gradient over [0, 10]
  } cases[] = {{Extend::Pad, 140, 255, 255}, {Extend::Repeat, 140, 140, 140}, {Extend::Reflect, 140, 115, 140}};
  for (const auto& c : cases) {
    Scene s;
    fill_rect(s, {0, 0, 30, 2}, LinearGradient{{0, 0}, {10, 0}, {a, b}, c.e});
    Frame f = render(s, 30, 2);
    EXPECT_NEAR(f.at(5, 0)[0], c.at5, 1);
    EXPECT_NEAR(f.at(15, 0)[0], c.at15, 1);
    EXPECT_NEAR(f.at(25, 0)[0], c.at25, 1);
  }
}

TEST(Raster, GradientsMixPremultipliedStops) {
  // Half way from red at alpha 10/255 to opaque (0, 200, 0): premultiplied (10, 0, 0, 10) and
  // (0, 200, 0, 255) mix to (5, 100, 0, 132.5), which over black shows as (5, 100, 0). Mixing
  // straight colours first would give a bright (66, 52, 0).
  std::vector<ColorStop> stops{{0, Color::rgba8(255, 0, 0, 10)}, {1, Color::rgba8(0, 200, 0)}};
  struct Case {
    const char* name;
    Brush brush;
    uint32_t x, y;  // a pixel whose centre sits at t = 0.5
  } cases[] = {
      {"linear", LinearGradient{{-0.5, 0}, {3.5, 0}, stops, Extend::Pad}, 1, 0},
      {"radial", RadialGradient{{0.5, 0.5}, 0, {0.5, 0.5}, 4, stops, Extend::Pad}, 2, 0},
      {"sweep", SweepGradient{{0, 0}, 0, std::numbers::pi / 2, stops, Extend::Pad}, 1, 1},
  };
  for (const auto& c : cases) {
    Scene s;
    fill_rect(s, {0, 0, 4, 4}, c.brush);
    EXPECT_EQ(render(s, 4, 4).at(c.x, c.y), (Px{5, 100, 0, 255})) << c.name;
  }
  // Large fills look the ramp up in a table; it holds the same colours.
  Scene big;
  fill_rect(big, {0, 0, 128, 64}, LinearGradient{{0, 0}, {128, 0}, stops, Extend::Pad});
  Px mid = render(big, 128, 64).at(63, 10);  // t = 63.5 / 128
  EXPECT_NEAR(mid[0], 5, 1);
  EXPECT_NEAR(mid[1], 99, 1);
  EXPECT_EQ(mid[2], 0);
}

TEST(Raster, GradientFollowsShapeAndBrushTransforms) {
  ColorStop a{0, {0, 0, 0, 1}}, b{1, {1, 1, 1, 1}};
  LinearGradient g{{0, 0}, {10, 0}, {a, b}, Extend::Pad};
  Scene s;
  // The fill's transform moves shape and gradient alike; a brush transform then scales the brush.
  s.fill(FillRule::NonZero, Affine::translate(10, 0), g, std::nullopt, Rect{0, 0, 10, 1});
  s.fill(FillRule::NonZero, Affine::translate(0, 1), g, Affine::scale(0.5, 1), Rect{0, 0, 10, 1});
  Frame f = render(s, 20, 2);
  EXPECT_NEAR(f.at(10, 0)[0], 13, 1);  // t = 0.05
  EXPECT_NEAR(f.at(19, 0)[0], 242, 1);
  EXPECT_EQ(f.at(6, 1)[0], 255);  // the brush ends at x = 5
  EXPECT_NEAR(f.at(2, 1)[0], 128, 1);
}

TEST(Raster, RadialGlowAndTwoPointConical) {
  Scene s;
  Color w{1, 1, 1, 1}, t{1, 1, 1, 0};
  fill_rect(s, {0, 0, 20, 20}, RadialGradient{{10, 10}, 0, {10, 10}, 10, {{0, w}, {1, t}}, Extend::Pad});
  Frame f = render(s, 20, 20);
  auto glow = [](double dx, double dy) { return std::lround(255 * (1 - std::hypot(dx, dy) / 10)); };
  EXPECT_NEAR(f.at(10, 10)[0], glow(0.5, 0.5), 1);  // sampled at pixel centres
  EXPECT_NEAR(f.at(15, 10)[0], glow(5.5, 0.5), 1);
  EXPECT_EQ(f.at(0, 0)[0], 0);  // padded with the transparent last stop

  // Two circles that do not nest: outside the cone nothing is painted.
  Scene c;
  fill_rect(c, {0, 0, 40, 20}, RadialGradient{{10, 10}, 2, {30, 10}, 4, {{0, w}, {1, w}}, Extend::Pad});
  Frame g = render(c, 40, 20);
  EXPECT_EQ(g.at(20, 10)[0], 255);
  EXPECT_EQ(g.at(20, 0)[0], 0);
}

TEST(Raster, SweepGradientQuadrants) {
  // Four hard quadrants, clockwise from +x (y points down).
  Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  SweepGradient g{{10, 10}, 0, 2 * std::numbers::pi,
                  {{0, red}, {0.25f, red}, {0.25f, green}, {0.5f, green}, {0.5f, blue}, {0.75f, blue},
                   {0.75f, white}, {1, white}},
                  Extend::Pad};
  Scene s;
  fill_rect(s, {0, 0, 20, 20}, g);
  Frame f = render(s, 20, 20);
  EXPECT_EQ(f.at(15, 15), (Px{255, 0, 0, 255}));  // below right: 0..90 degrees
  EXPECT_EQ(f.at(4, 15), (Px{0, 255, 0, 255}));   // below left
  EXPECT_EQ(f.at(4, 4), (Px{0, 0, 255, 255}));    // above left
  EXPECT_EQ(f.at(15, 4), (Px{255, 255, 255, 255}));

  // The shape limits where the sweep shows; a rotation turns it.
  Scene r;
  r.fill(FillRule::NonZero, Affine::rotate_about(std::numbers::pi / 2, {10, 10}), g, std::nullopt,
         Rect{0, 10, 20, 20});
  Frame fr = render(r, 20, 20);
  EXPECT_EQ(fr.at(15, 15), (Px{0, 0, 0, 255}));  // the lower half turned into the left half
  EXPECT_EQ(fr.at(4, 15), (Px{255, 0, 0, 255}));
  EXPECT_EQ(fr.at(4, 4), (Px{0, 255, 0, 255}));
}

TEST(Raster, ImageIsPremultipliedAndPlaced) {
  auto px = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{
      255, 0, 0, 255,   0, 255, 0, 128,  //
      0, 0, 255, 255,   255, 255, 255, 0});
  Image im{2, 2, px, 1.0f};
  Scene s;
  s.draw_image(im, Affine::translate(3, 1));
  Frame f = render(s, 6, 4);
  EXPECT_EQ(f.at(3, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(f.at(4, 1), (Px{0, 128, 0, 255}));
  EXPECT_EQ(f.at(3, 2), (Px{0, 0, 255, 255}));
  EXPECT_EQ(f.at(4, 2), (Px{0, 0, 0, 255}));
  EXPECT_EQ(f.at(2, 1), (Px{0, 0, 0, 255}));

  // Scaled up, bilinear with clamped edges; half opacity halves it.
  Image one{1, 1, std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{200, 100, 50, 255}), 0.5f};
  Scene t;
  t.draw_image(one, Affine::scale(4));
  Frame g = render(t, 4, 4);
  EXPECT_EQ(g.at(0, 0), (Px{100, 50, 25, 255}));
  EXPECT_EQ(g.at(3, 3), (Px{100, 50, 25, 255}));
}

TEST(Raster, EachImageShowsItsOwnPixels) {
  // Conversions are kept per pixel buffer: a new buffer (perhaps at a freed one's address) and
  // a buffer drawn again must each show what they hold, also below the first strip of rows.
  const std::vector<uint8_t> colours[] = {{255, 0, 0, 255, 0, 0, 255, 255}, {0, 255, 0, 255, 255, 255, 0, 255}};
  for (int round = 0; round < 4; ++round) {
    const auto& c = colours[round % 2];
    Image im{2, 1, std::make_shared<std::vector<uint8_t>>(c), 1.0f};
    for (int again = 0; again < 2; ++again) {
      Scene s;
      s.draw_image(im, Affine::translate(1, 70));
      Frame f = render(s, 4, 72);
      EXPECT_EQ(f.at(1, 70), (Px{c[0], c[1], c[2], 255})) << round;
      EXPECT_EQ(f.at(2, 70), (Px{c[4], c[5], c[6], 255})) << round;
      EXPECT_EQ(f.at(1, 69), (Px{0, 0, 0, 255})) << round;
    }
  }
}

class SquareFont : public GlyphSource {
 public:
  double units_per_em() const override { return 1000; }
  std::shared_ptr<const BezPath> glyph_outline(uint32_t id, std::span<const float>) const override {
    if (id == 0) return nullptr;
    // Glyph 1: a square from the baseline up to 500 units, 500 wide.
    auto p = std::make_shared<BezPath>();
    p->move_to(0, 0).line_to(500, 0).line_to(500, 500).line_to(0, 500).close();
    return p;
  }
  const std::string& key() const override { return key_; }

 private:
  std::string key_ = "square";
};

TEST(Raster, GlyphsAreScaledFlippedAndPlaced) {
  GlyphsCmd run;
  run.font = std::make_shared<SquareFont>();
  run.font_size = 20;  // 10-pixel squares standing on the baseline
  run.transform = Affine::translate(0, 20);
  run.brush = Color{1, 1, 1, 1};
  run.glyphs = {{1, 2, 0}, {0, 14, 0}, {1, 26, 0}};
  Scene s;
  s.draw_glyphs(run);
  Frame f = render(s, 40, 24);
  EXPECT_EQ(f.at(6, 15)[0], 255);   // above the baseline
  EXPECT_EQ(f.at(6, 21)[0], 0);     // below it
  EXPECT_EQ(f.at(18, 15)[0], 0);    // glyph 0 has no outline
  EXPECT_EQ(f.at(30, 15)[0], 255);

  // The glyph transform works in em-scaled space about the glyph origin.
  GlyphsCmd wide = run;
  wide.glyphs = {{1, 2, 0}};
  wide.glyph_transform = Affine::scale(2, 1);
  wide.brush_alpha = 0.5f;
  Scene w;
  w.draw_glyphs(wide);
  Frame g = render(w, 40, 24);
  EXPECT_EQ(g.at(18, 15)[0], 128);
  EXPECT_EQ(g.at(23, 15)[0], 0);
}

TEST(Raster, BlurredRectCentreAndFalloff) {
  // A wide, sharp-cornered rectangle: across its long edges the profile is the erf edge.
  Scene s;
  s.draw_blurred_rounded_rect(I, Rect{10, 20, 190, 80}, Color{1, 1, 1, 1}, 0, 5);
  Frame f = render(s, 200, 100);
  EXPECT_EQ(f.at(100, 50)[0], 255);
  auto edge = [](double d) { return 255 * 0.5 * std::erfc(d / (5 * std::numbers::sqrt2)); };
  for (int y : {10, 15, 18, 19, 20, 22, 25, 30}) {
    double d = 20 - (y + 0.5);  // distance outside the top edge
    EXPECT_NEAR(f.at(100, y)[0], edge(d), 1.0) << y;
  }
  // Nothing beyond 2.5 standard deviations (y = 7.5).
  EXPECT_EQ(f.at(100, 6)[0], 0);
  EXPECT_GT(f.at(100, 8)[0], 0);
  // A standard deviation of 0 is a sharp rounded rectangle.
  Scene r;
  r.draw_blurred_rounded_rect(I, Rect{0, 0, 20, 20}, Color{1, 1, 1, 1}, 6, 0);
  Frame g = render(r, 20, 20);
  EXPECT_EQ(g.at(10, 10)[0], 255);
  EXPECT_EQ(g.at(10, 0)[0], 255);
  EXPECT_EQ(g.at(0, 0)[0], 0);
}

// Brute-force Gaussian mass of a rounded rectangle, for the blur's corner handling.
double brute_force(const Rect& r, double radius, double sd, Point p) {
  const int n = 400;
  double sum = 0, step_x = r.width() / n, step_y = r.height() / n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double x = r.x0 + (i + 0.5) * step_x, y = r.y0 + (j + 0.5) * step_y;
      double cx = std::clamp(x, r.x0 + radius, r.x1 - radius), cy = std::clamp(y, r.y0 + radius, r.y1 - radius);
      if (std::hypot(x - cx, y - cy) > radius) continue;
      double dx = x - p.x, dy = y - p.y;
      sum += std::exp(-(dx * dx + dy * dy) / (2 * sd * sd));
    }
  return sum * step_x * step_y / (2 * std::numbers::pi * sd * sd);
}

TEST(Raster, BlurredRoundedCornersMatchTheConvolution) {
  struct Case {
    Rect r;
    double radius, sd;
  } cases[] = {
      {{0, 0, 40, 40}, 20, 8},   // a disc
      {{0, 0, 60, 30}, 10, 3},   // large corners, small blur
      {{0, 0, 30, 30}, 4, 10},   // small corners, wide blur
      {{0, 0, 50, 20}, 10, 25},  // blur wider than the shape
  };
  for (const auto& c : cases) {
    raster::BlurredRect b(c.r, c.radius, c.sd);
    for (Point p : {Point{0, 0}, Point{3, 3}, Point{c.r.x1, c.r.y1 / 2}, Point{c.r.x1 / 2, c.r.y1 / 2},
                    Point{-4, -4}, Point{c.r.x1 - 2, 5}}) {
      EXPECT_NEAR(b.coverage(p), brute_force(c.r, c.radius, c.sd, p), 0.01)
          << c.radius << "/" << c.sd << " at " << p.x << "," << p.y;
    }
  }
}

TEST(Raster, BlurredRectUnderRotation) {
  Scene s;
  s.draw_blurred_rounded_rect(Affine::rotate_about(std::numbers::pi / 2, {20, 20}), Rect{0, 15, 40, 25},
                              Color{1, 1, 1, 1}, 2, 2);
  Frame f = render(s, 40, 40);
  EXPECT_GT(f.at(20, 5)[0], 200);  // turned upright
  EXPECT_LT(f.at(5, 20)[0], 5);
}

TEST(Raster, BadCommandsAreSkippedAndTheFrameSurvives) {
  Scene s;
  fill_rect(s, {0, 0, 4, 4}, Color{1, 0, 0, 1});
  fill_rect(s, {0, 0, 8, 8}, Color{1, 1, 1, 1}, Affine{0, 0, 0, 0, 0, 0});            // singular
  fill_rect(s, {0, 0, 8, 8}, Color{1, 1, 1, 1}, Affine{kNaN, 0, 0, 1, 0, 0});         // NaN
  fill_rect(s, {0, 0, kNaN, 8}, Color{1, 1, 1, 1});                                   // NaN geometry
  fill_rect(s, {0, 0, 8, 8}, Color{1, 1, float(kNaN), 1});                            // NaN colour
  fill_rect(s, {0, 0, 8, 8}, LinearGradient{{0, 0}, {kNaN, 0}, {{0, {1, 1, 1, 1}}}});  // NaN brush
  s.fill(FillRule::NonZero, I, Color{1, 1, 1, 1}, Affine{1, 0, 2, 0, 0, 0}, Rect{0, 0, 8, 8});
  fill_rect(s, {0, 0, 1e12, 8}, Color{1, 1, 1, 1});  // beyond the rasteriser's coordinate range
  StrokeStyle zero_dash = StrokeStyle::of_width(2);
  zero_dash.dashes = {0, 0};
  s.stroke(zero_dash, I, Color{1, 1, 1, 1}, std::nullopt, Line{{0, 6}, {8, 6}});
  s.stroke(StrokeStyle::of_width(kNaN), I, Color{1, 1, 1, 1}, std::nullopt, Line{{0, 6}, {8, 6}});
  s.draw_blurred_rounded_rect(Affine::scale(0), Rect{0, 0, 8, 8}, Color{1, 1, 1, 1}, 1, 1);
  s.draw_blurred_rounded_rect(I, Rect{0, 0, 8, 8}, Color{1, 1, 1, 1}, 1, kNaN);
  BezPath broken;
  broken.verbs = {PathVerb::Move, PathVerb::Cubic};
  broken.points = {{0, 0}};
  fill_rect(s, {0, 0, 0, 0}, Color{1, 1, 1, 1});
  s.fill(FillRule::NonZero, I, Color{1, 1, 1, 1}, std::nullopt, broken);
  // A layer that cannot be drawn hides its contents and takes its pop with it.
  s.push_layer({}, 1.0f, Affine::scale(0), Rect{0, 0, 8, 8});
  fill_rect(s, {0, 0, 8, 8}, Color{1, 1, 1, 1});
  s.pop_layer();
  s.push_layer({}, float(kNaN), I, Rect{0, 0, 8, 8});
  fill_rect(s, {0, 0, 8, 8}, Color{1, 1, 1, 1});
  s.pop_layer();
  s.pop_layer();  // stray pop
  // Drawn after all that, still inside an outer layer that must close normally.
  s.push_layer({}, 1.0f, I, Rect{4, 4, 8, 8});
  fill_rect(s, {0, 0, 8, 8}, Color{0, 0, 1, 1});
  s.pop_layer();
  Frame f = render(s, 8, 8);
  EXPECT_EQ(f.at(1, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(f.at(6, 6), (Px{0, 0, 255, 255}));
  EXPECT_EQ(f.at(6, 1), (Px{0, 0, 0, 255}));
  EXPECT_EQ(f.at(1, 6), (Px{0, 0, 0, 255}));
}

Scene busy_scene(std::shared_ptr<const GlyphSource> font) {
  Scene s;
  Color a{0.9f, 0.3f, 0.1f, 1}, b{0.1f, 0.2f, 0.8f, 1}, t{0.1f, 0.2f, 0.8f, 0};
  fill_rect(s, {0, 0, 97, 61}, LinearGradient{{0, 0}, {97, 61}, {{0, a}, {1, b}}});
  s.push_layer({Mix::Screen, Compose::SrcOver}, 0.8f, I, Rect{0, 0, 97, 61});
  for (int i = 0; i < 12; ++i) {
    double cx = 7.3 * i + 5, cy = 4.9 * i + 3;
    fill_rect(s, {cx - 9, cy - 9, cx + 9, cy + 9}, RadialGradient{{cx, cy}, 0, {cx, cy}, 9, {{0, a}, {1, t}}});
  }
  s.draw_blurred_rounded_rect(Affine::rotate_about(0.3, {50, 30}), Rect{20, 20, 80, 40}, b, 6, 4);
  s.pop_layer();
  s.stroke(StrokeStyle::of_width(3.3), Affine::rotate_about(0.2, {48, 30}), Color{1, 1, 1, 0.7f}, std::nullopt,
           Ellipse{{48, 30}, 30, 17, 0.4});
  StrokeStyle dashed = StrokeStyle::of_width(2.5).with_join(Join::Miter);
  dashed.dashes = {5, 2.5};
  BezPath zig;
  zig.move_to(5, 50).line_to(25, 10).quad_to({45, 60}, {60, 12}).curve_to({70, 0}, {80, 50}, {92, 40});
  s.stroke(dashed, Affine::scale(1, 0.9), LinearGradient{{0, 0}, {90, 0}, {{0, b}, {1, a}}}, Affine::rotate(0.3),
           zig);
  s.fill(FillRule::NonZero, Affine::translate(30, 30), SweepGradient{{0, 0}, 0, 6.28, {{0, a}, {1, b}}},
         std::nullopt, Circle{{0, 0}, 14});
  GlyphsCmd run;
  run.font = font;
  run.font_size = 13.7f;
  run.transform = Affine::translate(3.3, 57.1);
  run.glyph_transform = Affine::skew(-0.2, 0);
  run.brush = LinearGradient{{0, 0}, {60, 0}, {{0, a}, {1, b}}};
  for (int i = 0; i < 8; ++i) run.glyphs.push_back({1, 8.1f * i, 0});
  s.draw_glyphs(run);
  Image im{3, 2, std::make_shared<std::vector<uint8_t>>(24, 180), 0.9f};
  s.draw_image(im, Affine::translate(70.3, 5.6) * Affine::rotate(0.4) * Affine::scale(6.2));
  return s;
}

TEST(Raster, WorkerCountDoesNotChangeThePixels) {
  // Tall enough for many strips, with shapes, strokes and glyphs crossing strip edges.
  Scene s = busy_scene(std::make_shared<SquareFont>());
  s.append(busy_scene(std::make_shared<SquareFont>()), Affine::translate(0, 61) * Affine::scale(1, 2.3));
  const uint32_t w = 97, h = 203;
  Frame one = render(s, w, h, 1);
  for (uint32_t workers : {2u, 3u, 5u, 8u, 12u, 16u, 64u, 0u}) {
    Frame many = render(s, w, h, workers);
    size_t diff = 0;
    for (size_t i = 0; i < one.px.size(); ++i) diff += one.px[i] != many.px[i];
    EXPECT_EQ(diff, 0u) << workers << " workers";
  }
}

}  // namespace
}  // namespace melvox::render

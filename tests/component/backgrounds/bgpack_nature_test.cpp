// The Nature pack: its catalogue, the element counts and their bounds, the size floors on an empty
// canvas, and per member the geometry it calls out: streaks that wobble without speed, squashed
// petals, caustic swell, firefly halos, depth-linked flakes, rays from one source, leaves with
// their midribs, bubbles jumping on the pulse, alternating bamboo leaves and layered clouds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

using bgpack::element_hash;
using bgpack::wrap01;

// Catalogue rows as id, title, group, swatch, tags, description and a settings schema. In the
// schema, entries are split by "; " and fields by "|"; sliders read
// key|kind|label|group|default|min|max|step. The slider defaults are what the tests below count at
// default settings: 80 drops, 70 petals, 60 flies, 110 flakes, 14 rays, 55 leaves and 4 cloud
// layers.
const std::vector<CatalogueRow> kNature = {
    {"bg-nat-rain-glass", "Rain on Glass", "Nature", "#5b7a99",
     "mood:melancholy, mood:calm, energy:low, format:music, format:podcast, topic:nature, topic:water",
     "Streaking raindrops trickle down a misty windowpane; fall speed rides the tempo and drips ripple on the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; glassTop|color|Glass top|Colors|#243447; glassBottom|color|Glass bottom|Colors|#0e1822; dropColor|color|Raindrops|Colors|#aecbe0; mistColor|color|Mist|Colors|#cfe2ef; drops|slider|Streak count|Style|80|20|160|5"},
    {"bg-nat-petals", "Falling Petals", "Nature", "#f6a5c0",
     "mood:romantic, mood:calm, energy:low, format:music, format:podcast, topic:nature, topic:love",
     "Cherry-blossom petals drift down and sway on the breeze, their sway timed to the tempo.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; skyTop|color|Sky top|Colors|#fde7ef; skyBottom|color|Sky bottom|Colors|#f7c9da; petalA|color|Petal A|Colors|#f9b4cc; petalB|color|Petal B|Colors|#ef88ad; petalC|color|Petal C|Colors|#ffffff; petals|slider|Petal count|Style|70|20|160|5"},
    {"bg-nat-caustics", "Underwater Caustics", "Nature", "#2dd4bf",
     "mood:calm, mood:dreamy, energy:low, format:music, format:podcast, topic:water, topic:nature",
     "Rippling webs of light dance over a blue-green depth, the ripples pulsing on the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; deepTop|color|Water top|Colors|#0c5466; deepBottom|color|Water deep|Colors|#031f2e; caustic|color|Caustic light|Colors|#9bf6e6; glow|color|Surface glow|Colors|#bdf3ff; cells|slider|Caustic density|Style|26|10|50|2"},
    {"bg-nat-fireflies", "Fireflies Meadow", "Nature", "#d9f99d",
     "mood:dreamy, mood:nostalgic, energy:low, format:music, format:podcast, topic:nature",
     "Glowing fireflies drift and blink across a dusk gradient, their flicker synced to the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; duskTop|color|Dusk top|Colors|#1b2a4a; duskBottom|color|Meadow|Colors|#0a1a12; fly|color|Firefly|Colors|#eaff9a; fly2|color|Firefly warm|Colors|#ffd96b; flies|slider|Firefly count|Style|60|15|140|5"},
    {"bg-nat-snowfall", "Snowfall", "Nature", "#dbeafe",
     "mood:calm, mood:melancholy, energy:low, format:music, format:podcast, topic:nature",
     "Snowflakes drift down through a cold winter haze, density and sway tied to the tempo.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; skyTop|color|Sky top|Colors|#243b55; skyBottom|color|Sky bottom|Colors|#0c1622; snow|color|Snow|Colors|#f2f8ff; flakes|slider|Flake count|Style|110|30|200|10"},
    {"bg-nat-sunbeams", "Sunbeams", "Nature", "#fde68a",
     "mood:uplifting, mood:warm, energy:low, format:music, format:podcast, topic:nature",
     "God-rays sweep slowly through a soft fog, their brightness pulsing on the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; fogTop|color|Fog top|Colors|#3a5a40; fogBottom|color|Fog floor|Colors|#101c14; ray|color|Ray light|Colors|#fff4cc; rays|slider|Ray count|Style|14|5|28|1"},
    {"bg-nat-autumn-leaves", "Autumn Leaves", "Nature", "#e07b39",
     "mood:nostalgic, mood:warm, energy:mid, format:music, format:podcast, topic:nature",
     "Warm leaves tumble and spin as they fall across a golden-hour sky, spin rate tied to the tempo.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; skyTop|color|Sky top|Colors|#f3c97b; skyBottom|color|Sky bottom|Colors|#a8521f; leafA|color|Leaf A|Colors|#e0632a; leafB|color|Leaf B|Colors|#c9421d; leafC|color|Leaf C|Colors|#f0a93c; leaves|slider|Leaf count|Style|55|15|130|5"},
    {"bg-nat-bubbles", "Bubbling Water", "Nature", "#38bdf8",
     "mood:calm, mood:playful, energy:low, format:music, format:podcast, topic:water, topic:nature",
     "Bubbles rise through deep water, surging faster on every beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; waterTop|color|Water top|Colors|#0e7490; waterBottom|color|Water deep|Colors|#021620; bubble|color|Bubble|Colors|#cdf4ff; bubbles|slider|Bubble count|Style|70|20|160|5"},
    {"bg-nat-bamboo-wind", "Bamboo Wind", "Nature", "#3f6212",
     "mood:calm, mood:focused, energy:low, format:music, format:podcast, topic:nature",
     "Silhouette bamboo stalks and grass sway in wind gusts that pulse with the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; skyTop|color|Sky top|Colors|#cfe8c9; skyBottom|color|Sky haze|Colors|#8fbf7e; stalk|color|Bamboo|Colors|#1f3318; grass|color|Grass|Colors|#33501f; stalks|slider|Stalk count|Style|16|6|30|1"},
    {"bg-nat-cloud-sunset", "Cloud Drift Sunset", "Nature", "#fb7185",
     "mood:warm, mood:romantic, energy:low, format:music, format:podcast, topic:nature",
     "Layered clouds drift across a gradient sunset while the warm glow breathes with the tempo.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; skyTop|color|Sky top|Colors|#27395e; skyMid|color|Sky mid|Colors|#e0658a; skyBottom|color|Horizon|Colors|#ffb347; cloud|color|Cloud|Colors|#3a2440; sun|color|Sun glow|Colors|#ffd27a; layers|slider|Cloud layers|Style|4|2|6|1"},
};

// Collects the commands that are of variant type Cmd and whose shape holds Shape, in draw order.
// Other commands are skipped, so indexes into the result are not scene indexes.
template <class Cmd, class Shape>
std::vector<const Cmd*> shaped(const render::Scene& s) {
  std::vector<const Cmd*> out;
  for (const auto& c : s.commands())
    if (const auto* k = std::get_if<Cmd>(&c))
      if (std::holds_alternative<Shape>(k->shape)) out.push_back(k);
  return out;
}

// Gives the size of the shaped list. It is used as a Counter where a pack's elements are told
// apart by command type and shape together.
template <class Cmd, class Shape>
size_t count_shaped(const render::Scene& s) {
  return shaped<Cmd, Shape>(s).size();
}

// Fills drawn inside layers (the glow dots of a Screen pass).
size_t fills_in_layers(const render::Scene& s) {
  // Depth goes up before a fill is tested, so a fill right after a PushLayer counts, and fills in
  // nested layers count too. For Push, Fill, Fill, Pop, Fill the result is 2.
  size_t n = 0;
  int depth = 0;
  for (const auto& c : s.commands()) {
    if (std::holds_alternative<render::PushLayerCmd>(c)) ++depth;
    if (std::holds_alternative<render::PopLayerCmd>(c)) --depth;
    if (depth > 0 && std::holds_alternative<render::FillCmd>(c)) ++n;
  }
  return n;
}

// Half the width of a fill's Rect. A glow square of side 2r gives r. std::get throws
// bad_variant_access if the fill's shape is not a Rect.
double half_side(const render::FillCmd& f) {
  const auto& r = std::get<render::Rect>(f.shape);
  return (r.x1 - r.x0) / 2;
}

// Checks that the rows of kNature match the catalogue, row by row.
TEST(PackNature, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kNature); }

// For each member, the count must fall to the lower bound when its setting is missing or unusable,
// reach the upper bound when the setting is huge, and otherwise be the floored value.
TEST(PackNature, CountsComeFromTheSettingWithinTheRenderBounds) {
  using Counter = std::function<size_t(const render::Scene&)>;
  // Each pack is counted by the primitive that is unique to its elements: rain streaks are plain
  // strokes and petals are BezPath fills.
  const Counter strokes = count_of<render::StrokeCmd>;
  const Counter paths = count_shaped<render::FillCmd, render::BezPath>;
  const Counter discs = count_shaped<render::FillCmd, render::Circle>;
  struct Case {
    const char* id;
    const char* key;
    Counter count;
    // Expected counts at the clamp edges. These are render bounds, not the schema's slider min and
    // max; for rain they are 8 and 200, against a slider range of 20 to 160.
    uint64_t lo, hi;
  } cases[] = {
      {"bg-nat-rain-glass", "drops", strokes, 8, 200},
      {"bg-nat-petals", "petals", paths, 8, 200},
      {"bg-nat-caustics", "cells", fills_in_layers, 8, 60},
      {"bg-nat-fireflies", "flies", discs, 8, 160},
      {"bg-nat-snowfall", "flakes", discs, 8, 200},
      {"bg-nat-sunbeams", "rays", paths, 4, 40},
      {"bg-nat-autumn-leaves", "leaves", paths, 8, 160},
      {"bg-nat-bubbles", "bubbles", count_shaped<render::StrokeCmd, render::Circle>, 8, 200},
      {"bg-nat-bamboo-wind", "stalks", strokes, 4, 40},
      // Cloud layer L has L + 5 puffs: n layers draw n (n + 9) / 2 of them.
      {"bg-nat-cloud-sunset", "layers", [](const render::Scene& s) {
         // Puffs are counted and then inverted to a layer count. For 4 layers, n (n + 9) / 2 = 4 *
         // 13 / 2 = 26 = 5 + 6 + 7 + 8.
         const size_t puffs = count_shaped<render::FillCmd, render::Circle>(s);
         size_t n = 0;
         while (n * (n + 9) / 2 < puffs) ++n;
         // A puff count with no exact n gives 0, so it can never match lo or hi by accident.
         return n * (n + 9) / 2 == puffs ? n : 0;
       }, 2, 8},
  };
  // Frame 0 on a 160 by 90 canvas.
  const Frame at{0, 10.0f, 160, 90};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    // With the key erased, the count must be lo and not the schema default. A missing setting
    // falls to the render floor.
    json missing = sub.defaults;
    missing.erase(c.key);
    EXPECT_EQ(c.count(sub.draw(missing, at)), c.lo);
    struct Value {
      json v;
      uint64_t expected;
    } values[] = {{-12, c.lo}, {std::nan(""), c.lo}, {1e12, c.hi}, {"30", c.lo}, {c.lo + 1.9, c.lo + 1}};
    // Each value is applied alone on top of the defaults, and dump() names the failing value.
    for (const auto& v : values) EXPECT_EQ(c.count(sub.draw(sub.with({{c.key, v.v}}), at)), v.expected) << v.v.dump();
  }
}

// A zero-height frame, where the size unit is zero, so every stroke width and circle radius drawn
// must be one of the floors listed per member.
TEST(PackNature, EmptyCanvasesKeepTheSizeFloors) {
  struct Case {
    const char* id;
    std::vector<double> stroke_widths;  // every stroke has one of these widths
    std::vector<double> radii;          // every circle has one of these radii
  } cases[] = {
      {"bg-nat-rain-glass", {0.4}, {}},
      {"bg-nat-fireflies", {}, {0.4}},
      {"bg-nat-snowfall", {}, {0.4}},
      {"bg-nat-bubbles", {0.4}, {0.5, 0.4}},
      {"bg-nat-autumn-leaves", {0.4}, {}},
      {"bg-nat-bamboo-wind", {1.0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    // Frame 7 with height 0.
    const render::Scene s = sub.at({7, 10.0f, 160, 0});
    const auto strokes = all_of<render::StrokeCmd>(s);
    // A member with no listed widths must draw no strokes, and one with widths must draw at least
    // one.
    EXPECT_EQ(strokes.empty(), c.stroke_widths.empty());
    for (const auto& k : strokes)
      EXPECT_NE(std::find(c.stroke_widths.begin(), c.stroke_widths.end(), k.style.width), c.stroke_widths.end())
          << k.style.width;
    size_t circles = 0;
    // Counts circles and checks their radii, whether the circle is stroked or filled. Bubbles use
    // both: rims at 0.5 and highlights at 0.4.
    auto check = [&](const render::Shape& shape) {
      if (const auto* ci = std::get_if<render::Circle>(&shape)) {
        ++circles;
        EXPECT_NE(std::find(c.radii.begin(), c.radii.end(), ci->radius), c.radii.end()) << ci->radius;
      }
    };
    for (const auto& k : strokes) check(k.shape);
    for (const auto& f : all_of<render::FillCmd>(s)) check(f.shape);
    // Circles are required exactly when radii are listed.
    EXPECT_EQ(circles == 0, c.radii.empty());
    // Glow dots vanish with the size unit: only the backdrop and vignette are frame-sized fills.
    for (const auto& f : all_of<render::FillCmd>(s))
      if (std::holds_alternative<render::RadialGradient>(f.brush))
        EXPECT_TRUE(std::get<render::Rect>(f.shape) == (render::Rect{0, 0, 160, 0}));
  }
}

// Rebuilds streaks 0, 1 and 41 from element_hash at frame 0 on 160 by 90, where u is 0.9.
TEST(PackNature, RainStreaksHangFromTheirHeadsAndWobbleAtTheirOwnPace) {
  const Subject sub("bg-nat-rain-glass");
  const double w = 160, h = 90, u = 0.9;
  // Frame 0: no fall, no wobble, the drip at its full beat swell 1.6 u.
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto strokes = indices_of<render::StrokeCmd>(s);
  // 80 is the drops default.
  ASSERT_EQ(strokes.size(), 80u);
  for (int i : {0, 1, 41}) {
    const auto& k = stroke_at(s, strokes[i]);
    // Streak length runs from 3 u to 12 u, and x is spread over the full width.
    const double L = u * (3 + 9 * element_hash(i, 2)), x = element_hash(i, 1) * w;
    // Each head wraps over h + L, so a streak can start above the frame. At frame 0 the wobble is
    // sin(i), with no time term.
    const double y = wrap01(element_hash(i, 4)) * (h + L), W = std::sin(i);
    // The top end leans 0.5 W u and the lower end 0.3 W u, so a streak tilts as it wobbles.
    EXPECT_EQ(std::get<render::Line>(k.shape), (render::Line{{x + 0.5 * W * u, y - L}, {x + 0.3 * W * u, y}})) << i;
    // Width is 0.3 u (hash + 0.4), floored at 0.4, which is the floor the empty-canvas test sees.
    EXPECT_DOUBLE_EQ(k.style.width, std::max(0.3 * u * (element_hash(i, 6) + 0.4), 0.4));
    // Alpha is capped at 0.9 before quantising to a byte.
    EXPECT_EQ(solid(k.brush).a, q8(std::min((0.18 + 0.4 * element_hash(i, 5)) * 0.85, 0.9)));
    // Each drip is the fill drawn right after its own streak.
    const auto& drip = fill(s, strokes[i] + 1);
    EXPECT_NEAR(half_side(drip), (0.6 + 0.6 * element_hash(i, 7)) * 1.6 * u, 1e-9);
  }
  // The mist and the wobble ignore speed; the fall does not.
  const Frame later{13, 10.0f, 160, 90};
  const render::Scene slow = sub.draw(sub.with({{"speed", 0.25}}), later);
  const render::Scene fast = sub.draw(sub.with({{"speed", 4}}), later);
  const auto slow_strokes = all_of<render::StrokeCmd>(slow), fast_strokes = all_of<render::StrokeCmd>(fast);
  ASSERT_EQ(slow_strokes.size(), fast_strokes.size());
  size_t moved = 0;
  for (size_t i = 0; i < slow_strokes.size(); ++i) {
    const auto& a = std::get<render::Line>(slow_strokes[i].shape);
    const auto& b = std::get<render::Line>(fast_strokes[i].shape);
    EXPECT_NEAR(a.p0.x - a.p1.x, b.p0.x - b.p1.x, 1e-9);
    // The top-to-bottom lean 0.5W - 0.3W = 0.2W uses W = sin(i + pi t) at both speeds. The wobble
    // clock runs at pi per second, whatever the speed.
    EXPECT_NEAR(a.p0.x - a.p1.x, 0.2 * std::sin(i + std::numbers::pi * 1.3) * u, 1e-9);
    // Only the fall depends on speed, so every streak's lower end must differ between 0.25 and 4.
    moved += a.p1.y != b.p1.y;
  }
  EXPECT_EQ(moved, slow_strokes.size());
  const auto first_layer = indices_of<render::PushLayerCmd>(slow).at(0);
  ASSERT_EQ(first_layer, 8u);  // gradient (2 fills) and six mist dots
  // The mist dots before the first layer keep their size at both speeds.
  for (size_t i = 2; i < first_layer; ++i)
    EXPECT_EQ(half_side(fill(slow, i)), half_side(fill(fast, i)));
}

// Both members draw a four-segment BezPath outline in local space and place it with a
// rotate-then-squash transform. The cases give the size, spin, flutter and position formulas at K
// = 2.3 s (frame 23).
TEST(PackNature, PetalsAndLeavesAreSquashedTurnedAndPlaced) {
  const double w = 160, h = 90, u = 0.9;
  const Frame at{23, 10.0f, 160, 90};
  const double K = 2.3;
  struct Case {
    const char* id;
    // bulge scales the side points' x and control scales their y. Leaves are wider (1.0) and less
    // swept (0.1) than petals.
    double bulge, control;
    std::function<double(int)> size;
    std::function<double(int)> spin;
    std::function<double(int)> flutter;
    std::function<Point(int)> place;
  } cases[] = {
      {"bg-nat-petals", 0.9, 0.2, [&](int i) { return u * (1 + 1.8 * element_hash(i, 5)); },
       [&](int i) { return 2 * std::numbers::pi * (1.5 + 2 * element_hash(i, 6)) * (0.4 * K) + i; },
       [&](int i) { return 0.35 + 0.55 * std::fabs(std::sin(i + 2 * std::numbers::pi * 0.6 * K)); },
       [&](int i) {
         // x sways around its hashed column. y wraps over h + 8 u and shifts up by 4 u, so each
         // petal enters and leaves off-frame.
         return Point{element_hash(i, 1) * w + std::sin(1.3 * i + std::numbers::pi * K) * u * (3 + 4 * element_hash(i, 4)),
                      wrap01(element_hash(i, 3) + (0.4 + element_hash(i, 2)) * (0.4 * K)) * (h + 8 * u) - 4 * u};
       }},
      {"bg-nat-autumn-leaves", 1.0, 0.1, [&](int i) { return u * (1.4 + 2 * element_hash(i, 5)); },
       [&](int i) { return 1.7 * i + 2 * std::numbers::pi * (2 + 3 * element_hash(i, 6)) * (0.45 * K); },
       [&](int i) { return 0.3 + 0.7 * std::fabs(std::sin(i + 0.5 + 2 * std::numbers::pi * 0.5 * K)); },
       [&](int i) {
         return Point{element_hash(i, 1) * w + std::sin(std::numbers::pi * K + i) * u * (3 + 5 * element_hash(i, 4)),
                      wrap01(element_hash(i, 3) + (0.4 + element_hash(i, 2)) * (0.45 * K)) * (h + 8 * u) - 4 * u};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    const render::Scene s = sub.at(at);
    std::vector<size_t> shapes;
    for (size_t i = 0; i < s.commands().size(); ++i)
      if (const auto* f = std::get_if<render::FillCmd>(&s.commands()[i]))
        if (std::holds_alternative<render::BezPath>(f->shape)) shapes.push_back(i);
    // At least 10 paths are needed because path 9 is read.
    ASSERT_GE(shapes.size(), 10u);
    for (int i : {0, 3, 9}) {
      const auto& f = fill(s, shapes[i]);
      const double R = c.size(i), th = c.spin(i), V = c.flutter(i);
      const auto& p = std::get<render::BezPath>(f.shape);
      // Tip, right side, bottom tip, left side and back to the tip. The outline is closed at (0,
      // -R).
      const std::vector<Point> pts{{0, -R}, {c.bulge * R, -c.control * R}, {0, R}, {-c.bulge * R, -c.control * R},
                                   {0, -R}};
      ASSERT_EQ(p.points.size(), pts.size());
      for (size_t k = 0; k < pts.size(); ++k) {
        EXPECT_NEAR(p.points[k].x, pts[k].x, 1e-9);
        EXPECT_NEAR(p.points[k].y, pts[k].y, 1e-9);
      }
      // The linear part is rotation by th applied after a y squash by V: a, b = cos, sin and c, d
      // = -V sin, V cos.
      EXPECT_NEAR(f.transform.a, std::cos(th), 1e-9);
      EXPECT_NEAR(f.transform.b, std::sin(th), 1e-9);
      EXPECT_NEAR(f.transform.c, -V * std::sin(th), 1e-9);
      EXPECT_NEAR(f.transform.d, V * std::cos(th), 1e-9);
      EXPECT_NEAR(f.transform.e, c.place(i).x, 1e-9);
      EXPECT_NEAR(f.transform.f, c.place(i).y, 1e-9);
    }
  }
  // Each leaf is followed by its midrib under the same transform, width max(0.25 u, 0.4).
  for (auto [width, rib] : {std::pair{160u, 0.4}, {320u, 0.25 * 1.8}}) {
    const Subject sub("bg-nat-autumn-leaves");
    // width * 9 / 16 keeps the 16:9 frame: 90 for 160 and 180 for 320.
    const render::Scene s = sub.at({23, 10.0f, width, width * 9 / 16});
    const auto ribs = indices_of<render::StrokeCmd>(s);
    // One midrib per leaf, at the default of 55.
    ASSERT_EQ(ribs.size(), 55u);
    for (size_t i = 0; i < ribs.size(); ++i) {
      const auto& k = stroke_at(s, ribs[i]);
      // The leaf is the fill directly before its midrib.
      const auto& leaf = fill(s, ribs[i] - 1);
      EXPECT_EQ(k.transform, leaf.transform);
      EXPECT_DOUBLE_EQ(k.style.width, rib);
      const auto& tip = std::get<render::BezPath>(leaf.shape).points;
      // The rib runs from the tip to the bottom tip of the outline, through the leaf's centre
      // line.
      EXPECT_EQ(std::get<render::Line>(k.shape), (render::Line{tip[0], tip[2]}));
      // 0.6 + 0.4 * 0.7 is the factor at the default intensity of 0.7.
      const double a = (0.55 + 0.4 * element_hash(i, 7)) * (0.6 + 0.4 * 0.7);
      EXPECT_EQ(solid(leaf.brush).a, q8(std::min(a, 0.95)));
      // The rib is half as opaque as its leaf, capped at 0.6 where the leaf is capped at 0.95.
      EXPECT_EQ(solid(k.brush).a, q8(std::min(0.5 * a, 0.6)));
    }
  }
}

// Petal colours are set to pure red, green and blue, so each petal's colour shows which slot its
// hash picked.
TEST(PackNature, PetalColoursFollowTheirHash) {
  const Subject sub("bg-nat-petals");
  const json cfg = sub.with({{"petalA", "#ff0000"}, {"petalB", "#00ff00"}, {"petalC", "#0000ff"}});
  const auto petals = shaped<render::FillCmd, render::BezPath>(sub.draw(cfg, {0, 10.0f, 160, 90}));
  ASSERT_EQ(petals.size(), 70u);
  for (size_t i = 0; i < petals.size(); ++i) {
    // The slot is floor(3 h) mod 3: h = 0.5 gives 1 (petalB, green). The mod keeps h = 1 in range.
    const int pick = static_cast<int>(std::floor(3 * element_hash(i, 9))) % 3;
    const Color c = solid(petals[i]->brush);
    EXPECT_EQ((std::array<float, 3>{c.r, c.g, c.b}),
              (std::array<float, 3>{pick == 0 ? 1.0f : 0.0f, pick == 1 ? 1.0f : 0.0f, pick == 2 ? 1.0f : 0.0f}))
        << i;
  }
}

TEST(PackNature, CausticsSwellOnTheBeatUnderASurfaceGlow) {
  const Subject sub("bg-nat-caustics");
  const double w = 160, h = 90, u = 0.9;
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // The fill after the two backdrop fills is the surface glow over the top half.
  const auto& surface = fill(s, 2);
  EXPECT_EQ(std::get<render::Rect>(surface.shape), (render::Rect{0, 0, w, 0.5 * h}));
  const auto& g = brush_of<render::LinearGradient>(surface);
  EXPECT_EQ(g.end, (Point{0, 45}));
  // (0.6 + 0.28) * 0.28 = 0.2464, or 62.8 of 255, which rounds to 63. The glow fades to clear at
  // mid-height.
  EXPECT_EQ(alphas(g.stops), (std::vector<float>{q(63), 0.0f}));  // (0.6 + 0.4 * 0.7) * 0.28
  // Cell 0 at frame 0: shimmer 0.5, boost 1 + 0.35 * 0.85.
  const size_t first = indices_of<render::PushLayerCmd>(s).at(0) + 1;
  const auto& cell = fill(s, first);
  // Cell size is (0.5 + 0.7 shimmer) u (3 + 7 h). At frame 0 the shimmer is 0.5, so the first
  // factor is 0.85.
  EXPECT_NEAR(half_side(cell), (0.5 + 0.35) * u * (3 + 7 * element_hash(0, 4)) * (1 + 0.35 * 0.85), 1e-9);
  EXPECT_NEAR(brush_of<render::RadialGradient>(cell).start_center.x, w * element_hash(0, 1), 1e-9);
  // Half a beat on: the shimmer has moved on the clock 0.5 s K and the swell has fallen to 0.5^3.
  const double t = 0.5 + 0.5 * std::sin((1 + element_hash(0, 3)) * 0.25);
  // Frame 5 is half a beat in, so the swell term 0.35 * 0.85 is scaled by 0.5^3 = 0.125.
  EXPECT_NEAR(half_side(fill(sub.at(Frame{5, 10.0f, 160, 90}), first)),
              (0.5 + 0.7 * t) * u * (3 + 7 * element_hash(0, 4)) * (1 + 0.35 * 0.125 * 0.85), 1e-9);
}

TEST(PackNature, FirefliesBlinkOutLateInABeatAndWearTheirHalo) {
  const Subject sub("bg-nat-fireflies");
  // Intensity 0 and two pure colours make each body's colour pick readable.
  const json dim = sub.with({{"intensity", 0}, {"fly", "#ff0000"}, {"fly2", "#0000ff"}});
  // At frame 0 every one of the 60 default fireflies is drawn.
  EXPECT_EQ((count_shaped<render::FillCmd, render::Circle>(sub.draw(dim, Frame{0, 40.0f, 320, 180}))), 60u);
  const render::Scene late = sub.draw(dim, {38, 40.0f, 320, 180});
  const auto bodies = indices_of<render::FillCmd>(late);
  size_t drawn = 0;
  // At frame 38 only the fireflies still lit are drawn, each above 10 of 255 alpha.
  for (size_t i : bodies) {
    const auto& f = fill(late, i);
    const auto* c = std::get_if<render::Circle>(&f.shape);
    if (!c) continue;
    ++drawn;
    EXPECT_GE(solid(f.brush).a, q(10));  // blink above 0.04
    const Color col = solid(f.brush);
    EXPECT_TRUE((col.r == 1 && col.b == 0) || (col.r == 0 && col.b == 1));
    // Each body is preceded by its halo square. The halo-to-body ratio is fixed at 2.4 / 0.45,
    // about 5.33.
    const auto& halo = fill(late, i - 1);
    EXPECT_NEAR(half_side(halo) / c->radius, 2.4 / 0.45, 1e-9);
  }
  EXPECT_LT(drawn, 60u);
  EXPECT_GT(drawn, 0u);
}

TEST(PackNature, NearSnowflakesAreBiggerAndBrighter) {
  const Subject sub("bg-nat-snowfall");
  // Frame 17 on 320 by 180.
  const render::Scene s = sub.at({17, 10.0f, 320, 180});
  std::vector<std::pair<double, float>> flakes;
  for (size_t i : indices_of<render::FillCmd>(s)) {
    const auto& f = fill(s, i);
    if (const auto* c = std::get_if<render::Circle>(&f.shape)) {
      flakes.push_back({c->radius, solid(f.brush).a});
      // Each flake is preceded by a glow square whose half side is twice the flake radius.
      EXPECT_NEAR(half_side(fill(s, i - 1)), 2 * c->radius, 1e-9);
    }
  }
  ASSERT_EQ(flakes.size(), 110u);
  // After sorting by radius, alpha must never fall, so a nearer flake is never dimmer.
  std::sort(flakes.begin(), flakes.end());
  for (size_t i = 1; i < flakes.size(); ++i) EXPECT_LE(flakes[i - 1].second, flakes[i].second);
  // The largest flake is over three times the smallest, which shows depth spans a wide range.
  EXPECT_LT(flakes.front().first * 3, flakes.back().first);
}

TEST(PackNature, SunbeamsFanOutFromOneSourceAboveTheFrame) {
  const Subject sub("bg-nat-sunbeams");
  // L = 1.4 (160 + 90) = 350 is the gradient reach. S sits a quarter of the height above the top
  // edge.
  const double w = 160, h = 90, L = 1.4 * (w + h);
  const Point S{0.22 * w, -0.25 * h};
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto rays = shaped<render::FillCmd, render::BezPath>(s);
  ASSERT_EQ(rays.size(), 14u);
  for (size_t i = 0; i < rays.size(); ++i) {
    const auto& p = std::get<render::BezPath>(rays[i]->shape);
    // Each ray is a triangle: the source and two far points.
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.points[0], S);
    const double a = std::atan2((p.points[1].y + p.points[2].y) / 2 - S.y, (p.points[1].x + p.points[2].x) / 2 - S.x);
    // Ray i points along 0.35 + 1.1 i / 14 radians at frame 0, from 0.35 for i = 0 to about 1.37
    // for i = 13.
    EXPECT_NEAR(a, 1.1 * i / 14 + 0.35, 1e-9) << i;
    const auto& g = std::get<render::RadialGradient>(rays[i]->brush);
    EXPECT_EQ(g.start_center, S);
    EXPECT_NEAR(g.end_radius, L, 1e-9);
    EXPECT_EQ(offsets(g.stops), (std::vector<float>{0.0f, 0.6f, 1.0f}));
    // The middle stop at 0.6 holds 40% of the start alpha, within one byte of rounding.
    EXPECT_NEAR(g.stops[1].color.a, 0.4 * g.stops[0].color.a, 1.0 / 255);
    EXPECT_EQ(g.stops[2].color.a, 0.0f);
  }
  // The source haze comes after the layer, unblended, 28 u across.
  const size_t pop = indices_of<render::PopLayerCmd>(s).at(0);
  const auto& haze = fill(s, pop + 1);
  EXPECT_EQ(brush_of<render::RadialGradient>(haze).start_center, (Point{0.22 * w, -0.07 * h}));
  // 28 u = 25.2 at u = 0.9.
  EXPECT_NEAR(half_side(haze), 28 * 0.9, 1e-9);
}

TEST(PackNature, BubblesJumpAlongTheirPathsWhenAPulseStarts) {
  const Subject sub("bg-nat-bubbles");
  const double w = 160, h = 90, u = 0.9, J = 0.85;
  // y of the first bubble's rim at a given frame.
  auto rim_y = [&](uint32_t frame) {
    const render::Scene s = sub.at({frame, 10.0f, 160, 90});
    return std::get<render::Circle>(all_of<render::StrokeCmd>(s).at(0).shape).center.y;
  };
  auto expected = [&](double R) {
    // Bubbles rise from h + 3 u to -3 u, wrapping over h + 6 u, with path position 0.4 + 1.1 h
    // times the clock R.
    return h + 3 * u - wrap01(element_hash(0, 3) + (0.4 + 1.1 * element_hash(0, 2)) * R) * (h + 6 * u);
  };
  // Frame 39 is 3.9 s, late in a beat, where the pulse has decayed to 0.1^3. The clock is 0.5 *
  // 3.9 * (1 + 0.68 * 0.001).
  EXPECT_NEAR(rim_y(39), expected(0.5 * 3.9 * (1 + 0.8 * J * std::pow(0.1, 3))), 1e-9);
  // At frame 40 a beat starts and the full pulse applies. The clock jumps to 0.5 * 4 * 1.68 = 3.36
  // from about 1.95.
  EXPECT_NEAR(rim_y(40), expected(0.5 * 4.0 * (1 + 0.8 * J)), 1e-9);
  // Rim, then highlight up and to the left of the centre.
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto rim = all_of<render::StrokeCmd>(s).at(0);
  const auto& c = std::get<render::Circle>(rim.shape);
  const double S = u * (0.6 + 2.4 * element_hash(0, 5));
  // The rim radius is floored at 0.5, matching the empty-canvas floor.
  EXPECT_NEAR(c.radius, std::max(S, 0.5), 1e-12);
  EXPECT_NEAR(c.center.x, element_hash(0, 1) * w, 1e-9);
  const auto highlight = shaped<render::FillCmd, render::Circle>(s).at(0);
  // The highlight is offset by 0.3 S up and to the left. It uses the unfloored S, not the rim
  // radius.
  EXPECT_EQ(std::get<render::Circle>(highlight->shape).center, (Point{c.center.x - 0.3 * S, c.center.y - 0.3 * S}));
}

TEST(PackNature, BambooGrassComesFirstAndLeavesAlternateSides) {
  const Subject sub("bg-nat-bamboo-wind");
  for (int stalks : {4, 7}) {
    // Frame 5 with 4 and 7 stalks, one even count and one odd.
    const render::Scene s = sub.draw(sub.with({{"stalks", stalks}}), {5, 10.0f, 160, 90});
    const auto strokes = indices_of<render::StrokeCmd>(s);
    ASSERT_EQ(strokes.size(), static_cast<size_t>(stalks));
    // Sky (two fills), seventy blades, then per stalk its cane and three leaves.
    EXPECT_EQ(strokes[0], 72u);
    for (int j = 0; j < stalks; ++j) {
      // Each stalk takes four commands, its cane stroke and three leaf fills, so stalk j's cane is
      // at 72 + 4 j.
      EXPECT_EQ(strokes[j], 72u + 4 * j);
      for (int m = 0; m < 3; ++m) {
        const auto& leaf = fill(s, strokes[j] + 1 + m);
        const auto& p = std::get<render::BezPath>(leaf.shape);
        // The side point's x offset from the previous point gives the direction the leaf points.
        const double side = p.points[2].x - p.points[1].x;  // 0.5 * sigma * length
        // On even stalks leaves 0 and 2 point right and leaf 1 left. Odd stalks are the mirror.
        const bool right = (j % 2 == 0) == (m != 1);
        EXPECT_EQ(side > 0, right) << j << " " << m;
        EXPECT_EQ(solid(leaf.brush).a, q(230));
      }
    }
  }
  // Intensity acts only through the gust: at 0 the stalks still sway, with half the gust.
  const render::Scene calm = sub.draw(sub.with({{"intensity", 0}}), {5, 10.0f, 160, 90});
  const render::Scene wild = sub.draw(sub.with({{"intensity", 1}}), {5, 10.0f, 160, 90});
  EXPECT_NE(fingerprint(calm), fingerprint(wild));
  // Intensity changes the picture but never the number of stalks.
  EXPECT_EQ(all_of<render::StrokeCmd>(calm).size(), all_of<render::StrokeCmd>(wild).size());
}

TEST(PackNature, CloudLayersThickenDownwardsUnderASkyTopVignette) {
  const Subject sub("bg-nat-cloud-sunset");
  // skyTop is set so the vignette's colour can be checked.
  const render::Scene s = sub.draw(sub.with({{"skyTop", "#102030"}}), {0, 10.0f, 160, 90});
  const auto puffs = shaped<render::FillCmd, render::Circle>(s);
  // 4 default layers with L + 5 puffs each.
  ASSERT_EQ(puffs.size(), 5u + 6 + 7 + 8);
  // For L = 0, 0.9 * 0.55 = 0.495 gives 126.2 of 255, which rounds to 126. For L = 3, 0.9 * 0.9 =
  // 0.81 gives 206.6, which rounds to 207.
  const int bytes[4] = {126, 153, 180, 207};  // 0.9 * (0.55 + 0.35 Z), Z = L / 3
  size_t k = 0;
  for (int L = 0; L < 4; ++L) {
    for (int p = 0; p < L + 5; ++p, ++k) {
      EXPECT_EQ(solid(puffs[k]->brush).a, q(bytes[L])) << L;
      // Every puff is squashed to 0.42 of its height with no x scaling.
      EXPECT_EQ(puffs[k]->transform.d, 0.42);
      EXPECT_EQ(puffs[k]->transform.a, 1.0);
      const double Z = L / 3.0;
      // Each layer hashes from its own block of 31 indices, so puffs in different layers draw
      // different values.
      const double m = 31 * L + p;
      EXPECT_NEAR(std::get<render::Circle>(puffs[k]->shape).radius,
                  0.9 * (10 + 14 * element_hash(m, 3)) * (0.6 + 0.8 * Z), 1e-9);
    }
  }
  const auto& band = fill(s, 2);
  // The sun band at index 2 is clear at both ends and peaks at 217 of 255.
  EXPECT_EQ(alphas(brush_of<render::LinearGradient>(band).stops), (std::vector<float>{0.0f, q(217), 0.0f}));
  const auto& vignette = std::get<render::FillCmd>(s.commands().back());
  // The vignette is the last command. Its outer stop takes skyTop's colour at alpha 140.
  EXPECT_EQ(brush_of<render::RadialGradient>(vignette).stops[2].color, rgb(0x10, 0x20, 0x30, q(140)));
}

}  // namespace
}  // namespace melvox::component::bgtest

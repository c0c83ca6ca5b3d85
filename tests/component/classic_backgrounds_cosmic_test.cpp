// Nebula, Spiral Galaxy, Starfield Warp and Aurora: recorded scenes and a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classic_backgrounds_support.hpp"

namespace melvox::component {
namespace {

using namespace bgtest;
constexpr double kPi = std::numbers::pi;

// ---- Nebula ----

TEST(NebulaBackground, LayersCloudsStarsVignette) {
  Subject s("nebula");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  // The command list is backdrop, push layer, five clouds, pop layer, 140 stars and vignette.
  ASSERT_EQ(sc.commands().size(), 1u + 1 + 5 + 1 + 140 + 1);
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(0x02, 0x02, 0x10));
  const auto& layer = cmd<render::PushLayerCmd>(sc, 1);
  EXPECT_EQ(layer.blend, (render::BlendMode{render::Mix::Screen, render::Compose::SrcOver}));
  EXPECT_EQ(layer.alpha, 1.0f);
  EXPECT_EQ(std::get<render::Rect>(layer.clip), (render::Rect{0, 0, 640, 360}));
  EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(sc.commands()[7]));

  // Frame 0 is a beat: full swell 1 + 0.05 * 0.3; no drift yet.
  const double S = 1 + 0.05 * 0.3;
  const auto& c1 = brush_of<render::RadialGradient>(fill(sc, 2));
  EXPECT_DOUBLE_EQ(c1.start_center.x, 0.40 * 640);
  EXPECT_DOUBLE_EQ(c1.start_center.y, (45 + 6 * std::cos(1.0)) / 100 * 360);
  // 90 * 3.6 * 0.5 = 162 pixels, scaled by the beat swell 1.015.
  EXPECT_NEAR(c1.end_radius, 90 * 3.6 * 0.5 * S, 1e-4);
  EXPECT_EQ(alphas(c1.stops), (std::vector<float>{q(140), q(51), 0}));
  EXPECT_EQ(offsets(c1.stops), (std::vector<float>{0, 0.5f, 1}));
  // Clouds take gas A, B, C, A, B.
  const Color gas[] = {rgb(0x0e, 0xa5, 0xe9), rgb(0xec, 0x48, 0x99), rgb(0x7c, 0x3a, 0xed), rgb(0x0e, 0xa5, 0xe9),
                       rgb(0xec, 0x48, 0x99)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(brush_of<render::RadialGradient>(fill(sc, 2 + i)).stops[0].color.g, gas[i].g);

  const auto& vignette = brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back()));
  EXPECT_EQ(vignette.stops.back().color, rgb(0x02, 0x02, 0x10, q(217)));  // 0.85
}

TEST(NebulaBackground, SwellAndDrift) {
  Subject s("nebula");
  auto cloud3 = [&](const json& cfg, uint32_t f) {
    // The third cloud is fill index 4.
    return brush_of<render::RadialGradient>(fill(s.draw(cfg, {f, 15.0f, 640, 360}), 4));
  };
  // Halfway through a beat the pulse (1 - 7/15)^4 has nearly gone.
  const double p7 = std::pow(1 - 7.0 / 15, 4);
  // The pulse (8/15)^4, about 0.081, leaves the 180-pixel radius at about 180.22.
  EXPECT_NEAR(cloud3(s.defaults, 7).end_radius, 100 * 3.6 * 0.5 * (1 + 0.05 * 0.3 * p7), 1e-4);
  EXPECT_NEAR(cloud3(s.with({{"breath", 1.0}}), 0).end_radius, 100 * 3.6 * 0.5 * 1.05, 1e-4);
  EXPECT_EQ(cloud3(s.with({{"breath", 0}}), 0).end_radius, cloud3(s.with({{"breath", 0}}), 7).end_radius);

  // Drift is 0.15 * 2 * 40 / 15 = 0.8 radians, applied in full to x and at 0.8 to y.
  const double D = 0.15 * 2.0 * 40 / 15;
  const auto moved = cloud3(s.with({{"speed", 2.0}}), 40);
  EXPECT_DOUBLE_EQ(moved.start_center.x, (50 + 6 * std::sin(4 + D)) / 100 * 640);
  EXPECT_DOUBLE_EQ(moved.start_center.y, (50 + 6 * std::cos(5 + 0.8 * D)) / 100 * 360);
  // No drift: frame-0 positions.
  EXPECT_EQ(cloud3(s.with({{"speed", 0}}), 40).start_center, cloud3(s.defaults, 0).start_center);
}

TEST(NebulaBackground, StarsAreFixed) {
  Subject s("nebula");
  auto stars = [&](const json& cfg, const Frame& fr) {
    auto fills = all_of<render::FillCmd>(s.draw(cfg, fr));
    // Takes the 140 star fills that come before the vignette.
    return std::vector<render::FillCmd>(fills.end() - 141, fills.end() - 1);
  };
  auto text = [](const std::vector<render::FillCmd>& v) {
    render::Scene sc;
    for (const auto& f : v) sc.fill(f.rule, f.transform, f.brush, f.brush_transform, f.shape);
    return fingerprint(sc);
  };
  const auto base = stars(s.defaults, {0, 15.0f, 640, 360});
  // Stars ignore breath, speed, gas colour, frame index and beat length.
  EXPECT_EQ(text(stars(s.with({{"breath", 1.0}, {"speed", 4.0}, {"gasA", "#ff0000"}}), {333, 7.0f, 640, 360})),
            text(base));
  // Star 0: at the origin's hashes, alpha 0.3 + 0.7 * hash rounded to 8 bits.
  const auto& c = std::get<render::Circle>(base[0].shape);
  EXPECT_NEAR(c.center.x, std::fmod(std::fabs(std::sin(13.1) * 43758.5453), 1.0) * 640, 1e-6);
  EXPECT_EQ(std::get<Color>(base[0].brush).r, 1.0f);
  for (const auto& st : base) {
    const float a = std::get<Color>(st.brush).a;
    EXPECT_GE(a, q(77));
    EXPECT_EQ(a * 255, std::round(a * 255));
  }
  // Never under half a pixel.
  for (const auto& st : stars(s.defaults, {0, 15.0f, 20, 10}))
    EXPECT_EQ(std::get<render::Circle>(st.shape).radius, 0.5);
}

TEST(NebulaBackground, ZeroSizeDrawsNoCloud) {
  Subject s("nebula");
  const render::Scene z = s.at({3, 15.0f, 0, 40});
  // A zero width removes only the five clouds, leaving 143 commands.
  EXPECT_EQ(z.commands().size(), 1u + 1 + 1 + 140 + 1);
}

TEST(NebulaBackground, RasterisedBlackGasIsInvisible) {
  Subject s("nebula");
  // Stars in the void colour vanish too, so the middle is exactly the void.
  const json dark = s.with({{"gasA", "x"}, {"gasB", "x"}, {"gasC", "x"}, {"starColor", "#204060"}, {"bgColor", "#204060"}});
  const Pixels px = rasterise(s.draw(dark, {0, 15.0f, 64, 36}), 64, 36);
  for (auto [x, y] : {std::pair{32u, 18u}, std::pair{20u, 15u}, std::pair{44u, 22u}})
    EXPECT_TRUE(near_rgb(px.at(x, y), 0x20, 0x40, 0x60, 0));
  const Pixels lit = rasterise(s.draw(s.with({{"starColor", "#204060"}, {"bgColor", "#204060"}}), {0}), 64, 36);
  EXPECT_GT(lit.luma(32, 18), px.luma(32, 18) + 60);
}

// ---- Spiral Galaxy ----

TEST(GalaxySpiralBackground, ParticlesGlowNearTheCore) {
  Subject s("galaxy-spiral");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  const auto fills = all_of<render::FillCmd>(sc);
  // Every command is a fill; the scene uses no layers.
  ASSERT_EQ(fills.size(), sc.commands().size());

  const auto& haze = brush_of<render::RadialGradient>(fills[1]);
  // The haze radius is 0.7 of the width: 448 pixels.
  EXPECT_DOUBLE_EQ(haze.end_radius, 0.7 * 640);
  EXPECT_EQ(haze.stops[0].color, rgb(0xa8, 0x55, 0xf7, q(10)));
  EXPECT_EQ(haze.stops[1].color, rgb(0, 0, 3));

  // Between haze and core: 280 dots, each after its glow when it has one.
  const Color arm = rgb(0xbf, 0xdb, 0xfe), hot = rgb(0xfe, 0xf3, 0xc7), warm = rgb(0xf5, 0x9e, 0x0b);
  size_t dots = 0, glows = 0, warm_around_arm = 0;
  // Walks the fills between the haze (index 1) and the last two; the core is at size - 2.
  for (size_t i = 2; i + 2 < fills.size(); ++i) {
    const auto& circle = std::get<render::Circle>(fills[i].shape);
    // A gradient brush marks a glow. The glow is followed by its dot, which has the same centre
    // and a radius at least 1 smaller; the next iteration then counts that dot as a plain dot.
    if (const auto* g = std::get_if<render::RadialGradient>(&fills[i].brush)) {
      ++glows;
      EXPECT_EQ(g->start_center, circle.center);
      EXPECT_EQ(g->stops[0].color.r, warm.r);
      EXPECT_EQ(g->stops[1].color.a, 0.0f);
      const auto& dot = fills[i + 1];
      EXPECT_EQ(std::get<render::Circle>(dot.shape).center, circle.center);
      EXPECT_GE(circle.radius, std::get<render::Circle>(dot.shape).radius + 1);
      // 3V + 1 + z exceeds the dot radius z by the pixel term.
      const float dot_r = std::get<Color>(dot.brush).r;
      EXPECT_TRUE(dot_r == hot.r || dot_r == arm.r);
      if (dot_r == arm.r) ++warm_around_arm;
    } else {
      ++dots;
      const Color c = std::get<Color>(fills[i].brush);
      EXPECT_TRUE(c.g == hot.g || c.g == arm.g);
      // Every plain dot is either hot or arm coloured, with alpha at least q(102).
      EXPECT_GE(c.a, q(102));
    }
  }
  EXPECT_EQ(dots, 280u);
  EXPECT_GT(glows, 50u);
  EXPECT_GT(warm_around_arm, 0u);  // 0.55 < V <= 0.6

  const auto& core = brush_of<render::RadialGradient>(fills[fills.size() - 2]);
  EXPECT_EQ(core.start_center, (Point{320, 180}));
  // (1 + 0.2 * 0.4) * 15 * 3.6 = 1.08 * 54 = 58.32 pixels.
  EXPECT_DOUBLE_EQ(core.end_radius, (1 + 0.2 * 0.4) * 15 * 3.6);
  EXPECT_EQ(offsets(core.stops), (std::vector<float>{0, 0.4f, 1}));
  EXPECT_EQ(alphas(core.stops), (std::vector<float>{1, q(230), 0}));
}

TEST(GalaxySpiralBackground, TurnsAboutTheCentreAndThrobs) {
  Subject s("galaxy-spiral");
  // Only dots have a solid Color brush on a circle; glows use gradients, so they are left out.
  auto dot_centres = [&](const render::Scene& sc) {
    std::vector<Point> out;
    for (const auto& f : all_of<render::FillCmd>(sc))
      if (std::holds_alternative<Color>(f.brush) && std::holds_alternative<render::Circle>(f.shape))
        out.push_back(std::get<render::Circle>(f.shape).center);
    return out;
  };
  const auto still = dot_centres(s.at({0, 15.0f, 640, 360}));
  const auto turned = dot_centres(s.at({100, 15.0f, 640, 360}));
  // 48 beats of 15 frames is 720 frames, one full turn.
  const auto full = dot_centres(s.at({48 * 15, 15.0f, 640, 360}));
  ASSERT_EQ(still.size(), 280u);
  ASSERT_EQ(turned.size(), 280u);
  for (size_t i = 0; i < still.size(); ++i) {
    const double r0 = std::hypot(still[i].x - 320, still[i].y - 180);
    // Each dot keeps its distance from the centre, so the motion is a pure rotation about (320,
    // 180).
    EXPECT_NEAR(std::hypot(turned[i].x - 320, turned[i].y - 180), r0, 1e-9);
    EXPECT_NEAR(full[i].x, still[i].x, 1e-9);
  }
  // Frame 100 must actually move the first dot.
  EXPECT_NE(turned[0].x, still[0].x);

  auto core_radius = [&](const json& cfg, const Frame& fr) {
    const auto fills = all_of<render::FillCmd>(s.draw(cfg, fr));
    return std::get<render::Circle>(fills[fills.size() - 2].shape).radius;
  };
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 0}}), {0, 15.0f, 640, 360}), 15 * 3.6);
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 0}}), {7, 15.0f, 640, 360}), 15 * 3.6);
  // Default core pulse 0.4, seven frames into a beat: (8/15)^3 * 0.4, about 0.061, gives a radius
  // of about 54.66.
  EXPECT_DOUBLE_EQ(core_radius(s.defaults, {7, 15.0f, 640, 360}),
                   (1 + 0.2 * (std::pow(8.0 / 15, 3) * 0.4)) * 15 * 3.6);
  // At 0.5 frames per beat, frame 7 is exactly beat 14, so the pulse is full and the radius is 1.2
  // * 54 = 64.8.
  EXPECT_DOUBLE_EQ(core_radius(s.with({{"corePulse", 1.0}}), {7, 0.5f, 640, 360}), 1.2 * 15 * 3.6);
}

TEST(GalaxySpiralBackground, ZeroSizeDotsAreHalfAPixel) {
  Subject s("galaxy-spiral");
  size_t dots = 0;
  for (const auto& f : all_of<render::FillCmd>(s.at({4, 15.0f, 0, 0}))) {
    if (std::holds_alternative<Color>(f.brush) && std::holds_alternative<render::Circle>(f.shape)) {
      EXPECT_EQ(std::get<render::Circle>(f.shape).radius, 0.5);
      ++dots;
    }
  }
  // A zero-size frame still draws all 280 dots, each with a half-pixel radius.
  EXPECT_EQ(dots, 280u);
}

// ---- Starfield Warp ----

struct WarpStar {
  // Holds one streak: its placement, its rounded-rectangle shape and its gradient.
  render::Affine t;
  render::RoundedRect shape;
  render::LinearGradient brush;
};
// Keeps only fills with a rounded-rectangle shape; std::get throws if such a fill lacks a linear
// gradient.
std::vector<WarpStar> warp_stars(const render::Scene& sc) {
  std::vector<WarpStar> out;
  for (const auto& f : all_of<render::FillCmd>(sc))
    if (auto* rr = std::get_if<render::RoundedRect>(&f.shape))
      out.push_back({f.transform, *rr, std::get<render::LinearGradient>(f.brush)});
  return out;
}

TEST(StarfieldWarpBackground, FirstStarsOnTheirFixedDirections) {
  Subject s("starfield-warp");
  // Without punch and at phase 0 each star sits at its base depth.
  const render::Scene sc = s.draw(s.with({{"warp", 0}}), {0, 15.0f, 640, 360});
  const auto stars = warp_stars(sc);
  ASSERT_GE(stars.size(), 2u);
  // Reference angle and depth for stars 0 and 1, compared within 2e-6.
  struct Known {
    double theta, z;
  } known[] = {{1.149297, 0.972895}, {1.633095, 0.926096}};
  const double L = 3.6;
  for (int i = 0; i < 2; ++i) {
    const auto& st = stars[i];
    const double th = known[i].theta, z = known[i].z;
    // The transform rotates by theta: a = cos, b = sin, c = -b.
    EXPECT_NEAR(st.t.a, std::cos(th), 2e-6);
    EXPECT_NEAR(st.t.b, std::sin(th), 2e-6);
    EXPECT_EQ(st.t.c, -st.t.b);
    // The streak sits D = 90 * z^2.4 * 3.6 pixels from the centre, along (sin theta, -cos theta).
    const double D = 90 * std::pow(z, 2.4) * L;
    EXPECT_NEAR(st.t.e, 320 + D * std::sin(th), 1e-3);
    EXPECT_NEAR(st.t.f, 180 - D * std::cos(th), 1e-3);
    // Length P = 8zL and width V = (1.2z + 0.25)L; the corner radius is the smaller half of the
    // two.
    const double P = z * 8 * L, V = (1.2 * z + 0.25) * L;
    EXPECT_NEAR(st.shape.rect.y0, -P, 1e-5);
    EXPECT_EQ(st.shape.rect.y1, 0);
    EXPECT_NEAR(st.shape.rect.x1 - st.shape.rect.x0, V, 1e-5);
    EXPECT_NEAR(st.shape.radii[0], std::min(V / 2, P / 2), 1e-5);
    EXPECT_EQ(st.brush.start, (Point{0, 0}));
    // The gradient runs from the streak's base at the origin to its tip at y0.
    EXPECT_EQ(st.brush.end, (Point{0, st.shape.rect.y0}));
    EXPECT_EQ(st.brush.stops[0].color, rgb(0xa5, 0xb4, 0xfc, 0));
    EXPECT_EQ(st.brush.stops[1].color.r, 1.0f);
    // Alpha falls as 1 - z^6, so stars fade near the end of their flight.
    EXPECT_NEAR(st.brush.stops[1].color.a, q8(1 - std::pow(z, 6)), 1e-6);
  }
}

TEST(StarfieldWarpBackground, BeatPunchAndSkips) {
  Subject s("starfield-warp");
  // Frame 0: p = 1, punch 0.06 carries star 0 past the end of its flight, into its fade-in.
  const auto first = warp_stars(s.at({0, 15.0f, 640, 360}));
  // 0.972895 + 0.06 wraps to z0 = 0.032895, so the streak is about 2.08 pixels long.
  const double z0 = std::fmod(0.972895 + 0.06, 1.0);
  EXPECT_NEAR(first[0].shape.rect.y0, -z0 * 17.6 * 3.6, 1e-4);
  // Fade-in alpha is z0 / 0.05 = 0.658, which rounds to 168/255.
  EXPECT_NEAR(first[0].brush.stops[1].color.a, std::round(z0 / 0.05 * 255) / 255, 1e-6);

  // Every star drawn is at least half a pixel long and visibly opaque.
  for (uint32_t f : {0u, 7u, 31u}) {
    for (const auto& st : warp_stars(s.at({f, 15.0f, 640, 360}))) {
      // Every streak is at least half a pixel long.
      EXPECT_LE(st.shape.rect.y0, -0.5);
      EXPECT_GT(st.brush.stops[1].color.a, 0.0f);
    }
  }
  // Speed 0 without normalisation: the field stands (punch aside) — frames 3 and 40 alike.
  const json still = s.with({{"speed", 0}, {"warp", 0}});
  // With speed and warp both 0, frames 3 and 40 draw the same scene.
  EXPECT_EQ(fingerprint(s.draw(still, {3})), fingerprint(s.draw(still, {40})));

  // Zero size: only the two backdrop fills and the vignette.
  EXPECT_EQ(s.at({5, 15.0f, 0, 0}).commands().size(), 3u);
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  const auto& centre = brush_of<render::RadialGradient>(fill(sc, 1));
  // The radius passes through float, so the comparison narrows the expected double the same way.
  EXPECT_EQ(centre.end_radius, double(float(0.8 * 640)));
  EXPECT_EQ(centre.stops[0].color, rgb(7, 6, 0x12));
  EXPECT_EQ(centre.stops[1].color, rgb(0, 0, 3));
}

TEST(StarfieldWarpBackground, CycleLengthDecidesTheFlight) {
  Subject s("starfield-warp");
  // beatsPerCycle / speed beats per flight: 4 beats of 15 frames bring every star home.
  const json calm = s.with({{"warp", 0}});
  // 60 frames are 4 beats, one full flight, so frame 60 repeats frame 0, while frame 30 is
  // mid-flight and differs.
  EXPECT_EQ(fingerprint(s.draw(calm, {60})), fingerprint(s.draw(calm, {0})));
  EXPECT_NE(fingerprint(s.draw(calm, {30})), fingerprint(s.draw(calm, {0})));
  const json fast = s.with({{"warp", 0}, {"speed", 2.0}, {"beatsPerCycle", 2.0}});
  // Two beats per cycle at speed 2 make one beat per flight, so frame 15 completes a flight just
  // as frame 60 does at default settings.
  EXPECT_EQ(fingerprint(s.draw(fast, {15})), fingerprint(s.draw(calm, {60})));
}

// ---- Aurora ----

TEST(AuroraBackground, SkyStarsCurtains) {
  Subject s("aurora");
  const render::Scene sc = s.at({0, 15.0f, 640, 360});
  // The command list is backdrop, sky gradient, 90 stars, push layer, four curtains, pop layer and
  // vignette: 99 commands.
  ASSERT_EQ(sc.commands().size(), 2u + 90 + 1 + 4 + 1 + 1);
  EXPECT_EQ(std::get<Color>(fill(sc, 0).brush), rgb(2, 8, 0x12));
  const auto& sky = brush_of<render::LinearGradient>(fill(sc, 1));
  EXPECT_EQ(sky.end, (Point{0, 360}));
  EXPECT_EQ(sky.stops[1].color, rgb(0x0a, 0x04, 0x18));

  for (int i = 0; i < 90; ++i) {
    const auto& f = fill(sc, 2 + i);
    const auto& c = std::get<render::Circle>(f.shape);
    // Stars stay in the top 60 percent, at y no greater than 216.
    EXPECT_LE(c.center.y, 0.6 * 360);
    EXPECT_GE(c.radius, 0.4);
    const double s53 = 53.21 * i;
    // Returns the fractional part of the scaled sine, a value in [0, 1).
    auto h = [](double v) {
      double x = std::fabs(std::sin(v) * 43758.5453);
      return x - std::floor(x);
    };
    // The expected alpha is 0.3 plus 0.6 of the hash plus 0.2 * sin(i), compared after 8-bit
    // rounding.
    const double a = 0.3 + 0.6 * h(s53 + 4 * 9.71) + 0.2 * std::sin(i);
    EXPECT_EQ(std::get<Color>(f.brush).a, q8(a)) << i;
  }

  // The layer follows the 2 + 90 fills before it.
  const auto& layer = cmd<render::PushLayerCmd>(sc, 92);
  EXPECT_EQ(layer.blend.mix, render::Mix::Screen);
  const Color colours[] = {rgb(0x22, 0xc5, 0x5e), rgb(0xa8, 0x55, 0xf7), rgb(0x06, 0xb6, 0xd4), rgb(0x22, 0xc5, 0x5e)};
  for (int k = 0; k < 4; ++k) {
    const auto& f = fill(sc, 93 + k);
    const auto& g = brush_of<render::LinearGradient>(f);
    // Curtain k's gradient starts at (100 + 50k) * 0.6, for example 60 for k = 0.
    EXPECT_DOUBLE_EQ(g.start.y, (100 + 50 * k) * 0.6);
    EXPECT_EQ(g.end, (Point{0, 360}));
    EXPECT_EQ(offsets(g.stops), (std::vector<float>{0, 0.4f, 1}));
    EXPECT_EQ(alphas(g.stops), (std::vector<float>{0, q(98), 0}));
    EXPECT_EQ(g.stops[1].color.g, colours[k].g);

    const auto& path = std::get<render::BezPath>(f.shape);
    using V = render::PathVerb;
    // The curtain path is a move, five quadratic curves along the edge, two lines down to the
    // bottom corners, and a close: 13 points in all.
    EXPECT_EQ(path.verbs, (std::vector<V>{V::Move, V::Quad, V::Quad, V::Quad, V::Quad, V::Quad, V::Line, V::Line,
                                          V::Close}));
    // Frame 0: phase k; the edge starts at the left border and ends at 90 percent of the width.
    const double h = 200 + 50 * k, amp = 30 + 12 * k;
    // For k = 0 the edge starts at y = (200 - 100) * 0.6 = 60, the same as its gradient start.
    EXPECT_EQ(path.points[0], (Point{0, (h + amp * std::sin(double(k)) - 100) * 0.6}));
    EXPECT_EQ(path.points[1], path.points[0]);  // the first control point is the start
    // Point 10 ends the last curve at 576 pixels; points 11 and 12 are the bottom-right and
    // bottom-left corners.
    EXPECT_DOUBLE_EQ(path.points[10].x, 900 * 0.64);
    EXPECT_DOUBLE_EQ(path.points[11].x, 640);
    EXPECT_EQ(path.points[11].y, 360);
    EXPECT_EQ(path.points[12], (Point{0, 360}));
  }
  const auto& vignette = brush_of<render::RadialGradient>(std::get<render::FillCmd>(sc.commands().back()));
  EXPECT_EQ(vignette.stops.back().color, rgb(0x0a, 0x04, 0x18, q(179)));
}

TEST(AuroraBackground, IntensityAndSway) {
  Subject s("aurora");
  auto curtain_alpha = [&](const json& cfg) {
    return brush_of<render::LinearGradient>(fill(s.draw(cfg), 93)).stops[1].color.a;
  };
  // Intensity scales the middle stop's alpha: 0 gives 0, and 3 is clamped to full opacity.
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 0.2}})), q(28));
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 0}})), 0.0f);
  EXPECT_EQ(curtain_alpha(s.with({{"intensity", 3.0}})), 1.0f);

  // Speed 0 freezes the curtains, never the twinkle.
  const json frozen = s.with({{"speed", 0}});
  const render::Scene a = s.draw(frozen, {0}), b = s.draw(frozen, {20});
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(std::get<render::BezPath>(fill(a, 93 + k).shape), std::get<render::BezPath>(fill(b, 93 + k).shape));
  int twinkled = 0;
  // Speed 0 keeps the curtains still, yet more than half of the 90 stars change alpha between
  // frames 0 and 20.
  for (int i = 0; i < 90; ++i) twinkled += std::get<Color>(fill(a, 2 + i).brush).a != std::get<Color>(fill(b, 2 + i).brush).a;
  EXPECT_GT(twinkled, 45);
  const render::Scene moving = s.at({20});
  EXPECT_NE(std::get<render::BezPath>(fill(moving, 93).shape), std::get<render::BezPath>(fill(b, 93).shape));
  // The moving scene's stars equal the frozen scene's, so twinkle does not depend on speed.
  for (int i = 0; i < 90; ++i) EXPECT_EQ(std::get<Color>(fill(moving, 2 + i).brush), std::get<Color>(fill(b, 2 + i).brush));
}

TEST(AuroraBackground, RasterisedSkyEnds) {
  Subject s("aurora");
  // Stars in the sky colour vanish; the curtains start below the top edge.
  const json cfg = s.with({{"starColor", "#020812"}});
  const Pixels px = rasterise(s.draw(cfg, {0}), 64, 36);
  // The top-centre pixel is exactly the backdrop colour, because the stars share it and the
  // curtains begin lower.
  EXPECT_TRUE(near_rgb(px.at(32, 0), 0x02, 0x08, 0x12, 0));
  // The curtains glow brightest a little below their edges and fade towards the ground.
  EXPECT_GT(px.luma(32, 20), px.luma(32, 10));
  EXPECT_GT(px.luma(32, 20), 2 * px.luma(32, 34));
  // Without them the ground is the lower sky colour.
  const Pixels sky = rasterise(s.draw(s.with({{"starColor", "#020812"}, {"intensity", 0}}), {0}), 64, 36);
  // With intensity 0 the bottom pixel falls within 1 of the sky gradient's lower stop.
  EXPECT_TRUE(near_rgb(sky.at(32, 35), 0x0a, 0x04, 0x18, 1));
}

}  // namespace
}  // namespace melvox::component

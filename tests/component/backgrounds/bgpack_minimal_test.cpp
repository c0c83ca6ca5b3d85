// The Minimal pack: its catalogue, the settings that must change nothing, the beat clock that runs
// while the speed is frozen, and per member the bounds and degenerate cases it calls out: the glow
// alphas, the dot grid's cell count, straight wave lines, the still mesh, the ring and its orbiting
// dot, the grain's four-beat pattern, the horizon's clips and the wash's beat glow.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

const std::vector<CatalogueRow> kMinimal = {
    {"bg-min-breathing-gradient", "Breathing Gradient", "Minimal", "#6366f1",
     "mood:calm, mood:focused, energy:low, format:podcast, format:music",
     "A smooth two-colour gradient that slowly breathes brightness with the tempo. The quietest possible backdrop for talk.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; top|color|Top|Colors|#1e2244; bottom|color|Bottom|Colors|#0a0c1a; glow|color|Breath tint|Colors|#6366f1; breath|slider|Breath depth|Motion|0.4|0|1|0.05"},
    {"bg-min-soft-bokeh", "Soft Bokeh", "Minimal", "#fbbf24",
     "mood:calm, mood:warm, energy:low, format:podcast, format:music",
     "A few large out-of-focus light circles drifting slowly, with a gentle pulse on the beat. Warm and unobtrusive.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#0c0e16; bokehA|color|Bokeh A|Colors|#fbbf24; bokehB|color|Bokeh B|Colors|#f472b6; pulse|slider|Beat pulse|Motion|0.35|0|1|0.05"},
    {"bg-min-floating-orb", "Floating Orb", "Minimal", "#38bdf8",
     "mood:calm, mood:dreamy, energy:low, format:podcast, format:music",
     "One soft glowing orb gently bobbing and swelling with the tempo. Calm focal point, easy on the eye.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#080a12; orb|color|Orb|Colors|#38bdf8; halo|color|Halo|Colors|#a78bfa; swell|slider|Swell|Motion|0.4|0|1|0.05; bob|slider|Bob|Motion|0.4|0|1|0.05"},
    {"bg-min-dot-grid-pulse", "Dot Grid Pulse", "Minimal", "#22d3ee",
     "mood:focused, mood:calm, energy:mid, format:podcast, format:music, topic:tech",
     "A faint, evenly-spaced dot grid where dots gently brighten in a slow wave that rides the beat. Clean and modern.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#0a0d14; dot|color|Dots|Colors|#22d3ee; density|slider|Grid density|Style|22|8|40|1; wave|slider|Wave depth|Motion|0.5|0|1|0.05"},
    {"bg-min-wave-lines", "Wave Lines", "Minimal", "#a78bfa",
     "mood:calm, mood:elegant, energy:low, format:podcast, format:music",
     "A few thin horizontal sine lines slowly undulating with the tempo. Quiet, elegant motion that never distracts.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#0b0c18; lineA|color|Line A|Colors|#a78bfa; lineB|color|Line B|Colors|#38bdf8; amp|slider|Wave amplitude|Motion|0.4|0|1|0.05"},
    {"bg-min-mesh-drift", "Mesh Gradient Drift", "Minimal", "#f472b6",
     "mood:dreamy, mood:calm, energy:low, format:podcast, format:music",
     "Several soft colour blobs blended into a smooth mesh, slowly drifting with a subtle beat swell. Trendy and calm.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#0d0a14; c1|color|Color 1|Colors|#f472b6; c2|color|Color 2|Colors|#818cf8; c3|color|Color 3|Colors|#34d399; drift|slider|Drift depth|Motion|0.5|0|1|0.05"},
    {"bg-min-single-ring", "Single Ring", "Minimal", "#e2e8f0",
     "mood:elegant, mood:focused, energy:low, format:podcast, format:music",
     "One thin, elegant ring slowly rotating and breathing on the tempo. Minimalist geometry for a clean talk backdrop.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; bg|color|Background|Colors|#0a0a0f; ring|color|Ring|Colors|#e2e8f0; accent|color|Accent glow|Colors|#64748b; breath|slider|Ring breath|Motion|0.4|0|1|0.05"},
    {"bg-min-soft-noise-wash", "Soft Noise Wash", "Minimal", "#94a3b8",
     "mood:calm, mood:nostalgic, energy:low, format:podcast, format:music",
     "A calm grainy gradient that slowly shifts hue across the song with a gentle beat lift. Textured but never busy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; a|color|Wash A|Colors|#1b2438; b|color|Wash B|Colors|#2a1f38; c|color|Wash C|Colors|#13202a; grain|slider|Grain|Style|0.4|0|1|0.05"},
    {"bg-min-calm-horizon", "Calm Horizon", "Minimal", "#fb923c",
     "mood:calm, mood:warm, energy:low, format:podcast, format:music, topic:nature",
     "A minimal horizon line with a soft sun/glow that breathes gently on the beat. Serene and grounded.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; sky|color|Sky|Colors|#1a1430; ground|color|Ground|Colors|#070510; sun|color|Sun glow|Colors|#fb923c; breath|slider|Sun breath|Motion|0.4|0|1|0.05; horizon|slider|Horizon height|Style|0.62|0.4|0.8|0.02"},
    {"bg-min-slow-color-wash", "Slow Color Wash", "Minimal", "#7dd3fc",
     "mood:calm, mood:dreamy, energy:low, format:podcast, format:music",
     "A full-frame colour slowly cycling through a tasteful palette, nudged forward by each beat. Pure, quiet colour.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.4|0|1|0.05; c1|color|Color 1|Colors|#1e3a5f; c2|color|Color 2|Colors|#3b2f5e; c3|color|Color 3|Colors|#1f4a47; c4|color|Color 4|Colors|#4a2f4e; nudge|slider|Beat nudge|Motion|0.4|0|1|0.05"},
};

// A glow dot as the scene holds it: the square it fills and its centre alpha.
struct Glow {
  double x, y, r;
  float alpha;
};

std::vector<Glow> glows(const render::Scene& s) {
  std::vector<Glow> out;
  for (const auto& c : s.commands()) {
    const auto* f = std::get_if<render::FillCmd>(&c);
    if (!f) continue;
    const auto* g = std::get_if<render::RadialGradient>(&f->brush);
    const auto* r = std::get_if<render::Rect>(&f->shape);
    // The vignette fills the frame with four stops' worth of colour but a clear centre.
    if (!g || !r || g->stops.size() != 3 || g->stops[0].color.a == 0.0f) continue;
    out.push_back({(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2, (r->x1 - r->x0) / 2, g->stops[0].color.a});
  }
  return out;
}

std::vector<render::FillCmd> circle_fills(const render::Scene& s) {
  std::vector<render::FillCmd> out;
  for (const auto& f : all_of<render::FillCmd>(s))
    if (std::holds_alternative<render::Circle>(f.shape)) out.push_back(f);
  return out;
}

// Renders with a chosen progress (the one input besides the clock that a member reads).
render::Scene draw_at_progress(const Subject& sub, const json& cfg, uint32_t frame, double progress,
                               uint32_t w = 160, uint32_t h = 90) {
  FrameContext ctx{cfg, fonts(), frame / 30.0, 100.0, progress, w, h, frame, 30, 10.0f};
  render::Scene s;
  sub.bg->render(s, ctx);
  return s;
}

TEST(PackBgMinimal, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kMinimal); }

TEST(PackBgMinimal, IntensityChangesNothingAndTheWashIgnoresSpeed) {
  for (const auto& id : ids_of(kMinimal)) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    for (uint32_t frame : {0u, 13u, 47u}) {
      const Frame at{frame, 10.0f, 96, 54};
      const std::string base = fingerprint(sub.at(at));
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"intensity", 0}}), at)), base);
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"intensity", 1}}), at)), base);
      if (id == "bg-min-soft-noise-wash") EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 3.5}}), at)), base);
    }
  }
}

TEST(PackBgMinimal, SpeedZeroFreezesTheSlowMotionWhileBeatsGoOn) {
  // With B = 10, frames 0 and 20 are both on a beat: frozen members draw them alike. Frame 5 is
  // half a beat on: the members with a beat pulse draw it differently.
  struct Case {
    const char* id;
    bool beats;
  } cases[] = {{"bg-min-breathing-gradient", false}, {"bg-min-soft-bokeh", true},  {"bg-min-floating-orb", true},
               {"bg-min-dot-grid-pulse", false},     {"bg-min-wave-lines", true},  {"bg-min-mesh-drift", true},
               {"bg-min-single-ring", true},         {"bg-min-calm-horizon", true}, {"bg-min-slow-color-wash", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    const json frozen = sub.with({{"speed", 0}});
    const std::string on_beat = fingerprint(sub.draw(frozen, {0, 10.0f, 96, 54}));
    EXPECT_EQ(fingerprint(sub.draw(frozen, {20, 10.0f, 96, 54})), on_beat);
    EXPECT_EQ(fingerprint(sub.draw(frozen, {5, 10.0f, 96, 54})) != on_beat, c.beats);
    // With the speed running the same two beats differ.
    const json moving = sub.with({{"speed", 0.75}});
    EXPECT_NE(fingerprint(sub.draw(moving, {20, 10.0f, 96, 54})), fingerprint(sub.draw(moving, {0, 10.0f, 96, 54})));
  }
}

TEST(PackBgMinimal, GlowAlphasStayWithinTheirBounds) {
  // Per member: the glow index, the setting that scales its motion and the alpha bytes the glow
  // keeps with that setting at 0 (steady) and at 1 (largest over a few beats).
  struct Case {
    const char* id;
    size_t glow;
    const char* key;
    int steady, most;
  } cases[] = {
      {"bg-min-breathing-gradient", 0, "breath", 10, 46},  // 0.04 and 0.18
      {"bg-min-floating-orb", 0, "swell", 26, 38},         // the halo: 0.1 and 0.15
      {"bg-min-floating-orb", 1, "swell", 115, 145},       // the orb: 0.45 and 0.57
      {"bg-min-single-ring", 0, "breath", 26, 38},         // the accent halo: 0.1 and 0.15
      {"bg-min-single-ring", 1, "breath", 89, 128},        // the orbiting dot: 0.35 and 0.5
      {"bg-min-calm-horizon", 0, "breath", 36, 51},        // the wide glow: 0.14 and 0.2
      {"bg-min-calm-horizon", 1, "breath", 102, 128},      // the sun: 0.4 and 0.5
      {"bg-min-calm-horizon", 2, "breath", 20, 31},        // the reflection: 0.08 and 0.12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " glow " + std::to_string(c.glow));
    const Subject sub(c.id);
    float most = 0;
    for (uint32_t frame = 0; frame < 40; ++frame) {
      const auto still = glows(sub.draw(sub.with({{c.key, 0}}), {frame, 10.0f, 160, 90}));
      ASSERT_GT(still.size(), c.glow);
      EXPECT_EQ(still[c.glow].alpha, q(c.steady));
      const auto full = glows(sub.draw(sub.with({{c.key, 1}}), {frame, 10.0f, 160, 90}));
      EXPECT_LE(full[c.glow].alpha, q(c.most));
      most = std::max(most, full[c.glow].alpha);
    }
    EXPECT_GE(most, q(c.most - 2));
  }
}

TEST(PackBgMinimal, BokehWithoutPulseOnlyDrifts) {
  const Subject sub("bg-min-soft-bokeh");
  const json still = sub.with({{"pulse", 0}});
  const auto first = glows(sub.draw(still, {0, 10.0f, 160, 90}));
  const auto later = glows(sub.draw(still, {37, 10.0f, 160, 90}));
  ASSERT_EQ(first.size(), 7u);
  ASSERT_EQ(later.size(), 7u);
  bool moved = false;
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(first[i].alpha, later[i].alpha);
    EXPECT_NEAR(first[i].r, later[i].r, 1e-9);
    EXPECT_GE(first[i].alpha, q(15));
    EXPECT_LE(first[i].alpha, q(36));
    moved |= first[i].x != later[i].x;
  }
  EXPECT_TRUE(moved);
  // With the full pulse the discs swell on the beat and stay under 0.18.
  const auto beat = glows(sub.draw(sub.with({{"pulse", 1}}), {0, 10.0f, 160, 90}));
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_LE(beat[i].alpha, q(46));
    EXPECT_NEAR(beat[i].r, first[i].r * 1.08, 1e-9);
  }
}

TEST(PackBgMinimal, OrbAndBlobsStillWithoutTheirMotion) {
  const Subject orb("bg-min-floating-orb");
  for (uint32_t frame : {0u, 7u, 23u}) {
    const auto g = glows(orb.draw(orb.with({{"bob", 0}, {"swell", 0}}), {frame, 10.0f, 160, 90}));
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[1].x, 80, 1e-9);
    EXPECT_NEAR(g[1].y, 45, 1e-9);
    EXPECT_NEAR(g[1].r, 18 * 0.9, 1e-9);
    EXPECT_NEAR(g[0].r, 2.4 * 18 * 0.9, 1e-9);
  }
  const Subject mesh("bg-min-mesh-drift");
  const json still = mesh.with({{"drift", 0}});
  const auto a = glows(mesh.draw(still, {0, 10.0f, 160, 90})), b = glows(mesh.draw(still, {33, 10.0f, 160, 90}));
  ASSERT_EQ(a.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
    EXPECT_NEAR(a[i].r, b[i].r, 1e-9);
    // The home point: (0.6 h1 + 0.2) of the width.
    EXPECT_NEAR(a[i].x, (0.6 * bgpack::element_hash(i, 1) + 0.2) * 160, 1e-9);
    EXPECT_EQ(a[i].alpha, q(77));
  }
}

TEST(PackBgMinimal, DotGridCountsItsCellsAndSpillsPastTheEdge) {
  const Subject sub("bg-min-dot-grid-pulse");
  struct Case {
    double density;
    uint32_t w, h;
    size_t dots;
  } cases[] = {
      {22, 160, 90, 14 * 23},   // m = 7.27: 13 rows down, plus one
      {22.5, 160, 90, 14 * 24},  // rounds to 23 cells across
      {3, 160, 90, 6 * 9},      // drawn as 8: m = 20, 5 rows
      {55, 160, 90, 24 * 41},   // drawn as 40: m = 4, 23 rows
      {22, 0, 90, 0},           // no width: unbounded rows, no dots
      {22, 160, 0, 2 * 23},     // no height: one row, plus one
  };
  for (const auto& c : cases) {
    const render::Scene s = sub.draw(sub.with({{"density", c.density}}), {3, 10.0f, c.w, c.h});
    EXPECT_EQ(circle_fills(s).size(), c.dots) << c.density << " " << c.w << "x" << c.h;
  }
  // The first dot sits half a cell in; without the wave every dot is at 0.06.
  const auto dots = circle_fills(sub.draw(sub.with({{"wave", 0}}), {3, 10.0f, 160, 90}));
  const auto& first = std::get<render::Circle>(dots[0].shape);
  EXPECT_NEAR(first.center.x, 160.0 / 22 / 2, 1e-12);
  EXPECT_NEAR(first.radius, 0.6, 1e-12);  // 0.06 m is under the floor
  for (const auto& d : dots) EXPECT_EQ(solid(d.brush).a, q(15));
}

TEST(PackBgMinimal, WaveLinesLieFlatWithoutAmplitude) {
  const Subject sub("bg-min-wave-lines");
  const render::Scene s = sub.draw(sub.with({{"amp", 0}}), {11, 10.0f, 160, 90});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 5u);
  const double heights[] = {0.26, 0.38, 0.5, 0.62, 0.74};
  for (size_t i = 0; i < 5; ++i) {
    const auto& path = std::get<render::BezPath>(strokes[i].shape);
    ASSERT_EQ(path.points.size(), 49u);
    EXPECT_EQ(path.verbs.back(), render::PathVerb::Line);  // open
    EXPECT_EQ(path.points.back().x, 160.0);
    for (const auto& p : path.points) EXPECT_NEAR(p.y, heights[i] * 90, 1e-9);
    EXPECT_EQ(strokes[i].style.width, 0.8);  // 0.22 u is under the floor
  }
  // With amplitude the lines swing by up to 1.18 * 2.2 u on the beat.
  const auto waving = all_of<render::StrokeCmd>(sub.draw(sub.with({{"amp", 1}}), {0, 10.0f, 160, 90}));
  double reach = 0;
  for (const auto& p : std::get<render::BezPath>(waving[2].shape).points) reach = std::max(reach, std::fabs(p.y - 45));
  EXPECT_LE(reach, 1.18 * 2.2 * 0.9 + 1e-9);
  EXPECT_GT(reach, 0.9 * 1.18 * 2.2 * 0.9);
}

TEST(PackBgMinimal, RingDotStartsAtTheRightAndTurnsClockwise) {
  const Subject sub("bg-min-single-ring");
  for (uint32_t frame : {0u, 13u}) {
    const render::Scene s = sub.draw(sub.with({{"breath", 0}, {"speed", 0}}), {frame, 10.0f, 160, 90});
    const auto ring = all_of<render::StrokeCmd>(s);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(std::get<render::Circle>(ring[0].shape), (render::Circle{{80, 45}, 26 * 0.9}));
    EXPECT_EQ(solid(ring[0].brush).a, q(140));
    EXPECT_EQ(ring[0].style.width, 1.0);
    const auto g = glows(s);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[1].x, 80 + 26 * 0.9, 1e-9);
    EXPECT_NEAR(g[1].y, 45, 1e-9);
  }
  // Two beats on, the dot has gone a sixteenth of a turn, downward on screen.
  const auto g = glows(sub.draw(sub.with({{"breath", 0}}), {20, 10.0f, 160, 90}));
  const double a = 0.125 * 1.0 * 2 * std::numbers::pi;
  EXPECT_NEAR(g[1].x, 80 + 26 * 0.9 * std::cos(a), 1e-9);
  EXPECT_NEAR(g[1].y, 45 + 26 * 0.9 * std::sin(a), 1e-9);
  // The ring is drawn between the two Screen layers, outside both.
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto pushes = indices_of<render::PushLayerCmd>(s), pops = indices_of<render::PopLayerCmd>(s);
  const auto strokes = indices_of<render::StrokeCmd>(s);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_GT(strokes[0], pops[0]);
  EXPECT_LT(strokes[0], pushes[1]);
}

TEST(PackBgMinimal, NoiseWashFollowsTheSongAndItsGrainHoldsForFourBeats) {
  const Subject sub("bg-min-soft-noise-wash");
  const Color a = rgb(0x1b, 0x24, 0x38), b = rgb(0x2a, 0x1f, 0x38), c = rgb(0x13, 0x20, 0x2a);
  // On a beat at the song's start: top mix(a, b, 0.06), bottom mix(b, c, 0.26).
  const render::Scene start = draw_at_progress(sub, sub.defaults, 0, 0.0);
  const auto& grad = brush_of<render::LinearGradient>(fill(start, 1));
  EXPECT_EQ(grad.stops[0].color, lerp_color(a, b, 0.06));
  EXPECT_EQ(grad.stops[1].color, lerp_color(b, c, 0.2 + 0.06));
  EXPECT_EQ(fingerprint(draw_at_progress(sub, sub.defaults, 0, 1.0)), fingerprint(start));
  EXPECT_NE(fingerprint(draw_at_progress(sub, sub.defaults, 0, 0.5)), fingerprint(start));

  auto specks = [&](uint32_t frame) {
    std::vector<Point> out;
    for (const auto& f : circle_fills(draw_at_progress(sub, sub.defaults, frame, 0.3)))
      out.push_back(std::get<render::Circle>(f.shape).center);
    return out;
  };
  const auto first = specks(0);
  EXPECT_EQ(first.size(), 240u);
  EXPECT_EQ(specks(39), first);  // beat 3.9: the same pattern
  EXPECT_NE(specks(40), first);  // beat 4: a new one
  EXPECT_TRUE(circle_fills(draw_at_progress(sub, sub.with({{"grain", 0}}), 0, 0.3)).empty());
  // Specks keep their 0.6 pixel floor on a frame without height.
  for (const auto& f : circle_fills(draw_at_progress(sub, sub.defaults, 0, 0.3, 160, 0)))
    EXPECT_EQ(std::get<render::Circle>(f.shape).radius, 0.6);
}

TEST(PackBgMinimal, HorizonClipsTheSunAboveAndItsReflectionBelow) {
  const Subject sub("bg-min-calm-horizon");
  for (auto [value, height] : {std::pair{0.62, 0.62}, {0.2, 0.4}, {0.95, 0.8}}) {
    const render::Scene s = sub.draw(sub.with({{"horizon", value}}), {0, 10.0f, 160, 90});
    const double Hy = height * 90;
    const auto layers = all_of<render::PushLayerCmd>(s);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(std::get<render::Rect>(layers[0].clip), (render::Rect{0, 0, 160, Hy}));
    EXPECT_EQ(std::get<render::Rect>(layers[1].clip), (render::Rect{0, Hy, 160, 90}));
    EXPECT_EQ(layers[0].blend.mix, render::Mix::Screen);
    const auto line = all_of<render::StrokeCmd>(s);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(std::get<render::Line>(line[0].shape), (render::Line{{0, Hy}, {160, Hy}}));
    EXPECT_EQ(solid(line[0].brush).a, q(102));
    EXPECT_EQ(solid(line[0].brush), lerp_color(rgb(0xfb, 0x92, 0x3c), rgb(0x07, 0x05, 0x10), 0.35).with_alpha(q(102)));
    const auto g = glows(s);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[1].y, Hy, 1e-9);
    EXPECT_NEAR(g[2].y, Hy + 3 * 0.9, 1e-9);
  }
}

TEST(PackBgMinimal, ColorWashGlowsOnlyWithANudge) {
  const Subject sub("bg-min-slow-color-wash");
  EXPECT_TRUE(glows(sub.draw(sub.with({{"nudge", 0}}), {0, 10.0f, 160, 90})).empty());
  float most = 0;
  for (uint32_t frame = 0; frame < 10; ++frame) {
    const auto g = glows(sub.draw(sub.with({{"nudge", 1}}), {frame, 10.0f, 160, 90}));
    if (g.empty()) continue;
    EXPECT_NEAR(g[0].r, 0.7 * 160, 1e-9);
    most = std::max(most, g[0].alpha);
  }
  EXPECT_EQ(most, q(13));  // 0.05 on the beat, under the 0.12 bound
  // One pass through the four colours every 25 beats: the wash repeats after 250 frames.
  const json steady = sub.with({{"nudge", 0}});
  EXPECT_EQ(fingerprint(sub.draw(steady, {3, 10.0f})), fingerprint(sub.draw(steady, {253, 10.0f})));
  EXPECT_NE(fingerprint(sub.draw(steady, {3, 10.0f})), fingerprint(sub.draw(steady, {128, 10.0f})));
}

}  // namespace
}  // namespace melvox::component::bgtest

// The Neon pack: its catalogue, the count floors (and no ceiling), the three-pass glow stroke as
// its callers draw it, and per member what it calls out: fractional ring spacing and the black
// ring end, the grid's lanes, right-angled traces whose pulse needs a length, the foil's hue
// sectors, the skyline's split and windows, leaning rain, terrain rows, trail heads off the sway,
// the sign's shapes and frame-count buzz, and the streams that intensity reveals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

using bgpack::element_hash;
using bgpack::wrap01;

// Checks the ten Neon backgrounds by drawing each through the shared Subject helper and reading
// back the render::Scene command list, either whole through fingerprint or command by command
// through all_of, count_of, fill and the local fills_in_layer. Each test starts from a kNeon
// default set, overrides keys with with(), draws one Frame (frame index, a float timing value,
// width, height), then recomputes the expected geometry, widths and colours from element_hash,
// wrap01 and beat_pulse. Many checks compare doubles with EXPECT_EQ, so each expected value is
// built in the same operation order as the drawing code. expect_catalogue compares kNeon row by
// row against the registry, so row order matters.
const std::vector<CatalogueRow> kNeon = {
    {"bg-neo-tunnel", "Neon Tunnel", "Neon", "#22d3ee", "mood:euphoric, mood:mysterious, energy:high, format:music, topic:tech",
     "Glowing concentric neon rings rushing toward the viewer, advancing on every beat. Hypnotic hi-tech drive for electronic tracks.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; ringA|color|Ring cyan|Colors|#22d3ee; ringB|color|Ring magenta|Colors|#f0f; bgColor|color|Backdrop|Colors|#05010f; rings|slider|Ring count|Style|18|6|28|1; warp|slider|Warp punch|Motion|0.5|0|1|0.05"},
    {"bg-neo-laser-grid", "Laser Grid", "Neon", "#ff2bd6",
     "mood:nostalgic, mood:epic, energy:high, format:music, topic:tech, topic:retro",
     "A glowing wireframe floor and ceiling grid scrolling on tempo into a neon horizon. Pure synthwave hi-tech.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; gridColor|color|Grid|Colors|#ff2bd6; horizonColor|color|Horizon glow|Colors|#22d3ee; bgTop|color|Sky top|Colors|#10001f; bgBottom|color|Floor base|Colors|#02000a; lines|slider|Depth lines|Style|16|8|26|1; cols|slider|Lanes|Style|14|6|24|1"},
    {"bg-neo-circuit", "Circuit Board", "Neon", "#39ff14", "mood:focused, mood:dark, energy:mid, format:music, topic:tech",
     "Glowing circuit traces with bright data pulses racing along them on the beat. Hi-tech motherboard energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; traceColor|color|Traces|Colors|#0e7a4f; pulseColor|color|Pulse|Colors|#39ff14; padColor|color|Solder pads|Colors|#22d3ee; bgColor|color|Board|Colors|#02100a; traces|slider|Trace count|Style|40|16|80|2"},
    {"bg-neo-holo-foil", "Holographic Foil", "Neon", "#b388ff",
     "mood:dreamy, mood:elegant, energy:mid, format:music, topic:luxury, topic:abstract",
     "Shifting iridescent diagonal holo bands whose hues cycle with the tempo. Trading-card sheen for slick modern visuals.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#06030f; bands|slider|Bands|Style|14|6|24|1; sat|slider|Saturation|Style|0.85|0.3|1|0.05; hueSpread|slider|Hue spread|Style|0.6|0.1|1.5|0.05"},
    {"bg-neo-glitch-skyline", "Glitch Skyline", "Neon", "#ff2bd6",
     "mood:dark, mood:gritty, energy:high, format:music, topic:city, topic:tech",
     "A neon city skyline silhouette that tears and jitters with RGB-split glitches on the beat. Cyberpunk noir at night.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; cityColor|color|City glow|Colors|#ff2bd6; skyTop|color|Sky top|Colors|#0a021a; skyHorizon|color|Sky horizon|Colors|#3a0a4a; windowColor|color|Windows|Colors|#22d3ee; buildings|slider|Buildings|Style|26|12|44|1; glitch|slider|Glitch punch|Motion|0.6|0|1|0.05"},
    {"bg-neo-rain", "Neon Rain", "Neon", "#22d3ee",
     "mood:dark, mood:melancholy, energy:mid, format:music, format:podcast, topic:city, topic:tech",
     "Blade-Runner neon streaks falling through wet city air, speeding with tempo and flickering on the beat. Moody cyberpunk downpour.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; rainA|color|Streak cyan|Colors|#22d3ee; rainB|color|Streak magenta|Colors|#ff2bd6; bgTop|color|Air top|Colors|#04030f; bgBottom|color|Street|Colors|#0a0418; drops|slider|Drops|Style|120|40|240|10"},
    {"bg-neo-terrain", "Wireframe Terrain", "Neon", "#00ffd5",
     "mood:epic, mood:nostalgic, energy:high, format:music, topic:retro, topic:tech",
     "A scrolling neon wireframe mountain landscape flying past beat-locked under a synth sun. Retro-futurist flythrough.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; wireColor|color|Wireframe|Colors|#00ffd5; sunColor|color|Sun|Colors|#ff5ea8; skyTop|color|Sky top|Colors|#1a0633; skyBottom|color|Sky mid|Colors|#3a0a5a; rows|slider|Depth rows|Style|14|8|22|1; cols|slider|Mesh width|Style|18|8|30|1"},
    {"bg-neo-light-trails", "Light Trails", "Neon", "#ff8a00",
     "mood:epic, mood:euphoric, energy:high, format:music, topic:city, topic:tech",
     "Long glowing light-streak trails sweeping across the frame in arcs, surging on the beat. Long-exposure traffic-light energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; trailA|color|Trail warm|Colors|#ff8a00; trailB|color|Trail cool|Colors|#2bd6ff; bgColor|color|Backdrop|Colors|#04040c; trails|slider|Trail count|Style|9|4|18|1; segments|slider|Smoothness|Style|26|12|48|2"},
    {"bg-neo-sign", "Neon Sign Flicker", "Neon", "#ff2bd6",
     "mood:gritty, mood:nostalgic, energy:mid, format:music, topic:city, topic:retro",
     "Abstract neon tube shapes that buzz and flicker in beat patterns against a dark brick wall. Late-night bar signage.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; tubeA|color|Tube pink|Colors|#ff2bd6; tubeB|color|Tube cyan|Colors|#22d3ee; tubeC|color|Tube lime|Colors|#aaff00; bgColor|color|Wall|Colors|#0a060c; signs|slider|Sign shapes|Style|7|3|14|1"},
    {"bg-neo-data-stream", "Data Stream", "Neon", "#39ff14", "mood:dark, mood:focused, energy:high, format:music, topic:tech",
     "Vertical streams of glowing data blocks flowing downward, surging brighter and faster on every beat. Server-room data-flow vibe.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; blockA|color|Block green|Colors|#39ff14; blockB|color|Block cyan|Colors|#22d3ee; bgColor|color|Backdrop|Colors|#01080a; streams|slider|Streams|Style|26|10|48|1; blocks|slider|Blocks / stream|Style|10|4|20|1"},
};

// std::get throws bad_variant_access when the stroke is not a Line, so a stroke of an unexpected
// shape fails the test instead of being skipped.
const render::Line& line_of(const render::StrokeCmd& k) { return std::get<render::Line>(k.shape); }

// std::get requires a Rect; the result is half the rectangle's width.
double half_side(const render::FillCmd& f) {
  const auto& r = std::get<render::Rect>(f.shape);
  return (r.x1 - r.x0) / 2;
}

// The fills drawn inside the n-th layer.
std::vector<render::FillCmd> fills_in_layer(const render::Scene& s, size_t n) {
  std::vector<render::FillCmd> out;
  size_t seen = 0;
  bool inside = false;
  for (const auto& c : s.commands()) {
    // Layers are numbered by the order of their PushLayerCmd, counting from 0. Every push advances
    // seen, and only the n-th push turns collection on.
    if (std::holds_alternative<render::PushLayerCmd>(c)) inside = seen++ == n;
    // Any pop clears the flag. Fills that follow a layer nested inside the n-th, but come before
    // the n-th layer's own pop, are therefore not collected.
    if (std::holds_alternative<render::PopLayerCmd>(c)) inside = false;
    if (inside)
      if (const auto* f = std::get_if<render::FillCmd>(&c)) out.push_back(*f);
  }
  // When the scene has fewer than n+1 layers the result is empty, and the skyline window check
  // relies on that as its "nothing drawn" signal.
  return out;
}

// Rows are compared in order, so moving a row in kNeon or in the registry fails here even when the
// contents match.
TEST(PackNeon, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kNeon); }

TEST(PackNeon, CountsBelowTheirFloorDrawTheFloor) {
  // floor is the smallest count the background draws, whatever the value supplied.
  struct Case {
    const char* id;
    const char* key;
    double floor;
  } cases[] = {
      {"bg-neo-tunnel", "rings", 4},      {"bg-neo-laser-grid", "lines", 4},   {"bg-neo-laser-grid", "cols", 4},
      {"bg-neo-circuit", "traces", 8},    {"bg-neo-holo-foil", "bands", 4},    {"bg-neo-glitch-skyline", "buildings", 6},
      {"bg-neo-rain", "drops", 20},       {"bg-neo-terrain", "rows", 6},       {"bg-neo-terrain", "cols", 6},
      {"bg-neo-light-trails", "trails", 3}, {"bg-neo-light-trails", "segments", 6}, {"bg-neo-sign", "signs", 2},
      {"bg-neo-data-stream", "streams", 6}, {"bg-neo-data-stream", "blocks", 3},
  };
  // One fixed 160x90 frame, so fingerprints can differ only through the count under test.
  const Frame at{11, 10.0f, 160, 90};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.key);
    const Subject sub(c.id);
    // The reference picture is the one drawn with the count set exactly to its floor.
    const std::string floor = fingerprint(sub.draw(sub.with({{c.key, c.floor}}), at));
    json missing = sub.defaults;
    // A missing key draws like the floor rather than like the slider default; for rings that means
    // 4 rings, not 18.
    missing.erase(c.key);
    EXPECT_EQ(fingerprint(sub.draw(missing, at)), floor);
    // Values below the floor, negative values and the string "12" all fall back to the floor. A
    // numeric string is not parsed as a count.
    for (json v : {json(c.floor - 2.5), json(-40), json("12")})
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{c.key, v}}), at)), floor) << v.dump();
    // Counts truncate, except the tunnel's, whose real value also spaces the rings.
    const bool spaced = std::string(c.key) == "rings";
    // floor + 0.9 truncates back to the floor for every count except rings. For rings, 4.9 still
    // draws 4 rings but divides by 4.9 when spacing them, so the picture changes.
    EXPECT_EQ(fingerprint(sub.draw(sub.with({{c.key, c.floor + 0.9}}), at)) == floor, !spaced);
    // One whole step above the floor must change the picture for every key.
    EXPECT_NE(fingerprint(sub.draw(sub.with({{c.key, c.floor + 1}}), at)), floor);
  }
  // No ceiling beyond the slider's; an endless count draws nothing rather than hanging.
  const Subject sign("bg-neo-sign");
  // 20 signs is above the slider's maximum of 14, yet all 20 are drawn at four strokes each: 80.
  EXPECT_EQ(count_of<render::StrokeCmd>(sign.draw(sign.with({{"signs", 20}}), at)), 80u);
  // An infinite count yields zero strokes, and the draw call returns.
  EXPECT_EQ(count_of<render::StrokeCmd>(sign.draw(sign.with({{"signs", std::numeric_limits<double>::infinity()}}), at)),
            0u);
  const Subject foil("bg-neo-holo-foil");
  // 31 bands exceeds the slider's maximum of 24, and all 31 appear as fills of layer 0.
  EXPECT_EQ(fills_in_layer(foil.draw(foil.with({{"bands", 31}}), at), 0).size(), 31u);
}

TEST(PackNeon, GlowStrokesDrawHazeGlowAndCoreOfOneSegment) {
  for (const char* id : {"bg-neo-laser-grid", "bg-neo-circuit", "bg-neo-terrain", "bg-neo-light-trails"}) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    // Frame 6 on a 320x180 canvas is large enough that every background listed draws glow strokes.
    const render::Scene s = sub.at({6, 10.0f, 320, 180});
    const auto strokes = all_of<render::StrokeCmd>(s);
    ASSERT_GT(strokes.size(), 0u);
    // Glow lines come as consecutive triples in the order haze, glow, core, all tracing the same
    // line.
    ASSERT_EQ(strokes.size() % 3, 0u);
    for (size_t i = 0; i < strokes.size(); i += 3) {
      const auto &haze = strokes[i], &glow = strokes[i + 1], &core = strokes[i + 2];
      EXPECT_EQ(line_of(haze), line_of(core));
      EXPECT_EQ(line_of(glow), line_of(core));
      const double w = core.style.width;
      // Above the 0.6 minimum the passes scale with the core: a core of 1.0 gives a haze of 3.2
      // and a glow of 1.8. A thinner core is raised to exactly 0.6, and the haze then stays at or
      // below 1.92.
      if (w > 0.6) {
        EXPECT_NEAR(haze.style.width, 3.2 * w, 1e-9);
        EXPECT_NEAR(glow.style.width, 1.8 * w, 1e-9);
      } else {
        EXPECT_EQ(w, 0.6);
        EXPECT_LE(haze.style.width, 3.2 * 0.6);
      }
      const float a = solid(core.brush).a;
      EXPECT_GT(a, 0.0f);
      // The tolerance is one 8-bit step, because alphas are checked as 0.22 and 0.45 of the core's
      // alpha after quantisation.
      EXPECT_NEAR(solid(haze.brush).a, 0.22 * a, 1.0 / 255);
      EXPECT_NEAR(solid(glow.brush).a, 0.45 * a, 1.0 / 255);
      // Only the core pass is checked for round joins and round start caps.
      EXPECT_EQ(core.style.join, render::Join::Round);
      EXPECT_EQ(core.style.start_cap, render::Cap::Round);
    }
  }
}

TEST(PackNeon, AnEmptyCanvasLosesItsGlowStrokes) {
  struct Case {
    const char* id;
    std::vector<double> widths;  // the only stroke widths left
  } cases[] = {
      {"bg-neo-laser-grid", {}},  {"bg-neo-circuit", {}},         {"bg-neo-terrain", {}},
      {"bg-neo-light-trails", {}}, {"bg-neo-tunnel", {0.0, 0.6}}, {"bg-neo-glitch-skyline", {0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Subject sub(c.id);
    // Height 0 with width 160. The four glow backgrounds must draw no strokes at all, the tunnel
    // may keep only widths 0 and 0.6, and the skyline may keep only width 0.
    const render::Scene s = sub.at({3, 10.0f, 160, 0});
    const auto strokes = all_of<render::StrokeCmd>(s);
    EXPECT_EQ(strokes.empty(), c.widths.empty());
    for (const auto& k : strokes)
      EXPECT_NE(std::find(c.widths.begin(), c.widths.end(), k.style.width), c.widths.end()) << k.style.width;
    // Apart from the skyline, which is exempt, an empty canvas leaves at most six fills.
    EXPECT_TRUE(all_of<render::FillCmd>(s).size() <= 6u || std::string(c.id) == "bg-neo-glitch-skyline");
  }
}

TEST(PackNeon, TunnelRingsKeepTheRealCountAsTheirSpacingAndFadeToBlack) {
  const Subject sub("bg-neo-tunnel");
  // u is 1.8 at 180 px high. R is the radius a ring reaches at depth t = 1, here 240.
  const double w = 320, h = 180, u = 1.8, R = 0.75 * w;
  // #c86432 is (200, 100, 50), the channel values used below. 18.5 rings loops over 18 indices but
  // divides by 18.5.
  const render::Scene s = sub.draw(sub.with({{"rings", 18.5}, {"ringA", "#c86432"}}), {0, 10.0f, 320, 180});
  const auto strokes = all_of<render::StrokeCmd>(s);
  // At frame 0: travel 0.35 * warp, every pulse 1, the centre unswayed.
  const double T = 0.35 * 0.5;
  std::vector<int> drawn;
  // A ring is drawn only when its radius exceeds half a pixel and t^2.3 exceeds 0.02. Ring 0 has t
  // ≈ 0.0095, so t^2.3 ≈ 2e-5 and it is skipped. Ring 17 has t ≈ 0.928, so t^2.3 ≈ 0.842 and its
  // radius is about 202 px.
  for (int i = 0; i < 18; ++i)
    if (std::pow(wrap01((T + i) / 18.5), 2.3) * R > 0.5 && std::pow(wrap01((T + i) / 18.5), 2.3) > 0.02)
      drawn.push_back(i);
  ASSERT_GT(drawn.size(), 10u);
  // Each drawn ring contributes one haze, glow and core triple, in ring-index order.
  ASSERT_EQ(strokes.size(), 3 * drawn.size());
  for (size_t k = 0; k < drawn.size(); ++k) {
    const int i = drawn[k];
    const double t = wrap01((T + i) / 18.5);
    const auto& core = strokes[3 * k + 2];
    const auto& ring = std::get<render::Circle>(core.shape);
    EXPECT_NEAR(ring.radius, std::pow(t, 2.3) * R, 1e-9);
    // The centre sits below mid-height by 4 · u · 0.7 · sin(1.6), about 5.04 px at u = 1.8.
    EXPECT_EQ(ring.center, (Point{w / 2, h / 2 + 4 * u * 0.7 * std::sin(1.6)}));
    // Core width b grows with depth. For ring 17, (2.2 · 0.928 + 0.5) · 1.8 + 0.9 ≈ 5.48. The
    // tunnel's passes are 3b and 1.6b, not the 3.2 and 1.8 ratios of the other glow strokes.
    const double b = (2.2 * t + 0.5) * u + 0.5 * u;
    EXPECT_NEAR(strokes[3 * k].style.width, 3 * b, 1e-9);
    EXPECT_NEAR(strokes[3 * k + 1].style.width, 1.6 * b, 1e-9);
    EXPECT_NEAR(core.style.width, b, 1e-9);
    // Colour B ("#f0f" does not parse) is black: A's channels shrink by the mix value.
    const double m = wrap01(i / 18.5 + 0.05 * T);
    const Color c = solid(core.brush);
    EXPECT_EQ((std::array<float, 3>{c.r, c.g, c.b}),
              (std::array<float, 3>{q(static_cast<int>(std::floor(200 - 200 * m))),
                                    q(static_cast<int>(std::floor(100 - 100 * m))),
                                    q(static_cast<int>(std::floor(50 - 50 * m)))}))
        << i;
  }
}

TEST(PackNeon, LaserLanesFanFromTheHorizonCentre) {
  const Subject sub("bg-neo-laser-grid");
  const double w = 160, h = 90;
  // cols = 4 gives lanes k = −4..4, nine in all, each drawn once on the floor and once on the
  // ceiling.
  const render::Scene s = sub.draw(sub.with({{"cols", 4}}), {4, 10.0f, 160, 90});
  std::vector<Point> ends;
  for (const auto& k : all_of<render::StrokeCmd>(s))
    if (line_of(k).p0 == (Point{w / 2, h / 2})) ends.push_back(line_of(k).p1);
  ASSERT_EQ(ends.size(), 3u * 2 * 9);  // three passes, floor and ceiling, lanes -4..4
  for (int side = 0; side < 2; ++side)
    for (int k = -4; k <= 4; ++k) {
      // Each lane contributes three strokes, so every third end is taken. Floor lanes come first,
      // from k = −4 upwards.
      const Point e = ends[3 * (side * 9 + k + 4)];
      // At k = 4 the end is 80 + 136 = 216, so the outer lanes run past the right edge.
      EXPECT_NEAR(e.x, w / 2 + 0.85 * w * k / 4, 1e-9);
      // Floor lanes end on the bottom edge and ceiling lanes on the top edge.
      EXPECT_EQ(e.y, side == 0 ? h : 0);
    }
  // The horizon band brightens on the beat.
  const auto& band = fill(s, 2);
  // At u = 0.9 the band reaches 10.8 (12u) above the horizon and 1.8 (2u) below it.
  EXPECT_EQ(std::get<render::Rect>(band.shape), (render::Rect{0, 45 - 10.8, 160, 45 + 1.8}));
  // The stop alphas are transparent, peak, transparent. At frame 4 the peak is 0.35 + 0.25 · 0.36
  // = 0.44 before q8.
  EXPECT_EQ(alphas(brush_of<render::LinearGradient>(band).stops),
            (std::vector<float>{0.0f, q8(0.35 + 0.25 * std::pow(0.6, 2)), 0.0f}));
}

// A depth line's width grows with the square of its depth: (0.4 + 1.6 t^2) u, the square taken
// first. Multiplying 1.6 by t and then by t again rounds differently on many lines.
TEST(PackNeon, LaserDepthLinesWidenWithTheSquareOfTheirDepth) {
  const Subject sub("bg-neo-laser-grid");
  // B matches the Frame's 10.0f, and u is 0.9 at 90 px high.
  const double w = 160, h = 90, u = 0.9, B = 10;
  size_t checked = 0;
  for (uint32_t f = 0; f < 40; ++f) {
    const render::Scene s = sub.at({f, 10.0f, 160, 90});
    const auto strokes = all_of<render::StrokeCmd>(s);
    // The scroll phase G advances half a line per beat at speed 1, plus a 0.12 kick from
    // beat_pulse.
    const double G = 0.5 * 1.0 * (f / B) + 0.12 * bgpack::beat_pulse(f, B, 3);
    for (int j = 0; j < 16; ++j) {
      // Line j sits at depth t, from the horizon (t = 0, y = 45) down to the bottom (t = 1, y =
      // 90). For example, t = 0.5 gives y = 56.25.
      const double t = wrap01((j + G) / 16), y = h / 2 + t * t * h / 2;
      // The bound k + 2 keeps the matched stroke's glow pass inside the list. The search stops at
      // the first stroke spanning the full width at this y.
      for (size_t k = 0; k + 2 < strokes.size(); ++k) {
        const render::Line& l = line_of(strokes[k]);
        if (l.p0 != (Point{0, y}) || l.p1 != (Point{w, y})) continue;
        // For t = 0.5: (0.4 + 1.6 · 0.25) · 0.9 = 0.72, so the haze is 2.304. The comparison is
        // exact, so the order of the products matters.
        EXPECT_EQ(strokes[k].style.width, 3.2 * ((0.4 + 1.6 * (t * t)) * u)) << f << " " << j;
        EXPECT_EQ(strokes[k + 1].style.width, 1.8 * ((0.4 + 1.6 * (t * t)) * u)) << f << " " << j;
        ++checked;
        break;
      }
    }
  }
  // 40 frames of 16 floor lines give at most 640 matches.
  EXPECT_GT(checked, 500u);  // both grids' lines past the horizon fade, on every frame
}

TEST(PackNeon, CircuitTracesTurnOneCornerAndShortOnesGetNoPulse) {
  const Subject sub("bg-neo-circuit");
  // L = 126 is the length scale for both legs of a trace.
  const double w = 160, h = 90, L = 1.4 * 90;
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto strokes = all_of<render::StrokeCmd>(s);
  // 40 traces by default, each with two legs drawn as three passes: six strokes per trace.
  ASSERT_EQ(strokes.size(), 40u * 6);
  for (size_t t = 0; t < 40; ++t) {
    // Strokes 2 and 5 of each trace's six are the cores of its first and second legs.
    const auto& a = line_of(strokes[6 * t + 2]);
    const auto& b = line_of(strokes[6 * t + 5]);
    EXPECT_EQ(a.p1, b.p0);
    const bool first_across = a.p0.y == a.p1.y;
    // element_hash(t, 3) above 0.5 makes the first leg horizontal; the second leg then turns
    // vertical, giving one right angle per trace.
    EXPECT_EQ(first_across, element_hash(t, 3) > 0.5) << t;
    EXPECT_EQ(b.p0.x == b.p1.x, first_across) << t;
  }
  // Trace 0's pulse at frame 0 sits h_7 of the way along it.
  const Point A{w * element_hash(0, 1), h * element_hash(0, 2)};
  const auto& a = line_of(strokes[2]);
  EXPECT_EQ(a.p0, A);
  // Each leg is 0.08 to 0.43 of L, that is 10.08 to 54.18 px.
  const double l1 = (0.08 + 0.35 * element_hash(0, 4)) * L, l2 = (0.08 + 0.35 * element_hash(0, 5)) * L;
  // The pulse travels h_7 of the trace's total length from its start.
  const double d = element_hash(0, 7) * (l1 + l2);
  const auto& b = line_of(strokes[5]);
  // Within the first leg the pulse is interpolated from A; past it, from the corner along the
  // second leg.
  const Point at = d <= l1 ? Point{A.x + d / l1 * (a.p1.x - A.x), A.y + d / l1 * (a.p1.y - A.y)}
                           : Point{b.p0.x + (d - l1) / l2 * (b.p1.x - b.p0.x), b.p0.y + (d - l1) / l2 * (b.p1.y - b.p0.y)};
  // Layer 0 holds the pulses. Their Circle fills are the cores, one per trace, in trace order.
  const auto pulses = fills_in_layer(s, 0);
  std::vector<Point> cores;
  for (const auto& f : pulses)
    if (const auto* c = std::get_if<render::Circle>(&f.shape)) cores.push_back(c->center);
  ASSERT_EQ(cores.size(), 40u);
  EXPECT_NEAR(cores[0].x, at.x, 1e-9);
  EXPECT_NEAR(cores[0].y, at.y, 1e-9);
  // On a 1-pixel frame only traces longer than a pixel in total get a pulse.
  const render::Scene tiny = sub.at({0, 10.0f, 1, 1});
  EXPECT_EQ(count_of<render::StrokeCmd>(tiny), 40u * 6);
  size_t longer = 0, circles = 0;
  for (int t = 0; t < 40; ++t)
    longer += (0.08 + 0.35 * element_hash(t, 4)) * 1.4 + (0.08 + 0.35 * element_hash(t, 5)) * 1.4 > 1;
  for (const auto& f : all_of<render::FillCmd>(tiny)) circles += std::holds_alternative<render::Circle>(f.shape);
  EXPECT_EQ(circles, longer);
  // At least one of the 40 traces falls short.
  EXPECT_LT(longer, 40u);
}

TEST(PackNeon, HoloBandsWalkTheHueSectorsUnderATurn) {
  const Subject sub("bg-neo-holo-foil");
  // D = 300 is the band length. Centred and rotated, it still spans the 160x90 frame.
  const double w = 160, h = 90, D = 1.2 * (w + h);
  // Six bands, spread 1 and full saturation: band i sits at hue i/6 + 0.05 (the pulse's share).
  const render::Scene s =
      sub.draw(sub.with({{"bands", 6}, {"hueSpread", 1}, {"sat", 1}, {"speed", 0}}), {0, 10.0f, 160, 90});
  const auto bands = fills_in_layer(s, 0);
  ASSERT_EQ(bands.size(), 6u);
  // Band 0 sits at hue 0.05, six sectors across the circle. Green is 0.3 · 255 = 76.5, floored to
  // 76, so the colour is (255, 76, 0).
  const std::array<int, 3> expected[6] = {{255, 76, 0}, {178, 255, 0}, {0, 255, 76},
                                          {0, 178, 255}, {76, 0, 255}, {255, 0, 178}};
  for (size_t i = 0; i < 6; ++i) {
    const auto& g = brush_of<render::LinearGradient>(bands[i]);
    const Color c = g.stops[1].color;
    EXPECT_EQ((std::array<float, 3>{c.r, c.g, c.b}),
              (std::array<float, 3>{q(expected[i][0]), q(expected[i][1]), q(expected[i][2])}))
        << i;
    // With the default intensity of 0.8, the peak alpha is 0.35 + 0.28 = 0.63.
    EXPECT_EQ(alphas(g.stops), (std::vector<float>{0.0f, q8(0.35 + 0.35 * 0.8), 0.0f}));
    const auto& r = std::get<render::Rect>(bands[i].shape);
    // Each band is laid out about the origin, then its transform rotates it by −0.7 rad and moves
    // it to the frame centre.
    EXPECT_EQ(r.x0, -D / 2);
    EXPECT_EQ(r.x1, D / 2);
    // The gradient runs across the band, starting on its top edge.
    EXPECT_NEAR(g.start.y, r.y0, 1e-12);
    EXPECT_NEAR(bands[i].transform.a, std::cos(-0.7), 1e-12);
    EXPECT_NEAR(bands[i].transform.b, std::sin(-0.7), 1e-12);
    EXPECT_EQ((Point{bands[i].transform.e, bands[i].transform.f}), (Point{w / 2, h / 2}));
  }
  // The sheen starts a fifth of a frame width to the left.
  const auto sheen = fills_in_layer(s, 1);
  ASSERT_EQ(sheen.size(), 1u);
  // At width 160 the sheen's gradient starts at x = −32 − 40 = −72.
  EXPECT_EQ(brush_of<render::LinearGradient>(sheen[0]).start, (Point{-0.2 * w - 0.25 * w, 0}));
}

TEST(PackNeon, SkylineSplitsOnTheBeatAndLightsWindowsOnlyWhenLargeEnough) {
  const Subject sub("bg-neo-glitch-skyline");
  // base = 82.8 is the ground line of the skyline outline.
  const double u = 0.9, base = 0.92 * 90;
  // Collects the BezPath fills in command order: red copy, blue copy, main outline.
  auto paths = [](const render::Scene& s) {
    std::vector<const render::BezPath*> out;
    for (const auto& c : s.commands()) {
      if (const auto* f = std::get_if<render::FillCmd>(&c))
        if (const auto* p = std::get_if<render::BezPath>(&f->shape)) out.push_back(p);
    }
    return out;
  };
  // Frame 0: the glitch is on, the red copy shifted left by N and the blue one right.
  const render::Scene on = sub.at({0, 10.0f, 160, 90});
  auto p = paths(on);
  ASSERT_EQ(p.size(), 3u);
  // N = 18 · 0.6 · 0.9 = 9.72 px with the default glitch of 0.6.
  const double N = (4 + 14) * 0.6 * u;
  // points[2] is the outline's bottom-left corner.
  EXPECT_NEAR(p[0]->points[2].x, -N, 1e-9);
  EXPECT_NEAR(p[1]->points[2].x, N, 1e-9);
  EXPECT_EQ(p[2]->points[2], (Point{0, base}));
  // The vertical jitter Y lies within ±1.62 px. Building 0 takes all of it, building 1 takes 0.4
  // of it.
  const double Y = (element_hash(0, 9) - 0.5) * 6 * 0.6 * u;
  EXPECT_NEAR(p[2]->points[3].y, base - (0.12 + 0.45 * element_hash(0, 1)) * 90 + Y, 1e-9);
  EXPECT_NEAR(p[2]->points[7].y, base - (0.12 + 0.45 * element_hash(1, 1)) * 90 + 0.4 * Y, 1e-9);
  // A third of the way through the beat it is off: all three outlines coincide.
  const render::Scene off = sub.at({3, 10.0f, 160, 90});
  p = paths(off);
  EXPECT_EQ(p[0]->points, p[2]->points);
  EXPECT_EQ(p[1]->points, p[2]->points);
  // Windows live in the last layer and need u above 0.5.
  for (auto [height, lit] : {std::pair{50u, false}, {52u, true}}) {
    const render::Scene s = sub.at({3, 10.0f, 160, height});
    EXPECT_EQ(fills_in_layer(s, 1).empty(), !lit) << height;
  }
}

TEST(PackNeon, RainStreaksLeanAlongTheirGradient) {
  const Subject sub("bg-neo-rain");
  const render::Scene s = sub.at({5, 10.0f, 160, 90});
  // Layer 0 holds the streaks; more than 60 of the default 120 drops are on screen at frame 5.
  const auto streaks = fills_in_layer(s, 0);
  ASSERT_GT(streaks.size(), 60u);
  for (const auto& f : streaks) {
    const auto& rr = std::get<render::RoundedRect>(f.shape);
    const auto& g = brush_of<render::LinearGradient>(f);
    // The gradient is inset horizontally by the corner radius at both ends and runs from the top
    // edge to the bottom edge.
    const double d = rr.radii[0];
    EXPECT_NEAR(g.start.x, rr.rect.x0 + d, 1e-9);
    EXPECT_EQ(g.start.y, rr.rect.y0);
    EXPECT_NEAR(g.end.x, rr.rect.x1 - d, 1e-9);
    EXPECT_EQ(g.end.y, rr.rect.y1);
    // The horizontal lean is 0.12 of the streak's height; a 20 px streak leans 2.4 px.
    EXPECT_NEAR(g.end.x - g.start.x, 0.12 * (rr.rect.y1 - rr.rect.y0), 1e-9);
    // Each streak fades in from a transparent top.
    EXPECT_EQ(g.stops[0].color.a, 0.0f);
  }
  const auto glow = fills_in_layer(s, 1);
  ASSERT_EQ(glow.size(), 1u);
  // The street glow covers the bottom fifth of the frame, from y = 72 to 90.
  EXPECT_EQ(std::get<render::Rect>(glow[0].shape), (render::Rect{0, 72, 160, 90}));
  // The middle stop's alpha is 0.12 + 0.1 · 0.0625 = 0.12625 before q8.
  EXPECT_EQ(brush_of<render::LinearGradient>(glow[0]).stops[1].color.a, q8(0.12 + 0.1 * std::pow(0.5, 4)));
}

TEST(PackNeon, TerrainRowsWidenTowardsTheViewerUnderTheSun) {
  const Subject sub("bg-neo-terrain");
  const double w = 160, h = 90, u = 0.9;
  // cols = 8 gives eight segments per row, 24 strokes per row over three passes.
  const render::Scene s = sub.draw(sub.with({{"cols", 8}}), {0, 10.0f, 160, 90});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size() % (3 * 8), 0u);
  for (size_t row = 0; row < strokes.size() / 24; ++row) {
    // The first core of a row is stroke 2 and the last core is stroke 23.
    const Point left = line_of(strokes[24 * row + 2]).p0, right = line_of(strokes[24 * row + 23]).p1;
    EXPECT_NEAR(left.x + right.x, w, 1e-9);  // symmetric about the centre
    const double span = right.x - left.x;
    // Each row's spread sets its base line: 0.55 w p on each side, p = 0.5 + 1.4 U^2.
    const double U2 = (span / (1.1 * w) - 0.5) / 1.4;
    // The left end may rise above the row's base line by up to 40u · U², but never drop below it.
    EXPECT_GE(left.y, 0.48 * h + 0.52 * h * U2 - 40 * u * U2 - 1e-9);
    EXPECT_LE(left.y, 0.48 * h + 0.52 * h * U2 + 1e-9);
  }
  // R = 14 · 0.9 · 1.105 ≈ 13.92 with intensity 0.7.
  const double R = 14 * u * (1 + 0.15 * 0.7);
  const auto& sun = fill(s, 2);
  // The sun is centred at (80, ≈34.85) with a halo radius of ≈22.28.
  EXPECT_EQ(std::get<render::Circle>(sun.shape), (render::Circle{{w / 2, 0.48 * h - 0.6 * R}, 1.6 * R}));
  EXPECT_EQ(alphas(brush_of<render::RadialGradient>(sun).stops), (std::vector<float>{q(242), q(102), 0.0f}));
}

TEST(PackNeon, TrailHeadsSitOnThePathWithoutTheSway) {
  const Subject sub("bg-neo-light-trails");
  for (double intensity : {0.0, 1.0}) {
    // Six segments leave five drawn per trail, because the last is transparent: 9 trails × 5 × 3 =
    // 135 strokes.
    const render::Scene s = sub.draw(sub.with({{"intensity", intensity}, {"segments", 6}}), {7, 10.0f, 160, 90});
    const auto strokes = all_of<render::StrokeCmd>(s);
    // The last segment of each trail has alpha 0 and is not drawn.
    ASSERT_EQ(strokes.size(), 9u * 5 * 3);
    const auto heads = fills_in_layer(s, 0);
    ASSERT_EQ(heads.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      const Point p0 = line_of(strokes[15 * i + 2]).p0;
      const Point head = brush_of<render::RadialGradient>(heads[i]).start_center;
      EXPECT_EQ(head.x, p0.x);
      // The arc amplitude a ranges from 4.5 to 20.7 px at height 90.
      const double a = (0.05 + 0.18 * element_hash(i, 2)) * 90;
      // The sway is applied to the path, not to the head. At intensity 0 the head sits exactly on
      // the first segment's start.
      const double sway = 0.3 * intensity * a * std::sin(std::numbers::pi * 0.7 + i);
      EXPECT_NEAR(p0.y - head.y, sway, 1e-9) << i;
      for (size_t j = 1; j < 5; ++j) {
        // Along a trail, segment widths strictly shrink and core alphas never rise.
        EXPECT_LT(strokes[15 * i + 3 * j].style.width, strokes[15 * i + 3 * j - 3].style.width);
        EXPECT_LE(solid(strokes[15 * i + 3 * j + 2].brush).a, solid(strokes[15 * i + 3 * j - 1].brush).a);
      }
    }
  }
}

TEST(PackNeon, SignTubesDrawFourPassesOfTheirShapeAndBuzzOnTheFrameCount) {
  const Subject sub("bg-neo-sign");
  // 14 is the slider maximum, so every shape kind is likely to appear.
  const render::Scene s = sub.draw(sub.with({{"signs", 14}}), {9, 10.0f, 160, 90});
  const auto strokes = all_of<render::StrokeCmd>(s);
  // Each sign is drawn as four strokes: haze, glow, tube, and hot core.
  ASSERT_EQ(strokes.size(), 14u * 4);
  for (size_t i = 0; i < 14; ++i) {
    const auto* k = &strokes[4 * i];
    // The tube width t ranges from 1.26 to 2.16. For t = 1.5 the core is max(0.6, 0.6) = 0.6.
    const double t = k[2].style.width;
    EXPECT_NEAR(t, (1.4 + element_hash(i, 8)) * 0.9, 1e-12);
    EXPECT_NEAR(k[0].style.width, 3.5 * t, 1e-12);
    EXPECT_NEAR(k[1].style.width, 2 * t, 1e-12);
    EXPECT_EQ(k[3].style.width, std::max(0.4 * t, 0.6));
    EXPECT_EQ(solid(k[3].brush).r, 1.0f);
    // Z, the shape's size, ranges from 9.9 to 19.8 px.
    const double Z = (0.5 + 0.5 * element_hash(i, 3)) * 22 * 0.9;
    // Each sign is placed between 15% and 85% of the width, by its transform.
    EXPECT_NEAR(k[0].transform.e, (0.15 + 0.7 * element_hash(i, 1)) * 160, 1e-9);
    const auto& p = std::get<render::BezPath>(k[0].shape);
    // h_4 picks one of four kinds, with 7, 4, 25 and 11 points. Only kinds 0 and 3 are closed.
    const int kind = static_cast<int>(std::floor(4 * element_hash(i, 4)));
    const size_t points[4] = {7, 4, 25, 11};
    EXPECT_EQ(p.points.size(), points[kind]) << i;
    EXPECT_EQ(p.verbs.back() == render::PathVerb::Close, kind == 0 || kind == 3) << i;
    if (kind == 3) EXPECT_NEAR(p.points[0].y, -Z, 1e-9);
    if (kind == 2) EXPECT_NEAR(p.points[24].x, Z * std::cos(5.15221195188726 - 0.4), 1e-9);
  }
  // The same beat at twice the frame rate: decay and flicker agree, the buzz does not.
  const json calm = sub.with({{"intensity", 0}}), buzzing = sub.with({{"intensity", 1}});
  EXPECT_EQ(fingerprint(sub.draw(calm, {10, 10.0f, 160, 90})), fingerprint(sub.draw(calm, {20, 20.0f, 160, 90})));
  EXPECT_NE(fingerprint(sub.draw(buzzing, {10, 10.0f, 160, 90})),
            fingerprint(sub.draw(buzzing, {20, 20.0f, 160, 90})));
}

TEST(PackNeon, IntensityRevealsDataStreams) {
  const Subject sub("bg-neo-data-stream");
  // Each of the 26 default streams gets a column about 6.15 px wide.
  const double w = 160, c = w / 26;
  for (double intensity : {0.0, 1.0}) {
    const render::Scene s = sub.draw(sub.with({{"intensity", intensity}}), {3, 10.0f, 160, 90});
    std::set<long> shown;
    for (const auto& f : fills_in_layer(s, 0))
      if (const auto* rr = std::get_if<render::RoundedRect>(&f.shape)) {
        const double xc = (rr->rect.x0 + rr->rect.x1) / 2;
        // A block centred at (i + 0.5)c maps back to stream i.
        shown.insert(std::lround(xc / c - 0.5));
        EXPECT_NEAR(rr->rect.x1 - rr->rect.x0, 0.6 * c, 1e-9);
        // The radius is 0.18 of the block width, capped at half of its shorter side.
        EXPECT_NEAR(rr->radii[0], std::min(0.18 * 0.6 * c, 0.5 * std::min(0.6 * c, rr->rect.y1 - rr->rect.y0)), 1e-12);
      }
    std::set<long> expected;
    for (int i = 0; i < 26; ++i)
      if (element_hash(i, 9) <= 0.85 + 0.1 * intensity) expected.insert(i);
    // A stream may have no lit block this run, never a block outside the shown streams.
    for (long i : shown) EXPECT_TRUE(expected.count(i)) << i;
    // Up to three shown streams may have no lit block in a given draw.
    EXPECT_GE(shown.size() + 3, expected.size());
  }
  const auto band = fills_in_layer(sub.at({0, 10.0f, 160, 90}), 1);
  ASSERT_EQ(band.size(), 1u);
  const double F = 0.15;
  // The scan band at frame 0 is centred at wrap01(0.3) · 90 = 27 and extends 7.2 px (8u) either
  // side.
  EXPECT_EQ(std::get<render::Rect>(band[0].shape), (render::Rect{0, wrap01(2 * F) * 90 - 7.2, 160, wrap01(2 * F) * 90 + 7.2}));
}

}  // namespace
}  // namespace melvox::component::bgtest

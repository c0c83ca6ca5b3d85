// The Organic pack: catalogue, and each figure at the moments its look depends on.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::BezPath;
using render::Circle;
using render::Line;
constexpr double kPi = std::numbers::pi;

// Builds a position select with the given default, ending in pos like the Minimal entries.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// Every slider built here sits in the Layout group, even the petal and firefly counts. rest
// carries default|min|max|step.
std::string sl(const char* key, const char* label, const char* rest) {
  return std::string("slider|") + key + "|" + label + "|Layout|" + rest;
}
// Every colour control built here sits in the Colors group.
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Takes the list by value and appends the font select, then the showText toggle defaulting to
// true. So each Organic entry ends with these two controls, in that order.
std::vector<std::string> with_tail(std::vector<std::string> f, const char* font) {
  f.push_back(std::string("select|font|Font|Type|") + font + "|font");
  f.push_back("toggle|showText|Show timecode|Options|true");
  return f;
}
// Tag order is mood, energy, both formats, then one topic, which is nature unless given.
std::vector<std::string> tags(const char* mood, const char* energy, const char* topic = "topic:nature") {
  return {mood, energy, "format:music", "format:podcast", topic};
}

const BezPath& path_of(const render::Command& c) { return shape_of<BezPath>(c); }
// std::get throws bad_variant_access when the brush is not a radial gradient, so a wrong brush
// fails the test.
const render::RadialGradient& radial_of(const render::Brush& b) { return std::get<render::RadialGradient>(b); }

TEST(TvpackNature, CatalogueAndSchemas) {
  // Built with the helpers, so each entry lists only its own controls before the shared tail.
  const std::vector<EntryWant> pack = {
      {"tvn-moon-phase", "Moon Phase",
       "A moon that waxes from new to full across the song, beneath a quiet field of stars.", "#e7e5e4",
       tags("mood:dreamy", "energy:low"),
       with_tail({pos("top-right"), sl("size", "Size", "200|90|460|1"), colour("moonColor", "Moon", "#f5f5f4"),
                  colour("shadowColor", "Shadow", "#1c1917"), colour("starColor", "Stars", "#a8a29e"),
                  colour("textColor", "Text", "#e7e5e4")},
                 "montserrat")},
      {"tvn-sun-arc", "Sun Arc", "A sun travelling a dotted arc from dawn to dusk; the sky halo warms as it sets.",
       "#fbbf24", tags("mood:warm", "energy:low"),
       with_tail({pos("bottom-center"), sl("size", "Size", "300|140|620|1"), colour("sunColor", "Dawn sun", "#fbbf24"),
                  colour("setColor", "Dusk sun", "#f97316"), colour("arcColor", "Arc", "#78716c"),
                  colour("textColor", "Text", "#fafaf9")},
                 "poppins")},
      {"tvn-hourglass", "Hourglass",
       "An elegant hourglass \u2014 the top sand drains into the bottom as the song plays.", "#d6b06a",
       tags("mood:calm", "energy:low"),
       with_tail({pos("bottom-right"), sl("size", "Size", "220|100|480|1"), colour("frameColor", "Frame", "#a8a29e"),
                  colour("sandColor", "Sand", "#d6b06a"), colour("glassColor", "Glass", "#e7e5e4"),
                  colour("textColor", "Text", "#fafaf9")},
                 "montserrat")},
      {"tvn-growing-vine", "Growing Vine",
       "A curved vine draws itself across an edge with progress, sprouting leaves as it grows.", "#65a30d",
       tags("mood:calm", "energy:low"),
       with_tail({pos("bottom-center"), sl("size", "Length", "540|200|900|1"), colour("vineColor", "Vine", "#4d7c0f"),
                  colour("leafColor", "Leaf", "#65a30d"), colour("tipColor", "Tip bud", "#a3e635"),
                  colour("textColor", "Text", "#fafaf9")},
                 "poppins")},
      {"tvn-tide-line", "Tide Line",
       "Gentle waves rise inside a tall glass column as the song plays, swaying with the beat.", "#38bdf8",
       tags("mood:calm", "energy:low", "topic:water"),
       with_tail({pos("bottom-left"), sl("size", "Height", "320|140|600|1"), colour("waterColor", "Water", "#38bdf8"),
                  colour("deepColor", "Deep", "#0369a1"), colour("glassColor", "Glass", "#cbd5e1"),
                  colour("textColor", "Text", "#f0f9ff")},
                 "montserrat")},
      {"tvn-lotus-bloom", "Lotus Bloom",
       "A lotus whose petals open progressively with the song; the timecode rests at its heart.", "#f9a8d4",
       tags("mood:romantic", "energy:low"),
       with_tail({pos("bottom-right"), sl("size", "Size", "240|120|520|1"), sl("petals", "Petals", "8|5|14|1"),
                  colour("petalColor", "Petal", "#f9a8d4"), colour("innerColor", "Inner", "#fbcfe8"),
                  colour("centerColor", "Center", "#fde68a"), colour("textColor", "Text", "#7c2d51")},
                 "poppins")},
      {"tvn-season-ring", "Season Ring", "A four-season ring with a leaf marker orbiting once across the whole song.",
       "#84cc16", tags("mood:nostalgic", "energy:low"),
       with_tail({pos("top-left"), sl("size", "Size", "220|110|480|1"), colour("springColor", "Spring", "#84cc16"),
                  colour("summerColor", "Summer", "#facc15"), colour("autumnColor", "Autumn", "#ea580c"),
                  colour("winterColor", "Winter", "#93c5fd")},
                 "montserrat")},
      {"tvn-firefly-jar", "Firefly Jar",
       "Fireflies in a jar light up one-by-one with progress, drifting and pulsing on the beat.", "#fde047",
       tags("mood:dreamy", "energy:mid"),
       with_tail({pos("bottom-right"), sl("size", "Size", "240|120|500|1"), sl("count", "Fireflies", "16|6|36|1"),
                  colour("glowColor", "Firefly", "#fde047"), colour("jarColor", "Jar", "#bbf7d0"),
                  colour("lidColor", "Lid", "#a8a29e"), colour("textColor", "Text", "#1c1917")},
                 "montserrat")},
      {"tvn-mountain-dial", "Mountain Sun Dial",
       "A minimal mountain ridge swept by a sundial shadow edge that tracks progress.", "#fcd34d",
       tags("mood:warm", "energy:low"),
       with_tail({pos("bottom-center"), sl("size", "Width", "520|220|900|1"), colour("lightColor", "Lit ridge", "#fcd34d"),
                  colour("shadowColor", "Shadowed", "#44403c"), colour("skyColor", "Sky glow", "#fb923c"),
                  colour("textColor", "Text", "#fafaf9")},
                 "oswald")},
      {"tvn-rain-gauge", "Rain Gauge", "A slim gauge filling with rippling water, a droplet falling on every beat.",
       "#60a5fa", tags("mood:calm", "energy:low", "topic:water"),
       with_tail({pos("bottom-left"), sl("size", "Height", "340|160|620|1"), colour("waterColor", "Water", "#60a5fa"),
                  colour("gaugeColor", "Gauge", "#94a3b8"), colour("dropColor", "Droplet", "#bfdbfe"),
                  colour("textColor", "Text", "#f0f9ff")},
                 "oswald")},
  };
  expect_pack(pack, "Organic", "tvg-split-line");
}

TEST(TvpackNature, ClocksAndTheirToggle) {
  struct Case {
    const char* id;
    double t, p;
    const char* text;
    const char* font;
  };
  // 59.999 truncates to 0:59, and 4503.2 s shows 75:03 with no hours. −3 clamps to 0:00. The sun
  // arc adds the default duration after a spaced slash. The rain gauge prefixes a whole percent
  // and keeps hundredths, and a negative time gives 0% and 0:00.00.
  const Case cases[] = {
      {"tvn-moon-phase", 59.999, 0, "0:59", "montserrat"},   {"tvn-sun-arc", 61, 0.3, "1:01  /  3:20", "poppins"},
      {"tvn-hourglass", 4503.2, 0, "75:03", "montserrat"},   {"tvn-growing-vine", -3, 0, "0:00", "poppins"},
      {"tvn-tide-line", 60, 0, "1:00", "montserrat"},        {"tvn-lotus-bloom", 7, 0, "0:07", "poppins"},
      {"tvn-season-ring", 225, 0, "3:45", "montserrat"},     {"tvn-firefly-jar", 5, 0, "0:05", "montserrat"},
      {"tvn-mountain-dial", 90, 0.5, "1:30", "oswald"},      {"tvn-rain-gauge", 65.25, 0.42, "42%  \u00b7  1:05.25", "oswald"},
      {"tvn-rain-gauge", -1, 0, "0%  \u00b7  0:00.00", "oswald"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(draws_text(render_tv(c.id, {}, {.time_sec = c.t, .progress = c.p}), c.text, c.font)) << c.id;
    // Turning showText off must remove every glyph run, whatever the time.
    EXPECT_TRUE(all_of<render::GlyphsCmd>(render_tv(c.id, {{"showText", false}}, {.time_sec = c.t})).empty()) << c.id;
  }
  // Only the boolean true shows the clock.
  EXPECT_TRUE(all_of<render::GlyphsCmd>(render_raw("tvn-season-ring", {{"showText", "true"}})).empty());
}

TEST(TvpackNature, MoonWaxesUnderFixedStars) {
  // For size 200 at top-right the moon's centre x is 1920 − 76.8 − 200 + 100 = 1743.2, and R =
  // 0.42 × 200 = 84.
  const double S = 200, R = 84, cx = 1920 - 76.8 - S + 0.5 * S;
  for (const double p : {0.0, 0.5, 1.0}) {
    const auto s = render_tv("tvn-moon-phase", {{"showText", false}}, {.progress = p});
    // Fourteen star fills, two circle fills, the shadow path, then one stroke.
    ASSERT_EQ(kinds(s), std::string(17, 'F') + "S");
    const auto& shadow = path_of(s.commands()[16]);
    // Of the 99 points, the last 49 (indices 50 to 98) trace the terminator from π/2 down to −π/2
    // in steps of π/48.
    ASSERT_EQ(shadow.points.size(), 99u);
    EXPECT_EQ(solid(fill_at(s, 16).brush), hex(0x1c1917, 235));
    // The terminator: at half the disc it is the vertical diameter, at full the left limb again.
    for (size_t i = 50; i < 99; ++i) {
      // The factor 1 − 2p sweeps the terminator from the right limb at p = 0, through the centre
      // line at 0.5, to the left limb at 1.
      const double want = cx + (1 - 2 * p) * R * std::cos(kPi / 2 - static_cast<double>(i - 50) * kPi / 48);
      EXPECT_NEAR(shadow.points[i].x, want, 1e-9) << p << " " << i;
    }
  }
  // The stars keep their places from frame to frame; only size and alpha twinkle.
  const auto a = render_tv("tvn-moon-phase", {}, {.frame = 0});
  const auto b = render_tv("tvn-moon-phase", {}, {.frame = 7});
  // The first 14 fills are the stars.
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(shape_of<Circle>(a.commands()[i]).center, shape_of<Circle>(b.commands()[i]).center);
    // Each star's alpha stays between 153/255 and 217/255, that is 0.6 to 0.85.
    const float al = solid(fill_at(a, i).brush).a;
    EXPECT_GE(al, 153 / 255.0f);
    EXPECT_LE(al, 217 / 255.0f);
  }
  // The disc sways, the glow does not.
  const auto sw = render_tv("tvn-moon-phase", {}, {.frame = 7});
  EXPECT_NEAR(shape_of<Circle>(sw.commands()[14]).center.x, cx, 1e-9);
  // The disc (command 15) moves by 0.012 × S × sin(π·frame/15), so the sway repeats every 30
  // frames. At frame 7 that is 2.4 × sin(7π/15).
  EXPECT_NEAR(shape_of<Circle>(sw.commands()[15]).center.x, cx + 0.012 * S * std::sin(kPi * 7 / 15), 1e-9);
}

TEST(TvpackNature, SunCrossesTheArcAndWarms) {
  // Size 300 at the bottom centre: horizon centre (960, 988.8), radii 138 x 140.4.
  auto s = render_tv("tvn-sun-arc", {{"showText", false}}, {.progress = 0});
  // One stroke, then 30 fills (29 arc dots, then a circle at index 30), eight ray strokes, and the
  // sun at 39.
  ASSERT_EQ(kinds(s), "S" + std::string(30, 'F') + std::string(8, 'S') + "F");
  // Dots 0, 14 and 28 are the ends and the middle of the 29, and they are drawn at alpha 153. Dot
  // 1 shows that the others are fainter, at 64.
  for (const int j : {0, 14, 28}) {
    EXPECT_NEAR(shape_of<Circle>(s.commands()[1 + j]).radius, 2.4, 1e-12);
    EXPECT_EQ(solid(fill_at(s, 1 + j).brush), hex(0x78716c, 153));
  }
  EXPECT_EQ(solid(fill_at(s, 2).brush), hex(0x78716c, 64));
  const auto& sun = shape_of<Circle>(s.commands()[39]);
  // At progress 0 the sun sits on the horizon at 960 − 138 = 822. At progress 1 it sits at 960 +
  // 138 = 1098.
  EXPECT_NEAR(sun.center.x, 822, 1e-9);
  EXPECT_NEAR(sun.center.y, 988.8, 1e-9);
  EXPECT_EQ(solid(fill_at(s, 39).brush), hex(0xfbbf24));
  // The circle at index 30 grows from 45 (0.15 × 300) at the start to 72 (0.24 × 300) at the end.
  EXPECT_NEAR(shape_of<Circle>(s.commands()[30]).radius, 45, 1e-9);
  s = render_tv("tvn-sun-arc", {{"showText", false}}, {.progress = 1});
  EXPECT_NEAR(shape_of<Circle>(s.commands()[39]).center.x, 1098, 1e-9);
  EXPECT_EQ(solid(fill_at(s, 39).brush), hex(0xf97316));
  EXPECT_NEAR(shape_of<Circle>(s.commands()[30]).radius, 72, 1e-9);
  // Halfway the colour is mixed per channel and rounded: (251+249)/2, (191+115)/2, (36+22)/2.
  s = render_tv("tvn-sun-arc", {{"showText", false}}, {.progress = 0.5});
  EXPECT_EQ(solid(fill_at(s, 39).brush), hex(0xfa991d));
  // The rays reach 1.95 r on the beat; without a tempo they stay there.
  for (const uint32_t f : {0u, 5u}) {
    s = render_tv("tvn-sun-arc", {{"showText", false}}, {.frame = f, .frames_per_beat = 0.5f});
    const auto& ray = shape_of<Line>(s.commands()[31]);
    EXPECT_NEAR(ray.p1.x - ray.p0.x, 0.7 * 15, 1e-9);
  }
}

TEST(TvpackNature, HourglassSandAndStream) {
  const double S = 220;
  // At both ends there is one fill fewer and one stroke fewer than mid-song.
  EXPECT_EQ(kinds(render_tv("tvn-hourglass", {{"showText", false}}, {.progress = 0})), "FFSFF");
  EXPECT_EQ(kinds(render_tv("tvn-hourglass", {{"showText", false}}, {.progress = 1})), "FFSFF");
  auto s = render_tv("tvn-hourglass", {{"showText", false}}, {.progress = 0.5, .frame = 0});
  ASSERT_EQ(kinds(s), "FFFSSFF");
  // Commands 1 and 2 are the upper and lower sand, half way through.
  const auto& upper = path_of(s.commands()[1]);
  const auto& lower = path_of(s.commands()[2]);
  // Both sand tops are 0.31 × 220 = 68.2 wide.
  EXPECT_NEAR(upper.points[1].x - upper.points[0].x, 0.31 * S, 1e-9);
  EXPECT_NEAR(lower.points[1].x - lower.points[0].x, 0.31 * S, 1e-9);
  EXPECT_EQ(solid(stroke_at(s, 3).brush), hex(0xd6b06a, 255));  // on the half beat
  // The pile at the end is a rectangle from the waist to the bottom.
  s = render_tv("tvn-hourglass", {{"showText", false}}, {.progress = 1});
  const auto& pile = path_of(s.commands()[1]);
  // Matching x at points 0 and 3 and a height of 0.5 × 220 = 110 make the pile straight-sided.
  EXPECT_NEAR(pile.points[0].x, pile.points[3].x, 1e-9);
  EXPECT_NEAR(pile.points[3].y - pile.points[0].y, 0.5 * S, 1e-9);
}

TEST(TvpackNature, VineGrowsLeavesAlongItsLength) {
  // Size 540 centred gives x = (1920 − 540) / 2 = 690. k = 0.16 × 540 = 86.4 sets the leaf scale.
  const double S = 540, k = 0.16 * S, x = 690;
  auto s = render_tv("tvn-growing-vine", {{"showText", false}}, {.progress = 0.3});
  ASSERT_EQ(kinds(s), "SFFFF");
  const auto& vine = path_of(s.commands()[0]);
  // The vine is sampled at 64ths of its length up to progress. At 0.3 that gives twenty points,
  // the last at 19/64, which is 850.3125.
  ASSERT_EQ(vine.points.size(), 20u);
  EXPECT_NEAR(vine.points.back().x, x + 19.0 / 64 * S, 1e-9);
  const auto& full = path_of(s.commands()[1]);
  const auto& young = path_of(s.commands()[2]);
  // A full leaf is 1.1 × 0.4 × k = 38.016 wide from point 0 to point 2. The younger one is scaled
  // by 0.12.
  EXPECT_NEAR(full.points[2].x - full.points[0].x, 1.1 * 0.4 * k, 1e-9);
  EXPECT_NEAR(young.points[2].x - young.points[0].x, 1.1 * 0.4 * k * 0.12, 1e-9);
  // The first leaf hangs below the vine, the second stands above it.
  EXPECT_GT(full.points[1].y, full.points[0].y);
  EXPECT_LT(young.points[1].y, young.points[0].y);
  // The bud (command 4) sits exactly at progress, at 852, past the last vine sample.
  EXPECT_NEAR(shape_of<Circle>(s.commands()[4]).center.x, x + 0.3 * S, 1e-9);
  // At the start: no length, no leaf, the bud at V(0.001); at the end five full leaves and one at 0.6.
  s = render_tv("tvn-growing-vine", {{"showText", false}}, {.progress = 0});
  ASSERT_EQ(kinds(s), "SFF");
  // At progress 0 the path still has two points.
  EXPECT_EQ(path_of(s.commands()[0]).points.size(), 2u);
  EXPECT_NEAR(shape_of<Circle>(s.commands()[2]).center.x, x + 0.001 * S, 1e-9);
  s = render_tv("tvn-growing-vine", {{"showText", false}}, {.progress = 1});
  ASSERT_EQ(kinds(s), "S" + std::string(8, 'F'));
  EXPECT_NEAR(path_of(s.commands()[6]).points[2].x - path_of(s.commands()[6]).points[0].x, 1.1 * 0.4 * k * 0.6,
              1e-9);
  // Without a tempo the bud keeps its largest radius.
  s = render_tv("tvn-growing-vine", {{"showText", false}}, {.frame = 3, .frames_per_beat = 0});
  // With frames_per_beat 0 the bud radius is 0.126 × 86.4 = 10.8864 on any frame.
  EXPECT_NEAR(shape_of<Circle>(s.commands().back()).radius, 0.126 * k, 1e-9);
}

TEST(TvpackNature, TideFillsInsideItsClip) {
  auto s = render_tv("tvn-tide-line", {}, {.progress = 1});
  // Fill, layer push, water fill, pop, four strokes, clock. The water is drawn inside the pushed
  // clip.
  ASSERT_EQ(kinds(s), "FLFPSSSSG");
  const auto& water = path_of(s.commands()[2]);
  EXPECT_EQ(water.points.size(), 44u);
  // At full progress the water's top point sits at the column top: 1080 − 76.8 − 320 = 683.2.
  const double S = 320, y = 1080 - 76.8 - S;
  EXPECT_NEAR(water.points[1].y, y, 1e-9);
  // The water gradient runs from waterColor at alpha 217 to deepColor at alpha 242.
  const auto& g = std::get<render::LinearGradient>(fill_at(s, 2).brush);
  EXPECT_EQ(g.stops[0].color, hex(0x38bdf8, 217));
  EXPECT_EQ(g.stops[1].color, hex(0x0369a1, 242));
  // The clip's corner radius is 0.32 of the column width 0.3 × 320, which is 30.72.
  EXPECT_NEAR(std::get<render::RoundedRect>(at<render::PushLayerCmd>(s, 1).clip).radii[0], 0.32 * 0.3 * S, 1e-9);
}

TEST(TvpackNature, LotusOpensPetalByPetal) {
  // Each petal is drawn pointing up in its own space, so its length is minus the y of point 3
  // before the transform turns it.
  auto petal_len = [](const render::Scene& s, size_t i) { return -path_of(s.commands()[i]).points[3].y; };
  const double R = 0.42 * 240;
  auto s = render_tv("tvn-lotus-bloom", {{"showText", false}}, {.progress = 0.5});
  // 18 fills: 8 outer petals, 8 inner ones, then two more.
  ASSERT_EQ(kinds(s), std::string(18, 'F'));
  for (size_t i = 0; i < 8; ++i) {
    // Half way through, the first four of eight outer petals are open at full length R and alpha
    // 242. The rest wait at 0.45 R and alpha 31.
    EXPECT_NEAR(petal_len(s, i), i < 4 ? R : 0.45 * R, 1e-9) << i;
    EXPECT_EQ(solid(fill_at(s, i).brush).a, (i < 4 ? 242 : 31) / 255.0f) << i;
  }
  s = render_tv("tvn-lotus-bloom", {{"showText", false}}, {.progress = 0});
  // Inner petals grow with the song: 0.3 R at alpha 102 at the start, 0.65 R at alpha 204 at the
  // end.
  EXPECT_NEAR(petal_len(s, 8), 0.3 * R, 1e-9);
  EXPECT_EQ(solid(fill_at(s, 8).brush), hex(0xfbcfe8, 102));
  s = render_tv("tvn-lotus-bloom", {{"showText", false}}, {.progress = 1});
  EXPECT_NEAR(petal_len(s, 9), 0.65 * R, 1e-9);
  EXPECT_EQ(solid(fill_at(s, 9).brush), hex(0xfbcfe8, 204));
  // Petal 2 of 8 points to three o'clock: rotated a quarter turn clockwise about the centre.
  const auto& m = fill_at(s, 2).transform;
  EXPECT_NEAR(m.a, 0, 1e-12);
  EXPECT_NEAR(m.b, 1, 1e-12);
  const struct {
    double petals;
    size_t n;
  } counts[] = {{7.5, 8}, {4, 5}, {20, 14}};
  for (const auto& c : counts)
    EXPECT_EQ(kinds(render_raw("tvn-lotus-bloom", {{"petals", c.petals}, {"size", 240}})).size(), 2 * c.n + 2)
        << c.petals;
}

TEST(TvpackNature, SeasonLeafOrbitsOnce) {
  // Top-left size 220 puts the ring centre at 76.8 + 110 = 186.8 on both axes, with R = 0.4 × 220
  // = 88.
  const double c = 76.8 + 110, R = 88;
  struct Case {
    double p;
    double x, y;
    uint32_t season;
  } cases[] = {{0, c, c - R, 0x84cc16}, {0.25, c + R, c, 0xfacc15}, {1, c, c - R, 0x93c5fd}};
  for (const Case& k : cases) {
    const auto s = render_tv("tvn-season-ring", {{"showText", false}}, {.progress = k.p});
    ASSERT_EQ(kinds(s), "SSSSFF");
    // The first radial stop of fill 4 carries the current season's colour at alpha 179.
    EXPECT_EQ(radial_of(fill_at(s, 4).brush).stops[0].color, hex(k.season, 179)) << k.p;
    EXPECT_NEAR(fill_at(s, 5).transform.e, k.x, 1e-9) << k.p;
    EXPECT_NEAR(fill_at(s, 5).transform.f, k.y, 1e-9) << k.p;
  }
  // With every default, the second ring stroke is summer at alpha 217.
  EXPECT_EQ(solid(stroke_at(render_tv("tvn-season-ring"), 1).brush), hex(0xfacc15, 217));
}

TEST(TvpackNature, FirefliesLightInIndexOrder) {
  auto lit = [](const render::Scene& s) {
    size_t n = 0;
    // Lit fireflies are the fills brushed with a radial gradient.
    for (const auto* f : all_of<render::FillCmd>(s)) n += std::holds_alternative<render::RadialGradient>(f->brush);
    return n;
  };
  auto bugs = [&lit](const render::Scene& s) {
    const std::string k = kinds(s);
    // Fills between the layer push and the pop, minus the lit count, leave one fill per firefly.
    return k.find('P') - k.find('L') - 1 - lit(s);  // every lit firefly is two fills
  };
  const struct {
    double p;
    size_t lit;
  } cases[] = {{0, 0}, {0.01, 1}, {0.5, 8}, {1, 16}};
  for (const auto& c : cases) EXPECT_EQ(lit(render_tv("tvn-firefly-jar", {}, {.progress = c.p})), c.lit) << c.p;
  // Count 5.5 rounds up to the minimum 6, and 40 clamps to the maximum 36.
  EXPECT_EQ(bugs(render_tv("tvn-firefly-jar", {{"count", 5.5}})), 6u);
  EXPECT_EQ(bugs(render_tv("tvn-firefly-jar", {{"count", 40}})), 36u);
  // With no settings at all, the count also ends at 6.
  EXPECT_EQ(bugs(render_raw("tvn-firefly-jar", json::object())), 6u);
}

TEST(TvpackNature, MountainShadowEdgeAndItsClock) {
  // Width 520 centred gives x = 700.
  const double Z = 520, x = 700;
  for (const double p : {0.0, 1.0}) {
    const auto s = render_tv("tvn-mountain-dial", {}, {.progress = p});
    ASSERT_EQ(kinds(s), "FFLFPSG");
    // The shadow edge (command 5) moves from x to x + 520 across the song.
    EXPECT_NEAR(shape_of<Line>(s.commands()[5]).p0.x, x + p * Z, 1e-9);
    // The clock centre is held between 8% and 92% of the ridge width: 741.6 at the start and
    // 1178.4 at the end.
    const double cx = p == 0 ? x + 0.08 * Z : x + 0.92 * Z;
    // The glyph origin is 960 left of that centre.
    EXPECT_NEAR(glyph_transform(s).e, cx - 960, 1e-9);
  }
}

TEST(TvpackNature, RainGaugeDropletStaysAboveTheWater) {
  // Full: no droplet.
  EXPECT_EQ(kinds(render_tv("tvn-rain-gauge", {{"showText", false}}, {.progress = 1})),
            "FLFP" + std::string(12, 'S'));
  // Empty: the droplet falls through the tube; near the water it is gone.
  EXPECT_EQ(kinds(render_tv("tvn-rain-gauge", {{"showText", false}}, {.frame = 0})),
            "FLFP" + std::string(12, 'S') + "F");
  // Frame 29 of a 30-frame beat is the end of the fall, near the water, and the droplet is no
  // longer drawn.
  EXPECT_EQ(kinds(render_tv("tvn-rain-gauge", {{"showText", false}}, {.frame = 29, .frames_per_beat = 30})),
            "FLFP" + std::string(12, 'S'));
}

}  // namespace
}  // namespace melvox::component::tvtest

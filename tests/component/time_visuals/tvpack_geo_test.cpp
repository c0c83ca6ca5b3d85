// The Geometric pack: catalogue, and each figure at the moments that matter.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Circle;
using render::Line;
using render::Rect;
constexpr double kPi = std::numbers::pi;

// Every Geometric member carries the same format tags and topic:abstract, plus its own mood and
// energy tags.
std::vector<std::string> tags(const char* mood, const char* energy) {
  return {mood, energy, "format:music", "format:podcast", "topic:abstract"};
}
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// Slider in the Layout group. rest supplies the default, bounds and step verbatim, e.g.
// "220|80|520|1".
std::string sl(const char* key, const char* label, const char* rest) {
  return std::string("slider|") + key + "|" + label + "|Layout|" + rest;
}
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Takes the list by value and appends the two fields every member ends with: the font select, and
// a showText toggle defaulting to true. Pixel Bar relabels the toggle "Show labels".
std::vector<std::string> with_tail(std::vector<std::string> f, const char* font, const char* show = "Show timecode") {
  f.push_back(std::string("select|font|Font|Type|") + font + "|font");
  f.push_back(std::string("toggle|showText|") + show + "|Options|true");
  return f;
}

TEST(TvpackGeo, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvg-pie-wedge", "Pie Wedge",
       "A clean circle that fills as a pie wedge with progress; the wedge edge pulses on every beat.", "#ef4444",
       tags("mood:playful", "energy:mid"),
       with_tail({pos("bottom-right"), sl("size", "Size", "220|80|520|1"), colour("ringColor", "Outline", "#fafaf9"),
                  colour("fillColor", "Wedge", "#ef4444"), colour("textColor", "Text", "#fafaf9")},
                 "poppins")},
      {"tvg-triangle-stack", "Triangle Stack",
       "A triangle subdivided into horizontal slices that fill from the bottom up; the active slice breathes on the "
       "beat.",
       "#f59e0b", tags("mood:elegant", "energy:mid"),
       with_tail({pos("bottom-left"), sl("size", "Size", "220|80|520|1"), sl("slices", "Slices", "9|3|24|1"),
                  colour("trackColor", "Empty", "#3f3f46"), colour("fillColor", "Filled", "#f59e0b"),
                  colour("textColor", "Text", "#fafaf9")},
                 "archivo")},
      {"tvg-square-spiral", "Square Spiral",
       "A rectangular spiral drawn progressively, tracing inward toward a timecode at its center.", "#22d3ee",
       tags("mood:focused", "energy:mid"),
       with_tail({pos("bottom-right"), sl("size", "Size", "240|100|520|1"), sl("turns", "Turns", "4|2|8|1"),
                  colour("trackColor", "Track", "#27272a"), colour("lineColor", "Line", "#22d3ee"),
                  colour("textColor", "Text", "#fafaf9")},
                 "teko")},
      {"tvg-diamond-grid", "Diamond Grid",
       "A grid of diamonds that flip from outline to filled in a fixed shuffled order as progress advances.", "#a78bfa",
       tags("mood:playful", "energy:high"),
       with_tail({pos("bottom-center"), sl("size", "Size", "260|100|520|1"), sl("cols", "Columns", "6|2|12|1"),
                  sl("rows", "Rows", "3|1|8|1"), colour("outlineColor", "Outline", "#52525b"),
                  colour("fillColor", "Filled", "#a78bfa"), colour("textColor", "Text", "#fafaf9")},
                 "montserrat")},
      {"tvg-half-moons", "Half Moons",
       "A row of alternating up/down semicircles that fill left to right; the active one rocks with the beat.",
       "#34d399", tags("mood:playful", "energy:mid"),
       with_tail({pos("bottom-center"), sl("count", "Count", "10|3|24|1"), sl("radius", "Radius", "24|8|60|1"),
                  sl("gap", "Gap", "6|0|40|1"), colour("trackColor", "Empty", "#3f3f46"),
                  colour("fillColor", "Filled", "#34d399"), colour("textColor", "Text", "#fafaf9")},
                 "poppins")},
      {"tvg-concentric", "Concentric",
       "Nested squares where the number of lit rings tracks progress; the outermost lit ring pulses on the beat.",
       "#fb7185", tags("mood:euphoric", "energy:high"),
       with_tail({pos("bottom-right"), sl("size", "Size", "240|100|520|1"), sl("rings", "Rings", "7|3|16|1"),
                  colour("trackColor", "Empty", "#3f3f46"), colour("fillColor", "Lit", "#fb7185"),
                  colour("textColor", "Text", "#fafaf9")},
                 "teko")},
      {"tvg-golden-arc", "Golden Arc",
       "A quarter-circle arc in each corner growing toward its neighbours with progress; when they meet, the song "
       "ends.",
       "#eab308", tags("mood:elegant", "energy:low"),
       with_tail({sl("inset", "Inset", "60|10|200|1"), sl("thickness", "Thickness", "5|1|24|1"),
                  colour("trackColor", "Track", "#27272a"), colour("arcColor", "Arc", "#eab308"),
                  colour("textColor", "Text", "#fafaf9")},
                 "oswald")},
      {"tvg-pixel-bar", "Pixel Bar",
       "A chunky bar of large square pixels with a smoothly-filling partial pixel, a tick scale and geometric labels.",
       "#38bdf8", tags("mood:playful", "energy:mid"),
       with_tail({pos("bottom-center"), sl("width", "Width", "520|200|1200|1"), sl("pixels", "Pixels", "24|8|60|1"),
                  sl("pxGap", "Pixel gap", "3|0|12|1"), colour("trackColor", "Empty", "#27272a"),
                  colour("fillColor", "Filled", "#38bdf8"), colour("textColor", "Text", "#fafaf9")},
                 "bebas", "Show labels")},
      {"tvg-orbit-trio", "Orbit Trio",
       "Three outline shapes orbit a common center at beat-locked speeds; their orbit radius shrinks toward a center "
       "timecode.",
       "#c084fc", tags("mood:dreamy", "energy:mid"),
       with_tail({pos("bottom-right"), sl("size", "Size", "240|100|520|1"), colour("orbitColor", "Orbit ring", "#3f3f46"),
                  colour("shapeColor", "Shapes", "#c084fc"), colour("textColor", "Text", "#fafaf9")},
                 "poppins")},
      {"tvg-split-line", "Split Line",
       "A bold diagonal line whose intercept slides across the frame with progress; a small circle rides it carrying "
       "the timecode.",
       "#f43f5e", tags("mood:aggressive", "energy:high"),
       with_tail({sl("thickness", "Line weight", "6|1|24|1"), sl("angle", "Angle", "26|0|60|1"),
                  sl("dotSize", "Marker", "46|16|120|1"), colour("lineColor", "Line", "#f43f5e"),
                  colour("dotColor", "Marker", "#fafaf9"), colour("textColor", "Text", "#0a0a0a")},
                 "anton")},
  };
  // The table is passed to expect_pack with the pack name Geometric and the id tvr-vinyl-deck.
  expect_pack(pack, "Geometric", "tvr-vinyl-deck");
}

TEST(TvpackGeo, ClocksAndTheirToggle) {
  struct Case {
    const char* id;
    double t;
    const char* text;
    const char* font;
  };
  // Orbit Trio uses m:ss.cc, so 65.427 truncates to 1:05.42. Golden Arc prints current / total,
  // and the default duration prints as 3:20.
  const Case cases[] = {{"tvg-pie-wedge", 0, "0:00", "poppins"},        {"tvg-pie-wedge", 59.9, "0:59", "poppins"},
                        {"tvg-concentric", 3600, "60:00", "teko"},      {"tvg-orbit-trio", 65.427, "1:05.42", "poppins"},
                        {"tvg-orbit-trio", 0, "0:00.00", "poppins"},    {"tvg-golden-arc", 65, "1:05 / 3:20", "oswald"},
                        {"tvg-split-line", -1, "0:00", "anton"},        {"tvg-half-moons", 75, "1:15", "poppins"}};
  for (const Case& c : cases)
    EXPECT_TRUE(draws_text(render_tv(c.id, {}, {.time_sec = c.t}), c.text, c.font)) << c.id << " " << c.t;
  // The label joins the rounded percentage and current / total with three spaces: 0.42 gives 42%,
  // and 198 s gives 3:18.
  EXPECT_TRUE(draws_text(render_tv("tvg-pixel-bar", {}, {.time_sec = 83, .duration_sec = 198, .progress = 0.42}),
                         "42%   1:23 / 3:18", "bebas"));
  // Under render_raw, showText given as the string "true", not a boolean, draws no glyph runs.
  EXPECT_TRUE(all_of<render::GlyphsCmd>(render_raw("tvg-pie-wedge", {{"showText", "true"}})).empty());
}

TEST(TvpackGeo, PieWedgeSweepsFromTwelve) {
  // At p = 0 only the outline stroke is drawn. Any positive progress adds the wedge fill and its
  // edge stroke.
  auto s = render_tv("tvg-pie-wedge", {{"showText", false}}, {.progress = 0});
  EXPECT_EQ(kinds(s), "S");
  s = render_tv("tvg-pie-wedge", {{"showText", false}}, {.progress = 0.001});
  ASSERT_EQ(kinds(s), "FSS");
  EXPECT_EQ(std::get<render::BezPath>(fill_at(s, 0).shape).points.size(), 4u);  // centre and 2 rim steps
  s = render_tv("tvg-pie-wedge", {{"showText", false}}, {.progress = 1, .frame = 0});
  const auto& wedge = std::get<render::BezPath>(fill_at(s, 0).shape);
  // At p = 1 the wedge path has 162 points.
  EXPECT_EQ(wedge.points.size(), 162u);
  const Line edge = std::get<Line>(stroke_at(s, 1).shape);
  // The edge at command 1 is vertical at full sweep, back at twelve o'clock. At frame 0, on the
  // beat, it is 6 px wide in the outline colour.
  EXPECT_NEAR(edge.p1.x, edge.p0.x, 1e-9);
  EXPECT_EQ(stroke_at(s, 1).style.width, 6.0);
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0xfafaf9));
}

TEST(TvpackGeo, TriangleSlicesFillAndBreathe) {
  // Collects the solid colours of the first n commands, which must all be fills.
  auto colours_of = [](const render::Scene& s, size_t n) {
    std::vector<render::Color> out;
    for (size_t i = 0; i < n; ++i) out.push_back(solid(fill_at(s, i).brush));
    return out;
  };
  auto s = render_tv("tvg-triangle-stack", {{"showText", false}}, {.progress = 0});
  for (const auto& c : colours_of(s, 9)) EXPECT_EQ(c, hex(0x3f3f46));
  s = render_tv("tvg-triangle-stack", {{"showText", false}}, {.progress = 1, .frame = 0});
  const auto c = colours_of(s, 9);
  // At p = 1 the last of the 9 slices is the active one. The cases fit active = min(floor(p ×
  // slices), slices − 1), and only the active slice breathes in alpha.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], hex(0xf59e0b));
  EXPECT_EQ(c[8], hex(0xf59e0b, 172));  // round255(0.675) at frame 0
  // The stroke after the nine slices uses the fill colour at alpha 230.
  EXPECT_EQ(solid(stroke_at(s, 9).brush), hex(0xf59e0b, 230));
  // One slice: the whole triangle, breathing in black when its colour does not parse.
  s = render_raw("tvg-triangle-stack", {{"slices", 1}, {"fillColor", "?"}}, {.progress = 0.2});
  EXPECT_EQ(solid(fill_at(s, 0).brush), hex(0, 172));
}

TEST(TvpackGeo, SquareSpiralTracesItsPoints) {
  auto s = render_tv("tvg-square-spiral", {{"showText", false}}, {.progress = 0});
  ASSERT_EQ(kinds(s), "S");
  const auto& track = std::get<render::BezPath>(stroke_at(s, 0).shape);
  EXPECT_TRUE(track.points.size() == 20 || track.points.size() == 21) << track.points.size();
  // Top-left of the 240 px box at bottom-right. The margin is 0.04 × 1920 = 76.8 on both axes, the
  // vertical one included.
  const double x = 1920 - 0.04 * 1920 - 240, y = 1080 - 0.04 * 1920 - 240;
  // The spiral starts at the box's top-left corner and its first segment runs the full 240 px to
  // the right.
  EXPECT_EQ(track.points[0], (render::Point{x, y}));
  EXPECT_EQ(track.points[1], (render::Point{x + 240, y}));
  s = render_tv("tvg-square-spiral", {{"showText", false}}, {.progress = 1});
  ASSERT_EQ(kinds(s), "SS");
  const auto& line = std::get<render::BezPath>(stroke_at(s, 1).shape);
  // At full progress the drawn line ends on the track's last point, the centre of the spiral.
  EXPECT_EQ(line.points.back(), std::get<render::BezPath>(stroke_at(s, 0).shape).points.back());
  s = render_tv("tvg-square-spiral", {{"showText", false}}, {.progress = 0.5});
  const auto& half = std::get<render::BezPath>(stroke_at(s, 1).shape);
  EXPECT_GT(half.points.size(), 2u);
}

TEST(TvpackGeo, DiamondGridLightsByRank) {
  auto s = render_tv("tvg-diamond-grid", {{"showText", false}}, {.progress = 0});
  // 6 columns × 3 rows = 18 cells. Unlit cells are strokes and lit cells are fills.
  EXPECT_EQ(all_of<render::StrokeCmd>(s).size(), 18u);
  s = render_tv("tvg-diamond-grid", {{"showText", false}}, {.progress = 1});
  EXPECT_EQ(all_of<render::FillCmd>(s).size(), 18u);
  // One cell: lit from p = 0.5 on.
  EXPECT_EQ(kinds(render_raw("tvg-diamond-grid", {{"cols", 1}, {"rows", 1}}, {.progress = 0.49})), "S");
  EXPECT_EQ(kinds(render_raw("tvg-diamond-grid", {{"cols", 1}, {"rows", 1}}, {.progress = 0.5})), "F");
}

TEST(TvpackGeo, HalfMoonsRockTheActiveOne) {
  auto s = render_tv("tvg-half-moons", {{"showText", false}}, {.progress = 0});
  // At p = 0 all ten moons are plain fills with identity transforms: nothing rocks.
  EXPECT_EQ(kinds(s), std::string(10, 'F'));
  for (const auto* f : all_of<render::FillCmd>(s)) EXPECT_EQ(f->transform, render::Affine::identity());
  // At p = 1 the last moon is active. It stays in the empty colour, gains an outline stroke, and
  // both rock by the same transform.
  s = render_tv("tvg-half-moons", {{"showText", false}}, {.progress = 1, .frame = 4, .frames_per_beat = 16});
  ASSERT_EQ(kinds(s), std::string(10, 'F') + "S");
  EXPECT_EQ(solid(fill_at(s, 9).brush), hex(0x3f3f46));
  EXPECT_EQ(fill_at(s, 9).transform, stroke_at(s, 10).transform);
  // The rotation read back from the affine is 0.22 rad at phase 4/16 = 0.25.
  EXPECT_NEAR(std::atan2(fill_at(s, 9).transform.b, fill_at(s, 9).transform.a), 0.22, 1e-12);
  // Domes and bowls: even moons arc above the flat side, odd ones below.
  const auto& dome = std::get<render::BezPath>(fill_at(s, 0).shape);
  const auto& bowl = std::get<render::BezPath>(fill_at(s, 1).shape);
  // Point 11 against point 0 tells a dome from a bowl. y grows downward.
  EXPECT_LT(dome.points[11].y, dome.points[0].y);
  EXPECT_GT(bowl.points[11].y, bowl.points[0].y);
}

TEST(TvpackGeo, ConcentricLitRings) {
  auto s = render_tv("tvg-concentric", {{"showText", false}}, {.progress = 0.5, .frame = 0});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 7u);
  int lit = 0;
  // Lit rings are the 3 px strokes and unlit ones are 1.5 px.
  for (const auto* st : strokes) lit += st->style.width == 3;
  EXPECT_EQ(lit, 4);  // round(3.5)
  // q is the ring spacing: the half-size 120 (size 240) split over 7 rings.
  const double q = 120.0 / 7;
  // strokes[3], nominally 120 − 3q from the centre, is pushed out by a further 0.4 q at frame 0,
  // on the beat.
  EXPECT_NEAR(std::get<Rect>(strokes[3]->shape).width() / 2, 120 - 3 * q + 0.4 * q, 1e-9);
  s = render_tv("tvg-concentric", {{"showText", false}}, {.progress = 0});
  for (const auto* st : all_of<render::StrokeCmd>(s)) EXPECT_EQ(st->style.width, 1.5);
}

TEST(TvpackGeo, GoldenArcsMeetAtTheEnd) {
  auto s = render_tv("tvg-golden-arc", {{"showText", false}}, {.progress = 0});
  // At p = 0 only the four corner tracks are drawn.
  EXPECT_EQ(kinds(s), "SSSS");
  s = render_tv("tvg-golden-arc", {{"showText", false}}, {.progress = 1});
  // At p = 1 there are 12 strokes. Arcs 1 and 2 each have 21 points and end on the same point,
  // where neighbouring corners meet.
  ASSERT_EQ(kinds(s), std::string(12, 'S'));
  const auto& a = std::get<render::BezPath>(stroke_at(s, 1).shape);
  const auto& b = std::get<render::BezPath>(stroke_at(s, 2).shape);
  EXPECT_EQ(a.points.size(), 21u);
  EXPECT_NEAR(a.points.back().x, b.points.back().x, 1e-9);
  EXPECT_NEAR(a.points.back().y, b.points.back().y, 1e-9);
  s = render_tv("tvg-golden-arc", {{"showText", false}}, {.progress = 0.05});
  // At p = 0.05 an arc has only 3 points.
  EXPECT_EQ(std::get<render::BezPath>(stroke_at(s, 1).shape).points.size(), 3u);
  // A tiny frame keeps the radius at 10 around the corner points.
  s = render_tv("tvg-golden-arc", {{"showText", false}}, {.progress = 0, .width = 64, .height = 36});
  // The first track point's x is the inset 60 plus the radius floor of 10.
  EXPECT_NEAR(std::get<render::BezPath>(stroke_at(s, 0).shape).points[0].x, 60 + 10, 1e-9);
}

TEST(TvpackGeo, PixelBarFillsWholeAndPartialPixels) {
  struct Case {
    double p;
    size_t fills;  // tracks, full pixels, partial
  };
  // There are 24 empty tracks. Full pixels number floor(24p): 0.25 gives 6. Any remainder adds one
  // partial pixel: 0.26 gives 6.24, so 6 + 1. The 25 strokes do not vary with progress.
  for (const Case c : {Case{0, 24}, Case{0.25, 24 + 6}, Case{0.26, 24 + 6 + 1}, Case{1, 48}}) {
    auto s = render_tv("tvg-pixel-bar", {{"showText", false}}, {.progress = c.p});
    EXPECT_EQ(all_of<render::FillCmd>(s).size(), c.fills) << c.p;
    EXPECT_EQ(all_of<render::StrokeCmd>(s).size(), 25u);
  }
  // More pixels than fit: the side is raised to 2 and the row runs past the box.
  auto s = render_tv("tvg-pixel-bar", {{"showText", false}, {"width", 200}, {"pixels", 60}, {"pxGap", 12}});
  // With 60 pixels and 12 px gaps in 200 px, the pixel side is raised to 2.
  EXPECT_EQ(std::get<Rect>(fill_at(s, 0).shape).width(), 2.0);
  // The ticks take the fill colour. An unparsable one falls back to black, drawn at alpha 217 for
  // the first tick and 102 for the second.
  auto ticks = all_of<render::StrokeCmd>(render_tv("tvg-pixel-bar", {{"fillColor", "x"}}));
  EXPECT_EQ(solid(ticks[0]->brush), hex(0, 217));
  EXPECT_EQ(solid(ticks[1]->brush), hex(0, 102));
}

TEST(TvpackGeo, OrbitTrioShrinksAndTurns) {
  for (double p : {0.0, 1.0}) {
    auto s = render_tv("tvg-orbit-trio", {{"showText", false}}, {.progress = p});
    ASSERT_EQ(kinds(s), "SSSS");
    // The orbit ring radius shrinks from 0.41 × 240 at p = 0 to 0.123 × 240 at p = 1, which is 0.3
    // of the start.
    EXPECT_NEAR(std::get<Circle>(stroke_at(s, 0).shape).radius, (p == 0 ? 0.41 : 0.123) * 240, 1e-9);
    EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0x3f3f46, 204));
  }
  auto s = render_tv("tvg-orbit-trio", {{"showText", false}}, {.frame = 15});
  const auto& sq = stroke_at(s, 2);
  // The expected rotation of the square, command 2, at frame 15.
  const double a1 = 2 * kPi / 3 - 0.4 * kPi / 2;
  EXPECT_NEAR(sq.transform.a, std::cos(a1), 1e-12);
  EXPECT_NEAR(sq.transform.b, std::sin(a1), 1e-12);
}

TEST(TvpackGeo, SplitLineSlidesAlongTheDiagonal) {
  for (double p : {0.0, 1.0}) {
    auto s = render_tv("tvg-split-line", {}, {.time_sec = 5, .progress = p});
    // A shadow stroke, the line, the marker fill, the marker stroke, then the timecode.
    ASSERT_EQ(kinds(s), "SSFSG");
    // The shadow is the line shifted 2 px down in black at alpha 64.
    EXPECT_EQ(stroke_at(s, 0).transform, render::Affine::translate(0, 2));
    EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0, 64));
    const Circle marker = std::get<Circle>(fill_at(s, 2).shape);
    // The marker rides the frame's diagonal, from (0, 0) at p = 0 to (1920, 1080) at p = 1.
    EXPECT_EQ(marker.center, (render::Point{p * 1920, p * 1080}));
    // The timecode is laid out at 0.42 × the 46 px marker size, in a 92 px wide line, and shifted
    // left by half its width to centre it on the marker.
    const auto tc = layout_text(fonts(), "0:05", "anton", static_cast<float>(0.42 * 46), 1, 0, false, 92,
                                Alignment::Start);
    EXPECT_NEAR(glyph_transform(s).e, marker.center.x - tc.width / 2, 1e-9);
  }
  // An angle of 0 gives a horizontal line.
  auto s = render_tv("tvg-split-line", {{"angle", 0}, {"showText", false}});
  const Line l = std::get<Line>(stroke_at(s, 1).shape);
  EXPECT_EQ(l.p0.y, l.p1.y);
}

}  // namespace
}  // namespace melvox::component::tvtest

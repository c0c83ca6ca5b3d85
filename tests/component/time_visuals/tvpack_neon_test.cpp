// The Neon pack: its glow stroke and glow dot, the catalogue, and each member at the progress
// and beat values its look depends on.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tv2_frame.hpp"
#include "component/time_visuals/tvpack_neon.hpp"
#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::BezPath;
using render::Circle;
using render::Point;
using tvpack::a8;
using tvpack::round255;
// Full turn constant for the Voltage Meter needle angles, which start at 7 pi / 6 and sweep pi
// over progress 0 to 1.
constexpr double kPi = std::numbers::pi;

// Builds a pipe-separated control string in the same order the slider and toggle strings use:
// kind, key, label, group, default, then any extra fields.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// Every colour control shares this layout and the "Colors" group, so only the key, label and
// default change between members.
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Font picker string in the "Type" group; only the default font name varies between members.
std::string font(const char* def) { return std::string("select|font|Font|Type|") + def + "|font"; }
// The timecode toggle defaults to on; every member except Halo Digits ends its controls with it.
const std::string kShow = "toggle|showText|Show timecode|Options|true";

// Pins each member's id, name, description, hex colour, tags and ordered control strings, so
// renaming or reordering any control fails here first.
TEST(TvpackNeon, CatalogueAndSchemas) {
  // Tag list shared by Neon Sign Clock, Glow Ring and Tube Bars; the other members spell out their
  // own.
  const std::vector<std::string> city = {"mood:dark", "energy:mid", "format:music", "format:podcast", "topic:city"};
  // Order matters: entries and each member's controls are listed in catalogue order.
  const std::vector<EntryWant> pack = {
      {"tvx-neon-sign-clock", "Neon Sign Clock",
       "Timecode as a glowing neon sign over a faint unlit backing tube, with the occasional flicker.", "#ff3da6", city,
       {pos("bottom-right"), "slider|size|Size|Layout|120|40|320|1", colour("tubeColor", "Tube", "#ff3da6"),
        colour("backingColor", "Off tube", "#3a1030"), font("anton"), "slider|flicker|Flicker|Motion|0.5|0|1|0.05",
        kShow}},
      {"tvx-glow-ring", "Glow Ring",
       "A neon ring tracing progress as an arc, with a hot haloed dot riding the live end and the timecode inside.",
       "#22d3ee", city,
       {pos("bottom-right"), "slider|size|Size|Layout|200|90|480|1", colour("trackColor", "Track", "#143036"),
        colour("arcColor", "Arc", "#22d3ee"), colour("textColor", "Text", "#e0fbff"), font("teko"), kShow}},
      {"tvx-laser-baseline", "Laser Baseline",
       "A glowing baseline laser across the bottom with a vertical beam that snaps to the playhead on every beat.",
       "#a855f7", {"mood:euphoric", "energy:high", "format:music", "topic:party"},
       {"slider|size|Beam height|Layout|90|30|300|1", colour("laserColor", "Laser", "#a855f7"),
        colour("beamColor", "Beam", "#f0abfc"), colour("textColor", "Text", "#f5e8ff"), font("oswald"), kShow}},
      {"tvx-tube-bars", "Tube Bars",
       "A tight cluster of short neon tubes that light in sequence with progress; the newest tube buzzes on the beat.",
       "#34d399", city,
       {pos("bottom-left"), "slider|size|Tube height|Layout|70|24|220|1", "slider|count|Tubes|Layout|14|4|40|1",
        colour("offColor", "Unlit", "#16302a"), colour("litColor", "Lit", "#34d399"),
        colour("textColor", "Text", "#dcfce7"), font("teko"), kShow}},
      {"tvx-electric-border", "Electric Border",
       "A thin neon frame that draws itself clockwise with progress, with the timecode anchored at the start corner.",
       "#38bdf8", {"mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:city"},
       {"slider|size|Inset|Layout|26|6|120|1", colour("trackColor", "Unlit frame", "#0e2230"),
        colour("lineColor", "Line", "#38bdf8"), colour("textColor", "Text", "#e0f4ff"), font("oswald"), kShow}},
      {"tvx-pulse-heart", "Pulse Heart",
       "A neon EKG line that spikes on every beat and scrolls along a flat baseline; timecode at the right edge.",
       "#fb7185", {"mood:aggressive", "energy:high", "format:music", "topic:city"},
       {pos("bottom-center"), "slider|size|Height|Layout|90|30|260|1", "slider|width|Width|Layout|0.7|0.3|0.95|0.01",
        colour("lineColor", "Line", "#fb7185"), colour("textColor", "Text", "#ffe4e6"), font("teko"), kShow}},
      {"tvx-neon-arrow", "Neon Arrow",
       "Glowing chevrons pointing right that light up in sequence like a motel sign, stepping with progress.",
       "#fbbf24", {"mood:playful", "energy:mid", "format:music", "format:podcast", "topic:city"},
       {pos("bottom-center"), "slider|size|Chevron size|Layout|50|20|160|1", "slider|count|Chevrons|Layout|6|3|16|1",
        colour("offColor", "Unlit", "#3a2a05"), colour("litColor", "Lit", "#fbbf24"),
        colour("textColor", "Text", "#fff7e0"), font("oswald"), kShow}},
      {"tvx-halo-digits", "Halo Digits",
       "Large timecode where each digit owns a slowly hue-cycling neon halo; the colon pulses on the beat.", "#e879f9",
       {"mood:euphoric", "energy:mid", "format:music", "format:podcast", "topic:party"},
       {"slider|size|Size|Type|200|80|460|1", font("anton"), "slider|yOffset|Vertical|Layout|0|-45|45|1",
        colour("textColor", "Digits", "#ffffff"), colour("haloA", "Halo A", "#e879f9"),
        colour("haloB", "Halo B", "#22d3ee"), "slider|hueSpeed|Hue cycle|Motion|0.4|0|2|0.05"}},
      {"tvx-twin-orbit", "Twin Orbit",
       "Two neon dots orbiting a glowing ellipse in opposite directions, meeting exactly at song end; centered "
       "timecode.",
       "#2dd4bf", {"mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:city"},
       {pos("bottom-center"), "slider|size|Size|Layout|220|90|520|1", colour("ringColor", "Ring", "#134e4a"),
        colour("dotA", "Dot A", "#2dd4bf"), colour("dotB", "Dot B", "#f472b6"), colour("textColor", "Text", "#eafff9"),
        font("teko"), kShow}},
      {"tvx-voltage-meter", "Voltage Meter",
       "A neon arc gauge with a glowing needle at the progress angle; the beat makes the needle quiver.", "#f43f5e",
       {"mood:aggressive", "energy:high", "format:music", "topic:city"},
       {pos("bottom-right"), "slider|size|Size|Layout|240|100|520|1", colour("dialColor", "Dial", "#3a0d18"),
        colour("arcColor", "Arc", "#f43f5e"), colour("needleColor", "Needle", "#fda4af"),
        colour("textColor", "Text", "#ffe4e6"), font("teko"), kShow}},
  };
  // The pack must be named "Neon"; the trailing id is passed to expect_pack exactly as given.
  expect_pack(pack, "Neon", "tvu-patch-cable");
}

// ---- the glow routines -------------------------------------------------------------------

TEST(TvpackNeon, GlowStrokeIsHazeGlowAndLiftedCore) {
  // One straight segment, so each pass can be checked against the very same two points.
  BezPath path;
  path.move_to({1, 2}).line_to({30, 2});
  // One strength value and the three 8-bit alphas it should give for haze, glow and core.
  struct Case {
    double alpha;
    int haze, glow, core;  // 8-bit alphas; -1: nothing drawn
  };
  // Strength 2 gives the same alphas as 1, so strength is capped at 1; 0.5 roughly halves each
  // pass (242 to 121); zero, negative and NaN draw nothing. The input colour's own alpha 17 shows
  // up in no expected value.
  const Case cases[] = {{1, 26, 71, 242}, {2, 26, 71, 242}, {0.5, 13, 36, 121}, {0, -1, -1, -1},
                        {-1, -1, -1, -1}, {NAN, -1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    render::Scene s;
    // Width 3 gives passes 12, 6.6 and 3: four times, 2.2 times and once the width.
    // 6.6000000000000005 is what 2.2 * 3 yields in doubles.
    neon::draw_neon_stroke(s, path, hex(0xff0000, 17), 3, c.alpha);
    if (c.haze < 0) {
      EXPECT_TRUE(s.commands().empty());
      continue;
    }
    // One letter per command, as the other tests use it: S stroke, F fill, G glyphs. Haze comes
    // first so the brighter passes paint over it.
    ASSERT_EQ(kinds(s), "SSS");
    const double widths[] = {12, 6.6000000000000005, 3};
    // The core is the colour lifted 0.55 towards white: the green and blue channels go from 0 to
    // 0.55 * 255 = 140.25, which is 0x8c.
    const render::Color want[] = {hex(0xff0000, c.haze), hex(0xff0000, c.glow), hex(0xff8c8c, c.core)};
    for (size_t i = 0; i < 3; ++i) {
      const auto& st = stroke_at(s, i);
      EXPECT_DOUBLE_EQ(st.style.width, widths[i]);
      EXPECT_EQ(st.style.join, render::Join::Round);
      EXPECT_EQ(st.style.start_cap, render::Cap::Round);
      EXPECT_EQ(st.style.end_cap, render::Cap::Round);
      // Every pass shares round joins and caps, no dashes and the untransformed path, so only
      // width and colour set the passes apart.
      EXPECT_EQ(st.style.miter_limit, 4);
      EXPECT_TRUE(st.style.dashes.empty());
      EXPECT_EQ(solid(st.brush), want[i]);
      EXPECT_FALSE(st.brush_transform);
      EXPECT_EQ(std::get<BezPath>(st.shape).points, path.points);
    }
  }
}

// Over black, the middle of a tube is the lifted core over the two red glows; just outside the
// core only the glows show.
TEST(TvpackNeon, GlowStrokeCompositesToAHotCore) {
  // Axis at y = 18, so pixel row 17 covers 17 to 18, right next to the axis and inside the core's
  // half width of 2.
  BezPath path;
  path.move_to({8, 18}).line_to({56, 18});
  render::Scene s;
  // Width 4 and full strength give half widths 2, 4.4 and 8 for core, glow and haze.
  neon::draw_neon_stroke(s, path, hex(0xff0000), 4, 1);
  // A 64 by 36 raster over black; pixels are compared per channel with a tolerance of 2.
  const Raster r = rasterise(s, 64, 36);
  // Red is read as got >> 16 without a mask, so the packed pixel's top byte must be empty for this
  // to match.
  const auto near = [](uint32_t got, int rr, int gg, int bb) {
    EXPECT_NEAR(static_cast<int>(got >> 16), rr, 2);
    EXPECT_NEAR(static_cast<int>((got >> 8) & 0xff), gg, 2);
    EXPECT_NEAR(static_cast<int>(got & 0xff), bb, 2);
  };
  // Half widths: core 2, glow 4.4, haze 8; each pixel below lies wholly inside its band.
  near(r.at(32, 17), 247, 133, 133);  // core 242/255 over haze 26/255 and glow 71/255
  // Row 21 sits 3 to 4 px off the axis: haze 26 over black, then glow gives 26 * (184/255) + 71,
  // about 90. Under the core at 242/255 that 90 turns into red 90 * 13/255 + 242, about 247, and
  // green 140 * 242/255, about 133, the row 17 check above.
  near(r.at(32, 21), 90, 0, 0);       // 3 to 4 px off the axis: haze and glow only
  // 5 to 6 px off the axis is past the glow's 4.4 but still inside the haze's 8.
  near(r.at(32, 23), 26, 0, 0);       // 5 to 6 px off: the haze alone
  // Row 27 is 9 to 10 px off the axis, beyond the haze, so the pixel stays black.
  near(r.at(32, 27), 0, 0, 0);
}

// A zero, negative or NaN radius must add no commands at all, not even an empty halo.
TEST(TvpackNeon, GlowDotHaloBodyAndCore) {
  render::Scene none;
  neon::draw_neon_dot(none, 5, 5, 0, hex(0xff0000));
  neon::draw_neon_dot(none, 5, 5, -2, hex(0xff0000));
  neon::draw_neon_dot(none, 5, 5, NAN, hex(0xff0000));
  EXPECT_TRUE(none.commands().empty());

  render::Scene s;
  // Radius 10 gives a halo of 32, a body of 10 and a core of 4.5; as with the stroke, the input
  // alpha 3 plays no part.
  neon::draw_neon_dot(s, 40, 20, 10, hex(0xff0000, 3));
  ASSERT_EQ(kinds(s), "FFF");
  // The halo is a radial gradient from the dot centre out to 32 px, fading from alpha 140 through
  // 46 at the midpoint to 0.
  const auto& halo = std::get<render::RadialGradient>(fill_at(s, 0).brush);
  EXPECT_EQ(std::get<Circle>(fill_at(s, 0).shape).radius, 32.0);
  EXPECT_EQ(halo.end_radius, 32.0);
  EXPECT_EQ(halo.start_radius, 0.0);
  EXPECT_EQ(halo.start_center, (Point{40, 20}));
  EXPECT_EQ(halo.stops, (std::vector<render::ColorStop>{
                            {0.0f, hex(0xff0000, 140)}, {0.5f, hex(0xff0000, 46)}, {1.0f, hex(0xff0000, 0)}}));
  EXPECT_EQ(std::get<Circle>(fill_at(s, 1).shape).radius, 10.0);
  // Body alpha 217 is 0.85 * 255 = 216.75 rounded.
  EXPECT_EQ(solid(fill_at(s, 1).brush), hex(0xff0000, 217));
  EXPECT_EQ(std::get<Circle>(fill_at(s, 2).shape).radius, 4.5);
  // The core is red lifted by 0.7: 0.7 * 255 = 178.5 rounds to 179, 0xb3, at alpha 242.
  EXPECT_EQ(solid(fill_at(s, 2).brush), hex(0xffb3b3, 242));
}

// Each channel moves towards 255 by the fraction k: 0x22 is 34, 34 + 221 * 0.55 = 155.55, which
// gives 0x9c; white stays white.
TEST(TvpackNeon, LiftTowardsWhite) {
  const struct {
    uint32_t in;
    float k;
    uint32_t want;
  } cases[] = {{0x000000, 0.55f, 0x8c8c8c}, {0x000000, 0.7f, 0xb3b3b3}, {0xff0000, 0.55f, 0xff8c8c},
               {0x000000, 0.2f, 0x333333}, {0x22d3ee, 0.55f, 0x9cebf7}, {0xffffff, 0.6f, 0xffffff}};
  // The input alpha 9 is dropped: the result compares equal to hex(want) called with no alpha
  // argument.
  for (const auto& c : cases) EXPECT_EQ(neon::lift(hex(c.in, 9), c.k), hex(c.want)) << std::hex << c.in;
}

// ---- members -------------------------------------------------------------------------------

// The k-th tube's core pass (every tube is three strokes: haze, glow, core).
const render::StrokeCmd& core(const render::Scene& s, size_t k) { return *all_of<render::StrokeCmd>(s).at(3 * k + 2); }
// The rvalue overload lets a freshly rendered scene go straight in, as the Tube Bars and Pulse
// Heart tests do.
const render::StrokeCmd& core(render::Scene&& s, size_t k) { return *all_of<render::StrokeCmd>(std::move(s)).at(3 * k + 2); }
// Turns the brush's 0 to 1 alpha back into the nearest 8-bit step, so checks can use 242, 194,
// 170.
int alpha8(const render::StrokeCmd& c) { return static_cast<int>(std::lround(solid(c.brush).a * 255)); }
// The core's 8-bit alpha for a stroke strength.
int core_alpha(double strength) { return static_cast<int>(std::lround(std::fmin(0.95 * strength, 1.0) * 255)); }
// Counts every stroke as a tube, so scenes whose strokes are all three-pass neon tubes give exact
// counts; the Voltage Meter's dial, ticks and needle all count.
size_t tubes(const render::Scene& s) { return all_of<render::StrokeCmd>(s).size() / 3; }
// Only valid for strokes whose shape is a BezPath; std::get throws otherwise.
const std::vector<Point>& points(const render::StrokeCmd& c) { return std::get<BezPath>(c.shape).points; }
// Only valid for fills whose shape is a Circle.
Point centre(const render::FillCmd& f) { return std::get<Circle>(f.shape).center; }
// The default tolerance of 1e-9 suits coordinates in the thousands derived through a few
// multiplications.
void expect_near(Point a, Point b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

// The sign clock is only its text: backing pass plus three glow passes, placement, and the
// hash-driven flicker.
TEST(TvpackNeon, SignClockIsItsTextAndFlickers) {
  // With the text off nothing is drawn, even at full flicker.
  EXPECT_TRUE(render_tv("tvx-neon-sign-clock", {{"showText", false}, {"flicker", 1}}).commands().empty());
  // With only a size key and no showText, render_raw draws nothing either.
  EXPECT_TRUE(render_raw("tvx-neon-sign-clock", {{"size", 100}}).commands().empty());
  // 65.9 s reads "1:05": seconds are truncated, not rounded.
  auto s = render_tv("tvx-neon-sign-clock", {}, {.time_sec = 65.9, .frame = 0});
  // Four glyph commands: the unlit backing tube first, then the haze, glow and core passes of the
  // lit tube.
  EXPECT_EQ(kinds(s), "GGGG");
  EXPECT_TRUE(draws_text(s, "1:05", "anton"));
  const auto g = all_of<render::GlyphsCmd>(s);
  // Frame 0 sits on the beat (shimmer 0) and does not flicker.
  EXPECT_EQ(solid(g[0]->brush), hex(0x3a1030, 230));
  // The lit passes run 31, 77 and 204; 77 is 0.3 * 255 rounded, the value the flicker check below
  // scales by m.
  EXPECT_EQ(solid(g[1]->brush), hex(0xff3da6, 31));
  EXPECT_EQ(solid(g[2]->brush), hex(0xff3da6, 77));
  EXPECT_EQ(solid(g[3]->brush), hex(0xffb1db, 204));  // lift 0.6 at 0.65 + 0.15
  // Placed bottom-right as a block of the text's own size.
  const TextLayout t = layout_text(fonts(), "1:05", "anton", 120, 1, 2.4f, false, 1920, Alignment::Start);
  // 76.8 is 0.04 of the 1920 frame width, the margin used for the bottom-right and bottom-left
  // placements throughout.
  EXPECT_NEAR(g[0]->transform.e, 1920 - 76.8 - t.width, 1e-9);
  EXPECT_NEAR(g[0]->transform.f, 1080 - 76.8 - t.height, 1e-9);

  // A frame whose hash passes 0.86 dims the lit passes by the flicker amount; flicker 0 never dims.
  uint32_t f = 0;
  while (tv2::hash01(0.21 * f + 11) <= 0.93) ++f;  // a deep dip
  // m is the dim factor: a hash of 0.93 gives 1 + 0.5 * (-0.07) / 0.14 = 0.75, a hash of 1 gives
  // 0.5, so a deep dip lands m between 0.5 and 0.75.
  const double m = 1 + 0.5 * (0.86 - tv2::hash01(0.21 * f + 11)) / 0.14;
  // A zero beat length removes the beat shimmer, so only the flicker hash changes the alphas.
  const Frame dim{.frame = f, .frames_per_beat = 0};  // no tempo: shimmer |sin(2 pi f)| ~ 0
  const auto flick = all_of<render::GlyphsCmd>(render_tv("tvx-neon-sign-clock", {}, dim));
  // The unlit backing pass ignores flicker and keeps 230.
  EXPECT_EQ(solid(flick[0]->brush).a, a8(230));
  EXPECT_EQ(solid(flick[2]->brush).a, round255(0.3 * m));
  // The core at 204 times m is at most 153, so it falls under 160 for any dip this deep.
  EXPECT_LT(solid(flick[3]->brush).a, a8(160));
  // At flicker 0 the same dipping frame keeps the steady 77 and 204.
  const auto steady = all_of<render::GlyphsCmd>(render_tv("tvx-neon-sign-clock", {{"flicker", 0}}, dim));
  EXPECT_EQ(solid(steady[2]->brush).a, a8(77));
  EXPECT_EQ(solid(steady[3]->brush).a, a8(204));
}

TEST(TvpackNeon, LaserBeamFollowsThePlayhead) {
  // Baseline from 115.2 to 1804.8 px across, at y 993.6.
  const double x0 = 0.06 * 1920, x1 = 1920 - x0, y0 = 0.92 * 1080;
  // On the beat: the beam is at its tallest, widest and brightest, its foot at radius 8.
  auto s = render_tv("tvx-laser-baseline", {}, {.progress = 0, .frame = 0});
  // Baseline and beam tubes, the three fills of the beam's foot dot, then two glyph commands.
  EXPECT_EQ(kinds(s), "SSSSSSFFFGG");
  EXPECT_EQ(points(core(s, 0)), (std::vector<Point>{{x0, y0}, {x1, y0}}));
  // The baseline core is 2.2 wide; on the beat the beam's core is 3.5 wide at alpha 242.
  EXPECT_EQ(core(s, 0).style.width, 2.2);
  EXPECT_EQ(points(core(s, 1)), (std::vector<Point>{{x0, y0}, {x0, y0 - 90}}));
  EXPECT_EQ(core(s, 1).style.width, 3.5);
  EXPECT_EQ(alpha8(core(s, 1)), 242);
  // fill_at indexes the whole command list, so 7 is the middle of the three dot fills, the body
  // whose radius is the dot's own 8.
  EXPECT_EQ(std::get<Circle>(fill_at(s, 7).shape).radius, 8.0);
  EXPECT_EQ(centre(fill_at(s, 7)), (Point{x0, y0}));
  // The timecode, upper-cased with both clocks, rides 6 px above the beam and stays on the baseline.
  const float Z = static_cast<float>(0.34 * 90);
  // Z is 0.34 of the beam height, 30.6 here; the true flag matches the upper-cased text.
  const TextLayout t = layout_text(fonts(), "0:00 / 3:20", "oswald", Z, 1, 0.04f * Z, true, 1920, Alignment::Start);
  EXPECT_EQ(glyph_transform(s).e, x0);
  // The text's bottom sits 6 px above the beam's top.
  EXPECT_NEAR(glyph_transform(s).f, y0 - 90 - t.height - 6, 1e-9);
  // The first glyph command is in the beam colour at alpha 77, not in the text colour.
  EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[0]->brush), hex(0xf0abfc, 77));
  // At full progress the beam sits at x1 and the text is right-aligned to it, so it never runs
  // past the baseline's end.
  s = render_tv("tvx-laser-baseline", {}, {.progress = 1, .frame = 7});
  EXPECT_NEAR(points(core(s, 1))[0].x, 0.94 * 1920, 1e-9);
  EXPECT_NEAR(glyph_transform(s).e, x1 - t.width, 1e-9);
  // With no duration given the second clock reads 3:20; here 222 s reads 3:42.
  s = render_tv("tvx-laser-baseline", {}, {.time_sec = 65, .duration_sec = 222, .progress = 0.5});
  EXPECT_TRUE(draws_text(s, "1:05 / 3:42", "oswald"));
  // Off the beat the beam is shorter and fainter; without the timecode the foot dot ends the frame.
  s = render_tv("tvx-laser-baseline", {{"showText", false}}, {.frame = 7, .frames_per_beat = 14});
  // Frame 7 of a 14-frame beat is half a beat; the pulse there is 0.5^5 = 1/32, so the beam is 90
  // * 0.6125 = 55.125 px tall.
  const double pulse = std::pow(0.5, 5);
  EXPECT_NEAR(points(core(s, 1))[1].y, y0 - 90 * (0.6 + 0.4 * pulse), 1e-9);
  EXPECT_EQ(alpha8(core(s, 1)), core_alpha(0.6 + 0.4 * pulse));
  // No glyph commands, so the foot dot's three fills are the last commands.
  EXPECT_EQ(kinds(s), "SSSSSSFFF");
}

// Size 300 makes Z = 0.34 * 300 = 102; in a 160 px frame that text is wider than the 0.88 * 160 =
// 140.8 px baseline.
TEST(TvpackNeon, LaserTimecodeWiderThanTheBaselineIsCentred) {
  auto s = render_tv("tvx-laser-baseline", {{"size", 300}}, {.progress = 1, .width = 160, .height = 90});
  const float Z = 102;
  const TextLayout t = layout_text(fonts(), "0:00 / 3:20", "oswald", Z, 1, 0.04f * Z, true, 160, Alignment::Start);
  ASSERT_GT(t.width, 0.88 * 160);
  // Once wider than the baseline, the text is centred on the frame rather than following the
  // playhead.
  EXPECT_NEAR(glyph_transform(s).e, (160 - t.width) / 2, 1e-9);
}

// The frame is inset 26 px; the lit part walks top, right, bottom, left from the top-left corner.
TEST(TvpackNeon, ElectricBorderWalksClockwise) {
  auto s = render_tv("tvx-electric-border", {}, {.progress = 0});
  EXPECT_EQ(kinds(s), "SSSGG");
  // The unlit frame is a closed loop of five points that returns to its start.
  EXPECT_EQ(points(core(s, 0)), (std::vector<Point>{{26, 26}, {1894, 26}, {1894, 1054}, {26, 1054}, {26, 26}}));
  // 0.95 * 0.7 * 255 = 169.58, rounded to 170, the usual unlit strength.
  EXPECT_EQ(alpha8(core(s, 0)), 170);  // 0.95 * 0.7
  // The timecode sits 8 px inside the start corner.
  EXPECT_EQ(glyph_transform(s).e, 34);
  EXPECT_EQ(glyph_transform(s).f, 34);
  const struct {
    double p;
    std::vector<Point> lit;
  } cases[] = {
      {0.5, {{26, 26}, {1894, 26}, {1894, 1054}}},
      {0.25, {{26, 26}, {1474, 26}}},
      {1, {{26, 26}, {1894, 26}, {1894, 1054}, {26, 1054}, {26, 26}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    s = render_tv("tvx-electric-border", {{"showText", false}}, {.progress = c.p});
    // Track and lit tubes plus the three fills of the dot at the live end; fill 6 is that dot's
    // halo.
    ASSERT_EQ(kinds(s), "SSSSSSFFF");
    const auto& lit = points(core(s, 1));
    ASSERT_EQ(lit.size(), c.lit.size());
    for (size_t k = 0; k < lit.size(); ++k) expect_near(lit[k], c.lit[k], 1e-6);
    expect_near(centre(fill_at(s, 6)), c.lit.back(), 1e-6);
  }
  // A short side of 100 caps the inset at 48, whatever the setting.
  s = render_tv("tvx-electric-border", {{"size", 120}, {"showText", false}}, {.width = 160, .height = 100});
  EXPECT_EQ(points(core(s, 0))[0], (Point{48, 48}));
}

TEST(TvpackNeon, GlowRingArcAndDot) {
  // R is 84: the ring's radius is 0.42 of its 200 px block, centred inside the bottom-right
  // margin.
  const double S = 200, R = 0.42 * S;
  const Point C{1920 - 76.8 - S / 2, 1080 - 76.8 - S / 2};
  auto s = render_tv("tvx-glow-ring", {{"showText", false}}, {.progress = 0});
  // At progress 0 only the track is drawn: no arc and no dot.
  EXPECT_EQ(kinds(s), "SSS");
  // The full ring has 64 segments starting at twelve o'clock; point 16 is three o'clock, so it
  // runs clockwise on screen.
  EXPECT_EQ(points(core(s, 0)).size(), 65u);
  expect_near(points(core(s, 0))[0], {C.x, C.y - R});
  expect_near(points(core(s, 0))[16], {C.x + R, C.y});
  const struct {
    double p;
    size_t arc_points;
  } cases[] = {{0.0011, 3}, {0.3, 21}, {1, 65}};
  for (const auto& c : cases) {
    s = render_tv("tvx-glow-ring", {{"showText", false}}, {.progress = c.p, .frame = 0});
    ASSERT_EQ(kinds(s), "SSSSSSFFF") << c.p;
    EXPECT_EQ(points(core(s, 1)).size(), c.arc_points) << c.p;
    // The dot always sits on the arc's last point.
    expect_near(points(core(s, 1)).back(), centre(fill_at(s, 6)), 1e-9);
    // On the beat the dot body is 0.046 of the block, 9.2 px.
    EXPECT_NEAR(std::get<Circle>(fill_at(s, 7).shape).radius, 0.046 * S, 1e-12);  // on the beat
  }
  // After the last case, at full progress, the dot is back at twelve o'clock.
  expect_near(centre(fill_at(s, 6)), {C.x, C.y - R}, 1e-9);
  // Without a tempo the dot stays at its largest; the timecode is centred in the ring.
  s = render_tv("tvx-glow-ring", {}, {.time_sec = 187, .progress = 0.5, .frame = 8, .frames_per_beat = 0});
  EXPECT_NEAR(std::get<Circle>(fill_at(s, 7).shape).radius, 0.046 * S, 1e-12);
  EXPECT_TRUE(draws_text(s, "3:07", "teko"));
  // Text size 44 is 0.22 of the block, centred in a box as wide as the block.
  const TextLayout t = layout_text(fonts(), "3:07", "teko", 44, 1, 0, false, 200, Alignment::Center);
  EXPECT_NEAR(glyph_transform(s).e, C.x - S / 2, 1e-9);
  EXPECT_NEAR(glyph_transform(s).f, C.y - t.height / 2, 1e-9);
  // The first glyph command is the arc colour at alpha 64, not the text colour.
  EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[0]->brush), hex(0x22d3ee, 64));
}

TEST(TvpackNeon, TubeBarsLightInSequence) {
  // For T = 70 each tube is g = 7.7 wide with gaps of G = 11.2.
  const double T = 70, g = 0.11 * T, G = 0.16 * T;
  auto s = render_tv("tvx-tube-bars", {}, {.progress = 0, .frame = 0});
  ASSERT_EQ(tubes(s), 14u);
  // At progress 0 the first tube is already the buzzing head, at full strength on the beat.
  EXPECT_EQ(solid(core(s, 0).brush), neon::lift(hex(0x34d399), 0.55f).with_alpha(a8(242)));  // buzzing at full
  EXPECT_EQ(core(s, 0).style.width, g);
  for (size_t i = 1; i < 14; ++i) {
    // Unlit tubes use the unlit colour lifted 0.55, alpha 170, and are 0.8 as wide as lit ones.
    EXPECT_EQ(solid(core(s, i).brush), neon::lift(hex(0x16302a), 0.55f).with_alpha(a8(170))) << i;
    EXPECT_NEAR(core(s, i).style.width, 0.8 * g, 1e-12);
  }
  // Bottom-left, with room for the text under the tubes.
  const double rowW = 14 * g + 13 * G, y = 1080 - 76.8 - (T + 0.54 * T);
  expect_near(points(core(s, 3))[0], {76.8 + 0.5 * g + 3 * (g + G), y});
  expect_near(points(core(s, 3))[1], {76.8 + 0.5 * g + 3 * (g + G), y + T});
  // The text origin sits 960 px, half the frame width, left of the row's centre.
  EXPECT_NEAR(glyph_transform(s).e, 76.8 + rowW / 2 - 960, 1e-9);
  // The text starts below the tube and a 0.18 T gap.
  EXPECT_NEAR(glyph_transform(s).f, y + 1.18 * T, 1e-9);
  // Without the text the row sits lower by that room.
  EXPECT_NEAR(points(core(render_tv("tvx-tube-bars", {{"showText", false}}), 0))[0].y, y + 0.54 * T, 1e-9);

  // Half way: seven lit at full strength, the eighth buzzes with the beat (and its flicker).
  s = render_tv("tvx-tube-bars", {}, {.progress = 0.5, .frame = 5, .frames_per_beat = 10});
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(alpha8(core(s, i)), 242) << i;
  // The flicker hash is seeded from the tube index (7) and the frame (5); only a hash above 0.86
  // dims.
  const double q = tv2::hash01(3 * 7 + 0.21 * 5);
  const double k = q > 0.86 ? 1 + 0.5 * (0.86 - q) / 0.14 : 1.0;
  // Strength is 0.55 + 0.45 * 0.5^6, about 0.557, scaled by the flicker factor k.
  EXPECT_EQ(alpha8(core(s, 7)), core_alpha((0.55 + 0.45 * std::pow(0.5, 6)) * k));
  // Tube 8, past the head, stays unlit at 170.
  EXPECT_EQ(alpha8(core(s, 8)), 170);
  // The end: every tube lit, none buzzes.
  s = render_tv("tvx-tube-bars", {}, {.progress = 1, .frame = 5, .frames_per_beat = 10});
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(alpha8(core(s, i)), 242) << i;
}

// The block's height is the tube height, then the gap, then the text slot, added in that order:
// at these heights summing the gap and the slot first lands the row one rounding step off.
TEST(TvpackNeon, TubeBarsBlockHeightAddsGapThenSlot) {
  const double m = 0.04 * 1920;
  for (double T : {33.0, 67.0, 121.0}) {
    // Exact equality, so the expression mirrors the order of addition the code must keep.
    const double y = 1080 - m - ((T + 0.18 * T) + 0.36 * T);
    const auto s = render_tv("tvx-tube-bars", {{"size", T}});
    EXPECT_EQ(points(core(s, 0))[0].y, y) << T;
    // The text top is the row top plus the tube and its 0.18 T gap.
    EXPECT_EQ(glyph_transform(s).f, y + 1.18 * T) << T;
  }
}

TEST(TvpackNeon, CountsRoundAndNeverRunAway) {
  const struct {
    json count;
    size_t n;
  } cases[] = {{2.5, 3}, {2.49, 2}, {0, 1}, {-7, 1}, {json(), 1}, {"9", 1}, {1e30, 1024}};
  // Both counted members must apply the same rounding, floor and cap.
  for (const char* id : {"tvx-tube-bars", "tvx-neon-arrow"})
    for (const auto& c : cases) {
      json cfg = json::object();
      // A null case means the key is left out entirely, not set to null.
      if (!c.count.is_null()) cfg["count"] = c.count;
      EXPECT_EQ(tubes(render_raw(id, cfg)), c.n) << id << " " << c.count.dump();
    }
}

TEST(TvpackNeon, PulseHeartScrollsOnTheBeat) {
  // Lt = 1344 wide from x = 288; the baseline yb = 958.2 is the block's middle.
  const double T = 90, Lt = 0.7 * 1920, x = (1920 - Lt) / 2, y = 1080 - 76.8 - T, yb = y + 0.5 * T;
  auto s = render_tv("tvx-pulse-heart", {}, {.frame = 0});
  const std::vector<Point> trace = points(core(s, 0));
  // 121 points, so 120 segments across the width.
  ASSERT_EQ(trace.size(), 121u);
  // On the beat the trace is 2.8 wide at full strength.
  EXPECT_EQ(core(s, 0).style.width, 2.8);
  EXPECT_EQ(alpha8(core(s, 0)), 242);
  expect_near(trace[0], {x, yb});
  expect_near(trace[120], {x + Lt, yb});
  // The tallest spike of each heartbeat lies near D = 0.46 and rises almost 0.42 T.
  double top = yb;
  for (const Point& p : trace) top = std::fmin(top, p.y);
  // The spike must rise more than 0.3 T above the baseline.
  EXPECT_LT(top, yb - 0.3 * T);
  // Half a beat later the trace has moved half a heartbeat and is thinner and fainter.
  s = render_tv("tvx-pulse-heart", {}, {.frame = 6, .frames_per_beat = 12});
  // Frame 6 of 12 is half a beat: A = 1/64, width 2 + 0.8/64 = 2.0125.
  const double A = std::pow(0.5, 6);
  EXPECT_NEAR(core(s, 0).style.width, 2 + 0.8 * A, 1e-12);
  EXPECT_EQ(alpha8(core(s, 0)), core_alpha(0.85 + 0.15 * A));
  // Point 30 moves, showing the trace scrolled with the beat.
  EXPECT_NE(points(core(s, 0))[30].y, trace[30].y);
  // Without a tempo it stands still.
  EXPECT_EQ(points(core(render_tv("tvx-pulse-heart", {}, {.frame = 5, .frames_per_beat = 0}), 0)), trace);
  // The timecode ends 4 px short of the right end, its top 0.2 ts above the block.
  s = render_tv("tvx-pulse-heart", {}, {.time_sec = 4503.2});
  // ts is 0.3 of the block height, 27 px here.
  const float ts = static_cast<float>(0.3 * T);
  const TextLayout t = layout_text(fonts(), "75:03", "teko", ts, 1, static_cast<float>(0.04 * ts), false,
                                   static_cast<float>(Lt), Alignment::Start);
  EXPECT_TRUE(draws_text(s, "75:03", "teko"));
  EXPECT_NEAR(glyph_transform(s).e, x + Lt - t.width - 4, 1e-9);
  EXPECT_NEAR(glyph_transform(s).f, y - 0.2 * ts, 1e-9);
  // The width setting is clamped to 0.2..0.98 of the frame, at least 40 px.
  const struct {
    double width;
    uint32_t frame_w;
    double want;
  } widths[] = {{0.1, 1920, 0.2 * 1920}, {1.5, 1920, 0.98 * 1920}, {0.7, 20, 40}};
  for (const auto& w : widths) {
    const auto& p = points(core(render_raw("tvx-pulse-heart", {{"width", w.width}}, {.width = w.frame_w}), 0));
    EXPECT_NEAR(p.back().x - p.front().x, w.want, 1e-9) << w.width;
  }
}

// The head marks progress and the chaser steps through a beat; chevrons up to the farther of the
// two are lit.
TEST(TvpackNeon, NeonArrowChaserAndProgress) {
  const struct {
    double p;
    uint32_t frame;
    // Head and chaser cores are 242; the other lit chevrons are 0.95 * 0.8 * 255 = 193.8, shown as
    // 194.
    std::vector<int> alphas;  // per chevron: core alpha, 0 for unlit
  } cases[] = {
      {0, 0, {242, 0, 0, 0, 0, 0}},                // chevron 0: head and chaser
      {0, 7, {242, 194, 242, 0, 0, 0}},            // chaser at floor(7/15 * 6) = 2
      {0.4, 0, {242, 194, 242, 0, 0, 0}},          // ceil(2.4) = 3 lit, head 2
      {1, 0, {242, 194, 194, 194, 194, 242}},      // all lit, the last one the head
      {0.5, 14, {194, 194, 242, 194, 194, 242}},   // head 2, chaser 5
  };
  for (const auto& c : cases) {
    auto s = render_tv("tvx-neon-arrow", {{"showText", false}}, {.progress = c.p, .frame = c.frame});
    ASSERT_EQ(tubes(s), 6u);
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << c.p << " " << c.frame << " chevron " << i);
      if (c.alphas[i] == 0) {
        EXPECT_EQ(solid(core(s, i).brush), neon::lift(hex(0x3a2a05), 0.55f).with_alpha(a8(170)));
        // Unlit chevrons are 2.5 wide, lit ones 3.5.
        EXPECT_NEAR(core(s, i).style.width, 2.5, 1e-12);
      } else {
        EXPECT_EQ(solid(core(s, i).brush), neon::lift(hex(0xfbbf24), 0.55f).with_alpha(a8(c.alphas[i])));
        EXPECT_NEAR(core(s, i).style.width, 3.5, 1e-12);
      }
    }
  }
  // Geometry: a right-pointing chevron per pitch, text room under the row.
  const double S = 50, rowW = 0.55 * S * 6 + 0.22 * S * 5, x = (1920 - rowW) / 2, y = 1080 - 76.8 - 1.754 * S;
  auto s = render_tv("tvx-neon-arrow", {});
  const auto& c2 = points(core(s, 2));
  ASSERT_EQ(c2.size(), 3u);
  expect_near(c2[0], {x + 0.77 * S * 2, y});
  // The apex sits halfway down, 0.55 S to the right of the open ends.
  expect_near(c2[1], {x + 0.77 * S * 2 + 0.55 * S, y + 0.5 * S});
  expect_near(c2[2], {x + 0.77 * S * 2, y + S});
  EXPECT_NEAR(glyph_transform(s).e, x + rowW / 2 - 960, 1e-9);
  // The text starts 1.25 S below the row's top.
  EXPECT_NEAR(glyph_transform(s).f, y + 1.25 * S, 1e-9);
  // No tempo: the chaser stays on chevron 0.
  s = render_tv("tvx-neon-arrow", {{"showText", false}}, {.frame = 7, .frames_per_beat = 0});
  // Chevron 1, between head and chaser on chevron 0, stays unlit at 170.
  EXPECT_EQ(alpha8(core(s, 1)), 170);
}

TEST(TvpackNeon, HaloDigitsOwnTheirHalos) {
  // Layout of the whole default text; spacing 8 is 0.04 of the size 200.
  const TextLayout whole = layout_text(fonts(), "0:00", "anton", 200, 1, 8, false, 1920, Alignment::Center);
  const struct {
    double offset, middle;
  } offsets[] = {{0, 540}, {-45, 54}, {45, 1026}};
  for (const auto& o : offsets) {
    auto s = render_tv("tvx-halo-digits", {{"yOffset", o.offset}});
    // One halo fill, then the glyphs, for each of the four characters.
    ASSERT_EQ(kinds(s), "FGFGFGFG") << o.offset;
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(centre(fill_at(s, 2 * i)).y, o.middle, 1e-9);
    EXPECT_NEAR(glyph_transform(s).f, o.middle - 0.5 * whole.height, 1e-9);
  }
  // The characters run one after another from the left edge of the whole text.
  auto s = render_tv("tvx-halo-digits", {}, {.time_sec = 0});
  // The text is centred at 960; each character is laid out alone with no spacing and advances by
  // its own width.
  double x = 960 - 0.5 * whole.width;
  for (size_t i = 0; i < 4; ++i) {
    const std::string ch = std::string("0:00").substr(i, 1);
    const TextLayout one = layout_text(fonts(), ch, "anton", 200, 1, 0, false, 1920, Alignment::Start);
    EXPECT_NEAR(glyph_transform(s, i).e, x, 1e-9) << i;
    EXPECT_NEAR(centre(fill_at(s, 2 * i)).x, x + 0.5 * one.width, 1e-9) << i;
    x += one.width;
  }
  // Hue: digit i sits at i/N on the triangle between the two halo colours; speed 0 freezes it.
  auto halo = [](const render::Scene& sc, size_t i) {
    return std::get<render::RadialGradient>(fill_at(sc, 2 * i).brush).stops;
  };
  // Black and one colour make the halo easy to check per channel; speed 0 freezes the cycle.
  const json frozen = {{"hueSpeed", 0}, {"haloA", "#000000"}, {"haloB", "#c8ff64"}};
  // Frames 0 and 913 must give the same halos.
  for (const uint32_t f : {0u, 913u}) {
    s = render_tv("tvx-halo-digits", frozen, {.frame = f, .frames_per_beat = 0});
    EXPECT_EQ(halo(s, 0), (std::vector<render::ColorStop>{{0, hex(0, 128)}, {0.6f, hex(0, 46)}, {1, hex(0, 0)}}));
    EXPECT_EQ(halo(s, 2)[0].color, hex(0xc8ff64, 128));
    // Digit 3 sits at 3/4, where the triangle gives 0.5: 0xc8 / 2 = 100, 0xff / 2 = 127.5 rounded
    // up to 128, 0x64 / 2 = 50.
    EXPECT_EQ(halo(s, 3)[0].color, hex(0x648032, 128));  // t = 0.5: 127.5 rounds up
  }
  // Speed 2 at 30 fps: after 2.5 s the pattern has moved half a cycle.
  s = render_tv("tvx-halo-digits", {{"hueSpeed", 2}}, {.frame = 75});
  EXPECT_NE(halo(s, 0)[0].color, halo(render_tv("tvx-halo-digits", {{"hueSpeed", 2}}, {.frame = 0}), 0)[0].color);
  // The colon's glow: whitened digits colour, largest and brightest on the beat.
  s = render_tv("tvx-halo-digits", {{"textColor", "#000000"}}, {.frame = 9, .frames_per_beat = 0});
  const auto& colon = fill_at(s, 2);
  // With no tempo the glow keeps its largest radius, 0.7 of the text height.
  EXPECT_NEAR(std::get<Circle>(colon.shape).radius, 0.7 * whole.height, 1e-9);
  EXPECT_EQ(std::get<render::RadialGradient>(colon.brush).stops,
            (std::vector<render::ColorStop>{{0, hex(0x333333, 204)}, {1, hex(0x333333, 0)}}));
  // Ten minutes on: five characters, each with its glow; a size under 40 draws at 40.
  s = render_tv("tvx-halo-digits", {}, {.time_sec = 600});
  EXPECT_EQ(kinds(s), "FGFGFGFGFG");
  // A size of 10 draws at the minimum of 40.
  s = render_raw("tvx-halo-digits", {{"size", 10}});
  EXPECT_EQ(all_of<render::GlyphsCmd>(s)[0]->font_size, 40.0f);
  // With only a size given, the digits colour is black.
  EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[0]->brush), hex(0x000000));
}

TEST(TvpackNeon, TwinOrbitDotsMeetAtTheEnd) {
  // The ellipse's radii are 99 and 66; its centre is halfway down a 0.7 S block.
  const double S = 220, rx = 0.45 * S, ry = 0.3 * S;
  const Point C{960, 1080 - 76.8 - 0.7 * S + 0.35 * S};
  const struct {
    double p;
    Point a, b;
  } cases[] = {
      {0, {C.x, C.y - ry}, {C.x, C.y - ry}},
      {0.25, {C.x + rx, C.y}, {C.x - rx, C.y}},
      {0.5, {C.x, C.y + ry}, {C.x, C.y + ry}},
      {1, {C.x, C.y - ry}, {C.x, C.y - ry}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    auto s = render_tv("tvx-twin-orbit", {}, {.progress = c.p, .frame = 0});
    // Ellipse and two trail tubes, two dots of three fills each, then the two glyph commands.
    ASSERT_EQ(kinds(s), "SSSSSSSSSFFFFFFGG");
    EXPECT_EQ(points(core(s, 0)).size(), 65u);
    // The ellipse's 65 points start at its right-hand end.
    expect_near(points(core(s, 0))[0], {C.x + rx, C.y});
    expect_near(points(core(s, 1)).back(), c.a, 1e-9);
    expect_near(points(core(s, 2)).back(), c.b, 1e-9);
    // Fills 10 and 13 are the bodies of dots A and B, each the middle of its three fills.
    expect_near(centre(fill_at(s, 10)), c.a, 1e-9);
    expect_near(centre(fill_at(s, 13)), c.b, 1e-9);
    // Body radius 0.034 S = 7.48 px, alpha 0.85 * 255 rounded to 217.
    EXPECT_NEAR(std::get<Circle>(fill_at(s, 10).shape).radius, 0.034 * S, 1e-12);
    EXPECT_EQ(solid(fill_at(s, 10).brush), hex(0x2dd4bf, 217));
    EXPECT_EQ(solid(fill_at(s, 13).brush), hex(0xf472b6, 217));
  }
  // The block keeps its size without the text.
  auto s = render_tv("tvx-twin-orbit", {{"showText", false}}, {.progress = 0.25});
  EXPECT_EQ(kinds(s), "SSSSSSSSSFFFFFF");
  expect_near(points(core(s, 1)).back(), {C.x + rx, C.y}, 1e-9);
}

TEST(TvpackNeon, VoltageMeterNeedleAndScale) {
  const double S = 240, R = 0.42 * S;
  // R = 100.8; the pivot sits 0.55 S down a 0.62 S block inside the bottom-right margin.
  const Point G{1920 - 76.8 - S / 2, 1080 - 76.8 - 0.62 * S + 0.55 * S};
  // Screen y points down, so larger angles turn clockwise; 7 pi / 6 is up-left of the pivot.
  auto at = [&](double rho, double a) { return Point{G.x + rho * std::cos(a), G.y + rho * std::sin(a)}; };
  const struct {
    double p;
    size_t tubes, arc_points;
    double needle;
  } cases[] = {
      {0, 7, 0, 7 * kPi / 6},
      {0.0011, 8, 3, 7 * kPi / 6 + kPi * 0.0011},
      {1, 8, 49, 13 * kPi / 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    auto s = render_tv("tvx-voltage-meter", {}, {.progress = c.p, .frame = 0, .frames_per_beat = 0});
    ASSERT_EQ(tubes(s), c.tubes);
    if (c.arc_points) {
      EXPECT_EQ(points(core(s, 1)).size(), c.arc_points);
    }
    // The needle is the last tube, from the pivot to 0.82 R.
    const auto& needle = points(core(s, c.tubes - 1));
    expect_near(needle[0], G);
    expect_near(needle[1], at(0.82 * R, c.needle), 1e-9);
    // The last fill is the pivot dot's core, 0.45 of a 0.03 S radius, 3.24 px.
    EXPECT_NEAR(std::get<Circle>(all_of<render::FillCmd>(s).back()->shape).radius, 0.45 * 0.03 * S, 1e-12);
  }
  // The scale: five labels and ticks, also without the timecode.
  auto s = render_tv("tvx-voltage-meter", {{"showText", false}});
  const auto labels = all_of<render::GlyphsCmd>(s);
  ASSERT_EQ(labels.size(), 5u);
  // Scale labels use the arc colour at 0.75 * 255 = 191.25, shown as 191.
  for (const auto* l : labels) EXPECT_EQ(solid(l->brush), hex(0xf43f5e, 191));
  EXPECT_TRUE(draws_text(s, "100", "teko"));
  // Tube 0 is the dial; ticks at 0, 0.25, 0.5, 0.75 and 1 follow, so tube 4 is the 0.75 tick.
  const auto& tick = points(core(s, 1 + 3));  // after the dial: the 0.75 mark
  expect_near(tick[0], at(0.86 * R, 7 * kPi / 6 + kPi * 0.75), 1e-9);
  expect_near(tick[1], at(R, 7 * kPi / 6 + kPi * 0.75), 1e-9);
  // Off the beat the needle quivers by 0.05 pulse^6 sin(4 pi f / B).
  s = render_tv("tvx-voltage-meter", {}, {.progress = 0.5, .frame = 3, .frames_per_beat = 24});
  // Frame 3 of 24: 0.875^6 is about 0.449 and sin(pi/2) is 1, so the needle swings about 0.0224
  // rad past the half-way angle.
  const double a = 7 * kPi / 6 + kPi * 0.5 + 0.05 * std::pow(1 - 3.0 / 24, 6) * std::sin(4 * kPi * 3 / 24);
  expect_near(points(core(s, tubes(s) - 1))[1], at(0.82 * R, a), 1e-9);
  // The clock truncates to hundredths.
  for (const auto& [t, text] : std::vector<std::pair<double, const char*>>{
           {59.999, "0:59.99"}, {60, "1:00.00"}, {65.4, "1:05.40"}, {-3, "0:00.00"}})
    EXPECT_TRUE(draws_text(render_tv("tvx-voltage-meter", {}, {.time_sec = t}), text, "teko")) << text;
}

TEST(TvpackNeon, BadColoursDrawBlackNeonAndFirstFont) {
  // Starts from the member's filled-in defaults, then breaks three of them.
  json bad = normalised("tvx-glow-ring");
  bad["arcColor"] = "nope";
  bad["trackColor"] = 7;
  bad["font"] = "no-such-font";
  auto s = render_raw("tvx-glow-ring", bad, {.time_sec = 61, .progress = 0.5});
  // An unreadable arc colour becomes black, which the 0.55 lift turns into 0x8c8c8c.
  EXPECT_EQ(solid(core(s, 1).brush), hex(0x8c8c8c, 242));  // black lifted to grey
  // A non-string track colour also draws as black, here at the haze's alpha 15.
  EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0x000000, 15));
  // Fill 8 is the dot's core: black lifted by 0.7 is 0xb3b3b3.
  EXPECT_EQ(solid(fill_at(s, 8).brush), hex(0xb3b3b3, 242));
  // An unknown font name falls back to anton.
  EXPECT_TRUE(draws_text(s, "1:01", "anton"));
}

}  // namespace
}  // namespace melvox::component::tvtest

// The Sci-Fi pack: catalogue, the glow disc, and each instrument at the moments that matter.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Circle;
using render::Line;
using render::Rect;
// π shortened for the angle arithmetic below.
constexpr double kPi = std::numbers::pi;

// Unlike the Retro helper, the topic varies per entry, so all three tag parts are passed in.
std::vector<std::string> tags(const char* mood, const char* energy, const char* topic) {
  return {mood, energy, "format:music", "format:podcast", topic};
}
// pos, sl, colour and font each build one schema string in the layout expected_pack compares. For
// example, sl("size", "Size", "220|100|480|1") gives "slider|size|Size|Layout|220|100|480|1".
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
std::string sl(const char* key, const char* label, const char* rest) {
  return std::string("slider|") + key + "|" + label + "|Layout|" + rest;
}
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
std::string font(const char* def) { return std::string("select|font|Font|Type|") + def + "|font"; }
// Shared by every entry that can hide its timecode; it defaults to on.
const std::string kShow = "toggle|showText|Show timecode|Options|true";

// Lists all ten Sci-Fi entries in the order they must be registered. The hex readout, telemetry
// stack and holo dial have no showText toggle.
TEST(TvpackScifi, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvs-reticle", "Reticle",
       "A targeting reticle: crosshair ticks and two counter-rotating segmented rings, timecode docked beside it.",
       "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"),
       {pos("bottom-right"), sl("size", "Size", "220|100|480|1"), colour("ringColor", "Rings", "#22d3ee"),
        colour("crossColor", "Crosshair", "#67e8f9"), colour("textColor", "Text", "#e0f7fb"), font("teko"), kShow}},
      {"tvs-radar-sweep", "Radar Sweep",
       "A circular radar with a beat-locked sweeping beam, progress shown as a brightening ring sector and "
       "deterministic blips.",
       "#34d399", tags("mood:mysterious", "energy:mid", "topic:space"),
       {pos("bottom-left"), sl("size", "Size", "230|100|480|1"), colour("gridColor", "Grid", "#0f5132"),
        colour("sweepColor", "Sweep", "#34d399"), colour("blipColor", "Blips", "#a7f3d0"),
        colour("textColor", "Text", "#d1fae5"), font("oswald"), kShow}},
      {"tvs-hex-readout", "Hex Readout",
       "A hexagon panel outline with timecode inside and small corner data tags \u2014 BPM ticks and percent complete.",
       "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"),
       {pos("top-right"), sl("size", "Size", "230|110|480|1"), colour("panelColor", "Panel", "#22d3ee"),
        colour("tagColor", "Tags", "#fbbf24"), colour("textColor", "Text", "#e0f7fb"), font("teko")}},
      {"tvs-segment-arc", "Segment Arc",
       "A 270\u00b0 arc of discrete segments filling with progress; the active segment flickers on the beat with a "
       "digital readout in the gap.",
       "#f59e0b", tags("mood:focused", "energy:high", "topic:tech"),
       {pos("bottom-right"), sl("size", "Size", "240|110|500|1"), sl("segments", "Segments", "32|12|64|1"),
        colour("trackColor", "Empty", "#3f2a05"), colour("fillColor", "Filled", "#f59e0b"),
        colour("textColor", "Text", "#fde68a"), font("teko"), kShow}},
      {"tvs-telemetry-stack", "Telemetry Stack",
       "An edge stack of thin labeled bars \u2014 elapsed, remaining and progress \u2014 with bracket ends and a "
       "blinking cursor square.",
       "#22d3ee", tags("mood:focused", "energy:mid", "topic:tech"),
       {pos("bottom-left"), sl("size", "Width", "300|160|560|1"), colour("barColor", "Bars", "#22d3ee"),
        colour("trackColor", "Track", "#164e57"), colour("labelColor", "Labels", "#7dd3fc"),
        colour("textColor", "Values", "#e0f7fb"), font("oswald")}},
      {"tvs-orbit-tracker", "Orbit Tracker",
       "Concentric thin ellipses with a satellite dot per ring orbiting at beat-locked speeds, centre timecode.",
       "#a78bfa", tags("mood:mysterious", "energy:mid", "topic:space"),
       {pos("top-left"), sl("size", "Size", "240|110|500|1"), colour("ringColor", "Orbits", "#5b4b8a"),
        colour("satColor", "Satellites", "#a78bfa"), colour("textColor", "Text", "#ede9fe"), font("teko"), kShow}},
      {"tvs-scanline-band", "Scanline Band",
       "A narrow band of vertical scan ticks; a bright cursor moves with progress trailing a glow, with timecode "
       "riding above it.",
       "#22d3ee", tags("mood:focused", "energy:high", "topic:tech"),
       {pos("bottom-center"), sl("size", "Width", "640|240|1200|1"), colour("tickColor", "Ticks", "#155e63"),
        colour("cursorColor", "Cursor", "#22d3ee"), colour("textColor", "Text", "#e0f7fb"), font("teko"), kShow}},
      {"tvs-warp-gauge", "Warp Gauge",
       "A vertical chevron stack lighting bottom-up with progress; chevrons pulse on the beat with a readout below.",
       "#38bdf8", tags("mood:epic", "energy:high", "topic:space"),
       {pos("bottom-right"), sl("size", "Height", "320|160|560|1"), sl("chevrons", "Chevrons", "12|5|24|1"),
        colour("trackColor", "Empty", "#1e3a4a"), colour("fillColor", "Lit", "#38bdf8"),
        colour("textColor", "Text", "#e0f2fe"), font("oswald"), kShow}},
      {"tvs-crosshair-corners", "Crosshair Corners",
       "Four corner brackets that converge slightly toward centre over the song's duration, with tiny timecodes in "
       "two corners.",
       "#22d3ee", tags("mood:mysterious", "energy:mid", "topic:tech"),
       {sl("inset", "Inset", "7|2|18|0.5"), sl("size", "Bracket size", "90|30|220|1"),
        "slider|converge|Convergence|Motion|0.5|0|1|0.05", colour("lineColor", "Brackets", "#22d3ee"),
        colour("textColor", "Text", "#cffafe"), font("teko"), kShow}},
      {"tvs-holo-dial", "Holo Dial",
       "A dial of radial tick marks with a glowing needle at progress angle, a ghost needle echoing on the beat, and "
       "a decimal percent readout.",
       "#2dd4bf", tags("mood:focused", "energy:mid", "topic:tech"),
       {pos("bottom-left"), sl("size", "Size", "240|110|500|1"), colour("tickColor", "Ticks", "#155e59"),
        colour("needleColor", "Needle", "#2dd4bf"), colour("textColor", "Text", "#ccfbf1"), font("teko")}},
  };
  // The third argument is an id from another pack, handed to expect_pack as it stands.
  expect_pack(pack, "Sci-Fi", "tve-versal");
}

// Every text of the pack in its own clock form.
TEST(TvpackScifi, ClockForms) {
  struct Case {
    const char* id;
    Frame f;
    const char* text;
    const char* font;
  };
  // The cases cover several edge inputs. 6000 s stays as 100 minutes rather than becoming hours.
  // Negative and NaN times show zero. The hex readout's T counter is the beat number mod 1000 at
  // 15 frames a beat: frame 630 gives T042, and frame 15000 wraps to T000. The telemetry remaining
  // time at 0 s of 200 s is 03:20. Percent widths differ by entry: "07%", "042%" and "42.5%".
  const Case cases[] = {
      {"tvs-reticle", {.time_sec = 0}, "0:00.00", "teko"},
      {"tvs-reticle", {.time_sec = 65.25}, "1:05.25", "teko"},
      {"tvs-reticle", {.time_sec = 6000}, "100:00.00", "teko"},
      {"tvs-radar-sweep", {.time_sec = -3}, "0:00", "oswald"},
      {"tvs-hex-readout", {.time_sec = 7}, "00:07", "teko"},
      {"tvs-hex-readout", {.progress = 0}, "00%", "teko"},
      {"tvs-hex-readout", {.progress = 1}, "100%", "teko"},
      {"tvs-hex-readout", {.frame = 0}, "T000", "teko"},
      {"tvs-hex-readout", {.frame = 15000}, "T000", "teko"},
      {"tvs-hex-readout", {.frame = 15 * 42}, "T042", "teko"},
      {"tvs-segment-arc", {.progress = 0.07}, "07%", "teko"},
      {"tvs-telemetry-stack", {.time_sec = 0, .duration_sec = 200}, "03:20", "oswald"},
      {"tvs-telemetry-stack", {.progress = 0.42}, "042%", "oswald"},
      {"tvs-orbit-tracker", {.time_sec = 0}, "0:00", "teko"},
      {"tvs-scanline-band", {.time_sec = NAN}, "0:00.00", "teko"},
      {"tvs-warp-gauge", {.time_sec = 75}, "1:15", "oswald"},
      {"tvs-crosshair-corners", {.time_sec = 0, .duration_sec = 0}, "0:00", "teko"},
      {"tvs-holo-dial", {.progress = 0}, "0.0%", "teko"},
      {"tvs-holo-dial", {.progress = 0.425}, "42.5%", "teko"},
      {"tvs-holo-dial", {.progress = 1}, "100.0%", "teko"},
  };
  for (const Case& c : cases) EXPECT_TRUE(draws_text(render_tv(c.id, {}, c.f), c.text, c.font)) << c.id << " " << c.text;
  // With showText off the reticle draws no glyphs at all.
  EXPECT_TRUE(all_of<render::GlyphsCmd>(render_tv("tvs-reticle", {{"showText", false}})).empty());
}

TEST(TvpackScifi, GlowDiscIsARadialFadeOfTheColour) {
  // Hiding the text leaves the glow as the first command.
  auto s = render_tv("tvs-reticle", {{"ringColor", "#ff8000"}, {"showText", false}});
  const auto& glow = fill_at(s, 0);
  const auto& g = std::get<render::RadialGradient>(glow.brush);
  const Circle disc = std::get<Circle>(glow.shape);
  EXPECT_EQ(g.start_radius, 0.0);
  EXPECT_EQ(g.end_radius, disc.radius);
  // 110 is half the default 220 size; the disc reaches 5% past it.
  EXPECT_NEAR(disc.radius, 1.05 * 110, 1e-9);
  ASSERT_EQ(g.stops.size(), 2u);
  EXPECT_EQ(g.stops[0].color, hex(0xff8000, 26));  // round(0.1 * 255)
  EXPECT_EQ(g.stops[1].color, hex(0xff8000, 0));
}

TEST(TvpackScifi, ReticleTicksPulseAndMarkerOrbits) {
  // x and y are the top-left corner of the 220 box at bottom-right. The 0.04 margin is taken from
  // the 1920 width on both axes. R is the box's half-size.
  const double x = 1920 - 0.04 * 1920 - 220, y = 1080 - 0.04 * 1920 - 220, R = 110;
  for (double p : {0.0, 1.0}) {
    auto s = render_tv("tvs-reticle", {{"showText", false}}, {.progress = p, .frame = 15});
    // glow, 16 arcs, 4 ticks, centre dot, marker glow, marker
    ASSERT_EQ(kinds(s), "F" + std::string(16, 'S') + "SSSSFFF");
    // The first tick reaches 0.6 R right of centre.
    EXPECT_NEAR(std::get<Line>(stroke_at(s, 17).shape).p1.x, x + R + 0.6 * R, 1e-9);
    // Frame 15 is a beat boundary, so the centre dot is fully opaque.
    EXPECT_EQ(solid(fill_at(s, 21).brush).a, 1.0f);
    const Circle marker = std::get<Circle>(fill_at(s, 23).shape);
    // The marker sits 0.7 R straight above centre at both progress 0 and 1, so a full song is one
    // whole turn.
    EXPECT_NEAR(marker.center.x, x + R, 1e-9);
    EXPECT_NEAR(marker.center.y, y + R - 0.7 * R, 1e-9);
  }
  // Frame 7 of a 14-frame beat is mid-beat: the dot's alpha comes out at 0.6125, stored as
  // 156/255.
  auto half = render_tv("tvs-reticle", {{"showText", false}}, {.frame = 7, .frames_per_beat = 14});
  EXPECT_EQ(solid(fill_at(half, 21).brush).a, 156.0f / 255.0f);  // round255(0.6125)
}

TEST(TvpackScifi, RadarBeamAndBlips) {
  // Frame 60 is exactly four beats at 15 frames each.
  auto s = render_tv("tvs-radar-sweep", {{"showText", false}}, {.progress = 0, .frame = 60});
  const auto strokes = all_of<render::StrokeCmd>(s);
  // three rings, four diameters, rim, ten trail lines, beam, sector
  ASSERT_EQ(strokes.size(), 20u);
  const Line beam = std::get<Line>(strokes[18]->shape);
  EXPECT_NEAR(beam.p1.x, beam.p0.x, 1e-9);  // back up at frame 60 with 15 frames a beat
  EXPECT_LT(beam.p1.y, beam.p0.y);
  // The trail fades from the beam outward: the first trail line is alpha 128 at width 2.5, and the
  // tenth is alpha 13 at width 1.15.
  EXPECT_EQ(solid(strokes[8]->brush), hex(0x34d399, 128));
  EXPECT_NEAR(strokes[8]->style.width, 2.5, 1e-12);
  EXPECT_EQ(solid(strokes[17]->brush), hex(0x34d399, 13));
  EXPECT_NEAR(strokes[17]->style.width, 1.15, 1e-12);
  const auto& sector = std::get<render::BezPath>(strokes[19]->shape);
  // At progress 0 the sector path closes on itself with no sweep.
  EXPECT_EQ(sector.points.front(), sector.points.back());  // p = 0: empty
  // Six blips: each a dot, with a glow only near the beam.
  int dots = 0;
  for (const auto* f : all_of<render::FillCmd>(s))
    if (std::holds_alternative<render::Color>(f->brush)) {
      ++dots;
      const double r = std::get<Circle>(f->shape).radius;
      EXPECT_TRUE(r >= 2 && r <= 3.5);
      // Dots of the smallest radius, those without a glow, use the blip colour at alpha 89.
      if (r == 2) {
        EXPECT_EQ(solid(f->brush), hex(0xa7f3d0, 89));
      }
    }
  EXPECT_EQ(dots, 6);
  // At full progress the sector is a whole circle of 49 points whose ends meet.
  auto full = render_tv("tvs-radar-sweep", {{"showText", false}}, {.progress = 1});
  const auto& arc = std::get<render::BezPath>(all_of<render::StrokeCmd>(full)[19]->shape);
  EXPECT_EQ(arc.points.size(), 49u);
  EXPECT_NEAR(arc.points.front().x, arc.points.back().x, 1e-9);
}

TEST(TvpackScifi, HexReadoutBreathesAndPinsItsPercent) {
  auto s = render_tv("tvs-hex-readout", {}, {.progress = 1, .frame = 0});
  // Commands run glow, hexagon outline, second outline, two fills, then three text runs.
  ASSERT_EQ(kinds(s), "FSSFFGGG");
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0x22d3ee, 179));  // round255(0.7)
  // The inner outline is at alpha 0.4 against the outer one's 0.7.
  EXPECT_EQ(solid(stroke_at(s, 2).brush).a, 0.4f);
  const auto& hex6 = std::get<render::BezPath>(stroke_at(s, 1).shape);
  EXPECT_EQ(hex6.points.size(), 6u);
  EXPECT_EQ(hex6.verbs.back(), render::PathVerb::Close);
  // The percent is laid out here with the render's own font size (0.085 of 230) and spacing so its
  // width is known. The check then shows its right edge pinned at 0.82 of the panel however wide
  // the text is.
  const auto pct = layout_text(fonts(), "100%", "teko", static_cast<float>(0.085 * 230), 1,
                               0.05f * static_cast<float>(0.085 * 230), false, 230, Alignment::Start);
  const double x = 1920 - 0.04 * 1920 - 230;
  EXPECT_NEAR(glyph_transform(s, 2).e + pct.width, x + 0.82 * 230, 1e-9);
}

TEST(TvpackScifi, SegmentArcFillsSegments) {
  struct Case {
    double p;
    int filled;
    int active;
  };
  // With the default 32 segments, the active index is the filled count, except at progress 1 where
  // it stops at the last one, 31. The active segment is drawn 5 wide and not in the filled colour,
  // so it is never counted as filled.
  for (const Case c : {Case{0, 0, 0}, Case{0.5, 16, 16}, Case{1, 31, 31}}) {
    auto s = render_tv("tvs-segment-arc", {{"showText", false}}, {.progress = c.p});
    const auto strokes = all_of<render::StrokeCmd>(s);
    ASSERT_EQ(strokes.size(), 32u);
    int filled = 0;
    for (const auto* st : strokes) filled += solid(st->brush) == hex(0xf59e0b, 242);
    EXPECT_EQ(filled, c.filled) << c.p;
    EXPECT_EQ(strokes[c.active]->style.width, 5.0) << c.p;
    EXPECT_EQ(all_of<render::FillCmd>(s).size(), 1u);  // the active segment's glow
  }
  // 12.4 segments round down to 12. With no parameters the render makes only 4 segments, below the
  // slider's minimum of 12.
  EXPECT_EQ(all_of<render::StrokeCmd>(render_tv("tvs-segment-arc", {{"segments", 12.4}})).size(), 12u);
  EXPECT_EQ(all_of<render::StrokeCmd>(render_raw("tvs-segment-arc", json::object())).size(), 4u);
}

TEST(TvpackScifi, TelemetryBarsAndCursor) {
  // 250 s of a 200 s song shows elapsed 04:10, remaining held at 00:00, and 100%.
  auto s = render_tv("tvs-telemetry-stack", {}, {.time_sec = 250, .duration_sec = 200, .progress = 1});
  EXPECT_TRUE(draws_text(s, "04:10", "oswald"));
  EXPECT_TRUE(draws_text(s, "00:00", "oswald"));
  EXPECT_TRUE(draws_text(s, "100%", "oswald"));
  // Rows: label, track, bar (when longer than 0), two brackets, value; then the cursor.
  EXPECT_EQ(kinds(s), "GFFSSG" "GFSSG" "GFFSSG" "F");
  auto off = render_tv("tvs-telemetry-stack", {}, {.progress = 0.5, .frame = 8});
  // With 15 frames a beat, frame 8 falls in the off half of the blink.
  EXPECT_EQ(kinds(off).back(), 'G');  // phase 8/15: no cursor
  // With 0.5 frames per beat the same frame 8 shows the cursor.
  auto one = render_tv("tvs-telemetry-stack", {}, {.frame = 8, .frames_per_beat = 0.5f});
  EXPECT_EQ(kinds(one).back(), 'F');
  auto zero = render_tv("tvs-telemetry-stack", {}, {.duration_sec = 0});
  // A zero duration must not yield infinite or NaN bar widths.
  for (const auto* f : all_of<render::FillCmd>(zero)) EXPECT_TRUE(std::isfinite(std::get<Rect>(f->shape).x1));
}

TEST(TvpackScifi, OrbitTrackerSatellitesTurnWithTheBeat) {
  // R is half the default 240 size, and the box sits at the top-left margin.
  const double R = 120, cx = 0.04 * 1920 + R, cy = 0.04 * 1920 + R;
  struct Case {
    uint32_t frame;
    double angles[3];
  };
  // At frame 0 the three rings start 1.7 rad apart. By frame 60 they reach 1.0, 0.0 and 5.8 rad,
  // each turning at its own rate.
  for (const Case c : {Case{0, {0, 1.7, 3.4}}, Case{60, {1.0, 0.0, 5.8}}}) {
    auto s = render_tv("tvs-orbit-tracker", {{"showText", false}}, {.frame = c.frame});
    const auto fills = all_of<render::FillCmd>(s);
    ASSERT_EQ(fills.size(), 7u);
    for (int i = 0; i < 3; ++i) {
      // Ring i has horizontal semi-axis (0.4 + 0.275 i) R and vertical semi-axis 0.62 of that;
      // fills[2 i + 1] is that ring's satellite.
      const double a = (0.4 + 0.275 * i) * R;
      const Circle dot = std::get<Circle>(fills[2 * i + 1]->shape);
      EXPECT_NEAR(dot.center.x, cx + a * std::cos(c.angles[i]), 1e-9) << c.frame << " " << i;
      EXPECT_NEAR(dot.center.y, cy + 0.62 * a * std::sin(c.angles[i]), 1e-9) << c.frame << " " << i;
    }
  }
}

TEST(TvpackScifi, ScanlineBandCursorAndText) {
  struct Case {
    uint32_t width;
    double p;
    double bw;
  };
  // On a 1080-wide frame the asked 1200 band is cut to 1036.8, which is 0.96 of the width.
  for (const Case c : {Case{1920, 0, 1200}, Case{1920, 1, 1200}, Case{1080, 1, 1036.8}}) {
    auto s = render_tv("tvs-scanline-band", {{"size", 1200}}, {.progress = c.p, .width = c.width});
    const Line base = std::get<Line>(stroke_at(s, 0).shape);
    EXPECT_NEAR(base.p1.x - base.p0.x, c.bw, 1e-9);
    // h is the band's height, 0.06 of its width.
    const double h = 0.06 * c.bw;
    const double V = base.p0.x + c.p * c.bw;
    EXPECT_NEAR(std::get<Line>(all_of<render::StrokeCmd>(s).back()->shape).p0.x, V, 1e-9);
    // The timecode follows the cursor but is held between h from the left end and 0.94 of the
    // band. Its run starts half a band width left of that centre.
    const double xc = c.p == 0 ? base.p0.x + h : base.p0.x + 0.94 * c.bw;
    EXPECT_NEAR(glyph_transform(s).e, xc - c.bw / 2, 1e-9);
  }
}

TEST(TvpackScifi, WarpGaugeLightsChevrons) {
  struct Case {
    double p;
    int lit;
  };
  // Lit chevrons round to the nearest of 12: 0.04 × 12 = 0.48 lights none, 0.6 lights one, and 0.5
  // lights six. Only lit chevrons add a fill.
  for (const Case c : {Case{0, 0}, Case{0.04, 0}, Case{0.05, 1}, Case{0.5, 6}, Case{1, 12}}) {
    auto s = render_tv("tvs-warp-gauge", {{"showText", false}}, {.progress = c.p});
    EXPECT_EQ(all_of<render::StrokeCmd>(s).size(), 12u);
    EXPECT_EQ(static_cast<int>(all_of<render::FillCmd>(s).size()), c.lit) << c.p;
  }
  // The bottom chevron is the first, lit first.
  auto s = render_tv("tvs-warp-gauge", {{"showText", false}}, {.progress = 0.05});
  const auto strokes = all_of<render::StrokeCmd>(s);
  // A larger y is lower on screen, so the first chevron is the bottom one.
  EXPECT_GT(std::get<render::BezPath>(strokes[0]->shape).points[1].y,
            std::get<render::BezPath>(strokes[1]->shape).points[1].y);
  EXPECT_EQ(solid(strokes[0]->brush), hex(0x38bdf8));
  // The lit chevron uses the full fill colour; the unlit ones use the track colour at alpha 230.
  EXPECT_EQ(solid(strokes[1]->brush), hex(0x1e3a4a, 230));
}

TEST(TvpackScifi, CrosshairCornersConverge) {
  struct Case {
    double converge, p, inset;
  };
  // The default inset 7 is 7% of 1920, which is 134.4. Convergence 1 at full progress moves it to
  // 199.2, while convergence 0 leaves it in place.
  for (const Case c : {Case{1, 0, 134.4}, Case{1, 1, 199.2}, Case{0, 1, 134.4}}) {
    auto s = render_tv("tvs-crosshair-corners", {{"converge", c.converge}}, {.progress = c.p});
    EXPECT_NEAR(std::get<Line>(stroke_at(s, 0).shape).p0.x, c.inset, 1e-9);
    const auto& g = all_of<render::GlyphsCmd>(s);
    ASSERT_EQ(g.size(), 2u);
    // Both timecodes keep a font size of 23.76 whatever the inset.
    EXPECT_EQ(g[0]->font_size, static_cast<float>(23.76));
  }
  // With no parameters the first bracket starts at the origin with a 20-unit arm, and no text is
  // drawn.
  auto s = render_raw("tvs-crosshair-corners", json::object(), {});
  EXPECT_EQ(std::get<Line>(stroke_at(s, 0).shape).p0, (render::Point{0, 0}));
  EXPECT_EQ(std::get<Line>(stroke_at(s, 0).shape).p1.x, 20.0);
  EXPECT_TRUE(all_of<render::GlyphsCmd>(s).empty());
}

TEST(TvpackScifi, HoloDialGhostNeedle) {
  // Frame 30 is a beat boundary, so the ghost needle shows at alpha 102.
  auto s = render_tv("tvs-holo-dial", {}, {.progress = 1, .frame = 30});
  const auto strokes = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 60u + 1 + 3);  // ticks, ring, ghost, halo, needle
  EXPECT_EQ(solid(strokes[61]->brush), hex(0x2dd4bf, 102));
  const Line needle = std::get<Line>(strokes[63]->shape);
  EXPECT_NEAR(needle.p1.x, needle.p0.x, 1e-9);  // straight up again at the end
  EXPECT_LT(needle.p1.y, needle.p0.y);
  // Past (1 - phase)^3 <= 0.02 the ghost is gone.
  auto late = render_tv("tvs-holo-dial", {}, {.frame = 11});
  EXPECT_EQ(all_of<render::StrokeCmd>(late).size(), 63u);
}

}  // namespace
}  // namespace melvox::component::tvtest

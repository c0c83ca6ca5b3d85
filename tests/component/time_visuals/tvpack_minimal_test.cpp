// The Minimal pack: catalogue, and what each member draws at the moments that matter.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Circle;
using render::Line;

// Tag lists shared by entries whose tags match exactly. The other entries spell their four tags
// inline in the same order: mood, energy, then both formats.
const std::vector<std::string> kCalmLow = {"mood:calm", "energy:low", "format:music", "format:podcast"};
const std::vector<std::string> kElegantLow = {"mood:elegant", "energy:low", "format:music", "format:podcast"};
// Each schema string reads as type|key|label|group|default followed by a tail that depends on the
// type. Here the edge select defaults to bottom, and its tail lists value=Label pairs, so the
// stored value is lowercase and the capitalised word is only the label.
const char* kEdge = "select|edge|Edge|Layout|bottom|bottom=Bottom,top=Top";

// Each EntryWant gives the id, display name, description, a swatch colour, the tags and the
// control schemas in order. Slider tails carry min|max|step after the default. Selects ending in
// pos or font name a set of options instead of listing pairs.
TEST(TvpackMinimal, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvm-hairline", "Hairline",
       "A 1px full-width progress hairline at the frame edge, with a tiny timecode floating over the playhead.",
       "#fafaf9", kCalmLow,
       {kEdge, "slider|size|Text size|Type|22|12|60|1", "select|font|Font|Type|montserrat|font",
        "color|trackColor|Track|Colors|#52525b", "color|fillColor|Progress|Colors|#fafaf9",
        "color|textColor|Text|Colors|#fafaf9", "toggle|showText|Show timecode|Options|true"}},
      {"tvm-dot-orbit", "Dot Orbit",
       "A single dot orbits a faint ring exactly once over the song, with the timecode resting in the center.",
       "#e4e4e7", kCalmLow,
       {"select|position|Position|Layout|bottom-right|pos", "slider|size|Size|Layout|150|70|360|1",
        "color|ringColor|Ring|Colors|#52525b", "color|dotColor|Dot|Colors|#e4e4e7",
        "color|textColor|Text|Colors|#fafaf9", "select|font|Font|Type|montserrat|font",
        "toggle|showText|Show timecode|Options|true"}},
      {"tvm-bracket-corner", "Bracket Corner",
       "Elegant thin corner brackets frame a small timecode; the brackets gently breathe on the beat.", "#fafaf9",
       kElegantLow,
       {"select|position|Position|Layout|bottom-right|pos", "slider|size|Text size|Type|30|14|80|1",
        "select|font|Font|Type|oswald|font", "color|bracketColor|Brackets|Colors|#fafaf9",
        "color|textColor|Text|Colors|#fafaf9", "color|dimColor|Duration|Colors|#a1a1aa",
        "slider|pulse|Beat breath|Motion|0.5|0|1|0.05", "toggle|showDuration|Show duration|Options|true"}},
      {"tvm-ticker-tape", "Ticker Tape",
       "A minimal ruler strip of tick marks; the current-time tick stands taller and carries the label.", "#fbbf24",
       {"mood:focused", "energy:mid", "format:music", "format:podcast"},
       {kEdge, "slider|ticks|Tick count|Layout|40|12|96|1", "slider|size|Text size|Type|22|12|56|1",
        "select|font|Font|Type|oswald|font", "color|tickColor|Ticks|Colors|#71717a",
        "color|accent|Active tick|Colors|#fbbf24", "color|textColor|Text|Colors|#fafaf9"}},
      {"tvm-fraction", "Fraction",
       "Current over total as a stacked typographic fraction; the hairline divider doubles as a progress bar.",
       "#fafaf9", kElegantLow,
       {"select|position|Position|Layout|bottom-right|pos", "slider|size|Text size|Type|40|16|100|1",
        "select|font|Font|Type|montserrat|font", "color|textColor|Current|Colors|#fafaf9",
        "color|dimColor|Total|Colors|#a1a1aa", "color|accent|Progress|Colors|#fafaf9"}},
      {"tvm-pulse-ring", "Pulse Ring", "A thin ring traces the song's progress as an arc, with a soft pulse on each beat.",
       "#34d399", {"mood:calm", "energy:mid", "format:music", "format:podcast"},
       {"select|position|Position|Layout|bottom-right|pos", "slider|size|Size|Layout|150|70|360|1",
        "color|trackColor|Track|Colors|#3f3f46", "color|accent|Progress|Colors|#34d399",
        "color|textColor|Text|Colors|#fafaf9", "select|font|Font|Type|poppins|font",
        "slider|pulse|Beat pulse|Motion|0.5|0|1|0.05", "toggle|showText|Show timecode|Options|true"}},
      {"tvm-baseline-dot", "Baseline Dot",
       "Ten tiny dots mark each tenth of the song and a sliding underline tracks progress; passed dots brighten.",
       "#fafaf9", {"mood:focused", "energy:low", "format:music", "format:podcast"},
       {"select|position|Position|Layout|bottom-center|pos", "slider|size|Width|Layout|240|120|520|1",
        "color|dimColor|Pending|Colors|#52525b", "color|accent|Passed|Colors|#fafaf9",
        "color|textColor|Text|Colors|#fafaf9", "select|font|Font|Type|montserrat|font",
        "toggle|showText|Show timecode|Options|true"}},
      {"tvm-side-rail", "Side Rail",
       "A vertical progress rail on the edge with a small timecode chip sliding down as the song plays.", "#60a5fa",
       kCalmLow,
       {"select|side|Side|Layout|right|left=Left,right=Right", "slider|size|Chip size|Type|22|12|50|1",
        "select|font|Font|Type|montserrat|font", "color|trackColor|Rail|Colors|#3f3f46",
        "color|accent|Progress|Colors|#60a5fa", "color|textColor|Text|Colors|#fafaf9",
        "toggle|showChip|Show timecode chip|Options|true"}},
      {"tvm-counterweight", "Counterweight",
       "Elapsed time at one end, remaining at the other, joined by a hairline whose balance point marks progress.",
       "#fafaf9", kElegantLow,
       {kEdge, "slider|size|Text size|Type|24|12|60|1", "select|font|Font|Type|montserrat|font",
        "color|textColor|Elapsed|Colors|#fafaf9", "color|dimColor|Remaining|Colors|#a1a1aa",
        "color|accent|Balance|Colors|#fafaf9"}},
      {"tvm-eclipse", "Eclipse",
       "Two thin overlapping circles; one slides across the other as the song plays \u2014 full eclipse means done.",
       "#f5f5f4", {"mood:dreamy", "energy:low", "format:music", "format:podcast"},
       {"select|position|Position|Layout|bottom-right|pos", "slider|size|Size|Layout|150|70|360|1",
        "color|fixedColor|Fixed circle|Colors|#52525b", "color|movingColor|Moving circle|Colors|#f5f5f4",
        "color|textColor|Text|Colors|#fafaf9", "select|font|Font|Type|montserrat|font",
        "slider|pulse|Beat shimmer|Motion|0.4|0|1|0.05", "toggle|showText|Show timecode|Options|true"}},
  };
  expect_pack(pack, "Minimal", "analog-watch");
}

// Hairline: track, progress and playhead, then the label held over the track.
TEST(TvpackMinimal, HairlineAtTheEnds) {
  // On the default 1920x1080 frame the margin m is 6% of the width, 115.2. So the track runs from
  // 115.2 to E = 1804.8 along the bottom-mode row y = 993.6.
  const double m = 0.06 * 1920, E = 1920 - m, y = 0.92 * 1080;
  {
    auto s = render_tv("tvm-hairline", {}, {.time_sec = 0, .progress = 0});
    // Asserted rather than expected, because the checks below index commands by position: track,
    // progress and playhead strokes, then the label.
    ASSERT_EQ(kinds(s), "SSSG");
    EXPECT_EQ(shape_of<Line>(s.commands()[0]), (Line{{m, y}, {E, y}}));
    // The track is drawn in its colour at alpha 89 of 255, fainter than the full-alpha progress
    // line.
    EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0x52525b, 89));
    // At zero progress the fill is still emitted as a zero-length line, which keeps the command
    // order fixed whatever the progress.
    EXPECT_EQ(shape_of<Line>(s.commands()[1]), (Line{{m, y}, {m, y}}));
    EXPECT_EQ(stroke_at(s, 1).style.width, 1.4);
    // The playhead is a 10-unit vertical tick centred on the track at the progress x, here the
    // left end.
    EXPECT_EQ(shape_of<Line>(s.commands()[2]), (Line{{m, y - 5}, {m, y + 5}}));
    EXPECT_TRUE(draws_text(s, "0:00", "montserrat"));
    EXPECT_DOUBLE_EQ(glyph_transform(s).e, m);  // held at the margin, not centred on it
  }
  {
    // Top edge at the end of the song: the fill spans the whole track, and a label placed by the
    // playhead would run past E.
    auto s = render_tv("tvm-hairline", {{"edge", "top"}}, {.time_sec = 200, .progress = 1});
    // The label is laid out separately with the default font and size 22, so its width can be
    // compared with where the visual put it.
    const auto label = layout_text(fonts(), "3:20", "montserrat", 22, 1, 0.04f * 22, false, 1920, Alignment::Start);
    // In top mode the row moves to 8% of the height, 86.4. At progress 1 the fill (command 1)
    // reaches E.
    EXPECT_EQ(shape_of<Line>(s.commands()[1]), (Line{{m, 0.08 * 1080}, {E, 0.08 * 1080}}));
    // The label's right edge is held at E, so its origin is E minus the measured width.
    EXPECT_NEAR(glyph_transform(s).e, E - label.width, 1e-9);
    // 11 is half the text size 22, which places the label below the row in top mode.
    EXPECT_NEAR(glyph_transform(s).f, 0.08 * 1080 + 11, 1e-9);
  }
  // "Top" is a label, not the value: bottom mode. No timecode: the three strokes alone.
  auto s = render_tv("tvm-hairline", {{"edge", "Top"}, {"showText", false}}, {.progress = 0.5});
  EXPECT_EQ(kinds(s), "SSS");
  // The track still lies on the bottom row y = 993.6.
  EXPECT_EQ(shape_of<Line>(s.commands()[0]).p0.y, y);
  // Bad colours fall back to black at each use's alpha.
  s = render_tv("tvm-hairline", {{"trackColor", "nope"}, {"fillColor", "#12"}}, {});
  EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0, 89));
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0));
}

// Half way along a 40-unit frame the playhead is at 20, yet the label origin must stay at the
// margin 0.06 × 40 = 2.4; the clamp to the margin wins over placing it by the playhead.
TEST(TvpackMinimal, HairlineLabelOnANarrowFrame) {
  auto s = render_tv("tvm-hairline", {}, {.time_sec = 61, .progress = 0.5, .width = 40, .height = 90});
  EXPECT_DOUBLE_EQ(glyph_transform(s).e, 0.06 * 40);
}

// At progress 0 and 1 the dot must sit at the same twelve o'clock point, which shows the orbit
// makes exactly one turn.
TEST(TvpackMinimal, DotOrbitStartsAndEndsAtTwelve) {
  for (double p : {0.0, 1.0}) {
    auto s = render_tv("tvm-dot-orbit", {{"position", "top-left"}}, {.progress = p});
    ASSERT_EQ(kinds(s), "SFG");
    // Top-left puts the 150-unit block at the 4% margin, 76.8, so its centre is 76.8 + 75 = 151.8
    // on both axes.
    const double c = 0.04 * 1920 + 75;
    // The ring radius is 0.39 × 150 = 58.5. The dot sits on the ring directly above the centre.
    EXPECT_EQ(shape_of<Circle>(s.commands()[0]).radius, 0.39 * 150);
    const Circle dot = shape_of<Circle>(s.commands()[1]);
    EXPECT_NEAR(dot.center.x, c, 1e-9);
    EXPECT_NEAR(dot.center.y, c - 0.39 * 150, 1e-9);
    EXPECT_NEAR(dot.radius, 0.03 * 150, 1e-12);  // sin(0) on frame 0
  }
  // With default settings but no timecode, only the ring stroke and dot fill remain.
  EXPECT_EQ(kinds(render_tv("tvm-dot-orbit", {{"showText", false}})), "SF");
}

// At 65 s of a 210 s song both times read minutes:seconds, joined by a spaced slash.
TEST(TvpackMinimal, BracketCornerBreathesAndReadsTheDuration) {
  const auto s = render_tv("tvm-bracket-corner", {{"position", "top-left"}}, {.time_sec = 65, .duration_sec = 210});
  // Eight bracket strokes come before the single glyph run. This is asserted because commands are
  // indexed below.
  ASSERT_EQ(kinds(s), "SSSSSSSSG");
  EXPECT_TRUE(draws_text(s, "1:05  /  3:30", "oswald"));
  // off = pulse 0.5 × 0.12 × text size 30 = 1.8, so the breath scales with the text size.
  const double m = 0.04 * 1920, off = 0.5 * 0.12 * 30;  // beat frame: full breath
  // The first bracket line starts pushed outward from the margin corner by off on both axes, at
  // 75.0.
  EXPECT_NEAR(shape_of<Line>(s.commands()[0]).p0.x, m - off, 1e-9);
  EXPECT_NEAR(shape_of<Line>(s.commands()[0]).p0.y, m - off, 1e-9);
  // The glyph run at index 8 is brushed in the default textColor at full alpha.
  EXPECT_EQ(solid(std::get<render::GlyphsCmd>(s.commands()[8]).brush), hex(0xfafaf9));
  // Pulse 0 removes the breath, and hiding the duration leaves only the elapsed time.
  const auto still = render_tv("tvm-bracket-corner", {{"position", "top-left"}, {"pulse", 0}, {"showDuration", false}},
                               {.time_sec = 65});
  EXPECT_EQ(shape_of<Line>(still.commands()[0]).p0, (render::Point{m, m}));
  EXPECT_TRUE(draws_text(still, "1:05", "oswald"));
  // Bracket strokes are 1.5 wide.
  EXPECT_EQ(stroke_at(still, 0).style.width, 1.5);
}

TEST(TvpackMinimal, TickerTapeCountsItsTicks) {
  struct Case {
    int ticks;
    size_t strokes;
  };
  // A count of n draws n intervals, so the ruler has n + 1 marks: 12 gives 13, and 96 gives 97.
  for (const Case c : {Case{12, 13}, Case{96, 97}}) {
    auto s = render_tv("tvm-ticker-tape", {{"ticks", c.ticks}}, {.progress = 0});
    const auto strokes = all_of<render::StrokeCmd>(s);
    // The extra stroke is the active tick, drawn last.
    ASSERT_EQ(strokes.size(), c.strokes + 1) << c.ticks;
    if (c.ticks == 12) {
      for (size_t i = 0; i < 13; ++i) {
        const Line l = std::get<Line>(strokes[i]->shape);
        // p0 is the lower end, so the height is p0.y − p1.y. Every fifth mark (0, 5, 10) stands
        // 10.2 tall; the rest stand 6.0.
        EXPECT_NEAR(l.p0.y - l.p1.y, i % 5 == 0 ? 10.2 : 6.0, 1e-9) << i;
      }
    }
    // The active tick coincides with tick 0 at the start.
    EXPECT_EQ(std::get<Line>(strokes.back()->shape).p0, std::get<Line>(strokes[0]->shape).p0);
    // The active tick rises 19.2 above the bottom-mode base at 90% of the height, 972, reaching
    // 952.8.
    EXPECT_NEAR(std::get<Line>(strokes.back()->shape).p1.y, 0.9 * 1080 - 19.2, 1e-9);
  }
}

TEST(TvpackMinimal, FractionAlignsByPosition) {
  // A duration of 6000 s reads 100:00: minutes keep counting past an hour.
  const Frame f{.time_sec = 75, .duration_sec = 6000, .progress = 0.25};
  auto s = render_tv("tvm-fraction", {{"position", "bottom-right"}}, f);
  // Current text, divider, progress bar over it, then the total.
  ASSERT_EQ(kinds(s), "GSSG");
  EXPECT_TRUE(draws_text(s, "1:15", "montserrat"));
  EXPECT_TRUE(draws_text(s, "100:00", "montserrat"));
  const Line divider = shape_of<Line>(s.commands()[1]);
  const Line bar = shape_of<Line>(s.commands()[2]);
  // The bar covers progress times the divider's length, a quarter here.
  EXPECT_NEAR(bar.p1.x - bar.p0.x, 0.25 * (divider.p1.x - divider.p0.x), 1e-9);
  // Bottom-right ends the divider at the right margin, 1920 − 76.8 = 1843.2.
  EXPECT_NEAR(divider.p1.x, 1920 - 0.04 * 1920, 1e-9);
  // The first glyph run's origin lies 0.4 × 1920 = 768 left of the divider's end.
  EXPECT_NEAR(glyph_transform(s).e, divider.p1.x - 0.4 * 1920, 1e-9);
  // The divider uses dimColor at alpha 77, which is 0.3 × 255 rounded.
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0xa1a1aa, 77));
  s = render_tv("tvm-fraction", {{"position", "top-left"}}, f);
  // Top-left puts the text origin at the 76.8 margin on both axes.
  EXPECT_DOUBLE_EQ(glyph_transform(s).e, 0.04 * 1920);
  EXPECT_DOUBLE_EQ(glyph_transform(s).f, 0.04 * 1920);
}

TEST(TvpackMinimal, PulseRingHaloOnTheBeat) {
  // Half way through, on frame 30, the pulse is at its peak.
  auto s = render_tv("tvm-pulse-ring", {}, {.progress = 0.5, .frame = 30});
  ASSERT_EQ(kinds(s), "SSSG");
  // The track circle (command 0) grows by 0.04 × pulse: 60 × 1.02 = 61.2.
  EXPECT_NEAR(shape_of<Circle>(s.commands()[0]).radius, 0.4 * 150 * (1 + 0.04 * 0.5), 1e-9);
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0x34d399, 51));  // round(0.2 * 255)
  // The halo stroke is 2.6 × 3.75 = 9.75 wide.
  EXPECT_NEAR(stroke_at(s, 1).style.width, 2.6 * 3.75, 1e-12);
  const auto& arc = std::get<render::BezPath>(stroke_at(s, 2).shape);
  // 65 points make 64 segments. The arc uses the pulsed radius too, so half way its end lies 2 ×
  // 61.2 = 122.4 below its start.
  ASSERT_EQ(arc.points.size(), 65u);
  EXPECT_NEAR(arc.points.back().y - arc.points.front().y, 2 * 0.4 * 150 * 1.02, 1e-9);  // half way: six o'clock
  // With no pulse and no text only two strokes remain, and the track keeps its base radius 0.4 ×
  // 150 = 60.
  s = render_tv("tvm-pulse-ring", {{"pulse", 0}, {"showText", false}}, {.progress = 0});
  EXPECT_EQ(kinds(s), "SS");
  EXPECT_EQ(shape_of<Circle>(s.commands()[0]).radius, 0.4 * 150);
  // Bad track and accent colours turn black but keep their alphas: 153 for the track and 51 for
  // the halo.
  s = render_tv("tvm-pulse-ring", {{"trackColor", "bad"}, {"accent", "bad"}}, {.frame = 0});
  EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0, 153));
  EXPECT_EQ(solid(stroke_at(s, 1).brush), hex(0, 51));
}

TEST(TvpackMinimal, BaselineDotLightsPassedTenths) {
  struct Case {
    double p;
    int passed;
  };
  // Passed dots at progress 0, 0.5 and 1 number 1, 5 and 10, so the first dot is lit from the
  // start.
  for (const Case c : {Case{0, 1}, Case{0.5, 5}, Case{1, 10}}) {
    auto s = render_tv("tvm-baseline-dot", {{"showText", false}}, {.progress = c.p});
    // Ten dot fills, then two strokes; the second of these (command 11) is the sliding underline.
    ASSERT_EQ(kinds(s), "FFFFFFFFFFSS");
    int passed = 0;
    // A dot counts as passed only when its fill equals the default accent colour at full alpha.
    for (int i = 0; i < 10; ++i) passed += solid(fill_at(s, i).brush) == hex(0xfafaf9);
    EXPECT_EQ(passed, c.passed) << c.p;
    // The 240-wide block is centred, so x0 = 840.
    const double x0 = (1920 - 240) / 2.0;
    const Line u = shape_of<Line>(s.commands()[11]);
    // The underline spans 0.08 × 240 = 19.2 either side of the progress point, clamped to the
    // block. At progress 0 it runs from 840 to 859.2.
    EXPECT_NEAR(u.p0.x, std::fmax(x0 + c.p * 240 - 0.08 * 240, x0), 1e-9);
    EXPECT_NEAR(u.p1.x, std::fmin(x0 + c.p * 240 + 0.08 * 240, x0 + 240), 1e-9);
    // Without the text band the block is 2r + 10 high.
    EXPECT_NEAR(shape_of<Circle>(s.commands()[0]).center.y, 1080 - 0.04 * 1920 - 2 * 2.88 - 10 + 2.88, 1e-9);
  }
}

TEST(TvpackMinimal, SideRailChipFollowsTheDot) {
  // At the end of the song the chip rides with the dot at the rail's bottom.
  auto s = render_tv("tvm-side-rail", {}, {.progress = 1});
  // Rail, progress, dot, chip.
  ASSERT_EQ(kinds(s), "SSFG");
  // The chip is laid out end-aligned in a 384-wide box, a fifth of the frame width.
  const auto chip = layout_text(fonts(), "0:00", "montserrat", 22, 1, 0.04f * 22, false, 384, Alignment::End);
  // The chip's bottom edge meets the dot at 86% of the height, 928.8.
  EXPECT_NEAR(glyph_transform(s).f, 0.86 * 1080 - chip.height, 1e-9);
  // The box ends 12 units left of the rail, which sits at 94% of the width: 1804.8 − 12 − 384 =
  // 1408.8.
  EXPECT_NEAR(glyph_transform(s).e, 0.94 * 1920 - 12 - 384, 1e-9);
  EXPECT_EQ(shape_of<Circle>(s.commands()[2]).center, (render::Point{0.94 * 1920, 0.86 * 1080}));
  // "Left" is the label: right side. A frame lower than the chip: it starts at the rail's top.
  s = render_tv("tvm-side-rail", {{"side", "Left"}}, {.progress = 0.5, .width = 160, .height = 30});
  // The rail stays on the right, at 0.94 × 160 = 150.4.
  EXPECT_DOUBLE_EQ(shape_of<Line>(s.commands()[0]).p0.x, 0.94 * 160);
  // 0.14 × 30 = 4.2 is the rail's top on this frame.
  EXPECT_DOUBLE_EQ(glyph_transform(s).f, 0.14 * 30);
  // The lowercase value picks the left side, at 6% of the width, 115.2. Without the chip the glyph
  // run is gone.
  s = render_tv("tvm-side-rail", {{"side", "left"}, {"showChip", false}});
  EXPECT_EQ(kinds(s), "SSF");
  EXPECT_DOUBLE_EQ(shape_of<Line>(s.commands()[0]).p0.x, 0.06 * 1920);
}

TEST(TvpackMinimal, CounterweightBalancesElapsedAgainstRemaining) {
  // At zero time on a 180 s song, elapsed reads 0:00 and remaining reads -3:00.
  auto s = render_tv("tvm-counterweight", {}, {.time_sec = 0, .duration_sec = 180, .progress = 0});
  // Two glyph runs (elapsed, remaining), two strokes, then a filled marker.
  ASSERT_EQ(kinds(s), "GGSSF");
  EXPECT_TRUE(draws_text(s, "0:00", "montserrat"));
  EXPECT_TRUE(draws_text(s, "-3:00", "montserrat"));
  const Line beam = shape_of<Line>(s.commands()[2]);
  // The second stroke ends where the beam starts, which is the balance point at progress 0.
  EXPECT_EQ(shape_of<Line>(s.commands()[3]).p1, beam.p0);
  const auto& tri = std::get<render::BezPath>(fill_at(s, 4).shape);
  // The marker's first point shares that x.
  EXPECT_DOUBLE_EQ(tri.points[0].x, beam.p0.x);
  // The time runs past the duration, and the dim and accent colours are bad.
  s = render_tv("tvm-counterweight", {{"dimColor", "x"}, {"accent", "y"}},
                {.time_sec = 200, .duration_sec = 180, .progress = 1});
  // Remaining time is clamped at zero but keeps its minus sign.
  EXPECT_TRUE(draws_text(s, "-0:00", "montserrat"));
  // The remaining-time run falls back to opaque black.
  EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[1]->brush), hex(0));
  // Both strokes fall back to black, at alphas 102 and 217.
  EXPECT_EQ(solid(stroke_at(s, 2).brush), hex(0, 102));
  EXPECT_EQ(solid(stroke_at(s, 3).brush), hex(0, 217));
  // At progress 1 the second stroke reaches the beam's far end.
  EXPECT_DOUBLE_EQ(shape_of<Line>(s.commands()[3]).p1.x, shape_of<Line>(s.commands()[2]).p1.x);
}

TEST(TvpackMinimal, EclipseSlidesOntoTheFixedCircle) {
  // The bottom-right block of size 150 starts at x0 = 1920 − 76.8 − 150 = 1693.2. Its centre is cx
  // = 1768.2, and the circle radius is 45 = 0.3 × 150.
  const double x0 = 1920 - 0.04 * 1920 - 150, cx = x0 + 75, r = 45;
  auto s = render_tv("tvm-eclipse", {{"pulse", 1}}, {.progress = 0, .frame = 0});
  ASSERT_EQ(kinds(s), "SSG");
  // At progress 0 the moving circle sits two radii left of centre, at 1678.2, just touching the
  // fixed one.
  EXPECT_NEAR(shape_of<Circle>(s.commands()[1]).center.x, cx - 2 * r, 1e-9);
  // Full pulse on frame 0 scales the moving circle's radius by 1.06, to 47.7.
  EXPECT_NEAR(shape_of<Circle>(s.commands()[1]).radius, r * 1.06, 1e-9);
  // At progress 1 the moving circle sits on the fixed one. The bad fixed colour turns black at
  // alpha 179.
  s = render_tv("tvm-eclipse", {{"showText", false}, {"fixedColor", "?"}}, {.progress = 1, .frame = 7});
  EXPECT_EQ(kinds(s), "SS");
  EXPECT_NEAR(shape_of<Circle>(s.commands()[1]).center.x, cx, 1e-9);
  EXPECT_EQ(solid(stroke_at(s, 0).brush), hex(0, 179));
}

// One small frame rasterised: the hairline's track and progress show where they should.
TEST(TvpackMinimal, HairlineRasterises) {
  // Red progress over a green track on a 160x90 frame: the margin is 9.6, the track ends at 150.4,
  // and progress reaches 80.
  auto s = render_tv("tvm-hairline", {{"showText", false}, {"fillColor", "#ff0000"}, {"trackColor", "#00ff00"}},
                     {.progress = 0.5, .width = 160, .height = 90});
  const Raster r = rasterise(s, 160, 90);
  const uint32_t y = 82;  // 0.92 * 90 = 82.8: the row through both lines
  // x = 40 lies inside the progress part, so the bits from 16 up must be well above zero.
  EXPECT_GT(r.at(40, y) >> 16, 0x40u);          // progress red
  // x = 130 is past the progress, on the track alone; the green byte is low but nonzero because
  // the track is faint.
  EXPECT_GT((r.at(130, y) >> 8) & 0xff, 0x08u);  // faint green track
  // A pixel far from the row stays zero.
  EXPECT_EQ(r.at(80, 40), 0u);
}

}  // namespace
}  // namespace melvox::component::tvtest

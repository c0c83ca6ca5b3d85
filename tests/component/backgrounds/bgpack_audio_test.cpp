// The Audio pack: its catalogue, the speed floor and the unused intensity, the render's own
// count clamps, and what each visualiser calls out.
#include <gtest/gtest.h>

#include <cmath>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Each row lists id, display name, pack, accent colour, tags, description and a schema string. In
// the schema, entries are separated by semicolons, and each entry is pipe-separated as key,
// control kind, label and group, then the default. Sliders add min, max and step. Because
// expect_catalogue receives the rows in this order, reordering them changes what it compares.
const std::vector<CatalogueRow> kAudio = {
    {"bg-aud-spectrum", "Spectrum Bars", "Audio", "#f43f5e",
     "mood:euphoric, mood:uplifting, energy:high, format:music, topic:party",
     "A classic bottom equalizer: a row of coloured bars leaping on every beat. Pure music energy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bars|slider|Bar count|Style|48|8|96|1; gap|slider|Bar gap|Style|0.3|0|0.8|0.05; sens|slider|Beat sensitivity|Motion|0.8|0|1|0.05; low|color|Bass|Colors|#f43f5e; mid|color|Mid|Colors|#f59e0b; high|color|Treble|Colors|#22d3ee; bgTop|color|Sky|Colors|#11071c; bgBot|color|Floor|Colors|#02010a"},
    {"bg-aud-mirror-eq", "Mirrored Equalizer", "Audio", "#a855f7",
     "mood:euphoric, mood:epic, energy:high, format:music, topic:party",
     "Bars growing symmetrically up and down from a glowing center line, slamming on the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.85|0|1|0.05; bars|slider|Bar count|Style|56|8|96|1; gap|slider|Bar gap|Style|0.25|0|0.8|0.05; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; colA|color|Edge|Colors|#a855f7; colB|color|Core|Colors|#22d3ee; line|color|Center line|Colors|#fde047; bg|color|Backdrop|Colors|#060011"},
    {"bg-aud-radial-ring", "Radial Visualizer", "Audio", "#22d3ee",
     "mood:euphoric, mood:epic, energy:high, format:music, topic:party",
     "A ring of spectrum bars radiating outward from a pulsing core, exploding on every beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.85|0|1|0.05; bars|slider|Bar count|Style|72|12|96|1; radius|slider|Ring radius|Style|26|12|42|1; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; spin|slider|Beats / spin|Motion|24|4|64|1; colA|color|Inner|Colors|#22d3ee; colB|color|Outer|Colors|#a855f7; core|color|Core|Colors|#ffffff; bg|color|Backdrop|Colors|#050010"},
    {"bg-aud-scope", "Oscilloscope", "Audio", "#4ade80",
     "mood:focused, mood:mysterious, energy:mid, format:music, format:podcast, topic:tech",
     "A glowing waveform line tracing across the screen, its amplitude leaping with every beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; amp|slider|Amplitude|Style|0.6|0.1|1|0.05; detail|slider|Detail|Style|64|16|96|1; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; grid|toggle|Show grid|Style|true; wave|color|Wave|Colors|#4ade80; glow|color|Glow|Colors|#22d3ee; gridC|color|Grid|Colors|#123018; bg|color|Screen|Colors|#020a05"},
    {"bg-aud-vu", "VU Meters", "Audio", "#f59e0b",
     "mood:nostalgic, mood:warm, energy:mid, format:music, format:podcast, topic:retro",
     "A pair of warm analog VU meters, needles swinging into the red on the beat. Vintage hi-fi.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; dial|color|Dial|Colors|#f4e8c1; needle|color|Needle|Colors|#1a1207; safe|color|Safe arc|Colors|#3f9c4a; red|color|Red arc|Colors|#e11d48; bg|color|Panel|Colors|#1a1208"},
    {"bg-aud-circular", "Circular Spectrum", "Audio", "#ec4899",
     "mood:euphoric, mood:dreamy, energy:high, format:music, topic:party",
     "A liquid radial blob whose rippling outline is driven by the spectrum, swelling on the beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.85|0|1|0.05; points|slider|Resolution|Style|80|24|96|1; radius|slider|Base radius|Style|30|14|46|1; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; spin|slider|Beats / spin|Motion|32|4|64|1; inner|color|Inner|Colors|#fde047; outer|color|Outer|Colors|#ec4899; ring|color|Outline|Colors|#ffffff; bg|color|Backdrop|Colors|#0a0118"},
    {"bg-aud-pillars", "Bar Pillars", "Audio", "#38bdf8",
     "mood:epic, mood:focused, energy:high, format:music, topic:city, topic:tech",
     "Faux-3D pillars marching toward a horizon, heights leaping with the beat. A digital cityscape.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.85|0|1|0.05; bars|slider|Pillar count|Style|40|8|80|1; gap|slider|Pillar gap|Style|0.2|0|0.7|0.05; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; top|color|Pillar top|Colors|#38bdf8; side|color|Pillar side|Colors|#1e3a8a; sky|color|Sky|Colors|#0b1736; ground|color|Ground|Colors|#040814"},
    {"bg-aud-pulse-rings", "Pulse Rings", "Audio", "#06b6d4",
     "mood:focused, mood:euphoric, energy:high, format:music, topic:tech",
     "Concentric shockwaves born on every beat, racing outward and fading. Sonar for sound.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; rings|slider|Live rings|Style|6|2|12|1; thick|slider|Ring thickness|Style|0.5|0.1|1|0.05; colA|color|Near|Colors|#06b6d4; colB|color|Far|Colors|#7c3aed; core|color|Core flash|Colors|#ffffff; bg|color|Backdrop|Colors|#02040c"},
    {"bg-aud-dot-grid", "Frequency Dot Grid", "Audio", "#f472b6",
     "mood:playful, mood:euphoric, energy:high, format:music, topic:tech, topic:party",
     "A grid of dots lighting up column by column to a fake spectrum, the whole field flashing on beat.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.85|0|1|0.05; cols|slider|Columns|Style|32|8|64|1; rows|slider|Rows|Style|18|4|40|1; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; lo|color|Low|Colors|#1e293b; hi|color|Lit|Colors|#f472b6; peak|color|Peak|Colors|#fde047; bg|color|Backdrop|Colors|#060010"},
    {"bg-aud-ribbon", "Waveform Ribbon", "Audio", "#8b5cf6",
     "mood:dreamy, mood:focused, energy:mid, format:music, topic:abstract",
     "A thick liquid waveform band scrolling sideways and swelling on the beat. Smooth and hypnotic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; detail|slider|Detail|Style|72|24|96|1; thick|slider|Band thickness|Style|0.5|0.1|1|0.05; sens|slider|Beat sensitivity|Motion|0.85|0|1|0.05; colA|color|Band A|Colors|#8b5cf6; colB|color|Band B|Colors|#ec4899; bgTop|color|Top|Colors|#0a0518; bgBot|color|Bottom|Colors|#02010a"},
};

TEST(PackAudio, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kAudio); }

// Every Audio member is drawn at three frames on a 96 by 54 frame. Speed 0 must fingerprint the
// same as 0.25, the slider minimum, so speed is held at that floor. Intensity 0 and 1 must
// fingerprint alike, so no visualiser reads intensity.
TEST(PackAudio, SpeedFloorsAtAQuarterAndIntensityIsNotRead) {
  for (const auto& id : ids_of(kAudio)) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    // Frame 0, a later frame and a far one are checked, so the floor is not only true on the first
    // frame.
    for (uint32_t frame : {0u, 7u, 61u}) {
      const Frame at{frame, 8.0f, 96, 54};
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 0}}), at)),
                fingerprint(sub.draw(sub.with({{"speed", 0.25}}), at)));
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"intensity", 0}}), at)),
                fingerprint(sub.draw(sub.with({{"intensity", 1}}), at)));
    }
  }
}

// The number of commands of a kind between the first push and its pop (or in the whole scene).
template <class Cmd>
size_t in_layer(const render::Scene& s) {
  // Only the first push and the first pop are used. at(0) throws std::out_of_range if either is
  // absent.
  const auto push = indices_of<render::PushLayerCmd>(s);
  const auto pop = indices_of<render::PopLayerCmd>(s);
  size_t n = 0;
  // holds_alternative yields a bool, which adds 0 or 1. The commands at push and pop are excluded
  // by starting at push + 1 and stopping before pop.
  for (size_t i = push.at(0) + 1; i < pop.at(0); ++i) n += std::holds_alternative<Cmd>(s.commands()[i]);
  return n;
}

// The cases cover three clamps. Counts above the slider max are cut to it: mirror-eq 500 gives 96
// and radial-ring 200 gives 96. Zero and a missing key both give one bar, not the schema default:
// mirror-eq with the bars key erased draws 1. A fraction rounds to the nearest count: 47.5 gives
// 48.
TEST(PackAudio, TheRenderClampsCountsItself) {
  struct Case {
    const char* id;
    const char* key;
    // A null value is a marker meaning the key is erased from the config, not set to null.
    json value;
    // For pillars the expected value counts fills, and 80 pillars give 160, so each pillar is two
    // fills. bars 0 gives 2, that is one pillar.
    size_t expected;
  } cases[] = {
      {"bg-aud-mirror-eq", "bars", 0, 1},      {"bg-aud-mirror-eq", "bars", 500, 96},
      {"bg-aud-mirror-eq", "bars", 47.5, 48},  {"bg-aud-mirror-eq", "bars", nullptr, 1},
      {"bg-aud-radial-ring", "bars", 200, 96}, {"bg-aud-pillars", "bars", 100, 80 * 2},
      {"bg-aud-pillars", "bars", 0, 2},
  };
  for (const auto& c : cases) {
    const Subject sub(c.id);
    json cfg = sub.with({});
    // Erasing rather than writing null tests how the render handles an absent key.
    if (c.value.is_null())
      cfg.erase(c.key);
    else
      cfg[c.key] = c.value;
    const render::Scene s = sub.draw(cfg);
    // Each visualiser is counted by what draws one bar. Radial-ring bars are strokes inside the
    // layer. Pillars are fills over the whole scene less 5 fills that are not pillars. Mirror-eq
    // bars are fills inside the layer.
    const size_t n = std::string(c.id) == "bg-aud-radial-ring" ? in_layer<render::StrokeCmd>(s)
                     : std::string(c.id) == "bg-aud-pillars"   ? count_of<render::FillCmd>(s) - 5
                                                               : in_layer<render::FillCmd>(s);
    EXPECT_EQ(n, c.expected) << c.id << " " << c.value.dump();
  }
  // Trace and ribbon detail: 8 to 200 segments.
  for (auto [detail, points] : {std::pair{0, 9u}, {1000, 201u}, {64, 65u}}) {
    const Subject scope("bg-aud-scope");
    const render::Scene s = scope.draw(scope.with({{"detail", detail}}));
    // The scope's wave is taken as its last stroke. That stroke's point count is segments + 1.
    EXPECT_EQ(std::get<render::BezPath>(stroke_at(s, indices_of<render::StrokeCmd>(s).back()).shape).points.size(), points);
    const Subject ribbon("bg-aud-ribbon");
    const render::Scene r = ribbon.draw(ribbon.with({{"detail", detail}}));
    // The ribbon's band at command 3 holds twice the trace's points, one run for each edge of the
    // band.
    EXPECT_EQ(std::get<render::BezPath>(fill(r, 3).shape).points.size(), 2 * points);
  }
  const Subject circular("bg-aud-circular");
  // A resolution of 5 is below the slider minimum of 24, yet the outline at command 2 still comes
  // out with 12 points.
  const render::Scene c = circular.draw(circular.with({{"points", 5}}));
  EXPECT_EQ(std::get<render::BezPath>(fill(c, 2).shape).points.size(), 12u);
}

TEST(PackAudio, SpectrumBarsGapsColoursAndReflections) {
  const Subject sub("bg-aud-spectrum");
  // A gap beyond 0.8 acts as 0.8, below 0 as 0.
  EXPECT_EQ(fingerprint(sub.draw(sub.with({{"gap", 2}}))), fingerprint(sub.draw(sub.with({{"gap", 0.8}}))));
  // Same check at the low end: a negative gap draws like 0.
  EXPECT_EQ(fingerprint(sub.draw(sub.with({{"gap", -1}}))), fingerprint(sub.draw(sub.with({{"gap", 0}}))));
  // One bar fills its slot less the gap, in the bass colour.
  const render::Scene one = sub.draw(sub.with({{"bars", 1}, {"gap", 0.5}}), {0, 10.0f, 160, 90});
  const auto& bar = fill(one, 3);
  EXPECT_EQ(std::get<render::Rect>(bar.shape).x0, 40.0);
  EXPECT_EQ(std::get<render::Rect>(bar.shape).x1, 120.0);
  // With a single bar, the bar's second gradient stop is the bass colour exactly, with no blend
  // toward mid.
  EXPECT_EQ(brush_of<render::LinearGradient>(bar).stops[1].color, rgb(0xf4, 0x3f, 0x5e));
  // The last third of the row is the treble colour exactly.
  const render::Scene many = sub.draw(sub.with({{"bars", 4}}), {0, 10.0f, 160, 90});
  // Counting four fills back from the end is taken as the body of the rightmost bar. Its stop must
  // be the treble colour with no blending.
  const auto bars = indices_of<render::FillCmd>(many);
  EXPECT_EQ(brush_of<render::LinearGradient>(fill(many, bars[bars.size() - 4])).stops[1].color,
            rgb(0x22, 0xd3, 0xee));
  // No reflection in a frame 16 px high: only bar and glow per bar.
  const render::Scene low = sub.draw(sub.with({{"bars", 8}}), {0, 10.0f, 160, 16});
  EXPECT_EQ(in_layer<render::FillCmd>(low), 8u * 2u);
}

TEST(PackAudio, MirrorEqStartsFromTheCoreColourAndUsesTheBackdropTwice) {
  const Subject sub("bg-aud-mirror-eq");
  // sub.at() draws the defaults. Command 3 is the first bar, whose gradient starts from the core
  // colour #22d3ee at alpha q(217) rather than from the edge colour.
  const render::Scene s = sub.at();
  EXPECT_EQ(brush_of<render::LinearGradient>(fill(s, 3)).stops[0].color, rgb(0x22, 0xd3, 0xee, q(217)));
  // The backdrop colour appears twice: as stop 1 of the radial fill at command 1, and as stop 2 of
  // the final radial fill. with_alpha(1) makes the second check ignore that stop's alpha.
  EXPECT_EQ(brush_of<render::RadialGradient>(fill(s, 1)).stops[1].color, rgb(0x06, 0x00, 0x11));
  EXPECT_EQ(brush_of<render::RadialGradient>(fill(s, s.commands().size() - 1)).stops[2].color.with_alpha(1),
            rgb(0x06, 0x00, 0x11));
}

TEST(PackAudio, RadialRingSecondHalfRepeatsOneBandAndSpinsOncePerBeatWithoutSpin) {
  const Subject sub("bg-aud-radial-ring");
  // With 12 bars at frame 3, strokes 6 to 11 are the second half. Every stroke from 7 on must
  // match stroke 6's length to 1e-9, so that half repeats a single band.
  const render::Scene s = sub.draw(sub.with({{"bars", 12}}), {3, 10.0f, 160, 90});
  auto length = [&](size_t i) {
    const auto& l = std::get<render::Line>(stroke_at(s, i).shape);
    return std::hypot(l.p1.x - l.p0.x, l.p1.y - l.p0.y);
  };
  const auto strokes = indices_of<render::StrokeCmd>(s);
  for (size_t i = 7; i < 12; ++i) EXPECT_NEAR(length(strokes[i]), length(strokes[6]), 1e-9);
  // Spin 0 counts as one beat per turn: a beat later the bars lie where they were.
  const json still = sub.with({{"spin", 0}});
  const auto a = std::get<render::Line>(stroke_at(sub.draw(still, {0, 10.0f}), 4).shape);
  const auto b = std::get<render::Line>(stroke_at(sub.draw(still, {10, 10.0f}), 4).shape);
  // Angles are compared with atan2 of each line's direction, so only the bar's angle matters here,
  // not its length.
  EXPECT_NEAR(std::atan2(a.p1.y - a.p0.y, a.p1.x - a.p0.x), std::atan2(b.p1.y - b.p0.y, b.p1.x - b.p0.x), 1e-9);
  // Radius 0: bars start at the centre, the core keeps radius 0.4.
  const render::Scene zero = sub.draw(sub.with({{"radius", 0}}));
  EXPECT_EQ(std::get<render::Line>(stroke_at(zero, indices_of<render::StrokeCmd>(zero)[0]).shape).p0, (Point{32, 18}));
  // The first stroke keeps width 1.5 even at radius 0.
  EXPECT_EQ(stroke_at(zero, indices_of<render::StrokeCmd>(zero)[0]).style.width, 1.5);
}

TEST(PackAudio, ScopeGridOnlyForTheBooleanTrue) {
  const Subject sub("bg-aud-scope");
  // Only the JSON boolean true turns the grid on. false, the string "yes" and the integer 1 all
  // leave just 2 strokes.
  for (const json& v : {json(false), json("yes"), json(1)})
    EXPECT_EQ(count_of<render::StrokeCmd>(sub.draw(sub.with({{"grid", v}}))), 2u) << v.dump();
  // With the grid on, 27 strokes are added, 17 and 10, to the 2 that are always there.
  EXPECT_EQ(count_of<render::StrokeCmd>(sub.draw(sub.with({{"grid", true}}))), 17u + 10u + 2u);
}

TEST(PackAudio, VuMetersKeepTheirSizeAndLightThePeakLampOnlyInTheRed) {
  const Subject sub("bg-aud-vu");
  // On a 64 by 36 frame the face at command 3 still has radius 40. The meter does not shrink below
  // that with the frame.
  const render::Scene s = sub.at({0, 10.0f, 64, 36});
  // The face of the left meter: radius at least 40.
  EXPECT_EQ(std::get<render::Circle>(fill(s, 3).shape).radius, 40.0);
  // At a beat with full sensitivity both needles reach the red: two lamps.
  const render::Scene hot = sub.draw(sub.with({{"sens", 1}}), {0, 10.0f, 160, 90});
  const render::Scene cold = sub.draw(sub.with({{"sens", 0}}), {9, 10.0f, 160, 90});
  // The hot scene has exactly 2 more fills than the cold one, one peak lamp per meter.
  EXPECT_EQ(count_of<render::FillCmd>(hot) - count_of<render::FillCmd>(cold), 2u);
}

TEST(PackAudio, PulseRingsBornAtTheCentreAndClamped) {
  const Subject sub("bg-aud-pulse-rings");
  // On the beat the newest ring has radius 0 and is absent.
  EXPECT_EQ(in_layer<render::StrokeCmd>(sub.draw(sub.with({{"rings", 1}}), {0, 10.0f})), 0u);
  EXPECT_EQ(in_layer<render::StrokeCmd>(sub.draw(sub.with({{"rings", 1}}), {3, 10.0f})), 2u);
  // Asking for 40 rings, more than the slider max of 12, keeps the stroke count above 24 and at
  // most 32.
  EXPECT_LE(in_layer<render::StrokeCmd>(sub.draw(sub.with({{"rings", 40}}), {3, 10.0f})), 32u);
  EXPECT_GT(in_layer<render::StrokeCmd>(sub.draw(sub.with({{"rings", 40}}), {3, 10.0f})), 24u);
  // Thickness below 0.1 acts as 0.1.
  EXPECT_EQ(fingerprint(sub.draw(sub.with({{"thick", 0}}), {3})), fingerprint(sub.draw(sub.with({{"thick", 0.1}}), {3})));
}

TEST(PackAudio, DotGridCountsAndUnlitDots) {
  const Subject sub("bg-aud-dot-grid");
  struct Case {
    json cols, rows;
    size_t columns, rows_n;
  } cases[] = {{8.5, 4, 9, 4}, {8.4, 4, 8, 4}, {nullptr, nullptr, 2, 2}, {100, 70, 96, 60}};
  for (const auto& c : cases) {
    json cfg = sub.with({});
    if (c.cols.is_null()) {
      cfg.erase("cols");
      cfg.erase("rows");
    } else {
      cfg["cols"] = c.cols;
      cfg["rows"] = c.rows;
    }
    const render::Scene s = sub.draw(cfg, {0, 10.0f, 160, 90});
    size_t dots = 0;
    // Dots are counted as circle fills anywhere in the scene, so a non-circle fill never counts as
    // a dot.
    for (const auto& f : all_of<render::FillCmd>(s)) dots += std::holds_alternative<render::Circle>(f.shape);
    EXPECT_EQ(dots, c.columns * c.rows_n) << c.cols.dump();
  }
  // An unlit dot: colour lo at alpha 20/255, radius 0.656 r0, no halo.
  const render::Scene s = sub.draw(sub.with({{"cols", 8}, {"rows", 40}}), {9, 10.0f, 160, 90});
  const auto& top = fill(s, 2);  // the top dot of the first column
  EXPECT_EQ(solid(top.brush), rgb(0x1e, 0x29, 0x3b, a8(20)));
  // For example, min(160/8, 90/40) is min(20, 2.25) = 2.25. Times 0.32 that is 0.72, and fmax
  // lifts it to 1. So r0 = 1 and the unlit radius is 0.656.
  const double r0 = std::fmax(0.32 * std::min(160.0 / 8, 90.0 / 40), 1.0);
  EXPECT_NEAR(std::get<render::Circle>(top.shape).radius, 0.656 * r0, 1e-12);
}

TEST(PackAudio, RibbonBandsInOrderWithTheMixLast) {
  const Subject sub("bg-aud-ribbon");
  const render::Scene s = sub.at();
  // The ribbon has exactly three band fills inside its layer: band A, band B and their mix.
  ASSERT_EQ(in_layer<render::FillCmd>(s), 3u);
  const auto& last = brush_of<render::LinearGradient>(fill(s, 5));
  // The last band, at command 5, is the 50 % mix of colA and colB. Its second stop has alpha
  // q(71).
  EXPECT_EQ(last.stops[1].color, lerp_color(rgb(0x8b, 0x5c, 0xf6), rgb(0xec, 0x48, 0x99), 0.5).with_alpha(q(71)));
  // The first band at command 3 starts at alpha q(70), one step below the mix.
  EXPECT_EQ(brush_of<render::LinearGradient>(fill(s, 3)).stops[0].color.a, q(70));
}

}  // namespace
}  // namespace melvox::component::bgtest

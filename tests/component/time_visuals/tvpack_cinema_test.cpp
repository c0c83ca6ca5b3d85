// The Cinematic pack: catalogue, the film timecode, and each mark at the moments its look depends on.
#include <cmath>
#include <limits>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::BezPath;
using render::Circle;
using render::Line;
using render::Rect;
using render::RoundedRect;

// Builds a position select descriptor whose pipe-separated fields are kind, key, label, group,
// default and a final token.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// The rest holds the default, minimum, maximum and step, as in "30|12|80|1".
std::string slider(const char* key, const char* label, const char* rest, const char* group = "Layout") {
  return std::string("slider|") + key + "|" + label + "|" + group + "|" + rest;
}
// Colour descriptors always go into the Colors group.
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Appends the font select last, then, when a label is given, a showText toggle in Options that
// defaults to true.
std::vector<std::string> tail(std::vector<std::string> f, const char* font, const char* toggle = nullptr) {
  f.push_back(std::string("select|font|Font|Type|") + font + "|font");
  if (toggle) f.push_back(std::string("toggle|showText|") + toggle + "|Options|true");
  return f;
}
// Two mood tags and an energy tag, followed by the topic and format tags that every entry here
// shares.
std::vector<std::string> tags(const char* a, const char* b, const char* energy) {
  return {a, b, energy, "topic:story", "format:music"};
}

// Renders one id and keeps only the commands of type Cmd, in draw order.
template <class Cmd>
std::vector<const Cmd*> cmds(const std::string& id, const json& cfg = json::object(), const Frame& f = {}) {
  return all_of<Cmd>(render_tv(id, cfg, f));
}
const Line& line_of(const render::StrokeCmd* s) { return std::get<Line>(s->shape); }

// The ten entries are listed in catalogue order with their full schemas and passed to expect_pack
// with the pack name.
TEST(TvpackCinema, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvc-timecode-burn", "Timecode Burn",
       "A classic 'TCR 00:01:23:12' burn-in in condensed type over a subtle background slug.", "#22d3ee",
       tags("mood:elegant", "mood:mysterious", "energy:low"),
       [] {
         // The burn-in's blink toggle comes after the font select in the Motion group, so it is
         // pushed after tail instead of through the toggle argument.
         auto f = tail({pos("bottom-left"), slider("size", "Size", "30|12|80|1"), colour("slugColor", "Slug", "#0a0a0a"),
                        colour("textColor", "Text", "#fafaf9"), colour("labelColor", "Label", "#22d3ee")},
                       "teko");
         f.push_back("toggle|blink|Frame tick|Motion|true");
         return f;
       }()},
      {"tvc-clapper-slate", "Clapper Slate",
       "A mini slate: striped clapper bar that slides on the beat, SCENE/TAKE fields, big timecode.", "#fafaf9",
       tags("mood:epic", "mood:elegant", "energy:mid"),
       tail({pos("bottom-left"), slider("size", "Size", "240|120|520|1"), colour("slateColor", "Slate", "#18181b"),
             colour("stripeColor", "Stripes", "#fafaf9"), colour("textColor", "Text", "#fafaf9"),
             colour("dimColor", "Labels", "#a8a29e")},
            "oswald")},
      {"tvc-countdown-leader", "Countdown Leader",
       "An Academy leader: crosshair circle, a wipe hand sweeping once per beat, big center number.", "#fafaf9",
       tags("mood:epic", "mood:nostalgic", "energy:high"),
       tail({pos("bottom-right"), slider("size", "Size", "220|100|480|1"), colour("ringColor", "Ring", "#fafaf9"),
             colour("wipeColor", "Wipe", "#3f3f46"), colour("numberColor", "Number", "#fafaf9")},
            "anton")},
      {"tvc-film-strip-edge", "Film Strip Edge",
       "A vertical filmstrip of sprocket holes scrolling beat-locked, with frame-line numbers and timecode.", "#0a0a0a",
       tags("mood:nostalgic", "mood:elegant", "energy:mid"),
       tail({"select|edge|Edge|Layout|left|left=Left,right=Right", slider("size", "Strip width", "64|32|160|1"),
             colour("stripColor", "Strip", "#0a0a0a"), colour("holeColor", "Sprockets", "#27272a"),
             colour("textColor", "Numbers", "#fafaf9"), colour("accentColor", "Frame line", "#f59e0b")},
            "teko")},
      {"tvc-reel-marker", "Reel Marker",
       "A 'cigarette burn' cue dot that blinks top-right every fourth beat, with elapsed / remaining timecodes.",
       "#fafaf9", tags("mood:nostalgic", "mood:mysterious", "energy:mid"),
       tail({pos("top-right"), slider("size", "Size", "120|60|300|1"), colour("cueColor", "Cue dot", "#fafaf9"),
             colour("ringColor", "Ring", "#a8a29e"), colour("textColor", "Elapsed", "#fafaf9"),
             colour("dimColor", "Remaining", "#a8a29e")},
            "oswald")},
      {"tvc-anamorphic-flare", "Anamorphic Flare",
       "A thin horizontal lens-flare streak whose bright core rides the progress position, flaring on the beat.",
       "#38bdf8", tags("mood:epic", "mood:dreamy", "energy:high"),
       tail({"select|edge|Edge|Layout|bottom|top=Top,center=Center,bottom=Bottom",
             slider("size", "Streak height", "60|16|200|1"), colour("flareColor", "Flare", "#38bdf8"),
             colour("coreColor", "Core", "#fafaf9"), colour("textColor", "Text", "#fafaf9")},
            "teko", "Show timecode")},
      {"tvc-storyboard-frames", "Storyboard Frames",
       "A row of aspect-ratio panels that fill with a diagonal slash as the song passes; current panel outlined "
       "bright.",
       "#f59e0b", tags("mood:elegant", "mood:focused", "energy:mid"),
       tail({pos("bottom-center"), slider("count", "Frames", "6|3|16|1"), slider("size", "Frame width", "70|30|160|1"),
             colour("frameColor", "Empty", "#3f3f46"), colour("fillColor", "Filled", "#52525b"),
             colour("activeColor", "Current", "#f59e0b"), colour("textColor", "Text", "#fafaf9")},
            "teko", "Show timecode")},
      {"tvc-title-safe", "Title Safe",
       "Title/action-safe corner brackets and a center cross; the safe marks close inward with progress.", "#a3e635",
       tags("mood:focused", "mood:elegant", "energy:low"),
       tail({slider("inset", "Base inset %", "8|2|20|0.5"), slider("travel", "Close travel %", "6|0|16|0.5", "Motion"),
             colour("safeColor", "Safe marks", "#a3e635"), colour("crossColor", "Center cross", "#fafaf9"),
             colour("textColor", "Text", "#fafaf9")},
            "teko", "Show timecodes")},
      {"tvc-credit-crawl-bar", "Credit Crawl Bar",
       "A right-edge scroll-position bar with a sliding thumb, chapter ticks, and a timecode riding the thumb.",
       "#f59e0b", tags("mood:elegant", "mood:melancholy", "energy:low"),
       tail({"select|edge|Edge|Layout|right|left=Left,right=Right", slider("size", "Bar width", "36|16|90|1"),
             slider("ticks", "Chapter ticks", "8|0|24|1"), colour("trackColor", "Track", "#27272a"),
             colour("thumbColor", "Thumb", "#f59e0b"), colour("textColor", "Text", "#fafaf9")},
            "teko", "Show timecode")},
      {"tvc-dolly-zoom-ring", "Dolly Zoom Ring",
       "Frame-in-frame: an inner rectangle scales down with progress, corners tied by guide lines, timecode docked on "
       "its edge.",
       "#fafaf9", tags("mood:mysterious", "mood:epic", "energy:mid"),
       tail({slider("margin", "Outer margin %", "6|2|16|0.5"), slider("minScale", "Inner min scale", "0.35|0.15|0.8|0.05"),
             colour("outerColor", "Outer frame", "#52525b"), colour("innerColor", "Inner frame", "#fafaf9"),
             colour("guideColor", "Guides", "#a8a29e"), colour("textColor", "Text", "#fafaf9")},
            "teko", "Show timecode")},
  };
  expect_pack(pack, "Cinematic", "tvp-candy-progress");
}

// The film timecode as the burn-in draws it.
TEST(TvpackCinema, FilmTimecode) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The fields are hours, minutes, seconds and a truncated frame: 83.5 s at 25 fps is 1 min 23 s
  // plus frame 0.5 * 25 = 12.5, shown as 12, and 0.999999 * 24 shows 23, not 24.
  const struct {
    double t;
    uint32_t fps;
    const char* text;
  } cases[] = {
      {83.5, 25, "00:01:23:12"},      {3599.99, 30, "00:59:59:29"}, {360000, 30, "100:00:00:00"},
      {360000, 1, "100:00:00:00"},    {-3, 30, "00:00:00:00"},      {NAN, 24, "00:00:00:00"},
      {inf, 30, "00:00:00:00"},       {-inf, 25, "00:00:00:00"},    {2.75, 0, "00:00:02:00"},
      {0.999999, 24, "00:00:00:23"},  {1e30, 30, "2562047788015215:30:07:00"},
  };
  // Hours widen past two digits (100 h, 1e30 s), a zero rate shows frame 00, and negative or
  // non-finite times draw all zeros.
  for (const auto& c : cases)
    EXPECT_TRUE(draws_text(render_tv("tvc-timecode-burn", {}, {.time_sec = c.t, .fps = c.fps}), c.text, "teko"))
        << c.t << " at " << c.fps << ": " << c.text;
  // The slug is estimated from the text's length: 11 characters, then 12 past 99 hours.
  for (const auto& [t, n] : {std::pair{5.0, 11}, std::pair{360000.0, 12}}) {
    // At size 30 the slug is 82.8 wide plus 13.8 per character: 234.6 for 11 characters and 248.4
    // for 12.
    const auto& slug = shape_of<RoundedRect>(render_tv("tvc-timecode-burn", {}, {.time_sec = t}).commands()[0]);
    EXPECT_NEAR(slug.rect.x1 - slug.rect.x0, 2.76 * 30 + 0.46 * 30 * n, 1e-9) << t;
  }
}

// With 16 frames per beat the tick shows on frames 0 to 7 and not on 8 to 15, and at 0.5 frames
// per beat frame 5 still shows it; the tick adds one fill between the two glyph runs.
TEST(TvpackCinema, BurnTickOnTheFirstHalfOfEachBeat) {
  const struct {
    bool blink;
    uint32_t frame;
    float fpb;
    bool dot;
  } cases[] = {
      {true, 0, 16, true}, {true, 7, 16, true}, {true, 8, 16, false}, {true, 15, 16, false},
      {true, 5, 0.5f, true}, {false, 0, 16, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kinds(render_tv("tvc-timecode-burn", {{"blink", c.blink}}, {.frame = c.frame, .frames_per_beat = c.fpb})),
              c.dot ? "FGFG" : "FGG")
        << c.blink << " " << c.frame;
  // A raw configuration without the toggle has no tick.
  EXPECT_EQ(kinds(render_raw("tvc-timecode-burn", json::object())), "FGG");
}

// Scene is the whole minutes plus one and take is the seconds within the minute, both in two
// digits: 61.5 s gives 02 and 01, 3600 s gives 61 and 00, and -5 s is held at zero.
TEST(TvpackCinema, SlateCountersAndStripes) {
  const struct {
    double t;
    const char *scene, *take;
  } cases[] = {{0, "01", "00"}, {61.5, "02", "01"}, {3600, "61", "00"}, {-5, "01", "00"}};
  for (const auto& c : cases) {
    const auto s = render_tv("tvc-clapper-slate", {}, {.time_sec = c.t});
    EXPECT_TRUE(draws_text(s, c.scene, "oswald")) << c.t;
    EXPECT_TRUE(draws_text(s, c.take, "oswald")) << c.t;
  }
  EXPECT_TRUE(draws_text(render_tv("tvc-clapper-slate", {}, {.time_sec = -5}), "00:00:00:00", "oswald"));
  // The stripes: the same at the start of every beat, one stripe width along at mid-beat.
  auto stripes = [](uint32_t frame) {
    // Keeps only the path fills, which are the clapper stripes, and drops the other fill shapes.
    const auto s = render_tv("tvc-clapper-slate", {}, {.frame = frame, .frames_per_beat = 16});
    std::vector<BezPath> out;
    for (const auto* f : all_of<render::FillCmd>(s))
      if (std::holds_alternative<BezPath>(f->shape)) out.push_back(std::get<BezPath>(f->shape));
    return out;
  };
  const auto first = stripes(0);
  // Frame 112 starts the eighth beat, so its stripes match frame 0 exactly.
  EXPECT_EQ(stripes(16 * 7), first);
  // E = 1.4 * 0.16 * 240 = 53.76 is the stripe width; the slate's left edge is the 76.8 margin, so
  // the first stripe starts at 76.8 - 107.52 = -30.72.
  const double Z = 240, E = 1.4 * 0.16 * Z;
  EXPECT_NEAR(first[0].points[0].x, 76.8 - 2 * E, 1e-9);
  // Frame 8 is half of a 16-frame beat and moves every stripe right by E.
  EXPECT_NEAR(stripes(8)[0].points[0].x - first[0].points[0].x, E, 1e-9);
  EXPECT_EQ(first.size(), 5u);  // every other step of the nine from x - 2E until x + Z + 2E
}

// The number is 60 minus the seconds within the minute, so whole minutes show 60 rather than 0: 1
// s shows 59, 125 s shows 55, and -4 s is held at 60.
TEST(TvpackCinema, LeaderCountsDownEachMinute) {
  const struct {
    double t;
    const char* number;
  } cases[] = {{0, "60"}, {0.99, "60"}, {1, "59"}, {1.5, "59"}, {59.5, "1"}, {60, "60"}, {125, "55"}, {-4, "60"}};
  for (const auto& c : cases)
    EXPECT_TRUE(draws_text(render_tv("tvc-countdown-leader", {}, {.time_sec = c.t}), c.number, "anton")) << c.t;
  // Half the default size of 220.
  const double r = 110;
  // The first frame of a beat: no wedge, the number at 1.02 r.
  auto s = render_tv("tvc-countdown-leader", {}, {.frame = 0});
  // Four strokes and the number with no fill, so no wedge is drawn at phase zero.
  EXPECT_EQ(kinds(s), "SSSSG");
  EXPECT_FLOAT_EQ(all_of<render::GlyphsCmd>(s)[0]->font_size, static_cast<float>(1.02 * r));
  // Half a beat on: the wedge runs from twelve o'clock to six in 24 steps.
  s = render_tv("tvc-countdown-leader", {}, {.frame = 8, .frames_per_beat = 16});
  // The wedge is the first command: its centre point followed by 25 arc points, the 24 steps of
  // half a turn.
  const auto& wedge = shape_of<BezPath>(s.commands()[0]);
  ASSERT_EQ(wedge.points.size(), 26u);
  const auto c = wedge.points[0];
  // The arc radius is 0.92 * 110 = 101.2, starting straight above the centre and ending straight
  // below it.
  EXPECT_NEAR(wedge.points[1].y, c.y - 0.92 * r, 1e-9);
  EXPECT_NEAR(wedge.points[25].y, c.y + 0.92 * r, 1e-9);
  EXPECT_NEAR(wedge.points[25].x, c.x, 1e-9);
}

TEST(TvpackCinema, FilmStripCellsCountDown) {
  // P = 70.4 is the cell pitch for the 64-wide strip.
  const double w = 64, P = 1.1 * w;
  // Right edge, on a beat, at t = 0: 19 cells from -2P, the one at the top edge shows 004.
  auto s = render_tv("tvc-film-strip-edge", {{"edge", "right"}}, {.frame = 0});
  EXPECT_EQ(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape), (Rect{1856, 0, 1920, 1080}));
  const auto dividers = all_of<render::StrokeCmd>(s);
  // Nineteen cell dividers and one further stroke.
  ASSERT_EQ(dividers.size(), 19u + 1);
  EXPECT_NEAR(line_of(dividers[0]).p0.y, -2 * P, 1e-9);
  // The 19th divider is 18 pitches below the first: -140.8 + 18 * 70.4 = 1126.4.
  EXPECT_NEAR(line_of(dividers[18]).p0.y, 1126.4, 1e-9);
  const auto glyphs = all_of<render::GlyphsCmd>(s);
  const auto ids = [](const char* t) { return ids_of_text(t, "teko"); };
  auto text_of = [&](size_t i) {
    std::vector<uint32_t> got;
    for (const auto& g : glyphs[i]->glyphs) got.push_back(g.id);
    return got;
  };
  // Cells count down by one per pitch from 006 at -2P, so the cell at the top edge shows 004 and
  // the cells from the seventh on stay at 000.
  EXPECT_EQ(text_of(0), ids("006"));
  EXPECT_EQ(text_of(2), ids("004"));
  for (size_t k = 6; k < 19; ++k) EXPECT_EQ(text_of(k), ids("000")) << k;
  // Three digits are a minimum; the strip width has a floor; only "right" exactly moves it.
  EXPECT_TRUE(draws_text(render_tv("tvc-film-strip-edge", {}, {.time_sec = 1000}), "1006", "teko"));
  // Size 10 is raised to the floor width of 24, and "Right" does not equal "right", so the strip
  // stays on the left.
  s = render_raw("tvc-film-strip-edge", {{"size", 10}, {"edge", "Right"}});
  EXPECT_EQ(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape), (Rect{0, 0, 24, 1080}));
  // The timecode reads upwards, centred on the strip at mid-height: (u, v) goes to (cx + v - 0.4 s, H/2 + L/2 - u).
  s = render_tv("tvc-film-strip-edge", {}, {.time_sec = 83.5, .fps = 25});
  // Text size 0.22 * 64 = 14.08, with tracking of 0.08 of that.
  const float sz = static_cast<float>(0.22 * w);
  const auto T = layout_text(fonts(), "00:01:23:12", "teko", sz, 1.0f, static_cast<float>(0.08 * sz), false, 1080,
                             Alignment::Start);
  // Nineteen cell numbers and one timecode.
  ASSERT_EQ(all_of<render::GlyphsCmd>(s).size(), 20u);
  const auto& M = all_of<render::GlyphsCmd>(s).back()->transform;
  // With a = 0, b = -1 and c = 1 the layout's u axis maps to screen -y and v to +x, so the text
  // runs from bottom to top.
  EXPECT_NEAR(M.a, 0, 1e-12);
  EXPECT_NEAR(M.b, -1, 1e-12);
  EXPECT_NEAR(M.c, 1, 1e-12);
  // The layout's corner (0, 0) lands at (cx - 0.4 s, H/2 + L/2).
  EXPECT_NEAR(M.e, 32 - 0.4 * sz, 1e-6);
  // 540 is half the height, and adding half the layout width centres the upward run on it.
  EXPECT_NEAR(M.f, 540 + T.width / 2, 1e-6);
}

TEST(TvpackCinema, ReelCueOnTheFourthBeat) {
  // R = 19.2 is the ring radius at the default size of 120.
  const double S = 120, R = 0.16 * S;
  auto s = render_tv("tvc-reel-marker", {}, {.frame = 0, .frames_per_beat = 24});
  const auto ring = all_of<render::StrokeCmd>(s);
  EXPECT_NEAR(std::get<Circle>(ring[0]->shape).radius, 19.2, 1e-9);
  // The ring centre sits 1.4 R = 26.88 in from the top-right margin corner: 1843.2 - 26.88 across
  // and 76.8 + 26.88 down.
  EXPECT_NEAR(std::get<Circle>(ring[0]->shape).center.x, 1816.32, 1e-9);
  EXPECT_NEAR(std::get<Circle>(ring[0]->shape).center.y, 103.68, 1e-9);
  const struct {
    uint32_t frame;
    bool cue;
  } when[] = {{71, false}, {72, true}, {95, true}, {96, false}, {167, false}, {168, true}, {191, true}};
  for (const auto& w : when)
    EXPECT_EQ(cmds<render::FillCmd>("tvc-reel-marker", {}, {.frame = w.frame, .frames_per_beat = 24}).size(),
              w.cue ? 2u : 0u)
        << w.frame;
  // Over the cue beat the dot shrinks from 0.95 R to 0.55 R and the centre stop fades from alpha
  // 217 to 43.
  for (const auto& [frame, radius, alpha] : {std::tuple{72u, 0.95, 217}, std::tuple{95u, 0.55, 43}}) {
    const auto f = cmds<render::FillCmd>("tvc-reel-marker", {}, {.frame = frame, .frames_per_beat = 24});
    EXPECT_NEAR(std::get<Circle>(f[1]->shape).radius, radius * R, 1e-6) << frame;
    EXPECT_EQ(std::get<render::RadialGradient>(f[0]->brush).stops[0].color, hex(0xfafaf9, alpha)) << frame;
  }
  // Remaining time is duration minus time, held at zero and prefixed with a minus: 200 - 61 = 139
  // s reads -00:02:19:00.
  EXPECT_TRUE(draws_text(render_tv("tvc-reel-marker", {}, {.time_sec = 300, .duration_sec = 200}), "-00:00:00:00",
                         "oswald"));
  EXPECT_TRUE(draws_text(render_tv("tvc-reel-marker", {}, {.time_sec = 61, .duration_sec = 200}), "-00:02:19:00",
                         "oswald"));
}

TEST(TvpackCinema, FlareRidesTheProgress) {
  // At p = 0 the core and its stops sit at the left edge; the timecode is centred at 0.06 W.
  auto s = render_tv("tvc-anamorphic-flare", {}, {.progress = 0});
  auto f = all_of<render::FillCmd>(s);
  const auto& streak = std::get<render::LinearGradient>(f[0]->brush);
  // The streak brush has four stops, and at p = 0 the first three collapse onto offset 0.
  ASSERT_EQ(streak.stops.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(streak.stops[i].offset, 0.0f) << i;
  EXPECT_EQ(streak.stops[3].offset, 1.0f);
  // The core circle sits at x = 0 on the bottom edge's line, 0.88 of the height.
  EXPECT_EQ(std::get<Circle>(f[1]->shape).center, (render::Point{0, 0.88 * 1080}));
  // The timecode layout is as wide as the canvas and centred, so its origin is 0.06 W - W/2 =
  // 115.2 - 960.
  EXPECT_NEAR(glyph_transform(s).e, 0.06 * 1920 - 960, 1e-9);
  // Half way: the core's stop at 0.5, the faint one at 0.35; the beat swells the streak.
  s = render_tv("tvc-anamorphic-flare", {{"edge", "top"}}, {.progress = 0.5, .frame = 0});
  f = all_of<render::FillCmd>(s);
  const auto& mid = std::get<render::LinearGradient>(f[0]->brush);
  // The faint stop trails the core by 0.15.
  EXPECT_FLOAT_EQ(mid.stops[1].offset, 0.35f);
  EXPECT_EQ(mid.stops[2].offset, 0.5f);
  // The core stop has 0.8 alpha, 204 of 255.
  EXPECT_EQ(mid.stops[2].color, hex(0x38bdf8, 204));
  // On the beat's first frame the streak is 0.3 of its 60 height, and for the top edge it is
  // centred at 0.12 H, so y0 = 129.6 - 9.
  EXPECT_NEAR(std::get<Rect>(f[0]->shape).y1 - std::get<Rect>(f[0]->shape).y0, 60 * 0.3, 1e-9);
  EXPECT_NEAR(std::get<Rect>(f[0]->shape).y0, 0.12 * 1080 - 9, 1e-9);
  // No width: no streak area; no toggle: no text.
  s = render_tv("tvc-anamorphic-flare", {}, {.progress = 0.5, .width = 0});
  // Zero width leaves a streak rectangle that ends at x = 0.
  EXPECT_EQ(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape).x1, 0);
  EXPECT_TRUE(cmds<render::GlyphsCmd>("tvc-anamorphic-flare", {{"showText", false}}).empty());
  // A raw configuration has no showText, so no text is drawn.
  EXPECT_TRUE(all_of<render::GlyphsCmd>(render_raw("tvc-anamorphic-flare", json::object())).empty());
}

TEST(TvpackCinema, StoryboardPanelsFillInTurn) {
  // Defaults at bottom-centre: the row at (722, 936.2625), the timecode box at (0, 987.45).
  auto s = render_tv("tvc-storyboard-frames");
  // Six panels of 70 with gaps of 11.2 span 476, so centring puts the row at x = 722.
  EXPECT_NEAR(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape).x0, 722, 1e-9);
  // Panels are 70 * 9 / 16 = 39.375 tall, and with the clock the row sits 27.5625 higher than in
  // the clockless case checked below.
  EXPECT_NEAR(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape).y0, 936.2625, 1e-9);
  // The timecode layout starts at x = 0.
  EXPECT_NEAR(glyph_transform(s).e, 0, 1e-9);
  // p = 0.5: three full and slashed, the fourth current and empty, two future.
  s = render_tv("tvc-storyboard-frames", {}, {.progress = 0.5});
  // Each past panel draws the same six commands, the current one five and each future one a fill
  // and a stroke, followed by the timecode.
  EXPECT_EQ(kinds(s), "FLFSPS" "FLFSPS" "FLFSPS" "FLFPS" "FS" "FS" "G");
  const auto strokes = all_of<render::StrokeCmd>(s);
  // Strokes 0 to 5 belong to the three past panels, so stroke 6 is the current panel's outline, 2
  // wide in the active colour, while a future panel's outline is 1 wide.
  EXPECT_EQ(strokes[6]->style.width, 2);
  EXPECT_EQ(solid(strokes[6]->brush), hex(0xf59e0b));
  EXPECT_EQ(strokes[7]->style.width, 1);
  // Fill 7 is the current panel's fill, which ends at its own left edge, 722 + 3 * 81.2 = 965.6,
  // so it has no width yet.
  EXPECT_NEAR(std::get<Rect>(all_of<render::FillCmd>(s)[7]->shape).x1, 722 + 3 * 81.2, 1e-9);
  // p = 1: the last one current, full, unslashed.
  s = render_tv("tvc-storyboard-frames", {}, {.progress = 1});
  // At p = 1 the row ends with the sixth panel's five commands and the timecode.
  EXPECT_TRUE(kinds(s).ends_with("FLFPSG"));
  // Without the clock the row is only the panel height above the margin.
  s = render_tv("tvc-storyboard-frames", {{"showText", false}});
  // 1080 - 76.8 - 39.375 = 963.825.
  EXPECT_NEAR(std::get<Rect>(all_of<render::FillCmd>(s)[0]->shape).y0, 1080 - 76.8 - 39.375, 1e-9);
}

TEST(TvpackCinema, TitleSafeClosesInward) {
  // At p = 0 on the beat, the base inset is 8 % of each side: 153.6 across and 86.4 down.
  auto s = render_tv("tvc-title-safe", {}, {.progress = 0, .frame = 0});
  auto st = all_of<render::StrokeCmd>(s);
  // Eight bracket arms, the safe rectangle and the two cross lines.
  ASSERT_EQ(st.size(), 8u + 1 + 2);
  EXPECT_NEAR(line_of(st[0]).p0.x, 153.6, 1e-9);
  EXPECT_NEAR(line_of(st[0]).p0.y, 86.4, 1e-9);
  // Bracket arms are 54 long.
  EXPECT_NEAR(line_of(st[0]).p1.x - 153.6, 54, 1e-9);
  const Rect safe = std::get<Rect>(st[8]->shape);
  EXPECT_NEAR(safe.x1, 1766.4, 1e-9);
  EXPECT_NEAR(safe.y1, 993.6, 1e-9);
  EXPECT_NEAR(line_of(st[9]).p1.x - 960, 37.8, 1e-9);  // the cross on the beat
  // The text size is 0.022 * 1080 = 23.76.
  EXPECT_FLOAT_EQ(all_of<render::GlyphsCmd>(s)[0]->font_size, 23.76f);
  // Closed by the whole travel at the end.
  st = cmds<render::StrokeCmd>("tvc-title-safe", {}, {.progress = 1});
  // At p = 1 the inset grows by the full 6 % travel to 14 %, which is 268.8.
  EXPECT_NEAR(line_of(st[0]).p0.x, 0.14 * 1920, 1e-9);
  // Insets that meet, or no canvas: nothing at all.
  EXPECT_TRUE(render_raw("tvc-title-safe", {{"inset", 60}, {"showText", true}}).commands().empty());
  EXPECT_TRUE(render_tv("tvc-title-safe", {}, {.width = 0}).commands().empty());
  // The remaining time ends 1.2 L left of the safe rectangle's right edge.
  s = render_tv("tvc-title-safe", {}, {.time_sec = 61});
  const float z = static_cast<float>(std::fmax(0.022 * 1080, 10.0));
  const auto M = layout_text(fonts(), "-00:02:19:00", "teko", z, 1.0f, static_cast<float>(0.05 * z), false, 1920,
                             Alignment::Start);
  // The remaining time's right edge therefore lands at 1766.4 - 64.8 = 1701.6.
  EXPECT_NEAR(glyph_transform(s, 1).e + M.width, 1766.4 - 1.2 * 54, 1e-6);
}

TEST(TvpackCinema, CrawlBarThumbAndTicks) {
  // The defaults are the right edge, a width of 36 and eight ticks.
  auto s = render_tv("tvc-credit-crawl-bar", {}, {.progress = 0.5, .frame = 0});
  auto f = all_of<render::FillCmd>(s);
  const auto& track = std::get<RoundedRect>(f[0]->shape);
  // The track is 0.22 * 36 = 7.92 wide, centred at 1854 = 1920 - 48 - 18, with a radius of half
  // its width.
  EXPECT_NEAR(track.rect.x0, 1850.04, 1e-9);
  EXPECT_NEAR(track.rect.x1, 1857.96, 1e-9);
  EXPECT_NEAR(track.radii[0], 3.96, 1e-9);
  const auto ticks = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(ticks.size(), 9u);
  EXPECT_NEAR(line_of(ticks[1]).p0.y - line_of(ticks[0]).p0.y, 113.4, 1e-9);
  const auto& thumb = std::get<RoundedRect>(f[2]->shape).rect;
  EXPECT_NEAR(thumb.x0, 1838.88, 1e-9);
  // At p = 0.5 the 30.24 by 27 thumb is centred on (1854, 540).
  EXPECT_NEAR(thumb.y0, 526.5, 1e-9);
  EXPECT_NEAR(thumb.x1, 1869.12, 1e-9);
  EXPECT_NEAR(thumb.y1, 553.5, 1e-9);
  const float z = static_cast<float>(0.36 * 36);
  const auto T =
      layout_text(fonts(), "00:00:00:00", "teko", z, 1.0f, static_cast<float>(0.03 * z), false, 1920, Alignment::Start);
  // The thumb's timecode ends 0.55 * 36 = 19.8 left of the bar centre: 1854 - 19.8 = 1834.2.
  EXPECT_NEAR(glyph_transform(s).e + T.width, 1834.2, 1e-6);
  // Ticks: none for 0, two for 1 (both ends of the span); a half rounds away from zero.
  for (const auto& [n, want] : {std::pair{0.0, 0u}, std::pair{1.0, 2u}, std::pair{2.5, 4u}, std::pair{-3.0, 0u}})
    EXPECT_EQ(all_of<render::StrokeCmd>(render_raw("tvc-credit-crawl-bar", {{"ticks", n}})).size(), want) << n;
  // At the start the played part has no height and the text's top is held at the track's top; left side.
  s = render_tv("tvc-credit-crawl-bar", {{"edge", "left"}}, {.progress = 0});
  f = all_of<render::FillCmd>(s);
  const auto& played = std::get<RoundedRect>(f[1]->shape).rect;
  EXPECT_EQ(played.y0, played.y1);
  // On the left edge the text starts at 48 + 18 + 19.8 = 85.8.
  EXPECT_NEAR(glyph_transform(s).e, 0.025 * 1920 + 18 + 0.55 * 36, 1e-9);
  const auto mid = render_tv("tvc-credit-crawl-bar", {{"edge", "left"}}, {.progress = 0.5});
  // Half the progress moves the text down by 531.576 - 86.4 = 445.176.
  EXPECT_NEAR(glyph_transform(mid).f - glyph_transform(s).f, 531.576 - 86.4, 1e-9);
}

TEST(TvpackCinema, DollyInnerFrameShrinks) {
  // Reads the sixth stroke, the inner rectangle, from an unnormalised render so that the margin
  // can exceed the slider range.
  auto inner = [](const json& cfg, double p, const Frame& base = {}) {
    Frame f = base;
    f.progress = p;
    const auto s = render_raw("tvc-dolly-zoom-ring", cfg, f);
    return std::get<Rect>(all_of<render::StrokeCmd>(s).at(5)->shape);
  };
  const json defaults = normalised("tvc-dolly-zoom-ring");
  const auto s = render_tv("tvc-dolly-zoom-ring");
  const Rect outer = std::get<Rect>(all_of<render::StrokeCmd>(s)[0]->shape);
  // The 6 % margin is 115.2 across and 64.8 down, so the outer frame ends at 1015.2.
  EXPECT_NEAR(outer.x0, 115.2, 1e-9);
  EXPECT_NEAR(outer.y1, 1015.2, 1e-9);
  const Rect start = inner(defaults, 0);
  // At p = 0 the inner frame matches the outer one.
  EXPECT_NEAR(start.x0, outer.x0, 1e-9);
  EXPECT_NEAR(start.y1, outer.y1, 1e-9);
  const Rect end = inner(defaults, 1, {.frame = 0});
  // At p = 1 the inner frame shrinks to 0.35 of the 1689.6 by 950.4 outer box about the canvas
  // centre, making it 591.36 wide from 960 - 295.68 = 664.32.
  EXPECT_NEAR(end.x0, 664.32, 1e-9);
  EXPECT_NEAR(end.y0, 373.68, 1e-9);
  EXPECT_NEAR(end.x1, 1255.68, 1e-9);
  EXPECT_NEAR(end.y1, 706.32, 1e-9);
  // A quarter beat wobbles by 0.012; the scale never drops under 0.9 of its minimum.
  const Rect wobble = inner(defaults, 1, {.frame = 4, .frames_per_beat = 16});
  // A quarter of a 16-frame beat adds 0.012 to the scale, and three quarters subtract it.
  EXPECT_NEAR(wobble.x1 - wobble.x0, (0.35 + 0.012) * 1689.6, 1e-9);
  const Rect low = inner(defaults, 1, {.frame = 12, .frames_per_beat = 16});
  EXPECT_NEAR(low.x1 - low.x0, (0.35 - 0.012) * 1689.6, 1e-9);
  // A margin beyond the slider stops at 40 %; no canvas draws nothing.
  json wide = defaults;
  wide["margin"] = 50;
  // A margin of 50 stops at 40 %: 0.4 * 1920 = 768.
  EXPECT_NEAR(std::get<Rect>(all_of<render::StrokeCmd>(render_raw("tvc-dolly-zoom-ring", wide))[0]->shape).x0, 768,
              1e-9);
  // Zero height draws nothing.
  EXPECT_TRUE(render_tv("tvc-dolly-zoom-ring", {}, {.height = 0}).commands().empty());
}

}  // namespace
}  // namespace melvox::component::tvtest

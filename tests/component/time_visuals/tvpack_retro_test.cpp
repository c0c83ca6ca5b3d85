// The Retro pack: catalogue, the digit wheel and the spool, and each device at the moments that
// matter.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Circle;
using render::Line;
using render::Rect;

// Every Retro entry carries the given mood and energy (mid unless stated), both formats and the
// retro topic, in this fixed order.
std::vector<std::string> tags(const char* mood, const char* energy = "energy:mid") {
  return {mood, energy, "format:music", "format:podcast", "topic:retro"};
}
// Builds the expected schema strings in the order they must appear: position select, size slider,
// any extra sliders, each colour with a "color|" prefix, and the font select last. For example,
// fields("bottom-right", "Size|Layout|240|100|480|1", {}, ...) begins with
// "select|position|Position|Layout|bottom-right|pos" and "slider|size|Size|Layout|240|100|480|1".
std::vector<std::string> fields(const char* pos, const char* size, std::vector<std::string> extra,
                                std::vector<std::string> colours, const char* font = "oswald") {
  std::vector<std::string> out{std::string("select|position|Position|Layout|") + pos + "|pos",
                               std::string("slider|size|") + size};
  for (auto& e : extra) out.push_back(e);
  for (auto& c : colours) out.push_back("color|" + c);
  out.push_back(std::string("select|font|Font|Type|") + font + "|font");
  return out;
}

// Lists all ten Retro entries with their id, name, description, swatch colour, tags and schema
// fields, then checks the registered pack against them.
TEST(TvpackRetro, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvr-tape-counter", "Tape Counter",
       "A mechanical 4-digit reel counter in a rounded housing; the digits roll vertically as seconds tick.", "#e7e0cf",
       tags("mood:nostalgic"),
       fields("bottom-right", "Size|Layout|240|100|480|1", {},
              {"caseColor|Housing|Colors|#d9d2c0", "wheelColor|Wheels|Colors|#1b1b1f", "digitColor|Digits|Colors|#f2efe6",
               "accentColor|Accent|Colors|#c0392b"})},
      {"tvr-vu-needle", "VU Needle",
       "An analog VU meter panel; the needle tracks progress with a beat-kick jitter, timecode printed on the dial.",
       "#e8b84b", tags("mood:warm"),
       fields("bottom-right", "Size|Layout|260|120|520|1", {},
              {"faceColor|Dial face|Colors|#f4e6b8", "scaleColor|Scale|Colors|#3a2f1a",
               "needleColor|Needle|Colors|#1a1a1a", "redColor|Red zone|Colors|#c0392b"})},
      {"tvr-cassette-window", "Cassette Window",
       "A cassette shell window with two spools that swap fullness as the song plays; spokes turn beat-locked.",
       "#8a6f4a", tags("mood:nostalgic"),
       fields("bottom-center", "Size|Layout|300|140|560|1", {},
              {"shellColor|Shell|Colors|#2b2622", "windowColor|Window|Colors|#0f0d0c", "tapeColor|Tape|Colors|#6b4a2a",
               "hubColor|Hubs / text|Colors|#e7dcc6"})},
      {"tvr-radio-dial", "Radio Dial",
       "A horizontal tuning dial with a frequency-style tick scale; the needle slides with progress, timecode in an "
       "LCD box.",
       "#d98a2b", tags("mood:warm"),
       fields("bottom-center", "Width|Layout|420|200|760|1", {},
              {"panelColor|Panel|Colors|#1f1c18", "scaleColor|Scale|Colors|#e7dcc6",
               "needleColor|Needle|Colors|#e74c3c", "glowColor|Glow|Colors|#d98a2b"})},
      {"tvr-pager-lcd", "Pager LCD",
       "A green-grey LCD pill with blocky timecode, a colon that blinks on the beat, and a battery that drains with "
       "remaining time.",
       "#7c9c6a", tags("mood:gritty", "energy:low"),
       fields("top-right", "Size|Layout|240|120|480|1", {},
              {"caseColor|Case|Colors|#3a3f36", "lcdColor|LCD|Colors|#8ba87a", "textColor|Digits|Colors|#1c2618",
               "battColor|Battery|Colors|#1c2618"},
              "teko")},
      {"tvr-odometer", "Odometer",
       "A rolling odometer strip of elapsed seconds; the last digit rolls perpetually like a trip meter.", "#c9c2b2",
       tags("mood:nostalgic"),
       fields("bottom-left", "Size|Layout|280|120|560|1", {"slider|digits|Digits|Layout|5|3|7|1"},
              {"frameColor|Frame|Colors|#161616", "wheelColor|Wheels|Colors|#e6e1d4", "digitColor|Digits|Colors|#161616",
               "lastColor|Last digit|Colors|#c0392b"})},
      {"tvr-punch-card", "Punch Card",
       "A small card with a grid of holes that punch out row by row with progress; the current hole pulses on the "
       "beat.",
       "#cdb892", tags("mood:nostalgic"),
       fields("bottom-right", "Width|Layout|280|140|520|1",
              {"slider|cols|Columns|Layout|12|6|20|1", "slider|rows|Rows|Layout|6|3|10|1"},
              {"cardColor|Card|Colors|#d9c8a3", "holeColor|Hole|Colors|#26211a", "activeColor|Active|Colors|#c0392b",
               "textColor|Text|Colors|#26211a"})},
      {"tvr-oscilloscope", "Oscilloscope",
       "A small round CRT scope with a beat-locked sine trace and phosphor glow; timecode etched in the corner.",
       "#3ef08a", tags("mood:gritty"),
       fields("bottom-right", "Size|Layout|240|120|480|1", {},
              {"bezelColor|Bezel|Colors|#23211c", "screenColor|Screen|Colors|#06140b", "traceColor|Trace|Colors|#3ef08a",
               "gridColor|Grid|Colors|#1d6b3f"})},
      {"tvr-metronome-wand", "Metronome Wand",
       "A classic metronome pyramid whose wand swings one tick per beat; a tempo plaque shows the timecode.", "#9a6a3a",
       tags("mood:playful"),
       fields("bottom-center", "Size|Layout|260|120|520|1", {"slider|swing|Swing|Motion|32|8|55|1"},
              {"bodyColor|Body|Colors|#7a4f2c", "faceColor|Face|Colors|#e7dcc6", "wandColor|Wand|Colors|#1c1c1c",
               "weightColor|Weight / accent|Colors|#c0392b"})},
      {"tvr-vinyl-deck", "Vinyl Deck",
       "A top-down record whose tonearm tracks inward with progress; grooves as thin rings, spinning beat-locked, "
       "label shows the time.",
       "#1a1a1a", tags("mood:nostalgic"),
       fields("bottom-right", "Size|Layout|280|120|540|1", {},
              {"vinylColor|Vinyl|Colors|#171717", "labelColor|Label|Colors|#c0392b", "armColor|Tonearm|Colors|#d4d4d4",
               "textColor|Text|Colors|#fafaf9"})},
  };
  // The second argument is the pack title; the third is an entry id from the Sci-Fi pack, whose
  // use is up to expect_pack.
  expect_pack(pack, "Retro", "tvs-holo-dial");
}

// Each wheel is a clip layer holding the shown digit and the incoming one below it.
struct Wheel {
  // Glyph ids of the digit at rest and of the digit rolling in beneath it.
  std::vector<uint32_t> shown, incoming;
  double roll;  // how far the strip has moved up, as a fraction of the cell height
};
// Finds every PushLayer, Glyphs, Glyphs, PopLayer run in command order and turns it into one
// Wheel, so the result lists wheels left to right as drawn. If a layer's clip is not a Rect, or
// either following command is not glyphs, std::get throws and the test fails.
std::vector<Wheel> wheels(const render::Scene& s) {
  std::vector<Wheel> out;
  const auto& cmds = s.commands();
  // Stopping at i + 3 keeps every read of cmds[i + 3] in range, so a layer pushed within the last
  // three commands is never examined.
  for (size_t i = 0; i + 3 < cmds.size(); ++i) {
    const auto* layer = std::get_if<render::PushLayerCmd>(&cmds[i]);
    if (!layer) continue;
    const Rect cell = std::get<Rect>(layer->clip);
    const auto& a = std::get<render::GlyphsCmd>(cmds[i + 1]);
    const auto& b = std::get<render::GlyphsCmd>(cmds[i + 2]);
    EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(cmds[i + 3]));
    Wheel w;
    for (const auto& g : a.glyphs) w.shown.push_back(g.id);
    for (const auto& g : b.glyphs) w.incoming.push_back(g.id);
    // At rest the shown digit's vertical offset is cell.y0 + 0.09 of the cell height, so roll is
    // how far the offset has moved up from there, in cell heights. With y0 = 100, height 40 and f
    // = 83.6: (100 + 3.6 - 83.6) / 40 = 0.5.
    w.roll = (cell.y0 + 0.09 * cell.height() - a.transform.f) / cell.height();
    // The incoming digit always sits exactly one cell below the shown one, so both move together
    // as a strip.
    EXPECT_NEAR(b.transform.f - a.transform.f, cell.height(), 1e-9);
    out.push_back(w);
  }
  return out;
}

// Whole seconds fill the four wheels and the fraction rolls only the units wheel. At 12.5 s the
// wheels read 0012 with the last at half a roll. At 10003.25 s only the low four digits remain
// (0003), with a quarter roll.
TEST(TvpackRetro, TapeCounterReadsSecondsOnFourWheels) {
  struct Case {
    double t;
    const char* digits;
    double roll;
  };
  for (const Case c : {Case{0, "0000", 0}, Case{12.5, "0012", 0.5}, Case{205, "0205", 0}, Case{10003.25, "0003", 0.25}}) {
    const auto w = wheels(render_tv("tvr-tape-counter", {}, {.time_sec = c.t}));
    ASSERT_EQ(w.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(w[i].shown, ids_of_text(std::string(1, c.digits[i]), "oswald")) << c.t << " " << i;
      // The tens and higher wheels stay at rest even while the units wheel is mid-roll.
      EXPECT_NEAR(w[i].roll, i == 3 ? c.roll : 0.0, 1e-9) << c.t << " " << i;
    }
    // The units wheel's incoming digit is the next one mod 10, so a shown 9 brings in 0.
    EXPECT_EQ(w[3].incoming, ids_of_text(std::string(1, char('0' + (c.digits[3] - '0' + 1) % 10)), "oswald"));
  }
  // An unparsable housing: black, thinning to 199/255, dividers black at 64/255.
  auto s = render_tv("tvr-tape-counter", {{"caseColor", "tan"}});
  // Fill 0 is the housing's vertical gradient; fill 6 is a divider.
  const auto& g = std::get<render::LinearGradient>(fill_at(s, 0).brush);
  EXPECT_EQ(g.stops[0].color, hex(0));
  EXPECT_EQ(g.stops[1].color, hex(0, 199));
  EXPECT_EQ(solid(fill_at(s, 6).brush), hex(0, 64));
}

// The digit count comes from the digits parameter. With three digits, 999.9 s reads 999 rolling
// 0.9, and 1000 s wraps to 000. Asking for nine digits yields the seven-wheel ceiling, so 205 s
// reads 0000205.
TEST(TvpackRetro, OdometerWheelsAndWrap) {
  struct Case {
    int digits;
    double t;
    const char* shown;
    double roll;
  };
  for (const Case c : {Case{5, 12.5, "00012", 0.5}, Case{3, 999.9, "999", 0.9}, Case{3, 1000, "000", 0},
                       Case{9, 205, "0000205", 0}}) {
    const auto w = wheels(render_tv("tvr-odometer", {{"digits", c.digits}}, {.time_sec = c.t}));
    ASSERT_EQ(w.size(), std::string(c.shown).size()) << c.digits;
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].shown, ids_of_text(std::string(1, c.shown[i]), "oswald")) << c.t << " " << i;
      // As on the tape counter, only the rightmost wheel rolls.
      EXPECT_NEAR(w[i].roll, i + 1 == w.size() ? c.roll : 0.0, 1e-9) << c.t << " " << i;
    }
  }
  // With no parameters at all the render produces three wheels, not the schema default of five. A
  // fractional 4.5 produces five.
  EXPECT_EQ(wheels(render_raw("tvr-odometer", json::object())).size(), 3u);
  EXPECT_EQ(wheels(render_raw("tvr-odometer", {{"digits", 4.5}})).size(), 5u);
}

TEST(TvpackRetro, VuNeedleKickAndClamp) {
  // S is the default size; the dial body is 0.66 of it and the needle radius R is 0.78 of that
  // body.
  const double S = 260, bh = 0.66 * S, R = 0.78 * bh;
  auto needle_angle = [&](const render::Scene& s) {
    const auto strokes = all_of<render::StrokeCmd>(s);
    // Strokes run arc, red zone, eleven ticks, then the needle, so index 13 is the needle. Its
    // length must stay at 0.96 R.
    const Line l = std::get<Line>(strokes[13]->shape);  // arc, red zone, eleven ticks, needle
    EXPECT_NEAR(std::hypot(l.p1.x - l.p0.x, l.p1.y - l.p0.y), 0.96 * R, 1e-9);
    return std::atan2(l.p1.y - l.p0.y, l.p1.x - l.p0.x);
  };
  // The needle sweeps a quarter turn, from -3π/4 at progress 0 to -π/4 at progress 1. On a beat
  // (frame 0) the kick adds 6% of that sweep. At frame 7 the kick decays as (8/15)^5, which is (1
  // - 7/15)^5. At full progress the kicked angle is held at the right end, exactly -π/4.
  const double left = -3 * std::numbers::pi / 4;
  EXPECT_NEAR(needle_angle(render_tv("tvr-vu-needle", {}, {.progress = 0, .frame = 0})),
              left + 0.06 * std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(needle_angle(render_tv("tvr-vu-needle", {}, {.progress = 0, .frame = 7})),
              left + 0.06 * std::pow(8.0 / 15, 5) * std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(needle_angle(render_tv("tvr-vu-needle", {}, {.progress = 1, .frame = 0})), -std::numbers::pi / 4, 1e-9);
}

TEST(TvpackRetro, CassetteSpoolsSwap) {
  // r is the spool scale for the default width of 300; a full pack is 0.92 r and an empty one 0.3
  // r.
  const double r = 0.22 * 0.62 * 300;
  for (double p : {0.0, 1.0}) {
    // 65 s of 210 s prints as "1:05 / 3:30" whatever the progress.
    auto s = render_tv("tvr-cassette-window", {}, {.time_sec = 65, .duration_sec = 210, .progress = p});
    EXPECT_TRUE(draws_text(s, "1:05 / 3:30", "oswald"));
    const auto fills = all_of<render::FillCmd>(s);
    // shell, window, then per spool: pack, hub
    const double left = std::get<Circle>(fills[2]->shape).radius;
    const double right = std::get<Circle>(fills[4]->shape).radius;
    // At progress 0 the left pack is full and the right one empty; at progress 1 the two swap.
    EXPECT_NEAR(left, p == 0 ? 0.92 * r : 0.3 * r, 1e-9);
    EXPECT_NEAR(right, p == 0 ? 0.3 * r : 0.92 * r, 1e-9);
  }
}

TEST(TvpackRetro, RadioNeedleSlides) {
  // The 420-wide dial is centred on a 1920-wide frame, so it starts at x = 750.
  const double S = 420, x = (1920 - S) / 2;
  for (double p : {0.0, 1.0}) {
    // "bad" is not a colour, so the glow falls back to black with only its alpha left to check.
    auto s = render_tv("tvr-radio-dial", {{"glowColor", "bad"}}, {.progress = p, .frame = 0});
    const auto strokes = all_of<render::StrokeCmd>(s);
    const Line needle = std::get<Line>(strokes.back()->shape);
    // The needle travels from 0.04 S to 0.78 S of the dial as progress goes from 0 to 1.
    EXPECT_NEAR(needle.p0.x, x + (p == 0 ? 0.04 : 0.78) * S, 1e-9);
    const auto& glass = std::get<render::LinearGradient>(fill_at(s, 1).brush);
    EXPECT_EQ(glass.stops[1].color, hex(0, 56));
    const auto& glow = std::get<render::RadialGradient>(all_of<render::FillCmd>(s)[2]->brush);
    EXPECT_EQ(glow.stops[0].color, hex(0, 105));  // round(0.55 * 0.75 * 255) on the beat
  }
}

TEST(TvpackRetro, PagerColonBlinksAndBatteryDrains) {
  // At 6000 s the minutes print as "100" and the seconds as "00" in separate runs. The second
  // glyph run, the colon, shows at full text colour on the beat.
  auto s = render_tv("tvr-pager-lcd", {}, {.time_sec = 6000, .progress = 0, .frame = 0});
  EXPECT_TRUE(draws_text(s, "100", "teko"));
  EXPECT_TRUE(draws_text(s, "00", "teko"));
  const auto g = all_of<render::GlyphsCmd>(s);
  EXPECT_EQ(solid(g[1]->brush), hex(0x1c2618));
  // cw is the battery body width at size 240; a full charge fills it less 4 units.
  const double cw = 0.16 * 240;
  const Rect charge = std::get<Rect>(all_of<render::FillCmd>(s).back()->shape);
  EXPECT_NEAR(charge.width(), cw - 4, 1e-9);
  // At frame 8 the colon fades to alpha 38. At progress 1 the charge rectangle is not drawn at
  // all.
  s = render_tv("tvr-pager-lcd", {}, {.progress = 1, .frame = 8});
  EXPECT_EQ(solid(all_of<render::GlyphsCmd>(s)[1]->brush), hex(0x1c2618, 38));
  EXPECT_EQ(all_of<render::FillCmd>(s).size(), 3u);  // case, display, terminal: no charge
}

// The default grid is 12 × 6 = 72 holes. Progress p punches the first holes in reading order: just
// over 1/72 punches one, and 1 punches all 72. The next hole glows as current unless none is left.
TEST(TvpackRetro, PunchCardPunchesInReadingOrder) {
  struct Case {
    double p;
    size_t punched;
    bool current;
  };
  for (const Case c : {Case{0, 0, true}, Case{1.0 / 72 + 1e-9, 1, true}, Case{1, 72, false}}) {
    auto s = render_tv("tvr-punch-card", {}, {.progress = c.p});
    // Each hole is drawn once, in exactly one state: punched as a solid fill in the hole colour,
    // current as a radial glow, or open as a hole-coloured stroke at alpha 64. Together the three
    // counts must reach 72.
    size_t punched = 0, glows = 0, open = 0;
    for (const auto* f : all_of<render::FillCmd>(s)) {
      if (std::holds_alternative<render::RadialGradient>(f->brush)) ++glows;
      // The index check reads only a brush holding its first alternative as a solid colour.
      if (f->brush.index() == 0 && solid(f->brush) == hex(0x26211a)) ++punched;
    }
    for (const auto* st : all_of<render::StrokeCmd>(s)) open += solid(st->brush) == hex(0x26211a, 64);
    EXPECT_EQ(punched, c.punched) << c.p;
    EXPECT_EQ(glows, c.current ? 1u : 0u) << c.p;
    EXPECT_EQ(punched + glows + open, 72u) << c.p;
  }
  // Asking for 2 columns by 20 rows (40 holes) instead yields 55 strokes plus one glow, 56 in all,
  // from the render's own limits.
  auto s = render_raw("tvr-punch-card", {{"cols", 2}, {"rows", 20}}, {});
  EXPECT_EQ(all_of<render::StrokeCmd>(s).size() + 1, 4u * 14u);
}

TEST(TvpackRetro, OscilloscopeTraceInsideItsScreen) {
  auto s = render_tv("tvr-oscilloscope", {}, {.time_sec = 65.37, .progress = 0, .frame = 0});
  EXPECT_EQ(kinds(s), "FFL" + std::string(10, 'S') + "SSPG");
  EXPECT_TRUE(draws_text(s, "1:05.37", "oswald"));
  const auto& layer = std::get<render::PushLayerCmd>(s.commands()[2]);
  EXPECT_TRUE(std::holds_alternative<Circle>(layer.clip));
  const auto& trace = std::get<render::BezPath>(stroke_at(s, 13).shape);
  ASSERT_EQ(trace.points.size(), 81u);
  // One and a half waves at the start: the trace ends half a wave from where it began.
  const double S = 240, r = 0.43 * S, cy = 1080 - 0.04 * 1920 - S / 2;
  EXPECT_NEAR(trace.points.front().y, cy, 1e-9);
  EXPECT_NEAR(trace.points.back().y, cy, 1e-6);
  EXPECT_NEAR(trace.points[20].y, cy + 0.5 * r * std::sin(0.75 * std::numbers::pi), 1e-9);  // full height on the beat
}

TEST(TvpackRetro, MetronomeSwingsOverTwoBeats) {
  struct Case {
    uint32_t frame;
    float fpb;
    double sign;  // of the tip's offset from the centre line
  };
  for (const Case c : {Case{0, 15, 0}, Case{7, 14, 1}, Case{21, 14, -1}, Case{5, 0.5f, 0}}) {
    // Beyond the slider: the render's own clamp holds it at 60 degrees.
    auto s = render_raw("tvr-metronome-wand", {{"swing", 90}, {"size", 260}}, {.frame = c.frame, .frames_per_beat = c.fpb});
    const Line wand = std::get<Line>(all_of<render::StrokeCmd>(s)[0]->shape);
    const double dx = wand.p1.x - wand.p0.x;
    const double want = c.sign * 0.74 * 260 * std::sin(60 * std::numbers::pi / 180);
    EXPECT_NEAR(dx, want, 1e-9) << c.frame;
  }
}

TEST(TvpackRetro, VinylTonearmTracksInward) {
  const double S = 280, Rv = 0.45 * S, cx = 1920 - 0.04 * 1920 - S / 2;
  for (double p : {0.0, 1.0}) {
    auto s = render_tv("tvr-vinyl-deck", {{"vinylColor", "no"}}, {.progress = p});
    const Circle head = std::get<Circle>(all_of<render::FillCmd>(s).back()->shape);
    EXPECT_NEAR(head.center.x - cx, (p == 0 ? 0.95 : 0.336) * Rv, 1e-9);
    const auto& rec = std::get<render::RadialGradient>(fill_at(s, 0).brush);
    EXPECT_EQ(rec.stops[2].color, hex(0, 179));
  }
}

}  // namespace
}  // namespace melvox::component::tvtest

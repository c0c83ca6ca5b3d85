// The Studio pack: catalogue, and each item of gear at the frames its look depends on.
#include <cmath>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Circle;
using render::Line;

// Builds a select row in the "control|key|label|group|default|options" form that field_of parses;
// the trailing "pos" option text expands to the six screen positions.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// `rest` carries "default|min|max|step", so "460|220|900|1" gives a slider defaulting to 460,
// ranging 220 to 900 in steps of 1.
std::string size(const char* rest) { return std::string("slider|size|Size|Layout|") + rest; }
// Colour rows always land in the Colors group; only the key, label and default hex differ per
// item.
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Appends the rows every Studio item ends with: the font select, then the Show timecode toggle
// only when `toggle` is set. expect_pack compares fields by index, so this order must match the
// schema.
std::vector<std::string> tail(std::vector<std::string> f, const char* font, bool toggle = false) {
  f.push_back(std::string("select|font|Font|Type|") + font + "|font");
  if (toggle) f.push_back("toggle|showText|Show timecode|Options|true");
  return f;
}

// Each entry's metadata, tags and schema rows are compared field by field against the registered
// visuals.
TEST(TvpackStudio, CatalogueAndSchemas) {
  const std::vector<std::string> music_tech = {"format:music", "topic:tech"};
  const std::vector<EntryWant> pack = {
      {"tvu-transport-bar", "Transport Bar",
       "A DAW transport strip: play triangle, bar:beat counter, timecode and a song-position slider.", "#22d3ee",
       {"mood:focused", "energy:mid", "format:music", "format:podcast", "topic:tech"},
       tail({pos("bottom-center"), size("460|220|900|1"), colour("panelColor", "Panel", "#18181b"),
             colour("accentColor", "Accent", "#22d3ee"), colour("trackColor", "Track", "#3f3f46"),
             colour("textColor", "Text", "#fafaf9")},
            "teko")},
      {"tvu-channel-fader", "Channel Fader",
       "A vertical mixer fader at progress height with a dB tick scale and a beat-bouncing stereo meter.", "#a3e635",
       {"mood:focused", "energy:mid", "format:music", "topic:tech"},
       tail({pos("bottom-right"), size("280|140|520|1"), colour("trackColor", "Track", "#3f3f46"),
             colour("capColor", "Cap", "#fafaf9"), colour("meterColor", "Meter", "#a3e635"),
             colour("textColor", "Text", "#d4d4d8")},
            "oswald", true)},
      {"tvu-piano-roll", "Piano Roll",
       "A compact piano-roll panel: deterministic note blocks scroll past a beat-flashing playhead line.", "#818cf8",
       {"mood:playful", "energy:mid", "format:music", "topic:tech"},
       tail({pos("top-center"), size("420|220|820|1"), colour("panelColor", "Panel", "#111827"),
             colour("noteColor", "Notes", "#818cf8"), colour("playheadColor", "Playhead", "#f472b6"),
             colour("textColor", "Text", "#e5e7eb")},
            "teko")},
      {"tvu-step-sequencer", "Step Sequencer",
       "A 4x4 pad grid lighting in sequence beat-by-beat inside a thin song-progress ring.", "#fb7185",
       {"mood:euphoric", "energy:high", "format:music", "topic:tech"},
       tail({pos("bottom-right"), size("240|120|480|1"), colour("padColor", "Pad", "#3f3f46"),
             colour("litColor", "Lit", "#fb7185"), colour("ringColor", "Ring", "#22d3ee"),
             colour("textColor", "Text", "#e4e4e7")},
            "oswald", true)},
      {"tvu-meter-bridge", "Meter Bridge",
       "A row of horizontal LED segment meters dancing on the beat; a master meter tracks song progress.", "#34d399",
       {"mood:euphoric", "energy:high", "format:music", "topic:tech"},
       tail({pos("bottom-left"), size("360|180|720|1"), "slider|channels|Channels|Layout|4|2|8|1",
             colour("offColor", "Off LED", "#27272a"), colour("meterColor", "Meter", "#34d399"),
             colour("masterColor", "Master", "#fbbf24"), colour("textColor", "Text", "#e4e4e7")},
            "oswald")},
      {"tvu-jog-wheel", "Jog Wheel",
       "A DJ jog wheel with a beat-locked marker dot, strobe rim and a progress pitch slider beside it.", "#38bdf8",
       {"mood:euphoric", "energy:high", "format:music", "topic:party"},
       tail({pos("bottom-right"), size("280|140|520|1"), colour("platterColor", "Platter", "#1f2937"),
             colour("markerColor", "Marker", "#38bdf8"), colour("strobeColor", "Strobe", "#fafaf9"),
             colour("textColor", "Text", "#e5e7eb")},
            "teko")},
      {"tvu-tape-transport", "Tape Transport",
       "Two reels spin beat-locked over a head bridge; remaining tape thickness shows time left.", "#d6a866",
       {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:tech"},
       tail({pos("bottom-center"), size("420|220|820|1"), colour("deckColor", "Deck", "#1c1917"),
             colour("tapeColor", "Tape", "#d6a866"), colour("reelColor", "Reel", "#a8a29e"),
             colour("textColor", "Text", "#f5f5f4")},
            "teko")},
      {"tvu-loop-brace", "Loop Brace",
       "A loop-region brace over a thin timeline with a beat-ticked playhead; in/out timecodes at the ends.", "#c084fc",
       {"mood:focused", "energy:mid", "format:music", "format:podcast", "topic:tech"},
       tail({pos("top-center"), size("560|260|1100|1"), colour("lineColor", "Timeline", "#52525b"),
             colour("braceColor", "Brace", "#c084fc"), colour("playheadColor", "Playhead", "#fafaf9"),
             colour("textColor", "Text", "#d4d4d8")},
            "oswald")},
      {"tvu-sidechain-pump", "Sidechain Pump",
       "A circle that ducks sharply on every beat like sidechain compression, over a subtle progress arc.", "#2dd4bf",
       {"mood:euphoric", "energy:high", "format:music", "topic:party"},
       tail({pos("bottom-right"), size("240|120|480|1"), "slider|depth|Duck depth|Motion|0.4|0|0.8|0.05",
             colour("ringColor", "Ring", "#3f3f46"), colour("arcColor", "Arc", "#2dd4bf"),
             colour("coreColor", "Core", "#f0fdfa"), colour("textColor", "Text", "#0a0a0a")},
            "oswald")},
      {"tvu-patch-cable", "Patch Cable",
       "Two jacks joined by a sagging cable; a signal dot travels it once per beat with elapsed/remaining labels.",
       "#f59e0b", {"mood:playful", "energy:mid", "format:music", "format:podcast", "topic:tech"},
       tail({pos("bottom-center"), size("480|240|940|1"), colour("plateColor", "Plate", "#1c1917"),
             colour("cableColor", "Cable", "#f59e0b"), colour("signalColor", "Signal", "#fef3c7"),
             colour("textColor", "Text", "#e7e5e4")},
            "teko")},
  };
  // The ten entries must follow "tvn-rain-gauge" directly in the registry and report the category
  // "Studio"; a visual registered between them fails every later comparison.
  expect_pack(pack, "Studio", "tvn-rain-gauge");
}

// Each case renders one visual with default settings and passes when some glyph command draws
// exactly the glyphs of the expected text in the expected font.
TEST(TvpackStudio, ClockTexts) {
  struct Case {
    const char* id;
    // Designated initialisers set only the listed fields; the rest keep Frame's defaults.
    Frame f;
    const char* text;
    const char* font;
  };
  // Transport counter: frame 90 at 15 frames per beat is beat 6, shown as bar 6/4+1 = 2, beat
  // 6%4+1 = 3, "002.3"; frame 3996 at one frame per beat is beat 3996, bar 1000, beat 1, so the
  // bar field widens past three digits. The other cases show minutes not wrapping into hours
  // (4503.5 s is "75:03"), negative time shown as zero, and remaining time never going below
  // "-0:00".
  const Case cases[] = {
      {"tvu-transport-bar", {}, "001.1", "teko"},
      {"tvu-transport-bar", {.time_sec = 65.375}, "1:05.37", "teko"},
      {"tvu-transport-bar", {.frame = 90, .frames_per_beat = 15}, "002.3", "teko"},
      {"tvu-transport-bar", {.frame = 3996, .frames_per_beat = 1}, "1000.1", "teko"},
      {"tvu-piano-roll", {.time_sec = 0, .duration_sec = 200}, "0:00.00  /  3:20", "teko"},
      {"tvu-channel-fader", {.time_sec = 4503.5}, "75:03", "oswald"},
      {"tvu-meter-bridge", {.time_sec = 4503.5}, "75:03.50", "oswald"},
      {"tvu-loop-brace", {.duration_sec = 0}, "0:00", "oswald"},
      {"tvu-patch-cable", {.time_sec = 300, .duration_sec = 200}, "-0:00", "teko"},
      {"tvu-patch-cable", {.time_sec = 61, .duration_sec = 200}, "-2:19", "teko"},
      {"tvu-tape-transport", {.time_sec = -5}, "0:00.00", "teko"},
  };
  // The id and text are streamed on failure so a missing text names its case.
  for (const Case& c : cases) EXPECT_TRUE(draws_text(render_tv(c.id, {}, c.f), c.text, c.font)) << c.id << " " << c.text;
}

TEST(TvpackStudio, ProgressEnds) {
  // Transport knob at N and at the far end of the slider.
  const double S = 460, H = 0.16 * S, x = (1920 - S) / 2, N = x + 0.28 * H;
  // With the default size S = 460 centred on a 1920 frame, x = 730 and H = 73.6, so at progress 0
  // the knob, the last command, sits at 730 + 20.608 = 750.608 and at progress 1 at 1169.392.
  auto s = render_tv("tvu-transport-bar", {}, {.progress = 0});
  EXPECT_NEAR(shape_of<Circle>(s.commands().back()).center.x, N, 1e-9);
  s = render_tv("tvu-transport-bar", {}, {.progress = 1});
  EXPECT_NEAR(shape_of<Circle>(s.commands().back()).center.x, x + S - 0.28 * H, 1e-9);
  // The step sequencer's arc: hidden below 1/128, 65 points at the end.
  EXPECT_EQ(all_of<render::StrokeCmd>(render_tv("tvu-step-sequencer", {}, {.progress = 0.0077})).size(), 1u);
  s = render_tv("tvu-step-sequencer", {}, {.progress = 1});
  EXPECT_EQ(shape_of<render::BezPath>(s.commands()[1]).points.size(), 65u);
  s = render_tv("tvu-sidechain-pump", {}, {.progress = 1});
  EXPECT_EQ(shape_of<render::BezPath>(s.commands()[1]).points.size(), 65u);
  EXPECT_EQ(all_of<render::StrokeCmd>(render_tv("tvu-sidechain-pump", {}, {.progress = 0.007})).size(), 1u);
  // Tape packs swap; neither falls below 5 %.
  const double Rr = 0.34 * 0.46 * 420, hr = 0.22 * Rr;
  // Rr = 0.34 × 0.46 × 420 = 65.688 and the hub hr = 14.45136; at progress 0 one pack is full at
  // Rr and the other at hr + 5 % of (Rr − hr) = 17.013192.
  s = render_tv("tvu-tape-transport", {}, {.progress = 0});
  const auto fills = all_of<render::FillCmd>(s);
  EXPECT_NEAR(std::get<Circle>(fills[2]->shape).radius, Rr, 1e-9);
  EXPECT_NEAR(std::get<Circle>(fills[5]->shape).radius, hr + 0.05 * (Rr - hr), 1e-9);
  // The master meter: no lit segment at 0, all twenty at 1 (six amber or rose).
  auto master = [](double p) {
    const auto s = render_tv("tvu-meter-bridge", {}, {.progress = p});
    std::vector<render::Color> out;
    const auto f = all_of<render::FillCmd>(s);
    for (size_t i = f.size() - 20; i < f.size(); ++i) out.push_back(solid(f[i]->brush));
    return out;
  };
  // At progress 0 every segment keeps the off colour at alpha 230.
  for (const auto& c : master(0)) EXPECT_EQ(c, hex(0x27272a, 230));
  const auto lit = master(1);
  // At progress 1 segments 0–13 take masterColor's default and the top six switch to two fixed
  // hues, four then two.
  for (int j = 0; j < 14; ++j) EXPECT_EQ(lit[j], hex(0xfbbf24)) << j;
  for (int j = 14; j < 18; ++j) EXPECT_EQ(lit[j], hex(0xf59e0b)) << j;
  for (int j = 18; j < 20; ++j) EXPECT_EQ(lit[j], hex(0xf43f5e)) << j;
}

TEST(TvpackStudio, BeatDrivenParts) {
  // Frame 0: the first note starts on the playhead and is lit; pad 0 is lit.
  auto s = render_tv("tvu-piano-roll", {}, {.frame = 0});
  const auto fills = all_of<render::FillCmd>(s);
  EXPECT_EQ(solid(fills[5]->brush), hex(0xf472b6));
  // Turning showText off keeps the timecode out of the command list, so fill index 1 is pad 0 and
  // index 2 is pad 1, which is unlit and drawn with a radial gradient.
  s = render_tv("tvu-step-sequencer", {{"showText", false}}, {.frame = 0});
  EXPECT_EQ(solid(fill_at(s, 1).brush), hex(0xfb7185));
  EXPECT_TRUE(std::holds_alternative<render::RadialGradient>(fill_at(s, 2).brush));
  // Frame 255 at 15 frames per beat is beat 17, and 17 mod 16 = 1 lights pad 1.
  s = render_tv("tvu-step-sequencer", {{"showText", false}}, {.frame = 15 * 17, .frames_per_beat = 15});
  EXPECT_EQ(solid(fill_at(s, 2).brush), hex(0xfb7185));  // pad 1 on beat 17
  // Meter-bridge channels: 2.5 rounds to 3, out-of-range values clamp to 1..12.
  const struct {
    double channels;
    size_t rows;
  } counts[] = {{2.5, 3}, {0, 1}, {40, 12}};
  for (const auto& c : counts)
    EXPECT_EQ(all_of<render::FillCmd>(render_raw("tvu-meter-bridge", {{"channels", c.channels}})).size(),
              20 * (c.rows + 1))
        << c.channels;
  // Without a tempo every pulse stays at 1: the strobe at 242/255, the cable's signal on the left jack.
  s = render_tv("tvu-jog-wheel", {}, {.frame = 7, .frames_per_beat = 0});
  EXPECT_EQ(solid(fill_at(s, 2).brush), hex(0xfafaf9, 242));
  // A frames_per_beat of 0.5 also leaves the signal at the left jack: 720 + 0.12 × 480 = 777.6.
  s = render_tv("tvu-patch-cable", {}, {.frame = 7, .frames_per_beat = 0.5f});
  const auto& glow = std::get<render::RadialGradient>(all_of<render::FillCmd>(s)[7]->brush);
  EXPECT_NEAR(glow.start_center.x, (1920 - 480) / 2.0 + 0.12 * 480, 1e-9);
  // Loop ticks: the song's beats, at most 64; none known gives two ticks.
  EXPECT_EQ(all_of<render::StrokeCmd>(render_tv("tvu-loop-brace", {}, {.duration_sec = 0})).size(), 1u + 2 + 2 + 1 + 1);
  EXPECT_EQ(all_of<render::StrokeCmd>(render_tv("tvu-loop-brace", {}, {.duration_sec = 10, .fps = 30,
                                                                        .frames_per_beat = 15}))
                .size(),
            1u + 21 + 2 + 1 + 1);
  // Sidechain: the core ducks to 1 - depth on the beat.
  s = render_tv("tvu-sidechain-pump", {{"depth", 0.4}}, {.frame = 0});
  EXPECT_NEAR(shape_of<Circle>(s.commands()[1]).radius, 0.248 * 240 * 0.6, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

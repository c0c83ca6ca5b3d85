// The Studio pack: studio gear as the clock and progress overlay (a transport strip, a fader, a
// piano roll, a step sequencer, a meter bridge, a jog wheel, a tape deck, a loop brace, a
// sidechain pump, a patch cable), its meters and pads driven by the beat clock and progress.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "component/packs.hpp"
#include "component/time_visuals/tv2_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tv2;
// Shared by the beat-rate sines, the ring point angles and the rotation angles in this pack;
// std::numbers::pi needs C++20.
constexpr double kPi = std::numbers::pi;
// Category string that every visual in the pack passes to entry().
constexpr const char* kCat = "Studio";

// One colour field handed to studio_schema: the config key read later by in.color(key), its label,
// and its default hex value.
struct Colour {
  const char* key;
  const char* label;
  const char* def;
};

// position, size, any further sliders, the colours, font, and the clock toggle where there is one.
ConfigSchema studio_schema(const char* position, double size, double lo, double hi, std::initializer_list<Colour> colours,
                           const char* font, bool toggle, FieldList extra = {}) {
  // Fields are added in a fixed order: position, size, the extra fields, the colours, the font,
  // then the optional toggle. Extra fields therefore appear straight after the Size slider. The
  // meter bridge uses this for "channels" and the sidechain pump for "depth".
  FieldList f;
  f = position_field(std::move(f), position);
  // The size bounds come from each visual; render() applies its own lower floor to the value
  // again.
  f = slider_field(std::move(f), "size", "Size", size, lo, hi, 1, "Layout");
  // extra is taken by value, so moving its elements out leaves the caller's list alone.
  for (auto& e : extra) f.push_back(std::move(e));
  for (const Colour& c : colours) f = color_field(std::move(f), c.key, c.label, c.def, "Colors");
  f = font_field(std::move(f), font);
  // Adds the "showText" switch, on by default. The channel fader and the step sequencer read it
  // back with in.on("showText").
  if (toggle) f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
  return {std::move(f)};
}

// A text of the pack: line height 1, letter spacing 0.04 of its size, its corner at (x, y).
TextLayout studio_text(const Inputs& in, const std::string& s, double size, double max_w,
                       Alignment align = Alignment::Start) {
  // Letter spacing grows with the font size; a 20 px text gets 0.8 px. The caller keeps the
  // returned layout when it needs its width, as the transport bar does.
  return in.text(s, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(0.04 * size),
                 static_cast<float>(max_w), align);
}
// Lays out and draws in one step, for texts whose measured width is never needed afterwards.
void studio_draw(Scene& scene, const Inputs& in, const std::string& s, double size, double max_w, Alignment align,
                 double x, double y, Color colour) {
  draw_text(scene, studio_text(in, s, size, max_w, align), x, y, colour);
}

// The short clock m:ss and the long clock m:ss.cc.
std::string short_clock(double v) { return tv::format_m_ss(v); }
// Both clocks take seconds; callers pass elapsed time in.t, total in.D, or a computed remainder.
std::string long_clock(double v) { return tv::format_m_ss_cc(v); }

// Rounded panel holding a pulsing play triangle, a bar.beat counter, an elapsed timecode and a
// song-position slider across the bottom.
class TvuTransportBar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-transport-bar", "Transport Bar",
                 "A DAW transport strip: play triangle, bar:beat counter, timecode and a song-position slider.", kCat,
                 "#22d3ee", {"mood:focused", "energy:mid", "format:music", "format:podcast", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-center", 460, 220, 900,
                         {{"panelColor", "Panel", "#18181b"},
                          {"accentColor", "Accent", "#22d3ee"},
                          {"trackColor", "Track", "#3f3f46"},
                          {"textColor", "Text", "#fafaf9"}},
                         "teko", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The panel is S wide and 0.16·S tall, with S floored at 120. For the default 460 this gives H
    // = 73.6.
    const double S = std::fmax(in.num("size"), 120.0), H = 0.16 * S;
    const tv::BoxOrigin o = in.place(S, H);
    const double x = o.x, y = o.y;
    const Color accent = in.color("accentColor"), track = in.color("trackColor"), text = in.color("textColor");
    // N is the triangle's left edge, inset 0.28·H. The triangle size T grows by 12 % of its base
    // when P reaches 1, so the icon swells with in.pulse(5).
    const double P = in.pulse(5), N = x + 0.28 * H, T = 0.42 * H * (1 + 0.12 * P);
    const double cx = N + 0.5 * T, cy = y + 0.5 * H;
    const RoundedRect panel = rounded(x, y, x + S, y + H, 0.16 * H);
    fill(scene, in.color("panelColor", a8(235)), panel);
    stroke(scene, 1.0, track.with_alpha(a8(204)), panel);
    // The left edge is at N and the tip at cx + 0.6·T = N + 1.1·T, vertically centred on the
    // panel.
    fill(scene, accent, polyline({{N, cy - 0.6 * T}, {cx + 0.6 * T, cy}, {N, cy + 0.6 * T}}, true));
    // Negative beat counts are clamped to 0, so the counter never shows bar 0 or a negative beat.
    const int64_t n = to_i64(std::floor(std::fmax(in.beats(), 0.0)));
    // Four beats per bar, both shown 1-based, with the bar padded to three digits. For n = 9 the
    // counter reads "003.2".
    const TextLayout counter = studio_text(in, fmt::format("{:03}.{}", n / 4 + 1, n % 4 + 1), 0.5 * H, S);
    // The counter keeps its layout because its width positions the timecode that follows it.
    draw_text(scene, counter, cx + 0.9 * T, y + 0.22 * H, text);
    // The timecode starts half a panel height after the counter and is drawn at 0.41·H, slightly
    // smaller than the counter.
    studio_draw(scene, in, long_clock(in.t), 0.82 * (0.5 * H), S, Alignment::Start, cx + 0.9 * T + counter.width + 0.5 * H,
                y + 0.26 * H, accent.with_alpha(a8(242)));
    // The slider runs from N over S − 0.56·H. At p = 1, E lands exactly on the track's right end,
    // x + S − 0.28·H.
    const double ly = y + 0.82 * H, E = N + (S - 0.56 * H) * in.p;
    // Order matters: the grey track first, then the progress segment over it, then the knob on
    // top.
    stroke(scene, 0.06 * H, track, Line{{N, ly}, {x + S - 0.28 * H, ly}});
    stroke(scene, 0.06 * H, accent, Line{{N, ly}, {E, ly}});
    fill(scene, text, Circle{{E, ly}, 0.09 * H});
  }
};

// Vertical fader whose cap rises with progress, a nine-tick scale beside it, and a two-column
// 12-segment meter bouncing with the beat.
class TvuChannelFader final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-channel-fader", "Channel Fader",
                 "A vertical mixer fader at progress height with a dB tick scale and a beat-bouncing stereo meter.",
                 kCat, "#a3e635", {"mood:focused", "energy:mid", "format:music", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-right", 280, 140, 520,
                         {{"trackColor", "Track", "#3f3f46"},
                          {"capColor", "Cap", "#fafaf9"},
                          {"meterColor", "Meter", "#a3e635"},
                          {"textColor", "Text", "#d4d4d8"}},
                         "oswald", true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The box is V = 0.6·S wide and S tall.
    const double S = std::fmax(in.num("size"), 80.0), V = 0.6 * S;
    const tv::BoxOrigin o = in.place(V, S);
    const double x = o.x, y = o.y;
    const Color track = in.color("trackColor"), meter = in.color("meterColor"), text = in.color("textColor");
    // T0 and E are the top and bottom of the fader travel; for S = 280 the travel is M = 201.6. M
    // is floored at 1 so tick and segment spacing stay positive.
    const double v = x + 0.24 * V, T0 = y + 0.08 * S, E = y + 0.8 * S, M = std::fmax(E - T0, 1.0);
    fill(scene, track.with_alpha(a8(230)), rounded(v - 0.035 * V, T0, v + 0.035 * V, E, 0.035 * V));
    // Nine ticks split the travel into eighths. Even ticks are thicker and 0.12·V long, odd ones
    // 0.07·V.
    for (int k = 0; k <= 8; ++k) {
      const double yk = T0 + k * 0.125 * M;
      const bool even = k % 2 == 0;
      stroke(scene, even ? 1.4 : 0.8, text.with_alpha(a8(140)),
             Line{{v + 0.07 * V, yk}, {v + 0.07 * V + (even ? 0.12 : 0.07) * V, yk}});
    }
    // The cap sits at the bottom E when p = 0 and reaches the top T0 when p = 1.
    const double cy = E - in.p * M;
    fill(scene, in.color("capColor"), rounded(v - 0.17 * V, cy - 0.035 * S, v + 0.17 * V, cy + 0.035 * S, 0.0175 * S));
    stroke(scene, 1.4, meter.with_alpha(a8(230)), Line{{v - 0.17 * V, cy}, {v + 0.17 * V, cy}});
    const double beats = in.beats();
    // Each channel lights 0–12 segments. The left follows a sine at one cycle per beat; the right
    // runs 1.5× faster with a 1-radian offset. At beats = 0.25 the left sine is 1, so all 12
    // light.
    const uint64_t level[2] = {
        to_u64(std::round(clamp_safe(0.5 + 0.5 * std::sin(2 * kPi * beats), 0.0, 1.0) * 12)),
        to_u64(std::round(clamp_safe(0.5 + 0.5 * std::sin(2 * kPi * 1.5 * beats + 1), 0.0, 1.0) * 12))};
    // Twelve segments of height q fill the same span as the fader travel.
    const double q = M / 12;
    const Color amber = Color::rgba8(0xf5, 0x9e, 0x0b), rose = Color::rgba8(0xf4, 0x3f, 0x5e);
    for (int c = 0; c < 2; ++c) {
      const double x0 = x + 0.62 * V + 0.17 * V * c;
      // Counting from the bottom, segments 0–7 use the meter colour, 8–9 amber and 10–11 rose.
      // Only those below level[c] are lit.
      for (uint64_t j = 0; j < 12; ++j) {
        const double top = E - static_cast<double>(j + 1) * q;
        const Color lit = j < 8 ? meter : j < 10 ? amber : rose;
        // Each segment is inset 15 % of q at top and bottom, leaving a gap between segments.
        fill(scene, j < level[c] ? lit : track.with_alpha(a8(179)), Rect{x0, top + 0.15 * q, x0 + 0.1 * V, top + 0.85 * q});
      }
    }
    // The box starts at x − 0.2·V and is 1.4·V wide, so the centred text sits on x + 0.5·V, below
    // the meter area.
    if (in.on("showText"))
      studio_draw(scene, in, short_clock(in.t), 0.1 * S, 1.4 * V, Alignment::Center, x - 0.2 * V, y + 0.9 * S, text);
  }
};

// Clipped panel of 64 fixed note blocks scrolling left one beat-width per beat past a playhead,
// with a clock header above it.
class TvuPianoRoll final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-piano-roll", "Piano Roll",
                 "A compact piano-roll panel: deterministic note blocks scroll past a beat-flashing playhead line.",
                 kCat, "#818cf8", {"mood:playful", "energy:mid", "format:music", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("top-center", 420, 220, 820,
                         {{"panelColor", "Panel", "#111827"},
                          {"noteColor", "Notes", "#818cf8"},
                          {"playheadColor", "Playhead", "#f472b6"},
                          {"textColor", "Text", "#e5e7eb"}},
                         "teko", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // c is the panel height and d the header strip above it for the clock text.
    const double S = std::fmax(in.num("size"), 120.0), c = 0.42 * S, d = 0.18 * c;
    const tv::BoxOrigin o = in.place(S, c + d);
    // The panel has ten lanes of height q. The playhead px is fixed at 30 % of the width. One beat
    // spans u = S/8, so eight beats fit across the panel.
    const double x = o.x, y = o.y, R0 = y + d, R1 = R0 + c, q = c / 10, px = x + 0.3 * S, u = 0.125 * S;
    // Beats are clamped at 0 so the notes never scroll right before the start.
    const double off = std::fmax(in.beats(), 0.0) * u;
    const Color head = in.color("playheadColor");
    // The header reads elapsed long clock, then total duration D.
    studio_draw(scene, in, long_clock(in.t) + "  /  " + short_clock(in.D), 0.92 * d, S, Alignment::Start, x, y,
                in.color("textColor"));
    const RoundedRect panel = rounded(x, R0, x + S, R1, 0.06 * c);
    fill(scene, in.color("panelColor", a8(240)), panel);
    // The panel's rounded rect is the clip for everything up to pop_layer(), so notes and bands
    // are cut at the corners. The push and pop must stay paired.
    scene.push_layer({}, 1.0f, Affine::identity(), panel);
    // Lanes 1, 3, 6 and 8 get a dark band behind the notes.
    for (const int k : {1, 3, 6, 8}) fill(scene, Color{0, 0, 0, a8(64)}, Rect{x, R0 + k * q, x + S, R0 + (k + 1) * q});
    const Color note = in.color("noteColor", a8(235));
    // Each note's start, length and lane come only from hash01 of its index, so the pattern is the
    // same every frame and only the scroll offset moves it. Note i starts about 1.3·i beats in,
    // jittered by h1, and lasts 0.6 + 1.4·h2 beats.
    for (int i = 0; i < 64; ++i) {
      const double h1 = hash01(1.7 * i), h2 = hash01(3.1 * i), h3 = hash01(5.3 * i);
      const double start = px + (1.3 * i + 0.8 * h1) * u - off;
      // Notes wholly right or left of the panel are skipped; note 60, for instance, is roughly 78
      // beats along, far off-screen early in the song.
      if (start > x + S) continue;
      const double end = start + (0.6 + 1.4 * h2) * u;
      if (end < x) continue;
      // The lane is floor(10·h3). The % 10 folds a result of 10 back to lane 0.
      const double k = static_cast<double>(to_u64(std::floor(10 * h3)) % 10);
      // A note crossing the playhead takes the playhead colour. Its ends are trimmed to the panel
      // edges with fmax/fmin.
      fill(scene, start <= px && px <= end ? head : note,
           rounded(std::fmax(start, x), R0 + k * q + 0.18 * q, std::fmin(end, x + S), R0 + k * q + 0.82 * q, 0.2 * q));
    }
    scene.pop_layer();
    // Drawn after pop_layer, so the playhead is unclipped and on top of the notes. Its width runs
    // 1.6–3.2 and its alpha 0.55–1 with Q.
    const double Q = in.pulse(6);
    stroke(scene, 1.6 + 1.6 * Q, head.with_alpha(round255(0.55 + 0.45 * Q)), Line{{px, R0}, {px, R1}});
  }
};

// 4×4 pad grid inside a ring: one pad per beat lights and shrinks with the pulse, and a 64-step
// arc on the ring traces progress.
class TvuStepSequencer final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-step-sequencer", "Step Sequencer",
                 "A 4x4 pad grid lighting in sequence beat-by-beat inside a thin song-progress ring.", kCat, "#fb7185",
                 {"mood:euphoric", "energy:high", "format:music", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-right", 240, 120, 480,
                         {{"padColor", "Pad", "#3f3f46"},
                          {"litColor", "Lit", "#fb7185"},
                          {"ringColor", "Ring", "#22d3ee"},
                          {"textColor", "Text", "#e4e4e7"}},
                         "oswald", true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool show = in.on("showText");
    // The extra band e for the timecode is only reserved when text is shown, so the placed box
    // shrinks without it.
    const double S = std::fmax(in.num("size"), 80.0), e = show ? 0.16 * S : 0.0;
    const tv::BoxOrigin o = in.place(S, S + e);
    const Point C{o.x + 0.5 * S, o.y + 0.5 * S};
    const double r = 0.46 * S;
    const Color pad = in.color("padColor"), lit = in.color("litColor");
    stroke(scene, 0.02 * S, pad.with_alpha(a8(179)), Circle{C, r});
    // Progress is quantised to 64 steps. The arc is drawn only from one step up, e.g. p = 0.5
    // gives 33 points and half the ring, starting at angle −π/2.
    const uint64_t P = to_u64(std::round(in.p * 64));
    if (P >= 1) {
      std::vector<Point> pts;
      for (uint64_t j = 0; j <= P; ++j) pts.push_back(polar(C, r, 2 * kPi * static_cast<double>(j) / 64 - kPi / 2));
      stroke(scene, 0.025 * S, in.color("ringColor"), polyline(pts));
    }
    // The grid is 0.7·S, centred on C. Four pads of size X plus three gaps g fill it exactly. For
    // S = 240: G = 168, g = 10.08, X = 34.44.
    const double G = 0.7 * S, gx = C.x - 0.35 * S, gy = C.y - 0.35 * S, g = 0.06 * G, X = (G - 3 * g) / 4;
    // The active pad cycles through 16 beats. A negative beat count gives a negative remainder,
    // which matches no pad.
    int64_t a = to_i64(std::floor(in.beats())) % 16;
    // The active pad is inset on every side by up to 9 % of X as the pulse rises.
    const double ins = 0.09 * X * in.pulse(5);
    for (int64_t i = 0; i < 16; ++i) {
      // Pads run row by row: column i % 4, row i / 4.
      const Point c{gx + static_cast<double>(i % 4) * (X + g), gy + static_cast<double>(i / 4) * (X + g)};
      const double k = i == a ? ins : 0.0;
      fill(scene, i == a ? lit : pad.with_alpha(a8(217)), rounded(c.x + k, c.y + k, c.x + X - k, c.y + X - k, 0.16 * X));
      // The glow is filled after the active pad, so it is drawn over that pad.
      if (i == a) fill_glow(scene, {c.x + 0.5 * X, c.y + 0.5 * X}, 0.9 * X, lit, a8(128));
    }
    // y + 1.016·S falls inside the extra band e, just under the square.
    if (show)
      studio_draw(scene, in, short_clock(in.t), 0.1 * S, 1.4 * S, Alignment::Center, C.x - 0.7 * S, o.y + 1.016 * S,
                  in.color("textColor"));
  }
};

// One row of the meter bridge, laid out once per frame.
struct MeterRow {
  // Geometry shared by every row: bx is where the segments start, sw and sg are segment width and
  // gap, f is row height, label_x and lc are the label column's x and width.
  double bx, sw, sg, f, label_x, lc;
  Color off;
};

void draw_led_meter_row(const MeterRow& g, Scene& scene, const Inputs& in, double row_y, double level, Color colour,
                        const std::string& label) {
  // The level is clamped to 0–1 and scaled to 0–20 lit segments, e.g. 0.43 lights 9.
  const uint64_t k = to_u64(std::round(clamp_safe(level, 0.0, 1.0) * 20));
  const Color amber = Color::rgba8(0xf5, 0x9e, 0x0b), rose = Color::rgba8(0xf4, 0x3f, 0x5e);
  for (uint64_t j = 0; j < 20; ++j) {
    const double x0 = g.bx + static_cast<double>(j) * (g.sw + g.sg);
    const double share = static_cast<double>(j) / 20;
    // Shares are compared strictly: segments 0–13 take the row colour, 14–17 amber, 18–19 rose.
    const Color lit = share > 0.85 ? rose : share > 0.65 ? amber : colour;
    fill(scene, j < k ? lit : g.off, Rect{x0, row_y, x0 + g.sw, row_y + g.f});
  }
  // The label sits in the left column, allowed up to 1.5·lc wide and nudged up by 0.06·f.
  studio_draw(scene, in, label, 0.92 * g.f, 1.5 * g.lc, Alignment::Start, g.label_x, row_y - 0.06 * g.f, colour);
}

// Header clock, then one LED row per channel, then a master row "M" whose level is song progress.
class TvuMeterBridge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-meter-bridge", "Meter Bridge",
                 "A row of horizontal LED segment meters dancing on the beat; a master meter tracks song progress.",
                 kCat, "#34d399", {"mood:euphoric", "energy:high", "format:music", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-left", 360, 180, 720,
                         {{"offColor", "Off LED", "#27272a"},
                          {"meterColor", "Meter", "#34d399"},
                          {"masterColor", "Master", "#fbbf24"},
                          {"textColor", "Text", "#e4e4e7"}},
                         "oswald", false, slider_field({}, "channels", "Channels", 4, 2, 8, 1, "Layout"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 140.0), f = 0.07 * S, lc = 0.14 * S;
    // The slider allows 2–8 channels, and the clamp still bounds any count to 1–12.
    const uint64_t n = std::clamp<uint64_t>(in.count("channels"), 1, 12);
    const double nd = static_cast<double>(n);
    // The height is the 1.1·f header, plus n rows at a 1.5·f pitch, plus the master row's own
    // height f.
    const tv::BoxOrigin o = in.place(S, 1.1 * f + 1.5 * f * nd + f);
    const double sg = 0.006 * (S - lc);
    // Twenty segments and nineteen gaps fill S − lc exactly. For S = 360, lc = 50.4, sg ≈ 1.86 and
    // sw ≈ 13.7.
    const MeterRow g{o.x + lc, (S - lc - 19 * sg) / 20, sg, f, o.x, lc, in.color("offColor", a8(230))};
    const double y0 = o.y + 1.1 * f, beats = in.beats();
    const Color meter = in.color("meterColor");
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Each channel's sine runs 30 % faster per index and is offset by 0.6 rad, so rows move out
      // of step.
      draw_led_meter_row(g, scene, in, y0 + 1.5 * f * di, 0.5 + 0.5 * std::sin(2 * kPi * beats * (1 + 0.3 * di) + 0.6 * di),
                         meter, std::to_string(i + 1));
    }
    // The master row sits one pitch below the last channel and shows p directly.
    draw_led_meter_row(g, scene, in, y0 + 1.5 * f * nd, in.p, in.color("masterColor"), "M");
    // The clock sits in the header band above the first row.
    studio_draw(scene, in, long_clock(in.t), 0.99 * f, S, Alignment::Start, o.x, o.y, in.color("textColor"));
  }
};

// Jog wheel: gradient platter, pulsing strobe dots, a marker turning a quarter turn per beat, and
// a vertical progress slider at its right.
class TvuJogWheel final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-jog-wheel", "Jog Wheel",
                 "A DJ jog wheel with a beat-locked marker dot, strobe rim and a progress pitch slider beside it.", kCat,
                 "#38bdf8", {"mood:euphoric", "energy:high", "format:music", "topic:party"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-right", 280, 140, 520,
                         {{"platterColor", "Platter", "#1f2937"},
                          {"markerColor", "Marker", "#38bdf8"},
                          {"strobeColor", "Strobe", "#fafaf9"},
                          {"textColor", "Text", "#e5e7eb"}},
                         "teko", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0), sw = 0.18 * S;
    // The width includes 1.4·sw beside the wheel for the slider strip.
    const tv::BoxOrigin o = in.place(S + 1.4 * sw, S);
    const double x = o.x, y = o.y, R = 0.5 * S;
    const Point C{x + R, y + R};
    const Color platter = in.color("platterColor"), marker = in.color("markerColor"), text = in.color("textColor");
    // Platter alpha rises from 153 at the centre to full at 70 % of the radius, then eases to 242
    // at the rim.
    fill(scene,
         render::RadialGradient{C, 0.0, C, R,
                                {{0.0f, platter.with_alpha(a8(153))}, {0.7f, platter}, {1.0f, platter.with_alpha(a8(242))}},
                                render::Extend::Pad},
         Circle{C, R});
    stroke(scene, 0.02 * S, text.with_alpha(a8(102)), Circle{C, 0.96 * R});
    // Strobe alpha follows the pulse, from 0.25 up to 0.95.
    const Color strobe = in.color("strobeColor", round255(0.25 + 0.7 * in.pulse(6)));
    // Twenty-four dots are spaced evenly at 0.88·R.
    for (int i = 0; i < 24; ++i) fill(scene, strobe, Circle{polar(C, 0.88 * R, 2 * kPi * i / 24), 0.022 * R});
    // The marker turns π/2 per beat from −π/2, a full turn every four beats; at beats = 2 its
    // angle is π/2.
    const Point M = polar(C, 0.7 * R, (kPi / 2) * in.beats() - kPi / 2);
    stroke(scene, 0.018 * S, marker.with_alpha(a8(204)), Line{C, M});
    fill(scene, marker, Circle{M, 0.08 * R});
    fill(scene, text.with_alpha(a8(230)), Circle{C, 0.12 * R});
    // The box spans C.x − R to C.x + R, so the centred clock sits on the wheel's axis, below the
    // hub.
    studio_draw(scene, in, short_clock(in.t), 0.12 * S, S, Alignment::Center, C.x - R, C.y + 0.2 * R, text);
    // The knob travels from y + 0.1·S at p = 0 to y + 0.9·S at p = 1, over the full length of the
    // slider line.
    const double xs = x + S + 0.5 * sw, yk = y + 0.1 * S + 0.8 * S * in.p;
    stroke(scene, 0.16 * sw, platter.with_alpha(a8(230)), Line{{xs, y + 0.1 * S}, {xs, y + 0.9 * S}});
    fill(scene, marker, rounded(xs - 0.4 * sw, yk - 0.18 * sw, xs + 0.4 * sw, yk + 0.18 * sw, 0.1 * sw));
  }
};

// The reel of the tape deck, set once per frame.
struct ReelStyle {
  // hr is the hub radius and Rr the full reel radius. The tape pack is drawn as a ring of
  // thickness th outside the hub.
  Color tape;
  double hr;
  Color reel;
  double Rr;
  Color spindle;
};

// The tape pack is filled, then the hub over it, then three spokes 120° apart that reach 85 % into
// the pack, then the spindle. Each later fill covers the earlier ones.
void draw_tape_reel(const ReelStyle& st, Scene& scene, double cx, double cy, double th, double angle) {
  const Point c{cx, cy};
  fill(scene, st.tape.with_alpha(a8(230)), Circle{c, st.hr + th});
  fill(scene, st.reel, Circle{c, st.hr});
  const double L = st.hr + 0.85 * th;
  for (int k = 0; k < 3; ++k)
    stroke(scene, 0.06 * st.Rr, st.reel.with_alpha(a8(217)), Line{c, polar(c, L, angle + 2 * kPi * k / 3)});
  fill(scene, st.spindle, Circle{c, 0.4 * st.hr});
}

// Tape transport: two spinning reels over a head bridge, with remaining tape thickness showing
// time left.
class TvuTapeTransport final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-tape-transport", "Tape Transport",
                 "Two reels spin beat-locked over a head bridge; remaining tape thickness shows time left.", kCat,
                 "#d6a866", {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-center", 420, 220, 820,
                         {{"deckColor", "Deck", "#1c1917"},
                          {"tapeColor", "Tape", "#d6a866"},
                          {"reelColor", "Reel", "#a8a29e"},
                          {"textColor", "Text", "#f5f5f4"}},
                         "teko", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The deck is S wide and 0.46·S tall, with S floored at 160.
    const double S = std::fmax(in.num("size"), 160.0), H = 0.46 * S;
    const tv::BoxOrigin o = in.place(S, H);
    // For S = 420: H = 193.2, Rr ≈ 65.7 and hr ≈ 14.5.
    const double x = o.x, y = o.y, Rr = 0.34 * H, hr = 0.22 * Rr, Ry = y + 0.42 * H;
    const double Lx = x + 0.26 * S, Rx = x + 0.74 * S, yb = Ry + 0.95 * Rr;
    // Left-reel tape is the remaining share 1 − p, right-reel tape the elapsed share p, both
    // floored at 5 % of the hub-to-rim span. At p = 0.25 they are 0.75 and 0.25 of it.
    const double thL = std::fmin(1.0, std::fmax(0.05, 1 - in.p)) * (Rr - hr);
    const double thR = std::fmax(0.05, in.p) * (Rr - hr);
    // The reels turn a quarter turn per beat. The left one gets −th and the right +th.
    const double th = (kPi / 2) * in.beats();
    const ReelStyle st{in.color("tapeColor"), hr, in.color("reelColor"), Rr, in.color("textColor")};
    fill(scene, in.color("deckColor", a8(240)), rounded(x, y, x + S, y + H, 0.06 * H));
    const Color tape = st.tape.with_alpha(a8(217));
    // The tape leaves each reel at the lower edge of its pack (at least the hub edge), runs down
    // to yb and across the head.
    stroke(scene, 2, tape, Line{{Lx, Ry + std::fmax(thL, hr)}, {Lx, yb}});
    stroke(scene, 2, tape, Line{{Lx, yb}, {Rx, yb}});
    stroke(scene, 2, tape, Line{{Rx, yb}, {Rx, Ry + std::fmax(thR, hr)}});
    const double hx = x + 0.5 * S;
    fill(scene, st.reel, rounded(hx - 0.05 * S, yb - 0.06 * H, hx + 0.05 * S, yb + 0.06 * H, 0.02 * H));
    // Reels are drawn after the tape lines so they cover the lines' upper ends.
    draw_tape_reel(st, scene, Lx, Ry, thL, -th);
    draw_tape_reel(st, scene, Rx, Ry, thR, th);
    // The clock reuses the spindle colour, which is textColor.
    studio_draw(scene, in, long_clock(in.t), 0.16 * H, S, Alignment::Center, x, y + 0.06 * H, st.spindle);
  }
};

// The two square ends of the loop brace, set once per frame.
struct BracketStyle {
  // a is the arm length, and y_u / y_l are the upper and lower y the bracket spans. Each end
  // overshoots them by a.
  double a, y_u, y_l, H;
  Color brace;
};

// The vertical stroke is at xe, with arms of length a pointing in dir: +1 for the left end, −1 for
// the right.
void draw_loop_bracket(const BracketStyle& st, Scene& scene, double xe, double dir) {
  const double xo = xe + dir * st.a;
  stroke(scene, 0.05 * st.H, st.brace,
         polyline({{xo, st.y_u - st.a}, {xe, st.y_u - st.a}, {xe, st.y_l + st.a}, {xo, st.y_l + st.a}}));
}

// Loop brace over a ticked timeline, with a pulsing playhead at progress and start and end times
// under the ends.
class TvuLoopBrace final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-loop-brace", "Loop Brace",
                 "A loop-region brace over a thin timeline with a beat-ticked playhead; in/out timecodes at the ends.",
                 kCat, "#c084fc", {"mood:focused", "energy:mid", "format:music", "format:podcast", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("top-center", 560, 260, 1100,
                         {{"lineColor", "Timeline", "#52525b"},
                          {"braceColor", "Brace", "#c084fc"},
                          {"playheadColor", "Playhead", "#fafaf9"},
                          {"textColor", "Text", "#d4d4d8"}},
                         "oswald", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 160.0), H = 0.13 * S;
    const tv::BoxOrigin o = in.place(S, H);
    const double x = o.x, y = o.y, x0 = x + 0.06 * S, x1 = x + 0.94 * S, L = 0.88 * S, Ty = y + 0.62 * H;
    const Color line = in.color("lineColor"), head = in.color("playheadColor"), text = in.color("textColor");
    stroke(scene, 0.05 * H, line.with_alpha(a8(230)), Line{{x0, Ty}, {x1, Ty}});
    // The tick count is the song's length in beats, duration·fps / frames_per_beat, truncated to
    // 1–64. It stays 1 when either rate is 0 or the result is NaN. For 30 s at 30 fps with 15
    // frames per beat, n = 60.
    uint64_t n = 1;
    const double fpb = ctx.frames_per_beat;
    if (fpb > 0 && ctx.fps != 0) {
      const double q = ctx.duration_sec * ctx.fps / fpb;
      n = std::isnan(q) ? 1 : to_u64(std::trunc(std::clamp(q, 1.0, 64.0)));
    }
    // n + 1 ticks include both ends. Every fourth tick is taller and thicker.
    for (uint64_t i = 0; i <= n; ++i) {
      const double xi = x0 + (static_cast<double>(i) / static_cast<double>(n)) * L;
      const bool bar = i % 4 == 0;
      const double half = bar ? 0.16 * H : 0.09 * H;
      stroke(scene, bar ? 1.4 : 0.7, line.with_alpha(a8(204)), Line{{xi, Ty - half}, {xi, Ty + half}});
    }
    // The upper end y_u − a equals y + 0.14·H, the height of the horizontal brace line drawn next,
    // so the line meets both bracket tops.
    const BracketStyle st{0.2 * H, y + 0.34 * H, Ty, H, in.color("braceColor")};
    draw_loop_bracket(st, scene, x0, 1);
    draw_loop_bracket(st, scene, x1, -1);
    stroke(scene, 0.04 * H, st.brace.with_alpha(a8(179)), Line{{x0, y + 0.14 * H}, {x1, y + 0.14 * H}});
    // The playhead moves p along the timeline. The pulse thickens it by up to 1.5 and raises alpha
    // from 0.7 to 1.
    const double xp = x0 + in.p * L, P = in.pulse(6);
    stroke(scene, 0.045 * H + 1.5 * P, head.with_alpha(round255(0.7 + 0.3 * P)), Line{{xp, y + 0.24 * H}, {xp, y + 0.82 * H}});
    fill(scene, head, Circle{{xp, Ty}, 0.07 * H});
    studio_draw(scene, in, "0:00", 0.26 * H, 0.3 * S, Alignment::Start, x0, y + 0.72 * H, text);
    // The end label is right-aligned in a 0.3·S box ending at x1, mirroring the start label at x0.
    studio_draw(scene, in, short_clock(in.D), 0.26 * H, 0.3 * S, Alignment::End, x1 - 0.3 * S, y + 0.72 * H, text);
  }
};

// Sidechain pump: a core circle that ducks and recovers with in.phase() inside a ring carrying a
// 64-step progress arc.
class TvuSidechainPump final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-sidechain-pump", "Sidechain Pump",
                 "A circle that ducks sharply on every beat like sidechain compression, over a subtle progress arc.",
                 kCat, "#2dd4bf", {"mood:euphoric", "energy:high", "format:music", "topic:party"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-right", 240, 120, 480,
                         {{"ringColor", "Ring", "#3f3f46"},
                          {"arcColor", "Arc", "#2dd4bf"},
                          {"coreColor", "Core", "#f0fdfa"},
                          {"textColor", "Text", "#0a0a0a"}},
                         "oswald", false, slider_field({}, "depth", "Duck depth", 0.4, 0, 0.8, 0.05, "Motion"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(S, S);
    const Point C{o.x + 0.5 * S, o.y + 0.5 * S};
    // Depth is clamped to 0–0.9 even though the slider stops at 0.8.
    const double d = clamp_safe(in.num("depth"), 0.0, 0.9);
    const Color arc = in.color("arcColor");
    stroke(scene, 0.03 * S, in.color("ringColor", a8(179)), Circle{C, 0.4 * S});
    // Same quantised 64-step arc as the step sequencer, drawn only once at least one step is
    // reached.
    const uint64_t n = to_u64(std::round(in.p * 64));
    if (n >= 1) {
      std::vector<Point> pts;
      for (uint64_t i = 0; i <= n; ++i) pts.push_back(polar(C, 0.4 * S, 2 * kPi * static_cast<double>(i) / 64 - kPi / 2));
      stroke(scene, 0.035 * S, arc, polyline(pts));
    }
    // Phase is capped at 1 and raised to 0.45, which lifts early values so the core recovers
    // quickly.
    const double e = std::pow(std::fmin(in.phase(), 1.0), 0.45);
    // The scale is 1 − d at phase 0 and 1 at phase 1. With d = 0.4 and phase 0.25, e ≈ 0.536 and
    // the scale is ≈ 0.81.
    const double rc = 0.248 * S * std::fmin(1.2, std::fmax(0.05, 1 - d + d * e));
    fill(scene, radial(C, rc, in.color("coreColor"), arc.with_alpha(a8(217))), Circle{C, rc});
    // The text box spans C.x ± 0.5·S, so the clock is centred on the core.
    studio_draw(scene, in, short_clock(in.t), 0.13 * S, S, Alignment::Center, C.x - 0.5 * S, C.y - 0.075 * S,
                in.color("textColor"));
  }
};

// Patch cable: two jacks joined by a quadratic cable whose sag breathes over two beats, a dot
// riding the curve with in.phase(), and elapsed/remaining clocks.
class TvuPatchCable final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvu-patch-cable", "Patch Cable",
                 "Two jacks joined by a sagging cable; a signal dot travels it once per beat with elapsed/remaining "
                 "labels.",
                 kCat, "#f59e0b", {"mood:playful", "energy:mid", "format:music", "format:podcast", "topic:tech"});
  }
  ConfigSchema schema() const override {
    return studio_schema("bottom-center", 480, 240, 940,
                         {{"plateColor", "Plate", "#1c1917"},
                          {"cableColor", "Cable", "#f59e0b"},
                          {"signalColor", "Signal", "#fef3c7"},
                          {"textColor", "Text", "#e7e5e4"}},
                         "teko", false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 180.0), H = 0.34 * S;
    const tv::BoxOrigin o = in.place(S, H);
    const double x = o.x, y = o.y, Jy = y + 0.4 * H, rj = 0.16 * H;
    const Point J1{x + 0.12 * S, Jy}, J2{x + 0.88 * S, Jy};
    const Color plate = in.color("plateColor"), cable = in.color("cableColor"), text = in.color("textColor");
    const Color signal = in.color("signalColor");
    fill(scene, plate.with_alpha(a8(235)), rounded(x, y, x + S, y + H, 0.08 * H));
    // Each jack is three nested discs, each drawn over the previous one.
    for (const Point& J : {J1, J2}) {
      fill(scene, text.with_alpha(a8(217)), Circle{J, rj});
      fill(scene, plate, Circle{J, 0.6 * rj});
      fill(scene, cable, Circle{J, 0.32 * rj});
    }
    // The sag swings between 0.34·H and 0.50·H, one full cycle every two beats.
    const double sag = 0.42 * H + 0.08 * H * std::sin(kPi * in.beats());
    // A quadratic's midpoint y is (Jy + Q.y)/2, so this control point puts the curve's lowest
    // point exactly sag below the jacks.
    const Point Q{(J1.x + J2.x) / 2, 2 * (Jy + sag) - Jy};
    BezPath path;
    path.move_to(J1);
    path.quad_to(Q, J2);
    // The wide translucent stroke must come first: the path is moved into the second, narrower
    // stroke.
    stroke(scene, 0.1 * H, cable.with_alpha(a8(77)), path);
    stroke(scene, 0.05 * H, cable, std::move(path));
    const double u = std::fmin(in.phase(), 1.0), v = 1 - u;
    // This is the same quadratic evaluated at u, so the dot stays on the drawn cable, from J1 at u
    // = 0 to J2 at u = 1.
    const Point P{v * v * J1.x + 2 * v * u * Q.x + u * u * J2.x, v * v * J1.y + 2 * v * u * Q.y + u * u * J2.y};
    fill_glow(scene, P, rj, signal, a8(204));
    fill(scene, signal, Circle{P, 0.06 * H});
    studio_draw(scene, in, short_clock(in.t), 0.16 * H, 0.4 * S, Alignment::Center, J1.x - 0.2 * S, y + 0.04 * H, text);
    double left = ctx.duration_sec - ctx.time_sec;
    // The negated test also maps NaN as well as negatives to 0, so the label never shows a
    // negative or NaN time.
    if (!(left > 0)) left = 0;
    // The remaining time is prefixed with "-" and centred over the right jack.
    studio_draw(scene, in, "-" + short_clock(left), 0.16 * H, 0.4 * S, Alignment::Center, J2.x - 0.2 * S,
                y + 0.04 * H, text);
  }
};

}  // namespace

// Appends the pack's ten visuals in a fixed order. Each is a new instance owned by the list
// through unique_ptr.
void add_tvpack_studio(TimeVisualList& out) {
  out.push_back(std::make_unique<TvuTransportBar>());
  out.push_back(std::make_unique<TvuChannelFader>());
  out.push_back(std::make_unique<TvuPianoRoll>());
  out.push_back(std::make_unique<TvuStepSequencer>());
  out.push_back(std::make_unique<TvuMeterBridge>());
  out.push_back(std::make_unique<TvuJogWheel>());
  out.push_back(std::make_unique<TvuTapeTransport>());
  out.push_back(std::make_unique<TvuLoopBrace>());
  out.push_back(std::make_unique<TvuSidechainPump>());
  out.push_back(std::make_unique<TvuPatchCable>());
}

}  // namespace melvox::component

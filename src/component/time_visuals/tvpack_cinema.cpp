// The Cinematic pack: film-production marks as the clock and progress overlay (a burnt-in
// timecode, a slate, a countdown leader, a sprocket strip, a reel-change cue, a lens flare,
// storyboard panels, title-safe marks, a crawl scroll bar and a frame-in-frame zoom). All but the
// leader show the film timecode hh:mm:ss:ff.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "component/packs.hpp"
#include "component/time_visuals/tv2_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tv2;
// Used for the angles of the leader wedge, the film-strip text rotation and the zoom ring's
// wobble.
constexpr double kPi = std::numbers::pi;
// The category given to every entry of this pack.
constexpr const char* kCat = "Cinematic";

// hh:mm:ss:ff of a time at a frame rate; hours are not wrapped, frames stay below the rate.
std::string cinema_timecode(double seconds, uint32_t fps) {
  // Negative, zero and non-finite times all read as 0.
  const double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  const int64_t w = to_i64(std::floor(s));
  // A zero frame rate reads as 1. This keeps the clamp's upper bound r − 1 from dropping below 0.
  const int64_t r = std::max<uint32_t>(fps, 1);
  // 83.5 s at 24 fps gives floor(0.5 × 24) = 12 frames. The clamp keeps a fraction that rounds up
  // near the next second from reaching the rate.
  const int64_t frames = std::clamp<int64_t>(to_i64(std::floor((s - std::floor(s)) * static_cast<double>(r))), 0, r - 1);
  // 83.5 s at 24 fps reads "00:01:23:12". Hours keep counting, so 90000 s reads "25:00:00:00".
  return fmt::format("{:02}:{:02}:{:02}:{:02}", w / 3600, (w % 3600) / 60, w % 60, frames);
}

// Two moods and an energy, followed by the two tags every member shares.
std::vector<std::string> tags(const char* mood1, const char* mood2, const char* energy) {
  return {mood1, mood2, energy, "topic:story", "format:music"};
}

// Settings in call order; every member ends with its font and, for most, a clock toggle.
struct Schema {
  // The fields are built in call order, and that order is the order they appear in. end moves the
  // list out, so a Schema must not be reused after end.
  FieldList f;
  Schema& position(const char* def) {
    f = position_field(std::move(f), def);
    return *this;
  }
  // Sliders default to a step of 1 in the "Layout" group unless told otherwise.
  Schema& slider(const char* key, const char* label, double def, double lo, double hi, double step = 1,
                 const char* group = "Layout") {
    f = slider_field(std::move(f), key, label, def, lo, hi, step, group);
    return *this;
  }
  Schema& edge(const char* def, const OptionPairs& options) {
    f = select_field(std::move(f), "edge", "Edge", def, options, "Layout");
    return *this;
  }
  Schema& colour(const char* key, const char* label, const char* def) {
    f = color_field(std::move(f), key, label, def, "Colors");
    return *this;
  }
  // The font field is always last. The "showText" toggle, which defaults to on, is added only when
  // a label is given.
  ConfigSchema end(const char* font, const char* toggle = nullptr) {
    f = font_field(std::move(f), font);
    if (toggle) f = toggle_field(std::move(f), "showText", toggle, true, "Options");
    return {std::move(f)};
  }
};
// The two edge choices for the strip and the crawl bar. render tests only for "right", so any
// other value draws on the left.
const OptionPairs kSides = {{"left", "Left"}, {"right", "Right"}};

// A text of the pack laid out with a frame-wide box (sizes in single precision).
TextLayout cine_text(const Inputs& in, const std::string& s, double size, double spacing, Alignment align,
                     bool upper = false, double max_w = -1) {
  // A negative max_w stands for the frame width. Every size reaches the layout in single
  // precision.
  return in.text(s, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(spacing),
                 static_cast<float>(max_w < 0 ? in.W : max_w), align, upper);
}

std::string timecode(const Inputs& in) { return cinema_timecode(in.t, in.ctx.fps); }
// The remaining time is clamped at 0 before formatting: with in.D = 200 and in.t = 180.5 at 24 fps
// it reads "-00:00:19:12".
std::string remaining(const Inputs& in) { return "-" + cinema_timecode(std::fmax(in.D - in.t, 0.0), in.ctx.fps); }

// floor(v) + add for a non-negative v (NaN reads 0), saturating.
int64_t whole_plus(double v, int64_t add) {
  // std::fmax turns NaN into 0. The comparison saturates at the int64 maximum instead of
  // overflowing on add.
  const int64_t n = to_i64(std::floor(std::fmax(v, 0.0)));
  return n > std::numeric_limits<int64_t>::max() - add ? std::numeric_limits<int64_t>::max() : n + add;
}

// Strokes a single segment at the given width.
void line(Scene& scene, double width, Color colour, double x0, double y0, double x1, double y1) {
  stroke(scene, width, colour, Line{{x0, y0}, {x1, y1}});
}

// Pad extends the end stops' colours beyond a and b.
render::LinearGradient gradient(Point a, Point b, std::vector<render::ColorStop> stops) {
  return render::LinearGradient{a, b, std::move(stops), render::Extend::Pad};
}

// A slug box holding a "TCR" label, an optional blinking dot and the timecode, laid out left to
// right in units of the size.
class TvcTimecodeBurn final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-timecode-burn", "Timecode Burn",
                 "A classic 'TCR 00:01:23:12' burn-in in condensed type over a subtle background slug.", kCat,
                 "#22d3ee", tags("mood:elegant", "mood:mysterious", "energy:low"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.position("bottom-left").slider("size", "Size", 30, 12, 80);
    s.colour("slugColor", "Slug", "#0a0a0a").colour("textColor", "Text", "#fafaf9").colour("labelColor", "Label", "#22d3ee");
    ConfigSchema out = s.end("teko");
    out.fields = toggle_field(std::move(out.fields), "blink", "Frame tick", true, "Motion");
    return out;
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The size passes through single precision and is at least 1.
    const double S = std::fmax(static_cast<float>(in.num("size")), 1.0f);
    const std::string T = timecode(in);
    // The width grows with the timecode's length. With S = 30 and 11 characters: 82.8 + 151.8 =
    // 234.6 wide and 45 high.
    const double bw = 2.76 * S + 0.46 * S * static_cast<double>(T.size()), bh = 1.5 * S;
    const tv::BoxOrigin o = in.place(bw, bh);
    // The text tops sit 0.62 S above the slug's middle line.
    const double x = o.x, y = o.y, ty = y + 0.5 * bh - 0.62 * S;
    const Color label = in.color("labelColor");
    fill(scene, in.color("slugColor", a8(184)), rounded(x, y, x + bw, y + bh, 0.12 * bh));
    draw_text(scene, cine_text(in, "TCR", S, 0.02 * S, Alignment::Start, true), x + 0.5 * S, ty, label);
    // The dot shows only while phase() is below one half, so it blinks once per phase cycle.
    if (in.on("blink") && in.phase() < 0.5) fill(scene, label, Circle{{x + 2.01 * S, y + 0.5 * bh}, 0.08 * S});
    // The timecode starts at 2.26 S, after the label at 0.5 S and the dot at 2.01 S.
    draw_text(scene, cine_text(in, T, S, 0.04 * S, Alignment::Start), x + 2.26 * S, ty, in.color("textColor"));
  }
};

// The box is Z wide and 0.62 Z tall. The striped bar takes its top 0.16 Z, and the slate body
// holds the scene/take fields and the timecode below it.
class TvcClapperSlate final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-clapper-slate", "Clapper Slate",
                 "A mini slate: striped clapper bar that slides on the beat, SCENE/TAKE fields, big timecode.", kCat,
                 "#fafaf9", tags("mood:epic", "mood:elegant", "energy:mid"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.position("bottom-left").slider("size", "Size", 240, 120, 520);
    s.colour("slateColor", "Slate", "#18181b").colour("stripeColor", "Stripes", "#fafaf9");
    s.colour("textColor", "Text", "#fafaf9").colour("dimColor", "Labels", "#a8a29e");
    return s.end("oswald");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // Z is at least 40 pixels. hb is the height of the striped bar.
    const double Z = std::fmax(in.num("size"), 40.0), hb = 0.16 * Z;
    const tv::BoxOrigin o = in.place(Z, 0.62 * Z);
    const double x = o.x, y = o.y;
    const Color slate = in.color("slateColor"), text = in.color("textColor"), dim = in.color("dimColor");
    fill(scene, slate, rounded(x, y + hb, x + Z, y + 0.62 * Z, 0.02 * Z));
    const Rect bar{x, y, x + Z, y + hb};
    // The stripes overhang the bar at both ends, so they are drawn inside a layer pushed with the
    // bar rectangle. The layer is closed by the matching pop_layer below.
    scene.push_layer({}, 1.0f, Affine::identity(), bar);
    fill(scene, slate, bar);
    // The stripes start two steps left of the bar and move right by 2E over a phase cycle. That is
    // one stripe and one gap, so the pattern lines up again when the cycle wraps.
    const double E = 1.4 * hb, x0 = x - 2 * E + 2 * E * in.phase();
    const Color stripe = in.color("stripeColor");
    // About nine steps across the bar; the guard only bounds non-finite geometry.
    for (int k = 0; k < 4096; ++k) {
      const double xk = x0 + k * E;
      // Written as a negated comparison so that a NaN position also ends the loop.
      if (!(xk < x + Z + 2 * E)) break;
      // Only even steps are filled, so stripes and gaps alternate, each E wide and slanted by 0.9
      // hb.
      if (k % 2 == 0)
        fill(scene, stripe, polyline({{xk, y}, {xk + E, y}, {xk + E - 0.9 * hb, y + hb}, {xk - 0.9 * hb, y + hb}}, true));
    }
    scene.pop_layer();
    const double tp = std::fmax(in.t, 0.0);
    // The scene is the whole minutes plus one, and the take is the second within the minute: 125 s
    // shows scene "03" and take "05".
    const std::string scene_no = fmt::format("{:02}", whole_plus(tp / 60, 1));
    const std::string take = fmt::format("{:02}", std::max<int64_t>(to_i64(std::floor(std::fmod(tp, 60.0))), 0));
    // The label and value sizes pass through single precision, as the layout receives them.
    const double P = static_cast<float>(0.07 * Z), V = static_cast<float>(0.12 * Z);
    // From top to bottom: labels, values 1.1 label heights lower, then a rule 1.1 value heights
    // below the values.
    const double yl = y + hb + 0.06 * Z, yv = yl + 1.1 * P, yd = yv + 1.1 * V;
    const double xa = x + 0.06 * Z, xb = x + 0.5 * Z;
    draw_text(scene, cine_text(in, "SCENE", P, 0.06 * P, Alignment::Start, true), xa, yl, dim);
    draw_text(scene, cine_text(in, scene_no, V, 0, Alignment::Start), xa, yv, text);
    draw_text(scene, cine_text(in, "TAKE", P, 0.06 * P, Alignment::Start, true), xb, yl, dim);
    draw_text(scene, cine_text(in, take, V, 0, Alignment::Start), xb, yv, text);
    line(scene, 1.0, dim.with_alpha(a8(102)), xa, yd, x + 0.94 * Z, yd);
    draw_text(scene, cine_text(in, cinema_timecode(tp, ctx.fps), 0.1 * Z, 0.001 * Z, Alignment::Start), xa,
              yd + 0.03 * Z, text);
  }
};

class TvcCountdownLeader final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-countdown-leader", "Countdown Leader",
                 "An Academy leader: crosshair circle, a wipe hand sweeping once per beat, big center number.", kCat,
                 "#fafaf9", tags("mood:epic", "mood:nostalgic", "energy:high"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.position("bottom-right").slider("size", "Size", 220, 100, 480);
    s.colour("ringColor", "Ring", "#fafaf9").colour("wipeColor", "Wipe", "#3f3f46").colour("numberColor", "Number", "#fafaf9");
    return s.end("anton");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Z = std::fmax(in.num("size"), 40.0);
    const tv::BoxOrigin o = in.place(Z, Z);
    // The ring sits at 92 % of the box's half-size, leaving room for its stroke.
    const double r = 0.5 * Z, R = 0.92 * r;
    const Point c{o.x + r, o.y + r};
    const Color ring = in.color("ringColor");
    // s is capped at 1 and the wedge is skipped below 0.001, so no degenerate shape is filled at
    // the start of a sweep.
    const double s = std::fmin(in.phase(), 1.0);
    if (s > 0.001) {
      // The arc points grow with the swept fraction, up to 48 for a full turn: s = 0.5 gives 24
      // segments.
      const int n = std::max(static_cast<int>(std::ceil(48 * s)), 1);
      BezPath wedge;
      wedge.move_to(c);
      // Starting at −π/2 puts the wedge's first edge straight up from the centre. It then sweeps
      // through 2π s.
      for (int i = 0; i <= n; ++i) wedge.line_to(polar(c, R, -kPi / 2 + 2 * kPi * s * i / n));
      wedge.close();
      fill(scene, in.color("wipeColor", a8(140)), std::move(wedge));
    }
    stroke(scene, 0.02 * r, ring, Circle{c, R});
    stroke(scene, 0.012 * r, ring.with_alpha(a8(179)), Circle{c, 0.72 * R});
    const Color cross = ring.with_alpha(a8(230));
    line(scene, 0.01 * r, cross, c.x, c.y - R, c.x, c.y + R);
    line(scene, 0.01 * r, cross, c.x - R, c.y, c.x + R, c.y);
    // The number counts 60 down to 1 within each minute: t = 12.3 gives ceil(47.7) = 48, and t =
    // 59.5 gives 1.
    const double N = clamp_safe(std::ceil(60 - std::fmod(std::fmax(in.t, 0.0), 60.0)), 1.0, 60.0);
    // The number is 0.9 r tall plus 0.12 r times pulse(4).
    const TextLayout number = cine_text(in, fmt::format("{}", to_i64(N)), r * (0.9 + 0.12 * in.pulse(4)), 0,
                                        Alignment::Center);
    // The layout is frame-wide and centred, so the −W / 2 shift and half its height centre it on
    // c.
    draw_text(scene, number, c.x - in.W / 2, c.y - number.height / 2, in.color("numberColor"));
  }
};

// A full-height strip on one side, with sprocket cells scrolling down, descending frame numbers, a
// frame line at mid-height and the timecode rotated along the strip.
class TvcFilmStripEdge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-film-strip-edge", "Film Strip Edge",
                 "A vertical filmstrip of sprocket holes scrolling beat-locked, with frame-line numbers and timecode.",
                 kCat, "#0a0a0a", tags("mood:nostalgic", "mood:elegant", "energy:mid"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.edge("left", kSides).slider("size", "Strip width", 64, 32, 160);
    s.colour("stripColor", "Strip", "#0a0a0a").colour("holeColor", "Sprockets", "#27272a");
    s.colour("textColor", "Numbers", "#fafaf9").colour("accentColor", "Frame line", "#f59e0b");
    return s.end("teko");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double w = std::fmax(in.num("size"), 24.0);
    // Only "right" selects the right edge; any other value draws the strip on the left.
    const double x0 = in.str("edge") == "right" ? in.W - w : 0.0, cx = x0 + w / 2;
    const Color text = in.color("textColor"), holes = in.color("holeColor");
    const Color divider = text.with_alpha(a8(46)), numbers = text.with_alpha(a8(140));
    fill(scene, in.color("stripColor", a8(224)), Rect{x0, 0, x0 + w, in.H});
    // h is the sprocket column width and P the cell pitch. The cells start two pitches above the
    // top and shift down one pitch per phase cycle.
    const double h = 0.26 * w, P = 1.1 * w, y0 = in.phase() * P - 2 * P;
    // The first cell is numbered by the whole seconds plus 6. Each cell below is one less, and
    // labels stop at 000: t = 10.4 gives "016", "015" and so on.
    const int64_t N0 = whole_plus(in.t, 6);
    // About H / P + 3 cells; the guard only bounds absurd canvases.
    for (int64_t k = 0; k < 1000000; ++k) {
      const double yk = y0 + static_cast<double>(k) * P;
      if (!(yk < in.H + P)) break;
      // One sprocket hole per side column in each cell.
      for (const double c : {x0, x0 + w - h})
        fill(scene, holes, rounded(c + 0.25 * h, yk + 0.28 * P, c + 0.75 * h, yk + 0.62 * P, 0.1 * h));
      line(scene, 1.0, divider, x0 + h, yk, x0 + w - h, yk);
      // The frame-wide centred layout is shifted by −W / 2 so that its centre lands on the strip's
      // middle.
      draw_text(scene, cine_text(in, fmt::format("{:03}", std::max<int64_t>(N0 - k, 0)), h, 0, Alignment::Center),
                cx - in.W / 2, yk + 0.38 * P, numbers);
    }
    line(scene, 2.0, in.color("accentColor"), x0, in.H / 2, x0 + w, in.H / 2);
    const double s = 0.22 * w;
    // The maximum width is the frame height because the text runs along the strip after rotation.
    const TextLayout T = cine_text(in, timecode(in), s, 0.08 * s, Alignment::Start, false, in.H);
    // Read right to left: the text is centred on its own width and raised 0.4 s, turned a quarter
    // turn so it runs upward, then moved to the strip centre at mid-height.
    draw_glyph_runs(scene, T,
                    Affine::translate(cx, in.H / 2) * Affine::rotate(-kPi / 2) * Affine::translate(-T.width / 2, -0.4 * s),
                    text);
  }
};

// A ring near the box's top-right corner that flares in the last of every four beats, over elapsed
// and remaining timecodes.
class TvcReelMarker final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-reel-marker", "Reel Marker",
                 "A 'cigarette burn' cue dot that blinks top-right every fourth beat, with elapsed / remaining "
                 "timecodes.",
                 kCat, "#fafaf9", tags("mood:nostalgic", "mood:mysterious", "energy:mid"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.position("top-right").slider("size", "Size", 120, 60, 300);
    s.colour("cueColor", "Cue dot", "#fafaf9").colour("ringColor", "Ring", "#a8a29e");
    s.colour("textColor", "Elapsed", "#fafaf9").colour("dimColor", "Remaining", "#a8a29e");
    return s.end("oswald");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 30.0);
    // S is at least 30. The box is S wide and 0.7 S tall.
    const tv::BoxOrigin o = in.place(S, 0.7 * S);
    const double x = o.x, y = o.y, R = 0.16 * S;
    // The cue's centre is inset 1.4 R from the box's top and right edges.
    const Point C{x + S - 1.4 * R, y + 1.4 * R};
    stroke(scene, 0.012 * S, in.color("ringColor", a8(128)), Circle{C, R});
    // Only the fourth beat of each group of four shows the cue: beats() = 7.2 leaves 3.2 and draws
    // it, while 5.9 leaves 1.9 and does not.
    if (std::fmod(in.beats(), 4.0) >= 3) {
      const double e = in.pulse(6);
      const Color cue = in.color("cueColor");
      // The halo alpha never drops below 0.85 × 0.2 = 0.17 while the cue is shown.
      fill(scene, radial(C, 2.2 * R, cue.with_alpha(round255(0.85 * std::fmax(e, 0.2))), cue.with_alpha(0.0f)),
           Circle{C, 2.2 * R});
      // The solid dot grows from 0.55 R by 0.4 R times pulse(6).
      fill(scene, cue, Circle{C, R * (0.55 + 0.4 * e)});
    }
    const double z = 0.13 * S;
    draw_text(scene, cine_text(in, timecode(in), z, 0.04 * z, Alignment::Start), x, y + 0.36 * S, in.color("textColor"));
    // The remaining timecode sits 1.25 text sizes below the elapsed one.
    draw_text(scene, cine_text(in, remaining(in), z, 0.04 * z, Alignment::Start), x, y + 0.36 * S + 1.25 * z,
              in.color("dimColor", a8(217)));
  }
};

// A horizontal streak across the whole width, with a bright core at in.p times the width, a thin
// vertical spike through the core and an optional timecode above it.
class TvcAnamorphicFlare final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-anamorphic-flare", "Anamorphic Flare",
                 "A thin horizontal lens-flare streak whose bright core rides the progress position, flaring on the "
                 "beat.",
                 kCat, "#38bdf8", tags("mood:epic", "mood:dreamy", "energy:high"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.edge("bottom", {{"top", "Top"}, {"center", "Center"}, {"bottom", "Bottom"}});
    s.slider("size", "Streak height", 60, 16, 200);
    s.colour("flareColor", "Flare", "#38bdf8").colour("coreColor", "Core", "#fafaf9").colour("textColor", "Text", "#fafaf9");
    return s.end("teko", "Show timecode");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double h = std::fmax(in.num("size"), 8.0);
    const std::string edge = in.str("edge");
    // Any edge value other than "top" or "center" puts the streak at 88 % of the height.
    const double yc = (edge == "top" ? 0.12 : edge == "center" ? 0.5 : 0.88) * in.H;
    const double e = in.pulse(4), xc = in.p * in.W;
    // This is the core's position as a stop offset. The width is raised to at least 1 so an empty
    // canvas does not divide by zero. The stops stay ordered while it lies in 0..1.
    const float o = static_cast<float>(xc / std::fmax(in.W, 1.0));
    const Color flare = in.color("flareColor"), core = in.color("coreColor");
    // The band's height swells with pulse(4): with h = 60 and e = 0.5 it is 60 × 0.24 = 14.4
    // pixels.
    const double b = h * (0.18 + 0.12 * e);
    fill(scene,
         gradient({0, yc}, {in.W, yc},
                  {{0.0f, flare.with_alpha(0.0f)},
                   {static_cast<float>(0.7 * o), flare.with_alpha(a8(31))},
                   {o, flare.with_alpha(round255(0.55 + 0.25 * e))},
                   {1.0f, flare.with_alpha(0.0f)}}),
         Rect{0, yc - b / 2, in.W, yc + b / 2});
    const double r = h * (0.5 + 0.5 * e);
    // The core gradient is nearly opaque core colour at the centre, turns to flare colour at 40 %
    // of r and fades out at r.
    fill(scene,
         render::RadialGradient{{xc, yc},
                                0.0,
                                {xc, yc},
                                r,
                                {{0.0f, core.with_alpha(a8(242))},
                                 {0.4f, flare.with_alpha(a8(153))},
                                 {1.0f, flare.with_alpha(0.0f)}},
                                render::Extend::Pad},
         Circle{{xc, yc}, r});
    // A 2.4-pixel-wide spike spans 2h vertically through the core, brightest at its middle.
    fill(scene,
         gradient({xc, yc - h}, {xc, yc + h},
                  {{0.0f, core.with_alpha(0.0f)},
                   {0.5f, core.with_alpha(round255(0.5 + 0.4 * e))},
                   {1.0f, core.with_alpha(0.0f)}}),
         Rect{xc - 1.2, yc - h, xc + 1.2, yc + h});
    if (in.on("showText")) {
      const double z = 0.42 * h;
      // The text centre follows the core but stays within 6..94 % of the width, so it does not run
      // off the frame at either end.
      draw_text(scene, cine_text(in, timecode(in), z, 0.04 * z, Alignment::Center),
                clamp_safe(xc, 0.06 * in.W, 0.94 * in.W) - in.W / 2, yc - h - 0.4 * z, in.color("textColor"));
    }
  }
};

class TvcStoryboardFrames final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-storyboard-frames", "Storyboard Frames",
                 "A row of aspect-ratio panels that fill with a diagonal slash as the song passes; current panel "
                 "outlined bright.",
                 kCat, "#f59e0b", tags("mood:elegant", "mood:focused", "energy:mid"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.position("bottom-center").slider("count", "Frames", 6, 3, 16).slider("size", "Frame width", 70, 30, 160);
    s.colour("frameColor", "Empty", "#3f3f46").colour("fillColor", "Filled", "#52525b");
    s.colour("activeColor", "Current", "#f59e0b").colour("textColor", "Text", "#fafaf9");
    return s.end("teko", "Show timecode");
  }
  // Draws n panels in a row, fills the ones before the current panel, and outlines the current
  // one.
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // A raw configuration may hold any count: it stops at the slider's top.
    const uint64_t n = std::min<uint64_t>(in.count("count"), 16);
    const double nd = static_cast<double>(n);
    // The panels are 16:9 (h = 0.5625 w) with gaps of 0.16 w. Six panels of 70 make a row 420 + 56
    // = 476 wide.
    const double w = std::fmax(in.num("size"), 16.0), h = 0.5625 * w, g = 0.16 * w, row = nd * w + (nd - 1) * g;
    const bool show = in.on("showText");
    // With the text on, the box grows by the text size plus 0.3 h of spacing.
    const double z = 0.4 * h, bh = show ? h + z + 0.3 * h : h;
    const tv::BoxOrigin o = in.place(row, bh);
    const double x = o.x, y = o.y;
    // The current panel is floor(in.p × n), capped at n − 1 so that in.p = 1 stays on the last
    // panel. u is how far into it: in.p = 0.55 with n = 6 gives panel 3 and u = 0.3.
    const uint64_t c = std::min<uint64_t>(to_u64(std::floor(in.p * nd)), n - 1);
    const double u = clamp_safe(in.p * nd - static_cast<double>(c), 0.0, 1.0);
    const Color frame = in.color("frameColor"), active = in.color("activeColor");
    const Color empty = frame.with_alpha(a8(89)), filled = in.color("fillColor", a8(217));
    for (uint64_t i = 0; i < n; ++i) {
      const double xi = x + static_cast<double>(i) * (w + g);
      const Rect panel{xi, y, xi + w, y + h};
      fill(scene, empty, panel);
      if (i <= c) {
        // The fill and the slash are drawn in a layer pushed with the panel rectangle, which is
        // closed again before the outline.
        scene.push_layer({}, 1.0f, Affine::identity(), panel);
        fill(scene, filled, Rect{xi, y, xi + w * (i == c ? u : 1.0), y + h});
        // Only finished panels get the diagonal slash, from the bottom-left corner to the
        // top-right corner.
        if (i < c) line(scene, 1.4, active.with_alpha(a8(128)), xi, y + h, xi + w, y);
        scene.pop_layer();
      }
      // The current panel gets a 2-pixel outline in the active colour. The others get 1 pixel in
      // the frame colour.
      if (i == c)
        stroke(scene, 2.0, active, panel);
      else
        stroke(scene, 1.0, frame.with_alpha(a8(204)), panel);
    }
    if (show)
      draw_text(scene, cine_text(in, timecode(in), z, 0.05 * z, Alignment::Center), x + row / 2 - in.W / 2, y + 1.3 * h,
                in.color("textColor"));
  }
};

class TvcTitleSafe final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-title-safe", "Title Safe",
                 "Title/action-safe corner brackets and a center cross; the safe marks close inward with progress.",
                 kCat, "#a3e635", tags("mood:focused", "mood:elegant", "energy:low"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.slider("inset", "Base inset %", 8, 2, 20, 0.5).slider("travel", "Close travel %", 6, 0, 16, 0.5, "Motion");
    s.colour("safeColor", "Safe marks", "#a3e635").colour("crossColor", "Center cross", "#fafaf9");
    s.colour("textColor", "Text", "#fafaf9");
    return s.end("teko", "Show timecodes");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double W = in.W, H = in.H;
    // The inset fraction grows from inset % by up to travel %: the defaults move it from 0.08 to
    // 0.14 as in.p goes from 0 to 1.
    const double k = in.num("inset") / 100 + in.p * in.num("travel") / 100;
    const double x0 = k * W, x1 = W - x0, y0 = k * H, y1 = H - y0;
    // When the inset reaches the middle, or a value is NaN, nothing is drawn.
    if (!(x0 < x1) || !(y0 < y1)) return;
    // The bracket length is 5 % of the shorter side, at least 8 pixels.
    const double m = std::fmin(W, H), L = std::fmax(0.05 * m, 8.0);
    const Color safe = in.color("safeColor"), cross = in.color("crossColor");
    // Eight strokes follow, two per corner, each pointing inward from the corner of the safe
    // rectangle.
    line(scene, 2.0, safe, x0, y0, x0 + L, y0);
    line(scene, 2.0, safe, x0, y0, x0, y0 + L);
    line(scene, 2.0, safe, x1, y0, x1 - L, y0);
    line(scene, 2.0, safe, x1, y0, x1, y0 + L);
    line(scene, 2.0, safe, x0, y1, x0 + L, y1);
    line(scene, 2.0, safe, x0, y1, x0, y1 - L);
    line(scene, 2.0, safe, x1, y1, x1 - L, y1);
    line(scene, 2.0, safe, x1, y1, x1, y1 - L);
    stroke(scene, 1.0, safe.with_alpha(a8(56)), Rect{x0, y0, x1, y1});
    // Each arm of the centre cross reaches (0.5 + 0.2 × pulse(5)) × L from the centre.
    const double a = (0.5 + 0.2 * in.pulse(5)) * L;
    line(scene, 2.0, cross, W / 2 - a, H / 2, W / 2 + a, H / 2);
    line(scene, 2.0, cross, W / 2, H / 2 - a, W / 2, H / 2 + a);
    if (in.on("showText")) {
      const double z = std::fmax(0.022 * m, 10.0);
      const Color text = in.color("textColor");
      // Elapsed time sits beside the top-left bracket. Remaining time is right-aligned by its
      // measured width beside the bottom-right bracket.
      draw_text(scene, cine_text(in, timecode(in), z, 0.05 * z, Alignment::Start), x0 + 1.2 * L, y0 + 2, text);
      const TextLayout M = cine_text(in, remaining(in), z, 0.05 * z, Alignment::Start);
      draw_text(scene, M, x1 - 1.2 * L - M.width, y1 - 1.1 * z, text.with_alpha(a8(204)));
    }
  }
};

// The tick count: rounded half away from zero like a count, but 0 is allowed (and a missing value
// reads 0); a raw configuration's huge value stops at the slider's top.
uint64_t tick_count(const json& cfg) {
  if (!cfg.is_object()) return 0;
  auto it = cfg.find("ticks");
  if (it == cfg.end() || !it->is_number()) return 0;
  // As with read_count, integers bypass floating point and negatives become 0.
  uint64_t n = 0;
  if (it->is_number_unsigned())
    n = it->get<uint64_t>();
  else if (it->is_number_integer())
    n = static_cast<uint64_t>(std::max<int64_t>(it->get<int64_t>(), 0));
  else
    n = to_u64(std::fmax(std::round(it->get<double>()), 0.0));
  // 24 is the top of the "ticks" slider.
  return std::min<uint64_t>(n, 24);
}

class TvcCreditCrawlBar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-credit-crawl-bar", "Credit Crawl Bar",
                 "A right-edge scroll-position bar with a sliding thumb, chapter ticks, and a timecode riding the "
                 "thumb.",
                 kCat, "#f59e0b", tags("mood:elegant", "mood:melancholy", "energy:low"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.edge("right", kSides).slider("size", "Bar width", 36, 16, 90).slider("ticks", "Chapter ticks", 8, 0, 24);
    s.colour("trackColor", "Track", "#27272a").colour("thumbColor", "Thumb", "#f59e0b").colour("textColor", "Text", "#fafaf9");
    return s.end("teko", "Show timecode");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double b = std::fmax(in.num("size"), 10.0);
    const bool right = in.str("edge") == "right";
    // The track's centre sits 2.5 % of the width plus half the bar width in from the chosen edge.
    const double xc = right ? in.W - 0.025 * in.W - b / 2 : 0.025 * in.W + b / 2;
    // The track is 0.22 of the bar width thick and spans 8..92 % of the height. Its length is at
    // least 1 pixel.
    const double v = 0.22 * b, y0 = 0.08 * in.H, y1 = 0.92 * in.H, s = std::fmax(y1 - y0, 1.0);
    const Color thumb = in.color("thumbColor"), text = in.color("textColor");
    fill(scene, in.color("trackColor", a8(217)), rounded(xc - v / 2, y0, xc + v / 2, y1, v / 2));
    const uint64_t nt = tick_count(in.cfg);
    // A count of nt draws nt + 1 ticks, including both track ends: 8 gives lines at every eighth.
    // A count of 0 draws none.
    for (uint64_t i = 0; nt > 0 && i <= nt; ++i) {
      const double yi = y0 + (static_cast<double>(i) / static_cast<double>(nt)) * s;
      line(scene, 1.0, text.with_alpha(a8(77)), xc - 0.32 * b, yi, xc + 0.32 * b, yi);
    }
    // The thumb's centre moves down the track in proportion to in.p.
    const double yp = y0 + in.p * s;
    // The track is tinted from its top down to the thumb.
    fill(scene, thumb.with_alpha(a8(115)), rounded(xc - v / 2, y0, xc + v / 2, yp, v / 2));
    // The thumb is 0.6 of the bar width tall, plus 0.15 times pulse(4).
    const double q = b * (0.6 + 0.15 * in.pulse(4));
    fill(scene, thumb, rounded(xc - 0.42 * b, yp - q / 2, xc + 0.42 * b, yp + q / 2, 0.12 * b));
    if (in.on("showText")) {
      const double z = 0.36 * b;
      const TextLayout T = cine_text(in, timecode(in), z, 0.03 * z, Alignment::Start);
      // On a canvas too short for the text beside the track, its top stays at the track's top.
      const double yt = clamp_safe(yp - 0.65 * z, y0, y1 - z);
      // On the right edge the text ends 0.55 b left of the centre, using its measured width; on
      // the left it starts 0.55 b to the right.
      draw_text(scene, T, right ? xc - 0.55 * b - T.width : xc + 0.55 * b, yt, text);
    }
  }
};

class TvcDollyZoomRing final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvc-dolly-zoom-ring", "Dolly Zoom Ring",
                 "Frame-in-frame: an inner rectangle scales down with progress, corners tied by guide lines, timecode "
                 "docked on its edge.",
                 kCat, "#fafaf9", tags("mood:mysterious", "mood:epic", "energy:mid"));
  }
  ConfigSchema schema() const override {
    Schema s;
    s.slider("margin", "Outer margin %", 6, 2, 16, 0.5).slider("minScale", "Inner min scale", 0.35, 0.15, 0.8, 0.05);
    s.colour("outerColor", "Outer frame", "#52525b").colour("innerColor", "Inner frame", "#fafaf9");
    s.colour("guideColor", "Guides", "#a8a29e").colour("textColor", "Text", "#fafaf9");
    return s.end("teko", "Show timecode");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The outer margin fraction is kept within 0..0.4.
    const double k = std::fmin(0.4, std::fmax(0.0, in.num("margin") / 100));
    const double ox0 = k * in.W, oy0 = k * in.H, ox1 = in.W - k * in.W, oy1 = in.H - k * in.H;
    // Nothing is drawn for a degenerate or NaN outer frame.
    if (!(ox0 < ox1) || !(oy0 < oy1)) return;
    stroke(scene, 1.5, in.color("outerColor", a8(230)), Rect{ox0, oy0, ox1, oy1});
    // The smallest scale is kept within 0.1..0.95.
    const double smin = std::fmin(0.95, std::fmax(0.1, in.num("minScale")));
    // The scale falls linearly from 1 towards smin with in.p, plus a ±0.012 sine wobble over in.B
    // frames. With smin = 0.35 and in.p = 0.5 it is about 0.675.
    const double s = clamp_safe(1 - (1 - smin) * in.p + 0.012 * std::sin(2 * kPi * in.f / in.B), 0.9 * smin, 1.0);
    const double cx = (ox0 + ox1) / 2, cy = (oy0 + oy1) / 2, hx = s * (ox1 - ox0) / 2, hy = s * (oy1 - oy0) / 2;
    const double ix0 = cx - hx, iy0 = cy - hy, ix1 = cx + hx, iy1 = cy + hy;
    const Color guide = in.color("guideColor", a8(102)), inner = in.color("innerColor");
    // Four guide lines tie each outer corner to the matching inner corner.
    line(scene, 1.0, guide, ox0, oy0, ix0, iy0);
    line(scene, 1.0, guide, ox1, oy0, ix1, iy0);
    line(scene, 1.0, guide, ox0, oy1, ix0, iy1);
    line(scene, 1.0, guide, ox1, oy1, ix1, iy1);
    stroke(scene, 2.0, inner, Rect{ix0, iy0, ix1, iy1});
    // The corner accents are 18 % of the inner frame's shorter half-side, at least 4 pixels.
    const double a = std::fmax(0.18 * std::fmin(hx, hy), 4.0);
    line(scene, 2.5, inner, ix0, iy0, ix0 + a, iy0);
    line(scene, 2.5, inner, ix0, iy0, ix0, iy0 + a);
    line(scene, 2.5, inner, ix1, iy0, ix1 - a, iy0);
    line(scene, 2.5, inner, ix1, iy0, ix1, iy0 + a);
    line(scene, 2.5, inner, ix0, iy1, ix0 + a, iy1);
    line(scene, 2.5, inner, ix0, iy1, ix0, iy1 - a);
    line(scene, 2.5, inner, ix1, iy1, ix1 - a, iy1);
    line(scene, 2.5, inner, ix1, iy1, ix1, iy1 - a);
    if (in.on("showText")) {
      // The text size follows the inner frame's height within 10..48, and the text sits just below
      // the inner frame's bottom edge.
      const double z = clamp_safe(0.16 * hy, 10.0, 48.0);
      draw_text(scene, cine_text(in, timecode(in), z, 0.05 * z, Alignment::Center), cx - in.W / 2, iy1 + 0.3 * z,
                in.color("textColor"));
    }
  }
};

}  // namespace

// Appends the pack's visuals in this fixed order.
void add_tvpack_cinema(TimeVisualList& out) {
  out.push_back(std::make_unique<TvcTimecodeBurn>());
  out.push_back(std::make_unique<TvcClapperSlate>());
  out.push_back(std::make_unique<TvcCountdownLeader>());
  out.push_back(std::make_unique<TvcFilmStripEdge>());
  out.push_back(std::make_unique<TvcReelMarker>());
  out.push_back(std::make_unique<TvcAnamorphicFlare>());
  out.push_back(std::make_unique<TvcStoryboardFrames>());
  out.push_back(std::make_unique<TvcTitleSafe>());
  out.push_back(std::make_unique<TvcCreditCrawlBar>());
  out.push_back(std::make_unique<TvcDollyZoomRing>());
}

}  // namespace melvox::component

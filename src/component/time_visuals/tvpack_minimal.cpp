// The Minimal pack: quiet overlays of hairlines, thin rings, small dots and one small clock.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/time_visuals/tvpack_frame.hpp"

namespace melvox::component {

namespace {

using namespace tvpack;
constexpr double kPi = std::numbers::pi;
// Every describe() below passes kCat to entry(), so all ten visuals in this file report the same
// category.
constexpr const char* kCat = "Minimal";

// A function-local static is built on the first call and returned by reference, so the three
// visuals with an "edge" select share one list. Their render() methods compare the stored key
// against "top" only, so any other value falls through to the bottom layout.
const OptionPairs& edge_pairs() {
  static const OptionPairs p{{"bottom", "Bottom"}, {"top", "Top"}};
  return p;
}

class TvmHairline final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-hairline", "Hairline",
                 "A 1px full-width progress hairline at the frame edge, with a tiny timecode floating over the "
                 "playhead.",
                 kCat, "#fafaf9", {"mood:calm", "energy:low", "format:music", "format:podcast"});
  }
  // Each field helper takes the list by value and returns it extended, so f is moved in and
  // reassigned on every step and the finished list is moved into the schema.
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "edge", "Edge", "bottom", edge_pairs(), "Layout");
    f = slider_field(std::move(f), "size", "Text size", 22, 12, 60, 1, "Type");
    f = font_field(std::move(f), "montserrat");
    f = color_field(std::move(f), "trackColor", "Track", "#52525b", "Colors");
    f = color_field(std::move(f), "fillColor", "Progress", "#fafaf9", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The margin is 6% of the width on each side. L is floored at 1 so a degenerate frame still
    // gives a positive track. Example: W = 1000 gives m = 60, L = 880, E = 940.
    const double m = 0.06 * in.W;
    const double L = std::fmax(in.W - 2 * m, 1.0);
    const double E = m + L;
    const bool top = in.str("edge") == "top";
    // The track sits 8% from the top or 8% from the bottom of the frame height.
    const double y = top ? 0.08 * in.H : 0.92 * in.H;
    stroke(scene, 1.0, in.color("trackColor", a8(89)), Line{{m, y}, {E, y}});
    const Color fill_c = in.color("fillColor");
    // xp is interpolated along the track by in.p. Example: W = 1000 and in.p = 0.25 give xp = 60 +
    // 220 = 280.
    const double xp = m + in.p * L;
    stroke(scene, 1.4, fill_c, Line{{m, y}, {xp, y}});
    // This draws a short upright tick, 10 units tall and centred on the line, at the fill's end.
    stroke(scene, 1.4, fill_c, Line{{xp, y - 5}, {xp, y + 5}});
    // Returning here skips only the label; both lines are already in the scene.
    if (!in.on("showText")) return;
    const double size = in.num("size");
    // The label is laid out at the slider size, with 4% of that size and the full frame width
    // passed as the remaining layout arguments.
    const TextLayout label = in.text(tv::format_m_ss(in.t), in.font(), static_cast<float>(size), 1.0f,
                                     static_cast<float>(0.04 * size), static_cast<float>(in.W));
    // The label is centred on xp, then pulled left so it ends by E, then pushed right so it starts
    // at m. The max runs last, so a label wider than the track starts at m. Example: xp = 60,
    // width 80 gives 20, then min(20, 860) = 20, then max(20, 60) = 60.
    const double lx = std::fmax(std::fmin(xp - label.width / 2, E - label.width), m);
    // At the top edge the label hangs 11 units below the line. At the bottom it sits 13 units
    // above the line, measured from its lower edge.
    const double ly = top ? y + 11 : y - 13 - label.height;
    draw_text(scene, label, lx, ly, in.color("textColor"));
  }
};

class TvmDotOrbit final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-dot-orbit", "Dot Orbit",
                 "A single dot orbits a faint ring exactly once over the song, with the timecode resting in the "
                 "center.",
                 kCat, "#e4e4e7", {"mood:calm", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 150, 70, 360, 1, "Layout");
    f = color_field(std::move(f), "ringColor", "Ring", "#52525b", "Colors");
    f = color_field(std::move(f), "dotColor", "Dot", "#e4e4e7", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = font_field(std::move(f), "montserrat");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double s = in.num("size");
    // in.place reserves an s by s box. c lies half a size in from its origin on both axes.
    const tv::BoxOrigin o = in.place(s, s);
    const Point c{o.x + s / 2, o.y + s / 2};
    // The ring radius is 39% of the size, so ring and dot stay inside the s by s box at the
    // slider's default.
    const double R = 0.39 * s;
    stroke(scene, 1.0, in.color("ringColor", a8(102)), Circle{c, R});
    // The -pi/2 offset puts in.p = 0 at (c.x, c.y - R), and a full turn is made as in.p goes from
    // 0 to 1. Example: in.p = 0.25 gives a = 0, so the dot sits at (c.x + R, c.y).
    const double a = in.p * 2 * kPi - kPi / 2;
    // The dot radius is 3% of the size, swinging by plus or minus 12% with the sine of
    // 2*pi*in.f/in.B, and never below 1. Example: s = 150 gives a base of 4.5, ranging from 3.96
    // to 5.04.
    const double r = std::fmax(0.03 * s * (1 + 0.12 * std::sin(2 * kPi * in.f / in.B)), 1.0);
    fill(scene, in.color("dotColor"), Circle{{c.x + R * std::cos(a), c.y + R * std::sin(a)}, r});
    if (!in.on("showText")) return;
    // The timecode is 17% of the size, laid out no wider than s, and centred on c from its
    // measured width and height.
    const float z = static_cast<float>(0.17 * s);
    const TextLayout label =
        in.text(tv::format_m_ss(in.t), in.font(), z, 1.0f, 0.02f * z, static_cast<float>(s));
    draw_text(scene, label, c.x - label.width / 2, c.y - label.height / 2, in.color("textColor"));
  }
};

class TvmBracketCorner final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-bracket-corner", "Bracket Corner",
                 "Elegant thin corner brackets frame a small timecode; the brackets gently breathe on the beat.",
                 kCat, "#fafaf9", {"mood:elegant", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Text size", 30, 14, 80, 1, "Type");
    f = font_field(std::move(f), "oswald");
    f = color_field(std::move(f), "bracketColor", "Brackets", "#fafaf9", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = color_field(std::move(f), "dimColor", "Duration", "#a1a1aa", "Colors");
    f = slider_field(std::move(f), "pulse", "Beat breath", 0.5, 0, 1, 0.05, "Motion");
    f = toggle_field(std::move(f), "showDuration", "Show duration", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float S = static_cast<float>(in.num("size"));
    std::string label = tv::format_m_ss(in.t);
    // The duration is appended to the same string, so one layout measures both parts and the
    // bracket box grows to fit.
    if (in.on("showDuration")) label += "  /  " + tv::format_m_ss(in.D);
    const TextLayout text = in.text(label, in.font(), S, 1.0f, 0.06f * S, static_cast<float>(in.W));
    // The padding is 0.7*S on each side horizontally and 0.42*S vertically. These are the same
    // offsets used when the text is drawn, so the text sits inside the padded box.
    const double bw = text.width + 1.4 * S;
    const double bh = text.height + 0.84 * S;
    const tv::BoxOrigin o = in.place(bw, bh);
    // off pushes every corner outward. It scales in.pulse(4) by the 0..1 slider and caps it at 12%
    // of S. Example: S = 30, slider 0.5 and in.pulse(4) = 1 give off = 1.8.
    const double off = in.pulse(4) * in.num("pulse") * 0.12 * S;
    // The arm length is the smallest of 0.55*S, bw/2.5 and bh/2.5. Arms from opposite corners then
    // cover at most 80% of a side and never meet.
    const double a = std::fmin(std::fmin(0.55 * S, bw / 2.5), bh / 2.5);
    // Only the brackets expand with off; the text position still comes from the unexpanded box at
    // o.
    const double Lx = o.x - off, Rx = o.x + bw + off, Ty = o.y - off, By = o.y + bh + off;
    // The stroke width is 5% of the text size, and never thinner than 1.
    const double w = std::fmax(0.05 * S, 1.0);
    const Color c = in.color("bracketColor");
    // There are two arms per corner, one horizontal and one vertical. Each starts at a corner of
    // the expanded rectangle and runs inward by a.
    const Line arms[] = {{{Lx, Ty}, {Lx + a, Ty}}, {{Lx, Ty}, {Lx, Ty + a}}, {{Rx - a, Ty}, {Rx, Ty}},
                         {{Rx, Ty}, {Rx, Ty + a}}, {{Lx, By - a}, {Lx, By}}, {{Lx, By}, {Lx + a, By}},
                         {{Rx - a, By}, {Rx, By}}, {{Rx, By - a}, {Rx, By}}};
    for (const Line& l : arms) stroke(scene, w, c, l);
    // The duration shares the text colour; "dimColor" is offered but takes no part.
    draw_text(scene, text, o.x + 0.7 * S, o.y + 0.42 * S, in.color("textColor"));
  }
};

class TvmTickerTape final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-ticker-tape", "Ticker Tape",
                 "A minimal ruler strip of tick marks; the current-time tick stands taller and carries the label.",
                 kCat, "#fbbf24", {"mood:focused", "energy:mid", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "edge", "Edge", "bottom", edge_pairs(), "Layout");
    f = slider_field(std::move(f), "ticks", "Tick count", 40, 12, 96, 1, "Layout");
    f = slider_field(std::move(f), "size", "Text size", 22, 12, 56, 1, "Type");
    f = font_field(std::move(f), "oswald");
    f = color_field(std::move(f), "tickColor", "Ticks", "#71717a", "Colors");
    f = color_field(std::move(f), "accent", "Active tick", "#fbbf24", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double m = 0.06 * in.W;
    const double L = std::fmax(in.W - 2 * m, 1.0);
    const bool top = in.str("edge") == "top";
    // The strip's base line sits 10% from the top or 10% from the bottom.
    const double y = top ? 0.10 * in.H : 0.90 * in.H;
    // d flips the tick direction: ticks grow toward larger y at the top edge and toward smaller y
    // at the bottom.
    const double d = top ? 1.0 : -1.0;
    // The count is floored at 2, so the division below never uses zero intervals. The loop draws n
    // + 1 ticks, covering both ends. The default of 40 gives 41 ticks, of which the nine at
    // multiples of five are long.
    const uint64_t n = std::max<uint64_t>(in.count("ticks"), 2);
    const Color tick = in.color("tickColor", a8(140));
    for (uint64_t i = 0; i <= n; ++i) {
      const double x = m + L * static_cast<double>(i) / static_cast<double>(n);
      // Every fifth tick, counting from the first, is 10.2 long; the rest are 6.
      const double len = i % 5 == 0 ? 10.2 : 6.0;
      stroke(scene, 1.0, tick, Line{{x, y}, {x, y + d * len}});
    }
    const double xp = m + in.p * L;
    // The active tick reaches 19.2, nearly twice the long ticks, so it stands clear of the strip.
    const double yt = y + d * 19.2;
    stroke(scene, 1.6, in.color("accent"), Line{{xp, y}, {xp, yt}});
    const double size = in.num("size");
    const TextLayout label = in.text(tv::format_m_ss(in.t), in.font(), static_cast<float>(size), 1.0f,
                                     static_cast<float>(0.04 * size), static_cast<float>(in.W));
    // This uses the same centre-then-clamp rule as the hairline. The right limit is m + L, and the
    // left margin wins when the label is too wide.
    const double lx = std::fmax(std::fmin(xp - label.width / 2, m + L - label.width), m);
    // The label sits 6 units beyond the active tick's tip, on the side away from the strip.
    const double ly = top ? yt + 6 : yt - label.height - 6;
    draw_text(scene, label, lx, ly, in.color("textColor"));
  }
};

class TvmFraction final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-fraction", "Fraction",
                 "Current over total as a stacked typographic fraction; the hairline divider doubles as a progress "
                 "bar.",
                 kCat, "#fafaf9", {"mood:elegant", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Text size", 40, 16, 100, 1, "Type");
    f = font_field(std::move(f), "montserrat");
    f = color_field(std::move(f), "textColor", "Current", "#fafaf9", "Colors");
    f = color_field(std::move(f), "dimColor", "Total", "#a1a1aa", "Colors");
    f = color_field(std::move(f), "accent", "Progress", "#fafaf9", "Colors");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float S = static_cast<float>(in.num("size"));
    // value_or("") turns a missing position into an empty string, which does not end with "right",
    // so such layouts align to the start. The default "bottom-right" gives right alignment.
    const bool right = tv::read_position(in.cfg).value_or("").ends_with("right");
    const Alignment align = right ? Alignment::End : Alignment::Start;
    // Both numbers are laid out in the same box, 40% of the frame width, with the same alignment,
    // so their right or left edges line up.
    const float box = static_cast<float>(0.4 * in.W);
    const TextLayout cur = in.text(tv::format_m_ss(in.t), in.font(), S, 1.0f, 0.0f, box, align);
    const TextLayout tot = in.text(tv::format_m_ss(in.D), in.font(), 0.6f * S, 1.0f, 0.0f, box, align);
    // The block width is the wider of the two measured texts. This width is also the length of the
    // divider and the progress bar.
    const double bw = std::fmax(cur.width, tot.width);
    const double g = 0.18 * S;
    // The reserved height stacks the current time, a gap, the divider, another gap and the total,
    // with the divider drawn one gap below the current time.
    const tv::BoxOrigin o = in.place(bw, cur.height + g + g + tot.height);
    // When right-aligned, xt moves the 0.4*W layout box left so that its far end lands at o.x +
    // bw, the right edge of the reserved block.
    const double xt = right ? o.x + bw - 0.4 * in.W : o.x;
    draw_text(scene, cur, xt, o.y, in.color("textColor"));
    const double yd = o.y + cur.height + g;
    stroke(scene, 1.2, in.color("dimColor", a8(77)), Line{{o.x, yd}, {o.x + bw, yd}});
    // The accent segment is drawn over the full-width track and grows from o.x by in.p times bw.
    stroke(scene, 2.0, in.color("accent"), Line{{o.x, yd}, {o.x + in.p * bw, yd}});
    // The total uses dimColor at its plain value, while the divider above uses the same colour key
    // with a8(77).
    draw_text(scene, tot, xt, yd + g, in.color("dimColor"));
  }
};

class TvmPulseRing final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-pulse-ring", "Pulse Ring",
                 "A thin ring traces the song's progress as an arc, with a soft pulse on each beat.", kCat,
                 "#34d399", {"mood:calm", "energy:mid", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 150, 70, 360, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Track", "#3f3f46", "Colors");
    f = color_field(std::move(f), "accent", "Progress", "#34d399", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = font_field(std::move(f), "poppins");
    f = slider_field(std::move(f), "pulse", "Beat pulse", 0.5, 0, 1, 0.05, "Motion");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double s = in.num("size");
    const tv::BoxOrigin o = in.place(s, s);
    const Point c{o.x + s / 2, o.y + s / 2};
    // k scales in.pulse(4) by the 0..1 slider. It both grows the ring radius by up to 4% and
    // drives the glow below.
    const double k = in.pulse(4) * in.num("pulse");
    const double R = 0.4 * s * (1 + 0.04 * k);
    // The stroke width is 2.5% of the size, and never below 1.5.
    const double A = std::fmax(0.025 * s, 1.5);
    stroke(scene, A, in.color("trackColor", a8(153)), Circle{c, R});
    // The arc starts at (c.x, c.y - R), as in Dot Orbit, and sweeps in.p of a full turn. When in.p
    // is 0, all 65 points coincide.
    const double sweep = in.p * 2 * kPi;
    std::vector<Point> pts;
    // Sixty-five slots match the inclusive loop from 0 to 64.
    pts.reserve(65);
    for (int i = 0; i <= 64; ++i) {
      const double a = (i / 64.0) * sweep - kPi / 2;
      pts.push_back({c.x + R * std::cos(a), c.y + R * std::sin(a)});
    }
    const BezPath arc = polyline(pts);
    // The wider glow stroke is skipped for tiny k. It is drawn before the thin arc so that the arc
    // lies on top.
    if (k > 0.01) stroke(scene, 2.6 * A, in.color("accent", round255(0.4 * k)), arc);
    stroke(scene, A, in.color("accent"), arc);
    if (!in.on("showText")) return;
    const float z = static_cast<float>(0.17 * s);
    const TextLayout label =
        in.text(tv::format_m_ss(in.t), in.font(), z, 1.0f, 0.02f * z, static_cast<float>(s));
    draw_text(scene, label, c.x - label.width / 2, c.y - label.height / 2, in.color("textColor"));
  }
};

class TvmBaselineDot final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-baseline-dot", "Baseline Dot",
                 "Ten tiny dots mark each tenth of the song and a sliding underline tracks progress; passed dots "
                 "brighten.",
                 kCat, "#fafaf9", {"mood:focused", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Width", 240, 120, 520, 1, "Layout");
    f = color_field(std::move(f), "dimColor", "Pending", "#52525b", "Colors");
    f = color_field(std::move(f), "accent", "Passed", "#fafaf9", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = font_field(std::move(f), "montserrat");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The width is floored at 20, keeping the radius and text size derived from it above zero.
    const double e = std::fmax(in.num("size"), 20.0);
    // The dot radius is 1.2% of the width, and never below 2. The default of 240 gives 2.88.
    const double r = std::fmax(0.012 * e, 2.0);
    const bool show = in.on("showText");
    TextLayout label;
    // g is the space reserved below the dots. It is 10 without a label, or the label height plus
    // 10 with one. label stays default-built and unused when the text is off.
    double g = 10;
    if (show) {
      const float z = static_cast<float>(0.1 * e);
      label = in.text(tv::format_m_ss(in.t), in.font(), z, 1.0f, 0.04f * z, static_cast<float>(in.W));
      g = label.height + 10;
    }
    const tv::BoxOrigin o = in.place(e, 2 * r + g);
    const Color accent = in.color("accent");
    const Color pending = in.color("dimColor", a8(179));
    // The ten dots sit at i/9 of the width, so the first and last land on the block's ends. The
    // 0.000001 tolerance lets a value that falls just under i/9 through rounding still count as
    // passed. Passed dots are drawn at full radius in accent; pending ones at 0.7 of the radius.
    for (int i = 0; i <= 9; ++i) {
      const Point c{o.x + e * i / 9.0, o.y + r};
      if (in.p + 0.000001 >= i / 9.0)
        fill(scene, accent, Circle{c, r});
      else
        fill(scene, pending, Circle{c, 0.7 * r});
    }
    // The baseline runs 6 units below the bottom of the dots.
    const double yb = o.y + 2 * r + 6;
    stroke(scene, 1.0, in.color("dimColor", a8(102)), Line{{o.x, yb}, {o.x + e, yb}});
    const double xc = o.x + in.p * e;
    // The underline is 16% of the width, centred on xc and clipped to the baseline, so it shortens
    // near either end. Example: e = 240 and xc = o.x + 10 give a segment from o.x to o.x + 29.2.
    stroke(scene, 2.0, accent,
           Line{{std::fmax(xc - 0.08 * e, o.x), yb}, {std::fmin(xc + 0.08 * e, o.x + e), yb}});
    // The label is centred across the width, 6 units under the baseline.
    if (show) draw_text(scene, label, o.x + (e - label.width) / 2, yb + 6, in.color("textColor"));
  }
};

class TvmSideRail final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-side-rail", "Side Rail",
                 "A vertical progress rail on the edge with a small timecode chip sliding down as the song plays.",
                 kCat, "#60a5fa", {"mood:calm", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    // The options are given inline. render() tests only for "left", so any other value uses the
    // right side.
    f = select_field(std::move(f), "side", "Side", "right", {{"left", "Left"}, {"right", "Right"}}, "Layout");
    f = slider_field(std::move(f), "size", "Chip size", 22, 12, 50, 1, "Type");
    f = font_field(std::move(f), "montserrat");
    f = color_field(std::move(f), "trackColor", "Rail", "#3f3f46", "Colors");
    f = color_field(std::move(f), "accent", "Progress", "#60a5fa", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = toggle_field(std::move(f), "showChip", "Show timecode chip", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool left = in.str("side") == "left";
    const double x = left ? 0.06 * in.W : 0.94 * in.W;
    // The rail spans 14% to 86% of the height. The span is floored at 1 before scaling by in.p.
    const double y1 = 0.14 * in.H, y2 = 0.86 * in.H;
    const double yp = y1 + std::fmax(y2 - y1, 1.0) * in.p;
    stroke(scene, 1.4, in.color("trackColor", a8(153)), Line{{x, y1}, {x, y2}});
    const Color accent = in.color("accent");
    stroke(scene, 2.0, accent, Line{{x, y1}, {x, yp}});
    // A fixed radius-3 dot marks the end of the filled part of the rail.
    fill(scene, accent, Circle{{x, yp}, 3});
    if (!in.on("showChip")) return;
    const double size = in.num("size");
    // The chip is laid out in a box 20% of the frame wide. On the right side, the box ends 12
    // units left of the rail, and End alignment pulls the text toward the rail.
    const float box = static_cast<float>(0.2 * in.W);
    const TextLayout chip = in.text(tv::format_m_ss(in.t), in.font(), static_cast<float>(size), 1.0f,
                                    static_cast<float>(0.04 * size), box, left ? Alignment::Start : Alignment::End);
    // The chip is centred on yp, then kept inside the rail: its bottom is held at y2 and its top
    // at y1. The max runs last, so the top wins if the chip is taller than the rail.
    const double cy = std::fmax(std::fmin(yp - chip.height / 2, y2 - chip.height), y1);
    const double cx = left ? x + 12 : x - 12 - 0.2 * in.W;
    draw_text(scene, chip, cx, cy, in.color("textColor"));
  }
};

class TvmCounterweight final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-counterweight", "Counterweight",
                 "Elapsed time at one end, remaining at the other, joined by a hairline whose balance point marks "
                 "progress.",
                 kCat, "#fafaf9", {"mood:elegant", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "edge", "Edge", "bottom", edge_pairs(), "Layout");
    f = slider_field(std::move(f), "size", "Text size", 24, 12, 60, 1, "Type");
    f = font_field(std::move(f), "montserrat");
    f = color_field(std::move(f), "textColor", "Elapsed", "#fafaf9", "Colors");
    f = color_field(std::move(f), "dimColor", "Remaining", "#a1a1aa", "Colors");
    f = color_field(std::move(f), "accent", "Balance", "#fafaf9", "Colors");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float S = static_cast<float>(in.num("size"));
    const double m = 0.06 * in.W;
    const double y = in.str("edge") == "top" ? 0.1 * in.H : 0.9 * in.H;
    const float box = static_cast<float>(0.25 * in.W);
    const TextLayout el = in.text(tv::format_m_ss(in.t), in.font(), S, 1.0f, 0.04f * S, box);
    // The remaining time is floored at zero, so it never shows a negative value after the end. A
    // leading minus sign marks it as remaining.
    const TextLayout rem = in.text("-" + tv::format_m_ss(std::fmax(in.D - in.t, 0.0)), in.font(), S, 1.0f,
                                   0.04f * S, box, Alignment::End);
    // Both labels use the elapsed label's height to centre on y, so they share one top edge.
    const double ty = y - el.height / 2;
    draw_text(scene, el, m, ty, in.color("textColor"));
    // The remaining label's box ends at the right margin, and End alignment keeps its text against
    // that margin.
    draw_text(scene, rem, in.W - m - 0.25 * in.W, ty, in.color("dimColor"));
    // The hairline runs from 0.6*S past the elapsed text to 0.6*S before the remaining text, using
    // the measured widths, so it stretches or shrinks as the text changes.
    const double x1 = m + el.width + 0.6 * S;
    const double x2 = in.W - m - rem.width - 0.6 * S;
    stroke(scene, 1.0, in.color("dimColor", a8(102)), Line{{x1, y}, {x2, y}});
    // The balance point moves from x1 by in.p times the span, and the span is floored at 1.
    const double xb = x1 + in.p * std::fmax(x2 - x1, 1.0);
    stroke(scene, 1.6, in.color("accent", a8(217)), Line{{x1, y}, {xb, y}});
    const double u = 0.22 * S;
    // The marker is a triangle with its apex 0.2*u above the line and its base u below it, 2*u
    // wide. Example: S = 24 gives u = 5.28, with the apex about 1.06 above the line.
    fill(scene, in.color("accent"), polyline({{xb, y - 0.2 * u}, {xb - u, y + u}, {xb + u, y + u}}, true));
  }
};

class TvmEclipse final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvm-eclipse", "Eclipse",
                 "Two thin overlapping circles; one slides across the other as the song plays \u2014 full eclipse "
                 "means done.",
                 kCat, "#f5f5f4", {"mood:dreamy", "energy:low", "format:music", "format:podcast"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 150, 70, 360, 1, "Layout");
    f = color_field(std::move(f), "fixedColor", "Fixed circle", "#52525b", "Colors");
    f = color_field(std::move(f), "movingColor", "Moving circle", "#f5f5f4", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = font_field(std::move(f), "montserrat");
    f = slider_field(std::move(f), "pulse", "Beat shimmer", 0.4, 0, 1, 0.05, "Motion");
    f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double s = in.num("size");
    const tv::BoxOrigin o = in.place(s, s);
    // The circles are centred 43% down the box, leaving its lower part free for the label at
    // 0.86*s.
    const Point c{o.x + 0.5 * s, o.y + 0.43 * s};
    const double r = 0.3 * s;
    stroke(scene, 1.2, in.color("fixedColor", a8(179)), Circle{c, r});
    const double e = in.pulse(5);
    // The moving circle's radius rises by up to 6% with in.pulse(5) scaled by the slider, and
    // never drops below a tenth of r.
    const double rm = r * std::fmax(1 + 0.06 * e * in.num("pulse"), 0.1);
    // The moving centre travels from c.x - 2r when in.p is 0 to c.x when in.p is 1. At the start,
    // the circles just touch when rm equals r; at the end, they are concentric.
    stroke(scene, 1.4, in.color("movingColor"), Circle{{c.x - 2 * r + in.p * 2 * r, c.y}, rm});
    if (!in.on("showText")) return;
    const float z = static_cast<float>(0.11 * s);
    const TextLayout label =
        in.text(tv::format_m_ss(in.t), in.font(), z, 1.0f, 0.04f * z, static_cast<float>(s));
    // The label is centred on the circles horizontally, with its top 86% of the size below the box
    // origin.
    draw_text(scene, label, c.x - label.width / 2, o.y + 0.86 * s, in.color("textColor"));
  }
};

}  // namespace

// Appends the ten Minimal visuals in a fixed order, each owned by the list through a unique_ptr.
// Entries already in out are left as they are.
void add_tvpack_minimal(TimeVisualList& out) {
  out.push_back(std::make_unique<TvmHairline>());
  out.push_back(std::make_unique<TvmDotOrbit>());
  out.push_back(std::make_unique<TvmBracketCorner>());
  out.push_back(std::make_unique<TvmTickerTape>());
  out.push_back(std::make_unique<TvmFraction>());
  out.push_back(std::make_unique<TvmPulseRing>());
  out.push_back(std::make_unique<TvmBaselineDot>());
  out.push_back(std::make_unique<TvmSideRail>());
  out.push_back(std::make_unique<TvmCounterweight>());
  out.push_back(std::make_unique<TvmEclipse>());
}

}  // namespace melvox::component

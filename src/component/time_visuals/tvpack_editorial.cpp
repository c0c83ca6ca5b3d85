// The Editorial pack: the song's time set like print layout (folios, drop caps, mastheads, pull
// quotes, indexes, bylines, captions, kickers, ledgers and a versal). Blocks keep a margin of 5 %
// of the frame width.
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "component/packs.hpp"
#include "component/time_visuals/tvpack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tvpack;
// Category string passed to entry() by all ten visuals in this file, so they are grouped together.
constexpr const char* kCat = "Editorial";
// Passed to in.place by the visuals that take a position field. Masthead and Index place
// themselves with their own edge offsets (0.04 or 0.05 of the frame) instead.
constexpr double kMargin = 0.05;

// Tag set shared by Drop Cap, Pull Quote and Byline.
const std::vector<std::string> kElegantMid = {"mood:elegant", "energy:mid", "format:music", "format:podcast",
                                              "topic:story"};
// Tag set shared by Index, Caption Box and Ledger.
const std::vector<std::string> kFocusedLow = {"mood:focused", "energy:low", "format:music", "format:podcast",
                                              "topic:business"};

// Sizes are read in single precision before their floors.
float size_at_least(const Inputs& in, float floor) { return std::fmax(static_cast<float>(in.num("size")), floor); }

// Width budget for in.text, as k times the frame width narrowed to float. For example, k = 0.8 on
// a 1920-wide frame gives 1536.
float frac_w(const Inputs& in, double k) { return static_cast<float>(k * in.W); }

// Stacks a small-caps label, a 1.5-unit hair rule and the m:ss timecode top to bottom, all
// left-aligned at the placed origin.
class TveFolio final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-folio", "Folio", "A page-corner folio: a small-caps label over a large timecode, divided by a hair rule.",
                 kCat, "#fafaf9", {"mood:elegant", "energy:low", "format:music", "format:podcast", "topic:story"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 120, 48, 320, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Timecode", "#fafaf9", "Colors");
    f = color_field(std::move(f), "labelColor", "Label", "#a8a29e", "Colors");
    f = color_field(std::move(f), "ruleColor", "Rule", "#78716c", "Colors");
    f = font_field(std::move(f), "anton");
    f = font_field(std::move(f), "archivo", "labelFont", "Label font");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The floor of 8 keeps the size positive even if the stored size falls below the slider's
    // range.
    const float e = size_at_least(in, 8);
    // Label size is 16 % of the timecode size, never below 7. For example, e = 120 gives 19.2, and
    // e = 40 gives 6.4, which is raised to 7.
    const float fs = std::fmax(0.16f * e, 7.0f);
    const TextLayout label = in.text("NOW PLAYING", in.font("labelFont"), fs, 1.0f, 0.28f * fs, frac_w(in, 0.9),
                                     Alignment::Start, true);
    const TextLayout tc = in.text(tv::format_m_ss(in.t), in.font(), e, 0.9f, -0.02f * e, frac_w(in, 1.5));
    // Gap used both above and below the rule, with a floor of 4. For example, e = 120 gives 14.4.
    const double g = std::fmax(0.12 * e, 4.0);
    // The rule spans the wider of the two text lines, so it always covers both the label and the
    // timecode.
    const double bw = std::fmax(label.width, tc.width);
    // The height sums label, gap, the 1.5 rule, gap and timecode. It must match the offsets used
    // below, or the block would spill past the margin.
    const tv::BoxOrigin o = in.place(bw, label.height + g + 1.5 + g + tc.height, kMargin);
    draw_text(scene, label, o.x, o.y, in.color("labelColor"));
    const double ry = o.y + label.height + g;
    fill(scene, in.color("ruleColor"), Rect{o.x, ry, o.x + bw, ry + 1.5});
    // The timecode starts below the rule's 1.5 thickness plus the second gap.
    draw_text(scene, tc, o.x, ry + 1.5 + g, in.color("textColor"));
  }
};

// Sets the minutes as one large cap, with the tens and units of the seconds stacked in a narrow
// column to its right and a label row above.
class TveDropCap final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-drop-cap", "Drop Cap",
                 "A huge minutes digit set as a drop cap, with the seconds stacked small in two rows beside it.", kCat,
                 "#f59e0b", kElegantMid);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 200, 80, 460, 1, "Layout");
    f = color_field(std::move(f), "capColor", "Drop cap", "#f59e0b", "Colors");
    f = color_field(std::move(f), "textColor", "Seconds", "#fafaf9", "Colors");
    f = color_field(std::move(f), "labelColor", "Label", "#a8a29e", "Colors");
    f = font_field(std::move(f), "anton");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float c = size_at_least(in, 16);
    // Clamping negative time to 0 keeps floor and fmod from giving negative minutes or seconds.
    const double u = std::fmax(in.t, 0.0);
    const int64_t minutes = to_i64(std::floor(u / 60));
    // For example, u = 125.7 gives minutes 2 and secs 5. After the clamp, secs always lies in
    // 0..59.
    const int64_t secs = to_i64(std::floor(std::fmod(u, 60)));
    const std::string cap_text = fmt::format("{}", minutes);
    const float n = static_cast<float>(cap_text.size());
    // The width budget grows with the digit count. For example, "12" at c = 200 allows (2 + 1) ×
    // 200 = 600.
    const TextLayout cap = in.text(cap_text, in.font(), c, 0.85f, 0.0f, (n + 1) * c);
    // Seconds digit size is 26 % of the cap size, never below 8.
    const float d = std::fmax(0.26f * c, 8.0f);
    // Tens and units are separate layouts so they can stack. For example, secs = 5 gives "0" above
    // "5".
    const TextLayout tens = in.text(fmt::format("{}", secs / 10), in.font(), d, 0.95f, 0.0f, 2 * d);
    const TextLayout units = in.text(fmt::format("{}", secs % 10), in.font(), d, 0.95f, 0.0f, 2 * d);
    const float k = std::fmax(0.1f * c, 6.0f);
    const TextLayout label = in.text("MIN  SEC", in.font(), k, 1.0f, 0.3f * k, 3 * c, Alignment::Start, true);
    const double g = std::fmax(0.08 * c, 3.0);
    // The block height below counts only the label, the gap and the cap. The seconds column adds
    // width but is not included in that height.
    const double bw = cap.width + g + std::fmax(tens.width, units.width);
    const tv::BoxOrigin o = in.place(bw, label.height + g + cap.height, kMargin);
    // The cap and the tens digit share this top edge.
    const double top = o.y + label.height + g;
    draw_text(scene, label, o.x, o.y, in.color("labelColor"));
    draw_text(scene, cap, o.x, top, in.color("capColor"));
    const Color text = in.color("textColor");
    draw_text(scene, tens, o.x + cap.width + g, top, text);
    // The units digit sits directly below the tens digit, with no gap.
    draw_text(scene, units, o.x + cap.width + g, top + tens.height, text);
  }
};

// Draws a full-width strip between two rules, with TIME at the left, the mm:ss timecode centred
// and REMAINING at the right. It ignores position and kMargin.
class TveMasthead final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-masthead", "Masthead",
                 "A full-width newspaper masthead strip: TIME at left, the timecode centered, REMAINING at right, "
                 "between thin rules.",
                 kCat, "#fafaf9", {"mood:nostalgic", "energy:mid", "format:music", "format:podcast", "topic:business"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "anchor", "Anchor", "top", {{"top", "Top"}, {"bottom", "Bottom"}}, "Layout");
    f = slider_field(std::move(f), "size", "Size", 64, 24, 160, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Timecode", "#fafaf9", "Colors");
    f = color_field(std::move(f), "labelColor", "Labels", "#a8a29e", "Colors");
    f = color_field(std::move(f), "ruleColor", "Rules", "#57534e", "Colors");
    f = font_field(std::move(f), "anton", "font", "Timecode font");
    f = font_field(std::move(f), "archivo", "labelFont", "Label font");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float z = size_at_least(in, 8);
    // Laid out across the full frame width with Center alignment and then drawn at x = 0. Its
    // horizontal centring therefore comes from the layout itself.
    const TextLayout tc =
        in.text(tv::format_mm_ss(in.t), in.font(), z, 1.0f, -0.02f * z, static_cast<float>(in.W), Alignment::Center);
    // Label size is 32 % of the timecode size, never below 8.
    const float q = std::fmax(0.32f * z, 8.0f);
    const std::string lf = in.font("labelFont");
    const TextLayout time_l = in.text("TIME", lf, q, 1.0f, 0.3f * q, frac_w(in, 0.4), Alignment::Start, true);
    const TextLayout rem_l = in.text("REMAINING", lf, q, 1.0f, 0.3f * q, frac_w(in, 0.4), Alignment::Start, true);
    // The strip is 1.4 times the timecode height. For example, a 64-high timecode gives an 89.6
    // strip.
    const double sh = 1.4 * tc.height;
    // "bottom" puts the strip's lower edge 4 % of H above the frame bottom. Any other value, "top"
    // included, puts its top 4 % below the frame top. For example, H = 1080 gives y = 43.2 for
    // top.
    const double y = in.str("anchor") == "bottom" ? in.H - 0.04 * in.H - sh : 0.04 * in.H;
    // The rules and labels are inset 5 % of W from each side.
    const double xl = 0.05 * in.W, xr = in.W - 0.05 * in.W;
    const Color rule = in.color("ruleColor");
    fill(scene, rule, Rect{xl, y, xr, y + 1.5});
    // The lower rule starts at y + sh, so it sits just below the strip height rather than inside
    // it.
    fill(scene, rule, Rect{xl, y + sh, xr, y + sh + 1.5});
    // Both labels are centred vertically using TIME's height, so they share one row.
    const double ly = y + (sh - time_l.height) / 2;
    const Color label = in.color("labelColor");
    draw_text(scene, time_l, xl + 4, ly, label);
    // REMAINING is right-aligned by subtracting its own width, with a 4-unit inset that mirrors
    // TIME's inset on the left.
    draw_text(scene, rem_l, xr - 4 - rem_l.width, ly, label);
    draw_text(scene, tc, 0, y + (sh - tc.height) / 2, in.color("textColor"));
  }
};

// The layout drawn with its origin at `origin`, scaled by k about `centre`.
void draw_scaled(Scene& scene, const TextLayout& layout, Point origin, Point centre, double k, Color color) {
  // At k = 1 this is a plain translation to origin. For larger k, each glyph point moves away from
  // centre by the factor k, so centre stays fixed while the text grows around it.
  draw_glyph_runs(scene, layout,
                  Affine{k, 0, 0, k, centre.x + k * (origin.x - centre.x), centre.y + k * (origin.y - centre.y)},
                  color);
}

// Places the timecode between two curly quote marks that are 1.5 times its size. Only the quotes
// scale with the beat.
class TvePullQuote final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-pull-quote", "Pull Quote",
                 "The timecode set between oversized quotation marks that scale subtly on every beat.", kCat, "#f59e0b",
                 kElegantMid);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Size", 150, 60, 360, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Timecode", "#fafaf9", "Colors");
    f = color_field(std::move(f), "quoteColor", "Quotes", "#f59e0b", "Colors");
    f = font_field(std::move(f), "anton");
    f = slider_field(std::move(f), "pulse", "Beat pulse", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float e = size_at_least(in, 12);
    const TextLayout tc = in.text(tv::format_m_ss(in.t), in.font(), e, 1.0f, -0.02f * e, frac_w(in, 1.5));
    const TextLayout open = in.text("\u201C", in.font(), 1.5f * e, 1.0f, 0.0f, 3 * e);
    const TextLayout close = in.text("\u201D", in.font(), 1.5f * e, 1.0f, 0.0f, 3 * e);
    // The gap has no floor, unlike most gaps in this file. For example, e = 150 gives 12.
    const double g = 0.08 * e;
    // The open quote's height stands in for both quotes when sizing the box.
    const double bh = std::fmax(open.height, tc.height);
    const double bw = open.width + g + tc.width + g + close.width;
    const tv::BoxOrigin o = in.place(bw, bh, kMargin);
    // The scale runs from 1 up to 1.18, with both the pulse setting and the beat value clamped to
    // [0, 1]. For example, pulse 0.6 at a beat value of 1 gives 1.108.
    const double k = 1 + 0.18 * clamp_safe(in.num("pulse"), 0.0, 1.0) * clamp_safe(in.pulse(4), 0.0, 1.0);
    const Color quote = in.color("quoteColor");
    // Scaling about the quote's own centre lets it swell in place, so the layout offsets of the
    // timecode never change.
    draw_scaled(scene, open, {o.x, o.y}, {o.x + open.width / 2, o.y + open.height / 2}, k, quote);
    // The timecode is unscaled and centred vertically in the box height.
    draw_text(scene, tc, o.x + open.width + g, o.y + (bh - tc.height) / 2, in.color("textColor"));
    const double xc = o.x + open.width + g + tc.width + g;
    // The close quote's centre uses open.height, matching the box height computed from the open
    // quote.
    draw_scaled(scene, close, {xc, o.y}, {xc + close.width / 2, o.y + open.height / 2}, k, quote);
  }
};

// Draws a column of ten percentage marks, 10 through 100, against a side edge. Each frame, every
// mark is coloured by whether progress has passed it, lies inside its band, or has not reached it.
class TveIndex final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-index", "Index",
                 "A right-edge vertical index of percentages; passed marks are struck through, the current one "
                 "highlighted.",
                 kCat, "#f59e0b", kFocusedLow);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "anchor", "Anchor", "right", {{"right", "Right edge"}, {"left", "Left edge"}},
                     "Layout");
    f = slider_field(std::move(f), "size", "Size", 40, 16, 96, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Upcoming", "#a8a29e", "Colors");
    f = color_field(std::move(f), "doneColor", "Passed", "#57534e", "Colors");
    f = color_field(std::move(f), "activeColor", "Current", "#f59e0b", "Colors");
    f = font_field(std::move(f), "archivo");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float a = size_at_least(in, 8);
    // Any anchor value except "left" puts the column on the right.
    const bool right = in.str("anchor") != "left";
    // Progress as an integer percent. For example, p = 0.437 gives 43.
    const int64_t pc = to_i64(std::floor(in.p * 100));
    const double pitch = 1.5 * a;
    const double m = 0.04 * in.W;
    const Color upcoming = in.color("textColor"), done = in.color("doneColor"), active = in.color("activeColor");
    const Color strike = in.color("doneColor", a8(230));
    for (int j = 0; j < 10; ++j) {
      const int64_t v = 10 * (j + 1);
      // The ten rows, 10 × pitch tall in total, are centred vertically. For example, H = 1080 and
      // a = 40 give a pitch of 60, so the first row is at y = 240.
      const double y = (in.H - 10 * pitch) / 2 + j * pitch;
      const TextLayout mark = in.text(fmt::format("{}", v), in.font(), a, 1.0f, 0.05f * a, frac_w(in, 0.3));
      const double w = mark.width, h = mark.height;
      const double x = right ? in.W - m - w : m;
      // A mark is current when pc falls in [v − 10, v) and passed when pc ≥ v. For example, pc =
      // 43 makes 50 current and strikes 10 to 40. At pc = 100, all marks are passed and none is
      // current.
      const bool current = pc < v && pc >= v - 10;
      const bool passed = pc >= v;
      draw_text(scene, mark, x, y, current ? active : passed ? done : upcoming);
      // The strike is 2 units tall across the mark's middle, extending 2 units past each side.
      if (passed) fill(scene, strike, Rect{x - 2, y + h / 2 - 1, x + w + 2, y + h / 2 + 1});
      if (current) {
        // The current-mark bar goes on the side facing the frame centre: 10 units left of the mark
        // for the right anchor, 6 units right of it for the left.
        const double bx = right ? x - 10 : x + w + 6;
        fill(scene, active, Rect{bx, y, bx + 3, y + h});
      }
    }
  }
};

// Sets elapsed and total m:ss on either side of a stroked dash whose length follows progress.
class TveByline final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-byline", "Byline",
                 "A current \u2014 total byline whose en-dash stretches across the gap as the song progresses.", kCat,
                 "#fafaf9", kElegantMid);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Size", 90, 36, 220, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Timecodes", "#fafaf9", "Colors");
    f = color_field(std::move(f), "dashColor", "Dash", "#f59e0b", "Colors");
    f = font_field(std::move(f), "bebas");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float e = size_at_least(in, 12);
    const TextLayout cur = in.text(tv::format_m_ss(in.t), in.font(), e, 1.0f, 0.02f * e, frac_w(in, 0.8));
    const TextLayout tot = in.text(tv::format_m_ss(in.D), in.font(), e, 1.0f, 0.02f * e, frac_w(in, 0.8));
    // The dash length runs linearly from 0.5e at p = 0 to 2.6e at p = 1. For example, e = 90 and p
    // = 0.5 give 45 + 94.5 = 139.5.
    const double L = 0.5 * e + (2.6 * e - 0.5 * e) * in.p;
    const double g = 0.3 * e;
    // The block width includes the dash, so it changes with p, and the origin from in.place is
    // recomputed every frame as the dash grows.
    const tv::BoxOrigin o = in.place(cur.width + g + L + g + tot.width, cur.height, kMargin);
    const Color text = in.color("textColor");
    draw_text(scene, cur, o.x, o.y, text);
    // The dash sits at 55 % of the text height.
    const double x0 = o.x + cur.width + g, yd = o.y + 0.55 * cur.height;
    // Stroke width is 6 % of the size, never below 2.
    stroke(scene, std::fmax(0.06 * e, 2.0), in.color("dashColor"), Line{{x0, yd}, {x0 + L, yd}});
    draw_text(scene, tot, x0 + L + g, o.y, text);
  }
};

// Draws a ruled box holding a figure number driven by progress, a short dash, and "elapsed OF
// total".
class TveCaptionBox final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-caption-box", "Caption Box",
                 "A small ruled caption box with figure-number styling: FIG. 1 \u2014 1:23 OF 3:45.", kCat, "#a8a29e",
                 kFocusedLow);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 30, 14, 72, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    f = color_field(std::move(f), "figColor", "Figure no.", "#f59e0b", "Colors");
    f = color_field(std::move(f), "boxColor", "Box rule", "#78716c", "Colors");
    f = font_field(std::move(f), "archivo");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float o = size_at_least(in, 8);
    // The figure number is the progress tenth plus one, clamped to 1..10. For example, p = 0.37
    // gives 4, and p = 1 gives 11, which is held to 10.
    const int64_t n = std::clamp<int64_t>(to_i64(std::floor(in.p * 10)) + 1, 1, 10);
    const TextLayout fig =
        in.text(fmt::format("FIG. {}", n), in.font(), o, 1.0f, 0.12f * o, frac_w(in, 0.8), Alignment::Start, true);
    const TextLayout cap = in.text(tv::format_m_ss(in.t) + " OF " + tv::format_m_ss(in.D), in.font(), o, 1.0f,
                                   0.1f * o, frac_w(in, 0.8), Alignment::Start, true);
    // E is the gap between the figure number and the caption, and P is the padding inside the box
    // on every side.
    const double E = 0.7 * o, P = 0.5 * o;
    // The row height is the taller of the two lines, so both texts fit inside the padding.
    const double Dh = std::fmax(fig.height, cap.height);
    const double bw = P + fig.width + E + cap.width + P, bh = P + Dh + P;
    const tv::BoxOrigin b = in.place(bw, bh, kMargin);
    // The box rule is an outline of 1.5 around exactly the measured width and height.
    stroke(scene, 1.5, in.color("boxColor"), Rect{b.x, b.y, b.x + bw, b.y + bh});
    draw_text(scene, fig, b.x + P, b.y + P, in.color("figColor"));
    const double dx = b.x + P + fig.width, my = b.y + P + Dh / 2;
    // The dash fills the middle 60 % of gap E, 2 units tall and centred on the row. It uses
    // textColor with a8(204) as the second argument.
    fill(scene, in.color("textColor", a8(204)), Rect{dx + 0.2 * E, my - 1, dx + 0.8 * E, my + 1});
    draw_text(scene, cap, dx + E, b.y + P, in.color("textColor"));
  }
};

// Places an upright label above an m:ss timecode that is sheared to lean right by the slant
// amount.
class TveKicker final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-kicker", "Kicker",
                 "A slanted oversized italic-feel timecode with a small upright kicker label set above it.", kCat,
                 "#f59e0b", {"mood:gritty", "energy:mid", "format:music", "format:podcast", "topic:story"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 170, 60, 400, 1, "Layout");
    f = slider_field(std::move(f), "skew", "Slant", 0.22, 0, 0.5, 0.01, "Layout");
    f = color_field(std::move(f), "textColor", "Timecode", "#fafaf9", "Colors");
    f = color_field(std::move(f), "kickerColor", "Kicker", "#f59e0b", "Colors");
    f = font_field(std::move(f), "anton");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float l = size_at_least(in, 12);
    const float k = std::fmax(0.16f * l, 7.0f);
    // The slant is clamped to [0, 0.5] whatever the stored value.
    const double s = clamp_safe(in.num("skew"), 0.0, 0.5);
    const TextLayout kick = in.text("ELAPSED", in.font(), k, 1.0f, 0.3f * k, frac_w(in, 0.8), Alignment::Start, true);
    const TextLayout tc = in.text(tv::format_m_ss(in.t), in.font(), l, 0.9f, -0.02f * l, frac_w(in, 1.5));
    const double g = 0.08 * l;
    // The shear pushes the top of the timecode right by s × tc.height, so that is added to its
    // width before comparing it with the label.
    const double bw = std::fmax(tc.width + s * tc.height, kick.width);
    const tv::BoxOrigin o = in.place(bw, kick.height + g + tc.height, kMargin);
    draw_text(scene, kick, o.x, o.y, in.color("kickerColor"));
    const double ty = o.y + kick.height + g;
    // The matrix maps x to x − s·y, plus o.x + s·tc.height. The bottom edge (y = tc.height)
    // therefore lands at o.x and the top is offset right by s·tc.height. For example, s = 0.22 and
    // l = 170 give about 37 when the height equals the size.
    draw_glyph_runs(scene, tc, Affine{1, 0, -s, 1, o.x + s * tc.height, ty}, in.color("textColor"));
  }
};

// Lays out three columns, each a small label over a number, with vertical rules centred in the
// gutters between columns.
class TveLedger final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-ledger", "Ledger",
                 "Three aligned columns \u2014 ELAPSED, REMAINING, TOTAL \u2014 separated by thin rules, with tabular "
                 "numerals.",
                 kCat, "#fafaf9", kFocusedLow);
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Size", 70, 28, 180, 1, "Layout");
    f = color_field(std::move(f), "textColor", "Numbers", "#fafaf9", "Colors");
    f = color_field(std::move(f), "labelColor", "Labels", "#a8a29e", "Colors");
    f = color_field(std::move(f), "ruleColor", "Column rules", "#57534e", "Colors");
    f = font_field(std::move(f), "anton", "font", "Number font");
    f = font_field(std::move(f), "archivo", "labelFont", "Label font");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float n = size_at_least(in, 10);
    const float q = std::fmax(0.26f * n, 7.0f);
    // G is the gutter between columns and g is the gap between a label and its number.
    const double G = 0.6 * n, g = 0.12 * n;
    const float mw = frac_w(in, 0.6);
    // Time and duration are clamped to non-negative values, and remaining time is clamped again so
    // it never goes below 0 when t exceeds D.
    const double t = std::fmax(in.t, 0.0), d = std::fmax(in.D, 0.0);
    const std::string numbers[3] = {tv::format_m_ss(t), tv::format_m_ss(std::fmax(d - t, 0.0)), tv::format_m_ss(d)};
    const char* labels[3] = {"ELAPSED", "REMAINING", "TOTAL"};
    TextLayout num[3], lab[3];
    double cw[3];
    double NH = 0, AH = 0;
    for (int i = 0; i < 3; ++i) {
      num[i] = in.text(numbers[i], in.font(), n, 1.0f, 0.0f, mw);
      lab[i] = in.text(labels[i], in.font("labelFont"), q, 1.0f, 0.22f * q, mw, Alignment::Start, true);
      // Each column is as wide as its wider line, and both lines are centred within it below.
      cw[i] = std::fmax(num[i].width, lab[i].width);
      NH = std::fmax(NH, num[i].height);
      // NH and AH are the tallest number and label, so all numbers start on one row whatever their
      // individual heights.
      AH = std::fmax(AH, lab[i].height);
    }
    const double bh = AH + g + NH;
    // The block width is the three columns plus two gutters. No outer gutters are added.
    const tv::BoxOrigin o = in.place(cw[0] + cw[1] + cw[2] + 2 * G, bh, kMargin);
    const Color label = in.color("labelColor"), text = in.color("textColor"), rule = in.color("ruleColor");
    double cx = o.x;
    for (int i = 0; i < 3; ++i) {
      draw_text(scene, lab[i], cx + (cw[i] - lab[i].width) / 2, o.y, label);
      draw_text(scene, num[i], cx + (cw[i] - num[i].width) / 2, o.y + AH + g, text);
      if (i < 2) {
        // A rule 1.5 wide is centred in each of the two gutters and spans the full block height.
        // The i < 2 check leaves no rule after the last column.
        const double rx = cx + cw[i] + G / 2;
        fill(scene, rule, Rect{rx - 0.75, o.y, rx + 0.75, o.y + bh});
      }
      // The running x advances by the column width plus a gutter, matching the width passed to
      // in.place.
      cx += cw[i] + G;
    }
  }
};

// Draws the timecode once in a faint colour, then redraws it in the fill colour clipped to a width
// that grows with progress, with a thin bar marking the fill edge.
class TveVersal final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tve-versal", "Versal",
                 "A huge outlined timecode that fills with solid color from left to right as the song progresses.",
                 kCat, "#f59e0b", {"mood:epic", "energy:mid", "format:music", "format:podcast", "topic:story"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Size", 240, 80, 520, 1, "Layout");
    f = color_field(std::move(f), "outlineColor", "Outline", "#78716c", "Colors");
    f = color_field(std::move(f), "fillColor", "Fill", "#f59e0b", "Colors");
    f = font_field(std::move(f), "anton");
    return {std::move(f)};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const float h = size_at_least(in, 16);
    const TextLayout tc = in.text(tv::format_m_ss(in.t), in.font(), h, 0.9f, -0.02f * h, frac_w(in, 1.5));
    const double tw = tc.width, th = tc.height;
    const tv::BoxOrigin o = in.place(tw, th, kMargin);
    // The base pass draws the whole timecode in outlineColor with a8(115) as the second argument.
    draw_text(scene, tc, o.x, o.y, in.color("outlineColor", a8(115)));
    // The filled width is progress times the text width. For example, tw = 600 and p = 0.25 give
    // 150.
    const double fw = tw * in.p;
    const Color fill_c = in.color("fillColor");
    // The clipped pass is skipped below half a unit of width, which includes p = 0.
    if (fw > 0.5) {
      // The clip rectangle extends 0.1h left and from −th to 2th vertically, so only its right
      // edge at o.x + fw cuts the second draw. Each push_layer here is paired with the pop_layer
      // below.
      scene.push_layer({}, 1.0f, Affine::identity(), Rect{o.x - 0.1 * h, o.y - th, o.x + fw, o.y + 2 * th});
      draw_text(scene, tc, o.x, o.y, fill_c);
      scene.pop_layer();
    }
    // The edge bar is 2 units wide and covers 5 % to 95 % of the text height. It is drawn only
    // while progress is strictly between 0 and 1.
    if (in.p > 0 && in.p < 1) fill(scene, fill_c, Rect{o.x + fw - 1, o.y + 0.05 * th, o.x + fw + 1, o.y + 0.95 * th});
  }
};

}  // namespace

// Appends the ten editorial visuals to out in a fixed order after any items already present. Each
// is newly allocated and owned by the list.
void add_tvpack_editorial(TimeVisualList& out) {
  out.push_back(std::make_unique<TveFolio>());
  out.push_back(std::make_unique<TveDropCap>());
  out.push_back(std::make_unique<TveMasthead>());
  out.push_back(std::make_unique<TvePullQuote>());
  out.push_back(std::make_unique<TveIndex>());
  out.push_back(std::make_unique<TveByline>());
  out.push_back(std::make_unique<TveCaptionBox>());
  out.push_back(std::make_unique<TveKicker>());
  out.push_back(std::make_unique<TveLedger>());
  out.push_back(std::make_unique<TveVersal>());
}

}  // namespace melvox::component

// The Playful pack: arcade and game HUD elements as the clock and progress overlay (an XP bar, a
// pellet-eating muncher, health hearts, a bouncing ball, loading blocks, a combo counter, slot
// reels, a balloon, a rocket between two flags, a candy-striped tube).
#include <algorithm>
#include <cmath>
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
// The pack's local copy of π for angles.
constexpr double kPi = std::numbers::pi;
// The category string that every entry in this pack passes to entry().
constexpr const char* kCat = "Playful";
// Near-black ink, used for the XP level number and the muncher's eye.
const Color kInk = Color::rgba8(0x0a, 0x0a, 0x0a);

// One colour picker: the setting key, its label and its default hex value.
struct Colour {
  const char* key;
  const char* label;
  const char* def;
};

// position, size, an optional count slider, the colours, font, and the clock toggle where there is one.
struct Count {
  const char* label = nullptr;
  double def = 0, lo = 0, hi = 0;
};
// Fields are added in a fixed order: position, size, the optional count, the colours in the order
// given, the font (default "poppins") and, when toggle is set, the timecode switch.
ConfigSchema playful_schema(const char* position, double size, double lo, double hi, Count count,
                            std::initializer_list<Colour> colours, bool toggle) {
  FieldList f;
  f = position_field(std::move(f), position);
  f = slider_field(std::move(f), "size", "Size", size, lo, hi, 1, "Layout");
  if (count.label) f = slider_field(std::move(f), "count", count.label, count.def, count.lo, count.hi, 1, "Layout");
  for (const Colour& c : colours) f = color_field(std::move(f), c.key, c.label, c.def, "Colors");
  f = font_field(std::move(f), "poppins");
  if (toggle) f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
  return {std::move(f)};
}

// The moods come first, then the energy tag, the topic (default "topic:retro") and "format:music".
std::vector<std::string> tags(std::initializer_list<const char*> moods, const char* energy,
                              const char* topic = "topic:retro") {
  std::vector<std::string> out(moods.begin(), moods.end());
  out.push_back(energy);
  out.push_back(topic);
  out.push_back("format:music");
  return out;
}

// A count read from the settings; a raw configuration may hold any number, so it stops at the
// slider's top and every loop stays short.
uint64_t bounded_count(const Inputs& in, uint64_t lo, uint64_t hi) { return std::clamp<uint64_t>(in.count("count"), lo, hi); }

// The elapsed and total m:ss clocks joined by `sep`.
std::string clock_pair(const Inputs& in, const char* sep) { return tv::format_m_ss(in.t) + sep + tv::format_m_ss(in.D); }

// A whole, non-negative number of seconds or minutes as text (NaN and negatives read 0).
std::string whole(double v) { return fmt::format("{}", std::max<int64_t>(to_i64(std::floor(v)), 0)); }

// The pack's text helper: line height 1, with optional uppercasing.
TextLayout pack_text(const Inputs& in, const std::string& s, double size, double spacing, double max_w,
                     Alignment align, bool upper = false) {
  return in.text(s, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(spacing), static_cast<float>(max_w),
                 align, upper);
}

// A fill with an explicit transform, so a shape built about the origin can be moved, scaled or
// rotated into place.
void fill_at(Scene& scene, const Affine& transform, const render::Brush& brush, render::Shape shape) {
  scene.fill(render::FillRule::NonZero, transform, brush, std::nullopt, std::move(shape));
}

// The heart outline about the origin, point downwards.
BezPath heart_path(double r) {
  BezPath p;
  // The point at (0, 0.95 r) is the heart's tip, and the notch at (0, −0.1 r) sits at the top; the
  // two halves are mirror images of each other.
  p.move_to(0, 0.95 * r);
  p.curve_to({-1.2 * r, -0.1 * r}, {-0.95 * r, -1.25 * r}, {-0.5 * r, -0.9 * r});
  p.curve_to({-0.2 * r, -0.6 * r}, {0, -0.3 * r}, {0, -0.1 * r});
  p.curve_to({0, -0.3 * r}, {0.2 * r, -0.6 * r}, {0.5 * r, -0.9 * r});
  p.curve_to({0.95 * r, -1.25 * r}, {1.2 * r, -0.1 * r}, {0, 0.95 * r});
  p.close();
  return p;
}

// A pole with a pennant; (fx, fy) is the pole's foot.
void draw_route_flag(Scene& scene, double Z, double fx, double fy, Color colour) {
  // The grey pole rises 0.1 Z from its foot, with a width of at least 1.
  stroke(scene, std::fmax(0.01 * Z, 1.0), Color::rgba8(0xa8, 0xa2, 0x9e, 230), Line{{fx, fy}, {fx, fy - 0.1 * Z}});
  // The pennant is a triangle hanging off the top 0.05 Z of the pole.
  fill(scene, colour, polyline({{fx, fy - 0.1 * Z}, {fx + 0.06 * Z, fy - 0.075 * Z}, {fx, fy - 0.05 * Z}}, true));
}

class TvpXpBar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-xp-bar", "XP Bar",
                 "A chunky game XP bar \u2014 LVL is the current minute, smooth fill, sparkle ticks on the beat.", kCat,
                 "#a3e635", tags({"mood:playful"}, "energy:high"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 360, 160, 720, {},
                          {{"trackColor", "Track", "#27272a"},
                           {"fillColor", "Fill", "#a3e635"},
                           {"sparkColor", "Sparkle", "#fef08a"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool show = in.on("showText");
    // h is the bar height, at least 8, and R is the level badge at 1.6 h; S = 360 gives h = 57.6
    // and R = 92.16.
    const double S = std::fmax(in.num("size"), 40.0), h = std::fmax(0.16 * S, 8.0), R = 1.6 * h;
    // The text band above the bar is only reserved when the clock is shown.
    const double tb = show ? 1.3 * h : 0.0;
    const tv::BoxOrigin o = in.place(S, R + tb);
    const double x = o.x, y = o.y;
    // The bar starts 0.7 R in, so the badge, whose centre sits at 0.5 R, overlaps the bar's left
    // end; the bar is centred vertically on the badge.
    const double x0 = x + 0.7 * R, x1 = x + S, y0 = y + tb + (R - h) / 2, y1 = y0 + h;
    const RoundedRect track = rounded(x0, y0, x1, y1, h / 2);
    const Color fc = in.color("fillColor");
    fill(scene, in.color("trackColor"), track);
    // The fill is the fraction of the current minute: t = 75 gives 15 / 60 = 0.25. Subtracting
    // floor(t / 60) minutes keeps the result in [0, 1) for negative times too.
    const double q = clamp_safe((in.t - 60 * std::floor(in.t / 60)) / 60, 0.0, 1.0);
    const double fw = q * std::fmax(x1 - x0, 1.0);
    if (fw > 0.5) {
      // Clips the fill and the sparkles to the rounded track, so the square fill edge takes on the
      // track's rounded ends.
      scene.push_layer({}, 1.0f, Affine::identity(), track);
      fill(scene, linear({x0, y0}, {x0, y1}, fc, fc.with_alpha(a8(179))), Rect{x0, y0, x0 + fw, y1});
      const double P5 = in.pulse(5);
      if (P5 > 0.05) {
        const Color spark = in.color("sparkColor", round255(std::fmin(P5, 1.0)));
        for (int i = 0; i < 3; ++i) {
          // Three sparkles trail back from the fill edge in steps of 0.5 h, at staggered heights;
          // any sparkle left of the track start is skipped.
          const double c = x0 + fw - 0.5 * h * i;
          if (c > x0) fill(scene, spark, Circle{{c, y0 + (0.3 + 0.4 * i) * h}, 0.18 * h * P5});
        }
      }
      scene.pop_layer();
    }
    // The badge's half-size grows by up to 8 % with the pulse.
    const double b = 0.5 * R * (1 + 0.08 * in.pulse(4)), bx = x + 0.5 * R, by = y + tb + 0.5 * R;
    fill_at(scene, Affine::translate(bx, by), fc, rounded(-b, -b, b, b, std::fmin(b, 0.22 * R)));
    // The level is the whole number of minutes; the centred layout is S wide, so starting it at bx
    // − S / 2 centres it on the badge.
    draw_text(scene, pack_text(in, whole(in.t / 60), std::fmax(0.5 * R, 1.0), 0, S, Alignment::Center), bx - S / 2,
              by - 0.32 * R, kInk);
    // The clock pair is centred over the bar, in the band reserved above it.
    if (show)
      draw_text(scene, pack_text(in, clock_pair(in, "  /  "), std::fmax(0.8 * h, 1.0), 0.02 * h, S, Alignment::Center),
                (x0 + x1) / 2 - S / 2, y, in.color("textColor"));
  }
};

class TvpMuncherTrail final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-muncher-trail", "Muncher Trail",
                 "A row of pellets eaten left-to-right by a chomping circle whose mouth opens on the beat.", kCat,
                 "#facc15", tags({"mood:playful"}, "energy:high"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 360, 160, 720, {"Pellets", 18, 6, 40},
                          {{"pelletColor", "Pellet", "#fde68a"},
                           {"muncherColor", "Muncher", "#facc15"},
                           {"eatenColor", "Eaten", "#3f3f46"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool show = in.on("showText");
    // The count is at least 2, so nd − 1 in the pellet spacing below is never 0.
    const uint64_t n = bounded_count(in, 2, 40);
    const double nd = static_cast<double>(n);
    // The pellet radius shrinks as the count grows: S = 360 with 18 pellets gives r = 6.4 and the
    // muncher radius V = 14.08.
    const double S = std::fmax(in.num("size"), 40.0), r = std::fmax(0.32 * S / nd, 2.0), V = 2.2 * r;
    const double tb = show ? 3 * r : 0.0;
    const tv::BoxOrigin o = in.place(S, 2 * V + tb);
    const double x = o.x, y = o.y, yr = y + tb + V;
    // The muncher's centre travels from x + V to x + S − V as progress goes from 0 to 1.
    const double mx = x + V + in.p * (S - 2 * V), my = yr;
    const Color pellet = in.color("pelletColor"), eaten = in.color("eatenColor", a8(128));
    for (uint64_t i = 0; i < n; ++i) {
      const double c = x + V + static_cast<double>(i) * (S - 2 * V) / (nd - 1);
      // A pellet counts as eaten once its centre is within one pellet radius ahead of the
      // muncher's centre; it is then drawn smaller and dimmer.
      if (c <= mx + r)
        fill(scene, eaten, Circle{{c, yr}, 0.6 * r});
      else
        fill(scene, pellet, Circle{{c, yr}, r});
    }
    // The mouth's half-angle is 0 at phase 0 and 1 and opens to 0.45 rad at phase 0.5.
    const double a = 0.9 * std::fmax(0.5 - 2 * std::fabs(in.phase() - 0.5), 0.0);
    BezPath body;
    body.move_to(mx, my);
    // A wedge made of the centre and 29 rim points running from a round to 2π − a, which leaves
    // the mouth gap around angle 0.
    for (int k = 0; k <= 28; ++k) body.line_to(polar({mx, my}, V, a + (k / 28.0) * (2 * kPi - 2 * a)));
    body.close();
    fill(scene, in.color("muncherColor"), std::move(body));
    fill(scene, kInk, Circle{{mx + 0.1 * V, my - 0.45 * V}, 0.14 * V});
    // The clock follows the muncher but is clamped so its centre stays between 18 % and 82 % of
    // the row.
    if (show)
      draw_text(scene, pack_text(in, clock_pair(in, " / "), std::fmax(V, 1.0), 0, S, Alignment::Center),
                clamp_safe(mx, x + 0.18 * S, x + 0.82 * S) - S / 2, y, in.color("textColor"));
  }
};

class TvpHealthHearts final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-health-hearts", "Health Hearts",
                 "A row of hearts that drain as remaining time falls; the last full heart beats with the song.", kCat,
                 "#fb7185", tags({"mood:playful", "mood:warm"}, "energy:mid"));
  }
  ConfigSchema schema() const override {
    return playful_schema("top-left", 280, 120, 600, {"Hearts", 5, 3, 10},
                          {{"fullColor", "Full", "#fb7185"},
                           {"emptyColor", "Empty", "#3f3f46"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool show = in.on("showText");
    const uint64_t n = bounded_count(in, 1, 10);
    const double nd = static_cast<double>(n);
    // The hearts share S minus the gaps: S = 280 with 5 hearts gives g = 16.8 and r = (280 − 67.2)
    // / 5 / 2 = 21.28.
    const double S = std::fmax(in.num("size"), 40.0), g = 0.06 * S, r = std::fmax((S - (nd - 1) * g) / nd / 2, 2.0);
    const double tz = show ? 0.45 * S : 0.0;
    const tv::BoxOrigin o = in.place(S + tz, 2.2 * r);
    const double x = o.x, y = o.y, cy = y + 1.1 * r;
    // M is the remaining life measured in hearts: p = 0.3 with 5 hearts gives 3.5.
    const double M = clamp_safe(1 - in.p, 0.0, 1.0) * nd, P4 = in.pulse(4);
    const Color full = in.color("fullColor"), empty = in.color("emptyColor");
    const BezPath heart = heart_path(r);
    for (uint64_t i = 0; i < n; ++i) {
      // fi is how full heart i is; with M = 3.5, hearts 0–2 are full, heart 3 is half full and
      // heart 4 is empty.
      const double di = static_cast<double>(i), fi = clamp_safe(M - di, 0.0, 1.0);
      // Only the last partly filled heart beats, and only when it is more than half full: at M =
      // 3.7, heart 3 (fi = 0.7) scales with the pulse; at M = 3.5 it does not.
      const double s = M - di < 1 && fi > 0.5 ? 1 + 0.18 * P4 : 1.0;
      const Affine T = Affine::translate(x + r + di * (g + 2 * r), cy) * Affine::scale(s);
      // The empty heart is drawn first, and the filled part is drawn over it.
      fill_at(scene, T, empty, heart);
      if (fi > 0) {
        // The clip uses the same transform as the fill, so the rectangle, spelled in heart
        // coordinates, fills the heart from its left side by the share fi.
        scene.push_layer({}, 1.0f, T, heart);
        fill_at(scene, T, full, Rect{-1.3 * r, -1.3 * r, -1.3 * r + 2.6 * r * fi, 1.3 * r});
        scene.pop_layer();
      }
    }
    // The centred layout is S wide, so its centre lands at x + 1.225 S, the middle of the 0.45 S
    // band to the right of the hearts.
    if (show)
      draw_text(scene, pack_text(in, tv::format_m_ss(in.t), std::fmax(1.2 * r, 1.0), 0, S, Alignment::Center),
                x + 0.725 * S, cy - 0.6 * r, in.color("textColor"));
  }
};

class TvpBouncingBall final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-bouncing-ball", "Bouncing Ball",
                 "A ball bounces once per beat along a dotted path; distance traveled tracks progress.", kCat,
                 "#38bdf8", tags({"mood:playful"}, "energy:high"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 380, 180, 720, {},
                          {{"pathColor", "Path", "#3f3f46"},
                           {"ballColor", "Ball", "#38bdf8"},
                           {"ringColor", "Landing ring", "#7dd3fc"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const bool show = in.on("showText");
    // b is the ball radius, at least 4, and hb is the bounce height, 0.16 S.
    const double S = std::fmax(in.num("size"), 40.0), b = std::fmax(0.05 * S, 4.0), hb = 0.16 * S;
    const double tb = show ? 3 * b : 0.0, bh = hb + 2 * b + tb;
    const tv::BoxOrigin o = in.place(S, bh);
    // g is the ground line; a and e are the ends of the path, inset by one ball radius.
    const double x = o.x, y = o.y, g = y + bh - b, a = x + b, e = x + S - b, L = std::fmax(e - a, 1.0);
    const Color ball = in.color("ballColor"), lit = ball.with_alpha(a8(128)), path = in.color("pathColor", a8(204));
    // 25 path dots; each dot at or behind the progress point is drawn in the dimmed ball colour.
    for (int i = 0; i <= 24; ++i) fill(scene, i / 24.0 <= in.p ? lit : path, Circle{{a + (i / 24.0) * L, g + 0.4 * b}, 0.18 * b});
    // v is a parabola from 0 at phase 0 to 1 at phase 0.5 and back to 0; w = (1 − v)³ is 1 at a
    // landing and 0 at the top of the bounce.
    const double phi = in.phase(), v = 4 * phi * (1 - phi), w = powi(1 - v, 3);
    const double bx = a + in.p * L, by = g - hb * v;
    // The landing ring shows only near a landing (w > 0.3), and grows and fades as w rises.
    if (w > 0.3)
      stroke(scene, 2.0, in.color("ringColor", round255((w - 0.3) * 0.9)), Circle{{bx, g + 0.4 * b}, (1 + 1.5 * w) * b});
    // At a landing (w = 1) the ball squashes to 1.35 times wide and 0.7 times tall.
    fill_at(scene, Affine::translate(bx, by) * Affine::scale(1 + 0.35 * w, 1 - 0.3 * w),
            radial({-0.3 * b, -0.3 * b}, b, ball, ball.with_alpha(a8(179))), Circle{{0, 0}, b});
    // The centred layout starts at e − S / 2, so the clock is centred over the right end of the
    // path.
    if (show)
      draw_text(scene, pack_text(in, clock_pair(in, " / "), std::fmax(2 * b, 1.0), 0, S, Alignment::Center), e - S / 2,
                y, in.color("textColor"));
  }
};

class TvpLoadingBlocks final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-loading-blocks", "Loading Blocks",
                 "A retro LOADING... bar of fat blocks filling with progress; the last block blinks on the beat.",
                 kCat, "#34d399", tags({"mood:playful", "mood:nostalgic"}, "energy:mid"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 400, 180, 760, {"Blocks", 12, 4, 24},
                          {{"frameColor", "Frame", "#52525b"},
                           {"emptyColor", "Empty", "#27272a"},
                           {"fillColor", "Fill", "#34d399"},
                           {"textColor", "Text", "#fafaf9"}},
                          false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // u is the unit height, at least 8; pad is the inner margin, which is also the gap between
    // blocks.
    const double S = std::fmax(in.num("size"), 40.0), u = std::fmax(0.13 * S, 8.0), pad = 0.16 * u;
    const tv::BoxOrigin o = in.place(S, 2.2 * u);
    const double x = o.x, y = o.y;
    const Color text = in.color("textColor");
    // The percentage shown is progress × 100, rounded to a whole number.
    const std::string label = fmt::format("LOADING  {}%", to_i64(std::round(100 * in.p)));
    draw_text(scene, pack_text(in, label, std::fmax(0.62 * u, 1.0), 0.04 * u, S, Alignment::Center), x, y, text);
    const RoundedRect frame = rounded(x, y + 1.2 * u, x + S, y + 2.2 * u, 0.22 * u);
    fill(scene, in.color("emptyColor"), frame);
    stroke(scene, 2.0, in.color("frameColor"), frame);
    const uint64_t n = bounded_count(in, 1, 24);
    // The blocks share the frame's width: S = 400 with 12 blocks gives u = 52, pad = 8.32 and k =
    // (400 − 16.64 − 91.52) / 12 = 24.32.
    const double nd = static_cast<double>(n), k = std::fmax((S - 2 * pad - (nd - 1) * pad) / nd, 1.0);
    const double lit = in.p * nd;
    const Color on = in.color("fillColor"), blink = on.with_alpha(round255(0.6 + 0.4 * in.pulse(6)));
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Blocks are skipped unless lit exceeds their index; the negated test also skips every block
      // when lit is not a number.
      if (!(lit > di)) continue;
      const double bx = x + pad + di * (k + pad);
      // The last lit block blinks: at lit = 4.5, blocks 0–3 are solid and block 4 blinks; at
      // exactly 4, block 3 blinks.
      fill(scene, lit <= di + 1 ? blink : on, rounded(bx, y + 1.2 * u + pad, bx + k, y + 2.2 * u - pad, 0.25 * k));
    }
    // The clock is right-aligned within the label row, inset by the padding.
    const TextLayout clock = pack_text(in, tv::format_m_ss(in.t), 0.34 * u, 0, S, Alignment::Start);
    draw_text(scene, clock, x + S - pad - clock.width, y + 0.78 * u, text.with_alpha(a8(179)));
  }
};

class TvpComboCounter final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-combo-counter", "Combo Counter",
                 "An arcade combo counter \u2014 the elapsed-seconds number scale-pops on every beat, with x COMBO "
                 "styling.",
                 kCat, "#f472b6", tags({"mood:playful", "mood:euphoric"}, "energy:high"));
  }
  ConfigSchema schema() const override {
    return playful_schema("top-right", 160, 60, 360, {},
                          {{"numberColor", "Number", "#fde047"},
                           {"comboColor", "COMBO", "#f472b6"},
                           {"textColor", "Subscore", "#fafaf9"}},
                          false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double H = std::fmax(in.num("size"), 20.0);
    const tv::BoxOrigin o = in.place(2.6 * H, 1.7 * H);
    const double x = o.x, y = o.y, xr = x + 2.6 * H;
    // Any position whose name ends in "right" switches every line to right alignment.
    const bool right = in.str("position").ends_with("right");
    const Color combo = in.color("comboColor");
    auto layout = [&](const std::string& s, double size, double spacing, bool upper = false) {
      return pack_text(in, s, size, spacing, in.W, Alignment::Start, upper);
    };
    // The whole seconds elapsed, with a font that grows by up to 22 % with the pulse; the layout
    // is rebuilt at that size on each frame.
    const TextLayout number = layout(whole(std::fmax(in.t, 0.0)), (1 + 0.22 * in.pulse(5)) * H, 0.01 * H);
    const TextLayout times = layout("x", 0.5 * H, 0);
    // When right-aligned, the "x" and the number are measured together and placed so that they end
    // at the box's right edge.
    const double xx = right ? xr - (number.width + 0.1 * H + times.width) : x;
    // The number is centred vertically at 0.85 H within the box.
    const double yn = y + 0.85 * H - number.height / 2;
    // The "x" is dropped by 0.28 of the number's height, which brings it nearer the number's
    // baseline.
    draw_text(scene, times, xx, yn + 0.28 * number.height, combo);
    draw_text(scene, number, xx + times.width + 0.1 * H, yn, in.color("numberColor"));
    const TextLayout caption = layout("COMBO", 0.3 * H, 0.06 * H, true);
    // The caption sits 0.34 H above the number.
    draw_text(scene, caption, right ? xr - caption.width : x, yn - 0.34 * H, combo);
    const TextLayout clock = layout(clock_pair(in, " / "), 0.24 * H, 0);
    // The clock pair sits just below the number.
    draw_text(scene, clock, right ? xr - clock.width : x, yn + number.height + 0.05 * H,
              in.color("textColor", a8(204)));
  }
};

class TvpSlotWindow final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-slot-window", "Slot Window",
                 "A slot-machine window of rolling digit reels (M:SS) that snap on second changes with an overshoot "
                 "bounce.",
                 kCat, "#c084fc", tags({"mood:playful"}, "energy:mid"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-right", 200, 90, 420, {},
                          {{"windowColor", "Window", "#1c1917"},
                           {"frameColor", "Frame", "#c084fc"},
                           {"digitColor", "Digits", "#fafaf9"}},
                          false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Z = std::fmax(in.num("size"), 20.0);
    // rw is the reel width, hr the reel height, cw the colon's slot and g the gap between parts.
    const double rw = 0.28 * Z, hr = 0.5 * Z, cw = 0.12 * Z, g = 0.06 * Z;
    const double bw = 3 * rw + cw + 3 * g, bh = hr + 0.16 * Z;
    const tv::BoxOrigin o = in.place(bw, bh);
    const double x = o.x, y = o.y;
    const double tp = std::fmax(in.t, 0.0);
    // Whole minutes and whole seconds of the clamped time; t = 125.4 gives m = 2 and s = 5.
    const int64_t m = std::max<int64_t>(to_i64(std::floor(tp / 60)), 0);
    const int64_t s = std::max<int64_t>(to_i64(std::floor(std::fmod(tp, 60.0))), 0);
    // The reels show the last digit of the minutes and the two digits of the seconds, so 12:34
    // shows 2, 3 and 4.
    const int64_t digits[3] = {m % 10, s / 10, s % 10};
    // u is the fraction of the current second, and q runs from 0 to 1 during the first quarter of
    // each second.
    const double u = tp - std::trunc(tp), q = 4 * u;
    // The snap bounce is a damped sine of amplitude 0.06 Z: at u = 0.0625, q = 0.25, giving 0.06 Z
    // × 1 × exp(−3), or about 0.003 Z.
    const double e = u < 0.25 ? 0.06 * Z * std::sin(2 * kPi * q) * std::exp(-12 * q) : 0.0;
    const Color frame = in.color("frameColor"), window = in.color("windowColor"), digit = in.color("digitColor");
    fill(scene, frame.with_alpha(a8(46)), rounded(x, y, x + bw, y + bh, 0.06 * Z));
    // yd is the top of the digit text, shifted by the bounce e.
    const double yr = y + 0.08 * Z, yc = yr + 0.5 * hr, yd = yc - 0.35 * hr + e;
    // Reel 0 is followed by the colon slot, then reels 1 and 2, each separated by g.
    const double x0 = x + 0.03 * Z, x1 = x0 + rw + g + cw + g, x2 = x1 + rw + g;
    const double lefts[3] = {x0, x1, x2};
    for (int i = 0; i < 3; ++i) {
      const RoundedRect reel = rounded(lefts[i], yr, lefts[i] + rw, yr + hr, 0.04 * Z);
      fill(scene, window, reel);
      stroke(scene, 2.0, frame.with_alpha(a8(179)), reel);
      // The clip keeps each digit, and the ghost above it, inside its own reel.
      scene.push_layer({}, 1.0f, Affine::identity(), reel);
      draw_text(scene, pack_text(in, fmt::format("{}", digits[i]), 0.35 * Z, 0, rw, Alignment::Center), lefts[i], yd,
                digit);
      // While the bounce is more than half a unit, the previous digit shows faintly one
      // reel-height above; (d + 9) % 10 turns 0 into 9.
      if (std::fabs(e) > 0.5)
        draw_text(scene, pack_text(in, fmt::format("{}", (digits[i] + 9) % 10), 0.35 * Z, 0, rw, Alignment::Center),
                  lefts[i], yd - hr, digit.with_alpha(a8(89)));
      scene.pop_layer();
      // The colon is drawn once, with the first reel; its x = 0.03 + 0.28 + 0.06 + 0.06 = 0.43 Z,
      // the middle of the colon slot.
      if (i == 0)
        for (const double dy : {-0.18 * hr, 0.18 * hr}) fill(scene, frame, Circle{{x + 0.43 * Z, yc + dy}, 0.16 * cw});
    }
  }
};

class TvpBalloonGauge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-balloon-gauge", "Balloon Gauge",
                 "A balloon on a wavy string inflating with progress and bobbing with the beat; timecode tag on the "
                 "string.",
                 kCat, "#fb923c", tags({"mood:playful", "mood:dreamy"}, "energy:mid", "topic:party"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-left", 220, 100, 480, {},
                          {{"balloonColor", "Balloon", "#fb923c"},
                           {"stringColor", "String", "#a8a29e"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Z = std::fmax(in.num("size"), 40.0);
    const tv::BoxOrigin o = in.place(Z, 1.4 * Z);
    const double x = o.x, y = o.y;
    // The radius grows from 30 % to 100 % of 0.38 Z as progress goes from 0 to 1.
    const double R = 0.38 * Z * (0.3 + 0.7 * in.p);
    // The balloon bobs by ±0.03 Z, one cycle every in.B frames.
    const Point c{x + 0.5 * Z, y + 0.43 * Z + 0.03 * Z * std::sin(2 * kPi * in.f / in.B)};
    // K is the knot at the bottom of the balloon, and F is the foot of the string at the bottom of
    // the box.
    const Point K{c.x, c.y + R}, F{c.x, y + 1.4 * Z};
    const double sway = std::sin(2 * kPi * in.phase()), my = (F.y + K.y) / 2;
    const Color balloon = in.color("balloonColor");
    BezPath string;
    string.move_to(F);
    // The control points are mirrored about the string's midpoint, so the string makes an S that
    // flips direction as the phase sways.
    string.curve_to({c.x - 0.08 * Z * sway, my + 0.1 * Z}, {c.x + 0.08 * Z * sway, my - 0.1 * Z}, K);
    stroke(scene, std::fmax(0.012 * Z, 1.0), in.color("stringColor"), std::move(string));
    // The balloon is drawn as a circle squeezed to 92 % of its width and stretched to 105 % of its
    // height.
    fill_at(scene, Affine::translate(c.x, c.y) * Affine::scale(0.92, 1.05),
            radial({-0.3 * R, -0.3 * R}, 1.1 * R, balloon, balloon.with_alpha(a8(166))),
            Circle{{0, 0}, R});
    // A fixed white highlight at the upper left of the balloon.
    fill(scene, Color::rgba8(255, 255, 255, 89), Circle{{c.x - 0.3 * R, c.y - 0.35 * R}, 0.18 * R});
    // The knot is a small triangle hanging below K.
    fill(scene, balloon, polyline({K, {K.x - 0.12 * R, K.y + 0.16 * R}, {K.x + 0.12 * R, K.y + 0.16 * R}}, true));
    if (in.on("showText")) {
      const TextLayout tag = pack_text(in, clock_pair(in, " / "), 0.1 * Z, 0, in.W, Alignment::Start);
      // The tag sits just right of the string's vertical midpoint.
      const double tx = c.x + 0.08 * Z, ty = my - 0.04 * Z;
      // A pill behind the tag: 0.04 Z of padding and a corner radius of 0.4 times the text height.
      fill(scene, Color::rgba8(0x1c, 0x19, 0x17, 179),
           rounded(tx - 0.04 * Z, ty - 0.04 * Z, tx + tag.width + 0.04 * Z, ty + tag.height + 0.04 * Z, 0.4 * tag.height));
      draw_text(scene, tag, tx, ty, in.color("textColor"));
    }
  }
};

class TvpRocketRoute final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-rocket-route", "Rocket Route",
                 "A rocket flying a dotted arc from the launch flag to the finish flag; exhaust puffs on the beat.", kCat,
                 "#22d3ee", tags({"mood:playful", "mood:uplifting"}, "energy:high", "topic:space"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 420, 200, 760, {},
                          {{"arcColor", "Arc", "#3f3f46"},
                           {"rocketColor", "Rocket", "#e5e7eb"},
                           {"exhaustColor", "Exhaust", "#fb923c"},
                           {"textColor", "Text", "#fafaf9"}},
                          true);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Z = std::fmax(in.num("size"), 40.0);
    const tv::BoxOrigin o = in.place(Z, 0.44 * Z);
    const double x = o.x, y = o.y;
    // The route is a parabola: y = yb − (1 − P) × A × P, which is highest at P = 0.5, A / 4 = 0.32
    // Z above yb, i.e. at y + 0.08 Z.
    const double L = x + 0.06 * Z, K = std::fmax(0.88 * Z, 1.0), yb = y + 0.4 * Z, A = 1.28 * Z;
    auto route = [&](double P) { return Point{L + K * P, yb - (1 - P) * A * P}; };
    const Color exhaust = in.color("exhaustColor"), text = in.color("textColor");
    const Color done = exhaust.with_alpha(a8(128)), ahead = in.color("arcColor", a8(204));
    // 27 route dots; each dot at or behind the progress point is drawn in the dimmed exhaust
    // colour.
    for (int i = 0; i <= 26; ++i) {
      const double P = i / 26.0;
      fill(scene, in.p >= P ? done : ahead, Circle{route(P), 0.008 * Z});
    }
    // The flags stand on the start and end of the route; the finish flag takes the exhaust colour.
    const Point start = route(0), finish = route(1);
    draw_route_flag(scene, Z, start.x, start.y, text.with_alpha(a8(204)));
    draw_route_flag(scene, Z, finish.x, finish.y, exhaust);
    // The heading is taken from a point 0.02 further along the route. At the end of the route both
    // points coincide, and atan2(0, 0) = 0 leaves the rocket level.
    const Point pos = route(in.p), next = route(std::fmin(in.p + 0.02, 1.0));
    const double th = std::atan2(next.y - pos.y, next.x - pos.x), g = 0.05 * Z;
    const double e = in.pulse(5);
    if (e > 0.04)
      for (int i = 0; i < 3; ++i) {
        // Each puff is smaller than the one before and grows with the pulse; puffs of radius 0.3
        // or less are skipped.
        const double ri = (0.5 - 0.12 * i) * g * (0.6 + e);
        if (ri <= 0.3) continue;
        // The puffs trail behind the rocket, opposite its heading, at increasing distances.
        const double back = (1.2 + 0.7 * i) * g;
        fill(scene, exhaust.with_alpha(round255((0.9 - 0.25 * i) * e)),
             Circle{{pos.x - back * std::cos(th), pos.y - back * std::sin(th)}, ri});
      }
    // In the rocket's own frame, the body spans −g to 0.6 g along the heading, with the cone ahead
    // to 1.1 g and the window at the origin.
    const Affine T = Affine::translate(pos.x, pos.y) * Affine::rotate(th);
    fill_at(scene, T, in.color("rocketColor"), rounded(-g, -0.4 * g, 0.6 * g, 0.4 * g, 0.4 * g));
    fill_at(scene, T, exhaust, polyline({{0.6 * g, -0.4 * g}, {1.1 * g, 0}, {0.6 * g, 0.4 * g}}, true));
    fill_at(scene, T, Color::rgba8(0x38, 0xbd, 0xf8, 230), Circle{{0, 0}, 0.22 * g});
    // The clock follows the rocket just below it, clamped so its centre stays between 16 % and 84
    // % of the route.
    if (in.on("showText"))
      draw_text(scene, pack_text(in, clock_pair(in, " / "), std::fmax(0.05 * Z, 1.0), 0, Z, Alignment::Center),
                clamp_safe(pos.x, x + 0.16 * Z, x + 0.84 * Z) - 0.5 * Z, pos.y + 0.06 * Z, text);
  }
};

class TvpCandyProgress final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvp-candy-progress", "Candy Progress",
                 "A candy-cane progress tube with diagonal stripes that scroll beat-locked inside a rounded clip.", kCat,
                 "#f43f5e", tags({"mood:playful"}, "energy:high", "topic:party"));
  }
  ConfigSchema schema() const override {
    return playful_schema("bottom-center", 420, 180, 760, {},
                          {{"trackColor", "Track", "#27272a"},
                           {"stripeA", "Stripe A", "#f43f5e"},
                           {"stripeB", "Stripe B", "#fafaf9"},
                           {"textColor", "Text", "#fafaf9"}},
                          false);
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The tube height is at least 8.
    const double Z = std::fmax(in.num("size"), 40.0), ht = std::fmax(0.12 * Z, 8.0);
    const tv::BoxOrigin o = in.place(Z, 2.4 * ht);
    const double x = o.x, y = o.y;
    const Color a = in.color("stripeA"), b = in.color("stripeB");
    fill(scene, in.color("trackColor"), rounded(x, y, x + Z, y + ht, 0.5 * ht));
    // The fill width is S × progress, never negative.
    const double wf = std::fmax(Z * in.p, 0.0);
    if (wf > 1) {
      // The clip rounds the fill's own ends, so the stripes never spill past them.
      scene.push_layer({}, 1.0f, Affine::identity(), rounded(x, y, x + wf, y + ht, 0.5 * ht));
      fill(scene, a, Rect{x, y, x + wf, y + ht});
      // The tube is at most about seven periods long; the cap only guards against non-finite geometry.
      double x0 = x - ht - 1.4 * ht - 1.4 * ht * in.phase();
      // The stripe period is 1.4 ht. The start point moves left by one period over each phase
      // cycle, and since the pattern repeats every period, the wrap from phase 1 back to 0 does
      // not show.
      for (int guard = 0; x0 < x + wf + ht && guard < 256; ++guard, x0 += 1.4 * ht)
        fill(scene, b, polyline({{x0, y + ht}, {x0 + ht, y}, {x0 + 1.7 * ht, y}, {x0 + 0.7 * ht, y + ht}}, true));
      scene.pop_layer();
    }
    // Round caps at both ends of the full tube length, not of the fill: a ring in stripe A with a
    // dot in stripe B.
    for (const double end : {x, x + Z}) {
      fill(scene, a.with_alpha(a8(230)), Circle{{end, y + 0.5 * ht}, 0.525 * ht});
      fill(scene, b.with_alpha(a8(128)), Circle{{end, y + 0.5 * ht}, 0.225 * ht});
    }
    // The label shows the progress rounded to a whole percent, followed by the clock pair.
    const std::string label = fmt::format("{}%   {}", to_i64(std::round(in.p * 100)), clock_pair(in, " / "));
    draw_text(scene, pack_text(in, label, std::fmax(0.7 * ht, 1.0), 0.02 * ht, Z, Alignment::Center), x, y + 1.4 * ht,
              in.color("textColor"));
  }
};

}  // namespace

// Registers the ten playful visuals in a fixed order.
void add_tvpack_playful(TimeVisualList& out) {
  out.push_back(std::make_unique<TvpXpBar>());
  out.push_back(std::make_unique<TvpMuncherTrail>());
  out.push_back(std::make_unique<TvpHealthHearts>());
  out.push_back(std::make_unique<TvpBouncingBall>());
  out.push_back(std::make_unique<TvpLoadingBlocks>());
  out.push_back(std::make_unique<TvpComboCounter>());
  out.push_back(std::make_unique<TvpSlotWindow>());
  out.push_back(std::make_unique<TvpBalloonGauge>());
  out.push_back(std::make_unique<TvpRocketRoute>());
  out.push_back(std::make_unique<TvpCandyProgress>());
}

}  // namespace melvox::component

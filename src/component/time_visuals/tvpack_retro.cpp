// The Retro pack: imitations of old audio and pocket hardware (tape counters, VU meters,
// cassettes, radio dials, pagers, odometers, punch cards, scopes, metronomes, records).
#include <cmath>
#include <memory>
#include <numbers>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tvpack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tvpack;
// Angles throughout are in radians, and screen y grows downward, so negative angles point above
// the x axis.
constexpr double kPi = std::numbers::pi;
// Every visual in this pack is registered under this category through entry().
constexpr const char* kCat = "Retro";

// Puts the given mood tag first and adds the same four tags for energy, the two formats and the
// topic; the Pager builds its own list because it wants a different energy tag.
std::vector<std::string> tags(const char* mood) {
  return {mood, "energy:mid", "format:music", "format:podcast", "topic:retro"};
}

// One colour setting: the key later read back with in.color, the label shown to the user, and a
// default hex string.
struct ColourField {
  const char* key;
  const char* label;
  const char* def;
};

// position, size, the extra sliders, four colours, font: every member's settings in that order.
ConfigSchema retro_schema(const char* position, const char* size_label, double size, double lo, double hi,
                          std::initializer_list<ColourField> colours, const char* font = "oswald",
                          FieldList extra = {}) {
  // Each field helper takes the list by value and returns it extended, so f is moved in and
  // reassigned at every step; the extra fields land after size and before the colours.
  FieldList f;
  f = position_field(std::move(f), position);
  f = slider_field(std::move(f), "size", size_label, size, lo, hi, 1, "Layout");
  // The extra fields are moved one by one, which is why extra is taken by value.
  for (auto& e : extra) f.push_back(std::move(e));
  for (const ColourField& c : colours) f = color_field(std::move(f), c.key, c.label, c.def, "Colors");
  f = font_field(std::move(f), font);
  return {std::move(f)};
}

// A rounded rectangle whose radius is limited to half its shorter side.
RoundedRect rrect(double x0, double y0, double x1, double y1, double r) {
  // fabs lets the corners be given in either order. Example: a 100 by 40 box asked for radius 30
  // gets radius 20.
  const double limit = std::fmin(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 2;
  return RoundedRect(Rect{x0, y0, x1, y1}, std::fmin(r, limit));
}

// The gradient runs from a to b, so despite the name it is horizontal when a and b share a y, as
// the Radio Dial's glow does. Pad keeps the end colours beyond the two points.
render::LinearGradient vertical(Point a, Point b, std::vector<render::ColorStop> stops) {
  return render::LinearGradient{a, b, std::move(stops), render::Extend::Pad};
}

// Both circles share centre c and the inner radius is 0, so the stops run straight outward from c
// to radius r.
render::RadialGradient radial(Point c, double r, std::vector<render::ColorStop> stops) {
  return render::RadialGradient{c, 0.0, c, r, std::move(stops), render::Extend::Pad};
}

// Splits a packed 0xRRGGBB value into its three bytes, e.g. 0x102030 gives 16, 32, 48, then
// applies alpha, which is opaque by default.
Color fixed(uint32_t rgb, float a = 1.0f) {
  return Color::rgba8((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff).with_alpha(a);
}

// A text of line height 1 and start alignment, centred on cx by its measured width.
void centred_on(Scene& scene, const Inputs& in, const std::string& s, double size, double spacing, double max_w,
                double cx, double y, Color colour) {
  // The font comes from in.font(); max_w limits the layout width, and the measured width is what
  // the centring uses.
  const TextLayout l = in.text(s, in.font(), static_cast<float>(size), 1.0f, static_cast<float>(spacing),
                               static_cast<float>(max_w));
  draw_text(scene, l, cx - l.width / 2, y, colour);
}

// One rolling digit wheel clipped to its cell: floor(v) mod 10 at rest, rolled upward by the
// fraction of v towards the next digit.
void draw_odometer_digit(Scene& scene, FontRegistry& fonts, double v, std::string_view font, double x, double y,
                         double w, double h, Color colour) {
  // A non-finite value would turn into garbage digits, so it is shown as 0.
  if (!std::isfinite(v)) v = 0;
  // Example: v = 37.25 gives n = 37 and f = 0.25. The 7 is drawn a quarter cell higher, and the 8
  // sits one cell below it, a quarter of the way into view.
  const double n = std::floor(v);
  const double f = v - n;
  auto digit = [](double k) {
    // fmod keeps the sign of k, so a negative remainder is moved up by 10; for example, -3 becomes
    // 7. The clamp keeps the character within '0' to '9'.
    double d = std::fmod(k, 10.0);
    if (d < 0) d += 10;
    return std::string(1, static_cast<char>('0' + std::clamp(to_i32(d), 0, 9)));
  };
  // The clip to the cell hides the parts of both stacked digits that fall outside it; the layer
  // has to be popped once both are drawn.
  scene.push_layer({}, 1.0f, Affine::identity(), Rect{x, y, x + w, y + h});
  // Glyph height is 0.82 of the cell and the top offset is 0.09, so 0.09 + 0.82 + 0.09 fills the
  // cell and centres the digit at rest.
  const float size = static_cast<float>(0.82 * h);
  const TextLayout d0 = layout_text(fonts, digit(n), font, size, 1.0f, 0.0f, false, static_cast<float>(w), Alignment::Start);
  draw_text(scene, d0, x + w / 2 - d0.width / 2, y + 0.09 * h - f * h, colour);
  const TextLayout d1 =
      layout_text(fonts, digit(n + 1), font, size, 1.0f, 0.0f, false, static_cast<float>(w), Alignment::Start);
  draw_text(scene, d1, x + w / 2 - d1.width / 2, y + 0.09 * h - f * h + h, colour);
  scene.pop_layer();
}

// One cassette spool: the wound tape, the reel's rim, the hub and six teeth turned by `angle`.
void draw_reel_hub(Scene& scene, double cx, double cy, double r, double pack, double angle, Color pack_colour,
                   Color hub_colour) {
  // The wound tape never shrinks below the hub radius, so a nearly empty reel still shows a ring
  // under the hub. The hub is filled after the rim so it sits on top.
  fill(scene, pack_colour, Circle{{cx, cy}, std::fmax(pack, 0.28 * r)});
  stroke(scene, 1.2, hub_colour.with_alpha(0.4f), Circle{{cx, cy}, r});
  fill(scene, hub_colour, Circle{{cx, cy}, 0.28 * r});
  // Six teeth spaced 60 degrees apart, each running from 0.1r to 0.3r, so they poke just past the
  // hub's 0.28r edge.
  for (int k = 0; k < 6; ++k) {
    const double th = angle + k * kPi / 3;
    const double c = std::cos(th), s = std::sin(th);
    stroke(scene, 0.06 * r, hub_colour, Line{{cx + 0.1 * r * c, cy + 0.1 * r * s}, {cx + 0.3 * r * c, cy + 0.3 * r * s}});
  }
}

// Four digit wheels in a window; the three higher wheels jump between whole digits while the units
// wheel rolls continuously.
class TvrTapeCounter final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-tape-counter", "Tape Counter",
                 "A mechanical 4-digit reel counter in a rounded housing; the digits roll vertically as seconds tick.",
                 kCat, "#e7e0cf", tags("mood:nostalgic"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-right", "Size", 240, 100, 480,
                        {{"caseColor", "Housing", "#d9d2c0"},
                         {"wheelColor", "Wheels", "#1b1b1f"},
                         {"digitColor", "Digits", "#f2efe6"},
                         {"accentColor", "Accent", "#c0392b"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The size is floored at 40 so the housing never collapses; the housing is S wide and 0.55S
    // tall.
    const double S = std::fmax(in.num("size"), 40.0);
    const double bw = S, bh = 0.55 * S;
    const tv::BoxOrigin o = in.place(bw, bh);
    const Color housing = in.color("caseColor");
    // The housing fades to alpha 199 at its bottom edge.
    fill(scene, vertical({o.x, o.y}, {o.x, o.y + bh}, {{0.0f, housing}, {1.0f, housing.with_alpha(a8(199))}}),
         rrect(o.x, o.y, o.x + bw, o.y + bh, 0.06 * bw));
    // The window spans 0.84 of the width, exactly four cells of 0.21 each.
    fill(scene, in.color("wheelColor"), rrect(o.x + 0.08 * bw, o.y + 0.22 * bh, o.x + 0.92 * bw, o.y + 0.78 * bh, 0.03 * bw));
    // Negative in.t is treated as 0 so the integer division and modulo below never see negative
    // values.
    const double t = std::fmax(in.t, 0.0);
    const int64_t s = to_i64(std::floor(t));
    const double cw = 0.21 * bw, ch = 0.56 * bh;
    const Color digits = in.color("digitColor");
    // Example: in.t = 1234.5 gives s = 1234, so the wheels show 1, 2, 3 and the units wheel gets
    // 4.5, halfway from 4 to 5. Past 9999 the thousands wheel wraps because of the % 10.
    const int64_t place[] = {1000, 100, 10, 1};
    for (int i = 0; i < 4; ++i) {
      const double xi = o.x + 0.08 * bw + i * cw;
      // Thin 2-pixel separators are drawn between cells, so none is drawn before the first one.
      if (i >= 1) fill(scene, housing.with_alpha(a8(64)), Rect{xi - 1, o.y + 0.22 * bh, xi + 1, o.y + 0.78 * bh});
      // Only the last wheel gets a fractional value, so only it rolls between digits.
      const double v = i < 3 ? static_cast<double>((s / place[i]) % 10) : std::fmod(t, 10.0);
      draw_odometer_digit(scene, in.ctx.fonts, v, in.font(), xi, o.y + 0.22 * bh, cw, ch, digits);
    }
    // An accent dot sits on the window's right edge at alpha 230.
    fill(scene, in.color("accentColor", a8(230)), Circle{{o.x + 0.92 * bw, o.y + 0.5 * bh}, 0.022 * bw});
  }
};

// A quarter-circle meter whose needle angle follows in.p plus a small kick from in.pulse(5).
class TvrVuNeedle final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-vu-needle", "VU Needle",
                 "An analog VU meter panel; the needle tracks progress with a beat-kick jitter, timecode printed on "
                 "the dial.",
                 kCat, "#e8b84b", tags("mood:warm"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-right", "Size", 260, 120, 520,
                        {{"faceColor", "Dial face", "#f4e6b8"},
                         {"scaleColor", "Scale", "#3a2f1a"},
                         {"needleColor", "Needle", "#1a1a1a"},
                         {"redColor", "Red zone", "#c0392b"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 60.0);
    // The panel is S wide and 0.66S tall.
    const double bh = 0.66 * S;
    const tv::BoxOrigin o = in.place(S, bh);
    // The pivot sits just below the panel's bottom edge, so only the upper part of the needle is
    // seen on the face.
    const Point P{o.x + 0.5 * S, o.y + 1.02 * bh};
    const double R = 0.78 * bh;
    // Maps u from 0 to 1 onto angles from -135 to -45 degrees, a 90-degree arc above the pivot; u
    // = 0.5 points straight up.
    auto theta = [](double u) { return -3 * kPi / 4 + u * kPi / 2; };
    auto at = [&](double r, double a) { return Point{P.x + r * std::cos(a), P.y + r * std::sin(a)}; };
    // The outer bezel has a fixed dark colour that no setting changes.
    fill(scene, fixed(0x2a2622), rrect(o.x, o.y, o.x + S, o.y + bh, 0.04 * S));
    const Color face = in.color("faceColor");
    fill(scene, vertical({o.x, o.y}, {o.x, o.y + bh}, {{0.0f, face}, {1.0f, face.with_alpha(a8(209))}}),
         rrect(o.x + 0.04 * S, o.y + 0.04 * S, o.x + 0.96 * S, o.y + bh - 0.04 * S, 0.03 * S));
    std::vector<Point> scale_pts;
    // 41 points cover the arc in 40 equal steps.
    for (int i = 0; i <= 40; ++i) scale_pts.push_back(at(R, theta(i / 40.0)));
    const Color scale = in.color("scaleColor");
    stroke(scene, 0.012 * S, scale, polyline(scale_pts));
    // Points 32 to 40 are the last fifth of the arc (u from 0.8 to 1), drawn thicker in the red
    // colour over the scale.
    stroke(scene, 0.018 * S, in.color("redColor"), polyline({scale_pts.begin() + 32, scale_pts.end()}));
    // Eleven ticks at steps of 0.1. Those at 0, 0.5 and 1 are major: they are thicker and reach in
    // to 0.9R instead of 0.94R.
    for (int j = 0; j <= 10; ++j) {
      const bool major = j % 5 == 0;
      const double a = theta(j / 10.0);
      stroke(scene, major ? 1.8 : 0.9, scale, Line{at(R, a), at((major ? 0.9 : 0.94) * R, a)});
    }
    // The clamp keeps the kick from pushing the needle off either end of the scale.
    const double u = clamp_safe(in.p + 0.06 * in.pulse(5), 0.0, 1.0);
    const Color needle = in.color("needleColor");
    stroke(scene, 0.018 * S, needle, Line{P, at(0.96 * R, theta(u))});
    fill(scene, needle, Circle{P, 0.03 * S});
    centred_on(scene, in, "VU", 0.07 * S, 0.0, S, o.x + 0.5 * S, o.y + 0.18 * bh, scale.with_alpha(a8(179)));
    const double z = static_cast<float>(0.085 * S);
    // The in.t timecode sits lower on the face, with letter spacing of a tenth of its size.
    centred_on(scene, in, tv::format_m_ss(in.t), z, 0.1 * z, S, o.x + 0.5 * S, o.y + 0.62 * bh, scale);
  }
};

// Two reels trade wound tape according to in.p, while their teeth turn in opposite directions by
// an angle set by in.f over in.B.
class TvrCassetteWindow final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-cassette-window", "Cassette Window",
                 "A cassette shell window with two spools that swap fullness as the song plays; spokes turn "
                 "beat-locked.",
                 kCat, "#8a6f4a", tags("mood:nostalgic"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-center", "Size", 300, 140, 560,
                        {{"shellColor", "Shell", "#2b2622"},
                         {"windowColor", "Window", "#0f0d0c"},
                         {"tapeColor", "Tape", "#6b4a2a"},
                         {"hubColor", "Hubs / text", "#e7dcc6"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const double bh = 0.62 * S;
    const tv::BoxOrigin o = in.place(S, bh);
    fill(scene, in.color("shellColor"), rrect(o.x, o.y, o.x + S, o.y + bh, 0.05 * S));
    fill(scene, in.color("windowColor"),
         rrect(o.x + 0.14 * S, o.y + 0.18 * bh, o.x + 0.86 * S, o.y + 0.64 * bh, 0.04 * S));
    const double r = 0.22 * bh;
    const Point L{o.x + 0.32 * S, o.y + 0.41 * bh}, Q{o.x + 0.68 * S, o.y + 0.41 * bh};
    // That ratio times a quarter turn: each whole unit of in.f / in.B turns the teeth 90 degrees.
    const double a = 2 * kPi * 0.25 * in.f / in.B;
    const Color tape = in.color("tapeColor"), hub = in.color("hubColor");
    // The left pack shrinks from 0.92r to 0.3r as in.p goes from 0 to 1, and the right pack grows
    // by the same amount, so the two radii always add up to 1.22r. At in.p = 0.5 both are 0.61r.
    draw_reel_hub(scene, L.x, L.y, r, 0.92 * r - 0.62 * r * in.p, a, tape, hub);
    // The right reel turns with the negated angle, opposite to the left one.
    draw_reel_hub(scene, Q.x, Q.y, r, 0.3 * r + 0.62 * r * in.p, -a, tape, hub);
    // A strand of tape joins the two reels 0.7r below their centres, from the left rim to the
    // right rim.
    stroke(scene, 2, tape.with_alpha(0.8f), Line{{L.x + r, L.y + 0.7 * r}, {Q.x - r, L.y + 0.7 * r}});
    const double z = static_cast<float>(0.12 * bh);
    // Shows in.t and in.D, each formatted with format_m_ss and joined by a slash.
    centred_on(scene, in, tv::format_m_ss(in.t) + " / " + tv::format_m_ss(in.D), z, 0.1 * z, S, o.x + 0.5 * S,
               o.y + 0.74 * bh, hub);
  }
};

// A needle moves along a tick scale on the left 0.74 of the panel; the right part holds a dark LCD
// box with the timecode.
class TvrRadioDial final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-radio-dial", "Radio Dial",
                 "A horizontal tuning dial with a frequency-style tick scale; the needle slides with progress, "
                 "timecode in an LCD box.",
                 kCat, "#d98a2b", tags("mood:warm"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-center", "Width", 420, 200, 760,
                        {{"panelColor", "Panel", "#1f1c18"},
                         {"scaleColor", "Scale", "#e7dcc6"},
                         {"needleColor", "Needle", "#e74c3c"},
                         {"glowColor", "Glow", "#d98a2b"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 120.0);
    const double bh = 0.3 * S;
    const tv::BoxOrigin o = in.place(S, bh);
    // The scale runs from 0.04S to 0.78S; the LCD box uses 0.82S to 0.98S.
    const double x0 = o.x + 0.04 * S, x1 = o.x + 0.78 * S, yb = o.y + 0.46 * bh;
    fill(scene, in.color("panelColor"), rrect(o.x, o.y, o.x + S, o.y + bh, 0.12 * bh));
    const Color glow = in.color("glowColor");
    // The glow runs horizontally, clear at both scale ends and peaking at alpha 56 in the middle.
    fill(scene,
         vertical({x0, yb}, {x1, yb},
                  {{0.0f, glow.with_alpha(0.0f)}, {0.5f, glow.with_alpha(a8(56))}, {1.0f, glow.with_alpha(0.0f)}}),
         Rect{x0, o.y + 0.18 * bh, x1, o.y + 0.74 * bh});
    const Color scale = in.color("scaleColor");
    stroke(scene, 1.6, scale, Line{{x0, yb}, {x1, yb}});
    // 25 ticks. Every fourth one is major, giving seven major ticks at 0, 4, ... 24.
    for (int i = 0; i <= 24; ++i) {
      const double xi = x0 + i * (x1 - x0) / 24;
      const bool major = i % 4 == 0;
      stroke(scene, major ? 1.6 : 0.8, scale.with_alpha(major ? a8(230) : a8(128)),
             Line{{xi, yb}, {xi, yb - (major ? 0.22 : 0.12) * bh}});
    }
    // The needle's x is a straight interpolation by in.p along the scale.
    const double nx = x0 + (x1 - x0) * in.p;
    const double rg = 0.32 * bh;
    // k swings between 0.75 and 1 with the absolute sine of 2π times in.f / in.B, so the glow
    // alpha 0.55k stays between about 0.41 and 0.55.
    const double k = 0.75 + 0.25 * std::fabs(std::sin(2 * kPi * in.f / in.B));
    // Skips building a radial gradient with zero radius.
    if (rg > 0)
      fill(scene, radial({nx, yb}, rg, {{0.0f, glow.with_alpha(quantize_alpha(std::fmin(0.55 * k, 1.0)))}, {1.0f, glow.with_alpha(0.0f)}}),
           Circle{{nx, yb}, rg});
    stroke(scene, 2.4, in.color("needleColor"), Line{{nx, o.y + 0.12 * bh}, {nx, o.y + 0.8 * bh}});
    // The LCD background and its green digits use fixed colours, not settings.
    fill(scene, fixed(0x0b1f12), rrect(o.x + 0.82 * S, o.y + 0.24 * bh, o.x + 0.98 * S, o.y + 0.76 * bh, 0.08 * bh));
    const double z = static_cast<float>(0.34 * bh);
    // Centred at 0.9S, the middle of the LCD box, and limited to 0.2S wide.
    centred_on(scene, in, tv::format_m_ss(in.t), z, 0.08 * z, 0.2 * S, o.x + 0.9 * S, o.y + 0.3 * bh, fixed(0x7cfc9a));
  }
};

// A pill-shaped LCD that shows minutes and seconds on either side of a blinking colon, next to a
// battery whose fill shrinks as in.p grows.
class TvrPagerLcd final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-pager-lcd", "Pager LCD",
                 "A green-grey LCD pill with blocky timecode, a colon that blinks on the beat, and a battery that "
                 "drains with remaining time.",
                 kCat, "#7c9c6a", {"mood:gritty", "energy:low", "format:music", "format:podcast", "topic:retro"});
  }
  ConfigSchema schema() const override {
    return retro_schema("top-right", "Size", 240, 120, 480,
                        {{"caseColor", "Case", "#3a3f36"},
                         {"lcdColor", "LCD", "#8ba87a"},
                         {"textColor", "Digits", "#1c2618"},
                         {"battColor", "Battery", "#1c2618"}},
                        "teko");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const double bh = 0.42 * S;
    const tv::BoxOrigin o = in.place(S, bh);
    // A radius of half the height makes both ends fully round.
    fill(scene, in.color("caseColor"), rrect(o.x, o.y, o.x + S, o.y + bh, 0.5 * bh));
    const Color lcd = in.color("lcdColor");
    fill(scene, vertical({o.x, o.y}, {o.x, o.y + bh}, {{0.0f, lcd}, {1.0f, lcd.with_alpha(a8(209))}}),
         rrect(o.x + 0.18 * bh, o.y + 0.18 * bh, o.x + S - 0.18 * bh, o.y + bh - 0.18 * bh, 0.12 * bh));
    // The clock is split at the first colon so the colon can be drawn, and dimmed, on its own.
    // Without a colon, both halves fall back to "00".
    const std::string clock = tv::format_mm_ss(in.t);
    const size_t colon = clock.find(':');
    const std::string minutes = colon == std::string::npos ? "00" : clock.substr(0, colon);
    const std::string seconds = colon == std::string::npos ? "00" : clock.substr(colon + 1);
    const double cx = o.x + 0.5 * S, ty = o.y + 0.24 * bh, z = 0.5 * bh;
    const Color text = in.color("textColor");
    centred_on(scene, in, minutes, z, 0.0, S, cx - 0.34 * bh, ty, text);
    // The colon is at full strength while in.phase() is below 0.5 and nearly faded (alpha 38) for
    // the rest of the cycle.
    centred_on(scene, in, ":", z, 0.0, 0.2 * S, cx - 0.06 * bh, ty - 0.02 * bh,
               in.phase() < 0.5 ? text : text.with_alpha(a8(38)));
    centred_on(scene, in, seconds, z, 0.0, S, cx + 0.3 * bh, ty, text);
    const double cw = 0.16 * S, ch = 0.3 * bh;
    // The battery is right-aligned inside the LCD: the LCD's inner right edge, minus a 0.1bh
    // margin, minus the battery width.
    const double bx = (o.x + S - 0.18 * bh) - 0.1 * bh - cw, by = o.y + 0.16 * bh;
    const Color batt = in.color("battColor");
    stroke(scene, 1.4, batt, rrect(bx, by, bx + cw, by + ch, 2));
    // The terminal nub sticks out 12% of the battery width on the right.
    fill(scene, batt, Rect{bx + cw, by + 0.3 * ch, bx + 1.12 * cw, by + 0.7 * ch});
    // The fill shrinks from cw - 4 at in.p = 0 to nothing at in.p = 1, inset 2 pixels on each
    // side. Widths of half a pixel or less are skipped, leaving an empty outline.
    const double fw = (cw - 4) * (1 - in.p);
    if (fw > 0.5) fill(scene, batt, Rect{bx + 2, by + 2, bx + 2 + fw, by + ch - 2});
  }
};

// A row of n wheels showing in.t in decimal; the higher wheels step whole digits and only the last
// one rolls.
class TvrOdometer final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-odometer", "Odometer",
                 "A rolling odometer strip of elapsed seconds; the last digit rolls perpetually like a trip meter.",
                 kCat, "#c9c2b2", tags("mood:nostalgic"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-left", "Size", 280, 120, 560,
                        {{"frameColor", "Frame", "#161616"},
                         {"wheelColor", "Wheels", "#e6e1d4"},
                         {"digitColor", "Digits", "#161616"},
                         {"lastColor", "Last digit", "#c0392b"}},
                        "oswald", slider_field({}, "digits", "Digits", 5, 3, 7, 1, "Layout"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    // The digit count is clamped to the slider's 3 to 7 range.
    const uint64_t n = std::clamp<uint64_t>(in.count("digits"), 3, 7);
    // Example: S = 280 and n = 5 give cells g = 56 and border d = 7.84, so the box is 295.68 by
    // 99.68.
    const double g = S / static_cast<double>(n), d = 0.14 * g;
    const double bw = S + 2 * d, bh = 1.5 * g + 2 * d;
    const tv::BoxOrigin o = in.place(bw, bh);
    const double x1 = o.x + d, y1 = o.y + d, y2 = y1 + 1.5 * g;
    const double t = std::fmax(in.t, 0.0);
    const Color frame = in.color("frameColor"), wheel = in.color("wheelColor");
    fill(scene, frame, rrect(o.x, o.y, o.x + bw, o.y + bh, 0.6 * d));
    // One shared shading: dark bands at the top and bottom 18% of each wheel, the wheel colour
    // between. Only y matters, so x is 0.
    const render::LinearGradient shade = vertical(
        {0, y1}, {0, y2},
        {{0.0f, frame.with_alpha(a8(140))}, {0.18f, wheel}, {0.82f, wheel}, {1.0f, frame.with_alpha(a8(140))}});
    for (uint64_t i = 0; i < n; ++i) {
      const double xi = x1 + static_cast<double>(i) * g;
      fill(scene, shade, Rect{xi, y1, xi + g, y2});
      if (i >= 1) fill(scene, frame.with_alpha(a8(128)), Rect{xi - 0.6, y1, xi + 0.6, y2});
      const bool last = i == n - 1;
      // The leftmost wheel carries the highest power of ten.
      const double place = std::pow(10.0, static_cast<double>(n - 1 - i));
      // Example: n = 5 and in.t = 123.4 give 0, 0, 1, 2 on the stepped wheels and 3.4 on the last
      // one.
      const double v = last ? std::fmod(t, 10.0) : std::fmod(std::floor(t / place), 10.0);
      draw_odometer_digit(scene, in.ctx.fonts, v, in.font(), xi, y1, g, 1.5 * g,
                          in.color(last ? "lastColor" : "digitColor"));
    }
    const Color white = fixed(0xffffff);
    // A white gloss over the top 0.6g of the strip fades out downward.
    fill(scene, vertical({0, y1}, {0, y1 + 0.6 * g}, {{0.0f, white.with_alpha(a8(46))}, {1.0f, white.with_alpha(0.0f)}}),
         Rect{x1, y1, x1 + S, y1 + 0.6 * g});
  }
};

// A grid of holes filled row by row up to a count set by in.p; the next hole is shown pulsing, and
// the timecode is printed below.
class TvrPunchCard final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-punch-card", "Punch Card",
                 "A small card with a grid of holes that punch out row by row with progress; the current hole pulses "
                 "on the beat.",
                 kCat, "#cdb892", tags("mood:nostalgic"));
  }
  ConfigSchema schema() const override {
    // Column and row sliders go into the Layout group ahead of the colours.
    FieldList extra = slider_field({}, "cols", "Columns", 12, 6, 20, 1, "Layout");
    extra = slider_field(std::move(extra), "rows", "Rows", 6, 3, 10, 1, "Layout");
    return retro_schema("bottom-right", "Width", 280, 140, 520,
                        {{"cardColor", "Card", "#d9c8a3"},
                         {"holeColor", "Hole", "#26211a"},
                         {"activeColor", "Active", "#c0392b"},
                         {"textColor", "Text", "#26211a"}},
                        "oswald", std::move(extra));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 100.0);
    // These clamps (4 to 24 and 2 to 14) are wider than the sliders' 6 to 20 and 3 to 10.
    const uint64_t cols = std::clamp<uint64_t>(in.count("cols"), 4, 24);
    const uint64_t rows = std::clamp<uint64_t>(in.count("rows"), 2, 14);
    // The holes take 0.9 of the width, leaving 0.05S margins on each side.
    const double c = 0.9 * S / static_cast<double>(cols);
    // The height is 0.7 cells of top margin, the rows, then room for the text line.
    const double bh = (static_cast<double>(rows) + 2.4) * c;
    const tv::BoxOrigin o = in.place(S, bh);
    // A closed outline with the top-left corner cut off diagonally over 0.9 cells.
    fill(scene, in.color("cardColor"),
         polyline({{o.x + 0.9 * c, o.y}, {o.x + S, o.y}, {o.x + S, o.y + bh}, {o.x, o.y + bh}, {o.x, o.y + 0.9 * c}}, true));
    // Example: 6 rows by 12 columns and in.p = 0.5 give N = 36, so holes 0 to 35 are punched and
    // hole 36 is active. At in.p = 1, N equals the hole count and no hole is active.
    const uint64_t N = to_u64(std::floor(static_cast<double>(rows * cols) * in.p));
    const double pulse = in.pulse(5);
    const Color hole = in.color("holeColor"), active = in.color("activeColor");
    for (uint64_t i = 0; i < rows; ++i) {
      for (uint64_t j = 0; j < cols; ++j) {
        // Row-major index, so holes punch left to right and then top to bottom.
        const uint64_t k = i * cols + j;
        const Point centre{o.x + 0.05 * S + (static_cast<double>(j) + 0.5) * c,
                           o.y + 0.7 * c + (static_cast<double>(i) + 0.5) * c};
        if (k < N) {
          fill(scene, hole, Circle{centre, 0.3 * c});
        } else if (k == N) {
          if (0.6 * c > 0)
            fill(scene, radial(centre, 0.6 * c, {{0.0f, active.with_alpha(a8(112))}, {1.0f, active.with_alpha(0.0f)}}),
                 Circle{centre, 0.6 * c});
          // The active dot's radius scales with in.pulse(5) and never drops below 1 pixel.
          fill(scene, active, Circle{centre, std::fmax((0.5 + 0.6 * pulse) * 0.3 * c, 1.0)});
        } else {
          // Unpunched holes are faint outlines only.
          stroke(scene, 0.8, hole.with_alpha(a8(64)), Circle{centre, 0.3 * c});
        }
      }
    }
    // The text sits one cell below the last row, showing in.t and in.D.
    centred_on(scene, in, tv::format_m_ss(in.t) + " / " + tv::format_m_ss(in.D), 0.9 * c, 0.09 * c, S,
               o.x + 0.5 * S, o.y + (static_cast<double>(rows) + 1) * c, in.color("textColor"));
  }
};

// A round screen with a grid and a sine trace clipped to the screen; the timecode is drawn outside
// the clip.
class TvrOscilloscope final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-oscilloscope", "Oscilloscope",
                 "A small round CRT scope with a beat-locked sine trace and phosphor glow; timecode etched in the "
                 "corner.",
                 kCat, "#3ef08a", tags("mood:gritty"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-right", "Size", 240, 120, 480,
                        {{"bezelColor", "Bezel", "#23211c"},
                         {"screenColor", "Screen", "#06140b"},
                         {"traceColor", "Trace", "#3ef08a"},
                         {"gridColor", "Grid", "#1d6b3f"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(S, S);
    const Point C{o.x + 0.5 * S, o.y + 0.5 * S};
    // The screen is 0.86 of the bezel radius, leaving a bezel ring.
    const double r = 0.86 * 0.5 * S;
    fill(scene, in.color("bezelColor"), Circle{C, 0.5 * S});
    fill(scene, in.color("screenColor"), Circle{C, r});
    // The clip keeps the grid lines, which reach the full radius, and the trace inside the screen
    // circle. It is popped before the timecode, so the text is not clipped.
    scene.push_layer({}, 1.0f, Affine::identity(), Circle{C, r});
    const Color grid = in.color("gridColor", a8(128));
    // Five horizontal and five vertical lines at offsets in multiples of 0.425r.
    for (int q = -2; q <= 2; ++q) {
      const double off = q * 0.5 * r * 0.85;
      stroke(scene, 0.7, grid, Line{{C.x - r, C.y + off}, {C.x + r, C.y + off}});
      stroke(scene, 0.7, grid, Line{{C.x + off, C.y - r}, {C.x + off, C.y + r}});
    }
    // Cycles across the trace: 1.5 at in.p = 0, rising to 4 at in.p = 1.
    const double Q = 1.5 + 2.5 * in.p;
    const double A = 1.7 * r;
    // Amplitude is half the radius times 0.7 to 1, depending on in.pulse(4).
    const double amp = (0.7 + 0.3 * in.pulse(4)) * 0.5 * r;
    std::vector<Point> pts;
    pts.reserve(81);
    for (int i = 0; i <= 80; ++i) {
      const double u = i / 80.0;
      // The phase term, 2π times in.f / in.B, slides the wave sideways as that ratio grows.
      pts.push_back({C.x - A / 2 + u * A, C.y + amp * std::sin(2 * kPi * Q * u + 2 * kPi * in.f / in.B)});
    }
    const BezPath trace = polyline(pts);
    const Color tc = in.color("traceColor");
    // A wide faint stroke under a thin full one makes the glow.
    stroke(scene, 0.05 * S, tc.with_alpha(a8(46)), trace);
    stroke(scene, 0.012 * S, tc, trace);
    scene.pop_layer();
    const double z = static_cast<float>(0.085 * S);
    centred_on(scene, in, tv::format_m_ss_cc(in.t), z, 0.08 * z, 0.6 * S, C.x, C.y + 0.62 * r, tc.with_alpha(a8(217)));
  }
};

// A triangular body with a wand pivoting near its base; the wand angle comes from the swing
// setting and the sine of π times in.f / in.B.
class TvrMetronomeWand final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-metronome-wand", "Metronome Wand",
                 "A classic metronome pyramid whose wand swings one tick per beat; a tempo plaque shows the timecode.",
                 kCat, "#9a6a3a", tags("mood:playful"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-center", "Size", 260, 120, 520,
                        {{"bodyColor", "Body", "#7a4f2c"},
                         {"faceColor", "Face", "#e7dcc6"},
                         {"wandColor", "Wand", "#1c1c1c"},
                         {"weightColor", "Weight / accent", "#c0392b"}},
                        "oswald", slider_field({}, "swing", "Swing", 32, 8, 55, 1, "Motion"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double E = std::fmax(in.num("size"), 80.0);
    const double F = 0.7 * E;
    // The box is 0.7E wide and E tall.
    const tv::BoxOrigin o = in.place(F, E);
    const double cx = o.x + 0.5 * F;
    // The body and the inset face are both closed triangles that share the apex column cx.
    fill(scene, in.color("bodyColor"),
         polyline({{cx, o.y + 0.06 * E}, {o.x + 0.94 * F, o.y + E}, {o.x + 0.06 * F, o.y + E}}, true));
    fill(scene, in.color("faceColor"),
         polyline({{cx, o.y + 0.16 * E}, {o.x + 0.78 * F, o.y + 0.92 * E}, {o.x + 0.22 * F, o.y + 0.92 * E}}, true));
    // Degrees are clamped to 2 to 60 and converted to radians. The sine crosses zero at each whole
    // unit of in.f / in.B and peaks halfway between, swinging side to side. Example: a swing of 32
    // at ratio 0.5 gives 32 degrees to the right.
    const double th = clamp_safe(in.num("swing"), 2.0, 60.0) * kPi / 180 * std::sin(kPi * in.f / in.B);
    // The pivot sits at 0.84E, and the wand points up from it, so the tip's y is V.y minus L
    // cos(th).
    const Point V{cx, o.y + 0.84 * E};
    const double L = 0.74 * E;
    const Color wand = in.color("wandColor");
    stroke(scene, 0.018 * E, wand, Line{V, {cx + L * std::sin(th), V.y - L * std::cos(th)}});
    // The weight rides 62% of the way along the wand.
    const Point w{cx + 0.62 * L * std::sin(th), V.y - 0.62 * L * std::cos(th)};
    fill(scene, in.color("weightColor"), rrect(w.x - 0.05 * E, w.y - 0.035 * E, w.x + 0.05 * E, w.y + 0.035 * E, 0.015 * E));
    // The pivot cap is drawn last so it covers the wand's base.
    fill(scene, wand, Circle{V, 0.025 * E});
    centred_on(scene, in, tv::format_m_ss(in.t), 0.09 * E, 0.009 * E, F, cx, o.y + 0.3 * E, wand.with_alpha(a8(217)));
  }
};

// A record with grooves, a sheen that orbits with π times in.f / in.B, a label with in.t, and a
// tonearm whose tip moves inward with in.p.
class TvrVinylDeck final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvr-vinyl-deck", "Vinyl Deck",
                 "A top-down record whose tonearm tracks inward with progress; grooves as thin rings, spinning "
                 "beat-locked, label shows the time.",
                 kCat, "#1a1a1a", tags("mood:nostalgic"));
  }
  ConfigSchema schema() const override {
    return retro_schema("bottom-right", "Size", 280, 120, 540,
                        {{"vinylColor", "Vinyl", "#171717"},
                         {"labelColor", "Label", "#c0392b"},
                         {"armColor", "Tonearm", "#d4d4d4"},
                         {"textColor", "Text", "#fafaf9"}});
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(S, S);
    const Point C{o.x + 0.5 * S, o.y + 0.5 * S};
    // The record's radius is 0.45S.
    const double Rv = 0.9 * 0.5 * S;
    const Color vinyl = in.color("vinylColor");
    // The outer 15% of the record darkens toward its rim.
    fill(scene, radial(C, Rv, {{0.0f, vinyl}, {0.85f, vinyl}, {1.0f, vinyl.with_alpha(a8(179))}}), Circle{C, Rv});
    // Nine rings from 0.42Rv out to 0.95Rv, in steps of 0.06625Rv.
    for (int i = 0; i <= 8; ++i)
      stroke(scene, 0.8, fixed(0x3a3a3a, a8(153)), Circle{C, (0.42 + i * 0.125 * 0.53) * Rv});
    // The sheen orbits at 0.7Rv and moves half a turn per unit of in.f / in.B.
    const double phi = kPi * in.f / in.B;
    const Point M{C.x + 0.7 * Rv * std::cos(phi), C.y + 0.7 * Rv * std::sin(phi)};
    const Color white = fixed(0xffffff);
    fill(scene, radial(M, 0.5 * Rv, {{0.0f, white.with_alpha(a8(26))}, {1.0f, white.with_alpha(0.0f)}}),
         Circle{M, 0.5 * Rv});
    fill(scene, in.color("labelColor"), Circle{C, 0.32 * Rv});
    fill(scene, fixed(0x0a0a0a), Circle{C, 0.032 * Rv});
    // The time sits above the spindle, limited to the label's diameter.
    centred_on(scene, in, tv::format_m_ss(in.t), 0.224 * Rv, 0.0224 * Rv, 0.64 * Rv, C.x, C.y - 0.112 * Rv,
               in.color("textColor"));
    const Point A{o.x + 0.96 * S, o.y + 0.08 * S};
    // The stylus starts at the outer groove (0.95Rv) when in.p = 0 and reaches 0.336Rv, just
    // outside the label, at in.p = 1, always level with the centre.
    const Point D{C.x + 0.95 * Rv + (1.05 * 0.32 * Rv - 0.95 * Rv) * in.p, C.y};
    const Color arm = in.color("armColor");
    stroke(scene, 0.018 * S, arm, Line{A, D});
    fill(scene, arm, Circle{A, 0.03 * S});
    fill(scene, fixed(0x1c1c1c), Circle{D, 0.022 * S});
  }
};

}  // namespace

// Appends a fresh instance of each of the ten visuals, in this order, as unique_ptrs owned by the
// list.
void add_tvpack_retro(TimeVisualList& out) {
  out.push_back(std::make_unique<TvrTapeCounter>());
  out.push_back(std::make_unique<TvrVuNeedle>());
  out.push_back(std::make_unique<TvrCassetteWindow>());
  out.push_back(std::make_unique<TvrRadioDial>());
  out.push_back(std::make_unique<TvrPagerLcd>());
  out.push_back(std::make_unique<TvrOdometer>());
  out.push_back(std::make_unique<TvrPunchCard>());
  out.push_back(std::make_unique<TvrOscilloscope>());
  out.push_back(std::make_unique<TvrMetronomeWand>());
  out.push_back(std::make_unique<TvrVinylDeck>());
}

}  // namespace melvox::component

// A round analog watch: the hour hand shows the song's progress (one turn per song), the
// minute and second hands the elapsed time, and a subdial hand turns with the tempo.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/text.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using render::Affine;
using render::Circle;
using render::Color;
using render::Point;

constexpr double kPi = std::numbers::pi;
// Converts degrees to radians. It is used for the numeral positions and for each hand's rotation.
double radians(double degrees) { return degrees * (kPi / 180.0); }

// A time visual drawn inside a square box whose side is the `size` setting. Every length is a
// fraction of the radius R, so the whole watch scales with that one value.
class AnalogWatch final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "analog-watch", "Analog Watch",
        "Swiss-style analog watch \u2014 three hands sweep with the song, beat subdial at 6 o'clock.");
    m.category = "Minimal";
    m.accent = "#d4d4d4";
    m.tags = {"mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:luxury"};
    return m;
  }

  // Position and size place the square box. The font is used for the four numerals and for the
  // timecode below the hub.
  ConfigSchema schema() const override {
    FieldList f;
    f = select_field(std::move(f), "position", "Position", "bottom-right", tv::position_pairs(), "Layout");
    f = slider_field(std::move(f), "size", "Size", 260, 100, 540, 1, "Layout");
    f = color_field(std::move(f), "bezelColor", "Bezel", "#d4d4d4", "Colors");
    f = color_field(std::move(f), "faceColor", "Face", "#fafaf9", "Colors");
    f = color_field(std::move(f), "numeralColor", "Numerals", "#0a0a0a", "Colors");
    f = color_field(std::move(f), "handColor", "Hands", "#0a0a0a", "Colors");
    f = color_field(std::move(f), "secColor", "Second", "#dc2626", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", tv::font_pairs(), "Type");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double S = tv::read_number(cfg, "size");
    const double R = S / 2;
    const double t = ctx.time_sec;
    const std::string font = tv::read_string(cfg, "font");
    const Affine id = Affine::identity();

    // The watch fills an S by S box placed by the position setting, and its centre is the centre
    // of that box.
    const tv::BoxOrigin o = tv::hud_box_origin(tv::read_position(cfg), W, H, S, S);
    const Point c{o.x + R, o.y + R};
    const Color bezel = tv::read_color(cfg, "bezelColor");
    const Color numeral = tv::read_color(cfg, "numeralColor");
    const Color hand = tv::read_color(cfg, "handColor");
    const Color sec = tv::read_color(cfg, "secColor");

    // The bezel gradient runs corner to corner across the box: the bezel colour at both ends and a
    // fixed grey midway. The face circle at 0.9 R then covers all of it except a ring 0.1 R wide.
    render::LinearGradient metal{{o.x, o.y},
                                 {o.x + S, o.y + S},
                                 {{0.0f, bezel}, {0.5f, Color::rgba8(0xa8, 0xa2, 0x9e)}, {1.0f, bezel}},
                                 render::Extend::Pad};
    scene.fill(render::FillRule::NonZero, id, std::move(metal), std::nullopt, Circle{c, R});
    scene.fill(render::FillRule::NonZero, id, tv::read_color(cfg, "faceColor"), std::nullopt, Circle{c, 0.9 * R});

    // Sixty ticks run inward from the face edge. Angle 0 points at 3 o'clock and grows clockwise
    // because y runs down. Every fifth tick is an hour tick, reaching further in (to 0.8 R) and
    // drawn thicker.
    for (int i = 0; i < 60; ++i) {
      const double theta = i / 60.0 * (2 * kPi);
      const double ux = std::cos(theta), uy = std::sin(theta);
      const bool hour = i % 5 == 0;
      const double inner = hour ? 0.8 : 0.86;
      const render::Line tick{{c.x + 0.9 * R * ux, c.y + 0.9 * R * uy}, {c.x + inner * R * ux, c.y + inner * R * uy}};
      scene.stroke(render::StrokeStyle::of_width(hour ? 2.0 : 0.8), id, numeral, std::nullopt, tick);
    }

    const float numeral_size = static_cast<float>(0.18 * R);
    for (int n : {12, 3, 6, 9}) {
      // Subtracting 90 degrees puts 12 at the top: n = 12 gives 270 degrees (straight up) and n =
      // 3 gives 0 (right).
      const double phi = radians(n / 12.0 * 360 - 90);
      const Point anchor{c.x + 0.7 * R * std::cos(phi), c.y + 0.7 * R * std::sin(phi)};
      // The number is centred in a box R wide, so shifting left by R/2 centres it on the anchor.
      // Subtracting half the layout height centres it vertically.
      const TextLayout layout = layout_text(ctx.fonts, std::to_string(n), font, numeral_size, 1.0f, 0.0f, false,
                                            static_cast<float>(R), Alignment::Center);
      draw_glyph_runs(scene, layout, Affine::translate(anchor.x - R / 2, anchor.y - layout.height / 2), numeral);
    }

    // The beat subdial sits 0.4 R below the centre, towards 6 o'clock, and its hand is 0.14 R
    // long.
    const Point sub{c.x, c.y + 0.4 * R};
    scene.stroke(render::StrokeStyle::of_width(1.0), id, numeral, std::nullopt, Circle{sub, 0.18 * R});

    // 60 x t, not the frame: one turn per beat only at 60 frames per second.
    const double beat_phase = std::fmod(60 * t / std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0), 1.0);
    draw_hand(scene, sub, beat_phase * 360, 0.14 * R, 1.5, sec);
    // The hour hand tracks progress: 0.25 gives 90 degrees (3 o'clock), and a whole song is one
    // turn. The minute hand wraps t/60 at 60 at six degrees a minute, so t = 90 s gives 9 degrees.
    // The second hand wraps t at 60, so t = 75 s gives 90 degrees.
    draw_hand(scene, c, clamp_safe(ctx.progress, 0.0, 1.0) * 360, 0.5 * R, 0.06 * R, hand);
    draw_hand(scene, c, std::fmod(t / 60, 60) * 6, 0.72 * R, 0.04 * R, hand);
    draw_hand(scene, c, std::fmod(t, 60) * 6, 0.78 * R, 0.02 * R, sec);

    // The hub discs are filled after the hands so they cover the hands' pivot ends.
    scene.fill(render::FillRule::NonZero, id, hand, std::nullopt, Circle{c, 0.06 * R});
    scene.fill(render::FillRule::NonZero, id, sec, std::nullopt, Circle{c, 0.025 * R});

    const float code_size = static_cast<float>(0.1 * R);
    // Elapsed m:ss is centred across the full box width at 0.78 S from the box top, below the
    // subdial. It uses tracking of 0.2 of its size and the numeral colour at 60% alpha.
    const TextLayout code = layout_text(ctx.fonts, tv::format_m_ss(t), font, code_size, 1.0f, 0.2f * code_size, false,
                                        static_cast<float>(S), Alignment::Center);
    draw_glyph_runs(scene, code, Affine::translate(o.x, o.y + 0.78 * S), numeral.with_alpha(quantize_alpha(0.6)));
  }

 private:
  // A segment from the pivot towards 12 o'clock, turned clockwise by the angle in degrees.
  static void draw_hand(render::Scene& scene, Point pivot, double degrees, double length, double width, Color color) {
    // The segment is rotated about the origin first and then moved to the pivot, so it turns about
    // its own base.
    const Affine placed = Affine::translate(pivot.x, pivot.y) * Affine::rotate(radians(degrees));
    scene.stroke(render::StrokeStyle::of_width(width), placed, color, std::nullopt,
                 render::Line{{0, 0}, {0, -length}});
  }
};

}  // namespace

// Appends one instance to the list of time visuals.
void add_analog_watch(TimeVisualList& out) { out.push_back(std::make_unique<AnalogWatch>()); }

}  // namespace melvox::component

// The Kinetic pack: letters that wave, swing, pop, wobble, orbit, rise, thump, shiver, drop and
// spin in, glyph by glyph, on springs and on the beat.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/pack_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;
// Used to turn the degree sliders (swing, tilt) into radians and to express whole entry turns as
// multiples of a full circle.
constexpr double kPi = std::numbers::pi;

// The pack's shared text fields come first, built from this template's accent, font and uppercase
// flag, and the template's own sliders are appended after them.
FieldList kinetic_schema(std::string_view accent, std::string_view font, bool uppercase,
                         const std::vector<Slider>& own) {
  return add_sliders(pack_text_schema(font, uppercase, accent), own);
}

// The category is set on this copy of the entry before it is described, so each template in this
// pack is filed under "Kinetic" without repeating it in its own entry.
ComponentMeta kinetic_meta(CatalogueEntry e) {
  e.category = "Kinetic";
  return describe_entry(e);
}

// Moves each entered glyph up and down on a sine wave whose phase steps by glyph index and
// advances with the beat phase.
class KWaveLetters final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-wave-letters", "Wave Letters", "", "#22d3ee", "wave",
                         "A sine wave rolls through the line letter by letter; the wave's height swells on every beat. "
                         "Buoyant and playful.",
                         {"mood:playful", "mood:uplifting", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    // The slider keys here are the names draw_line reads back with read_number, so renaming one
    // means renaming both.
    return {kinetic_schema("#22d3ee", "anton", true,
                           {{"amplitude", "Wave height", "Motion", 26, 0, 80, 1},
                            {"wavelength", "Wavelength", "Motion", 1.4, 0.3, 4, 0.1},
                            {"beatSwell", "Beat swell", "Motion", 0.6, 0, 1.5, 0.05},
                            {"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // The exit value is computed once per frame and handed to for_each_entered_glyph, which passes
    // each glyph a progress s and an alpha a.
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double phi = beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    // The beat swells the wave height around the slider value. For example, with amplitude 26 and
    // beatSwell 0.6 the factor is 1 ± 0.3, so A moves between 18.2 and 33.8.
    const double A = read_number(cfg, "amplitude") * (1.0 + 0.5 * read_number(cfg, "beatSwell") * std::sin(phi));
    const double wavelength = read_number(cfg, "wavelength");
    // Only glyphs the helper reports as entered reach the lambda. The stagger slider and the
    // spring settings {1, 14, 200, false} are passed in together as one entry description.
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 14, 200, false}, 12, 0, 0.6},
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             const double rise = blend(60, 0, s);
                             const double scale = blend(0.6, 1, s);
                             // The wave term is multiplied by s, so a glyph that is still entering
                             // barely waves. Neighbouring glyphs are wavelength radians apart; at
                             // 1.4 a full cycle spans about 4.5 glyphs (2π / 1.4).
                             const double dy = s * std::sin(wavelength * static_cast<double>(i) + phi) * A + rise;
                             draw_glyph_transformed(scene, block, g, 0, dy, scale, scale, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Rotates each entered glyph about a pivot above it, with a per-glyph phase offset and a swing
// that shrinks over each two-beat cycle.
class KPendulum final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-pendulum", "Pendulum", "", "#f472b6", "swing",
                         "Each letter hangs by an invisible thread and swings left-right on the beat, settling after "
                         "it lands. Hypnotic for mid-tempo songs.",
                         {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#f472b6", "oswald", true,
                           {{"swing", "Swing angle", "Motion", 16, 0, 45, 1},
                            {"decay", "Settle", "Motion", 0.4, 0, 1, 0.05},
                            {"stagger", "Reveal stagger", "Motion", 1.0, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double phi = beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    // B is the beat length in frames. In the damp term below, with B = 20 and decay 0.4, the cycle
    // is 40 frames: damp is 1.0 at frame 0, 0.8 at frame 20, about 0.61 at frame 39, and back to
    // 1.0 at frame 40.
    const double B = beat_frames(ctx.frames_per_beat);
    // Restarts at full swing every second beat.
    const double damp =
        1.0 - std::fmod(static_cast<double>(ctx.frame_in_line), 2.0 * B) / (2.0 * B) * read_number(cfg, "decay");
    const double swing = read_number(cfg, "swing");
    // The pivot sits 1.2 font sizes above the glyph, because y grows downward. This makes each
    // letter swing from a point overhead rather than about its own centre.
    const double pivot_dy = -1.2 * static_cast<double>(block.font_size);
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 12, 160, false}, 14, 0, 0.5},
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             // The swing slider is in degrees, so 16 gives at most about 0.279
                             // rad. Each glyph is offset by 0.4 rad of phase, and both s and damp
                             // scale the result, so the swing starts at zero on entry.
                             const double rotation =
                                 s * (swing * kPi / 180.0 * std::sin(0.4 * static_cast<double>(i) + phi)) * damp;
                             draw_glyph_transformed(scene, block, g, 0, 0, 1, 1, rotation, 0, pivot_dy,
                                                    with_alpha(text, a));
                           });
  }
};

// Scales each entered glyph straight from its entry spring value, then multiplies by a beat-driven
// breathing factor shared by the whole line.
class KTypoPop final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-typo-pop", "Typo Pop", "", "#fbbf24", "POP",
                         "Letters snap into place with a springy overshoot, then breathe on the beat. Crisp and modern "
                         "— great for pop and hip-hop.",
                         {"mood:playful", "mood:uplifting", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#fbbf24", "archivo", true,
                           {{"overshoot", "Overshoot", "Motion", 1.0, 0, 1, 0.05},
                            {"breathe", "Beat breathe", "Motion", 0.08, 0, 0.3, 0.01},
                            {"stagger", "Reveal stagger", "Motion", 1.6, 0, 5, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.03f);
    // With breathe 0.08, the breath factor runs from 1.0 up to 1 + 0.08 × pulse, i.e. 1.08 when
    // the pulse is at 1.
    const double breath = 1.0 + read_number(cfg, "breathe") * beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 2);
    const double overshoot = read_number(cfg, "overshoot");
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 7, 180, false}, 14, 0, 0.4},
                           [&](size_t, const PlacedGlyph& g, double s, double a) {
                             // overshoot blends between following s exactly (1) and ignoring it
                             // (0). With overshoot 1 the scale is s × breath; with overshoot 0.5
                             // and s = 1.1 it is 1.05 × breath. The 0.01 floor stops the scale
                             // reaching zero or going negative when s is 0 or below.
                             const double scale = std::fmax(((s - 1.0) * overshoot + 1.0) * breath, 0.01);
                             draw_glyph_transformed(scene, block, g, 0, 0, scale, scale, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Applies one squash-and-stretch to every glyph of the line about the line's horizontal centre,
// with no per-glyph stagger.
class KJellyWobble final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-jelly-wobble", "Jelly Wobble", "", "#34d399", "jelly",
                         "The whole word lands and jiggles like jelly, squashing wide then tall on every beat. "
                         "Cartoonish fun for upbeat tracks.",
                         {"mood:playful", "mood:warm", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#34d399", "anton", true,
                           {{"squash", "Squash", "Motion", 0.18, 0, 0.5, 0.01},
                            {"wobbleDecay", "Wobble decay", "Motion", 4, 1, 10, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    // The negated comparison also returns early when env is NaN, so nothing is laid out or drawn
    // for a hidden line.
    if (!(env > 0)) return;
    // env is capped at 1 before it becomes the alpha.
    const Rgba color = with_alpha(read_color(cfg, "textColor"), std::fmin(env, 1.0));
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // Two wobbles per beat, dying away.
    const double w = std::sin(4.0 * kPi * p) * std::exp(-p * read_number(cfg, "wobbleDecay"));
    // The squash factor is applied with opposite signs to width and height, so they trade off.
    // With squash 0.18 and the wobble at 0.61 (p = 0.125, wobbleDecay 4: sin(π/2) × e^-0.5), sx is
    // about 1.11 and sy about 0.89.
    const double squash = read_number(cfg, "squash");
    const double sx = 1.0 + squash * w;
    const double sy = 1.0 - squash * w;
    // Every glyph gets its pivot moved to this one x, so the whole line squashes about its centre
    // instead of each letter about its own.
    const double cx = block.x + block.width / 2.0;
    for (const PlacedGlyph& g : collect_glyph_runs(block.layout)) {
      draw_glyph_transformed(scene, block, g, 0, 0, sx, sy, 0, pivot_dx_to(block, g, cx), 0, color);
    }
  }
};

// Flies each entered glyph in from a point on a circle around its place, shrinking the radius and
// unwinding the spin as its entry progress s reaches 1.
class KOrbitIn final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-orbit-in", "Orbit In", "", "#a78bfa", "orbit",
                         "Letters spiral in from random orbits, spinning as they arrive, then hold with a gentle beat "
                         "tilt. Cosmic and energetic.",
                         {"mood:euphoric", "mood:dreamy", "energy:high", "format:music", "topic:space"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#a78bfa", "teko", true,
                           {{"radius", "Orbit radius", "Motion", 220, 0, 600, 10},
                            {"spin", "Entry spin", "Motion", 2, 0, 6, 0.25},
                            {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double phi = beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    const double radius = read_number(cfg, "radius");
    const double spin = read_number(cfg, "spin");
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 16, 150, false}, 16, 0, 0.5},
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             const double n = static_cast<double>(i);
                             // Successive glyphs start about 137.5 degrees apart, the first to the right.
                             const double theta = std::fmod(2.399963 * n, 2.0 * kPi);
                             // For example, radius 220 at s = 0.5 puts the glyph 110 px out. The
                             // fmax keeps R at zero when s passes 1, so an overshooting spring
                             // does not throw the glyph to the opposite side.
                             const double R = std::fmax(1.0 - s, 0.0) * radius;
                             const double scale = blend(0.3, 1, s);
                             // The entry spin is (1 - s) full turns times the spin slider: spin 2
                             // at s = 0 gives 4π. This term is not clamped, so an overshoot past 1
                             // turns the glyph slightly backwards. The 0.05 rad sine is the small
                             // idle tilt that stays after entry.
                             const double rotation = 0.05 * std::sin(0.3 * n + phi) + (1.0 - s) * spin * 2.0 * kPi;
                             // theta sets the direction and R the distance; glyph 0 has theta 0,
                             // so its offset is purely horizontal.
                             draw_glyph_transformed(scene, block, g, std::cos(theta) * R, std::sin(theta) * R, scale,
                                                    scale, rotation, 0, 0, with_alpha(text, a));
                           });
  }
};

// Lifts each entered glyph up from a lower start and then adds a small float keyed to glyph index
// and half the beat phase.
class KStaggerRise final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-stagger-rise", "Stagger Rise", "", "#60a5fa", "rise",
                         "Letters rise and fade in one after another, then drift in a slow beat float. Understated "
                         "and elegant for verses.",
                         {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#60a5fa", "poppins", false,
                           {{"rise", "Rise distance", "Motion", 50, 0, 160, 5},
                            {"float", "Idle float", "Motion", 6, 0, 30, 1},
                            {"stagger", "Reveal stagger", "Motion", 2.0, 0, 6, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.1f, 0.01f);
    // Halving the beat phase makes the idle float advance at half the rate of the other beat-phase
    // effects in this pack.
    const double half_phase = 0.5 * beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    const double rise = read_number(cfg, "rise");
    const double drift = read_number(cfg, "float");
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 18, 130, false}, 18, 0, 0.8},
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             // The rise part depends only on s, and the float part is scaled by s,
                             // so the float only appears as the glyph settles. With float 6, a
                             // settled glyph moves at most 6 px either way.
                             const double dy =
                                 blend(rise, 0, s) + s * std::sin(0.5 * static_cast<double>(i) + half_phase) * drift;
                             draw_glyph_transformed(scene, block, g, 0, dy, 1, 1, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Scales the whole line about its centre with two decaying thumps per beat, and blends the text
// colour toward the accent colour by the same thumps.
class KHeartbeat final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-heartbeat", "Heartbeat", "", "#ef4444", "pulse",
                         "The line pulses with a lub-dub double thump locked to the tempo, accent color flashing on the "
                         "downbeat. Visceral and emotional.",
                         {"mood:romantic", "mood:warm", "energy:mid", "format:music", "topic:love"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#ef4444", "archivo", true,
                           {{"thump", "Thump strength", "Motion", 0.14, 0, 0.4, 0.01},
                            {"flash", "Accent flash", "Style", 0.5, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // The sixth power makes the thump fall off quickly: 1 at the start of the beat and 0.8^6 ≈
    // 0.26 at p = 0.2.
    const double lub = std::pow(1.0 - p, 6);
    // fmod keeps the sign of its argument, so early in the beat p - 0.28 is negative and is
    // wrapped back into [0, 1). For example, p = 0.1 gives -0.18, which becomes 0.82.
    double q = std::fmod(p - 0.28, 1.0);
    if (q < 0) q += 1.0;
    const double dub = std::pow(1.0 - q, 6);  // 0.28 of a beat after the beat
    // With thump 0.14: at p = 0, lub is 1 and dub is about 0, so the scale is about 1.14. At p =
    // 0.28, lub ≈ 0.14 and dub = 1, so the scale is 1 + 0.14 × 0.74 ≈ 1.10.
    const double scale = 1.0 + read_number(cfg, "thump") * (lub + 0.6 * dub);
    // lub + dub can exceed 1, so the mix is clamped to [0, 1] before it is used as the blend
    // weight.
    const float mix = static_cast<float>(clamp01((lub + dub) * read_number(cfg, "flash")));

    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    // Each channel is rounded to an 8-bit level, blended, clamped to 0–255, then truncated, so the
    // colour always lands on a whole 8-bit step. For example, text 1.0, accent 0.0 and mix 0.5
    // give 127.5, which becomes 127 / 255 ≈ 0.498.
    auto channel = [mix](float t, float a) {
      const float t8 = std::round(t * 255.0f);
      const float a8 = std::round(a * 255.0f);
      const float v = std::fmin(std::fmax(t8 + (a8 - t8) * mix, 0.0f), 255.0f);
      return std::trunc(v) / 255.0f;
    };
    // The alpha also goes through quantize8, so all four channels are on 8-bit steps.
    const Rgba color{channel(text.r, accent.r), channel(text.g, accent.g), channel(text.b, accent.b),
                     quantize8(std::fmin(env, 1.0))};

    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // The centre of the block is the scaling origin, so the line grows evenly in every direction
    // instead of from its top-left corner.
    draw_glyphs_about(scene, block, block.x + block.width / 2.0, block.y + block.height / 2.0, scale, scale, 0, 0,
                      color);
  }
};

// Shakes every glyph of the line with sine and cosine offsets driven by the frame number. The
// shake radius grows on each beat by the beatBoost factor.
class KShiver final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-shiver", "Shiver", "", "#f59e0b", "shiver",
                         "Every letter trembles, the jitter spiking on each beat then calming between. Tense and gritty "
                         "— suits trap and drill.",
                         {"mood:gritty", "mood:aggressive", "energy:high", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#f59e0b", "anton", true,
                           {{"jitter", "Jitter px", "Motion", 6, 0, 24, 1},
                            {"beatBoost", "Beat boost", "Motion", 2, 1, 5, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Rgba color = with_alpha(read_color(cfg, "textColor"), std::fmin(env, 1.0));
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double pulse = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3);
    const double jitter = read_number(cfg, "jitter");
    // beatBoost 1 keeps the radius fixed at the jitter value. With jitter 6 and beatBoost 2, R is
    // 6 between beats and 12 at a full pulse.
    const double R = jitter * ((read_number(cfg, "beatBoost") - 1.0) * pulse + 1.0);
    // The shake uses only the frame number and the glyph index, never a random source, so
    // rendering the same frame twice gives the same offsets.
    const double f = ctx.frame_in_line;
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const double n = static_cast<double>(i);
      // The different multipliers for index and frame in x, y and rotation keep neighbouring
      // glyphs, and the two axes, from moving in step.
      const double dx = std::sin(12.9 * n + 2.3 * f) * R;
      const double dy = std::cos(7.7 * n + 3.1 * f) * R;
      // Between beats R equals jitter, so the tilt stays within ±0.04 rad and grows in proportion
      // to the beat boost. The fmax avoids dividing by zero when jitter is 0; R is then 0 too, so
      // the rotation is 0.
      const double rotation = std::sin(n + 1.7 * f) * 0.04 * R / std::fmax(jitter, 1.0);
      draw_glyph_transformed(scene, block, glyphs[i], dx, dy, 1, 1, rotation, 0, 0, color);
    }
  }
};

// Offsets each entered glyph vertically by (1 - s) times the drop height, so the glyph reaches its
// place when its spring value s reaches 1.
class KCascadeDrop final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-cascade-drop", "Cascade Drop", "", "#10b981", "drop",
                         "Letters drop in from off-screen top, one after another, bouncing as they land. Weighty and "
                         "rhythmic.",
                         {"mood:epic", "mood:playful", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#10b981", "teko", true,
                           {{"dropHeight", "Drop height", "Motion", 320, 50, 800, 10},
                            {"bounce", "Bounce", "Motion", 8, 3, 16, 0.5},
                            {"stagger", "Reveal stagger", "Motion", 1.8, 0, 5, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double drop = read_number(cfg, "dropHeight");
    // The glyphs start below their places (y grows downward) and spring up into them.
    const GlyphEntry entry{read_number(cfg, "stagger"), {1, read_number(cfg, "bounce"), 200, false}, 20, -0.2, 0.2};
    // Once s passes 1 the offset turns negative and the glyph briefly sits above its place. That
    // overshoot, shaped by the bounce slider fed into the spring, is what shows as the landing
    // bounce.
    for_each_entered_glyph(ctx, block, exit, entry, [&](size_t, const PlacedGlyph& g, double s, double a) {
      draw_glyph_transformed(scene, block, g, 0, (1.0 - s) * drop, 1, 1, 0, 0, 0, with_alpha(text, a));
    });
  }
};

// Scales and rotates each entered glyph from small and turned toward rest, then rocks the settled
// glyph by a beat-driven tilt.
class KSpinIn final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return kinetic_meta({"k-spin-in", "Spin In", "", "#ec4899", "spin",
                         "Letters whirl in with a full rotation and a scale-up, then rock side to side on the beat. "
                         "Dynamic and showy.",
                         {"mood:euphoric", "mood:playful", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {kinetic_schema("#ec4899", "archivo", true,
                           {{"turns", "Entry turns", "Motion", 1, 0, 4, 0.25},
                            {"tilt", "Beat tilt", "Motion", 8, 0, 30, 1},
                            {"stagger", "Reveal stagger", "Motion", 1.5, 0, 5, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double phi = beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    const double turns = read_number(cfg, "turns");
    const double tilt = read_number(cfg, "tilt");
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 15, 150, false}, 16, 0, 0.5},
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             const double scale = blend(0.2, 1, s);
                             // The entry term is turns × 2π at s = 0 (one turn = 2π) and fades to
                             // nothing at s = 1. The tilt term grows with s; tilt 8 gives at most
                             // about 0.14 rad.
                             const double rotation = (1.0 - s) * turns * 2.0 * kPi +
                                                     s * std::sin(0.4 * static_cast<double>(i) + phi) * tilt * kPi / 180.0;
                             draw_glyph_transformed(scene, block, g, 0, 0, scale, scale, rotation, 0, 0,
                                                    with_alpha(text, a));
                           });
  }
};

}  // namespace

// Appends one instance of each kinetic template, in this order, after whatever the list already
// holds. The list takes ownership through unique_ptr.
void add_pack_kinetic(TemplateList& out) {
  out.push_back(std::make_unique<KWaveLetters>());
  out.push_back(std::make_unique<KPendulum>());
  out.push_back(std::make_unique<KTypoPop>());
  out.push_back(std::make_unique<KJellyWobble>());
  out.push_back(std::make_unique<KOrbitIn>());
  out.push_back(std::make_unique<KStaggerRise>());
  out.push_back(std::make_unique<KHeartbeat>());
  out.push_back(std::make_unique<KShiver>());
  out.push_back(std::make_unique<KCascadeDrop>());
  out.push_back(std::make_unique<KSpinIn>());
}

}  // namespace melvox::component

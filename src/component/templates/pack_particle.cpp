// The Particle pack: letters that scatter in, burst on the beat, settle like dust or fall like
// rain, and lines surrounded by confetti, star-dots, fireflies, fragments and rays. Scatter comes
// from hash01 over glyph and particle indexes, so any frame renders alone.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "component/packs.hpp"
#include "component/templates/pack2_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;
using namespace pack2;
// One full turn in radians; multiplying a hash01 value by it turns that fraction into an angle, as
// every template below does for its scatter and orbit directions.
constexpr double kTau = 2.0 * std::numbers::pi;

// The glyph springs every member but dust-settle, magnet, firefly and rain-drop use.
constexpr SpringConfig kGlyphSpring{1, 14, 180, false};
// Whole-line spring for Confetti, Sparkle and Firefly: its value A scales the line's text and its
// particles together, where the glyph springs reveal letters one by one.
constexpr SpringConfig kLineSpring{1, 16, 150, false};

// Takes the entry by value and stamps the category, so every template in this pack is catalogued
// as "Particle" without repeating it in each describe().
ComponentMeta particle_meta(CatalogueEntry e) {
  e.category = "Particle";
  return describe_entry(e);
}

// Builds the shared text schema (font, uppercase flag, accent colour) and appends the template's
// own sliders. The third number of each slider is the maximum that the matching whole() call is
// given, e.g. "count" has 50 and Confetti reads it with max 50.
ConfigSchema particle_schema(std::string_view accent, std::string_view font, bool uppercase,
                             const std::vector<Slider>& own) {
  return {add_sliders(pack_text_schema(font, uppercase, accent), own)};
}

// Glyph i's spring, started stagger x i frames into the line; before its start it holds its
// starting value 0 and is never evaluated at a negative time.
double glyph_spring(const LineContext& ctx, size_t i, double stagger, const SpringConfig& config, double settle) {
  // With stagger 1.8, glyph 0 starts at the line's first frame and glyph 3 starts 5.4 frames
  // later, so letters reveal left to right in collection order.
  return delayed_spring(ctx, stagger * static_cast<double>(i), config, settle).value_or(0.0);
}

// A count setting as a whole number: toward zero, never negative, and never above its slider's
// maximum (a normalised configuration holds nothing larger; anything else must not stall a frame).
int32_t whole(const json& cfg, std::string_view key, int32_t max) {
  // For example, a stored count of 80 against max 50 gives 50, and -3 gives 0. Every loop over
  // fragments, dots, flies or rays takes its bound from here.
  return std::clamp(truncated_count(read_number(cfg, key)), 0, max);
}

// Seeds start at 1: hash01(0) is 0 for every multiplier.
double seed(size_t i) { return static_cast<double>(i) + 1.0; }

// Glyph g's centre c text sizes above its baseline.
render::Point glyph_point(const LineBlock& b, const PlacedGlyph& g, double c) {
  // With font_size 80 and c 0.5, the point sits 40 px above the glyph's baseline. Subtracting
  // moves it up the frame.
  return {glyph_centre_x(b, g), glyph_baseline(b, g) - c * static_cast<double>(b.font_size)};
}

// Per-glyph entries of scatter-in, explode-out, dust-settle, disintegrate, magnet, rain-drop and
// starburst: fn(i, glyph, s, alpha) for every glyph with a visible alpha, i counting all glyphs.
template <class Fn>
void for_each_visible_glyph(const LineContext& ctx, const LineBlock& block, const std::vector<PlacedGlyph>& glyphs,
                            double stagger, const SpringConfig& config, double settle, double low, double high,
                            double exit, Fn&& fn) {
  // i is the glyph's index among all collected glyphs, not among visible ones. The hashed scatter
  // of each glyph stays fixed while others fade in or out.
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const double s = glyph_spring(ctx, i, stagger, config, settle);
    // The entry ramp is multiplied by what remains of the exit, then clamped. Once exit reaches 1
    // every glyph's alpha is 0, whatever its spring value.
    const double a = clamp01(entry_alpha(s, low, high) * (1.0 - exit));
    // The negated comparison also skips a NaN alpha, because NaN > 0 is false. Hidden glyphs cost
    // no draw call.
    if (!(a > 0)) continue;
    fn(i, glyphs[i], s, a);
  }
}

// Each glyph starts scattered along a hashed angle with a hashed rotation and shrunk. Offset and
// rotation both scale with u = 1 − s, so all three reach rest together when the glyph's spring
// reaches 1.
class ScatterIn final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-scatter-in", "Scatter In", "", "#f472b6", "scatter",
                          "Letters fly in from deterministic random scattered positions and rotations, snapping into "
                          "place. Great for dramatic reveals.",
                          {"mood:epic", "mood:mysterious", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#f472b6", "archivo", true,
                           {{"spread", "Scatter spread", "Motion", 400, 50, 900, 10},
                            {"spin", "Entry spin", "Motion", 1.5, 0, 6, 0.25},
                            {"stagger", "Reveal stagger", "Motion", 1.8, 0, 5, 0.1}});
  }

 protected:
  // The exit fade, spread and spin are read once per frame. Each glyph then derives its own angle,
  // distance and spin sign from hash01 at its index, so the same glyph scatters the same way on
  // every frame.
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const double spread = read_number(cfg, "spread");
    const double spin = read_number(cfg, "spin");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // Passes the shared glyph spring, settle 14, and 0 and 0.5 as the entry-alpha bounds.
    for_each_visible_glyph(ctx, block, glyphs, read_number(cfg, "stagger"), kGlyphSpring, 14, 0, 0.5, exit,
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             // Not clamped: an overshoot carries the glyph past its place and back.
                             const double u = 1.0 - s;
                             // Angle, distance and rotation each read hash01 at their own multiple
                             // of the seed, so they are separate draws for one glyph.
                             const double theta = kTau * hash01(3.71 * seed(i));
                             // With a hash value of 0.5 and spread 400, d is 0.7 × 400 = 280 px at
                             // u = 1. The 0.4 floor keeps every glyph at least 40 % of spread away
                             // at the start.
                             const double d = (0.4 + 0.6 * hash01(7.13 * seed(i))) * spread;
                             // The rotation maps the hash to −1..1 times spin turns. A hash of
                             // 0.75 with spin 1.5 gives 0.75 of a turn at u = 1, falling to none
                             // as s reaches 1.
                             const double rotation = (2.0 * hash01(5.3 * seed(i)) - 1.0) * spin * u * kTau;
                             // The scale grows from 0.2 to 1. The clamp keeps an overshooting
                             // spring from enlarging the glyph, even though the offset does
                             // overshoot.
                             const double scale = 0.2 + 0.8 * clamp01(s);
                             draw_glyph_transformed(scene, block, g, std::cos(theta) * d * u, std::sin(theta) * d * u,
                                                    scale, scale, rotation, 0, 0, with_alpha(text, a));
                           });
  }
};

// Glyphs stay in place and are pushed outward along a hashed angle by the beat pulse. They are
// also enlarged, and both effects are scaled by the glyph's spring, so unrevealed letters do not
// move.
class ExplodeOut final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-explode-out", "Explode Out", "", "#f59e0b", "BOOM",
                          "Letters sit in place, then burst outward with a pop on every beat before snapping back. "
                          "Electric energy for drops.",
                          {"mood:aggressive", "mood:euphoric", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#f59e0b", "anton", true,
                           {{"blastRadius", "Blast radius", "Motion", 60, 10, 200, 5},
                            {"sharpness", "Beat sharpness", "Motion", 4, 1, 10, 0.5},
                            {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    // P is recomputed from the frame's position in the line on every frame. Nothing carries over
    // between frames.
    const double P = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, read_number(cfg, "sharpness"));
    const double blast = read_number(cfg, "blastRadius");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for_each_visible_glyph(ctx, block, glyphs, read_number(cfg, "stagger"), kGlyphSpring, 14, 0, 0.5, exit,
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             const double theta = kTau * hash01(4.13 * seed(i));
                             // With blastRadius 60, P 1 and s 1, the glyph sits 60 px from home.
                             // When P is 0 it is back in place.
                             const double r = blast * P * s;
                             // Floored at 0.01 so the glyph is never drawn at zero or negative
                             // scale, whatever P and s come to.
                             const double scale = std::fmax(1.0 + 0.15 * P * s, 0.01);
                             draw_glyph_transformed(scene, block, g, std::cos(theta) * r, std::sin(theta) * r, scale,
                                                    scale, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Glyphs drift in from a hashed direction while shimmering, both scaled by u. The glyph rests and
// stops shimmering once its spring settles.
class DustSettle final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-dust-settle", "Dust Settle", "", "#d4a96a", "dust",
                          "Letters materialise like settling dust — gentle random micro-offsets that decay into "
                          "still, with a soft beat shimmer.",
                          {"mood:nostalgic", "mood:dreamy", "energy:low", "format:music", "topic:nature"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#d4a96a", "poppins", false,
                           {{"drift", "Drift distance", "Motion", 30, 0, 100, 2},
                            {"shimmer", "Beat shimmer", "Motion", 4, 0, 20, 1},
                            {"stagger", "Reveal stagger", "Motion", 2.5, 0, 6, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const double drift = read_number(cfg, "drift");
    const double shimmer = read_number(cfg, "shimmer");
    // The frame index as a double drives the shimmer's sine and cosine phases directly.
    const double f = static_cast<double>(ctx.frame_in_line);
    const LineBlock block = layout_line_block(ctx, cfg, 1.1f, 0.01f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // DustSettle uses its own spring config, settle 22, and entry-alpha bounds 0 and 0.8, so its
    // alpha ramp spans more of the spring than the other glyph templates.
    for_each_visible_glyph(ctx, block, glyphs, read_number(cfg, "stagger"), {1, 20, 100, false}, 22, 0, 0.8, exit,
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             // Clamped at 0, unlike ScatterIn: an overshoot past s = 1 leaves the
                             // glyph still rather than pushing it the other way.
                             const double u = std::fmax(1.0 - s, 0.0);
                             const double theta = kTau * hash01(2.91 * seed(i));
                             // The shimmer runs on frames, not beats, and dies with u.
                             const double dx =
                                 (std::sin(3.3 * seed(i) + 1.9 * f) * shimmer + std::cos(theta) * drift) * u;
                             const double dy =
                                 (std::cos(5.7 * seed(i) + 2.3 * f) * shimmer + std::sin(theta) * drift) * u;
                             // The scale grows from half size to full. The clamp caps it at 1
                             // during overshoot.
                             const double scale = 0.5 + 0.5 * clamp01(s);
                             draw_glyph_transformed(scene, block, g, dx, dy, scale, scale, 0, 0, 0,
                                                    with_alpha(text, a));
                           });
  }
};

// Each beat, or each 1/speed of a beat, restarts a burst of pieces from the frame's centre. The
// line's text is drawn last, on top of the pieces.
class Confetti final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-confetti", "Confetti", "", "#ec4899", "party",
                          "Bursts of tiny coloured confetti rectangles erupt behind the lyric on every beat, then "
                          "flutter down. Party-ready.",
                          {"mood:euphoric", "mood:playful", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#ec4899", "pacifico", false,
                           {{"count", "Confetti count", "Motion", 22, 5, 50, 1},
                            {"speed", "Burst speed", "Motion", 1.8, 0.5, 4, 0.1},
                            {"size", "Piece size", "Style", 7, 2, 20, 1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // Not clamped: the overshoot brightens the bits too.
    const double A = line_spring(ctx, kLineSpring, adaptive_settle(ctx.line_frames)) * (1.0 - exit_fade(ctx, 0.82));
    // With A at or below 0, or NaN, neither the pieces nor the text are drawn for this frame.
    if (!(A > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    const double W = ctx.width, H = ctx.height;

    // Burst period in frames. With 20 frames per beat and speed 2, T is 10. The speed floor of
    // 0.01 prevents division by zero.
    const double T = beat_frames(ctx.frames_per_beat) / std::fmax(read_number(cfg, "speed"), 0.01);
    // Phase within the current burst, from 0 up to 1. At frame 25 with T 10 it is 0.5.
    const double tau = std::fmod(static_cast<double>(ctx.frame_in_line), T) / T;
    // The floor applies only to the first factor. At tau 0.5 this gives max(0.03125, 0.1) × 0.354
    // ≈ 0.035 × A, so pieces dim sharply across each burst.
    const double Ac = std::fmax(std::pow(1.0 - tau, 5), 0.1) * std::pow(1.0 - tau, 1.5) * A;
    if (Ac > 0) {
      // The loop bound is capped at 50, the count slider's maximum.
      const int32_t n = whole(cfg, "count", 50);
      const double size = read_number(cfg, "size");
      // Pieces are size wide and 0.4 × size tall, centred on their point. Size 7 gives 7 × 2.8 px.
      const double half_w = size / 2.0, half_h = 0.4 * size / 2.0;
      // The two colours are built once per frame. Pieces alternate between them by index.
      const Rgba even = with_alpha(accent, Ac), odd = with_alpha(text, Ac);
      for (int32_t k = 0; k < n; ++k) {
        const double theta = kTau * hash01(6.28 * seed(k));
        // The reach runs from 0.3 to 1.0 of 0.6 H, scaled by hash. On a 1080 px frame a hash of 0
        // gives about 194 px.
        const double R = (0.3 + 0.7 * hash01(3.7 * seed(k))) * 0.6 * H;
        // Out from the frame's centre, rising by up to 0.3 H over the burst.
        const double cx = W / 2.0 + std::cos(theta) * R * tau;
        const double cy = H / 2.0 + std::sin(theta) * R * tau - 0.3 * tau * H;
        fill_rect(scene, cx - half_w, cy - half_h, cx + half_w, cy + half_h, k % 2 == 0 ? even : odd);
      }
    }

    // The line is laid out only after the pieces are drawn, and its text is drawn over them.
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    draw_text_at(scene, block, block.x, block.y, with_alpha(text, A));
  }
};

// Each revealed glyph carries n dots orbiting its centre on a flattened path. Each dot has a
// hashed start, speed and twinkle. Dot size and brightness swell with the beat pulse.
class Sparkle final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-sparkle", "Sparkle", "", "#fde68a", "shine",
                          "Tiny twinkling star-dots flutter around every letter, pulsing brighter on the downbeat. "
                          "Magical and delicate.",
                          {"mood:dreamy", "mood:romantic", "energy:low", "format:music", "topic:love"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#fde68a", "montserrat", false,
                           {{"dotCount", "Dots per letter", "Motion", 4, 1, 10, 1},
                            {"orbitR", "Orbit radius", "Motion", 18, 5, 60, 1},
                            {"dotSize", "Dot size", "Style", 3, 1, 8, 0.5},
                            {"stagger", "Reveal stagger", "Motion", 1.4, 0, 4, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const double A = line_spring(ctx, kLineSpring, adaptive_settle(ctx.line_frames)) * (1.0 - exit);
    // At A ≤ 0 nothing is drawn, text included.
    if (!(A > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);

    // At most 10 dots per glyph, the dotCount slider's maximum.
    const int32_t n = whole(cfg, "dotCount", 10);
    const double E = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3);
    // b is 0.6 when E is 0 and 1 when E is 1. Dots dim between beats but never vanish from that
    // factor alone.
    const double b = 0.6 + 0.4 * E;
    const double rho = (0.7 + 0.3 * E) * read_number(cfg, "dotSize");
    // Elapsed beats as a fraction. It advances the orbit and twinkle phases at a rate tied to
    // tempo rather than frames.
    const double beats = static_cast<double>(ctx.frame_in_line) / beat_frames(ctx.frames_per_beat);
    const double orbit = read_number(cfg, "orbitR");
    const double stagger = read_number(cfg, "stagger");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t k = 0; k < glyphs.size(); ++k) {
      const double sk = glyph_spring(ctx, k, stagger, kGlyphSpring, 14);
      // Glyphs not yet started (sk 0) carry no dots.
      if (!(sk > 0)) continue;
      const render::Point G = glyph_point(block, glyphs[k], 0.5);
      for (int32_t j = 0; j < n; ++j) {
        // The key differs for each (dot, glyph) pair as long as dots per glyph stay below 31. The
        // cap of 10 keeps it so.
        const double U = static_cast<double>(j) + 31.0 * static_cast<double>(k) + 1.0;
        const double a = hash01(5.1 * U);
        const double v = 0.4 + 0.6 * hash01(2.7 * U);
        // Each dot starts at a hashed angle and advances v turns per beat. For hash01 values in
        // [0, 1) that is 0.4 to 1 turns.
        const double phi = kTau * (a + v * beats);
        const double t = std::sin(kTau * (1.3 * a + 2.0 * v * beats));
        // The radius grows with the glyph's spring, so dots spread out from the glyph's centre as
        // it is revealed.
        const double r = (0.6 + 0.4 * hash01(3.3 * U)) * orbit * sk;
        // Alpha combines twinkle, beat brightness, line alpha and glyph spring. Odd dots are then
        // cut to 70 %.
        double X = (0.6 + 0.4 * t) * b * A * sk;
        if (j % 2 == 1) X *= 0.7;
        // A flattened orbit.
        fill_circle(scene, G.x + std::cos(phi) * r, G.y + 0.6 * std::sin(phi) * r, rho,
                    with_alpha(j % 2 == 0 ? accent : text, X));
      }
    }
    // The text carries the exit twice, the dots once.
    draw_text_at(scene, block, block.x, block.y, with_alpha(text, A * (1.0 - exit)));
  }
};

// Each revealed glyph jitters by frame and sheds n fragments that fly out and fade on a per-beat
// cycle. Each fragment's cycle is offset by a hashed phase. Jitter, fragment reach and fragment
// alpha all peak at each beat's start.
class Disintegrate final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-disintegrate", "Disintegrate", "", "#ef4444", "break",
                          "Letters jitter and shed particle fragments that intensify on every beat, as if the text is "
                          "crumbling. Perfect for heavy drops.",
                          {"mood:aggressive", "mood:gritty", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#ef4444", "bebas", true,
                           {{"jitter", "Jitter px", "Motion", 5, 0, 20, 1},
                            {"particles", "Particle count", "Motion", 6, 1, 16, 1},
                            {"shed", "Shed distance", "Motion", 30, 5, 80, 2},
                            {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    const double f = static_cast<double>(ctx.frame_in_line);
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // E is 1 at a beat's start. At p 0.5 it has fallen to 0.0625.
    const double E = std::pow(1.0 - p, 4);
    // With jitter 5 the glyph shakes up to 15 px at the beat's start and 5 px once E is near 0.
    const double J = (1.0 + 2.0 * E) * read_number(cfg, "jitter");
    // At most 16 fragments per glyph, the particles slider's maximum.
    const int32_t n = whole(cfg, "particles", 16);
    const double shed = read_number(cfg, "shed");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for_each_visible_glyph(
        ctx, block, glyphs, read_number(cfg, "stagger"), kGlyphSpring, 14, 0, 0.5, exit,
        [&](size_t k, const PlacedGlyph& g, double, double alpha) {
          const render::Point G = glyph_point(block, g, 0.3);
          for (int32_t m = 0; m < n; ++m) {
            // The key differs for each (fragment, glyph) pair while fragments stay below 17. The
            // cap of 16 keeps it so.
            const double U = static_cast<double>(m) + 17.0 * static_cast<double>(k) + 1.0;
            // Each fragment restarts once per beat at its own phase.
            const double life = hash01(2.3 * U) + p;
            // Fractional part of the hashed phase plus beat position. A hash of 0.7 at p 0.5 gives
            // life 1.2 and R 0.2.
            const double R = life - std::floor(life);
            // Fragments fade quadratically over their cycle. At R 0.2 alpha is 0.64 × glyph alpha
            // × (0.4 + 0.6E).
            const double S = (1.0 - R) * (1.0 - R) * alpha * (0.4 + 0.6 * E);
            const double theta = kTau * hash01(5.9 * U);
            // Distance grows linearly with R, out to shed px at the beat's start and half that as
            // E falls.
            const double d = R * shed * (0.5 + 0.5 * E);
            fill_circle(scene, G.x + d * std::cos(theta), G.y + d * std::sin(theta), 1.5 + 2.0 * hash01(1.7 * U),
                        with_alpha(accent, S));
          }
          const double kk = static_cast<double>(k);
          // The glyph is drawn after its fragments so it covers them. The jitter uses frame-driven
          // sine and cosine with per-glyph phases, not hash01.
          draw_glyph_transformed(scene, block, g, std::sin(11.7 * kk + 2.3 * f) * J, std::cos(8.3 * kk + 3.1 * f) * J,
                                 1, 1, 0, 0, 0, with_alpha(text, alpha));
        });
  }
};

// Glyphs are pulled in from pullDist px along a hashed angle on a stiffer spring. On each beat
// they are briefly enlarged by snapBoost times the pulse.
class Magnet final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-magnet", "Magnet", "", "#22d3ee", "snap",
                          "Letters fly in from far off as if attracted by a magnet, the final snap hardening on the "
                          "downbeat with a pulse.",
                          {"mood:focused", "mood:epic", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#22d3ee", "teko", true,
                           {{"pullDist", "Pull distance", "Motion", 500, 100, 1200, 20},
                            {"snapBoost", "Snap boost", "Motion", 0.12, 0, 0.4, 0.01},
                            {"stagger", "Reveal stagger", "Motion", 1.6, 0, 5, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    // With snapBoost 0.12 and a pulse of 1, a settled glyph is drawn at 1.12 scale.
    const double snap = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 6) * read_number(cfg, "snapBoost");
    const double pull = read_number(cfg, "pullDist");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // Magnet uses its own spring config, settle 14, and entry-alpha bounds 0 and 0.4.
    for_each_visible_glyph(ctx, block, glyphs, read_number(cfg, "stagger"), {1, 18, 260, false}, 14, 0, 0.4, exit,
                           [&](size_t i, const PlacedGlyph& g, double s, double a) {
                             const double theta = kTau * hash01(3.17 * seed(i));
                             // Clamped at 0, so overshoot does not carry the glyph past its place.
                             // Overshoot only shows through the scale.
                             const double u = std::fmax(1.0 - s, 0.0);
                             const double scale = std::fmax(1.0 + snap * s, 0.01);
                             draw_glyph_transformed(scene, block, g, std::cos(theta) * pull * u,
                                                    std::sin(theta) * pull * u, scale, scale, 0, 0, 0,
                                                    with_alpha(text, a));
                           });
  }
};

// Each revealed glyph gathers n fireflies wandering on an ellipse around a point above its
// baseline. Each fly has a blurred glow and a core dot, and blinks brighter with the beat.
class Firefly final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-firefly", "Firefly", "", "#86efac", "glow",
                          "Glowing firefly dots drift and converge on each letter, blinking brighter in sync with the "
                          "beat. Ethereal and mysterious.",
                          {"mood:mysterious", "mood:dreamy", "energy:low", "format:music", "topic:nature"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#86efac", "montserrat", false,
                           {{"flies", "Fireflies per letter", "Motion", 5, 1, 12, 1},
                            {"wanderR", "Wander radius", "Motion", 40, 5, 120, 5},
                            {"flySize", "Firefly size", "Style", 4, 1, 10, 0.5},
                            {"stagger", "Reveal stagger", "Motion", 1.5, 0, 4, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const double A = line_spring(ctx, kLineSpring, adaptive_settle(ctx.line_frames)) * (1.0 - exit);
    if (!(A > 0)) return;
    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);

    // At most 12 flies per glyph, the flies slider's maximum.
    const int32_t n = whole(cfg, "flies", 12);
    const double E = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3);
    const double b = 0.5 + 0.5 * E;
    const double size = read_number(cfg, "flySize");
    const double rho = (0.8 + 0.2 * E) * size;
    const double beats = static_cast<double>(ctx.frame_in_line) / beat_frames(ctx.frames_per_beat);
    const double wander = read_number(cfg, "wanderR");
    const double stagger = read_number(cfg, "stagger");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t k = 0; k < glyphs.size(); ++k) {
      // Firefly uses its own spring config and settle 16 for the per-glyph reveal, separate from
      // kGlyphSpring.
      const double sk = glyph_spring(ctx, k, stagger, {1, 14, 160, false}, 16);
      // Glyphs whose spring is still at 0.01 or below carry no flies, which also skips a NaN
      // value.
      if (!(sk > 0.01)) continue;
      // The flies close in from wanderR to 0.3 wanderR as the glyph settles.
      const double Rw = (1.0 - 0.7 * sk) * wander;
      const render::Point G = glyph_point(block, glyphs[k], 0.4);
      for (int32_t j = 0; j < n; ++j) {
        // The key differs for each (fly, glyph) pair while flies stay below 19. The cap of 12
        // keeps it so.
        const double U = static_cast<double>(j) + 19.0 * static_cast<double>(k) + 1.0;
        const double v = 0.3 + 0.4 * hash01(2.1 * U);
        const double phi = kTau * (hash01(7.3 * U) + v * beats);
        const double r = (0.6 + 0.4 * hash01(4.4 * U)) * Rw;
        // The ellipse is 0.8 as tall as it is wide around the glyph point.
        const double qx = G.x + r * std::cos(phi), qy = G.y + 0.8 * r * std::sin(phi);
        const double t = std::sin(kTau * (hash01(3.1 * U) + 1.5 * v * beats));
        const double blink = (t + 1.0) / 2.0;
        // Squaring the blink spends more time dim than bright. Alpha runs from 0.4 to 1 of b × A ×
        // sk.
        const double X = (0.4 + 0.6 * (blink * blink)) * b * A * sk;
        // Glow is a square 6 × size wide at a quarter of the fly's alpha, drawn before the core
        // dot so the dot sits on it.
        blurred_rect(scene, qx - 3.0 * size, qy - 3.0 * size, qx + 3.0 * size, qy + 3.0 * size, 3.0 * size,
                     2.0 * size, with_alpha(accent, 0.25 * X));
        // Every third fly is drawn in the accent colour at full alpha, the rest in the text colour
        // at 60 %.
        fill_circle(scene, qx, qy, rho, j % 3 == 0 ? with_alpha(accent, X) : with_alpha(text, 0.6 * X));
      }
    }
    // The text carries the exit twice, the fireflies once.
    draw_text_at(scene, block, block.x, block.y, with_alpha(text, A * (1.0 - exit)));
  }
};

// Glyphs fall from dropH px above on a bouncy spring. When the spring overshoots past 1, the glyph
// is squashed wider and shorter about the row's middle, then settles to normal scale.
class RainDrop final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-rain-drop", "Rain Drop", "", "#7dd3fc", "rain",
                          "Letters fall like raindrops from above, staggered by position, squash-landing with a "
                          "satisfying beat splash.",
                          {"mood:melancholy", "mood:dreamy", "energy:mid", "format:music", "topic:water",
                           "topic:nature"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#7dd3fc", "oswald", true,
                           {{"dropH", "Drop height", "Motion", 300, 50, 700, 10},
                            {"squash", "Splash squash", "Motion", 0.22, 0, 0.5, 0.01},
                            {"stagger", "Letter stagger", "Motion", 2, 0, 5, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.84);
    const Rgba text = read_color(cfg, "textColor");
    const double drop = read_number(cfg, "dropH");
    const double squash = read_number(cfg, "squash");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // The block's horizontal centre is the pivot for every glyph's squash.
    const double cx = block_centre_x(block);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    // The ramp starts below 0: a glyph waiting for its start already shows, faint, dropH below.
    for_each_visible_glyph(ctx, block, glyphs, read_number(cfg, "stagger"), {1, 9, 220, false}, 18, -0.1, 0.2, exit,
                           [&](size_t, const PlacedGlyph& g, double s, double a) {
                             // P is non-zero only while s exceeds 1. At s 1.1 and squash 0.22, P
                             // is 0.022, giving x scale 1.055 and y scale 0.978.
                             const double P = std::fmax(s - 1.0, 0.0) * squash;
                             // Scaled about the row's middle on the glyph's baseline.
                             draw_glyph_transformed(scene, block, g, 0, std::fmax(1.0 - s, 0.0) * drop, 1.0 + 2.5 * P,
                                                    std::fmax(1.0 - P, 0.05), 0, cx - glyph_centre_x(block, g), 0,
                                                    with_alpha(text, a));
                           });
  }
};

// Each beat, rays shoot out from every revealed glyph, each with a dot at its tip. Rays fade by 40
// % of the beat. The glyphs swell slightly with the same pulse.
class Starburst final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return particle_meta({"pa-starburst", "Starburst", "", "#fbbf24", "STAR",
                          "Short radial lines shoot out from each letter on every beat like a starburst, fading "
                          "instantly. Bold and kinetic for choruses.",
                          {"mood:euphoric", "mood:epic", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return particle_schema("#fbbf24", "bebas", true,
                           {{"rays", "Ray count", "Motion", 8, 3, 16, 1},
                            {"rayLen", "Ray length", "Motion", 28, 5, 80, 2},
                            {"thickness", "Ray thickness", "Style", 2, 0.5, 6, 0.5},
                            {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_fade(ctx, 0.82);
    const Rgba text = read_color(cfg, "textColor");
    const Rgba accent = read_color(cfg, "accentColor");
    const double p = beat_position(ctx.frame_in_line, ctx.frames_per_beat);
    // P is 1 at a beat's start and falls as the fifth power of what remains. At p 0.2 it is about
    // 0.328.
    const double P = std::pow(1.0 - p, 5);
    // The rays are gone after the first 40 % of each beat.
    const double F = clamp01(1.0 - p / 0.4) * P;
    // Rays shrink back toward the inner radius as P falls.
    const double reach = read_number(cfg, "rayLen") * P;
    // At most 16 rays per glyph, the rays slider's maximum.
    const int32_t n = whole(cfg, "rays", 16);
    const double thickness = read_number(cfg, "thickness");
    const double stagger = read_number(cfg, "stagger");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // Rays start this far from the glyph point. At font size 80 that is 12 px.
    const double inner = 0.15 * static_cast<double>(block.font_size);
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);

    // Every ray lies beneath every glyph.
    for_each_visible_glyph(ctx, block, glyphs, stagger, kGlyphSpring, 14, 0, 0.5, exit,
                           [&](size_t k, const PlacedGlyph& g, double s, double a) {
                             // Ray alpha is glyph alpha times beat fade times spring. It is zero
                             // for the rest of each beat after 40 %.
                             const double K = a * F * s;
                             if (!(K > 0)) return;
                             const render::Point G = glyph_point(block, g, 0.4);
                             const double outer = inner + s * reach;
                             for (int32_t j = 0; j < n; ++j) {
                               const double jj = static_cast<double>(j);
                               // Rays are spaced evenly around the glyph, each nudged by a hashed
                               // offset. The key 100k + j stays distinct per ray because rays
                               // never exceed 16.
                               const double psi = kTau * jj / static_cast<double>(n) +
                                                  0.3 * hash01(1.3 * (100.0 * static_cast<double>(k) + jj));
                               const double c = std::cos(psi), si = std::sin(psi);
                               const double ox = G.x + outer * c, oy = G.y + outer * si;
                               // A zero thickness skips the segment, but the tip dot is still
                               // drawn.
                               if (thickness != 0) {
                                 stroke_segment(scene, G.x + inner * c, G.y + inner * si, ox, oy, thickness,
                                                j % 2 == 0 ? with_alpha(accent, K) : with_alpha(text, 0.8 * K));
                               }
                               // Tip dot at the ray's outer end, its radius equal to the ray
                               // thickness.
                               fill_circle(scene, ox, oy, thickness, with_alpha(accent, 0.9 * K));
                             }
                           });
    // A second pass over the same glyphs, with the same springs and alpha, draws the letters after
    // all rays, so no ray crosses a neighbouring glyph.
    for_each_visible_glyph(ctx, block, glyphs, stagger, kGlyphSpring, 14, 0, 0.5, exit,
                           [&](size_t, const PlacedGlyph& g, double s, double a) {
                             // The glyph swells by at most 5 % at the beat's start. The floor
                             // keeps its scale positive.
                             const double scale = std::fmax(1.0 + 0.05 * P * s, 0.01);
                             draw_glyph_transformed(scene, block, g, 0, 0, scale, scale, 0, 0, 0,
                                                    with_alpha(text, a));
                           });
  }
};

}  // namespace

// Appends one instance of each of the ten templates, in this order. The list takes ownership
// through unique_ptr.
void add_pack_particle(TemplateList& out) {
  out.push_back(std::make_unique<ScatterIn>());
  out.push_back(std::make_unique<ExplodeOut>());
  out.push_back(std::make_unique<DustSettle>());
  out.push_back(std::make_unique<Confetti>());
  out.push_back(std::make_unique<Sparkle>());
  out.push_back(std::make_unique<Disintegrate>());
  out.push_back(std::make_unique<Magnet>());
  out.push_back(std::make_unique<Firefly>());
  out.push_back(std::make_unique<RainDrop>());
  out.push_back(std::make_unique<Starburst>());
}

}  // namespace melvox::component

// The Impact pack: lines that slam into place and react to every kick with a punch, a squash,
// a shockwave ring, strobe bars, a flash or a glow.
#include <cmath>
#include <memory>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/pack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace pack;

FieldList impact_schema(std::string_view accent, std::string_view font, const std::vector<Slider>& own) {
  return add_sliders(pack_text_schema(font, true, accent), own);
}

ComponentMeta impact_meta(CatalogueEntry e) {
  e.category = "Impact";
  return describe_entry(e);
}

// What every Impact member starts from: the block, the canvas centre and the kick.
struct Kick {
  LineBlock block;
  double cx, cy;
  double p;  // beat position
  double K;  // beat pulse at the member's sharpness
};

Kick kick(const LineContext& ctx, double sharpness) {
  return {layout_line_block(ctx, ctx.config, 1.05f, 0.02f), 0.5 * static_cast<double>(ctx.width),
          0.5 * static_cast<double>(ctx.height), beat_position(ctx.frame_in_line, ctx.frames_per_beat),
          beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, sharpness)};
}

Rgba env_colour(const json& cfg, std::string_view key, double env) { return with_alpha(read_color(cfg, key), std::fmin(env, 1.0)); }

// textColor mixed toward accentColor by m on the 8-bit grid, with its own alpha.
Rgba mixed_text(const json& cfg, double m, double alpha) {
  return with_alpha(lerp_color(read_color(cfg, "textColor"), read_color(cfg, "accentColor"), clamp01(m)), alpha);
}

double frame_spring(const LineContext& ctx, double damping, double stiffness, double settle) {
  return spring(static_cast<double>(ctx.frame_in_line), static_cast<double>(ctx.fps), {1, damping, stiffness, false},
                settle);
}

class ImZoomSlam final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-zoom-slam", "Zoom Slam", "", "#ff3b00", "SLAM",
                        "The word enters at enormous scale and slams down to reading size on the beat with a tiny "
                        "screen-shake. Perfect for drops.",
                        {"mood:aggressive", "mood:epic", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#ff3b00", "anton",
                          {{"overshoot", "Overshoot scale", "Motion", 2.4, 1.0, 5.0, 0.1},
                           {"shake", "Screen shake px", "Motion", 8, 0, 30, 1},
                           {"sharpness", "Kick sharpness", "Motion", 8, 1, 20, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    // Only the drawn text carries the line's fade-in and fade-out; the zoom itself is driven by
    // the frame spring and the beat.
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    // Written as !(env > 0) so that a NaN envelope also returns early, which env <= 0 would let
    // through.
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    const double s2 = frame_spring(ctx, 18, 260, 20);
    // The clamp at 0.01 keeps the scale positive whatever overshoot and spring values arrive, so
    // the glyphs never collapse to a point or flip.
    const double b = std::fmax(blend(read_number(cfg, "overshoot"), 1, s2), 0.01);
    // The kick adds 0.08 per unit of pulse on top of the spring scale; for example b = 1 and K = 1
    // give 1.08.
    const double scale = (1.0 + 0.08 * k.K) * b;
    const double shake = read_number(cfg, "shake");
    const double f = ctx.frame_in_line;
    // Two unrelated frequencies (7.3 and 5.1 radians per frame) keep the x and y jitter from
    // moving in step. Both are multiplied by K, so the shake dies away between kicks, and the
    // vertical swing is 0.6 of the horizontal one.
    const double dx = shake * k.K * std::sin(7.3 * f);
    const double dy = 0.6 * shake * k.K * std::cos(5.1 * f);
    draw_glyphs_about(scene, k.block, k.cx, k.cy, scale, scale, dx, dy, env_colour(cfg, "textColor", env));
  }
};

class ImShockwave final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-shockwave", "Shockwave", "", "#f97316", "BOOM",
                        "Text punches with a kick thump while a shockwave ring expands outward from the center on "
                        "every beat. EDM and rock drops.",
                        {"mood:epic", "mood:euphoric", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#f97316", "bebas",
                          {{"ringSize", "Max ring radius", "Motion", 400, 100, 800, 10},
                           {"ringWidth", "Ring stroke width", "Style", 6, 1, 20, 0.5},
                           {"punchScale", "Punch scale", "Motion", 0.12, 0, 0.4, 0.01},
                           {"sharpness", "Kick sharpness", "Motion", 7, 1, 20, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    // The ring fades as the beat advances: at p = 0 it takes the full envelope, and at p = 0.5 it
    // has 0.5^1.5 ≈ 0.35 of it.
    const double M = std::pow(1.0 - k.p, 1.5) * env;
    // Rings too faint to see are skipped rather than stroked.
    if (M > 0.002) {
      // The radius grows linearly with beat position, so the default ringSize of 400 reaches 200
      // px at mid-beat; fmax stops it from going below zero.
      stroke_circle(scene, k.cx, k.cy, std::fmax(k.p * read_number(cfg, "ringSize"), 0.0), read_number(cfg, "ringWidth"),
                    env_colour(cfg, "accentColor", M));
    }
    const double scale = 1.0 + read_number(cfg, "punchScale") * k.K;
    draw_glyphs_about(scene, k.block, k.cx, k.cy, scale, scale, 0, 0, env_colour(cfg, "textColor", env));
  }
};

class ImStrobeBars final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-strobe-bars", "Strobe Bars", "", "#facc15", "STROBE",
                        "Full-width horizontal bars pulse behind the text on every kick, like stadium strobes. High "
                        "energy for festival EDM.",
                        {"mood:euphoric", "mood:aggressive", "energy:high", "format:music", "topic:party"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#facc15", "teko",
                          {{"barHeight", "Bar height", "Style", 14, 2, 60, 1},
                           {"barCount", "Bar count", "Style", 3, 1, 8, 1},
                           {"barGap", "Bar gap", "Style", 28, 4, 80, 2},
                           {"sharpness", "Kick sharpness", "Motion", 6, 1, 20, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    // Bar strength follows the kick pulse scaled by 0.7 and the line envelope, so the bars appear
    // only around kicks.
    const double E = 0.7 * k.K * env;
    if (E > 0.002) {
      // barCount goes through to_i32; a count of zero or less draws no bars.
      const int32_t n = to_i32(read_number(cfg, "barCount"));
      const double gap = read_number(cfg, "barGap");
      const double half = read_number(cfg, "barHeight") / 2.0;
      const double w = ctx.width;
      const Rgba colour = env_colour(cfg, "accentColor", E);
      for (int32_t i = 0; i < n; ++i) {
        // The bars are spaced by gap and centred on the canvas middle. With n = 3, gap = 28 and
        // height 1080, their centres fall at 512, 540 and 568.
        const double y = static_cast<double>(ctx.height) / 2.0 + i * gap - (static_cast<double>(n) - 1.0) * gap / 2.0;
        // Each bar spans the full canvas width, from x = 0 to w, and extends half the bar height
        // above and below its centre.
        fill_rect(scene, 0, y - half, w, y + half, colour);
      }
    }
    // The text is added after the bars, at its laid-out position with no scaling. Only its alpha
    // follows the line.
    draw_text_at(scene, k.block, k.block.x, k.block.y, env_colour(cfg, "textColor", env));
  }
};

class ImBassDrop final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-bass-drop", "Bass Drop", "", "#c084fc", "DROP",
                        "The text squashes flat and jolts downward on every kick like it got hit by a bass wave. "
                        "Lethal for trap and dubstep drops.",
                        {"mood:dark", "mood:aggressive", "energy:high", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#c084fc", "anton",
                          {{"squash", "Squash amount", "Motion", 0.45, 0, 0.8, 0.01},
                           {"jolt", "Downward jolt px", "Motion", 18, 0, 60, 1},
                           {"sharpness", "Kick sharpness", "Motion", 9, 1, 20, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    const double squash = read_number(cfg, "squash");
    // Width grows by half as much as height shrinks. With squash 0.45 and K = 1, sx = 1.225 and sy
    // = 0.55.
    const double sx = 1.0 + 0.5 * squash * k.K;
    // The 0.05 floor keeps the vertical scale positive however large squash × K becomes.
    const double sy = std::fmax(1.0 - squash * k.K, 0.05);
    // The jolt is applied as a y offset proportional to the pulse, so it snaps back as the pulse
    // decays.
    draw_glyphs_about(scene, k.block, k.cx, k.cy, sx, sy, 0, read_number(cfg, "jolt") * k.K,
                      env_colour(cfg, "textColor", env));
  }
};

class ImStamp final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-stamp", "Stamp", "", "#fb923c", "STAMP",
                        "Each line slams down like an ink stamp: appears huge and semi-transparent, then hits crisp at "
                        "full size with an expanding impact ring.",
                        {"mood:gritty", "mood:epic", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#fb923c", "bebas",
                          {{"startScale", "Entry scale", "Motion", 2.0, 1.1, 4.0, 0.1},
                           {"ringSize", "Impact ring size", "Style", 280, 50, 600, 10},
                           {"damping", "Spring damping", "Motion", 20, 4, 40, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // At or above critical damping (2 sqrt(300)) the spring no longer depends on the damping.
    const double F = std::fmin(std::fmax(frame_spring(ctx, read_number(cfg, "damping"), 300, 24), 0.0), 1.5);
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    // Visibility ramps in as F climbs through 0 to 0.4 and is cut by the exit envelope; the line
    // is skipped entirely while this is zero.
    const double G = clamp01(entry_alpha(F, 0, 0.4) * (1.0 - exit));
    if (!(G > 0)) return;
    // Only the block, the canvas centre and the beat position are read here, never K, so the
    // sharpness argument is fixed at 1.
    const Kick k = kick(ctx, 1);
    // The ring lasts only the first third of each beat: at p = 0.1 the beat factor is 0.7, and
    // from p = 1/3 on it is zero. It is also held back until the spring passes through 0.7 to 1.0,
    // so it appears as the stamp lands.
    const double a = G * std::fmax(1.0 - 3.0 * k.p, 0.0) * entry_alpha(F, 0.7, 1.0);
    if (a > 0.002) {
      stroke_circle(scene, k.cx, k.cy, std::fmax(k.p * read_number(cfg, "ringSize"), 0.0), 4,
                    env_colour(cfg, "accentColor", 0.8 * a));
    }
    const double scale = std::fmax(blend(read_number(cfg, "startScale"), 1, F), 0.01);
    // Text alpha starts at 0.2 when F = 0 and reaches full at F = 0.5, so the stamp looks
    // semi-transparent while it is still large.
    const double alpha = clamp01((1.0 - exit) * std::fmin(0.2 + 1.6 * F, 1.0));
    draw_glyphs_about(scene, k.block, k.cx, k.cy, scale, scale, 0, 0, with_alpha(read_color(cfg, "textColor"), alpha));
  }
};

class ImKickFlash final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-kick-flash", "Kick Flash", "", "#fbbf24", "FLASH",
                        "On every kick the entire line jumps to accent color and scales up sharply, then snaps back — "
                        "like a strobe hitting a billboard.",
                        {"mood:euphoric", "mood:aggressive", "energy:high", "format:music", "topic:city"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#fbbf24", "archivo",
                          {{"flashScale", "Flash scale", "Motion", 0.15, 0, 0.5, 0.01},
                           {"sharpness", "Kick sharpness", "Motion", 8, 1, 20, 0.5},
                           {"glowSize", "Glow blur", "Style", 30, 0, 80, 2}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    const double S = 1.0 + read_number(cfg, "flashScale") * k.K;
    // Glow strength is half the pulse times the envelope, so it appears only around kicks.
    const double G = 0.5 * env * k.K;
    const double glow = read_number(cfg, "glowSize");
    // A glowSize of zero switches the glow off, even on a kick.
    if (G > 0.002 && glow > 0) {
      // The half extents are 0.6 of the scaled block, so the glow box is 1.2 times the punched
      // text size. It is centred on the canvas.
      const double hw = 0.6 * S * k.block.width, hh = 0.6 * S * k.block.height;
      blurred_rect(scene, k.cx - hw, k.cy - hh, k.cx + hw, k.cy + hh, 8, glow, env_colour(cfg, "accentColor", G));
    }
    // The kick pulse itself is the mix amount, so the colour swings toward accentColor on each
    // kick. mixed_text clamps that amount to 0 to 1.
    draw_glyphs_about(scene, k.block, k.cx, k.cy, S, S, 0, 0, mixed_text(cfg, k.K, std::fmin(env, 1.0)));
  }
};

class ImSlideSlam final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-slide-slam", "Slide Slam", "", "#38bdf8", "SLIDE",
                        "Text rockets in from off-screen left (or right) and slams to center on the downbeat with a "
                        "brief ringing overshoot. Aggressive and precise.",
                        {"mood:aggressive", "mood:focused", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    // `overshoot` is offered but the ringing comes from the slide spring alone.
    return {impact_schema("#38bdf8", "oswald",
                          {{"slideDir", "Slide direction (1=left, -1=right)", "Motion", 1, -1, 1, 2},
                           {"overshoot", "Overshoot px", "Motion", 24, 0, 80, 2},
                           {"damping", "Spring damping", "Motion", 14, 4, 30, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    // A single spring value drives both the slide offset and the fade-in.
    const double v = frame_spring(ctx, read_number(cfg, "damping"), 280, 20);
    // The line becomes visible as v rises through 0 to 0.3 and is hidden by the exit envelope;
    // nothing is drawn while T is zero.
    const double T = clamp01(entry_alpha(v, 0, 0.3) * (1.0 - exit));
    if (!(T > 0)) return;
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // A negative direction, -0 included, comes from the left.
    const double sigma = std::signbit(read_number(cfg, "slideDir")) ? -1.0 : 1.0;
    // The start offset is the canvas width plus the block width, signed by direction. For a 1920
    // px canvas and a 600 px block it is ±2520 px.
    const double P = (static_cast<double>(ctx.width) + block.width) * sigma;
    // The offset is blended from P toward 0 by the spring, so the text lands at its laid-out x
    // once the spring reaches 1.
    const double dx = blend(P, 0, v);
    draw_text_at(scene, block, block.x + dx, block.y, with_alpha(read_color(cfg, "textColor"), T));
  }
};

class ImPunchZoom final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-punch-zoom", "Punch Zoom", "", "#e879f9", "PUNCH",
                        "A rapid scale-in then scale-out 'zoom punch' fires on every beat — feels like a camera smash "
                        "cut. Relentless and hypnotic.",
                        {"mood:aggressive", "mood:euphoric", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#e879f9", "bebas",
                          {{"zoomPeak", "Zoom peak scale", "Motion", 1.35, 1.0, 2.5, 0.05},
                           {"zoomSharp", "Punch sharpness", "Motion", 5, 1, 16, 0.5},
                           {"colorFlash", "Color flash", "Style", 0.4, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    // Only the beat position, block and centre are used, so the kick sharpness is fixed at 1;
    // zoomSharp shapes the curve instead.
    const Kick k = kick(ctx, 1);
    const double peak = read_number(cfg, "zoomPeak");
    const double sharp = read_number(cfg, "zoomSharp");
    double u;
    // The beat is split into two parts. The first 15% rises to the peak, and the next 35% falls
    // back; after that the scale stays at 1. With peak 1.35, u is 1 at p = 0, 1.35 at p = 0.15 and
    // 1.175 at p = 0.325.
    if (k.p < 0.15) {
      u = 1.0 + (peak - 1.0) * (1.0 - std::pow(1.0 - k.p / 0.15, sharp));  // ease out to the peak
    } else {
      u = peak - clamp01((k.p - 0.15) / 0.35) * (peak - 1.0);  // linear back to 1 by mid-beat
    }
    // The colour flash decays as (1 − p)^sharp, so a higher zoomSharp shortens it. colorFlash
    // scales its height, and it is clamped to 0 to 1.
    const double m = clamp01(std::pow(1.0 - k.p, sharp) * read_number(cfg, "colorFlash"));
    draw_glyphs_about(scene, k.block, k.cx, k.cy, u, u, 0, 0, mixed_text(cfg, m, std::fmin(env, 1.0)));
  }
};

class ImHammer final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-hammer", "Hammer", "", "#f43f5e", "BANG",
                        "Each letter drops from above and hammers onto the baseline with staggered timing locked to "
                        "the beat, building a percussive reveal.",
                        {"mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#f43f5e", "anton",
                          {{"dropHeight", "Drop height px", "Motion", 260, 40, 600, 10},
                           {"stagger", "Hammer stagger", "Motion", 1.4, 0.2, 4.0, 0.1},
                           {"bounce", "Bounce damping", "Motion", 6, 2, 16, 0.5},
                           {"impactFlash", "Impact flash", "Style", 0.6, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    // This member lays out the block itself instead of using kick, because it never reads the
    // beat.
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double drop = read_number(cfg, "dropHeight");
    const double flash = read_number(cfg, "impactFlash");
    // stagger and bounce come from the config; the stiffness and the remaining entry values are
    // fixed.
    const GlyphEntry entry{read_number(cfg, "stagger"), {1, read_number(cfg, "bounce"), 220, false}, 22, -0.3, 0.1};
    // Each entered glyph receives I, the spring position that drives its drop, and J, which is
    // used as its alpha.
    for_each_entered_glyph(ctx, block, exit, entry, [&](size_t, const PlacedGlyph& g, double I, double J) {
      // Flashes while the spring passes 0.9 to 1.25, brightest at 1.
      const double phi = clamp01(clamp01(10.0 * (I - 0.9)) * clamp01(1.0 - 4.0 * std::fabs(I - 1.0)) * flash);
      // When I = 0 the glyph sits dropHeight px off its place, and it rests there at I = 1. With I
      // = 1.1 and impactFlash 0.6, phi = 1 × 0.6 × 0.6 = 0.36 of the way toward accentColor.
      draw_glyph_transformed(scene, block, g, 0, (1.0 - I) * drop, 1, 1, 0, 0, 0, mixed_text(cfg, phi, J));
    });
  }
};

class ImExplodeHold final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return impact_meta({"im-explode-hold", "Explode Hold", "", "#4ade80", "BURST",
                        "The word explodes to oversized on entry then settles into place; each subsequent beat "
                        "re-bursts it slightly with an accent glow. Anthemic.",
                        {"mood:epic", "mood:euphoric", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return {impact_schema("#4ade80", "bebas",
                          {{"burstScale", "Burst scale", "Motion", 1.8, 1.1, 3.5, 0.1},
                           {"reBurst", "Re-burst scale", "Motion", 0.1, 0, 0.4, 0.01},
                           {"sharpness", "Kick sharpness", "Motion", 7, 1, 20, 0.5},
                           {"glowSize", "Glow blur", "Style", 40, 0, 100, 5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const Kick k = kick(ctx, read_number(cfg, "sharpness"));
    // The entry spring is clamped to 0 to 1.5. That bounds the burst blend and the gate U.
    const double b = std::fmin(std::fmax(frame_spring(ctx, 22, 320, 24), 0.0), 1.5);
    // U holds back the beat re-bursts and the glow until the entry spring passes through 0.8 to
    // 1.2, so they start only once the word has nearly settled.
    const double U = entry_alpha(b, 0.8, 1.2);
    const double S0 = std::fmax(blend(read_number(cfg, "burstScale"), 1, b), 0.01);
    // Each kick multiplies the settled scale by 1 + reBurst × K. With the defaults and K = 1, that
    // is 1.1 × S0.
    const double S = S0 * (1.0 + read_number(cfg, "reBurst") * k.K * U);
    const double G = 0.55 * U * k.K * env;
    const double glow = read_number(cfg, "glowSize");
    if (G > 0.002 && glow > 0) {
      // The glow extends 0.65 of the scaled block each side, so it grows with every re-burst.
      const double hw = 0.65 * S * k.block.width, hh = 0.65 * S * k.block.height;
      blurred_rect(scene, k.cx - hw, k.cy - hh, k.cx + hw, k.cy + hh, 12, glow, env_colour(cfg, "accentColor", G));
    }
    // Alpha starts at 0.3 of the envelope at b = 0 and reaches the full envelope once b hits 0.6.
    const double alpha = clamp01(env * std::fmin(0.3 + 0.7 * b / 0.6, 1.0));
    draw_glyphs_about(scene, k.block, k.cx, k.cy, S, S, 0, 0, with_alpha(read_color(cfg, "textColor"), alpha));
  }
};

}  // namespace

// Appends one instance of each of the ten Impact members in a fixed order, handing ownership to
// the list through unique_ptr.
void add_pack_impact(TemplateList& out) {
  out.push_back(std::make_unique<ImZoomSlam>());
  out.push_back(std::make_unique<ImShockwave>());
  out.push_back(std::make_unique<ImStrobeBars>());
  out.push_back(std::make_unique<ImBassDrop>());
  out.push_back(std::make_unique<ImStamp>());
  out.push_back(std::make_unique<ImKickFlash>());
  out.push_back(std::make_unique<ImSlideSlam>());
  out.push_back(std::make_unique<ImPunchZoom>());
  out.push_back(std::make_unique<ImHammer>());
  out.push_back(std::make_unique<ImExplodeHold>());
}

}  // namespace melvox::component

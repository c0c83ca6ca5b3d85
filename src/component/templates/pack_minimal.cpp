// The Minimal pack: quiet typographic lines that animate the laid-out text itself (opacity,
// spacing, per-letter reveals) with at most one thin accent: a rule, an underline, ticks or a dot.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/templates/pack_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;

// This pack always passes false for uppercase, so only the font and accent differ between its
// templates' base fields.
FieldList minimal_schema(std::string_view accent, std::string_view font, const std::vector<Slider>& own) {
  return add_sliders(pack_text_schema(font, false, accent), own);
}

// The category is fixed to "Minimal" on the copy before it is described, so no entry in this file
// needs to set it.
ComponentMeta minimal_meta(CatalogueEntry e) {
  e.category = "Minimal";
  return describe_entry(e);
}

// Drives a spring from the line's own frame counter together with the frame rate, so every
// spring-based reveal here restarts at each line's first frame.
double frame_spring(const LineContext& ctx, const SpringConfig& config, double settle) {
  return spring(static_cast<double>(ctx.frame_in_line), static_cast<double>(ctx.fps), config, settle);
}

// Shorthand for beat_pulse on the line's beat clock; k is forwarded unchanged, and the templates
// here pass 3, 4 or 5.
double pulse(const LineContext& ctx, double k) { return beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, k); }

// Fades the whole line in while re-laying it out each frame with a spacing factor that springs
// from wide down to resting.
class MiFadeTracking final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-fade-tracking", "Fade Tracking", "", "#94a3b8", "minimal",
                         "The line fades in while letter-spacing contracts from wide to its resting value. Cool and "
                         "editorial — perfect for indie/dream-pop.",
                         {"mood:elegant", "mood:calm", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#94a3b8", "poppins", {{"trackingWide", "Wide spacing (px)", "Motion", 18, 2, 60, 1},
                                                  {"beatPulse", "Beat opacity pulse", "Motion", 0.06, 0, 0.25, 0.005}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    // The spring value is clamped to [0, 1], so any overshoot never pushes the spacing below its
    // resting value.
    const double t = clamp01(frame_spring(ctx, {1, 20, 140, false}, 16));
    // The spacing contracts from wide to resting; a wide spacing may re-flow the line.
    const double size =
        line_font_size(read_number(cfg, "fontScale"), ctx.line.kind, aspect_class(ctx.width, ctx.height));
    // The layout takes spacing as a fraction of the font size, so the pixel slider is divided by
    // the size. With trackingWide 18 and size 60, the factor is 0.32 at t = 0 and falls to the
    // resting 0.02 at t = 1.
    const float factor = static_cast<float>(0.02 + (1.0 - t) * read_number(cfg, "trackingWide") / size);
    // The layout is rebuilt every frame with the current factor, so b.x and b.width shrink as the
    // letters close in, and the text stays centred on its block.
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, factor);
    // The beat pulse adds to the envelope and the sum is clamped, so the pulse can only lift the
    // opacity up to 1.
    const double alpha = clamp01(env + pulse(ctx, 3) * read_number(cfg, "beatPulse"));
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), alpha));
  }
};

// Draws the line at full layout, then strokes an accent underline centred under it that springs
// out to the text width and widens with the beat.
class MiUnderlineGrow final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-underline-grow", "Underline Grow", "", "#38bdf8", "underline",
                         "A thin accent underline slides across under the lyric, then its width breathes gently on the "
                         "beat. Sleek and modern.",
                         {"mood:elegant", "mood:focused", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#38bdf8", "montserrat", {{"lineThick", "Line thickness", "Style", 2, 0.5, 6, 0.5},
                                                     {"beatPulse", "Beat pulse width", "Motion", 0.12, 0, 0.5, 0.01},
                                                     {"gap", "Text–line gap", "Style", 8, 2, 24, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double alpha = std::fmin(env, 1.0);
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), alpha));
    const double u = clamp01(frame_spring(ctx, {1, 18, 130, false}, 14));
    // With beatPulse 0.12, a fully grown underline reaches 1.12 × the text width at a full pulse,
    // for example 560 px under 500 px of text.
    const double L = u * b.width * (1.0 + pulse(ctx, 4) * read_number(cfg, "beatPulse"));
    const double thick = read_number(cfg, "lineThick");
    // The start x is placed so the segment stays centred under the block at every length.
    const double x0 = b.x + (b.width - L) / 2.0;
    // Adding half the thickness places the stroke's centre so its upper edge sits the gap below
    // the text, assuming the stroke is centred on y.
    const double y = b.y + b.height + read_number(cfg, "gap") + thick / 2.0;
    stroke_segment(scene, x0, y, x0 + L, y, thick, with_alpha(read_color(cfg, "accentColor"), alpha));
  }
};

// Reveals glyphs left to right behind a moving front, giving each glyph a soft edge band in front
// of full opacity and a small beat scale.
class MiWipeReveal final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-wipe-reveal", "Wipe Reveal", "", "#a3e635", "reveal",
                         "A clean rectangular wipe slides across the line from left to right, unveiling the text. "
                         "Crisp and cinematic.",
                         {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#a3e635", "poppins", {{"wipeSpeed", "Wipe speed", "Motion", 1, 0.2, 3, 0.1},
                                                  {"beatPulse", "Beat scale pulse", "Motion", 0.015, 0, 0.06, 0.005}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // env here is 1 until the exit envelope begins and then falls to 0, so the reveal is not faded
    // in a second time by an entry envelope.
    const double env = clamp01(1.0 - exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82));
    if (!(env > 0)) return;
    // The settle length fixes the sweep at 14 frames; the speed only shapes the curve.
    const double q = frame_spring(ctx, {1, 22, 160 * read_number(cfg, "wipeSpeed"), false}, 14);
    // This layout only supplies glyph positions; the wipe never changes spacing.
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // The front is clamped to the block's width, so a spring overshoot does not run past the last
    // glyph.
    const double front = b.x + clamp01(q) * b.width;
    // The soft band is 8% of the width plus one pixel, which keeps the divisor above zero even for
    // an empty line.
    const double soft = 0.08 * b.width + 1.0;
    const double scale = 1.0 + pulse(ctx, 4) * read_number(cfg, "beatPulse");
    const Rgba text = read_color(cfg, "textColor");
    for (const PlacedGlyph& g : collect_glyph_runs(b.layout)) {
      const double cx = b.x + g.x + g.advance / 2.0;
      if (cx > front) continue;
      // A glyph centre right at the front gets alpha 0, and one soft px behind gets full alpha.
      // For a 500 px line, soft is 41, so a glyph 20 px behind is at about 0.49.
      const double a = clamp01(clamp01((front - cx) / soft) * env);
      if (!(a > 0)) continue;
      draw_glyph_transformed(scene, b, g, 0, 0, scale, scale, 0, 0, 0, with_alpha(text, a));
    }
  }
};

// Grows a centred accent rule under the text, then fades the text in above it once the rule is
// more than half drawn.
class MiRuleLine final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-rule-line", "Rule Line", "", "#f59e0b", "ruled",
                         "A thin horizontal rule draws across the canvas first; the lyric then fades in above it. "
                         "Editorial and composed.",
                         {"mood:elegant", "mood:focused", "energy:low", "format:music", "format:podcast",
                          "topic:business"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#f59e0b", "montserrat", {{"ruleThick", "Rule thickness", "Style", 1.5, 0.5, 5, 0.5},
                                                     {"ruleGap", "Rule–text gap", "Style", 10, 2, 32, 1},
                                                     {"beatGlow", "Beat glow", "Motion", 0.3, 0, 1, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double v = clamp01(frame_spring(ctx, {1, 22, 150, false}, 14));
    const double thick = read_number(cfg, "ruleThick");
    // The rule spans v × width and starts half the missing width in from b.x, so it grows outward
    // from the centre.
    const double x0 = b.x + (b.width - v * b.width) / 2.0;
    const double y = b.y + b.height + read_number(cfg, "ruleGap") + thick / 2.0;
    // The beat glow only fills the part of the alpha the envelope leaves: at env 1 it has no
    // effect. With env 0.5, beatGlow 0.3 and a full pulse, the alpha is 0.5 + 0.5 × 0.3 = 0.65.
    const double rule = clamp01(env + (1.0 - env) * pulse(ctx, 4) * read_number(cfg, "beatGlow"));
    stroke_segment(scene, x0, y, x0 + v * b.width, y, thick, with_alpha(read_color(cfg, "accentColor"), rule));
    // The text fades in once the rule is half grown.
    const double alpha = clamp01(env * clamp01(2.0 * (v - 0.5)));
    if (alpha > 0) draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), alpha));
  }
};

// Starts each glyph on its own staggered spring. The glyph lifts into place while its alpha
// follows that spring's progress, scaled down by the exit value.
class MiWordSequence final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-word-sequence", "Word Sequence", "", "#c084fc", "sequence",
                         "Letters fade in one after another in a clean stagger, giving a word-by-word reading feel. "
                         "Understated and lyrical.",
                         {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast", "topic:story"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#c084fc", "poppins", {{"stagger", "Stagger", "Motion", 2.5, 0.5, 8, 0.1},
                                                  {"riseOffset", "Rise offset", "Motion", 12, 0, 40, 1},
                                                  {"beatGlow", "Beat glow", "Motion", 0.05, 0, 0.2, 0.005}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const double glow = pulse(ctx, 3) * read_number(cfg, "beatGlow");
    const double rise = read_number(cfg, "riseOffset");
    const double stagger = read_number(cfg, "stagger");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(b.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      // Glyphs whose spring has not started yet come back empty and are skipped entirely, so the
      // beat glow does not show them early.
      const std::optional<double> L = glyph_entry_spring(ctx, i, stagger, {1, 22, 160, false}, 18);
      if (!L) continue;
      // The beat lifts every started glyph, even one whose entry is still at 0.
      const double a = clamp01(entry_alpha(*L, 0, 0.9) * (1.0 - exit) + glow);
      if (!(a > 0)) continue;
      // The spring value is clamped before the lift, so an overshoot does not push a glyph above
      // its resting line.
      draw_glyph_transformed(scene, b, glyphs[i], 0, rise * (1.0 - clamp01(*L)), 1, 1, 0, 0, 0, with_alpha(text, a));
    }
  }
};

// Settles each entered glyph down onto its baseline from its own fixed height, then lets it drift
// on a sine keyed to index and a slowed beat phase.
class MiBaselineSettle final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-baseline-settle", "Baseline Settle", "", "#86efac", "settle",
                         "Each letter drifts down from a tiny offset to its baseline, settling at slightly different "
                         "times. Delicate and precise.",
                         {"mood:calm", "mood:elegant", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#86efac", "montserrat", {{"offsetAmt", "Settle distance", "Motion", 14, 2, 40, 1},
                                                     {"stagger", "Stagger", "Motion", 1.2, 0.2, 4, 0.1},
                                                     {"idleDrift", "Idle drift", "Motion", 1.2, 0, 6, 0.2}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.85);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const double offset = read_number(cfg, "offsetAmt");
    const double drift = read_number(cfg, "idleDrift");
    const double phase = 0.4 * beat_phase(ctx.frame_in_line, ctx.frames_per_beat);
    for_each_entered_glyph(ctx, b, exit, {read_number(cfg, "stagger"), {1, 24, 170, false}, 18, 0, 0.8},
                           [&](size_t idx, const PlacedGlyph& g, double K, double a) {
                             const double i = static_cast<double>(idx);
                             // The hash input depends only on the glyph index, so each glyph keeps
                             // the same start height from frame to frame while neighbours differ.
                             const double o = -offset * (0.5 + 0.5 * hash01(7.31 * i + 1.0));  // above the baseline
                             // With offsetAmt 14, a glyph starts up to 14 px high at K = 0 and
                             // settles to 0 at K = 1. The drift term grows with K, so a settled
                             // glyph sways within ±idleDrift px.
                             const double dy = o * (1.0 - clamp01(K)) + std::sin(0.6 * i + phase) * drift * K;
                             draw_glyph_transformed(scene, b, g, 0, dy, 1, 1, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Draws the centred line and an accent dot the dotGap to the right of the block's right edge, at
// half its height. The dot grows and brightens with a sharp beat pulse.
class MiDotBeat final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-dot-beat", "Dot Beat", "", "#fb923c", "dot",
                         "Clean centred lyric with a small accent dot to one side that scales on every beat. Minimal "
                         "yet alive.",
                         {"mood:focused", "mood:warm", "energy:mid", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#fb923c", "poppins", {{"dotSize", "Dot radius", "Style", 5, 2, 14, 0.5},
                                                  {"dotGap", "Dot gap", "Style", 18, 6, 48, 1},
                                                  {"beatScale", "Beat scale", "Motion", 1.8, 1, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), std::fmin(env, 1.0)));
    const double P = pulse(ctx, 5);
    // beatScale is the peak-size multiple: dotSize 5 with beatScale 1.8 gives radius 5 between
    // beats and 9 at a full pulse.
    const double r = read_number(cfg, "dotSize") * (1.0 + (read_number(cfg, "beatScale") - 1.0) * P);
    // The dot's alpha runs from 0.6 × env between beats to env at the pulse peak.
    fill_circle(scene, b.x + b.width + read_number(cfg, "dotGap"), b.y + b.height / 2.0, r,
                with_alpha(read_color(cfg, "accentColor"), clamp01((0.6 + 0.4 * P) * env)));
  }
};

// Draws the text, then eight short accent strokes forming L-shaped corners around the block. The
// strokes grow on a spring and are pushed outward on each beat.
class MiFrameCorners final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-frame-corners", "Frame Corners", "", "#67e8f9", "frame",
                         "Four thin L-shaped corner ticks draw in around the lyric; they flick outward on every beat. "
                         "Precise and architectural.",
                         {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast",
                          "topic:business"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#67e8f9", "poppins", {{"cornerLen", "Corner length", "Style", 18, 6, 48, 1},
                                                  {"cornerGap", "Frame padding", "Style", 12, 4, 36, 1},
                                                  {"lineThick", "Line thickness", "Style", 1.5, 0.5, 4, 0.5},
                                                  {"beatFlick", "Beat flick", "Motion", 5, 0, 20, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), std::fmin(env, 1.0)));
    const double c = clamp01(frame_spring(ctx, {1, 20, 140, false}, 14));
    const double a = read_number(cfg, "cornerLen") * c;
    const double flick = pulse(ctx, 5) * read_number(cfg, "beatFlick");
    const double gap = read_number(cfg, "cornerGap");
    // Each edge sits the padding plus the beat flick outside the block, so on a pulse all four
    // corners move away from the text together.
    const double l = b.x - gap - flick, t = b.y - gap - flick;
    const double r = b.x + b.width + gap + flick, bt = b.y + b.height + gap + flick;
    const double w = read_number(cfg, "lineThick");
    const Rgba colour = with_alpha(read_color(cfg, "accentColor"), clamp01(env * c));
    // Each arm runs from its corner along the frame's edge.
    stroke_segment(scene, l, t, l + a, t, w, colour);
    stroke_segment(scene, l, t, l, t + a, w, colour);
    // The right corners' horizontal arms run leftward (r - a), and the bottom corners' vertical
    // arms run upward (bt - a), so every arm points toward the text's own corner.
    stroke_segment(scene, r, t, r - a, t, w, colour);
    stroke_segment(scene, r, t, r, t + a, w, colour);
    stroke_segment(scene, l, bt, l + a, bt, w, colour);
    stroke_segment(scene, l, bt, l, bt - a, w, colour);
    stroke_segment(scene, r, bt, r - a, bt, w, colour);
    stroke_segment(scene, r, bt, r, bt - a, w, colour);
  }
};

// Draws the whole line once, offset upward in proportion to how far the line has run, plus a
// downward nudge on each beat.
class MiQuietFloat final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-quiet-float", "Quiet Float", "", "#a5b4fc", "float",
                         "The lyric drifts upward almost imperceptibly while fading in and out — meditative and "
                         "ambient, ideal for slow tracks.",
                         {"mood:calm", "mood:dreamy", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#a5b4fc", "poppins", {{"floatDist", "Float distance", "Motion", 18, 4, 60, 1},
                                                  {"floatSpeed", "Float speed", "Motion", 0.3, 0.1, 1, 0.05},
                                                  {"beatNudge", "Beat nudge", "Motion", 1.5, 0, 8, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double env = line_envelope(ctx, 0.82);
    if (!(env > 0)) return;
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // The +1 in the divisor keeps a zero-length line from dividing by zero, and fmin holds
    // progress at 1 if the frame runs past the line's length.
    const double progress =
        std::fmin(static_cast<double>(ctx.frame_in_line) / (static_cast<double>(ctx.line_frames) + 1.0), 1.0);
    // The total rise is floatDist × floatSpeed: 18 × 0.3 gives at most 5.4 px by the end of the
    // line.
    const double drift = -progress * read_number(cfg, "floatDist") * read_number(cfg, "floatSpeed");
    // The pulse term is added to y, which grows downward, so on the beat the text dips by up to
    // beatNudge px against the upward float.
    draw_text_at(scene, b, b.x, b.y + drift + pulse(ctx, 4) * read_number(cfg, "beatNudge"),
                 with_alpha(read_color(cfg, "textColor"), std::fmin(env, 1.0)));
  }
};

// Pulls each entered glyph left in proportion to its index, springing it out to its laid-out
// place, and gives every glyph a fixed micro size plus a shared beat pulse.
class MiKerningPop final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return minimal_meta({"mi-kerning-pop", "Kerning Pop", "", "#fda4af", "kerning",
                         "Letters ease from tight tracking to their resting spacing, each with a micro scale-pop on "
                         "the beat. Refined typographic energy.",
                         {"mood:elegant", "mood:focused", "energy:mid", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return {minimal_schema("#fda4af", "montserrat", {{"tightSpacing", "Tight offset (px)", "Motion", -6, -20, 0, 0.5},
                                                     {"stagger", "Stagger", "Motion", 1, 0.2, 4, 0.1},
                                                     {"beatMicro", "Beat micro-pulse", "Motion", 0.025, 0, 0.08, 0.005}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    const LineBlock b = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const double tight = read_number(cfg, "tightSpacing");
    const double micro = read_number(cfg, "beatMicro");
    const double P = pulse(ctx, 5);
    for_each_entered_glyph(ctx, b, exit, {read_number(cfg, "stagger"), {1, 20, 150, false}, 16, 0, 0.8},
                           [&](size_t idx, const PlacedGlyph& g, double L, double a) {
                             // With tightSpacing -6, glyph 5 starts 30 px left of its place at L =
                             // 0, and glyph 0 never moves, so the word opens out from its first
                             // letter.
                             const double i = static_cast<double>(idx);
                             // Offsets, not a new layout, ease the letters out from tight spacing.
                             const double dx = tight * i * (1.0 - clamp01(L));
                             // The hash adds a fixed per-glyph enlargement of up to half of
                             // beatMicro, and the pulse multiplies in up to beatMicro more. With
                             // 0.025 that gives at most about 1.0125 × 1.025. The 0.01 floor keeps
                             // a negative slider from collapsing a glyph.
                             const double scale = std::fmax((1.0 + hash01(3.17 * i) * micro * 0.5) * (1.0 + P * micro), 0.01);
                             draw_glyph_transformed(scene, b, g, dx, 0, scale, scale, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

}  // namespace

// Appends one instance of each minimal template, in this order, after whatever the list already
// holds. The list takes ownership through unique_ptr.
void add_pack_minimal(TemplateList& out) {
  out.push_back(std::make_unique<MiFadeTracking>());
  out.push_back(std::make_unique<MiUnderlineGrow>());
  out.push_back(std::make_unique<MiWipeReveal>());
  out.push_back(std::make_unique<MiRuleLine>());
  out.push_back(std::make_unique<MiWordSequence>());
  out.push_back(std::make_unique<MiBaselineSettle>());
  out.push_back(std::make_unique<MiDotBeat>());
  out.push_back(std::make_unique<MiFrameCorners>());
  out.push_back(std::make_unique<MiQuietFloat>());
  out.push_back(std::make_unique<MiKerningPop>());
}

}  // namespace melvox::component

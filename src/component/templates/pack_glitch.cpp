// The Glitch pack: the line as a faulty signal. Every random choice hashes the frame within the
// line or the glyph index, so any frame renders alone and always the same way.
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/templates/pack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace pack;

// Every Glitch member starts from the pack text schema with its own default font and accent, then
// appends its Motion and Colors fields.
FieldList glitch_schema(std::string_view accent, std::string_view font) { return pack_text_schema(font, true, accent); }

ComponentMeta glitch_meta(CatalogueEntry e) {
  // Catalogue entries pass an empty category, and this fills it in for every member.
  e.category = "Glitch";
  return describe_entry(e);
}

// An alpha cut (not rounded) to the 8-bit grid.
float truncated_alpha(double v) {
  // Truncates rather than rounds: 0.5 x 255 = 127.5 becomes 127, where quantize8 would give 128.
  const double b = std::trunc(std::fmin(std::fmax(v * 255.0, 0.0), 255.0));
  return static_cast<float>(b) / 255.0f;
}

// What the members that use the whole-line envelope share for one frame: the laid-out block, the
// frame within the line, and that envelope.
struct Signal {
  LineBlock block;
  double f;
  double A;  // line visibility, not clamped
};

// The line envelope members: nothing to draw while A <= 0.
std::optional<Signal> signal(const LineContext& ctx) {
  // The exit ramp starts at 82% of the line's frames.
  const double A = line_envelope(ctx, 0.82);
  // The negated test also skips a NaN envelope; the layout is built only when something will be
  // drawn.
  if (!(A > 0)) return std::nullopt;
  return Signal{layout_line_block(ctx, ctx.config, 1.05f, 0.02f), static_cast<double>(ctx.frame_in_line), A};
}

// Beat pulse with sharpness k for this frame.
double pulse(const LineContext& ctx, double k) { return beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, k); }

// Draws three coloured copies displaced by the split distance, then the text colour at the true
// position on top.
class GlRgbSplit final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-rgb-split", "RGB Split", "", "#ef4444", "SPLIT",
                        "Three chromatic ghost copies separate on every beat. Raw and cyberpunk — suits DnB and "
                        "industrial.",
                        {"mood:dark", "mood:aggressive", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    FieldList f = glitch_schema("#ef4444", "anton");
    f = slider_field(std::move(f), "splitPx", "Base split px", 8, 0, 40, 1, "Motion");
    f = slider_field(std::move(f), "beatSpike", "Beat spike", 2.5, 1, 6, 0.1, "Motion");
    f = color_field(std::move(f), "rColor", "R layer", "#ef4444", "Colors");
    f = color_field(std::move(f), "cColor", "Cyan layer", "#22d3ee", "Colors");
    f = color_field(std::move(f), "bColor", "Blue layer", "#818cf8", "Colors");
    return {std::move(f)};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const LineBlock& b = sig->block;
    // Worked example: splitPx 8 and beatSpike 2.5 give S = 8 x (1 + 1.5) = 20 on the beat frame,
    // easing back to 8 as the pulse decays.
    const double S = read_number(cfg, "splitPx") * (1.0 + pulse(ctx, 5) * (read_number(cfg, "beatSpike") - 1.0));
    // The vertical jitter lies within ±S/4 and changes with every frame through the hash.
    const double J = (hash01(0.13 * sig->f) - 0.5) * S * 0.5;
    // The copies are drawn at 75% of the line envelope, capped at 1.
    const double copy = std::fmin(0.75 * sig->A, 1.0);
    draw_text_at(scene, b, b.x - S, b.y + J, with_alpha(read_color(cfg, "rColor"), copy));
    draw_text_at(scene, b, b.x + 0.6 * S, b.y - 0.7 * J, with_alpha(read_color(cfg, "cColor"), copy));
    draw_text_at(scene, b, b.x + 0.2 * S, b.y + 0.3 * S, with_alpha(read_color(cfg, "bColor"), copy));
    // Drawn last, so the true text covers the three copies.
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), std::fmin(sig->A, 1.0)));
  }
};

class GlScanlines final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-scanlines", "Scanlines", "", "#22d3ee", "SCAN",
                        "Horizontal scan gaps roll over the text like a CRT refresh; the text flickers harder on the "
                        "beat.",
                        {"mood:dark", "mood:mysterious", "energy:mid", "format:music", "topic:tech", "topic:retro"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#22d3ee", "bebas"), {{"lineGap", "Scan gap px", "Motion", 5, 2, 20, 1},
                                                            {"scrollSpeed", "Scroll speed", "Motion", 1.0, 0.1, 4.0, 0.1},
                                                            {"flicker", "Flicker depth", "Motion", 0.3, 0, 0.8, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const LineBlock& b = sig->block;
    // Worked example: flicker 0.3 with a pulse of 1 dims the text to 0.7 x A.
    const double E = clamp01((1.0 - pulse(ctx, 4) * read_number(cfg, "flicker")) * sig->A);
    if (!(E > 0)) return;
    draw_text_at(scene, b, b.x, b.y, with_alpha(read_color(cfg, "textColor"), E));

    // Bands repeat every 2R, so the floor of 2 keeps the loop advancing; lineGap 0 reads as 2.
    const double R = std::fmax(read_number(cfg, "lineGap"), 2.0);
    const double size = b.font_size;
    const double B = beat_frames(ctx.frames_per_beat);
    // The bands scroll 2R x scrollSpeed per beat, wrapped into [0, 2R); for example, R 5, speed 1,
    // frame 12 and B 24 give 5.
    const double v = std::fmod(2.0 * R * read_number(cfg, "scrollSpeed") * sig->f / B, 2.0 * R);
    // Bands are black, with an alpha that follows the line envelope.
    const Rgba band{0, 0, 0, truncated_alpha(0.55 * sig->A)};
    const double bottom = b.y + b.height + 0.5 * size;
    // The first band starts one band height above a half-font margin over the block, so bands
    // scroll in from above; each band is 0.6R tall.
    for (double y = b.y - 0.5 * size - 0.6 * R + v; y < bottom; y += 2.0 * R) {
      // Each band reaches 4 px past the wrap box on both sides.
      fill_rect(scene, b.x - 4, y, b.x + b.width + 4, y + 0.6 * R, band);
    }
  }
};

class GlDatamosh final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-datamosh", "Datamosh", "", "#f472b6", "MOSH",
                        "The word is sliced into horizontal slabs that jump sideways; the chaos peaks on the beat "
                        "drop. Pure digital destruction.",
                        {"mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#f472b6", "archivo"), {{"slabs", "Slab count", "Motion", 8, 3, 24, 1},
                                                              {"maxShift", "Max shift px", "Motion", 28, 0, 80, 2},
                                                              {"beatMult", "Beat multiplier", "Motion", 3, 1, 6, 0.25}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(sig->block.layout);
    const uint64_t N = glyphs.size();
    // With no glyphs there is nothing to slice, and the K x i / N division below would fail.
    if (N == 0) return;
    // K is at least 1, so the modulo by K is defined.
    const uint64_t K = to_u32(std::fmax(read_number(cfg, "slabs"), 1.0));
    const double M = 1.0 + (read_number(cfg, "beatMult") - 1.0) * pulse(ctx, 5);
    const double shift = read_number(cfg, "maxShift");
    const Rgba colour = with_alpha(read_color(cfg, "textColor"), std::fmin(sig->A, 1.0));
    // The roll rotates the slab numbers by one on every frame.
    const uint64_t roll = ctx.frame_in_line % K;
    for (uint64_t i = 0; i < N; ++i) {
      // Slabs are runs of whole glyphs; the roll renumbers them on every frame.
      const uint64_t q = K * i / N;
      const double n = static_cast<double>((roll + q) % K);
      double dx = 0;
      // A slab shifts only when its hash exceeds 0.6; every glyph in the slab shares n and
      // therefore the same dx, within ±shift x M.
      if (hash01(0.23 * sig->f + n) > 0.6) dx = (hash01(17.3 * n + 0.07 * sig->f) - 0.5) * 2.0 * shift * M;
      draw_glyph_transformed(scene, sig->block, glyphs[i], dx, 0, 1, 1, 0, 0, 0, colour);
    }
  }
};

// Skips the whole-line spring: letters appear one by one through the glyph envelope and fade out
// with the exit ramp.
class GlCorrupt final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-corrupt", "Corrupt", "", "#a855f7", "ERROR",
                        "Individual letters twitch and offset in glitch bursts that fire on the beat. Gritty and "
                        "chaotic for drill and industrial.",
                        {"mood:gritty", "mood:dark", "energy:high", "format:music", "topic:street"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#a855f7", "teko"), {{"jitterPx", "Jitter px", "Motion", 12, 0, 40, 1},
                                                           {"burstRate", "Burst rate", "Motion", 0.4, 0, 1, 0.05},
                                                           {"stagger", "Reveal stagger", "Motion", 1.2, 0, 4, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const double P = pulse(ctx, 4);
    const double f = ctx.frame_in_line;
    const double rate = read_number(cfg, "burstRate");
    const double jitter = read_number(cfg, "jitterPx");
    // The glyph envelope uses the stagger from the settings, spring {1, 14, 180}, settle 14, and
    // opacity ramping over s from 0 to 0.6.
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 14, 180, false}, 14, 0, 0.6},
                           [&](size_t idx, const PlacedGlyph& g, double, double a) {
                             const double i = static_cast<double>(idx);
                             // A glyph bursts when its hash exceeds 1 - rate, so burstRate 0 never
                             // fires, because hash01 stays below 1.
                             const double burst = hash01(13.7 * i + 0.31 * f) > 1.0 - rate ? 1.0 : 0.0;
                             // Glyphs that are not bursting still jitter by half the beat pulse.
                             const double V = (burst + 0.5 * P) * jitter;
                             // Horizontal jitter lies within ±V and vertical jitter within ±V/2.
                             const double dx = (hash01(5.3 * i + 1.1 * f) - 0.5) * 2.0 * V;
                             const double dy = (hash01(7.1 * i + 0.9 * f) - 0.5) * V;
                             draw_glyph_transformed(scene, block, g, dx, dy, 1, 1, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

// Draws two fringe copies left and right of a wobbling line, then the text, with an occasional
// vertical roll.
class GlVhs final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-vhs", "VHS", "", "#f59e0b", "REWIND",
                        "VHS tracking errors: the whole line waves horizontally, a chromatic fringe splits R from B, "
                        "and the tape rolls on the beat.",
                        {"mood:nostalgic", "mood:gritty", "energy:mid", "format:music", "topic:retro"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#f59e0b", "oswald"), {{"wobble", "Wobble px", "Motion", 5, 0, 25, 1},
                                                             {"fringe", "Chroma fringe px", "Motion", 6, 0, 20, 1},
                                                             {"rollChance", "Roll chance", "Motion", 0.15, 0, 0.6, 0.05}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const LineBlock& b = sig->block;
    const double f = sig->f;
    const double B = beat_frames(ctx.frames_per_beat);
    const double wobble = read_number(cfg, "wobble");
    // decay is 1 on the beat frame and falls linearly towards 0 before the next beat.
    const double decay = 1.0 - std::fmod(f, B) / B;
    // A slow sine sway plus a kick of wobble x decay², largest on the beat.
    const double X = wobble * std::sin(0.17 * f) + wobble * (decay * decay);
    double y = b.y;
    // On a roll frame the line jumps by up to ±20% of the canvas height.
    if (read_number(cfg, "rollChance") > hash01(0.07 * f)) {
      y = b.y + static_cast<double>(ctx.height) * (hash01(0.29 * f) - 0.5) * 0.4;
    }
    // The fringe doubles on the beat frame, where the pulse is 1.
    const double F = read_number(cfg, "fringe") * (1.0 + pulse(ctx, 3));
    const double fringe = std::fmin(0.65 * sig->A, 1.0);
    draw_text_at(scene, b, b.x + X - F, y, with_alpha(render::Color::rgba8(239, 68, 68), fringe));
    draw_text_at(scene, b, b.x + X + F, y, with_alpha(render::Color::rgba8(99, 102, 241), fringe));
    // The text is drawn last, over both fringe copies.
    draw_text_at(scene, b, b.x + X, y, with_alpha(read_color(cfg, "textColor"), std::fmin(sig->A, 1.0)));
  }
};

class GlPixelStreak final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-pixel-streak", "Pixel Streak", "", "#34d399", "STREAK",
                        "Letters leave bright vertical smear streaks downward on each beat hit, like a stuck pixel "
                        "row. Great for DnB drops.",
                        {"mood:aggressive", "mood:dark", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    FieldList f = add_sliders(glitch_schema("#34d399", "bebas"),
                              {{"streakLen", "Streak length px", "Motion", 60, 10, 200, 5},
                               {"streakWidth", "Streak width px", "Motion", 3, 1, 10, 0.5},
                               {"stagger", "Letter stagger", "Motion", 1.0, 0, 3, 0.1}});
    return {color_field(std::move(f), "streakColor", "Streak color", "#34d399", "Colors")};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.82);
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const Rgba streak = read_color(cfg, "streakColor");
    const double P = pulse(ctx, 4);
    // The streak length follows the pulse: full length on the beat frame, shrinking towards 0
    // afterwards.
    const double Ls = read_number(cfg, "streakLen") * P;
    const double half = read_number(cfg, "streakWidth") / 2.0;
    const double size = block.font_size;
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 14, 180, false}, 14, 0, 0.6},
                           [&](size_t, const PlacedGlyph& g, double, double a) {
                             // Streaks shorter than half a pixel are skipped.
                             if (Ls > 0.5) {
                               const double cx = block.x + g.x + g.advance / 2.0;
                               // The streak is centred on the glyph's advance and starts 0.8 font
                               // size above the glyph's y.
                               const double top = block.y + g.y - 0.8 * size;
                               // The streak is drawn before its glyph, so the glyph covers it.
                               fill_rect(scene, cx - half, top, cx + half, top + Ls,
                                         with_alpha(streak, clamp01(P * a * 0.9)));
                             }
                             draw_glyph_transformed(scene, block, g, 0, 0, 1, 1, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

class GlSignalLoss final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-signal-loss", "Signal Loss", "", "#fb923c", "LOST",
                        "The text vanishes and re-locks, simulating a digital signal drop. Tension and relief sync "
                        "perfectly with the beat.",
                        {"mood:dark", "mood:mysterious", "energy:mid", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#fb923c", "archivo"), {{"dropRate", "Drop frequency", "Motion", 0.5, 0.1, 2.0, 0.1},
                                                              {"dropDepth", "Drop depth", "Motion", 0.85, 0, 1, 0.05},
                                                              {"noiseShift", "Noise shift px", "Motion", 14, 0, 40, 1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const double f = sig->f;
    double A = sig->A;
    // n steps once every 1/dropRate frames; dropRate 0.5 keeps each decision for 2 frames.
    const double n = std::floor(read_number(cfg, "dropRate") * f);
    double dx = 0;
    // A drop happens when pulse x dropDepth exceeds the hash of n, so drops cluster near the beat
    // and dropDepth 0 never drops.
    if (pulse(ctx, 3) * read_number(cfg, "dropDepth") > hash01(3.71 * n)) {
      // During a drop the visibility falls to at most 40% of the envelope.
      A *= 0.4 * hash01(7.3 * f + n);
      // A hash of 0 can leave nothing visible, so the text is skipped.
      if (!(A > 0)) return;
      dx = (hash01(2.1 * f) - 0.5) * 2.0 * read_number(cfg, "noiseShift");
    }
    draw_text_at(scene, sig->block, sig->block.x + dx, sig->block.y,
                 with_alpha(read_color(cfg, "textColor"), std::fmin(A, 1.0)));
  }
};

class GlHologram final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-hologram", "Hologram", "", "#22d3ee", "HOLO",
                        "A ghostly cyan hologram projection: scrolling bright bands, periodic flicker, and a subtle "
                        "skew. Sci-fi and cinematic.",
                        {"mood:mysterious", "mood:dreamy", "energy:mid", "format:music", "topic:tech", "topic:space"}});
  }
  ConfigSchema schema() const override {
    FieldList f = add_sliders(glitch_schema("#22d3ee", "teko"),
                              {{"bandSpeed", "Band scroll speed", "Motion", 1.5, 0.1, 5.0, 0.1},
                               {"skewPx", "Skew px", "Motion", 8, 0, 30, 1},
                               {"flicker", "Flicker intensity", "Motion", 0.25, 0, 0.7, 0.05}});
    return {color_field(std::move(f), "holoColor", "Holo color", "#22d3ee", "Colors")};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const LineBlock& b = sig->block;
    const double f = sig->f;
    // The flicker cut is hash x flicker, up to doubled on the beat frame; clamping keeps it within
    // 0..1.
    const double m = clamp01(sig->A * (1.0 - hash01(5.3 * f) * read_number(cfg, "flicker") * (pulse(ctx, 2) + 1.0)));
    if (!(m > 0)) return;
    const Rgba holo = read_color(cfg, "holoColor");
    // The line sways horizontally by ±skewPx, one sine cycle per beat.
    const double x = b.x + std::sin(beat_phase(ctx.frame_in_line, ctx.frames_per_beat)) * read_number(cfg, "skewPx");
    // A faint 55% ghost goes first, then the bands, then the full copy on top.
    draw_text_at(scene, b, x, b.y, with_alpha(holo, std::fmin(0.55 * m, 1.0)));

    const double size = b.font_size;
    // Bands repeat every 0.55 font size and are 0.18 font size tall, so they scale with the text.
    const double Y = 0.55 * size;
    const double band_h = 0.18 * size;
    const double B = beat_frames(ctx.frames_per_beat);
    const double v = std::fmod(2.0 * Y * read_number(cfg, "bandSpeed") * f / B, 2.0 * Y);
    // The bands keep the holo colour with a truncated alpha of 35% of m.
    const Rgba band = holo.with_alpha(truncated_alpha(0.35 * m));
    const double bottom = b.y + b.height + 0.5 * size;
    // A zero font size gives Y = 0, which would never advance the loop.
    if (Y > 0) {
      for (double y = b.y - 0.5 * size - 0.18 * size + v; y < bottom; y += Y) {
        fill_rect(scene, b.x - 4, y, b.x + b.width + 4, y + band_h, band);
      }
    }
    draw_text_at(scene, b, x, b.y, with_alpha(holo, m));
  }
};

class GlStutter final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-stutter", "Stutter", "", "#818cf8", "ECHO",
                        "Each beat leaves a ghostly echo copy of the letters displaced in time — the visual "
                        "equivalent of a stutter edit.",
                        {"mood:dark", "mood:gritty", "energy:high", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#818cf8", "oswald"), {{"echoOffsetX", "Echo offset X px", "Motion", 12, 0, 40, 1},
                                                             {"echoOffsetY", "Echo offset Y px", "Motion", 6, 0, 30, 1},
                                                             {"echoAlpha", "Echo opacity", "Motion", 0.3, 0, 0.8, 0.05},
                                                             {"echoDecay", "Echo decay", "Motion", 4, 1, 10, 0.5}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const auto sig = signal(ctx);
    if (!sig) return;
    const double B = beat_frames(ctx.frames_per_beat);
    // phi counts the frames since the last beat.
    const double phi = std::fmod(sig->f, B);
    // Echo opacity decays exponentially within the beat; echoDecay 4 at half a beat gives e^-2 ≈
    // 0.135 of echoAlpha x A.
    const double Le = std::exp(-read_number(cfg, "echoDecay") * phi / B) * read_number(cfg, "echoAlpha") * sig->A;
    // Echo displacement falls as (1 - phi/B)^4, so it is full on the beat and gone just before the
    // next one.
    const double M = std::pow(1.0 - phi / B, 4);
    const Rgba echo1 = with_alpha(render::Color::rgba8(129, 140, 248), std::fmin(0.7 * Le, 1.0));
    const Rgba echo2 = with_alpha(render::Color::rgba8(167, 139, 250), std::fmin(0.4 * Le, 1.0));
    const Rgba text = with_alpha(read_color(cfg, "textColor"), std::fmin(sig->A, 1.0));
    const double ox = read_number(cfg, "echoOffsetX");
    const double oy = read_number(cfg, "echoOffsetY");
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(sig->block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      // Echoes below 0.01 opacity are not drawn.
      if (Le > 0.01) {
        // Alternating glyphs echo to the right and left; the vertical offset is fixed per glyph
        // index.
        const double dx = (i % 2 == 0 ? ox : -ox) * M;
        const double dy = (hash01(3.7 * static_cast<double>(i)) - 0.5) * 2.0 * oy * M;
        draw_glyph_transformed(scene, sig->block, glyphs[i], dx, dy, 1, 1, 0, 0, 0, echo1);
        // The second echo sits 1.6x and 1.4x farther out and is fainter than the first.
        draw_glyph_transformed(scene, sig->block, glyphs[i], 1.6 * dx, 1.4 * dy, 1, 1, 0, 0, 0, echo2);
      }
      // Each glyph is drawn after its echoes, so it stays on top.
      draw_glyph_transformed(scene, sig->block, glyphs[i], 0, 0, 1, 1, 0, 0, 0, text);
    }
  }
};

class GlDecode final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return glitch_meta({"gl-decode", "Decode", "", "#10b981", "DECODE",
                        "Letters lock into position from scrambled offsets and shrunk scales — like encrypted text "
                        "being decrypted in real time.",
                        {"mood:mysterious", "mood:focused", "energy:mid", "format:music", "topic:tech"}});
  }
  ConfigSchema schema() const override {
    return {add_sliders(glitch_schema("#10b981", "montserrat"),
                        {{"scramblePx", "Scramble distance", "Motion", 60, 0, 200, 5},
                         {"beatJitter", "Beat re-scramble", "Motion", 0.3, 0, 1, 0.05},
                         {"stagger", "Decode stagger", "Motion", 2.0, 0, 6, 0.1}})};
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // The exit ramp starts at 84% of the line, later than the other members.
    const double exit = exit_envelope(ctx.frame_in_line, ctx.line_frames, 0.84);
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const Rgba text = read_color(cfg, "textColor");
    const double P = pulse(ctx, 5);
    const double f = ctx.frame_in_line;
    const double px = read_number(cfg, "scramblePx");
    const double jitter = read_number(cfg, "beatJitter");
    for_each_entered_glyph(ctx, block, exit, {read_number(cfg, "stagger"), {1, 16, 160, false}, 18, 0, 0.7},
                           [&](size_t idx, const PlacedGlyph& g, double s, double a) {
                             const double i = static_cast<double>(idx);
                             // h1 and h2 are fixed per glyph and set its starting scramble offset;
                             // h3 and h4 change every frame and drive the beat re-scramble.
                             const double h1 = hash01(17.1 * i + 1), h2 = hash01(5.9 * i + 2);
                             const double h3 = hash01(3.3 * i + 0.17 * f), h4 = hash01(9.1 * i + 0.31 * f);
                             // r is the fraction still scrambled, and it reaches 0 once the spring
                             // reaches 1.
                             const double r = std::fmax(1.0 - s, 0.0);
                             // Worked example: s 0.5, px 60 and h1 0.9 give a base offset of 0.4 x
                             // 2 x 60 x 0.5 = 24 px.
                             const double dx = (h1 - 0.5) * 2.0 * px * r + (h3 - 0.5) * 2.0 * px * jitter * P * s;
                             const double dy = (h2 - 0.5) * px * r + (h4 - 0.5) * 2.0 * px * 0.3 * jitter * P * s;
                             // The scale grows from 0.3 to 1 with the spring and stays at 1 when
                             // the spring exceeds 1.
                             const double c = s <= 1.0 ? 0.3 + 0.7 * s : 1.0;
                             draw_glyph_transformed(scene, block, g, dx, dy, c, c, 0, 0, 0, with_alpha(text, a));
                           });
  }
};

}  // namespace

// Appends the ten Glitch members in this fixed order.
void add_pack_glitch(TemplateList& out) {
  out.push_back(std::make_unique<GlRgbSplit>());
  out.push_back(std::make_unique<GlScanlines>());
  out.push_back(std::make_unique<GlDatamosh>());
  out.push_back(std::make_unique<GlCorrupt>());
  out.push_back(std::make_unique<GlVhs>());
  out.push_back(std::make_unique<GlPixelStreak>());
  out.push_back(std::make_unique<GlSignalLoss>());
  out.push_back(std::make_unique<GlHologram>());
  out.push_back(std::make_unique<GlStutter>());
  out.push_back(std::make_unique<GlDecode>());
}

}  // namespace melvox::component

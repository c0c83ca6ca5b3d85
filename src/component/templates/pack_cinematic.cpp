// The Cinematic pack: film-title styles built from slow fades, hairlines, light bands, letterbox
// bars and soft glows around a centred lyric line.
#include <algorithm>
#include <cmath>
#include <memory>

#include "component/packs.hpp"
#include "component/templates/pack2_frame.hpp"

namespace melvox::component {

namespace {

using namespace pack;
using namespace pack2;

// Only the category is overwritten; every other catalogue field passes through to describe_entry.
ComponentMeta cinematic_meta(CatalogueEntry e) {
  e.category = "Cinematic";
  return describe_entry(e);
}

// The member's own sliders follow the common text settings, so its rows come after them.
ConfigSchema cinematic_schema(std::string_view accent, std::string_view font, bool uppercase,
                              const std::vector<Slider>& own) {
  return {add_sliders(pack_text_schema(font, uppercase, accent), own)};
}

// Every spring in this pack keeps the first and last members at 1 and false; only damping and
// stiffness differ.
SpringConfig spring_of(double damping, double stiffness) { return {1, damping, stiffness, false}; }

// The whole-line spring {16, 150} with adaptive settle, times the exit; not clamped.
double soft_envelope(const LineContext& ctx, double exit) {
  // Can exceed 1 on overshoot, so callers test a > 0 and cap the drawn alpha with fmin(a, 1).
  return line_spring(ctx, spring_of(16, 150), adaptive_settle(ctx.line_frames)) * (1.0 - exit);
}

// Every glyph at its laid-out place, coloured by colour_of(glyph).
template <class ColourOf>
void draw_glyphs_in_place(render::Scene& scene, const LineBlock& block, ColourOf&& colour_of) {
  for (const PlacedGlyph& g : collect_glyph_runs(block.layout)) {
    // No offset, unit scale and no rotation, so only the colour differs from glyph to glyph.
    draw_glyph_transformed(scene, block, g, 0, 0, 1, 1, 0, 0, 0, colour_of(g));
  }
}

// Glyphs lifted by a band crossing the box once per beat: each glyph's colour is mix(V) for its
// band weight V.
template <class Mix>
void draw_band_swept(render::Scene& scene, const LineContext& ctx, const LineBlock& block, double width,
                     double strength, Mix&& mix) {
  // The band's centre moves from one side of the box to the other within each beat and starts
  // again at the left on the next.
  const double centre = band_centre(block, width, beat_position(ctx.frame_in_line, ctx.frames_per_beat));
  draw_glyphs_in_place(scene, block, [&](const PlacedGlyph& g) {
    // Glyphs outside the band get weight 0, so mix(0) returns their plain colour.
    return mix(band_weight(glyph_centre_x(block, g), centre, width, strength));
  });
}

// Title Card: one clamped spring h drives the tracking, the alpha and the hairline width, so all
// three open together.
class TitleCard final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-title-card", "Title Card", "", "#c9a84c", "TITLE",
                           "Grand centred fade with letter-spacing that eases open and a thin accent hairline beneath. "
                           "Suits orchestral and cinematic scores.",
                           {"mood:epic", "mood:elegant", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#c9a84c", "bebas", true,
                            {{"spacing", "Max letter spacing", "Motion", 18, 0, 60, 1},
                             {"hairlineW", "Hairline width", "Style", 120, 0, 600, 10},
                             {"hairlineH", "Hairline thickness", "Style", 2, 1, 8, 0.5}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // Clamped so an overshoot widens neither the tracking nor the hairline past their settings;
    // the settle is fixed at 18 rather than adaptive.
    const double h = clamp01(line_spring(ctx, spring_of(22, 80), 18));
    const double a = line_alpha(h, exit_fade(ctx, 0.85));
    // Returns before layout when nothing would show; the negated test also drops a NaN alpha.
    if (!(a > 0)) return;
    // The tracking opens by `spacing` pixels as the entry settles.
    const float extra = static_cast<float>(h) * static_cast<float>(read_number(cfg, "spacing"));
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f, 1.0, extra);
    draw_text_at(scene, block, block.x, block.y, with_alpha(read_color(cfg, "textColor"), a));
    const double W = ctx.width;
    const double w = h * read_number(cfg, "hairlineW");
    // 14 pixels below the bottom of the text block, whatever its height.
    const double top = block_bottom(block) + 14.0;
    // Centred on the frame rather than the block: W = 1920, hairlineW 120 and h = 0.5 give w = 60,
    // spanning x 930 to 990.
    fill_rect(scene, W / 2.0 - w / 2.0, top, W / 2.0 + w / 2.0, top + read_number(cfg, "hairlineH"),
              with_alpha(read_color(cfg, "accentColor"), std::fmin(0.9 * a, 1.0)));
  }
};

// Light Sweep: the soft envelope fades the line while a band mixing toward white passes over it
// each beat.
class LightSweep final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-light-sweep", "Light Sweep", "", "#e8d5a3", "sweep",
                           "A soft light band sweeps across the lyric each beat, brightening every letter it passes. "
                           "Luminous and graceful.",
                           {"mood:elegant", "mood:dreamy", "energy:mid", "format:music"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#e8d5a3", "montserrat", false,
                            {{"sweepWidth", "Sweep band width", "Motion", 160, 40, 400, 10},
                             {"sweepBright", "Brightness boost", "Style", 0.55, 0, 1, 0.05}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double a = soft_envelope(ctx, exit_fade(ctx, 0.82));
    if (!(a > 0)) return;
    // soft_envelope is unclamped, so the drawn alpha is capped here.
    const double alpha = std::fmin(a, 1.0);
    // Read as bytes so the mix toward white works on 0..255: a channel of 100 at V = 0.5 becomes
    // 177.5, drawn as 177 because to_rgba8 truncates.
    const Rgb8 text = read_rgb8(cfg, "textColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // Toward white: c + V (255 - c) per channel.
    draw_band_swept(scene, ctx, block, read_number(cfg, "sweepWidth"), read_number(cfg, "sweepBright"),
                    [&](double V) { return to_rgba8(mix8(text, {255, 255, 255}, V), alpha); });
  }
};

// Letterbox: bars over the top and bottom of the frame, sized from the entry spring, the beat and
// the exit.
class Letterbox final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-letterbox", "Letterbox", "", "#d4af37", "CINEMA",
                           "Black cinematic bars close in from top and bottom; the lyric fades in the exposed strip. "
                           "Bars subtly breathe on the beat.",
                           {"mood:epic", "mood:elegant", "energy:low", "format:music"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#d4af37", "bebas", true,
                            {{"barFrac", "Bar height fraction", "Style", 0.15, 0.05, 0.35, 0.01},
                             {"breathe", "Beat breathe", "Motion", 0.012, 0, 0.05, 0.002}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double h = clamp01(line_spring(ctx, spring_of(20, 70), 16));
    // e is kept apart from the alpha because it also closes the bars below.
    const double e = exit_fade(ctx, 0.82);
    const double a = line_alpha(h, e);
    if (!(a > 0)) return;
    // The bars start closed at the middle, open to F, breathe on the beat and close on the exit.
    const double W = ctx.width, H = ctx.height;
    // F is the settled bar height in pixels: barFrac 0.15 on a 1080-pixel frame gives 162.
    const double F = read_number(cfg, "barFrac") * H;
    // u is half the frame height, the most a single bar can cover.
    const double u = H / 2.0;
    // At h = 0, v = u and the two bars meet at the middle; at h = 1 the bar is F plus the breathe,
    // so for H = 1080 it falls from 540 to 162.
    double v = (F - u) * h + u +
               h * std::sin(beat_phase(ctx.frame_in_line, ctx.frames_per_beat)) * read_number(cfg, "breathe") * H;
    // The exit adds back up to u - F, so at e = 1 a settled bar closes again to u.
    v += e * (u - F);
    // The clamp keeps each bar inside its half, so a strong breathe can neither overlap the bars
    // nor give a negative height.
    v = std::fmin(std::fmax(v, 0.0), u);
    // The bars go into the scene before the text.
    fill_rect(scene, 0, 0, W, v, kOpaqueBlack);
    fill_rect(scene, 0, H - v, W, H, kOpaqueBlack);
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.04f);
    draw_text_at(scene, block, block.x, block.y, with_alpha(read_color(cfg, "textColor"), a));
  }
};

// Fade Through Black: a darkening glow behind the text, a rise on entry, a sink on exit and a dim
// on each beat.
class FadeThroughBlack final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-fade-through-black", "Fade Through Black", "", "#6b7280", "dark",
                           "Text rises from deep darkness with a soft vignette glow, dimming slightly on each beat. "
                           "Brooding and atmospheric.",
                           {"mood:dark", "mood:melancholy", "energy:low", "format:music"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#6b7280", "poppins", false,
                            {{"rise", "Rise distance", "Motion", 40, 0, 120, 5},
                             {"vigAlpha", "Vignette alpha", "Style", 0.35, 0, 0.8, 0.05},
                             {"beatDim", "Beat dim", "Motion", 0.12, 0, 0.4, 0.01}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double h = clamp01(line_spring(ctx, spring_of(24, 60), 20));
    const double e = exit_fade(ctx, 0.86);
    const double t = line_alpha(h, e);
    if (!(t > 0)) return;
    const double W = ctx.width, H = ctx.height;
    // R is 0.55 of the shorter side, 594 on 1920 x 1080; the glow is 2R wide and 1.1R tall.
    const double R = 0.55 * std::fmin(W, H);
    // This glow's alpha is truncated to 8 bits, not rounded.
    const double byte = std::trunc(std::fmin(std::fmax(read_number(cfg, "vigAlpha") * t * 220.0, 0.0), 255.0));
    blurred_rect(scene, W / 2.0 - R, H / 2.0 - 0.55 * R, W / 2.0 + R, H / 2.0 + 0.55 * R, 0.4 * R, 0.45 * R,
                 {0, 0, 0, static_cast<float>(byte) / 255.0f});
    const double P = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 3);
    const double rise = read_number(cfg, "rise");
    const LineBlock block = layout_line_block(ctx, cfg, 1.1f, 0.01f);
    // Up from `rise` below during the entry, down by up to rise / 2 during the exit.
    const double y = block.y + rise * (1.0 - h) + e * rise / 2.0;
    // The beat dim applies to the text only; the glow uses t alone.
    draw_text_at(scene, block, block.x, y,
                 with_alpha(read_color(cfg, "textColor"), clamp01((1.0 - P * read_number(cfg, "beatDim")) * t)));
  }
};

// Elegant Rise: letters spring up one after another, and an accent hairline follows once the line
// has mostly settled.
class ElegantRise final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-elegant-rise", "Elegant Rise", "", "#a78bfa", "grace",
                           "A slow, poised upward rise with a fade; a delicate accent hairline draws in beneath the "
                           "text on entry. Perfect for ballads.",
                           {"mood:elegant", "mood:romantic", "energy:low", "format:music", "topic:love"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#a78bfa", "montserrat", false,
                            {{"rise", "Rise distance", "Motion", 55, 10, 150, 5},
                             {"hairlineW", "Hairline width", "Style", 80, 0, 400, 10},
                             {"stagger", "Letter stagger", "Motion", 1.6, 0, 5, 0.1}});
  }

 protected:
  // No line alpha: every glyph and the hairline decide for themselves.
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double e = exit_fade(ctx, 0.84);
    const SpringConfig config = spring_of(20, 80);
    const Rgba text = read_color(cfg, "textColor");
    const double rise = read_number(cfg, "rise");
    const double stagger = read_number(cfg, "stagger");
    const LineBlock block = layout_line_block(ctx, cfg, 1.1f, 0.01f);
    // Collected once so the index i used for the stagger follows the glyph order.
    const std::vector<PlacedGlyph> glyphs = collect_glyph_runs(block.layout);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      // A glyph before its start holds the spring's starting value 0.
      const double s = delayed_spring(ctx, stagger * static_cast<double>(i), config, 20).value_or(0.0);
      // Overshoot is kept up to 1.5 so the rise test below can tell it apart; the alpha only needs
      // E up to 0.8.
      const double E = std::fmin(std::fmax(s, 0.0), 1.5);
      // Full alpha from E = 0.8 on: E = 0.4 gives 0.5 before the exit.
      const double g = clamp01(std::fmin(E / 0.8, 1.0) * (1.0 - e));
      if (!(g > 0)) continue;
      // An overshooting glyph sits exactly at its place.
      const double dy = E <= 1.0 ? rise * (1.0 - E) : 0.0;
      draw_glyph_transformed(scene, block, glyphs[i], 0, dy, 1, 1, 0, 0, 0, with_alpha(text, g));
    }
    // The hairline starts once the entry is 70 % done and draws outward from the centre.
    const double s0 = clamp01(line_spring(ctx, config, 20));
    // Maps s0 from 0.7..1 onto 0..1, so s0 = 0.85 gives 0.5.
    const double r = s0 < 0.7 ? 0.0 : (s0 - 0.7) / 0.3;
    // With no line alpha, the exit fades the hairline here on its own.
    const double q = clamp01((1.0 - e) * r);
    if (!(q > 0)) return;
    const double W = ctx.width;
    const double w = q * read_number(cfg, "hairlineW");
    // 12 pixels below the text block.
    const double y = block_bottom(block) + 12.0;
    // Centred on the frame, like Title Card's hairline.
    stroke_segment(scene, W / 2.0 - w / 2.0, y, W / 2.0 + w / 2.0, y, 1.5,
                   with_alpha(read_color(cfg, "accentColor"), std::fmin(0.85 * q, 1.0)));
  }
};

// Spotlight: an accent glow behind the text whose alpha dips on the beat, while the text follows
// the envelope alone.
class Spotlight final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-spotlight", "Spotlight", "", "#fde68a", "glow",
                           "A warm, soft radial spotlight glow pulses gently behind the text, dimming slightly on "
                           "every beat. Theatrical and intimate.",
                           {"mood:warm", "mood:romantic", "energy:low", "format:music"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#fde68a", "bebas", true,
                            {{"glowSize", "Glow radius", "Style", 0.55, 0.1, 1.2, 0.05},
                             {"glowAlpha", "Glow alpha", "Style", 0.45, 0, 0.9, 0.05},
                             {"beatDim", "Beat dim", "Motion", 0.15, 0, 0.5, 0.01}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double a = soft_envelope(ctx, exit_fade(ctx, 0.82));
    if (!(a > 0)) return;
    const double P = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 2.5);
    const double W = ctx.width, H = ctx.height;
    // glowSize is a fraction of the shorter side: 0.55 on 1920 x 1080 gives R = 594.
    const double R = read_number(cfg, "glowSize") * std::fmin(W, H);
    // Only the glow dims on the beat.
    const double glow = clamp01(read_number(cfg, "glowAlpha") * a * (1.0 - P * read_number(cfg, "beatDim")));
    blurred_rect(scene, W / 2.0 - R, H / 2.0 - 0.6 * R, W / 2.0 + R, H / 2.0 + 0.6 * R, 0.5 * R, 0.6 * R,
                 with_alpha(read_color(cfg, "accentColor"), glow));
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.05f);
    // Capped at 1 because the soft envelope can overshoot.
    draw_text_at(scene, block, block.x, block.y, with_alpha(read_color(cfg, "textColor"), std::fmin(a, 1.0)));
  }
};

// Gilded: Light Sweep's band, but mixing toward the accent colour instead of white.
class Gilded final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-gilded", "Gilded", "", "#d4af37", "GOLD",
                           "A gold shimmer band sweeps across the letters on each beat, gilding them with warm "
                           "reflected light. Opulent and refined.",
                           {"mood:elegant", "mood:warm", "energy:mid", "format:music", "topic:luxury"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#d4af37", "bebas", true,
                            {{"shimmerW", "Shimmer width", "Motion", 180, 40, 500, 10},
                             {"shimmerBoost", "Shimmer intensity", "Style", 0.7, 0, 1, 0.05}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double a = soft_envelope(ctx, exit_fade(ctx, 0.82));
    if (!(a > 0)) return;
    const double alpha = std::fmin(a, 1.0);
    const Rgb8 text = read_rgb8(cfg, "textColor");
    const Rgb8 accent = read_rgb8(cfg, "accentColor");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.04f);
    // At the band centre V equals shimmerBoost, so 0.7 moves each channel 70 % of the way to the
    // accent.
    draw_band_swept(scene, ctx, block, read_number(cfg, "shimmerW"), read_number(cfg, "shimmerBoost"),
                    [&](double V) { return to_rgba8(mix8(text, accent, V), alpha); });
  }
};

// Slow Zoom: the line scales linearly over its length about its own centre, with a small sway each
// beat.
class SlowZoom final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-slow-zoom", "Slow Zoom", "", "#93c5fd", "ZOOM",
                           "A continuous, imperceptibly slow Ken-Burns scale of the lyric paired with a graceful fade. "
                           "Timeless and meditative.",
                           {"mood:dreamy", "mood:nostalgic", "energy:low", "format:music", "format:podcast"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#93c5fd", "oswald", true,
                            {{"zoomStart", "Zoom from (scale)", "Motion", 0.92, 0.5, 1, 0.01},
                             {"zoomEnd", "Zoom to (scale)", "Motion", 1.06, 1, 1.5, 0.01},
                             {"beatBreath", "Beat breath", "Motion", 0.007, 0, 0.03, 0.001}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // line_alpha clamps the spring itself, so no separate clamp is needed here.
    const double a = line_alpha(line_spring(ctx, spring_of(28, 60), 24), exit_fade(ctx, 0.86));
    if (!(a > 0)) return;
    const double from = read_number(cfg, "zoomStart"), to = read_number(cfg, "zoomEnd");
    // fmax keeps a zero-length line from dividing by zero, and fmin holds the scale at zoomEnd
    // past the end; frame 30 of 60 gives 0.5.
    const double progress =
        std::fmin(static_cast<double>(ctx.frame_in_line) / std::fmax(static_cast<double>(ctx.line_frames), 1.0), 1.0);
    // Linear over the line, plus one breath per beat.
    const double z = from + (to - from) * progress +
                     std::sin(beat_phase(ctx.frame_in_line, ctx.frames_per_beat)) * read_number(cfg, "beatBreath");
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    // Scaled about the block centre, so the line grows in place rather than from its top left.
    draw_glyphs_about(scene, block, block_centre_x(block), block_centre_y(block), z, z, 0, 0,
                      with_alpha(read_color(cfg, "textColor"), a));
  }
};

// Reveal Bar: an accent bar crosses the text on the entry spring, and only the letters it has
// passed are drawn.
class RevealBar final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-reveal-bar", "Reveal Bar", "", "#f59e0b", "REVEAL",
                           "A sharp accent bar sweeps across the frame, uncovering the text in its wake like a film "
                           "title reveal. Dramatic and precise.",
                           {"mood:epic", "mood:gritty", "energy:mid", "format:music"}});
  }
  // revealSpeed is offered and stored, but the reveal runs on its spring alone.
  ConfigSchema schema() const override {
    return cinematic_schema("#f59e0b", "archivo", true,
                            {{"barThick", "Bar thickness", "Style", 4, 1, 16, 1},
                             {"revealSpeed", "Reveal speed", "Motion", 1, 0.3, 3, 0.1}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double g = clamp01(line_spring(ctx, spring_of(18, 90), 14));
    const double h = line_alpha(g, exit_fade(ctx, 0.82));
    if (!(h > 0)) return;
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.02f);
    const double S = block.font_size;
    // From half a text size left of the box to half a text size right of it; the clamped spring
    // holds it there through an overshoot.
    const double K = block.x - S / 2.0 + (block.width + S) * g;
    // half is half the bar thickness, so the bar straddles x = K.
    const double half = read_number(cfg, "barThick") / 2.0;
    const double cy = block_centre_y(block);
    // The bar is 1.15 times the block height, centred on the block's middle, so an 80-pixel block
    // gives a 92-pixel bar.
    fill_rect(scene, K - half, cy - 0.575 * block.height, K + half, cy + 0.575 * block.height,
              with_alpha(read_color(cfg, "accentColor"), h));
    const Rgba text = with_alpha(read_color(cfg, "textColor"), h);
    for (const PlacedGlyph& gl : collect_glyph_runs(block.layout)) {
      // A glyph appears once the bar passes the middle of its advance; the negated test also hides
      // every glyph when K is NaN.
      if (!(glyph_centre_x(block, gl) < K)) continue;
      draw_glyph_transformed(scene, block, gl, 0, 0, 1, 1, 0, 0, 0, text);
    }
  }
};

// Grand Settle: the text and its glow start enlarged and lower, settle with the spring, then swell
// with the beat.
class GrandSettle final : public PackTemplate {
 public:
  ComponentMeta describe() const override {
    return cinematic_meta({"ci-grand-settle", "Grand Settle", "", "#c084fc", "GRAND",
                           "Text descends from oversized into its final resting position with a soft ambient glow "
                           "that pulses on the beat. Commanding.",
                           {"mood:epic", "mood:euphoric", "energy:high", "format:music"}});
  }
  ConfigSchema schema() const override {
    return cinematic_schema("#c084fc", "bebas", true,
                            {{"dropFrom", "Drop-from extra scale", "Motion", 0.28, 0.05, 0.8, 0.01},
                             {"dropY", "Drop distance", "Motion", 60, 0, 200, 5},
                             {"glowAlpha", "Glow alpha", "Style", 0.4, 0, 0.9, 0.05},
                             {"beatPulse", "Beat pulse", "Motion", 0.12, 0, 0.4, 0.01}});
  }

 protected:
  void draw_line(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    // One clamped spring drives the scale, the drop and the alpha together.
    const double s = clamp01(line_spring(ctx, spring_of(26, 75), 22));
    const double h = line_alpha(s, exit_fade(ctx, 0.84));
    if (!(h > 0)) return;
    const double P = beat_pulse(ctx.frame_in_line, ctx.frames_per_beat, 2.5);
    // Starts dropFrom larger and dropY lower, settles, then swells on each beat.
    const double k = std::fmax(
        (1.0 + read_number(cfg, "dropFrom") * (1.0 - s)) * (1.0 + read_number(cfg, "beatPulse") * P * s), 0.01);
    // dy falls from dropY to 0 as s rises, as k falls from 1 + dropFrom: dropFrom 0.28 at s = 0
    // gives k = 1.28, and with beatPulse 0.12 at P = 1 a settled k is 1.12; k never goes below
    // 0.01.
    const double dy = read_number(cfg, "dropY") * (1.0 - s);
    const double W = ctx.width, H = ctx.height;
    // D scales with k, so the glow shrinks and swells with the text.
    const double D = 0.5 * std::fmin(W, H) * k;
    // The glow box moves down by dy with the text, is 2D wide and D tall, and loses a quarter of
    // the beat pulse from its alpha while the text does not.
    blurred_rect(scene, W / 2.0 - D, H / 2.0 + dy - D / 2.0, W / 2.0 + D, H / 2.0 + dy + D / 2.0, 0.4 * D, 0.55 * D,
                 with_alpha(read_color(cfg, "accentColor"), clamp01((1.0 - 0.25 * P) * read_number(cfg, "glowAlpha") * h)));
    const LineBlock block = layout_line_block(ctx, cfg, 1.05f, 0.05f);
    draw_glyphs_about(scene, block, block_centre_x(block), block_centre_y(block), k, k, 0, dy,
                      with_alpha(read_color(cfg, "textColor"), h));
  }
};

}  // namespace

// Appends the ten Cinematic templates in a fixed order; the list owns them.
void add_pack_cinematic(TemplateList& out) {
  out.push_back(std::make_unique<TitleCard>());
  out.push_back(std::make_unique<LightSweep>());
  out.push_back(std::make_unique<Letterbox>());
  out.push_back(std::make_unique<FadeThroughBlack>());
  out.push_back(std::make_unique<ElegantRise>());
  out.push_back(std::make_unique<Spotlight>());
  out.push_back(std::make_unique<Gilded>());
  out.push_back(std::make_unique<SlowZoom>());
  out.push_back(std::make_unique<RevealBar>());
  out.push_back(std::make_unique<GrandSettle>());
}

}  // namespace melvox::component

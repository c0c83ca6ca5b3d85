// A poster sign: a stack of darker copies under the face, popping in on a spring and rocking
// on the beat.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "component/tplcommon.hpp"
#include "component/anim.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using classic::alpha8;
using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

// Multiplier applied to the font size for the frame's shape: square gives 0.84 and portrait 0.7.
// Landscape, and any value the switch does not name, falls through to 1.0.
double size_factor(AspectClass c) {
  switch (c) {
    case AspectClass::Square: return 0.84;
    case AspectClass::Portrait: return 0.7;
    case AspectClass::Landscape: break;
  }
  return 1.0;
}

// Layer count: an integer value as it is, anything else rounded half away from zero; both
// saturate to 32 bits.
int32_t layer_count(const json& config) {
  // An integer "depth" is read as an integer so it clamps without passing through double rounding;
  // for example, an unsigned 5000000000 comes out as INT32_MAX.
  if (config.is_object()) {
    auto it = config.find("depth");
    if (it != config.end() && it->is_number_integer()) {
      if (it->is_number_unsigned()) {
        return static_cast<int32_t>(std::min<uint64_t>(it->get<uint64_t>(), INT32_MAX));
      }
      return static_cast<int32_t>(std::clamp<int64_t>(it->get<int64_t>(), INT32_MIN, INT32_MAX));
    }
  }
  // A fractional or missing depth is read through read_number and rounded, so 2.5 gives 3 and -2.5
  // gives -3.
  return to_i32(std::round(read_number(config, "depth")));
}

// The schema keys declared below are the same keys render reads back from ctx.config.
class Extrude3d final : public Template {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "extrude-3d", "3D Extrude", "Heavy 3D-extruded letters with a beat-synced rock. Block-party flyer energy.");
    m.category = "Typography";
    m.accent = "#fde047";
    m.preview_text = "EXTRUDE";
    m.tags = {"mood:epic", "mood:playful", "energy:mid", "format:music", "topic:party", "topic:street"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "faceColor", "Face", "#fde047", "Colors");
    f = color_field(std::move(f), "sideColor", "Side", "#92400e", "Colors");
    f = color_field(std::move(f), "sectionColor", "Section label", "#fcd34d", "Colors");
    f = select_field(std::move(f), "font", "Font", "anton", classic::font_pairs(), "Type");
    f = toggle_field(std::move(f), "uppercase", "Uppercase", true, "Type");
    f = slider_field(std::move(f), "fontScale", "Font scale", 1.0, 0.5, 1.6, 0.05, "Type");
    // Depth sets how many side copies render stacks under the face. At 0 the loop never runs and
    // only the face is drawn.
    f = slider_field(std::move(f), "depth", "Depth", 18, 0, 60, 1, "Style");
    f = slider_field(std::move(f), "tilt", "Beat tilt \u00b0", 4, 0, 14, 0.5, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const LineContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame_in_line;
    const double L = ctx.line_frames;
    const double fps = ctx.fps;
    // Frames per beat is floored at 1 so the beat sine below never divides by zero.
    const double B = std::fmax(static_cast<double>(ctx.frames_per_beat), 1.0);
    const double k = size_factor(aspect_class(ctx.width, ctx.height));

    // Real time, so the pop lasts the same at every frame rate; the overshoot is kept for the scale.
    const double s = component::spring(f, fps, {1.0, 14.0, 150.0, false});
    // The exit ramp begins at 86% of the line; a 100-frame line starts fading at frame 86.
    const double e = classic::exit_ramp(f, L, std::floor(0.86 * L));
    // Opacity is the spring times what remains of the exit. It is clamped because the spring can
    // overshoot past 1.
    const double o = std::clamp((1.0 - e) * s, 0.0, 1.0);
    // Written as !(o > 0.0) so that a NaN opacity also skips all drawing.
    if (!(o > 0.0)) return;
    const float alpha = alpha8(o);
    const std::string font = read_string(cfg, "font");
    const double scale = read_number(cfg, "fontScale");

    // Section labels are flat: no side layers, no tilt and no spring scale. They wrap at the full
    // frame width and sit 200 px down.
    if (ctx.line.kind == model::LineKind::Section) {
      const float size = static_cast<float>(k * (scale * 46.0));
      TextLayout label = layout_text(ctx.fonts, ctx.line.text, font, size, 1.1f, 0.4f * size, true,
                                     static_cast<float>(W), Alignment::Center);
      draw_glyph_runs(scene, label, render::Affine::translate(0.0, 200.0),
                      read_color(cfg, "sectionColor").with_alpha(alpha));
      return;
    }

    const float size = static_cast<float>(k * (scale * 140.0));
    // 80 px is kept clear on each side. The floor of 1 keeps layout valid on a very narrow frame.
    const float Ww = static_cast<float>(std::max(W - 160.0, 1.0));
    TextLayout layout = layout_text(ctx.fonts, ctx.line.text, font, size, 1.05f, 0.02f * size,
                                    read_toggle(cfg, "uppercase"), Ww, Alignment::Center);
    // Centre of the layout box in its own coordinates. The wrap width Ww is used because centred
    // lines are aligned within that width.
    const double cx = static_cast<double>(Ww) / 2.0;
    const double cy = layout.height / 2.0;

    // The tilt swings one full cycle per beat. With B = 24 and tilt 4, frame 6 gives +4 degrees
    // and frame 18 gives -4.
    const double theta_deg = std::sin(2.0 * std::numbers::pi / B * f) * read_number(cfg, "tilt");
    const double theta = theta_deg * (std::numbers::pi / 180.0);
    // The spring scale is folded into the rotation terms, so the entry overshoot briefly enlarges
    // the whole sign.
    const double sc = s * std::cos(theta);
    const double ss = s * std::sin(theta);
    // The layout's centre scaled, turned and put on the frame's centre.
    const render::Affine face{sc, ss, -ss, sc, W / 2.0 - sc * cx + ss * cy, H / 2.0 - ss * cx - sc * cy};

    const render::Color side = read_color(cfg, "sideColor").with_alpha(alpha);
    // Layers are drawn from the deepest up so nearer copies cover farther ones and the face lands
    // on top. Each step adds 0.7 px on both axes, so depth 18 reaches 12.6 px.
    for (int32_t n = layer_count(cfg); n >= 1; --n) {
      const double shift = 0.7 * static_cast<double>(n);
      // The offset is composed with the face transform, so the stack tilts and scales together
      // with the face.
      draw_glyph_runs(scene, layout, face * render::Affine::translate(shift, shift), side);
    }
    draw_glyph_runs(scene, layout, face, read_color(cfg, "faceColor").with_alpha(alpha));
  }
};

}  // namespace

// Appends one heap-allocated Extrude3d to out.
void add_extrude_3d(TemplateList& out) { out.push_back(std::make_unique<Extrude3d>()); }

}  // namespace melvox::component

/*
 * Implements the shared helpers. Inputs copies the frame's size, times, clamped progress, frame
 * index and beat length once, and its phase, pulse, place and text methods work from those copies.
 * The catalogue and field builders wrap the contract helpers, and the drawing helpers call Scene
 * with the identity transform.
 */
#include "component/time_visuals/tvpack_frame.hpp"

#include <cmath>

#include "component/drawkit.hpp"
#include "util/numeric.hpp"

namespace melvox::component::tvpack {

Inputs::Inputs(const FrameContext& c)
    : ctx(c),
      cfg(c.config),
      W(c.width),
      H(c.height),
      t(c.time_sec),
      D(c.duration_sec),
      p(clamp_safe(c.progress, 0.0, 1.0)),
      f(c.frame),
      B(std::fmax(static_cast<double>(c.frames_per_beat), 1.0)) {}

tv::BoxOrigin Inputs::place(double bw, double bh, double margin) const {
  // The margin scales with W on both axes, so 0.04 on a 1920-wide frame is 76.8 px.
  return tv::box_origin(tv::read_position(cfg), W, H, bw, bh, margin * W);
}

double Inputs::phase() const { return std::fmod(f, B) / B; }

// This is 1 on a beat's first frame and falls toward 0. With B 12 and f 18, the phase is 0.5 and
// pulse(4) is 0.0625.
double Inputs::pulse(unsigned k) const { return powi(1.0 - phase(), k); }

TextLayout Inputs::text(std::string_view s, std::string_view font_key, float size, float line_height, float spacing,
                        float max_width, Alignment align, bool upper) const {
  // layout_text takes upper before max_width, the reverse of this method's parameter order.
  return layout_text(ctx.fonts, s, font_key, size, line_height, spacing, upper, max_width, align);
}

ComponentMeta entry(std::string_view id, std::string_view name, std::string_view description,
                    std::string_view category, std::string_view accent, std::vector<std::string> tags) {
  ComponentMeta m = ComponentMeta::make(id, name, description);
  m.category = std::string(category);
  m.accent = std::string(accent);
  m.tags = std::move(tags);
  return m;
}

FieldList position_field(FieldList fields, std::string_view default_value) {
  return select_field(std::move(fields), "position", "Position", default_value, tv::position_pairs(), "Layout");
}

FieldList font_field(FieldList fields, std::string_view default_value, std::string_view key, std::string_view label) {
  return select_field(std::move(fields), key, label, default_value, tv::font_pairs(), "Type");
}

// x is squared only while bits of k remain. For k 5 (binary 101), r becomes x, then x^4, then r =
// x^5; k 0 returns 1.
double powi(double x, unsigned k) {
  double r = 1.0;
  for (;;) {
    if (k & 1u) r *= x;
    k >>= 1;
    if (k == 0) break;
    x *= x;
  }
  return r;
}

float round255(double v) { return quantize_alpha(clamp_safe(v, 0.0, 1.0)); }

void stroke(Scene& scene, double width, const render::Brush& brush, render::Shape shape) {
  scene.stroke(render::StrokeStyle::of_width(width), Affine::identity(), brush, std::nullopt, std::move(shape));
}

void fill(Scene& scene, const render::Brush& brush, render::Shape shape) {
  scene.fill(render::FillRule::NonZero, Affine::identity(), brush, std::nullopt, std::move(shape));
}

BezPath polyline(const std::vector<Point>& pts, bool closed) {
  BezPath path;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0)
      path.move_to(pts[i]);
    else
      path.line_to(pts[i]);
  }
  if (closed && !pts.empty()) path.close();
  return path;
}

void draw_text(Scene& scene, const TextLayout& layout, double x, double y, Color color) {
  draw_glyph_runs(scene, layout, Affine::translate(x, y), color);
}

}  // namespace melvox::component::tvpack

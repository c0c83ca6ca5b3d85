#pragma once
// The vector scene: an ordered display list that callers only append to. A rasteriser replays it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "render/geometry.hpp"

namespace melvox::render {

// Straight-alpha colour, four 32-bit floats in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  static Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  Color multiply_alpha(float k) const { return {r, g, b, a * k}; }
  friend bool operator==(const Color&, const Color&) = default;
};

enum class Extend { Pad, Repeat, Reflect };

struct ColorStop {
  float offset = 0;
  Color color;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

struct LinearGradient {
  Point start, end;
  std::vector<ColorStop> stops;
  Extend extend = Extend::Pad;
};

// Two-point conical gradient: from the start circle to the end circle.
struct RadialGradient {
  Point start_center;
  double start_radius = 0;
  Point end_center;
  double end_radius = 0;
  std::vector<ColorStop> stops;
  Extend extend = Extend::Pad;
};

// Angles in radians, clockwise on screen from the positive x axis.
struct SweepGradient {
  Point center;
  double start_angle = 0, end_angle = 6.283185307179586;
  std::vector<ColorStop> stops;
  Extend extend = Extend::Pad;
};

using Brush = std::variant<Color, LinearGradient, RadialGradient, SweepGradient>;

enum class FillRule { NonZero, EvenOdd };
enum class Join { Bevel, Miter, Round };
enum class Cap { Butt, Square, Round };

struct StrokeStyle {
  double width = 1;
  Join join = Join::Round;
  double miter_limit = 4;
  Cap start_cap = Cap::Round;
  Cap end_cap = Cap::Round;
  std::vector<double> dashes;  // on/off lengths; empty is solid
  double dash_offset = 0;

  static StrokeStyle of_width(double w) {
    StrokeStyle s;
    s.width = w;
    return s;
  }
  StrokeStyle& with_caps(Cap c) {
    start_cap = end_cap = c;
    return *this;
  }
  StrokeStyle& with_join(Join j) {
    join = j;
    return *this;
  }
};

enum class Mix {
  Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn,
  HardLight, SoftLight, Difference, Exclusion, Hue, Saturation, Color, Luminosity
};
enum class Compose { SrcOver, Copy, DestOver, SrcIn, DestIn, SrcOut, DestOut, SrcAtop, DestAtop, Xor, Plus };

struct BlendMode {
  Mix mix = Mix::Normal;
  Compose compose = Compose::SrcOver;
  friend bool operator==(const BlendMode&, const BlendMode&) = default;
};

// An RGBA8 image, straight alpha, rows top to bottom without padding.
struct Image {
  uint32_t width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;
  float alpha = 1;
};

// A font face that can hand out glyph outlines. Outlines are in font units, y pointing up;
// the rasteriser scales them by size / units_per_em and flips y. Implementations must be
// safe to call from several threads at once (bands rasterise in parallel).
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual double units_per_em() const = 0;
  // The outline of a glyph at the given normalised variation coordinates (in [-1, 1], one per
  // axis; fewer or none leave axes at their defaults, and a static face ignores them), or null
  // when the font has none (a space).
  virtual std::shared_ptr<const BezPath> glyph_outline(uint32_t glyph_id, std::span<const float> coords) const = 0;
  std::shared_ptr<const BezPath> glyph_outline(uint32_t glyph_id) const { return glyph_outline(glyph_id, {}); }
  // The family's font key, for tests and diagnostics ("anton"); a family's faces share it.
  virtual const std::string& key() const = 0;
};

struct Glyph {
  uint32_t id = 0;
  float x = 0, y = 0;  // baseline origin in the run's coordinate space
};

using GlyphStyle = std::variant<FillRule, StrokeStyle>;

struct FillCmd {
  FillRule rule;
  Affine transform;
  Brush brush;
  std::optional<Affine> brush_transform;
  Shape shape;
};
struct StrokeCmd {
  StrokeStyle style;
  Affine transform;
  Brush brush;
  std::optional<Affine> brush_transform;
  Shape shape;
};
struct PushLayerCmd {
  BlendMode blend;
  float alpha = 1;
  Affine transform;
  Shape clip;
};
struct PopLayerCmd {};
struct ImageCmd {
  Image image;
  Affine transform;  // maps image pixel space (0..w, 0..h) into the scene
};
struct GlyphsCmd {
  std::shared_ptr<const GlyphSource> font;
  float font_size = 16;
  std::vector<float> normalized_coords;  // variation coordinates; empty for static faces
  Affine transform;
  std::optional<Affine> glyph_transform;  // applied to each glyph's outline, in em-scaled space
  Brush brush;
  float brush_alpha = 1;
  GlyphStyle style = FillRule::NonZero;
  std::vector<Glyph> glyphs;
};
// A rounded rectangle convolved with a Gaussian; std_dev 0 is a sharp rounded rectangle.
struct BlurredRectCmd {
  Affine transform;
  Rect rect;
  Color color;
  double radius = 0;
  double std_dev = 0;
};

using Command = std::variant<FillCmd, StrokeCmd, PushLayerCmd, PopLayerCmd, ImageCmd, GlyphsCmd, BlurredRectCmd>;

class Scene {
 public:
  void fill(FillRule rule, const Affine& transform, Brush brush, std::optional<Affine> brush_transform,
            Shape shape) {
    cmds_.emplace_back(FillCmd{rule, transform, std::move(brush), brush_transform, std::move(shape)});
  }
  void stroke(const StrokeStyle& style, const Affine& transform, Brush brush, std::optional<Affine> brush_transform,
              Shape shape) {
    cmds_.emplace_back(StrokeCmd{style, transform, std::move(brush), brush_transform, std::move(shape)});
  }
  void push_layer(BlendMode blend, float alpha, const Affine& transform, Shape clip) {
    cmds_.emplace_back(PushLayerCmd{blend, alpha, transform, std::move(clip)});
  }
  void pop_layer() { cmds_.emplace_back(PopLayerCmd{}); }
  void draw_image(const Image& image, const Affine& transform) { cmds_.emplace_back(ImageCmd{image, transform}); }
  void draw_glyphs(GlyphsCmd run) { cmds_.emplace_back(std::move(run)); }
  void draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, Color color, double radius,
                                 double std_dev) {
    cmds_.emplace_back(BlurredRectCmd{transform, rect, color, radius, std_dev});
  }
  // Appends another scene's commands, optionally under an extra transform applied after theirs.
  void append(const Scene& other, std::optional<Affine> transform = std::nullopt);

  void reset() { cmds_.clear(); }
  bool empty() const { return cmds_.empty(); }
  const std::vector<Command>& commands() const { return cmds_; }

 private:
  std::vector<Command> cmds_;
};

}  // namespace melvox::render

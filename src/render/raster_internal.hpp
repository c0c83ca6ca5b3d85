#pragma once
// Parts of the CPU rasteriser shared between its translation units (not a public API).
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/scene.hpp"

namespace melvox::render::raster {

// A pixel as Cairo's ARGB32 stores it: premultiplied, alpha in the high byte.
inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// One channel to 8 bits: trunc(clamp(c * 255 + 0.5, 0, 255)); NaN gives 0.
inline uint8_t q8(float c) {
  float v = c * 255.0f + 0.5f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// Clamp that sends NaN to the lower bound and compiles to plain comparisons.
inline double clamp_nan(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Straight 8-bit channels of a colour, its alpha first multiplied by `alpha_scale`.
Rgba8 straight8(const Color& c, float alpha_scale = 1.0f);
// The same colour premultiplied (each channel rounded), packed.
uint32_t premul_pixel(Rgba8 c);

bool color_is_finite(const Color& c);
bool affine_is_invertible(const Affine& t);

// A colour ramp built from gradient stops; samples give premultiplied pixels.
class Ramp {
 public:
  Ramp(const std::vector<ColorStop>& stops, Extend extend, float alpha_scale);
  bool empty() const { return offsets_.empty(); }
  // Colour at gradient parameter t (extend mode applied); NaN gives transparent.
  uint32_t at(double t) const {
    if (offsets_.empty()) return 0;
    switch (extend_) {
      case Extend::Pad:
        if (std::isnan(t)) return 0;
        t = clamp_nan(t, 0.0, 1.0);
        break;
      case Extend::Repeat:
        t = t - std::floor(t);
        break;
      case Extend::Reflect: {
        double m = t - 2.0 * std::floor(t * 0.5);
        t = m > 1.0 ? 2.0 - m : m;
        break;
      }
    }
    if (!std::isfinite(t)) return 0;
    if (!table_.empty()) return table_[static_cast<size_t>(clamp_nan(t, 0.0, 1.0) * (kTableSize - 1) + 0.5)];
    return evaluate(static_cast<float>(t));
  }
  // Precomputes the ramp at kTableSize evenly spaced points, which `at` then looks up: the
  // choice must not depend on the band, so callers make it per command.
  void build_table();
  static constexpr int kTableSize = 1024;
  // The prebuilt table (kTableSize entries), or null.
  const uint32_t* table() const { return table_.empty() ? nullptr : table_.data(); }
  Extend extend() const { return extend_; }

 private:
  uint32_t evaluate(float t) const;

  std::vector<uint32_t> table_;
  std::vector<float> offsets_;
  std::vector<std::array<float, 4>> colors_;  // premultiplied r, g, b, a in 0..255 (whole values)
  Extend extend_;
};

bool stops_are_finite(const std::vector<ColorStop>& stops);

// A gradient (or image) evaluated per device pixel. `device_to_brush` maps a device point
// (global frame coordinates) into the brush's own space.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, global device pixels
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// Fills `out` (box.width() * box.height() pixels, rows top to bottom) with the brush sampled
// at pixel centres. Returns false when the brush draws nothing anywhere (degenerate geometry).
// `ramp`, when given, is the brush's prebuilt ramp (with `alpha_scale` already applied).
// `drawn`, when given, may be narrowed to a box outside which every pixel written is clear.
bool sample_gradient(const Brush& brush, const Affine& device_to_brush, float alpha_scale, const PixelBox& box,
                     uint32_t* out, const Ramp* ramp = nullptr, PixelBox* drawn = nullptr);
// The stops and extend mode of a gradient brush, or null for a solid colour.
const std::vector<ColorStop>* gradient_stops(const Brush& brush, Extend* extend);

// n copies of one pixel value.
void fill_pixels(uint32_t* p, size_t n, uint32_t v);

// Cairo's Screen of premultiplied ARGB32 `src` onto `dst` (w x h pixels, strides in pixels),
// byte for byte: per channel (255 - sa) d + (255 - da) s + s da + d sa - s d, clamped to
// [0, 255 * 255] and divided by 255 rounding as Cairo does; alpha da 255 + sa 255 - sa da.
void screen_onto(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h);

// Premultiplied copy of a straight-alpha RGBA8 image, in Cairo's ARGB32 layout.
std::vector<uint32_t> premultiply_image(const Image& image);
// Bilinear, clamp-to-edge sampling of a premultiplied image at pixel centres of `box`.
void sample_image(const uint32_t* pixels, uint32_t width, uint32_t height, const Affine& device_to_image,
                  float alpha, const PixelBox& box, uint32_t* out);

// Coverage in [0, 1] of a rounded rectangle blurred by a Gaussian at point p (rectangle space).
struct BlurredRect {
  BlurredRect(const Rect& rect, double radius, double std_dev);
  double coverage(Point p) const { return combine(p, profile_x(p.x), profile_y(p.y), corner_x(p.x), corner_y(p.y)); }

  // The separable parts, each a function of one coordinate only (so they can be tabulated per
  // row and column), and the rest of the evaluation given them.
  double profile_x(double x) const;
  double profile_y(double y) const;
  double corner_x(double x) const;
  double corner_y(double y) const;
  double combine(Point p, double px, double py, double gx, double gy) const { return combine(p, px, py, gx, gy, nullptr); }

  // The terms of the corner integration that depend on the row only (at most 16 nodes).
  struct RowTerms {
    double qy = 0;
    double straight = 0;  // the straight rows' share, before the column profile
    bool has_straight = false;
    int nodes = 0;
    double weight[16], reach[16], cosine[16];
  };
  RowTerms row_terms(double qy) const;
  // As above, with the row's terms computed once for many pixels of the row.
  double combine(Point p, double px, double py, double gx, double gy, const RowTerms* row) const;

  Point center;
  double width = 0, height = 0;
  double radius = 0;  // clamped to half the shorter side
  double std_dev = 0;
  double inv_sigma = 0;  // 1 / (std_dev * sqrt 2), the erf argument scale
};
void sample_blurred_rect(const BlurredRect& blur, Rgba8 color, const Affine& device_to_rect, const PixelBox& box,
                         uint32_t* out);

}  // namespace melvox::render::raster

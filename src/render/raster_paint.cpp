// Per-pixel sources of the rasteriser: colour ramps, gradients, image sampling, blurred rectangles.
// Everything here is evaluated from global pixel coordinates only, so a pixel comes out the same
// whichever band draws it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <emmintrin.h>

#include "render/raster_internal.hpp"

namespace melvox::render::raster {

namespace {
constexpr double kTau = 2.0 * std::numbers::pi;

inline uint32_t round_byte(float v) {
  // v in [0, 255] expected; NaN and out-of-range values are clamped.
  float r = v + 0.5f;
  if (!(r > 0.0f)) return 0;
  if (r >= 255.0f) return 255;
  return static_cast<uint32_t>(r);
}

inline Point map(const Affine& m, double x, double y) { return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }
}  // namespace

Rgba8 straight8(const Color& c, float alpha_scale) {
  return {q8(c.r), q8(c.g), q8(c.b), q8(c.a * alpha_scale)};
}

uint32_t premul_pixel(Rgba8 c) {
  auto mul = [&](uint32_t v) { return (v * c.a + 127) / 255; };
  return pack(c.a, mul(c.r), mul(c.g), mul(c.b));
}

bool color_is_finite(const Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool affine_is_invertible(const Affine& t) {
  if (!t.is_finite()) return false;
  double det = t.determinant();
  if (!std::isfinite(det) || det == 0.0) return false;
  return t.inverse().is_finite();
}

bool stops_are_finite(const std::vector<ColorStop>& stops) {
  for (const auto& s : stops)
    if (!std::isfinite(s.offset) || !color_is_finite(s.color)) return false;
  return true;
}

Ramp::Ramp(const std::vector<ColorStop>& stops, Extend extend, float alpha_scale) : extend_(extend) {
  float prev = 0.0f;
  for (const auto& s : stops) {
    // Offsets are kept in [0, 1] and non-decreasing; a stop out of order becomes a hard step.
    float o = std::fmin(std::fmax(s.offset, 0.0f), 1.0f);
    o = std::fmax(o, prev);
    prev = o;
    // Stops mix as the 8-bit premultiplied colours a solid fill of them would paint, so a
    // nearly clear stop fades out instead of lending its hue to its neighbour.
    uint32_t p = premul_pixel(straight8(s.color, alpha_scale));
    offsets_.push_back(o);
    colors_.push_back({float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff), float(p >> 24)});
  }
}

void Ramp::build_table() {
  if (offsets_.empty() || !table_.empty()) return;
  table_.resize(kTableSize);
  for (int i = 0; i < kTableSize; ++i) table_[i] = evaluate(static_cast<float>(i) / (kTableSize - 1));
}

uint32_t Ramp::evaluate(float tf) const {
  size_t n = offsets_.size();
  auto packed = [](float r, float g, float b, float a) {
    return pack(round_byte(a), round_byte(r), round_byte(g), round_byte(b));
  };
  if (tf <= offsets_[0]) {
    auto& c = colors_[0];
    return packed(c[0], c[1], c[2], c[3]);
  }
  if (tf >= offsets_[n - 1]) {
    auto& c = colors_[n - 1];
    return packed(c[0], c[1], c[2], c[3]);
  }
  size_t i = 0;
  while (i + 2 < n && tf >= offsets_[i + 1]) ++i;
  float o0 = offsets_[i], o1 = offsets_[i + 1];
  float u = o1 > o0 ? (tf - o0) / (o1 - o0) : 1.0f;
  const auto& a = colors_[i];
  const auto& b = colors_[i + 1];
  return packed(a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u,
                a[3] + (b[3] - a[3]) * u);
}

const std::vector<ColorStop>* gradient_stops(const Brush& brush, Extend* extend) {
  return std::visit(
      [&](const auto& b) -> const std::vector<ColorStop>* {
        if constexpr (requires { b.stops; }) {
          *extend = b.extend;
          return &b.stops;
        } else {
          return nullptr;
        }
      },
      brush);
}

namespace {

// Calls f(out_pixel, brush_point) for every pixel centre of the box.
template <class F>
void for_each_pixel(const Affine& m, const PixelBox& box, uint32_t* out, F&& f) {
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = out + static_cast<size_t>(y - box.y0) * box.width();
    double cy = y + 0.5;
    for (int x = box.x0; x < box.x1; ++x) row[x - box.x0] = f(map(m, x + 0.5, cy));
  }
}

// Two-point conical parameter: the largest t whose circle passes through p with a radius >= 0.
struct Conical {
  Point c0;
  double r0, cdx, cdy, dr, a;
  bool concentric_from_point;
  double inv_r1;

  explicit Conical(const RadialGradient& g)
      : c0(g.start_center),
        r0(g.start_radius),
        cdx(g.end_center.x - g.start_center.x),
        cdy(g.end_center.y - g.start_center.y),
        dr(g.end_radius - g.start_radius) {
    a = cdx * cdx + cdy * cdy - dr * dr;
    concentric_from_point = cdx == 0 && cdy == 0 && r0 == 0 && g.end_radius > 0;
    inv_r1 = concentric_from_point ? 1.0 / g.end_radius : 0;
  }
  bool degenerate() const { return cdx == 0 && cdy == 0 && dr == 0; }

  double t_at(Point p) const {
    double px = p.x - c0.x, py = p.y - c0.y;
    if (concentric_from_point) return std::sqrt(px * px + py * py) * inv_r1;
    double b = px * cdx + py * cdy + r0 * dr;
    double c = px * px + py * py - r0 * r0;
    if (std::fabs(a) < 1e-12 * std::max(1.0, cdx * cdx + cdy * cdy + dr * dr)) {
      if (b == 0) return std::nan("");
      double t = c / (2 * b);
      return r0 + t * dr >= 0 ? t : std::nan("");
    }
    double disc = b * b - a * c;
    if (disc < 0) return std::nan("");
    double s = std::sqrt(disc);
    double t1 = (b + s) / a, t2 = (b - s) / a;
    double hi = std::max(t1, t2), lo = std::min(t1, t2);
    if (r0 + hi * dr >= 0) return hi;
    if (r0 + lo * dr >= 0) return lo;
    return std::nan("");
  }
};

// Padded, tabulated ramps over many pixels, two pixels at a time. Every value is computed with
// the same operations in the same order as the per-pixel path (map, then the gradient's
// parameter, then Ramp::at's clamp and index), so the pixels are the same bytes.
enum class Kind { Linear, Concentric };

template <Kind K>
void sample_padded(const uint32_t* table, const Affine& m, const PixelBox& box, uint32_t* out, Point o, double ux,
                   double uy) {
  const int w = box.width();
  // m.a * x and m.b * x per column, the first products of map().
  std::vector<double> ax(static_cast<size_t>(w) + 1), bx(static_cast<size_t>(w) + 1);
  for (int i = 0; i < w; ++i) {
    const double x = box.x0 + i + 0.5;
    ax[i] = m.a * x;
    bx[i] = m.b * x;
  }
  ax[w] = ax[w > 0 ? w - 1 : 0], bx[w] = bx[w > 0 ? w - 1 : 0];  // the odd column's partner
  const __m128d e = _mm_set1_pd(m.e), f = _mm_set1_pd(m.f), ox = _mm_set1_pd(o.x), oy = _mm_set1_pd(o.y);
  const __m128d kx = _mm_set1_pd(ux), ky = _mm_set1_pd(uy), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
  const __m128d steps = _mm_set1_pd(Ramp::kTableSize - 1), half = _mm_set1_pd(0.5);
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = out + static_cast<size_t>(y - box.y0) * w;
    const double cy = y + 0.5;
    const __m128d cyc = _mm_set1_pd(m.c * cy), cyd = _mm_set1_pd(m.d * cy);
    for (int i = 0; i < w; i += 2) {
      const __m128d px = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(&ax[i]), cyc), e);
      const __m128d py = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(&bx[i]), cyd), f);
      const __m128d dx = _mm_sub_pd(px, ox), dy = _mm_sub_pd(py, oy);
      __m128d t;
      if constexpr (K == Kind::Linear)
        t = _mm_add_pd(_mm_mul_pd(dx, kx), _mm_mul_pd(dy, ky));
      else
        t = _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))), kx);
      const int nan = _mm_movemask_pd(_mm_cmpunord_pd(t, t));
      const __m128d c = _mm_min_pd(_mm_max_pd(t, zero), one);
      const __m128i idx = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(c, steps), half));
      row[i] = nan & 1 ? 0 : table[_mm_cvtsi128_si32(idx)];
      if (i + 1 < w) row[i + 1] = nan & 2 ? 0 : table[_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1))];
    }
  }
}

}  // namespace

bool sample_gradient(const Brush& brush, const Affine& m, float alpha_scale, const PixelBox& box, uint32_t* out,
                     const Ramp* prebuilt) {
  Extend extend = Extend::Pad;
  const auto* stops = gradient_stops(brush, &extend);
  if (!stops) return false;
  std::optional<Ramp> own;
  if (!prebuilt) own.emplace(*stops, extend, alpha_scale);
  const Ramp& ramp = prebuilt ? *prebuilt : *own;
  if (ramp.empty()) return false;
  const uint32_t* padded_table = ramp.extend() == Extend::Pad ? ramp.table() : nullptr;
  if (const auto* lg = std::get_if<LinearGradient>(&brush)) {
    double dx = lg->end.x - lg->start.x, dy = lg->end.y - lg->start.y;
    double len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return false;
    double ux = dx / len2, uy = dy / len2;
    Point s = lg->start;
    if (padded_table) {
      sample_padded<Kind::Linear>(padded_table, m, box, out, s, ux, uy);
      return true;
    }
    for_each_pixel(m, box, out, [&](Point p) { return ramp.at((p.x - s.x) * ux + (p.y - s.y) * uy); });
    return true;
  }
  if (const auto* rg = std::get_if<RadialGradient>(&brush)) {
    Conical con(*rg);
    if (con.degenerate()) return false;
    if (padded_table && con.concentric_from_point) {
      sample_padded<Kind::Concentric>(padded_table, m, box, out, con.c0, con.inv_r1, 0);
      return true;
    }
    for_each_pixel(m, box, out, [&](Point p) { return ramp.at(con.t_at(p)); });
    return true;
  }
  if (const auto* sg = std::get_if<SweepGradient>(&brush)) {
    double span = sg->end_angle - sg->start_angle;
    if (!(span != 0) || !std::isfinite(span)) return false;
    double inv = 1.0 / span, a0 = sg->start_angle;
    Point c = sg->center;
    for_each_pixel(m, box, out, [&](Point p) {
      // y points down, so atan2 grows clockwise on screen, as the angles do.
      double ang = std::atan2(p.y - c.y, p.x - c.x);
      if (ang < 0) ang += kTau;
      return ramp.at((ang - a0) * inv);
    });
    return true;
  }
  return false;
}

std::vector<uint32_t> premultiply_image(const Image& image) {
  size_t n = static_cast<size_t>(image.width) * image.height;
  std::vector<uint32_t> px(n);
  const uint8_t* src = image.pixels->data();
  for (size_t i = 0; i < n; ++i) {
    uint32_t r = src[4 * i], g = src[4 * i + 1], b = src[4 * i + 2], a = src[4 * i + 3];
    auto mul = [&](uint32_t v) { return (v * a + 127) / 255; };
    px[i] = pack(a, mul(r), mul(g), mul(b));
  }
  return px;
}

void sample_image(const uint32_t* pixels, uint32_t width, uint32_t height, const Affine& m, float alpha,
                  const PixelBox& box, uint32_t* out) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const float k = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return pixels[static_cast<size_t>(y) * width + x];
  };
  auto ch = [](uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xff); };
  for_each_pixel(m, box, out, [&](Point p) -> uint32_t {
    // Texel centres sit at half-integers; clamp far-off points before converting to int.
    double u = clamp_nan(p.x - 0.5, -2.0, w + 1.0);
    double v = clamp_nan(p.y - 0.5, -2.0, h + 1.0);
    double fu = std::floor(u), fv = std::floor(v);
    int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    float ax = static_cast<float>(u - fu), ay = static_cast<float>(v - fv);
    uint32_t p00 = texel(x0, y0), p10 = texel(x0 + 1, y0), p01 = texel(x0, y0 + 1), p11 = texel(x0 + 1, y0 + 1);
    float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
    auto mix = [&](int shift) {
      return (ch(p00, shift) * w00 + ch(p10, shift) * w10 + ch(p01, shift) * w01 + ch(p11, shift) * w11) * k;
    };
    return pack(round_byte(mix(24)), round_byte(mix(16)), round_byte(mix(8)), round_byte(mix(0)));
  });
}

// ---- Blurred rounded rectangles ----
//
// The blur is a separable product of erf profiles, Px(x) * Py(y), which is exact for a sharp
// rectangle. Rounded corners change it only near the corners: small corners (radius up to one
// standard deviation) are subtracted as point masses at the centroid of the cut-away corner
// part; larger corners are integrated along y with the exact erf profile along x.

namespace {
constexpr double kGLx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                            0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
constexpr double kGLw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                            0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
// Beyond this many standard deviations the Gaussian's mass is below 8-bit visibility.
constexpr double kReach = 4.5;
// Centroid of the part a rounded corner cuts from its square, as a fraction of the radius,
// measured from the square's outer corner: 1 - 1 / (6 (1 - pi/4)).
constexpr double kCornerCentroid = 1.0 - 1.0 / (6.0 * (1.0 - std::numbers::pi / 4.0));
}  // namespace

BlurredRect::BlurredRect(const Rect& rect, double radius, double sd) {
  double x0 = std::min(rect.x0, rect.x1), x1 = std::max(rect.x0, rect.x1);
  double y0 = std::min(rect.y0, rect.y1), y1 = std::max(rect.y0, rect.y1);
  center = {(x0 + x1) / 2, (y0 + y1) / 2};
  width = x1 - x0;
  height = y1 - y0;
  std_dev = sd;
  this->radius = std::fmin(std::fmax(radius, 0.0), std::min(width, height) / 2);
  inv_sigma = 1.0 / (sd * std::numbers::sqrt2);
}

namespace {
inline double edge_profile(double q, double h, double k) { return 0.5 * (std::erf((q + h) * k) - std::erf((q - h) * k)); }
inline double gauss(double t, double s) {
  return std::exp(-0.5 * (t * t) / (s * s)) / (std::sqrt(2.0 * std::numbers::pi) * s);
}
}  // namespace

double BlurredRect::profile_x(double x) const { return edge_profile(std::fabs(x - center.x), width / 2, inv_sigma); }
double BlurredRect::profile_y(double y) const { return edge_profile(std::fabs(y - center.y), height / 2, inv_sigma); }

// Small corners only: the cut-away parts' Gaussians at their centroids, per axis.
double BlurredRect::corner_x(double x) const {
  if (radius <= 0 || radius > std_dev) return 0;
  double q = std::fabs(x - center.x), a = width / 2 - kCornerCentroid * radius;
  return gauss(q - a, std_dev) + gauss(q + a, std_dev);
}
double BlurredRect::corner_y(double y) const {
  if (radius <= 0 || radius > std_dev) return 0;
  double q = std::fabs(y - center.y), a = height / 2 - kCornerCentroid * radius;
  return gauss(q - a, std_dev) + gauss(q + a, std_dev);
}

BlurredRect::RowTerms BlurredRect::row_terms(double qy) const {
  const double hy = height / 2, r = radius, s = std_dev, k = inv_sigma, by = hy - r, bx = width / 2 - r;
  RowTerms t;
  t.qy = qy;
  // Integrate over y: the mass along x is exact for each row of the shape. Rows |y| <= by are
  // straight, so their part is a plain product; the curved rows are integrated over the corner
  // angle (y = by + r sin a), which keeps the integrand smooth up to the top of the arc.
  double lo = std::max(qy - kReach * s, -hy), hi = std::min(qy + kReach * s, hy);
  {
    double a = std::max(lo, -by), b = std::min(hi, by);
    if (b > a) {
      t.straight = std::erf((b - qy) * k) - std::erf((a - qy) * k);
      t.has_straight = true;
    }
  }
  auto arc = [&](double ylo, double yhi, double sign) {
    // Rows with |y| in [ylo, yhi], a part of [by, hy].
    if (yhi <= ylo) return;
    double t0 = std::asin(std::clamp((ylo - by) / r, 0.0, 1.0));
    double t1 = std::asin(std::clamp((yhi - by) / r, 0.0, 1.0));
    double half = 0.5 * (t1 - t0), mid = 0.5 * (t1 + t0);
    for (int i = 0; i < 8; ++i) {
      double th = mid + half * kGLx[i];
      double c = std::cos(th);
      double y = sign * (by + r * std::sin(th));
      t.weight[t.nodes] = kGLw[i] * half * gauss(y - qy, s);
      t.reach[t.nodes] = bx + r * c;
      t.cosine[t.nodes] = c;
      ++t.nodes;
    }
  };
  arc(std::max(lo, by), std::min(hi, hy), 1.0);
  arc(std::max(-hi, by), std::min(-lo, hy), -1.0);
  return t;
}

double BlurredRect::combine(Point p, double px, double py, double gx, double gy, const RowTerms* row) const {
  const double hx = width / 2, hy = height / 2, r = radius, s = std_dev, k = inv_sigma;
  const double qx = std::fabs(p.x - center.x), qy = std::fabs(p.y - center.y);
  if (qx > hx + kReach * s || qy > hy + kReach * s) return 0;
  if (r <= s) return clamp_nan(px * py - r * r * (1.0 - std::numbers::pi / 4.0) * gx * gy, 0.0, 1.0);

  // Away from the corners the corners cannot be seen.
  const double bx = hx - r, by = hy - r;
  if (qx < bx - kReach * s || qy < by - kReach * s) return clamp_nan(px * py, 0.0, 1.0);
  // Signed distance to the rounded outline decides the easy cases.
  double dx = qx - bx, dy = qy - by;
  double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
  double dist = outside + std::min(std::max(dx, dy), 0.0) - r;
  if (dist > kReach * s) return 0;
  if (dist < -kReach * s) return clamp_nan(px * py, 0.0, 1.0);

  RowTerms own;
  if (!row || row->qy != qy) {
    own = row_terms(qy);
    row = &own;
  }
  double v = 0;
  if (row->has_straight) v += px * 0.5 * row->straight;
  for (int i = 0; i < row->nodes; ++i) v += row->weight[i] * edge_profile(qx, row->reach[i], k) * r * row->cosine[i];
  return clamp_nan(v, 0.0, 1.0);
}

void sample_blurred_rect(const BlurredRect& blur, Rgba8 color, const Affine& m, const PixelBox& box, uint32_t* out) {
  const float a = color.a / 255.0f;
  auto shade = [&](double cov_d) -> uint32_t {
    float cov = static_cast<float>(cov_d);
    return pack(round_byte(a * cov * 255.0f), round_byte(color.r * a * cov), round_byte(color.g * a * cov),
                round_byte(color.b * a * cov));
  };
  if (m.b == 0 && m.c == 0) {
    // Axis-aligned: the separable parts come from one table per column and one per row.
    const int w = box.width();
    std::vector<double> xs(w), pxs(w), gxs(w);
    for (int i = 0; i < w; ++i) {
      xs[i] = m.a * (box.x0 + i + 0.5) + m.e;
      pxs[i] = blur.profile_x(xs[i]);
      gxs[i] = blur.corner_x(xs[i]);
    }
    // A pixel's coverage depends on its column only through the distance to the centre line:
    // a column mirroring an earlier one at exactly that distance takes its value.
    std::vector<int> twin(w);
    {
      std::vector<std::pair<double, int>> order(w);
      for (int i = 0; i < w; ++i) order[i] = {std::fabs(xs[i] - blur.center.x), i};
      std::sort(order.begin(), order.end());
      for (int i = 0; i < w; ++i)
        twin[order[i].second] = i > 0 && order[i].first == order[i - 1].first ? twin[order[i - 1].second]
                                                                              : order[i].second;
    }
    const bool rounded = blur.radius > blur.std_dev;
    BlurredRect::RowTerms terms;
    for (int y = box.y0; y < box.y1; ++y) {
      double ly = m.d * (y + 0.5) + m.f;
      double py = blur.profile_y(ly), gy = blur.corner_y(ly);
      if (rounded) terms = blur.row_terms(std::fabs(ly - blur.center.y));
      uint32_t* row = out + static_cast<size_t>(y - box.y0) * w;
      for (int i = 0; i < w; ++i)
        row[i] = twin[i] < i ? row[twin[i]]
                             : shade(blur.combine({xs[i], ly}, pxs[i], py, gxs[i], gy, rounded ? &terms : nullptr));
    }
    return;
  }
  for_each_pixel(m, box, out, [&](Point p) { return shade(blur.coverage(p)); });
}

}  // namespace melvox::render::raster

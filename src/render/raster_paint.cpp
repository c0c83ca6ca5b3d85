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

// Where along one row a padded ramp is certain to give one of its end colours, so those pixels
// need no evaluation: most of a glow or a vignette is a single colour (often clear). A run is
// taken only where the gradient's parameter is beyond the threshold by far more than any
// rounding of the per-pixel path, proven at the run's end pixels (the parameter is monotone or
// convex along a row), so the bytes are those the per-pixel path gives.
struct RowSegment {
  int begin, end;
  int kind;  // 0: evaluate, 1: the table's first entry, 2: its last entry
};

class EndRuns {
 public:
  static constexpr int kEval = 0, kFirst = 1, kLast = 2;

  EndRuns(Kind kind, const uint32_t* table, const Affine& m, const PixelBox& box, Point o, double ux, double uy)
      : kind_(kind), m_(m), box_(box), o_(o), ux_(ux), uy_(uy) {
    constexpr int n = Ramp::kTableSize;
    int lo = 0, hi = n - 1;
    while (lo + 1 < n && table[lo + 1] == table[0]) ++lo;
    while (hi > 0 && table[hi - 1] == table[n - 1]) --hi;
    // The index is trunc(clamp(t, 0, 1) * (n - 1) + 0.5): it is at most lo below t_first and
    // at least hi from t_last on.
    const double t_first = (lo + 0.5) / (n - 1), t_last = (hi - 0.5) / (n - 1);
    usable_ = m.is_finite() && std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(ux) && std::isfinite(uy) &&
              hi > 0 && lo < n - 1;
    if (!usable_) return;
    const double xmax = std::max(std::fabs(box.x0 + 0.5), std::fabs(box.x1 + 0.5));
    const double ymax = std::max(std::fabs(box.y0 + 0.5), std::fabs(box.y1 + 0.5));
    // Magnitude of the terms summed for a pixel's brush point: its rounding is a few units of
    // the last place of this.
    const double sx = std::fabs(m.a) * xmax + std::fabs(m.c) * ymax + std::fabs(m.e) + std::fabs(o.x);
    const double sy = std::fabs(m.b) * xmax + std::fabs(m.d) * ymax + std::fabs(m.f) + std::fabs(o.y);
    constexpr double k = 1e-9;
    if (kind == Kind::Concentric) {
      // q is the squared distance from the centre; t = sqrt(q) * ux.
      const double r_first = t_first / ux, r_last = t_last / ux, s2 = (sx + sy) * (sx + sy);
      q_first_ = r_first * r_first * (1 - k) - k * s2;
      q_last_ = r_last * r_last * (1 + k) + k * s2;
      if (!(ux > 0) || !std::isfinite(q_last_)) usable_ = false;
    } else {
      const double slack = k * (1 + std::fabs(ux) * sx + std::fabs(uy) * sy);
      q_first_ = t_first - slack;
      q_last_ = t_last + slack;
      if (!std::isfinite(q_last_) || !std::isfinite(q_first_)) usable_ = false;
    }
  }

  // The row's runs, left to right, covering [0, width).
  int plan(int y, RowSegment* out) const {
    const int w = box_.width();
    if (!usable_) return one(out, 0, w, kEval);
    using LD = long double;
    const LD cy = y + 0.5L;
    const LD k1 = LD(m_.c) * cy + m_.e - o_.x, k2 = LD(m_.d) * cy + m_.f - o_.y;
    // Pixel i's centre is at x = box.x0 + i + 0.5.
    auto x_of = [&](LD i) { return box_.x0 + i + 0.5L; };
    if (kind_ == Kind::Linear) {
      const LD alpha = LD(ux_) * m_.a + LD(uy_) * m_.b, beta = LD(ux_) * k1 + LD(uy_) * k2;
      auto q = [&](int i) { return alpha * x_of(i) + beta; };
      if (alpha == 0) {
        const LD v = q(0);
        return one(out, 0, w, v >= q_last_ ? kLast : v <= q_first_ ? kFirst : kEval);
      }
      // q rises (or falls) along the row: the first colour on one side, the last on the other.
      const int low_kind = alpha > 0 ? kFirst : kLast, high_kind = alpha > 0 ? kLast : kFirst;
      const LD low_q = alpha > 0 ? q_first_ : q_last_, high_q = alpha > 0 ? q_last_ : q_first_;
      auto index_at = [&](LD qv) { return (qv - beta) / alpha - box_.x0 - 0.5L; };  // fractional pixel index
      // Pixels [0, a) are on the low side, [b, w) on the high side.
      int a = clamp_index(std::floor(index_at(low_q)) - 1, w), b = clamp_index(std::ceil(index_at(high_q)) + 1, w);
      auto low_ok = [&](int i) { return alpha > 0 ? q(i) <= q_first_ : q(i) >= q_last_; };
      auto high_ok = [&](int i) { return alpha > 0 ? q(i) >= q_last_ : q(i) <= q_first_; };
      if (a > 0 && !low_ok(a - 1)) a = 0;
      if (b < w && !high_ok(b)) b = w;
      if (a > b) a = b;
      int n = 0;
      if (a > 0) out[n++] = {0, a, low_kind};
      if (b > a) out[n++] = {a, b, kEval};
      if (w > b) out[n++] = {b, w, high_kind};
      return n;
    }
    // Concentric: q(x) = (a x + k1)^2 + (b x + k2)^2 = A x^2 + B x + C, convex along the row.
    const LD A = LD(m_.a) * m_.a + LD(m_.b) * m_.b, B = 2 * (LD(m_.a) * k1 + LD(m_.b) * k2), C = k1 * k1 + k2 * k2;
    if (!(A > 0)) return one(out, 0, w, kEval);
    auto q = [&](int i) {
      const LD x = x_of(i), dx = LD(m_.a) * x + k1, dy = LD(m_.b) * x + k2;
      return dx * dx + dy * dy;
    };
    const LD vertex = -B / (2 * A) - box_.x0 - 0.5L;  // as a fractional pixel index
    // Last colour outside [l, r): left of l q falls towards the vertex, right of r it rises.
    int l = 0, r = w;
    const LD disc_last = B * B - 4 * A * (C - q_last_);
    if (disc_last < 0) {
      // Beyond the threshold all along: the pixel nearest the vertex is the row's lowest.
      const int near = clamp_index(std::round(vertex), w - 1);
      if (q(near) >= q_last_) return one(out, 0, w, kLast);
    } else {
      const LD root = std::sqrt(disc_last) / (2 * A);
      l = count_through(std::floor(vertex - root) - 1, w);  // pixels [0, l) are outside
      r = clamp_index(std::ceil(vertex + root) + 1, w);     // pixels [r, w) are outside
      if (l > 0 && !(l - 1 <= vertex && q(l - 1) >= q_last_)) l = 0;
      if (r < w && !(r >= vertex && q(r) >= q_last_)) r = w;
      if (l > r) l = r;
    }
    // First colour on [f0, f1): q's largest values there are at the ends.
    int f0 = 0, f1 = 0;
    const LD disc_first = B * B - 4 * A * (C - q_first_);
    if (q_first_ > 0 && disc_first > 0) {
      const LD root = std::sqrt(disc_first) / (2 * A);
      f0 = clamp_index(std::ceil(vertex - root) + 1, w);
      f1 = count_through(std::floor(vertex + root) - 1, w);
      if (f0 < f1 && !(q(f0) <= q_first_ && q(f1 - 1) <= q_first_)) f0 = f1 = 0;
      f0 = std::max(f0, l), f1 = std::min(f1, r);
    }
    int n = 0;
    if (l > 0) out[n++] = {0, l, kLast};
    if (f0 < f1) {
      if (f0 > l) out[n++] = {l, f0, kEval};
      out[n++] = {f0, f1, kFirst};
      if (r > f1) out[n++] = {f1, r, kEval};
    } else if (r > l) {
      out[n++] = {l, r, kEval};
    }
    if (w > r) out[n++] = {r, w, kLast};
    return n;
  }

 private:
  static int one(RowSegment* out, int b, int e, int kind) {
    out[0] = {b, e, kind};
    return e > b ? 1 : 0;
  }
  // The pixels up to and including index `last` (possibly huge, negative or not finite), as a
  // count in [0, limit].
  static int count_through(long double last, int limit) {
    if (!(last >= 0)) return 0;
    return last >= limit - 1 ? limit : static_cast<int>(last) + 1;
  }
  // A fractional index (possibly huge or not finite) as a count in [0, limit].
  static int clamp_index(long double v, int limit) {
    if (!(v > 0)) return 0;
    return v >= limit ? limit : static_cast<int>(v);
  }

  Kind kind_;
  const Affine& m_;
  const PixelBox& box_;
  Point o_;
  double ux_, uy_;
  bool usable_ = false;
  long double q_first_ = 0, q_last_ = 0;
};

template <Kind K>
void sample_padded(const uint32_t* table, const Affine& m, const PixelBox& box, uint32_t* out, Point o, double ux,
                   double uy, PixelBox* drawn) {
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
  const EndRuns runs(K, table, m, box, o, ux, uy);
  const uint32_t ends[3] = {0, table[0], table[Ramp::kTableSize - 1]};
  RowSegment segments[5];
  PixelBox used{box.x1, box.y1, box.x0, box.y0};  // grows around every pixel that may not be clear
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = out + static_cast<size_t>(y - box.y0) * w;
    const double cy = y + 0.5;
    const __m128d cyc = _mm_set1_pd(m.c * cy), cyd = _mm_set1_pd(m.d * cy);
    const int count = runs.plan(y, segments);
    for (int s = 0; s < count; ++s) {
      const RowSegment seg = segments[s];
      if (seg.kind == EndRuns::kEval || ends[seg.kind] != 0) {
        used.x0 = std::min(used.x0, box.x0 + seg.begin), used.x1 = std::max(used.x1, box.x0 + seg.end);
        used.y0 = std::min(used.y0, y), used.y1 = std::max(used.y1, y + 1);
      }
      if (seg.kind != EndRuns::kEval) {
        fill_pixels(row + seg.begin, static_cast<size_t>(seg.end - seg.begin), ends[seg.kind]);
        continue;
      }
      for (int i = seg.begin; i < seg.end; i += 2) {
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
        if (i + 1 < seg.end) row[i + 1] = nan & 2 ? 0 : table[_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1))];
      }
    }
  }
  if (drawn) *drawn = used.empty() ? PixelBox{} : used;
}

}  // namespace

bool sample_gradient(const Brush& brush, const Affine& m, float alpha_scale, const PixelBox& box, uint32_t* out,
                     const Ramp* prebuilt, PixelBox* drawn) {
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
      sample_padded<Kind::Linear>(padded_table, m, box, out, s, ux, uy, drawn);
      return true;
    }
    for_each_pixel(m, box, out, [&](Point p) { return ramp.at((p.x - s.x) * ux + (p.y - s.y) * uy); });
    return true;
  }
  if (const auto* rg = std::get_if<RadialGradient>(&brush)) {
    Conical con(*rg);
    if (con.degenerate()) return false;
    if (padded_table && con.concentric_from_point) {
      sample_padded<Kind::Concentric>(padded_table, m, box, out, con.c0, con.inv_r1, 0, drawn);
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

namespace {
inline uint32_t div_255(int32_t x) { return static_cast<uint32_t>((x + 0x80 + ((x + 0x80) >> 8)) >> 8); }

uint32_t screen_pixel(uint32_t s, uint32_t d) {
  const int32_t sa = static_cast<int32_t>(s >> 24), da = static_cast<int32_t>(d >> 24);
  uint32_t out = div_255(std::clamp(da * 255 + sa * 255 - sa * da, 0, 255 * 255)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t sc = static_cast<int32_t>((s >> shift) & 0xff), dc = static_cast<int32_t>((d >> shift) & 0xff);
    const int32_t v = (255 - sa) * dc + (255 - da) * sc + (sc * da + dc * sa - sc * dc);
    out |= div_255(std::clamp(v, 0, 255 * 255)) << shift;
  }
  return out;
}
}  // namespace

void screen_onto(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h) {
  // Over an opaque pixel (da = 255) a channel is 255 * 255 - (255 - s)(255 - d), which fits in
  // 16 bits all the way, and alpha stays 255: eight channels per step.
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), top = _mm_set1_epi16(static_cast<short>(65025));
  const __m128i half = _mm_set1_epi16(0x80), opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  auto blend8 = [&](__m128i s16, __m128i d16) {
    const __m128i p = _mm_mullo_epi16(_mm_sub_epi16(full, s16), _mm_sub_epi16(full, d16));
    const __m128i t = _mm_add_epi16(_mm_sub_epi16(top, p), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = src + static_cast<size_t>(y) * src_stride;
    uint32_t* d = dst + static_cast<size_t>(y) * dst_stride;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, opaque), opaque)) != 0xffff) {
        for (int k = 0; k < 4; ++k) d[x + k] = screen_pixel(s[x + k], d[x + k]);
        continue;
      }
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i lo = blend8(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
      const __m128i hi = blend8(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    for (; x < w; ++x) d[x] = screen_pixel(s[x], d[x]);
  }
}

void fill_pixels(uint32_t* p, size_t n, uint32_t v) {
  const __m128i four = _mm_set1_epi32(static_cast<int>(v));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
  for (; i < n; ++i) p[i] = v;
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

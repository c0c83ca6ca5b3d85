// Replays a Scene with Cairo image surfaces: the frame is cut into strips of a fixed height, each
// drawn by its own context, and the workers take strips until none is left.
//
// Solid fills and strokes go straight to Cairo; gradients, images and blurred rectangles are
// computed per pixel from global coordinates into a temporary surface that is then painted
// through the shape. Cairo's own coverage of an edge can differ by a level or more with where
// its surface begins (strokes and curves are flattened and clipped in surface coordinates), so
// the strips never follow the number of workers: a frame is the same bytes on every machine.
// Every command is checked before Cairo sees it: one bad value must never put a context into its
// error state and blank the rest of the frame.
#include "render/rasteriser.hpp"

#include <cairo.h>
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

#include "render/raster_internal.hpp"
#include "util/parallel.hpp"

namespace melvox::render {

namespace {
using namespace raster;

// Cairo keeps device coordinates in 24.8 fixed point; stay well inside that range.
constexpr double kCoordLimit = 1 << 21;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Bounds {
  double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
  void add(Point p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void grow(double d) { x0 -= d, y0 -= d, x1 += d, y1 += d; }
  bool within_limit() const {
    return x0 >= -kCoordLimit && y0 >= -kCoordLimit && x1 <= kCoordLimit && y1 <= kCoordLimit;
  }
  static Bounds everything() { return {-kInf, -kInf, kInf, kInf}; }
};

// An image's premultiplied pixels, and whether every one is opaque.
struct PremultipliedImage {
  std::vector<uint32_t> pixels;
  bool opaque = false;
};

// What the pre-pass learnt about one command.
struct Prep {
  bool draw = false;
  Bounds bounds = Bounds::everything();  // global device space, conservative
  size_t match = 0;                      // a push: index of its pop (or the end)
  std::shared_ptr<const PremultipliedImage> image;
  std::shared_ptr<const Ramp> ramp;  // tabulated gradient ramp, for commands that cover many pixels
};

// Rows of one strip: small enough that every core of a large machine gets a share of one frame,
// large enough that a command crossing many strips is not set up too often. Fixed, so that no
// pixel depends on the machine.
constexpr uint32_t kStripRows = 64;

// Gradients over more pixels than this are looked up in a table instead of evaluated per pixel.
constexpr double kTableArea = 4096;

size_t points_needed(const BezPath& p) {
  size_t n = 0;
  for (PathVerb v : p.verbs) n += v == PathVerb::Quad ? 2 : v == PathVerb::Cubic ? 3 : v == PathVerb::Close ? 0 : 1;
  return n;
}

bool path_well_formed(const BezPath& p) {
  if (points_needed(p) != p.points.size()) return false;
  for (const auto& pt : p.points)
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) return false;
  return true;
}

bool shape_ok(const Shape& s) {
  if (!shape_is_finite(s)) return false;
  if (const auto* p = std::get_if<BezPath>(&s)) return path_well_formed(*p);
  return true;
}

Bounds path_bounds(const BezPath& p, const Affine& t) {
  Bounds b;
  for (const auto& pt : p.points) b.add(t.apply(pt));
  return b;
}

Bounds rect_bounds(const Rect& r, const Affine& t) {
  Bounds b;
  b.add(t.apply({r.x0, r.y0}));
  b.add(t.apply({r.x1, r.y0}));
  b.add(t.apply({r.x1, r.y1}));
  b.add(t.apply({r.x0, r.y1}));
  return b;
}

// An upper bound of how far the transform stretches a length.
double stretch(const Affine& t) { return std::sqrt(t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d); }

bool brush_ok(const Brush& brush) {
  auto pt = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  return std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, Color>) {
          return color_is_finite(b);
        } else if constexpr (std::is_same_v<T, LinearGradient>) {
          return pt(b.start) && pt(b.end) && stops_are_finite(b.stops);
        } else if constexpr (std::is_same_v<T, RadialGradient>) {
          return pt(b.start_center) && pt(b.end_center) && std::isfinite(b.start_radius) &&
                 std::isfinite(b.end_radius) && stops_are_finite(b.stops);
        } else {
          return pt(b.center) && std::isfinite(b.start_angle) && std::isfinite(b.end_angle) &&
                 stops_are_finite(b.stops);
        }
      },
      brush);
}

bool brush_space_ok(const Affine& t, const std::optional<Affine>& bt) {
  if (!bt) return true;
  return affine_is_invertible(*bt) && affine_is_invertible(t * *bt);
}

bool stroke_style_ok(const StrokeStyle& s) {
  if (!std::isfinite(s.width) || !(s.width > 0) || !std::isfinite(s.miter_limit) || !std::isfinite(s.dash_offset))
    return false;
  double sum = 0;
  for (double d : s.dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  // Cairo rejects a pattern whose lengths are all zero.
  return s.dashes.empty() || (sum > 0 && std::isfinite(sum));
}

// How far a stroke can reach beyond its path, in device pixels.
double stroke_reach(const StrokeStyle& s, const Affine& t) {
  return 0.5 * s.width * stretch(t) * std::max({s.miter_limit, std::numbers::sqrt2, 1.0}) + 2;
}

// The premultiplied copies of the last few images drawn, by identity of their pixel buffers
// (which are immutable): a backdrop still is converted once, not once per frame.
std::shared_ptr<const PremultipliedImage> premultiplied(const Image& im) {
  struct Entry {
    std::weak_ptr<const std::vector<uint8_t>> source;
    uint32_t width = 0, height = 0;
    std::shared_ptr<const PremultipliedImage> image;
  };
  static std::mutex mutex;
  static std::array<Entry, 4> entries;
  static size_t next = 0;
  {
    std::lock_guard lock(mutex);
    for (Entry& e : entries) {
      // A copy whose source is gone is never asked for again: release it now, not when replaced.
      if (e.image && e.source.expired()) e = Entry{};
      if (e.image && e.width == im.width && e.height == im.height && e.source.lock() == im.pixels) return e.image;
    }
  }
  PremultipliedImage made{premultiply_image(im), true};
  for (uint32_t px : made.pixels) made.opaque &= (px >> 24) == 255;
  auto image = std::make_shared<const PremultipliedImage>(std::move(made));
  std::lock_guard lock(mutex);
  entries[next] = {im.pixels, im.width, im.height, image};
  next = (next + 1) % entries.size();
  return image;
}

std::vector<Prep> prepare(const Scene& scene, uint32_t width, uint32_t height) {
  const auto& cmds = scene.commands();
  std::vector<Prep> prep(cmds.size());
  std::vector<size_t> open;
  for (size_t i = 0; i < cmds.size(); ++i) {
    Prep& p = prep[i];
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, FillCmd>) {
            if (!affine_is_invertible(c.transform) || !shape_ok(c.shape) || !brush_ok(c.brush) ||
                !brush_space_ok(c.transform, c.brush_transform))
              return;
            p.bounds = path_bounds(to_path(c.shape), c.transform);
            p.draw = p.bounds.within_limit();
          } else if constexpr (std::is_same_v<T, StrokeCmd>) {
            if (!affine_is_invertible(c.transform) || !shape_ok(c.shape) || !brush_ok(c.brush) ||
                !brush_space_ok(c.transform, c.brush_transform) || !stroke_style_ok(c.style))
              return;
            p.bounds = path_bounds(to_path(c.shape), c.transform);
            p.bounds.grow(stroke_reach(c.style, c.transform));
            p.draw = p.bounds.within_limit();
          } else if constexpr (std::is_same_v<T, PushLayerCmd>) {
            open.push_back(i);
            p.match = cmds.size();
            if (!affine_is_invertible(c.transform) || !shape_ok(c.clip) || !std::isfinite(c.alpha)) return;
            // A transparent source-over layer changes nothing.
            if (c.alpha <= 0 && c.blend.compose == Compose::SrcOver) return;
            p.bounds = path_bounds(to_path(c.clip), c.transform);
            p.draw = p.bounds.within_limit();
          } else if constexpr (std::is_same_v<T, PopLayerCmd>) {
            if (open.empty()) return;  // a pop without a push is ignored
            prep[open.back()].match = i;
            open.pop_back();
            p.draw = true;
          } else if constexpr (std::is_same_v<T, ImageCmd>) {
            const Image& im = c.image;
            if (im.width == 0 || im.height == 0 || !im.pixels ||
                im.pixels->size() < static_cast<size_t>(im.width) * im.height * 4 || !std::isfinite(im.alpha) ||
                !affine_is_invertible(c.transform))
              return;
            p.bounds = rect_bounds(Rect{0, 0, double(im.width), double(im.height)}, c.transform);
            if (!p.bounds.within_limit() || im.alpha <= 0) return;
            // Converted once here (and kept while its source lives); the bands only read it.
            p.image = premultiplied(im);
            p.draw = true;
          } else if constexpr (std::is_same_v<T, GlyphsCmd>) {
            if (!c.font || !std::isfinite(c.font_size) || c.font_size == 0 || !affine_is_invertible(c.transform) ||
                (c.glyph_transform && !c.glyph_transform->is_finite()) || !brush_ok(c.brush) ||
                !std::isfinite(c.brush_alpha))
              return;
            double upem = c.font->units_per_em();
            if (!std::isfinite(upem) || !(upem > 0)) return;
            if (const auto* st = std::get_if<StrokeStyle>(&c.style); st && !stroke_style_ok(*st)) return;
            for (const auto& g : c.glyphs)
              if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
            p.draw = true;  // glyph bounds are checked per glyph in each band
          } else if constexpr (std::is_same_v<T, BlurredRectCmd>) {
            const Rect& r = c.rect;
            if (!affine_is_invertible(c.transform) || !std::isfinite(r.x0) || !std::isfinite(r.y0) ||
                !std::isfinite(r.x1) || !std::isfinite(r.y1) || !color_is_finite(c.color) ||
                !std::isfinite(c.radius) || !std::isfinite(c.std_dev))
              return;
            Rect n{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
            if (!(n.width() > 0) || !(n.height() > 0)) return;
            double g = 2.5 * std::fabs(c.std_dev);
            p.bounds = rect_bounds(Rect{n.x0 - g, n.y0 - g, n.x1 + g, n.y1 + g}, c.transform);
            p.draw = p.bounds.within_limit();
          }
        },
        cmds[i]);
  }
  // Ramp tables, decided per command (never per band) and built in parallel.
  struct Job {
    size_t index;
    const Brush* brush;
    float alpha;
  };
  std::vector<Job> jobs;
  auto area = [&](const Bounds& b) {
    double w = std::min(b.x1, double(width)) - std::max(b.x0, 0.0);
    double h = std::min(b.y1, double(height)) - std::max(b.y0, 0.0);
    return w > 0 && h > 0 ? w * h : 0.0;
  };
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (!prep[i].draw) continue;
    if (const auto* f = std::get_if<FillCmd>(&cmds[i]); f && area(prep[i].bounds) >= kTableArea)
      jobs.push_back({i, &f->brush, 1.0f});
    else if (const auto* st = std::get_if<StrokeCmd>(&cmds[i]); st && area(prep[i].bounds) >= kTableArea)
      jobs.push_back({i, &st->brush, 1.0f});
    else if (const auto* g = std::get_if<GlyphsCmd>(&cmds[i]))
      jobs.push_back({i, &g->brush, g->brush_alpha});
  }
  std::erase_if(jobs, [](const Job& j) { return std::holds_alternative<Color>(*j.brush); });
  parallel_for(jobs.size(), [&](size_t k) {
    Extend extend = Extend::Pad;
    const auto* stops = gradient_stops(*jobs[k].brush, &extend);
    auto ramp = std::make_shared<Ramp>(*stops, extend, jobs[k].alpha);
    ramp->build_table();
    prep[jobs[k].index].ramp = std::move(ramp);
  });
  return prep;
}

cairo_operator_t layer_operator(BlendMode b) {
  switch (b.mix) {
    case Mix::Normal: break;
    case Mix::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case Mix::Screen: return CAIRO_OPERATOR_SCREEN;
    case Mix::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case Mix::Darken: return CAIRO_OPERATOR_DARKEN;
    case Mix::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case Mix::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case Mix::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case Mix::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case Mix::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case Mix::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case Mix::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case Mix::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case Mix::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case Mix::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case Mix::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  // Cairo's blend operators always composite source-over; other compositions need a normal mix.
  switch (b.compose) {
    case Compose::SrcOver: return CAIRO_OPERATOR_OVER;
    case Compose::Copy: return CAIRO_OPERATOR_SOURCE;
    case Compose::DestOver: return CAIRO_OPERATOR_DEST_OVER;
    case Compose::SrcIn: return CAIRO_OPERATOR_IN;
    case Compose::DestIn: return CAIRO_OPERATOR_DEST_IN;
    case Compose::SrcOut: return CAIRO_OPERATOR_OUT;
    case Compose::DestOut: return CAIRO_OPERATOR_DEST_OUT;
    case Compose::SrcAtop: return CAIRO_OPERATOR_ATOP;
    case Compose::DestAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case Compose::Xor: return CAIRO_OPERATOR_XOR;
    case Compose::Plus: return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_line_cap_t cap_of(Cap c) {
  switch (c) {
    case Cap::Butt: return CAIRO_LINE_CAP_BUTT;
    case Cap::Square: return CAIRO_LINE_CAP_SQUARE;
    case Cap::Round: return CAIRO_LINE_CAP_ROUND;
  }
  return CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t join_of(Join j) {
  switch (j) {
    case Join::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case Join::Miter: return CAIRO_LINE_JOIN_MITER;
    case Join::Round: return CAIRO_LINE_JOIN_ROUND;
  }
  return CAIRO_LINE_JOIN_ROUND;
}

// A thread's strip pixels and gradient scratch, kept from strip to strip and frame to frame:
// fresh buffers of this size would cost a page fault per 4 KB every time.
struct Workspace {
  std::vector<uint32_t> pixels;
  std::unique_ptr<uint32_t[]> scratch;
  size_t scratch_size = 0;
};
Workspace& workspace() {
  thread_local Workspace w;
  return w;
}

class Band {
 public:
  Band(const Scene& scene, const std::vector<Prep>& prep, uint32_t width, int y0, int rows, Color base)
      : scene_(scene),
        prep_(prep),
        width_(static_cast<int>(width)),
        y0_(y0),
        rows_(rows),
        pixels_(workspace().pixels),
        scratch_(workspace().scratch),
        scratch_size_(workspace().scratch_size) {
    pixels_.resize(static_cast<size_t>(width) * rows);
    fill_pixels(pixels_.data(), pixels_.size(), premul_pixel(straight8(base)));
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                                   CAIRO_FORMAT_ARGB32, width_, rows_, width_ * 4);
    cr_ = cairo_create(surface_);
  }
  ~Band() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  void run() {
    const auto& cmds = scene_.commands();
    for (size_t i = 0; i < cmds.size(); ++i) {
      const Prep& p = prep_[i];
      if (const auto* push = std::get_if<PushLayerCmd>(&cmds[i])) {
        // A layer that shows nothing here is skipped whole, its pop included.
        if (!p.draw || !visible(p.bounds)) {
          i = p.match;
          continue;
        }
        push_layer(*push, i);
      } else if (std::holds_alternative<PopLayerCmd>(cmds[i])) {
        if (p.draw) pop_layer();
      } else if (p.draw && visible(p.bounds)) {
        std::visit([&](const auto& c) { draw(c, p); }, cmds[i]);
      }
      if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) recover();
    }
    while (!layers_.empty()) pop_layer();
    cairo_surface_flush(surface_);
  }

  // Writes the band's rows as straight-alpha RGBA.
  void write_rgba(uint8_t* out) const {
    uint8_t* dst = out + static_cast<size_t>(y0_) * width_ * 4;
    const size_t n = pixels_.size();
    const uint32_t* src = pixels_.data();
    auto one = [&](size_t i) {
      const uint32_t px = src[i];
      const uint32_t a = px >> 24;
      uint32_t v;
      if (a == 255 || a == 0) {
        // Opaque (or empty): only the byte order changes, ARGB words to R, G, B, A bytes.
        v = (px & 0xff00ff00u) | ((px >> 16) & 0xffu) | ((px & 0xffu) << 16);
      } else {
        uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        v = r | (g << 8) | (b << 16) | (a << 24);
      }
      const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 24)};
      std::memcpy(dst + 4 * i, bytes, 4);
    };
    // Four at a time where all four are opaque or empty (nearly everywhere: the base is opaque).
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
    const __m128i ag = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i a = _mm_and_si128(px, alpha);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, alpha), _mm_cmpeq_epi32(a, zero))) != 0xffff) {
        for (size_t k = i; k < i + 4; ++k) one(k);
        continue;
      }
      const __m128i v = _mm_or_si128(_mm_and_si128(px, ag), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(px, 16), low),
                                                                        _mm_slli_epi32(_mm_and_si128(px, low), 16)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), v);
    }
    for (; i < n; ++i) one(i);
  }

 private:
  struct Layer {
    BlendMode blend;
    float alpha;
    bool direct_screen = false;
    bool flat = false;  // drawn straight onto the band: nothing to composite
  };

  bool visible(const Bounds& b) const {
    return b.x1 >= 0 && b.x0 <= width_ && b.y1 >= y0_ && b.y0 <= y0_ + rows_;
  }

  // The band's own translation: user space is the whole frame's device space.
  void base_matrix() {
    cairo_identity_matrix(cr_);
    cairo_translate(cr_, 0, -y0_);
  }
  void set_matrix(const Affine& t) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.e, t.f - y0_};
    cairo_set_matrix(cr_, &m);
  }

  // Adds a path; points go through `t` here, so Cairo's matrix should be the band's own.
  void add_path(const BezPath& path, const Affine& t) {
    size_t k = 0;
    Point cur{}, start{};
    bool have = false;
    for (PathVerb v : path.verbs) {
      switch (v) {
        case PathVerb::Move: {
          Point q = t.apply(path.points[k++]);
          cairo_move_to(cr_, q.x, q.y);
          cur = start = q;
          have = true;
          break;
        }
        case PathVerb::Line: {
          Point q = t.apply(path.points[k++]);
          cairo_line_to(cr_, q.x, q.y);
          if (!have) start = q;
          cur = q;
          have = true;
          break;
        }
        case PathVerb::Quad: {
          Point c = t.apply(path.points[k]), q = t.apply(path.points[k + 1]);
          k += 2;
          if (!have) {
            cairo_move_to(cr_, c.x, c.y);
            cur = start = c;
            have = true;
          }
          // The exact cubic of a quadratic.
          Point c1{cur.x + 2.0 / 3.0 * (c.x - cur.x), cur.y + 2.0 / 3.0 * (c.y - cur.y)};
          Point c2{q.x + 2.0 / 3.0 * (c.x - q.x), q.y + 2.0 / 3.0 * (c.y - q.y)};
          cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, q.x, q.y);
          cur = q;
          break;
        }
        case PathVerb::Cubic: {
          Point c1 = t.apply(path.points[k]), c2 = t.apply(path.points[k + 1]), q = t.apply(path.points[k + 2]);
          k += 3;
          if (!have) start = c1;
          cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, q.x, q.y);
          cur = q;
          have = true;
          break;
        }
        case PathVerb::Close:
          cairo_close_path(cr_);
          cur = start;
          break;
      }
    }
  }

  // Pixel box of the given user-space extents, cut to the clip and the band.
  PixelBox box_of(double x0, double y0, double x1, double y1) {
    double cx0, cy0, cx1, cy1;
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    base_matrix();
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_set_matrix(cr_, &saved);
    PixelBox b;
    b.x0 = static_cast<int>(std::floor(std::max({x0, cx0, 0.0})));
    b.y0 = static_cast<int>(std::floor(std::max({y0, cy0, double(y0_)})));
    b.x1 = static_cast<int>(std::ceil(std::min({x1, cx1, double(width_)})));
    b.y1 = static_cast<int>(std::ceil(std::min({y1, cy1, double(y0_ + rows_)})));
    return b;
  }

  // Paints the current path (fill, or stroke under the current matrix) with per-pixel colours
  // from `make`, which fills a box. `local` maps stroke extents (user space) to the frame.
  template <class Make>
  void paint_path(bool stroke, const Affine& local, Make&& make) {
    double x0, y0, x1, y1;
    PixelBox box;
    if (stroke) {
      cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
      Bounds b = rect_bounds(Rect{x0, y0, x1, y1}, local);
      box = box_of(b.x0, b.y0, b.x1, b.y1);
    } else {
      cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
      box = box_of(x0, y0, x1, y1);
    }
    if (box.empty()) {
      cairo_new_path(cr_);
      return;
    }
    size_t need = static_cast<size_t>(box.width()) * box.height();
    if (need > scratch_size_) {
      scratch_.reset(new uint32_t[need]);  // every pixel is written by `make`
      scratch_size_ = need;
    }
    // `make` may narrow `drawn` to the part of the box that is not clear: outside it the source
    // is clear, which leaves every pixel under an over-fill as it was.
    PixelBox drawn = box;
    if (!make(box, scratch_.get(), drawn) || drawn.empty()) {
      cairo_new_path(cr_);
      return;
    }
    const uint32_t* first = scratch_.get() + static_cast<size_t>(drawn.y0 - box.y0) * box.width() + (drawn.x0 - box.x0);
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(first)), CAIRO_FORMAT_ARGB32, drawn.width(),
        drawn.height(), box.width() * 4);
    cairo_surface_mark_dirty(src);
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    base_matrix();
    cairo_set_source_surface(cr_, src, drawn.x0, drawn.y0);
    cairo_set_matrix(cr_, &saved);
    if (stroke)
      cairo_stroke(cr_);
    else
      cairo_fill(cr_);
    // Drop the pattern's hold on the scratch pixels before they are reused.
    cairo_set_source_rgba(cr_, 0, 0, 0, 0);
    cairo_surface_destroy(src);
  }

  // Solid colours reach Cairo as exact premultiplied bytes: 16-bit channels whose top byte is
  // the 8-bit value.
  bool set_solid(const Color& c, float alpha_scale) {
    Rgba8 s = straight8(c, alpha_scale);
    if (s.a == 0) return false;
    uint32_t p = premul_pixel(s);
    double a = s.a / 255.0;
    auto ch = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xff) / 255.0 / a); };
    cairo_set_source_rgba(cr_, ch(16), ch(8), ch(0), a);
    return true;
  }

  // Fills or strokes the current path with a brush. `to_brush` maps frame space to brush space.
  void paint_brush(const Brush& brush, float alpha_scale, bool stroke, const Affine& local, const Affine& to_brush,
                   const Ramp* ramp = nullptr) {
    if (const auto* c = std::get_if<Color>(&brush)) {
      if (!set_solid(*c, alpha_scale)) {
        cairo_new_path(cr_);
        return;
      }
      if (stroke)
        cairo_stroke(cr_);
      else
        cairo_fill(cr_);
      return;
    }
    paint_path(stroke, local, [&](const PixelBox& box, uint32_t* out, PixelBox& drawn) {
      return sample_gradient(brush, to_brush, alpha_scale, box, out, ramp, &drawn);
    });
  }

  void apply_stroke_style(const StrokeStyle& s) {
    cairo_set_line_width(cr_, s.width);
    cairo_set_line_join(cr_, join_of(s.join));
    cairo_set_miter_limit(cr_, s.miter_limit);
    // Cairo has one cap for both ends; the start cap stands for both.
    cairo_set_line_cap(cr_, cap_of(s.start_cap));
    cairo_set_dash(cr_, s.dashes.empty() ? nullptr : s.dashes.data(), static_cast<int>(s.dashes.size()),
                   s.dash_offset);
  }
  void clear_dash() { cairo_set_dash(cr_, nullptr, 0, 0); }

  static Affine brush_to_frame(const Affine& t, const std::optional<Affine>& bt) { return bt ? t * *bt : t; }

  void draw(const FillCmd& c, const Prep& p) {
    base_matrix();
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, c.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    add_path(to_path(c.shape), c.transform);
    paint_brush(c.brush, 1.0f, false, Affine{}, brush_to_frame(c.transform, c.brush_transform).inverse(),
                p.ramp.get());
  }

  void draw(const StrokeCmd& c, const Prep& p) {
    cairo_new_path(cr_);
    set_matrix(c.transform);  // the pen follows the transform
    add_path(to_path(c.shape), Affine{});
    apply_stroke_style(c.style);
    paint_brush(c.brush, 1.0f, true, c.transform, brush_to_frame(c.transform, c.brush_transform).inverse(),
                p.ramp.get());
    clear_dash();
    base_matrix();
  }

  // The layer's clip in frame pixels when it is a whole-pixel rectangle.
  static std::optional<Rect> whole_pixel_clip(const PushLayerCmd& c) {
    const Rect* r = std::get_if<Rect>(&c.clip);
    const Affine& t = c.transform;
    auto whole = [](double v) { return v == std::floor(v) && std::fabs(v) < 1e9; };
    if (!r || t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1 || !whole(t.e) || !whole(t.f) || !whole(r->x0) ||
        !whole(r->y0) || !whole(r->x1) || !whole(r->y1))
      return std::nullopt;
    return Rect{std::min(r->x0, r->x1) + t.e, std::min(r->y0, r->y1) + t.f, std::max(r->x0, r->x1) + t.e,
                std::max(r->y0, r->y1) + t.f};
  }

  // Whether command k is an opaque image that fully covers `area` (frame pixels).
  bool opaque_image_covers(size_t k, const Rect& area) const {
    if (k >= scene_.commands().size() || !prep_[k].draw || !prep_[k].image || !prep_[k].image->opaque) return false;
    const auto* im = std::get_if<ImageCmd>(&scene_.commands()[k]);
    if (!im || !(im->image.alpha >= 1)) return false;
    const Affine& t = im->transform;
    if (t.b != 0 || t.c != 0 || !(t.a > 0) || !(t.d > 0)) return false;
    return t.e <= area.x0 && t.f <= area.y0 && t.e + t.a * im->image.width >= area.x1 &&
           t.f + t.d * im->image.height >= area.y1;
  }

  void push_layer(const PushLayerCmd& c, size_t index) {
    cairo_save(cr_);
    base_matrix();
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    add_path(to_path(c.clip), c.transform);
    cairo_clip(cr_);
    const float alpha = std::fmin(std::fmax(c.alpha, 0.0f), 1.0f);
    const std::optional<Rect> clip = layers_.empty() ? whole_pixel_clip(c) : std::nullopt;
    const bool plain = c.blend.compose == Compose::SrcOver && alpha == 1.0f;
    // An outermost plain layer whose first command paints its whole clip opaquely is that
    // picture whatever lies under it: drawn straight onto the band, with no group to clear
    // and composite (a backdrop photo under its scrim).
    if (clip && plain && c.blend.mix == Mix::Normal && opaque_image_covers(index + 1, *clip)) {
      layers_.push_back({c.blend, alpha, false, true});
      return;
    }
    cairo_push_group(cr_);
    // A whole-pixel rectangle clip, outermost, opaque Screen: blended here without Cairo's
    // general per-channel path (the same arithmetic, eight channels at a time).
    layers_.push_back({c.blend, alpha, clip && plain && c.blend.mix == Mix::Screen, false});
  }

  // Blends the popped group onto the band with Screen itself; false (the group untouched) when
  // the group is not a plain image at whole pixels.
  bool screen_group_directly(cairo_pattern_t* group) {
    cairo_surface_t* g = nullptr;
    if (cairo_pattern_get_surface(group, &g) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(g) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(g) != CAIRO_FORMAT_ARGB32)
      return false;
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(g, &dx, &dy);
    const int gw = cairo_image_surface_get_width(g), gh = cairo_image_surface_get_height(g);
    if (dx != std::floor(dx) || dy != std::floor(dy)) return false;
    const int x0 = static_cast<int>(-dx), y0 = static_cast<int>(-dy);
    if (x0 < 0 || y0 < 0 || x0 + gw > width_ || y0 + gh > rows_) return false;
    cairo_surface_flush(g);
    cairo_surface_flush(surface_);
    const int gstride = cairo_image_surface_get_stride(g) / 4;
    const auto* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(g));
    if (!src) return false;
    screen_onto(src, gstride, pixels_.data() + static_cast<size_t>(y0) * width_ + x0, width_, gw, gh);
    cairo_surface_mark_dirty(surface_);
    return true;
  }

  void pop_layer() {
    if (layers_.empty()) return;
    Layer l = layers_.back();
    layers_.pop_back();
    if (l.flat) {
      cairo_restore(cr_);
      return;
    }
    if (l.direct_screen) {
      cairo_pattern_t* group = cairo_pop_group(cr_);
      if (screen_group_directly(group)) {
        cairo_pattern_destroy(group);
        cairo_restore(cr_);
        return;
      }
      cairo_set_source(cr_, group);
      cairo_pattern_destroy(group);
    } else {
      cairo_pop_group_to_source(cr_);
    }
    cairo_set_operator(cr_, layer_operator(l.blend));
    cairo_paint_with_alpha(cr_, l.alpha);
    cairo_restore(cr_);
  }

  void draw(const ImageCmd& c, const Prep& p) {
    base_matrix();
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    add_path(to_path(Rect{0, 0, double(c.image.width), double(c.image.height)}), c.transform);
    Affine inv = c.transform.inverse();
    // Unscaled at whole pixels and opaque: every bilinear sample is exactly its texel, so the
    // image itself is the source (no per-pixel sampling, no copy).
    const Affine& t = c.transform;
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.e == std::floor(t.e) && t.f == std::floor(t.f) &&
        c.image.alpha >= 1 && c.image.width <= 32767 && c.image.height <= 32767) {
      cairo_surface_t* src = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(p.image->pixels.data())), CAIRO_FORMAT_ARGB32,
          static_cast<int>(c.image.width), static_cast<int>(c.image.height), static_cast<int>(c.image.width) * 4);
      cairo_set_source_surface(cr_, src, t.e, t.f);  // user space is the frame
      cairo_fill(cr_);
      cairo_set_source_rgba(cr_, 0, 0, 0, 0);
      cairo_surface_destroy(src);
      return;
    }
    paint_path(false, Affine{}, [&](const PixelBox& box, uint32_t* out, PixelBox&) {
      sample_image(p.image->pixels.data(), c.image.width, c.image.height, inv, c.image.alpha, box, out);
      return true;
    });
  }

  void draw(const GlyphsCmd& c, const Prep& p) {
    const double s = c.font_size / c.font->units_per_em();
    const Affine em = Affine::scale(s, -s);
    const Affine g = c.glyph_transform.value_or(Affine{});
    const auto* stroke = std::get_if<StrokeStyle>(&c.style);
    const Affine to_brush = c.transform.inverse();
    for (const Glyph& glyph : c.glyphs) {
      auto outline = c.font->glyph_outline(glyph.id, c.normalized_coords);
      if (!outline || outline->empty() || !path_well_formed(*outline)) continue;
      // Outline (font units, y up) -> em-scaled -> glyph transform -> glyph origin, in run space.
      Affine run = Affine::translate(glyph.x, glyph.y) * g * em;
      if (!affine_is_invertible(run)) continue;  // a glyph squeezed to nothing shows nothing
      Affine dev = c.transform * run;
      Bounds b = path_bounds(*outline, dev);
      if (stroke) b.grow(stroke_reach(*stroke, c.transform));
      if (!b.within_limit() || !visible(b)) continue;
      cairo_new_path(cr_);
      if (stroke) {
        set_matrix(c.transform);
        add_path(*outline, run);
        apply_stroke_style(*stroke);
        paint_brush(c.brush, c.brush_alpha, true, c.transform, to_brush, p.ramp.get());
        clear_dash();
      } else {
        base_matrix();
        cairo_set_fill_rule(cr_, std::get<FillRule>(c.style) == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                 : CAIRO_FILL_RULE_WINDING);
        add_path(*outline, dev);
        paint_brush(c.brush, c.brush_alpha, false, Affine{}, to_brush, p.ramp.get());
      }
    }
    base_matrix();
  }

  void draw(const BlurredRectCmd& c, const Prep&) {
    base_matrix();
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    const double sd = std::fabs(c.std_dev);
    // A blur far below a pixel is a sharp rounded rectangle (Cairo antialiases its edge).
    if (sd * stretch(c.transform) < 0.25) {
      add_path(to_path(RoundedRect(c.rect, c.radius)), c.transform);
      paint_brush(c.color, 1.0f, false, Affine{}, Affine{});
      return;
    }
    BlurredRect blur(c.rect, c.radius, sd);
    double g = 2.5 * sd;
    Rect grown{blur.center.x - blur.width / 2 - g, blur.center.y - blur.height / 2 - g,
               blur.center.x + blur.width / 2 + g, blur.center.y + blur.height / 2 + g};
    add_path(to_path(grown), c.transform);
    Rgba8 color = straight8(c.color);
    if (color.a == 0) {
      cairo_new_path(cr_);
      return;
    }
    Affine inv = c.transform.inverse();
    paint_path(false, Affine{}, [&](const PixelBox& box, uint32_t* out, PixelBox&) {
      sample_blurred_rect(blur, color, inv, box, out);
      return true;
    });
  }

  void draw(const PushLayerCmd&, const Prep&) {}
  void draw(const PopLayerCmd&, const Prep&) {}

  // Last line of defence: a context in its error state draws nothing more, so start a fresh
  // one. Open layers are lost with it.
  void recover() {
    cairo_destroy(cr_);
    cr_ = cairo_create(surface_);
    layers_.clear();
  }

  const Scene& scene_;
  const std::vector<Prep>& prep_;
  int width_, y0_, rows_;
  std::vector<uint32_t>& pixels_;
  std::unique_ptr<uint32_t[]>& scratch_;
  size_t& scratch_size_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<Layer> layers_;
};

}  // namespace

void rasterise(const Scene& scene, uint32_t width, uint32_t height, uint8_t* out, const RasterOptions& options) {
  if (width == 0 || height == 0) return;
  const std::vector<Prep> prep = prepare(scene, width, height);
  const size_t strips = (height + kStripRows - 1) / kStripRows;
  auto draw = [&](size_t i) {
    int y0 = static_cast<int>(i * kStripRows);
    int n = static_cast<int>(std::min<uint32_t>(kStripRows, height - y0));
    Band band(scene, prep, width, y0, n, options.base);
    band.run();
    band.write_rgba(out);
    if (options.rows_done) options.rows_done(static_cast<uint32_t>(y0), static_cast<uint32_t>(n));
  };
  if (options.workers == 0) {
    parallel_for(strips, draw);
    return;
  }
  // A given number of threads (tests, tools); the caller's own thread is one of them.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < strips;) draw(i);
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < std::min<size_t>(options.workers, strips); ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
}

}  // namespace melvox::render

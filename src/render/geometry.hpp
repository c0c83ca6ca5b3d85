#pragma once
// 2D geometry: points, affine transforms, Bézier paths and the basic shapes.
#include <array>
#include <cmath>
#include <variant>
#include <vector>

namespace melvox::render {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// x' = a*x + c*y + e, y' = b*x + d*y + f (the column-major 2x3 of most 2D libraries).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Affine identity() { return {}; }
  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Clockwise on screen (y points down) for positive angles.
  static Affine rotate(double radians) {
    double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
  }
  static Affine rotate_about(double radians, Point center) {
    return translate(center.x, center.y) * rotate(radians) * translate(-center.x, -center.y);
  }
  static Affine skew(double kx, double ky) { return {1, ky, kx, 1, 0, 0}; }

  // (A * B) applies B first, then A.
  friend Affine operator*(const Affine& A, const Affine& B) {
    return {A.a * B.a + A.c * B.b,       A.b * B.a + A.d * B.b,
            A.a * B.c + A.c * B.d,       A.b * B.c + A.d * B.d,
            A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
  }
  // Applies `t` after this transform.
  Affine then(const Affine& t) const { return t * *this; }
  Affine then_translate(double x, double y) const { return translate(x, y) * *this; }
  Affine then_scale(double s) const { return scale(s) * *this; }
  Affine then_rotate(double r) const { return rotate(r) * *this; }
  Affine pre_translate(double x, double y) const { return *this * translate(x, y); }
  Affine pre_scale(double s) const { return *this * scale(s); }
  Affine pre_rotate(double r) const { return *this * rotate(r); }

  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  double determinant() const { return a * d - b * c; }
  bool is_finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
  }
  Affine inverse() const {
    double det = determinant();
    double inv = 1.0 / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
  }
  friend bool operator==(const Affine&, const Affine&) = default;
};

enum class PathVerb { Move, Line, Quad, Cubic, Close };

// A Bézier path: verbs with their points (Move/Line 1, Quad 2, Cubic 3, Close 0).
struct BezPath {
  std::vector<PathVerb> verbs;
  std::vector<Point> points;

  BezPath& move_to(Point p) { return push(PathVerb::Move, {p}); }
  BezPath& line_to(Point p) { return push(PathVerb::Line, {p}); }
  BezPath& quad_to(Point c, Point p) { return push(PathVerb::Quad, {c, p}); }
  BezPath& curve_to(Point c1, Point c2, Point p) { return push(PathVerb::Cubic, {c1, c2, p}); }
  BezPath& close() {
    verbs.push_back(PathVerb::Close);
    return *this;
  }
  BezPath& move_to(double x, double y) { return move_to({x, y}); }
  BezPath& line_to(double x, double y) { return line_to({x, y}); }
  bool empty() const { return verbs.empty(); }
  friend bool operator==(const BezPath&, const BezPath&) = default;

 private:
  BezPath& push(PathVerb v, std::initializer_list<Point> pts) {
    verbs.push_back(v);
    points.insert(points.end(), pts);
    return *this;
  }
};

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  static Rect from_origin_size(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
  static Rect from_center_size(double cx, double cy, double w, double h) {
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Corner radii in the order top-left, top-right, bottom-right, bottom-left.
struct RoundedRect {
  Rect rect;
  std::array<double, 4> radii{0, 0, 0, 0};
  RoundedRect() = default;
  RoundedRect(Rect r, double radius) : rect(r), radii{radius, radius, radius, radius} {}
  RoundedRect(Rect r, std::array<double, 4> rr) : rect(r), radii(rr) {}
  friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct Circle {
  Point center;
  double radius = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Ellipse {
  Point center;
  double rx = 0, ry = 0;
  double rotation = 0;  // radians
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// A line segment; stroked, never filled.
struct Line {
  Point p0, p1;
  friend bool operator==(const Line&, const Line&) = default;
};

using Shape = std::variant<BezPath, Rect, RoundedRect, Circle, Ellipse, Line>;

// The shape as a path (rounded corners and circles as cubic arcs).
BezPath to_path(const Shape& shape);
// True when every coordinate of the shape is finite.
bool shape_is_finite(const Shape& shape);

}  // namespace melvox::render

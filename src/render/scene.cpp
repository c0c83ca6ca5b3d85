/*
 * Turns each Shape alternative into a BezPath outline, checks shapes for non-finite numbers, and
 * appends one Scene's commands to another. Rectangles, rounded rectangles, circles and ellipses
 * become closed outlines, with each curved quarter drawn as one cubic segment. A Line becomes an
 * open two-point path. Scene::append keeps command order and can fold an extra transform into each
 * command that has one.
 */
#include "render/scene.hpp"

#include <numbers>

namespace melvox::render {

namespace {
// Cubic control-point factor for a quarter circle.
constexpr double kArc = 0.5522847498307936;

// Points are built around the origin and then mapped through translate * rotate, so the rotation
// turns about the centre. For example, rx = 10 and ry = 5 give the first arc the controls (10,
// 2.76) and (5.52, 5), ending at (0, 5).
void add_ellipse(BezPath& p, Point c, double rx, double ry, double rot) {
  Affine t = Affine::translate(c.x, c.y) * Affine::rotate(rot);
  auto P = [&](double x, double y) { return t.apply({x, y}); };
  p.move_to(P(rx, 0));
  p.curve_to(P(rx, ry * kArc), P(rx * kArc, ry), P(0, ry));
  p.curve_to(P(-rx * kArc, ry), P(-rx, ry * kArc), P(-rx, 0));
  p.curve_to(P(-rx, -ry * kArc), P(-rx * kArc, -ry), P(0, -ry));
  p.curve_to(P(rx * kArc, -ry), P(rx, -ry * kArc), P(rx, 0));
  p.close();
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

BezPath to_path(const Shape& shape) {
  BezPath p;
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, BezPath>) {
          // A path shape is copied as given, with no checks and no closing.
          p = s;
        } else if constexpr (std::is_same_v<T, Rect>) {
          p.move_to(s.x0, s.y0).line_to(s.x1, s.y0).line_to(s.x1, s.y1).line_to(s.x0, s.y1).close();
        } else if constexpr (std::is_same_v<T, RoundedRect>) {
          Rect r = s.rect;
          // This sorts the corners of a local copy, so the width and height used below are never
          // negative.
          if (r.x0 > r.x1) std::swap(r.x0, r.x1);
          if (r.y0 > r.y1) std::swap(r.y0, r.y1);
          double maxr = std::min(r.width(), r.height()) / 2;
          // Each radius is clamped to [0, half the shorter side]. For a 20 by 10 rect, maxr is 5,
          // so a radius of 8 becomes 5 and -2 becomes 0. Indices 0 to 3 go to the corners at
          // (x0,y0), (x1,y0), (x1,y1) and (x0,y1).
          auto R = [&](int i) { return std::max(0.0, std::min(s.radii[i], maxr)); };
          double tl = R(0), tr = R(1), br = R(2), bl = R(3);
          p.move_to(r.x0 + tl, r.y0);
          p.line_to(r.x1 - tr, r.y0);
          // A zero radius skips the curve, so the two straight edges meet in a sharp corner.
          if (tr > 0) p.curve_to({r.x1 - tr + tr * kArc, r.y0}, {r.x1, r.y0 + tr - tr * kArc}, {r.x1, r.y0 + tr});
          p.line_to(r.x1, r.y1 - br);
          if (br > 0) p.curve_to({r.x1, r.y1 - br + br * kArc}, {r.x1 - br + br * kArc, r.y1}, {r.x1 - br, r.y1});
          p.line_to(r.x0 + bl, r.y1);
          if (bl > 0) p.curve_to({r.x0 + bl - bl * kArc, r.y1}, {r.x0, r.y1 - bl + bl * kArc}, {r.x0, r.y1 - bl});
          p.line_to(r.x0, r.y0 + tl);
          if (tl > 0) p.curve_to({r.x0, r.y0 + tl - tl * kArc}, {r.x0 + tl - tl * kArc, r.y0}, {r.x0 + tl, r.y0});
          p.close();
        } else if constexpr (std::is_same_v<T, Circle>) {
          add_ellipse(p, s.center, s.radius, s.radius, 0);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
          add_ellipse(p, s.center, s.rx, s.ry, s.rotation);
        } else if constexpr (std::is_same_v<T, Line>) {
          // The path is left open because a line has no interior.
          p.move_to(s.p0).line_to(s.p1);
        }
      },
      shape);
  return p;
}

bool shape_is_finite(const Shape& shape) {
  return std::visit(
      [](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, BezPath>) {
          for (auto& pt : s.points)
            if (!finite(pt)) return false;
          return true;
        } else if constexpr (std::is_same_v<T, Rect>) {
          return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1);
        } else if constexpr (std::is_same_v<T, RoundedRect>) {
          for (double r : s.radii)
            if (!std::isfinite(r)) return false;
          return std::isfinite(s.rect.x0) && std::isfinite(s.rect.y0) && std::isfinite(s.rect.x1) &&
                 std::isfinite(s.rect.y1);
        } else if constexpr (std::is_same_v<T, Circle>) {
          return finite(s.center) && std::isfinite(s.radius);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
          return finite(s.center) && std::isfinite(s.rx) && std::isfinite(s.ry) && std::isfinite(s.rotation);
        } else {
          return finite(s.p0) && finite(s.p1);
        }
      },
      shape);
}

// Without a transform, the commands are appended exactly as they are.
void Scene::append(const Scene& other, std::optional<Affine> transform) {
  if (!transform) {
    cmds_.insert(cmds_.end(), other.cmds_.begin(), other.cmds_.end());
    return;
  }
  const Affine& t = *transform;
  // Each command is copied by value, so `other` stays unchanged even when a transform is applied.
  for (Command c : other.cmds_) {
    std::visit(
        [&](auto& cmd) {
          // Here t is composed outside the command's own transform, placing the other scene's
          // content in this scene's space. Commands without a transform member are pushed
          // unchanged.
          if constexpr (requires { cmd.transform; }) cmd.transform = t * cmd.transform;
        },
        c);
    cmds_.push_back(std::move(c));
  }
}

}  // namespace melvox::render

// The Geometric pack: flat figures (a pie, a sliced triangle, a square spiral, a diamond grid,
// half moons, nested squares, corner arcs, a pixel bar, orbiting outlines, a sliding diagonal)
// that fill, trace or light up with the song, with small beat accents and an optional clock.
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "component/backgrounds/classic_common.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tvpack_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tvpack;
constexpr double kPi = std::numbers::pi;
// This is the category every member of the pack reports in describe().
constexpr const char* kCat = "Geometric";

// These are the mood and energy tags followed by the three tags all members share; two members
// write the same list out inline.
std::vector<std::string> tags(const char* mood, const char* energy) {
  return {mood, energy, "format:music", "format:podcast", "topic:abstract"};
}

// The last two settings of every member: the font and the clock toggle.
FieldList font_and_toggle(FieldList f, const char* font, const char* toggle_label = "Show timecode") {
  f = font_field(std::move(f), font);
  // The clock is on by default, so a configuration without "showText" shows it only if read_toggle
  // falls back to off.
  return toggle_field(std::move(f), "showText", toggle_label, true, "Options");
}

// The clock, drawn only when "showText" is true: centred on cx in a box as wide as the frame,
// the top of its layout at ty.
void clock(Scene& scene, const Inputs& in, const std::string& text, double size, double cx, double ty) {
  // Returning before layout means a hidden clock costs no text shaping.
  if (!in.on("showText")) return;
  const float z = static_cast<float>(size);
  // Letter spacing is 4% of the size. The layout box spans the whole frame width with centre
  // alignment, so the text is centred within that box.
  const TextLayout l = in.text(text, in.font(), z, 1.0f, 0.04f * z, static_cast<float>(in.W), Alignment::Center);
  // The box's left edge sits at cx - W/2, which puts the centred text on cx.
  draw_text(scene, l, cx - in.W / 2, ty, in.color("textColor"));
}

// The angle is in radians from the +x axis. An angle of -π/2 gives the point straight above c
// (smaller y), which is where the pie wedge starts.
Point polar(Point c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

class TvgPieWedge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-pie-wedge", "Pie Wedge",
                 "A clean circle that fills as a pie wedge with progress; the wedge edge pulses on every beat.", kCat,
                 "#ef4444", tags("mood:playful", "energy:mid"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 220, 80, 520, 1, "Layout");
    f = color_field(std::move(f), "ringColor", "Outline", "#fafaf9", "Colors");
    f = color_field(std::move(f), "fillColor", "Wedge", "#ef4444", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "poppins")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // A size below 20 is raised to 20 so the circle never collapses.
    const double d = std::fmax(in.num("size"), 20.0);
    const tv::BoxOrigin o = in.place(d, d);
    // The radius is 90% of the half-size, leaving room inside the box for the outline's stroke.
    const double r = 0.9 * (d / 2);
    const Point c{o.x + d / 2, o.y + d / 2};
    const double v = in.pulse(4);
    const Color ring = in.color("ringColor");
    // At progress 0 no wedge or edge is drawn, only the outline.
    if (in.p > 0) {
      // The number of rim segments grows with progress, with at least 2. For example, p 0.25 gives
      // 40, and p 0.001 gives ceil(0.16) = 1, which is raised to 2.
      const uint64_t n = std::max<uint64_t>(to_u64(std::ceil(160 * in.p)), 2);
      // The polygon starts at the centre, then adds n + 1 rim points from -π/2 sweeping 2πp;
      // closing it returns to the centre. At p 1 it covers the whole disc.
      std::vector<Point> pts{c};
      for (uint64_t k = 0; k <= n; ++k)
        pts.push_back(polar(c, r, (static_cast<double>(k) / static_cast<double>(n)) * 2 * kPi * in.p - kPi / 2));
      fill(scene, in.color("fillColor"), polyline(pts, true));
      // The edge runs from the centre to the wedge's leading rim point. Its width goes from 2 to 6
      // and its alpha from 0.5 to 1 as the beat pulse goes from 0 to 1.
      stroke(scene, 2 + 4 * v, ring.with_alpha(round255(0.5 + 0.5 * v)), Line{c, polar(c, r, 2 * kPi * in.p - kPi / 2)});
    }
    // The outline is drawn after the wedge so it stays on top of the fill.
    stroke(scene, 2, ring, Circle{c, r});
    // The clock sits just below the box, at 1.04 d, in type 13% of the size.
    clock(scene, in, tv::format_m_ss(in.t), 0.13 * d, c.x, o.y + 1.04 * d);
  }
};

class TvgTriangleStack final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-triangle-stack", "Triangle Stack",
                 "A triangle subdivided into horizontal slices that fill from the bottom up; the active slice breathes "
                 "on the beat.",
                 kCat, "#f59e0b", {"mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:abstract"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-left");
    f = slider_field(std::move(f), "size", "Size", 220, 80, 520, 1, "Layout");
    f = slider_field(std::move(f), "slices", "Slices", 9, 3, 24, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#3f3f46", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#f59e0b", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "archivo")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 20.0);
    // read_count returns at least 1, so n - 1 below cannot wrap.
    const uint64_t n = in.count("slices");
    const double nd = static_cast<double>(n);
    const tv::BoxOrigin o = in.place(d, d);
    const double cx = o.x + d / 2;
    // This is the active slice, capped at the top slice. With n 9, p 0.5 gives 4, and p 1 gives 9,
    // which is capped to 8.
    const uint64_t a = std::min<uint64_t>(to_u64(std::floor(in.p * nd)), n - 1);
    // The sine completes one cycle per beat, so the active slice's alpha swings between 0.45 and
    // 0.9.
    const double beta = 0.45 + 0.45 * (0.5 + 0.5 * std::sin(2 * kPi * in.f / in.B));
    const Color filled = in.color("fillColor"), track = in.color("trackColor");
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Slice 0 is the bottom band. Each slice runs from yb up to yt, and its half-widths shrink
      // linearly to 0 at the apex, so the top slice is a triangle.
      const double yb = o.y + d * (1 - di / nd), yt = o.y + d * (1 - (di + 1) / nd);
      const double hb = (d / 2) * clamp_safe(1 - di / nd, 0.0, 1.0);
      const double ht = (d / 2) * clamp_safe(1 - (di + 1) / nd, 0.0, 1.0);
      // Slices below the active one are filled and those above are track. The active slice
      // breathes only once progress is above 0, so at p 0 even slice 0 shows as track.
      const Color c = i < a ? filled : i > a ? track : in.p > 0 ? filled.with_alpha(round255(beta)) : track;
      fill(scene, c, polyline({{cx - ht, yt}, {cx + ht, yt}, {cx + hb, yb}, {cx - hb, yb}}, true));
    }
    // The outline, at alpha 230/255, is drawn over all slices and traces the same triangle, from
    // the apex at (cx, o.y) to the bottom corners of the box.
    stroke(scene, 2, filled.with_alpha(a8(230)), polyline({{cx, o.y}, {o.x + d, o.y + d}, {o.x, o.y + d}}, true));
    clock(scene, in, tv::format_m_ss(in.t), 0.12 * d, cx, o.y + 1.04 * d);
  }
};

class TvgSquareSpiral final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-square-spiral", "Square Spiral",
                 "A rectangular spiral drawn progressively, tracing inward toward a timecode at its center.", kCat,
                 "#22d3ee", tags("mood:focused", "energy:mid"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 240, 100, 520, 1, "Layout");
    f = slider_field(std::move(f), "turns", "Turns", 4, 2, 8, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Track", "#27272a", "Colors");
    f = color_field(std::move(f), "lineColor", "Line", "#22d3ee", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "teko")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 40.0);
    const uint64_t T = in.count("turns");
    const tv::BoxOrigin o = in.place(d, d);
    // The step between rings of the spiral fits T turns plus half a step into the half-size. For d
    // 240 and T 4, s is 120 / 4.5 ≈ 26.67.
    const double s = (d / 2) / (static_cast<double>(T) + 0.5);
    // The sums are formed in this order: the last turn's stop test compares values that are
    // equal in exact arithmetic.
    std::vector<Point> pts{{o.x, o.y}};
    double left = o.x, top = o.y, right = o.x + d, bottom = o.y + d;
    // Each turn goes right along the top, down the right side, left along the bottom and up the
    // left side to one step below the top, then moves every side in by s. The loop stops early
    // once the width or height left is less than s, so a turn can end after four or five points.
    for (uint64_t k = 1; k <= T; ++k) {
      pts.push_back({right, top});
      pts.push_back({right, bottom});
      pts.push_back({left, bottom});
      top = top + s;
      pts.push_back({left, top});
      left = left + s;
      right = right - s;
      if (s > right - left) break;
      bottom = bottom - s;
      if (s > bottom - top) break;
      pts.push_back({right, top});
    }
    const size_t L = pts.size();
    // Every segment of the track is drawn first, in the track colour, under the progress line.
    if (L > 1) stroke(scene, 2, in.color("trackColor"), polyline(pts));
    // N is how many segments, in fractional terms, the progress covers. With 21 points and p 0.53,
    // N is 20 × 0.53 = 10.6.
    const double N = std::fmax(static_cast<double>(L - 1) * in.p, 0.0);
    if (N > 0 && L >= 2) {
      const size_t whole = to_u64(std::floor(N));
      // Capping at L - 1 covers p 1, where whole equals the last index.
      const size_t j = std::min(whole, L - 1);
      // The run holds the j + 1 points that begin the path; in the 10.6 example these are points 0
      // through 10.
      std::vector<Point> run(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(j + 1));
      const double frac = N - std::floor(N);
      // The partial point is 60% of the way from point 10 to point 11 in the example. Checking
      // whole + 1 < L keeps the pair inside pts when progress reaches the end.
      if (frac > 0 && whole + 1 < L) {
        const Point a = pts[whole], b = pts[whole + 1];
        run.push_back({a.x + frac * (b.x - a.x), a.y + frac * (b.y - a.y)});
      }
      stroke(scene, 3, in.color("lineColor"), polyline(run));
    }
    // Passing through float matches the float size the layout uses. The clock's top sits 0.6 z
    // above the centre, so the text lands on the spiral's middle.
    const double z = static_cast<float>(0.14 * d);
    clock(scene, in, tv::format_m_ss(in.t), z, o.x + d / 2, o.y + d / 2 - 0.6 * z);
  }
};

class TvgDiamondGrid final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-diamond-grid", "Diamond Grid",
                 "A grid of diamonds that flip from outline to filled in a fixed shuffled order as progress advances.",
                 kCat, "#a78bfa", tags("mood:playful", "energy:high"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "size", "Size", 260, 100, 520, 1, "Layout");
    f = slider_field(std::move(f), "cols", "Columns", 6, 2, 12, 1, "Layout");
    f = slider_field(std::move(f), "rows", "Rows", 3, 1, 8, 1, "Layout");
    f = color_field(std::move(f), "outlineColor", "Outline", "#52525b", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#a78bfa", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "montserrat")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 40.0);
    const uint64_t C = in.count("cols"), R = in.count("rows");
    const uint64_t n = C * R;
    // The cells are square, with side q = d / C. Their height, R·q, plus 16% of d for the clock
    // gives the placed block's height.
    const double q = d / static_cast<double>(C);
    const double Rd = static_cast<double>(R);
    const tv::BoxOrigin o = in.place(d, Rd * q + 0.16 * d);
    // This is the number of lit cells. With 6 × 3 = 18 cells and p 0.5, 9 are lit.
    const uint64_t l = to_u64(std::round(in.p * static_cast<double>(n)));
    const double v = in.pulse(5);
    const Color filled = in.color("fillColor"), outline = in.color("outlineColor");
    for (uint64_t i = 0; i < n; ++i) {
      const double cx = o.x + static_cast<double>(i % C) * q + q / 2;
      const double cy = o.y + static_cast<double>(i / C) * q + q / 2;
      // A cell's rank depends only on its index i and on n, through classic_bg::hash, so every
      // frame lights the cells in the same order.
      const uint64_t rank =
          to_u64(std::floor(classic_bg::hash(12.9898 * static_cast<double>(i) + 4) * static_cast<double>(n)));
      const bool lit = rank < l;
      // Because lit is tested first, l - 1 is never evaluated when l is 0, where it would wrap.
      // The cell whose rank is l - 1 grows by up to 25% on the beat.
      const double h = 0.4 * q * (lit && rank == l - 1 ? 1 + 0.25 * v : 1.0);
      // The diamond's half-diagonal is 40% of the cell, leaving a gap between neighbours.
      const BezPath diamond = polyline({{cx, cy - h}, {cx + h, cy}, {cx, cy + h}, {cx - h, cy}}, true);
      if (lit)
        fill(scene, filled, diamond);
      else
        stroke(scene, 1.5, outline, diamond);
    }
    // The clock, sized half a cell, sits just below the grid's last row.
    clock(scene, in, tv::format_m_ss(in.t), 0.5 * q, o.x + d / 2, o.y + Rd * q + 0.03 * d);
  }
};

class TvgHalfMoons final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-half-moons", "Half Moons",
                 "A row of alternating up/down semicircles that fill left to right; the active one rocks with the "
                 "beat.",
                 kCat, "#34d399", tags("mood:playful", "energy:mid"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "count", "Count", 10, 3, 24, 1, "Layout");
    f = slider_field(std::move(f), "radius", "Radius", 24, 8, 60, 1, "Layout");
    f = slider_field(std::move(f), "gap", "Gap", 6, 0, 40, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#3f3f46", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#34d399", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "poppins")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const uint64_t N = in.count("count");
    const double Nd = static_cast<double>(N);
    const double r = std::fmax(in.num("radius"), 4.0);
    const double g = std::fmax(in.num("gap"), 0.0);
    // The row width is N diameters plus N - 1 gaps. With N 10, r 24 and g 6, that is 480 + 54 =
    // 534.
    const double wr = 2 * r * Nd + g * (Nd - 1);
    // The block height of 3.4 r covers the moons' row and the clock beneath it.
    const tv::BoxOrigin o = in.place(wr, 3.4 * r);
    const uint64_t a = std::min<uint64_t>(to_u64(std::floor(in.p * Nd)), N - 1);
    // The active moon rocks with one sine cycle per beat, up to ±0.22 rad.
    const double phi = 0.22 * std::sin(2 * kPi * in.f / in.B);
    const Color filled = in.color("fillColor"), track = in.color("trackColor");
    for (uint64_t i = 0; i < N; ++i) {
      const Point c{o.x + r + static_cast<double>(i) * (2 * r + g), o.y + r};
      std::vector<Point> pts;
      pts.reserve(23);
      // The moon is 23 points on a half circle, closed across its diameter. Even moons sweep π to
      // 2π, the half above the centre (smaller y); odd moons sweep 0 to π, the half below.
      for (int j = 0; j <= 22; ++j) pts.push_back(polar(c, r, kPi * j / 22 + (i % 2 == 0 ? kPi : 0.0)));
      const BezPath moon = polyline(pts, true);
      // The active moon (i == a) takes the track colour; only its outline uses the fill colour.
      const Color colour = i < a ? filled : track;
      // The active moon is rotated about its own centre, for both fill and outline, and only once
      // progress is above 0. At p 0 the first moon is a plain track half.
      if (i == a && in.p > 0) {
        const Affine rock = Affine::rotate_about(phi, c);
        scene.fill(render::FillRule::NonZero, rock, colour, std::nullopt, moon);
        scene.stroke(render::StrokeStyle::of_width(2), rock, filled.with_alpha(a8(230)), std::nullopt, moon);
      } else {
        fill(scene, colour, moon);
      }
    }
    // The clock's top is 2.25 r down from the block's top, below the moons, which reach down to
    // o.y + 2r.
    clock(scene, in, tv::format_m_ss(in.t), 0.95 * r, o.x + wr / 2, o.y + 2.25 * r);
  }
};

class TvgConcentric final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-concentric", "Concentric",
                 "Nested squares where the number of lit rings tracks progress; the outermost lit ring pulses on the "
                 "beat.",
                 kCat, "#fb7185", tags("mood:euphoric", "energy:high"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 240, 100, 520, 1, "Layout");
    f = slider_field(std::move(f), "rings", "Rings", 7, 3, 16, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#3f3f46", "Colors");
    f = color_field(std::move(f), "fillColor", "Lit", "#fb7185", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "teko")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 40.0);
    const uint64_t n = in.count("rings");
    const tv::BoxOrigin o = in.place(d, d);
    const double h = d / 2;
    const Point c{o.x + h, o.y + h};
    // Consecutive squares differ by q in half-size, so ring 0 is the outermost and the innermost
    // has half-size q.
    const double q = h / static_cast<double>(n);
    // This is the number of lit rings, counted from the outside in. With 7 rings and p 0.5,
    // round(3.5) lights 4.
    const uint64_t l = to_u64(std::round(in.p * static_cast<double>(n)));
    const double v = in.pulse(4);
    const Color lit = in.color("fillColor"), track = in.color("trackColor");
    for (uint64_t i = 0; i < n; ++i) {
      double J = h - static_cast<double>(i) * q;
      const bool on = i < l;
      // Since on is tested first, l - 1 is not reached when l is 0. The lit ring with the largest
      // index, the smallest lit square, grows outward by up to 0.4 q on the beat.
      if (on && i == l - 1) J = J + 0.4 * q * v;
      // The half-size is at least 2, so no square shrinks to nothing.
      const double M = std::fmax(J, 2.0);
      stroke(scene, on ? 3 : 1.5, on ? lit : track, Rect{c.x - M, c.y - M, c.x + M, c.y + M});
    }
    const double z = static_cast<float>(0.13 * d);
    clock(scene, in, tv::format_m_ss(in.t), z, c.x, c.y - 0.6 * z);
  }
};

// An open arc path from `start` sweeping `dir` x `sweep`: 40 segments per quarter turn, at least 2.
BezPath golden_arc_path(double cx, double cy, double r, double start, double sweep, double dir) {
  // The segment count is 40 per quarter turn of sweep, with the quarter-turn share floored at
  // 0.05, so even a zero sweep gets 2 segments; a sweep of π/4 gets 20.
  const uint64_t n = std::max<uint64_t>(to_u64(std::ceil(40 * std::fmax(std::fabs(sweep) / (kPi / 2), 0.05))), 2);
  std::vector<Point> pts;
  pts.reserve(n + 1);
  for (uint64_t k = 0; k <= n; ++k) {
    // dir is ±1 and sets whether the arc turns forward or backward from start.
    const double psi = (static_cast<double>(k) / static_cast<double>(n)) * dir * sweep + start;
    pts.push_back({cx + r * std::cos(psi), cy + r * std::sin(psi)});
  }
  return polyline(pts);
}

class TvgGoldenArc final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-golden-arc", "Golden Arc",
                 "A quarter-circle arc in each corner growing toward its neighbours with progress; when they meet, "
                 "the song ends.",
                 kCat, "#eab308", {"mood:elegant", "energy:low", "format:music", "format:podcast", "topic:abstract"});
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = slider_field(std::move(f), "inset", "Inset", 60, 10, 200, 1, "Layout");
    f = slider_field(std::move(f), "thickness", "Thickness", 5, 1, 24, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Track", "#27272a", "Colors");
    f = color_field(std::move(f), "arcColor", "Arc", "#eab308", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "oswald")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double i0 = std::fmax(in.num("inset"), 2.0);
    const double th = std::fmax(in.num("thickness"), 0.5);
    const double G = std::fmin(in.W, in.H);
    // R is half the shorter side minus the inset, at least 10. On a 1920×1080 frame with inset 60,
    // G is 1080 and R is 480.
    const double R = std::fmax(0.5 * G - i0, 10.0);
    struct Corner {
      Point c;
      double a0;
    };
    // Each corner is the centre of its own arc. The start angles step by a quarter turn, so each
    // corner's quarter arc spans from a0 to a0 + π/2, the quarter that faces into the frame.
    const Corner corners[] = {{{i0, i0}, 0},
                              {{in.W - i0, i0}, kPi / 2},
                              {{in.W - i0, in.H - i0}, kPi},
                              {{i0, in.H - i0}, 3 * kPi / 2}};
    // Each half grows to π/4, so at p 1 the two halves from a quarter's ends meet at its middle
    // angle.
    const double sigma = in.p * kPi / 4;
    const Color track = in.color("trackColor"), arc = in.color("arcColor");
    for (const Corner& k : corners) {
      std::vector<Point> pts;
      pts.reserve(41);
      for (int j = 0; j <= 40; ++j) pts.push_back(polar(k.c, R, k.a0 + (j / 40.0) * (kPi / 2)));
      // The track arc is drawn at 60% of the weight and first, so the progress arcs cover it.
      stroke(scene, 0.6 * th, track, polyline(pts));
      if (in.p > 0) {
        // The +1 arc grows forward from a0, and the -1 arc grows backward from a0 + π/2.
        stroke(scene, th, arc, golden_arc_path(k.c.x, k.c.y, R, k.a0, sigma, +1));
        stroke(scene, th, arc, golden_arc_path(k.c.x, k.c.y, R, k.a0 + kPi / 2, sigma, -1));
      }
    }
    // The clock's type is 5% of the shorter side. Elapsed and total time are centred on a point
    // 12% of W in from the left inset, with the layout's top 1.4 type sizes above the bottom
    // inset.
    const double z = static_cast<float>(0.05 * G);
    clock(scene, in, tv::format_m_ss(in.t) + " / " + tv::format_m_ss(in.D), z, i0 + 0.12 * in.W, in.H - i0 - 1.4 * z);
  }
};

class TvgPixelBar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-pixel-bar", "Pixel Bar",
                 "A chunky bar of large square pixels with a smoothly-filling partial pixel, a tick scale and geometric "
                 "labels.",
                 kCat, "#38bdf8", tags("mood:playful", "energy:mid"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-center");
    f = slider_field(std::move(f), "width", "Width", 520, 200, 1200, 1, "Layout");
    f = slider_field(std::move(f), "pixels", "Pixels", 24, 8, 60, 1, "Layout");
    f = slider_field(std::move(f), "pxGap", "Pixel gap", 3, 0, 12, 1, "Layout");
    f = color_field(std::move(f), "trackColor", "Empty", "#27272a", "Colors");
    f = color_field(std::move(f), "fillColor", "Filled", "#38bdf8", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "bebas", "Show labels")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // The bar is at least 40 wide and at most 94% of the frame width.
    const double bw = std::fmin(0.94 * in.W, std::fmax(in.num("width"), 40.0));
    const uint64_t n = in.count("pixels");
    const double nd = static_cast<double>(n);
    const double g = std::fmax(in.num("pxGap"), 0.0);
    // The pixel size is what remains after n - 1 gaps, shared n ways, with a minimum of 2. Width
    // 520, 24 pixels and gap 3 give (520 - 69) / 24 ≈ 18.79.
    const double s = std::fmax((bw - (nd - 1) * g) / nd, 2.0);
    // The label band above the bar is reserved only when labels are shown; otherwise the bar moves
    // up to the block's top.
    const double lb = in.on("showText") ? 1.2 * s : 0.0;
    const tv::BoxOrigin o = in.place(bw, lb + 1.85 * s);
    const uint64_t F = to_u64(std::floor(nd * in.p));
    // F is the number of whole filled pixels and f is the fill of the next one. With 24 pixels and
    // p 0.51, 12.24 gives F 12, and pixel 12 filled 24% from its left edge.
    const double f = nd * in.p - static_cast<double>(F);
    const double yt = o.y + lb, yb = yt + s;
    const Color track = in.color("trackColor"), filled = in.color("fillColor");
    for (uint64_t i = 0; i < n; ++i) {
      const double xi = o.x + static_cast<double>(i) * (s + g);
      // Every pixel gets its track fill first, so the partial pixel shows track on its unfilled
      // right part.
      fill(scene, track, Rect{xi, yt, xi + s, yb});
      if (i < F)
        fill(scene, filled, Rect{xi, yt, xi + s, yb});
      else if (i == F && f > 0)
        fill(scene, filled, Rect{xi, yt, xi + f * s, yb});
    }
    // There are n + 1 ticks, one in the middle of each gap plus one before the first pixel and one
    // after the last. Every fourth tick, counting from 0, is major: longer, wider and more opaque.
    for (uint64_t k = 0; k <= n; ++k) {
      const double X = o.x + static_cast<double>(k) * (s + g) - g / 2;
      const bool major = k % 4 == 0;
      const double len = major ? 0.45 * s : 0.55 * 0.45 * s;
      stroke(scene, major ? 2 : 1, filled.with_alpha(major ? a8(217) : a8(102)),
             Line{{X, yb + 0.18 * s}, {X, yb + 0.18 * s + len}});
    }
    // The label joins the percentage, rounded to a whole number, with elapsed and total time. It
    // is drawn from the block's top, inside the band reserved above the bar.
    clock(scene, in,
          fmt::format("{}%   {} / {}", to_i64(std::round(100 * in.p)), tv::format_m_ss(in.t), tv::format_m_ss(in.D)),
          0.95 * s, o.x + bw / 2, o.y);
  }
};

class TvgOrbitTrio final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-orbit-trio", "Orbit Trio",
                 "Three outline shapes orbit a common center at beat-locked speeds; their orbit radius shrinks toward "
                 "a center timecode.",
                 kCat, "#c084fc", tags("mood:dreamy", "energy:mid"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = position_field(std::move(f), "bottom-right");
    f = slider_field(std::move(f), "size", "Size", 240, 100, 520, 1, "Layout");
    f = color_field(std::move(f), "orbitColor", "Orbit ring", "#3f3f46", "Colors");
    f = color_field(std::move(f), "shapeColor", "Shapes", "#c084fc", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#fafaf9", "Colors");
    return {font_and_toggle(std::move(f), "poppins")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double d = std::fmax(in.num("size"), 40.0);
    const tv::BoxOrigin o = in.place(d, d);
    const Point c{o.x + d / 2, o.y + d / 2};
    // The orbit radius shrinks linearly to 30% of its start. With d 240, it goes from 98.4 at p 0
    // to 29.52 at p 1.
    const double ro = 0.82 * (d / 2) * (1 - 0.7 * in.p);
    const double sz = std::fmax(0.07 * d, 4.0);
    const double b = in.beats();
    stroke(scene, 1, in.color("orbitColor", a8(204)), Circle{c, ro});
    const double speed[3] = {0.25, -0.4, 0.6};
    double al[3];
    Point P[3];
    for (int i = 0; i < 3; ++i) {
      // The shapes start 120° apart. Each speed is in quarter turns per beat, so 0.25 circles once
      // in 16 beats, -0.4 circles backward once in 10 beats, and 0.6 circles once in about 6.67
      // beats.
      al[i] = i * 2 * kPi / 3 + speed[i] * b * kPi / 2;
      P[i] = polar(c, ro, al[i]);
    }
    const Color shape = in.color("shapeColor");
    stroke(scene, 2.5, shape, Circle{P[0], sz});
    // The square is given in local coordinates as ±sz, and the matrix is built from al[1] and
    // P[1]. This centres it on its orbit point and turns it with its orbit angle.
    scene.stroke(render::StrokeStyle::of_width(2.5),
                 Affine{std::cos(al[1]), std::sin(al[1]), -std::sin(al[1]), std::cos(al[1]), P[1].x, P[1].y}, shape,
                 std::nullopt, Rect{-sz, -sz, sz, sz});
    std::vector<Point> tri;
    // The triangle's vertices lie on a circle of radius sz around P[2], the first at al[2] - π/2,
    // so the triangle turns with its orbit.
    for (int j = 0; j < 3; ++j) tri.push_back(polar(P[2], sz, al[2] + j * 2 * kPi / 3 - kPi / 2));
    stroke(scene, 2.5, shape, polyline(tri, true));
    const double z = static_cast<float>(0.12 * d);
    // The clock is centred in the orbit, with its top 0.55 type sizes above the centre.
    clock(scene, in, tv::format_m_ss_cc(in.t), z, c.x, c.y - 0.55 * z);
  }
};

class TvgSplitLine final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return entry("tvg-split-line", "Split Line",
                 "A bold diagonal line whose intercept slides across the frame with progress; a small circle rides it "
                 "carrying the timecode.",
                 kCat, "#f43f5e", tags("mood:aggressive", "energy:high"));
  }
  ConfigSchema schema() const override {
    FieldList f;
    f = slider_field(std::move(f), "thickness", "Line weight", 6, 1, 24, 1, "Layout");
    f = slider_field(std::move(f), "angle", "Angle", 26, 0, 60, 1, "Layout");
    f = slider_field(std::move(f), "dotSize", "Marker", 46, 16, 120, 1, "Layout");
    f = color_field(std::move(f), "lineColor", "Line", "#f43f5e", "Colors");
    f = color_field(std::move(f), "dotColor", "Marker", "#fafaf9", "Colors");
    f = color_field(std::move(f), "textColor", "Text", "#0a0a0a", "Colors");
    return {font_and_toggle(std::move(f), "anton")};
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double lw = std::fmax(in.num("thickness"), 0.5);
    // The slider gives the angle in degrees; the trigonometry needs radians.
    const double th = in.num("angle") * kPi / 180;
    const double e = std::fmax(in.num("dotSize"), 8.0);
    // The marker slides along the frame diagonal, from (0, 0) at p 0 to (W, H) at p 1.
    const Point Q{in.p * in.W, in.p * in.H};
    // Any point in the frame is at most the diagonal, which is no more than W + H, from any other.
    // A half-length of 1.2 (W + H) therefore carries the line past the frame edges wherever Q is.
    const double k = 1.2 * (in.W + in.H);
    const Line line{{Q.x - std::cos(th) * k, Q.y - std::sin(th) * k}, {Q.x + std::cos(th) * k, Q.y + std::sin(th) * k}};
    // The shadow is 4 wider, shifted down 2 and black at alpha 64/255. It is drawn before the line
    // so it falls beneath it.
    scene.stroke(render::StrokeStyle::of_width(lw + 4), Affine::translate(0, 2), Color{0, 0, 0, a8(64)}, std::nullopt,
                 line);
    const Color lc = in.color("lineColor");
    stroke(scene, lw, lc, line);
    fill(scene, in.color("dotColor"), Circle{Q, e / 2});
    // The marker gets its fill first, then a ring in the line colour at half the line weight.
    stroke(scene, lw / 2, lc, Circle{Q, e / 2});
    if (!in.on("showText")) return;
    // The type is 42% of the marker's diameter, and the layout may be up to twice the diameter
    // wide.
    const float z = static_cast<float>(0.42 * e);
    const TextLayout l = in.text(tv::format_m_ss(in.t), in.font(), z, 1.0f, 0.0f, static_cast<float>(2 * e));
    // The layout's measured width and height centre the text on the marker point.
    draw_text(scene, l, Q.x - l.width / 2, Q.y - l.height / 2, in.color("textColor"));
  }
};

}  // namespace

// This appends the ten members in the order shown, so that order is the pack's order in the list.
void add_tvpack_geo(TimeVisualList& out) {
  out.push_back(std::make_unique<TvgPieWedge>());
  out.push_back(std::make_unique<TvgTriangleStack>());
  out.push_back(std::make_unique<TvgSquareSpiral>());
  out.push_back(std::make_unique<TvgDiamondGrid>());
  out.push_back(std::make_unique<TvgHalfMoons>());
  out.push_back(std::make_unique<TvgConcentric>());
  out.push_back(std::make_unique<TvgGoldenArc>());
  out.push_back(std::make_unique<TvgPixelBar>());
  out.push_back(std::make_unique<TvgOrbitTrio>());
  out.push_back(std::make_unique<TvgSplitLine>());
}

}  // namespace melvox::component

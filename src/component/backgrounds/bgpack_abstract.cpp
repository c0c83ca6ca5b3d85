// The Abstract pack: procedural op-art and generative patterns. Moire grids, Voronoi cells, a
// spirograph, a flow field, contour rings, interference ripples, Truchet tiles, a constellation web,
// kinetic stripes and a warped grid. Slow motion runs on beats = frame / max(frames per beat, 1);
// the beat pulse runs over the period B / max(speed, 0.01).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/packs.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace bgpack;
using render::Affine;
using render::Circle;
using render::Mix;
using render::Rect;

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The frame's diagonal, the reach of the pack's grids and rings.
double diagonal(const TempoClock& g) { return std::hypot(g.c.w, g.c.h); }

// A count setting: a float is rounded (halves away from zero) before the caller clamps it.
double count_setting(const json& config, std::string_view key) {
  const double v = read_number(config, key);
  // find is only called on an object; for any other config the iterator is end and the value is
  // returned without rounding.
  const auto it = config.is_object() ? config.find(key) : config.end();
  // Only floating values are rounded: 7.5 becomes 8 and -2.5 becomes -3, while an integer 7 passes
  // through as read by read_number.
  return it != config.end() && it->is_number_float() ? std::round(v) : v;
}

// A count setting clamped to [lo, hi] and converted with saturation.
uint64_t clamped_count(const json& config, std::string_view key, double lo, double hi) {
  // For example, clamped_count(cfg, "seeds", 2, 28) turns 40 into 28 and 0.4 into 2. A NaN setting
  // passes std::clamp unchanged, leaving its conversion to to_u64.
  return to_u64(std::clamp(count_setting(config, key), lo, hi));
}

ComponentMeta abstract_meta(std::string_view id, std::string_view name, std::string_view accent,
                            std::vector<std::string> tags, std::string_view description) {
  // Every background in the pack gets the category "Abstract".
  return pack_meta(id, name, description, "Abstract", accent, std::move(tags));
}

// Moire lines past this many per grid are below a pixel apart even on an 8K diagonal; the cap
// keeps a raw configuration from building an unbounded scene.
constexpr uint64_t kMaxMoireLines = 10000;

class BgAbsMoire final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta("bg-abs-moire", "Moire Interference", "#38bdf8",
                         {"mood:mysterious", "mood:focused", "energy:mid", "format:music", "topic:abstract"},
                         "Two overlapping line grids drifting into shifting moire bands that snap on the beat. "
                         "Hypnotic op-art.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "lineA", "Grid A", "#38bdf8", "Colors");
    f = color_field(std::move(f), "lineB", "Grid B", "#f472b6", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#070912", "Colors");
    f = slider_field(std::move(f), "lines", "Line count", 60, 20, 120, 2, "Style");
    f = slider_field(std::move(f), "twist", "Twist", 0.12, 0, 0.4, 0.01, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, D = diagonal(g);
    const Color bg = read_color(cfg, "bgColor");
    // The line count is floored at 4 before conversion and capped at kMaxMoireLines after it; the
    // default of 60 draws 121 lines per grid.
    const uint64_t N = std::min(to_u64(std::max(count_setting(cfg, "lines"), 4.0)), kMaxMoireLines);
    const Color line_a = read_color(cfg, "lineA"), line_b = read_color(cfg, "lineB");
    // Grid A's angle swings between -twist and +twist along the sine of g.K·g.s·0.5·2π.
    const double thetaA = read_number(cfg, "twist") * std::sin(kTau * g.K * (g.s * 0.5));
    const double pulse = g.pulse(3);

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    // Grid alpha: clamp(0.5 + 0.5·g.I) times 0.55, so g.I = 1 gives 0.55 and g.I = 0 gives 0.275.
    const double a = std::clamp(0.5 + 0.5 * g.I, 0.0, 1.0) * 0.55;
    const double sw = std::max(g.c.u * 0.25, 0.6);
    // Spacing is the diagonal over N; lines run from -D to D and indices from -N to N, so each
    // rotated grid reaches past every corner, which lies only half a diagonal from the centre.
    const double R = D / static_cast<double>(N);
    // A frame without a diagonal has no spacing to slide by.
    if (R > 0) {
      // Grid B starts 0.18 radians from the mirror of grid A's angle, so the two counter-rotate,
      // and it tilts further on the beat pulse.
      const double thetaB = 0.18 - thetaA + 0.22 * g.I * pulse;
      // Offsets slide each grid by g.phase() spacings modulo one spacing, so a whole phase step
      // lands on an identical grid; grid B stays half a spacing ahead of A.
      const double oA = std::fmod(g.phase() * R, R), oB = std::fmod(g.phase() * R + 0.5 * R, R);
      const auto grid = [&](double theta, double offset, Color colour) {
        const double ct = std::cos(theta), st = std::sin(theta);
        // Lines are built about the origin; this transform rotates them by theta and moves them to
        // the frame centre.
        const Affine T{ct, st, -st, ct, w / 2, h / 2};
        const Color col = at_alpha(colour, a);
        const auto n = static_cast<int64_t>(N);
        // The loop draws 2N + 1 parallel lines, symmetric about the centre.
        for (int64_t j = -n; j <= n; ++j) {
          const double x = static_cast<double>(j) * R + offset;
          stroke(scene, sw, col, render::Line{{x, -D}, {x, D}}, T);
        }
      };
      grid(thetaA, oA, line_a);
      grid(thetaB, oB, line_b);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.75);
  }
};

class BgAbsVoronoi final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta("bg-abs-voronoi", "Voronoi Cells", "#a78bfa",
                         {"mood:mysterious", "mood:dreamy", "energy:mid", "format:music", "topic:abstract"},
                         "A drifting field of cells shaded by their nearest seed, each cell pulsing brighter on the "
                         "beat. Crystalline and organic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "c1", "Color 1", "#a78bfa", "Colors");
    f = color_field(std::move(f), "c2", "Color 2", "#22d3ee", "Colors");
    f = color_field(std::move(f), "c3", "Color 3", "#f472b6", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0712", "Colors");
    f = slider_field(std::move(f), "seeds", "Seed count", 16, 6, 28, 1, "Style");
    f = slider_field(std::move(f), "grid", "Resolution", 36, 16, 44, 2, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> palette{read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3")};
    // The resolution is clamped to 8..44 columns and the seeds to 2..28; with at least two seeds,
    // the second-nearest distance below always comes from a real seed.
    const uint64_t cols = clamped_count(cfg, "grid", 8, 44), n = clamped_count(cfg, "seeds", 2, 28);
    // No width gives infinitely many rows (clamped to 28); no frame at all gives NaN, so none.
    const uint64_t rows = to_u64(std::clamp(std::round(h * static_cast<double>(cols) / w), 6.0, 28.0));
    // Slow time that drives seed drift and the palette shift.
    const double tt = g.K * (0.25 * g.s);

    fill_frame(scene, w, h, bg);
    std::vector<Point> seeds(n);
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Each seed wanders up to 0.06 of the frame around its hashed home point, and the coordinate
      // is passed through wrap01.
      seeds[i] = {w * wrap01(element_hash(di, 1) + 0.06 * std::sin(tt + di)),
                  h * wrap01(element_hash(di, 2) + 0.06 * std::cos(0.8 * tt + 1.3 * di))};
    }
    const double pulse = g.pulse(3);
    const double cw = w / static_cast<double>(cols), ch = h / static_cast<double>(rows);
    // Brute force: for each cell centre, every seed is tested, at most 28 × 44 × 28 distance
    // checks per frame.
    for (uint64_t r = 0; r < rows; ++r) {
      for (uint64_t c = 0; c < cols; ++c) {
        const Point p{(static_cast<double>(c) + 0.5) * cw, (static_cast<double>(r) + 0.5) * ch};
        // best and second hold the two smallest squared distances so far, and m is the index of
        // the nearest seed.
        double best = std::numeric_limits<double>::max(), second = best;
        uint64_t m = 0;
        for (uint64_t i = 0; i < n; ++i) {
          const double dx = seeds[i].x - p.x, dy = seeds[i].y - p.y;
          const double d = dx * dx + dy * dy;
          // A new nearest seed pushes the old nearest down to second place; otherwise the distance
          // may still replace second.
          if (d < best) {
            second = best;
            best = d;
            m = i;
          } else if (d < second) {
            second = d;
          }
        }
        // Edge closeness: the gap between the nearest and second-nearest distances, relative to cw
        // + ch. It is zero on a cell boundary and saturates at 1 deep inside a cell.
        const double edge = std::clamp((std::sqrt(second) - std::sqrt(best)) / (cw + ch), 0.0, 1.0);
        const double dm = static_cast<double>(m);
        // Brightness starts at 0.35 and adds a per-seed share of the pulse: with g.I = 1, pulse =
        // 1 and a hash of 0.5, (0.25 + 0.5)·0.55 + 0.35 = 0.7625.
        const double b =
            std::clamp((element_hash(dm, 7) * (0.5 * pulse) + 0.5) * g.I * 0.55 + 0.35, 0.0, 1.0);
        // Seeds are spread over the palette by index, and the whole mapping creeps forward with
        // tt.
        const Color M = palette_cycle(palette, dm / static_cast<double>(n) + 0.02 * tt);
        // With a floor of 0.25, a cell never fades fully to the backdrop at its border.
        const double e = std::clamp(0.85 * edge + 0.25, 0.0, 1.0);
        // The cell colour moves from the backdrop toward the seed colour by b, then is blended in
        // again by e, so cells darken toward their borders.
        const Color F = lerp_color(bg, lerp_color(bg, M, b), e);
        fill(scene, F, Rect{static_cast<double>(c) * cw, static_cast<double>(r) * ch,
                            (static_cast<double>(c) + 1) * cw, (static_cast<double>(r) + 1) * ch});
      }
    }
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

class BgAbsSpirograph final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-spirograph", "Spirograph", "#facc15",
        {"mood:elegant", "mood:mysterious", "energy:mid", "format:music", "topic:abstract", "topic:science"},
        "Nested rotating circles tracing glowing hypotrochoid curves, the whole pattern rotating in lock with the "
        "beat. Mathematical lace.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "c1", "Curve A", "#facc15", "Colors");
    f = color_field(std::move(f), "c2", "Curve B", "#22d3ee", "Colors");
    f = color_field(std::move(f), "c3", "Curve C", "#f472b6", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#080610", "Colors");
    f = slider_field(std::move(f), "ratio", "Gear ratio", 7, 2, 13, 1, "Style");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 16, 4, 48, 1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color colours[3] = {read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3")};
    // The gear ratio is at least 2, so r stays at most half of R.
    const double rho = std::max(count_setting(cfg, "ratio"), 2.0);
    const double T = std::max(read_number(cfg, "beatsPerTurn"), 1.0);
    // Whole-pattern rotation: one full turn every T steps of g.K·g.s.
    const double rot = g.K * g.s / T * kTau;
    // The outer radius swells by up to 12% times g.I on the pulse.
    const double R = 38 * U * (1 + 0.12 * g.I * g.pulse(4));
    const double r = R / rho;
    // q equals rho - 1 whenever r exceeds 0.001: a ratio of 7 gives q = 6. Sampling phi up to
    // 2π·rho closes the curve for an integer ratio, since both cos(phi) and cos(q·phi) return to
    // their start.
    const double q = (R - r) / std::max(r, 0.001);

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int i = 0; i < 3; ++i) {
      // The three curves fade in turn, with weights 1, 0.82 and 0.64 of (0.6 + 0.4·g.I); a
      // non-positive result skips the curve.
      const double ai = (1 - 0.18 * i) * (0.6 + 0.4 * g.I);
      if (ai <= 0) continue;
      const double wi = std::max((0.28 - 0.05 * i) * U, 0.5);
      // The pen distance grows per curve (0.55r, 0.77r, 0.99r), so the curves nest with
      // increasingly pointed loops.
      const double di = (0.55 + 0.22 * i) * r;
      // Each curve is rotated by its own offset plus the shared rotation, with a wobble of up to
      // 0.3 radians.
      const double psi = (0.4 * i + rot) + 0.3 * std::fabs(std::sin(g.s * 0.5 * g.K * kTau + i));
      const double cp = std::cos(psi), sp = std::sin(psi);
      std::vector<Point> pts;
      pts.reserve(361);
      // 361 samples over the full parameter range; the first and last coincide when the ratio is
      // an integer.
      for (int j = 0; j <= 360; ++j) {
        const double phi = j / 360.0 * kTau * rho;
        const double x = (R - r) * std::cos(phi) + di * std::cos(q * phi);
        const double y = (R - r) * std::sin(phi) - di * std::sin(q * phi);
        pts.push_back({w / 2 + x * cp - y * sp, h / 2 + x * sp + y * cp});
      }
      stroke(scene, wi, at_alpha(colours[i], ai), open_path(pts));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Smooth value noise on the integer lattice, in [0, 1).
double flow_noise(double x, double y, double t) {
  const double X = std::floor(x), Y = std::floor(y);
  const double fx = x - X, fy = y - Y;
  // Smoothstep weights 3f² − 2f³ flatten the blend at the lattice points; f = 0.5 gives weight
  // 0.5.
  const double sx = (3 - 2 * fx) * (fx * fx), sy = (3 - 2 * fy) * (fy * fy);
  // Corner values hash a weighted sum of the lattice coordinates plus t, so changing t reshuffles
  // every corner.
  const auto lattice = [t](double a, double b) { return hash01(a * 12.9898 + b * 78.233 + t); };
  const double g00 = lattice(X, Y), g10 = lattice(X + 1, Y);
  const double g01 = lattice(X, Y + 1), g11 = lattice(X + 1, Y + 1);
  // Bilinear blend of the four corners: first along x on both rows, then along y.
  const double g0 = g00 + sx * (g10 - g00);
  const double g1 = g01 + sx * (g11 - g01);
  return g0 + sy * (g1 - g0);
}

class BgAbsFlowfield final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-flowfield", "Flow Field", "#34d399",
        {"mood:dreamy", "mood:calm", "energy:mid", "format:music", "topic:abstract", "topic:nature"},
        "Hundreds of short strokes streaming along a smooth, evolving vector field that advances with the tempo. "
        "Generative wind.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "c1", "Stroke A", "#34d399", "Colors");
    f = color_field(std::move(f), "c2", "Stroke B", "#60a5fa", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#060a0c", "Colors");
    f = slider_field(std::move(f), "count", "Strokes", 320, 80, 400, 10, "Style");
    f = slider_field(std::move(f), "scale", "Field scale", 3.0, 1, 7, 0.5, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), c1 = read_color(cfg, "c1"), c2 = read_color(cfg, "c2");
    // Stroke count is clamped to 20..400.
    const uint64_t n = clamped_count(cfg, "count", 20, 400);
    const double pulse = g.pulse(4);

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    const double S = std::max(read_number(cfg, "scale"), 0.5);
    const double kick = g.phase() + 0.4 * g.I * pulse;
    const double G = 0.2 * g.s * g.K;
    const double tau = 37.719 * G;
    // Segment length per step grows with g.I.
    const double L = (0.8 * g.I + 0.6) * 4 * U;
    const double sw = std::max(0.35 * U, 0.6);
    // The field is sampled at x / w and y / h: a frame without area has no field to follow.
    const bool has_field = w > 0 && h > 0;
    for (uint64_t i = 0; i < n && has_field; ++i) {
      const double di = static_cast<double>(i);
      const double ai = (0.35 + 0.5 * element_hash(di, 5)) * (0.5 + 0.6 * g.I);
      if (ai <= 0) continue;
      // Start points are hashed per stroke and slide with kick and G, reduced modulo 1 before
      // scaling to the frame.
      double x = w * std::fmod(element_hash(di, 1) + 0.04 * kick + 0.01 * G, 1);
      double y = h * std::fmod(element_hash(di, 2) + 0.02 * kick, 1);
      render::BezPath path;
      path.move_to({x, y});
      for (int k = 0; k < 4; ++k) {
        // The field is sampled in frame-relative coordinates scaled by S, so a larger scale packs
        // more noise cells across the frame.
        const double v = flow_noise(x / w * S, y / h * S, tau);
        // The noise value maps to an angle covering two full turns: v = 0.25 gives π, heading
        // left.
        const double theta = 2 * (kTau * v);
        // Each stroke takes four steps of length L, each following the field at its current point.
        x = x + L * std::cos(theta);
        y = y + L * std::sin(theta);
        path.line_to({x, y});
      }
      stroke(scene, sw, at_alpha(lerp_color(c1, c2, element_hash(di, 9)), ai), std::move(path));
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

class BgAbsContours final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-contours", "Contour Rings", "#fb923c",
        {"mood:calm", "mood:focused", "energy:low", "format:music", "format:podcast", "topic:abstract"},
        "Topographic concentric contour lines that warp and breathe with the tempo, like an animated elevation map. "
        "Cartographic and calm.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "lineColor", "Contours", "#fb923c", "Colors");
    f = color_field(std::move(f), "accentColor", "Accent line", "#fde68a", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0b0805", "Colors");
    f = slider_field(std::move(f), "rings", "Ring count", 22, 8, 36, 1, "Style");
    f = slider_field(std::move(f), "warp", "Warp amount", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color line = read_color(cfg, "lineColor"), accent = read_color(cfg, "accentColor");
    const double warp = read_number(cfg, "warp");
    // Ring count is clamped to 4..36.
    const uint64_t N = clamped_count(cfg, "rings", 4, 36);
    const double s1 = std::sin(g.K * g.s * kTau);
    const double pulse = g.pulse(3);
    // Rings reach 0.6 of the diagonal, while the corners lie 0.5 from the centre, so the outer
    // rings leave the frame.
    const double Rmax = 0.6 * diagonal(g);
    const double tt = g.K * (g.s * 0.3);
    const double sw = std::max(0.22 * U, 0.5);
    const double wob = s1 * warp * 0.06;
    const double af = 0.6 * g.I + 0.5;
    const double kick = pulse * g.I * 0.12;
    // The 0.2 added to warp keeps some ripple in the rings even at a warp of 0.
    const double wa = warp + 0.2;

    fill_frame(scene, w, h, bg);
    for (uint64_t k = 1; k <= N; ++k) {
      const double f = static_cast<double>(k) / static_cast<double>(N);
      // Alpha falls outward: the outermost ring (f = 1) gets 0.18·af, while inner rings approach
      // 0.68·af.
      const double ak = ((1 - f) * 0.5 + 0.18) * af;
      if (ak <= 0) continue;
      const double rk = Rmax * f;
      std::vector<Point> pts;
      pts.reserve(121);
      for (int j = 0; j <= 120; ++j) {
        const double phi = j / 120.0 * kTau;
        // The radius is modulated by 7-lobed and 5-lobed sines scaled by wa, a shared breathing
        // term wob, and a beat kick; the 4f term shifts the 5-lobe phase from ring to ring.
        const double rho =
            rk * ((0.06 * std::sin(7 * phi - 1.3 * tt) + 0.12 * std::sin(5 * phi + tt + 4 * f)) * wa + 1 + wob + kick);
        pts.push_back({w / 2 + rho * std::cos(phi), h / 2 + rho * std::sin(phi)});
      }
      // Every fifth ring is the highlighted index contour.
      const bool index = k % 5 == 0;
      // Index contours are drawn at double width in the accent colour.
      stroke(scene, index ? 2 * sw : sw, at_alpha(index ? accent : line, ak), closed_path(pts));
    }
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

class BgAbsRipples final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-ripples", "Interference Ripples", "#2dd4bf",
        {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music", "topic:abstract", "topic:water"},
        "Overlapping circular wave ripples emitted from several sources on each beat, crossing into shimmering "
        "interference. Pond-on-the-downbeat.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "c1", "Wave A", "#2dd4bf", "Colors");
    f = color_field(std::move(f), "c2", "Wave B", "#818cf8", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#05080a", "Colors");
    f = slider_field(std::move(f), "sources", "Sources", 4, 2, 7, 1, "Style");
    f = slider_field(std::move(f), "waves", "Rings / source", 9, 4, 16, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor"), c1 = read_color(cfg, "c1"), c2 = read_color(cfg, "c2");
    // Sources are clamped to 1..7 and rings per source to 2..16.
    const uint64_t ns = clamped_count(cfg, "sources", 1, 7), nw = clamped_count(cfg, "waves", 2, 16);
    const double pulse = g.pulse(3);

    fill_frame(scene, w, h, bg);
    push_frame_layer(scene, w, h, Mix::Screen);
    const double Rmax = 0.6 * diagonal(g);
    const double tt = g.K * (g.s * 0.5);
    // Ring brightness dips to 0.5 between pulses and rises with pulse times g.I.
    const double env = pulse * 0.5 * g.I + 0.5;
    const double sw = std::max(0.3 * U, 0.6);
    for (uint64_t i = 0; i < ns; ++i) {
      const double di = static_cast<double>(i);
      const Color C = lerp_color(c1, c2, element_hash(di, 3));
      // A source sits at 0.2 + 0.6 times its hash across each axis.
      const Point S{w * (0.2 + 0.6 * element_hash(di, 1)), h * (0.2 + 0.6 * element_hash(di, 2))};
      const double o = element_hash(di, 4);
      for (uint64_t j = 0; j < nw; ++j) {
        // Ring j's radius fraction is j/nw plus the source's offset and time, wrapped modulo 1, so
        // each ring expands and restarts at the centre. For nw = 4 and o + tt = 0.3 this gives
        // 0.3, 0.55, 0.8 and 0.05; max(·, 0) holds back negative results from fmod.
        const double u = std::max(std::fmod(static_cast<double>(j) / static_cast<double>(nw) + (o + tt), 1.0), 0.0);
        const double rho = Rmax * u;
        // Rings of radius at most one pixel are skipped.
        if (rho <= 1) continue;
        // Alpha fades as the ring grows: u = 0.8 gives 0.2 × 0.55 × env. Rings at or below 0.01
        // alpha are skipped.
        const double a = (1 - u) * 0.55 * env;
        if (a <= 0.01) continue;
        stroke(scene, sw, at_alpha(C, a), Circle{S, rho});
      }
      // A glowing dot marks each source on top of its rings.
      glow_dot(scene, S.x, S.y, 3 * U, C, 0.4 * env + 0.4);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.65);
  }
};

class BgAbsTruchet final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta("bg-abs-truchet", "Truchet Tiles", "#f97316",
                         {"mood:playful", "mood:focused", "energy:mid", "format:music", "topic:abstract"},
                         "A grid of quarter-arc tiles whose orientations flip in rolling beat patterns, weaving "
                         "endless maze-like paths. Generative tilework.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "lineColor", "Arcs", "#f97316", "Colors");
    f = color_field(std::move(f), "altColor", "Alt arcs", "#fb7185", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0c0a08", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 14, 6, 28, 1, "Style");
    f = slider_field(std::move(f), "flip", "Flip chance", 0.35, 0, 0.9, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const uint64_t C = clamped_count(cfg, "cols", 4, 28);
    // Tiles are square with side w/C; rows are derived from that side instead of from C.
    const double s = w / static_cast<double>(C);
    // No width gives the most rows; no frame at all (NaN) gives none.
    const uint64_t rows = to_u64(std::clamp(std::ceil(h / s), 2.0, 24.0));
    const Color line = read_color(cfg, "lineColor"), alt = read_color(cfg, "altColor");
    // The integer beat index reseeds the flip hash, so flips change only when g.K·g.s crosses a
    // whole number.
    const double bi = std::floor(g.K * g.s);
    const double sw = std::max(0.16 * s, 0.8);
    const double fp = read_number(cfg, "flip") * g.I;
    // Half brightness on each beat, full again by the next.
    const double H = (0.6 + 0.4 * g.I) * std::min(1.0, 0.5 + 0.5 * g.phase());

    fill_frame(scene, w, h, bg);
    for (uint64_t i = 0; i < rows && H > 0; ++i) {
      for (uint64_t j = 0; j < C; ++j) {
        // Per-tile seed mixing column and row.
        const double m = static_cast<double>(j * 31 + i * 17);
        // hA fixes a tile's resting orientation; hB is redrawn each beat index.
        const double hA = element_hash(m, 1), hB = element_hash(m, bi);
        // A tile flips from its resting orientation when hB falls under fp: with a flip chance of
        // 0, fp is 0 and no tile ever flips.
        const bool o = (hB < fp) != (hA > 0.5);
        // Alternate colours form a checkerboard.
        const Color col = at_alpha((i + j) % 2 == 1 ? alt : line, H);
        const double x0 = static_cast<double>(j) * s, x1 = x0 + s;
        const double y0 = static_cast<double>(i) * s, y1 = y0 + s;
        // Arcs of radius s/2 about a corner meet the midpoints of the two adjacent edges, so arcs
        // in neighbouring tiles join into continuous paths.
        const double r = s / 2;
        // Quarter arcs about two opposite corners: (cx + sx r cos, cy + sy r sin).
        const auto arc = [&](double cx, double cy, double sx, double sy) {
          std::vector<Point> pts;
          pts.reserve(11);
          for (int k = 0; k <= 10; ++k) {
            const double th = k / 10.0 * kPi / 2;
            pts.push_back({cx + sx * (r * std::cos(th)), cy + sy * (r * std::sin(th))});
          }
          stroke(scene, sw, col, open_path(pts));
        };
        // One orientation arcs about the top-left and bottom-right corners; the other about the
        // top-right and bottom-left.
        if (o) {
          arc(x0, y0, 1, 1);
          arc(x1, y1, -1, -1);
        } else {
          arc(x1, y0, -1, 1);
          arc(x0, y1, 1, -1);
        }
      }
    }
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

class BgAbsConstellation final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-constellation", "Particle Constellation", "#60a5fa",
        {"mood:mysterious", "mood:focused", "energy:mid", "format:music", "topic:tech", "topic:space"},
        "Drifting points linked by thin lines whenever they pass close, the whole web flashing brighter on every "
        "beat. Networked and alive.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "dotColor", "Nodes", "#e0f2fe", "Colors");
    f = color_field(std::move(f), "lineColor", "Links", "#60a5fa", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#060810", "Colors");
    f = slider_field(std::move(f), "count", "Nodes", 60, 20, 110, 2, "Style");
    f = slider_field(std::move(f), "linkDist", "Link distance", 16, 6, 30, 1, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    // Node count is clamped to 8..110.
    const uint64_t n = clamped_count(cfg, "count", 8, 110);
    const Color dot = read_color(cfg, "dotColor"), line = read_color(cfg, "lineColor");
    const double X = g.pulse(4) * g.I;
    const double tt = g.K * (g.s * 0.25);

    fill_frame(scene, w, h, bg);
    // Each node circles its home point, wrapping across the frame edges.
    std::vector<double> xs(n), ys(n);
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Each node orbits at a hashed starting angle, at a rate between 0.04 and 0.12 times tt.
      const double ai = kTau * element_hash(di, 1) + (0.04 + 0.08 * element_hash(di, 2)) * tt;
      xs[i] = w * wrap01(element_hash(di, 3) + 0.12 * std::cos(ai));
      ys[i] = h * wrap01(element_hash(di, 4) + 0.12 * std::sin(ai));
    }
    push_frame_layer(scene, w, h, Mix::Screen);
    // The link distance is given in units of g.c.u; pairs are compared by squared distance to
    // avoid square roots in the cull.
    const double L = read_number(cfg, "linkDist") * U, L2 = L * L;
    const double lw = std::max(0.18 * U, 0.4);
    // Every pair is tested once, up to 110 × 109 / 2 = 5995 pairs.
    for (uint64_t j = 0; j < n; ++j) {
      for (uint64_t k = j + 1; k < n; ++k) {
        const double dx = xs[j] - xs[k], dy = ys[j] - ys[k];
        const double d2 = dx * dx + dy * dy;
        if (d2 > L2) continue;
        // Link alpha falls linearly with distance: a pair at half the link distance gets 0.5 ×
        // (0.6X + 0.3). Taking the maximum with 1 keeps the division finite when L is 0; links at
        // or below 0.02 alpha are skipped.
        const double a = std::clamp((1 - std::sqrt(d2 / std::max(L2, 1.0))) * (0.6 * X + 0.3), 0.0, 1.0);
        if (a <= 0.02) continue;
        stroke(scene, lw, at_alpha(line, a), render::Line{{xs[j], ys[j]}, {xs[k], ys[k]}});
      }
    }
    const double da = std::clamp(0.5 * X + 0.4, 0.0, 1.0);
    for (uint64_t i = 0; i < n; ++i) {
      // Node radius varies per node by hash and swells with X.
      const double ri = 2 * (0.5 + 0.9 * element_hash(static_cast<double>(i), 5)) * U * (0.6 + 0.5 * X);
      glow_dot(scene, xs[i], ys[i], ri, dot, da);
    }
    scene.pop_layer();
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

class BgAbsStripes final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-stripes", "Kinetic Stripes", "#ef4444",
        {"mood:aggressive", "mood:playful", "energy:high", "format:music", "topic:retro", "topic:abstract"},
        "Bold op-art stripes that bend, slide, and breathe their width with the tempo, throbbing on the beat. Loud, "
        "graphic, retro-poster energy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "c1", "Stripe A", "#ef4444", "Colors");
    f = color_field(std::move(f), "c2", "Stripe B", "#fafafa", "Colors");
    f = color_field(std::move(f), "c3", "Stripe C", "#1d4ed8", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#111111", "Colors");
    f = slider_field(std::move(f), "stripes", "Stripe count", 18, 6, 40, 1, "Style");
    f = slider_field(std::move(f), "bend", "Bend", 0.5, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const double bend = read_number(cfg, "bend");
    // Stripe count is clamped to 3..40.
    const uint64_t n = clamped_count(cfg, "stripes", 3, 40);
    const double dn = static_cast<double>(n);
    const std::vector<Color> palette{read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3")};
    const double pulse = g.pulse(3);
    // Bend phase: the centreline sine shifts by up to 4·bend radians along a slow sine.
    const double bp = 4 * bend * std::sin(kTau * g.K * (g.s * 0.5));
    // The palette shifts 0.1 of a cycle per unit of phase.
    const double so = 0.1 * g.phase();
    // Width multiplier: 0.7 at rest, up to 1.3 at full pulse with g.I = 1.
    const double throb = 0.7 + 0.6 * pulse * g.I;
    const double fa = std::clamp(0.85 + 0.15 * g.I, 0.0, 1.0);

    fill_frame(scene, w, h, bg);
    for (uint64_t i = 0; i < n && fa > 0; ++i) {
      const double di = static_cast<double>(i);
      const Color col = at_alpha(palette_cycle(palette, di / dn + so), fa);
      // One spacing to the right per beat period; the last stripe wraps to the left edge.
      const double cf = std::fmod((g.phase() + di) / dn, 1);
      // Half-width is (throb + 0.3·hash)·0.5·w/n: with a throb of 1 and a zero hash, a stripe
      // fills exactly its w/n spacing; at rest, with a throb of 0.7, it fills 70%.
      const double hw = (0.3 * element_hash(di, 2) + throb) * (1 / dn) * 0.5 * w;
      Point edge[15];
      for (int j = 0; j <= 14; ++j)
        edge[j] = {(0.12 * bend * std::sin(j / 14.0 * kTau + 0.6 * di + bp) + cf) * w, j / 14.0 * h};
      render::BezPath path;
      // The polygon runs down the left edge and back up the right edge at a constant horizontal
      // half-width.
      path.move_to({edge[0].x - hw, edge[0].y});
      for (int j = 1; j <= 14; ++j) path.line_to({edge[j].x - hw, edge[j].y});
      for (int j = 14; j >= 0; --j) path.line_to({edge[j].x + hw, edge[j].y});
      path.close();
      fill(scene, col, std::move(path));
    }
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

class BgAbsWarpgrid final : public Background {
 public:
  ComponentMeta describe() const override {
    return abstract_meta(
        "bg-abs-warpgrid", "Warped Grid", "#22d3ee",
        {"mood:mysterious", "mood:focused", "energy:mid", "format:music", "topic:tech", "topic:abstract"},
        "A clean square grid pinched and rippled by a travelling sine warp that pumps on every beat. Digital fabric "
        "in motion.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "lineColor", "Grid", "#22d3ee", "Colors");
    f = color_field(std::move(f), "accentColor", "Crossings", "#f0abfc", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#06070d", "Colors");
    f = slider_field(std::move(f), "cells", "Cells across", 18, 6, 36, 1, "Style");
    f = slider_field(std::move(f), "warp", "Warp depth", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const TempoClock g = tempo_clock(ctx);
    const double w = g.c.w, h = g.c.h, U = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const double warp = read_number(cfg, "warp");
    // Columns are clamped to 4..36.
    const uint64_t cols = clamped_count(cfg, "cells", 4, 36);
    // No frame at all makes the row count NaN, so no rows and nothing to divide by.
    const uint64_t rows = to_u64(std::clamp(std::round(h * static_cast<double>(cols) / w), 4.0, 24.0));
    const Color line = read_color(cfg, "lineColor"), accent = read_color(cfg, "accentColor");
    const double pulse = g.pulse(3);
    const double la = std::clamp(0.5 * g.I + 0.4, 0.0, 1.0);

    fill_frame(scene, w, h, bg);
    // Nothing is drawn when the line alpha is 0 or there are no rows.
    if (la > 0 && rows > 0) {
      const double ph = g.K * (g.s * 0.4), ph2 = 0.7 * ph;
      const double X = pulse * g.I;
      // Warp amplitude in pixels: (X + 0.5)·warp·6·g.c.u; a warp of 0 leaves the grid straight.
      const double A = (X + 0.5) * warp * U * 6;
      const double lw = std::max(0.2 * U, 0.5);
      const double dc = static_cast<double>(cols), dr = static_cast<double>(rows);
      // Each grid coordinate maps to the same warped point for both line families and the dots, so
      // lines and crossing dots always meet.
      const auto warp_point = [&](uint64_t c, uint64_t r) {
        const double u = static_cast<double>(c) / dc, v = static_cast<double>(r) / dr;
        return Point{u * w + A * std::sin(2 * (kTau * v) + ph) + 0.4 * A * std::cos(ph2 + kTau * u),
                     v * h + A * std::cos(2 * (kTau * u) - ph) + 0.4 * A * std::sin(kTau * v + ph2)};
      };
      const Color col = at_alpha(line, la);
      std::vector<Point> pts;
      // rows + 1 horizontal polylines, then cols + 1 vertical ones, each sampled at every
      // crossing.
      for (uint64_t r = 0; r <= rows; ++r) {
        pts.clear();
        for (uint64_t c = 0; c <= cols; ++c) pts.push_back(warp_point(c, r));
        stroke(scene, lw, col, open_path(pts));
      }
      for (uint64_t c = 0; c <= cols; ++c) {
        pts.clear();
        for (uint64_t r = 0; r <= rows; ++r) pts.push_back(warp_point(c, r));
        stroke(scene, lw, col, open_path(pts));
      }
      const double da = std::clamp(0.6 * X + 0.3, 0.0, 1.0);
      // Crossing dots are skipped entirely when their alpha is at most 0.02.
      if (da > 0.02) {
        const double rd = std::max((X + 0.6) * 0.4 * U, 0.4);
        const Color dot = at_alpha(accent, da);
        // One dot per crossing: (rows + 1) × (cols + 1) fills.
        for (uint64_t r = 0; r <= rows; ++r)
          for (uint64_t c = 0; c <= cols; ++c) fill(scene, dot, Circle{warp_point(c, r), rd});
      }
    }
    draw_vignette(scene, w, h, bg, 0.65);
  }
};

}  // namespace

// Appends the ten Abstract backgrounds in a fixed order.
void add_bgpack_abstract(BackgroundList& out) {
  out.push_back(std::make_unique<BgAbsMoire>());
  out.push_back(std::make_unique<BgAbsVoronoi>());
  out.push_back(std::make_unique<BgAbsSpirograph>());
  out.push_back(std::make_unique<BgAbsFlowfield>());
  out.push_back(std::make_unique<BgAbsContours>());
  out.push_back(std::make_unique<BgAbsRipples>());
  out.push_back(std::make_unique<BgAbsTruchet>());
  out.push_back(std::make_unique<BgAbsConstellation>());
  out.push_back(std::make_unique<BgAbsStripes>());
  out.push_back(std::make_unique<BgAbsWarpgrid>());
}

}  // namespace melvox::component

// The Geometric pack: flat, hard-edged patterns (tiles, cubes, blocks, poster shapes, polygons,
// squares, hexagons, triangles, rays and gradient cells) on the beat clock.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/bgpack_frame.hpp"
#include "component/backgrounds/bgpack_points.hpp"
#include "component/packs.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace bgpack {

// Returns the points for slots first up to (not including) last on a circle divided into n even
// slots and rotated by phase. n = 0 counts as one slot, so the division stays finite. An empty or
// reversed range returns no points. For example, 0, 3, 3 gives three vertices 120 degrees apart.
std::vector<Point> collect_circle_points(uint32_t first, uint32_t last, uint32_t n, double phase, double radius,
                                         double cx, double cy) {
  std::vector<Point> out;
  if (last <= first) return out;
  out.reserve(last - first);
  const double count = n == 0 ? 1.0 : static_cast<double>(n);
  for (uint32_t i = first; i < last; ++i) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / count + phase;
    out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return out;
}

}  // namespace bgpack

namespace {

using namespace bgpack;
using render::Affine;
using render::Mix;
using render::Rect;

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

// The Geometric clock: s = max(speed, 0.01), P = frame / B * s, T = B / s.
struct GeoClock {
  Canvas c;
  double s, P, T, I;
  // The pulse runs over T, the frame length of one tempo beat, not over P, which counts beats.
  double pulse(double k) const { return beat_pulse(c.f, T, k); }
};

// Speed is floored at 0.01 so T stays finite. Intensity is clamped to 0..1 here, while tempo_clock
// keeps it as read.
GeoClock geo_clock(const FrameContext& ctx) {
  GeoClock g{canvas(ctx), 0, 0, 0, 0};
  g.s = std::fmax(read_number(ctx.config, "speed"), 0.01);
  // c = 1 gives frame / B * s, the number of tempo beats elapsed. For example, frame 90, B 30 and
  // s 2 give 6.
  g.P = beat_time(ctx, g.s, 1.0);
  g.T = g.c.B / g.s;
  g.I = std::clamp(read_number(ctx.config, "intensity"), 0.0, 1.0);
  return g;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The category is always Geometric. The description comes last here but is passed to pack_meta
// before the category.
ComponentMeta geo_meta(std::string_view id, std::string_view name, std::string_view accent,
                       std::vector<std::string> tags, std::string_view description) {
  return pack_meta(id, name, description, "Geometric", accent, std::move(tags));
}

// Each cell of a square grid becomes a triangle or hexagon, rotating, and is filled and then
// outlined.
class BgGeoTessellation final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-tessellation", "Tessellation Morph", "#38bdf8",
                    {"mood:focused", "mood:mysterious", "energy:mid", "format:music", "topic:abstract"},
                    "A tiled lattice of triangles and hexagons that morphs and rotates on every beat. Crisp, "
                    "hypnotic, modern.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0b1020", "Colors");
    f = color_field(std::move(f), "tileA", "Tile A", "#38bdf8", "Colors");
    f = color_field(std::move(f), "tileB", "Tile B", "#818cf8", "Colors");
    f = color_field(std::move(f), "tileC", "Tile C", "#f472b6", "Colors");
    f = color_field(std::move(f), "edge", "Edge", "#0b1020", "Colors");
    f = slider_field(std::move(f), "cells", "Density", 9, 4, 18, 1, "Style");
    f = slider_field(std::move(f), "morph", "Morph amount", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> pal{read_color(cfg, "tileA"), read_color(cfg, "tileB"), read_color(cfg, "tileC")};
    const Color edge = read_color(cfg, "edge").with_alpha(quantize8(0.7));
    fill_frame(scene, w, h, bg);

    const int32_t n = read_count(cfg, "cells", 4, 18);
    // Cell edge is the width over the cell count, floored at 8 pixels. For example, 1920 / 9 gives
    // about 213.3.
    const double e = std::fmax(w / n, 8.0);
    // Rows needed to cover the height. Both loops run one extra cell before and after, so enlarged
    // and rotated shapes reach every frame edge.
    const int64_t m = bounded_count(std::ceil(h / e));
    const double pulse = g.pulse(4);
    const double gi = g.I * pulse;
    const double mu = 0.5 * clamp01(read_number(cfg, "morph")) * pulse;
    const double line = std::fmax(0.02 * e, 0.8);
    for (int64_t r = -1; r <= m; ++r) {
      for (int64_t c = -1; c <= n; ++c) {
        const double rc = static_cast<double>(r + c);
        const Point centre{c * e + e / 2, r * e + e / 2};
        // J is a 0..1 wave along the diagonal r + c that advances with the beat count.
        const double J = 0.5 + 0.5 * std::sin(g.P * kPi / 2 + 0.4 * rc);
        // A cell is a hexagon when mu + J exceeds 0.5. With morph 0, only the upper half of the
        // wave gives hexagons, and a larger morph or a stronger pulse turns more cells.
        const int sides = mu + J > 0.5 ? 6 : 3;
        const double R = 0.62 * e * (1 + 0.22 * gi);
        // For odd negative sums, % gives -1, which still differs from 0. The checkerboard
        // therefore holds in the border row and column at -1.
        const double theta = (r + c) % 2 == 0 ? 0.4 * rc + 0.18 * g.P : 0.4 * rc - 0.18 * g.P;
        std::vector<Point> pts;
        for (int k = 0; k < sides; ++k) {
          const double a = theta + kTau * k / sides;
          pts.push_back({centre.x + R * std::cos(a), centre.y + R * std::sin(a)});
        }
        // Hue comes from a fixed per-cell hash plus a slow drift along the palette. Alpha rises
        // where J is low and with the intensity pulse.
        const Color col = palette_cycle(pal, element_hash(31.0 * c + 17.0 * r, 7) + 0.02 * g.P)
                              .with_alpha(quantize8(0.5 + 0.45 * (1 - J) + 0.2 * gi));
        // The one path is filled and then stroked, so edges sit over the fill.
        render::BezPath path = closed_path(pts);
        fill(scene, col, path);
        stroke(scene, line, edge, std::move(path));
      }
    }
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

// Draws rows of isometric cubes whose heights and face brightness follow a hashed wave and the
// beat lift.
class BgGeoIsoCubes final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-iso-cubes", "Isometric Cube Field", "#a78bfa",
                    {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:tech",
                     "topic:abstract"},
                    "A grid of isometric cubes whose heights and face-shading rise and fall on the beat. Clean 2.5D "
                    "geometry.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#11131f", "Colors");
    f = color_field(std::move(f), "topFace", "Top face", "#c4b5fd", "Colors");
    f = color_field(std::move(f), "leftFace", "Left face", "#7c3aed", "Colors");
    f = color_field(std::move(f), "rightFace", "Right face", "#4c1d95", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 8, 4, 14, 1, "Style");
    f = slider_field(std::move(f), "lift", "Beat lift", 0.7, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    fill_vertical_gradient(scene, w, h, bg, lerp_color(bg, kBlack, 0.4));

    const int32_t N = read_count(cfg, "cols", 4, 14);
    // a is half the width of a cube's top diamond and b half of a, so tops are twice as wide as
    // tall. Dividing by N + 1 leaves room at the sides.
    const double a = std::fmax(w / (N + 1), 20.0);
    const double b = a / 2;
    // Rows are b apart. Four extra rows cover cubes whose raised tops reach up into the frame from
    // below.
    const int64_t m = bounded_count(std::trunc(h / b)) + 4;
    const double L = g.pulse(3) * clamp01(read_number(cfg, "lift"));
    const float face_alpha = quantize8(250 / 255.0);
    const Color top_face = read_color(cfg, "topFace");
    const Color left = lerp_color(read_color(cfg, "leftFace"), kWhite, std::fmin(0.2 * L, 1.0)).with_alpha(face_alpha);
    const Color right =
        lerp_color(read_color(cfg, "rightFace"), kWhite, std::fmin(0.28 * L, 1.0)).with_alpha(face_alpha);
    // Rows go top to bottom, so lower cubes are drawn over the ones behind them. Columns span
    // -N..N about the centre, and ones well outside the frame are skipped.
    for (int64_t r = 0; r < m; ++r) {
      for (int32_t c = -N; c <= N; ++c) {
        const double x = w / 2 + a * c;
        // y0 starts one a above the top edge, so the first rows' faces still reach into view.
        const double y0 = b * r - a;
        if (x < -2 * a || x > w + 2 * a) continue;
        // k is a per-cube 0..1 height wave. Its hash is keyed on column and row, and the wave
        // moves half a turn per beat.
        const double k =
            0.5 + 0.5 * std::sin(kTau * element_hash(53.0 * c + 19.0 * r, 1) + kPi * g.P + 0.3 * c + 0.2 * r);
        // Height in units of b runs from 1.4 to 3.8 with k, plus up to 1.8 from the beat lift.
        const double H = (1.4 + 2.4 * k + 1.8 * L) * b;
        // The top lightens toward white only while L is above zero.
        const Color top =
            lerp_color(top_face, kWhite, clamp01(std::fmin(0.85 + 0.3 * k + 0.3 * L, 1.0) * 0.4 * L)).with_alpha(face_alpha);
        // Top diamond, then left and right faces, all raised by H. The side faces hang from the
        // top edge down to y0 and y0 + b.
        fill(scene, top, closed_path({{x, y0 - b - H}, {x + a, y0 - H}, {x, y0 + b - H}, {x - a, y0 - H}}));
        fill(scene, left, closed_path({{x - a, y0 - H}, {x, y0 + b - H}, {x, y0 + b}, {x - a, y0}}));
        fill(scene, right, closed_path({{x, y0 + b}, {x, y0 + b - H}, {x + a, y0 - H}, {x + a, y0}}));
      }
    }
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

struct SplitBlock {
  double x, y, width, height, seed;
};

// Recursively cuts a rectangle and appends the leaves to list depth-first. A leaf results past
// depth 3, when both sides are under 180, or when the hash is below 0.32. Otherwise the longer
// side is cut at 35 to 65 percent of its length. A side being cut is at least 180 long, so width -
// 90 never drops below 90 and the clamp range stays valid. The seed depends only on position, size
// and depth, so a given frame size always gives the same layout.
void split_blocks(double x, double y, double width, double height, int depth, std::vector<SplitBlock>& list) {
  const double s = std::fabs(((0.029 * y + 0.013 * x) + 0.005 * width) + 1.7 * depth);
  const double g = hash01(311 * s + 7);
  if (depth > 3 || (width < 180 && height < 180) || g < 0.32) {
    list.push_back({x, y, width, height, s});
    return;
  }
  const double ratio = 0.35 + 0.3 * hash01(71 * s + 1);
  if (width >= height) {
    const double cut = std::clamp(ratio * width, 90.0, width - 90);
    split_blocks(x, y, cut, height, depth + 1, list);
    split_blocks(x + cut, y, width - cut, height, depth + 1, list);
  } else {
    const double cut = std::clamp(ratio * height, 90.0, height - 90);
    split_blocks(x, y, width, cut, depth + 1, list);
    split_blocks(x, y + cut, width, height - cut, depth + 1, list);
  }
}

// Channels are compared after quantize_channel, so colours that quantize alike count as equal.
bool same_byte_colour(Color a, Color b) {
  return quantize_channel(a.r) == quantize_channel(b.r) && quantize_channel(a.g) == quantize_channel(b.g) &&
         quantize_channel(a.b) == quantize_channel(b.b) && quantize_channel(a.a) == quantize_channel(b.a);
}

class BgGeoMondrian final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-mondrian", "Mondrian Blocks", "#ef4444",
                    {"mood:playful", "mood:uplifting", "energy:mid", "format:music", "topic:retro", "topic:abstract"},
                    "De Stijl rectangles in primary colours whose fills shift and pulse with the beat. Bold, "
                    "playful, graphic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.6);
    f = color_field(std::move(f), "bgColor", "Canvas", "#f4f4f0", "Colors");
    f = color_field(std::move(f), "red", "Red", "#e11d48", "Colors");
    f = color_field(std::move(f), "blue", "Blue", "#2563eb", "Colors");
    f = color_field(std::move(f), "yellow", "Yellow", "#facc15", "Colors");
    f = color_field(std::move(f), "line", "Grid line", "#111111", "Colors");
    f = slider_field(std::move(f), "lineW", "Line weight", 1, 0.3, 2.5, 0.1, "Style");
    f = slider_field(std::move(f), "shift", "Beat shift", 0.7, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    fill_frame(scene, w, h, bg);

    std::vector<SplitBlock> blocks;
    // The layout depends only on w and h, so blocks hold still and only their fills change.
    split_blocks(0, 0, w, h, 0, blocks);
    // Weight scales with the size unit and is at least 1 pixel. For example, weight 1 at u = 10.8
    // gives 5.4.
    const double line_w = std::fmax(std::clamp(read_number(cfg, "lineW"), 0.3, 2.5) * g.c.u * 0.5, 1.0);
    const double pulse = g.pulse(4);
    // The beat index is wrapped into 0..996 to keep the hash key small, and the next line handles
    // a negative floor. For example, beat 1000 gives key 6.
    int64_t beat = to_i64(std::floor(g.P)) % 997;
    if (beat < 0) beat += 997;
    const double k = static_cast<double>(beat + 3);
    // Two of the five slots are the canvas colour, so blocks that draw them read as empty.
    const Color palette[5] = {read_color(cfg, "red"), read_color(cfg, "blue"), read_color(cfg, "yellow"), bg, bg};
    const double lift = clamp01(0.25 * pulse * clamp01(read_number(cfg, "shift")));
    for (const SplitBlock& b : blocks) {
      // A new key each beat reshuffles every block's colour at once.
      int idx = static_cast<int>(std::floor(5 * element_hash(b.seed, k))) % 5;
      Color c = palette[idx];
      // Only coloured blocks lighten on the pulse, so blank blocks stay flat.
      if (!same_byte_colour(c, bg)) c = lerp_color(c, kWhite, lift);
      fill(scene, c, Rect{b.x, b.y, b.x + b.width, b.y + b.height});
    }
    const Color line = read_color(cfg, "line");
    // Outlines go in a second pass so that no later fill covers them.
    for (const SplitBlock& b : blocks) stroke(scene, line_w, line, Rect{b.x, b.y, b.x + b.width, b.y + b.height});
  }
};

// Scatters circles, triangles and bars in a four-colour palette that drift about hashed spots and
// grow on the pulse.
class BgGeoBauhaus final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-bauhaus", "Bauhaus Shapes", "#f59e0b",
                    {"mood:playful", "mood:elegant", "energy:mid", "format:music", "topic:retro", "topic:abstract"},
                    "Bold circles, triangles and bars in a primary palette drift across the frame and scale on the "
                    "beat. Confident, poster-like.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Paper", "#efe7d6", "Colors");
    f = color_field(std::move(f), "c1", "Shape 1", "#e63946", "Colors");
    f = color_field(std::move(f), "c2", "Shape 2", "#1d3557", "Colors");
    f = color_field(std::move(f), "c3", "Shape 3", "#f4a261", "Colors");
    f = color_field(std::move(f), "c4", "Shape 4", "#2a9d8f", "Colors");
    f = slider_field(std::move(f), "count", "Shapes", 14, 6, 28, 1, "Style");
    f = slider_field(std::move(f), "drift", "Drift", 0.6, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    fill_frame(scene, w, h, bg);

    const int32_t n = read_count(cfg, "count", 6, 28);
    const double pulse = g.pulse(3);
    const double D = clamp01(read_number(cfg, "drift"));
    const Color colours[4] = {read_color(cfg, "c1"), read_color(cfg, "c2"), read_color(cfg, "c3"),
                              read_color(cfg, "c4")};
    for (int32_t i = 0; i < n; ++i) {
      // hk(k) is value k of shape i, so each shape keeps its colour, kind, size and path across
      // frames.
      auto hk = [&](double k) { return element_hash(i, k); };
      const Color col = colours[static_cast<int>(std::floor(4 * hk(2))) % 4].with_alpha(quantize8(0.8 + 0.2 * hk(9)));
      // hk lies in [0, 1), so kind is 0 (circle), 1 (triangle) or 2 (bar).
      const int kind = static_cast<int>(std::floor(3 * hk(1)));
      // Drift amplitude in size units, scaled by drift. At 0, shapes hold still at their hashed
      // spots.
      const double A = (4 + 6 * hk(5)) * u * D;
      const double q = 0.1 + 0.25 * hk(6);
      const Point centre{hk(3) * w + A * std::sin(kTau * q * g.P + i),
                         hk(4) * h + A * std::sin(kTau * 0.8 * q * g.P + i + 1.7)};
      // On the pulse, the radius grows by a factor of up to 1 + (hk(8) + 0.5) * 0.3 * I.
      const double r = (6 + 12 * hk(7)) * u * (1 + (hk(8) + 0.5) * 0.3 * g.I * pulse);
      if (kind == 0) {
        fill(scene, col, render::Circle{centre, std::fmax(r, 1.0)});
      } else if (kind == 1) {
        // Three of three slots give an equilateral triangle that turns slowly with the beat count.
        fill(scene, col, closed_path(collect_circle_points(0, 3, 3, i + 0.1 * g.P, r, centre.x, centre.y)));
      } else {
        // The bar is rotated about its own centre first and then moved to centre.
        const Affine t = Affine::translate(centre.x, centre.y) * Affine::rotate((hk(10) - 0.5) * 1.2 + 0.05 * g.P);
        fill(scene, col, Rect{-r, -0.22 * r, r, 0.22 * r}, t);
      }
    }
    draw_vignette(scene, w, h, bg, 0.35);
  }
};

// Strokes nested regular polygons about the frame centre, spinning in alternate directions, over a
// faint glow and under a pulsing core.
class BgGeoMandala final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-mandala", "Polygon Mandala", "#22d3ee",
                    {"mood:calm", "mood:mysterious", "energy:mid", "format:music", "format:podcast", "topic:abstract"},
                    "Nested regular polygons spin in alternating directions, beat-locked, with a pulsing core. "
                    "Symmetric and meditative.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#06070f", "Colors");
    f = color_field(std::move(f), "ringA", "Ring A", "#22d3ee", "Colors");
    f = color_field(std::move(f), "ringB", "Ring B", "#a78bfa", "Colors");
    f = color_field(std::move(f), "ringC", "Ring C", "#f472b6", "Colors");
    f = slider_field(std::move(f), "rings", "Rings", 9, 3, 16, 1, "Style");
    f = slider_field(std::move(f), "sides", "Sides", 6, 3, 10, 1, "Style");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 8, 2, 32, 1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> pal{read_color(cfg, "ringA"), read_color(cfg, "ringB"), read_color(cfg, "ringC")};
    const Point centre{w / 2, h / 2};
    fill_frame(scene, w, h, bg);
    fill_frame(scene, w, h,
               radial(centre, 60 * u, {{0.0f, pal[0].with_alpha(quantize8(31 / 255.0))}, {1.0f, bg.with_alpha(0)}}));

    const int32_t R = read_count(cfg, "rings", 3, 16);
    const int32_t S = read_count(cfg, "sides", 3, 10);
    const double M = g.pulse(4) * g.I;
    // theta is the base angle after P beats, and beatsPerTurn below 1 counts as 1. For example, 8
    // beats per turn gives a quarter turn after 2 beats.
    const double theta = kTau * g.P / std::fmax(read_number(cfg, "beatsPerTurn"), 1.0);
    // Rings draw in a screen layer so overlaps brighten. The layer is closed before the core glow.
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int32_t i = 0; i < R; ++i) {
      const double t = static_cast<double>(i + 1) / R;
      const double rho = 55 * u * t * (1 + 0.08 * M);
      // Even rings turn forward and odd ones backward. Each ring further out turns 0.15 times
      // faster.
      const double start = (i % 2 == 0 ? 1 : -1) * ((1 + 0.15 * i) * theta);
      const Color col = palette_cycle(pal, 0.01 * g.P + t).with_alpha(quantize8(0.85 - 0.5 * t + 0.2 * M));
      // Strokes thin toward the outer rings but never below 0.8.
      stroke(scene, std::fmax((1.6 - t) * u, 0.8), col,
             closed_path(collect_circle_points(0, static_cast<uint32_t>(S), static_cast<uint32_t>(S), start, rho,
                                               centre.x, centre.y)));
    }
    scene.pop_layer();
    glow_dot(scene, centre.x, centre.y, u * (4 + 6 * M), palette_cycle(pal, 0.05 * g.P), 0.9);
    draw_vignette(scene, w, h, bg, 0.7);
  }
};

// Strokes square rings about the centre that move outward through each beat and fade toward the
// edge.
class BgGeoConcentric final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-concentric", "Concentric Squares", "#f97316",
                    {"mood:focused", "mood:euphoric", "energy:high", "format:music", "topic:abstract"},
                    "Nested squares expand outward in a fresh ring on every beat. Op-art precision with a hypnotic "
                    "pulse.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0a0a", "Colors");
    f = color_field(std::move(f), "sqA", "Square A", "#f97316", "Colors");
    f = color_field(std::move(f), "sqB", "Square B", "#fb7185", "Colors");
    f = color_field(std::move(f), "sqC", "Square C", "#fde047", "Colors");
    f = slider_field(std::move(f), "count", "Rings", 16, 6, 40, 1, "Style");
    f = slider_field(std::move(f), "rotate", "Rotation", 0.4, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const std::vector<Color> pal{read_color(cfg, "sqA"), read_color(cfg, "sqB"), read_color(cfg, "sqC")};
    fill_frame(scene, w, h, bg);

    const int32_t n = read_count(cfg, "count", 6, 40);
    const double M = g.pulse(5) * g.I;
    const double maxR = 0.78 * std::max(w, h);
    const double spin = 0.12 * g.P * clamp01(read_number(cfg, "rotate"));
    const double U = 0.85 + 0.3 * M;
    // frac is the fraction of the current beat. At each whole beat, ring j lands where ring j + 1
    // was, so a fresh ring appears at the centre.
    const double frac = g.P - std::floor(g.P);
    // Drawn from the outside in, so inner rings sit on top.
    for (int32_t j = n - 1; j >= 0; --j) {
      const double v = (j + frac) / n;
      const double W = std::pow(1 - v, 0.7);
      const double a = clamp01(U * W);
      // W falls from 1 at the centre to 0 at the edge. Rings that would be nearly invisible are
      // skipped.
      if (a <= 0.01) continue;
      const Color col = palette_cycle(pal, 1.5 * v + 0.04 * g.P).with_alpha(quantize8(a));
      const double r = std::fmax(maxR * v, 1.0);
      // Each square also turns by 0.5 v radians by its size, on top of the shared spin.
      const Affine t = Affine::translate(w / 2, h / 2) * Affine::rotate(0.5 * v + spin);
      stroke(scene, std::fmax((W + 0.5) * 1.2 * u, 0.8), col, Rect{-r, -r, r, r}, t);
    }
    glow_dot(scene, w / 2, h / 2, u * (3 + 5 * M), pal[2], 0.9);
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

// Tiles interlocking hexagon columns lit by a diagonal brightness wave, with glows on the
// brightest cells.
class BgGeoHexwave final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-hexwave", "Hex Grid Wave", "#06b6d4",
                    {"mood:focused", "mood:elegant", "energy:mid", "format:music", "format:podcast", "topic:tech"},
                    "A honeycomb of hexagons lit by a diagonal brightness wave that sweeps across in time with the "
                    "tempo. Sleek and techy.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.8);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#06121a", "Colors");
    f = color_field(std::move(f), "cellLo", "Cell dim", "#0e3a4a", "Colors");
    f = color_field(std::move(f), "cellHi", "Cell lit", "#22d3ee", "Colors");
    f = color_field(std::move(f), "edge", "Edge", "#08222c", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 12, 6, 22, 1, "Style");
    f = slider_field(std::move(f), "waveLen", "Wave length", 1.2, 0.4, 3, 0.1, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    const Color lo = read_color(cfg, "cellLo");
    const Color hi = read_color(cfg, "cellHi");
    const Color edge = read_color(cfg, "edge");
    fill_frame(scene, w, h, bg);

    const int32_t N = read_count(cfg, "cols", 6, 22);
    // L is the hexagon radius. Columns step 1.5 L apart, so N columns plus half a hexagon span the
    // width.
    const double L = std::fmax(w / (1.5 * N + 0.5), 8.0);
    // V = sqrt(3) L is the vertical step. Odd columns drop by V / 2 so the columns interlock.
    const double V = std::sqrt(3.0) * L;
    const double lambda = std::fmax(read_number(cfg, "waveLen"), 0.1);
    const double G = 0.7 + 0.6 * g.I * g.pulse(3);
    const double phi = 0.25 * g.P;
    const double line = std::fmax(0.05 * L, 0.6);
    const int64_t rows = bounded_count(std::ceil(h / V));
    for (int32_t q = -1; q <= N; ++q) {
      const double x = 1.5 * L * q;
      if (x > w + 1.5 * L) continue;
      // q % 2 is -1 for q = -1, so testing != 0 also shifts that column.
      const double shift = q % 2 != 0 ? V / 2 : 0.0;
      for (int64_t i = -1; i <= rows + 1; ++i) {
        const double y = i * V + shift;
        if (y > h + V) continue;
        // The wave runs along x / w + y / h, with one cycle for each change of 2 lambda in that
        // sum. It moves a quarter cycle per beat.
        const double wave = 0.5 + 0.5 * std::sin(kTau * ((y / h + x / w) * 0.5 / lambda - phi));
        // Squaring narrows the lit band. G raises it on the pulse and can push it above 1 before
        // the clamp.
        const double Y = std::clamp(wave * wave * G, 0.0, 1.0);
        std::vector<Point> pts;
        for (int k = 0; k < 6; ++k)
          pts.push_back({x + 0.92 * L * std::cos(k * kPi / 3), y + 0.92 * L * std::sin(k * kPi / 3)});
        render::BezPath path = closed_path(pts);
        fill(scene, lerp_color(lo, hi, Y), path);
        stroke(scene, line, edge, std::move(path));
        // Glow strength grows from 0.03 at the 0.55 threshold.
        if (Y > 0.55) glow_dot(scene, x, y, 1.1 * L, hi, clamp01((Y - 0.5) * 0.6));
      }
    }
    draw_vignette(scene, w, h, bg, 0.55);
  }
};

// Covers the frame with squares cut into triangle pairs, some split once more on a beat hash, and
// flashes some of them on each beat.
class BgGeoTriSubdiv final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-tri-subdiv", "Triangle Subdivision", "#34d399",
                    {"mood:aggressive", "mood:gritty", "energy:high", "format:music", "topic:abstract"},
                    "A field of recursively subdivided triangles that flicker and recolour on the beat. Low-poly, "
                    "kinetic, graphic.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0c0f14", "Colors");
    f = color_field(std::move(f), "triA", "Tri A", "#34d399", "Colors");
    f = color_field(std::move(f), "triB", "Tri B", "#60a5fa", "Colors");
    f = color_field(std::move(f), "triC", "Tri C", "#f472b6", "Colors");
    f = color_field(std::move(f), "edge", "Edge", "#0c0f14", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 7, 3, 14, 1, "Style");
    f = slider_field(std::move(f), "flicker", "Flicker", 0.7, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }

  // Holds the frame's values so recursion passes only the square and its seed. phi is the fraction
  // through the current tempo period, and b is the whole-beat index used as a hash key.
  struct Subdiv {
    render::Scene& scene;
    std::vector<Color> pal;
    Color outline;
    double outline_w, P, phi, b, I;

    // When split is set and side exceeds 24, three quadrants draw unsplit with seeds 3s, 3s + 1
    // and 3s + 2. The bottom-right quadrant continues in this call with seed 3s + 3. Children
    // always get split = false, so recursion goes one level deep.
    void draw(double x, double y, double side, bool split, double seed) const {
      if (split && side > 24) {
        const double half = side / 2;
        draw(x, y, half, false, 3 * seed);
        draw(x + half, y, half, false, 3 * seed + 1);
        draw(x, y + half, half, false, 3 * seed + 2);
        x += half;
        y += half;
        side = half;
        seed = 3 * seed + 3;
      }
      const double x0 = x, y0 = y, x1 = x + side, y1 = y + side;
      Point tris[2][3];
      // The hash picks which diagonal cuts the square.
      if (hash01(13 * seed + 2) > 0.5) {
        tris[0][0] = {x0, y0}, tris[0][1] = {x1, y0}, tris[0][2] = {x0, y1};
        tris[1][0] = {x1, y0}, tris[1][1] = {x1, y1}, tris[1][2] = {x0, y1};
      } else {
        tris[0][0] = {x0, y0}, tris[0][1] = {x1, y0}, tris[0][2] = {x1, y1};
        tris[1][0] = {x0, y0}, tris[1][1] = {x1, y1}, tris[1][2] = {x0, y1};
      }
      for (int t = 0; t < 2; ++t) {
        const double J = seed + 0.5 * t;
        const double K = hash01(7 * J + 1);
        // Triangles whose beat hash exceeds 0.6 flash at I * 0.5, decaying as (1 - phi) ^ 7 across
        // the period.
        const double F = element_hash(J, b) > 0.6 ? I * 0.5 * std::pow(1 - phi, 7) : 0.0;
        // The flash both whitens the colour and adds to its alpha.
        const Color col = lerp_color(palette_cycle(pal, 0.02 * P + K), kWhite, std::clamp(F, 0.0, 1.0))
                              .with_alpha(quantize8(0.35 + 0.4 * K + F));
        render::BezPath path = closed_path({tris[t][0], tris[t][1], tris[t][2]});
        fill(scene, col, path);
        stroke(scene, outline_w, outline, std::move(path));
      }
    }
  };

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    fill_frame(scene, w, h, bg);

    const int32_t n = read_count(cfg, "cols", 3, 14);
    // Square side is width over columns. The row loop runs to ceil(h / o) inclusive, so a partial
    // last row is covered.
    const double o = w / n;
    const double beat = std::floor(g.P);
    // tau is the split threshold. Flicker 0 gives 1, which a hash in [0, 1) never exceeds, so
    // nothing splits; flicker 1 gives 0.55.
    const double tau = 1 - 0.45 * clamp01(read_number(cfg, "flicker"));
    const Subdiv sub{scene,
                     {read_color(cfg, "triA"), read_color(cfg, "triB"), read_color(cfg, "triC")},
                     read_color(cfg, "edge").with_alpha(quantize8(153 / 255.0)),
                     std::fmax(0.012 * o, 0.6),
                     g.P,
                     std::fmod(g.c.f, g.T) / g.T,
                     beat,
                     g.I};
    // n is at least 3, so o is positive unless the width is zero or negative.
    if (o > 0) {
      const int64_t m = bounded_count(std::ceil(h / o));
      for (int64_t i = 0; i <= m; ++i) {
        for (int32_t j = 0; j < n; ++j) {
          const double seed = 41.0 * j + 7.0 * i;
          sub.draw(o * j, o * i, o, element_hash(seed, beat) > tau, seed);
        }
      }
    }
    draw_vignette(scene, w, h, bg, 0.5);
  }
};

// Fans gold rays up from below the bottom centre in a screen layer, with arcs expanding from the
// same point.
class BgGeoDecoFan final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-deco-fan", "Art-Deco Fan", "#d4af37",
                    {"mood:elegant", "mood:nostalgic", "energy:mid", "format:music", "topic:luxury", "topic:retro"},
                    "Gold rays and stepped arcs radiate from the base like a Gatsby sunburst, shimmering on the "
                    "beat. Glamorous and elegant.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#15110a", "Colors");
    f = color_field(std::move(f), "goldLo", "Gold dim", "#8a6d2f", "Colors");
    f = color_field(std::move(f), "goldHi", "Gold bright", "#f7e08a", "Colors");
    f = color_field(std::move(f), "accent", "Accent arc", "#e6b422", "Colors");
    f = slider_field(std::move(f), "rays", "Rays", 24, 8, 48, 1, "Style");
    f = slider_field(std::move(f), "shimmer", "Shimmer", 0.7, 0, 1, 0.05, "Motion");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h, u = g.c.u;
    const Color bg = read_color(cfg, "bgColor");
    const Color lo = read_color(cfg, "goldLo");
    const Color hi = read_color(cfg, "goldHi");
    const Color accent = read_color(cfg, "accent");
    fill_vertical_gradient(scene, w, h, lerp_color(bg, kBlack, 0.3), bg);

    // The origin sits just below the bottom edge, so rays rise into the frame from beneath it.
    const Point O{0.5 * w, 1.02 * h};
    const double R = 1.25 * std::max(w, h);
    const int32_t n = read_count(cfg, "rays", 8, 48);
    const double pulse = g.pulse(4);
    const double shimmer = clamp01(read_number(cfg, "shimmer"));
    push_frame_layer(scene, w, h, Mix::Screen);
    for (int32_t i = 0; i < n; ++i) {
      // A brightness wave runs across the rays with the beat count and is raised by the pulse and
      // shimmer.
      const double L = clamp01((0.5 + 0.5 * std::sin(0.5 * i - 1.5 * g.P)) * (0.5 + 0.6 * pulse * shimmer));
      // Rays sweep 1.24 pi from -1.12 pi to 0.12 pi. With y growing downward, that runs from just
      // past left, through straight up, to just past right.
      const double a0 = 1.24 * kPi * i / n - 1.12 * kPi;
      const double a1 = 1.24 * kPi * (i + 1) / n - 1.12 * kPi;
      fill(scene, lerp_color(lo, hi, L).with_alpha(quantize8(0.3 + 0.6 * L)),
           closed_path({O, {O.x + R * std::cos(a0), O.y + R * std::sin(a0)},
                        {O.x + R * std::cos(a1), O.y + R * std::sin(a1)}}));
    }
    scene.pop_layer();

    const double G = g.I * pulse;
    const double phi = std::fmod(g.c.f, g.T) / g.T;
    for (int k = 0; k < 6; ++k) {
      // Six arcs grow outward over each period, each starting a sixth further out. Alpha and width
      // fall as they grow, so each fades before it wraps back in.
      const double J = (k + phi) / 6;
      const double r = 0.7 * R * J;
      const double a = clamp01((0.5 + 0.4 * G) * (1 - J));
      // Arcs too small or too faint to show are skipped.
      if (r < 2 || a <= 0.02) continue;
      stroke(scene, std::fmax(0.9 * u * (1 - J) + 0.6, 0.6), accent.with_alpha(quantize8(a)), render::Circle{O, r});
    }
    glow_dot(scene, O.x, O.y, u * (12 + 14 * G), hi, 0.55);
    draw_vignette(scene, w, h, bg, 0.6);
  }
};

// Standard hexcone HSV; channels truncated to bytes.
Color hsv(double H, double S, double V) {
  // Any real hue wraps into [0, 1), so 1.25 and -0.75 both give 0.25.
  double f = std::fmod(H, 1.0);
  if (f < 0) f += 1.0;
  const double fl = std::floor(6 * f);
  // The % 6 covers f so close to 1 that 6 f rounds up to 6.
  const int sector = static_cast<int>(fl) % 6;
  const double e = 6 * f - fl;
  const double p = V * (1 - S), q = V * (1 - S * e), t = V * (1 - S * (1 - e));
  double r = 0, gr = 0, b = 0;
  switch (sector) {
    case 0: r = V, gr = t, b = p; break;
    case 1: r = q, gr = V, b = p; break;
    case 2: r = p, gr = V, b = t; break;
    case 3: r = p, gr = q, b = V; break;
    case 4: r = t, gr = p, b = V; break;
    default: r = V, gr = p, b = q; break;
  }
  // Clamping before the cast keeps bytes in 0..255 even when S or V lie outside 0..1.
  auto byte = [](double c) { return static_cast<uint8_t>(std::trunc(std::clamp(255 * c, 0.0, 255.0))); };
  return Color::rgba8(byte(r), byte(gr), byte(b));
}

// Fills a square grid of cells, each with its own diagonal gradient of two HSV colours. Hue drifts
// with the beat, and a white screen flash comes on the pulse.
class BgGeoMeshBlocks final : public Background {
 public:
  ComponentMeta describe() const override {
    return geo_meta("bg-geo-mesh-blocks", "Gradient Mesh Blocks", "#8b5cf6",
                    {"mood:elegant", "mood:dreamy", "energy:mid", "format:music", "format:podcast", "topic:abstract"},
                    "A tidy grid of cells, each its own soft diagonal gradient, with hues cycling and pulsing on the "
                    "beat. Lush, modern, editorial.");
  }
  ConfigSchema schema() const override {
    FieldList f = motion_fields(0.7);
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0a0a12", "Colors");
    f = slider_field(std::move(f), "cols", "Columns", 6, 3, 12, 1, "Style");
    f = slider_field(std::move(f), "sat", "Saturation", 0.7, 0.2, 1, 0.05, "Style");
    f = slider_field(std::move(f), "val", "Brightness", 0.85, 0.3, 1, 0.05, "Style");
    f = slider_field(std::move(f), "gap", "Gap", 0.05, 0, 0.2, 0.01, "Style");
    f = slider_field(std::move(f), "hueSpread", "Hue spread", 0.6, 0, 1, 0.05, "Style");
    return {std::move(f)};
  }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const GeoClock g = geo_clock(ctx);
    const double w = g.c.w, h = g.c.h;
    const Color bg = read_color(cfg, "bgColor");
    fill_frame(scene, w, h, bg);

    const int32_t n = read_count(cfg, "cols", 3, 12);
    const double C = w / n;
    // m rows of square cells, and C > 0 guards the division.
    const int64_t m = C > 0 ? bounded_count(std::ceil(h / C)) : 0;
    const double E = g.pulse(4) * g.I;
    const double S = clamp01(read_number(cfg, "sat"));
    const double V0 = clamp01(read_number(cfg, "val"));
    const double spread = std::clamp(read_number(cfg, "hueSpread"), 0.0, 2.0);
    // Inset per side as a share of half a cell. For example, gap 0.05 with C = 320 gives 8 pixels.
    const double gap = std::clamp(read_number(cfg, "gap"), 0.0, 0.4) * C / 2;
    for (int64_t i = 0; i < m; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        const double sigma = 17.0 * j + 3.0 * i;
        // Hue climbs diagonally by spread over n + m steps and drifts 0.06 per beat, plus a small
        // per-cell hash.
        const double H = static_cast<double>(i + j) / static_cast<double>(n + m) * spread + 0.06 * g.P +
                         0.05 * element_hash(sigma, 1);
        const double V =
            clamp01((0.7 + 0.3 * (0.5 + 0.5 * std::sin(0.3 * sigma + kPi * g.P)) + 0.2 * E) * V0);
        const Color A = hsv(H, S, V);
        // The second stop shifts the hue slightly at 70 percent of the value, so each cell darkens
        // toward its lower right.
        const Color Bc = hsv(H + 0.08, S, clamp01(0.7 * V));
        const Rect cell{j * C + gap, i * C + gap, (j + 1) * C - gap, (i + 1) * C - gap};
        fill(scene, linear({cell.x0, cell.y0}, {cell.x1, cell.y1}, {{0.0f, A}, {1.0f, Bc}}), cell);
      }
    }
    // Weak pulses draw no flash, and the layer opacity is a quarter of E.
    if (E > 0.05) {
      push_frame_layer(scene, w, h, Mix::Screen, static_cast<float>(0.25 * E));
      fill_frame(scene, w, h,
                 radial({w / 2, h / 2}, 0.7 * std::max(w, h),
                        {{0.0f, kWhite.with_alpha(quantize8(0.4))}, {1.0f, kWhite.with_alpha(0)}}));
      scene.pop_layer();
    }
    draw_vignette(scene, w, h, bg, 0.4);
  }
};

}  // namespace

// Appends one instance of each Geometric background, in this order.
void add_bgpack_geometric(BackgroundList& out) {
  out.push_back(std::make_unique<BgGeoTessellation>());
  out.push_back(std::make_unique<BgGeoIsoCubes>());
  out.push_back(std::make_unique<BgGeoMondrian>());
  out.push_back(std::make_unique<BgGeoBauhaus>());
  out.push_back(std::make_unique<BgGeoMandala>());
  out.push_back(std::make_unique<BgGeoConcentric>());
  out.push_back(std::make_unique<BgGeoHexwave>());
  out.push_back(std::make_unique<BgGeoTriSubdiv>());
  out.push_back(std::make_unique<BgGeoDecoFan>());
  out.push_back(std::make_unique<BgGeoMeshBlocks>());
}

}  // namespace melvox::component

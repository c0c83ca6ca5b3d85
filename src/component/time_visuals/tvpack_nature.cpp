// The Organic pack: nature as a progress meter (a waxing moon, a sun on its arc, an hourglass, a
// growing vine, a tide, a lotus, a season ring, a firefly jar, a mountain's shadow, a rain gauge),
// each swaying or pulsing with the beat and carrying an optional clock.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/time_visuals/tv2_frame.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using namespace tv2;
// Registers ten TimeVisual subclasses, each drawing a nature scene whose shape is driven by the
// progress value in.p, with small sways from in.f over in.B and beat pulses from in.pulse. Each
// class pairs describe(), built through organic() so every entry shares the Organic category and
// the music and podcast format tags, with schema(), built through organic_schema() so its fields
// come in a fixed order. Its render() reads those fields back by key through Inputs. The keys
// passed to in.color, in.num, in.count and in.on in render must match the keys declared in that
// class's schema. add_tvpack_nature appends one instance of each class to the caller's list.
constexpr double kPi = std::numbers::pi;
constexpr const char* kCat = "Organic";

// The tag list is mood, energy, the two format tags, then topic. Topic defaults to topic:nature,
// and the tide and rain visuals pass topic:water instead.
ComponentMeta organic(const char* id, const char* name, const char* description, const char* accent,
                      const char* mood, const char* energy, const char* topic = "topic:nature") {
  return entry(id, name, description, kCat, accent, {mood, energy, "format:music", "format:podcast", topic});
}

// One colour field for organic_schema: the config key later read by in.color, the label shown to
// the user, and the default hex string.
struct Colour {
  const char* key;
  const char* label;
  const char* def;
};

// position, size, any further Layout sliders, the colours, font, then the clock toggle.
ConfigSchema organic_schema(const char* position, const char* size_label, double size, double lo, double hi,
                            std::initializer_list<Colour> colours, const char* font, FieldList extra = {}) {
  // Each field helper takes the list by value and returns it, so f is moved in and reassigned at
  // every step to keep one growing list.
  FieldList f;
  f = position_field(std::move(f), position);
  f = slider_field(std::move(f), "size", size_label, size, lo, hi, 1, "Layout");
  // Extra fields are spliced in right after size, so a class's own sliders stay next to it in the
  // Layout group.
  for (auto& e : extra) f.push_back(std::move(e));
  for (const Colour& c : colours) f = color_field(std::move(f), c.key, c.label, c.def, "Colors");
  f = font_field(std::move(f), font);
  f = toggle_field(std::move(f), "showText", "Show timecode", true, "Options");
  return {std::move(f)};
}

// The clock centred on cx with its top at ty, only when "showText" is on.
void clock(Scene& scene, const Inputs& in, const std::string& text, double size, double spacing, double cx,
           double ty, Color colour) {
  // The lotus, season ring and firefly jar skip this helper and call centred_text themselves,
  // because they need the layout's height to centre the text vertically.
  if (!in.on("showText")) return;
  draw_centred(scene, centred_text(in, text, size, spacing), in, cx, ty, colour);
}

class TvnMoonPhase final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-moon-phase", "Moon Phase",
                   "A moon that waxes from new to full across the song, beneath a quiet field of stars.", "#e7e5e4",
                   "mood:dreamy", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("top-right", "Size", 200, 90, 460,
                          {{"moonColor", "Moon", "#f5f5f4"},
                           {"shadowColor", "Shadow", "#1c1917"},
                           {"starColor", "Stars", "#a8a29e"},
                           {"textColor", "Text", "#e7e5e4"}},
                          "montserrat");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    // Size is floored at 40. The box is 1.18*S tall, leaving room for the clock, whose top sits at
    // o.y + S below the S-by-S moon area.
    const double S = std::fmax(in.num("size"), 40.0);
    const tv::BoxOrigin o = in.place(S, 1.18 * S);
    const Point c{o.x + 0.5 * S, o.y + 0.5 * S};
    const double R = 0.42 * S;
    const Color moon = in.color("moonColor"), star = in.color("starColor");
    // Fourteen stars have angles and distances seeded by their index only, and the ring is
    // squashed vertically by 0.9. Only the twinkle value w also mixes in in.f, so each star keeps
    // its spot while its alpha and radius flicker.
    for (int i = 0; i < 14; ++i) {
      const double a = 2 * kPi * hash01(1.7 * i);
      const double d = (1.35 + 0.6 * hash01(3.1 * i)) * R;
      const double w = 0.5 + 0.5 * hash01(5.3 * i + 0.02 * in.f);
      fill(scene, star.with_alpha(round255(0.35 + 0.5 * w)),
           Circle{{c.x + d * std::cos(a), c.y + 0.9 * d * std::sin(a)}, (w + 0.6) * 0.012 * S});
    }
    fill_glow(scene, c, 1.5 * R, moon, a8(56));
    // m sways the moon's centre by 1.2% of S, with one full cycle every 2*B of f. The disc, shadow
    // and outline all use m, so they stay aligned.
    const double m = c.x + 0.012 * S * std::sin(kPi * in.f / in.B);
    fill(scene, moon, Circle{{m, c.y}, R});
    // k sets the terminator. At p=0, k=1 and the inner arc matches the right limb, so the shadow
    // covers the whole disc (new moon). At p=0.5, k=0 and the terminator is a straight vertical
    // line, half lit. At p=1, k=-1 and the inner arc lands on the left limb, so the shadow has
    // zero area (full moon).
    const double k = 1 - 2 * in.p;
    BezPath shadow;
    // The path runs from the top down the left limb, then back up along a half-ellipse whose
    // horizontal radius is k*R. It bulges right for positive k and left for negative k.
    shadow.move_to({m, c.y - R});
    for (int i = 0; i <= 48; ++i) {
      const double g = -kPi / 2 - i * kPi / 48;
      shadow.line_to({m + R * std::cos(g), c.y + R * std::sin(g)});
    }
    for (int i = 0; i <= 48; ++i) {
      const double g = kPi / 2 - i * kPi / 48;
      shadow.line_to({m + k * R * std::cos(g), c.y + R * std::sin(g)});
    }
    shadow.close();
    fill(scene, in.color("shadowColor", a8(235)), std::move(shadow));
    stroke(scene, 0.006 * S, moon.with_alpha(a8(128)), Circle{{m, c.y}, R});
    clock(scene, in, tv::format_m_ss(in.t), 0.11 * S, 0.01 * S, c.x, o.y + S, in.color("textColor"));
  }
};

class TvnSunArc final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-sun-arc", "Sun Arc",
                   "A sun travelling a dotted arc from dawn to dusk; the sky halo warms as it sets.", "#fbbf24",
                   "mood:warm", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-center", "Size", 300, 140, 620,
                          {{"sunColor", "Dawn sun", "#fbbf24"},
                           {"setColor", "Dusk sun", "#f97316"},
                           {"arcColor", "Arc", "#78716c"},
                           {"textColor", "Text", "#fafaf9"}},
                          "poppins");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 60.0);
    // The box is 0.6*S tall. With the horizon at 0.552*S and ry = 0.468*S, the top of the arc
    // lands 0.084*S below the box top.
    const tv::BoxOrigin o = in.place(S, 0.6 * S);
    const Point A{o.x + 0.5 * S, o.y + 0.552 * S};
    const double rx = 0.46 * S, ry = 0.468 * S;
    // M blends the dawn colour into the dusk colour by progress. It is shared by the halo, the
    // rays and the disc.
    const Color M = mix8(in.color("sunColor"), in.color("setColor"), in.p);
    const Color arc = in.color("arcColor");
    stroke(scene, 0.006 * S, arc.with_alpha(a8(179)), Line{{o.x, A.y}, {o.x + S, A.y}});
    // 29 dots are placed at equal angles from pi (left end) to 0 (right end). They alternate
    // bright and dim, and because 28 is even both ends are bright.
    for (int j = 0; j <= 28; ++j) {
      const double a = kPi * (1 - j / 28.0);
      fill(scene, arc.with_alpha(j % 2 == 0 ? a8(153) : a8(64)),
           Circle{{A.x + rx * std::cos(a), A.y - ry * std::sin(a)}, 0.008 * S});
    }
    // th runs from pi at p=0 to 0 at p=1, so the sun rises at the left, peaks at p=0.5 and sets at
    // the right. For example, p=0.25 gives th = 0.75*pi: left of centre and sin(0.75*pi) ≈ 0.707
    // of ry above the horizon.
    const double th = (1 - in.p) * kPi;
    const Point P{A.x + rx * std::cos(th), A.y - ry * std::sin(th) + 0.008 * S * std::sin(kPi * in.f / in.B)};
    const double r = 0.05 * S;
    // The halo radius grows from 3r at dawn to 4.8r at dusk.
    fill_glow(scene, P, (3 + 1.8 * in.p) * r, M, a8(153));
    // Eight rays at 45-degree steps run from 1.25r out to a reach of 1.7r plus 0.25*in.pulse(4)
    // times r.
    const double reach = 1.7 + 0.25 * in.pulse(4);
    for (int i = 0; i < 8; ++i) {
      const double a = i * kPi / 4;
      stroke(scene, 0.005 * S, M.with_alpha(a8(115)), Line{polar(P, 1.25 * r, a), polar(P, reach * r, a)});
    }
    fill(scene, M, Circle{P, r});
    // Elapsed and total time appear side by side, just below the horizon line.
    clock(scene, in, tv::format_m_ss(in.t) + "  /  " + tv::format_m_ss(in.D), 0.055 * S, 0.006 * S, A.x,
          A.y + 0.02 * S, in.color("textColor"));
  }
};

class TvnHourglass final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-hourglass", "Hourglass",
                   "An elegant hourglass \u2014 the top sand drains into the bottom as the song plays.", "#d6b06a",
                   "mood:calm", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-right", "Size", 220, 100, 480,
                          {{"frameColor", "Frame", "#a8a29e"},
                           {"sandColor", "Sand", "#d6b06a"},
                           {"glassColor", "Glass", "#e7e5e4"},
                           {"textColor", "Text", "#fafaf9"}},
                          "montserrat");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 60.0);
    const double bw = 0.62 * S;
    // The box is bw = 0.62*S wide. h is half of that, so cx = o.x + h is the box centre, and n is
    // the half-width of the glass neck at yw.
    const tv::BoxOrigin o = in.place(bw, 1.16 * S);
    const double h = 0.31 * S, cx = o.x + h, y = o.y, yw = y + 0.5 * S, yb = y + S, n = 0.06 * bw;
    // A closed six-point outline: top edge, sloping in to the neck, out to the bottom edge, and
    // back through the neck on the left.
    const BezPath glass = polyline({{cx - h, y}, {cx + h, y}, {cx + n, yw}, {cx + h, yb}, {cx - h, yb}, {cx - n, yw}},
                                   true);
    fill(scene, in.color("glassColor", a8(31)), glass);
    const Color sand = in.color("sandColor", a8(230));
    // u is the share of sand still on top. Both chambers are skipped below 0.001 so no degenerate
    // polygon is filled, and fmax guards each division.
    const double u = 1 - in.p;
    if (u > 0.001) {
      // The top surface ys drops half the glass height as p goes from 0 to 1. hs shrinks linearly
      // from h at the rim toward the neck; for example, p=0.5 gives ys = y + 0.25*S and hs =
      // 0.5*h.
      const double ys = y + (1 - u) * 0.5 * S;
      const double hs = (yw - ys) * h / std::fmax(yw - y, 0.001);
      fill(scene, sand, polyline({{cx - hs, ys}, {cx + hs, ys}, {cx + n, yw}, {cx - n, yw}}, true));
    }
    if (in.p > 0.001) {
      // The bottom pile rises from yb toward the neck, and its top half-width hl grows with the
      // pile's height. At p=0.5, yl = yb - 0.25*S and hl = 0.5*h.
      const double yl = yb - 0.5 * S * in.p;
      const double hl = (yb - yl) * h / std::fmax(yb - yw, 0.001);
      fill(scene, sand, polyline({{cx - hl, yl}, {cx + hl, yl}, {cx + h, yb}, {cx - h, yb}}, true));
      if (in.p < 0.999) {
        // The falling stream flashes every half beat. With E = B/2, the position of f within each
        // interval gives alpha 1.0 at its start, decaying by the fifth power toward 0.4. The
        // stream is hidden once p reaches 0.999, and fmax keeps its end from rising above the
        // neck.
        const double E = in.B / 2;
        const double a = 0.4 + 0.6 * powi(1 - std::fmod(in.f, E) / E, 5);
        stroke(scene, 0.012 * S, sand.with_alpha(round255(a)), Line{{cx, yw}, {cx, std::fmax(yl, yw)}});
      }
    }
    const Color frame = in.color("frameColor");
    stroke(scene, 0.02 * S, frame, glass);
    // Caps are drawn at the top and bottom edges, slightly wider than the glass at 1.12*h each
    // side.
    for (const double yc : {y, yb})
      fill(scene, frame, rounded(cx - 1.12 * h, yc - 0.02 * S, cx + 1.12 * h, yc + 0.02 * S, 0.02 * S));
    clock(scene, in, tv::format_m_ss(in.t), 0.1 * S, 0.008 * S, cx, yb + 0.05 * S, in.color("textColor"));
  }
};

class TvnGrowingVine final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-growing-vine", "Growing Vine",
                   "A curved vine draws itself across an edge with progress, sprouting leaves as it grows.", "#65a30d",
                   "mood:calm", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-center", "Length", 540, 200, 900,
                          {{"vineColor", "Vine", "#4d7c0f"},
                           {"leafColor", "Leaf", "#65a30d"},
                           {"tipColor", "Tip bud", "#a3e635"},
                           {"textColor", "Text", "#fafaf9"}},
                          "poppins");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 120.0);
    // The box height is 0.256*S, which is 1.6k with k = 0.16*S. The vine's baseline y0 sits at
    // 0.8k, mid-box.
    const tv::BoxOrigin o = in.place(S, 0.256 * S);
    const double k = 0.16 * S, y0 = o.y + 0.8 * k, A = 0.45 * k;
    const double s = 0.06 * k * std::sin(kPi * in.f / in.B);
    const double p = in.p;
    // V maps u from 0 to 1 to a point on the vine. x advances linearly across S, while y follows
    // three full sine waves whose amplitude grows from 0.5A at the start to A at the end. A slow
    // cosine sway s bends the whole vine with the beat.
    auto V = [&](double u) -> Point {
      return {o.x + u * S, y0 - (0.5 + 0.5 * u) * A * std::sin(6 * kPi * u) + s * std::cos(2 * kPi * u)};
    };
    // The stroke has n = floor(64p) segments at multiples of 1/64, so it ends at the last multiple
    // at or below p. At p=0 the loop still runs once and the single segment ends at V(0).
    const uint64_t n = to_u64(std::floor(64 * p));
    BezPath vine;
    vine.move_to(V(0));
    for (uint64_t i = 1; i <= std::max<uint64_t>(n, 1); ++i) vine.line_to(V(std::fmin(static_cast<double>(i) / 64, p)));
    stroke(scene, 0.07 * k, in.color("vineColor"), std::move(vine));
    const Color leaf = in.color("leafColor", a8(235));
    // Six leaves sit at fixed positions and appear once p passes each one. Each grows over the
    // next 1/6 of progress to its full size of 0.4k; for example, the 0.12 leaf is half size at p
    // ≈ 0.203. The sign of d makes alternate leaves curl to opposite sides.
    const double at[] = {0.12, 0.28, 0.44, 0.6, 0.76, 0.9};
    for (int j = 0; j < 6; ++j) {
      if (at[j] > p) continue;
      const Point P = V(at[j]);
      const double e = 0.4 * k * clamp_safe(6 * (p - at[j]), 0.0, 1.0);
      const double d = j % 2 == 1 ? e : -e;
      BezPath path;
      path.move_to(P);
      // Each leaf is two quadratic curves, out to 1.1e along x and back to its base point.
      path.quad_to({P.x + 0.5 * e, P.y - 0.9 * d}, {P.x + 1.1 * e, P.y - 0.2 * d});
      path.quad_to({P.x + 0.6 * e, P.y + 0.3 * d}, P);
      path.close();
      fill(scene, leaf, std::move(path));
    }
    // The tip bud sits at V(p), pulses with in.pulse(4), and carries the clock 0.7k above it, so
    // the text travels with the growth.
    const Point T = V(std::fmax(p, 0.001));
    const Color tip = in.color("tipColor");
    fill_glow(scene, T, 0.3 * k, tip, a8(153));
    fill(scene, tip, Circle{T, 0.09 * k * (1 + 0.4 * in.pulse(4))});
    clock(scene, in, tv::format_m_ss(in.t), 0.32 * k, 0.01 * k, T.x, T.y - 0.7 * k, in.color("textColor"));
  }
};

class TvnTideLine final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-tide-line", "Tide Line",
                   "Gentle waves rise inside a tall glass column as the song plays, swaying with the beat.", "#38bdf8",
                   "mood:calm", "energy:low", "topic:water");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-left", "Height", 320, 140, 600,
                          {{"waterColor", "Water", "#38bdf8"},
                           {"deepColor", "Deep", "#0369a1"},
                           {"glassColor", "Glass", "#cbd5e1"},
                           {"textColor", "Text", "#f0f9ff"}},
                          "montserrat");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const double w = 0.3 * S;
    // The column is 0.3*S wide and S tall. Its corner radius is about a third of its width, so the
    // ends read as rounded.
    const tv::BoxOrigin o = in.place(w, S);
    const double x = o.x, y = o.y;
    const RoundedRect column = rounded(x, y, x + w, y + S, 0.32 * w);
    const Color glass = in.color("glassColor");
    fill(scene, glass.with_alpha(a8(26)), column);
    // Until pop_layer, everything drawn is clipped to the rounded column, so wave crests never
    // spill past its corners.
    scene.push_layer({}, 1.0f, Affine::identity(), column);
    // yl is the still-water level, rising from the bottom at p=0 to the top at p=1. q from
    // in.beats() drives the wave phase psi and a bob b of up to half the amplitude a.
    const double yl = y + (1 - in.p) * S, q = in.beats(), a = 0.06 * w, psi = 0.8 * kPi * q;
    const double b = 0.5 * a * std::sin(1.5 * kPi * q);
    BezPath water;
    water.move_to({x, y + S});
    water.line_to({x, yl});
    for (int j = 0; j <= 40; ++j) {
      const double u = j / 40.0;
      // The surface sums two sines over 2 and 3.5 wavelengths that shift in opposite directions as
      // psi changes. The bob b then lifts or lowers the whole surface together.
      water.line_to({x + u * w, yl - a * std::sin(4 * kPi * u + psi) - 0.5 * a * std::sin(7 * kPi * u - psi) - b});
    }
    water.line_to({x + w, y + S});
    water.close();
    // The gradient runs from the water colour at the level down to the deep colour at the bottom.
    fill(scene, linear({x, yl}, {x, y + S}, in.color("waterColor", a8(217)), in.color("deepColor", a8(242))),
         std::move(water));
    scene.pop_layer();
    stroke(scene, 0.04 * w, glass.with_alpha(a8(204)), column);
    // Three tick marks sit on the right side at one quarter, one half and three quarters of the
    // height.
    for (const double yk : {y + S / 4, y + S / 2, y + 3 * S / 4})
      stroke(scene, 0.02 * w, glass.with_alpha(a8(102)), Line{{x + 0.6 * w, yk}, {x + 0.92 * w, yk}});
    clock(scene, in, tv::format_m_ss(in.t), 0.28 * w, 0.01 * w, x + 0.5 * w, y + S + 0.12 * w,
          in.color("textColor"));
  }
};

// One petal pointing up from c at angle 0, turned clockwise by theta, scaled by s.
void lotus_petal_path(Scene& scene, Point c, double s, double theta, double a, Color colour) {
  // The petal is built with its base at the origin and tip at (0, -a), where a is its length
  // before scaling by s. The two mirrored cubic curves make it symmetric about its axis.
  BezPath petal;
  petal.move_to({0, 0});
  petal.curve_to({0.34 * a, -0.4 * a}, {0.34 * a, -0.8 * a}, {0, -a});
  petal.curve_to({-0.34 * a, -0.8 * a}, {-0.34 * a, -0.4 * a}, {0, 0});
  petal.close();
  const double cs = std::cos(theta), sn = std::sin(theta);
  const Affine m{s * cs, s * sn, -s * sn, s * cs, c.x, c.y};
  scene.fill(render::FillRule::NonZero, m, colour, std::nullopt, std::move(petal));
}

class TvnLotusBloom final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-lotus-bloom", "Lotus Bloom",
                   "A lotus whose petals open progressively with the song; the timecode rests at its heart.",
                   "#f9a8d4", "mood:romantic", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-right", "Size", 240, 120, 520,
                          {{"petalColor", "Petal", "#f9a8d4"},
                           {"innerColor", "Inner", "#fbcfe8"},
                           {"centerColor", "Center", "#fde68a"},
                           {"textColor", "Text", "#7c2d51"}},
                          "poppins", slider_field({}, "petals", "Petals", 8, 5, 14, 1, "Layout"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(S, S);
    const Point c{o.x + 0.5 * S, o.y + 0.5 * S};
    const double R = 0.42 * S;
    // The petal count is clamped to the slider's 5 to 14 range, whatever value in.count returns.
    const uint64_t n = std::clamp<uint64_t>(in.count("petals"), 5, 14);
    const double nd = static_cast<double>(n);
    // s is a breathing scale of ±2% applied to every petal through the petal transform.
    const double s = 1 + 0.02 * std::sin(kPi * in.f / in.B);
    // open counts how many petals' worth of progress has passed, and m = ceil(open) petals are at
    // least partly open. With 8 petals at p=0.3: open = 2.4 and m = 3. Petals 0 and 1 are full
    // (b=1). Petal 2 has b = 0.4, giving length 0.67R and alpha 0.71. The other five stay faint
    // 0.45R buds.
    const double open = in.p * nd;
    const uint64_t m = to_u64(clamp_safe(std::ceil(open), 0.0, nd));
    const Color petal = in.color("petalColor");
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Petal 0 points straight up and the rest follow clockwise at equal angles.
      const double th = 2 * kPi * di / nd;
      if (i < m) {
        const double b = clamp_safe(open - di, 0.0, 1.0);
        lotus_petal_path(scene, c, s, th, (0.45 + 0.55 * b) * R, petal.with_alpha(round255(0.55 + 0.4 * b)));
      } else {
        lotus_petal_path(scene, c, s, th, 0.45 * R, petal.with_alpha(a8(31)));
      }
    }
    // Inner petals are offset half a step to sit between the outer ones. They grow from 0.3R to
    // 0.65R, and their alpha rises from 0.4 to 0.8 with progress.
    const Color inner = in.color("innerColor", round255(0.4 + 0.4 * in.p));
    for (uint64_t i = 0; i < n; ++i)
      lotus_petal_path(scene, c, s, 2 * kPi * (static_cast<double>(i) + 0.5) / nd, (0.3 + 0.35 * in.p) * R, inner);
    const Color centre = in.color("centerColor");
    fill_glow(scene, c, 0.4 * R, centre, a8(230));
    fill(scene, centre, Circle{c, 0.18 * R});
    if (in.on("showText")) {
      const TextLayout l = centred_text(in, tv::format_m_ss(in.t), 0.09 * S, 0);
      // The top is shifted up by half the layout height so the clock is centred on the flower's
      // heart.
      draw_centred(scene, l, in, c.x, c.y - l.height / 2, in.color("textColor"));
    }
  }
};

class TvnSeasonRing final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-season-ring", "Season Ring",
                   "A four-season ring with a leaf marker orbiting once across the whole song.", "#84cc16",
                   "mood:nostalgic", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("top-left", "Size", 220, 110, 480,
                          {{"springColor", "Spring", "#84cc16"},
                           {"summerColor", "Summer", "#facc15"},
                           {"autumnColor", "Autumn", "#ea580c"},
                           {"winterColor", "Winter", "#93c5fd"}},
                          "montserrat");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const tv::BoxOrigin o = in.place(S, S);
    const Point c{o.x + S / 2, o.y + S / 2};
    const double R = 0.4 * S, w = 0.085 * S;
    const Color seasons[4] = {in.color("springColor"), in.color("summerColor"), in.color("autumnColor"),
                              in.color("winterColor")};
    for (int i = 0; i < 4; ++i) {
      std::vector<Point> pts;
      // Each quarter is a 41-point polyline. The first starts at the top (-pi/2) and each runs
      // clockwise on screen, so spring spans top to right and winter spans left to top.
      for (int j = 0; j <= 40; ++j) pts.push_back(polar(c, R, -kPi / 2 + i * kPi / 2 + (j / 40.0) * (kPi / 2)));
      stroke(scene, w, seasons[i].with_alpha(a8(217)), polyline(pts));
    }
    // The marker starts at the top and completes one clockwise orbit by p=1. Its bob adds 0.2*w
    // with the beat.
    const double a = 2 * kPi * in.p - kPi / 2;
    const Point M{c.x + R * std::cos(a), c.y + R * std::sin(a) + 0.2 * w * std::sin(kPi * in.f / in.B)};
    // k picks the current quarter's colour for the glow. The min keeps p=1, where floor gives 4,
    // on winter instead of indexing past the array.
    const int k = std::min(static_cast<int>(std::floor(4 * in.p)), 3);
    fill_glow(scene, M, 1.6 * w, seasons[k], a8(179));
    const double L = 1.3 * w;
    BezPath leaf;
    leaf.move_to({0, -L});
    leaf.quad_to({0.7 * L, -0.2 * L}, {0, L});
    leaf.quad_to({-0.7 * L, -0.2 * L}, {0, -L});
    leaf.close();
    // The schema declares only the four season colours, so the leaf and the clock both use this
    // fixed near-white.
    const Color white = Color::rgba8(0xfa, 0xfa, 0xf9);
    // The leaf points up in local space at the origin. Rotating by a + pi/2 turns it to point
    // outward from the ring's centre wherever the marker is.
    scene.fill(render::FillRule::NonZero, Affine::translate(M.x, M.y) * Affine::rotate(a + kPi / 2), white,
               std::nullopt, std::move(leaf));
    if (in.on("showText")) {
      const TextLayout l = centred_text(in, tv::format_m_ss(in.t), 0.13 * S, 0.004 * S);
      draw_centred(scene, l, in, c.x, c.y - l.height / 2, white.with_alpha(a8(230)));
    }
  }
};

class TvnFireflyJar final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-firefly-jar", "Firefly Jar",
                   "Fireflies in a jar light up one-by-one with progress, drifting and pulsing on the beat.",
                   "#fde047", "mood:dreamy", "energy:mid");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-right", "Size", 240, 120, 500,
                          {{"glowColor", "Firefly", "#fde047"},
                           {"jarColor", "Jar", "#bbf7d0"},
                           {"lidColor", "Lid", "#a8a29e"},
                           {"textColor", "Text", "#1c1917"}},
                          "montserrat", slider_field({}, "count", "Fireflies", 16, 6, 36, 1, "Layout"));
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double S = std::fmax(in.num("size"), 80.0);
    const double J = 0.7 * S;
    const tv::BoxOrigin o = in.place(J, 1.1 * S);
    const double x = o.x, y = o.y;
    const uint64_t n = std::clamp<uint64_t>(in.count("count"), 6, 36);
    // lit = ceil(p*n) capped at n, so the first firefly lights as soon as p exceeds 0. For
    // example, 16 fireflies at p=0.5 light 8, and at p=0.51 light 9.
    const uint64_t lit = std::min<uint64_t>(n, to_u64(std::ceil(in.p * static_cast<double>(n))));
    const RoundedRect body = rounded(x, y + 0.12 * S, x + J, y + S, 0.12 * S);
    const Color jar = in.color("jarColor"), glow = in.color("glowColor");
    fill(scene, jar.with_alpha(a8(26)), body);
    scene.push_layer({}, 1.0f, Affine::identity(), body);
    for (uint64_t i = 0; i < n; ++i) {
      const double di = static_cast<double>(i);
      // Each firefly's home spot is fixed by hash01 of its index. Slow sine and cosine terms in
      // in.f, offset per index, make it drift, and the body layer clips any drift outside the jar.
      const Point P{x + J * (0.12 + 0.76 * hash01(2.3 * di)) + 0.06 * J * std::sin(0.01 * in.f + di),
                    y + 0.18 * S + 0.76 * S * (0.1 + 0.8 * hash01(4.7 * di)) +
                        0.038 * S * std::cos(1.7 * di + 0.008 * in.f)};
      if (i < lit) {
        // b swings between 0.5 and 1 once every B of f. It is offset by the index, so the
        // fireflies pulse out of step with one another.
        const double b = 0.5 + 0.5 * (0.5 + 0.5 * std::sin(di + 2 * kPi * in.f / in.B));
        fill_glow(scene, P, 0.05 * S * (0.7 + 0.6 * b), glow, quantize_alpha(std::fmin(0.85 * b, 1.0)));
        fill(scene, glow.with_alpha(a8(242)), Circle{P, 0.012 * S});
      } else {
        fill(scene, glow.with_alpha(a8(26)), Circle{P, 0.01 * S});
      }
    }
    scene.pop_layer();
    stroke(scene, 0.018 * S, jar.with_alpha(a8(204)), body);
    fill(scene, in.color("lidColor"), rounded(x + 0.12 * J, y, x + 0.88 * J, y + 0.12 * S, 0.036 * S));
    if (in.on("showText")) {
      const TextLayout l = centred_text(in, tv::format_m_ss(in.t), 0.0744 * S, 0);
      // The clock is centred vertically inside the 0.12*S lid band rather than below the jar.
      draw_centred(scene, l, in, x + J / 2, y + (0.12 * S - l.height) / 2, in.color("textColor"));
    }
  }
};

class TvnMountainDial final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-mountain-dial", "Mountain Sun Dial",
                   "A minimal mountain ridge swept by a sundial shadow edge that tracks progress.", "#fcd34d",
                   "mood:warm", "energy:low");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-center", "Width", 520, 220, 900,
                          {{"lightColor", "Lit ridge", "#fcd34d"},
                           {"shadowColor", "Shadowed", "#44403c"},
                           {"skyColor", "Sky glow", "#fb923c"},
                           {"textColor", "Text", "#fafaf9"}},
                          "oswald");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Z = std::fmax(in.num("size"), 160.0);
    const double Hd = 0.34 * Z;
    const tv::BoxOrigin o = in.place(Z, Hd);
    // e is the x position of the shadow edge, sweeping from the left end at p=0 to the right end
    // at p=1.
    const double x = o.x, y = o.y, yb = y + Hd, e = x + in.p * Z;
    BezPath ridge;
    ridge.move_to({x, yb});
    for (int k = 0; k <= 80; ++k) {
      const double u = k / 80.0;
      // The ridge profile depends only on u, never on time, so the mountains stay still while only
      // the edge moves.
      const double h = clamp_safe(0.5 + 0.5 * (0.45 * std::sin(4 * kPi * u) + 0.22 * std::sin(10 * kPi * u + 1.3) +
                                               0.1 * std::sin(18 * kPi * u + 0.6)),
                                  0.05, 0.95);
      ridge.line_to({x + u * Z, yb - h * Hd});
    }
    ridge.line_to({x + Z, yb});
    ridge.close();
    const Color sky = in.color("skyColor"), light = in.color("lightColor");
    // The sky gradient fades from fully transparent at the top to a faint glow at the ridge base.
    fill(scene, linear({x, y}, {x, yb}, sky.with_alpha(0.0f), sky.with_alpha(a8(56))), Rect{x, y, x + Z, yb});
    fill(scene, in.color("shadowColor", a8(242)), ridge);
    // The ridge is first filled entirely in shadow. The lit gradient is then clipped to the ridge
    // and covers only x through e, so the part left of the edge reads as lit.
    scene.push_layer({}, 1.0f, Affine::identity(), ridge);
    fill(scene, linear({x, yb}, {e, y}, light.with_alpha(a8(242)), light.with_alpha(a8(140))),
         Rect{x, y - Hd, e, yb});
    scene.pop_layer();
    // The edge line's width pulses by up to half again with in.pulse(4). It starts slightly above
    // the box top.
    stroke(scene, 0.004 * Z * (1 + 0.5 * in.pulse(4)), light.with_alpha(a8(153)), Line{{e, y - 0.1 * Hd}, {e, yb}});
    // The clock follows the edge but is clamped between 8% and 92% of the width, so the text does
    // not hang past the ends.
    clock(scene, in, tv::format_m_ss(in.t), 0.3 * Hd, 0.01 * Hd, clamp_safe(e, x + 0.08 * Z, x + 0.92 * Z),
          y - 0.18 * Hd, in.color("textColor"));
  }
};

class TvnRainGauge final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    return organic("tvn-rain-gauge", "Rain Gauge", "A slim gauge filling with rippling water, a droplet falling on every beat.",
                   "#60a5fa", "mood:calm", "energy:low", "topic:water");
  }
  ConfigSchema schema() const override {
    return organic_schema("bottom-left", "Height", 340, 160, 620,
                          {{"waterColor", "Water", "#60a5fa"},
                           {"gaugeColor", "Gauge", "#94a3b8"},
                           {"dropColor", "Droplet", "#bfdbfe"},
                           {"textColor", "Text", "#f0f9ff"}},
                          "oswald");
  }
  void render(Scene& scene, const FrameContext& ctx) const override {
    const Inputs in(ctx);
    const double Hg = std::fmax(in.num("size"), 100.0);
    const double c = 0.22 * Hg;
    // The box is 2.4c wide. The tube spans 0.4c to 1.4c, one c wide, leaving room on the right for
    // ticks. yw is the water level, rising from the bottom as p grows.
    const tv::BoxOrigin o = in.place(2.4 * c, 1.12 * Hg);
    const double x = o.x, y = o.y, xl = x + 0.4 * c, xr = x + 1.4 * c, yw = y + (1 - in.p) * Hg;
    const RoundedRect tube = rounded(xl, y, xr, y + Hg, 0.18 * c);
    const Color gauge = in.color("gaugeColor"), water = in.color("waterColor");
    fill(scene, gauge.with_alpha(a8(26)), tube);
    scene.push_layer({}, 1.0f, Affine::identity(), tube);
    // The swell amplitude never drops below 0.4 of its scale plus the pulse, so the surface always
    // ripples a little.
    const double swell = 0.08 * c * (in.pulse(5) + 0.4);
    BezPath path;
    path.move_to({xl, y + Hg});
    path.line_to({xl, yw});
    for (int j = 0; j <= 24; ++j) {
      const double u = j / 24.0;
      path.line_to({xl + u * c, yw - swell * std::sin(4 * kPi * u + kPi * in.f / in.B)});
    }
    path.line_to({xr, y + Hg});
    path.close();
    fill(scene, linear({xl, yw}, {xl, y + Hg}, water.with_alpha(a8(179)), water.with_alpha(a8(242))),
         std::move(path));
    scene.pop_layer();
    stroke(scene, 0.06 * c, gauge.with_alpha(a8(217)), tube);
    for (int k = 0; k <= 10; ++k) {
      const double yk = y + (k / 10.0) * Hg;
      const bool major = k % 5 == 0;
      stroke(scene, 0.05 * c, gauge.with_alpha(major ? a8(230) : a8(128)),
             Line{{xr, yk}, {xr + (major ? 0.55 : 0.32) * c, yk}});
    }
    // The droplet falls from the tube top to the water surface as in.phase() advances, at the
    // tube's centre line (0.9c). It is hidden within 0.2c of the surface, and at p=1 it never
    // shows because the water has reached the top.
    const double dy = y + in.phase() * (yw - y), dx = x + 0.9 * c;
    if (dy < yw - 0.2 * c) {
      const double J = 0.16 * c;
      BezPath drop;
      drop.move_to({dx, dy - 1.4 * J});
      drop.quad_to({dx + J, dy}, {dx, dy + J});
      drop.quad_to({dx - J, dy}, {dx, dy - 1.4 * J});
      drop.close();
      fill(scene, in.color("dropColor", a8(230)), std::move(drop));
    }
    // The label combines the rounded percentage with format_m_ss_cc of t; for example, p=0.456
    // shows 46%.
    const std::string text = fmt::format("{}%  \u00b7  {}", to_i64(std::round(100 * in.p)), tv::format_m_ss_cc(in.t));
    clock(scene, in, text, 0.46 * c, 0.01 * c, x + 0.9 * c, y + Hg + 0.12 * c, in.color("textColor"));
  }
};

}  // namespace

// Appends one instance of each Organic visual in a fixed order, handing ownership to the list
// through unique_ptr.
void add_tvpack_nature(TimeVisualList& out) {
  out.push_back(std::make_unique<TvnMoonPhase>());
  out.push_back(std::make_unique<TvnSunArc>());
  out.push_back(std::make_unique<TvnHourglass>());
  out.push_back(std::make_unique<TvnGrowingVine>());
  out.push_back(std::make_unique<TvnTideLine>());
  out.push_back(std::make_unique<TvnLotusBloom>());
  out.push_back(std::make_unique<TvnSeasonRing>());
  out.push_back(std::make_unique<TvnFireflyJar>());
  out.push_back(std::make_unique<TvnMountainDial>());
  out.push_back(std::make_unique<TvnRainGauge>());
}

}  // namespace melvox::component

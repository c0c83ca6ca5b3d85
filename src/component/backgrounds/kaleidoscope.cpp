// A kaleidoscope: pie slices around the centre, two soft blooms each, neighbours in different
// blend modes, the wheel turning once every so many beats.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using namespace classic_bg;

// Normalisation stops at 24; a raw configuration may ask for more, but not without end.
constexpr uint32_t kMaxSlices = 360;

render::Color on_grid(render::Color c) {
  return {quantize_channel(c.r), quantize_channel(c.g), quantize_channel(c.b), c.a};
}

class Kaleidoscope final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "kaleidoscope", "Kaleidoscope",
        "Mirrored slices of shifting color rotating in time with the song. Hypnotic geometric trip.");
    m.category = "Abstract";
    m.accent = "#22d3ee";
    m.tags = {"mood:dreamy", "mood:mysterious", "energy:mid", "format:music", "topic:abstract"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "colorA", "Color A", "#22d3ee", "Colors");
    f = color_field(std::move(f), "colorB", "Color B", "#f472b6", "Colors");
    f = color_field(std::move(f), "colorC", "Color C", "#facc15", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#06040b", "Colors");
    f = slider_field(std::move(f), "slices", "Slices", 10, 4, 24, 2, "Layout");
    f = slider_field(std::move(f), "beatsPerTurn", "Beats / turn", 16, 4, 64, 1, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const render::Color colours[3] = {on_grid(read_color(cfg, "colorA")), on_grid(read_color(cfg, "colorB")),
                                      on_grid(read_color(cfg, "colorC"))};
    const render::Color bg = read_color(cfg, "bgColor");

    // The slice count is rounded, then held between 2 and kMaxSlices.
    uint32_t n = std::max<uint32_t>(to_u32(std::round(read_number(cfg, "slices"))), 2);
    n = std::min(n, kMaxSlices);
    // Here u is the angle of one slice, not unit(ctx). At 10 slices it is 36°.
    const double u = 2.0 * std::numbers::pi / n;
    const double phi = turn_angle(f, B, read_number(cfg, "beatsPerTurn"));
    // R is 0.75 of the diagonal, wider than the half-diagonal needed to reach the corners from the
    // centre.
    const double R = 0.75 * std::sqrt(W * W + H * H);

    // The wedge runs from the origin to six chords spanning angles 0..u at radius R. Even at n = 2
    // the chords stay at least R·cos(π/12), about 0.72 of the diagonal, from the centre, so the
    // corners are still covered.
    render::BezPath wedge;
    wedge.move_to(0, 0);
    for (int k = 0; k <= 6; ++k) {
      const double a = k * u / 6.0;
      wedge.line_to(R * std::cos(a), R * std::sin(a));
    }
    wedge.close();

    fill_frame(scene, W, H, bg);

    // The blooms fill this rectangle in wedge-local coordinates, and the layer's wedge clip cuts
    // it to the slice.
    const render::Rect bloom_area{0, -R, R, R};
    for (uint32_t i = 0; i < n; ++i) {
      // Slice i is rotated to i·u + phi about the frame centre, so the whole wheel turns by phi.
      const double a = i * u + phi;
      const double ca = std::cos(a), sa = std::sin(a);
      const render::Affine T{ca, sa, -sa, ca, W / 2, H / 2};
      // Blend modes alternate by parity. For even n every neighbouring pair differs; for odd n the
      // last and first slices are both Screen.
      const render::Mix mix = i % 2 == 0 ? render::Mix::Screen : render::Mix::Lighten;
      // The layer is clipped to the wedge placed by T, and each slice composites at 0.85 opacity.
      scene.push_layer(render::BlendMode{mix, render::Compose::SrcOver}, 0.85f, T, wedge);

      // The two blooms take colours i % 3 and (i + 1) % 3, so within one slice they are always
      // different colours.
      const render::Color first = colours[i % 3];
      // The bloom centres are in wedge-local coordinates and are drawn with T, so they turn with
      // their slice.
      const render::Point c1{0.4 * R, 0.18 * R};
      scene.fill(render::FillRule::NonZero, T,
                 centred_radial(c1, 0.5 * R, {{0.0f, first.with_alpha(230 / 255.0f)}, {1.0f, first.with_alpha(0.0f)}}),
                 std::nullopt, bloom_area);

      const render::Color second = colours[(i + 1) % 3];
      const render::Point c2{0.7 * R, 0.3 * R};
      scene.fill(
          render::FillRule::NonZero, T,
          centred_radial(c2, 0.35 * R, {{0.0f, second.with_alpha(217 / 255.0f)}, {1.0f, second.with_alpha(0.0f)}}),
          std::nullopt, bloom_area);

      // Each slice pushes one layer and pops it here, which keeps the layer stack balanced.
      scene.pop_layer();
    }

    draw_vignette(scene, W, H, bg, 0.85);
  }
};

}  // namespace

void add_kaleidoscope(BackgroundList& out) { out.push_back(std::make_unique<Kaleidoscope>()); }

}  // namespace melvox::component

// A lava lamp from the front: seven soft blobs in three colours circling the middle on
// interleaved paths, a fixed angle per beat.
#include <cmath>
#include <memory>
#include <numbers>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using namespace classic_bg;

// Draws a backdrop, seven soft glows inside a pushed layer, then a vignette in the backdrop
// colour. Each blob's centre follows a sine in x and a cosine in y at different whole multiples of
// one shared phase, so the paths differ and cross. That phase grows with the frame count measured
// in beats, so the drift keeps the tempo. The component keeps no state, so every frame comes from
// the frame context and config alone.
class LavaLamp final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "lava-lamp", "Lava Lamp",
        "Fat color blobs drift and merge in slow tempo. Trippy and warm — perfect for psychedelia and dreampop.");
    m.category = "Abstract";
    m.accent = "#f43f5e";
    m.tags = {"mood:dreamy", "mood:warm",      "energy:low",     "format:music",
              "format:podcast", "topic:retro", "topic:abstract"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "blobA", "Blob A", "#f43f5e", "Colors");
    f = color_field(std::move(f), "blobB", "Blob B", "#a855f7", "Colors");
    f = color_field(std::move(f), "blobC", "Blob C", "#f59e0b", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#0c0414", "Colors");
    f = slider_field(std::move(f), "size", "Blob size", 55, 20, 100, 1, "Layout");
    f = slider_field(std::move(f), "speed", "Drift speed", 1.0, 0.25, 4.0, 0.25, "Motion");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const render::Color blob[3] = {read_color(cfg, "blobA"), read_color(cfg, "blobB"), read_color(cfg, "blobC")};
    const render::Color bg = read_color(cfg, "bgColor");

    // Phase in radians, 0.2 per beat times speed; at speed 1, ten beats in, C = 2.
    const double C = f / B * read_number(cfg, "speed") * 0.2;
    // Glow radius in units; the default size 55 gives 27.5 units.
    const double r = unit(ctx) * read_number(cfg, "size") * 0.5;

    fill_frame(scene, W, H, bg);

    // The blobs go inside this layer, and it is popped before the vignette, so the vignette is
    // drawn outside it.
    push_screen_layer(scene, W, H);
    for (int i = 0; i < 7; ++i) {
      // Even start angles keep the seven blobs spread out; x uses multipliers 2, 3, 4 and y uses
      // 4, 5, 3 as i steps, and centres stay within 22% to 78% of each side.
      const double theta = 2.0 * std::numbers::pi * i / 7.0;
      const double x = (50.0 + 28.0 * std::sin((i % 3 + 2) * C + theta)) / 100.0 * W;
      const double y = (50.0 + 28.0 * std::cos(theta + 1.7 + ((i + 1) % 3 + 3) * C)) / 100.0 * H;
      // i % 3 gives colour A to blobs 0, 3 and 6, B to blobs 1 and 4, and C to blobs 2 and 5.
      const render::Color col = blob[i % 3];
      fill_radial_glow(scene, x, y, r,
                       {{0.0f, col.with_alpha(217 / 255.0f)},
                        {0.5f, col.with_alpha(102 / 255.0f)},
                        {1.0f, col.with_alpha(0.0f)}});
    }
    scene.pop_layer();

    draw_vignette(scene, W, H, bg, 0.85);
  }
};

}  // namespace

// Adds one instance to the caller's list.
void add_lava_lamp(BackgroundList& out) { out.push_back(std::make_unique<LavaLamp>()); }

}  // namespace melvox::component

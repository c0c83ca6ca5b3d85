// Digital rain: columns of hexadecimal glyphs falling in sweeps that restart on every beat
// period, bright heads and fading trails.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "component/backgrounds/classic_common.hpp"
#include "component/drawkit.hpp"
#include "component/packs.hpp"
#include "component/templates/classic_config.hpp"
#include "component/text.hpp"
#include "util/numeric.hpp"

namespace melvox::component {

namespace {

using classic::read_color;
using classic::read_number;
using namespace classic_bg;

// Draws a backdrop and a grid of 48 columns by 28 rows of single hex glyphs. Each column that
// passes the density test gets a start row, a fall rate and a trail length from hashes of its
// index. Its head row moves with the fraction of the current sweep period, so every column
// restarts its sweep at the same moment. Glyphs are laid out once per frame and reused by every
// cell, and the glyph a cell shows changes every two frames.
constexpr std::string_view kGlyphs = "0123456789ABCDEF";
constexpr int kColumns = 48;
// Cell sizes are the frame divided by these counts, so cells stretch with the aspect ratio.
constexpr int kRows = 28;

class MatrixRain final : public Background {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make(
        "matrix-rain", "Matrix Rain",
        "Cascading green glyphs falling in tempo. Pure hacker-cinema vibes for anything dark and digital.");
    m.category = "Cyber";
    m.accent = "#22c55e";
    m.tags = {"mood:dark", "mood:gritty", "energy:high", "format:music", "topic:tech"};
    return m;
  }

  ConfigSchema schema() const override {
    FieldList f;
    f = color_field(std::move(f), "trailColor", "Trail", "#22c55e", "Colors");
    f = color_field(std::move(f), "leadColor", "Lead glyph", "#f0fdf4", "Colors");
    f = color_field(std::move(f), "bgColor", "Backdrop", "#020807", "Colors");
    f = slider_field(std::move(f), "speed", "Speed", 1.0, 0.25, 4.0, 0.25, "Motion");
    f = slider_field(std::move(f), "density", "Density", 0.85, 0.3, 1.0, 0.05, "Layout");
    return ConfigSchema{std::move(f)};
  }

  void render(render::Scene& scene, const FrameContext& ctx) const override {
    const json& cfg = ctx.config;
    const double W = ctx.width;
    const double H = ctx.height;
    const double f = ctx.frame;
    const double B = beat_frames(ctx);

    const render::Color trail = read_color(cfg, "trailColor");
    const render::Color lead = read_color(cfg, "leadColor");
    const render::Color bg = read_color(cfg, "bgColor");
    const double density = read_number(cfg, "density");

    fill_frame(scene, W, H, bg);

    // Sixteen layouts per frame, shared by every cell.
    const double cell_w = W / kColumns;
    const double cell_h = H / kRows;
    const float size = static_cast<float>(unit(ctx) * 2.6);
    std::vector<TextLayout> glyphs;
    glyphs.reserve(kGlyphs.size());
    for (size_t c = 0; c < kGlyphs.size(); ++c) {
      glyphs.push_back(layout_text(ctx.fonts, kGlyphs.substr(c, 1), "teko", size, 1.0f, 0.0f, false,
                                   static_cast<float>(cell_w), Alignment::Center));
    }

    // Sweep period in frames: one beat at speed 1, half a beat at speed 2. Speed is floored at
    // 0.01, so a zero setting never divides by zero.
    const double P = B / std::fmax(read_number(cfg, "speed"), 0.01);
    // Fraction of the current sweep, from 0 up to but not including 1.
    const double q = std::fmod(f, P) / P;
    // The glyph choice shifts every two frames; frames 6 and 7 share G = 3.
    const uint64_t G = to_u64(std::floor(f * 0.5));

    for (int i = 0; i < kColumns; ++i) {
      const double k = 91.345 * i;
      // Each column property reads the hash at its own multiple of 17.31 past the column seed, so
      // the properties vary apart. A column whose hash exceeds the density stays empty.
      if (hash(k + 5 * 17.31) > density) continue;
      const double v = 0.6 + 1.6 * hash(k + 17.31);
      // Head row, wrapped into 0 to 28: a start offset plus v times the sweep fraction, all times
      // the row count.
      const double h = std::fmod((hash(k + 2 * 17.31) + v * q) * kRows, static_cast<double>(kRows));
      const double L = 10.0 + std::floor(14.0 * hash(k + 3 * 17.31));
      for (int j = 0; j < kRows; ++j) {
        // d is how far row j lies behind the head, wrapping past row 0. With the head at 5.3, row
        // 5 gives 0.3 and shows the lead glyph, row 0 gives 5.3, and row 6 wraps to 27.3 and is
        // skipped unless the trail reaches that far.
        double d = h - j;
        if (d < 0) d += kRows;
        if (d > L) continue;
        // Trail alpha falls linearly to 0 at the trail end; with L = 10 and d = 5.3 it is 0.9 ×
        // 0.47 = 0.423, snapped to 108/255.
        const render::Color colour = d < 1 ? lead : trail.with_alpha(quantize_alpha(0.9 * (1.0 - d / L)));
        // The & 15 mask picks one of the 16 layouts, so it relies on kGlyphs holding exactly 16
        // characters. The factors 3 and 7 make neighbouring cells differ.
        const uint64_t index = (G + 3 * static_cast<uint64_t>(i) + 7 * static_cast<uint64_t>(j)) & 15u;
        draw_glyph_runs(scene, glyphs[index], render::Affine::translate(cell_w * i, cell_h * j), colour);
      }
    }
  }
};

}  // namespace

void add_matrix_rain(BackgroundList& out) { out.push_back(std::make_unique<MatrixRain>()); }

}  // namespace melvox::component

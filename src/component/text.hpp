#pragma once
// Text layout over the eight built-in fonts: shaping, line breaking, alignment, glyph runs.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "render/geometry.hpp"
#include "render/scene.hpp"

namespace melvox::component {

// Horizontal alignment of every line within the max width.
enum class Alignment : uint8_t { Start = 0, Center = 1, End = 2 };

// One font face, built-in or installed: its file data and index within that file, and the
// glyph outlines the rasteriser asks for (cached, safe to call from several bands at once).
class FontFace : public render::GlyphSource {
 public:
  virtual std::span<const uint8_t> data() const = 0;
  virtual uint32_t index() const = 0;
};

using FontHandle = std::shared_ptr<const FontFace>;

// One glyph of a run: id, offsets from the pen (y down) and advance, all in pixels.
struct LayoutGlyph {
  uint32_t id = 0;
  float x_offset = 0;
  float y_offset = 0;
  float advance = 0;
};

struct GlyphRun {
  FontHandle font;
  float font_size = 0;
  std::vector<int16_t> coords;  // normalised variation coordinates; empty for static faces
  double offset = 0;            // x of the run's first pen position, alignment included
  double baseline = 0;          // y of the line's baseline
  std::vector<LayoutGlyph> glyphs;  // in visual order
  double advance() const;
};

struct LayoutLine {
  std::vector<GlyphRun> runs;
  double offset = 0;    // x of the line's start after alignment
  double advance = 0;   // width of the line without trailing whitespace
  double top = 0;       // y of the line box's top
  double baseline = 0;  // y of the baseline
  double height = 0;    // line box height
};

// A laid-out block in layout coordinates: origin top left, y down.
struct TextLayout {
  std::vector<LayoutLine> lines;
  double width = 0;   // widest line, trailing whitespace excluded
  double height = 0;  // sum of the line box heights
};

// One glyph taken out of a layout, in layout coordinates.
struct PositionedGlyph {
  std::vector<int16_t> coords;
  FontHandle font;
  double x = 0;        // pen position + the glyph's x offset
  double y = 0;        // baseline + the glyph's y offset
  double advance = 0;
  uint32_t glyph_id = 0;
  float font_size = 0;
};

struct FontOption {
  std::string value;  // the font key
  std::string label;  // the family name
  friend bool operator==(const FontOption&, const FontOption&) = default;
};
void to_json(nlohmann::json& j, const FontOption& o);

// The built-in fonts by key, the installed fonts loaded for fallback, and the shaping scratch
// state. Owned by one renderer and used by one thread; layout_text needs exclusive use for the
// length of a call.
class FontRegistry {
 public:
  FontRegistry(FontRegistry&&) noexcept;
  FontRegistry& operator=(FontRegistry&&) noexcept;
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;
  ~FontRegistry();

  // The family a key lays out in: the key map's entry, else the default family (Anton's).
  const std::string& family_for(std::string_view key) const;
  const std::string& default_family() const;
  // The registered face of a family name, or null.
  FontHandle face_for_family(std::string_view family) const;
  // How many code points no built-in font has were looked up among the installed fonts
  // (each once per registry).
  size_t installed_font_lookups() const;

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  explicit FontRegistry(std::unique_ptr<Impl> impl);
  friend FontRegistry register_fonts();
  std::unique_ptr<Impl> impl_;
};

// Builds the registry over the embedded fonts, in table order.
FontRegistry register_fonts();

// The weight text is set in unless a caller asks for another: the normal weight.
inline constexpr float kDefaultWeight = 400.0f;

// Lays `text` out. Size, line height (relative to the size), letter spacing (pixels) and max
// width are 32-bit as callers pass them. Never fails; an unknown key selects Anton. `weight`
// sets the weight axis of the variable families (clamped to each one's range; static faces
// ignore it), and their runs carry the axis position as variation coordinates.
TextLayout layout_text(FontRegistry& fonts, std::string_view text, std::string_view font_key, float size,
                       float line_height, float letter_spacing, bool uppercase, float max_width,
                       Alignment alignment, float weight = kDefaultWeight);

// Every glyph of the layout, by line, run and glyph, with its own copy of the run's data.
std::vector<PositionedGlyph> collect_glyph_runs(const TextLayout& layout);

// One glyph command per run, through `transform` (layout to frame coordinates), solid colour.
void draw_glyph_runs(render::Scene& scene, const TextLayout& layout, const render::Affine& transform,
                     render::Color color);

// The eight fonts for the settings editor, in table order: key and family name.
std::vector<FontOption> font_options();

}  // namespace melvox::component

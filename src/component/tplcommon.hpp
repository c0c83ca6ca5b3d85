#pragma once
// What every pack template shares: the six leading settings, per-glyph drawing with its own
// offset, scale and rotation, and the section-line label.
#include <cstdint>
#include <string_view>

#include "component/contract.hpp"
#include "component/schema.hpp"
#include "component/text.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::component {

// Layout class of a frame; the numeric values are part of the contract.
enum class AspectClass : uint8_t { Landscape = 0, Portrait = 1, Square = 2 };

// Square when |w/h - 1| <= 0.05 (tested first), portrait when w/h < 1, else landscape;
// a zero side is landscape. Computed in 32-bit floats.
AspectClass aspect_class(uint32_t width, uint32_t height);

// A laid-out text placed in the frame.
struct TextBlock {
  TextLayout layout;
  double x = 0, y = 0;           // frame position of the layout's origin (top left)
  double width = 0, height = 0;  // the max width laid out with, and the layout's height
};

// textColor, sectionColor, accentColor, font, uppercase, fontScale, in this order.
FieldList pack_text_schema(std::string_view default_font, bool default_uppercase, std::string_view default_accent);

// Draws one glyph of `block` scaled (sx across, sy down), then rotated (radians, clockwise on
// screen) about the middle of its advance on the baseline moved by the pivot offsets, then
// moved by (dx, dy). The identity arguments draw it where draw_glyph_runs would.
void draw_glyph_transformed(render::Scene& scene, const TextBlock& block, const PositionedGlyph& glyph, double dx,
                            double dy, double sx, double sy, double rotation, double pivot_dx, double pivot_dy,
                            render::Color color);

// Draws a section line as a spaced upper-case label near the top that rises in on a spring
// and fades out over the last 16 % of the line; draws nothing while fully transparent.
void draw_section_label(render::Scene& scene, const LineContext& ctx, const json& config);

}  // namespace melvox::component

#pragma once
// The backdrop: its settings, its media source and its drawing behind a frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "media/backdrop_decode.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::media {

// How the animated background layer is blended over the backdrop (separable modes only).
// Not to be confused with render::BlendMode, the renderer's mix + compose pair.
enum class BlendMode { Normal, Screen, Multiply, Overlay, SoftLight, HardLight, Lighten, Darken, Difference };

// The renderer mix mode of a backdrop blend mode (composited source-over).
render::Mix to_render_mix(BlendMode mode);

struct BackdropConfig {
  double scrim = 0.35;       // opacity of the black rectangle over the backdrop
  double blur = 0;           // box blur radius in pixels, rounded when drawn
  double brightness = 1.0;   // multiplier of red, green and blue
  double overlay_opacity = 1.0;
  BlendMode blend = BlendMode::Screen;
  bool contain = false;      // false is cover
};

struct BackdropSource {
  std::variant<BackdropClip, BackdropStill> media;
};

// The processed image of the last drawn frame and the key it was made with.
struct BackdropImageCache {
  SharedFrame source_frame;  // held so its identity cannot be reused
  double brightness = 1, blur = 0;
  uint32_t width = 0, height = 0;
  render::Image image;
};

struct BackdropState {
  BackdropSource source;
  std::optional<BackdropImageCache> cache;
};

// An exact, case-sensitive match of a blend value; anything else is Screen.
BlendMode blend_mode_from_str(std::string_view text);

// The frame of a source at time t; null when a clip cannot produce one (the error is dropped).
SharedFrame backdrop_source_frame(BackdropSource& source, double t);

// Draws the backdrop for time t on a width x height canvas; never fails. Without a frame
// nothing is drawn.
void draw_backdrop(render::Scene& scene, BackdropState& state, const BackdropConfig& config, uint32_t width,
                   uint32_t height, double t);

// One sliding-window box blur pass over red, green and blue (alpha copied); radius >= 1.
// Both buffers are width x height RGBA.
void box_blur_pass(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width, int32_t height,
                   int32_t radius, bool horizontal);

// Opens a backdrop file for a width x height composition: an image as a still, anything else
// as a clip (contain). A path that does not exist gives no state and no error. Failures carry
// "opening backdrop image" or "opening backdrop video".
Result<std::optional<BackdropState>> open_backdrop_file(const std::string& path, bool is_image, uint32_t width,
                                                        uint32_t height);

}  // namespace melvox::media

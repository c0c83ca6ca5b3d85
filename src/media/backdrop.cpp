/*
 * Turns a backdrop source into a drawn layer: draw_backdrop takes the source's frame for time t,
 * brightens and blurs a copy of it, and draws it scaled to cover or fit the canvas with an
 * optional black scrim on top. The processed image is cached in the state and reused while the
 * same frame object, brightness, blur and size come back. open_backdrop_file builds the state that
 * draw_backdrop later updates, and blend modes are mapped from their text and onto the renderer's
 * mix.
 */
#include "media/backdrop.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "util/numeric.hpp"

namespace melvox::media {

render::Mix to_render_mix(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return render::Mix::Normal;
    case BlendMode::Screen: return render::Mix::Screen;
    case BlendMode::Multiply: return render::Mix::Multiply;
    case BlendMode::Overlay: return render::Mix::Overlay;
    case BlendMode::SoftLight: return render::Mix::SoftLight;
    case BlendMode::HardLight: return render::Mix::HardLight;
    case BlendMode::Lighten: return render::Mix::Lighten;
    case BlendMode::Darken: return render::Mix::Darken;
    case BlendMode::Difference: return render::Mix::Difference;
  }
  // Reached only for a value outside the enumerators; it falls back to Screen.
  return render::Mix::Screen;
}

BlendMode blend_mode_from_str(std::string_view text) {
  struct Entry {
    std::string_view value;
    BlendMode mode;
  };
  static constexpr Entry table[] = {
      {"normal", BlendMode::Normal},         {"screen", BlendMode::Screen},
      {"multiply", BlendMode::Multiply},     {"overlay", BlendMode::Overlay},
      {"soft-light", BlendMode::SoftLight},  {"hard-light", BlendMode::HardLight},
      {"lighten", BlendMode::Lighten},       {"darken", BlendMode::Darken},
      {"difference", BlendMode::Difference},
  };
  for (const auto& e : table)
    if (e.value == text) return e.mode;
  return BlendMode::Screen;
}

SharedFrame backdrop_source_frame(BackdropSource& source, double t) {
  // A still returns its own shared pixels, the same object every time, so the draw cache can match
  // it; a clip's frame is copied into a new buffer on each call.
  if (auto* still = std::get_if<BackdropStill>(&source.media)) return still->pixels;
  auto& clip = std::get<BackdropClip>(source.media);
  auto frame = clip_frame_at(clip, t);
  if (!frame) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(frame->begin(), frame->end());
}

void box_blur_pass(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width, int32_t height,
                   int32_t radius, bool horizontal) {
  if (width <= 0 || height <= 0 || radius < 1) return;
  size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (source.size() < need || destination.size() < need) return;
  const int64_t n = horizontal ? width : height;
  const int64_t lines = horizontal ? height : width;
  const int64_t r = radius;
  const int64_t window = 2 * r + 1;
  for (int64_t line = 0; line < lines; ++line) {
    auto at = [&](int64_t i) -> size_t {
      // Positions past either end are clamped, repeating the edge pixel to fill the window.
      int64_t j = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
      int64_t x = horizontal ? j : line;
      int64_t y = horizontal ? line : j;
      return static_cast<size_t>(4 * (x + y * static_cast<int64_t>(width)));
    };
    int64_t sr = 0, sg = 0, sb = 0;
    for (int64_t i = -r; i <= r; ++i) {
      size_t p = at(i);
      sr += source[p];
      sg += source[p + 1];
      sb += source[p + 2];
    }
    for (int64_t j = 0; j < n; ++j) {
      size_t p = at(j);
      destination[p] = static_cast<uint8_t>(sr / window);
      destination[p + 1] = static_cast<uint8_t>(sg / window);
      destination[p + 2] = static_cast<uint8_t>(sb / window);
      destination[p + 3] = source[p + 3];
      // Slide the window by adding the sample at j + r + 1 and dropping the one at j − r; as
      // source is read after destination is written, the two spans must not overlap.
      size_t add = at(j + r + 1), sub = at(j - r);
      sr += static_cast<int64_t>(source[add]) - source[sub];
      sg += static_cast<int64_t>(source[add + 1]) - source[sub + 1];
      sb += static_cast<int64_t>(source[add + 2]) - source[sub + 2];
    }
  }
}

namespace {

// Brightness, then blur, over a private copy of the frame.
render::Image process_frame(const std::vector<uint8_t>& frame, double brightness, double blur, uint32_t iw,
                            uint32_t ih) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(frame);
  // Brightness within 0.001 of 1 skips this pass. Otherwise red, green and blue are scaled,
  // rounded and clamped, so 200 × 1.5 = 300 becomes 255; alpha is kept.
  if (std::fabs(brightness - 1.0) > 0.001) {
    size_t whole = bytes->size() / 4 * 4;
    for (size_t i = 0; i < whole; i += 4)
      for (size_t c = 0; c < 3; ++c) {
        double v = std::round(static_cast<double>((*bytes)[i + c]) * brightness);
        (*bytes)[i + c] = static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, v)));
      }
  }
  // The radius rounds to whole pixels, so 0.4 means no blur; a horizontal pass into tmp and then a
  // vertical one back give a two-dimensional box blur.
  int32_t r = to_i32(std::round(blur));
  if (r > 0) {
    std::vector<uint8_t> tmp(*bytes);
    int32_t w = static_cast<int32_t>(std::min<uint32_t>(iw, INT32_MAX));
    int32_t h = static_cast<int32_t>(std::min<uint32_t>(ih, INT32_MAX));
    box_blur_pass(*bytes, tmp, w, h, r, true);
    box_blur_pass(tmp, *bytes, w, h, r, false);
  }
  render::Image image;
  image.width = iw;
  image.height = ih;
  image.pixels = std::move(bytes);
  image.alpha = 1.0f;
  return image;
}

}  // namespace

void draw_backdrop(render::Scene& scene, BackdropState& state, const BackdropConfig& config, uint32_t width,
                   uint32_t height, double t) {
  uint32_t iw = 0, ih = 0;
  if (auto* still = std::get_if<BackdropStill>(&state.source.media)) {
    iw = still->width;
    ih = still->height;
  } else {
    const auto& clip = std::get<BackdropClip>(state.source.media);
    iw = clip.out_width;
    ih = clip.out_height;
  }
  SharedFrame frame = backdrop_source_frame(state.source, t);
  if (!frame) return;
  // A frame that does not match its stated size cannot be drawn safely.
  if (iw == 0 || ih == 0 || frame->size() != static_cast<size_t>(iw) * ih * 4) return;

  // Compares the settings bit for bit, so a NaN still matches itself.
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  bool reuse = state.cache && state.cache->source_frame == frame && same(state.cache->brightness, config.brightness) &&
               same(state.cache->blur, config.blur) && state.cache->width == iw && state.cache->height == ih;
  if (!reuse) {
    BackdropImageCache cache;
    cache.image = process_frame(*frame, config.brightness, config.blur, iw, ih);
    cache.source_frame = frame;
    cache.brightness = config.brightness;
    cache.blur = config.blur;
    cache.width = iw;
    cache.height = ih;
    state.cache = std::move(cache);
  }

  double W = width, H = height;
  double a = static_cast<double>(iw) / static_cast<double>(ih);
  double A = W / H;
  // Cover fills the width when the image is relatively narrower than the canvas, and contain flips
  // that choice. A 1000x500 image on 1920x1080 with cover fills the height: drawn 2160x1080 at x
  // offset −120, the overflow clipped by the canvas-sized layer.
  bool fill_width = (a <= A) != config.contain;
  double dw, dh;
  if (fill_width) {
    dw = W;
    dh = W / a;
  } else {
    dw = a * H;
    dh = H;
  }
  double sx = dw / iw, sy = dh / ih;
  double ox = (W - dw) * 0.5, oy = (H - dh) * 0.5;

  render::Rect canvas = render::Rect::from_origin_size(0, 0, W, H);
  scene.push_layer(render::BlendMode{render::Mix::Normal, render::Compose::SrcOver}, 1.0f, render::Affine::identity(),
                   canvas);
  scene.draw_image(state.cache->image, render::Affine::scale(sx, sy).then_translate(ox, oy));
  if (config.scrim > 0) {
    // The scrim is clamped to 0–1 and truncated to a byte before becoming alpha: 0.35 gives 89.25,
    // then 89, then about 0.349.
    double a8 = std::trunc(std::fmin(255.0, std::fmax(0.0, std::fmin(config.scrim, 1.0) * 255.0)));
    float alpha = static_cast<float>(a8) * 0.003921569f;
    scene.fill(render::FillRule::NonZero, render::Affine::identity(), render::Color{0, 0, 0, alpha}, std::nullopt,
               canvas);
  }
  scene.pop_layer();
}

Result<std::optional<BackdropState>> open_backdrop_file(const std::string& path, bool is_image, uint32_t width,
                                                        uint32_t height) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  // Any error from the status query gives no state rather than a failure.
  if (ec) return std::optional<BackdropState>{};
  if (is_image) {
    auto still = load_backdrop_still(path, width, height);
    if (!still) return fail(std::move(still).error().context("opening backdrop image"));
    return std::optional<BackdropState>{BackdropState{BackdropSource{std::move(*still)}, std::nullopt}};
  }
  auto clip = backdrop_clip_open(path, width, height, false);
  if (!clip) return fail(std::move(clip).error().context("opening backdrop video"));
  return std::optional<BackdropState>{BackdropState{BackdropSource{std::move(*clip)}, std::nullopt}};
}

}  // namespace melvox::media

#pragma once
// Replays a Scene into RGBA8 pixels over an opaque base colour.
#include <cstdint>
#include <functional>

#include "render/scene.hpp"

namespace melvox::render {

struct RasterOptions {
  Color base{0, 0, 0, 1};
  // Threads that share the frame's strips: 0 uses the worker pool. The pixels never depend on it.
  uint32_t workers = 0;
  // Called on the drawing thread as soon as rows [first_row, first_row + rows) are written, so
  // work on them (the YUV conversion) finds them in the cache. Strips start at multiples of 64.
  std::function<void(uint32_t first_row, uint32_t rows)> rows_done;
};

// Writes width * height * 4 bytes to `out` (rows top to bottom, no padding). Over an opaque
// base the result is opaque, so premultiplied and straight alpha agree.
void rasterise(const Scene& scene, uint32_t width, uint32_t height, uint8_t* out, const RasterOptions& options = {});

}  // namespace melvox::render

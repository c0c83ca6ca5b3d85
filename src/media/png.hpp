#pragma once
// PNG stills of RGBA frames.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "util/result.hpp"

namespace melvox::media {

// An 8-bit RGBA PNG (signature, IHDR, IDAT, IEND; no other chunk) of `width` x `height`
// pixels, rows top to bottom, straight alpha. Fails when a side is 0 or the byte count is not
// width * height * 4.
Result<std::vector<uint8_t>> encode_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// Encodes and writes the PNG to `path`. The bytes go to a fresh sibling file that is renamed
// over `path` only once complete, so a failure leaves any earlier file there untouched and
// never a truncated one.
Result<void> write_png_rgba(const std::filesystem::path& path, std::span<const uint8_t> rgba, uint32_t width,
                            uint32_t height);

}  // namespace melvox::media

#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace melvox {

std::string base64_encode(std::span<const uint8_t> bytes);
inline std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}
// Strict: padding required (length a multiple of 4), no white space, unused bits zero.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace melvox

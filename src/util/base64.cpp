/*
 * Encodes bytes three at a time into four symbols of kAlphabet, padding a final one or two bytes
 * with "=", and decodes the reverse way strictly: the length must be a multiple of 4, only the
 * last quad may carry padding, and bits that padding leaves unused must be zero. symbol_value
 * turns a character back into its 6-bit index for the decoder.
 */
#include "util/base64.hpp"

namespace melvox {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 0 to 63 for a symbol, -1 for anything else, '=' included.
int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    // One byte left fills the first symbol and the top 2 bits of the second, so 0xFF gives "/w==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return fail("invalid base64 length");
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Padding is counted only in the final quad, so an '=' anywhere else fails below as an invalid
    // symbol.
    if (last) {
      if (text[i + 3] == '=') ++pad;
      if (pad && text[i + 2] == '=') ++pad;
    }
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int s = 0;
      // Padded positions add zero bits, so v still holds 24 bits with the data at the top.
      if (k < 4 - static_cast<size_t>(pad)) {
        s = symbol_value(text[i + k]);
        if (s < 0) return fail("invalid base64 symbol at offset " + std::to_string(i + k));
      }
      v = (v << 6) | static_cast<uint32_t>(s);
    }
    // The bits that padding leaves unused must be zero (canonical encoding).
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0))
      return fail("invalid base64: non-zero trailing bits");
    // "TQ==" gives v = 19 << 18 | 16 << 12 = 0x4D0000 and the single byte 0x4D.
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace melvox

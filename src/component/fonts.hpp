#pragma once
// The eight built-in fonts, embedded in the executable at build time (cmake/fonts.cmake).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace melvox::component {

struct BuiltinFont {
  std::string_view key;     // the value stored in a component's `font` setting
  std::string_view family;  // the name the user sees
  // The family's font files as plain TrueType data, in the order characters are looked up in
  // them: one complete file for a static family; for a variable one the parts it is published
  // in (Latin first, then the other scripts), each with the full weight axis.
  std::vector<std::span<const uint8_t>> files;
};

// In registration order: anton, bebas, oswald, archivo, teko, montserrat, poppins, pacifico.
// Built once per process (the WOFF2 parts are unpacked then) and never changed.
std::span<const BuiltinFont> builtin_fonts();

// A WOFF2 file unpacked to plain TrueType data (tables sorted, checksums set), or empty when
// FreeType cannot read it. Other font data comes back unchanged.
std::vector<uint8_t> unpack_font(std::span<const uint8_t> data);

}  // namespace melvox::component

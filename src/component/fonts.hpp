#pragma once
// The eight built-in fonts, embedded in the executable at build time (cmake/fonts.cmake).
#include <cstdint>
#include <span>
#include <string_view>

namespace melvox::component {

struct BuiltinFont {
  std::string_view key;     // the value stored in a component's `font` setting
  std::string_view family;  // the name the user sees
  std::span<const uint8_t> data;  // the complete font file
};

// In registration order: anton, bebas, oswald, archivo, teko, montserrat, poppins, pacifico.
std::span<const BuiltinFont> builtin_fonts();

}  // namespace melvox::component

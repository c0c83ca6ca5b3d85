#include "component/fonts.hpp"

#include <array>

// Start and end labels of each embedded file, defined by the generated font data source.
#define MELVOX_FONT_SYMBOLS(k) extern "C" const uint8_t melvox_font_##k[], melvox_font_##k##_end[];
MELVOX_FONT_SYMBOLS(anton)
MELVOX_FONT_SYMBOLS(bebas)
MELVOX_FONT_SYMBOLS(oswald)
MELVOX_FONT_SYMBOLS(archivo)
MELVOX_FONT_SYMBOLS(teko)
MELVOX_FONT_SYMBOLS(montserrat)
MELVOX_FONT_SYMBOLS(poppins)
MELVOX_FONT_SYMBOLS(pacifico)
#undef MELVOX_FONT_SYMBOLS

namespace melvox::component {

namespace {
std::span<const uint8_t> bytes(const uint8_t* begin, const uint8_t* end) {
  return {begin, static_cast<size_t>(end - begin)};
}
}  // namespace

std::span<const BuiltinFont> builtin_fonts() {
  // Oswald, Teko and Montserrat are variable families; their static Regular instance is embedded.
  static const std::array<BuiltinFont, 8> table{{
      {"anton", "Anton", bytes(melvox_font_anton, melvox_font_anton_end)},
      {"bebas", "Bebas Neue", bytes(melvox_font_bebas, melvox_font_bebas_end)},
      {"oswald", "Oswald", bytes(melvox_font_oswald, melvox_font_oswald_end)},
      {"archivo", "Archivo Black", bytes(melvox_font_archivo, melvox_font_archivo_end)},
      {"teko", "Teko", bytes(melvox_font_teko, melvox_font_teko_end)},
      {"montserrat", "Montserrat", bytes(melvox_font_montserrat, melvox_font_montserrat_end)},
      {"poppins", "Poppins", bytes(melvox_font_poppins, melvox_font_poppins_end)},
      {"pacifico", "Pacifico", bytes(melvox_font_pacifico, melvox_font_pacifico_end)},
  }};
  return table;
}

}  // namespace melvox::component

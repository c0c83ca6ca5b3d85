/*
 * Hands the renderer the fonts linked into the program as byte spans. Each embedded file is found
 * by its start and end symbols. WOFF2 files are loaded through FreeType, every table is read back,
 * and a plain sfnt file is assembled from them; other files are used as they are. builtin_fonts
 * builds its table of eight families once, on first call, and returns spans into data it keeps for
 * the life of the program. A family may hold several subset files.
 */
#include "component/fonts.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

// Start and end labels of each embedded file, defined by the generated font data source.
#define MELVOX_FONT_SYMBOLS(k) extern "C" const uint8_t melvox_font_##k[], melvox_font_##k##_end[];
// Every name used with F() in builtin_fonts must be declared here, or that code fails to compile.
MELVOX_FONT_SYMBOLS(anton)
MELVOX_FONT_SYMBOLS(bebas)
MELVOX_FONT_SYMBOLS(oswald_latin)
MELVOX_FONT_SYMBOLS(oswald_latin_ext)
MELVOX_FONT_SYMBOLS(oswald_vietnamese)
MELVOX_FONT_SYMBOLS(oswald_cyrillic)
MELVOX_FONT_SYMBOLS(oswald_cyrillic_ext)
MELVOX_FONT_SYMBOLS(archivo)
MELVOX_FONT_SYMBOLS(teko_latin)
MELVOX_FONT_SYMBOLS(teko_latin_ext)
MELVOX_FONT_SYMBOLS(teko_devanagari)
MELVOX_FONT_SYMBOLS(montserrat_latin)
MELVOX_FONT_SYMBOLS(montserrat_latin_ext)
MELVOX_FONT_SYMBOLS(montserrat_vietnamese)
MELVOX_FONT_SYMBOLS(montserrat_cyrillic)
MELVOX_FONT_SYMBOLS(montserrat_cyrillic_ext)
MELVOX_FONT_SYMBOLS(poppins)
MELVOX_FONT_SYMBOLS(pacifico)
#undef MELVOX_FONT_SYMBOLS

namespace melvox::component {

namespace {

std::span<const uint8_t> bytes(const uint8_t* begin, const uint8_t* end) {
  // The end symbol must not come before the start symbol.
  return {begin, static_cast<size_t>(end - begin)};
}

// Checks the four-byte WOFF2 signature at the start of the data.
bool is_woff2(std::span<const uint8_t> d) { return d.size() >= 4 && std::memcmp(d.data(), "wOF2", 4) == 0; }

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  // Big-endian, as sfnt files store integers; only the low 16 bits of v are written.
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint32_t table_checksum(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; i += 4) {
    uint32_t word = 0;
    // A short last word is padded with zero bytes, and the sum wraps modulo 2^32.
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < n ? p[i + k] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

std::vector<uint8_t> unpack_font(std::span<const uint8_t> data) {
  // Anything not WOFF2 is returned as a copy; an empty result means the conversion failed.
  if (!is_woff2(data)) return {data.begin(), data.end()};
  // FreeType reads WOFF2 (it is built with Brotli) and rebuilds the transformed tables; its
  // table access hands them out as they would stand in the TrueType file.
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return {};
  FT_Face face = nullptr;
  std::vector<uint8_t> out;
  if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face) == 0) {
    struct Table {
      FT_ULong tag;
      std::vector<uint8_t> bytes;
    };
    std::vector<Table> tables;
    bool ok = true;
    FT_ULong tag = 0, length = 0;
    // Table info is asked for by index until FreeType reports no more. A table that cannot be read
    // in full stops the loop and leaves the result empty.
    for (FT_UInt i = 0; ok && FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
      Table t{tag, std::vector<uint8_t>(length)};
      FT_ULong got = length;
      ok = length == 0 || (FT_Load_Sfnt_Table(face, tag, 0, t.bytes.data(), &got) == 0 && got == length);
      tables.push_back(std::move(t));
    }
    FT_Done_Face(face);
    if (ok && !tables.empty()) {
      // The table directory must list its tags in ascending order.
      std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
      const uint32_t n = static_cast<uint32_t>(tables.size());
      uint32_t pow2 = 1, log2 = 0;
      while (pow2 * 2 <= n) pow2 *= 2, ++log2;
      // A 12-byte header plus 16 bytes per directory record; table data follows.
      size_t offset = 12 + 16 * size_t{n};
      out.assign(offset, 0);
      put32(out, 0, 0x00010000);
      put16(out, 4, n);
      put16(out, 6, pow2 * 16);
      put16(out, 8, log2);
      put16(out, 10, n * 16 - pow2 * 16);
      for (uint32_t i = 0; i < n; ++i) {
        const auto& t = tables[i];
        size_t rec = 12 + 16 * size_t{i};
        put32(out, rec, static_cast<uint32_t>(t.tag));
        put32(out, rec + 4, table_checksum(t.bytes.data(), t.bytes.size()));
        // Each table starts at the current end of out, which the padding below keeps on a multiple
        // of 4.
        put32(out, rec + 8, static_cast<uint32_t>(out.size()));
        put32(out, rec + 12, static_cast<uint32_t>(t.bytes.size()));
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        out.resize((out.size() + 3) & ~size_t{3}, 0);
      }
    }
  }
  // Runs on every path, including a failed face load.
  FT_Done_FreeType(lib);
  return out;
}

std::span<const BuiltinFont> builtin_fonts() {
  struct Table {
    std::deque<std::vector<uint8_t>> unpacked;  // stable addresses for the spans below
    std::array<BuiltinFont, 8> fonts;

    // Converts WOFF2 entries and drops any that fail to convert, so a family can end up with fewer
    // files.
    std::vector<std::span<const uint8_t>> files(std::initializer_list<std::span<const uint8_t>> raw) {
      std::vector<std::span<const uint8_t>> out;
      for (auto d : raw) {
        if (!is_woff2(d)) {
          out.push_back(d);
          continue;
        }
        unpacked.push_back(unpack_font(d));
        // The span points into the deque element, which later push_back calls leave in place.
        if (!unpacked.back().empty()) out.push_back(unpacked.back());
      }
      return out;
    }
    Table() {
#define F(k) bytes(melvox_font_##k, melvox_font_##k##_end)
      fonts = {{
          {"anton", "Anton", files({F(anton)})},
          {"bebas", "Bebas Neue", files({F(bebas)})},
          {"oswald", "Oswald",
           files({F(oswald_latin), F(oswald_latin_ext), F(oswald_vietnamese), F(oswald_cyrillic),
                  F(oswald_cyrillic_ext)})},
          {"archivo", "Archivo Black", files({F(archivo)})},
          {"teko", "Teko", files({F(teko_latin), F(teko_latin_ext), F(teko_devanagari)})},
          {"montserrat", "Montserrat",
           files({F(montserrat_latin), F(montserrat_latin_ext), F(montserrat_vietnamese), F(montserrat_cyrillic),
                  F(montserrat_cyrillic_ext)})},
          {"poppins", "Poppins", files({F(poppins)})},
          {"pacifico", "Pacifico", files({F(pacifico)})},
      }};
#undef F
    }
  };
  // Built once, on first call; the function-local static keeps the unpacked bytes alive for every
  // span handed out.
  static const Table table;
  return table.fonts;
}

}  // namespace melvox::component

#include "component/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "component/fonts.hpp"

namespace melvox::component {

namespace {

// ---- glyph outlines over FreeType ------------------------------------------------------------

// Each face owns its FreeType library and face: a shared FT_Face is not thread-safe, so loads
// are serialised per face, and finished outlines are cached for every raster band to share.
// A variable face is set to each glyph's variation coordinates before the load; the cache is
// keyed by glyph and coordinates.
class FtFontFace final : public FontFace {
 public:
  FtFontFace(std::string key, std::span<const uint8_t> data, uint32_t index, double upem)
      : key_(std::move(key)), data_(data), index_(index), upem_(upem) {
    open();
  }
  // An installed font: the face keeps its own copy of the file and reads its em from it.
  FtFontFace(std::string key, std::vector<uint8_t> owned, uint32_t index)
      : key_(std::move(key)), owned_(std::move(owned)), data_(owned_), index_(index), upem_(1000) {
    open();
    if (face_ && face_->units_per_EM != 0) upem_ = face_->units_per_EM;
  }
  ~FtFontFace() override {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FtFontFace(const FtFontFace&) = delete;
  FtFontFace& operator=(const FtFontFace&) = delete;

  bool valid() const { return face_ != nullptr; }
  double units_per_em() const override { return upem_; }
  const std::string& key() const override { return key_; }
  std::span<const uint8_t> data() const override { return data_; }
  uint32_t index() const override { return index_; }

  std::shared_ptr<const render::BezPath> glyph_outline(uint32_t glyph_id,
                                                      std::span<const float> coords) const override {
    OutlineKey key{glyph_id, {}};
    if (variable_) {
      // Normalised coordinates in FreeType's 16.16 form; trailing default axes are dropped so
      // that "no coordinates" and "all at default" share one entry.
      for (float c : coords)
        key.coords.push_back(std::isfinite(c) ? static_cast<FT_Fixed>(std::lround(std::fmin(std::fmax(c, -1.0f), 1.0f) * 65536.0f)) : 0);
      while (!key.coords.empty() && key.coords.back() == 0) key.coords.pop_back();
    }
    {
      std::shared_lock lock(cache_mu_);
      auto it = cache_.find(key);
      if (it != cache_.end()) return it->second;
    }
    std::shared_ptr<const render::BezPath> path;
    {
      std::lock_guard face_lock(face_mu_);
      path = load(glyph_id, key.coords);
    }
    std::unique_lock lock(cache_mu_);
    return cache_.try_emplace(std::move(key), std::move(path)).first->second;
  }

 private:
  void open() {
    if (FT_Init_FreeType(&lib_) != 0) {
      lib_ = nullptr;
      return;
    }
    if (FT_New_Memory_Face(lib_, data_.data(), static_cast<FT_Long>(data_.size()), static_cast<FT_Long>(index_),
                           &face_) != 0) {
      face_ = nullptr;
      return;
    }
    variable_ = FT_HAS_MULTIPLE_MASTERS(face_);
  }

  struct OutlineKey {
    uint32_t glyph = 0;
    std::vector<FT_Fixed> coords;
    friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
  };
  struct OutlineHash {
    size_t operator()(const OutlineKey& k) const {
      size_t h = std::hash<uint32_t>{}(k.glyph);
      for (FT_Fixed c : k.coords) h = h * 1000003u ^ std::hash<FT_Fixed>{}(c);
      return h;
    }
  };

  struct Sink {
    render::BezPath path;
    bool open = false;
  };
  static render::Point pt(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }
  static int move_to(const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    if (s->open) s->path.close();
    s->path.move_to(pt(to));
    s->open = true;
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->path.line_to(pt(to));
    return 0;
  }
  static int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->path.quad_to(pt(c), pt(to));
    return 0;
  }
  static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->path.curve_to(pt(c1), pt(c2), pt(to));
    return 0;
  }

  std::shared_ptr<const render::BezPath> load(uint32_t glyph_id, const std::vector<FT_Fixed>& coords) const {
    if (!face_) return nullptr;
    if (variable_ && coords != face_coords_) {
      // Fewer coordinates than axes leave the rest at their defaults; none is the default instance.
      std::vector<FT_Fixed> c = coords;
      if (FT_Set_Var_Blend_Coordinates(face_, static_cast<FT_UInt>(c.size()), c.empty() ? nullptr : c.data()) != 0)
        return nullptr;
      face_coords_ = coords;
    }
    if (FT_Load_Glyph(face_, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face_->glyph->outline.n_contours <= 0) return nullptr;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &FtFontFace::move_to;
    funcs.line_to = &FtFontFace::line_to;
    funcs.conic_to = &FtFontFace::conic_to;
    funcs.cubic_to = &FtFontFace::cubic_to;
    Sink sink;
    if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &sink) != 0) return nullptr;
    if (sink.open) sink.path.close();
    if (sink.path.empty()) return nullptr;
    return std::make_shared<const render::BezPath>(std::move(sink.path));
  }

  std::string key_;
  std::vector<uint8_t> owned_;  // empty for the embedded fonts
  std::span<const uint8_t> data_;
  uint32_t index_;
  double upem_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool variable_ = false;
  mutable std::vector<FT_Fixed> face_coords_;  // the coordinates the face is set to (under face_mu_)
  mutable std::mutex face_mu_;
  mutable std::shared_mutex cache_mu_;
  mutable std::unordered_map<OutlineKey, std::shared_ptr<const render::BezPath>, OutlineHash> cache_;
};

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string name_of(hb_face_t* face, hb_ot_name_id_t id) {
  unsigned int len = hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), nullptr, nullptr);
  if (len == 0) return {};
  std::string out(len + 1, '\0');
  unsigned int size = len + 1;
  hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &size, out.data());
  out.resize(size);
  return out;
}

// The subfamily name of a variable font's default instance ("Light"), or empty.
std::string default_instance_name(hb_face_t* face) {
  const unsigned axes = hb_ot_var_get_axis_count(face);
  if (axes == 0) return {};
  std::vector<hb_ot_var_axis_info_t> info(axes);
  unsigned n = axes;
  hb_ot_var_get_axis_infos(face, 0, &n, info.data());
  std::vector<float> coords(axes);
  for (unsigned i = 0, count = hb_ot_var_get_named_instance_count(face); i < count; ++i) {
    unsigned k = axes;
    hb_ot_var_named_instance_get_design_coords(face, i, &k, coords.data());
    bool is_default = k == axes;
    for (unsigned a = 0; is_default && a < axes; ++a) is_default = coords[a] == info[a].default_value;
    if (is_default) return name_of(face, hb_ot_var_named_instance_get_subfamily_name_id(face, i));
  }
  return {};
}

std::string family_from_file(hb_face_t* face) {
  if (std::string typographic = name_of(face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY); !typographic.empty())
    return typographic;
  std::string family = name_of(face, HB_OT_NAME_ID_FONT_FAMILY);
  // A variable file without a typographic family names its family after the default instance
  // ("Teko Light"); the family is the name without that style.
  std::string style = default_instance_name(face);
  if (!style.empty() && style != "Regular" && family.size() > style.size() + 1 && family.ends_with(" " + style))
    family.resize(family.size() - style.size() - 1);
  return family;
}

// ---- installed fonts ------------------------------------------------------------------------

// One installed face that fallback may use, in fontconfig's order of preference.
struct InstalledFont {
  std::string path;
  uint32_t index = 0;
  FcCharSet* charset = nullptr;  // owned by the process-wide font set below
};

// fontconfig is asked once per process, lazily: a sort of every installed font against a
// neutral request (no family, no locale, so the answer does not depend on the environment).
// A sort that also asks for one character ranks the fonts that have it in this same order,
// so the first font of this list that has a character is the one such a sort would pick, at
// the cost of a charset probe instead of a sort per character.
class InstalledFonts {
 public:
  static InstalledFonts& get() {
    static InstalledFonts fonts;
    return fonts;
  }

  // Up to `limit` installed faces covering `c`, best first.
  std::vector<InstalledFont> covering(UChar32 c, size_t limit) {
    std::lock_guard lock(mu_);
    load();
    std::vector<InstalledFont> out;
    for (const auto& f : fonts_) {
      if (out.size() >= limit) break;
      if (FcCharSetHasChar(f.charset, static_cast<FcChar32>(c))) out.push_back(f);
    }
    return out;
  }

 private:
  void load() {
    if (loaded_) return;
    loaded_ = true;
    config_ = FcInitLoadConfigAndFonts();
    if (!config_) return;
    FcPattern* pat = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("und"));
    FcPatternAddLangSet(pat, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pat, FC_COLOR, FcFalse);
    FcPatternAddBool(pat, FC_VARIABLE, FcFalse);
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    set_ = FcFontSort(config_, pat, FcFalse, nullptr, &result);
    FcPatternDestroy(pat);
    if (!set_) return;
    for (int i = 0; i < set_->nfont; ++i) {
      FcPattern* f = set_->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* cs = nullptr;
      int index = 0;
      FcBool flag = FcFalse;
      if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) continue;
      if (FcPatternGetInteger(f, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      // Only plain outlines: named instances would need variation coordinates, and colour or
      // bitmap glyphs have no outline to fill.
      if (index < 0 || (index >> 16) != 0) continue;
      if (FcPatternGetBool(f, FC_OUTLINE, 0, &flag) == FcResultMatch && !flag) continue;
      if (FcPatternGetBool(f, FC_COLOR, 0, &flag) == FcResultMatch && flag) continue;
      fonts_.push_back({reinterpret_cast<const char*>(file), static_cast<uint32_t>(index), cs});
    }
  }

  // Kept for the life of the process: the charsets above point into them.
  std::mutex mu_;
  bool loaded_ = false;
  FcConfig* config_ = nullptr;
  FcFontSet* set_ = nullptr;
  std::vector<InstalledFont> fonts_;
};

// Installed font files are read whole; anything larger is not a font worth a fallback.
constexpr std::uintmax_t kMaxInstalledFontBytes = 256u << 20;

std::vector<uint8_t> read_font_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<std::uintmax_t>(size) > kMaxInstalledFontBytes) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

}  // namespace

// ---- registry -------------------------------------------------------------------------------

struct FontRegistry::Impl {
  struct Entry {
    std::string key;
    std::string family;
    std::shared_ptr<FtFontFace> face;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    float upem = 1000;
    float ascender = 0;   // font units, up
    float descender = 0;  // font units, positive down
    // A variable built-in: its weight axis, the weight it is set to and the normalised
    // coordinates that gives (which its runs carry).
    bool variable = false;
    float weight_min = 0, weight_max = 0, weight = 0;
    std::vector<int16_t> coords;
  };
  // Shaping in font units: positions are scaled by size / upem afterwards.
  static void init_metrics(Entry& e) {
    unsigned upem = hb_face_get_upem(e.hb_face);
    e.upem = static_cast<float>(upem == 0 ? 1000 : upem);
    hb_font_set_scale(e.hb_font, static_cast<int>(e.upem), static_cast<int>(e.upem));
    read_extents(e);
  }
  static void read_extents(Entry& e) {
    hb_font_extents_t ext{};
    hb_font_get_h_extents(e.hb_font, &ext);
    e.ascender = static_cast<float>(ext.ascender);
    e.descender = static_cast<float>(-ext.descender);
  }

  // Sets a variable entry's weight axis (clamped to its range) for shaping, metrics and the
  // coordinates its runs carry.
  static void set_weight(Entry& e, float weight) {
    if (!e.variable) return;
    float w = std::fmin(std::fmax(weight, e.weight_min), e.weight_max);
    if (w == e.weight && !e.coords.empty()) return;
    hb_variation_t v{HB_TAG('w', 'g', 'h', 't'), w};
    hb_font_set_variations(e.hb_font, &v, 1);
    unsigned n = 0;
    const int* c = hb_font_get_var_coords_normalized(e.hb_font, &n);
    e.coords.assign(c, c + n);
    if (e.coords.empty()) e.coords.assign(hb_ot_var_get_axis_count(e.hb_face), 0);
    e.weight = w;
    read_extents(e);
  }

  std::vector<Entry> entries;  // the built-in faces, in table order (a family's parts in a row)
  std::string default_family;
  float weight = 0;  // the weight the variable entries are set to
  std::vector<std::pair<std::string, std::string>> key_map;
  hb_buffer_t* buffer = nullptr;
  std::unique_ptr<icu::BreakIterator> line_breaks;
  std::unique_ptr<icu::BreakIterator> graphemes;

  // Installed faces loaded for fallback, numbered after the built-ins; each file and index is
  // loaded once, and the face chosen for each code point is remembered.
  std::vector<Entry> installed;
  std::map<std::pair<std::string, uint32_t>, size_t> installed_by_file;  // SIZE_MAX: unusable
  std::unordered_map<UChar32, size_t> installed_for;                     // SIZE_MAX: none

  ~Impl() {
    for (auto* list : {&entries, &installed}) {
      for (auto& e : *list) {
        hb_font_destroy(e.hb_font);
        hb_face_destroy(e.hb_face);
        hb_blob_destroy(e.blob);
      }
    }
    hb_buffer_destroy(buffer);
  }

  const Entry& entry(size_t i) const { return i < entries.size() ? entries[i] : installed[i - entries.size()]; }

  // The faces of a family in lookup order; Anton's when no family has that name.
  std::vector<size_t> faces_of_family(std::string_view family) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < entries.size(); ++i)
      if (equals_ignore_ascii_case(entries[i].family, family)) out.push_back(i);
    if (out.empty())
      for (size_t i = 0; i < entries.size() && entries[i].family == entries[0].family; ++i) out.push_back(i);
    return out;
  }
  void use_weight(float w) {
    if (w == weight) return;
    for (auto& e : entries) set_weight(e, w);
    weight = w;
  }
  bool supports(size_t i, UChar32 c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(entry(i).hb_font, static_cast<hb_codepoint_t>(c), &g) != 0;
  }

  // The installed face to draw `c` with when no built-in font has it, or SIZE_MAX.
  size_t installed_face_for(UChar32 c) {
    if (auto it = installed_for.find(c); it != installed_for.end()) return it->second;
    size_t found = SIZE_MAX;
    // A few candidates, in case the best one's file cannot be read or lies about its coverage.
    for (const InstalledFont& f : InstalledFonts::get().covering(c, 4)) {
      size_t i = load_installed(f);
      if (i != SIZE_MAX && supports(i, c)) {
        found = i;
        break;
      }
    }
    installed_for.emplace(c, found);
    return found;
  }

  size_t load_installed(const InstalledFont& f) {
    auto file_key = std::make_pair(f.path, f.index);
    if (auto it = installed_by_file.find(file_key); it != installed_by_file.end()) return it->second;
    size_t slot = SIZE_MAX;
    std::vector<uint8_t> bytes = read_font_file(f.path);
    if (!bytes.empty()) {
      auto face =
          std::make_shared<FtFontFace>("system:" + f.path + "#" + std::to_string(f.index), std::move(bytes), f.index);
      if (face->valid()) {
        Entry e;
        e.key = face->key();
        e.blob = hb_blob_create(reinterpret_cast<const char*>(face->data().data()),
                                static_cast<unsigned>(face->data().size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        e.hb_face = hb_face_create(e.blob, f.index);
        e.hb_font = hb_font_create(e.hb_face);
        init_metrics(e);
        e.family = family_from_file(e.hb_face);
        e.face = std::move(face);
        slot = entries.size() + installed.size();
        installed.push_back(std::move(e));
      }
    }
    installed_by_file.emplace(std::move(file_key), slot);
    return slot;
  }
};

FontRegistry::FontRegistry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontRegistry::FontRegistry(FontRegistry&&) noexcept = default;
FontRegistry& FontRegistry::operator=(FontRegistry&&) noexcept = default;
FontRegistry::~FontRegistry() = default;

const std::string& FontRegistry::family_for(std::string_view key) const {
  for (const auto& [k, family] : impl_->key_map)
    if (k == key) return family;
  return impl_->default_family;
}

const std::string& FontRegistry::default_family() const { return impl_->default_family; }

size_t FontRegistry::installed_font_lookups() const { return impl_->installed_for.size(); }

FontHandle FontRegistry::face_for_family(std::string_view family) const {
  for (const auto& e : impl_->entries)
    if (equals_ignore_ascii_case(e.family, family)) return e.face;
  return nullptr;
}

FontRegistry register_fonts() {
  auto impl = std::make_unique<FontRegistry::Impl>();
  impl->buffer = hb_buffer_create();
  UErrorCode status = U_ZERO_ERROR;
  impl->line_breaks.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) impl->line_breaks.reset();
  status = U_ZERO_ERROR;
  impl->graphemes.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) impl->graphemes.reset();

  for (const BuiltinFont& f : builtin_fonts()) {
    std::string family;
    for (std::span<const uint8_t> data : f.files) {
      FontRegistry::Impl::Entry e;
      e.key = std::string(f.key);
      e.blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
      e.hb_face = hb_face_create(e.blob, 0);
      e.hb_font = hb_font_create(e.hb_face);
      FontRegistry::Impl::init_metrics(e);
      // The family's name is read from its first file; its other parts share it.
      if (family.empty()) {
        family = family_from_file(e.hb_face);
        if (family.empty()) family = std::string(f.family);
      }
      e.family = family;
      hb_ot_var_axis_info_t axis{};
      if (hb_ot_var_find_axis_info(e.hb_face, HB_TAG('w', 'g', 'h', 't'), &axis)) {
        e.variable = true;
        e.weight_min = axis.min_value;
        e.weight_max = axis.max_value;
      }
      e.face = std::make_shared<FtFontFace>(e.key, data, 0, e.upem);
      impl->entries.push_back(std::move(e));
    }
    if (family.empty()) family = std::string(f.family);
    if (impl->default_family.empty()) impl->default_family = family;
    impl->key_map.emplace_back(std::string(f.key), family);
  }
  impl->use_weight(kDefaultWeight);
  return FontRegistry(std::move(impl));
}

// ---- layout ---------------------------------------------------------------------------------

double GlyphRun::advance() const {
  double a = 0;
  for (const auto& g : glyphs) a += g.advance;
  return a;
}

namespace {

bool is_hard_break(UChar32 c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool is_space(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR || is_hard_break(c); }

struct Item {
  size_t entry = 0;
  int32_t start = 0, end = 0;  // UTF-16 range
  UScriptCode script = USCRIPT_COMMON;
};

struct Cluster {
  size_t item = 0;
  int32_t text_start = 0;
  std::vector<LayoutGlyph> glyphs;
  double advance = 0;
  bool space = false;       // whitespace: hangs at a line end
  bool hard_break = false;  // a line separator: no glyphs, ends the line
  bool break_before = false;
  bool hard_before = false;
};

hb_script_t to_hb_script(UScriptCode sc) {
  const char* name = uscript_getShortName(sc);
  return name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

bool is_weak_script(UScriptCode sc) { return sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED || sc == USCRIPT_INVALID_CODE; }

}  // namespace

TextLayout layout_text(FontRegistry& fonts, std::string_view text, std::string_view font_key, float size,
                       float line_height, float letter_spacing, bool uppercase, float max_width,
                       Alignment alignment, float weight) {
  auto& reg = fonts.impl();
  TextLayout layout;
  if (reg.entries.empty()) return layout;
  reg.use_weight(std::isfinite(weight) ? weight : kDefaultWeight);

  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (uppercase) u.toUpper(icu::Locale::getRoot());
  // A tab shapes as a space; fonts rarely map it.
  u.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x09)), icu::UnicodeString(static_cast<UChar>(0x20)));
  const int32_t n = u.length();
  if (n == 0) return layout;
  const UChar* buf = u.getBuffer();

  const std::vector<size_t> family_faces = reg.faces_of_family(fonts.family_for(font_key));
  const size_t primary = family_faces.front();

  // Font per grapheme: the family when it has every character, else the first built-in that
  // does, else the installed font chosen for its first character the family lacks, else the
  // family (its missing-glyph box). Text the built-ins cover never reaches installed fonts.
  std::vector<size_t> font_of(static_cast<size_t>(n), primary);
  std::vector<UScriptCode> script_of(static_cast<size_t>(n), USCRIPT_COMMON);
  {
    std::vector<int32_t> bounds;
    if (reg.graphemes) {
      reg.graphemes->setText(u);
      for (int32_t b = reg.graphemes->first(); b != icu::BreakIterator::DONE; b = reg.graphemes->next())
        bounds.push_back(b);
    }
    if (bounds.empty() || bounds.front() != 0) bounds.insert(bounds.begin(), 0);
    if (bounds.back() != n) bounds.push_back(n);
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
      int32_t s = bounds[b], e = bounds[b + 1];
      auto needs = [](UChar32 c) {
        return !is_hard_break(c) && c != 0x20 && !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
      };
      auto covered_by = [&](size_t entry) {
        for (int32_t i = s; i < e;) {
          UChar32 c = u.char32At(i);
          if (needs(c) && !reg.supports(entry, c)) return false;
          i += U16_LENGTH(c);
        }
        return true;
      };
      size_t chosen = primary;
      bool found = false;
      for (size_t k : family_faces) {
        if (covered_by(k)) {
          chosen = k;
          found = true;
          break;
        }
      }
      if (!found) {
        for (size_t k = 0; k < reg.entries.size() && !found; ++k) {
          if (reg.entries[k].family != reg.entries[primary].family && covered_by(k)) {
            chosen = k;
            found = true;
          }
        }
        for (int32_t i = s; i < e && !found;) {
          UChar32 c = u.char32At(i);
          if (needs(c) && !reg.supports(primary, c)) {
            size_t sys = reg.installed_face_for(c);
            if (sys != SIZE_MAX && covered_by(sys)) chosen = sys;
            break;
          }
          i += U16_LENGTH(c);
        }
      }
      for (int32_t i = s; i < e; ++i) font_of[static_cast<size_t>(i)] = chosen;
    }
    UScriptCode last = USCRIPT_COMMON;
    for (int32_t i = 0; i < n;) {
      UChar32 c = u.char32At(i);
      UErrorCode st = U_ZERO_ERROR;
      UScriptCode sc = uscript_getScript(c, &st);
      if (U_FAILURE(st) || is_weak_script(sc)) sc = last;
      last = sc;
      for (int32_t k = 0; k < U16_LENGTH(c); ++k) script_of[static_cast<size_t>(i + k)] = sc;
      i += U16_LENGTH(c);
    }
    // Leading neutral characters take the first real script.
    UScriptCode first_real = USCRIPT_COMMON;
    for (auto sc : script_of)
      if (!is_weak_script(sc)) {
        first_real = sc;
        break;
      }
    for (auto& sc : script_of) {
      if (!is_weak_script(sc)) break;
      sc = first_real;
    }
  }

  std::vector<Item> items;
  for (int32_t i = 0; i < n; ++i) {
    size_t f = font_of[static_cast<size_t>(i)];
    UScriptCode sc = script_of[static_cast<size_t>(i)];
    if (items.empty() || items.back().entry != f || items.back().script != sc) items.push_back({f, i, i, sc});
    items.back().end = i + 1;
  }

  // Shape each item with the whole text as context; clusters keep logical order.
  std::vector<Cluster> clusters;
  for (size_t it = 0; it < items.size(); ++it) {
    const Item& item = items[it];
    const auto& entry = reg.entry(item.entry);
    hb_buffer_t* hb = reg.buffer;
    hb_buffer_clear_contents(hb);
    hb_buffer_add_utf16(hb, reinterpret_cast<const uint16_t*>(buf), n, static_cast<unsigned>(item.start),
                        item.end - item.start);
    hb_buffer_set_direction(hb, HB_DIRECTION_LTR);
    hb_buffer_set_script(hb, to_hb_script(item.script));
    hb_buffer_set_language(hb, hb_language_from_string("und", -1));
    hb_shape(entry.hb_font, hb, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hb, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hb, &count);
    const float scale = size / entry.upem;
    size_t first_cluster = clusters.size();
    for (unsigned g = 0; g < count; ++g) {
      int32_t cl = static_cast<int32_t>(infos[g].cluster);
      if (clusters.size() == first_cluster || clusters.back().text_start != cl) {
        Cluster c;
        c.item = it;
        c.text_start = cl;
        clusters.push_back(std::move(c));
      }
      LayoutGlyph lg;
      lg.id = infos[g].codepoint;
      lg.x_offset = static_cast<float>(pos[g].x_offset) * scale;
      lg.y_offset = -static_cast<float>(pos[g].y_offset) * scale;
      lg.advance = static_cast<float>(pos[g].x_advance) * scale;
      clusters.back().glyphs.push_back(lg);
    }
    for (size_t c = first_cluster; c < clusters.size(); ++c) {
      int32_t end = c + 1 < clusters.size() ? clusters[c + 1].text_start : item.end;
      bool all_space = true, hard = false;
      for (int32_t i = clusters[c].text_start; i < end;) {
        UChar32 ch = u.char32At(i);
        hard = hard || is_hard_break(ch);
        all_space = all_space && is_space(ch);
        i += U16_LENGTH(ch);
      }
      Cluster& cl = clusters[c];
      cl.space = all_space;
      cl.hard_break = hard;
      if (hard) {
        cl.glyphs.clear();
      } else if (!cl.glyphs.empty()) {
        cl.glyphs.back().advance += letter_spacing;
      }
      for (const auto& g : cl.glyphs) cl.advance += g.advance;
    }
  }
  if (clusters.empty()) return layout;

  // Break opportunities land on the cluster that starts there.
  if (reg.line_breaks) {
    reg.line_breaks->setText(u);
    size_t ci = 0;
    for (int32_t b = reg.line_breaks->first(); b != icu::BreakIterator::DONE; b = reg.line_breaks->next()) {
      if (b <= 0 || b >= n) continue;
      while (ci < clusters.size() && clusters[ci].text_start < b) ++ci;
      if (ci >= clusters.size()) break;
      if (clusters[ci].text_start != b) continue;
      int32_t rule = reg.line_breaks->getRuleStatus();
      clusters[ci].break_before = true;
      clusters[ci].hard_before = rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT;
    }
  }

  // Greedy breaking over segments (a word and its trailing spaces); trailing spaces hang.
  std::vector<std::pair<size_t, size_t>> line_ranges;
  {
    size_t line_start = 0;
    double line_width = 0;
    size_t s = 0;
    while (s < clusters.size()) {
      size_t e = s + 1;
      while (e < clusters.size() && !clusters[e].break_before) ++e;
      double total = 0, trailing = 0;
      for (size_t k = s; k < e; ++k) total += clusters[k].advance;
      for (size_t k = e; k > s && clusters[k - 1].space; --k) trailing += clusters[k - 1].advance;
      double content = total - trailing;
      if (s > line_start && line_width + content > static_cast<double>(max_width)) {
        line_ranges.emplace_back(line_start, s);
        line_start = s;
        line_width = 0;
      }
      line_width += total;
      if (e < clusters.size() && clusters[e].hard_before) {
        line_ranges.emplace_back(line_start, e);
        line_start = e;
        line_width = 0;
      }
      s = e;
    }
    if (line_start < clusters.size()) line_ranges.emplace_back(line_start, clusters.size());
  }

  double y = 0;
  for (auto [ls, le] : line_ranges) {
    LayoutLine line;
    size_t content_end = le;
    while (content_end > ls && clusters[content_end - 1].space) --content_end;
    for (size_t k = ls; k < content_end; ++k) line.advance += clusters[k].advance;

    float above = 0, below = 0;
    bool any = false;
    for (size_t k = ls; k < le; ++k) {
      if (k > ls && clusters[k].item == clusters[k - 1].item) continue;
      const auto& entry = reg.entry(items[clusters[k].item].entry);
      float scale = size / entry.upem;
      float asc = entry.ascender * scale, desc = entry.descender * scale;
      float box = line_height * size;
      float half_leading = (box - (asc + desc)) * 0.5f;
      float a = asc + half_leading, b = desc + half_leading;
      above = any ? std::max(above, a) : a;
      below = any ? std::max(below, b) : b;
      any = true;
    }
    line.top = y;
    line.baseline = y + static_cast<double>(above);
    line.height = static_cast<double>(above) + static_cast<double>(below);
    y += line.height;

    double free_space = static_cast<double>(max_width) - line.advance;
    if (free_space > 0 && std::isfinite(free_space)) {
      if (alignment == Alignment::Center) line.offset = free_space * 0.5;
      else if (alignment == Alignment::End) line.offset = free_space;
    }

    double pen = line.offset;
    size_t run_item = SIZE_MAX;
    for (size_t k = ls; k < le; ++k) {
      const Cluster& c = clusters[k];
      if (!c.glyphs.empty()) {
        if (run_item != c.item) {
          GlyphRun run;
          const auto& entry = reg.entry(items[c.item].entry);
          run.font = entry.face;
          run.font_size = size;
          run.coords = entry.coords;
          run.offset = pen;
          run.baseline = line.baseline;
          line.runs.push_back(std::move(run));
          run_item = c.item;
        }
        auto& run = line.runs.back();
        run.glyphs.insert(run.glyphs.end(), c.glyphs.begin(), c.glyphs.end());
      }
      pen += c.advance;
    }
    layout.width = std::max(layout.width, line.advance);
    layout.lines.push_back(std::move(line));
  }
  layout.height = y;
  return layout;
}

std::vector<PositionedGlyph> collect_glyph_runs(const TextLayout& layout) {
  std::vector<PositionedGlyph> out;
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      double pen = run.offset;
      for (const auto& g : run.glyphs) {
        PositionedGlyph p;
        p.coords = run.coords;
        p.font = run.font;
        p.x = pen + static_cast<double>(g.x_offset);
        p.y = run.baseline + static_cast<double>(g.y_offset);
        p.advance = g.advance;
        p.glyph_id = g.id;
        p.font_size = run.font_size;
        out.push_back(std::move(p));
        pen += g.advance;
      }
    }
  }
  return out;
}

void draw_glyph_runs(render::Scene& scene, const TextLayout& layout, const render::Affine& transform,
                     render::Color color) {
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      if (run.glyphs.empty()) continue;
      render::GlyphsCmd cmd;
      cmd.font = run.font;
      cmd.font_size = run.font_size;
      for (int16_t c : run.coords) cmd.normalized_coords.push_back(static_cast<float>(c) / 16384.0f);
      cmd.transform = transform;
      cmd.brush = color;
      cmd.style = render::FillRule::NonZero;
      double pen = run.offset;
      cmd.glyphs.reserve(run.glyphs.size());
      for (const auto& g : run.glyphs) {
        cmd.glyphs.push_back({g.id, static_cast<float>(pen + static_cast<double>(g.x_offset)),
                              static_cast<float>(run.baseline + static_cast<double>(g.y_offset))});
        pen += g.advance;
      }
      scene.draw_glyphs(std::move(cmd));
    }
  }
}

std::vector<FontOption> font_options() {
  std::vector<FontOption> out;
  for (const auto& f : builtin_fonts()) out.push_back({std::string(f.key), std::string(f.family)});
  return out;
}

void to_json(nlohmann::json& j, const FontOption& o) { j = nlohmann::json{{"value", o.value}, {"label", o.label}}; }

}  // namespace melvox::component

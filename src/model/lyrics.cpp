/*
 * Turns raw lyric text into typed lines. Each input line is decoded from UTF-8 into code points
 * and trimmed, then becomes either a section header or a sung line with bracketed notes removed
 * and whitespace collapsed. A chorus state carried from line to line marks every sung line after a
 * chorus, hook or refrain header as chorus, until the next header that is not a repeat marker.
 * Case mapping and letter tests go through ICU, and results are encoded back to UTF-8.
 */
#include "model/lyrics.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "model/ids.hpp"

namespace melvox::model {

namespace {

using U32 = std::u32string;

// Unicode White_Space.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Lossy decoding: a malformed byte becomes U+FFFD, so no character is ever split.
U32 decode(std::string_view s) {
  U32 out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Starts as the replacement character with length one, so a lead byte that fails every test
    // consumes only itself. Its stray continuation bytes are then each replaced on later passes:
    // the cut-off sequence E2 82 yields two U+FFFD.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      cp = ((c & 0x1Fu) << 6) | byte(1);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      char32_t v = ((c & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
      // Rejects overlong three-byte forms (values below 0x800) and UTF-16 surrogate values, which
      // are not characters.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      char32_t v = ((c & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    out += cp;
    i += len;
  }
  return out;
}

std::string encode(const U32& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

icu::UnicodeString to_icu(const U32& s) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(s.data()), static_cast<int32_t>(s.size()));
}

U32 from_icu(const icu::UnicodeString& u) {
  U32 out;
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    out += static_cast<char32_t>(c);
    i += U16_LENGTH(c);
  }
  return out;
}

// Full Unicode case mappings of the whole text (so "ß" upper-cases to "SS").
U32 lower(const U32& s) { return from_icu(to_icu(s).toLower(icu::Locale::getRoot())); }
U32 upper(const U32& s) { return from_icu(to_icu(s).toUpper(icu::Locale::getRoot())); }

U32 trim(const U32& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<U32> words(const U32& s) {
  std::vector<U32> out;
  U32 cur;
  for (char32_t c : s) {
    if (is_space(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

char32_t ascii_fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Accepts labels such as "x2", "2X" or "x10": removing one x from the front, or else from the
// back, must leave only ASCII digits. "x" alone fails, and so does "x2x", which still holds an x
// after the front one is removed.
bool is_repeat_marker(const U32& label) {
  U32 l = lower(label);
  if (!l.empty() && l.front() == U'x') {
    l.erase(0, 1);
  } else if (!l.empty() && l.back() == U'x') {
    l.pop_back();
  }
  if (l.empty()) return false;
  for (char32_t c : l)
    if (c < '0' || c > '9') return false;
  return true;
}

// Only the first word counts, after lower-casing, so "Chorus 2" and "HOOK" open a chorus while
// "Pre-Chorus" does not.
bool opens_chorus(const U32& label) {
  auto w = words(lower(label));
  if (w.empty()) return false;
  return w[0] == U"chorus" || w[0] == U"hook" || w[0] == U"refrain";
}

// Notes in brackets are dropped; a closing bracket leaves a space behind.
U32 clean(const U32& segment) {
  U32 out;
  // Nesting depth lets "[a [b] c]" drop entirely. An unmatched ']' only adds the space and never
  // takes depth below zero, while an unclosed '[' drops the rest of the segment.
  int depth = 0;
  for (char32_t c : segment) {
    if (c == U'[') {
      ++depth;
    } else if (c == U']') {
      out += U' ';
      if (depth > 0) --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

// Tests run in order. Chorus state wins first. Next, three identical letters in a row, compared
// with ASCII folding, make an adlib, as in "Ooooh" or "yeahhh". Last, a line of at most two words
// that upper-casing leaves unchanged and that holds an A to Z capital, such as "HEY", is an adlib.
LineKind sung_kind(const std::vector<U32>& w, const U32& text, bool chorus_mode) {
  if (chorus_mode) return LineKind::Chorus;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    char32_t a = text[i], b = text[i + 1], c = text[i + 2];
    if (is_alphabetic(a) && is_alphabetic(b) && is_alphabetic(c) && ascii_fold(a) == ascii_fold(b) &&
        ascii_fold(b) == ascii_fold(c))
      return LineKind::Adlib;
  }
  if (w.size() <= 2 && upper(text) == text) {
    for (char32_t c : text)
      if (c >= 'A' && c <= 'Z') return LineKind::Adlib;
  }
  return LineKind::Verse;
}

}  // namespace

// The count restarts at each '\n', and a carriage return before it counts as a character. With the
// limit of 5000, the 5001st character of any line triggers the failure.
Result<void> check_lyric_lines(std::string_view text) {
  size_t line = 1, chars = 0;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      chars = 0;
      continue;
    }
    // Count characters, not bytes: continuation bytes (10xxxxxx) do not start one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++chars > kMaxLyricLineChars)
      return fail("lyric line " + std::to_string(line) + " is longer than the limit of " +
                  std::to_string(kMaxLyricLineChars) + " characters");
  }
  return {};
}

std::vector<LyricLine> parse_lyrics(std::string_view text) {
  // Editors on other systems start a UTF-8 file with a byte-order mark; it is not part of
  // the first line (which would otherwise stop being a section header).
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<LyricLine> out;
  bool chorus_mode = false;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view raw = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    U32 segment = decode(raw);
    U32 trimmed = trim(segment);

    bool header = false;
    // A header is a whole trimmed line inside one pair of brackets, with a non-empty label and no
    // brackets inside. "[Chorus]" qualifies; "[]", "[ ]" and "[a] b" do not, and fall through to
    // the sung-line path, where their bracketed parts are removed.
    if (trimmed.size() >= 2 && trimmed.front() == U'[' && trimmed.back() == U']') {
      U32 inner = trimmed.substr(1, trimmed.size() - 2);
      U32 label = trim(inner);
      if (inner.find_first_of(U"[]") == U32::npos && !label.empty()) {
        header = true;
        // A repeat marker such as "[x2]" emits nothing and leaves the chorus state as it was. Any
        // other header emits a section line with its trimmed label and resets the state from that
        // label.
        if (!is_repeat_marker(label)) {
          chorus_mode = opens_chorus(label);
          out.push_back(LyricLine{new_unique_id(), encode(label), LineKind::Section, std::nullopt, std::nullopt});
        }
      }
    }
    if (!header) {
      auto w = words(clean(segment));
      if (!w.empty()) {
        // Rejoining the words with single spaces gives the stored text, so "  oh   [breath] yeah "
        // becomes "oh yeah".
        U32 collapsed;
        for (size_t i = 0; i < w.size(); ++i) {
          if (i) collapsed += U' ';
          collapsed += w[i];
        }
        LineKind kind = sung_kind(w, collapsed, chorus_mode);
        out.push_back(LyricLine{new_unique_id(), encode(collapsed), kind, std::nullopt, std::nullopt});
      }
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

std::vector<SungLine> sung_lines(const std::vector<LyricLine>& lines) {
  std::vector<SungLine> out;
  for (const auto& l : lines)
    if (l.kind != LineKind::Section) out.push_back(SungLine{l.id, l.text});
  return out;
}

ordered_json lyric_line_payload(const SungLine& line) {
  ordered_json o = ordered_json::object();
  o["id"] = line.id;
  o["text"] = line.text;
  return o;
}

}  // namespace melvox::model

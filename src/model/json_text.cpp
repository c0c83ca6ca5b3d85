/*
 * Reads JSON text into JsonNode trees and writes nlohmann json values back as text. A Parser walks
 * the text once, tracking position, line and column, recursing from value into object, array,
 * string and number; each step returns false after storing a positioned message, and run turns
 * that into the Result. json_node_from_value builds the same tree from an already parsed value,
 * json_node_to_value goes back, and the writer formats floats through layout_scientific and checks
 * strings with the reader's UTF-8 rule.
 */
#include "model/json_text.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace melvox::model {

// Int and Uint convert directly, so integers beyond 2^53 lose precision; a non-number gives 0.0.
double JsonNode::as_double() const {
  switch (type) {
    case Type::Int: return static_cast<double>(int_value);
    case Type::Uint: return static_cast<double>(uint_value);
    case Type::Float: return float_value;
    default: return 0.0;
  }
}

// Scans members from the back, so when repeats are kept the last one written wins, the same choice
// json_node_to_value makes.
const JsonNode* JsonNode::find(std::string_view key) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not well formed.
static size_t utf8_seq_len(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // A lead byte must be C2-DF, E0-EF or F0-F4, so C0, C1, F5 and up and stray continuation bytes
  // give 0; the remaining length is checked before any continuation byte is read, so a sequence
  // cut off by the end gives 0 instead of reading past it.
  if (c < 0x80) return 1;
  size_t n = s.size() - i;
  auto cont = [&](size_t k) { return (b(i + k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || !cont(1) || !cont(2)) return 0;
    unsigned char c1 = b(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    unsigned char c1 = b(i + 1);
    // F0 needs a second byte of 0x90 or more to avoid an overlong form, and F4 one below 0x90 to
    // stay at or under U+10FFFF.
    if (c == 0xF0 && c1 < 0x90) return 0;
    if (c == 0xF4 && c1 >= 0x90) return 0;
    return 4;
  }
  return 0;
}

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_seq_len(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Each bad byte gets its own replacement and scanning resumes at the next byte, so the two bytes
// C3 28 become U+FFFD then '('.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_seq_len(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Callers pass at most U+10FFFF and never a surrogate, since the string reader rejects lone
// surrogates and only combined pairs reach the four-byte branch.
static void append_utf8(std::string& out, uint32_t cp) {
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

// ---------------------------------------------------------------------------------------
// Reader

namespace {

// Holds the text as a view, so the text must outlive run; every failure records the line and
// column of the current position.
class Parser {
 public:
  Parser(std::string_view text, const JsonLimits& limits) : s_(text), limits_(limits) {}

  Result<JsonNode> run() {
    JsonNode root;
    skip_ws();
    if (!value(root, 0)) return fail(error_);
    skip_ws();
    // After the value only white space may remain, so "1 2" fails here with trailing characters at
    // column 3.
    if (pos_ != s_.size()) return fail(at("trailing characters"));
    return root;
  }

 private:
  std::string_view s_;
  JsonLimits limits_;
  size_t pos_ = 0;
  uint32_t line_ = 1;
  size_t line_start_ = 0;
  size_t values_ = 0;
  std::string error_;

  uint32_t column() const { return static_cast<uint32_t>(pos_ - line_start_ + 1); }
  std::string at(std::string_view msg) const { return fmt::format("{} at line {} column {}", msg, line_, column()); }
  bool error(std::string_view msg) {
    error_ = at(msg);
    return false;
  }
  bool eof() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  // Only '\n' starts a new line and '\r' is skipped like a space, so CRLF text counts each line
  // once; any other byte, Unicode spaces included, ends the scan.
  void skip_ws() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++pos_;
        ++line_;
        line_start_ = pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else {
        break;
      }
    }
  }

  void mark_start(JsonNode& n) {
    n.line = line_;
    n.column = column();
  }
  void mark_end(JsonNode& n) {
    n.end_line = line_;
    n.end_column = column();
  }

  // Every value, nested ones and object values included but not keys, counts toward max_values
  // before it is parsed; the start mark is taken before dispatch and the end mark only on success,
  // just past the last character and before any white space.
  bool value(JsonNode& n, size_t depth) {
    if (eof()) return error("EOF while parsing a value");
    if (limits_.max_values && ++values_ > limits_.max_values)
      return error(fmt::format("more than {} values", limits_.max_values));
    mark_start(n);
    char c = peek();
    bool ok;
    switch (c) {
      // Containers pass depth + 1 and compare it with max_depth, so the root sits at depth 0 and
      // max_depth 1 accepts [1] but rejects [[1]].
      case '{': ok = object(n, depth + 1); break;
      case '[': ok = array(n, depth + 1); break;
      case '"':
        n.type = JsonNode::Type::String;
        ok = string(n.string);
        break;
      case 't': ok = literal("true", n, JsonNode::Type::Bool, true); break;
      case 'f': ok = literal("false", n, JsonNode::Type::Bool, false); break;
      case 'n': ok = literal("null", n, JsonNode::Type::Null, false); break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          ok = number(n);
        } else {
          return error("expected value");
        }
    }
    if (ok) mark_end(n);
    return ok;
  }

  bool literal(std::string_view word, JsonNode& n, JsonNode::Type t, bool b) {
    // The whole word must match here, so "tru" or "nul" at the end of the text fails as expected
    // value.
    if (s_.substr(pos_, word.size()) != word) return error("expected value");
    pos_ += word.size();
    n.type = t;
    n.boolean = b;
    return true;
  }

  // Follows the JSON grammar: optional '-', then a single 0 or digits without a leading zero, an
  // optional fraction and an optional exponent, each needing at least one digit; a leading 0 ends
  // the integer part, so "01" reads 0 and leaves the 1 for the caller to reject.
  bool number(JsonNode& n) {
    size_t start = pos_;
    bool neg = false;
    if (peek() == '-') {
      neg = true;
      ++pos_;
    }
    auto digit = [&] { return !eof() && peek() >= '0' && peek() <= '9'; };
    if (!digit()) return error("invalid number");
    size_t int_start = pos_;
    if (peek() == '0') {
      ++pos_;
    } else {
      while (digit()) ++pos_;
    }
    size_t int_end = pos_;
    bool is_float = false;
    size_t frac_start = 0, frac_end = 0;
    if (!eof() && peek() == '.') {
      is_float = true;
      ++pos_;
      if (!digit()) return error("invalid number");
      frac_start = pos_;
      while (digit()) ++pos_;
      frac_end = pos_;
    }
    long long exp = 0;
    if (!eof() && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      ++pos_;
      bool eneg = false;
      if (!eof() && (peek() == '+' || peek() == '-')) {
        eneg = peek() == '-';
        ++pos_;
      }
      if (!digit()) return error("invalid number");
      while (digit()) {
        // Exponent digits past 10^9 are still consumed but no longer added, so exp cannot
        // overflow; such exponents already lie far outside double range.
        if (exp < 1000000000) exp = exp * 10 + (peek() - '0');
        ++pos_;
      }
      if (eneg) exp = -exp;
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    // Text with no fraction or exponent tries an exact integer first, negative text as int64 and
    // other text as uint64; a value too large for either, such as 18446744073709551616, falls
    // through and is kept as a Float.
    if (!is_float) {
      if (neg) {
        int64_t v;
        auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last) {
          n.type = JsonNode::Type::Int;
          n.int_value = v;
          return true;
        }
      } else {
        uint64_t v;
        auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last) {
          n.type = JsonNode::Type::Uint;
          n.uint_value = v;
          return true;
        }
      }
    }
    double d = 0.0;
    auto r = std::from_chars(first, last, d);
    // from_chars gives out of range for both overflow and underflow, and the decimal place of the
    // first nonzero digit plus the exponent tells them apart: "1e400" has place 0 and sum 400, an
    // error, while "0.001e-400" has place -3 and becomes a zero keeping the sign.
    if (r.ec == std::errc::result_out_of_range) {
      // Decide between overflow (an error) and underflow (zero) from the leading digit's place.
      long long mag = 0;
      bool found = false;
      for (size_t i = int_start; i < int_end; ++i)
        if (s_[i] != '0') {
          mag = static_cast<long long>(int_end - i) - 1;
          found = true;
          break;
        }
      if (!found)
        for (size_t i = frac_start; i < frac_end; ++i)
          if (s_[i] != '0') {
            mag = -static_cast<long long>(i - frac_start) - 1;
            found = true;
            break;
          }
      if (found && mag + exp > 0) {
        pos_ = start;
        return error("number out of range");
      }
      d = neg ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) {
      pos_ = start;
      return error("number out of range");
    }
    n.type = JsonNode::Type::Float;
    n.float_value = d;
    return true;
  }

  bool hex4(uint32_t& v) {
    // Four hex digits in either case must follow; on a bad digit the position steps back so the
    // column points at that character.
    if (s_.size() - pos_ < 4) return error("EOF while parsing a string");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else {
        --pos_;
        return error("invalid escape");
      }
    }
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (eof()) return error("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Raw bytes below 0x20, tab and newline included, must be written as escapes.
      if (c < 0x20) return error("control character (\\u0000-\\u001F) found while parsing a string");
      if (c == '\\') {
        ++pos_;
        if (eof()) return error("EOF while parsing a string");
        char e = s_[pos_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            uint32_t cp = 0;
            if (!hex4(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return error("lone trailing surrogate in hex escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (s_.substr(pos_, 2) != "\\u") return error("lone leading surrogate in hex escape");
              pos_ += 2;
              uint32_t lo = 0;
              if (!hex4(lo)) return false;
              if (lo < 0xDC00 || lo > 0xDFFF) return error("lone leading surrogate in hex escape");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            }
            append_utf8(out, cp);
            break;
          }
          default:
            // The position steps back to the letter after the backslash so the error column points
            // at it.
            --pos_;
            return error("invalid escape");
        }
        continue;
      }
      // Unescaped bytes are copied as whole UTF-8 sequences, so malformed input fails here instead
      // of being repaired.
      size_t len = utf8_seq_len(s_, pos_);
      if (len == 0) return error("invalid unicode code point");
      out.append(s_.substr(pos_, len));
      pos_ += len;
    }
  }

  bool array(JsonNode& n, size_t depth) {
    if (depth > limits_.max_depth) return error("recursion limit exceeded");
    n.type = JsonNode::Type::Array;
    ++pos_;
    skip_ws();
    // An empty array is handled before the loop, so a comma right after '[' or just before ']'
    // fails as expected value.
    if (!eof() && peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_ws();
      n.items.emplace_back();
      if (!value(n.items.back(), depth)) return false;
      skip_ws();
      if (eof()) return error("EOF while parsing a list");
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      return error("expected `,` or `]`");
    }
  }

  bool object(JsonNode& n, size_t depth) {
    if (depth > limits_.max_depth) return error("recursion limit exceeded");
    n.type = JsonNode::Type::Object;
    ++pos_;
    skip_ws();
    if (!eof() && peek() == '}') {
      ++pos_;
      return true;
    }
    std::unordered_map<std::string, size_t> index;  // only for keep_last_duplicate
    while (true) {
      skip_ws();
      if (eof()) return error("EOF while parsing an object");
      if (peek() != '"') return error("key must be a string");
      std::string key;
      if (!string(key)) return false;
      skip_ws();
      if (eof()) return error("EOF while parsing an object");
      if (peek() != ':') return error("expected `:`");
      ++pos_;
      skip_ws();
      JsonNode v;
      if (!value(v, depth)) return false;
      // With keep_last_duplicate a repeated key overwrites the earlier value in place, keeping the
      // first key's slot but the last value and its position: {"a":1,"b":2,"a":3} gives members
      // a=3, b=2. Without it every repeat is appended.
      if (limits_.keep_last_duplicate) {
        auto [it, fresh] = index.try_emplace(key, n.members.size());
        if (!fresh) {
          n.members[it->second].second = std::move(v);
        } else {
          n.members.emplace_back(std::move(key), std::move(v));
        }
      } else {
        n.members.emplace_back(std::move(key), std::move(v));
      }
      skip_ws();
      if (eof()) return error("EOF while parsing an object");
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      return error("expected `,` or `}`");
    }
  }
};

// Converts one nlohmann value recursively with the parser's depth rule; non-negative signed
// integers become Uint, matching what the reader gives for the same digits, discarded reads as
// null, and binary values and non-finite floats fail. Positions stay 0.
template <class J>
Result<void> from_value(const J& v, JsonNode& n, size_t depth, size_t max_depth) {
  using T = nlohmann::detail::value_t;
  switch (v.type()) {
    case T::null:
    case T::discarded: n.type = JsonNode::Type::Null; break;
    case T::boolean:
      n.type = JsonNode::Type::Bool;
      n.boolean = v.template get<bool>();
      break;
    case T::number_integer: {
      int64_t i = v.template get<int64_t>();
      if (i >= 0) {
        n.type = JsonNode::Type::Uint;
        n.uint_value = static_cast<uint64_t>(i);
      } else {
        n.type = JsonNode::Type::Int;
        n.int_value = i;
      }
      break;
    }
    case T::number_unsigned:
      n.type = JsonNode::Type::Uint;
      n.uint_value = v.template get<uint64_t>();
      break;
    case T::number_float: {
      double d = v.template get<double>();
      if (!std::isfinite(d)) return fail("number out of range");
      n.type = JsonNode::Type::Float;
      n.float_value = d;
      break;
    }
    case T::string:
      n.type = JsonNode::Type::String;
      n.string = v.template get_ref<const std::string&>();
      break;
    case T::array:
      if (depth + 1 > max_depth) return fail("recursion limit exceeded");
      n.type = JsonNode::Type::Array;
      n.items.resize(v.size());
      for (size_t i = 0; i < v.size(); ++i) MV_TRY_VOID(from_value(v[i], n.items[i], depth + 1, max_depth));
      break;
    case T::object:
      if (depth + 1 > max_depth) return fail("recursion limit exceeded");
      n.type = JsonNode::Type::Object;
      n.members.reserve(v.size());
      for (auto it = v.begin(); it != v.end(); ++it) {
        n.members.emplace_back(it.key(), JsonNode{});
        MV_TRY_VOID(from_value(it.value(), n.members.back().second, depth + 1, max_depth));
      }
      break;
    case T::binary: return fail("binary values are not JSON");
  }
  return {};
}

}  // namespace

Result<JsonNode> parse_json_node(std::string_view text, const JsonLimits& limits) {
  return Parser(text, limits).run();
}

Result<JsonNode> json_node_from_value(const json& value, size_t max_depth) {
  JsonNode n;
  MV_TRY_VOID(from_value(value, n, 0, max_depth));
  return n;
}

Result<JsonNode> json_node_from_value(const ordered_json& value, size_t max_depth) {
  JsonNode n;
  MV_TRY_VOID(from_value(value, n, 0, max_depth));
  return n;
}

// Assigning members by key means a repeated key ends with its last value, and the result follows
// the key order json keeps, not the text order.
json json_node_to_value(const JsonNode& node) {
  switch (node.type) {
    case JsonNode::Type::Null: return json(nullptr);
    case JsonNode::Type::Bool: return json(node.boolean);
    case JsonNode::Type::Int: return json(node.int_value);
    case JsonNode::Type::Uint: return json(node.uint_value);
    case JsonNode::Type::Float: return json(node.float_value);
    case JsonNode::Type::String: return json(node.string);
    case JsonNode::Type::Array: {
      json a = json::array();
      for (const auto& item : node.items) a.push_back(json_node_to_value(item));
      return a;
    }
    case JsonNode::Type::Object: {
      json o = json::object();
      for (const auto& [k, v] : node.members) o[k] = json_node_to_value(v);  // last repeat wins
      return o;
    }
  }
  return json(nullptr);
}

// ---------------------------------------------------------------------------------------
// Writer

// Lays out the shortest digits of `sci` (as std::to_chars scientific gives them): fixed
// notation for decimal exponents from -6 to 20, else d.ddde+XX; whole values keep ".0".
static std::string layout_scientific(std::string_view sci) {
  // Splits the to_chars form into sign, digits without the point and a decimal exponent, then
  // places the point: 1.5e+02 gives digits 15 and exponent 2, laid out as 150.0; 1.2345e+02 gives
  // 123.45; 1.5e-03 gives 0.0015; 1e+21 stays 1e+21.
  std::string out;
  size_t i = 0;
  if (sci[i] == '-') {
    out += '-';
    ++i;
  }
  size_t e_pos = sci.find('e');
  std::string digits;
  for (size_t k = i; k < e_pos; ++k)
    if (sci[k] != '.') digits += sci[k];
  int exp = 0;
  // The '+' is skipped because from_chars for integers accepts a leading '-' but not '+'.
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(), exp);
  if (digits == "0") return out + "0.0";
  int n = static_cast<int>(digits.size());
  if (exp >= -6 && exp < 21) {
    if (exp >= 0) {
      if (n <= exp + 1) {
        out += digits;
        out.append(static_cast<size_t>(exp + 1 - n), '0');
        out += ".0";
      } else {
        out.append(digits, 0, static_cast<size_t>(exp + 1));
        out += '.';
        out.append(digits, static_cast<size_t>(exp + 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += exp < 0 ? "e-" : "e+";
  out += std::to_string(exp < 0 ? -exp : exp);
  return out;
}

std::string format_f64(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // With no precision given, to_chars in scientific form yields the shortest digits that read back
  // to the same double; 64 bytes hold any such result.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return layout_scientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

std::string format_f32(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // The float overload gives the shortest digits for a float, so 0.1f prints 0.1 and not the
  // longer digits of its value widened to double.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return layout_scientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

static void write_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t n = utf8_seq_len(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // never emit broken UTF-8
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

// Discarded and binary values come out as null, and floats go through format_f64 so non-finite
// ones are null too; in pretty mode {"a":[1]} takes five lines, with 1 indented four spaces and no
// newline after the final brace.
template <class J>
static void write_value(std::string& out, const J& v, bool pretty, int level) {
  using T = nlohmann::detail::value_t;
  auto newline = [&](int lvl) {
    out += '\n';
    out.append(static_cast<size_t>(lvl) * 2, ' ');
  };
  switch (v.type()) {
    case T::null:
    case T::discarded:
    case T::binary: out += "null"; break;
    case T::boolean: out += v.template get<bool>() ? "true" : "false"; break;
    case T::number_integer: out += std::to_string(v.template get<int64_t>()); break;
    case T::number_unsigned: out += std::to_string(v.template get<uint64_t>()); break;
    case T::number_float: out += format_f64(v.template get<double>()); break;
    case T::string: write_string(out, v.template get_ref<const std::string&>()); break;
    case T::array: {
      if (v.empty()) {
        out += "[]";
        break;
      }
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        if (pretty) newline(level + 1);
        write_value(out, item, pretty, level + 1);
      }
      if (pretty) newline(level);
      out += ']';
      break;
    }
    case T::object: {
      if (v.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (pretty) newline(level + 1);
        write_string(out, it.key());
        out += pretty ? ": " : ":";
        write_value(out, it.value(), pretty, level + 1);
      }
      if (pretty) newline(level);
      out += '}';
      break;
    }
  }
}

std::string write_json_compact(const ordered_json& value) {
  std::string out;
  write_value(out, value, false, 0);
  return out;
}
std::string write_json_pretty(const ordered_json& value) {
  std::string out;
  write_value(out, value, true, 0);
  return out;
}
std::string write_json_compact(const json& value) {
  std::string out;
  write_value(out, value, false, 0);
  return out;
}
std::string write_json_pretty(const json& value) {
  std::string out;
  write_value(out, value, true, 0);
  return out;
}

}  // namespace melvox::model

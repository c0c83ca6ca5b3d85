#pragma once
// The document's JSON text: a strict reader that keeps number forms and positions, and a
// writer with shortest floats (whole values keep ".0", non-finite values become null).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::model {

// A parsed JSON value with its place in the text (line and column from 1; 0 when the
// value did not come from text). Object members keep their text order, repeats included.
struct JsonNode {
  enum class Type : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  int64_t int_value = 0;     // Int: negative integers written without fraction/exponent
  uint64_t uint_value = 0;   // Uint: non-negative integers written without fraction/exponent
  double float_value = 0.0;  // Float: every other number (finite)
  std::string string;
  std::vector<JsonNode> items;
  std::vector<std::pair<std::string, JsonNode>> members;
  uint32_t line = 0, column = 0;          // where the value starts
  uint32_t end_line = 0, end_column = 0;  // just after it ends

  bool is_number() const { return type == Type::Int || type == Type::Uint || type == Type::Float; }
  double as_double() const;  // any number
  // Last member with that key, or null.
  const JsonNode* find(std::string_view key) const;
};

struct JsonLimits {
  size_t max_depth = 256;      // nested arrays and objects
  size_t max_values = 0;       // 0: unlimited
  bool keep_last_duplicate = false;  // false: members keep every repeat for the caller to judge
};

// One JSON value with optional JSON white space around it; anything else is an error.
Result<JsonNode> parse_json_node(std::string_view text, const JsonLimits& limits = {});
// From an already parsed value (no positions, no repeats).
Result<JsonNode> json_node_from_value(const json& value, size_t max_depth = 256);
Result<JsonNode> json_node_from_value(const ordered_json& value, size_t max_depth = 256);
// To a settings value: objects ordered by key, a repeated key keeps its last value.
json json_node_to_value(const JsonNode& node);

// Text forms. Pretty: two spaces per level, "key": value, {} and [] for empty, no final newline.
std::string write_json_compact(const ordered_json& value);
std::string write_json_pretty(const ordered_json& value);
std::string write_json_compact(const json& value);
std::string write_json_pretty(const json& value);

// Shortest text that reads back to the same value; whole values get ".0"; non-finite "null".
std::string format_f64(double v);
std::string format_f32(float v);

// True when `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);
// `s` with every byte that does not start a well-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

}  // namespace melvox::model

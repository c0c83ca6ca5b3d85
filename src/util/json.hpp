#pragma once
// JSON helpers: shortest 32-bit float values, the two text forms, a strict reader.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace melvox {

using json = nlohmann::json;                 // objects ordered by key
using ordered_json = nlohmann::ordered_json; // objects in insertion (declaration) order

// The double that prints as the shortest text reading back to `v` as a float (0.1f -> 0.1).
double f32_as_double(float v);
inline json json_f32(float v) { return json(f32_as_double(v)); }

// Compact: no white space. Pretty: two spaces per level. Invalid UTF-8 is replaced, never thrown.
std::string dump_compact(const json& v);
std::string dump_compact(const ordered_json& v);
std::string dump_pretty(const json& v);
std::string dump_pretty(const ordered_json& v);

// Parses JSON text; fails on syntax errors. With `reject_duplicates`, an object that repeats
// a key is an error too (nlohmann would silently keep the last one).
Result<json> parse_json(std::string_view text, bool reject_duplicates = false);
Result<ordered_json> parse_ordered_json(std::string_view text, bool reject_duplicates = false);

}  // namespace melvox

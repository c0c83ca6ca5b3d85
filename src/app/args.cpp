/*
 * Reads typed command arguments from a JSON object. ArgReader looks a key up with find, and each
 * typed accessor checks the value's JSON type and range. It returns the value, or an Error from
 * invalid whose text names the key, the command and, through describe_json_value, the offending
 * value. Required accessors fail through missing when the key is absent, while optional ones treat
 * an absent key and null alike as no value.
 */
#include "app/args.hpp"

#include <fmt/format.h>

#include <limits>

namespace melvox::app {

namespace {

// Strings longer than 40 bytes are cut to their first 40 bytes plus an ellipsis, then quoted as
// JSON text for the message.
std::string short_text(const std::string& s) {
  constexpr size_t kMax = 40;
  std::string shown = s.size() > kMax ? s.substr(0, kMax) + "…" : s;
  return dump_compact(json(shown));
}

}  // namespace

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<int64_t>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<uint64_t>());
    // Floats are shown through dump_compact, in the same form as the JSON text.
    case json::value_t::number_float: return fmt::format("floating point `{}`", dump_compact(value));
    case json::value_t::string: return "string " + short_text(value.get_ref<const std::string&>());
    case json::value_t::array: return "a sequence";
    case json::value_t::object: return "a map";
    default: return "an unsupported value";
  }
}

const json* ArgReader::find(std::string_view key) const {
  // When the arguments are not an object, every key counts as absent.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(std::string(key));
  return it == args_.end() ? nullptr : &*it;
}

Error ArgReader::invalid(std::string_view key, const std::string& cause) const {
  return Error(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, cause));
}

Error ArgReader::missing(std::string_view key) const {
  // For key "id" of command "open", this reads: invalid args `id` for command `open`: command open
  // missing required key id.
  return invalid(key, fmt::format("command {} missing required key {}", command_, key));
}

Result<const json*> ArgReader::required(std::string_view key) const {
  const json* v = find(key);
  if (!v) return fail(missing(key));
  return v;
}

Result<std::string> ArgReader::text(std::string_view key) const {
  MV_TRY(const json* v, required(key));
  if (!v->is_string()) return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected a string"));
  return v->get<std::string>();
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected a string"));
  return std::optional<std::string>(v->get<std::string>());
}

Result<uint64_t> ArgReader::u64(std::string_view key) const {
  MV_TRY(const json* v, required(key));
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  // Parsed text stores every non-negative integer unsigned; values built in code may be signed.
  if (v->is_number_integer() && v->get<int64_t>() >= 0) return static_cast<uint64_t>(v->get<int64_t>());
  // A negative integer is reported as a bad value; any non-integer is reported as a bad type. For
  // example, -3 gives "invalid value: integer `-3`, expected an unsigned integer".
  if (v->is_number_integer())
    return fail(invalid(key, "invalid value: " + describe_json_value(*v) + ", expected an unsigned integer"));
  return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected an unsigned integer"));
}

Result<uint32_t> ArgReader::u32(std::string_view key) const {
  MV_TRY(uint64_t n, u64(key));
  // For example, 4294967296 passes u64 but fails here.
  if (n > std::numeric_limits<uint32_t>::max())
    return fail(invalid(key, fmt::format("invalid value: integer `{}`, expected u32", n)));
  return static_cast<uint32_t>(n);
}

Result<std::optional<uint32_t>> ArgReader::optional_u32(std::string_view key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::optional<uint32_t>();
  // A present, non-null value goes through u32, which looks the key up again and applies the same
  // type and range checks.
  MV_TRY(uint32_t n, u32(key));
  return std::optional<uint32_t>(n);
}

Result<double> ArgReader::number(std::string_view key) const {
  MV_TRY(const json* v, required(key));
  if (!v->is_number()) return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected a number"));
  // Integer values are accepted too and converted to double.
  return v->get<double>();
}

Result<std::optional<bool>> ArgReader::optional_bool(std::string_view key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::optional<bool>();
  if (!v->is_boolean()) return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected a boolean"));
  return std::optional<bool>(v->get<bool>());
}

Result<std::vector<uint8_t>> ArgReader::bytes(std::string_view key) const {
  MV_TRY(const json* v, required(key));
  if (!v->is_array())
    return fail(invalid(key, "invalid type: " + describe_json_value(*v) + ", expected a sequence of bytes"));
  std::vector<uint8_t> out;
  out.reserve(v->size());
  for (const json& item : *v) {
    if (item.is_number_integer() && item.get<int64_t>() >= 0 && item.get<int64_t>() <= 255) {
      out.push_back(static_cast<uint8_t>(item.get<int64_t>()));
      continue;
    }
    const bool integer = item.is_number_integer();
    // out.size() equals the failing item's index, since every earlier item was pushed. [1, 300]
    // reports "invalid value: integer `300`, expected u8 at index 1", and [1, "x"] reports an
    // invalid type.
    return fail(invalid(key, fmt::format("invalid {}: {}, expected u8 at index {}", integer ? "value" : "type",
                                         describe_json_value(item), out.size())));
  }
  return out;
}

Result<model::Project> ArgReader::project(std::string_view key) const {
  MV_TRY(const json* v, required(key));
  auto p = model::project_from_value(*v);
  // The project parser's message becomes the cause text after the key and command.
  if (!p) return fail(invalid(key, p.error().message()));
  return std::move(*p);
}

}  // namespace melvox::app

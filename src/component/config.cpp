/*
 * Checks stored component settings against a schema in two modes. normalize_config returns an
 * object with one entry for each schema field key. It replaces any missing, mistyped, unlisted or
 * non-finite value with the field default and clamps slider numbers to their bounds.
 * validate_config instead gathers every problem as a message and returns an object only when there
 * are none. Both walk the schema in order and share the option lookup, and slider values leave
 * both as doubles.
 */
#include "component/config.hpp"

#include <algorithm>
#include <cmath>

#include "util/decimal.hpp"

namespace melvox::component {

namespace {

const json* find_member(const json& config, const std::string& key) {
  auto it = config.find(key);
  // Null when the key is absent.
  return it == config.end() ? nullptr : &*it;
}

bool matches_option(const ConfigField& field, const std::string& value) {
  // A field without an options list accepts no value.
  if (!field.options) return false;
  return std::any_of(field.options->begin(), field.options->end(),
                     [&](const SelectOption& o) { return o.value == value; });
}

// f64::max/min semantics: a NaN operand yields the other one.
double bound(double v, const ConfigField& field) {
  // With both bounds, a NaN fails both comparisons and comes back unchanged; the finiteness check
  // in normalized_value then rejects it.
  if (field.min && field.max) {
    if (v < *field.min) return *field.min;
    if (v > *field.max) return *field.max;
    return v;
  }
  // With one bound, such as min 0.25 and a value of -3, the result is 0.25.
  if (field.min) return std::fmax(v, *field.min);
  if (field.max) return std::fmin(v, *field.max);
  return v;
}

json normalized_value(const ConfigField& field, const json& v) {
  switch (field.control) {
    case ControlKind::Color:
    case ControlKind::Text:
      if (v.is_string()) return v;
      break;
    case ControlKind::Slider:
      if (v.is_number()) {
        double b = bound(v.get<double>(), field);
        // An infinity that no bound caught, or a NaN, falls through to the default; a kept number
        // is stored as a double.
        if (std::isfinite(b)) return json(b);
      }
      break;
    case ControlKind::Toggle:
      if (v.is_boolean()) return v;
      break;
    case ControlKind::Select:
      if (v.is_string() && matches_option(field, v.get_ref<const std::string&>())) return v;
      break;
  }
  // Reached both for mistyped values and for rejected ones.
  return field.default_value;
}

std::string joined_keys(const ConfigSchema& schema) {
  std::string out;
  for (size_t i = 0; i < schema.fields.size(); ++i) {
    // Comma-separated in schema order; an empty schema gives an empty string.
    if (i) out += ", ";
    out += schema.fields[i].key;
  }
  return out;
}

std::string joined_options(const ConfigField& field) {
  std::string out;
  if (!field.options) return out;
  for (size_t i = 0; i < field.options->size(); ++i) {
    if (i) out += ", ";
    out += (*field.options)[i].value;
  }
  return out;
}

bool is_field_key(const ConfigSchema& schema, const std::string& key) {
  return std::any_of(schema.fields.begin(), schema.fields.end(), [&](const ConfigField& f) { return f.key == key; });
}

// The reason a present value fails its field, or empty when it passes.
std::string check_value(const ConfigField& field, const json& v) {
  switch (field.control) {
    case ControlKind::Color:
    case ControlKind::Text:
      if (!v.is_string()) return "expected a string, got " + dump_compact(v);
      return {};
    case ControlKind::Slider: {
      if (!v.is_number()) return "expected a number, got " + dump_compact(v);
      double x = v.get<double>();
      // Bounds are checked before finiteness, so an infinity past a bound is reported as out of
      // range.
      if (field.min && x < *field.min)
        return format_message_number(x) + " is below the minimum " + format_message_number(*field.min);
      if (field.max && x > *field.max)
        return format_message_number(x) + " is above the maximum " + format_message_number(*field.max);
      if (!std::isfinite(x)) return "not a finite number";
      return {};
    }
    case ControlKind::Toggle:
      if (!v.is_boolean()) return "expected true/false, got " + dump_compact(v);
      return {};
    case ControlKind::Select:
      if (!v.is_string()) return "expected a string option, got " + dump_compact(v);
      if (!matches_option(field, v.get_ref<const std::string&>()))
        return "invalid option `" + v.get<std::string>() + "` (valid: " + joined_options(field) + ")";
      return {};
  }
  return {};
}

}  // namespace

std::string format_message_number(double v) { return shortest_decimal(v); }

json normalize_config(const ConfigSchema& schema, const json& config) {
  json out = json::object();
  const bool is_object = config.is_object();
  for (const ConfigField& field : schema.fields) {
    // A non-object config is treated as empty, so every field takes its default.
    const json* v = is_object ? find_member(config, field.key) : nullptr;
    out[field.key] = v ? normalized_value(field, *v) : field.default_value;
  }
  return out;
}

ValidatedConfig validate_config(const ConfigSchema& schema, const json& config) {
  if (!config.is_object()) return std::unexpected(std::vector<std::string>{"config must be a JSON object"});
  std::vector<std::string> messages;
  // Unknown keys are reported first, in the config's iteration order.
  for (auto it = config.begin(); it != config.end(); ++it) {
    if (!is_field_key(schema, it.key()))
      messages.push_back("unknown field `" + it.key() + "` (known fields: " + joined_keys(schema) + ")");
  }
  json out = json::object();
  for (const ConfigField& field : schema.fields) {
    const json* v = find_member(config, field.key);
    if (!v) {
      out[field.key] = field.default_value;
      continue;
    }
    std::string reason = check_value(field, *v);
    // A failing field is left out of out, and out is dropped anyway once any message exists.
    if (!reason.empty()) {
      messages.push_back("field `" + field.key + "`: " + reason);
      continue;
    }
    // Slider numbers are stored as doubles, so an integer 4 is kept as 4.0.
    out[field.key] = field.control == ControlKind::Slider ? json(v->get<double>()) : *v;
  }
  if (!messages.empty()) return std::unexpected(std::move(messages));
  return out;
}

}  // namespace melvox::component

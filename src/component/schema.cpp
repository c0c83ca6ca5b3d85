/*
 * Builds settings schemas and their JSON forms. Each of the four builders starts from a shared
 * base field, adds its kind's own members and default, appends the field to the list it was passed
 * by value and returns that list. default_config reads a finished schema back into a
 * key-to-default object. The JSON conversions build an ordered_json in declaration order, and the
 * sorted value and both texts are derived from it.
 */
#include "component/schema.hpp"

#include <cmath>

namespace melvox::component {

namespace {
// The builders always set group, even to an empty string, so every built field carries a group
// member in JSON.
ConfigField base_field(std::string_view key, ControlKind control, std::string_view label, std::string_view group) {
  ConfigField f;
  f.key = std::string(key);
  f.control = control;
  f.label = std::string(label);
  f.group = std::string(group);
  return f;
}
}  // namespace

FieldList color_field(FieldList fields, std::string_view key, std::string_view label, std::string_view default_color,
                      std::string_view group) {
  ConfigField f = base_field(key, ControlKind::Color, label, group);
  f.default_value = std::string(default_color);
  fields.push_back(std::move(f));
  return fields;
}

FieldList select_field(FieldList fields, std::string_view key, std::string_view label, std::string_view default_value,
                       const OptionPairs& options, std::string_view group) {
  ConfigField f = base_field(key, ControlKind::Select, label, group);
  std::vector<SelectOption> opts;
  opts.reserve(options.size());
  // Options keep the order of the pairs given; an empty list still sets options, so the field
  // writes an empty options array.
  for (const auto& [value, text] : options) opts.push_back(SelectOption{value, text});
  f.options = std::move(opts);
  f.default_value = std::string(default_value);
  fields.push_back(std::move(f));
  return fields;
}

FieldList slider_field(FieldList fields, std::string_view key, std::string_view label, double default_value,
                       double min, double max, double step, std::string_view group) {
  ConfigField f = base_field(key, ControlKind::Slider, label, group);
  f.min = min;
  f.max = max;
  f.step = step;
  // JSON has no NaN or infinity, so such defaults become the integer 0; min, max and step are
  // stored exactly as given.
  f.default_value = std::isfinite(default_value) ? json(default_value) : json(0);
  fields.push_back(std::move(f));
  return fields;
}

FieldList toggle_field(FieldList fields, std::string_view key, std::string_view label, bool default_value,
                       std::string_view group) {
  ConfigField f = base_field(key, ControlKind::Toggle, label, group);
  f.default_value = default_value;
  fields.push_back(std::move(f));
  return fields;
}

json default_config(const ConfigSchema& schema) {
  json out = json::object();
  // A later field with the same key overwrites an earlier field's default. The result has its keys
  // sorted: fields textColor then font give an object with font first.
  for (const ConfigField& f : schema.fields) out[f.key] = f.default_value;
  return out;
}

std::string_view control_kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::Color: return "color";
    case ControlKind::Slider: return "slider";
    case ControlKind::Toggle: return "toggle";
    case ControlKind::Select: return "select";
    case ControlKind::Text: return "text";
  }
  // This line is reached only for a value outside the enumerators, such as one cast from an
  // integer, and it falls back to text.
  return "text";
}

ordered_json to_ordered_json(const SelectOption& option) {
  ordered_json o = ordered_json::object();
  o["value"] = option.value;
  o["label"] = option.label;
  return o;
}

ordered_json to_ordered_json(const ConfigField& field) {
  ordered_json o = ordered_json::object();
  o["key"] = field.key;
  o["control"] = std::string(control_kind_name(field.control));
  o["label"] = field.label;
  // Absent optionals are left out, so a color field writes only key, control, label, group and
  // default; default always comes last.
  if (field.group) o["group"] = *field.group;
  if (field.min) o["min"] = *field.min;
  if (field.max) o["max"] = *field.max;
  if (field.step) o["step"] = *field.step;
  if (field.options) {
    ordered_json arr = ordered_json::array();
    for (const SelectOption& opt : *field.options) arr.push_back(to_ordered_json(opt));
    o["options"] = std::move(arr);
  }
  o["default"] = ordered_json(field.default_value);
  return o;
}

ordered_json to_ordered_json(const ConfigSchema& schema) {
  ordered_json arr = ordered_json::array();
  for (const ConfigField& f : schema.fields) arr.push_back(to_ordered_json(f));
  ordered_json o = ordered_json::object();
  o["fields"] = std::move(arr);
  return o;
}

json to_json_value(ControlKind kind) { return std::string(control_kind_name(kind)); }
json to_json_value(const SelectOption& option) { return json(to_ordered_json(option)); }
json to_json_value(const ConfigField& field) { return json(to_ordered_json(field)); }
json to_json_value(const ConfigSchema& schema) { return json(to_ordered_json(schema)); }

std::string to_compact_json(const ConfigField& field) { return dump_compact(to_ordered_json(field)); }
std::string to_compact_json(const ConfigSchema& schema) { return dump_compact(to_ordered_json(schema)); }
std::string to_pretty_json(const ConfigField& field) { return dump_pretty(to_ordered_json(field)); }
std::string to_pretty_json(const ConfigSchema& schema) { return dump_pretty(to_ordered_json(schema)); }

}  // namespace melvox::component

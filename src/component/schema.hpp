#pragma once
// Settings schemas: ordered fields built by four chained builders, their defaults and JSON forms.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/json.hpp"

namespace melvox::component {

enum class ControlKind { Color, Slider, Toggle, Select, Text };

struct SelectOption {
  std::string value;
  std::string label;
  friend bool operator==(const SelectOption&, const SelectOption&) = default;
};

struct ConfigField {
  std::string key;
  ControlKind control = ControlKind::Text;
  std::string label;
  std::optional<std::string> group;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> step;
  std::optional<std::vector<SelectOption>> options;
  json default_value;  // "default" in JSON
  friend bool operator==(const ConfigField&, const ConfigField&) = default;
};

struct ConfigSchema {
  std::vector<ConfigField> fields;
  friend bool operator==(const ConfigSchema&, const ConfigSchema&) = default;
};

using FieldList = std::vector<ConfigField>;
using OptionPairs = std::vector<std::pair<std::string, std::string>>;  // (value, label)

// Each builder appends one field to the list it is given and returns the list, so a schema
// reads as a chain in editor order.
FieldList color_field(FieldList fields, std::string_view key, std::string_view label, std::string_view default_color,
                      std::string_view group);
FieldList select_field(FieldList fields, std::string_view key, std::string_view label, std::string_view default_value,
                       const OptionPairs& options, std::string_view group);
// A default that is not finite is stored as the integer 0.
FieldList slider_field(FieldList fields, std::string_view key, std::string_view label, double default_value,
                       double min, double max, double step, std::string_view group);
FieldList toggle_field(FieldList fields, std::string_view key, std::string_view label, bool default_value,
                       std::string_view group);

// Every field key with a copy of its default; members ordered by key.
json default_config(const ConfigSchema& schema);

std::string_view control_kind_name(ControlKind kind);

// JSON forms: declaration order (compact and pretty text), or a JSON value (keys sorted).
ordered_json to_ordered_json(const SelectOption& option);
ordered_json to_ordered_json(const ConfigField& field);
ordered_json to_ordered_json(const ConfigSchema& schema);
json to_json_value(ControlKind kind);
json to_json_value(const SelectOption& option);
json to_json_value(const ConfigField& field);
json to_json_value(const ConfigSchema& schema);
std::string to_compact_json(const ConfigField& field);
std::string to_compact_json(const ConfigSchema& schema);
std::string to_pretty_json(const ConfigField& field);
std::string to_pretty_json(const ConfigSchema& schema);

}  // namespace melvox::component

#pragma once
// Catalogue entries and listing records of components, with their three JSON forms.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/schema.hpp"
#include "util/json.hpp"

namespace melvox::component {

struct ComponentMeta {
  std::string id;
  std::string name;
  std::string description;
  std::optional<std::string> category;
  std::optional<std::string> accent;
  std::optional<std::string> preview_text;  // "previewText" in JSON
  std::vector<std::string> tags;

  // The starting point of every describe: the three texts, no tags, no optional member.
  static ComponentMeta make(std::string_view id, std::string_view name, std::string_view description);

  friend bool operator==(const ComponentMeta&, const ComponentMeta&) = default;
};

struct ComponentDescriptor {
  ComponentMeta meta;
  ConfigSchema schema;
  json default_config;  // "defaultConfig" in JSON
  friend bool operator==(const ComponentDescriptor&, const ComponentDescriptor&) = default;
};

// Declaration order with absent optionals left out; compact/pretty text is dumped from it.
ordered_json to_ordered_json(const ComponentMeta& meta);
ordered_json to_ordered_json(const ComponentDescriptor& descriptor);
// The same members as a JSON value: keys sorted.
json to_json_value(const ComponentMeta& meta);
json to_json_value(const ComponentDescriptor& descriptor);
std::string to_compact_json(const ComponentMeta& meta);
std::string to_compact_json(const ComponentDescriptor& descriptor);
std::string to_pretty_json(const ComponentMeta& meta);
std::string to_pretty_json(const ComponentDescriptor& descriptor);
// A list of descriptors as one compact JSON array (what the listing commands answer).
std::string to_compact_json(const std::vector<ComponentDescriptor>& descriptors);

}  // namespace melvox::component

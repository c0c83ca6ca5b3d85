#pragma once
// The three registries (fixed catalogue order), the lookup by id and the descriptor listings.
#include <memory>
#include <string_view>
#include <vector>

#include "component/contract.hpp"
#include "component/meta.hpp"
#include "component/packs.hpp"

namespace melvox::component {

// A new list on every call, owning one instance of every component of the kind.
TemplateList all_templates();
BackgroundList all_backgrounds();
TimeVisualList all_time_visuals();

// The first entry whose id equals `id` byte for byte; every other entry is dropped. Describes
// the entries up to the match only. Null when none matches.
template <class Kind>
std::unique_ptr<Kind> find_component(std::vector<std::unique_ptr<Kind>> registry, std::string_view id) {
  for (auto& entry : registry) {
    if (entry->describe().id == id) return std::move(entry);
  }
  return nullptr;
}

// One descriptor per entry, in order: schema, then describe, then default_config.
template <class Kind>
std::vector<ComponentDescriptor> list_descriptors(const std::vector<std::unique_ptr<Kind>>& entries) {
  std::vector<ComponentDescriptor> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    ConfigSchema schema = entry->schema();
    ComponentMeta meta = entry->describe();
    json defaults = default_config(schema);
    out.push_back(ComponentDescriptor{std::move(meta), std::move(schema), std::move(defaults)});
  }
  return out;
}

std::vector<ComponentDescriptor> describe_all_templates();
std::vector<ComponentDescriptor> describe_all_backgrounds();
std::vector<ComponentDescriptor> describe_all_time_visuals();

// The schema of the time visual "none": no fields.
ConfigSchema none_schema();

}  // namespace melvox::component

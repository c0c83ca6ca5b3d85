/*
 * Turns component catalogue entries and descriptors into JSON. Each conversion first builds an
 * ordered_json whose members follow declaration order. The sorted-key json value and the compact
 * and pretty texts are all derived from that one object, so every form carries the same members.
 * Absent optional members are left out rather than written as null.
 */
#include "component/meta.hpp"

namespace melvox::component {

// Only the three texts are set; category, accent and previewText stay empty and tags stays empty,
// so callers fill those in afterwards, as a describe() does.
ComponentMeta ComponentMeta::make(std::string_view id, std::string_view name, std::string_view description) {
  ComponentMeta m;
  m.id = std::string(id);
  m.name = std::string(name);
  m.description = std::string(description);
  return m;
}

ordered_json to_ordered_json(const ComponentMeta& meta) {
  ordered_json o = ordered_json::object();
  o["id"] = meta.id;
  o["name"] = meta.name;
  o["description"] = meta.description;
  if (meta.category) o["category"] = *meta.category;
  if (meta.accent) o["accent"] = *meta.accent;
  if (meta.preview_text) o["previewText"] = *meta.preview_text;
  // tags is always written, as an empty array when there are none, unlike the optional members
  // above.
  ordered_json tags = ordered_json::array();
  for (const std::string& t : meta.tags) tags.push_back(t);
  o["tags"] = std::move(tags);
  return o;
}

ordered_json to_ordered_json(const ComponentDescriptor& descriptor) {
  ordered_json o = ordered_json::object();
  o["meta"] = to_ordered_json(descriptor.meta);
  o["schema"] = to_ordered_json(descriptor.schema);
  // A free-form object: its members stay in key order in every form.
  o["defaultConfig"] = ordered_json(descriptor.default_config);
  return o;
}

json to_json_value(const ComponentMeta& meta) { return json(to_ordered_json(meta)); }
json to_json_value(const ComponentDescriptor& descriptor) { return json(to_ordered_json(descriptor)); }
std::string to_compact_json(const ComponentMeta& meta) { return dump_compact(to_ordered_json(meta)); }
std::string to_compact_json(const ComponentDescriptor& descriptor) { return dump_compact(to_ordered_json(descriptor)); }
std::string to_pretty_json(const ComponentMeta& meta) { return dump_pretty(to_ordered_json(meta)); }
std::string to_pretty_json(const ComponentDescriptor& descriptor) { return dump_pretty(to_ordered_json(descriptor)); }

// Each descriptor goes through its own ordered form and the array keeps input order; an empty
// vector yields an empty array.
std::string to_compact_json(const std::vector<ComponentDescriptor>& descriptors) {
  ordered_json arr = ordered_json::array();
  for (const ComponentDescriptor& d : descriptors) arr.push_back(to_ordered_json(d));
  return dump_compact(arr);
}

}  // namespace melvox::component

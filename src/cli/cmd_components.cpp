// components list/show and set.
#include <vector>

#include "cli/commands.hpp"
#include "component/config.hpp"
#include "component/meta.hpp"
#include "component/registry.hpp"
#include "util/json.hpp"

namespace melvox::cli {

namespace {

// Combines several lambdas into one callable whose operator() overloads come from every lambda, so
// std::visit can pick a handler by the variant's alternative type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Deduction guide: lets `Overloaded{lambda1, lambda2}` deduce its base types from the lambdas
// passed in.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// `kind` is a canonical kind word.
std::vector<component::ComponentDescriptor> descriptors_of(const std::string& kind) {
  // The callers hand in the canonical words from parse_component_kind or kKindWords.
  if (kind == "template") return component::describe_all_templates();
  if (kind == "background") return component::describe_all_backgrounds();
  // Any word other than "template" or "background" falls through to the time visuals, so
  // "timevisual" needs no test of its own.
  return component::describe_all_time_visuals();
}

// Linear search over a freshly built descriptor list; the first descriptor whose meta id matches
// wins. Moving out is fine because the vector is a temporary that lives only for the loop.
std::optional<component::ComponentDescriptor> find_descriptor(const std::string& kind, const std::string& id) {
  for (auto& d : descriptors_of(kind))
    if (d.meta.id == id) return std::move(d);
  return std::nullopt;
}

// Joins with the separator between items only, so {"a","b"} with " " gives "a b" and an empty
// vector gives "".
std::string join(const std::vector<std::string>& items, const char* sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// With a kind filter, only that kind is listed, and a bad word fails before anything is printed.
// Without one, every word in kKindWords is listed in its order.
CmdResult components_list(const components_cmd::List& a) {
  std::vector<std::string> kinds;
  if (a.kind) {
    MV_TRY(std::string k, parse_component_kind(*a.kind));
    kinds.push_back(k);
  } else {
    kinds.assign(std::begin(kKindWords), std::end(kKindWords));
  }
  if (a.json) {
    // JSON output is one object keyed by canonical kind, each holding the array of that kind's
    // descriptors, printed on a single compact line.
    json catalogue = json::object();
    for (const auto& kind : kinds) {
      json list = json::array();
      for (const auto& d : descriptors_of(kind)) list.push_back(component::to_json_value(d));
      catalogue[kind] = std::move(list);
    }
    print_line(dump_compact(catalogue));
    return {};
  }
  // Text output is one line per descriptor, e.g. "background  waves  Waves  [calm dark]"; an empty
  // tag list prints as "[]".
  for (const auto& kind : kinds)
    for (const auto& d : descriptors_of(kind))
      print_line(kind + "  " + d.meta.id + "  " + d.meta.name + "  [" + join(d.meta.tags, " ") + "]");
  return {};
}

// Prints the full descriptor of one component as pretty JSON, or fails naming the kind and the
// escaped id.
CmdResult components_show(const components_cmd::Show& a) {
  MV_TRY(std::string kind, parse_component_kind(a.kind));
  auto d = find_descriptor(kind, a.id);
  if (!d) return fail("no " + kind + " with id `" + terminal_text(a.id) + "`");
  print_line(component::to_pretty_json(*d));
  return {};
}

}  // namespace

CmdResult run_components(const ComponentsCommand& command) {
  // Dispatches on the variant's active alternative to the matching subcommand.
  return std::visit(Overloaded{
                        [](const components_cmd::List& a) { return components_list(a); },
                        [](const components_cmd::Show& a) { return components_show(a); },
                    },
                    command);
}

// The kind and id are resolved and the config validated before the store is opened, so a bad
// request never takes the write lock.
CmdResult run_set(const SetArgs& a) {
  MV_TRY(std::string kind, parse_component_kind(a.kind));
  auto d = find_descriptor(kind, a.id);
  if (!d) return fail("no " + kind + " with id `" + terminal_text(a.id) + "` (see `components list`)");

  // Without --config the empty object is still validated, so the schema's required fields and
  // defaults apply the same way.
  json config = json::object();
  if (a.config) {
    auto parsed = parse_json(*a.config);
    if (!parsed) return fail("--config is not valid JSON: " + json_reader_words(parsed.error().message()));
    config = std::move(*parsed);
  }
  // The validated value, not the raw input, is what gets stored on the project.
  auto validated = component::validate_config(d->schema, config);
  if (!validated) {
    std::string report = "invalid config for " + kind + " `" + a.id + "`:\n";
    for (const auto& problem : validated.error()) report += "  - " + terminal_text(problem) + "\n";
    report += "(see `melvox cli components show " + kind + " " + a.id + "` for the schema)";
    return fail(report);
  }

  // Only a valid request touches the store.
  MV_TRY(model::Store store, open_store());
  // The change runs inside update_project's write transaction on a freshly loaded copy, and it
  // replaces both the component id and its config together.
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& project) -> CmdResult {
    if (kind == "template") {
      project.template_id = a.id;
      project.template_config = std::move(*validated);
    } else if (kind == "background") {
      project.background_id = a.id;
      project.background_config = std::move(*validated);
    } else {
      project.time_visual_id = a.id;
      project.time_visual_config = std::move(*validated);
    }
    return {};
  }));
  print_line("set " + kind + " = " + a.id + " on " + terminal_text(a.project));
  return {};
}

}  // namespace melvox::cli

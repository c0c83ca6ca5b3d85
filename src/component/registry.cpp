// How a module joins a registry: it defines its hook from packs.hpp, e.g.
//   void add_pack_kinetic(TemplateList& out) { out.push_back(std::make_unique<WaveLetters>()); ... }
// in namespace melvox::component, appending its members in catalogue order. The hooks are weak
// here, so a module that does not exist yet simply leaves its place empty; no edit of this file
// is needed. (Weak references never pull an archive member in, so the engine library is linked
// whole: see CMakeLists.txt.)
#include "component/registry.hpp"

namespace melvox::component {

#define MELVOX_WEAK_TEMPLATE_HOOK(m) void add_##m(TemplateList& out) __attribute__((weak));
#define MELVOX_WEAK_BACKGROUND_HOOK(m) void add_##m(BackgroundList& out) __attribute__((weak));
#define MELVOX_WEAK_TIME_VISUAL_HOOK(m) void add_##m(TimeVisualList& out) __attribute__((weak));
MELVOX_TEMPLATE_MODULES(MELVOX_WEAK_TEMPLATE_HOOK)
MELVOX_BACKGROUND_MODULES(MELVOX_WEAK_BACKGROUND_HOOK)
MELVOX_TIME_VISUAL_MODULES(MELVOX_WEAK_TIME_VISUAL_HOOK)

#define MELVOX_CALL_HOOK(m) \
  if (&add_##m != nullptr) add_##m(out);

TemplateList all_templates() {
  TemplateList out;
  out.reserve(210);
  MELVOX_TEMPLATE_MODULES(MELVOX_CALL_HOOK)
  return out;
}

BackgroundList all_backgrounds() {
  BackgroundList out;
  out.reserve(310);
  MELVOX_BACKGROUND_MODULES(MELVOX_CALL_HOOK)
  return out;
}

TimeVisualList all_time_visuals() {
  TimeVisualList out;
  out.reserve(233);
  MELVOX_TIME_VISUAL_MODULES(MELVOX_CALL_HOOK)
  return out;
}

std::vector<ComponentDescriptor> describe_all_templates() { return list_descriptors(all_templates()); }
std::vector<ComponentDescriptor> describe_all_backgrounds() { return list_descriptors(all_backgrounds()); }
std::vector<ComponentDescriptor> describe_all_time_visuals() { return list_descriptors(all_time_visuals()); }

ConfigSchema none_schema() { return ConfigSchema{}; }

}  // namespace melvox::component

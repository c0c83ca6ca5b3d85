// The time visual that draws nothing: the first time visual and the fallback for unknown ids.
#include <memory>

#include "component/packs.hpp"
#include "component/registry.hpp"

namespace melvox::component {

namespace {
class NoTimeVisual final : public TimeVisual {
 public:
  ComponentMeta describe() const override {
    ComponentMeta m = ComponentMeta::make("none", "None", "No time overlay.");
    m.category = "Minimal";
    m.tags = {"mood:calm", "energy:low", "format:music", "format:podcast"};
    return m;
  }
  ConfigSchema schema() const override { return none_schema(); }
  void render(render::Scene&, const FrameContext&) const override {}
};
}  // namespace

void add_none(TimeVisualList& out) { out.push_back(std::make_unique<NoTimeVisual>()); }

}  // namespace melvox::component

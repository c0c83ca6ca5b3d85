// One 1920 x 1080 RGBA frame of the default project per pack template (Kinetic, Impact, Glitch,
// Neon, Minimal, Wave, Faux-3D, Particle, Cinematic, Experimental) with a line on screen, next to
// the default look measured the same way, so the members can be compared on a shared machine.
// Run by hand: build/bench/bench_templates_pack (--benchmark_filter=k- for one pack).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "component/registry.hpp"
#include "engine/compose.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

namespace {

using namespace melvox;

constexpr uint32_t kW = 1920, kH = 1080;

bool in_second_packs(const std::string& id);

bool is_pack_member(const std::string& id) {
  for (const char* prefix : {"k-", "im-", "gl-", "ne-", "mi-"}) {
    if (id.rfind(prefix, 0) == 0) return true;
  }
  return in_second_packs(id);
}

// The Wave, Faux-3D, Particle, Cinematic and Experimental packs.
bool in_second_packs(const std::string& id) {
  for (const char* prefix : {"wv-", "d3-", "pa-", "ci-", "ex-"}) {
    if (id.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The default project with `template_id` (empty keeps the default template), its settings
// (null keeps the defaults) and one line.
void frame_of_config(benchmark::State& state, std::string template_id, json config) {
  model::Project p = model::default_project("bench");
  if (!template_id.empty()) p.template_id = template_id;
  if (!config.is_null()) p.template_config = std::move(config);
  model::LyricLine line;
  line.id = "l";
  line.text = "Every frame is a pure function of its number";
  line.start_sec = 0.0;
  line.end_sec = 4.0;
  p.lines = {line};
  engine::Composition c = engine::compose(p);
  auto r = render::renderer_new(kW, kH);
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  // Frames through the entry, the beat motion and the hold.
  uint32_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r->render_frame_rgba(c, frame));
    frame = (frame + 7) % 100;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void frame_of(benchmark::State& state, std::string template_id) { frame_of_config(state, template_id, nullptr); }

// The members of the packs with these id prefixes once more with every slider at its maximum
// (most particles, copies and echoes, largest glows): their worst frames, as "<id>/max".
void register_maxima(std::initializer_list<const char*> prefixes) {
  for (const auto& t : component::all_templates()) {
    const std::string id = t->describe().id;
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return id.rfind(p, 0) == 0; })) continue;
    json config = json::object();
    for (const component::ConfigField& f : t->schema().fields) {
      if (f.control == component::ControlKind::Slider && f.key != "fontScale" && f.max) config[f.key] = *f.max;
    }
    benchmark::RegisterBenchmark((id + "/max").c_str(), frame_of_config, id, config)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("default-look", frame_of, std::string())->Unit(benchmark::kMillisecond)->UseRealTime();
  for (const auto& t : component::all_templates()) {
    const std::string id = t->describe().id;
    if (!is_pack_member(id)) continue;
    benchmark::RegisterBenchmark(id.c_str(), frame_of, id)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  register_maxima({"pa-", "ci-"});  // Particle and Cinematic
  register_maxima({"ex-"});         // Experimental
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

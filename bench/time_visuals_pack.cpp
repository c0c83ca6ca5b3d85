// One 1920 x 1080 frame of the default project with each pack time visual in place of its own
// (minimal, editorial, sci-fi, retro, geometric, organic, studio, neon, playful and cinematic
// packs), next to the default look measured in
// the same run. Run by hand: build/bench/bench_time_visuals_pack [--benchmark_filter=tvs-]
#include <benchmark/benchmark.h>

#include <string>

#include "component/config.hpp"
#include "component/registry.hpp"
#include "component/text.hpp"
#include "engine/compose.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

namespace {

using namespace melvox;

constexpr uint32_t kW = 1920, kH = 1080;

model::Project project_with(const std::string& time_visual) {
  model::Project p = model::default_project("bench");
  model::LyricLine line;
  line.id = "l";
  line.text = "Every frame is a pure function of its number";
  line.start_sec = 0.0;
  line.end_sec = 40.0;
  p.lines = {line};
  if (!time_visual.empty()) {
    p.time_visual_id = time_visual;
    p.time_visual_config = json::object();  // composition fills in the defaults
  }
  return p;
}

void BM_Frame(benchmark::State& state, const std::string& time_visual) {
  model::Project p = project_with(time_visual);
  engine::Composition c = engine::compose(p);
  auto r = render::renderer_new(kW, kH);
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  uint32_t frame = 30;
  benchmark::DoNotOptimize(r->render_frame_rgba(c, frame));  // fonts and outline caches warm up untimed
  for (auto _ : state) {
    benchmark::DoNotOptimize(r->render_frame_rgba(c, frame));
    frame = 30 + (frame + 7) % 600;  // moves through beats and progress
  }
}

// The member alone: its scene built and rasterised over black, at its defaults. This is what the
// member adds to a frame; the whole frame above also pays for the background and the lyrics.
void BM_Overlay(benchmark::State& state, const std::string& id) {
  auto visual = component::find_component(component::all_time_visuals(), id);
  auto r = render::renderer_new(kW, kH);
  if (!visual || !r) {
    state.SkipWithError("no visual or renderer");
    return;
  }
  component::FontRegistry fonts = component::register_fonts();
  const json config = component::normalize_config(visual->schema(), component::default_config(visual->schema()));
  uint32_t frame = 30;
  auto one = [&] {
    render::Scene scene;
    const component::FrameContext ctx{config, fonts, frame / 30.0, 200.0, frame / 6000.0, kW, kH, frame, 30, 15.0f};
    visual->render(scene, ctx);
    benchmark::DoNotOptimize(r->render_scene_to_rgba(scene));
  };
  one();
  for (auto _ : state) {
    one();
    frame = 30 + (frame + 7) % 600;
  }
}

bool is_pack_member(const std::string& id) {
  for (const char* p : {"tvm-", "tve-", "tvs-", "tvr-", "tvg-", "tvn-", "tvu-", "tvx-", "tvp-", "tvc-"})
    if (id.starts_with(p)) return true;
  return false;
}


// ---- Neon pack at its heaviest settings ----
// Every slider at its maximum (the largest tubes, the most of them), so the 20 ms goal is checked
// where the glow passes cover the most pixels, not only at the defaults.
void BM_NeonAtMax(benchmark::State& state, const std::string& id) {
  auto visual = component::find_component(component::all_time_visuals(), id);
  auto r = render::renderer_new(kW, kH);
  if (!visual || !r) {
    state.SkipWithError("no visual or renderer");
    return;
  }
  component::FontRegistry fonts = component::register_fonts();
  json config = component::default_config(visual->schema());
  for (const auto& f : visual->schema().fields)
    if (f.control == component::ControlKind::Slider && f.max) config[f.key] = *f.max;
  config = component::normalize_config(visual->schema(), config);
  uint32_t frame = 30;
  for (auto _ : state) {
    render::Scene scene;
    const component::FrameContext ctx{config, fonts, frame / 30.0, 200.0, frame / 6000.0, kW, kH, frame, 30, 15.0f};
    visual->render(scene, ctx);
    benchmark::DoNotOptimize(r->render_scene_to_rgba(scene));
    frame = 30 + (frame + 7) % 600;
  }
}
// ---- end of the Neon block ----
}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("default-look", BM_Frame, std::string())->Unit(benchmark::kMillisecond)->UseRealTime();
  for (const auto& v : component::all_time_visuals()) {
    const std::string id = v->describe().id;
    if (is_pack_member(id))
      benchmark::RegisterBenchmark(id.c_str(), BM_Frame, id)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("overlay/none", BM_Overlay, std::string("none"))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const auto& v : component::all_time_visuals()) {
    const std::string id = v->describe().id;
    if (is_pack_member(id))
      benchmark::RegisterBenchmark(("overlay/" + id).c_str(), BM_Overlay, id)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  for (const auto& v : component::all_time_visuals()) {  // Neon block
    const std::string id = v->describe().id;
    if (id.starts_with("tvx-"))
      benchmark::RegisterBenchmark(("overlay-max/" + id).c_str(), BM_NeonAtMax, id)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  // Playful and Cinematic block: the same heaviest settings (the most pellets, hearts, blocks and
  // panels, the widest strips and ticks), measured with the Neon block's routine.
  for (const auto& v : component::all_time_visuals()) {
    const std::string id = v->describe().id;
    if (id.starts_with("tvp-") || id.starts_with("tvc-"))
      benchmark::RegisterBenchmark(("overlay-max/" + id).c_str(), BM_NeonAtMax, id)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

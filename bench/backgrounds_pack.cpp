// Each pack background: one 1920 x 1080 frame built and rasterised (scene and pixels), beside the
// default project's frame for scale.
// Run by hand: build/bench/bench_backgrounds_pack [--benchmark_filter=bg-aud]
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

// Every frame in this file is 1920 x 1080: the same two values size the renderer and fill the
// width and height of each FrameContext.
constexpr uint32_t kW = 1920, kH = 1080;

// Aborts when the renderer cannot be created, since no benchmark can run without one, and moves
// the renderer out of the returned result.
render::FrameRenderer make_renderer() {
  auto r = render::renderer_new(kW, kH);
  if (!r) std::abort();
  return std::move(*r);
}

// Frames walk through two beats at 120 bpm and 30 fps, so pulses and clocks are exercised.
void BM_PackBackground(benchmark::State& state, const component::Background* bg) {
  // Fonts, the config and the renderer are built once, before the timed loop, so only building the
  // scene and rasterising it are timed.
  component::FontRegistry fonts = component::register_fonts();
  const json cfg = component::normalize_config(bg->schema(), json::object());
  render::FrameRenderer r = make_renderer();
  uint32_t frame = 0;
  for (auto _ : state) {
    // Seconds are frame / 30.0, and frame / 5400.0 equals those seconds over 180.0, since 5400 =
    // 180 x 30.
    component::FrameContext ctx{cfg, fonts, frame / 30.0, 180.0, frame / 5400.0, kW, kH, frame, 30, 15.0f};
    render::Scene scene;
    bg->render(scene, ctx);
    benchmark::DoNotOptimize(r.render_scene_to_rgba(scene));
    // Steps of 7 modulo 30 visit every frame from 0 to 29 before repeating, out of order: 0, 7,
    // 14, 21, 28, 5, 12.
    frame = (frame + 7) % 30;
  }
}

void BM_DefaultProject(benchmark::State& state) {
  model::Project p = model::default_project("bench");
  model::LyricLine line;
  line.id = "l";
  line.text = "Every frame is a pure function of its number";
  line.start_sec = 0.0;
  line.end_sec = 4.0;
  p.lines = {line};
  // The composition is built once, outside the loop, so each iteration times only the frame's
  // rendering.
  engine::Composition c = engine::compose(p);
  render::FrameRenderer r = make_renderer();
  uint32_t frame = 30;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.render_frame_rgba(c, frame));
    // Keeps the frame within 30..89, inside the line's 0 to 4 s at 30 fps; from 30 it runs 30, 61,
    // 32, 63, 34.
    frame = 30 + (frame + 1) % 60;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("default-project", BM_DefaultProject)->Unit(benchmark::kMillisecond)->UseRealTime();
  // The registered benchmarks hold raw pointers into this list, so it is static and outlives
  // RunSpecifiedBenchmarks.
  static const component::BackgroundList backgrounds = component::all_backgrounds();
  for (const auto& bg : backgrounds) {
    const std::string id = bg->describe().id;
    // rfind(prefix, 0) == 0 is a starts-with test; a background whose id matches none of these
    // prefixes is not registered.
    for (const char* prefix : {"bg-geo-", "bg-liq-", "bg-ret-", "bg-aud-", "bg-car-", "bg-cos-",
                               // Nature and Neon
                               "bg-nat-", "bg-neo-",
                               // Minimal and Abstract
                               "bg-min-", "bg-abs-"})
      if (id.rfind(prefix, 0) == 0)
        benchmark::RegisterBenchmark(id.c_str(), BM_PackBackground, bg.get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
  }
  // Initialize runs after registration so flags such as --benchmark_filter see every registered
  // name.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// One 1920 x 1080 frame rendered to RGBA and to YUV420P, in frames per second, and the YUV
// kernel alone in bytes of RGBA read per second. Run by hand: build-*/bench/bench_render
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "component/registry.hpp"
#include "engine/compose.hpp"
#include "model/lyrics.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

namespace {

using namespace melvox;
using namespace melvox::render;

constexpr uint32_t kW = 1920, kH = 1080;

// Roughly what a busy frame holds: a full-frame gradient, a soft glow, a field of particles,
// rounded panels and strokes.
Scene representative_scene() {
  Scene s;
  LinearGradient bg{{0, 0}, {0, double(kH)}, {{0, Color::rgba8(20, 10, 40)}, {1, Color::rgba8(120, 30, 60)}}};
  s.fill(FillRule::NonZero, Affine::identity(), bg, std::nullopt, Rect{0, 0, double(kW), double(kH)});
  RadialGradient glow{{960, 540}, 0, {960, 540}, 600, {{0, Color{1, 0.6f, 0.2f, 0.6f}}, {1, Color{1, 0.6f, 0.2f, 0}}}};
  s.fill(FillRule::NonZero, Affine::identity(), glow, std::nullopt, Circle{{960, 540}, 600});
  for (int i = 0; i < 400; ++i) {
    double x = std::fmod(i * 137.5, double(kW)), y = std::fmod(i * 71.3, double(kH));
    s.fill(FillRule::NonZero, Affine::identity(), Color{1, 0.8f, 0.4f, 0.5f}, std::nullopt,
           Circle{{x, y}, 2.0 + (i % 7)});
  }
  s.draw_blurred_rounded_rect(Affine::identity(), Rect{360, 700, 1560, 900}, Color{0, 0, 0, 0.5f}, 24, 18);
  s.fill(FillRule::NonZero, Affine::identity(), Color{1, 1, 1, 0.9f}, std::nullopt,
         RoundedRect(Rect{380, 690, 1540, 880}, 20));
  for (int i = 0; i < 40; ++i)
    s.stroke(StrokeStyle::of_width(3), Affine::identity(), Color{0.9f, 0.2f, 0.4f, 1}, std::nullopt,
             Line{{100.0 + i * 40, 100}, {140.0 + i * 40, 300}});
  return s;
}

FrameRenderer make_renderer() {
  auto r = renderer_new(kW, kH);
  if (!r) std::abort();
  return std::move(*r);
}

void frames_counter(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SceneRgba(benchmark::State& state) {
  FrameRenderer r = make_renderer();
  Scene s = representative_scene();
  for (auto _ : state) benchmark::DoNotOptimize(r.render_scene_to_rgba(s));
  frames_counter(state);
}
BENCHMARK(BM_SceneRgba)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneYuv(benchmark::State& state) {
  FrameRenderer r = make_renderer();
  Scene s = representative_scene();
  for (auto _ : state) benchmark::DoNotOptimize(r.render_scene_to_yuv420(s));
  frames_counter(state);
}
BENCHMARK(BM_SceneYuv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone: dispatch, plane copies and readback of a frame already in the texture.
void BM_YuvKernel(benchmark::State& state) {
  FrameRenderer r = make_renderer();
  if (!r.render_scene_to_yuv420(representative_scene())) std::abort();
  gpu::Device& dev = r.device();
  const YuvConverter& conv = *r.yuv_converter();
  for (auto _ : state) benchmark::DoNotOptimize(conv.convert(dev, dev.queue()));
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  frames_counter(state);
}
BENCHMARK(BM_YuvKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

bool registries_ready() {
  return !component::all_templates().empty() && !component::all_backgrounds().empty() &&
         !component::all_time_visuals().empty();
}

// The longest lyric line an import accepts, as words.
std::string longest_line() {
  std::string text;
  while (text.size() + 5 <= model::kMaxLyricLineChars) text += "word ";
  return text;
}

// The default project (its template, background and time visual), a frame with a line on screen.
void BM_DefaultProject(benchmark::State& state, bool yuv, std::string text) {
  if (!registries_ready()) {
    state.SkipWithError("no components registered yet");
    return;
  }
  model::Project p = model::default_project("bench");
  model::LyricLine line;
  line.id = "l";
  line.text = std::move(text);
  line.start_sec = 0.0;
  line.end_sec = 4.0;
  p.lines = {line};
  engine::Composition c = engine::compose(p);
  FrameRenderer r = make_renderer();
  uint32_t frame = 30;
  for (auto _ : state) {
    if (yuv)
      benchmark::DoNotOptimize(r.render_frame_yuv420(c, frame));
    else
      benchmark::DoNotOptimize(r.render_frame_rgba(c, frame));
    frame = 30 + (frame + 1) % 60;
  }
  frames_counter(state);
}
const std::string kLine = "Every frame is a pure function of its number";
BENCHMARK_CAPTURE(BM_DefaultProject, rgba, false, kLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DefaultProject, yuv, true, kLine)->Unit(benchmark::kMillisecond)->UseRealTime();
// A frame of the longest line allowed must stay well under a second.
BENCHMARK_CAPTURE(BM_DefaultProject, longest_line_rgba, false, longest_line())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Export throughput at 1920x1080, 30 fps, H.264 medium, for three looks: the defaults, the
// heaviest template + background + time visual (by render time), and the defaults over a
// 1920x1080 image backdrop. For each: frames per second of rendering alone, of encoding alone
// (the same frames rendered beforehand, fed straight to the encoder) and of the whole export,
// the ratio of export time to encode-only time, and the peak memory of each. First it lists
// every registered component's render time per 1920x1080 frame, slowest first.
//
// Every measurement runs in a child process of its own, so each peak memory is its own and no
// run warms the caches of the next. Run by hand:
//   bench_export_throughput [seconds (20)] [--no-list] [--look=defaults|heaviest|backdrop] [--runs=N]
//                           [--heaviest=TEMPLATE,BACKGROUND,TIME_VISUAL]
// (--heaviest names the heavy look instead of taking it from the list, to compare two builds.)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "component/registry.hpp"
#include "engine/compose.hpp"
#include "export/export_job.hpp"
#include "media/encode.hpp"
#include "media/png.hpp"
#include "model/project.hpp"
#include "render/frame_renderer.hpp"

extern "C" {
#include <libavutil/log.h>
}

using namespace melvox;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kW = 1920, kH = 1080, kFps = 30;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this process so far (every thread, user and system), in seconds: on a
// shared machine it says what a frame costs even when the wall clock cannot.
double cpu_seconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "error: %s\n", what.c_str());
  std::_Exit(1);
}

// Runs `body` in a child process; returns what it wrote to its pipe and its peak memory (MB).
struct ChildResult {
  std::string text;
  double peak_mb = 0;
};
ChildResult in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) die("pipe");
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    close(fds[0]);
    std::string out = body();
    size_t off = 0;
    while (off < out.size()) {
      ssize_t n = write(fds[1], out.data() + off, out.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    close(fds[1]);
    std::fflush(stdout);
    std::_Exit(0);
  }
  close(fds[1]);
  ChildResult r;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) die("a measurement failed");
  r.peak_mb = usage.ru_maxrss / 1024.0;
  return r;
}

// ---- every component on its own ----

class BlankTemplate final : public component::Template {
 public:
  component::ComponentMeta describe() const override { return component::ComponentMeta::make("blank", "Blank", ""); }
  component::ConfigSchema schema() const override { return {}; }
  void render(render::Scene&, const component::LineContext&) const override {}
};
class BlankBackground final : public component::Background {
 public:
  component::ComponentMeta describe() const override { return component::ComponentMeta::make("blank", "Blank", ""); }
  component::ConfigSchema schema() const override { return {}; }
  void render(render::Scene&, const component::FrameContext&) const override {}
};
class BlankTimeVisual final : public component::TimeVisual {
 public:
  component::ComponentMeta describe() const override { return component::ComponentMeta::make("blank", "Blank", ""); }
  component::ConfigSchema schema() const override { return {}; }
  void render(render::Scene&, const component::FrameContext&) const override {}
};
template <class List, class Blank>
List blank_list() {
  List l;
  l.push_back(std::make_unique<Blank>());
  return l;
}

model::Project project_with_lines(double seconds) {
  model::Project p = model::default_project("bench");
  p.width = kW;
  p.height = kH;
  p.fps = kFps;
  p.audio.reset();
  const char* texts[] = {"Every frame is a pure function", "Of its number and the tempo",
                         "Rendered, queued and encoded", "Under the lights of the city",
                         "We keep the beat until the end", "And the song goes on tonight"};
  const double span = 3.0;
  int n = 0;
  for (double t = 0.25; t + 0.5 < seconds; t += span, ++n)
    p.lines.push_back({"l" + std::to_string(n), texts[n % 6], n % 2 ? model::LineKind::Chorus : model::LineKind::Verse,
                       t, std::min(t + span - 0.25, seconds)});
  // export_total_frames counts 10 s without audio: give it the song length the run asks for.
  p.audio = model::AudioMeta{};
  p.audio->duration_sec = seconds;
  return p;
}

struct Timing {
  std::string kind, id;
  double ms, cpu_ms;
};

// Mean milliseconds of a 1920x1080 RGBA frame of one component, over frames through the entry,
// the hold and the beat motion of a line.
std::string component_times() {
  std::vector<Timing> all;
  auto measure = [&](const char* kind, const std::string& id, const engine::RegistrySource& src,
                     void (*select)(model::Project&, const std::string&)) {
    model::Project p = project_with_lines(4.0);
    p.lines = {{"l", "Every frame is a pure function of its number", model::LineKind::Verse, 0.0, 4.0}};
    select(p, id);
    engine::Composition c = engine::compose(p, src);
    auto r = render::renderer_new(kW, kH);
    if (!r) die("renderer");
    (void)r->render_frame_rgba(c, 45);  // fonts, caches
    const uint32_t frames[] = {0, 6, 13, 21, 30, 45, 60, 77, 90, 105};
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    for (uint32_t f : frames)
      if (!r->render_frame_rgba(c, f)) die("render " + id);
    all.push_back({kind, id, seconds_since(t0) * 1000.0 / std::size(frames),
                   (cpu_seconds() - c0) * 1000.0 / std::size(frames)});
  };
  const engine::RegistrySource templates{component::all_templates, blank_list<component::BackgroundList, BlankBackground>,
                                         blank_list<component::TimeVisualList, BlankTimeVisual>};
  const engine::RegistrySource backgrounds{blank_list<component::TemplateList, BlankTemplate>, component::all_backgrounds,
                                           blank_list<component::TimeVisualList, BlankTimeVisual>};
  const engine::RegistrySource time_visuals{blank_list<component::TemplateList, BlankTemplate>,
                                            blank_list<component::BackgroundList, BlankBackground>,
                                            component::all_time_visuals};
  for (const auto& t : component::all_templates())
    measure("template", t->describe().id, templates, [](model::Project& p, const std::string& id) { p.template_id = id; });
  for (const auto& b : component::all_backgrounds())
    measure("background", b->describe().id, backgrounds,
            [](model::Project& p, const std::string& id) { p.background_id = id; });
  for (const auto& v : component::all_time_visuals())
    measure("timevisual", v->describe().id, time_visuals,
            [](model::Project& p, const std::string& id) { p.time_visual_id = id; });
  std::sort(all.begin(), all.end(), [](const Timing& a, const Timing& b) { return a.ms > b.ms; });
  std::string out;
  for (const auto& t : all) out += t.kind + " " + t.id + " " + std::to_string(t.ms) + " " + std::to_string(t.cpu_ms) + "\n";
  return out;
}

// ---- the looks ----

struct Look {
  std::string name;
  model::Project project;
  std::optional<fs::path> backdrop;
};

// A 1920x1080 photo stand-in: smooth colour with fine detail, so no encoder shortcut applies.
fs::path write_backdrop(const fs::path& dir) {
  std::vector<uint8_t> px(size_t{kW} * kH * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = &px[(size_t{y} * kW + x) * 4];
      int noise = static_cast<int>(seed >> 28) - 8;
      p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(x * 200 / kW) + 30 + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 160 / kH) + 40 + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>((x + y) * 120 / (kW + kH)) + 90 + noise, 0, 255));
      p[3] = 255;
    }
  fs::path path = dir / "backdrop.png";
  if (auto r = media::write_png_rgba(path, px, kW, kH); !r) die(r.error().chain());
  return path;
}

void open_look_backdrop(engine::Composition& c, const Look& look) {
  if (!look.backdrop) return;
  exporter::ExportJob job;
  job.backdrop_path = look.backdrop;
  job.backdrop_is_image = true;
  if (auto r = exporter::open_backdrop(c, job); !r) die(r.error().chain());
}

struct LookFigures {
  double render_fps = 0, encode_fps = 0, export_fps = 0, export_sec = 0, encode_sec = 0;
  double render_cpu_ms = 0, encode_cpu_ms = 0, export_cpu_ms = 0;  // processor time per frame
  double render_mb = 0, encode_mb = 0, export_mb = 0;
};

LookFigures run_look(const Look& look, const fs::path& dir) {
  const uint32_t frames = exporter::export_total_frames(look.project);
  const fs::path frames_file = dir / "frames.yuv";
  LookFigures f;

  // The whole export, as the front ends run it.
  ChildResult ex = in_child([&] {
    exporter::ExportJob job;
    job.output_path = dir / "export.mp4";
    job.clip = exporter::ClipRange{0, frames};
    job.backdrop_path = look.backdrop;
    job.backdrop_is_image = true;
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    auto result = exporter::run_export(look.project, job, {});
    double sec = seconds_since(t0);
    if (!result) die(result.error().chain());
    return std::to_string(sec) + " " + std::to_string(cpu_seconds() - c0);
  });
  f.export_sec = std::stod(ex.text);
  f.export_cpu_ms = std::stod(ex.text.substr(ex.text.find(' '))) * 1000 / frames;
  f.export_fps = frames / f.export_sec;
  f.export_mb = ex.peak_mb;

  // Rendering alone (YUV, as the export does); the frames are kept on disk for the encoder.
  ChildResult re = in_child([&] {
    auto renderer = render::renderer_new(kW, kH);
    if (!renderer) die(renderer.error().chain());
    engine::Composition c = engine::compose(look.project);
    open_look_backdrop(c, look);
    std::ofstream out(frames_file, std::ios::binary);
    double sec = 0, cpu = 0;
    for (uint32_t i = 0; i < frames; ++i) {
      auto t = std::chrono::steady_clock::now();
      const double c0 = cpu_seconds();
      auto frame = exporter::render_export_frame(*renderer, c, i, true);
      sec += seconds_since(t);
      cpu += cpu_seconds() - c0;
      if (!frame) die(frame.error().chain());
      auto& yuv = std::get<render::YuvPlanes>(*frame);
      for (const auto* plane : {&yuv.y, &yuv.u, &yuv.v})
        out.write(reinterpret_cast<const char*>(plane->data()), static_cast<std::streamsize>(plane->size()));
    }
    return std::to_string(sec) + " " + std::to_string(cpu);
  });
  f.render_fps = frames / std::stod(re.text);
  f.render_cpu_ms = std::stod(re.text.substr(re.text.find(' '))) * 1000 / frames;
  f.render_mb = re.peak_mb;

  // Encoding alone: the same frames, all read into memory first, then fed straight to the
  // encoder, timed from the first frame to the finished file. (Timing only the calls would
  // leave out what the encoder's threads do while the next frame is being read.)
  ChildResult en = in_child([&] {
    const size_t ysize = size_t{kW} * kH, csize = size_t{kW / 2} * (kH / 2);
    std::vector<render::YuvPlanes> all(frames);
    std::ifstream in(frames_file, std::ios::binary);
    for (auto& p : all) {
      p.y.resize(ysize), p.u.resize(csize), p.v.resize(csize);
      for (auto* plane : {&p.y, &p.u, &p.v})
        in.read(reinterpret_cast<char*>(plane->data()), static_cast<std::streamsize>(plane->size()));
    }
    const double held_mb = static_cast<double>(frames) * (ysize + 2 * csize) / (1024.0 * 1024.0);
    auto enc = media::video_encoder_open(dir / "encode.mp4", kW, kH, kFps, media::Codec::H264, media::Quality::Medium,
                                         true);
    if (!enc) die(enc.error().chain());
    auto t = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    for (const auto& p : all)
      if (auto r = media::video_encoder_push_yuv420p(*enc, p.y, p.u, p.v); !r) die(r.error().chain());
    if (auto r = media::video_encoder_finish(std::move(*enc)); !r) die(r.error().chain());
    return std::to_string(seconds_since(t)) + " " + std::to_string(cpu_seconds() - c0) + " " + std::to_string(held_mb);
  });
  f.encode_sec = std::stod(en.text);
  f.encode_cpu_ms = std::stod(en.text.substr(en.text.find(' '))) * 1000 / frames;
  f.encode_fps = frames / f.encode_sec;
  // The frames held for the run are not the encoder's.
  f.encode_mb = en.peak_mb - std::stod(en.text.substr(en.text.rfind(' ')));
  std::error_code ec;
  fs::remove(frames_file, ec);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  double seconds = 20;
  bool list = true;
  std::string only;
  // The heaviest look is made of the slowest component of each kind.
  std::string heavy[3] = {"neon-sign", "disco-ball", "none"};
  bool heavy_given = false;
  int runs = 1;  // on a shared machine the ratio moves from run to run: --runs=N adds the median
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--no-list") {
      list = false;
    } else if (a.rfind("--heaviest=", 0) == 0) {
      std::string ids = a.substr(11);
      for (int k = 0; k < 3; ++k) {
        size_t comma = ids.find(',');
        heavy[k] = ids.substr(0, comma);
        ids = comma == std::string::npos ? "" : ids.substr(comma + 1);
      }
      heavy_given = true;
    } else if (a.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(a.c_str() + 7));
    } else if (a.rfind("--look=", 0) == 0) {
      only = a.substr(7);
    } else {
      seconds = std::atof(a.c_str());
    }
  }
  if (!(seconds > 0)) die("seconds must be positive");

  const fs::path dir = fs::temp_directory_path() / ("melvox-bench-throughput-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("export throughput: %ux%u, %u fps, %.0f s, H.264 medium, pipeline depth %llu, %ld cores\n", kW, kH, kFps,
              seconds, static_cast<unsigned long long>(exporter::pipeline_depth_from_env()), sysconf(_SC_NPROCESSORS_ONLN));

  if (list) {
    std::printf("\nrender time per 1920x1080 frame, each component alone, slowest first (wall, and processor time of\n"
                "all threads):\n");
    ChildResult times = in_child(component_times);
    bool seen[3] = {false, false, false};
    size_t pos = 0;
    while (pos < times.text.size()) {
      size_t nl = times.text.find('\n', pos);
      std::string line = times.text.substr(pos, nl - pos);
      pos = nl == std::string::npos ? times.text.size() : nl + 1;
      char kind[32], id[128];
      double ms = 0, cpu = 0;
      if (std::sscanf(line.c_str(), "%31s %127s %lf %lf", kind, id, &ms, &cpu) != 4) continue;
      std::printf("  %8.2f ms  %8.2f ms cpu  %-10s %s\n", ms, cpu, kind, id);
      int k = std::strcmp(kind, "template") == 0 ? 0 : std::strcmp(kind, "background") == 0 ? 1 : 2;
      if (!seen[k] && !heavy_given) heavy[k] = id;
      seen[k] = true;
    }
  }

  std::vector<Look> looks;
  looks.push_back({"defaults", project_with_lines(seconds), std::nullopt});
  Look h{"heaviest (" + heavy[0] + " + " + heavy[1] + " + " + heavy[2] + ")", project_with_lines(seconds), std::nullopt};
  h.project.template_id = heavy[0];
  h.project.background_id = heavy[1];
  h.project.time_visual_id = heavy[2];
  looks.push_back(std::move(h));
  looks.push_back({"defaults over a 1920x1080 image backdrop", project_with_lines(seconds), write_backdrop(dir)});
  const char* keys[] = {"defaults", "heaviest", "backdrop"};

  std::printf("\n%-58s %7s %7s %7s %7s %9s %9s %9s %8s %8s %8s\n", "look", "render", "encode", "export", "exp/enc",
              "render MB", "encode MB", "export MB", "rend cpu", "enc cpu", "exp cpu");
  for (size_t i = 0; i < looks.size(); ++i) {
    if (!only.empty() && only != keys[i]) continue;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
      LookFigures f = run_look(looks[i], dir);
      ratios.push_back(f.export_sec / f.encode_sec);
      std::printf("%-58s %7.1f %7.1f %7.1f %7.2f %9.0f %9.0f %9.0f %8.1f %8.1f %8.1f\n", looks[i].name.c_str(),
                  f.render_fps, f.encode_fps, f.export_fps, ratios.back(), f.render_mb, f.encode_mb, f.export_mb,
                  f.render_cpu_ms, f.encode_cpu_ms, f.export_cpu_ms);
      std::fflush(stdout);
    }
    if (runs > 1) {
      std::sort(ratios.begin(), ratios.end());
      std::printf("%-58s %31.2f  (median of %d runs)\n", "", ratios[ratios.size() / 2], runs);
    }
  }
  std::printf("(frames per second; exp/enc is the export's time over the encode-only time; peak memory of each run;\n"
              " processor milliseconds per frame, all threads)\n");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

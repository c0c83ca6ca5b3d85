/*
 * Tests compose() against stub registries: how it resolves component ids, normalises configs,
 * counts frames and builds the line timeline. It also tests active_lines, and build_frame_scene's
 * draw order and the contexts it hands each component. The stubs' render methods are const, so
 * they record into the global g_log, which the fixture clears before each test. Each stub also
 * draws a marker rectangle, and trace() turns a scene's command list into a string that shows who
 * drew in which order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/compose.hpp"

namespace melvox::engine {
namespace {

using component::BackgroundList;
using component::ComponentMeta;
using component::ConfigSchema;
using component::FrameContext;
using component::LineContext;
using component::TemplateList;
using component::TimeVisualList;

// Every stub render appends one marker rectangle whose x0 says who drew it, and logs its context.
enum Marker { kBackground = 1, kTemplate = 2, kTimeVisual = 3 };

// Everything the stubs and registry factories report. It is shared by all tests, so any test that
// inspects it must reset it first.
struct Log {
  std::vector<std::string> renders;
  std::vector<FrameContext> frames;  // background and time visual contexts (config not kept)
  // Copies the scalar fields of a LineContext, and keeps its config as compact JSON so it outlives
  // the render call.
  struct LineSeen {
    std::string id;
    uint32_t frame_in_line, line_frames, fps, width, height;
    float frames_per_beat;
    std::string config;
  };
  std::vector<LineSeen> lines;
  std::vector<std::string> frame_configs;
  // Counts how many times each registry factory ran; compose builds a list again when an id
  // misses.
  int template_builds = 0, background_builds = 0, time_visual_builds = 0;
};
Log g_log;

// The rectangle has x0 equal to the marker value and x1 fixed at 1; trace() recognises exactly
// that shape.
void mark(render::Scene& scene, Marker m) {
  scene.fill(render::FillRule::NonZero, render::Affine::identity(), render::Color{1, 1, 1, 1}, std::nullopt,
             render::Rect{static_cast<double>(m), 0, 1, 1});
}

// Its only schema field is the size slider, whose top value of 10 is what clamps 50 in
// NormalisesEachConfigAgainstItsOwnSchema.
class StubTemplate final : public component::Template {
 public:
  explicit StubTemplate(std::string id) : id_(std::move(id)) {}
  ComponentMeta describe() const override { return ComponentMeta::make(id_, "T", "t"); }
  ConfigSchema schema() const override { return ConfigSchema{component::slider_field({}, "size", "Size", 5, 1, 10, 1, "Type")}; }
  void render(render::Scene& scene, const LineContext& ctx) const override {
    // The "template:line" entry lets the draw-order test check which line each template call was
    // for.
    g_log.renders.push_back(id_ + ":" + ctx.line.id);
    g_log.lines.push_back({ctx.line.id, ctx.frame_in_line, ctx.line_frames, ctx.fps, ctx.width, ctx.height,
                           ctx.frames_per_beat, dump_compact(ctx.config)});
    mark(scene, kTemplate);
  }

 private:
  std::string id_;
};

class StubBackground final : public component::Background {
 public:
  explicit StubBackground(std::string id) : id_(std::move(id)) {}
  ComponentMeta describe() const override { return ComponentMeta::make(id_, "B", "b"); }
  ConfigSchema schema() const override { return ConfigSchema{component::toggle_field({}, "stars", "Stars", true, "Style")}; }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    g_log.renders.push_back(id_);
    g_log.frames.push_back(ctx);
    g_log.frame_configs.push_back(dump_compact(ctx.config));
    mark(scene, kBackground);
  }

 private:
  std::string id_;
};

class StubTimeVisual final : public component::TimeVisual {
 public:
  explicit StubTimeVisual(std::string id) : id_(std::move(id)) {}
  ComponentMeta describe() const override { return ComponentMeta::make(id_, "V", "v"); }
  ConfigSchema schema() const override { return ConfigSchema{component::color_field({}, "ink", "Ink", "#ffffff", "Colors")}; }
  void render(render::Scene& scene, const FrameContext& ctx) const override {
    g_log.renders.push_back(id_);
    g_log.frames.push_back(ctx);
    g_log.frame_configs.push_back(dump_compact(ctx.config));
    mark(scene, kTimeVisual);
  }

 private:
  std::string id_;
};

// Every call builds fresh objects and bumps the counter. Two entries make a fallback to the first
// one distinguishable from a hit on the second.
TemplateList stub_templates() {
  ++g_log.template_builds;
  TemplateList out;
  out.push_back(std::make_unique<StubTemplate>("tpl-a"));
  out.push_back(std::make_unique<StubTemplate>("tpl-b"));
  return out;
}
BackgroundList stub_backgrounds() {
  ++g_log.background_builds;
  BackgroundList out;
  out.push_back(std::make_unique<StubBackground>("bg-a"));
  out.push_back(std::make_unique<StubBackground>("bg-b"));
  return out;
}
TimeVisualList stub_time_visuals() {
  ++g_log.time_visual_builds;
  TimeVisualList out;
  out.push_back(std::make_unique<StubTimeVisual>("tv-a"));
  out.push_back(std::make_unique<StubTimeVisual>("tv-b"));
  return out;
}
// An empty list, used to trip the death check in compose.
TemplateList no_templates() { return {}; }

// A RegistrySource built from the three factories; compose calls them rather than reading shared
// lists.
const RegistrySource kStubs{stub_templates, stub_backgrounds, stub_time_visuals};

// The stubs never touch the fonts; any storage stands in for the registry.
component::FontRegistry& fonts() {
  alignas(std::max_align_t) static unsigned char storage[64];
  return *reinterpret_cast<component::FontRegistry*>(storage);
}

// Selects the second entry of every stub registry, so a correct lookup is never confused with the
// first-entry fallback.
model::Project project() {
  model::Project p = model::default_project("p");
  p.template_id = "tpl-b";
  p.background_id = "bg-b";
  p.time_visual_id = "tv-b";
  return p;
}

class Compose : public ::testing::Test {
 protected:
  void SetUp() override { g_log = Log{}; }
};

// Exact ids resolve on one build. "TPL-B" shows lookup is case-sensitive, and an empty id and
// "none" also miss. Each miss falls back to the first entry.
TEST_F(Compose, ResolvesIdsAndFallsBackToTheFirstEntry) {
  Composition c = compose(project(), kStubs);
  EXPECT_EQ(c.lyric_template->describe().id, "tpl-b");
  EXPECT_EQ(c.background->describe().id, "bg-b");
  EXPECT_EQ(c.time_visual->describe().id, "tv-b");
  EXPECT_EQ(g_log.template_builds, 1);

  // Reset so the build counts below measure only the second compose.
  g_log = Log{};
  model::Project p = project();
  p.template_id = "TPL-B";
  p.background_id = "";
  p.time_visual_id = "none";
  Composition f = compose(p, kStubs);
  EXPECT_EQ(f.lyric_template->describe().id, "tpl-a");
  EXPECT_EQ(f.background->describe().id, "bg-a");
  EXPECT_EQ(f.time_visual->describe().id, "tv-a");
  // A miss builds the registry a second time for the fallback.
  EXPECT_EQ(g_log.template_builds, 2);
  EXPECT_EQ(g_log.background_builds, 2);
  EXPECT_EQ(g_log.time_visual_builds, 2);
}

// Traced: size 50 clamps to 10 and "junk" is dropped. "yes" is not a bool, so stars keeps its
// default of true. A null config yields the full default object. compose leaves backdrop_state
// empty, and the default project is 1920 by 1080.
TEST_F(Compose, NormalisesEachConfigAgainstItsOwnSchema) {
  model::Project p = project();
  p.template_config = json::parse(R"({"size":50,"junk":1})");
  p.background_config = json::parse(R"({"stars":"yes"})");
  p.time_visual_config = json();  // null, as a document without the key reads
  Composition c = compose(p, kStubs);
  EXPECT_EQ(dump_compact(c.template_config), R"({"size":10.0})");
  EXPECT_EQ(dump_compact(c.background_config), R"({"stars":true})");
  EXPECT_EQ(dump_compact(c.time_visual_config), R"({"ink":"#ffffff"})");
  EXPECT_FALSE(c.backdrop_state.has_value());
  EXPECT_EQ(c.width, 1920u);
  EXPECT_EQ(c.height, 1080u);
}

// Traced: no audio at 30 fps gives 300 frames, which is 10 s. 2.5 s at 24 fps gives 60. 0.05 s at
// 30 fps is 1.5 frames, rounded up to 2. Zero or negative length, and 0 fps, still give one frame.
// 1e12 s at 60 fps saturates at UINT32_MAX instead of wrapping.
TEST_F(Compose, TotalFrames) {
  struct Case {
    std::optional<double> audio_sec;
    uint32_t fps;
    uint32_t want;
  };
  const Case cases[] = {{std::nullopt, 30, 300}, {0.0, 30, 1},     {2.5, 24, 60},  {0.05, 30, 2},
                        {-4.0, 30, 1},           {std::nullopt, 0, 1}, {1e12, 60, UINT32_MAX}};
  for (const Case& k : cases) {
    model::Project p = project();
    p.fps = k.fps;
    if (k.audio_sec) p.audio = model::AudioMeta{"song", "a.mp3", *k.audio_sec};
    Composition c = compose(p, kStubs);
    EXPECT_EQ(c.total_frames, k.want) << (k.audio_sec ? *k.audio_sec : -1) << " s at " << k.fps;
    // Even fps 0 stays 0 here; only the frame contexts substitute 1 fps.
    EXPECT_EQ(c.fps, k.fps);  // kept as given
  }
}

TEST_F(Compose, EmptyRegistryIsAProgramError) {
  RegistrySource empty = kStubs;
  empty.templates = no_templates;
  // EXPECT_DEATH runs compose in a child process and matches this text in its output.
  EXPECT_DEATH(compose(project(), empty), "at least one template registered");
}

// At the default 30 fps, line a at 1.0 to 2.0 s becomes frames 30 to 59. Line b has no end, so its
// length comes from the chorus hold, starting at 1.5 s, which is frame 45.
TEST_F(Compose, BuildsTheTimelineFromTheLines) {
  model::Project p = project();
  p.lines = {{"a", "one", model::LineKind::Verse, 1.0, 2.0}, {"b", "two", model::LineKind::Chorus, 1.5, std::nullopt}};
  Composition c = compose(p, kStubs);
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[0].start_frame, 30u);
  EXPECT_EQ(c.lines[0].frame_count, 30u);
  EXPECT_EQ(c.lines[1].start_frame, 45u);
  EXPECT_EQ(c.lines[1].frame_count, 120u);  // chorus hold of 4 s
}

// Line a covers frames 10 to 14, so the end is exclusive and frame 15 is empty. Overlapping lines
// come back in timeline order ("ab"). Line c starts one frame before UINT32_MAX, and its end does
// not fit in 32 bits, yet the last frame still finds it.
TEST(ActiveLines, SpansOverlapsAndTheEndOfTheFrameRange) {
  component::Timeline t{{"a", "", 10, 5, model::LineKind::Verse},
             {"b", "", 12, 1, model::LineKind::Verse},
             {"c", "", UINT32_MAX - 1, 10, model::LineKind::Verse}};
  // Concatenates the ids of the active lines, so one string shows both membership and order.
  auto ids = [&](uint32_t frame) {
    std::string s;
    for (const component::TimelineLine* l : active_lines(t, frame)) s += l->id;
    return s;
  };
  EXPECT_EQ(ids(9), "");
  EXPECT_EQ(ids(10), "a");
  EXPECT_EQ(ids(12), "ab");
  EXPECT_EQ(ids(13), "a");
  EXPECT_EQ(ids(14), "a");
  EXPECT_EQ(ids(15), "");
  EXPECT_EQ(ids(UINT32_MAX), "c");
  EXPECT_TRUE(active_lines({}, 0).empty());
}

// x0 of each marker rectangle, with 'L' for push_layer, 'P' for pop_layer, 'I' for an image
// and 'F' for any other fill.
std::string trace(const render::Scene& scene) {
  // A marker fill becomes its digit. Push and pop layers and images get their letters, and any
  // other command variant shows as '?'.
  std::string out;
  for (const auto& cmd : scene.commands()) {
    if (std::holds_alternative<render::PushLayerCmd>(cmd)) {
      out += 'L';
    } else if (std::holds_alternative<render::PopLayerCmd>(cmd)) {
      out += 'P';
    } else if (std::holds_alternative<render::ImageCmd>(cmd)) {
      out += 'I';
    } else if (const auto* f = std::get_if<render::FillCmd>(&cmd)) {
      const auto* r = std::get_if<render::Rect>(&f->shape);
      // Only a rectangle with x1 of 1 and x0 from 1 to 3 is a marker; backdrop fills such as a
      // scrim would show as 'F'.
      out += (r && r->x1 == 1 && r->x0 >= 1 && r->x0 <= 3) ? static_cast<char>('0' + static_cast<int>(r->x0)) : 'F';
    } else {
      out += '?';
    }
  }
  return out;
}

// A 64 by 36 canvas at the default 30 fps. Line a covers frames 0 to 29 and line b frames 15 to
// 29, so frames 15 to 29 show both.
model::Project two_line_project() {
  model::Project p = project();
  p.width = 64;
  p.height = 36;
  p.lines = {{"a", "one", model::LineKind::Verse, 0.0, 1.0}, {"b", "two", model::LineKind::Verse, 0.5, 1.0}};
  return p;
}

class FrameScene : public Compose {};

// Without a backdrop there are no layers: the background, then one template call per active line,
// then the time visual. Frame 30 is past both lines, and frame 100000, far past the end, still
// draws the background and the time visual.
TEST_F(FrameScene, DrawOrderWithoutBackdrop) {
  Composition c = compose(two_line_project(), kStubs);
  struct Case {
    uint32_t frame;
    const char* trace;
    std::vector<std::string> renders;
  };
  const Case cases[] = {
      {0, "123", {"bg-b", "tpl-b:a", "tv-b"}},
      {15, "1223", {"bg-b", "tpl-b:a", "tpl-b:b", "tv-b"}},
      {29, "1223", {"bg-b", "tpl-b:a", "tpl-b:b", "tv-b"}},
      {30, "13", {"bg-b", "tv-b"}},
      {100000, "13", {"bg-b", "tv-b"}},
  };
  for (const Case& k : cases) {
    g_log = Log{};
    render::Scene scene;
    build_frame_scene(scene, c, k.frame, fonts());
    EXPECT_EQ(trace(scene), k.trace) << "frame " << k.frame;
    EXPECT_EQ(g_log.renders, k.renders) << "frame " << k.frame;
  }
}

// At frame 20, line a is 20 frames into its 30, and line b, starting at 15, is 5 frames into its
// 15. frames_per_beat is 15, as in the 30 fps, 120 bpm case of FrameContextTimes. frame_configs
// holds one entry per frame component, background first.
TEST_F(FrameScene, LineContexts) {
  model::Project p = two_line_project();
  p.template_config = json::parse(R"({"size":3})");
  Composition c = compose(p, kStubs);
  render::Scene scene;
  build_frame_scene(scene, c, 20, fonts());
  ASSERT_EQ(g_log.lines.size(), 2u);
  const auto& a = g_log.lines[0];
  const auto& b = g_log.lines[1];
  EXPECT_EQ(a.id, "a");
  EXPECT_EQ(a.frame_in_line, 20u);
  EXPECT_EQ(a.line_frames, 30u);
  EXPECT_EQ(b.id, "b");
  EXPECT_EQ(b.frame_in_line, 5u);
  EXPECT_EQ(b.line_frames, 15u);
  EXPECT_EQ(a.fps, 30u);
  EXPECT_EQ(a.width, 64u);
  EXPECT_EQ(a.height, 36u);
  EXPECT_EQ(a.frames_per_beat, 15.0f);
  EXPECT_EQ(a.config, R"({"size":3.0})");
  EXPECT_EQ(g_log.frame_configs, (std::vector<std::string>{R"({"stars":true})", R"({"ink":"#ffffff"})"}));
}

// Traced: time is frame / fps and duration is total frames / fps. progress is frame / total,
// capped at 1: frame 450 of 300 gives time 15 but progress 1. Bpm 0, 0.5 and NaN all give 1800 =
// 30 * 60 / 1, which is how bpm 1 would work out. 24 fps at 90 bpm gives 24 * 60 / 90 = 16. At fps
// 0, time 3 / 1 = 3 and progress caps at 1.
TEST_F(FrameScene, FrameContextTimes) {
  struct Case {
    uint32_t fps;
    float bpm;
    uint32_t frame;
    double time, duration, progress;
    uint32_t ctx_fps;
    float fpb;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {30, 120, 0, 0.0, 10.0, 0.0, 30, 15.0f},
      {30, 120, 299, 299.0 / 30, 10.0, 299.0 / 300, 30, 15.0f},
      {30, 120, 450, 15.0, 10.0, 1.0, 30, 15.0f},
      {30, 0, 1, 1.0 / 30, 10.0, 1.0 / 300, 30, 1800.0f},
      {30, 0.5f, 1, 1.0 / 30, 10.0, 1.0 / 300, 30, 1800.0f},
      {30, nan, 1, 1.0 / 30, 10.0, 1.0 / 300, 30, 1800.0f},
      {24, 90, 12, 0.5, 10.0, 12.0 / 240, 24, 16.0f},
      {0, 120, 3, 3.0, 1.0, 1.0, 1, 0.0f},  // fps 0: one frame, contexts at 1 fps, no beats
  };
  for (const Case& k : cases) {
    model::Project p = project();
    p.fps = k.fps;
    p.bpm = k.bpm;
    Composition c = compose(p, kStubs);
    // Cleared after compose, so frames holds exactly the two contexts from this render.
    g_log = Log{};
    render::Scene scene;
    build_frame_scene(scene, c, k.frame, fonts());
    ASSERT_EQ(g_log.frames.size(), 2u);
    for (const FrameContext& f : g_log.frames) {
      EXPECT_DOUBLE_EQ(f.time_sec, k.time) << k.fps << " " << k.frame;
      EXPECT_DOUBLE_EQ(f.duration_sec, k.duration) << k.fps << " " << k.frame;
      EXPECT_DOUBLE_EQ(f.progress, k.progress) << k.fps << " " << k.frame;
      EXPECT_EQ(f.fps, k.ctx_fps);
      EXPECT_EQ(f.frame, k.frame);
      EXPECT_EQ(f.frames_per_beat, k.fpb) << k.fps << " bpm " << k.bpm;
      EXPECT_EQ(f.width, 1920u);
    }
  }
}

// A 2 by 2 still; 16 bytes is 2 * 2 * 4 RGBA. Without pixels the state names a still that has no
// frame data to draw.
media::BackdropState still_backdrop(bool with_pixels) {
  media::BackdropStill still;
  still.width = 2;
  still.height = 2;
  if (with_pixels) still.pixels = std::make_shared<const std::vector<uint8_t>>(16, uint8_t{200});
  return media::BackdropState{media::BackdropSource{still}, std::nullopt};
}

// commands[3] is the second push: the background's blend layer after the backdrop's own push,
// image and pop. It carries the multiply mix, the 0.4 opacity, a clip to the whole 64 by 36 canvas
// and the identity transform. With a scrim of 0, no dimming fill appears in the trace.
TEST_F(FrameScene, BackgroundInsideTheBlendLayerWhenABackdropExists) {
  model::Project p = two_line_project();
  p.background_video_config = json::parse(R"({"blendMode":"multiply","overlayOpacity":0.4,"scrim":0})");
  Composition c = compose(p, kStubs);
  c.backdrop_state = still_backdrop(true);
  render::Scene scene;
  build_frame_scene(scene, c, 0, fonts());
  // Backdrop (its own layer with the image), then the background blended as one layer, then
  // the lyric line and the time visual outside it.
  EXPECT_EQ(trace(scene), "LIPL1P23");
  const auto& layer = std::get<render::PushLayerCmd>(scene.commands()[3]);
  EXPECT_EQ(layer.blend, (render::BlendMode{render::Mix::Multiply, render::Compose::SrcOver}));
  EXPECT_FLOAT_EQ(layer.alpha, 0.4f);
  EXPECT_EQ(std::get<render::Rect>(layer.clip), (render::Rect{0, 0, 64, 36}));
  const render::Affine& t = layer.transform;
  EXPECT_TRUE(t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.e == 0 && t.f == 0);
}

// With no pixels, no image or backdrop layer is drawn, yet the background is still wrapped in a
// layer, now commands[0].
TEST_F(FrameScene, BackdropWithoutAFrameStillWrapsTheBackground) {
  Composition c = compose(two_line_project(), kStubs);
  c.backdrop_state = still_backdrop(false);
  render::Scene scene;
  build_frame_scene(scene, c, 0, fonts());
  EXPECT_EQ(trace(scene), "L1P23");
  const auto& layer = std::get<render::PushLayerCmd>(scene.commands()[0]);
  // Default settings: screen at full opacity.
  EXPECT_EQ(layer.blend.mix, render::Mix::Screen);
  EXPECT_EQ(layer.alpha, 1.0f);
}

// Uses the real registries, so it is skipped when none are linked. Unknown ids fall back to the
// first template and background. The time visual falls back to the one with id "none", whose
// config normalises to an empty object.
TEST(ComposeRegistries, DefaultProjectUsesTheFirstEntries) {
  if (component::all_templates().empty() || component::all_backgrounds().empty())
    GTEST_SKIP() << "no template or background module linked yet";
  model::Project p = model::default_project("p");
  p.template_id = "no-such-template";
  p.background_id = "no-such-background";
  p.time_visual_id = "no-such-time-visual";
  Composition c = compose(p);
  EXPECT_EQ(c.lyric_template->describe().id, component::all_templates().front()->describe().id);
  EXPECT_EQ(c.background->describe().id, component::all_backgrounds().front()->describe().id);
  EXPECT_EQ(c.time_visual->describe().id, "none");
  EXPECT_EQ(c.time_visual_config, json::object());
}

}  // namespace
}  // namespace melvox::engine

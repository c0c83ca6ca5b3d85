/*
 * Tests the export job, from its small helpers (temporary file naming, pipeline depth parsing,
 * frame totals, JSON forms) up to full exports run through detail::run_export. That call takes an
 * ExportOptions carrying the pipeline depth, the render thread count and an injected per-frame
 * render fault. Each full export writes into a fresh TempDir, and probe helpers check stream
 * counts, packets, codecs, audio length and where the index sits. expect_only confirms that no
 * temporary is left behind, and the failure cases confirm that an existing output file is kept
 * unchanged.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "export/export_job.hpp"
#include "media/encode_probe.hpp"
#include "media/png.hpp"
#include "model/project.hpp"

using namespace melvox;
using namespace melvox::exporter;
using namespace melvox::testing;

// The tag goes in before the extension, and .mp4 is added when there is none. A name starting with
// a dot counts as having no extension. A name holding an invalid byte falls back to the stem
// export.
TEST(ExportJobParts, TempVideoPathKeepsStemAndExtension) {
  struct C {
    const char* out;
    const char* tag;
    const char* expected;
  } cases[] = {
      {"/tmp/a/song.mp4", "video", "/tmp/a/song.video.mp4"},
      {"/tmp/a/song", "video", "/tmp/a/song.video.mp4"},
      {"/tmp/a/my.clip.mov", "video", "/tmp/a/my.clip.video.mov"},
      {"rel/x.mkv", "mux", "rel/x.mux.mkv"},
      {"/tmp/a/.mp4", "video", "/tmp/a/.mp4.video.mp4"},  // a dot file has no extension
      {"/tmp/a/bad\xff.mp4", "video", "/tmp/a/export.video.mp4"},
  };
  for (auto& c : cases) EXPECT_EQ(temp_video_path(c.out, c.tag).string(), c.expected) << c.out;
}

// Unset input, or anything other than plain digits with an optional leading plus, gives the
// default of 3. Surrounding spaces, a minus sign, a lone plus and one past the uint64 maximum all
// fall back to 3. Leading zeros are accepted, so 0012 gives 12.
TEST(ExportJobParts, PipelineDepthParsing) {
  struct C {
    std::optional<std::string_view> value;
    uint64_t depth;
  } cases[] = {
      {std::nullopt, 3}, {"0", 0}, {"+2", 2}, {"7", 7}, {" 2", 3}, {"2 ", 3}, {"-1", 3}, {"two", 3}, {"", 3},
      {"+", 3}, {"18446744073709551615", 18446744073709551615ull}, {"18446744073709551616", 3}, {"0012", 12},
  };
  for (auto& c : cases) EXPECT_EQ(pipeline_depth_from(c.value), c.depth) << (c.value ? *c.value : "(unset)");
}

// Without audio the total is ten seconds of frames, so 30 fps gives 300. With audio it follows the
// duration: 2.5 s at 25 fps is 62.5, which gives 63. A tiny or NaN duration still yields one
// frame.
TEST(ExportJobParts, FrameCountFromAudioOrTenSeconds) {
  auto p = model::default_project("p");
  p.fps = 30;
  EXPECT_EQ(export_total_frames(p), 300u);
  p.fps = 25;
  p.audio = model::AudioMeta{"a", "a.wav", 2.5};
  EXPECT_EQ(export_total_frames(p), 63u);
  p.fps = 60;
  p.audio->duration_sec = 0.001;
  EXPECT_EQ(export_total_frames(p), 1u);
  p.audio->duration_sec = std::nan("");
  EXPECT_EQ(export_total_frames(p), 1u);
}

TEST(ExportJobParts, JsonForms) {
  EXPECT_EQ(export_progress_to_value({3, 9}).dump(), R"({"done":3,"total":9})");
  // The invalid byte in the path comes out as the UTF-8 replacement character, so the JSON stays
  // valid.
  ExportResult r{"/tmp/out\xff.mp4", "libx264", 12, true};
  EXPECT_EQ(export_result_to_value(r).dump(),
            "{\"path\":\"/tmp/out\xEF\xBF\xBD.mp4\",\"encoder\":\"libx264\",\"frames\":12,\"muxedAudio\":true}");
}

namespace {

// Records each progress call in arrival order, under a lock so the callback can be invoked from
// any thread.
struct Progress {
  std::mutex m;
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  ProgressFn fn() {
    return [this](uint32_t d, uint32_t t) {
      std::lock_guard l(m);
      calls.emplace_back(d, t);
    };
  }
};

class ExportJobTest : public ::testing::Test {
 protected:
  model::Project project(uint32_t w = 64, uint32_t h = 36, uint32_t fps = 10) {
    auto p = model::default_project("export-test");
    p.width = w;
    p.height = h;
    p.fps = fps;
    p.lines = {model::LyricLine{"l1", "Hello there", model::LineKind::Verse, 0.0, 1.0},
               model::LyricLine{"l2", "Second line", model::LineKind::Chorus, 1.0, 2.0}};
    return p;
  }
  ExportJob job(const std::string& name, uint32_t start, std::optional<uint32_t> end) {
    ExportJob j;
    j.output_path = dir_ / name;
    j.clip = ClipRange{start, end};
    return j;
  }
  // Calls the internal export with explicit options instead of the environment. fault is given a
  // frame number, and an Error it returns makes that frame fail.
  Result<ExportResult> run(const model::Project& p, const ExportJob& j, uint64_t depth, ProgressFn progress = {},
                           std::function<std::optional<Error>(uint32_t)> fault = {}, uint32_t render_threads = 0) {
    detail::ExportOptions o;
    o.depth = depth;
    o.render_threads = render_threads;
    o.render_fault = std::move(fault);
    return detail::run_export(p, j, progress, o);
  }
  // Only the files named are left in the folder: no temporary survives an export.
  void expect_only(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir_entries(dir_.path()), names);
  }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempDir dir_;
};

}  // namespace

TEST_F(ExportJobTest, SilentExportWritesTheVideoWithItsIndexAtTheEnd) {
  Progress progress;
  auto j = job("silent.mp4", 0, 12);
  // Exports frames 0 to 12 at depth 3. Progress must arrive as 1/12 through 12/12 in order, and
  // with no audio the index stays after the media data.
  auto r = run(project(), j, 3, progress.fn());
  ASSERT_TRUE(r) << r.error().chain();
  EXPECT_EQ(r->path, j.output_path);
  EXPECT_EQ(r->frames, 12u);
  EXPECT_FALSE(r->muxed_audio);
  EXPECT_EQ(r->encoder, "libx264");  // the listed hardware encoders cannot open here
  auto probe = probe_counted(j.output_path);
  ASSERT_EQ(stream_count(probe), 1u);
  EXPECT_EQ(packets_of(probe, "video"), 12);
  EXPECT_EQ((*stream_of(probe, "video"))["width"], 64);
  EXPECT_FALSE(moov_before_mdat(j.output_path));
  ASSERT_EQ(progress.calls.size(), 12u);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(progress.calls[i], std::make_pair(i + 1, 12u));
  expect_only({"silent.mp4"});
}

TEST_F(ExportJobTest, EveryCodecExports) {
  struct C {
    media::Codec codec;
    const char* encoder;
    const char* probe_name;
  } cases[] = {{media::Codec::H264, "libx264", "h264"},
               {media::Codec::Hevc, "libx265", "hevc"},
               {media::Codec::Av1, "libsvtav1", "av1"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.encoder);
    auto j = job(std::string(c.probe_name) + ".mp4", 0, 5);
    j.codec = c.codec;
    j.quality = media::Quality::Low;
    // The 160 by 90 size matters here: the failure cases expect the AV1 encoder to fail to open at
    // 64 by 36.
    auto r = run(project(160, 90), j, 3);
    ASSERT_TRUE(r) << r.error().chain();
    EXPECT_EQ(r->encoder, c.encoder);
    auto probe = probe_counted(j.output_path);
    auto v = stream_of(probe, "video");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["codec_name"], c.probe_name);
    EXPECT_EQ((*v)["pix_fmt"], "yuv420p");
    EXPECT_EQ((*v)["height"], 90);
    EXPECT_EQ(packets_of(probe, "video"), 5);
  }
}

TEST_F(ExportJobTest, SoundIsMixedInWithTheIndexAtTheFront) {
  auto song = dir_ / "song.wav";
  auto bg = dir_ / "bg.wav";
  make_tone(song, 3.0, 44100, 2);
  make_tone(bg, 0.4, 48000, 1, 220);
  auto p = project();
  p.audio = model::AudioMeta{"song", "song.wav", 3.0};  // 30 frames at 10 fps
  // Each clip is 15 frames at 10 fps. Audio should last 1.5 s whenever the song or a looped
  // background runs past the clip. A single 0.4 s background play may be padded by up to 8192
  // samples at 48 kHz. The audio keeps the song's rate when a song is given, and otherwise the
  // background's.
  struct C {
    const char* name;
    bool song;
    std::optional<bool> bg_looped;
    double min_audio, max_audio;
  } cases[] = {
      {"song.mp4", true, std::nullopt, 1.5, 1.5},
      {"looped.mp4", false, true, 1.5, 1.5},
      {"once.mp4", false, false, 0.4, 0.4 + 8192.0 / 48000},
      {"both.mp4", true, false, 1.5, 1.5},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = job(c.name, 0, 15);
    if (c.song) j.song_path = song;
    if (c.bg_looped) j.background_sound = media::BackgroundSoundInput{bg, 0.5f, *c.bg_looped};
    auto r = run(p, j, 3);
    ASSERT_TRUE(r) << r.error().chain();
    EXPECT_TRUE(r->muxed_audio);
    EXPECT_EQ(r->frames, 15u);
    auto probe = probe_counted(j.output_path);
    ASSERT_EQ(stream_count(probe), 2u);
    auto a = stream_of(probe, "audio");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["codec_name"], "aac");
    const double rate = as_double((*a)["sample_rate"]);
    EXPECT_EQ(rate, c.song ? 44100 : 48000);
    const double audio_sec = static_cast<double>(duration_ts_of(probe, "audio")) / rate;
    EXPECT_GE(audio_sec, c.min_audio - 1e-9);
    EXPECT_LE(audio_sec, c.max_audio + 1e-9);
    EXPECT_EQ(packets_of(probe, "video"), 15);
    // Every export with sound must put the index at the front, unlike the silent export.
    EXPECT_TRUE(moov_before_mdat(j.output_path));
  }
  expect_only({"bg.wav", "both.mp4", "looped.mp4", "once.mp4", "song.mp4", "song.wav"});
}

// A clip later in the song: progress counts from 1 and the audio starts at the clip's time.
TEST_F(ExportJobTest, ClipRangeCutsFramesAndTheSong) {
  // The tone starts at 2 s, which is the clip's start. Sound near the start of the output
  // therefore shows the song was cut at the clip time.
  auto song = dir_ / "late.wav";
  // Silent for 2 s, then a tone.
  ASSERT_TRUE(make_media("-f lavfi -i \"aevalsrc=if(gte(t\\,2)\\,0.8*sin(2*PI*440*t)\\,0):s=48000:d=4\" " +
                         shell_quote(song.string())));
  auto p = project();
  p.audio = model::AudioMeta{"song", "late.wav", 4.0};  // 40 frames
  Progress progress;
  auto j = job("clip.mp4", 20, 1000);  // the end is cut at the total
  j.song_path = song;
  auto r = run(p, j, 3, progress.fn());
  ASSERT_TRUE(r) << r.error().chain();
  EXPECT_EQ(r->frames, 20u);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.front(), std::make_pair(1u, 20u));
  EXPECT_EQ(progress.calls.back(), std::make_pair(20u, 20u));
  auto probe = probe_counted(j.output_path);
  EXPECT_EQ(packets_of(probe, "video"), 20);
  // Frames 20 to 40 at 10 fps are 2 s, so the audio track must be 2 × 48000 samples long.
  EXPECT_EQ(duration_ts_of(probe, "audio"), 2 * 48000);
  auto samples = decoded_audio(j.output_path);
  EXPECT_GT(peak(samples, 2400, 24000), 0.5f);  // the tone from the start of the clip
}

TEST_F(ExportJobTest, PipelineDepthDoesNotChangeTheFrames) {
  auto p = project();
  for (bool yuv : {true, false}) {
    // Frames 3 to 13 give 10 frames. Depth 0 and depth 3 must produce identical frame hashes, both
    // with gpu_yuv on and with it off.
    auto a = job(yuv ? "d0.mp4" : "d0rgba.mp4", 3, 13);
    auto b = job(yuv ? "d3.mp4" : "d3rgba.mp4", 3, 13);
    a.gpu_yuv = b.gpu_yuv = yuv;
    ASSERT_TRUE(run(p, a, 0));
    ASSERT_TRUE(run(p, b, 3));
    auto fa = frame_md5s(a.output_path);
    EXPECT_EQ(fa.size(), 10u);
    EXPECT_EQ(fa, frame_md5s(b.output_path)) << "gpu_yuv " << yuv;
  }
  // A width that is not a multiple of 8 takes the RGBA road in every mode.
  auto odd = project(60, 36);
  auto c = job("odd0.mp4", 0, 4), d = job("odd1.mp4", 0, 4);
  ASSERT_TRUE(run(odd, c, 0));
  ASSERT_TRUE(run(odd, d, 1));
  EXPECT_EQ(frame_md5s(c.output_path), frame_md5s(d.output_path));
  EXPECT_EQ(frame_md5s(c.output_path).size(), 4u);
}

TEST_F(ExportJobTest, FramesDrawnSideBySideArriveInOrder) {
  // Threads drawing whole frames at once hand them on in order: the video is the one a single
  // thread makes, with a still backdrop (shared by the threads) and from a clip's middle.
  auto p = project();
  const auto backdrop = dir_ / "still.png";
  {
    std::vector<uint8_t> px(64 * 36 * 4);
    // A non-uniform pattern, so a frame drawn with the wrong backdrop data gets a different hash.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 % 251);
    ASSERT_TRUE(media::write_png_rgba(backdrop, px, 64, 36));
  }
  for (bool with_backdrop : {false, true}) {
    auto one = job(with_backdrop ? "b1.mp4" : "n1.mp4", 4, 17);
    if (with_backdrop) one.backdrop_path = backdrop, one.backdrop_is_image = true;
    // The single-threaded run at depth 0 is the reference; frames 4 to 17 give its 13 hashes.
    ASSERT_TRUE(run(p, one, 0));
    const auto want = frame_md5s(one.output_path);
    ASSERT_EQ(want.size(), 13u);
    struct Case {
      uint64_t depth;
      uint32_t threads;
    } cases[] = {{1, 2}, {3, 5}, {2, 16}};
    for (const auto& c : cases) {
      auto many = job(with_backdrop ? "bn.mp4" : "nn.mp4", 4, 17);
      // Takes the backdrop path from the reference job, so both runs use the same backdrop or
      // none.
      many.backdrop_path = one.backdrop_path, many.backdrop_is_image = true;
      Progress progress;
      ASSERT_TRUE(run(p, many, c.depth, progress.fn(), {}, c.threads));
      EXPECT_EQ(frame_md5s(many.output_path), want) << c.threads << " threads, backdrop " << with_backdrop;
      ASSERT_EQ(progress.calls.size(), 13u);
      EXPECT_EQ(progress.calls.back(), std::make_pair(13u, 13u));
    }
  }
  // A frame that fails is reported as itself, after the frames before it, whichever thread
  // drew it; a thread that stops ends the export as a stopped render.
  auto failing = job("fail.mp4", 0, 30);
  auto r = run(p, failing, 3, {}, [](uint32_t f) -> std::optional<Error> {
    if (f == 9) return Error("device lost");
    return std::nullopt;
  }, 4);
  ASSERT_FALSE(r);
  // rfind with position 0 can only match at the start, so this checks that the chain begins with
  // the prefix.
  EXPECT_EQ(r.error().chain().rfind("render thread failed: rendering frame 9 (gpu yuv): device lost", 0), 0u)
      << r.error().chain();
  r = run(p, failing, 3, {}, [](uint32_t f) -> std::optional<Error> {
    // An exception thrown on a render thread is reported as a panicked thread, not by its own
    // text.
    if (f == 5) throw std::runtime_error("bug");
    return std::nullopt;
  }, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain().rfind("render thread panicked", 0), 0u) << r.error().chain();
}

// A failed export leaves an existing file at the output path as it was, and no temporary.
TEST_F(ExportJobTest, FailuresKeepTheExistingFile) {
  const std::string original = "the user's own video";
  auto song = dir_ / "song.wav";
  make_tone(song, 1.0, 44100, 2);
  auto not_audio = dir_ / "notes.wav";
  { std::ofstream(not_audio) << "not audio"; }
  auto boom = [](uint32_t failing) {
    return [failing](uint32_t f) -> std::optional<Error> {
      if (f == failing) return Error("device lost");
      return std::nullopt;
    };
  };
  // Each case exports frames 10 to 20 over an existing file. Width 60 takes the RGBA path, so its
  // message has no (gpu yuv). A fault at frame 10 hits the clip's first frame, before any AV1
  // frame is encoded. AV1 at 64 by 36 fails to open. A text file given as the song fails while
  // muxing audio.
  struct C {
    const char* name;
    uint32_t w;
    uint64_t depth;
    media::Codec codec;
    bool mux_fails;
    std::function<std::optional<Error>(uint32_t)> fault;
    std::string expected_prefix;
  } cases[] = {
      {"render error, one thread", 64, 0, media::Codec::H264, false, boom(12), "rendering frame 12 (gpu yuv): device lost"},
      {"render error, pipelined", 64, 3, media::Codec::H264, false, boom(12),
       "render thread failed: rendering frame 12 (gpu yuv): device lost"},
      {"rgba render error, pipelined", 60, 2, media::Codec::H264, false, boom(11),
       "render thread failed: rendering frame 11: device lost"},
      {"render error before the first AV1 frame", 160, 3, media::Codec::Av1, false, boom(10),
       "render thread failed: rendering frame 10 (gpu yuv): device lost"},
      {"render thread stops", 64, 3, media::Codec::H264, false,
       [](uint32_t f) -> std::optional<Error> {
         if (f == 14) throw std::runtime_error("bug");
         return std::nullopt;
       },
       "render thread panicked"},
      {"encoder cannot open", 64, 3, media::Codec::Av1, false, {}, "opening encoder: opening encoder libsvtav1: "},
      {"muxing fails", 64, 3, media::Codec::H264, true, {}, "muxing audio: opening audio " + not_audio.string() + ": "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = job("keep.mp4", 10, 20);
    j.codec = c.codec;
    if (c.mux_fails) j.song_path = not_audio;
    { std::ofstream(j.output_path) << original; }
    Progress progress;
    // Width 160 is paired with height 90, and the other widths with 36.
    auto r = run(project(c.w, c.w == 160 ? 90 : 36), j, c.depth, progress.fn(), c.fault);
    ASSERT_FALSE(r);
    const std::string msg = r.error().chain();
    EXPECT_EQ(msg.rfind(c.expected_prefix, 0), 0u) << msg;
    EXPECT_EQ(read(j.output_path), original);
    expect_only({"keep.mp4", "notes.wav", "song.wav"});
  }
}

TEST_F(ExportJobTest, NothingToExportTouchesNoFile) {
  auto p = project();
  p.audio = model::AudioMeta{"s", "s.wav", 1.0};  // 10 frames
  // The total is 10 frames. A start at 10, the empty range 5 to 5, and a start past the total each
  // leave zero frames, and no file is created.
  for (auto clip : {ClipRange{10, std::nullopt}, ClipRange{5, 5}, ClipRange{12, 30}}) {
    auto j = job("none.mp4", clip.start, clip.end);
    auto r = run(p, j, 3);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().chain(), "nothing to export: composition has zero frames");
  }
  expect_only({});
}

TEST_F(ExportJobTest, MissingFilesAreNoErrors) {
  auto j = job("plain.mp4", 0, 3);
  j.backdrop_path = dir_ / "gone.png";
  j.backdrop_is_image = true;
  // The callers checked these files once; they have disappeared since.
  j.song_path = dir_ / "gone.wav";
  j.background_sound = media::BackgroundSoundInput{dir_ / "gone-too.wav", 1.0f, true};
  // The missing backdrop, song and background sound are skipped: the export succeeds with video
  // only.
  auto r = run(project(), j, 3);
  ASSERT_TRUE(r) << r.error().chain();
  EXPECT_FALSE(r->muxed_audio);
  EXPECT_EQ(packet_count(j.output_path), 3);
  expect_only({"plain.mp4"});

  auto k = job("x.mp4", 0, 3);
  // The parent folder does not exist, and the failure is reported when the encoder opens.
  k.output_path = dir_ / "no-such-folder" / "x.mp4";
  auto bad = run(project(), k, 3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().chain(), "opening encoder: No such file or directory");
}

TEST_F(ExportJobTest, RunExportReadsTheDepthFromTheEnvironment) {
  auto j = job("env.mp4", 0, 2);
  // The public run_export takes its pipeline depth from this variable, here depth 0.
  setenv("TOVRA_PIPELINE_DEPTH", "0", 1);
  auto r = run_export(project(), j, {});
  // The variable is unset before the assertions, so a failed assertion does not leave it set for
  // later tests.
  unsetenv("TOVRA_PIPELINE_DEPTH");
  ASSERT_TRUE(r) << r.error().chain();
  EXPECT_EQ(packet_count(j.output_path), 2);
}

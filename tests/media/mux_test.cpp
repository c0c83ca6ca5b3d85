/*
 * Tests the audio muxing step: picking an AAC output rate, mixing a background track into song
 * samples, and mux_audio. mux_audio takes a finished video-only MP4 plus a song and/or a
 * background sound, and writes a new file with the video copied and AAC audio added. The MuxAudio
 * fixture builds a 2 s video with the real encoder before each test, so these tests also rely on
 * encoding. Lengths are read back from duration_ts in samples. Content is checked by decoding to
 * float and taking the peak over sample windows.
 */
#include <gtest/gtest.h>

#include "media/encode.hpp"
#include "media/encode_probe.hpp"
#include "media/mux.hpp"

using namespace melvox;
using namespace melvox::media;
using namespace melvox::testing;

// The input maps to the nearest AAC rate, and ties go to the higher one. 46050 lies exactly
// halfway between 44100 and 48000 and goes up, while 46049 goes down. Inputs outside the table
// clamp to 7350 or 96000, so 0 gives 7350.
TEST(MuxRates, NearestAacRateTiesGoUp) {
  struct C {
    uint32_t in, out;
  } cases[] = {{44100, 44100}, {22050, 22050}, {48000, 48000}, {50000, 48000}, {46050, 48000}, {46049, 44100},
               {7675, 8000},   {7674, 7350},   {100000, 96000}, {0, 7350},      {96000, 96000}, {11000, 11025}};
  for (auto& c : cases) EXPECT_EQ(aac_output_rate(c.in), c.out) << c.in;
}

TEST(MuxMix, BackgroundGainLoopAndClamp) {
  // The fields are the per-channel planes, the gain and the looped flag. Each call returns song
  // sample + gain × plane sample, clamped to [-1, 1]; for channel 0 at position 0 that is 0.0 +
  // 0.5 × 0.5 = 0.25.
  BackgroundMix bg{{{0.5f, -0.5f, 0.25f}, {0.1f, 0.2f, 0.3f}}, 0.5f, false};
  EXPECT_FLOAT_EQ(mix_background_into(0.0f, bg, 0, 0), 0.25f);
  EXPECT_FLOAT_EQ(mix_background_into(0.0f, bg, 1, 2), 0.15f);
  EXPECT_FLOAT_EQ(mix_background_into(0.0f, bg, 5, 1), 0.1f);  // channels past the last use the last plane
  EXPECT_FLOAT_EQ(mix_background_into(0.3f, bg, 0, 3), 0.3f);  // not looped: silent past its end
  bg.looped = true;
  EXPECT_FLOAT_EQ(mix_background_into(0.0f, bg, 0, 4), -0.25f);  // position 4 wraps to 1
  EXPECT_FLOAT_EQ(mix_background_into(0.9f, bg, 0, 3), 1.0f);    // 0.9 + 0.25 clamps
  EXPECT_FLOAT_EQ(mix_background_into(-0.9f, bg, 0, 1), -1.0f);
  BackgroundMix loud{{{4.0f}}, 1.0f, true};
  EXPECT_FLOAT_EQ(mix_background_into(0.0f, loud, 0, 7), 1.0f);
  // Gain 0: the song sample, clamped.
  BackgroundMix silent{{{1.0f}}, 0.0f, true};
  EXPECT_FLOAT_EQ(mix_background_into(1.5f, silent, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(mix_background_into(0.4f, silent, 0, 0), 0.4f);
  // A background with an empty plane adds nothing even when looped, so the song sample passes
  // through unchanged.
  BackgroundMix empty{{{}}, 1.0f, true};
  EXPECT_FLOAT_EQ(mix_background_into(0.4f, empty, 0, 10), 0.4f);
}

namespace {

// At ten frames per second, 20 frames make exactly 2 s, the length every audio result is compared
// against.
constexpr uint32_t kFps = 10;

// A video-only file as the encoder writes it: `frames` frames at 10 fps.
void make_video(const fs::path& path, int frames) {
  // Small 64 by 36 frames at Low quality keep the H264 encode fast; every frame is the same flat
  // grey.
  auto enc = video_encoder_open(path, 64, 36, kFps, Codec::H264, Quality::Low, false);
  ASSERT_TRUE(enc) << enc.error().chain();
  std::vector<uint8_t> px(64 * 36 * 4, 90);
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(video_encoder_push_rgba(*enc, px));
  ASSERT_TRUE(video_encoder_finish(std::move(*enc)));
}

// The audio track's length in seconds, from its sample count.
double audio_seconds(const nlohmann::json& probe) {
  auto a = stream_of(probe, "audio");
  if (!a) return -1;
  // Dividing duration_ts by the stream's sample rate turns samples into seconds, e.g. 96000 /
  // 48000 = 2.0. If there is no audio stream the result is -1.
  return static_cast<double>(duration_ts_of(probe, "audio")) / as_double((*a)["sample_rate"]);
}

// video_ and out_ are initialised from dir_, so dir_ must stay declared before them. SetUp then
// writes the 20-frame video before each test.
class MuxAudio : public ::testing::Test {
 protected:
  void SetUp() override { make_video(video_, 20); }  // 2 s
  TempDir dir_;
  fs::path video_ = dir_ / "clip.video.mp4";
  fs::path out_ = dir_ / "clip.mp4";
};

}  // namespace

TEST_F(MuxAudio, SongFormatsBecomeAacWithTheIndexAtTheFront) {
  struct C {
    int rate, channels;
    int out_rate, out_channels;
  } cases[] = {{44100, 2, 44100, 2}, {22050, 1, 22050, 1}, {50000, 2, 48000, 2}, {48000, 6, 48000, 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.channels));
    auto song = dir_ / ("song" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".wav");
    make_tone(song, 3.0, c.rate, c.channels);
    auto r = mux_audio(video_, song, std::nullopt, out_, 0.0);
    ASSERT_TRUE(r) << r.error().chain();
    // probe_counted gets streams, format and packet counts in a single ffprobe run, which the
    // later packet check needs.
    auto probe = probe_counted(out_);
    ASSERT_EQ(stream_count(probe), 2u);
    auto a = stream_of(probe, "audio");
    auto v = stream_of(probe, "video");
    ASSERT_TRUE(a && v);
    EXPECT_EQ((*v)["index"], 0);
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_EQ(as_double((*a)["sample_rate"]), c.out_rate);
    EXPECT_EQ((*a)["channels"], c.out_channels);
    EXPECT_EQ(packets_of(probe, "video"), 20);  // video copied whole
    EXPECT_TRUE(moov_before_mdat(out_));
    // The song is longer than the video: the audio stops at exactly the video's length.
    EXPECT_EQ(duration_ts_of(probe, "audio"), 2 * c.out_rate);
  }
}

TEST_F(MuxAudio, LengthFollowsSourcesAndTheVideo) {
  auto short_song = dir_ / "short.wav";
  auto bg_short = dir_ / "bg_short.wav";
  make_tone(short_song, 0.8, 48000, 2);
  make_tone(bg_short, 0.5, 48000, 2, 220);
  // One block is 8192 samples, about 0.171 s at 48000 Hz. Audio that ends on an unlooped
  // background is allowed to run past the background's end by up to that much, while a song sets
  // an exact end.
  const double chunk = 8192.0 / 48000;
  struct C {
    const char* name;
    bool song;
    bool bg;
    bool looped;
    double min_sec, max_sec;
  } cases[] = {
      {"short song alone ends with the song", true, false, false, 0.79, 0.81},
      {"short song with looped background runs to the video", true, true, true, 2.0, 2.0},
      {"short song with a shorter unlooped background ends with the song", true, true, false, 0.79, 0.81},
      {"looped background alone runs to the video", false, true, true, 2.0, 2.0},
      {"unlooped background alone ends within a chunk of its end", false, true, false, 0.5, 0.5 + chunk},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<fs::path> song;
    if (c.song) song = short_song;
    std::optional<BackgroundSoundInput> bg;
    // The background (0.5 s) is shorter than the song (0.8 s), so when it is not looped it never
    // sets the length while a song is present.
    if (c.bg) bg = BackgroundSoundInput{bg_short, 0.5f, c.looped};
    auto r = mux_audio(video_, song, bg, out_, 0.0);
    ASSERT_TRUE(r) << r.error().chain();
    auto probe = probe_counted(out_);
    const double sec = audio_seconds(probe);
    EXPECT_GE(sec, c.min_sec);
    EXPECT_LE(sec, c.max_sec);
    EXPECT_TRUE(moov_before_mdat(out_));
    EXPECT_EQ(packets_of(probe, "video"), 20);
  }
}

// The unlooped background (1.2 s) outlasts the song (0.5 s), so the audio runs to the background's
// end. It may go over by up to one 8192-sample block, about 0.186 s at 44100 Hz, and stays under
// the video's 2 s.
TEST_F(MuxAudio, LongUnloopedBackgroundOutlastsTheSong) {
  auto short_song = dir_ / "short.wav";
  auto bg = dir_ / "bg.wav";
  make_tone(short_song, 0.5, 44100, 1);
  make_tone(bg, 1.2, 44100, 1, 220);
  auto r = mux_audio(video_, short_song, BackgroundSoundInput{bg, 1.0f, false}, out_, 0.0);
  ASSERT_TRUE(r) << r.error().chain();
  const double sec = audio_seconds(probe_counted(out_));
  EXPECT_GE(sec, 1.2);
  EXPECT_LE(sec, 1.2 + 8192.0 / 44100);
}

// The start offset trims the song; the background still begins with its own first sample.
TEST_F(MuxAudio, StartOffsetSkipsTheSongOnly) {
  auto song = dir_ / "late.wav";
  // One second of silence, then a tone.
  ASSERT_TRUE(make_media("-f lavfi -i \"aevalsrc=if(gte(t\\,1)\\,0.8*sin(2*PI*440*t)\\,0):s=48000:d=3\" " +
                         shell_quote(song.string())));
  // Each run rewrites out_ and returns the loudest decoded sample between indices 2400 and 24000.
  // For this mono 48000 Hz source the indices equal sample times.
  auto check_start = [&](double offset) {
    auto r = mux_audio(video_, song, std::nullopt, out_, offset);
    EXPECT_TRUE(r) << r.error().chain();
    return peak(decoded_audio(out_), 2400, 24000);  // 0.05 s to 0.5 s
  };
  // With no offset the window falls in the song's silent first second; with a 1 s offset the tone
  // is already playing there.
  EXPECT_LT(check_start(0.0), 0.01f);
  EXPECT_GT(check_start(1.0), 0.5f);

  // A background that starts loud and goes quiet after 0.3 s, under the same offset song.
  auto bg = dir_ / "bg.wav";
  ASSERT_TRUE(make_media("-f lavfi -i \"aevalsrc=if(lt(t\\,0.3)\\,0.8*sin(2*PI*220*t)\\,0):s=48000:d=3\" " +
                         shell_quote(bg.string())));
  // The 0.5 s offset moves the song's tone from 1 s to 0.5 s of output. The background is not
  // shifted, so its loud first 0.3 s plays from time 0.
  auto r = mux_audio(video_, song, BackgroundSoundInput{bg, 1.0f, false}, out_, 0.5);
  ASSERT_TRUE(r) << r.error().chain();
  auto samples = decoded_audio(out_);
  EXPECT_GT(peak(samples, 0, 12000), 0.5f);       // background at output time 0
  EXPECT_LT(peak(samples, 16800, 21600), 0.01f);  // 0.35–0.45 s: neither sounds
  EXPECT_GT(peak(samples, 26400, 43200), 0.5f);   // the song's tone (1 s in) from 0.5 s on
}

// Each check compares the whole error chain, which joins contexts with ": ". These strings
// therefore pin down both which checks mux_audio makes and their wording.
TEST_F(MuxAudio, Failures) {
  auto song = dir_ / "song.wav";
  make_tone(song, 1.0, 44100, 2);
  auto missing = dir_ / "missing.wav";
  auto text_file = dir_ / "notes.wav";
  { std::ofstream(text_file) << "not audio at all"; }

  auto err = [&](const fs::path& video, std::optional<fs::path> s, std::optional<BackgroundSoundInput> b) {
    auto r = mux_audio(video, s, b, out_, 0.0);
    return r ? std::string("ok") : r.error().chain();
  };
  EXPECT_EQ(err(video_, std::nullopt, std::nullopt), "mux_audio needs at least one audio source");
  EXPECT_EQ(err(dir_ / "none.mp4", song, std::nullopt),
            "opening video " + (dir_ / "none.mp4").string() + ": No such file or directory");
  // Passing the song file as the video fails on the missing video stream. Passing the video file
  // as the song fails on the missing audio stream.
  EXPECT_EQ(err(song, song, std::nullopt), "no video stream in " + song.string());
  EXPECT_EQ(err(video_, video_, std::nullopt), "no audio stream in " + video_.string());
  EXPECT_EQ(err(video_, missing, std::nullopt), "opening audio " + missing.string() + ": No such file or directory");
  // Without a song the background's own file gives the source format.
  EXPECT_EQ(err(video_, std::nullopt, BackgroundSoundInput{missing, 1.0f, false}),
            "opening audio " + missing.string() + ": No such file or directory");
  // Background errors are wrapped in a "decoding background sound" prefix around the inner error,
  // which here is the same no-audio message the song check gives.
  EXPECT_EQ(err(video_, song, BackgroundSoundInput{video_, 1.0f, true}),
            "decoding background sound " + video_.string() + ": no audio stream in " + video_.string());
  // A text file fails inside the demuxer, so only the prefix is fixed and the library's own reason
  // after it is left open.
  const std::string bad = err(video_, song, BackgroundSoundInput{text_file, 1.0f, true});
  EXPECT_EQ(bad.rfind("decoding background sound " + text_file.string() + ": opening audio " + text_file.string() + ": ",
                      0),
            0u)
      << bad;
  // A song alone succeeds, which shows the failures above came from their inputs and not from the
  // fixture.
  EXPECT_EQ(err(video_, song, std::nullopt).substr(0, 2), "ok");
  EXPECT_EQ(err(video_, song, std::nullopt), "ok");
  // A missing output folder is reported under "creating output" with the system's reason.
  auto r = mux_audio(video_, song, std::nullopt, dir_ / "no" / "out.mp4", 0.0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain(), "creating output " + (dir_ / "no" / "out.mp4").string() + ": No such file or directory");
}

// decode_background_sound returns one plane per requested channel at the requested rate. 0.5 s of
// 22050 Hz mono becomes about 22050 samples at 44100 Hz, with 64 samples of slack for resampling.
// The mono channel is copied into both planes. A maximum of 1000 cuts a plane to exactly 1000
// samples.
TEST(MuxBackground, DecodesWholeOrUpToTheMaximum) {
  TempDir dir;
  auto mono = dir / "mono.wav";
  make_tone(mono, 0.5, 22050, 1);
  auto whole = decode_background_sound(mono, 44100, 2, kUnboundedSamples);
  ASSERT_TRUE(whole) << whole.error().chain();
  ASSERT_EQ(whole->size(), 2u);  // mono turned into stereo
  EXPECT_NEAR(static_cast<double>((*whole)[0].size()), 22050.0, 64.0);
  EXPECT_EQ((*whole)[0].size(), (*whole)[1].size());
  EXPECT_EQ((*whole)[0][5000], (*whole)[1][5000]);
  auto cut = decode_background_sound(mono, 44100, 1, 1000);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->size(), 1u);
  EXPECT_EQ((*cut)[0].size(), 1000u);
}

/*
 * Tests the media probes against files made by the ffmpeg tool. probe_duration reads a container's
 * duration, and probe_video reads a picture's size and, for clips, their duration. The fixture
 * makes every sample once per suite in a temporary directory and records whether all of them were
 * made. Each test is skipped when ffmpeg is absent or any file failed. Errors are expected to
 * carry the library's own text, or fixed messages for a missing stream, a missing duration or a
 * non-UTF-8 path.
 */
#include "model/probe.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "temp_dir.hpp"

namespace m = melvox::model;
using melvox::testing_support::ffmpeg_make;
using melvox::testing_support::TempDir;

namespace {

class Probe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without ffmpeg nothing is made and ok_ stays false, so SetUp skips every test.
    if (!melvox::testing_support::have_ffmpeg()) return;
    dir_ = std::make_unique<TempDir>();
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 ";
    // The && chain stops at the first failed creation, leaving ok_ false so no test runs against a
    // partial set.
    ok_ = ffmpeg_make(tone, at("song.wav")) && ffmpeg_make(tone + "-c:a libmp3lame -b:a 32k", at("song.mp3")) &&
          ffmpeg_make(tone + "-c:a libvorbis", at("song.ogg")) && ffmpeg_make(tone + "-c:a flac", at("song.flac")) &&
          ffmpeg_make(tone + "-c:a aac -b:a 32k", at("song.m4a")) &&
          ffmpeg_make("-f lavfi -i color=c=red:s=64x48 -frames:v 1", at("still.png")) &&
          ffmpeg_make("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", at("still.jpg")) &&
          ffmpeg_make("-f lavfi -i testsrc=size=64x48:rate=10:duration=1.5 -vf setsar=2 -c:v libx264 -pix_fmt yuv420p",
                      at("clip.mp4")) &&
          ffmpeg_make("-f lavfi -i testsrc=size=32x16:rate=10:duration=1 -c:v libx264 -pix_fmt yuv420p -f h264",
                      at("raw.h264"));
    // A text file with a video extension, for checking failure on content that is not media.
    std::ofstream(at("notes.mp4")) << "these are not frames\n";
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "the ffmpeg tool could not make the sample media";
  }
  // Valid only after SetUpTestSuite has created dir_.
  static std::filesystem::path at(const std::string& name) { return dir_->path() / name; }

  static inline std::unique_ptr<TempDir> dir_;
  static inline bool ok_ = false;
};

TEST_F(Probe, AudioFilesReportTheirRealDuration) {
  for (const char* name : {"song.wav", "song.mp3", "song.ogg", "song.flac", "song.m4a"}) {
    auto d = m::probe_duration(at(name));
    ASSERT_TRUE(d.has_value()) << name << ": " << d.error().message();
    EXPECT_NEAR(*d, 2.0, 0.25) << name;  // mp3 is estimated from its bit rate
  }
  // The uncompressed WAV must report exactly two seconds.
  EXPECT_DOUBLE_EQ(*m::probe_duration(at("song.wav")), 2.0);
  auto v = m::probe_video(at("song.wav"));
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().message(), "no video stream");
}

TEST_F(Probe, ImagesAndVideosReportTheirSize) {
  struct Case {
    const char* name;
    uint32_t w, h;
  };
  for (const Case& c : {Case{"still.png", 64, 48}, Case{"still.jpg", 40, 30}, Case{"clip.mp4", 64, 48}}) {
    auto v = m::probe_video(at(c.name));
    ASSERT_TRUE(v.has_value()) << c.name << ": " << v.error().message();
    EXPECT_EQ(v->width, c.w) << c.name;
    EXPECT_EQ(v->height, c.h) << c.name;
  }
  // The clip was made with a 2:1 sample aspect ratio, yet its stored 64 by 48 size is what the
  // probe reports.
  EXPECT_NEAR(m::probe_video(at("clip.mp4"))->duration_sec, 1.5, 0.05);
}

TEST_F(Probe, ContainerWithoutDuration) {
  // A raw H.264 stream states no overall duration.
  auto v = m::probe_video(at("raw.h264"));
  ASSERT_TRUE(v.has_value()) << v.error().message();
  EXPECT_EQ(v->width, 32u);
  // A missing duration reads as 0 in probe_video but is an error in probe_duration.
  EXPECT_EQ(v->duration_sec, 0.0);
  {
    auto d = m::probe_duration(at("raw.h264"));
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().message(), "no duration in container");
  }
}

TEST_F(Probe, UnreadableFilesFailWithTheLibraryText) {
  auto missing = m::probe_duration(at("absent.mp3"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "No such file or directory");
  EXPECT_FALSE(m::probe_video(at("absent.mp4")).has_value());
  auto text = m::probe_video(at("notes.mp4"));
  ASSERT_FALSE(text.has_value());
  EXPECT_FALSE(text.error().message().empty());
  EXPECT_FALSE(m::probe_duration(dir_->path()).has_value());  // a directory
  // A name holding an invalid UTF-8 byte is refused with a fixed message, not a library one.
  EXPECT_EQ(m::probe_duration(std::string("bad\xff.wav")).error().message(), "path is not valid UTF-8");
}

TEST_F(Probe, ProtocolLikeNamesAreOnlyFileNames) {
  // "pipe:0" would read standard input if handed to the libraries as a URL.
  auto r = m::probe_duration("pipe:0");
  ASSERT_FALSE(r.has_value());
  // The name is treated as a relative file, so the error is the ordinary missing-file text.
  EXPECT_EQ(r.error().message(), "No such file or directory");
}

}  // namespace

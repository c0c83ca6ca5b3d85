/*
 * Tests the waveform helpers: peak bucketing over float samples and over a time range, 16-bit
 * little-endian PCM conversion, the file argument handed to ffmpeg, and the ffmpeg-backed decode
 * and peak extraction. The pure helpers are checked against literal tables. The WaveformTool
 * fixture makes a tone file and a silent file once per suite and shares them across its tests.
 * Failure tests expect exact error chain texts, including the case where PATH holds no ffmpeg.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "media/backdrop_test_media.hpp"
#include "media/waveform.hpp"

namespace melvox::media {
namespace {

using testing_media::TempDir;

// Each expected peak is the largest magnitude in its bucket. Ten samples in four buckets gives two
// whole samples per bucket, so samples 8 and 9 land in none. Buckets beyond the sample count read
// 0, and in the last case NaN does not displace the -1.0.
TEST(WaveformPeaks, BucketsOverWholeSamples) {
  std::vector<float> ten = {0.1f, -0.2f, 0.3f, 0.05f, -0.5f, 0.4f, 0.0f, 0.7f, 0.9f, -1.0f};
  struct Case {
    std::vector<float> samples;
    size_t buckets;
    std::vector<float> want;
  } cases[] = {
      {ten, 4, {0.2f, 0.3f, 0.5f, 0.7f}},  // per 2; samples 8 and 9 fall outside
      {{0.1f, -0.6f, 0.3f}, 5, {0.1f, 0.6f, 0.3f, 0, 0}},
      {{0.1f, -0.6f, 0.3f}, 0, {0.6f}},  // 0 buckets gives one value
      {{}, 3, {0, 0, 0}},
      {{-1.0f, NAN, 0.25f}, 1, {1.0f}},
  };
  for (const auto& c : cases) EXPECT_EQ(peaks_of_samples(c.samples, c.buckets), c.want) << c.buckets;
}

// With rate 1 a sample index equals its second. In the first case the step is 3/5 = 0.6, and the
// expected values match bucket starts 0, 0.6, 1.2, 1.8 and 2.4 floored to samples 0, 0, 1, 1 and
// 2.
TEST(WaveformPeaks, RangesClampToTheSamples) {
  std::vector<float> s = {0.1f, -0.2f, 0.3f};
  struct Case {
    uint32_t rate;
    double start, end;
    size_t buckets;
    std::vector<float> want;
  } cases[] = {
      {1, 0, 3, 5, {0.1f, 0.1f, 0.2f, 0.2f, 0.3f}},  // step 0.6: neighbours repeat a sample
      {1, 0, 100, 3, {0.1f, 0.2f, 0.3f}},            // an end past the samples is cut
      {1, 1, 2, 2, {0.2f, 0.2f}},
      {1, 2, 1, 2, {0, 0}},      // reversed
      {1, 5, 9, 2, {0, 0}},      // beyond the last sample
      {1, -4, -1, 2, {0, 0}},    // both negative
      {1, -4, 1, 1, {0.1f}},
      {1, NAN, 3, 1, {0.3f}},    // NaN counts as 0
      {2, 0.5, 1.5, 0, {0.3f}},  // samples 1 and 2; 0 buckets gives one
  };
  for (const auto& c : cases)
    EXPECT_EQ(peaks_in_range(s, c.rate, c.start, c.end, c.buckets), c.want) << c.start << ".." << c.end;
  // NaN samples on both sides of a real one leave its magnitude as the single peak.
  std::vector<float> with_nan = {NAN, 0.5f, NAN};
  EXPECT_EQ(peaks_in_range(with_nan, 1, 0, 3, 1), std::vector<float>{0.5f});
}

// Nine bytes give four samples, and the ninth byte, lacking a partner, is dropped. Dividing by
// 32768 puts the most negative value at exactly -1.0 and the largest positive just below 1.
TEST(WaveformSamples, LittleEndianSixteenBitWithTheOddByteIgnored) {
  std::vector<uint8_t> bytes = {0x00, 0x80, 0xff, 0x7f, 0x00, 0x40, 0xff, 0xff, 0x12};
  std::vector<float> want = {-1.0f, 32767 / 32768.0f, 0.5f, -1 / 32768.0f};
  EXPECT_EQ(samples_from_s16le(bytes), want);
  // The peak of 1.0 comes from the -1.0 sample, so peaks are magnitudes.
  EXPECT_EQ(peaks_of_samples(samples_from_s16le(bytes), 1), std::vector<float>{1.0f});
}

// Every result is prefixed with file: so ffmpeg reads a local file. Relative inputs are first
// joined to the current directory, even when they start with a dash or look like a URL. Quotes and
// spaces in an absolute path pass through unchanged.
TEST(WaveformArgument, PathsReachTheToolAsPlainFiles) {
  EXPECT_EQ(ffmpeg_file_argument("/a b/'q\".wav"), "file:/a b/'q\".wav");
  std::string rel = ffmpeg_file_argument("-i x.wav");
  EXPECT_EQ(rel, "file:" + (std::filesystem::current_path() / "-i x.wav").string());
  EXPECT_EQ(ffmpeg_file_argument("http://example.com/a.mp3"),
            "file:" + std::filesystem::current_path().string() + "/http://example.com/a.mp3");
}

class WaveformTool : public ::testing::Test {
 protected:
  // Both files live in one temporary directory, deleted in TearDownTestSuite. The tone's name
  // starts with a dash and holds quotes, an ampersand and spaces, so it is handed to the maker
  // behind a file: prefix.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    // A 440 Hz tone of amplitude 0.5 for one second, and one second of silence.
    tone_ = dir_->file("-tone 'quoted\" & spaced.wav");
    silence_ = dir_->file("silence.wav");
    testing_media::make_media({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1", "-af",
                               "volume=4", "-ac", "1", "file:" + tone_});
    testing_media::make_media({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "1", silence_});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
  static std::string tone_, silence_;
};
TempDir* WaveformTool::dir_ = nullptr;
std::string WaveformTool::tone_, WaveformTool::silence_;

TEST_F(WaveformTool, ToneAndSilence) {
  auto pcm = decode_pcm_mono(tone_, 8000);
  ASSERT_TRUE(pcm) << pcm.error().chain();
  EXPECT_EQ(pcm->sample_rate, 8000u);
  // One second at 8000 Hz, allowing 80 samples of slack either way.
  EXPECT_NEAR(static_cast<double>(pcm->samples.size()), 8000, 80);

  auto peaks = waveform_peaks(tone_, 10);
  ASSERT_TRUE(peaks) << peaks.error().chain();
  ASSERT_EQ(peaks->size(), 10u);
  for (float p : *peaks) EXPECT_NEAR(p, 0.5, 0.02);

  // A range running past the end is cut at the last sample: every bucket still has the tone.
  auto range = peaks_in_range(pcm->samples, pcm->sample_rate, 0.5, 5.0, 4);
  ASSERT_EQ(range.size(), 4u);
  for (float p : range) EXPECT_NEAR(p, 0.5, 0.02);
  // A range starting at 2.0 s lies wholly past the one-second tone, so every bucket reads 0.
  auto after = peaks_in_range(pcm->samples, pcm->sample_rate, 2.0, 5.0, 3);
  EXPECT_EQ(after, std::vector<float>(3, 0.0f));

  auto quiet = waveform_peaks(silence_, 7);
  ASSERT_TRUE(quiet) << quiet.error().chain();
  EXPECT_EQ(*quiet, std::vector<float>(7, 0.0f));
  // Asking for 1000 Hz resamples, giving about one thousand samples for the second of silence.
  auto low = decode_pcm_mono(silence_, 1000);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->sample_rate, 1000u);
  EXPECT_NEAR(static_cast<double>(low->samples.size()), 1000, 20);
}

// The working directory moves to the temp dir so the bare dash-led name resolves there. It is
// restored before the first assert, because a failing ASSERT returns early and would leave the
// process in the temp dir.
TEST_F(WaveformTool, ARelativePathWithALeadingDashIsAFile) {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir_->path());
  auto peaks = waveform_peaks(std::filesystem::path(tone_).filename().string(), 2);
  std::filesystem::current_path(old);
  ASSERT_TRUE(peaks) << peaks.error().chain();
  EXPECT_NEAR((*peaks)[0], 0.5, 0.02);
}

// A missing file fails at the ffmpeg step, and each function reports its own outer text.
TEST_F(WaveformTool, FailuresCarryTheirTexts) {
  std::string missing = dir_->file("missing.wav");
  auto a = waveform_peaks(missing, 4);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().chain(), "ffmpeg waveform extraction failed");
  auto b = decode_pcm_mono(missing, 8000);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().chain(), "ffmpeg PCM decode failed");

  std::string picture = dir_->file("words.txt");
  std::ofstream(picture) << "no audio in here";
  EXPECT_FALSE(waveform_peaks(picture, 4));

  // No ffmpeg on the search path.
  const char* path = std::getenv("PATH");
  std::string saved = path ? path : "";
  ::setenv("PATH", dir_->path().c_str(), 1);
  auto c = waveform_peaks(tone_, 4);
  auto d = decode_pcm_mono(tone_, 8000);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().chain(), "spawning ffmpeg for waveform: No such file or directory");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().chain(), "spawning ffmpeg for PCM decode: No such file or directory");
}

}  // namespace
}  // namespace melvox::media

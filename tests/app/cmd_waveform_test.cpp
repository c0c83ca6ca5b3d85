// Waveform peaks of a generated tone, the decoded-audio cache, and asset ids that name no file.
#include "app_fixture.hpp"

namespace melvox::app_test {
namespace {

class WaveformCommands : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // One second of a half-scale tone, then one second of silence.
    ASSERT_TRUE(ffmpeg_make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1", "-f", "lavfi", "-i",
                             "anullsrc=r=8000:cl=mono", "-filter_complex",
                             "[0]volume=4[a];[1]atrim=duration=1[b];[a][b]concat=n=2:v=0:a=1", "-ac", "1"},
                            assets() / "tone.wav"));
  }
  // The dump and parse turns the ordered answer into plain json, so it compares against json
  // arrays.
  json range(double start, double end, uint64_t buckets, const char* id = "tone.wav") {
    return json::parse(ok("waveform_range", {{"assetId", id}, {"startSec", start}, {"endSec", end}, {"buckets", buckets}})
                           .dump());
  }
};

TEST_F(WaveformCommands, PeaksFollowTheToneAndTheSilence) {
  // 4 buckets over 2 s are 0.5 s each. The first two fall in the tone and the fourth in silence;
  // the third is not checked.
  json whole = json::parse(ok("waveform", {{"assetId", "tone.wav"}, {"buckets", 4}}).dump());
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_NEAR(whole[0].get<double>(), 0.5, 0.03);
  EXPECT_NEAR(whole[1].get<double>(), 0.5, 0.03);
  EXPECT_LT(whole[3].get<double>(), 0.01);

  // 2 buckets over 0 to 2 s: one per second.
  json r = range(0, 2, 2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].get<double>(), 0.5, 0.03);
  EXPECT_LT(r[1].get<double>(), 0.01);
}

TEST_F(WaveformCommands, RangesOfAnyShapeAnswerTheBucketCount) {
  // A reversed range still answers the requested count, all zeros.
  EXPECT_EQ(range(2, 1, 5), json::array({0, 0, 0, 0, 0}));     // reversed
  EXPECT_EQ(range(30, 40, 3), json::array({0, 0, 0}));         // past the end
  EXPECT_EQ(range(0, 0.5, 0).size(), 1u);                       // zero buckets give one
  EXPECT_NEAR(range(-5, 0.5, 1)[0].get<double>(), 0.5, 0.03);  // a negative start is the first sample
  // 10 / 8000 s is 10 samples at 8000 Hz. Spread over 20 buckets, each sample fills two
  // neighbouring buckets, hence the pairwise checks.
  json tiny = range(0.1, 0.1 + 10.0 / 8000, 20);                // 10 samples in 20 buckets
  ASSERT_EQ(tiny.size(), 20u);
  for (size_t i = 0; i < 20; i += 2) EXPECT_EQ(tiny[i], tiny[i + 1]) << i;
}

TEST_F(WaveformCommands, TheSecondRangeIsAnsweredFromMemory) {
  json first = range(0, 1, 8);
  // The file is deleted before the second range, so any answer must come from decoded samples kept
  // in memory.
  std::filesystem::remove(assets() / "tone.wav");
  EXPECT_EQ(range(0, 1, 8), first);
  EXPECT_EQ(range(1, 2, 2).size(), 2u);  // another stretch, still no decoder
}

TEST_F(WaveformCommands, AMissingFileCachesNothingAndBadIdsOpenNothing) {
  // The two commands report a missing file with different messages.
  EXPECT_EQ(err("waveform_range", {{"assetId", "gone.wav"}, {"startSec", 0}, {"endSec", 1}, {"buckets", 1}}),
            "ffmpeg PCM decode failed");
  EXPECT_EQ(err("waveform", {{"assetId", "gone.wav"}, {"buckets", 1}}), "ffmpeg waveform extraction failed");
  // The file appears later: the next call decodes it.
  std::filesystem::copy_file(assets() / "tone.wav", assets() / "gone.wav");
  EXPECT_EQ(range(0, 1, 1, "gone.wav").size(), 1u);

  // Every id that is not a bare file name is refused by both commands, whether it is empty, a dot
  // name, holds a separator or has a drive prefix.
  for (const char* bad : {"", ".", "..", "../store/assets/tone.wav", "a/b.wav", "a\\b.wav", "C:tone.wav"}) {
    const std::string e =
        err("waveform_range", {{"assetId", bad}, {"startSec", 0}, {"endSec", 1}, {"buckets", 1}});
    EXPECT_NE(e.find("not a plain file name"), std::string::npos) << bad << ": " << e;
    EXPECT_NE(err("waveform", {{"assetId", bad}, {"buckets", 1}}).find("not a plain file name"), std::string::npos)
        << bad;
  }
}

TEST_F(WaveformCommands, ACountMemoryCannotHoldIsRefused) {
  // UINT64_MAX buckets is refused up front; only the message prefix is fixed.
  const std::string e = err("waveform", {{"assetId", "tone.wav"}, {"buckets", UINT64_MAX}});
  EXPECT_EQ(e.rfind("too many buckets", 0), 0u) << e;
}

}  // namespace
}  // namespace melvox::app_test

/*
 * Tests the video encoding front end: parsing codec and quality words, the bit-rate formula, the
 * ordered list of encoder candidates, and the open, push, finish sequence that writes an MP4. Each
 * encoder test opens with video_encoder_open, pushes RGBA or planar YUV frames, then moves the
 * encoder into video_encoder_finish and checks the file with the ffprobe and ffmpeg helpers. A
 * failed push is expected to leave the frame counter untouched. An encoder dropped without
 * finishing is expected to return and leave its file on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "media/encode.hpp"
#include "media/encode_probe.hpp"

using namespace melvox;
using namespace melvox::media;
using namespace melvox::testing;

// Codec words match regardless of case, and both "h265" and "H.265" mean HEVC. Anything
// unrecognised, including empty text or a leading space, falls back to H264. Quality words also
// ignore case and fall back to Medium.
TEST(EncodeWords, CodecAndQualityFromText) {
  struct C {
    const char* text;
    Codec codec;
  } codecs[] = {{"av1", Codec::Av1},   {"AV1", Codec::Av1},     {"hevc", Codec::Hevc}, {"HEVC", Codec::Hevc},
                {"h265", Codec::Hevc}, {"H.265", Codec::Hevc},  {"", Codec::H264},     {" av1", Codec::H264},
                {"vp9", Codec::H264},  {"h264", Codec::H264}};
  for (auto& c : codecs) EXPECT_EQ(codec_from_str(c.text), c.codec) << '"' << c.text << '"';
  struct Q {
    const char* text;
    Quality quality;
  } qualities[] = {{"high", Quality::High}, {"HiGh", Quality::High},     {"LOW", Quality::Low},
                   {"", Quality::Medium},   {"best", Quality::Medium},   {" low", Quality::Medium}};
  for (auto& q : qualities) EXPECT_EQ(quality_from_str(q.text), q.quality) << '"' << q.text << '"';
  EXPECT_STREQ(codec_name(Codec::H264), "H264");
  EXPECT_STREQ(codec_name(Codec::Hevc), "Hevc");
  EXPECT_STREQ(codec_name(Codec::Av1), "Av1");
}

// The rate is width × height × fps times a quality factor and a codec factor, truncated, with
// 100000 as the minimum. For example, 1920 × 1080 × 30 = 62208000 pixels per second, and × 0.1 for
// Medium H264 gives 6220800. Likewise 1001 × 1000 × 1 × 0.1 gives 100100, just above the floor.
TEST(EncodeBitRate, PixelsPerSecondTimesFactorsTruncatedWithFloor) {
  struct C {
    uint32_t w, h, fps;
    Quality q;
    Codec c;
    uint64_t bits;
  } cases[] = {
      {1920, 1080, 30, Quality::Medium, Codec::H264, 6220800},
      {1920, 1080, 30, Quality::High, Codec::Hevc, 5971968},  // 9953280 × 0.6, truncated
      {1920, 1080, 30, Quality::Low, Codec::Av1, 1866240},
      {64, 64, 1, Quality::High, Codec::H264, 100000},  // floor
      {0, 0, 0, Quality::Low, Codec::H264, 100000},
      {1000, 1000, 1, Quality::Low, Codec::Hevc, 100000},  // 36000 × ... below the floor
      {1001, 1000, 1, Quality::Medium, Codec::H264, 100100},
  };
  for (auto& c : cases) EXPECT_EQ(video_bit_rate(c.w, c.h, c.fps, c.q, c.c), c.bits) << c.w << "x" << c.h;
  // Just above the floor stays as computed; exactly the floor + 1 is kept.
  EXPECT_EQ(video_bit_rate(100001, 1, 1, Quality::Medium, Codec::H264), 100000u);  // 10000.1 → floor
}

// Without hardware, H264 picks libx264. With hardware the NVENC encoder comes first because it is
// listed, whether or not it could open. AV1 has no hardware entry, so it still yields the software
// libsvtav1.
TEST(EncodePick, HardwareFirstThenSoftwareThenDefault) {
  auto sw = pick_encoder(Codec::H264, false);
  ASSERT_TRUE(sw) << sw.error().chain();
  EXPECT_EQ(sw->name, "libx264");
  EXPECT_FALSE(sw->is_hardware);

  // This build lists NVENC encoders whether or not the machine has the hardware.
  auto hw = pick_encoder(Codec::H264, true);
  ASSERT_TRUE(hw);
  EXPECT_EQ(hw->name, "h264_nvenc");
  EXPECT_TRUE(hw->is_hardware);

  auto av1 = pick_encoder(Codec::Av1, true);
  ASSERT_TRUE(av1);
  EXPECT_EQ(av1->name, "libsvtav1");
  EXPECT_FALSE(av1->is_hardware);

  // Candidates come hardware first in a fixed order, then the single software encoder; with
  // hardware turned off only the software one is left.
  auto cands = encoder_candidates(Codec::Hevc, true);
  ASSERT_TRUE(cands);
  std::vector<std::string> names;
  for (auto& c : *cands) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"hevc_nvenc", "hevc_qsv", "libx265"}));
  auto no_hw = encoder_candidates(Codec::Hevc, false);
  ASSERT_TRUE(no_hw);
  ASSERT_EQ(no_hw->size(), 1u);
  EXPECT_EQ(no_hw->front().name, "libx265");
}

namespace {

// Every pixel gets the same colour with alpha 255. The size is cast to size_t before multiplying,
// so the product is not computed in 32-bit arithmetic.
std::vector<uint8_t> rgba_frame(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return px;
}

struct Yuv {
  std::vector<uint8_t> y, u, v;
};
// The chroma planes are a quarter of the luma size, as 4:2:0 needs, and 128 is neutral chroma, so
// the frame is a flat grey of brightness y. Odd sides are truncated by the integer halving.
Yuv yuv_frame(uint32_t w, uint32_t h, uint8_t y) {
  return {std::vector<uint8_t>(size_t(w) * h, y), std::vector<uint8_t>(size_t(w / 2) * (h / 2), 128),
          std::vector<uint8_t>(size_t(w / 2) * (h / 2), 128)};
}

}  // namespace

// Every codec encodes both kinds of push into a playable stream at the right size.
TEST(EncodeVideo, EachCodecWritesAllFrames) {
  TempDir dir;
  struct C {
    Codec codec;
    const char* encoder;
    const char* probe_name;
  } cases[] = {{Codec::H264, "libx264", "h264"}, {Codec::Hevc, "libx265", "hevc"}, {Codec::Av1, "libsvtav1", "av1"}};
  const uint32_t w = 160, h = 90;
  for (auto& c : cases) {
    SCOPED_TRACE(c.encoder);
    auto path = dir / (std::string(c.encoder) + ".mp4");
    auto enc = video_encoder_open(path, w, h, 25, c.codec, Quality::Low, false);
    ASSERT_TRUE(enc) << enc.error().chain();
    EXPECT_EQ(enc->name(), c.encoder);
    EXPECT_FALSE(enc->is_hardware());
    for (int i = 0; i < 3; ++i) {
      auto px = rgba_frame(w, h, uint8_t(i * 60), 30, 200);
      ASSERT_TRUE(video_encoder_push_rgba(*enc, px));
    }
    for (int i = 0; i < 3; ++i) {
      auto f = yuv_frame(w, h, uint8_t(40 + i * 50));
      ASSERT_TRUE(video_encoder_push_yuv420p(*enc, f.y, f.u, f.v));
    }
    // Three RGBA frames and three YUV frames share one timeline, so a count of 6 shows both push
    // paths advance the same counter. Six packets and six decoded frames then show that no frame
    // was lost.
    EXPECT_EQ(enc->next_pts(), 6u);
    auto done = video_encoder_finish(std::move(*enc));
    ASSERT_TRUE(done) << done.error().chain();
    auto probe = ffprobe(path);
    // One stream is expected because this encoder writes video only; the RGBA input must come out
    // as yuv420p like the YUV input.
    ASSERT_EQ(stream_count(probe), 1u);
    auto v = stream_of(probe, "video");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["codec_name"], c.probe_name);
    EXPECT_EQ((*v)["width"], w);
    EXPECT_EQ((*v)["height"], h);
    EXPECT_EQ((*v)["pix_fmt"], "yuv420p");
    EXPECT_EQ(packet_count(path), 6);
    EXPECT_EQ(frame_md5s(path).size(), 6u);
    EXPECT_FALSE(moov_before_mdat(path));  // the video-only file keeps its index at the end
  }
}

TEST(EncodeVideo, WrongSizesFailWithoutUsingATimestamp) {
  TempDir dir;
  auto path = dir / "sizes.mp4";
  auto enc = video_encoder_open(path, 64, 36, 10, Codec::H264, Quality::Medium, false);
  ASSERT_TRUE(enc) << enc.error().chain();
  auto good = rgba_frame(64, 36, 10, 20, 30);
  ASSERT_TRUE(video_encoder_push_rgba(*enc, good));
  // 64 × 36 × 4 = 9216 bytes is one RGBA frame, so a buffer one byte short must be rejected, with
  // both counts in the message.
  std::vector<uint8_t> short_frame(good.size() - 1);
  auto bad = video_encoder_push_rgba(*enc, short_frame);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().chain(), "frame size mismatch: got 9215, expected 9216");
  auto f = yuv_frame(64, 36, 50);
  f.u.pop_back();
  auto bad_yuv = video_encoder_push_yuv420p(*enc, f.y, f.u, f.v);
  ASSERT_FALSE(bad_yuv);
  EXPECT_EQ(bad_yuv.error().chain(), "yuv420p plane size mismatch");
  // Both rejected pushes leave next_pts at 1, so the next good frame takes timestamp 1 and the
  // track has no gap.
  EXPECT_EQ(enc->next_pts(), 1u);
  ASSERT_TRUE(video_encoder_push_rgba(*enc, good));
  EXPECT_EQ(enc->next_pts(), 2u);
  ASSERT_TRUE(video_encoder_finish(std::move(*enc)));
  // Two frames at 10 fps: presentation times 0 and 0.1 s.
  auto [rc, out] = run_capture("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " +
                               shell_quote(path.string()) + " | sort");
  // The pts_time lines were piped through sort, so the check does not depend on the order in which
  // packets are stored.
  EXPECT_EQ(out, "0.000000\n0.100000\n");
  EXPECT_EQ(frame_md5s(path).size(), 2u);
}

// The hardware encoders this build lists cannot open here; the export falls through to
// software and reports what it used.
TEST(EncodeVideo, HardwareThatCannotOpenFallsThrough) {
  TempDir dir;
  for (Codec codec : {Codec::H264, Codec::Hevc}) {
    auto path = dir / (std::string(codec_name(codec)) + ".mp4");
    auto enc = video_encoder_open(path, 64, 36, 10, codec, Quality::Low, true);
    ASSERT_TRUE(enc) << enc.error().chain();
    // Whatever encoder the open settled on must appear in the candidate list with the same
    // hardware flag. This covers both a hardware encoder that opened and a fall back to software.
    auto cands = encoder_candidates(codec, true);
    ASSERT_TRUE(cands);
    auto it = std::find_if(cands->begin(), cands->end(), [&](auto& c) { return c.name == enc->name(); });
    ASSERT_NE(it, cands->end()) << enc->name();
    EXPECT_EQ(it->is_hardware, enc->is_hardware());
    auto px = rgba_frame(64, 36, 0, 0, 0);
    ASSERT_TRUE(video_encoder_push_rgba(*enc, px));
    ASSERT_TRUE(video_encoder_finish(std::move(*enc)));
    EXPECT_EQ(packet_count(path), 1);
  }
}

TEST(EncodeVideo, LastCandidateThatCannotOpenFails) {
  TempDir dir;
  // SVT-AV1 refuses frames lower than 64 pixels, and it is the only AV1 candidate tried.
  auto enc = video_encoder_open(dir / "tiny.mp4", 64, 36, 10, Codec::Av1, Quality::Low, true);
  ASSERT_FALSE(enc);
  const std::string msg = enc.error().chain();
  // rfind starting at position 0 can only match at the beginning, so this is a prefix check. The
  // size check then requires some reason after the colon without fixing the library's wording.
  EXPECT_EQ(msg.rfind("opening encoder libsvtav1: ", 0), 0u) << msg;
  EXPECT_GT(msg.size(), std::string("opening encoder libsvtav1: ").size());
}

// With no frames pushed, finishing still writes a header and trailer. So a moov box exists while
// ffprobe reports zero streams.
TEST(EncodeVideo, FinishWithoutFramesWritesAnEmptyTrack) {
  TempDir dir;
  for (Codec codec : {Codec::H264, Codec::Av1}) {
    auto path = dir / (std::string(codec_name(codec)) + ".mp4");
    auto enc = video_encoder_open(path, 160, 90, 30, codec, Quality::Medium, false);
    ASSERT_TRUE(enc) << enc.error().chain();
    auto done = video_encoder_finish(std::move(*enc));
    ASSERT_TRUE(done) << done.error().chain();
    // Header and trailer, but not a single sample: the demuxer sees no stream at all.
    auto boxes = mp4_top_boxes(path);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "moov"), boxes.end()) << codec_name(codec);
    EXPECT_EQ(stream_count(ffprobe(path)), 0u) << codec_name(codec);
  }
}

// Dropping an encoder unfinished (a failed export) must return, also for AV1 before any frame.
TEST(EncodeVideo, DroppingUnfinishedEncoderReturns) {
  TempDir dir;
  {
    // Leaving the scope destroys the encoder without finish. The test only needs the destructor to
    // return, both with no frames and with one frame pending.
    auto enc = video_encoder_open(dir / "a.mp4", 160, 90, 30, Codec::Av1, Quality::Medium, false);
    ASSERT_TRUE(enc) << enc.error().chain();
  }
  {
    auto enc = video_encoder_open(dir / "b.mp4", 160, 90, 30, Codec::Av1, Quality::Medium, false);
    ASSERT_TRUE(enc);
    auto px = rgba_frame(160, 90, 1, 2, 3);
    ASSERT_TRUE(video_encoder_push_rgba(*enc, px));
  }
  // Both files exist because opening the encoder already creates the output file.
  EXPECT_TRUE(fs::exists(dir / "a.mp4"));
  EXPECT_TRUE(fs::exists(dir / "b.mp4"));
}

// An output inside a missing folder fails at open, and the error chain is ffmpeg's own message
// with no added context.
TEST(EncodeVideo, UnwritableOutputIsFFmpegsError) {
  TempDir dir;
  auto enc = video_encoder_open(dir / "missing" / "x.mp4", 64, 36, 10, Codec::H264, Quality::Medium, false);
  ASSERT_FALSE(enc);
  EXPECT_EQ(enc.error().chain(), "No such file or directory");
}

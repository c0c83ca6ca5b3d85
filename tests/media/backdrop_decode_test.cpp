/*
 * Checks the decoding side of the backdrop: how a source size is fitted to a target, how stills
 * and clips are decoded, and how broken files fail. Test media comes from SharedMedia, which makes
 * each file with ffmpeg once per program, so the first test that asks for a file pays for creating
 * it. The counting clip stores each frame's number in red (red = N * 12, 10 fps), so frame_number
 * turns a decoded pixel back into the frame shown at a given time. Clip tests also read the clip's
 * seeks counter to tell forward decoding apart from seeking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "media/backdrop.hpp"
#include "media/backdrop_decode.hpp"
#include "media/backdrop_test_media.hpp"

namespace melvox::media {
namespace {

using testing_media::TempDir;

// Every pixel within `tol` of the colour; reports the first miss.
void expect_flat(std::span<const uint8_t> px, int r, int g, int b, int tol) {
  // Pixels are RGBA, so a size not divisible by 4 ends the check at once; ASSERT returns from this
  // void function.
  ASSERT_EQ(px.size() % 4, 0u);
  for (size_t i = 0; i < px.size(); i += 4) {
    // Alpha gets no tolerance because every test image is opaque; only colour may drift with
    // compression.
    if (std::abs(px[i] - r) > tol || std::abs(px[i + 1] - g) > tol || std::abs(px[i + 2] - b) > tol ||
        px[i + 3] != 255) {
      ADD_FAILURE() << "pixel " << i / 4 << " is (" << int(px[i]) << "," << int(px[i + 1]) << "," << int(px[i + 2])
                    << "," << int(px[i + 3]) << ")";
      // Returning after the first miss gives one failure per image instead of one per pixel.
      return;
    }
  }
}

// The counting clip's frame number from a pixel's red channel (red = N * 12).
int frame_number(std::span<const uint8_t> px) { return static_cast<int>(std::lround(px[0] / 12.0)); }

// For 64 x 32 into 6 x 6, the contain scale 6/64 gives 6 x 3 and the odd 3 drops to 2; into 10 x
// 100, the scale 10/64 gives 10 x 5, so the height becomes 4.
TEST(BackdropOutputSize, FitsInsideTheTargetNeverEnlargedAndEven) {
  struct Case {
    uint32_t vw, vh, tw, th;
    bool cover;
    uint32_t w, h;
  } cases[] = {
      {1920, 1080, 1080, 1920, false, 1080, 608},  // 607.5 rounds up
      {1280, 720, 1920, 1080, false, 1280, 720},   // never enlarged
      {4000, 3000, 1920, 1080, true, 1920, 1440},
      {64, 32, 1, 1, false, 2, 2},     // a 1 x 1 target counts as 2 x 2
      {64, 32, 6, 6, false, 6, 2},     // a side of 3 becomes 2
      {64, 32, 10, 100, false, 10, 4}, // an odd side loses one
      {2, 2, 1000, 1000, true, 2, 2},
  };
  for (const auto& c : cases) {
    // Cover uses the larger ratio, so 4000 x 3000 into 1920 x 1080 takes max(0.48, 0.36) = 0.48
    // and gives 1920 x 1440; contain uses the smaller, so 1920 x 1080 into 1080 x 1920 takes
    // 0.5625 and gives 607.5 rows.
    auto [w, h] = backdrop_output_size(c.vw, c.vh, c.tw, c.th, c.cover);
    EXPECT_EQ(w, c.w) << c.vw << "x" << c.vh << " -> " << c.tw << "x" << c.th;
    EXPECT_EQ(h, c.h) << c.vw << "x" << c.vh << " -> " << c.tw << "x" << c.th;
  }
}

TEST(BackdropStill, DecodesImagesOfKnownColourCoverFitted) {
  auto& media = testing_media::SharedMedia::get();
  std::string png = media.png(), jpg = media.jpg();
  // An empty path means ffmpeg could not make the file, which make_media has already reported.
  ASSERT_FALSE(png.empty() || jpg.empty());

  auto a = load_backdrop_still(png, 16, 16);  // cover: s = max(0.25, 0.5)
  ASSERT_TRUE(a) << a.error().chain();
  EXPECT_EQ(a->width, 32u);
  EXPECT_EQ(a->height, 16u);
  ASSERT_EQ(a->pixels->size(), 32u * 16 * 4);
  // The png is lossless, so 2 levels of slack suffice; the jpg check below allows 6 for
  // compression.
  expect_flat(*a->pixels, 200, 100, 0, 2);

  // Cover for 640 x 640 would scale 64 x 32 by 20, but the output stays at the source's 64 x 32.
  auto b = load_backdrop_still(jpg, 640, 640);  // never enlarged
  ASSERT_TRUE(b) << b.error().chain();
  EXPECT_EQ(b->width, 64u);
  EXPECT_EQ(b->height, 32u);
  expect_flat(*b->pixels, 0x30, 0x60, 0xC0, 6);
}

// The counting clip's opening frame has red 0, so frame number 0 shows the still is that frame.
TEST(BackdropStill, AVideoLoadedAsAStillGivesItsFirstFrame) {
  std::string mp4 = testing_media::SharedMedia::get().clip();
  ASSERT_FALSE(mp4.empty());
  auto s = load_backdrop_still(mp4, 32, 32);
  ASSERT_TRUE(s) << s.error().chain();
  EXPECT_EQ(frame_number(*s->pixels), 0);
}

// Fixture holding the path of the shared 32 x 32 counting clip; SetUp fails the test if ffmpeg
// could not make it.
class BackdropClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testing_media::SharedMedia::get().clip();
    ASSERT_FALSE(path_.empty());
  }
  BackdropClip open() {
    auto clip = backdrop_clip_open(path_, 32, 32, false);
    EXPECT_TRUE(clip) << clip.error().chain();
    return std::move(*clip);
  }
  // Returns -1 when decoding fails, so the comparison fails with a message instead of reading an
  // empty result.
  int frame_at(BackdropClip& clip, double t) {
    auto px = clip_frame_at(clip, t);
    EXPECT_TRUE(px) << px.error().chain();
    return px ? frame_number(*px) : -1;
  }
  std::string path_;
};

TEST_F(BackdropClipTest, OpensWithSizeAndDuration) {
  auto clip = open();
  EXPECT_EQ(clip.out_width, 32u);
  EXPECT_EQ(clip.out_height, 32u);
  // 2 s is 20 frames at 10 fps; last_time and last_frame stay empty until the first decode.
  EXPECT_NEAR(clip.duration, 2.0, 1e-6);
  EXPECT_FALSE(clip.last_time);
  EXPECT_FALSE(clip.last_frame);
}

TEST_F(BackdropClipTest, ShowsTheFirstFrameAtOrAfterTheLoopedTime) {
  struct Case {
    double t;
    int frame;
  } cases[] = {
      {0.0, 0}, {0.5, 5}, {0.55, 6}, {1.9, 19},
      {2.5, 5},   // looped
      {-0.5, 15}, // negative times wrap from the end
      {1.95, 19}, // past the last frame: the last one stays
      {4.0, 0},
  };
  auto clip = open();
  for (const auto& c : cases) EXPECT_EQ(frame_at(clip, c.t), c.frame) << "t = " << c.t;
}

TEST_F(BackdropClipTest, PlaysForwardWithoutSeekingAndSeeksOnLoopAndJumps) {
  auto clip = open();
  // Requests at each frame's own time, in order, move forward one frame at a time, so only the
  // opening request seeks.
  for (int f = 0; f < 20; ++f) ASSERT_EQ(frame_at(clip, f / 10.0), f);
  EXPECT_EQ(clip.seeks, 1u);  // only the first request
  EXPECT_EQ(frame_at(clip, 2.0), 0);
  EXPECT_EQ(clip.seeks, 2u);  // the loop restarting

  // After the loop the clip sits at frame 0, so 0.2 and then 1.1 are reached by decoding forward.
  // Going back and a jump of 1.3 s each cost a seek, so the cut-off lies between 0.9 and 1.3 s
  // ahead.
  EXPECT_EQ(frame_at(clip, 0.2), 2);
  EXPECT_EQ(frame_at(clip, 1.1), 11);  // 0.9 s ahead: decodes forward
  EXPECT_EQ(clip.seeks, 2u);
  EXPECT_EQ(frame_at(clip, 0.2), 2);  // back: seeks
  EXPECT_EQ(frame_at(clip, 1.5), 15); // 1.3 s ahead: seeks
  EXPECT_EQ(clip.seeks, 4u);
}

// The copy is deleted after the first decode; later requests, including the backward one to 0.1,
// still return the right frames.
TEST(BackdropClip, KeepsDecodingAfterItsFileVanishes) {
  TempDir dir;
  std::string path = dir.file("soon gone.mp4");
  std::filesystem::copy_file(testing_media::SharedMedia::get().clip(), path);
  auto opened = backdrop_clip_open(path, 32, 32, false);
  ASSERT_TRUE(opened);
  auto& clip = *opened;
  auto frame_at = [&](double t) {
    auto px = clip_frame_at(clip, t);
    return px ? frame_number(*px) : -1;
  };
  EXPECT_EQ(frame_at(0.3), 3);
  std::filesystem::remove(path);
  EXPECT_EQ(frame_at(0.4), 4);
  EXPECT_EQ(frame_at(0.1), 1);
}

// Each broken input must fail both as a still and as a clip, returning an error instead of
// crashing, and a still's error must carry a non-empty message.
TEST(BackdropOpen, BadFilesFailWithoutCrashing) {
  TempDir dir;
  std::string empty = dir.file("empty.png"), text = dir.file("notes.txt"), junk = dir.file("junk.jpg");
  std::string audio = dir.file("tone.wav"), truncated = dir.file("cut.mp4");
  std::ofstream(empty).close();
  std::ofstream(text) << "just some words, not a picture\n";
  {
    std::ofstream j(junk, std::ios::binary);
    // A fixed pattern of bytes behind a .jpg name, so only its contents can show that it is no
    // image.
    for (int i = 0; i < 4096; ++i) j.put(static_cast<char>((i * 7919) & 0xff));
  }
  ASSERT_TRUE(testing_media::make_media({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.2", audio}));
  {
    std::ifstream in(testing_media::SharedMedia::get().clip(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Only the first third of the valid clip, so the file ends partway through.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }

  for (const auto& p : {empty, text, junk, truncated, dir.file("missing.png")}) {
    auto still = load_backdrop_still(p, 32, 32);
    EXPECT_FALSE(still) << p;
    if (!still) {
      EXPECT_FALSE(still.error().message().empty()) << p;
    }
    auto clip = backdrop_clip_open(p, 32, 32, false);
    EXPECT_FALSE(clip) << p;
  }
  // Audio-only media opens as a file but has no video stream, so the clip open fails with its own
  // message.
  auto a = backdrop_clip_open(audio, 32, 32, false);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "no video stream in backdrop clip");
  // A path holding a NUL byte must fail too.
  EXPECT_FALSE(backdrop_clip_open(std::string("a\0b", 3), 32, 32, false));
}

TEST(BackdropOpen, OpensFilesWithContextAndSkipsMissingOnes) {
  TempDir dir;
  auto& media = testing_media::SharedMedia::get();
  std::string png = media.png(), mp4 = media.wide_clip(), junk = dir.file("junk.png");
  std::ofstream(junk) << "not an image";

  // A missing file is not an error: the result succeeds but holds no state.
  auto missing = open_backdrop_file(dir.file("gone.mp4"), false, 32, 32);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  // With true the file opens as a still; the 64 x 32 png against a 32 x 32 target keeps scale
  // max(0.5, 1) = 1.
  auto still = open_backdrop_file(png, true, 32, 32);
  ASSERT_TRUE(still && *still) << (still ? "" : still.error().chain());
  ASSERT_TRUE(std::holds_alternative<BackdropStill>((*still)->source.media));
  EXPECT_EQ(std::get<BackdropStill>((*still)->source.media).width, 64u);  // cover: 64 x 32
  // The cache starts empty.
  EXPECT_FALSE((*still)->cache);

  // With false the file opens as a clip; the 64 x 32 clip into 32 x 32 takes scale min(0.5, 1) =
  // 0.5.
  auto clip = open_backdrop_file(mp4, false, 32, 32);
  ASSERT_TRUE(clip && *clip);
  const auto& c = std::get<BackdropClip>((*clip)->source.media);
  EXPECT_EQ(c.out_width, 32u);  // contain: 32 x 16
  EXPECT_EQ(c.out_height, 16u);

  auto bad_image = open_backdrop_file(junk, true, 32, 32);
  ASSERT_FALSE(bad_image);
  EXPECT_EQ(bad_image.error().message(), "opening backdrop image");
  auto bad_video = open_backdrop_file(junk, false, 32, 32);
  ASSERT_FALSE(bad_video);
  EXPECT_EQ(bad_video.error().message(), "opening backdrop video");
  // Two messages: this context plus the underlying decoder error.
  EXPECT_EQ(bad_video.error().messages().size(), 2u);
}

}  // namespace
}  // namespace melvox::media

namespace melvox::media {
namespace {

// Opens the counting clip through open_backdrop_file and draws it at several times with no scrim;
// drawn returns the pixels of the scene's image command.
TEST(BackdropDrawClip, DrawsTheLoopedFrameOfEachTimeAndRebuildsItsCache) {
  auto opened = open_backdrop_file(testing_media::SharedMedia::get().clip(), false, 64, 64);
  ASSERT_TRUE(opened && *opened);
  BackdropState& state = **opened;
  BackdropConfig cfg;
  cfg.scrim = 0;
  auto drawn = [&](double t) {
    render::Scene scene;
    draw_backdrop(scene, state, cfg, 64, 64, t);
    std::shared_ptr<const std::vector<uint8_t>> px;
    for (const auto& c : scene.commands())
      if (auto* img = std::get_if<render::ImageCmd>(&c)) px = img->image.pixels;
    return px;
  };
  auto a = drawn(0.5);
  auto b = drawn(2.5);
  ASSERT_TRUE(a && b);
  // 2.5 wraps to 0.5, so both draws show frame 5: equal contents in separate buffers.
  EXPECT_NE(a.get(), b.get());  // every clip frame is a new buffer
  EXPECT_EQ(frame_number(*a), 5);
  EXPECT_EQ(*a, *b);
  // -0.1 wraps to 1.9, the last frame.
  EXPECT_EQ(frame_number(*drawn(-0.1)), 19);
}

}  // namespace
}  // namespace melvox::media

namespace melvox::media {
namespace {

// Over 45 requests 1/25 s apart, each time's frame is ceil(t * 10): 0.12 s gives 1.2 and therefore
// frame 2, so frames repeat instead of advancing with every request.
TEST_F(BackdropClipTest, AFasterExportHoldsEachFrameInsteadOfRacingAhead) {
  auto clip = open();
  // 25 requests per second over a 10 fps clip: each shows the first frame at or after its time.
  for (int f = 0; f < 45; ++f) {
    double t = f / 25.0;
    // The 1e-9 keeps exact frame times such as 0.4 s, where t * 10 may land just above 4, from
    // counting as the next frame.
    int want = static_cast<int>(std::ceil(t * 10.0 - 1e-9));
    ASSERT_EQ(frame_at(clip, t), want) << "t = " << t;
  }
  // Holding frames and moving forward needed no seek after the first request.
  EXPECT_EQ(clip.seeks, 1u);
  EXPECT_EQ(frame_at(clip, 1.76), 18);
  EXPECT_EQ(frame_at(clip, 1.76), 18);  // the same time twice shows the same frame
}

}  // namespace
}  // namespace melvox::media

namespace melvox::media {
namespace {

// A name starting with '-' and holding quotes, opened relative to the working directory, must be
// read as a plain file, and text shaped like a data URL is taken only as a file name.
TEST(BackdropOpen, RelativeNamesAreFilesNeverProtocols) {
  TempDir dir;
  std::filesystem::copy_file(testing_media::SharedMedia::get().png(), dir.path() / "-odd name 'q'.png");
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto odd = load_backdrop_still("-odd name 'q'.png", 64, 32);
  auto proto = backdrop_clip_open("data:image/png;base64,iVBORw0KGgo=", 64, 32, false);
  // The working directory is restored before any ASSERT can return, so later tests see the old
  // one.
  std::filesystem::current_path(old);
  ASSERT_TRUE(odd) << odd.error().chain();
  // A 64 x 32 png into a 64 x 32 target keeps its full size.
  EXPECT_EQ(odd->width, 64u);
  EXPECT_FALSE(proto);  // no such file here, whatever the text looks like
}

}  // namespace
}  // namespace melvox::media

namespace melvox::media {
namespace {

// The endless clip reports duration 0, so there is nothing to loop over; times past the last frame
// (0.9 s, frame 9) keep frame 9.
TEST(BackdropClip, WithoutADurationTheLastFrameStaysAfterTheEnd) {
  TempDir dir;
  std::string path = dir.file("endless.mkv");
  ASSERT_TRUE(testing_media::make_endless_clip(path, 1));
  auto opened = backdrop_clip_open(path, 32, 32, false);
  ASSERT_TRUE(opened) << opened.error().chain();
  auto& clip = *opened;
  EXPECT_EQ(clip.duration, 0);
  auto frame_at = [&](double t) {
    auto px = clip_frame_at(clip, t);
    return px ? frame_number(*px) : -1;
  };
  EXPECT_EQ(frame_at(0.3), 3);
  EXPECT_EQ(frame_at(0.9), 9);
  EXPECT_EQ(frame_at(1.5), 9);
  EXPECT_EQ(frame_at(1.8), 9);
  EXPECT_EQ(frame_at(-3), 0);  // negative times count as 0 without a duration
}

}  // namespace
}  // namespace melvox::media

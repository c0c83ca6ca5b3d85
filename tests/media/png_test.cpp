/*
 * Tests encode_png_rgba and write_png_rgba. The encoded bytes are checked directly for the
 * signature, header fields and chunk order, then decoded again with libpng's simplified API so the
 * pixels can be compared. File tests run in a per-test temp folder. They check that a write
 * replaces the target, and that a failed write leaves the old file in place with no stray
 * temporary.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/png.hpp"

namespace melvox::media {
namespace {

namespace fs = std::filesystem;

// Reads a 4-byte big-endian integer, the byte order PNG uses for chunk lengths and header fields.
uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes with libpng's simplified reader into 8-bit RGBA. On failure the test is marked failed
// and the partly filled result is returned.
Decoded decode(const std::vector<uint8_t>& png) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) {
    ADD_FAILURE() << img.message;
    return d;
  }
  img.format = PNG_FORMAT_RGBA;
  d.width = img.width;
  d.height = img.height;
  // PNG_IMAGE_SIZE uses the format just set, so the format must be RGBA before the buffer is
  // sized.
  d.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, d.rgba.data(), 0, nullptr)) ADD_FAILURE() << img.message;
  return d;
}

std::vector<std::string> chunk_types(const std::vector<uint8_t>& png) {
  std::vector<std::string> types;
  // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and a
  // 4-byte CRC, hence the step of 12 + len.
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t len = be32(&png[at]);
    types.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    at += 12 + len;
  }
  return types;
}

TEST(Png, OneRedPixelHeader) {
  auto png = encode_png_rgba(std::vector<uint8_t>{255, 0, 0, 255}, 1, 1);
  ASSERT_TRUE(png) << png.error().chain();
  const std::vector<uint8_t>& b = *png;
  // 33 bytes is the 8-byte signature plus a whole IHDR chunk (12 + 13), enough to read every
  // header field below.
  ASSERT_GE(b.size(), 33u);
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(sig, sig + 8, b.begin()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12]), 4), "IHDR");
  EXPECT_EQ(be32(&b[16]), 1u);  // width
  EXPECT_EQ(be32(&b[20]), 1u);  // height
  EXPECT_EQ(b[24], 8);          // bit depth
  EXPECT_EQ(b[25], 6);          // RGBA
  // Compression and filter method must both be 0, the only values the PNG standard defines.
  EXPECT_EQ(b[26], 0);
  EXPECT_EQ(b[27], 0);
  EXPECT_EQ(b[28], 0);  // no interlace
  auto types = chunk_types(b);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT") << "no ancillary chunks";
}

TEST(Png, RoundTripKeepsStraightAlpha) {
  const uint32_t w = 5, h = 3;
  std::vector<uint8_t> rgba(w * h * 4);
  // i × 37 + 11, wrapped to a byte, gives varied values in every channel including alpha. Any
  // premultiplication or channel mix-up would therefore change the decoded bytes.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + 11);
  auto png = encode_png_rgba(rgba, w, h);
  ASSERT_TRUE(png) << png.error().chain();
  Decoded d = decode(*png);
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_EQ(d.rgba, rgba);
}

TEST(Png, RejectsZeroSidesAndWrongByteCounts) {
  struct Case {
    const char* name;
    size_t bytes;
    uint32_t w, h;
  };
  // A 2 by 2 image needs exactly 16 bytes, so 15 and 17 are each off by one. Zero sides must fail
  // even though the empty buffer matches their zero size.
  const Case cases[] = {{"zero width", 0, 0, 4}, {"zero height", 0, 4, 0}, {"too few", 15, 2, 2}, {"too many", 17, 2, 2}};
  for (const auto& c : cases) {
    std::vector<uint8_t> rgba(c.bytes, 7);
    auto png = encode_png_rgba(rgba, c.w, c.h);
    EXPECT_FALSE(png) << c.name;
    if (!png) {
      EXPECT_FALSE(png.error().message().empty()) << c.name;
    }
  }
}

class PngFile : public testing::Test {
 protected:
  // The folder name joins the process id and test name so that concurrent runs and tests do not
  // collide. It is emptied first in case an earlier run left it behind.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("melvox-png-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(PngFile, WritesAndReplaces) {
  const fs::path out = dir_ / "still.png";
  {
    std::ofstream(out) << "old";
  }
  const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
  auto r = write_png_rgba(out, rgba, 2, 1);
  ASSERT_TRUE(r) << r.error().chain();
  // A single entry means the old file was replaced under its own name and no temporary file was
  // left in the folder.
  EXPECT_EQ(entries(), std::vector<std::string>{"still.png"});
  std::string body = read(out);
  Decoded d = decode(std::vector<uint8_t>(body.begin(), body.end()));
  EXPECT_EQ(d.rgba, rgba);
}

TEST_F(PngFile, FailedWriteLeavesTheExistingFileAndNoTemporary) {
  const fs::path out = dir_ / "still.png";
  {
    std::ofstream(out) << "keep me";
  }
  // The encoder refuses the frame: nothing is written.
  EXPECT_FALSE(write_png_rgba(out, std::vector<uint8_t>(3), 2, 1));
  EXPECT_EQ(read(out), "keep me");
  EXPECT_EQ(entries(), std::vector<std::string>{"still.png"});

  // The final rename fails (a non-empty directory stands at the path): the temporary goes.
  const fs::path blocked = dir_ / "blocked.png";
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(write_png_rgba(blocked, std::vector<uint8_t>{1, 2, 3, 4}, 1, 1));
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  // Only the blocking directory and the earlier file remain, so the temporary from the failed
  // rename was removed.
  EXPECT_EQ(entries(), (std::vector<std::string>{"blocked.png", "still.png"}));

  // A missing folder fails with an error rather than creating anything.
  auto missing = write_png_rgba(dir_ / "nope" / "x.png", std::vector<uint8_t>{1, 2, 3, 4}, 1, 1);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(fs::exists(dir_ / "nope"));
}

}  // namespace
}  // namespace melvox::media

// Asset imports from bytes and reading them back: names, extensions, probes and bad ids.
#include <fstream>

#include "app_fixture.hpp"

namespace melvox::app_test {
namespace {

// Fixture with two helpers: one imports bytes as audio, the other splits the extension off a
// stored asset id.
class AssetCommands : public AppFixture {
 protected:
  // Imports the bytes through import_audio_bytes and checks that the answer gives back the name
  // unchanged. It then returns the id the file was stored under, which the callers use as a file
  // name inside assets().
  std::string import_audio(const std::string& name, const std::vector<uint8_t>& bytes) {
    ordered_json meta = ok("import_audio_bytes", {{"name", name}, {"bytes", bytes_value(bytes)}});
    EXPECT_EQ(meta["name"], name);
    return meta["assetId"].get<std::string>();
  }
  static std::string extension(const std::string& asset_id) {
    const size_t dot = asset_id.find('.');
    return dot == std::string::npos ? "<none>" : asset_id.substr(dot + 1);
  }
};

// Each case pairs an import name with the extension its stored id must carry. The name's own
// extension is kept as written, case included, when it is accepted. A missing, overlong or
// rejected one becomes "mp3", and a trailing dot keeps an empty extension.
TEST_F(AssetCommands, ExtensionsComeFromTheNameOrTheDefault) {
  struct Case {
    const char* name;
    const char* ext;
  } cases[] = {{"song", "mp3"},        {".hidden", "mp3"},       {"a.b.WAV", "WAV"},     {"clip.", ""},
               {"dir/x.ogg", "ogg"},   {"..\\..\\x.flac", "flac"}, {"x.mp3;rm -rf", "mp3"}, {"x.toolongextension17", "mp3"},
               {"x.m\xC3\xA4", "mp3"}};
  for (const auto& c : cases) {
    const std::string id = import_audio(c.name, {1, 2, 3});
    EXPECT_EQ(extension(id), c.ext) << c.name;
    // The id never holds a slash, even when the name did, so "dir/x.ogg" is stored directly in the
    // asset folder.
    EXPECT_EQ(id.find('/'), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(assets() / id)) << id;
  }
  // The folder holds exactly one entry per case, so no two imports were given the same id.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(assets()), {}), std::ssize(cases));
}

TEST_F(AssetCommands, AudioIsMeasuredAndUnreadableAudioStillStored) {
  const auto tone = dir / "tone.wav";
  // A 1.5 s sine at 8000 Hz, generated into the temp dir rather than the asset folder, so only the
  // import puts it there.
  ASSERT_TRUE(ffmpeg_make({"-f", "lavfi", "-i", "sine=duration=1.5:sample_rate=8000"}, tone));
  ordered_json meta = ok("import_audio_bytes", {{"name", "tone.wav"}, {"bytes", bytes_value(file_bytes(tone))}});
  EXPECT_NEAR(meta["durationSec"].get<double>(), 1.5, 0.01);

  // Empty bytes cannot be measured, yet the import still answers success, reports a duration of
  // zero and keeps the file.
  ordered_json junk = ok("import_audio_bytes", {{"name", "junk.mp3"}, {"bytes", json::array()}});
  EXPECT_EQ(junk["durationSec"], 0.0);
  EXPECT_TRUE(std::filesystem::exists(assets() / junk["assetId"].get<std::string>()));

  // Read back byte for byte.
  ordered_json back = ok("read_asset_bytes", {{"assetId", meta["assetId"]}});
  std::vector<uint8_t> bytes;
  // read_asset_bytes answers a JSON array of byte values, which is converted element by element
  // before comparing.
  for (const auto& b : back) bytes.push_back(b.get<uint8_t>());
  EXPECT_EQ(bytes, file_bytes(tone));
}

TEST_F(AssetCommands, BackdropsAreProbedAndFailuresLeaveTheFile) {
  const auto picture = dir / "p.png";
  ASSERT_TRUE(ffmpeg_make({"-f", "lavfi", "-i", "color=red:size=32x18", "-frames:v", "1"}, picture));
  // The name has no extension, yet the stored id must end in "png".
  ordered_json image =
      ok("import_backdrop_image_bytes", {{"name", "photo"}, {"bytes", bytes_value(file_bytes(picture))}});
  EXPECT_EQ(image["kind"], "image");
  EXPECT_EQ(image["width"], 32);
  EXPECT_EQ(image["height"], 18);
  // A still image reports zero duration, like unmeasurable audio.
  EXPECT_EQ(image["durationSec"], 0.0);
  EXPECT_EQ(extension(image["assetId"]), "png");

  const auto clip = dir / "c.mp4";
  // 1 s at 10 fps; the duration check below allows 0.15 s of slack.
  ASSERT_TRUE(ffmpeg_make({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=10:duration=1", "-pix_fmt", "yuv420p"}, clip));
  ordered_json video = ok("import_backdrop_bytes", {{"name", "clip.MP4"}, {"bytes", bytes_value(file_bytes(clip))}});
  EXPECT_EQ(video["kind"], "video");
  EXPECT_EQ(video["width"], 64);
  EXPECT_NEAR(video["durationSec"].get<double>(), 1.0, 0.15);
  // The name's uppercase extension is kept as written.
  EXPECT_EQ(extension(video["assetId"]), "MP4");

  const auto sound = dir / "s.wav";
  ASSERT_TRUE(ffmpeg_make({"-f", "lavfi", "-i", "sine=duration=0.2"}, sound));
  // An audio-only file fails the probe with a fixed message but, as counted below, stays on disk.
  EXPECT_EQ(err("import_backdrop_bytes", {{"name", "s.wav"}, {"bytes", bytes_value(file_bytes(sound))}}),
            "no video stream");
  // Empty bytes also fail the probe; only a non-empty message is required.
  EXPECT_FALSE(err("import_backdrop_bytes", {{"name", "empty"}, {"bytes", json::array()}}).empty());
  // Two stored, two left behind by the failed probes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(assets()), {}), 4);
}

TEST_F(AssetCommands, ReadingRefusesIdsThatLeaveTheAssetFolder) {
  // Plants a file in the store folder, so a read that escaped the asset folder would find
  // something to return.
  std::ofstream(dir / "store" / "projects-secret.txt") << "secret";
  // The bad ids cover the dot names, the empty id, a parent step, an absolute path, backslash
  // separators and a drive-letter prefix. Each must be refused for its shape.
  for (const char* bad : {"..", ".", "", "../projects-secret.txt", "/etc/passwd", "x\\..\\y", "c:passwd"}) {
    const std::string e = err("read_asset_bytes", {{"assetId", bad}});
    EXPECT_NE(e.find("not a plain file name"), std::string::npos) << bad << ": " << e;
  }
  // A well-formed id with no file behind it gets the system's missing-file text instead.
  EXPECT_EQ(err("read_asset_bytes", {{"assetId", "missing.mp3"}}), "no such file or directory");
}

TEST_F(AssetCommands, ALargeImportRoundTrips) {
  // 1 << 20 = 1048576 bytes. Each byte is i * 7 cut to 8 bits; for example, i = 37 gives 259,
  // which wraps to 3. Because 7 is odd, every byte value appears.
  std::vector<uint8_t> big(1 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const std::string id = import_audio("big.bin", big);
  // Compares the file on disk directly, not through read_asset_bytes.
  EXPECT_EQ(file_bytes(assets() / id), big);
}

}  // namespace
}  // namespace melvox::app_test

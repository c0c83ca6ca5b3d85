#pragma once
// Media made at test time with the ffmpeg tool in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "util/process.hpp"

namespace melvox::testing_media {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvmedia-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (made) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs ffmpeg quietly with the given arguments; true on success.
inline bool make_media(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-v", "error", "-y", "-nostdin"};
  all.insert(all.end(), args.begin(), args.end());
  util::SpawnOptions options;
  options.err = util::Stdio::Pipe;
  auto out = util::run_process("ffmpeg", all, options);
  if (!out) {
    ADD_FAILURE() << "ffmpeg: " << out.error().chain();
    return false;
  }
  if (out->exit_code != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << std::string(out->err.begin(), out->err.end());
    return false;
  }
  return true;
}

// A single-colour picture; `colour` as 0xRRGGBB.
inline bool make_flat_image(const std::string& path, const std::string& colour, int w, int h) {
  return make_media({"-f", "lavfi", "-i", "color=c=" + colour + ":s=" + std::to_string(w) + "x" + std::to_string(h),
                     "-frames:v", "1", "-q:v", "2", path});
}

// A 10 fps clip of `seconds` whose frame N has red = N * 12, green 128, blue 255 - N * 12;
// lossless, with a key frame every 5 frames so seeking has somewhere to land.
inline bool make_counting_clip(const std::string& path, int w, int h, int seconds) {
  return make_media({"-f", "lavfi", "-i",
                     "color=c=black:s=" + std::to_string(w) + "x" + std::to_string(h) + ":r=10:d=" +
                         std::to_string(seconds) + ",format=rgb24,geq=r='N*12':g='128':b='255-N*12'",
                     "-c:v", "libx264", "-qp", "0", "-g", "5", "-pix_fmt", "yuv444p", path});
}

// The same counting clip as a stream with no duration anywhere (Matroska written to a pipe).
inline bool make_endless_clip(const std::string& path, int seconds) {
  util::SpawnOptions options;
  options.err = util::Stdio::Pipe;
  auto out = util::run_process("ffmpeg",
                               {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                "color=c=black:s=32x32:r=10:d=" + std::to_string(seconds) +
                                    ",format=rgb24,geq=r='N*12':g='128':b='255-N*12'",
                                "-c:v", "libx264", "-qp", "0", "-g", "5", "-pix_fmt", "yuv444p", "-f", "matroska", "-"},
                               options);
  if (!out || out->exit_code != 0 || out->out.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out->out.data(), 1, out->out.size(), f) == out->out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace melvox::testing_media

namespace melvox::testing_media {

// The shared fixtures of this test program, each made once on first use (starting the tool
// costs about half a second).
class SharedMedia {
 public:
  static SharedMedia& get() {
    static SharedMedia media;
    return media;
  }
  // 64 x 32 png of (200, 100, 0).
  const std::string& png() { return once(png_, "flat.png", [](const std::string& p) {
      return make_flat_image(p, "0xC86400", 64, 32); }); }
  // 64 x 32 jpg of (0x30, 0x60, 0xC0), with a blank in its name.
  const std::string& jpg() { return once(jpg_, "flat photo.jpg", [](const std::string& p) {
      return make_flat_image(p, "0x3060C0", 64, 32); }); }
  // 32 x 32, 2 s at 10 fps, counting frames in red.
  const std::string& clip() { return once(clip_, "counting.mp4", [](const std::string& p) {
      return make_counting_clip(p, 32, 32, 2); }); }
  // 64 x 32, 1 s at 10 fps.
  const std::string& wide_clip() { return once(wide_, "wide.mp4", [](const std::string& p) {
      return make_counting_clip(p, 64, 32, 1); }); }
  const TempDir& dir() const { return dir_; }

 private:
  template <class Make>
  const std::string& once(std::string& slot, const std::string& name, Make make) {
    if (slot.empty()) {
      std::string p = dir_.file(name);
      if (make(p)) slot = p;
    }
    return slot;
  }
  TempDir dir_;
  std::string png_, jpg_, clip_, wide_;
};

}  // namespace melvox::testing_media

#pragma once
// Small projects, media files and PNG/ffprobe readers for the render, export and backdrop tests.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_fixture.hpp"
#include "media/png.hpp"
#include "model/store.hpp"
#include "util/json.hpp"

namespace melvox::testing {

namespace fs = std::filesystem;

// A program found on PATH (the tests run it directly, without a shell).
inline std::string which(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      fs::path candidate = fs::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return name;
}

// A mono 16-bit PCM WAV at 8 kHz: a quiet sine, so the mixed track is not empty.
inline std::string sine_wav(double seconds) {
  const uint32_t rate = 8000;
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  std::string b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  b += "RIFF";
  u32(36 + samples * 2);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440.0 * i / rate))));
  return b;
}

struct Png {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 4> at(uint32_t x, uint32_t y) const {
    const size_t i = (size_t{y} * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

inline std::optional<Png> read_png(const fs::path& file) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, file.c_str())) return std::nullopt;
  img.format = PNG_FORMAT_RGBA;
  Png p;
  p.width = img.width;
  p.height = img.height;
  p.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) return std::nullopt;
  return p;
}

// A solid-colour PNG of any size.
inline void write_solid_png(const fs::path& file, uint32_t w, uint32_t h, std::array<uint8_t, 3> rgb) {
  std::vector<uint8_t> px(size_t{w} * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = rgb[0];
    px[i + 1] = rgb[1];
    px[i + 2] = rgb[2];
    px[i + 3] = 255;
  }
  ASSERT_TRUE(media::write_png_rgba(file, px, w, h).has_value());
}

inline ProcResult run_tool(const std::string& tool, std::vector<std::string> args) {
  args.insert(args.begin(), which(tool));
  return run_process(args);
}

// ffprobe's view of a file: one "type codec WxH frames" entry per stream.
struct Probe {
  std::vector<std::string> types, codecs;
  int width = 0, height = 0;
  long video_frames = -1;
};
inline Probe ffprobe(const fs::path& file) {
  auto r = run_tool("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                "stream=codec_type,codec_name,width,height,nb_read_frames", "-of", "json",
                                file.string()});
  Probe p;
  auto doc = parse_json(r.out);
  if (!doc || !doc->contains("streams")) return p;
  for (const auto& s : (*doc)["streams"]) {
    p.types.push_back(s.value("codec_type", ""));
    p.codecs.push_back(s.value("codec_name", ""));
    if (s.value("codec_type", "") == "video") {
      p.width = s.value("width", 0);
      p.height = s.value("height", 0);
      p.video_frames = std::stol(s.value("nb_read_frames", std::string("-1")));
    }
  }
  return p;
}

// CliTest with projects shaped directly in the store (the tool only offers the big presets).
class RenderCliTest : public CliTest {
 protected:
  fs::path store_dir() const { return root.path / "store"; }
  fs::path assets_dir() const { return store_dir() / "assets"; }

  void edit(const std::string& id, const std::function<void(model::Project&)>& change) {
    auto store = model::Store::open(store_dir());
    ASSERT_TRUE(store.has_value()) << store.error().message();
    auto loaded = store->load(id);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value());
    model::Project p = **loaded;
    change(p);
    ASSERT_TRUE(store->save(p).has_value());
  }

  model::Project load(const std::string& id) {
    auto store = model::Store::open(store_dir());
    EXPECT_TRUE(store.has_value());
    auto loaded = store->load(id);
    EXPECT_TRUE(loaded.has_value() && loaded->has_value());
    return **loaded;
  }

  // The stored project as `project show` prints it.
  json project_doc(const std::string& id) {
    auto doc = parse_json(show(id));
    EXPECT_TRUE(doc.has_value());
    return doc ? *doc : json();
  }

  // A tiny canvas; with `song_seconds` a generated song is copied in through `project new`.
  std::string small_project(const std::string& title, uint32_t w, uint32_t h, uint32_t fps,
                            std::optional<double> song_seconds = std::nullopt) {
    std::string id;
    if (song_seconds) {
      auto wav = write_file("song.wav", sine_wav(*song_seconds));
      auto r = cli({"project", "new", "--title", title, "--audio", wav.string()});
      EXPECT_EQ(r.code, 0) << r.err;
      auto lines = lines_of(r.out);
      EXPECT_EQ(lines.size(), 2u) << r.out;
      id = lines.back().substr(std::string("created project ").size());
    } else {
      id = new_project(title);
    }
    edit(id, [&](model::Project& p) {
      p.width = w;
      p.height = h;
      p.fps = fps;
    });
    return id;
  }

  // The default background made flat in one colour.
  void flat_background(const std::string& id, const std::string& hex) {
    const std::string cfg = "{\"baseColor\":\"" + hex + "\",\"glowColor\":\"" + hex + "\",\"haloColor\":\"" + hex +
                            "\",\"glow\":0,\"vignette\":0}";
    auto r = cli({"set", "background", "ember-glow", "--project", id, "--config", cfg});
    ASSERT_EQ(r.code, 0) << r.err;
  }

  // What the tool reported after "error: " (the media libraries may log lines before it).
  static std::string error_text(const ProcResult& r) {
    size_t at = r.err.rfind("\nerror: ");
    at = at == std::string::npos ? (r.err.rfind("error: ", 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return "(no error line in: " + r.err + ")";
    std::string text = r.err.substr(at + 7);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};

}  // namespace melvox::testing

#pragma once
// Test helpers: make media with the ffmpeg tool, inspect results with ffprobe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" {
#include <libavutil/log.h>
}

namespace melvox::testing {

namespace fs = std::filesystem;

// Keep the libraries' own chatter out of test logs.
inline const int kQuietFFmpeg = (av_log_set_level(AV_LOG_ERROR), 0);

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a shell command and returns its standard output (stderr discarded) and exit status.
inline std::pair<int, std::string> run_capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return {-1, out};
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  return {WEXITSTATUS(rc), out};
}

// Runs `ffmpeg -y <args>`; true on success.
inline bool make_media(const std::string& args) {
  return run_capture("ffmpeg -hide_banner -loglevel error -nostdin -y " + args).first == 0;
}

// A sine tone of the given length.
inline void make_tone(const fs::path& path, double seconds, int rate, int channels, int freq = 440) {
  ASSERT_TRUE(make_media("-f lavfi -i sine=frequency=" + std::to_string(freq) + ":sample_rate=" + std::to_string(rate) +
                         ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels) + " " +
                         shell_quote(path.string())))
      << path;
}

inline nlohmann::json ffprobe(const fs::path& path, const std::string& extra = "") {
  auto [rc, out] = run_capture("ffprobe -v error -print_format json -show_format -show_streams " + extra + " " +
                               shell_quote(path.string()));
  if (rc != 0) return nlohmann::json();
  return nlohmann::json::parse(out, nullptr, false);
}

inline std::optional<nlohmann::json> stream_of(const nlohmann::json& probe, const std::string& type) {
  if (!probe.contains("streams")) return std::nullopt;
  for (auto& s : probe["streams"])
    if (s.value("codec_type", "") == type) return s;
  return std::nullopt;
}

inline size_t stream_count(const nlohmann::json& probe) {
  return probe.contains("streams") ? probe["streams"].size() : 0;
}

inline double as_double(const nlohmann::json& v) {
  if (v.is_string()) return std::stod(v.get<std::string>());
  if (v.is_number()) return v.get<double>();
  return -1;
}

// Streams, format and packet counts in one run of ffprobe (each run costs most of a second).
inline nlohmann::json probe_counted(const fs::path& path) { return ffprobe(path, "-count_packets"); }

inline long packets_of(const nlohmann::json& probe, const std::string& type) {
  auto s = stream_of(probe, type);
  if (!s || !s->contains("nb_read_packets")) return -1;
  return static_cast<long>(as_double((*s)["nb_read_packets"]));
}

// Length of a stream in its own time base units (samples for an audio stream at its rate).
inline long long duration_ts_of(const nlohmann::json& probe, const std::string& type) {
  auto s = stream_of(probe, type);
  if (!s || !s->contains("duration_ts")) return -1;
  return (*s)["duration_ts"].get<long long>();
}

// Number of packets of the first stream of a type, counted by ffprobe.
inline long packet_count(const fs::path& path, const std::string& selector = "v:0") {
  auto [rc, out] = run_capture("ffprobe -v error -select_streams " + selector +
                               " -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " +
                               shell_quote(path.string()));
  if (rc != 0 || out.empty()) return -1;
  return std::stol(out);
}

// Total audio samples per channel of the first audio stream, decoded.
inline long decoded_audio_samples(const fs::path& path) {
  auto [rc, out] = run_capture("ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples -of csv=p=0 " +
                               shell_quote(path.string()));
  if (rc != 0) return -1;
  long total = 0;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    if (!line.empty()) total += std::stol(line);
    pos = end + 1;
  }
  return total;
}

// The first audio stream decoded to 32-bit float, interleaved as it comes.
inline std::vector<float> decoded_audio(const fs::path& path) {
  auto [rc, out] = run_capture("ffmpeg -hide_banner -loglevel error -nostdin -i " + shell_quote(path.string()) +
                               " -map 0:a:0 -f f32le -");
  std::vector<float> samples(out.size() / sizeof(float));
  std::memcpy(samples.data(), out.data(), samples.size() * sizeof(float));
  return samples;
}

inline float peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// Per-frame checksums of the decoded video, in order.
inline std::vector<std::string> frame_md5s(const fs::path& path) {
  auto [rc, out] = run_capture("ffmpeg -hide_banner -loglevel error -nostdin -i " + shell_quote(path.string()) +
                               " -map 0:v:0 -f framemd5 -");
  std::vector<std::string> md5s;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(',') + 1));
    pos = end + 1;
  }
  return md5s;
}

// The top-level MP4 boxes in file order ("ftyp", "moov", "mdat", ...).
inline std::vector<std::string> mp4_top_boxes(const fs::path& path) {
  std::vector<std::string> boxes;
  std::ifstream in(path, std::ios::binary);
  const auto size = fs::file_size(path);
  uint64_t off = 0;
  while (off + 8 <= size) {
    in.seekg(static_cast<std::streamoff>(off));
    unsigned char h[16];
    in.read(reinterpret_cast<char*>(h), 8);
    if (!in) break;
    uint64_t len = (uint64_t(h[0]) << 24) | (uint64_t(h[1]) << 16) | (uint64_t(h[2]) << 8) | h[3];
    boxes.emplace_back(reinterpret_cast<char*>(h + 4), 4);
    if (len == 1) {
      in.read(reinterpret_cast<char*>(h + 8), 8);
      len = 0;
      for (int i = 8; i < 16; ++i) len = (len << 8) | h[i];
    } else if (len == 0) {
      len = size - off;
    }
    if (len < 8) break;
    off += len;
  }
  return boxes;
}

inline bool moov_before_mdat(const fs::path& path) {
  auto boxes = mp4_top_boxes(path);
  int moov = -1, mdat = -1;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] == "moov" && moov < 0) moov = static_cast<int>(i);
    if (boxes[i] == "mdat" && mdat < 0) mdat = static_cast<int>(i);
  }
  return moov >= 0 && mdat >= 0 && moov < mdat;
}

// A fresh directory under the system temp folder, removed with the fixture.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("melvox-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::vector<std::string> dir_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace melvox::testing

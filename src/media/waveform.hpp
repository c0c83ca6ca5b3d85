#pragma once
// Waveform peaks of an audio file, decoded to raw mono samples by the ffmpeg tool.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace melvox::media {

struct MonoPcm {
  std::vector<float> samples;  // s16 / 32768
  uint32_t sample_rate = 0;
};

// Peaks of the whole file at 8000 samples per second: exactly max(buckets, 1) values in [0, 1].
Result<std::vector<float>> waveform_peaks(std::string path, size_t buckets);

// The whole file as mono samples at `rate`.
Result<MonoPcm> decode_pcm_mono(const std::string& path, uint32_t rate);

// Peaks of [start_sec, end_sec) of decoded samples: exactly max(buckets, 1) values; any range
// (reversed, negative, past the end) is accepted.
std::vector<float> peaks_in_range(std::span<const float> samples, uint32_t rate, double start_sec, double end_sec,
                                  size_t buckets);

// The steps the functions above are made of, for callers holding raw tool output.
std::vector<float> samples_from_s16le(std::span<const uint8_t> bytes);
std::vector<float> peaks_of_samples(std::span<const float> samples, size_t buckets);

// The argument that hands `path` to the tool as a plain file: "file:" and the absolute path,
// so no path can be read as an option or as another protocol.
std::string ffmpeg_file_argument(const std::string& path);

}  // namespace melvox::media

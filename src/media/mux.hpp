#pragma once
// Final pass of an export with sound: copy the video packets, mix the song and the background
// sound, encode the mix as AAC and interleave both into the output, index at the front.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "util/result.hpp"

namespace melvox::media {

struct BackgroundSoundInput {
  std::filesystem::path path;
  float gain = 1.0f;  // already clamped to [0, 1] by the caller
  bool looped = false;
};

inline constexpr uint64_t kUnboundedSamples = UINT64_MAX;

// The 13 AAC sample rates, ascending.
const std::vector<uint32_t>& aac_sample_rates();
// The AAC rate nearest to `source_rate`; of two equally near rates the higher one.
uint32_t aac_output_rate(uint32_t source_rate);

// The background sound at the output rate and layout, decoded whole before mixing.
struct BackgroundMix {
  std::vector<std::vector<float>> planes;  // one per output channel, all of one length
  float gain = 1.0f;
  bool looped = false;
};

// Background sample for output channel `channel` at output position `pos`, times the gain,
// not clamped: looped backgrounds wrap, others are silent past their end.
float background_sample(const BackgroundMix& bg, size_t channel, uint64_t pos);
// Song sample plus background, clamped to −1..1.
float mix_background_into(float song_sample, const BackgroundMix& bg, size_t channel, uint64_t pos);

// Decodes and resamples a whole file to planar float at `rate` with `channels` output channels
// (1 = mono, 2 = stereo), stopping once `maximum` samples per channel are there.
Result<std::vector<std::vector<float>>> decode_background_sound(const std::filesystem::path& path, uint32_t rate,
                                                                int channels, uint64_t maximum);

// Needs a song, a background, or both. Creates or truncates `output`.
Result<void> mux_audio(const std::filesystem::path& video, const std::optional<std::filesystem::path>& song,
                       const std::optional<BackgroundSoundInput>& background, const std::filesystem::path& output,
                       double start_sec);

Error no_audio_stream_error(const std::filesystem::path& path);

}  // namespace melvox::media

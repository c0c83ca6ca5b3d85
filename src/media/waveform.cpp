/*
 * Turns an audio file into float samples and peak envelopes by having ffmpeg decode it to mono
 * signed 16-bit little-endian PCM on a pipe. waveform_peaks at a fixed 8000 Hz and decode_pcm_mono
 * at the caller's rate both go through run_ffmpeg_pcm, then samples_from_s16le scales the bytes.
 * peaks_of_samples reduces a whole buffer, while peaks_in_range maps seconds to indices with the
 * rate that decode_pcm_mono returned.
 */
#include "media/waveform.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "util/numeric.hpp"
#include "util/process.hpp"

namespace melvox::media {
namespace {

// Runs ffmpeg to s16le mono at `rate` on stdout; stdin and stderr go to the null device.
Result<std::vector<uint8_t>> run_ffmpeg_pcm(const std::string& path, const std::string& rate,
                                           const char* spawn_context, const char* failed_text) {
  util::SpawnOptions options;
  options.in = util::Stdio::Null;
  options.out = util::Stdio::Pipe;
  options.err = util::Stdio::Null;
  std::vector<std::string> args = {"-v", "error", "-i", ffmpeg_file_argument(path), "-ac", "1", "-ar", rate,
                                   "-f", "s16le", "-"};
  auto child = util::spawn("ffmpeg", args, options);
  if (!child) return fail(std::move(child).error().context(spawn_context));
  if (!child->has_stdout()) return fail("no ffmpeg stdout");
  auto bytes = child->read_stdout_all();
  if (!bytes) return fail(std::move(bytes).error().context("reading PCM"));
  // stdout is read to its end before waiting, so a child whose output outgrows the pipe is not
  // left blocked while this side waits for it to exit.
  MV_TRY(int code, child->wait());
  // A nonzero exit still returns whatever PCM arrived, so a file that fails partway yields its
  // decoded head; only a failing run with no bytes is an error, and a clean run with no bytes
  // gives no samples.
  if (code != 0 && bytes->empty()) return fail(failed_text);
  return std::move(*bytes);
}

}  // namespace

std::string ffmpeg_file_argument(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  return "file:" + (ec ? p : abs).string();
}

// Each sample is two bytes, low byte first, and an odd final byte is dropped; bytes 0x00 0x80 read
// as -32768 and give -1.0, while 32767 gives just under 1.0.
std::vector<float> samples_from_s16le(std::span<const uint8_t> bytes) {
  size_t n = bytes.size() / 2;
  std::vector<float> out(n);
  for (size_t k = 0; k < n; ++k) {
    auto s = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * k]) | (static_cast<uint16_t>(bytes[2 * k + 1]) << 8));
    out[k] = static_cast<float>(s) / 32768.0f;
  }
  return out;
}

std::vector<float> peaks_of_samples(std::span<const float> samples, size_t buckets) {
  size_t count = std::max<size_t>(buckets, 1);
  std::vector<float> peaks(count, 0.0f);
  size_t n = samples.size();
  if (n == 0) return peaks;
  // Each bucket spans n / count samples, rounded down, from the start: with 10 samples and 4
  // buckets each takes 2, so samples 8 and 9 fall in no bucket; with fewer samples than buckets
  // each takes 1 and the later buckets stay 0.
  size_t per = std::max<size_t>(1, n / count);
  for (size_t i = 0; i < count; ++i) {
    size_t start = i * per;
    if (start >= n) break;
    size_t end = std::min(n, start + per);
    float peak = 0.0f;
    for (size_t k = start; k < end; ++k) peak = std::max(peak, std::fabs(samples[k]));
    peaks[i] = peak;
  }
  return peaks;
}

Result<std::vector<float>> waveform_peaks(std::string path, size_t buckets) {
  MV_TRY(auto bytes, run_ffmpeg_pcm(path, "8000", "spawning ffmpeg for waveform", "ffmpeg waveform extraction failed"));
  return peaks_of_samples(samples_from_s16le(bytes), buckets);
}

Result<MonoPcm> decode_pcm_mono(const std::string& path, uint32_t rate) {
  MV_TRY(auto bytes, run_ffmpeg_pcm(path, std::to_string(rate), "spawning ffmpeg for PCM decode", "ffmpeg PCM decode failed"));
  return MonoPcm{samples_from_s16le(bytes), rate};
}

std::vector<float> peaks_in_range(std::span<const float> samples, uint32_t rate, double start_sec, double end_sec,
                                  size_t buckets) {
  uint64_t len = samples.size();
  double r = static_cast<double>(rate);
  // Seconds become indices by flooring seconds times rate, with negatives and NaN raised to 0 by
  // fmax; the end is held at or after the start and both are clipped to the buffer, so a reversed
  // range leaves s0 == e and all-zero peaks.
  uint64_t s0 = std::min(len, to_u64(std::floor(std::fmax(start_sec, 0.0) * r)));
  uint64_t e = std::min(len, std::max(s0, to_u64(std::floor(std::fmax(end_sec, 0.0) * r))));
  size_t m = std::max<size_t>(buckets, 1);
  std::vector<float> peaks(m, 0.0f);
  if (s0 == e) return peaks;
  // Bucket edges come from a fractional step, and a bucket whose two edges land on the same index
  // still reads the one sample at its start, so with fewer samples than buckets some samples feed
  // several buckets.
  double step = static_cast<double>(e - s0) / static_cast<double>(m);
  for (size_t i = 0; i < m; ++i) {
    uint64_t a = s0 + to_u64(static_cast<double>(i) * step);
    uint64_t b = s0 + to_u64(static_cast<double>(i + 1) * step);
    uint64_t hi = b > a ? b : a + 1;
    hi = std::min(hi, e);
    float peak = 0.0f;
    for (uint64_t k = a; k < hi; ++k) {
      float v = std::fabs(samples[k]);
      if (v > peak) peak = v;  // a NaN never wins
    }
    peaks[i] = peak;
  }
  return peaks;
}

}  // namespace melvox::media

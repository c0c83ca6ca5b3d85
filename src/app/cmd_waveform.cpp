// Waveform peaks: the whole file through the external decoder each time, or any stretch from the
// decoded audio kept in memory per asset.
#include <fmt/format.h>

#include "app/commands.hpp"

namespace melvox::app {

namespace {

// The answer takes 4 bytes a bucket (and more as JSON): a count beyond this is refused rather
// than left to exhaust memory.
constexpr uint64_t kMaxBuckets = uint64_t{1} << 24;

Result<size_t> bucket_count(uint64_t buckets) {
  if (buckets > kMaxBuckets) return fail(fmt::format("too many buckets: {} (at most {})", buckets, kMaxBuckets));
  return static_cast<size_t>(buckets);
}

ordered_json peaks_value(const std::vector<float>& peaks) {
  ordered_json out = ordered_json::array();
  for (float v : peaks) out.push_back(json_f32(v).get<double>());
  return out;
}

Result<std::string> asset_path_text(AppState& state, const std::string& asset_id) {
  MV_TRY(auto store, lock_store(state));
  MV_TRY(std::filesystem::path path, asset_file_path(*store.value(), asset_id));
  return path.string();
}

}  // namespace

Answer cmd_waveform(CommandContext& ctx, const json& args) {
  ArgReader a(args, "waveform");
  MV_ANSWER_TRY(std::string asset_id, a.text("assetId"));
  MV_ANSWER_TRY(uint64_t buckets, a.u64("buckets"));
  MV_ANSWER_TRY(size_t count, bucket_count(buckets));
  // The store stays locked while the decoder runs.
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY(std::filesystem::path path, asset_file_path(*store.value(), asset_id));
  MV_ANSWER_TRY(std::vector<float> peaks, media::waveform_peaks(path.string(), count));
  return ok_answer(peaks_value(peaks));
}

Answer cmd_waveform_range(CommandContext& ctx, const json& args) {
  ArgReader a(args, "waveform_range");
  MV_ANSWER_TRY(std::string asset_id, a.text("assetId"));
  MV_ANSWER_TRY(double start_sec, a.number("startSec"));
  MV_ANSWER_TRY(double end_sec, a.number("endSec"));
  MV_ANSWER_TRY(uint64_t buckets, a.u64("buckets"));
  MV_ANSWER_TRY(size_t count, bucket_count(buckets));

  std::shared_ptr<const media::MonoPcm> audio;
  {
    MV_ANSWER_TRY(auto cache, ctx.state.audio_cache.lock());
    if (!cache.value()) cache.value().emplace();
    auto it = cache.value()->find(asset_id);
    if (it != cache.value()->end()) audio = it->second;
  }
  if (!audio) {
    MV_ANSWER_TRY(std::string path, asset_path_text(ctx.state, asset_id));
    // Decoded without any lock held; a failure caches nothing, so a later call tries again.
    MV_ANSWER_TRY(media::MonoPcm decoded, media::decode_pcm_mono(path, 8000));
    audio = std::make_shared<const media::MonoPcm>(std::move(decoded));
    MV_ANSWER_TRY(auto cache, ctx.state.audio_cache.lock());
    if (!cache.value()) cache.value().emplace();
    (*cache.value())[asset_id] = audio;
  }
  return ok_answer(peaks_value(media::peaks_in_range(audio->samples, audio->sample_rate, start_sec, end_sec, count)));
}

}  // namespace melvox::app

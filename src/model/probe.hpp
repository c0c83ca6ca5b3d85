#pragma once
// Measuring imported media with the FFmpeg libraries: durations and pixel sizes.
#include <cstdint>
#include <filesystem>

#include "util/result.hpp"

namespace melvox::model {

struct VideoProbe {
  double duration_sec = 0.0;  // 0 when the container states none
  uint32_t width = 0;
  uint32_t height = 0;
};

// The container's duration in seconds; "no duration in container" when it has none.
Result<double> probe_duration(std::filesystem::path path);
// Best video stream's decoder size and the container's duration; "no video stream".
Result<VideoProbe> probe_video(std::filesystem::path path);

}  // namespace melvox::model

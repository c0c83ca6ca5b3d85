#pragma once
// The frames an export covers, from the user's optional first and last lyric line.
#include <cstdint>
#include <optional>
#include <string>

#include "model/project.hpp"
#include "util/result.hpp"

namespace melvox::exporter {

struct ClipRange {
  uint32_t start = 0;
  std::optional<uint32_t> end;  // the frame after the last one; none for the whole composition
  friend bool operator==(const ClipRange&, const ClipRange&) = default;
};

// Frame numbers are the composition's. The error is a single plain text (no context chain).
Result<ClipRange> resolve_clip_range(const model::Project& project,
                                                         const std::optional<std::string>& start_line_id,
                                                         const std::optional<std::string>& end_line_id);

}  // namespace melvox::exporter

#pragma once
// Lyric lines as frame spans: gaps filled by fixed rules, holds bounded per line kind.
#include <cstdint>
#include <string>
#include <vector>

#include "model/project.hpp"

namespace melvox::component {

struct TimelineLine {
  std::string id;
  std::string text;
  uint32_t start_frame = 0;
  uint32_t frame_count = 1;  // at least 1
  model::LineKind kind = model::LineKind::Verse;
  friend bool operator==(const TimelineLine&, const TimelineLine&) = default;
};

using Timeline = std::vector<TimelineLine>;

// One entry per lyric line, in lyric order; never fails.
Timeline build_timeline(const std::vector<model::LyricLine>& lines, uint32_t fps,
                        const model::MaxSecondsByKind& max_seconds_by_kind, uint32_t total_frames);

// The second step of build_timeline, given one resolved start (seconds) per line.
std::vector<TimelineLine> build_line_spans(const std::vector<model::LyricLine>& lines,
                                           const std::vector<double>& starts, uint32_t fps, uint32_t total_frames,
                                           const model::MaxSecondsByKind& max_seconds_by_kind);

}  // namespace melvox::component

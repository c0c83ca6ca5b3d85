/*
 * Maps an optional first and last lyric line id to a half-open range of composition frames. It
 * rebuilds the timeline with the same frame-count rule compose uses and looks each id up. The
 * start is the start line's first frame, and the end is the frame after the end line's last,
 * capped at the total. With neither id it returns the whole composition with no end.
 */
#include "export/clip_range.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "component/timeline.hpp"

namespace melvox::exporter {
namespace {

// The composition's frame count: round(fps * seconds), clamped to u32, at least 1.
uint32_t total_frames_of(const model::Project& project) {
  const double seconds = project.audio ? project.audio->duration_sec : 10.0;
  const double frames = std::round(static_cast<double>(project.fps) * seconds);
  if (!(frames >= 1.0)) return 1;  // also NaN
  if (frames >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(frames);
}

const component::TimelineLine* find_line(const component::Timeline& timeline, const std::string& id) {
  // With duplicate ids the first line in timeline order wins.
  auto it = std::find_if(timeline.begin(), timeline.end(), [&](const component::TimelineLine& l) { return l.id == id; });
  return it == timeline.end() ? nullptr : &*it;
}

}  // namespace

Result<ClipRange> resolve_clip_range(const model::Project& project,
                                                         const std::optional<std::string>& start_line_id,
                                                         const std::optional<std::string>& end_line_id) {
  if (!start_line_id && !end_line_id) return ClipRange{0, std::nullopt};

  const uint32_t total = total_frames_of(project);
  const component::Timeline timeline =
      component::build_timeline(project.lines, project.fps, project.max_seconds_by_kind, total);

  uint32_t start = 0;
  if (start_line_id) {
    const auto* line = find_line(timeline, *start_line_id);
    if (!line) return fail(fmt::format("export range: lyric line {} not found", *start_line_id));
    start = line->start_frame;
  }
  uint32_t end = total;
  if (end_line_id) {
    const auto* line = find_line(timeline, *end_line_id);
    if (!line) return fail(fmt::format("export range: lyric line {} not found", *end_line_id));
    // Summed in 64 bits so a line near UINT32_MAX cannot wrap; e.g. a line at 300 lasting 60
    // frames ends the range at 360 unless the total is smaller.
    const uint64_t after = uint64_t{line->start_frame} + line->frame_count;
    end = static_cast<uint32_t>(std::min<uint64_t>(total, after));
  }
  if (end <= start) return fail("export range is empty: the end line ends before the start line begins");
  return ClipRange{start, end};
}

}  // namespace melvox::exporter

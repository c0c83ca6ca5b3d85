/*
 * Turns lyric lines into frame spans in two steps: build_timeline resolves one start in seconds
 * for every line, and build_line_spans turns each start into a frame and chooses a length. Starts
 * given in the project are kept as they are; untimed lines are pulled in front of the next given
 * start, or spread evenly when no line has a start. A line's length comes from its own end when
 * that falls after its start; otherwise it is a per-kind hold, capped by the room left before the
 * next start or the end of the video. Frame arithmetic saturates in 64 bits and is clamped into
 * uint32 only at the end.
 */
#include "component/timeline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "util/numeric.hpp"

namespace melvox::component {

namespace {
// round(seconds x fps), halves away from zero, saturating to i64 (NaN gives 0).
int64_t to_frame(double seconds, double fps) { return to_i64(std::round(seconds * fps)); }

// On overflow the true result lies beyond the range on the side away from b's sign: subtracting a
// negative b overflows upward, so the result saturates to INT64_MAX.
int64_t sat_sub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// Negative frame values become 0, and values above UINT32_MAX become UINT32_MAX.
uint32_t clamp_u32(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX)); }

constexpr double kUntimedLead = 2.0;
constexpr double kDefaultHold = 5.0;
}  // namespace

Timeline build_timeline(const std::vector<model::LyricLine>& lines, uint32_t fps,
                        const model::MaxSecondsByKind& max_seconds_by_kind, uint32_t total_frames) {
  // An empty input returns an empty timeline before any division by fps.
  if (lines.empty()) return {};
  const double duration = static_cast<double>(total_frames) / static_cast<double>(fps);
  const size_t n = lines.size();
  std::vector<double> starts(n, 0.0);
  const bool any_timed =
      std::any_of(lines.begin(), lines.end(), [](const model::LyricLine& l) { return l.start_sec.has_value(); });
  if (any_timed) {
    for (size_t i = 0; i < n; ++i) {
      if (lines[i].start_sec) {
        starts[i] = *lines[i].start_sec;
        continue;
      }
      // Only starts given in the project count; filled ones never do.
      std::optional<double> next;
      for (size_t j = i + 1; j < n; ++j) {
        if (lines[j].start_sec) {
          next = *lines[j].start_sec;
          break;
        }
      }
      // An untimed line starts 2 s before the next given start; trailing untimed lines with no
      // later start all share duration − 4 s, for example 176 s in a 180 s video. Negative results
      // become 0.
      double s = next ? *next - kUntimedLead : (duration - kUntimedLead) - kUntimedLead;
      starts[i] = s < 0.0 ? 0.0 : s;
    }
  } else {
    // With no starts at all, lines are spaced evenly from 0; for example, 4 lines over 60 s start
    // at 0, 15, 30 and 45 s.
    for (size_t i = 0; i < n; ++i) starts[i] = (static_cast<double>(i) / static_cast<double>(n)) * duration;
  }
  return build_line_spans(lines, starts, fps, total_frames, max_seconds_by_kind);
}

std::vector<TimelineLine> build_line_spans(const std::vector<model::LyricLine>& lines,
                                           const std::vector<double>& starts, uint32_t fps, uint32_t total_frames,
                                           const model::MaxSecondsByKind& max_seconds_by_kind) {
  const double fps_f = static_cast<double>(fps);
  // Only as many lines as there are starts are built; any extra entries in either vector are
  // ignored.
  const size_t n = std::min(lines.size(), starts.size());
  std::vector<TimelineLine> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const model::LyricLine& line = lines[i];
    const int64_t start = to_frame(starts[i], fps_f);
    int64_t count = 0;
    std::optional<int64_t> end;
    // A non-finite end is ignored, and an end that is not strictly after the start falls through
    // to the hold rule.
    if (line.end_sec && std::isfinite(*line.end_sec)) end = to_frame(*line.end_sec, fps_f);
    if (end && *end > start) {
      count = sat_sub(*end, start);
    } else {
      auto it = max_seconds_by_kind.find(line.kind);
      // For kinds missing from the map, the hold is 5 s; at 30 fps that is 150 frames.
      const double hold_sec = it != max_seconds_by_kind.end() ? static_cast<double>(it->second) : kDefaultHold;
      const int64_t hold = to_i64(std::round(fps_f * hold_sec));
      // The room is the frame distance to the next line's start, or to total_frames for the last
      // line; it can be zero or negative when starts coincide or run backwards.
      const int64_t room = i + 1 < n ? sat_sub(to_frame(starts[i + 1], fps_f), start)
                                      : sat_sub(static_cast<int64_t>(total_frames), start);
      count = std::min(hold, room);
    }
    TimelineLine t;
    t.id = line.id;
    t.text = line.text;
    t.start_frame = clamp_u32(start);
    // A non-positive count is raised to 1, so every span covers at least one frame.
    t.frame_count = clamp_u32(std::max<int64_t>(count, 1));
    t.kind = line.kind;
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace melvox::component

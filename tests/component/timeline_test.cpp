/*
 * Tests build_timeline, which turns lyric lines with optional start and end seconds into frame
 * spans from a frame rate, per-kind hold seconds and a total frame count. A case table checks
 * spreading of untimed lines, holds by kind, fallback when an end is unusable, clamping of early
 * or late starts, and rounding. Another test checks that ids, texts and kinds are copied in order.
 * The last checks that a zero frame rate and huge times saturate within the uint32_t range instead
 * of overflowing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "component/timeline.hpp"

namespace melvox::component {
namespace {

using model::LineKind;
using model::LyricLine;

// The static counter gives every line a distinct id, "l0", "l1" and so on, across all tests in the
// binary.
LyricLine line(std::optional<double> start, std::optional<double> end = std::nullopt, LineKind kind = LineKind::Verse) {
  static int n = 0;
  return LyricLine{"l" + std::to_string(n++), "text", kind, start, end};
}

// Hold seconds per kind, used as a line's length when it has no usable end.
const model::MaxSecondsByKind kHolds{
    {LineKind::Section, 6.0f}, {LineKind::Verse, 5.0f}, {LineKind::Chorus, 4.0f}, {LineKind::Adlib, 5.0f}};

struct Span {
  uint32_t start, count;
  friend bool operator==(const Span&, const Span&) = default;
};
// Reduces a timeline to start and count pairs so a case compares with one EXPECT_EQ.
std::vector<Span> spans(const Timeline& t) {
  std::vector<Span> out;
  for (const auto& l : t) out.push_back({l.start_frame, l.frame_count});
  return out;
}
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "{" << s.start << ", " << s.count << "}"; }

TEST(Timeline, Cases) {
  struct Case {
    const char* name;
    std::vector<LyricLine> lines;
    uint32_t fps;
    model::MaxSecondsByKind holds;
    uint32_t total;
    std::vector<Span> want;
  };
  // Examples: three untimed lines over 900 frames start at 0, 300 and 600, each capped at the
  // verse hold 5 × 30 = 150, or filling its 300-frame room when the hold is 20 s. "end given" at
  // 25 fps is frame 250 with (12 − 10) × 25 = 50 frames. "rounding halves away from zero" maps
  // 0.05 s to frame 0.5 → 1 and 0.15 s to 1.5 → 2, one frame long; a 0.05 s hold at 30 fps is 1.5
  // → 2.
  const Case cases[] = {
      {"no lines", {}, 30, kHolds, 900, {}},
      {"spread evenly", {line({}), line({}), line({})}, 30, kHolds, 900, {{0, 150}, {300, 150}, {600, 150}}},
      {"spread, room bounds", {line({}), line({}), line({})}, 30, {{LineKind::Verse, 20.0f}}, 900,
       {{0, 300}, {300, 300}, {600, 300}}},
      {"untimed before timed", {line({}), line({}), line(10.0)}, 30, kHolds, 300, {{240, 1}, {240, 60}, {300, 1}}},
      {"untimed after last timed", {line(1.0), line({})}, 30, kHolds, 600, {{30, 150}, {480, 120}}},
      {"lead raised to 0", {line({}), line(1.0)}, 30, kHolds, 300, {{0, 30}, {30, 150}}},
      {"end given", {line(10.0, 12.0)}, 25, kHolds, 1000, {{250, 50}}},
      {"end equal to start uses hold", {line(10.0, 10.0)}, 25, kHolds, 1000, {{250, 125}}},
      {"end before start uses hold", {line(10.0, 9.0)}, 25, kHolds, 1000, {{250, 125}}},
      {"end infinite uses hold", {line(10.0, std::numeric_limits<double>::infinity())}, 25, kHolds, 1000, {{250, 125}}},
      {"kind without entry holds 5 s", {line(0.0, {}, LineKind::Chorus)}, 30, {{LineKind::Verse, 1.0f}}, 900, {{0, 150}}},
      {"hold by kind", {line(0.0, {}, LineKind::Chorus), line(20.0, {}, LineKind::Section)}, 30, kHolds, 900,
       {{0, 120}, {600, 180}}},
      {"last line at the end", {line(30.0)}, 30, kHolds, 900, {{900, 1}}},
      {"last line beyond the end", {line(40.0)}, 30, kHolds, 900, {{1200, 1}}},
      {"start earlier than predecessor", {line(5.0), line(2.0)}, 30, kHolds, 900, {{150, 1}, {60, 150}}},
      {"negative start with end", {line(-1.0, 2.0)}, 10, kHolds, 100, {{0, 30}}},
      {"negative start without end", {line(-1.0)}, 10, kHolds, 100, {{0, 50}}},
      {"overlap keeps both", {line(0.0, 3.0), line(1.0, 2.0)}, 10, kHolds, 100, {{0, 30}, {10, 10}}},
      {"rounding halves away from zero", {line(0.05, 0.15)}, 10, kHolds, 100, {{1, 1}}},
      {"hold rounding", {line(0.0)}, 30, {{LineKind::Verse, 0.05f}}, 900, {{0, 2}}},
  };
  for (const Case& c : cases) {
    // Each case builds its own timeline, so no state carries between cases.
    Timeline t = build_timeline(c.lines, c.fps, c.holds, c.total);
    EXPECT_EQ(spans(t), c.want) << c.name;
  }
}

TEST(Timeline, CopiesIdsTextsAndKindsInOrder) {
  // An empty text and an untimed first line are still copied through unchanged.
  std::vector<LyricLine> lines{{"a", "", LineKind::Section, std::nullopt, std::nullopt},
                               {"b", "Hello", LineKind::Adlib, 1.0, std::nullopt}};
  Timeline t = build_timeline(lines, 30, kHolds, 300);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].id, "a");
  EXPECT_EQ(t[0].text, "");
  EXPECT_EQ(t[0].kind, LineKind::Section);
  EXPECT_EQ(t[1].id, "b");
  EXPECT_EQ(t[1].text, "Hello");
  EXPECT_EQ(t[1].kind, LineKind::Adlib);
}

TEST(Timeline, ZeroFpsAndHugeTimesStayInRange) {
  // A frame rate of 0 gives infinite duration; every frame number rounds to 0.
  Timeline t = build_timeline({line({}), line(3.0)}, 0, kHolds, 1);
  EXPECT_EQ(spans(t), (std::vector<Span>{{0, 1}, {0, 1}}));
  // Starts saturate: −1e300 gives frame 0 and 1e300 gives UINT32_MAX; the first span's length
  // saturates to UINT32_MAX, and the last line still gets a count of 1.
  Timeline big = build_timeline({line(-1e300, 1e300), line(1e300)}, 30, kHolds, 10);
  ASSERT_EQ(big.size(), 2u);
  EXPECT_EQ(big[0].start_frame, 0u);
  EXPECT_EQ(big[0].frame_count, UINT32_MAX);
  EXPECT_EQ(big[1].start_frame, UINT32_MAX);
  EXPECT_EQ(big[1].frame_count, 1u);
}

}  // namespace
}  // namespace melvox::component

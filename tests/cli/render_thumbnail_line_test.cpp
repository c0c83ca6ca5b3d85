// The title line a thumbnail shows in place of the lyrics.
#include <gtest/gtest.h>

#include "export/thumbnail.hpp"

namespace melvox::testing {
namespace {

// Checks the title line a thumbnail shows. thumbnail_title_line starts the line a lead-in of
// round(fps × 1.15) frames before the given frame, clamped at frame 0. The line lasts that lead-in
// plus 8 × fps frames, and it always carries the id thumb-title and the Chorus kind. trimmed_title
// supplies its text, and thumbnail_project replaces a project's lyric lines with this single line.
TEST(ThumbnailTitleLine, LeadInAndLengthFollowTheFrameRate) {
  // Frame 35 at 30 fps gives a start of exactly 0, and frame 10 would go below zero but also gives
  // 0. At 24 fps the lead-in is round(27.6) = 28, so frame 1000 starts at 972.
  struct Case {
    uint32_t fps, frame, start, count;
  } cases[] = {
      {30, 100, 65, 35 + 240},  // lead-in round(30 × 1.15) = 35
      {50, 100, 42, 58 + 400},  // round(57.5) = 58
      {30, 10, 0, 35 + 240},    // never before frame 0
      {30, 35, 0, 35 + 240},
      {0, 5, 4, 1 + 8},         // a frame rate of 0 counts as 1
      {24, 1000, 972, 28 + 192},
  };
  for (const auto& c : cases) {
    const component::TimelineLine line = exporter::thumbnail_title_line("Song", c.fps, c.frame);
    EXPECT_EQ(line.start_frame, c.start) << c.fps << "@" << c.frame;
    EXPECT_EQ(line.frame_count, c.count) << c.fps << "@" << c.frame;
    EXPECT_EQ(line.id, "thumb-title");
    EXPECT_EQ(line.kind, model::LineKind::Chorus);
  }
}

TEST(ThumbnailTitleLine, TitleIsTrimmedOfUnicodeWhiteSpace) {
  struct Case {
    const char* title;
    const char* trimmed;
    const char* shown;
  } cases[] = {
      {"  Hello  ", "Hello", "Hello"},
      {"\t\u3000Hi there\u00a0\n", "Hi there", "Hi there"},
      {" \u2028 ", "", "Untitled"},
      {"", "", "Untitled"},
      {"Ünïcödé\u2003", "Ünïcödé", "Ünïcödé"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exporter::trimmed_title(c.title), c.trimmed) << c.title;
    // A title that is empty after trimming, including one holding only Unicode blanks such as
    // U+2028, is shown as Untitled.
    EXPECT_EQ(exporter::thumbnail_title_line(c.title, 30, 0).text, c.shown) << c.title;
  }
}

TEST(ThumbnailTitleLine, ReplacesTheProjectsLines) {
  model::Project p = model::default_project("p");
  p.title = "Title";
  p.lines = {model::LyricLine{"a", "one", model::LineKind::Verse, 0.0, 1.0},
             model::LyricLine{"b", "two", model::LineKind::Verse, 1.0, 2.0}};
  const engine::Composition c = exporter::thumbnail_project(p, 150);
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].text, "Title");
  // 115 is 150 minus the 35-frame lead-in that the 30 fps cases above produce.
  EXPECT_EQ(c.lines[0].start_frame, 115u);
  EXPECT_EQ(c.total_frames, 300u);
}

}  // namespace
}  // namespace melvox::testing

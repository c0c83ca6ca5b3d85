/*
 * Checks that resolve_clip_range turns optional start and end lyric line ids into a frame range.
 * The fixture is a six-line project at 30 fps with no audio, so its total is 300 frames. One table
 * compares each returned ClipRange. The error table compares the full error chain.
 */
#include <gtest/gtest.h>

#include "export/clip_range.hpp"

namespace melvox::exporter {
namespace {

// Every line gets the same text. A missing end means the line runs on until the next line starts,
// as line b shows in the cases below.
model::LyricLine line(std::string id, std::optional<double> start, std::optional<double> end,
                      model::LineKind kind = model::LineKind::Verse) {
  model::LyricLine l;
  l.id = std::move(id);
  l.text = "la";
  l.kind = kind;
  l.start_sec = start;
  l.end_sec = end;
  return l;
}

// 30 fps, no audio: 300 frames. Timeline: dup 0..15, a 30..90, b 150..240 (room to c),
// c 240..270 (room to the second dup), dup 270..285, late 294..360, beyond the total.
model::Project project() {
  model::Project p;
  p.fps = 30;
  p.lines = {line("dup", 0.0, 0.5), line("a", 1.0, 3.0), line("b", 5.0, std::nullopt),
             line("c", 8.0, std::nullopt, model::LineKind::Chorus), line("dup", 9.0, 9.5),
             line("late", 9.8, 12.0)};
  return p;
}

TEST(ClipRange, ResolvesLineIdsToFrames) {
  using Id = std::optional<std::string>;
  struct Case {
    const char* name;
    Id start, end;
    ClipRange expected;
  };
  // Worked case: a spans 1.0 to 3.0 s, which is frames 30 to 90. b has no end, so it runs to c at
  // 8.0 s, frame 240, and a to b gives {30, 240}. late ends at frame 360 but is cut to the total
  // of 300.
  const Case cases[] = {
      {"whole composition", std::nullopt, std::nullopt, {0, std::nullopt}},
      {"start only runs to the total", "b", std::nullopt, {150, 300}},
      {"end only starts at 0", std::nullopt, "a", {0, 90}},
      {"end is the frame after the line", "a", "b", {30, 240}},
      {"one line", "b", "b", {150, 240}},
      {"across lines", "a", "c", {30, 270}},
      {"end cut at the total", "a", "late", {30, 300}},
      {"first of duplicate ids", "dup", "dup", {0, 15}},
  };
  const model::Project p = project();
  for (const auto& c : cases) {
    auto r = resolve_clip_range(p, c.start, c.end);
    ASSERT_TRUE(r) << c.name << ": " << r.error().message();
    EXPECT_EQ(*r, c.expected) << c.name;
  }
}

TEST(ClipRange, TotalComesFromTheSong) {
  model::Project p = project();
  // The song length replaces the ten-second default as the total, so the open end becomes 120
  // rather than 300.
  p.audio = model::AudioMeta{"song.mp3", "x.mp3", 4.0};  // 120 frames
  auto r = resolve_clip_range(p, std::string("a"), std::nullopt);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, (ClipRange{30, 120}));
}

TEST(ClipRange, Errors) {
  using Id = std::optional<std::string>;
  struct Case {
    Id start, end;
    const char* message;
  };
  // When both ids are missing, only the start is reported. c begins at frame 240, after a has
  // ended at 90, so the range c to a is empty.
  const Case cases[] = {
      {"nope", std::nullopt, "export range: lyric line nope not found"},
      {std::nullopt, "gone", "export range: lyric line gone not found"},
      {"nope", "gone", "export range: lyric line nope not found"},
      {"c", "a", "export range is empty: the end line ends before the start line begins"},
  };
  const model::Project p = project();
  for (const auto& c : cases) {
    auto r = resolve_clip_range(p, c.start, c.end);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().chain(), c.message);
  }
}

}  // namespace
}  // namespace melvox::exporter

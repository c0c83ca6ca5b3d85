/*
 * Checks fill_section_starts, which gives each section line the start of the nearest later timed
 * line, stepping over untimed lines. A section with nothing timed after it keeps any entry it
 * already had. Consecutive sections share the same later start.
 */
#include "align/sections.hpp"

#include <gtest/gtest.h>

namespace melvox::align {
namespace {

using model::LineKind;
using Starts = std::map<std::string, double>;

std::vector<model::LyricLine> lines_of(std::initializer_list<std::pair<const char*, LineKind>> entries) {
  std::vector<model::LyricLine> out;
  // Each line's id and text are both the given name, and it has no times.
  for (auto [id, kind] : entries) out.push_back({id, id, kind, std::nullopt, std::nullopt});
  return out;
}

TEST(FillSectionStarts, NearestLaterTimedLine) {
  constexpr auto S = LineKind::Section;
  constexpr auto V = LineKind::Verse;
  struct Case {
    const char* name;
    std::vector<model::LyricLine> lines;
    Starts given;
    Starts expected;
  };
  const std::vector<Case> cases = {
      {"untimed verse is stepped over", lines_of({{"S", S}, {"A", V}, {"B", V}}), {{"B", 12.5}},
       {{"B", 12.5}, {"S", 12.5}}},
      {"nothing after the section", lines_of({{"A", V}, {"S", S}, {"B", V}}), {{"A", 3.0}}, {{"A", 3.0}}},
      {"sections in a row share it", lines_of({{"S1", S}, {"S2", S}, {"A", V}}), {{"A", 3.0}},
       {{"A", 3.0}, {"S1", 3.0}, {"S2", 3.0}}},
      {"last line a section", lines_of({{"A", V}, {"S", S}}), {{"A", 1.0}}, {{"A", 1.0}}},
      {"a section's own entry is replaced", lines_of({{"S", S}, {"A", V}}), {{"S", 9.0}, {"A", 2.0}},
       {{"S", 2.0}, {"A", 2.0}}},
      {"and kept without a later start", lines_of({{"A", V}, {"S", S}}), {{"S", 9.0}}, {{"S", 9.0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_section_starts(c.lines, c.given), c.expected) << c.name;
}

}  // namespace
}  // namespace melvox::align

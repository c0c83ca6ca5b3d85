#pragma once
// Lyric text to lines, and the sung lines an alignment request carries.
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "util/json.hpp"

namespace melvox::model {

struct SungLine {
  std::string id;
  std::string text;
  bool operator==(const SungLine&) const = default;
};
using AlignLine = SungLine;

// Never fails; every produced line is untimed and has a fresh identifier.
std::vector<LyricLine> parse_lyrics(std::string_view text);
// Every line whose kind is not section, in order.
std::vector<SungLine> sung_lines(const std::vector<LyricLine>& lines);
// {"id": ..., "text": ...} in that order.
ordered_json lyric_line_payload(const SungLine& line);

}  // namespace melvox::model

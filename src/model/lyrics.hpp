#pragma once
// Lyric text to lines, and the sung lines an alignment request carries.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::model {

struct SungLine {
  std::string id;
  std::string text;
  bool operator==(const SungLine&) const = default;
};
using AlignLine = SungLine;

// Bounds of a lyric text, far above any song's: a longer input is refused, not imported.
inline constexpr size_t kMaxLyricTextBytes = size_t{4} << 20;
inline constexpr size_t kMaxLyricLineChars = 5000;

// Fails when one line of the text (between line breaks) holds more characters than the limit,
// naming the line and the limit.
Result<void> check_lyric_lines(std::string_view text);

// Never fails; every produced line is untimed and has a fresh identifier. One leading
// byte-order mark is dropped.
std::vector<LyricLine> parse_lyrics(std::string_view text);
// Every line whose kind is not section, in order.
std::vector<SungLine> sung_lines(const std::vector<LyricLine>& lines);
// {"id": ..., "text": ...} in that order.
ordered_json lyric_line_payload(const SungLine& line);

}  // namespace melvox::model

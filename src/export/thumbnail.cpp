/*
 * Builds a thumbnail's composition: the project is composed as usual, then its lyric timeline is
 * replaced by one title line placed so the requested frame falls a lead-in after the line starts.
 * A backdrop file may then be attached as a still or a clip. Titles are trimmed by decoding UTF-8
 * by hand, so a malformed byte counts as a non-space character and ends the trim rather than
 * failing.
 */
#include "export/thumbnail.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "media/backdrop.hpp"
#include "media/backdrop_decode.hpp"
#include "util/numeric.hpp"

namespace melvox::exporter {

namespace {

// Unicode White_Space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point starting at `i` and its length; a malformed byte is one unit that is no space.
std::pair<char32_t, size_t> decode_at(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1};
  // Two-byte sequences need a lead byte C2–DF and a 10xxxxxx continuation inside the string; C2
  // A0, for example, gives U+00A0, which is white space.
  if (c >= 0xC2 && c <= 0xDF && cont(1)) return {((c & 0x1Fu) << 6) | (b(1) & 0x3Fu), 2};
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2))
    return {((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu), 3};
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3))
    return {((c & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu), 4};
  // Anything else, a truncated sequence included, is U+FFFD of length 1.
  return {0xFFFD, 1};
}

}  // namespace

std::string trimmed_title(std::string_view title) {
  size_t begin = 0;
  while (begin < title.size()) {
    auto [cp, len] = decode_at(title, begin);
    if (!is_white_space(cp)) break;
    begin += len;
  }
  // Walk forward so multi-byte characters are read whole; remember where the last non-space ends.
  size_t end = begin;
  // Since end starts at begin, an all-space title yields an empty string.
  for (size_t i = begin; i < title.size();) {
    auto [cp, len] = decode_at(title, i);
    i += len;
    if (!is_white_space(cp)) end = i;
  }
  return std::string(title.substr(begin, end - begin));
}

uint32_t thumbnail_lead_in(uint32_t fps) {
  const float r = static_cast<float>(std::max<uint32_t>(fps, 1));
  // Example: fps 24 gives 27.6, rounded to 28; fps 0 counts as 1 and gives 1.
  return saturate_cast<uint32_t>(std::round(r * 1.15f));
}

component::TimelineLine thumbnail_title_line(std::string_view title, uint32_t fps, uint32_t frame) {
  const uint32_t r = std::max<uint32_t>(fps, 1);
  const uint32_t lead_in = thumbnail_lead_in(fps);
  component::TimelineLine line;
  line.id = "thumb-title";
  line.text = trimmed_title(title);
  if (line.text.empty()) line.text = "Untitled";
  // At fps 24 (lead-in 28), frame 100 starts the line at 72 and frame 10 at 0; the length 28 + 192
  // = 220 is summed in 64 bits and clamped.
  line.start_frame = frame < lead_in ? 0 : frame - lead_in;
  const uint64_t count = uint64_t{lead_in} + 8 * uint64_t{r};
  line.frame_count = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
  line.kind = model::LineKind::Chorus;
  return line;
}

engine::Composition thumbnail_project(const model::Project& project, uint32_t frame) {
  engine::Composition composition = engine::compose(project);
  composition.lines.clear();
  composition.lines.push_back(thumbnail_title_line(project.title, composition.fps, frame));
  return composition;
}

Result<void> attach_backdrop_file(engine::Composition& composition, const std::filesystem::path& file,
                                  model::BackdropKind kind) {
  std::error_code ec;
  // exists() gives false when the query itself fails, so an unreadable path attaches nothing, just
  // like a missing one.
  if (!std::filesystem::exists(file, ec)) return {};
  if (kind == model::BackdropKind::Image) {
    MV_TRY(media::BackdropStill still, media::load_backdrop_still(file.string(), composition.width, composition.height));
    composition.backdrop_state = media::BackdropState{media::BackdropSource{std::move(still)}, std::nullopt};
    return {};
  }
  MV_TRY(media::BackdropClip clip,
         media::backdrop_clip_open(file.string(), composition.width, composition.height, /*cover=*/false));
  composition.backdrop_state = media::BackdropState{media::BackdropSource{std::move(clip)}, std::nullopt};
  return {};
}

}  // namespace melvox::exporter

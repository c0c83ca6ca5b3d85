/*
 * Fills in section starts by walking the lines from last to first, carrying the start of the
 * nearest later timed sung line to each section above it.
 */
#include "align/sections.hpp"

#include <optional>

namespace melvox::align {

std::map<std::string, double> fill_section_starts(const std::vector<model::LyricLine>& lines,
                                                  std::map<std::string, double> starts) {
  std::optional<double> next;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->kind != model::LineKind::Section) {
      // An untimed sung line is stepped over.
      if (auto found = starts.find(it->id); found != starts.end()) next = found->second;
    } else if (next) {
      // This overwrites any start the section already had; a section with no timed line below it
      // keeps its entry or stays absent.
      starts[it->id] = *next;
    }
  }
  return starts;
}

}  // namespace melvox::align

#pragma once
// Section lines take the start of the nearest later line that has one.
#include <map>
#include <string>
#include <vector>

#include "model/project.hpp"

namespace melvox::align {

std::map<std::string, double> fill_section_starts(const std::vector<model::LyricLine>& lines,
                                                  std::map<std::string, double> starts);

}  // namespace melvox::align

#pragma once
// Copying a user's file into the store with a bound on its size: the source may be a pipe or
// a device that never ends (/dev/zero), so the bound is checked while copying.
#include <cstdint>
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace melvox::util {

struct CopyOutcome {
  bool over_limit = false;  // the source held more than the limit; nothing was kept
};

// Creates `to` exclusively (an existing file is never replaced) and copies at most `limit`
// bytes of `from` into it. On any failure, or past the limit, `to` is removed again. The error
// is the system's text.
Result<CopyOutcome> copy_file_bounded(const std::filesystem::path& from, const std::filesystem::path& to,
                                      uint64_t limit);

// The operating system's description of an errno value, in the system's lower-case style
// ("no such file or directory").
std::string os_error_text(int err);
// The same for a description already in words ("Permission denied" gives "permission denied").
std::string os_error_text(std::string message);

// "4 MiB", "2 GiB", "512 bytes": a limit as messages name it.
std::string size_limit_text(uint64_t bytes);

}  // namespace melvox::util

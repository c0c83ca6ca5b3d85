/*
 * Copies a file into a newly created destination with read and write loops, counting bytes so an
 * endless source stops once the limit is passed. A failure, or going over the limit, closes and
 * unlinks the partial destination. Fd closes a descriptor on every return path. The error helpers
 * lower-case system messages, and size_limit_text names a byte count in the largest unit that
 * divides it exactly.
 */
#include "util/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace melvox::util {

std::string os_error_text(std::string msg) {
  // Lowers the first letter only when the second isn't also upper case, so "Permission denied"
  // becomes "permission denied" while "IO error" stays as is.
  if (!msg.empty() && msg[0] >= 'A' && msg[0] <= 'Z' && !(msg.size() > 1 && msg[1] >= 'A' && msg[1] <= 'Z'))
    msg[0] = static_cast<char>(msg[0] - 'A' + 'a');
  return msg;
}

std::string os_error_text(int err) { return os_error_text(std::error_code(err, std::generic_category()).message()); }

namespace {

std::string os_text(int err) { return os_error_text(err); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<CopyOutcome> copy_file_bounded(const std::filesystem::path& from, const std::filesystem::path& to,
                                      uint64_t limit) {
  Fd in;
  in.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return fail(os_text(errno));
  Fd out;
  // O_EXCL makes this fail if `to` exists, so discard below only ever unlinks a file this call
  // created.
  out.fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out.fd < 0) return fail(os_text(errno));
  // Closes before unlinking; going over the limit is a success with over_limit set, not an error.
  auto discard = [&](int err, bool over) -> Result<CopyOutcome> {
    ::close(out.fd);
    out.fd = -1;
    ::unlink(to.c_str());
    if (over) return CopyOutcome{true};
    return fail(os_text(err));
  };
  std::vector<char> buf(1 << 20);
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(in.fd, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return discard(errno, false);
    }
    total += static_cast<uint64_t>(n);
    // Checked before writing, so with limit 10 a 12-byte read writes nothing more, while a source
    // of exactly 10 bytes is copied whole.
    if (total > limit) return discard(0, true);
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      const ssize_t w = ::write(out.fd, buf.data() + done, static_cast<size_t>(n) - done);
      if (w < 0 && errno == EINTR) continue;
      // A write of zero bytes would loop forever, so it counts as an EIO failure.
      if (w <= 0) return discard(w < 0 ? errno : EIO, false);
      done += static_cast<size_t>(w);
    }
  }
  // close can report a delayed write error, so its result is checked and the file removed on
  // failure.
  const int rc = ::close(out.fd);
  out.fd = -1;
  if (rc != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    return fail(os_text(err));
  }
  return CopyOutcome{false};
}

std::string size_limit_text(uint64_t bytes) {
  // 3145728 gives "3 MiB"; 1536 is not a whole number of KiB and gives "1536 bytes".
  if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (uint64_t{1} << 10) && bytes % (uint64_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace melvox::util

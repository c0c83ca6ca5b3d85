/*
 * Encodes an RGBA buffer as an 8-bit non-interlaced PNG in memory through libpng, and writes it to
 * disk through a temporary sibling file that is renamed into place. EncodeState is shared with the
 * libpng callbacks via the error and io pointers: writes append to the output vector, errors
 * record the message and longjmp back into encode_rows, warnings accumulate for the final message.
 * write_png_rgba encodes first, so the disk is touched only after encoding succeeds.
 */
#include "media/png.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <random>
#include <string>

#include "util/interrupt.hpp"

namespace melvox::media {
namespace {

struct EncodeState {
  std::vector<uint8_t>* out = nullptr;
  std::string error;
  std::string warnings;
};

// libpng needs error handlers that do not return; png_longjmp returns to the setjmp in
// encode_rows.
void on_png_error(png_structp png, png_const_charp message) {
  auto* st = static_cast<EncodeState*>(png_get_error_ptr(png));
  st->error = message ? message : "unknown PNG error";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp png, png_const_charp message) {
  auto* st = static_cast<EncodeState*>(png_get_error_ptr(png));
  if (!st->warnings.empty()) st->warnings += "; ";
  st->warnings += message ? message : "";
}

// A failed append becomes a libpng error, so the failure leaves by the same longjmp path as any
// other instead of as a C++ exception.
void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<EncodeState*>(png_get_io_ptr(png));
  try {
    st->out->insert(st->out->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

// Nothing to flush; output stays in memory.
void on_png_flush(png_structp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp on error.
bool encode_rows(EncodeState* st, const uint8_t* rgba, uint32_t width, uint32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, on_png_error, on_png_warning);
  if (!png) {
    st->error = "cannot create the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    st->error = "cannot create the PNG header";
    return false;
  }
  // Returns non-zero when on_png_error jumps back; st->error is already set then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, st, on_png_write, on_png_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row = static_cast<size_t>(width) * 4;
  // Rows are tightly packed, width × 4 bytes each.
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + y * row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string errno_text(int err) { return std::strerror(err); }

// Repeats partial writes until every byte is out and retries writes interrupted by a signal.
Result<void> write_all(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

// Writes `bytes` to a sibling of `path` created exclusively under a fresh name, then renames it
// into place. The temporary file is removed on every failure.
Result<void> write_file_replacing(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  std::random_device rd;
  // Two random_device draws make a 64-bit seed for the hex name suffix.
  std::mt19937_64 rng((uint64_t{rd()} << 32) ^ rd());
  std::filesystem::path tmp;
  int fd = -1;
  // Up to 100 names are tried; an existing name only moves on to the next, any other open error
  // aborts.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir / fmt::format(".{}.{:016x}.tmp", name, rng());
    util::register_temp_file(tmp);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      util::unregister_temp_file(tmp);
      if (err != EEXIST)
        return fail(Error(errno_text(err)).context(fmt::format("creating a temporary file beside {}", path.string())));
    }
  }
  if (fd < 0) return fail(Error("no free temporary name").context(fmt::format("creating a temporary file beside {}", path.string())));

  auto discard = [&](Error e) -> Result<void> {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    util::unregister_temp_file(tmp);
    return fail(std::move(e).context(fmt::format("writing {}", path.string())));
  };
  if (auto w = write_all(fd, bytes); !w) return discard(std::move(w.error()));
  // The data is forced to disk before the rename replaces the target name.
  if (::fsync(fd) != 0) return discard(Error(errno_text(errno)));
  const int closed = ::close(fd);
  // Cleared before the close result is checked, so discard never closes the descriptor twice.
  fd = -1;
  if (closed != 0) return discard(Error(errno_text(errno)));
  if (::rename(tmp.c_str(), path.c_str()) != 0) return discard(Error(errno_text(errno)));
  util::unregister_temp_file(tmp);
  return {};
}

}  // namespace

Result<std::vector<uint8_t>> encode_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  // libpng rejects the zero sizes itself; the byte count it cannot see.
  if (width != 0 && height != 0) {
    // E.g. 640 × 480 RGBA needs 1228800 bytes.
    const uint64_t expected = uint64_t{width} * height * 4;
    if (rgba.size() != expected)
      return fail(fmt::format("invalid image data: {} x {} RGBA needs {} bytes, got {}", width, height, expected,
                              rgba.size()));
  }
  std::vector<uint8_t> out;
  EncodeState st;
  st.out = &out;
  if (!encode_rows(&st, rgba.data(), width, height)) {
    // libpng's error, followed by any warnings collected before it.
    std::string msg = st.error;
    if (!st.warnings.empty()) msg += ": " + st.warnings;
    return fail(msg);
  }
  return out;
}

Result<void> write_png_rgba(const std::filesystem::path& path, std::span<const uint8_t> rgba, uint32_t width,
                            uint32_t height) {
  MV_TRY(auto png, encode_png_rgba(rgba, width, height));
  return write_file_replacing(path, png);
}

}  // namespace melvox::media

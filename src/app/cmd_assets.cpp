// Asset imports from the bytes the page read itself, and reading a stored asset back.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/commands.hpp"
#include "model/probe.hpp"

namespace melvox::app {

namespace fs = std::filesystem;

namespace {

// The system's description in the store's lower-case style ("no such file or directory").
std::string os_error_text(int err) {
  std::string msg = std::error_code(err, std::generic_category()).message();
  // Only the first letter is lowered, and only when the second letter is not a capital. So "No
  // such file or directory" becomes "no such file or directory", while a text that starts with two
  // capitals is left unchanged.
  if (msg.size() > 1 && msg[0] >= 'A' && msg[0] <= 'Z' && !(msg[1] >= 'A' && msg[1] <= 'Z'))
    msg[0] = static_cast<char>(msg[0] - 'A' + 'a');
  return msg;
}

Result<std::vector<uint8_t>> read_whole_file(const fs::path& path) {
  // O_CLOEXEC keeps this descriptor out of any child process started while it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  std::vector<uint8_t> out;
  // A 64 KiB buffer on the stack. The file is appended chunk by chunk, so the vector grows to the
  // full size of the file.
  uint8_t buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // An interrupted read is retried. For other failures errno is saved first, so that close
    // cannot overwrite it.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(os_error_text(err));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

Answer import_backdrop(CommandContext& ctx, const json& args, const char* command, bool is_image) {
  ArgReader a(args, command);
  MV_ANSWER_TRY(std::string name, a.text("name"));
  MV_ANSWER_TRY(std::vector<uint8_t> bytes, a.bytes("bytes"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  // The extension comes from the page's file name, with "png" or "mp4" passed according to
  // is_image.
  const std::string ext = model::asset_extension_for(fs::path(name), is_image ? "png" : "mp4");
  MV_ANSWER_TRY(std::string asset_id, store.value()->put_asset(ext, bytes));
  // A file whose probe fails stays in the asset folder; the commands never remove files.
  MV_ANSWER_TRY(model::BackgroundVideoMeta meta,
                model::backdrop_meta_for_asset(*store.value(), asset_id, name, is_image));
  return ok_answer(model::background_video_meta_to_value(meta));
}

}  // namespace

Answer cmd_import_audio_bytes(CommandContext& ctx, const json& args) {
  ArgReader a(args, "import_audio_bytes");
  MV_ANSWER_TRY(std::string name, a.text("name"));
  MV_ANSWER_TRY(std::vector<uint8_t> bytes, a.bytes("bytes"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  const std::string ext = model::asset_extension_for(fs::path(name), "mp3");
  MV_ANSWER_TRY(std::string asset_id, store.value()->put_asset(ext, bytes));
  // If the stored path cannot be found or probing fails, the duration stays 0 and the import still
  // succeeds.
  double duration = 0.0;
  if (auto file = store.value()->asset_path(asset_id)) {
    if (auto d = model::probe_duration(*file)) duration = *d;
  }
  return ok_answer(model::audio_meta_to_value(model::AudioMeta{name, asset_id, duration}));
}

Answer cmd_import_backdrop_bytes(CommandContext& ctx, const json& args) {
  return import_backdrop(ctx, args, "import_backdrop_bytes", false);
}

Answer cmd_import_backdrop_image_bytes(CommandContext& ctx, const json& args) {
  return import_backdrop(ctx, args, "import_backdrop_image_bytes", true);
}

Answer cmd_read_asset_bytes(CommandContext& ctx, const json& args) {
  ArgReader a(args, "read_asset_bytes");
  MV_ANSWER_TRY(std::string asset_id, a.text("assetId"));
  MV_ANSWER_TRY(auto store, lock_store(ctx.state));
  MV_ANSWER_TRY(fs::path path, asset_file_path(*store.value(), asset_id));
  MV_ANSWER_TRY(std::vector<uint8_t> bytes, read_whole_file(path));
  // The lock is released before the bytes are converted one by one, so other store commands are
  // not kept waiting during that loop.
  store.unlock();
  ordered_json out = ordered_json::array();
  out.get_ref<ordered_json::array_t&>().reserve(bytes.size());
  // Each byte becomes a JSON number, the same form that ArgReader::bytes reads back.
  for (uint8_t b : bytes) out.push_back(b);
  return ok_answer(std::move(out));
}

}  // namespace melvox::app

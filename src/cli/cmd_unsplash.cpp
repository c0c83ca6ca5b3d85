// backdrop search and backdrop fetch: photos from the photo service.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <system_error>

#include "cli/commands.hpp"
#include "cli/unsplash.hpp"
#include "component/config.hpp"
#include "media/backdrop.hpp"
#include "model/ids.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

std::string os_text(int err) {
  std::string msg = std::error_code(err, std::generic_category()).message();
  if (msg.size() > 1 && msg[0] >= 'A' && msg[0] <= 'Z' && !(msg[1] >= 'A' && msg[1] <= 'Z'))
    msg[0] = static_cast<char>(msg[0] - 'A' + 'a');
  return msg;
}

// Writes the image under a new asset id: first into a sibling created exclusively under a
// fresh name, then renamed into place, so a failed write never leaves a truncated asset.
Result<std::string> store_downloaded_image(const model::Store& store, std::span<const uint8_t> bytes) {
  const std::string asset_id = model::new_unique_id() + ".jpg";
  MV_TRY(fs::path target, store.asset_path(asset_id));
  MV_TRY(fs::path temp, store.asset_path("." + asset_id + ".part-XXXXXX"));
  std::string temp_name = temp.native();
  int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) return fail(os_text(errno));
  auto give_up = [&](int err) {
    ::close(fd);
    ::unlink(temp_name.c_str());
    return fail(os_text(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return give_up(errno);
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp_name.c_str());
    return fail(os_text(err));
  }
  // Never replaces a file that is already there.
  if (::renameat2(AT_FDCWD, temp_name.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    bool placed = false;
    if (err == EINVAL || err == ENOSYS) {  // a file system without RENAME_NOREPLACE
      placed = ::link(temp_name.c_str(), target.c_str()) == 0;
      if (!placed) err = errno;
    }
    ::unlink(temp_name.c_str());
    if (!placed) return fail(os_text(err));
  }
  return asset_id;
}

}  // namespace

CmdResult run_backdrop_search_with(const UnsplashClient& client, const backdrop_cmd::Search& a) {
  MV_TRY(fs::path root, store_root());
  MV_TRY(std::string key, unsplash_access_key(root));
  std::string orientation;
  if (a.orientation) {
    const std::string& o = *a.orientation;
    if (o == "landscape" || o == "portrait" || o == "squarish")
      orientation = o;
    else if (o != "any")
      return fail("unknown --orientation `" + o + "` (valid: landscape, portrait, squarish, any)");
  } else if (a.project) {
    MV_TRY(model::Store store, open_store());
    MV_TRY(model::Project project, find_project(store, *a.project));
    orientation = canvas_orientation(project.width, project.height);
  }  // the store is closed before the search
  MV_TRY(std::vector<UnsplashPhoto> photos, client.search(key, a.query, orientation, a.count));
  if (a.json) {
    print_line(photos_pretty_json(photos));
    return {};
  }
  if (photos.empty()) {
    print_line("(no results for \"" + a.query + "\")");
    return {};
  }
  for (const auto& p : photos)
    print_line(fmt::format("{}  {}x{}  {}  {}  — {}", p.id, p.width, p.height, p.color, p.author,
                           p.description.empty() ? std::string("(no description)") : p.description));
  return {};
}

CmdResult run_backdrop_fetch_with(const UnsplashClient& client, const backdrop_cmd::Fetch& a) {
  MV_TRY(std::optional<json> config, parse_backdrop_config(a.config));
  MV_TRY(fs::path root, store_root());
  MV_TRY(std::string key, unsplash_access_key(root));
  MV_TRY(model::Store store, open_store());
  MV_TRY(model::Project project, find_project(store, a.project));
  if (a.query.has_value() == a.photo.has_value()) return fail("pass exactly one of --query or --photo");

  UnsplashPhoto photo;
  if (a.query) {
    MV_TRY(std::vector<UnsplashPhoto> hits,
           client.search(key, *a.query, canvas_orientation(project.width, project.height), 1));
    if (hits.empty()) return fail("no Unsplash results for \"" + *a.query + "\"");
    photo = std::move(hits.front());
  } else {
    MV_TRY(photo, client.photo(key, *a.photo));
  }

  print_line(fmt::format("downloading {} ({}x{}, {}) …", photo.id, photo.width, photo.height, photo.color));
  MV_TRY(std::vector<uint8_t> bytes, client.download(key, photo, project.width, project.height));
  auto asset_id = store_downloaded_image(store, bytes);
  if (!asset_id) return fail(asset_id.error().message());

  const std::string name = "Unsplash " + photo.id + " — " + photo.author;
  auto meta = model::backdrop_meta_for_asset(store, *asset_id, name, true);
  // A download that is no backdrop leaves the asset folder as it was.
  auto refuse = [&](const Error& e) -> CmdResult {
    store.discard_asset(*asset_id);
    return fail(probing_image_context(e));
  };
  if (!meta) return refuse(meta.error());
  // Bytes that are no picture (an error page served with 200) probe without a size here;
  // such a file is no backdrop.
  if (meta->width == 0 || meta->height == 0) return refuse(Error("no picture size found"));
  if (auto size = model::check_backdrop_size(name, meta->width, meta->height); !size) return refuse(size.error());
  print_line(fmt::format("stored {} ({}x{} after sizing)", terminal_text(name), meta->width, meta->height));

  // The download took its time outside the write lock; the change goes onto the latest copy.
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& latest) -> CmdResult {
    latest.background_video = std::move(*meta);
    if (config) latest.background_video_config = std::move(*config);
    return {};
  }));
  print_line("set backdrop on " + terminal_text(a.project));
  print_line("attribution: Photo by " + photo.author + " on Unsplash — " + photo.page_url);
  return {};
}

CmdResult run_backdrop_search(const backdrop_cmd::Search& args) {
  return run_backdrop_search_with(UnsplashClient(), args);
}
CmdResult run_backdrop_fetch(const backdrop_cmd::Fetch& args) {
  return run_backdrop_fetch_with(UnsplashClient(), args);
}

}  // namespace melvox::cli

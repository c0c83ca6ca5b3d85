#pragma once
// The project store: a SQLite table of project documents plus a folder of asset files.
// One Store per thread at a time; between processes SQLite's locking arbitrates.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/project.hpp"
#include "util/result.hpp"

struct sqlite3;

namespace melvox::model {

// An immediate write transaction on the store: a command's read-modify-write of a project runs
// inside one, so a second writer waits its turn (up to the busy time-out) instead of
// overwriting the first. Rolled back unless committed.
class WriteTransaction {
 public:
  WriteTransaction() = default;
  explicit WriteTransaction(sqlite3* db) : db_(db) {}
  WriteTransaction(WriteTransaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  WriteTransaction(const WriteTransaction&) = delete;
  ~WriteTransaction();
  Result<void> commit();

 private:
  sqlite3* db_ = nullptr;
};

class Store {
 public:
  // Creates the directory, `assets`, `exports` and `projects.db` with its table when missing.
  static Result<Store> open(const std::filesystem::path& dir);
  // Takes ownership of `connection` (closed on failure too).
  static Result<Store> init_schema(sqlite3* connection, std::filesystem::path assets_dir,
                                   std::filesystem::path exports_dir);

  Store(Store&& other) noexcept;
  Store& operator=(Store&& other) noexcept;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Nothing when no row has that id; an error when the query fails or the document is bad.
  Result<std::optional<Project>> load(std::string_view id);
  // Stores a stamped copy (updatedAt, and createdAt when 0); `project` is not changed.
  Result<void> save(const Project& project);
  // Takes the store's write lock at once (BEGIN IMMEDIATE), waiting for another writer.
  Result<WriteTransaction> begin_write();
  // Newest first.
  Result<std::vector<ProjectSummary>> list();
  // A missing id is no error; asset files stay.
  Result<void> delete_project(std::string_view id);

  // Writes the bytes as "<new id>.<extension>" in the asset folder; returns that asset id.
  Result<std::string> put_asset(std::string_view extension, std::span<const uint8_t> bytes);
  // Copies the file into the asset folder and measures it. A file that is too large, or that
  // holds no picture the renderer can take, is refused and leaves the asset folder as it was.
  Result<BackgroundVideoMeta> import_backdrop_file(const std::filesystem::path& source, bool is_image);
  // Removes an asset file this command wrote and no project refers to; failures are ignored.
  void discard_asset(std::string_view asset_id);

  // Refuses an output path that, after following links, is the database, one of its journal
  // files, or anything inside the asset folder: writing there would destroy the library.
  Result<void> check_output_path(const std::filesystem::path& out) const;

  const std::filesystem::path& assets_dir() const { return assets_dir_; }
  const std::filesystem::path& exports_dir() const { return exports_dir_; }
  // The file of an asset id read from a project; an id that is not one plain file name fails.
  Result<std::filesystem::path> asset_path(std::string_view asset_id) const;
  sqlite3* connection() const { return db_; }

 private:
  Store(sqlite3* db, std::filesystem::path assets, std::filesystem::path exports);
  sqlite3* db_ = nullptr;
  std::filesystem::path assets_dir_;
  std::filesystem::path exports_dir_;
};

// Files copied into the asset folder (songs, sounds, backdrops) are at most this large.
inline constexpr uint64_t kMaxAssetFileBytes = uint64_t{2} << 30;
// The largest backdrop side the decoder and renderer take (phone photos of 200 MP fit).
inline constexpr uint32_t kMaxBackdropSide = 16384;

// A backdrop of zero or too large a size fails, naming the file.
Result<void> check_backdrop_size(const std::string& name, uint32_t width, uint32_t height);

// Probes a stored backdrop asset (a size of 0x0 is not checked here).
Result<BackgroundVideoMeta> backdrop_meta_for_asset(const Store& store, std::string asset_id,
                                                    std::string display_name, bool is_image);

// An asset id must be one plain file-name component: not empty, not "." or "..",
// no "/", "\" or NUL.
Result<void> check_asset_id(std::string_view asset_id);
// `assets_dir` joined with a checked asset id.
Result<std::filesystem::path> asset_file(const std::filesystem::path& assets_dir, std::string_view asset_id);

// The extension of a user's file name for a new asset: the text after the last dot of the
// final component, kept in its case ("" for a name ending in a dot); `fallback` when there is
// none, or when it holds anything but ASCII letters and digits, or more than 16 of them.
std::string asset_extension_for(const std::filesystem::path& file_name, std::string_view fallback);

}  // namespace melvox::model

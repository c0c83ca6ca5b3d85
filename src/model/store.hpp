#pragma once
// The project store: a SQLite table of project documents plus a folder of asset files.
// One Store per thread at a time; between processes SQLite's locking arbitrates.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "util/result.hpp"

struct sqlite3;

namespace melvox::model {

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
  // Newest first.
  Result<std::vector<ProjectSummary>> list();
  // A missing id is no error; asset files stay.
  Result<void> delete_project(std::string_view id);

  // Writes the bytes as "<new id>.<extension>" in the asset folder; returns that asset id.
  Result<std::string> put_asset(std::string_view extension, std::span<const uint8_t> bytes);
  // Copies the file into the asset folder and measures it.
  Result<BackgroundVideoMeta> import_backdrop_file(const std::filesystem::path& source, bool is_image);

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

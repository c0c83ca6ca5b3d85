/*
 * Keeps project documents as JSON text in one SQLite table keyed by id, with asset files in an
 * `assets` folder beside `exports` and `projects.db`. Store::open creates the folders and
 * database, then init_schema creates the table and hands the connection to a Store, which closes
 * it when destroyed or moved over. Each query runs through one short-lived Statement; save stamps
 * a copy before writing it, and begin_write wraps a read-modify-write in an immediate transaction
 * that rolls back unless committed. Asset ids are checked as single file names before being joined
 * to the asset folder, and new assets are written under fresh unique ids.
 */
#include "model/store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "model/ids.hpp"
#include "model/json_text.hpp"
#include "model/probe.hpp"
#include "util/clock.hpp"
#include "util/files.hpp"

namespace fs = std::filesystem;

namespace melvox::model {

namespace {

// Title and updated_at are kept as columns beside the JSON so list can sort and summarise rows
// without parsing each document; IF NOT EXISTS lets every open run this on an existing database.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS projects (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                title TEXT NOT NULL,\n"
    "                json TEXT NOT NULL,\n"
    "                updated_at INTEGER NOT NULL\n"
    "            )";
constexpr const char* kLoad = "SELECT json FROM projects WHERE id = ?1";
// An upsert: ?2 to ?4 are reused in the update branch, so saving an existing id replaces title,
// document and time in the same row; created_at lives only inside the JSON.
constexpr const char* kSave =
    "INSERT INTO projects (id, title, json, updated_at) VALUES (?1, ?2, ?3, ?4)\n"
    "             ON CONFLICT(id) DO UPDATE SET title=?2, json=?3, updated_at=?4";
// Rows with equal updated_at come back in no fixed order.
constexpr const char* kList = "SELECT id, title, updated_at FROM projects ORDER BY updated_at DESC";
constexpr const char* kDelete = "DELETE FROM projects WHERE id = ?1";

// The operating system's description, in the system's lower-case style.
std::string os_text(const std::error_code& ec) { return util::os_error_text(ec.message()); }
// For a raw errno from the POSIX calls below, where no std::error_code exists.
std::string os_text(int err) { return util::os_error_text(err); }

Error sqlite_error(sqlite3* db) { return Error(sqlite3_errmsg(db)); }

// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // A failed prepare is only recorded in rc_, so callers must check ok() before bind or step;
  // SQLite leaves stmt_ null then, and finalising null does nothing.
  Statement(sqlite3* db, const char* sql) : db_(db) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Result<void> ok() const {
    if (rc_ != SQLITE_OK) return fail(sqlite_error(db_));
    return {};
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed string may end right after the
  // call; the explicit length means no NUL terminator is needed.
  Result<void> bind(int i, std::string_view text) {
    if (sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      return fail(sqlite_error(db_));
    return {};
  }
  Result<void> bind(int i, int64_t v) {
    if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) return fail(sqlite_error(db_));
    return {};
  }
  // Returns SQLite's raw code: SQLITE_ROW while rows remain, SQLITE_DONE at the end, anything else
  // is an error.
  int step() { return sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Used only to name a column's type in error messages.
const char* sqlite_type_name(int t) {
  switch (t) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// Any non-TEXT value, NULL included, is refused rather than converted; bytes are read after the
// text pointer so the length matches that text, and embedded NULs are kept.
Result<std::string> text_column(sqlite3_stmt* st, int i) {
  int t = sqlite3_column_type(st, i);
  if (t != SQLITE_TEXT)
    return fail(fmt::format("invalid column type {} at index: {}, name: {}", sqlite_type_name(t), i,
                            sqlite3_column_name(st, i)));
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  std::string s(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
  if (!is_valid_utf8(s))
    return fail(fmt::format("invalid UTF-8 in column {} at index: {}", sqlite3_column_name(st, i), i));
  return s;
}

// The final component of a path as a file name: trailing separators and "." are ignored;
// none for "..", "/" or an empty path.
std::optional<std::string> final_component(const fs::path& p) {
  // Trailing separators and "/." pairs are stripped repeatedly: "a/b/./" becomes "a/b/." then
  // "a/b", giving "b"; "/." becomes "/", whose name is empty, so none.
  std::string s = p.native();
  while (true) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s == ".") return std::nullopt;
    if (s.size() >= 2 && s.ends_with("/.")) {
      s.resize(s.size() - 2);
      if (s.empty()) s = "/";
      continue;
    }
    break;
  }
  size_t slash = s.rfind('/');
  std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
  if (name.empty() || name == "..") return std::nullopt;
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------

Result<void> check_asset_id(std::string_view id) {
  // The NUL sits in an explicit three-character view because a plain literal would end at it;
  // refusing "/" and "\" keeps a joined id from being absolute or climbing out of the folder.
  bool bad = id.empty() || id == "." || id == ".." || id.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
  if (bad) return fail(fmt::format("invalid asset id \"{}\": not a plain file name", id));
  return {};
}

// The check runs before the join, since joining an absolute path would replace the folder
// entirely.
Result<fs::path> asset_file(const fs::path& assets_dir, std::string_view asset_id) {
  MV_TRY_VOID(check_asset_id(asset_id));
  return assets_dir / fs::path(std::string(asset_id));
}

// Examples: "Song.MP3" gives "MP3", "a.tar.gz" gives "gz", ".bashrc" (dot at index 0) and "x.mp4?"
// give the fallback, "clip." gives "".
std::string asset_extension_for(const fs::path& file_name, std::string_view fallback) {
  auto name = final_component(file_name);
  if (!name) return std::string(fallback);
  size_t dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string(fallback);
  std::string ext = name->substr(dot + 1);
  if (ext.empty()) return ext;  // "clip." keeps its empty extension
  bool plain = ext.size() <= 16 && std::all_of(ext.begin(), ext.end(), [](char c) {
                 return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
               });
  return plain ? ext : std::string(fallback);
}

// ---------------------------------------------------------------------------------------

Store::Store(sqlite3* db, fs::path assets, fs::path exports)
    : db_(db), assets_dir_(std::move(assets)), exports_dir_(std::move(exports)) {}

// The moved-from Store keeps a null connection, so its destructor and move assignment close
// nothing.
Store::Store(Store&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      assets_dir_(std::move(other.assets_dir_)),
      exports_dir_(std::move(other.exports_dir_)) {}

// This Store's own connection is closed first, or it would be lost when overwritten.
Store& Store::operator=(Store&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    assets_dir_ = std::move(other.assets_dir_);
    exports_dir_ = std::move(other.exports_dir_);
  }
  return *this;
}

Store::~Store() {
  if (db_) sqlite3_close_v2(db_);
}

Result<Store> Store::open(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The is_directory test catches a file already at `dir`, which create_directories may pass over
  // without error; the trailing !ec keeps a failing status check's own error.
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return fail(Error(os_text(ec)).context(fmt::format("creating store root {}", dir.string())));

  fs::path assets = dir / "assets";
  fs::path exports = dir / "exports";
  // The same check for each subfolder, reported without the root's context.
  for (const fs::path* sub : {&assets, &exports}) {
    fs::create_directories(*sub, ec);
    if (!ec && !fs::is_directory(*sub, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) return fail(os_text(ec));
  }

  // An absolute name never reads as a URI, even where SQLite is built to accept URIs
  // without SQLITE_OPEN_URI (Debian's is): a store path beginning with "file:" is just a path.
  std::string db_path = fs::absolute(dir / "projects.db", ec).native();
  if (ec) return fail(os_text(ec));
  // c_str() would silently cut the name at an embedded NUL.
  if (db_path.find('\0') != std::string::npos) return fail("database path contains a NUL character");
  if (!is_valid_utf8(db_path)) return fail("database path is not valid UTF-8");
  sqlite3* db = nullptr;
  // NOMUTEX leaves locking to the caller, matching one Store per thread; a failed open may still
  // hand back a handle that carries the message and must be closed.
  int rc = sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return fail(std::move(msg));
  }
  // Extended codes give more precise messages; the busy time-out waits up to 5000 ms for another
  // process's lock before failing with SQLITE_BUSY.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  return init_schema(db, std::move(assets), std::move(exports));
}

// Owns `db` from entry: it is closed on failure and handed to the Store on success.
Result<Store> Store::init_schema(sqlite3* db, fs::path assets_dir, fs::path exports_dir) {
  // WAL is best effort: a file system without it keeps another journal mode.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Error e = sqlite_error(db);
    sqlite3_close_v2(db);
    return fail(std::move(e));
  }
  return Store(db, std::move(assets_dir), std::move(exports_dir));
}

// id is the primary key, so at most one row comes back; SQLITE_DONE at the first step means no
// such project.
Result<std::optional<Project>> Store::load(std::string_view id) {
  Statement st(db_, kLoad);
  MV_TRY_VOID(st.ok());
  MV_TRY_VOID(st.bind(1, id));
  int rc = st.step();
  if (rc == SQLITE_DONE) return std::optional<Project>();
  if (rc != SQLITE_ROW) return fail(sqlite_error(db_));
  MV_TRY(std::string text, text_column(st.get(), 0));
  MV_TRY(Project p, project_deserialize(text));
  return std::optional<Project>(std::move(p));
}

// The timestamp is clamped at 0, and the row's updated_at is bound to the same value as the
// document's so list and load agree; a created_at of 0 counts as never saved.
Result<void> Store::save(const Project& project) {
  Project copy = clone_project(project);
  int64_t t = std::max<int64_t>(0, now_ms());
  copy.updated_at = t;
  if (copy.created_at == 0) copy.created_at = t;
  std::string text = serialize_project(copy);
  Statement st(db_, kSave);
  MV_TRY_VOID(st.ok());
  MV_TRY_VOID(st.bind(1, copy.id));
  MV_TRY_VOID(st.bind(2, copy.title));
  MV_TRY_VOID(st.bind(3, text));
  MV_TRY_VOID(st.bind(4, t));
  if (st.step() != SQLITE_DONE) return fail(sqlite_error(db_));
  return {};
}

// Reached with a live connection only when commit was never called; committed or moved-from
// transactions hold null.
WriteTransaction::~WriteTransaction() {
  if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The connection is taken first so a second commit and the destructor do nothing; after a failed
// COMMIT the transaction may still be open, so it is rolled back here.
Result<void> WriteTransaction::commit() {
  sqlite3* db = std::exchange(db_, nullptr);
  if (!db) return {};
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Error e = sqlite_error(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(std::move(e));
  }
  return {};
}

// IMMEDIATE takes the write lock now, waiting up to the busy time-out, so two read-modify-writes
// cannot interleave.
Result<WriteTransaction> Store::begin_write() {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite_error(db_));
  return WriteTransaction(db_);
}

// Both text columns go through text_column's type and UTF-8 checks; updated_at must be an INTEGER,
// never converted.
Result<std::vector<ProjectSummary>> Store::list() {
  Statement st(db_, kList);
  MV_TRY_VOID(st.ok());
  std::vector<ProjectSummary> out;
  while (true) {
    int rc = st.step();
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fail(sqlite_error(db_));
    ProjectSummary s;
    MV_TRY(s.id, text_column(st.get(), 0));
    MV_TRY(s.title, text_column(st.get(), 1));
    int t = sqlite3_column_type(st.get(), 2);
    if (t != SQLITE_INTEGER)
      return fail(fmt::format("invalid column type {} at index: 2, name: updated_at", sqlite_type_name(t)));
    s.updated_at = sqlite3_column_int64(st.get(), 2);
    out.push_back(std::move(s));
  }
  return out;
}

Result<void> Store::delete_project(std::string_view id) {
  Statement st(db_, kDelete);
  MV_TRY_VOID(st.ok());
  MV_TRY_VOID(st.bind(1, id));
  if (st.step() != SQLITE_DONE) return fail(sqlite_error(db_));
  return {};
}

Result<fs::path> Store::asset_path(std::string_view asset_id) const { return asset_file(assets_dir_, asset_id); }

// Leading components are compared: with assets at /s/assets, the target /s/assets/x.mp4 exhausts
// the asset path and is refused, while /s/assets2/x differs at "assets2" and is allowed.
Result<void> Store::check_output_path(const fs::path& out) const {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(out, ec), ec);
  const fs::path store_dir = assets_dir_.parent_path();
  auto refuse = [&]() -> Result<void> {
    return fail(fmt::format("refusing to write {}: it is part of the project store at {}", out.string(),
                            store_dir.string()));
  };
  // Inside the asset folder (or the folder itself), by path after links.
  const fs::path assets = fs::weakly_canonical(fs::absolute(assets_dir_, ec), ec);
  auto a = assets.begin();
  auto t = target.begin();
  for (; a != assets.end() && t != target.end() && *a == *t; ++a, ++t) {
  }
  if (!assets.empty() && a == assets.end()) return refuse();
  // The database and its journals, by path and, when the output exists, by file identity
  // (a hard link is the same file under another name).
  struct stat out_st {};
  // stat follows links; matching device and inode catches a hard link to the database under
  // another name, which path comparison misses.
  const bool out_exists = ::stat(out.c_str(), &out_st) == 0;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const fs::path db = store_dir / (std::string("projects.db") + suffix);
    if (fs::weakly_canonical(fs::absolute(db, ec), ec) == target) return refuse();
    struct stat db_st {};
    if (out_exists && ::stat(db.c_str(), &db_st) == 0 && db_st.st_dev == out_st.st_dev && db_st.st_ino == out_st.st_ino)
      return refuse();
  }
  return {};
}

// An empty extension gives a name ending in a dot.
Result<std::string> Store::put_asset(std::string_view extension, std::span<const uint8_t> bytes) {
  // The extension is kept as given (its case, or empty), but it may not leave the folder.
  if (extension.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return fail(fmt::format("invalid asset extension \"{}\"", extension));
  std::string name = new_unique_id() + "." + std::string(extension);
  fs::path path = assets_dir_ / name;
  // O_EXCL makes the open fail rather than overwrite a file that already has this name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(os_text(errno));
  size_t done = 0;
  // Short writes continue from `done`; EINTR retries, and a zero-byte write is reported as EIO so
  // the loop cannot spin.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(path.c_str());  // no half-written asset is left behind
      return fail(os_text(err));
    }
    done += static_cast<size_t>(n);
  }
  // close may report a deferred write error, so the file is removed then too.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(path.c_str());
    return fail(os_text(err));
  }
  return name;
}

// The asset id takes the source's extension when it is plain, else "png" or "mp4"; the display
// name falls back to "backdrop" when the source has no usable or UTF-8 final component.
Result<BackgroundVideoMeta> Store::import_backdrop_file(const fs::path& source, bool is_image) {
  std::string ext = asset_extension_for(source, is_image ? "png" : "mp4");
  std::string asset_id = new_unique_id() + "." + ext;
  auto copied = util::copy_file_bounded(source, assets_dir_ / asset_id, kMaxAssetFileBytes);
  if (!copied)
    return fail(std::move(copied).error().context(fmt::format("copying backdrop {}", source.string())));
  if (copied->over_limit)
    return fail(fmt::format("backdrop file {} is larger than the limit of {}", source.string(),
                            util::size_limit_text(kMaxAssetFileBytes)));
  auto name = final_component(source);
  std::string display = name && is_valid_utf8(*name) ? *name : "backdrop";
  auto meta = backdrop_meta_for_asset(*this, asset_id, display, is_image);
  // The size is checked only when probing succeeded.
  Result<void> drawable = meta ? check_backdrop_size(display, meta->width, meta->height) : Result<void>{};
  // A file the renderer could never draw leaves the asset folder as it was.
  if (!meta || !drawable) {
    discard_asset(asset_id);
    if (!drawable) return fail(std::move(drawable).error());
  }
  // When probing failed, this returns the probe's error after the file is discarded.
  return meta;
}

void Store::discard_asset(std::string_view asset_id) {
  auto file = asset_path(asset_id);
  // An id that is not a plain file name is skipped silently.
  if (!file) return;
  std::error_code ignored;
  fs::remove(*file, ignored);
}

// Each side is limited on its own: 16384x16384 passes, 16385x10 fails, and 0x0 means the probe
// found no picture.
Result<void> check_backdrop_size(const std::string& name, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return fail(fmt::format("{} holds no picture that can be read (its size reads as {}x{})", name, width, height));
  if (width > kMaxBackdropSide || height > kMaxBackdropSide)
    return fail(fmt::format("{} is {}x{}, larger than the {}x{} the renderer takes", name, width, height,
                            kMaxBackdropSide, kMaxBackdropSide));
  return {};
}

Result<BackgroundVideoMeta> backdrop_meta_for_asset(const Store& store, std::string asset_id,
                                                    std::string display_name, bool is_image) {
  MV_TRY(fs::path path, store.asset_path(asset_id));
  MV_TRY(VideoProbe probe, probe_video(path));
  BackgroundVideoMeta m;
  m.name = std::move(display_name);
  m.asset_id = std::move(asset_id);
  // Images get duration 0 whatever the probe reports.
  m.duration_sec = is_image ? 0.0 : probe.duration_sec;
  m.width = probe.width;
  m.height = probe.height;
  m.kind = is_image ? BackdropKind::Image : BackdropKind::Video;
  return m;
}

}  // namespace melvox::model

/*
 * Tests the project store end to end: opening creates an `assets` folder, an `exports` folder and
 * a SQLite `projects.db` in WAL mode. The tests then check saving, loading, listing, deleting,
 * asset naming, backdrop import and output-path refusal against that layout. Helpers open a store,
 * read files byte for byte, and run SQL through a separate sqlite connection, so tests can inspect
 * or damage the database behind the store's back. Media tests make their inputs with the ffmpeg
 * tool and skip without it. One test forks a writer and kills it mid-save to check that committed
 * rows survive.
 */
#include "model/store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "model/ids.hpp"
#include "temp_dir.hpp"
#include "util/clock.hpp"

namespace fs = std::filesystem;
namespace m = melvox::model;
using melvox::testing_support::TempDir;

namespace {

// A failed open is recorded as a non-fatal test failure carrying the whole error chain, instead of
// being returned to the caller.
m::Store open_store(const fs::path& dir) {
  auto s = m::Store::open(dir);
  if (!s) ADD_FAILURE() << s.error().chain();
  return std::move(*s);
}

// Runs one statement on the store's database through a connection of its own.
std::string raw_sql(const fs::path& db, const std::string& sql) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  std::string out;
  char* err = nullptr;
  // The callback appends every column of every row with no separator, and writes NULL as "NULL".
  // So `count(*) || title` over one row reads "1Second", and a statement that returns no rows
  // yields "".
  sqlite3_exec(
      c, sql.c_str(),
      [](void* o, int n, char** v, char**) {
        for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += v[i] ? v[i] : "NULL";
        return 0;
      },
      &out, &err);
  // An error replaces anything already collected with "ERR " plus sqlite's message, so a test
  // compares one string either way.
  if (err) {
    out = std::string("ERR ") + err;
    sqlite3_free(err);
  }
  sqlite3_close(c);
  return out;
}

// Binary mode and a whole-buffer read keep embedded zero bytes, which the asset test relies on.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(Store, OpenCreatesTheLayoutAndReopenKeepsRows) {
  TempDir tmp;
  // Neither `a` nor `b` exists yet, so open must create every missing parent folder as well.
  fs::path dir = tmp / "a/b/store";
  {
    // The store closes at the end of this block, so the reopen below reads only what reached the
    // disk.
    m::Store s = open_store(dir);
    EXPECT_TRUE(fs::is_directory(dir / "assets"));
    EXPECT_TRUE(fs::is_directory(dir / "exports"));
    EXPECT_TRUE(fs::is_regular_file(dir / "projects.db"));
    EXPECT_EQ(s.assets_dir(), dir / "assets");
    EXPECT_EQ(s.exports_dir(), dir / "exports");
    ASSERT_TRUE(s.list().has_value());
    EXPECT_TRUE(s.list()->empty());
    ASSERT_TRUE(s.save(m::default_project("keep")).has_value());
    // The journal mode is read through a second connection, which shows that WAL is a property of
    // the file and not only of the store's own connection.
    EXPECT_EQ(raw_sql(dir / "projects.db", "PRAGMA journal_mode"), "wal");
  }
  m::Store again = open_store(dir);
  auto p = again.load("keep");
  ASSERT_TRUE(p.has_value() && p->has_value());
  EXPECT_EQ((*p)->title, "Untitled");
  // The schema text is compared exactly, so any change to the whitespace of the CREATE statement
  // breaks this check.
  EXPECT_EQ(raw_sql(dir / "projects.db", "SELECT sql FROM sqlite_master WHERE name = 'projects'"),
            "CREATE TABLE projects (\n                id TEXT PRIMARY KEY,\n                title TEXT NOT NULL,\n"
            "                json TEXT NOT NULL,\n                updated_at INTEGER NOT NULL\n            )");
  EXPECT_EQ(raw_sql(dir / "projects.db", "SELECT count(*) FROM sqlite_master"), "2");  // the table and its key
}

TEST(Store, OpenFailuresLeaveExistingFilesAlone) {
  TempDir tmp;
  // The store folder is a file.
  std::ofstream(tmp / "plain") << "mine";
  auto r = m::Store::open(tmp / "plain");
  ASSERT_FALSE(r.has_value());
  // `message()` is only the outermost context; `chain()` appends the underlying cause after ": ".
  EXPECT_EQ(r.error().message(), "creating store root " + (tmp / "plain").string());
  EXPECT_EQ(r.error().chain(), "creating store root " + (tmp / "plain").string() + ": not a directory");
  EXPECT_EQ(slurp(tmp / "plain"), "mine");

  // `assets` is a file: the bare error.
  fs::create_directories(tmp / "s1");
  std::ofstream(tmp / "s1/assets") << "x";
  auto a = m::Store::open(tmp / "s1");
  ASSERT_FALSE(a.has_value());
  // Unlike the root case, a file in place of `assets` produces a single message with no context
  // wrapped around it.
  EXPECT_EQ(a.error().messages().size(), 1u);

  // projects.db is not a database: the schema statement's error; the file is untouched.
  fs::create_directories(tmp / "s2");
  std::ofstream(tmp / "s2/projects.db") << "just some text that is long enough to be read as a header of a file\n";
  std::string before = slurp(tmp / "s2/projects.db");
  auto d = m::Store::open(tmp / "s2");
  ASSERT_FALSE(d.has_value());
  // The chain is sqlite's message alone, and the check after it shows that open wrote nothing into
  // the foreign file.
  EXPECT_EQ(d.error().chain(), "file is not a database");
  EXPECT_EQ(slurp(tmp / "s2/projects.db"), before);

  // projects.db is a directory.
  fs::create_directories(tmp / "s3/projects.db");
  auto e = m::Store::open(tmp / "s3");
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().chain(), "unable to open database file");
}

// A name beginning with "file:" and containing "?mode=ro" is used as a literal folder name, not as
// a SQLite URI. The save succeeds, which a read-only open would refuse, and the database lands in
// a folder of exactly that name.
TEST(Store, PathBeginningWithFileIsJustAPath) {
  TempDir tmp;
  fs::path cwd = fs::current_path();
  // The relative path resolves inside the temp folder. The old directory is restored before
  // TempDir removes the folder.
  fs::current_path(tmp.path());
  {
    auto s = m::Store::open("file:store?mode=ro");
    ASSERT_TRUE(s.has_value()) << s.error().chain();
    EXPECT_TRUE(s->save(m::default_project("x")).has_value());
  }
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_regular_file(tmp / "file:store?mode=ro/projects.db"));
}

TEST(Store, LoadTellsAbsentFromBrokenAndDamaged) {
  TempDir tmp;
  m::Store s = open_store(tmp.path());
  // `load` returns an error for failure and an empty optional for absence, so the two cases stay
  // distinct.
  auto none = s.load("never");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  ASSERT_TRUE(s.save(m::default_project("gone")).has_value());
  ASSERT_TRUE(s.delete_project("gone").has_value());
  EXPECT_FALSE(s.load("gone")->has_value());
  EXPECT_TRUE(s.delete_project("gone").has_value());  // deleting nothing succeeds

  // A damaged document fails with the reader's message; the row stays as it was and still lists.
  ASSERT_EQ(raw_sql(tmp / "projects.db",
                    "INSERT INTO projects VALUES ('bad', 'Bad', '{\"id\":\"bad\",\"title\":\"t\",\"title\":\"u\"}', 5)"),
            "");
  auto bad = s.load("bad");
  ASSERT_FALSE(bad.has_value());
  // The JSON reader rejects repeated keys. Its message passes through as the top message, and the
  // row is neither repaired nor removed.
  EXPECT_EQ(bad.error().message(), "duplicate field `title` at line 1 column 33");
  auto list = s.list();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  // `list` reads only id, title and updated_at, never the json column, so a damaged document still
  // appears in the list.
  EXPECT_EQ((*list)[0], (m::ProjectSummary{"bad", "Bad", 5}));
  EXPECT_EQ(raw_sql(tmp / "projects.db", "SELECT json FROM projects"), R"({"id":"bad","title":"t","title":"u"})");

  // A row of another shape fails the whole list.
  raw_sql(tmp / "projects.db", "INSERT INTO projects VALUES ('n', X'41', '{}', 9)");
  auto shaped = s.list();
  ASSERT_FALSE(shaped.has_value());
  // X'41' is stored as a blob. The reader needs text for `title`, so one bad row fails the whole
  // list instead of being skipped.
  EXPECT_EQ(shaped.error().message(), "invalid column type Blob at index: 1, name: title");

  // A failing database is an error, not "not found".
  raw_sql(tmp / "projects.db", "DROP TABLE projects");
  // The store's open connection sees the dropped table, and every operation then fails with
  // sqlite's error.
  auto broken = s.load("bad");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message(), "no such table: projects");
  EXPECT_FALSE(s.save(m::default_project("x")).has_value());
  EXPECT_FALSE(s.list().has_value());
  EXPECT_FALSE(s.delete_project("x").has_value());
}

TEST(Store, SaveStampsACopyAndUpserts) {
  TempDir tmp;
  m::Store s = open_store(tmp.path());
  m::Project p = m::default_project("p");
  int64_t before = melvox::now_ms();
  ASSERT_TRUE(s.save(p).has_value());
  int64_t after = melvox::now_ms();
  // `save` stamps its own copy, so the caller's timestamps stay 0.
  EXPECT_EQ(p.created_at, 0);  // the caller's value is untouched
  EXPECT_EQ(p.updated_at, 0);
  m::Project stored = **s.load("p");
  EXPECT_GE(stored.updated_at, before);
  EXPECT_LE(stored.updated_at, after);
  // A created_at of 0 is set to the same stamp as updated_at. A nonzero created_at, as in the
  // second save, is kept.
  EXPECT_EQ(stored.created_at, stored.updated_at);
  EXPECT_EQ(raw_sql(tmp / "projects.db", "SELECT updated_at FROM projects"), std::to_string(stored.updated_at));
  // The json column is the serialized stamped project, so the timestamps live in the document as
  // well as in the column.
  EXPECT_EQ(raw_sql(tmp / "projects.db", "SELECT json FROM projects"), m::serialize_project(stored));

  p.created_at = 1000;
  p.title = "Second";
  ASSERT_TRUE(s.save(p).has_value());
  m::Project second = **s.load("p");
  EXPECT_EQ(second.created_at, 1000);
  EXPECT_EQ(second.title, "Second");
  // Two saves of the same id leave one row holding the later title, so the second save replaced
  // the first.
  EXPECT_EQ(raw_sql(tmp / "projects.db", "SELECT count(*) || title FROM projects"), "1Second");
}

TEST(Store, ListIsNewestFirst) {
  TempDir tmp;
  m::Store s = open_store(tmp.path());
  for (const char* id : {"one", "two", "three"}) {
    m::Project p = m::default_project(id);
    p.title = std::string("T-") + id;
    ASSERT_TRUE(s.save(p).has_value());
    // The 3 ms pause gives each save a distinct millisecond stamp; otherwise the newest-first
    // order could tie.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  auto ids = [&] {
    std::string out;
    auto rows = s.list();
    for (const auto& row : *rows) out += row.id + " ";
    return out;
  };
  EXPECT_EQ(ids(), "three two one ");
  EXPECT_EQ((*s.list())[0].title, "T-three");
  // Saving "one" again restamps it, which moves it to the front.
  ASSERT_TRUE(s.save(**s.load("one")).has_value());
  EXPECT_EQ(ids(), "one three two ");
  // The summary serializes its fields in the order id, title, then one starting with "u".
  EXPECT_EQ(m::serialize_project_summary((*s.list())[2]).substr(0, 30), R"({"id":"two","title":"T-two","u)");
}

TEST(Store, PutAssetNamesFilesByFreshIds) {
  TempDir tmp;
  m::Store s = open_store(tmp.path());
  std::vector<uint8_t> bytes = {1, 2, 3, 0, 255};
  auto wav = s.put_asset("WAV", bytes);
  ASSERT_TRUE(wav.has_value());
  // The extension is appended after a dot exactly as given, keeping its case.
  EXPECT_TRUE(wav->ends_with(".WAV"));
  // Exactly three characters follow the first dot, so the generated name part contains no dot.
  EXPECT_EQ(wav->size(), wav->find('.') + 4);
  EXPECT_EQ(slurp(tmp / "assets" / *wav), std::string("\x01\x02\x03\x00\xff", 5));
  // An empty extension still adds the dot, and each call draws a new id, so two names never
  // collide.
  auto bare = s.put_asset("", bytes);
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->back(), '.');
  EXPECT_NE(*bare, *wav);
  // Extensions containing path separators are refused before anything is written. The count below
  // confirms that only the two accepted files exist.
  for (std::string bad : {"/../../x", "a/b", "a\\b"}) EXPECT_FALSE(s.put_asset(bad, bytes).has_value()) << bad;
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "assets"), fs::directory_iterator()), 2);

  // Deleting a project leaves its assets.
  m::Project p = m::default_project("p");
  p.audio = m::AudioMeta{"song", *wav, 1.0};
  ASSERT_TRUE(s.save(p).has_value());
  ASSERT_TRUE(s.delete_project("p").has_value());
  EXPECT_TRUE(fs::exists(tmp / "assets" / *wav));
}

TEST(Store, AssetIdsAreBareFileNames) {
  TempDir tmp;
  m::Store s = open_store(tmp.path());
  // Only a single plain file name maps to a path inside `assets`. "abc." passes, while empty, dot
  // names, separators and an embedded zero byte are refused.
  EXPECT_EQ(*s.asset_path("abc.mp3"), tmp / "assets/abc.mp3");
  EXPECT_TRUE(s.asset_path("abc.").has_value());
  for (std::string bad : std::vector<std::string>{"", ".", "..", "../projects.db", "/etc/passwd", "a/b", "a\\b",
                                                  std::string("a\0b", 3)}) {
    auto r = s.asset_path(bad);
    EXPECT_FALSE(r.has_value()) << bad;
    // Backdrop metadata applies the same asset-id check, so it refuses each of these names too.
    EXPECT_FALSE(m::backdrop_meta_for_asset(s, bad, "n", true).has_value()) << bad;
  }
  EXPECT_EQ(s.asset_path("../x").error().message(), "invalid asset id \"../x\": not a plain file name");

  struct Case {
    const char* name;
    const char* ext;
  };
  // `asset_extension_for` takes the text after the last dot of the final path component. A
  // trailing slash is ignored, so "/x/song.mp3/" gives "mp3", and a dot in a directory does not
  // count, so "dir.d/file" falls back. Other inputs also fall back to "mp4": a leading-dot name,
  // "..", a space, non-ASCII bytes, or 17 characters. Sixteen characters pass, and "clip." gives
  // "".
  const Case cases[] = {{"Sunset.JPG", "JPG"},        {"/x/y/clip", "mp4"},         {"clip.", ""},
                        {".hidden", "mp4"},           {"..", "mp4"},                {"/x/a.b.webm", "webm"},
                        {"a.tar gz", "mp4"},          {"a.12345678901234567", "mp4"}, {"a.1234567890123456", "1234567890123456"},
                        {"a.m\xC3\xA4", "mp4"},       {"dir.d/file", "mp4"},        {"/x/song.mp3/", "mp3"}};
  for (const auto& c : cases) EXPECT_EQ(m::asset_extension_for(c.name, "mp4"), c.ext) << c.name;
}

// Each test gets a 48x32 JPEG, a one-second 32x16 H.264 MP4 saved as `clip` with no extension, and
// a text file. The tests are skipped when ffmpeg cannot run.
class StoreMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!melvox::testing_support::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg tool";
    ASSERT_TRUE(melvox::testing_support::ffmpeg_make("-f lavfi -i color=c=red:s=48x32 -frames:v 1 -f mjpeg",
                                                     tmp / "Sunset.JPG"));
    ASSERT_TRUE(melvox::testing_support::ffmpeg_make(
        "-f lavfi -i testsrc=size=32x16:rate=10:duration=1 -c:v libx264 -pix_fmt yuv420p -f mp4", tmp / "clip"));
    std::ofstream(tmp / "notes.txt") << "hello\n";
  }
  TempDir tmp;
};

TEST_F(StoreMedia, ImportBackdropFile) {
  m::Store s = open_store(tmp / "store");
  // The second argument says whether the file is an image; the image's size is read from the
  // picture.
  auto img = s.import_backdrop_file(tmp / "Sunset.JPG", true);
  ASSERT_TRUE(img.has_value()) << img.error().chain();
  EXPECT_TRUE(img->asset_id.ends_with(".JPG"));
  EXPECT_EQ(img->name, "Sunset.JPG");
  EXPECT_EQ(img->duration_sec, 0.0);
  EXPECT_EQ(img->kind, m::BackdropKind::Image);
  EXPECT_EQ(img->width, 48u);
  EXPECT_EQ(img->height, 32u);
  EXPECT_EQ(slurp(tmp / "store/assets" / img->asset_id), slurp(tmp / "Sunset.JPG"));

  // `clip` has no extension, so the asset falls back to ".mp4".
  auto vid = s.import_backdrop_file(tmp / "clip", false);
  ASSERT_TRUE(vid.has_value()) << vid.error().chain();
  EXPECT_TRUE(vid->asset_id.ends_with(".mp4"));
  EXPECT_EQ(vid->name, "clip");
  EXPECT_EQ(vid->kind, m::BackdropKind::Video);
  EXPECT_NEAR(vid->duration_sec, 1.0, 0.05);

  auto missing = s.import_backdrop_file(tmp / "absent.png", true);
  ASSERT_FALSE(missing.has_value());
  // A missing source fails at the copy step, with the source path in the message.
  EXPECT_EQ(missing.error().message(), "copying backdrop " + (tmp / "absent.png").string());

  // Not a video: the probe's error, and the copy is gone again.
  auto text = s.import_backdrop_file(tmp / "notes.txt", false);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().messages().size(), 1u);
  size_t txt = 0;
  for (const auto& e : fs::directory_iterator(tmp / "store/assets")) txt += e.path().extension() == ".txt";
  EXPECT_EQ(txt, 0u);
}

// A PNG whose header claims any size, with one empty data chunk.
std::string png_claiming(uint32_t w, uint32_t h) {
  // This computes the checksum each chunk carries over its type and data, bit by bit.
  auto crc32 = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      // `0u - (c & 1u)` is all ones only when the low bit is set, so the mask is applied without a
      // branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  // Writes the four bytes most significant first, the byte order the chunk lengths and sizes use.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // A chunk is its data length, its type, its data, then the checksum of type plus data.
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  // The header holds only the claimed width and height followed by fixed bytes, so any size can be
  // claimed without real pixel data.
  const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
         chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

// What the renderer could never draw is refused at import and leaves the asset folder as it
// was: no picture at all (0x0), a sound with no picture stream, a size past the renderer's.
TEST_F(StoreMedia, BackdropsTheRendererCannotTakeAreRefused) {
  std::ofstream(tmp / "bog.jpg") << "this is no picture";
  ASSERT_TRUE(melvox::testing_support::ffmpeg_make("-f lavfi -i sine=duration=0.5 -c:a aac -f mp4", tmp / "sound.mp4"));
  std::ofstream(tmp / "huge.png", std::ios::binary) << png_claiming(100000, 100000);
  // This is one pixel wider than the limit; the expected message shows that limit as 16384.
  std::ofstream(tmp / "wide.png", std::ios::binary) << png_claiming(m::kMaxBackdropSide + 1, 16);
  struct Case {
    const char* file;
    bool is_image;
    std::string message;  // empty: any refusal
  } cases[] = {
      {"bog.jpg", true, "bog.jpg holds no picture that can be read (its size reads as 0x0)"},
      {"sound.mp4", false, "no video stream"},
      {"huge.png", true, ""},
      {"wide.png", true, "wide.png is 16385x16, larger than the 16384x16384 the renderer takes"},
  };
  m::Store s = open_store(tmp / "store");
  for (const auto& c : cases) {
    auto r = s.import_backdrop_file(tmp / c.file, c.is_image);
    ASSERT_FALSE(r.has_value()) << c.file << " was accepted as " << r->width << "x" << r->height;
    if (!c.message.empty()) EXPECT_EQ(r.error().message(), c.message) << c.file;
    // Emptiness is checked after every case, so a copy left behind by any one refusal fails that
    // case.
    EXPECT_TRUE(fs::is_empty(tmp / "store/assets")) << c.file;
  }
}

// A writer killed in the middle of its saves leaves every committed project readable.
TEST(Store, KilledWriterLosesNothingCommitted) {
  TempDir tmp;
  { open_store(tmp.path()); }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child saves in an endless loop and reports each save on the pipe only after `save`
  // returned, so every reported line is a committed save.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto s = m::Store::open(tmp.path());
    if (!s) _exit(3);
    m::Project p = m::default_project("");
    // Fifty lines of 200 characters make each document large, so a kill is likely to land during a
    // write.
    p.lines.resize(50, m::LyricLine{"l", std::string(200, 'x'), m::LineKind::Verse, 1.0, 2.0});
    for (int i = 0;; ++i) {
      // Forty ids are cycled, so later saves overwrite earlier rows rather than only adding new
      // ones.
      p.id = "p" + std::to_string(i % 40);
      p.title = "save " + std::to_string(i);
      if (!s->save(p)) _exit(4);
      std::string line = p.id + " " + p.title + "\n";
      if (write(fds[1], line.data(), line.size()) < 0) _exit(5);
    }
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  std::map<std::string, int> last;  // id -> last committed save number
  char buf[128];
  int reported = 0;
  // At least 300 reports are read before the kill; with 40 ids cycling, every id has been reported
  // by then.
  while (reported < 300 && fgets(buf, sizeof buf, in)) {
    char id[32];
    int n;
    if (sscanf(buf, "%31s save %d", id, &n) == 2) last[id] = n;
    ++reported;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Saves that finished after the last line we read are committed too.
  while (fgets(buf, sizeof buf, in)) {
    char id[32];
    int n;
    if (sscanf(buf, "%31s save %d", id, &n) == 2) last[id] = n;
  }
  fclose(in);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own with " << status;
  ASSERT_GE(reported, 300);

  m::Store s = open_store(tmp.path());
  for (const auto& [id, n] : last) {
    auto p = s.load(id);
    ASSERT_TRUE(p.has_value()) << p.error().chain();
    ASSERT_TRUE(p->has_value()) << id;
    // Titles read "save N", so the text after the first five characters is N.
    int stored = std::stoi((*p)->title.substr(5));
    EXPECT_GE(stored, n) << id;  // at least the last reported save, maybe one more
    EXPECT_EQ((*p)->lines.size(), 50u);
  }
  auto list = s.list();
  ASSERT_TRUE(list.has_value());
  // Exactly the reported ids exist, so the kill neither lost a row nor left a partial one.
  EXPECT_EQ(list->size(), last.size());
  EXPECT_EQ(raw_sql(tmp / "projects.db", "PRAGMA integrity_check"), "ok");
}

}  // namespace

// An output path that is the store's own file, after links, is refused; anything else is not.
TEST(Store, OutputPathsOntoTheStoreAreRefused) {
  TempDir tmp;
  m::Store s = open_store(tmp / "store");
  const fs::path db = tmp / "store/projects.db";
  std::ofstream(tmp / "store/assets/song.wav") << "song";
  fs::create_symlink(db, tmp / "link.png");
  fs::create_symlink(tmp / "store/assets", tmp / "assets-link");
  ASSERT_EQ(::link(db.c_str(), (tmp / "hard.png").c_str()), 0);
  fs::create_directories(tmp / "sub");
  // Refused paths include the WAL and journal sidecars, paths through "." and "..", symbolic and
  // hard links to the database, and anything in `assets` including the folder itself. A path
  // through a link to `assets` is refused too.
  const std::vector<fs::path> refused = {
      db, tmp / "store/projects.db-wal", tmp / "store/projects.db-journal", tmp / "store/./projects.db",
      tmp / "sub/../store/projects.db", tmp / "link.png", tmp / "hard.png", tmp / "store/assets/song.wav",
      tmp / "store/assets/new.png", tmp / "store/assets", tmp / "assets-link/new.png"};
  for (const auto& p : refused) {
    auto r = s.check_output_path(p);
    ASSERT_FALSE(r.has_value()) << p;
    EXPECT_EQ(r.error().message(), "refusing to write " + p.string() + ": it is part of the project store at " +
                                       (tmp / "store").string());
  }
  // Allowed paths include the exports folder, names that merely begin with "projects.db", paths
  // under folders that do not exist, and relative names.
  for (const fs::path& p : {tmp / "out.png", tmp / "store/exports/video.mp4", tmp / "store/projects.db.png",
                            tmp / "missing/dir/x.png", fs::path("relative.png")})
    EXPECT_TRUE(s.check_output_path(p).has_value()) << p;
}

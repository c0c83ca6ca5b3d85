// Bounded copies into the store: pipes and devices that never end are cut at the limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "util/files.hpp"

using namespace melvox;
namespace fs = std::filesystem;

namespace {

// A fresh directory from mkdtemp, which replaces the XXXXXX with unique characters. The whole tree
// is removed on destruction, so each test's copies go with it.
struct Dir {
  fs::path path;
  Dir() {
    std::string t = (fs::temp_directory_path() / "melvox-files-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~Dir() { fs::remove_all(path); }
};

// Returns the whole file as bytes; a missing file gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Ten bytes with limit 10 fit exactly, and limit 9 is over. /dev/zero is cut at 1 MiB and counts
// as over. /dev/null with limit 0 gives an empty copy that is not over.
TEST(CopyFileBounded, CopiesUpToTheLimitAndRefusesMore) {
  Dir d;
  std::ofstream(d.path / "src", std::ios::binary) << "0123456789";
  struct Case {
    fs::path from;
    uint64_t limit;
    bool over;
  } cases[] = {
      {d.path / "src", 10, false},
      {d.path / "src", 9, true},
      {"/dev/zero", 1 << 20, true},  // never ends
      {"/dev/null", 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path to = d.path / ("copy" + std::to_string(n++));
    auto r = util::copy_file_bounded(c.from, to, c.limit);
    ASSERT_TRUE(r.has_value()) << c.from << ": " << r.error().message();
    EXPECT_EQ(r->over_limit, c.over) << c.from;
    EXPECT_EQ(fs::exists(to), !c.over) << c.from;  // nothing is kept past the limit
    if (!c.over && c.from == d.path / "src") EXPECT_EQ(slurp(to), "0123456789");
  }
}

// The destination must not exist beforehand. The copy fails with the system's error text and
// leaves the taken file unchanged.
TEST(CopyFileBounded, NeverReplacesAFileAndFailsWithTheSystemText) {
  Dir d;
  std::ofstream(d.path / "src", std::ios::binary) << "new";
  std::ofstream(d.path / "taken", std::ios::binary) << "mine";
  auto r = util::copy_file_bounded(d.path / "src", d.path / "taken", 100);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "file exists");
  EXPECT_EQ(slurp(d.path / "taken"), "mine");

  r = util::copy_file_bounded(d.path / "missing", d.path / "x", 100);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "no such file or directory");
  // A directory opens but does not read; no empty copy stays behind.
  r = util::copy_file_bounded(d.path, d.path / "y", 100);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "is a directory");
  EXPECT_FALSE(fs::exists(d.path / "y"));
}

// 4 << 20 is 4 MiB and 2 << 30 is 2 GiB. 1536 is 1.5 KiB, not a whole unit, so it stays in bytes.
TEST(SizeLimitText, NamesTheLargestWholeUnit) {
  EXPECT_EQ(util::size_limit_text(uint64_t{4} << 20), "4 MiB");
  EXPECT_EQ(util::size_limit_text(uint64_t{2} << 30), "2 GiB");
  EXPECT_EQ(util::size_limit_text(1536), "1536 bytes");
}

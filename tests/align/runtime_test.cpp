/*
 * Checks how resolve_align_runtime and its command-line and desktop entry points find the
 * interpreter, the venv site-packages, the service script and the model folder. Each test builds a
 * throwaway resource folder through Layout. Its resolver maps relative names into that folder, and
 * its lookup answers environment queries from a private map, so the real environment and any real
 * install stay untouched. The tests cover the full bundled layout, each failure message in the
 * order the checks run, overrides mixed with bundled files, the Windows and Unix layouts, shipped
 * models, verbatim prefix stripping, the search relative to the executable and the desktop entry's
 * data folder error.
 */
#include "align/runtime.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "model/temp_dir.hpp"

namespace melvox::align {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A resource folder built file by file, and an environment given as a map.
struct Layout {
  // Every path the resolver hands back lies under dir.path(), so each Layout is isolated from the
  // others.
  TempDir dir;
  // An absent key means the variable is unset, while an empty string counts as set, as the empty
  // override cases show.
  std::map<std::string, std::string> env;

  // Creates any missing parent folders, then writes one byte so the path exists as a regular file;
  // the content never matters.
  void file(const std::string& rel) {
    fs::create_directories((dir.path() / rel).parent_path());
    std::ofstream(dir.path() / rel) << "x";
  }
  void folder(const std::string& rel) { fs::create_directories(dir.path() / rel); }
  // The base is captured by value, so the returned resolver does not point back into this Layout.
  ResourceResolver resolver() const {
    fs::path base = dir.path();
    return [base](std::string_view rel) { return resolve_in_base_dir(base, rel); };
  }
  // Copies env when called, so a later change to l.env only reaches lookups built afterwards;
  // resolve() builds a fresh one on each call, which is how one test changes TOVRA_ALIGN_MODELS
  // between two resolves.
  EnvLookup lookup() const {
    auto copy = env;
    return [copy](const char* name) -> std::optional<std::string> {
      auto it = copy.find(name);
      if (it == copy.end()) return std::nullopt;
      return it->second;
    };
  }
  // Passes "/data" as the data folder, so models default to "/data/models" unless they are
  // overridden or shipped.
  Result<AlignRuntime> resolve() const { return resolve_align_runtime(resolver(), "/data", lookup()); }
  // The whole Unix layout with one site-packages folder.
  void full() {
    file("align-service/runtime/python/bin/python3");
    folder("align-service/runtime/venv/lib/python3.11/site-packages");
    file("align-service/align_server.py");
  }
};

// With no overrides, every path comes from the resource folder, and models fall back to the data
// folder because no shipped model hub exists.
TEST(AlignRuntime, FullResourceLayout) {
  Layout l;
  l.full();
  auto rt = l.resolve();
  ASSERT_TRUE(rt) << rt.error().message();
  auto svc = l.dir.path() / "align-service";
  EXPECT_EQ(rt->python, svc / "runtime/python/bin/python3");
  EXPECT_EQ(rt->site_packages, svc / "runtime/venv/lib/python3.11/site-packages");
  EXPECT_EQ(rt->script, svc / "align_server.py");
  EXPECT_EQ(rt->models, fs::path("/data/models"));
  EXPECT_FALSE(rt->resource_models);
}

// Each case arranges a fresh Layout and expects exactly one message. Because resolution stops at
// the first failed check, these cases also fix the order of the checks: interpreter (override
// before bundled), then venv, then site-packages, then script.
TEST(AlignRuntime, FailureMessagesInOrder) {
  struct Case {
    const char* name;
    std::function<void(Layout&)> arrange;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"nothing at all: only the interpreter is reported", [](Layout&) {},
       "No bundled Python interpreter found (align-service/runtime/python). Build it with "
       "align-service/setup-runtime.sh, or set TOVRA_ALIGN_PYTHON for dev."},
      {"missing override interpreter wins over a bundled one",
       [](Layout& l) {
         // full() supplies a bundled interpreter, yet the missing override still fails, so a set
         // override is never quietly replaced by the bundled one.
         l.full();
         l.env["TOVRA_ALIGN_PYTHON"] = "/no/such/python";
       },
       "TOVRA_ALIGN_PYTHON does not exist: /no/such/python"},
      {"empty override counts as set", [](Layout& l) { l.env["TOVRA_ALIGN_PYTHON"] = ""; },
       "TOVRA_ALIGN_PYTHON does not exist: "},
      {"bundled interpreter without venv", [](Layout& l) { l.file("align-service/runtime/python/bin/python3"); },
       "bundled venv not found (align-service/runtime/venv)"},
      {"venv without site-packages",
       [](Layout& l) {
         l.file("align-service/runtime/python/bin/python3");
         // The expected failure shows that none of these three qualifies: python2.7 and pypy3.9
         // are rejected by name, and python3.11 has no site-packages inside it.
         l.folder("align-service/runtime/venv/lib/python2.7/site-packages");
         l.folder("align-service/runtime/venv/lib/pypy3.9/site-packages");
         l.folder("align-service/runtime/venv/lib/python3.11");
       },
       "bundled venv has no site-packages under "},
      {"no script",
       [](Layout& l) {
         l.file("align-service/runtime/python/bin/python3");
         l.folder("align-service/runtime/venv/lib/python3.11/site-packages");
       },
       "Alignment service script not found (align-service/align_server.py). Set TOVRA_ALIGN_SCRIPT for dev."},
      {"missing override script",
       [](Layout& l) {
         // The script override is checked even though full() provides a bundled script.
         l.full();
         l.env["TOVRA_ALIGN_SCRIPT"] = "/no/such/script.py";
       },
       "TOVRA_ALIGN_SCRIPT does not exist: /no/such/script.py"},
      {"empty override script", [](Layout& l) {
         l.full();
         l.env["TOVRA_ALIGN_SCRIPT"] = "";
       },
       "TOVRA_ALIGN_SCRIPT does not exist: "},
  };
  for (const auto& c : cases) {
    Layout l;
    c.arrange(l);
    auto rt = l.resolve();
    ASSERT_FALSE(rt) << c.name;
    std::string expected = c.message;
    // The site-packages message ends with the venv path, which is only known once the temp folder
    // exists, so it is appended here, for example "<tmp>/align-service/runtime/venv".
    if (expected.ends_with("under ")) expected += (l.dir.path() / "align-service/runtime/venv").string();
    EXPECT_EQ(rt.error().message(), expected) << c.name;
  }
}

// An interpreter override skips the bundled venv check entirely and leaves site_packages empty,
// while the script is still taken from the resource folder.
TEST(AlignRuntime, OverridesCombineWithTheResourceFolder) {
  Layout l;
  l.file("align-service/align_server.py");  // no bundled interpreter and no venv at all
  l.file("py/python3");
  l.env["TOVRA_ALIGN_PYTHON"] = (l.dir.path() / "py/python3").string();
  // The models override is used as given, with no check that the folder exists.
  l.env["TOVRA_ALIGN_MODELS"] = "/does/not/exist";
  auto rt = l.resolve();
  ASSERT_TRUE(rt) << rt.error().message();
  EXPECT_EQ(rt->python, l.dir.path() / "py/python3");
  EXPECT_FALSE(rt->site_packages);
  EXPECT_EQ(rt->script, l.dir.path() / "align-service/align_server.py");
  EXPECT_EQ(rt->models, fs::path("/does/not/exist"));
  EXPECT_FALSE(rt->resource_models);

  // An empty models override yields an empty path rather than a fall back to the data folder.
  l.env["TOVRA_ALIGN_MODELS"] = "";
  EXPECT_EQ(l.resolve()->models, fs::path());
}

TEST(AlignRuntime, InterpreterAndSitePackagesLayouts) {
  {  // Windows interpreter only; a venv with both layouts takes Lib/site-packages.
    Layout l;
    // Only python.exe sits at the top of runtime/python, with no bin/python3, so the Windows
    // interpreter layout is chosen.
    l.file("align-service/runtime/python/python.exe");
    l.folder("align-service/runtime/venv/Lib/site-packages");
    l.folder("align-service/runtime/venv/lib/python3.12/site-packages");
    l.file("align-service/align_server.py");
    auto rt = l.resolve();
    ASSERT_TRUE(rt) << rt.error().message();
    EXPECT_EQ(rt->python, l.dir.path() / "align-service/runtime/python/python.exe");
    EXPECT_EQ(rt->site_packages, l.dir.path() / "align-service/runtime/venv/Lib/site-packages");
  }
  {  // A python3.11 folder without site-packages is passed over; exactly "python3" qualifies.
    // Both a versioned name and the bare "python3" name are accepted.
    for (const char* good : {"python3.12", "python3"}) {
      Layout l;
      l.full();
      // Removes the python3.11/site-packages that full() made, so only the folders created below
      // remain.
      fs::remove_all(l.dir.path() / "align-service/runtime/venv/lib");
      l.folder("align-service/runtime/venv/lib/python3.11");
      l.folder(std::string("align-service/runtime/venv/lib/") + good + "/site-packages");
      auto rt = l.resolve();
      ASSERT_TRUE(rt) << good << ": " << rt.error().message();
      EXPECT_EQ(rt->site_packages, l.dir.path() / "align-service/runtime/venv/lib" / good / "site-packages");
    }
  }
}

// A huggingface folder alone is not enough. Only once huggingface/hub exists does models point
// into the resource folder and resource_models become true.
TEST(AlignRuntime, ShippedModelsNeedTheHubFolder) {
  Layout l;
  l.full();
  l.folder("align-service/runtime/models/huggingface");
  EXPECT_FALSE(l.resolve()->resource_models);
  EXPECT_EQ(l.resolve()->models, fs::path("/data/models"));
  l.folder("align-service/runtime/models/huggingface/hub");
  auto rt = l.resolve();
  EXPECT_TRUE(rt->resource_models);
  EXPECT_EQ(rt->models, l.dir.path() / "align-service/runtime/models");
}

// The UNC verbatim form becomes a "\\" network path, and a bare prefix gives an empty path. Other
// paths are left as they are, and the lowercase "unc" form only loses its leading "\\?\".
TEST(AlignRuntime, StripVerbatimPrefix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\\\\?\\C:\\app\\python.exe", "C:\\app\\python.exe"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
      {"\\\\?\\", ""},
      {"C:\\plain", "C:\\plain"},
      {"/usr/bin/python3", "/usr/bin/python3"},
      {"\\\\?\\unc\\lower", "unc\\lower"},  // the UNC form is case-sensitive
  };
  // Compares text through .string(), so the check does not depend on how the platform's path type
  // compares.
  for (const auto& [in, out] : cases) EXPECT_EQ(strip_verbatim_prefix(in).string(), out) << in;
}

TEST(AlignRuntime, CommandLineLooksBesideItsExecutableOnly) {
  Layout l;
  l.full();
  // build/bin/melvox three levels below the service: found through the executable's ancestors.
  fs::path exe = l.dir.path() / "a/b/c/melvox";
  // The first candidate is "../Resources" beside the executable's folder, left unnormalized with
  // the ".." in place, and the list holds at most seven entries.
  auto candidates = cli_candidate_dirs(exe);
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates.front(), l.dir.path() / "a/b/c/../Resources");
  EXPECT_LE(candidates.size(), 7u);
  auto rt = resolve_align_runtime_for_cli("/store", exe, l.lookup());
  ASSERT_TRUE(rt) << rt.error().message();
  // The script is compared with the canonical folder path, so the folder found by the search is
  // canonicalized before it is used.
  EXPECT_EQ(rt->script, fs::canonical(l.dir.path()) / "align-service/align_server.py");
  EXPECT_EQ(rt->models, fs::path("/store/models"));

  // Six folders up is the limit; the working folder is never searched.
  fs::path far = l.dir.path() / "1/2/3/4/5/6/melvox";
  fs::create_directories(far.parent_path());
  fs::path old = fs::current_path();
  // Sets the working folder to the resource folder to show it is not searched. It is restored
  // before the ASSERT below, so a failure cannot leave the process in the temp folder.
  fs::current_path(l.dir.path());
  auto none = resolve_align_runtime_for_cli("/store", far, l.lookup());
  fs::current_path(old);
  ASSERT_FALSE(none);
  // The failure reported is the first check, the missing interpreter.
  EXPECT_TRUE(none.error().message().starts_with("No bundled Python interpreter found")) << none.error().message();
}

TEST(AlignRuntime, DesktopEntryReportsTheDataFolderError) {
  Layout l;
  l.full();
  // An error for the data folder is passed on unchanged, even though the resource folder itself is
  // complete.
  auto failed = resolve_align_runtime_for_app(l.dir.path(), fail("no app data dir"), l.lookup());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no app data dir");
  auto rt = resolve_align_runtime_for_app(l.dir.path(), fs::path("/appdata"), l.lookup());
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->models, fs::path("/appdata/models"));
  // With no resource folder at all, resolution fails.
  EXPECT_FALSE(resolve_align_runtime_for_app(std::nullopt, fs::path("/appdata"), l.lookup()));
}

}  // namespace
}  // namespace melvox::align

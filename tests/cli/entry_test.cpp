// The mode choice of the executable and where the store lives.
#include <gtest/gtest.h>

#include "cli/cli_fixture.hpp"
#include "cli/common.hpp"

namespace melvox::testing {
namespace {

namespace fs = std::filesystem;

TEST(ModeChoice, OnlyTheExactWordRunsTheTool) {
  TempDir dir;
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = dir.path.string();

  auto tool = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(tool.code, 0) << tool.err;
  EXPECT_EQ(tool.out, "(library is empty)\n");

  // Anything else would open the window, which this build does not have.
  for (std::vector<std::string> argv : {std::vector<std::string>{MELVOX_BINARY},
                                        {MELVOX_BINARY, "CLI", "project", "list"},
                                        {MELVOX_BINARY, "--cli", "project", "list"},
                                        {MELVOX_BINARY, "clix"}}) {
    auto r = run_process(argv, opt);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("desktop window is not available"), std::string::npos) << r.err;
  }
}

TEST(StoreRoot, EmptyVariableMeansTheCurrentDirectory) {
  TempDir dir;
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = "";
  opt.cwd = dir.path;
  auto r = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "store" / "projects.db"));
}

TEST(StoreRoot, InvalidUnicodeCountsAsUnset) {
  TempDir dir;
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = (dir.path / "bad\xFF").string();
  opt.env["XDG_DATA_HOME"] = (dir.path / "data").string();
  auto r = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "data" / "com.halvardtrenum.melvox" / "store" / "projects.db"));
  EXPECT_FALSE(fs::exists(dir.path / "bad\xFF"));
}

TEST(StoreRoot, DataDirectoryRules) {
  using cli::store_root_from;
  const char* cfg = R"({"identifier":"com.example.app"})";
  EXPECT_EQ(*store_root_from("/s", "app.json", cfg, "/x", "/h"), fs::path("/s"));
  EXPECT_EQ(*store_root_from("", "app.json", cfg, "/x", "/h"), fs::path(""));
  EXPECT_EQ(*store_root_from(nullptr, "app.json", cfg, "/x", "/h"), fs::path("/x/com.example.app"));
  // A relative XDG_DATA_HOME is ignored.
  EXPECT_EQ(*store_root_from(nullptr, "app.json", cfg, "rel", "/h"), fs::path("/h/.local/share/com.example.app"));
  EXPECT_EQ(*store_root_from(nullptr, "app.json", cfg, nullptr, "/h"), fs::path("/h/.local/share/com.example.app"));
  EXPECT_EQ(store_root_from(nullptr, "app.json", cfg, nullptr, nullptr).error().message(), "no OS data dir");
  EXPECT_EQ(store_root_from(nullptr, "app.json", R"({"id":1})", "/x", "/h").error().message(),
            "app.json has no identifier");
  EXPECT_EQ(store_root_from(nullptr, "app.json", R"({"identifier":7})", "/x", "/h").error().message(),
            "app.json has no identifier");
  EXPECT_EQ(store_root_from(nullptr, "app.json", "{", "/x", "/h").error().message().rfind("parsing app.json: ", 0), 0u);
}

TEST(StoreRoot, UnusableStoreFolderFailsTheCommand) {
  TempDir dir;
  std::ofstream(dir.path / "plain") << "x";
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = (dir.path / "plain").string();
  auto r = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  const std::string prefix = "error: opening store at " + (dir.path / "plain" / "store").string() + ": ";
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_EQ(lines_of(r.err).size(), 1u);
}

TEST(SharedHelpers, KindsPresetsAndNumbers) {
  for (const char* t : {"template", "templates"}) EXPECT_EQ(*cli::parse_component_kind(t), "template");
  for (const char* t : {"background", "backgrounds"}) EXPECT_EQ(*cli::parse_component_kind(t), "background");
  for (const char* t : {"timevisual", "timevisuals", "time-visual", "time-visuals", "hud"})
    EXPECT_EQ(*cli::parse_component_kind(t), "timevisual");
  EXPECT_EQ(cli::parse_component_kind("Template").error().message(),
            "unknown kind `Template` (valid: template, background, timevisual)");
  EXPECT_EQ(*cli::resolution_preset("vertical"), (std::pair<uint32_t, uint32_t>{1080, 1920}));
  EXPECT_EQ(cli::resolution_preset("Square").error().message(),
            "unknown resolution `Square` (valid: landscape, vertical, square)");

  EXPECT_EQ(cli::shortest_f32(19.99f), "19.99");
  EXPECT_EQ(cli::shortest_f32(300.5f), "300.5");
  EXPECT_EQ(cli::shortest_f32(400.0f), "400");
  EXPECT_EQ(cli::shortest_f32(1e30f), "1000000000000000000000000000000");
  EXPECT_EQ(cli::shortest_f32(1e-7f), "0.0000001");
  EXPECT_EQ(cli::shortest_f32(-0.5f), "-0.5");
  EXPECT_EQ(cli::shortest_f32(std::nanf("")), "NaN");
  EXPECT_EQ(cli::shortest_f32(-INFINITY), "-inf");

  EXPECT_EQ(cli::last_component("a/b.mp3"), "b.mp3");
  EXPECT_EQ(cli::last_component("a/b.mp3/"), "b.mp3");
  EXPECT_EQ(cli::last_component("/"), "");
  EXPECT_EQ(cli::last_component("a/.."), "");
}

}  // namespace
}  // namespace melvox::testing

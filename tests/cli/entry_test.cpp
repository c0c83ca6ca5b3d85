// The mode choice of the executable and where the store lives.
#include <gtest/gtest.h>

#include "cli/cli_fixture.hpp"
#include "cli/common.hpp"
#include "cli/render_support.hpp"
#include "model/lyrics.hpp"

namespace melvox::testing {
namespace {

namespace fs = std::filesystem;

// Adds a snapshot of the asset folder, keyed by file name with the full bytes, so a test can show
// that a refused command left every asset file untouched.
class Hostile : public RenderCliTest {
 protected:
  // Every asset file with its bytes.
  std::map<std::string, std::string> asset_files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(assets_dir())) {
      std::ifstream in(e.path(), std::ios::binary);
      out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }
};

// Only the exact second argument "cli" runs the command-line tool. Upper case, a "--cli" flag or a
// longer word all fall through to the window path.
TEST(ModeChoice, OnlyTheExactWordRunsTheTool) {
  TempDir dir;
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = dir.path.string();

  auto tool = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(tool.code, 0) << tool.err;
  EXPECT_EQ(tool.out, "(library is empty)\n");

  // Anything else starts the window; with no display to open it on, start-up fails with 101.
  opt.env["DISPLAY"] = std::nullopt;
  opt.env["WAYLAND_DISPLAY"] = std::nullopt;
  for (std::vector<std::string> argv : {std::vector<std::string>{MELVOX_BINARY},
                                        {MELVOX_BINARY, "CLI", "project", "list"},
                                        {MELVOX_BINARY, "--cli", "project", "list"},
                                        {MELVOX_BINARY, "clix"}}) {
    auto r = run_process(argv, opt);
    EXPECT_EQ(r.code, 101);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no display to open the window on"), std::string::npos) << r.err;
  }
}

// An empty TOVRA_STORE_DIR is still a set value: it names the current directory, so the store is
// created as ./store under the working directory.
TEST(StoreRoot, EmptyVariableMeansTheCurrentDirectory) {
  TempDir dir;
  ProcOptions opt;
  opt.env["TOVRA_STORE_DIR"] = "";
  opt.cwd = dir.path;
  auto r = run_process({MELVOX_BINARY, "cli", "project", "list"}, opt);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "store" / "projects.db"));
}

// A store path that isn't valid Unicode is treated as unset, so the store falls back to the XDG
// data folder named by the app identifier, and no folder is made at the bad path.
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

// The arguments are the store variable, the config file name, its text, XDG_DATA_HOME and HOME. A
// set store variable wins even when empty. Next comes an absolute XDG_DATA_HOME, then
// HOME/.local/share, each joined with the config's identifier. With neither, the call fails. The
// identifier must be a string.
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
  // Malformed config text reports the parse error after a "parsing app.json: " prefix.
  EXPECT_EQ(store_root_from(nullptr, "app.json", "{", "/x", "/h").error().message().rfind("parsing app.json: ", 0), 0u);
}

// A regular file where the store folder should be makes opening <path>/store fail. The error is a
// single line naming that path.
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

// Kind parsing accepts singular, plural and hyphenated spellings, plus "hud", and maps them to one
// of three canonical names. Kind and resolution names are case sensitive.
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

  // shortest_f32 prints the shortest decimal that reads back as the same float, never in exponent
  // form: 1e30f prints all its digits. NaN and infinities have fixed spellings.
  EXPECT_EQ(cli::shortest_f32(19.99f), "19.99");
  EXPECT_EQ(cli::shortest_f32(300.5f), "300.5");
  EXPECT_EQ(cli::shortest_f32(400.0f), "400");
  EXPECT_EQ(cli::shortest_f32(1e30f), "1000000000000000000000000000000");
  EXPECT_EQ(cli::shortest_f32(1e-7f), "0.0000001");
  EXPECT_EQ(cli::shortest_f32(-0.5f), "-0.5");
  EXPECT_EQ(cli::shortest_f32(std::nanf("")), "NaN");
  EXPECT_EQ(cli::shortest_f32(-INFINITY), "-inf");

  // A trailing slash is ignored; a root path or one ending in ".." gives an empty name.
  EXPECT_EQ(cli::last_component("a/b.mp3"), "b.mp3");
  EXPECT_EQ(cli::last_component("a/b.mp3/"), "b.mp3");
  EXPECT_EQ(cli::last_component("/"), "");
  EXPECT_EQ(cli::last_component("a/.."), "");
}

TEST(SharedHelpers, TerminalTextEscapesControlCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain title", "plain title"},
      {"a\nb  fake-id  fake", "a\\nb  fake-id  fake"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"del\x7f", "del\\x7f"},
      {"c1\xC2\x85\xC2\x9B", "c1\\u{85}\\u{9b}"},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", "line\\u{2028}para\\u{2029}"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xC2\xA0ok", "caf\xC3\xA9 \xE2\x80\x94 \xC2\xA0ok"},  // printable stays
      {"bad\xFF", "bad\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::terminal_text(c.in), c.out) << c.in;
}

// Hostile inputs end in a clear error and exit 1, leaving the store (projects and asset
// files) as it was; each finishes at once instead of running out of memory or time.
TEST_F(Hostile, InputsAndOutputsAreRefused) {
  // A small project with audio; its song asset is one of the files the output paths must not
  // overwrite.
  const std::string id = small_project("Song", 64, 36, 10, 1.0);
  const std::string song_asset = load(id).audio->asset_id;
  const fs::path db = store_dir() / "projects.db";
  // A symlink outside the store that points at the database must be refused like the database
  // itself.
  fs::create_symlink(db, root.path / "link.png");
  write_file("long-line.txt", "[Verse]\n" + std::string(model::kMaxLyricLineChars + 1, 'a') + "\n");
  write_file("bog.jpg", "this is no picture");
  std::string big_text;
  while (big_text.size() <= model::kMaxLyricTextBytes) big_text += "la la la\n";
  // Builds the refusal message for an --out path that lies inside the project store or points into
  // it.
  auto refusal = [&](const fs::path& p) {
    return "refusing to write " + p.string() + ": it is part of the project store at " + store_dir().string();
  };
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    std::string error;  // after "error: "; a trailing '*' matches any rest
  } cases[] = {
      {{"render-frame", "0", "--project", id, "--out", db.string()}, "", refusal(db)},
      {{"render-frame", "0", "--project", id, "--out", (root.path / "link.png").string()}, "",
       refusal(root.path / "link.png")},
      {{"thumbnail", "--project", id, "--out", (assets_dir() / song_asset).string()}, "",
       refusal(assets_dir() / song_asset)},
      {{"export", "--project", id, "--out", (store_dir() / "projects.db-wal").string()}, "",
       refusal(store_dir() / "projects.db-wal")},
      {{"lyrics", "import", "--project", id, "--file", "/dev/zero"}, "",
       "reading /dev/zero: the lyric text is larger than the limit of 4 MiB"},
      {{"lyrics", "import", "--project", id}, big_text, "reading stdin: the lyric text is larger than the limit of 4 MiB"},
      {{"lyrics", "import", "--project", id, "--file", (root.path / "long-line.txt").string()}, "",
       "lyric line 2 is longer than the limit of 5000 characters"},
      {{"backdrop", "set", "--project", id, "--file", (root.path / "bog.jpg").string()}, "",
       "importing backdrop: bog.jpg holds no picture that can be read (its size reads as 0x0)"},
  };
  const std::string before = show(id);
  const auto assets_before = asset_files();
  // Each case must fail with exit 1, print nothing to stdout, and leave both the project and every
  // asset file byte-for-byte as before.
  for (const auto& c : cases) {
    auto r = cli(c.args, c.stdin_text);
    EXPECT_EQ(r.code, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, "error: " + c.error + "\n") << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(show(id), before) << c.args[0];
    EXPECT_EQ(asset_files(), assets_before) << c.args[0];
  }
  // The library still holds only the one project.
  EXPECT_EQ(cli({"project", "list"}).out, id + "  Song\n");
}

// Two writers started together: each read-modify-write waits for the other's transaction,
// so neither change is lost.
TEST_F(Hostile, ConcurrentUpdatesBothLand) {
  // Six trials alternate the second writer. Even trials set the bpm. Odd trials clear the lines
  // and then import two, a header and one sung line, so a count of 2 proves the import landed next
  // to the concurrent title change.
  const std::string id = small_project("Song", 64, 36, 10);
  write_file("words.txt", "[Chorus]\nla la\n");
  const std::map<std::string, std::string> env = {{"TOVRA_STORE_DIR", root.path.string()}};
  for (int trial = 0; trial < 6; ++trial) {
    const std::string title = "Title " + std::to_string(trial);
    const std::string bpm = std::to_string(100 + trial);
    std::vector<std::string> other = trial % 2 == 0
                                         ? std::vector<std::string>{"project", "update", "--project", id, "--bpm", bpm}
                                         : std::vector<std::string>{"lyrics", "import", "--project", id, "--file",
                                                                    (root.path / "words.txt").string()};
    if (trial % 2 == 1) edit(id, [](model::Project& p) { p.lines.clear(); });
    std::vector<std::string> a = {MELVOX_BINARY, "cli", "project", "update", "--project", id, "--title", title};
    std::vector<std::string> b = {MELVOX_BINARY, "cli"};
    b.insert(b.end(), other.begin(), other.end());
    // Both processes are started before either is waited on, so their transactions can overlap.
    const pid_t pa = start_process(a, env, root.path / "a.out", root.path / "a.err");
    const pid_t pb = start_process(b, env, root.path / "b.out", root.path / "b.err");
    EXPECT_EQ(wait_process(pa), 0);
    EXPECT_EQ(wait_process(pb), 0);
    const model::Project p = load(id);
    EXPECT_EQ(p.title, title) << trial;
    if (trial % 2 == 0)
      EXPECT_EQ(p.bpm, static_cast<float>(100 + trial)) << trial;
    else
      EXPECT_EQ(p.lines.size(), 2u) << trial;
  }
}

}  // namespace
}  // namespace melvox::testing

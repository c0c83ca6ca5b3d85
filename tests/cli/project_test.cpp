// project new/list/show/update and lyrics import/list against a temporary store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <regex>

#include "cli/cli_fixture.hpp"
#include "model/store.hpp"
#include "util/json.hpp"

namespace melvox::testing {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV of `seconds` of silence at 8 kHz.
std::string wav_bytes(double seconds) {
  // Writes a 44-byte little-endian RIFF/WAVE header followed by zeroed samples. The fmt chunk
  // holds: size 16, format 1 (PCM), 1 channel, 8000 Hz, byte rate 16000, block align 2, 16 bits.
  // For 1.5 s this gives 12000 samples and 24000 data bytes, and the RIFF size is 36 + 24000.
  const uint32_t rate = 8000;
  // The sample count is truncated toward zero, so fractions of a sample are dropped.
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  const uint32_t data = samples * 2;
  std::string b;
  // Appends the lowest byte first, which is the little-endian order that RIFF requires.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  b += "RIFF";
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(data);
  b += std::string(data, '\0');
  return b;
}

class ProjectCli : public CliTest {
 protected:
  fs::path store_dir() const { return root.path / "store"; }
  // Returns the file names in the store's asset folder, or an empty list if the folder does not
  // exist yet.
  std::vector<std::string> assets() const {
    std::vector<std::string> names;
    if (!fs::exists(store_dir() / "assets")) return names;
    for (const auto& e : fs::directory_iterator(store_dir() / "assets")) names.push_back(e.path().filename().string());
    return names;
  }
  // Parses the text printed by `project show` for the given id.
  json project_json(const std::string& id) { return json::parse(show(id)); }
};

TEST_F(ProjectCli, EmptyLibrary) {
  // An empty library has its own text line, while the JSON form is an empty array.
  auto text = cli({"project", "list"});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "(library is empty)\n");
  auto js = cli({"project", "list", "--json"});
  EXPECT_EQ(js.code, 0);
  EXPECT_EQ(js.out, "[]\n");
}

TEST_F(ProjectCli, NewListShow) {
  auto created = cli({"project", "new", "--title", "First", "--json"});
  ASSERT_EQ(created.code, 0) << created.err;
  // Using `ordered_json` keeps the keys in printed order, so the key list below checks the output
  // order and not a sorted one.
  ordered_json doc = ordered_json::parse(created.out);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "id", "title", "audio", "fps", "bpm", "width", "height",
                                            "templateId", "templateConfig", "backgroundId", "backgroundConfig",
                                            "timeVisualId", "timeVisualConfig", "backgroundVideo",
                                            "backgroundVideoConfig", "backgroundSound", "backgroundSoundVolume",
                                            "backgroundSoundLoop", "lines", "maxSecondsByKind", "createdAt",
                                            "updatedAt"}));
  // These raw-text checks pin the formatting: two-space indentation, a whole-number bpm printed
  // with ".0", and an empty `lines` array printed inline.
  EXPECT_NE(created.out.find("\n  \"bpm\": 120.0,\n"), std::string::npos) << created.out;
  EXPECT_NE(created.out.find("\n  \"lines\": [],\n"), std::string::npos);
  EXPECT_EQ(doc["title"], "First");
  EXPECT_EQ(doc["templateId"], "letter-dance");
  EXPECT_GT(doc["createdAt"].get<int64_t>(), 0);
  // A new project's created and updated stamps are equal.
  EXPECT_EQ(doc["createdAt"], doc["updatedAt"]);
  const std::string first = doc["id"];
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]+")));

  const std::string second = new_project("");  // an empty title is accepted as typed
  auto list = cli({"project", "list"});
  // The listing shows the most recently updated project first, as id, two spaces, then title. The
  // empty title leaves the trailing spaces in place.
  EXPECT_EQ(list.out, second + "  \n" + first + "  First\n");

  auto listed = json::parse(cli({"project", "list", "--json"}).out);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], second);
  EXPECT_EQ(listed[1]["title"], "First");
  auto list_text = cli({"project", "list", "--json"}).out;
  // Comparing text positions checks the key order of the JSON listing, which parsing alone would
  // not reveal.
  EXPECT_LT(list_text.find("\"id\""), list_text.find("\"title\""));
  EXPECT_LT(list_text.find("\"title\""), list_text.find("\"updatedAt\""));

  auto shown = project_json(first);
  EXPECT_EQ(shown["title"], "First");
  EXPECT_EQ(shown["createdAt"], doc["createdAt"]);

  auto missing = cli({"project", "show", "--project", "nope"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "error: project nope not found (try `melvox cli project list`)\n");
}

TEST_F(ProjectCli, NewWithAudio) {
  auto wav = write_file("tone.wav", wav_bytes(1.5));
  auto r = cli({"project", "new", "--title", "T", "--audio", wav.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "imported audio: tone.wav (1.5s)");
  // The second output line is "created project <id>", and the id is read after that prefix.
  const std::string id = lines[1].substr(std::strlen("created project "));
  auto audio = project_json(id)["audio"];
  EXPECT_EQ(audio["name"], "tone.wav");
  EXPECT_DOUBLE_EQ(audio["durationSec"].get<double>(), 1.5);
  const std::string asset = audio["assetId"];
  EXPECT_TRUE(std::regex_match(asset, std::regex("[0-9a-f]+\\.wav"))) << asset;
  // The stored asset gets its own hex name, distinct from the project id, and keeps the source
  // file's extension.
  EXPECT_NE(asset.substr(0, asset.size() - 4), id);
  EXPECT_TRUE(fs::exists(store_dir() / "assets" / asset));

  // Unreadable media still imports, with no duration; no extension gives "audio".
  auto odd = write_file("song", "not audio at all");
  auto r2 = cli({"project", "new", "--title", "T", "--audio", odd.string()});
  ASSERT_EQ(r2.code, 0) << r2.err;
  // Media that cannot be read is still imported, with a duration of 0.0 s. A file with no
  // extension gets ".audio".
  EXPECT_EQ(lines_of(r2.out)[0], "imported audio: song (0.0s)");
  const std::string id2 = lines_of(r2.out)[1].substr(std::strlen("created project "));
  auto audio2 = project_json(id2)["audio"];
  EXPECT_EQ(audio2["durationSec"], 0.0);
  EXPECT_TRUE(std::regex_match(audio2["assetId"].get<std::string>(), std::regex("[0-9a-f]+\\.audio")));

  // The extension keeps its case; one that is not plain letters and digits is replaced.
  auto upper = write_file("Loud.MP3", "x");
  auto r3 = cli({"project", "new", "--title", "T", "--audio", upper.string(), "--json"});
  ASSERT_EQ(r3.code, 0);
  // With `--json`, the import line still comes first, so the JSON is parsed from the second line
  // onward.
  auto doc3 = json::parse(r3.out.substr(r3.out.find('\n') + 1));
  EXPECT_TRUE(std::regex_match(doc3["audio"]["assetId"].get<std::string>(), std::regex("[0-9a-f]+\\.MP3")));
  auto weird = write_file("a.m p3", "x");
  auto r4 = cli({"project", "new", "--title", "T", "--audio", weird.string(), "--json"});
  ASSERT_EQ(r4.code, 0);
  auto doc4 = json::parse(r4.out.substr(r4.out.find('\n') + 1));
  // An extension containing a space is replaced by "audio".
  EXPECT_TRUE(std::regex_match(doc4["audio"]["assetId"].get<std::string>(), std::regex("[0-9a-f]+\\.audio")));
}

TEST_F(ProjectCli, NewWithBadAudioStoresNothing) {
  // Creating the store first ensures the empty asset check below is made against a store that
  // exists.
  cli({"project", "list"});  // creates the store
  auto missing = cli({"project", "new", "--title", "T", "--audio", (root.path / "gone.mp3").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "error: audio file not found: " + (root.path / "gone.mp3").string() + "\n");

  fs::create_directories(root.path / "dir.mp3");
  auto dir = cli({"project", "new", "--title", "T", "--audio", (root.path / "dir.mp3").string()});
  EXPECT_EQ(dir.code, 1);
  // A directory named like an audio file gets past the existence check and fails at the copy.
  EXPECT_EQ(dir.err, "error: copying audio " + (root.path / "dir.mp3").string() + "\n");

  // Neither failed run left a project or an asset behind.
  EXPECT_EQ(cli({"project", "list"}).out, "(library is empty)\n");
  EXPECT_TRUE(assets().empty());
}

// A file the media libraries cannot read still makes a project, and they print nothing.
TEST_F(ProjectCli, UnreadableAudioPrintsNoLibraryLines) {
  // 4096 bytes of one repeated value are not decodable audio. The run must still succeed and write
  // nothing to standard error.
  auto junk = write_file("junk.mp3", std::string(4096, '\x55'));
  auto r = cli({"project", "new", "--title", "T", "--audio", junk.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).front(), "imported audio: junk.mp3 (0.0s)");
}

TEST_F(ProjectCli, UpdateChecksAndSaves) {
  const std::string id = new_project();
  const std::string before = show(id);

  struct Bad {
    std::vector<std::string> extra;
    std::string err;
  };
  // Every case must fail with exit code 1 and leave the stored project unchanged, which the
  // comparison after the loop checks. Non-finite values fail the range check, and 1e30 is shown in
  // full digits.
  const std::vector<Bad> bad = {
      {{"--bpm", "19.99"}, "error: bpm 19.99 out of range (20–300)\n"},
      {{"--bpm", "300.5"}, "error: bpm 300.5 out of range (20–300)\n"},
      {{"--bpm", "NaN"}, "error: bpm NaN out of range (20–300)\n"},
      {{"--bpm=-inf"}, "error: bpm -inf out of range (20–300)\n"},
      {{"--bpm", "1e30"}, "error: bpm 1000000000000000000000000000000 out of range (20–300)\n"},
      // bpm is checked first; a bad preset after a good title stores neither
      {{"--resolution", "Square", "--bpm", "10"}, "error: bpm 10 out of range (20–300)\n"},
      {{"--title", "New", "--resolution", "Square"},
       "error: unknown resolution `Square` (valid: landscape, vertical, square)\n"},
  };
  for (const auto& b : bad) {
    std::vector<std::string> args = {"project", "update", "--project", id};
    args.insert(args.end(), b.extra.begin(), b.extra.end());
    auto r = cli(args);
    EXPECT_EQ(r.code, 1) << b.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, b.err);
  }
  EXPECT_EQ(show(id), before);

  // Both ends of the 20–300 range are accepted.
  for (const char* ok : {"20", "300"}) {
    auto r = cli({"project", "update", "--project", id, "--bpm", ok});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "updated " + id + "\n");
  }
  auto r = cli({"project", "update", "--project", id, "--bpm", "97.3", "--title", " Spaced ", "--resolution",
                "vertical"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto doc = project_json(id);
  EXPECT_EQ(doc["title"], " Spaced ");
  EXPECT_EQ(doc["width"], 1080);
  EXPECT_EQ(doc["height"], 1920);
  // The stored bpm is printed as 97.3 and not as the longer decimal expansion of the binary value.
  EXPECT_NE(show(id).find("\"bpm\": 97.3,"), std::string::npos);

  // No option: stored again with a fresh updatedAt.
  const int64_t stamp = doc["updatedAt"];
  auto again = cli({"project", "update", "--project", id});
  EXPECT_EQ(again.out, "updated " + id + "\n");
  // The updated stamp is compared with at least-or-equal because the rerun can land in the same
  // tick as the previous save.
  EXPECT_GE(project_json(id)["updatedAt"].get<int64_t>(), stamp);

  // The missing project is reported even though bpm 5 is out of range, so the project lookup
  // happens before the range check.
  auto missing = cli({"project", "update", "--project", "nope", "--bpm", "5"});
  EXPECT_EQ(missing.err, "error: project nope not found (try `melvox cli project list`)\n");
}

TEST_F(ProjectCli, LyricsImport) {
  const std::string id = new_project();
  auto file = write_file("song.txt", "[Verse]\nfirst line\nsecond line\n\n[Chorus]\nla la\n");
  auto r = cli({"lyrics", "import", "--project", id, "--file", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The blank line is dropped, and the two bracketed headers are counted apart from the three
  // lyric lines. The stored list keeps all five entries in order.
  EXPECT_EQ(r.out, "imported 3 lines + 2 section headers into " + id + "\n");
  auto lines = project_json(id)["lines"];
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["kind"], "section");
  // A newly imported line has no timing, so its `startSec` is null.
  EXPECT_TRUE(lines[1]["startSec"].is_null());

  // From standard input, with the parsed lines printed first; earlier lines are replaced.
  auto js = cli({"lyrics", "import", "--project", id, "--json"}, "only one\n");
  ASSERT_EQ(js.code, 0) << js.err;
  const std::string tail = "imported 1 lines + 0 section headers into " + id + "\n";
  ASSERT_GT(js.out.size(), tail.size());
  // With `--json`, the parsed lines are printed first and the summary line last, so the JSON is
  // everything before that tail.
  EXPECT_EQ(js.out.substr(js.out.size() - tail.size()), tail);
  auto printed = ordered_json::parse(js.out.substr(0, js.out.size() - tail.size()));
  ASSERT_EQ(printed.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = printed[0].begin(); it != printed[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "text", "kind", "startSec", "endSec"}));
  // The new import replaced the earlier five entries instead of adding to them.
  EXPECT_EQ(project_json(id)["lines"].size(), 1u);
  EXPECT_EQ(project_json(id)["lines"][0]["id"], printed[0]["id"]);

  // Input that holds only headers succeeds with zero lyric lines, unlike blank input below.
  auto sections = cli({"lyrics", "import", "--project", id}, "[Intro]\n[Outro]\n");
  EXPECT_EQ(sections.out, "imported 0 lines + 2 section headers into " + id + "\n");
}

// Editors on other systems save a byte-order mark first; the first header stays a header,
// from a file and from standard input alike.
TEST_F(ProjectCli, LyricsImportDropsALeadingByteOrderMark) {
  const std::string id = new_project();
  // Besides the leading mark, the text uses CRLF line ends. The header must come out as "Verse 1",
  // without brackets or a trailing carriage return.
  const std::string text = "\xEF\xBB\xBF[Verse 1]\r\nHello\r\n";
  auto file = write_file("bom.txt", text);
  // Both imports go into the same project. The second replaces the first, so the same checks hold
  // after each.
  for (const auto& r : {cli({"lyrics", "import", "--project", id, "--file", file.string()}),
                        cli({"lyrics", "import", "--project", id}, text)}) {
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 1 lines + 1 section headers into " + id + "\n");
    auto lines = project_json(id)["lines"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "section");
    EXPECT_EQ(lines[0]["text"], "Verse 1");
  }
}

// Stored text reaches the terminal escaped in tables and messages; JSON keeps it raw.
TEST_F(ProjectCli, ControlCharactersInStoredTextAreShownEscaped) {
  // The title holds a newline, runs of spaces that imitate extra columns, and an escape sequence.
  const std::string id = new_project("a\nb  fake-id  fake\x1b[2J");
  cli({"lyrics", "import", "--project", id}, "bell\x07 line\n");
  // In the table, control bytes are shown as backslash escapes, so the title stays on a single
  // row.
  EXPECT_EQ(cli({"project", "list"}).out, id + "  a\\nb  fake-id  fake\\x1b[2J\n");
  const auto listed = cli({"lyrics", "list", "--project", id}).out;
  EXPECT_NE(listed.find("bell\\x07 line\n"), std::string::npos) << listed;
  EXPECT_EQ(project_json(id)["title"], "a\nb  fake-id  fake\x1b[2J");
  // The id echoed in the error message is escaped the same way.
  auto missing = cli({"project", "show", "--project", "x\x1b]0;owned\x07"});
  EXPECT_EQ(missing.err, "error: project x\\x1b]0;owned\\x07 not found (try `melvox cli project list`)\n");
}

TEST_F(ProjectCli, LyricsImportFailuresChangeNothing) {
  const std::string id = new_project();
  cli({"lyrics", "import", "--project", id}, "keep me\n");
  const std::string before = show(id);

  // Input made only of blank or whitespace lines yields no lines, which is an error.
  auto blank = cli({"lyrics", "import", "--project", id}, "\n   \n\n");
  EXPECT_EQ(blank.code, 1);
  EXPECT_EQ(blank.err, "error: no lyric lines parsed from the input\n");

  auto gone = root.path / "gone.txt";
  auto missing = cli({"lyrics", "import", "--project", "nope", "--file", gone.string()});
  EXPECT_EQ(missing.code, 1);  // the text is read before the project is looked up
  EXPECT_EQ(missing.err, "error: reading " + gone.string() + ": No such file or directory\n");

  auto bad = write_file("bad.txt", "caf\xC3\n");
  auto invalid = cli({"lyrics", "import", "--project", id, "--file", bad.string()});
  // Input that is not valid UTF-8 is refused at the read, before anything is stored.
  EXPECT_EQ(invalid.err, "error: reading " + bad.string() + ": stream did not contain valid UTF-8\n");

  auto stdin_bad = cli({"lyrics", "import", "--project", id}, "\xFF\xFE");
  EXPECT_EQ(stdin_bad.err, "error: reading stdin: stream did not contain valid UTF-8\n");

  auto no_project = cli({"lyrics", "import", "--project", "nope"}, "a line\n");
  EXPECT_EQ(no_project.err, "error: project nope not found (try `melvox cli project list`)\n");

  // None of the failed imports changed the stored project.
  EXPECT_EQ(show(id), before);
}

TEST_F(ProjectCli, LyricsListTable) {
  const std::string id = new_project();
  // An empty project lists nothing in text form and an empty array in JSON.
  EXPECT_EQ(cli({"lyrics", "list", "--project", id}).out, "");
  EXPECT_EQ(cli({"lyrics", "list", "--project", id, "--json"}).out, "[]\n");
  cli({"lyrics", "import", "--project", id}, "[Chorus]\nhey\nho\n(yeah)\n");

  // Time two lines directly in the store.
  {
    // The timings are set through the store API, because the CLI shown here offers no way to set
    // them.
    auto store = model::Store::open(store_dir());
    ASSERT_TRUE(store.has_value());
    auto p = store->load(id);
    // Loading reports an error on the outer level and a missing project on the inner level, and
    // both must hold a value here.
    ASSERT_TRUE(p.has_value() && p->has_value());
    model::Project project = **p;
    ASSERT_GE(project.lines.size(), 3u);
    project.lines[1].start_sec = 5.0;
    project.lines[2].start_sec = 123.456;
    project.lines[2].end_sec = 125.0;
    ASSERT_TRUE(store->save(project).has_value());
  }
  auto doc = project_json(id);
  auto r = cli({"lyrics", "list", "--project", id});
  ASSERT_EQ(r.code, 0) << r.err;
  auto rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), doc["lines"].size());
  // The expected row is: id, two spaces, the kind padded to 7 characters, a space, the start time
  // right-aligned in 8 columns with two decimals (or "--" when unset), two spaces, then the text.
  auto row = [&](size_t i, const std::string& start) {
    const auto& l = doc["lines"][i];
    std::string kind = l["kind"];
    kind.resize(7, ' ');
    return l["id"].get<std::string>() + "  " + kind + " " + start + "  " + l["text"].get<std::string>();
  };
  EXPECT_EQ(rows[0], row(0, "      --"));
  EXPECT_EQ(rows[1], row(1, "    5.00"));
  // 123.456 is rounded to two decimals, giving 123.46.
  EXPECT_EQ(rows[2], row(2, "  123.46"));
  // The kind column starts after the first double space, and "section" fills its 7 characters
  // exactly.
  EXPECT_EQ(rows[0].substr(rows[0].find("  ") + 2, 8), "section ");

  auto js = cli({"lyrics", "list", "--project", id, "--json"});
  // The JSON listing keeps ".0" on whole seconds and prints an unset end as null.
  EXPECT_NE(js.out.find("\"startSec\": 5.0,"), std::string::npos) << js.out;
  EXPECT_NE(js.out.find("\"endSec\": null"), std::string::npos);
  EXPECT_NE(js.out.find("\"endSec\": 125.0"), std::string::npos);
}

TEST_F(ProjectCli, DamagedProjectIsAnError) {
  const std::string id = new_project();
  {
    auto store = model::Store::open(store_dir());
    ASSERT_TRUE(store.has_value());
    // The stored JSON is cut off, so the row exists but cannot be parsed.
    std::string sql = "UPDATE projects SET json = '{\"id\": 3' WHERE id = '" + id + "'";
    ASSERT_EQ(sqlite3_exec(store->connection(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Reading, updating and listing a damaged project must each fail with one error line, and that
  // error must not claim the project is missing.
  for (std::vector<std::string> args : {std::vector<std::string>{"project", "show", "--project", id},
                                        {"project", "update", "--project", id, "--bpm", "100"},
                                        {"lyrics", "list", "--project", id}}) {
    auto r = cli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u);
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u);
  }
}

}  // namespace
}  // namespace melvox::testing

// backdrop set/config/clear/schema against a temporary store.
#include <gtest/gtest.h>

#include <regex>

#include "cli/render_support.hpp"

namespace melvox::testing {
namespace {

using BackdropLocal = RenderCliTest;

// The whole settings object validation produces from `"{}"`. The tests compare complete settings
// with it, so every field and default is pinned here.
const json kAllDefaults = {{"blendMode", "screen"}, {"blur", 0.0},           {"brightness", 1.0},
                           {"fit", "cover"},        {"overlayOpacity", 1.0}, {"scrim", 0.35}};

TEST_F(BackdropLocal, SetsAnImage) {
  const std::string id = new_project();
  // Captured first, to show that `set` without `--config` leaves the settings untouched.
  const json config_before = project_doc(id)["backgroundVideoConfig"];
  const fs::path file = root.path / "photo.PNG";
  // A 40x30 solid PNG; the upper-case extension checks that the name is kept exactly as given.
  write_solid_png(file, 40, 30, {9, 9, 9});
  auto r = cli({"backdrop", "set", "--project", id, "--file", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // For a picture the report gives width x height and no duration.
  EXPECT_EQ(r.out, "imported image backdrop: photo.PNG (40x30)\nset backdrop on " + id + "\n");
  const json doc = project_doc(id);
  const json& bv = doc["backgroundVideo"];
  EXPECT_EQ(bv["name"], "photo.PNG");
  EXPECT_EQ(bv["kind"], "image");
  EXPECT_EQ(bv["width"], 40);
  EXPECT_EQ(bv["height"], 30);
  EXPECT_EQ(bv["durationSec"], 0.0);
  const std::string asset = bv["assetId"];
  // The stored asset name is lower-case hex plus the source extension as written, e.g.
  // `"3fa0.PNG"`.
  EXPECT_TRUE(std::regex_match(asset, std::regex("[0-9a-f]+\\.PNG"))) << asset;
  EXPECT_TRUE(fs::exists(assets_dir() / asset));
  // Without --config the earlier settings stay.
  EXPECT_EQ(doc["backgroundVideoConfig"], config_before);
}

// A file that is no picture is refused with the tool's one error line (no library lines) and
// leaves the project and the asset folder as they were.
TEST_F(BackdropLocal, FilesThatAreNoPictureAreRefused) {
  const std::string id = new_project();
  const std::string before = show(id);
  // Each file holds 2048 `'x'` bytes, and the `--kind` given matches its extension, so the refusal
  // comes from decoding and not from the kind check.
  for (const auto& [name, kind] : {std::pair{"bogus.png", "image"}, std::pair{"bog.jpg", "image"},
                                   std::pair{"silence.mp4", "video"}}) {
    write_file(name, std::string(2048, 'x'));
    auto r = cli({"backdrop", "set", "--project", id, "--file", (root.path / name).string(), "--kind", kind});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err.rfind("error: importing backdrop: ", 0), 0u) << r.err;
    // Exactly one line, so no decoder library output reaches standard error.
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(show(id), before);
    // A refused import leaves no partial asset in the folder.
    EXPECT_TRUE(fs::is_empty(assets_dir())) << name;
  }
}

TEST_F(BackdropLocal, SetsAVideoIncludingGif) {
  const std::string id = new_project();
  const fs::path mp4 = root.path / "clip.mp4", gif = root.path / "loop.GIF";
  // A 1.26 s test-pattern clip at 10 frames per second; the report rounds the duration to one
  // decimal, hence `"1.3s"`.
  auto made = run_tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=32x24:r=10:d=1.26", "-pix_fmt",
                                  "yuv420p", mp4.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  // A GIF is imported as a video. Only the start of its report line is checked below, so its
  // duration text is not pinned.
  made = run_tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=16x12:r=5:d=1", gif.string()});
  ASSERT_EQ(made.code, 0) << made.err;

  auto r = cli({"backdrop", "set", "--project", id, "--file", mp4.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "imported video backdrop: clip.mp4 (32x24, 1.3s)\nset backdrop on " + id + "\n");
  EXPECT_EQ(project_doc(id)["backgroundVideo"]["kind"], "video");

  r = cli({"backdrop", "set", "--project", id, "--file", gif.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lines_of(r.out)[0].rfind("imported video backdrop: loop.GIF (16x12", 0), 0u) << r.out;
  EXPECT_EQ(project_doc(id)["backgroundVideo"]["kind"], "video");
}

TEST_F(BackdropLocal, KindWordAndExtensionDecide) {
  const std::string id = new_project();
  write_solid_png(root.path / "src.png", 8, 8, {1, 2, 3});
  // Without a kind the extension decides; an empty error means the file was imported as an image.
  struct Case {
    std::string file;
    std::optional<std::string> kind;
    std::string error;  // empty: imported as an image
  } cases[] = {
      {"notes", std::nullopt, "can't tell image from video for `.` — pass --kind image|video"},
      {".hidden", std::nullopt, "can't tell image from video for `.` — pass --kind image|video"},
      {"lyrics.TXT", std::nullopt, "can't tell image from video for `.txt` — pass --kind image|video"},
      {"notes", "IMAGE", "unknown --kind `IMAGE` (valid: image, video)"},
      {"notes", "", "unknown --kind `` (valid: image, video)"},
      {"notes", "image", ""},
      {"shot.JpEg.png", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Each case copies the same 8x8 PNG under the case's name, overwriting any earlier copy.
    fs::copy_file(root.path / "src.png", root.path / c.file, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"backdrop", "set", "--project", id, "--file", (root.path / c.file).string()};
    if (c.kind) {
      args.push_back("--kind");
      args.push_back(*c.kind);
    }
    auto r = cli(args);
    if (c.error.empty()) {
      EXPECT_EQ(r.code, 0) << c.file << ": " << r.err;
      EXPECT_EQ(lines_of(r.out)[0], "imported image backdrop: " + c.file + " (8x8)");
    } else {
      EXPECT_EQ(r.code, 1) << c.file;
      EXPECT_EQ(r.err, "error: " + c.error + "\n") << c.file;
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(BackdropLocal, ExtensionsThatAreNotPlainTakeTheDefault) {
  const std::string id = new_project();
  write_solid_png(root.path / "src.png", 8, 8, {1, 2, 3});
  // An extension with a space or shell characters, or one of 17 letters, is replaced by the kind's
  // default (png for image, mp4 for video), whatever the file holds. A plain one such as `Jpg`
  // keeps its case.
  struct Case {
    std::string file, kind, ext;
  } cases[] = {
      {"odd.p ng", "image", "png"},
      {"odd.$(id)", "image", "png"},
      {"long.abcdefghijklmnopq", "video", "mp4"},
      {"kept.Jpg", "image", "Jpg"},
  };
  for (const auto& c : cases) {
    fs::copy_file(root.path / "src.png", root.path / c.file, fs::copy_options::overwrite_existing);
    auto r = cli({"backdrop", "set", "--project", id, "--file", (root.path / c.file).string(), "--kind", c.kind});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    const std::string asset = project_doc(id)["backgroundVideo"]["assetId"];
    // The asset must be hex followed by exactly the expected extension.
    EXPECT_TRUE(std::regex_match(asset, std::regex("[0-9a-f]+\\." + c.ext))) << c.file << " -> " << asset;
  }
}

TEST_F(BackdropLocal, ConfigIsValidatedBeforeAnythingIsStored) {
  const std::string id = new_project();
  const fs::path file = root.path / "p.png";
  write_solid_png(file, 8, 8, {1, 2, 3});

  // With --config the validated object (defaults filled in) replaces the settings.
  auto r = cli({"backdrop", "set", "--project", id, "--file", file.string(), "--config", R"({"blur":4})"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Only blur moves from the defaults, to 4; every other field is filled in by validation.
  json expected = kAllDefaults;
  expected["blur"] = 4;
  EXPECT_EQ(project_doc(id)["backgroundVideoConfig"], expected);
  // Without it they stay.
  ASSERT_EQ(cli({"backdrop", "set", "--project", id, "--file", file.string()}).code, 0);
  EXPECT_EQ(project_doc(id)["backgroundVideoConfig"], expected);
  // `"{}"` brings every field back to its default, so `--config` replaces the settings rather than
  // merging into them.
  ASSERT_EQ(cli({"backdrop", "set", "--project", id, "--file", file.string(), "--config", "{}"}).code, 0);
  EXPECT_EQ(project_doc(id)["backgroundVideoConfig"], kAllDefaults);

  const std::string before = show(id);
  // Three problems at once: blur out of range, an unknown fit value and an unknown key `x`.
  r = cli({"backdrop", "set", "--project", id, "--file", file.string(), "--config", R"({"blur":99,"fit":"tile","x":1})"});
  EXPECT_EQ(r.code, 1);
  const std::string report = error_text(r);
  EXPECT_EQ(report.rfind("invalid backdrop config:\n  - ", 0), 0u) << report;
  // Four line breaks: one after the heading and one after each of three problem lines, with the
  // schema hint as the last line.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
  EXPECT_NE(report.find("blur"), std::string::npos);
  EXPECT_NE(report.find("tile"), std::string::npos);
  EXPECT_EQ(report.substr(report.rfind('\n') + 1), "(see `melvox cli backdrop schema` for the fields)");
  // A rejected config stores nothing, not even the imported file's backdrop.
  EXPECT_EQ(show(id), before);

  // Invalid JSON fails before the project is looked up.
  r = cli({"backdrop", "set", "--project", "nope", "--file", file.string(), "--config", "{"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r).rfind("--config is not valid JSON: ", 0), 0u) << r.err;
  // The JSON library's exception tag must not leak into the message.
  EXPECT_EQ(error_text(r).find("[json.exception"), std::string::npos);
}

TEST_F(BackdropLocal, SetChecksRunInOrder) {
  const std::string id = new_project();
  const std::string missing = (root.path / "missing.png").string();
  // Each call here is wrong in several ways. The error shown reveals the order of checks: file
  // existence before the kind word, and the kind word before the project lookup.
  auto r = cli({"backdrop", "set", "--project", "nope", "--file", missing, "--kind", "IMAGE", "--config", "{"});
  EXPECT_EQ(r.err, "error: backdrop file not found: " + missing + "\n");
  auto notes = write_file("notes", "x");
  r = cli({"backdrop", "set", "--project", "nope", "--file", notes.string(), "--kind", "IMAGE", "--config", "{"});
  EXPECT_EQ(r.err, "error: unknown --kind `IMAGE` (valid: image, video)\n");
  r = cli({"backdrop", "set", "--project", "nope", "--file", notes.string(), "--kind", "image"});
  EXPECT_EQ(r.err, "error: project nope not found (try `melvox cli project list`)\n");

  // A file that cannot be probed fails the import; the project keeps no backdrop.
  r = cli({"backdrop", "set", "--project", id, "--file", notes.string(), "--kind", "video"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r), "importing backdrop: Invalid data found when processing input") << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(project_doc(id)["backgroundVideo"].is_null());
}

TEST_F(BackdropLocal, ConfigReplacesTheWholeSettingsOfAnExistingBackdrop) {
  const std::string id = new_project();
  const std::string before = show(id);
  // `config` needs a backdrop already set.
  auto r = cli({"backdrop", "config", "--project", id, "--config", "{}"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: project has no backdrop — set one first (`backdrop set`/`fetch`)\n");
  EXPECT_EQ(show(id), before);

  const fs::path file = root.path / "p.png";
  write_solid_png(file, 8, 8, {1, 2, 3});
  ASSERT_EQ(cli({"backdrop", "set", "--project", id, "--file", file.string(), "--config", R"({"blur":4})"}).code, 0);
  // Only scrim is given, so blur set to 4 earlier falls back to 0.0 as validation fills in the
  // defaults.
  r = cli({"backdrop", "config", "--project", id, "--config", R"({"scrim":0.5})"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "updated backdrop config on " + id + "\n");
  json expected = kAllDefaults;
  expected["scrim"] = 0.5;
  EXPECT_EQ(project_doc(id)["backgroundVideoConfig"], expected);

  // `"burn"` is not an accepted blend mode, so the stored settings stay as they were.
  r = cli({"backdrop", "config", "--project", id, "--config", R"({"blendMode":"burn"})"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r).rfind("invalid backdrop config:\n  - ", 0), 0u);
  EXPECT_EQ(project_doc(id)["backgroundVideoConfig"], expected);
}

TEST_F(BackdropLocal, ClearRemovesTheBackdropAndAlwaysSaves) {
  const std::string id = new_project();
  // Clearing a project with no backdrop still saves. GE rather than GT because the clock may not
  // advance between the two calls.
  const int64_t first = load(id).updated_at;
  auto r = cli({"backdrop", "clear", "--project", id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "(project had no backdrop)\ncleared backdrop on " + id + "\n");
  EXPECT_GE(load(id).updated_at, first);

  const fs::path file = root.path / "p.png";
  write_solid_png(file, 8, 8, {1, 2, 3});
  ASSERT_EQ(cli({"backdrop", "set", "--project", id, "--file", file.string(), "--config", "{}"}).code, 0);
  r = cli({"backdrop", "clear", "--project", id});
  EXPECT_EQ(r.out, "cleared backdrop on " + id + "\n");
  const json doc = project_doc(id);
  EXPECT_TRUE(doc["backgroundVideo"].is_null());
  EXPECT_EQ(doc["backgroundVideoConfig"], kAllDefaults);  // the settings stay
}

TEST_F(BackdropLocal, SchemaPrintsTheFieldsAndTheDefaults) {
  ProcOptions opt;
  // Points the store at a path that must still not exist afterwards, which shows `schema` opens no
  // store.
  opt.env["TOVRA_STORE_DIR"] = (root.path / "never").string();
  auto r = cli_with({"backdrop", "schema"}, opt);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(root.path / "never"));  // no store is opened
  // Pretty-printed with a two-space indent, `"default"` first and whole-number floats printed as
  // 0.0.
  EXPECT_EQ(r.out.rfind("{\n  \"default\": {\n    \"blendMode\": \"screen\",\n    \"blur\": 0.0,", 0), 0u) << r.out;
  auto doc = parse_json(r.out);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)["default"], kAllDefaults);
  const json& fields = (*doc)["schema"]["fields"];
  std::vector<std::string> keys;
  for (const auto& f : fields) keys.push_back(f["key"]);
  // Fields keep their defined order rather than an alphabetical one.
  EXPECT_EQ(keys, (std::vector<std::string>{"fit", "scrim", "blur", "brightness", "blendMode", "overlayOpacity"}));
  // Field objects list their keys alphabetically.
  const std::string scrim = "{\n        \"control\": \"slider\",\n        \"default\": 0.35,\n        \"group\": "
                            "\"Legibility\",\n        \"key\": \"scrim\",\n        \"label\": \"Dim\",\n        "
                            "\"max\": 0.9,\n        \"min\": 0.0,\n        \"step\": 0.05\n      }";
  EXPECT_NE(r.out.find(scrim), std::string::npos) << r.out;
  // Output ends with a newline.
  EXPECT_EQ(r.out.back(), '\n');
}

}  // namespace
}  // namespace melvox::testing

// render-frame and thumbnail against a temporary store: PNG files, frame choice, backdrops, errors.
#include <gtest/gtest.h>

#include "cli/render_support.hpp"

namespace melvox::testing {
namespace {

using RenderFrame = RenderCliTest;

// Compares the first three channels of an RGBA pixel with an expected colour and requires full
// opacity, so a half-transparent pixel of the right hue still fails.
bool near(std::array<int, 4> px, std::array<int, 3> rgb, int tolerance = 2) {
  // Each of red, green and blue may be off by at most `tolerance` in either direction; with the
  // default of 2, {32,80,162} matches {0x20,0x50,0xa0}.
  for (int i = 0; i < 3; ++i)
    if (std::abs(px[i] - rgb[i]) > tolerance) return false;
  return px[3] == 255;
}

TEST_F(RenderFrame, WritesThePngOfTheCanvasWithTheBackground) {
  const std::string id = small_project("Song", 64, 36, 30);
  flat_background(id, "#2050a0");
  const fs::path out = root.path / "frame.png";
  // The timestamp is taken before rendering, so an unchanged value afterwards shows that
  // render-frame only reads the project.
  const int64_t stamped = load(id).updated_at;
  auto r = cli({"render-frame", "0", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // With no song the 30 fps project is 10 s long, so 300 frames; frame 0 sits at 0.00s.
  EXPECT_EQ(r.out, "rendered frame 0/300 (0.00s) → " + out.string() + "\n");
  auto png = read_png(out);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 64u);
  EXPECT_EQ(png->height, 36u);
  // Pixel (1,1) is read rather than (0,0), keeping clear of the canvas edge.
  EXPECT_TRUE(near(png->at(1, 1), {0x20, 0x50, 0xa0})) << png->at(1, 1)[0] << "," << png->at(1, 1)[1];
  // Nothing is written to the store.
  EXPECT_EQ(load(id).updated_at, stamped);
}

TEST_F(RenderFrame, PicksTheFrameFromAnIndexOrATime) {
  // Frame times follow index / fps, e.g. 45 / 30 = 1.50s; out-of-range requests clamp to the last
  // frame, 299, shown as 299 / 30 ≈ 9.97s.
  const std::string id = small_project("Song", 16, 16, 30);  // no song: 10 s, 300 frames
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"45"}, "rendered frame 45/300 (1.50s)"},
      {{"1.5", "--seconds"}, "rendered frame 45/300 (1.50s)"},
      {{"70.5", "--seconds"}, "rendered frame 299/300 (9.97s)"},  // past the end: the last frame
      {{"100000"}, "rendered frame 299/300 (9.97s)"},
      {{"1e3"}, "rendered frame 299/300 (9.97s)"},
      {{"nan", "--seconds"}, "rendered frame 0/300 (0.00s)"},
      {{"inf", "--seconds"}, "rendered frame 299/300 (9.97s)"},
      {{"0.016", "--seconds"}, "rendered frame 0/300 (0.00s)"},
  };
  const fs::path out = root.path / "f.png";
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render-frame", "--project", id, "--out", out.string()};
    // The frame argument comes after all options, so cases can add `--seconds` or `--` of their
    // own.
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = cli(args);
    ASSERT_EQ(r.code, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.out, c.expected + " → " + out.string() + "\n") << c.args[0];
  }
}

// The frame count comes from the stored song duration times fps: 2.0 s × 30 = 60 frames, so 200
// clamps to 59 (1.97s).
TEST_F(RenderFrame, FrameCountFollowsTheSong) {
  const std::string id = small_project("Song", 16, 16, 30);
  const fs::path out = root.path / "f.png";
  // A song whose duration is 0 has exactly one frame.
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"s.wav", "gone.wav", 0.0}; });
  auto r = cli({"render-frame", "5", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "rendered frame 0/1 (0.00s) → " + out.string() + "\n");
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"s.wav", "gone.wav", 2.0}; });
  r = cli({"render-frame", "200", "--project", id, "--out", out.string()});
  EXPECT_EQ(r.out, "rendered frame 59/60 (1.97s) → " + out.string() + "\n");
}

// Without `--seconds` the argument must be a whole non-negative number; the error echoes it in the
// tool's own spelling, as the `shown` column lists.
TEST_F(RenderFrame, RejectsFramesThatAreNotIndexes) {
  const std::string id = small_project("Song", 16, 16, 30);
  const fs::path out = root.path / "f.png";
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"1.5"}, "1.5"},
      {{"--", "-3"}, "-3"},
      {{"--seconds", "--", "-0.5"}, "-0.5"},
      {{"nan"}, "NaN"},
      {{"inf"}, "inf"},
      {{"--", "-1e23"}, "-100000000000000000000000"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render-frame", "--project", id, "--out", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = cli(args);
    EXPECT_EQ(r.code, 1) << c.shown;
    EXPECT_EQ(r.err, "error: frame must be a non-negative integer (got " + c.shown + "); pass --seconds for a time\n");
    EXPECT_EQ(r.out, "");
  }
  // None of the rejected calls may create the output file.
  EXPECT_FALSE(fs::exists(out));
}

// A named resolution overrides the canvas for one render only: the PNG is 1080×1080 while the
// stored width stays 16.
TEST_F(RenderFrame, ResolutionChangesOnlyThisRender) {
  const std::string id = small_project("Song", 16, 16, 30);
  const fs::path out = root.path / "f.png";
  auto r = cli({"render-frame", "3", "--project", id, "--out", out.string(), "--resolution", "square"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto png = read_png(out);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1080u);
  EXPECT_EQ(png->height, 1080u);
  EXPECT_EQ(load(id).width, 16u);

  // Resolution names are case-sensitive; `Square` is refused with the list of valid names.
  r = cli({"render-frame", "3", "--project", id, "--out", out.string(), "--resolution", "Square"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: unknown resolution `Square` (valid: landscape, vertical, square)\n");
}

TEST_F(RenderFrame, FailuresOfLookupAndWriting) {
  const std::string id = small_project("Song", 16, 16, 30);
  auto r = cli({"render-frame", "0", "--project", "nope", "--out", (root.path / "f.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: project nope not found (try `melvox cli project list`)\n");

  // The parent folder does not exist, so writing fails and the error carries the operating
  // system's message after the path.
  const fs::path bad = root.path / "no-such-dir" / "f.png";
  r = cli({"render-frame", "0", "--project", id, "--out", bad.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: writing " + bad.string() + ": No such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(RenderFrame, DrawsImageAndVideoBackdrops) {
  const std::string id = small_project("Song", 32, 24, 30);
  // Backdrop only: no dim, no animated layer over it.
  const std::string see_through = R"({"scrim":0,"blendMode":"normal","overlayOpacity":0})";
  const fs::path out = root.path / "f.png";

  // The 40×30 image does not match the 32×24 canvas; only a pixel near the corner is checked, so
  // how it is fitted does not matter.
  write_solid_png(root.path / "red.png", 40, 30, {255, 0, 0});
  auto r = cli({"backdrop", "set", "--project", id, "--file", (root.path / "red.png").string(), "--config", see_through});
  ASSERT_EQ(r.code, 0) << r.err;
  r = cli({"render-frame", "10", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  auto png = read_png(out);
  ASSERT_TRUE(png);
  EXPECT_TRUE(near(png->at(2, 2), {255, 0, 0})) << png->at(2, 2)[0] << "," << png->at(2, 2)[1];

  const fs::path clip = root.path / "blue.mp4";
  // ffmpeg's lavfi source makes a one-second, 10 fps solid blue clip; frame 10 at 30 fps is at
  // 0.33s, inside it.
  auto made = run_tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=32x24:r=10:d=1", "-pix_fmt",
                                  "yuv420p", clip.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  r = cli({"backdrop", "set", "--project", id, "--file", clip.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = cli({"render-frame", "10", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  png = read_png(out);
  ASSERT_TRUE(png);
  // The tolerance is widened to 8 because the clip is stored as yuv420p and blue does not survive
  // the YUV round trip exactly.
  EXPECT_TRUE(near(png->at(2, 2), {0, 0, 255}, 8)) << png->at(2, 2)[0] << "," << png->at(2, 2)[2];

  // A backdrop file that was deleted is no error: the frame renders without it.
  fs::remove(assets_dir() / load(id).background_video->asset_id);
  flat_background(id, "#2050a0");
  // An empty config drops the see-through settings before the missing file is rendered.
  edit(id, [](model::Project& p) { p.background_video_config = json::object(); });
  r = cli({"render-frame", "10", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  png = read_png(out);
  EXPECT_TRUE(near(png->at(2, 2), {0x20, 0x50, 0xa0}));

  // One that exists but does not decode fails with the reader's message.
  const std::string asset = load(id).background_video->asset_id;
  // The asset id survives in the project, so rewriting that path with text gives a file that
  // exists but is not media.
  write_file("store/assets/" + asset, "not a video");
  r = cli({"render-frame", "10", "--project", id, "--out", out.string()});
  EXPECT_EQ(r.code, 1);
  // error_text takes the last "error: " line, since the media libraries may log lines before the
  // tool's own.
  EXPECT_EQ(error_text(r), "Invalid data found when processing input");
  EXPECT_EQ(r.out, "");
}

TEST_F(RenderFrame, BackdropIdsOutsideTheAssetFolderAreRefused) {
  const std::string id = small_project("Song", 16, 16, 30);
  write_solid_png(root.path / "outside.png", 8, 8, {0, 255, 0});
  edit(id, [](model::Project& p) {
    // The asset id climbs out of the asset folder; the render must refuse it by name rather than
    // open the file.
    p.background_video = model::BackgroundVideoMeta{"x", "../../outside.png", 0, 8, 8, model::BackdropKind::Image};
  });
  auto r = cli({"render-frame", "0", "--project", id, "--out", (root.path / "f.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r), "invalid asset id \"../../outside.png\": not a plain file name");
}

using Thumbnail = RenderCliTest;

TEST_F(Thumbnail, MidSongByDefaultAndClampedAtTheEnd) {
  // The title's surrounding spaces are trimmed in the report, which shows "Hello".
  const std::string id = small_project("  Hello  ", 32, 24, 30);
  const fs::path out = root.path / "t.png";
  auto r = cli({"thumbnail", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // With no `--at` the thumbnail is taken mid-song: half of the 10 s default is 5.00s.
  EXPECT_EQ(r.out, "thumbnail at 5.00s (32×24, title \"Hello\") → " + out.string() + "\n");
  auto png = read_png(out);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 32u);
  EXPECT_EQ(png->height, 24u);

  r = cli({"thumbnail", "--project", id, "--out", out.string(), "--at", "100"});
  EXPECT_EQ(r.out, "thumbnail at 9.97s (32×24, title \"Hello\") → " + out.string() + "\n");
  r = cli({"thumbnail", "--project", id, "--out", out.string(), "--at", "1.26"});
  // 1.26 s × 30 = 37.8 rounds to frame 38, reported as 38 / 30 ≈ 1.27s, so times snap to the
  // nearest frame.
  EXPECT_EQ(r.out, "thumbnail at 1.27s (32×24, title \"Hello\") → " + out.string() + "\n");

  // Numbers past 2^53 print their shortest digits, not their exact binary value.
  for (const auto& [arg, shown] : {std::pair<std::string, std::string>{"--at=-1", "-1"}, {"--at=nan", "NaN"},
                                   {"--at=-1e23", "-100000000000000000000000"},
                                   {"--at=-1.5e300", "-15" + std::string(299, '0')}}) {
    // The `--at=value` form keeps a leading minus from being taken as a separate flag.
    r = cli({"thumbnail", "--project", id, "--out", out.string(), arg});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, std::string("error: --at must be non-negative (got ") + shown + ")\n");
  }
}

TEST_F(Thumbnail, ShowsTheTitleInPlaceOfTheLyrics) {
  // A blank title is drawn as "Untitled" but reported empty; the project's lyrics never show.
  const std::string blank = small_project(" \t ", 64, 36, 30);
  const std::string untitled = small_project("Untitled", 64, 36, 30);
  const std::string other = small_project("Other", 64, 36, 30);
  // The lyrics are fed on standard input to the project titled "Untitled", the same text a blank
  // title is drawn with.
  cli({"lyrics", "import", "--project", untitled}, "a lyric that must not show\n");
  const fs::path a = root.path / "a.png", b = root.path / "b.png", c = root.path / "c.png";
  auto r = cli({"thumbnail", "--project", blank, "--out", a.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "thumbnail at 5.00s (64×36, title \"\") → " + a.string() + "\n");
  ASSERT_EQ(cli({"thumbnail", "--project", untitled, "--out", b.string()}).code, 0);
  ASSERT_EQ(cli({"thumbnail", "--project", other, "--out", c.string()}).code, 0);
  auto pa = read_png(a), pb = read_png(b), pc = read_png(c);
  ASSERT_TRUE(pa && pb && pc);
  // Equal pixels for the blank and the "Untitled" projects show both that a blank title is drawn
  // as "Untitled" and that the imported lyric is not drawn.
  EXPECT_EQ(pa->rgba, pb->rgba);
  // A different title changes the pixels, so the title text really reaches the image.
  EXPECT_NE(pa->rgba, pc->rgba);
}

}  // namespace
}  // namespace melvox::testing

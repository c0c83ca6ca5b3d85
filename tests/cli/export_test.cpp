// export against a temporary store: progress lines, the final line, clips, depths and error chains.
#include <gtest/gtest.h>

#include <regex>

#include "cli/render_support.hpp"

namespace melvox::testing {
namespace {

using Export = RenderCliTest;

std::string progress_lines(uint32_t n) {
  std::string out;
  int64_t last = -1;
  for (uint32_t done = 1; done <= n; ++done) {
    const int64_t pct = int64_t{done} * 100 / n;
    if (pct == last) continue;
    last = pct;
    out += "progress " + std::to_string(pct) + "% (" + std::to_string(done) + "/" + std::to_string(n) + " frames)\n";
  }
  return out;
}

// The encoder named in the final line.
std::string encoder_of(const std::string& out) {
  std::smatch m;
  static const std::regex final_line("exported \\d+ frames \\(\\d+×\\d+\\) via (\\S+) → ");
  return std::regex_search(out, m, final_line) ? m[1].str() : std::string("(no final line)");
}

// Everything in `dir` but the store.
std::vector<std::string> files_beside(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "store") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Export, SilentProjectGoesStraightToTheOutput) {
  const std::string id = small_project("Song", 64, 36, 10);  // no song: 10 s, 100 frames
  const fs::path out = root.path / "out.mp4";
  auto r = cli({"export", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string encoder = encoder_of(r.out);
  EXPECT_EQ(r.out, progress_lines(100) + "exported 100 frames (64×36) via " + encoder + " → " + out.string() + "\n");
  EXPECT_EQ(lines_of(r.out).size(), 101u);
  const Probe p = ffprobe(out);
  EXPECT_EQ(p.types, std::vector<std::string>{"video"});
  EXPECT_EQ(p.codecs, std::vector<std::string>{"h264"});
  EXPECT_EQ(p.width, 64);
  EXPECT_EQ(p.height, 36);
  EXPECT_EQ(p.video_frames, 100);
  // No temporary file stays beside it.
  EXPECT_EQ(files_beside(root.path), std::vector<std::string>{"out.mp4"});
}

TEST_F(Export, SongIsMuxedIn) {
  const std::string id = small_project("Song", 64, 36, 10, 1.0);  // 10 frames
  const fs::path out = root.path / "song.mp4";
  auto r = cli({"export", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, progress_lines(10) + "exported 10 frames (64×36) via " + encoder_of(r.out) + " → " + out.string() +
                       " (audio muxed)\n");
  const Probe p = ffprobe(out);
  EXPECT_EQ(p.types, (std::vector<std::string>{"video", "audio"}));
  EXPECT_EQ(p.codecs, (std::vector<std::string>{"h264", "aac"}));
  EXPECT_EQ(p.video_frames, 10);
  EXPECT_EQ(files_beside(root.path), (std::vector<std::string>{"song.mp4", "song.wav"}));
}

TEST_F(Export, MissingSongFileAndEveryPipelineDepthGiveTheSameSilentExport) {
  const std::string id = small_project("Song", 64, 36, 10);
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"song.wav", "gone.wav", 1.0}; });
  const fs::path out = root.path / "d.mp4";
  std::string expected;
  for (std::optional<std::string> depth : {std::optional<std::string>{}, std::optional<std::string>{"0"},
                                           std::optional<std::string>{"+2"}, std::optional<std::string>{"-1"},
                                           std::optional<std::string>{"two"}, std::optional<std::string>{""}}) {
    ProcOptions opt;
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.env["TOVRA_PIPELINE_DEPTH"] = depth;
    auto r = cli_with({"export", "--project", id, "--out", out.string()}, opt);
    ASSERT_EQ(r.code, 0) << depth.value_or("(unset)") << ": " << r.err;
    if (expected.empty())
      expected = progress_lines(10) + "exported 10 frames (64×36) via " + encoder_of(r.out) + " → " + out.string() + "\n";
    EXPECT_EQ(r.out, expected) << depth.value_or("(unset)");
    EXPECT_EQ(ffprobe(out).types, std::vector<std::string>{"video"});
  }
}

TEST_F(Export, ClipsByLyricLines) {
  const std::string id = small_project("Song", 64, 36, 10, 3.0);  // 30 frames
  cli({"lyrics", "import", "--project", id}, "one\ntwo\nthree\n");
  std::vector<std::string> ids;
  edit(id, [&](model::Project& p) {
    for (size_t i = 0; i < p.lines.size(); ++i) {
      p.lines[i].start_sec = static_cast<double>(i);
      ids.push_back(p.lines[i].id);
    }
  });
  ASSERT_EQ(ids.size(), 3u);
  const fs::path out = root.path / "clip.mp4";
  struct Case {
    std::vector<std::string> args;
    std::string suffix;
  } cases[] = {
      {{"--start-line", ids[1], "--end-line", ids[1]}, " (clip 1.00s–2.00s of the song)"},
      {{"--start-line", ids[1]}, " (clip 1.00s–3.00s of the song)"},
      {{"--end-line", ids[0]}, " (clip 0.00s–1.00s of the song)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export", "--project", id, "--out", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const uint32_t n = c.args.size() == 2 && c.args[0] == "--start-line" ? 20 : 10;
    EXPECT_EQ(r.out, progress_lines(n) + "exported " + std::to_string(n) + " frames (64×36) via " + encoder_of(r.out) +
                         " → " + out.string() + " (audio muxed)" + c.suffix + "\n");
    EXPECT_EQ(ffprobe(out).video_frames, n);
  }

  auto r = cli({"export", "--project", id, "--out", out.string(), "--start-line", "nope"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: export range: lyric line nope not found\n");
  r = cli({"export", "--project", id, "--out", out.string(), "--start-line", ids[2], "--end-line", ids[0]});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: export range is empty: the end line ends before the start line begins\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Export, UnknownCodecAndQualityWordsFallBack) {
  const std::string id = small_project("Song", 64, 36, 10);
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"song.wav", "gone.wav", 0.5}; });
  const fs::path out = root.path / "c.mp4";
  for (const auto& [codec, expected] : {std::pair{"vp9", "h264"}, std::pair{"H.265", "hevc"}}) {
    auto r = cli({"export", "--project", id, "--out", out.string(), "--codec", codec, "--quality", "ultra"});
    ASSERT_EQ(r.code, 0) << codec << ": " << r.err;
    EXPECT_EQ(ffprobe(out).codecs, std::vector<std::string>{expected}) << codec;
  }
}

TEST_F(Export, FailuresReportTheWholeChain) {
  const std::string id = small_project("Song", 64, 36, 10);
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"song.wav", "gone.wav", 0.5}; });

  auto r = cli({"export", "--project", "nope", "--out", (root.path / "x.mp4").string()});
  EXPECT_EQ(r.err, "error: project nope not found (try `melvox cli project list`)\n");
  r = cli({"export", "--project", id, "--out", (root.path / "x.mp4").string(), "--resolution", "4k"});
  EXPECT_EQ(r.err, "error: unknown resolution `4k` (valid: landscape, vertical, square)\n");

  const fs::path nowhere = root.path / "missing-dir" / "x.mp4";
  r = cli({"export", "--project", id, "--out", nowhere.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r), "opening encoder: No such file or directory");

  // A backdrop that exists but does not decode fails inside the render thread, or on the
  // command's own thread with depth 0; an earlier file at the output path stays as it was.
  write_solid_png(root.path / "p.png", 8, 8, {1, 2, 3});
  ASSERT_EQ(cli({"backdrop", "set", "--project", id, "--file", (root.path / "p.png").string()}).code, 0);
  write_file("store/assets/" + load(id).background_video->asset_id, "not a picture");
  const fs::path out = root.path / "keep.mp4";
  write_file("keep.mp4", "earlier export");
  for (const auto& [depth, prefix] : {std::pair{"3", "render thread failed: "}, std::pair{"0", ""}}) {
    ProcOptions opt;
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.env["TOVRA_PIPELINE_DEPTH"] = depth;
    r = cli_with({"export", "--project", id, "--out", out.string()}, opt);
    EXPECT_EQ(r.code, 1) << depth;
    EXPECT_EQ(error_text(r).rfind(std::string(prefix) + "opening backdrop image: ", 0), 0u) << error_text(r);
    EXPECT_EQ(r.out.find("exported"), std::string::npos);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier export");
  }
  EXPECT_EQ(files_beside(root.path), (std::vector<std::string>{"keep.mp4", "p.png"}));
}

TEST_F(Export, SongAssetIdsOutsideTheAssetFolderAreRefused) {
  const std::string id = small_project("Song", 64, 36, 10);
  write_file("outside.wav", sine_wav(0.5));
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"s", "../../outside.wav", 0.5}; });
  auto r = cli({"export", "--project", id, "--out", (root.path / "x.mp4").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r), "invalid asset id \"../../outside.wav\": not a plain file name");
  EXPECT_FALSE(fs::exists(root.path / "x.mp4"));
}

}  // namespace
}  // namespace melvox::testing

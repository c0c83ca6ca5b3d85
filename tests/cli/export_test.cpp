// export against a temporary store: progress lines, the final line, clips, depths and error chains.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>

#include "cli/render_support.hpp"

namespace melvox::testing {
namespace {

using Export = RenderCliTest;

// Builds the progress output expected for `n` frames: for each finished frame `done` it takes the
// whole percentage `done*100/n` and prints a line only when that percentage differs from the last
// one printed. With n = 10 that gives ten lines (10%, 20% … 100%). With n = 100 it gives one line
// per frame. With n = 200, frames 2 and 3 both give 1%, so the line for frame 3 is dropped. With n
// = 0 the loop never runs and the result is empty.
std::string progress_lines(uint32_t n) {
  std::string out;
  int64_t last = -1;
  for (uint32_t done = 1; done <= n; ++done) {
    // The product is taken in 64 bits so that `done * 100` cannot wrap for large frame counts, as
    // it could in 32-bit unsigned arithmetic.
    const int64_t pct = int64_t{done} * 100 / n;
    // `last` starts at -1, so the first percentage is printed even when it is 0%.
    if (pct == last) continue;
    last = pct;
    out += "progress " + std::to_string(pct) + "% (" + std::to_string(done) + "/" + std::to_string(n) + " frames)\n";
  }
  return out;
}

// The encoder named in the final line.
std::string encoder_of(const std::string& out) {
  std::smatch m;
  // The single capture takes the run of non-space characters after "via", which is the encoder
  // name. The multiplication sign and the arrow are matched as literal bytes. The regex is static,
  // so it is compiled only once.
  static const std::regex final_line("exported \\d+ frames \\(\\d+×\\d+\\) via (\\S+) → ");
  // When there is no final line, this returns a placeholder instead of failing. The full-output
  // comparison in the caller then fails and shows the text.
  return std::regex_search(out, m, final_line) ? m[1].str() : std::string("(no final line)");
}

// Everything in `dir` but the store.
std::vector<std::string> files_beside(const fs::path& dir) {
  // The listing is not recursive, and it skips the `store` directory. Anything a test keeps under
  // `store/` (such as redirected output) therefore never shows up as a stray file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "store") names.push_back(e.path().filename().string());
  // Directory iteration order is unspecified, so the names are sorted before they are compared
  // with sorted literals.
  std::sort(names.begin(), names.end());
  return names;
}

// The output must hold 100 progress lines, one per percent, followed by exactly one final line.
// The file must hold a single h264 video stream at the project size.
TEST_F(Export, SilentProjectGoesStraightToTheOutput) {
  const std::string id = small_project("Song", 64, 36, 10);  // no song: 10 s, 100 frames
  const fs::path out = root.path / "out.mp4";
  auto r = cli({"export", "--project", id, "--out", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The encoder varies with what the machine offers, so it is read from the run itself. Every
  // other byte of the output is still compared exactly.
  const std::string encoder = encoder_of(r.out);
  EXPECT_EQ(r.out, progress_lines(100) + "exported 100 frames (64×36) via " + encoder + " → " + out.string() + "\n");
  // 100 progress lines plus the final line make 101 lines.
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

// With a song of 1.0 s the export runs 10 frames instead of 100, and the final line gains the
// "(audio muxed)" suffix.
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
  // Only the output and the song's source file are present, so no temporary file remains after a
  // successful mux.
  EXPECT_EQ(files_beside(root.path), (std::vector<std::string>{"song.mp4", "song.wav"}));
}

// The song points at an asset that does not exist, so every run exports without audio. The loop
// covers the depth variable being unset, valid, signed and malformed ("two", ""). Every run must
// print the same bytes and exit 0.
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
    // The value is an optional; the failure labels treat the empty one as "(unset)".
    opt.env["TOVRA_PIPELINE_DEPTH"] = depth;
    auto r = cli_with({"export", "--project", id, "--out", out.string()}, opt);
    ASSERT_EQ(r.code, 0) << depth.value_or("(unset)") << ": " << r.err;
    // The first run fixes the expected text, including its encoder name. Each later run must match
    // it exactly, so the encoder choice must not depend on the depth either.
    if (expected.empty())
      expected = progress_lines(10) + "exported 10 frames (64×36) via " + encoder_of(r.out) + " → " + out.string() + "\n";
    EXPECT_EQ(r.out, expected) << depth.value_or("(unset)");
    // Each run overwrites the same path, and the new file must still be video only.
    EXPECT_EQ(ffprobe(out).types, std::vector<std::string>{"video"});
  }
}

TEST_F(Export, ClipsByLyricLines) {
  const std::string id = small_project("Song", 64, 36, 10, 3.0);  // 30 frames
  // The lyrics come in through standard input, one line each.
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
    // Only the start-only case spans 2 s, which gives 20 frames at the 10 frames per second used
    // here; the other cases span 1 s, giving 10 frames. The first case also starts with
    // `--start-line` but has four arguments, so the size check is what tells the cases apart.
    const uint32_t n = c.args.size() == 2 && c.args[0] == "--start-line" ? 20 : 10;
    EXPECT_EQ(r.out, progress_lines(n) + "exported " + std::to_string(n) + " frames (64×36) via " + encoder_of(r.out) +
                         " → " + out.string() + " (audio muxed)" + c.suffix + "\n");
    EXPECT_EQ(ffprobe(out).video_frames, n);
  }

  // An unknown line id is a runtime error with exit code 1, not a usage error with exit code 2.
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
  // An unrecognised codec word falls back to h264, and "H.265" is accepted as hevc. The unknown
  // quality word "ultra" does not fail the run.
  for (const auto& [codec, expected] : {std::pair{"vp9", "h264"}, std::pair{"H.265", "hevc"}}) {
    auto r = cli({"export", "--project", id, "--out", out.string(), "--codec", codec, "--quality", "ultra"});
    ASSERT_EQ(r.code, 0) << codec << ": " << r.err;
    EXPECT_EQ(ffprobe(out).codecs, std::vector<std::string>{expected}) << codec;
  }
}

TEST_F(Export, FailuresReportTheWholeChain) {
  const std::string id = small_project("Song", 64, 36, 10);
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"song.wav", "gone.wav", 0.5}; });

  // Each failure must produce a single error line that names every stage of the chain, checked
  // here from the project lookup through to the encoder opening its output.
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
  // The asset file behind the backdrop is overwritten with text, so the file exists but does not
  // decode.
  write_file("store/assets/" + load(id).background_video->asset_id, "not a picture");
  const fs::path out = root.path / "keep.mp4";
  // An earlier file at the output path must survive the failed export byte for byte.
  write_file("keep.mp4", "earlier export");
  // With depth 3 the failure is reported through the render thread and carries its prefix. With
  // depth 0 the same message comes from the command's own thread with no prefix.
  for (const auto& [depth, prefix] : {std::pair{"3", "render thread failed: "}, std::pair{"0", ""}}) {
    ProcOptions opt;
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.env["TOVRA_PIPELINE_DEPTH"] = depth;
    r = cli_with({"export", "--project", id, "--out", out.string()}, opt);
    EXPECT_EQ(r.code, 1) << depth;
    // Calling `rfind` at position 0 is a starts-with check; it leaves the tail of the decoder's
    // message free.
    EXPECT_EQ(error_text(r).rfind(std::string(prefix) + "opening backdrop image: ", 0), 0u) << error_text(r);
    EXPECT_EQ(r.out.find("exported"), std::string::npos);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier export");
  }
  // Besides the kept file and the PNG, nothing else is in the directory. So none of the failed
  // runs above, including the earlier ones aimed at `x.mp4`, left an output or a temporary file.
  EXPECT_EQ(files_beside(root.path), (std::vector<std::string>{"keep.mp4", "p.png"}));
}

// Makes a folder refuse new files, also for root (where permission bits do not apply): an
// immutable folder where the file system has the flag, else permission bits. False when
// neither holds for this user here.
bool make_read_only(const fs::path& dir) {
  // For a user other than root, removing the owner's write bit is enough to make file creation
  // fail with "Permission denied".
  if (::geteuid() != 0) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    return true;
  }
  // Root ignores permission bits, so the directory is made immutable through the file-system flag
  // ioctl instead.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The comma expression adds the immutable bit only after the flags were read, then writes them
  // back. Short-circuiting skips the write if the read failed. Either failure, such as a file
  // system without the flag or no privilege to set it, returns false.
  const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  ::close(fd);
  return ok;
}
// Reverses `make_read_only`: it restores the owner's full permissions, or, for root, clears the
// immutable bit. Errors are ignored because the lock may never have been applied.
void make_writable(const fs::path& dir) {
  if (::geteuid() != 0) {
    fs::permissions(dir, fs::perms::owner_all);
    return;
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
}

// A destination the finished file could never replace fails before the first frame (no
// progress line), with the encoder's chain, or the muxer's when a song is muxed in.
TEST_F(Export, UnusableDestinationsFailBeforeAnyFrame) {
  const std::string silent = small_project("Silent", 64, 36, 10);
  const std::string song = small_project("Song", 64, 36, 10, 1.0);
  // A directory sits at the output path, so no regular file can be created there.
  fs::create_directories(root.path / "taken.mp4");
  fs::create_directories(root.path / "locked");
  const bool locked = make_read_only(root.path / "locked");
  // An immutable directory refuses root with "Operation not permitted", while permission bits
  // refuse other users with "Permission denied".
  const std::string denied = ::geteuid() == 0 ? "Operation not permitted" : "Permission denied";
  struct Case {
    std::string project;
    fs::path out;
    std::string error;
  } cases[] = {
      {silent, root.path / "taken.mp4", "opening encoder: Is a directory"},
      {song, root.path / "taken.mp4",
       "muxing audio: creating output " + (root.path / "taken.mp4").string() + ": Is a directory"},
      {silent, root.path / "missing-dir" / "x.mp4", "opening encoder: No such file or directory"},
      {song, root.path / "missing-dir" / "x.mp4", "opening encoder: No such file or directory"},
      {silent, root.path / "locked" / "x.mp4", "opening encoder: " + denied},
      {song, root.path / "locked" / "x.mp4", "opening encoder: " + denied},
  };
  for (const auto& c : cases) {
    // The locked cases are skipped when the directory could not be locked for this user on this
    // file system.
    if (c.out.parent_path().filename() == "locked" && !locked) continue;
    auto r = cli({"export", "--project", c.project, "--out", c.out.string()});
    EXPECT_EQ(r.code, 1) << c.out;
    EXPECT_EQ(r.err, "error: " + c.error + "\n") << c.out;
    // Empty standard output means the run failed before any frame, so not even the first progress
    // line was printed.
    EXPECT_EQ(r.out, "") << c.out;
  }
  make_writable(root.path / "locked");
  // Neither blocked destination gained a file. The only extra entry beside them is the song
  // project's source file.
  EXPECT_TRUE(fs::is_empty(root.path / "locked"));
  EXPECT_TRUE(fs::is_empty(root.path / "taken.mp4"));
  EXPECT_EQ(files_beside(root.path), (std::vector<std::string>{"locked", "song.wav", "taken.mp4"}));
}

// Standard error carries the tool's lines only, whatever encoder runs.
TEST_F(Export, EncodersWriteNothingToStandardError) {
  // All three codecs are exported from the same 64×64 project, each to its own file.
  const std::string id = small_project("Song", 64, 64, 10, 0.5);  // SVT-AV1 takes 64 rows at least
  for (const char* codec : {"hevc", "av1", "h264"}) {
    const fs::path out = root.path / (std::string(codec) + ".mp4");
    auto r = cli({"export", "--project", id, "--out", out.string(), "--codec", codec});
    EXPECT_EQ(r.code, 0) << codec << ": " << r.err;
    // Standard error must be exactly empty, even though each encoder succeeds.
    EXPECT_EQ(r.err, "") << codec;
  }
}

// SIGINT or SIGTERM during an export removes its temporary files, leaves an earlier output
// as it was and ends with an error line.
TEST_F(Export, InterruptRemovesTheTemporaryFiles) {
  // A long export gives enough time to deliver a signal while frames are still being written.
  const std::string id = small_project("Song", 64, 36, 30);
  // A song file that is gone gives a long silent export into a temporary sibling.
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"song.wav", "gone.wav", 3600.0}; });
  // The earlier output at `keep.mp4` must keep this content after the interrupt.
  write_file("keep.mp4", "earlier export");
  for (int signo : {SIGINT, SIGTERM}) {
    // The binary runs as a separate process with its output redirected into files under `store/`.
    // Those files are skipped by `files_beside`, so they do not count as stray files.
    const pid_t pid = start_process({MELVOX_BINARY, "cli", "export", "--project", id, "--out",
                                     (root.path / "keep.mp4").string()},
                                    {{"TOVRA_STORE_DIR", root.path.string()}}, root.path / "store/out.txt",
                                    root.path / "store/err.txt");
    ASSERT_GT(pid, 0);
    // Wait (bounded) for the first frames, so the temporary file exists.
    bool started = false;
    // Polls up to 400 times at 50 ms intervals, about 20 s, for the first progress line to appear
    // in the redirected output.
    for (int i = 0; i < 400 && !started; ++i) {
      std::ifstream in(root.path / "store/out.txt");
      started = std::string(std::istreambuf_iterator<char>(in), {}).find("progress") != std::string::npos;
      if (!started) ::usleep(50000);
    }
    EXPECT_TRUE(started);
    // While the export runs, exactly one extra entry, its temporary file, sits beside `keep.mp4`.
    EXPECT_EQ(files_beside(root.path).size(), 2u);  // keep.mp4 and its temporary sibling
    ::kill(pid, signo);
    // Both SIGINT and SIGTERM must end the process with exit code 1, after it has cleaned up.
    EXPECT_EQ(wait_process(pid), 1) << signo;
    std::ifstream err(root.path / "store/err.txt");
    // Standard error holds only the interrupt line, with no encoder or library text before it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), "error: export interrupted\n") << signo;
    EXPECT_EQ(files_beside(root.path), std::vector<std::string>{"keep.mp4"}) << signo;
    std::ifstream in(root.path / "keep.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier export") << signo;
  }
}

TEST_F(Export, SongAssetIdsOutsideTheAssetFolderAreRefused) {
  const std::string id = small_project("Song", 64, 36, 10);
  // The target file really exists outside the asset folder, so the refusal must come from the form
  // of the id and not from a missing file.
  write_file("outside.wav", sine_wav(0.5));
  edit(id, [](model::Project& p) { p.audio = model::AudioMeta{"s", "../../outside.wav", 0.5}; });
  auto r = cli({"export", "--project", id, "--out", (root.path / "x.mp4").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error_text(r), "invalid asset id \"../../outside.wav\": not a plain file name");
  // The id is refused before the encoder opens its output, so no file is created at the
  // destination.
  EXPECT_FALSE(fs::exists(root.path / "x.mp4"));
}

}  // namespace
}  // namespace melvox::testing

// project new/list/show/update and lyrics import/list.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "cli/commands.hpp"
#include "model/ids.hpp"
#include "model/json_text.hpp"
#include "model/lyrics.hpp"
#include "model/probe.hpp"
#include "util/clock.hpp"
#include "util/files.hpp"

namespace melvox::cli {

namespace fs = std::filesystem;

namespace {

// Combines several lambdas into one overloaded callable for std::visit over the command variants.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A clock reading below zero is stored as 0, so timestamps are never negative.
int64_t now_or_zero() { return std::max<int64_t>(0, now_ms()); }

// Reads a whole file descriptor, at most the lyric text's limit (the input may never end, as
// /dev/zero does); the error is the system's text (`err` keeps its errno).
Result<std::string> read_all(int fd, int& err) {
  // err is 0 unless a read failed, so the size and UTF-8 failures below leave it at 0.
  err = 0;
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A return of 0 is end of input.
    if (n == 0) break;
    if (n < 0) {
      // A read cut short by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      err = errno;
      return fail(std::strerror(err));
    }
    // The limit is checked before appending, so the buffer never grows past kMaxLyricTextBytes,
    // and an endless source such as /dev/zero fails once it reaches the limit.
    if (out.size() + static_cast<size_t>(n) > model::kMaxLyricTextBytes)
      return fail("the lyric text is larger than the limit of " + util::size_limit_text(model::kMaxLyricTextBytes));
    out.append(buf, static_cast<size_t>(n));
  }
  // UTF-8 is checked only once the whole input is read, since a multi-byte character may be split
  // across reads.
  if (!model::is_valid_utf8(out)) return fail("stream did not contain valid UTF-8");
  return out;
}

Result<std::string> read_lyrics_text(const std::optional<fs::path>& file) {
  if (file) {
    // Reading a named file: the descriptor is opened with O_CLOEXEC and closed on success and on
    // failure alike, and errors are prefixed with the displayed path.
    int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("reading " + display_path(*file) + ": " + std::strerror(errno));
    int err = 0;
    auto text = read_all(fd, err);
    ::close(fd);
    if (!text) return fail("reading " + display_path(*file) + ": " + text.error().message());
    return text;
  }
  // With no file, the lyrics come from standard input.
  int err = 0;
  auto text = read_all(STDIN_FILENO, err);
  if (!text) {
    // A closed standard input reads as empty.
    if (err == EBADF) return std::string();
    return fail("reading stdin: " + text.error().message());
  }
  return text;
}

// The song's duration from its container; anything unreadable is 0.
double audio_duration(const fs::path& file) {
  auto d = model::probe_duration(file);
  // `!(d >= 1e-6)` rejects NaN as well as zero and negative durations, so each of them becomes 0.
  if (!d || !(*d >= 1e-6)) return 0.0;
  return *d;
}

CmdResult project_new(const project_cmd::New& a) {
  MV_TRY(model::Store store, open_store());
  // Starts from the default project under a new unique id; creation and update times are the same
  // moment.
  model::Project project = model::default_project(model::new_unique_id());
  project.title = a.title;
  project.created_at = now_or_zero();
  project.updated_at = project.created_at;

  if (a.audio) {
    const fs::path& source = *a.audio;
    std::error_code ec;
    auto st = fs::status(source, ec);
    // Both a stat error and a missing file are reported as "not found".
    if (ec || !fs::exists(st)) return fail("audio file not found: " + display_path(source));
    const std::string file_name = last_component(source);
    // A path with no usable last component, such as "/" or "..", gets the extension "audio".
    const std::string ext = file_name.empty() ? std::string("audio") : model::asset_extension_for(file_name, "audio");
    // The copy goes under a fresh "<unique id>.<ext>" name in the assets folder, so two imports of
    // the same file never collide.
    const std::string asset_id = model::new_unique_id() + "." + ext;
    const fs::path target = store.assets_dir() / asset_id;
    // A partial copy never stays behind under the fresh name.
    auto copied = util::copy_file_bounded(source, target, model::kMaxAssetFileBytes);
    if (!copied) return fail(copy_audio_context(std::move(copied).error(), source));
    // A copy past the size cap comes back as a success marked over_limit and gets its own message.
    if (copied->over_limit)
      return fail("audio file " + terminal_text(display_path(source)) + " is larger than the limit of " +
                  util::size_limit_text(model::kMaxAssetFileBytes));
    // The duration is probed from the stored copy, not the source; an unreadable one records 0.
    const double duration = audio_duration(target);
    // The display name is the source file name when it is valid UTF-8, otherwise "audio".
    const std::string name = !file_name.empty() && model::is_valid_utf8(file_name) ? file_name : "audio";
    project.audio = model::AudioMeta{name, asset_id, duration};
    print_line(fmt::format("imported audio: {} ({:.1f}s)", terminal_text(name), duration));
  }

  // The save happens only after the optional audio import succeeds, so a failed import stores no
  // project.
  auto saved = store.save(project);
  if (!saved) return fail(saved.error().message());
  if (a.json)
    print_line(cli::project_pretty_json(project));
  else
    print_line("created project " + project.id);
  return {};
}

CmdResult project_list(const project_cmd::List& a) {
  MV_TRY(model::Store store, open_store());
  auto list = store.list();
  if (!list) return fail(list.error().message());
  if (a.json) {
    print_line(summaries_pretty_json(*list));
    return {};
  }
  // An empty library prints a placeholder line instead of nothing.
  if (list->empty()) {
    print_line("(library is empty)");
    return {};
  }
  for (const auto& s : *list) print_line(terminal_text(s.id) + "  " + terminal_text(s.title));
  return {};
}

CmdResult project_show(const project_cmd::Show& a) {
  MV_TRY(model::Store store, open_store());
  MV_TRY(model::Project project, find_project(store, a.project));
  print_line(cli::project_pretty_json(project));
  return {};
}

CmdResult project_update(const project_cmd::Update& a) {
  MV_TRY(model::Store store, open_store());
  // Filled in from inside the transaction, so the printed id is the stored project's own id.
  std::string id;
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& project) -> CmdResult {
    if (a.bpm) {
      const float bpm = *a.bpm;
      // The range test is written so that a NaN bpm also fails it; the 20–300 bounds are
      // inclusive.
      if (!(bpm >= 20.0f && bpm <= 300.0f)) return fail("bpm " + shortest_f32(bpm) + " out of range (20–300)");
      project.bpm = bpm;
    }
    if (a.title) project.title = *a.title;
    if (a.resolution) {
      // An unknown preset fails the whole update, so fields set earlier in this call are not saved
      // either.
      MV_TRY(auto size, resolution_preset(*a.resolution));
      project.width = size.first;
      project.height = size.second;
    }
    id = project.id;
    return {};
  }));
  print_line("updated " + terminal_text(id));
  return {};
}

CmdResult lyrics_import(const lyrics_cmd::Import& a) {
  // The text is read and its lines checked before the store is opened, so bad input never takes
  // the write lock.
  MV_TRY(std::string text, read_lyrics_text(a.file));
  MV_TRY_VOID(model::check_lyric_lines(text));
  MV_TRY(model::Store store, open_store());
  size_t sections = 0, sung = 0;
  MV_TRY_VOID(update_project(store, a.project, [&](model::Project& project) -> CmdResult {
    std::vector<model::LyricLine> lines = model::parse_lyrics(text);
    // Input that parses to no lines fails inside the transaction, so the project's existing lines
    // stay as they were.
    if (lines.empty()) return fail("no lyric lines parsed from the input");
    sections = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const model::LyricLine& l) {
      return l.kind == model::LineKind::Section;
    }));
    if (a.json) print_line(lines_pretty_json(lines));
    // Every parsed line that is not a section header counts as sung.
    sung = lines.size() - sections;
    // The imported lines replace the project's lines as a whole; they are not merged.
    project.lines = std::move(lines);
    return {};
  }));
  print_line(fmt::format("imported {} lines + {} section headers into {}", sung, sections, terminal_text(a.project)));
  return {};
}

CmdResult lyrics_list(const lyrics_cmd::List& a) {
  MV_TRY(model::Store store, open_store());
  MV_TRY(model::Project project, find_project(store, a.project));
  if (a.json) {
    print_line(lines_pretty_json(project.lines));
    return {};
  }
  for (const auto& l : project.lines) {
    // Untimed lines show "--" right-aligned in the same 8-character column as a timed start such
    // as "   12.50".
    const std::string start = l.start_sec ? fmt::format("{:8.2f}", *l.start_sec) : fmt::format("{:>8}", "--");
    print_line(fmt::format("{}  {:<7} {}  {}", terminal_text(l.id), model::line_kind_name(l.kind), start, terminal_text(l.text)));
  }
  return {};
}

}  // namespace

CmdResult run_project(const ProjectCommand& command) {
  // Dispatches each project subcommand to its handler.
  return std::visit(Overloaded{
                        [](const project_cmd::New& a) { return project_new(a); },
                        [](const project_cmd::List& a) { return project_list(a); },
                        [](const project_cmd::Show& a) { return project_show(a); },
                        [](const project_cmd::Update& a) { return project_update(a); },
                    },
                    command);
}

CmdResult run_lyrics(const LyricsCommand& command) {
  // Dispatches each lyrics subcommand to its handler.
  return std::visit(Overloaded{
                        [](const lyrics_cmd::Import& a) { return lyrics_import(a); },
                        [](const lyrics_cmd::List& a) { return lyrics_list(a); },
                    },
                    command);
}

}  // namespace melvox::cli

extern "C" {
#include <libavutil/log.h>
}

#include "cli/cli.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "cli/commands.hpp"

namespace melvox::cli {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

int answer(const args::Response& r) {
  std::FILE* stream = r.to_stdout ? stdout : stderr;
  std::fwrite(r.text.data(), 1, r.text.size(), stream);
  std::fflush(stream);
  return r.exit_code;
}

}  // namespace

CmdResult dispatch(const Cli& command) {
  return std::visit(Overloaded{
                        [](const ProjectCommand& c) { return run_project(c); },
                        [](const LyricsCommand& c) { return run_lyrics(c); },
                        [](const ComponentsCommand& c) { return run_components(c); },
                        [](const SetArgs& c) { return run_set(c); },
                        [](const Backdrop& c) { return run_backdrop(c); },
                        [](const AlignArgs& c) { return run_align(c); },
                        [](const RenderFrameArgs& c) { return run_render_frame(c); },
                        [](const ThumbnailArgs& c) { return run_thumbnail(c); },
                        [](const ExportArgs& c) { return run_export(c); },
                    },
                    command.command);
}

int run(const std::vector<std::string>& args) {
  // Standard error carries the tool's own line only: every failure of the media libraries
  // comes back as an error value with its text, so their own lines are not printed at all.
  // The encoders x265 and SVT-AV1 log by themselves: x265 follows this level (see
  // media/encode.cpp), SVT-AV1 reads SVT_LOG (0: fatal only), unless the user set it.
  av_log_set_level(AV_LOG_QUIET);
  ::setenv("SVT_LOG", "0", 0);
  const args::CommandDef root = build_root_command();
  args::Outcome outcome = args::parse(root, args);
  if (auto* r = std::get_if<args::Response>(&outcome)) return answer(*r);
  const auto& matches = std::get<args::Matches>(outcome);
  auto cli = to_cli(matches);
  if (!cli) {
    const args::CommandDef fresh = build_root_command();
    return answer(args::usage_error(fresh, matches.path, args::program_name(fresh, args), cli.error().message()));
  }
  CmdResult result;
  try {
    result = dispatch(*cli);
  } catch (const std::bad_alloc&) {
    // Never a bare exception name: an input too large for memory says so.
    result = fail("out of memory");
  } catch (const std::length_error&) {
    result = fail("out of memory");
  } catch (const std::exception& e) {
    // Library exceptions stop at this edge like any other failure; a bare exception name
    // ("std::bad_variant_access") is no message for a user.
    const std::string what = e.what();
    result = fail(what.find(' ') == std::string::npos ? "unexpected failure (" + what + ")" : what);
  }
  std::fflush(stdout);
  if (!result) {
    std::string text = "error: " + result.error().message() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return 1;
  }
  return 0;
}

}  // namespace melvox::cli

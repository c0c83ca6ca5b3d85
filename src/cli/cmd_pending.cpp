// Commands whose rendering, export, alignment and backdrop machinery lands later: their
// arguments parse fully, then they say so.
#include "cli/commands.hpp"

namespace melvox::cli {

namespace {
CmdResult not_built(const char* command) {
  return fail(std::string("`") + command + "` is not built yet in this version of melvox");
}
}  // namespace

CmdResult run_backdrop(const Backdrop& command) {
  static const char* const names[] = {"backdrop set",    "backdrop search", "backdrop fetch",
                                      "backdrop config", "backdrop clear",  "backdrop schema"};
  return not_built(names[command.index()]);
}
CmdResult run_align(const AlignArgs&) { return not_built("align"); }
CmdResult run_render_frame(const RenderFrameArgs&) { return not_built("render-frame"); }
CmdResult run_thumbnail(const ThumbnailArgs&) { return not_built("thumbnail"); }
CmdResult run_export(const ExportArgs&) { return not_built("export"); }

}  // namespace melvox::cli

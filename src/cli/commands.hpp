#pragma once
// The command handlers, one per leaf of the tree.
#include "cli/common.hpp"
#include "cli/grammar.hpp"

namespace melvox::cli {

CmdResult run_project(const ProjectCommand& command);
CmdResult run_lyrics(const LyricsCommand& command);
CmdResult run_components(const ComponentsCommand& command);
CmdResult run_set(const SetArgs& args);
CmdResult run_backdrop(const Backdrop& command);
CmdResult run_align(const AlignArgs& args);
// One progress line of `align`: "[event] stage" and, with a numeric fraction, " NN%".
std::string progress_line(const std::string& event, const json& payload);
CmdResult run_render_frame(const RenderFrameArgs& args);
CmdResult run_thumbnail(const ThumbnailArgs& args);
CmdResult run_export(const ExportArgs& args);
// The photo-service leaves of `backdrop` (cmd_unsplash.cpp).
CmdResult run_backdrop_search(const backdrop_cmd::Search& args);
CmdResult run_backdrop_fetch(const backdrop_cmd::Fetch& args);

}  // namespace melvox::cli

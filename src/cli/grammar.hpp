/*
 * Each leaf of the command tree has one plain record. The records are grouped into a variant per
 * command group and then into CliCommand, so a caller can visit level by level down to the exact
 * leaf. Fields for required, defaulted or flag arguments are plain values. Optional arguments
 * without a default are std::optional, so an omitted one stays distinguishable. to_cli fills these
 * records from a parse of the tree that build_root_command returns.
 */
#pragma once
// The command tree of `melvox cli` and the records a complete parse converts into.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "cli/argparse.hpp"
#include "util/result.hpp"

namespace melvox::cli {

namespace project_cmd {
struct New {
  std::string title;
  std::optional<std::filesystem::path> audio;
  bool json = false;
};
struct List {
  bool json = false;
};
struct Show {
  std::string project;
};
struct Update {
  std::string project;
  // Empty when --bpm is omitted. The tree types it as F32, so it is a float rather than a double.
  std::optional<float> bpm;
  std::optional<std::string> title;
  std::optional<std::string> resolution;
};
}  // namespace project_cmd
using ProjectCommand = std::variant<project_cmd::New, project_cmd::List, project_cmd::Show, project_cmd::Update>;

namespace lyrics_cmd {
struct Import {
  std::string project;
  std::optional<std::filesystem::path> file;
  bool json = false;
};
struct List {
  std::string project;
  bool json = false;
};
}  // namespace lyrics_cmd
using LyricsCommand = std::variant<lyrics_cmd::Import, lyrics_cmd::List>;

namespace components_cmd {
struct List {
  std::optional<std::string> kind;
  bool json = false;
};
struct Show {
  std::string kind;
  std::string id;
};
}  // namespace components_cmd
using ComponentsCommand = std::variant<components_cmd::List, components_cmd::Show>;

struct SetArgs {
  std::string kind;
  std::string id;
  std::string project;
  std::optional<std::string> config;
};

namespace backdrop_cmd {
struct Set {
  std::string project;
  std::filesystem::path file;
  std::optional<std::string> kind;
  std::optional<std::string> config;
};
struct Search {
  std::string query;
  std::optional<std::string> orientation;
  std::optional<std::string> project;
  // Equals the tree's default "8", but to_cli always overwrites it from the parse or fails.
  uint64_t count = 8;
  bool json = false;
};
struct Fetch {
  std::string project;
  std::optional<std::string> query;
  std::optional<std::string> photo;
  std::optional<std::string> config;
};
struct Config {
  std::string project;
  std::string config;
};
struct Clear {
  std::string project;
};
struct Schema {};
}  // namespace backdrop_cmd
using Backdrop = std::variant<backdrop_cmd::Set, backdrop_cmd::Search, backdrop_cmd::Fetch, backdrop_cmd::Config,
                              backdrop_cmd::Clear, backdrop_cmd::Schema>;

struct AlignArgs {
  std::string project;
  // These defaults mirror the tree, but to_cli assigns separate, language and device from the
  // parse.
  bool separate = true;
  std::string language;
  std::string device;
};

struct RenderFrameArgs {
  // A frame index, or a time in seconds when seconds is true.
  double frame = 0;
  std::string project;
  std::filesystem::path out;
  bool seconds = false;
  std::optional<std::string> resolution;
};

struct ThumbnailArgs {
  std::string project;
  std::filesystem::path out;
  // Empty unless --at was given.
  std::optional<double> at;
};

struct ExportArgs {
  std::string project;
  std::filesystem::path out;
  std::string codec;
  std::string quality;
  std::optional<std::string> start_line;
  std::optional<std::string> end_line;
  std::optional<std::string> resolution;
};

using CliCommand = std::variant<ProjectCommand, LyricsCommand, ComponentsCommand, SetArgs, Backdrop, AlignArgs,
                                RenderFrameArgs, ThumbnailArgs, ExportArgs>;

// Wraps the chosen command so that to_cli's result has a single named field.
struct Cli {
  CliCommand command;
};

// The root command's name and version, as build_root_command sets them.
inline constexpr const char* kRootName = "melvox cli";
inline constexpr const char* kVersion = "0.1.0";

// The whole tree in declaration order.
args::CommandDef build_root_command();

// Moves a complete parse into the records. Fails only on a parse the tree cannot have produced;
// the message is then reported like a usage error.
Result<Cli> to_cli(const args::Matches& m);

}  // namespace melvox::cli

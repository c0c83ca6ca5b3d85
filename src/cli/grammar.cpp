/*
 * Declares the command tree the argument parser matches against, and turns a finished parse into
 * the typed records of grammar.hpp. build_root_command assembles groups and leaves with the local
 * leaf and group builders. to_cli then reads the matched command path, picks a converter by its
 * first element, and each converter reads argument values by id through Reader. The ids a
 * converter asks for must be the ids the tree declares for that leaf, because a lookup of an
 * undeclared id finds nothing and a required read then fails.
 */
#include "cli/grammar.hpp"

namespace melvox::cli {

using args::ArgDef;
using args::CommandDef;
using args::ValueType;

namespace {

// Builds a command that takes arguments and has no subcommands; every CommandDef field not set
// here keeps its default.
CommandDef leaf(std::string name, std::string about, std::vector<ArgDef> arguments) {
  CommandDef c;
  c.name = std::move(name);
  c.about = std::move(about);
  c.args = std::move(arguments);
  return c;
}

// Builds a command whose only content is its subcommands. It declares no arguments of its own, so
// to_cli requires a second path element under each of the four groups built with it.
CommandDef group(std::string name, std::string about, std::vector<CommandDef> subs) {
  CommandDef c;
  c.name = std::move(name);
  c.about = std::move(about);
  c.subcommands = std::move(subs);
  return c;
}

// The required --project text option shared by most leaves; its id "project" is what the
// converters read with need. backdrop search declares its own optional project option instead.
ArgDef project_opt() { return args::option("project", "PROJECT", ValueType::Text, true); }

// Help text for project update --resolution. The sizes repeat kCanvasPresets from common.hpp by
// hand, so changing a preset means editing both places.
const char* kResolutionHelp = "Canvas preset: landscape (1920×1080), vertical (1080×1920), square (1080×1080)";

}  // namespace

// Returns a fresh tree on each call. Top-level names pushed here must match the strings to_cli
// compares against ("project", "set", "render-frame", …). A new top-level command therefore needs
// a branch there as well, or to_cli reports it as not recognized.
CommandDef build_root_command() {
  using args::flag;
  using args::option;
  using args::positional;
  CommandDef root;
  root.name = kRootName;
  root.version = kVersion;
  root.about = "Melvox — turn audio + lyrics into animated lyric videos, rendered on the GPU";

  // Only new takes an audio path. update takes every setting as optional so a call can change any
  // subset, and to_cli leaves the absent ones as empty optionals.
  root.subcommands.push_back(group(
      "project", "Create, list, inspect, or tune projects in the shared library",
      {
          leaf("new", "Create a project (optionally importing its audio) and print its id",
               {option("title", "TITLE", ValueType::Text, true),
                option("audio", "AUDIO", ValueType::Path, false,
                       "Path to the song audio (mp3/wav/m4a/…). Copied into the asset store"),
                flag("json", "Print the full project JSON instead of just the id")}),
          leaf("list", "List the library, most-recently-updated first", {flag("json")}),
          leaf("show", "Print one project as JSON", {project_opt()}),
          leaf("update", "Update project-level settings (tempo, title, canvas)",
               {project_opt(),
                option("bpm", "BPM", ValueType::F32, false, "Tempo in BPM — drives all beat-synced animation"),
                option("title", "TITLE", ValueType::Text, false),
                option("resolution", "RESOLUTION", ValueType::Text, false, kResolutionHelp)}),
      }));

  root.subcommands.push_back(group(
      "lyrics", "Import lyrics text into a project (section parsing included)",
      {
          leaf("import",
               "Parse lyrics (sections like `[Verse]` / `[Chorus 2]` become section lines; chorus blocks get chorus "
               "styling) and replace the project's lines",
               {project_opt(),
                option("file", "FILE", ValueType::Path, false, "Lyrics text file; omit to read from stdin"),
                flag("json", "Print the parsed lines as JSON")}),
          leaf("list",
               "List the project's lyric lines: id, kind, timing, text — one per line. The ids feed `export "
               "--start-line/--end-line` (clip a chorus/hook)",
               {project_opt(), flag("json", "Full line JSON instead of the compact table")}),
      }));

  // components show takes kind and id as positionals in that order, e.g. `components show template
  // <id>`. The --kind filter of list is optional and is taken as raw text here.
  root.subcommands.push_back(group(
      "components", "Inspect the component registry (templates / backgrounds / time-visuals)",
      {
          leaf("list", "Dump the registry: id + name + category + tags + schema per component",
               {option("kind", "KIND", ValueType::Text, false, "Filter to one kind: template | background | timevisual"),
                flag("json", "Full JSON (schemas included). Default is a compact id/name/tags table")}),
          leaf("show", "Print one component (meta + schema + default config) as JSON",
               {positional("kind", "KIND", ValueType::Text, true, "template | background | timevisual"),
                positional("id", "ID", ValueType::Text, true)}),
      }));

  // set is a top-level leaf, not a group: kind and id are positionals, project and config are
  // options, and the config text reaches SetArgs unparsed.
  root.subcommands.push_back(
      leaf("set", "Activate a component on a project, with schema-validated config",
           {positional("kind", "KIND", ValueType::Text, true, "What to set: template | background | timevisual"),
            positional("id", "ID", ValueType::Text, true, "The component id (see `components list`)"), project_opt(),
            option("config", "CONFIG", ValueType::Text, false,
                   "Config JSON, validated against the component's schema with field-level errors. Omitted fields "
                   "take their defaults")}));

  // Under backdrop, search is the only leaf without a required project. Its count carries the
  // default "8", which convert_backdrop depends on when it reads count as required. fetch marks
  // query and photo both optional, so choosing between them falls to whatever handles Fetch.
  root.subcommands.push_back(group(
      "backdrop", "Manage the image/video backdrop layer (local files or Unsplash)",
      {
          leaf("set",
               "Use a local image or video file as the project's backdrop layer (renders behind the procedural "
               "background, which blends over it)",
               {project_opt(),
                option("file", "FILE", ValueType::Path, true,
                       "Image (png/jpg/webp/…) or video (mp4/mov/…) file. Copied into the asset store"),
                option("kind", "KIND", ValueType::Text, false, "Override the extension-based detection: image | video"),
                option("config", "CONFIG", ValueType::Text, false,
                       "Blend config JSON, validated (see `backdrop schema`): fit, scrim, blur, brightness, blendMode, "
                       "overlayOpacity")}),
          leaf("search",
               "Search Unsplash for backdrop photos. Prints id, size, dominant color, and description per hit so the "
               "caller can pick the best mood match",
               {option("query", "QUERY", ValueType::Text, true),
                option("orientation", "ORIENTATION", ValueType::Text, false,
                       "landscape | portrait | squarish. Omit to match the project's canvas via --project, or \"any\""),
                option("project", "PROJECT", ValueType::Text, false,
                       "Project whose canvas decides the orientation (when --orientation is omitted)"),
                option("count", "COUNT", ValueType::U64, false, "How many results (1–30)", "8"), flag("json")}),
          leaf("fetch",
               "Download a photo from Unsplash (sized to cover the canvas) and set it as the backdrop. Prints the "
               "required attribution line",
               {project_opt(),
                option("query", "QUERY", ValueType::Text, false,
                       "Search query — the top result is used. (Prefer `backdrop search` first, then `--photo <id>` "
                       "for a deliberate pick.)"),
                option("photo", "PHOTO", ValueType::Text, false, "A specific photo id from `backdrop search`"),
                option("config", "CONFIG", ValueType::Text, false, "Blend config JSON, validated (see `backdrop schema`)")}),
          leaf("config",
               "Update only the blend config of the current backdrop (validated; omitted fields take their defaults)",
               {project_opt(), option("config", "CONFIG", ValueType::Text, true)}),
          leaf("clear", "Remove the backdrop — the procedural background draws alone again", {project_opt()}),
          leaf("schema", "Print the backdrop blend-config schema (field kinds, ranges, options)", {}),
      }));

  // Every option of align except project has a default ("true", "" and ""), which is why to_cli
  // reads them with need. Per the help text, an empty language or device means automatic choice.
  root.subcommands.push_back(leaf(
      "align", "Force-align the project's lyrics to its audio (bundled aligner)",
      {project_opt(),
       option("separate", "SEPARATE", ValueType::Bool, false,
              "Run the Demucs vocal-separation pre-pass (better on dense mixes; slower)", "true"),
       option("language", "LANGUAGE", ValueType::Text, false, "ISO language code hint (e.g. \"en\", \"sn\"). Empty = auto",
              ""),
       option("device", "DEVICE", ValueType::Text, false,
              "Force a torch device (\"cuda\" / \"mps\" / \"cpu\"). Empty = auto", "")}));

  // frame is parsed as F64 so the same positional can hold a fractional time such as 70.5 with
  // --seconds. RenderFrameArgs keeps the raw number and the flag side by side.
  root.subcommands.push_back(leaf(
      "render-frame", "Render one frame to a PNG (the visual-QA loop)",
      {positional("frame", "FRAME", ValueType::F64, true,
                  "Composition frame index to render (a time like `70.5` with --seconds)"),
       project_opt(), option("out", "OUT", ValueType::Path, true, "Output PNG path"),
       flag("seconds", "Interpret `frame` as seconds instead of a frame index"),
       option("resolution", "RESOLUTION", ValueType::Text, false,
              "Render at a canvas preset (landscape | vertical | square) without changing the stored project — QA "
              "stills for a `--resolution` export")}));

  root.subcommands.push_back(leaf(
      "thumbnail", "Render a YouTube-style thumbnail: the project's full look with the song title as the lyric text",
      {project_opt(), option("out", "OUT", ValueType::Path, true, "Output PNG path"),
       option("at", "AT", ValueType::F64, false,
              "Moment to capture, in seconds — picks the backdrop/animation phase the still shows. Defaults to "
              "mid-track")}));

  // codec and quality have defaults (h264, medium) and are read with need. The clip bounds and
  // resolution have no default and stay optional in ExportArgs.
  root.subcommands.push_back(leaf(
      "export", "Export the project to an MP4",
      {project_opt(), option("out", "OUT", ValueType::Path, true, "Output MP4 path"),
       option("codec", "CODEC", ValueType::Text, false, "h264 | hevc | av1", "h264"),
       option("quality", "QUALITY", ValueType::Text, false, "low | medium | high", "medium"),
       option("start_line", "START_LINE", ValueType::Text, false,
              "First lyric line of the clip — a line id from `lyrics list`. The clip starts at that line's first "
              "on-screen frame. Omit to start at the top"),
       option("end_line", "END_LINE", ValueType::Text, false,
              "Last lyric line of the clip (inclusive) — the clip runs through that line's last on-screen frame. Omit "
              "to run to the end of the song"),
       option("resolution", "RESOLUTION", ValueType::Text, false,
              "Export at a canvas preset (landscape | vertical | square) without changing the stored project — e.g. a "
              "vertical chorus clip for Shorts from a landscape library project")}));
  return root;
}

namespace {

// Typed access to a complete parse; a missing required value is the conversion failure.
struct Reader {
  // Borrowed, so a Reader must not outlive the Matches it was built from; to_cli keeps both in one
  // stack frame.
  const args::Matches& m;

  // Looks the id up in the value map and returns the value only when the stored alternative is
  // exactly T. A missing id and a value of another type both give nullopt, so asking for float on
  // an F64 argument finds nothing.
  template <class T>
  std::optional<T> get(const std::string& id) const {
    auto it = m.values.find(id);
    if (it == m.values.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }
  // Turns an empty get into an error naming the id, e.g. "…not provided: project". A value stored
  // under a different type is reported the same way.
  template <class T>
  Result<T> need(const std::string& id) const {
    auto v = get<T>(id);
    if (!v) return fail("the following required argument was not provided: " + id);
    return *v;
  }
  // An absent flag counts as false, so flags need no default in the tree.
  bool flag(const std::string& id) const { return get<bool>(id).value_or(false); }
  // Reads the value as text and wraps it as a path, with no existence check or normalisation.
  std::optional<std::filesystem::path> path(const std::string& id) const {
    auto v = get<std::string>(id);
    if (!v) return std::nullopt;
    return std::filesystem::path(*v);
  }
  // Required form of path: a missing value fails with need's message before any path is built.
  Result<std::filesystem::path> need_path(const std::string& id) const {
    MV_TRY(auto s, need<std::string>(id));
    return std::filesystem::path(s);
  }
};

// Each converter receives the second path element. An unknown or empty leaf name falls through to
// the not-recognized error, which names the leaf.
Result<CliCommand> convert_project(const std::string& leaf_name, const Reader& r) {
  using namespace project_cmd;
  if (leaf_name == "new") {
    New n;
    MV_TRY(n.title, r.need<std::string>("title"));
    n.audio = r.path("audio");
    n.json = r.flag("json");
    return ProjectCommand(n);
  }
  if (leaf_name == "list") return ProjectCommand(List{r.flag("json")});
  if (leaf_name == "show") {
    Show s;
    MV_TRY(s.project, r.need<std::string>("project"));
    return ProjectCommand(s);
  }
  if (leaf_name == "update") {
    Update u;
    MV_TRY(u.project, r.need<std::string>("project"));
    // Each field stays empty when its option was not given, so the record separates an omitted
    // setting from a given one.
    u.bpm = r.get<float>("bpm");
    u.title = r.get<std::string>("title");
    u.resolution = r.get<std::string>("resolution");
    return ProjectCommand(u);
  }
  return fail("the subcommand '" + leaf_name + "' wasn't recognized");
}

Result<CliCommand> convert_lyrics(const std::string& leaf_name, const Reader& r) {
  using namespace lyrics_cmd;
  if (leaf_name == "import") {
    Import i;
    MV_TRY(i.project, r.need<std::string>("project"));
    i.file = r.path("file");
    i.json = r.flag("json");
    return LyricsCommand(i);
  }
  if (leaf_name == "list") {
    List l;
    MV_TRY(l.project, r.need<std::string>("project"));
    l.json = r.flag("json");
    return LyricsCommand(l);
  }
  return fail("the subcommand '" + leaf_name + "' wasn't recognized");
}

Result<CliCommand> convert_components(const std::string& leaf_name, const Reader& r) {
  using namespace components_cmd;
  // kind is optional here, so a missing filter reaches the record as nullopt rather than as an
  // error.
  if (leaf_name == "list") return ComponentsCommand(List{r.get<std::string>("kind"), r.flag("json")});
  if (leaf_name == "show") {
    Show s;
    MV_TRY(s.kind, r.need<std::string>("kind"));
    MV_TRY(s.id, r.need<std::string>("id"));
    return ComponentsCommand(s);
  }
  return fail("the subcommand '" + leaf_name + "' wasn't recognized");
}

Result<CliCommand> convert_backdrop(const std::string& leaf_name, const Reader& r) {
  using namespace backdrop_cmd;
  if (leaf_name == "set") {
    Set s;
    MV_TRY(s.project, r.need<std::string>("project"));
    MV_TRY(s.file, r.need_path("file"));
    s.kind = r.get<std::string>("kind");
    s.config = r.get<std::string>("config");
    return Backdrop(s);
  }
  if (leaf_name == "search") {
    Search s;
    MV_TRY(s.query, r.need<std::string>("query"));
    s.orientation = r.get<std::string>("orientation");
    s.project = r.get<std::string>("project");
    // Read as required because the tree gives count the default "8". No range is applied in this
    // conversion.
    MV_TRY(s.count, r.need<uint64_t>("count"));
    s.json = r.flag("json");
    return Backdrop(s);
  }
  if (leaf_name == "fetch") {
    Fetch f;
    MV_TRY(f.project, r.need<std::string>("project"));
    f.query = r.get<std::string>("query");
    f.photo = r.get<std::string>("photo");
    f.config = r.get<std::string>("config");
    return Backdrop(f);
  }
  if (leaf_name == "config") {
    Config c;
    MV_TRY(c.project, r.need<std::string>("project"));
    MV_TRY(c.config, r.need<std::string>("config"));
    return Backdrop(c);
  }
  if (leaf_name == "clear") {
    Clear c;
    MV_TRY(c.project, r.need<std::string>("project"));
    return Backdrop(c);
  }
  if (leaf_name == "schema") return Backdrop(Schema{});
  return fail("the subcommand '" + leaf_name + "' wasn't recognized");
}

}  // namespace

// Dispatches on the first path element; groups also use the second element, and leaves ignore it.
// For `project list --json` the path is ["project","list"], and convert_project builds List{true}.
Result<Cli> to_cli(const args::Matches& m) {
  // An empty path means no command word was matched at all.
  if (m.path.empty()) return fail("a subcommand is required but one was not provided");
  const std::string& top = m.path[0];
  const Reader r{m};
  // These four names must track the group() calls in build_root_command; a group missing from this
  // list would reach the final not-recognized error.
  const bool is_group = top == "project" || top == "lyrics" || top == "components" || top == "backdrop";
  if (is_group && m.path.size() < 2) return fail("a subcommand is required but one was not provided");
  const std::string sub = m.path.size() >= 2 ? m.path[1] : std::string();

  if (top == "project") {
    MV_TRY(auto c, convert_project(sub, r));
    return Cli{std::move(c)};
  }
  if (top == "lyrics") {
    MV_TRY(auto c, convert_lyrics(sub, r));
    return Cli{std::move(c)};
  }
  if (top == "components") {
    MV_TRY(auto c, convert_components(sub, r));
    return Cli{std::move(c)};
  }
  if (top == "backdrop") {
    MV_TRY(auto c, convert_backdrop(sub, r));
    return Cli{std::move(c)};
  }
  if (top == "set") {
    SetArgs s;
    MV_TRY(s.kind, r.need<std::string>("kind"));
    MV_TRY(s.id, r.need<std::string>("id"));
    MV_TRY(s.project, r.need<std::string>("project"));
    s.config = r.get<std::string>("config");
    return Cli{s};
  }
  if (top == "align") {
    AlignArgs a;
    MV_TRY(a.project, r.need<std::string>("project"));
    // separate, language and device are read with need because each has a default in the tree.
    // Omitting --separate on the command line still yields separate = true.
    MV_TRY(a.separate, r.need<bool>("separate"));
    MV_TRY(a.language, r.need<std::string>("language"));
    MV_TRY(a.device, r.need<std::string>("device"));
    return Cli{a};
  }
  if (top == "render-frame") {
    RenderFrameArgs a;
    MV_TRY(a.frame, r.need<double>("frame"));
    MV_TRY(a.project, r.need<std::string>("project"));
    MV_TRY(a.out, r.need_path("out"));
    a.seconds = r.flag("seconds");
    a.resolution = r.get<std::string>("resolution");
    return Cli{a};
  }
  if (top == "thumbnail") {
    ThumbnailArgs a;
    MV_TRY(a.project, r.need<std::string>("project"));
    MV_TRY(a.out, r.need_path("out"));
    a.at = r.get<double>("at");
    return Cli{a};
  }
  if (top == "export") {
    ExportArgs a;
    MV_TRY(a.project, r.need<std::string>("project"));
    MV_TRY(a.out, r.need_path("out"));
    // codec and quality are defaulted in the tree, so need succeeds without the options. Their
    // words are not checked against h264/hevc/av1 or low/medium/high here.
    MV_TRY(a.codec, r.need<std::string>("codec"));
    MV_TRY(a.quality, r.need<std::string>("quality"));
    a.start_line = r.get<std::string>("start_line");
    a.end_line = r.get<std::string>("end_line");
    a.resolution = r.get<std::string>("resolution");
    return Cli{a};
  }
  // Reached by any top-level name with no branch above, including one added to the tree but not
  // here.
  return fail("the subcommand '" + top + "' wasn't recognized");
}

}  // namespace melvox::cli

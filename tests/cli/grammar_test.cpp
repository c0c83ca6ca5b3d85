// The command line as the parser answers it: help, version, usage errors and typed values.
#include <gtest/gtest.h>

#include "cli/argparse.hpp"
#include "cli/cli_fixture.hpp"
#include "cli/grammar.hpp"

namespace melvox::testing {
namespace {

// The exact root help text. A bare invocation must print it to standard error with exit code 2,
// and the help forms must print it to standard output with exit code 0. The thumbnail line is
// split across two literals, but it is a single line of output.
const char* kRootHelp =
    "Melvox — turn audio + lyrics into animated lyric videos, rendered on the GPU\n"
    "\n"
    "Usage: melvox <COMMAND>\n"
    "\n"
    "Commands:\n"
    "  project       Create, list, inspect, or tune projects in the shared library\n"
    "  lyrics        Import lyrics text into a project (section parsing included)\n"
    "  components    Inspect the component registry (templates / backgrounds / time-visuals)\n"
    "  set           Activate a component on a project, with schema-validated config\n"
    "  backdrop      Manage the image/video backdrop layer (local files or Unsplash)\n"
    "  align         Force-align the project's lyrics to its audio (bundled aligner)\n"
    "  render-frame  Render one frame to a PNG (the visual-QA loop)\n"
    "  thumbnail     Render a YouTube-style thumbnail: the project's full look with the song title as the lyric "
    "text\n"
    "  export        Export the project to an MP4\n"
    "  help          Print this message or the help of the given subcommand(s)\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print help\n"
    "  -V, --version  Print version\n";

class GrammarTest : public CliTest {};

// With no arguments at all, the invocation is a usage error that prints the full help, not a short
// error.
TEST_F(GrammarTest, RootHelpAndVersion) {
  auto bare = cli({});
  EXPECT_EQ(bare.code, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, kRootHelp);

  // The flag forms and the `help` subcommand must produce identical output.
  for (const char* h : {"--help", "-h", "help"}) {
    auto r = cli({h});
    EXPECT_EQ(r.code, 0) << h;
    EXPECT_EQ(r.out, kRootHelp) << h;
    EXPECT_EQ(r.err, "");
  }
  for (const char* v : {"--version", "-V"}) {
    auto r = cli({v});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "melvox cli 0.1.0\n");
  }
}

// A command group given without a subcommand prints the group's help to standard error with exit
// code 2. Asking with `--help` or `help project` prints the same bytes to standard output with
// exit code 0.
TEST_F(GrammarTest, GroupWithoutLeafShowsHelpOnStderr) {
  auto bare = cli({"project"});
  auto asked = cli({"project", "--help"});
  auto via_help = cli({"help", "project"});
  EXPECT_EQ(bare.code, 2);
  EXPECT_EQ(asked.code, 0);
  EXPECT_EQ(via_help.code, 0);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(asked.err, "");
  EXPECT_EQ(bare.err, asked.out);
  EXPECT_EQ(via_help.out, asked.out);
  EXPECT_EQ(asked.out,
            "Create, list, inspect, or tune projects in the shared library\n"
            "\n"
            "Usage: melvox project <COMMAND>\n"
            "\n"
            "Commands:\n"
            "  new     Create a project (optionally importing its audio) and print its id\n"
            "  list    List the library, most-recently-updated first\n"
            "  show    Print one project as JSON\n"
            "  update  Update project-level settings (tempo, title, canvas)\n"
            "  help    Print this message or the help of the given subcommand(s)\n"
            "\n"
            "Options:\n"
            "  -h, --help  Print help\n");
}

TEST_F(GrammarTest, LeafHelpTexts) {
  // The help flag is answered before the required arguments are checked, so the missing
  // `--project`, kind and id do not cause an error.
  auto set = cli({"set", "-h"});  // answered although the required arguments are missing
  EXPECT_EQ(set.code, 0);
  EXPECT_EQ(set.out,
            "Activate a component on a project, with schema-validated config\n"
            "\n"
            "Usage: melvox set [OPTIONS] --project <PROJECT> <KIND> <ID>\n"
            "\n"
            "Arguments:\n"
            "  <KIND>  What to set: template | background | timevisual\n"
            "  <ID>    The component id (see `components list`)\n"
            "\n"
            "Options:\n"
            "      --project <PROJECT>\n"
            "      --config <CONFIG>    Config JSON, validated against the component's schema with field-level "
            "errors. Omitted fields take their defaults\n"
            "  -h, --help               Print help\n");

  auto align = cli({"help", "align"});
  EXPECT_EQ(align.code, 0);
  EXPECT_NE(align.out.find("Usage: melvox align [OPTIONS] --project <PROJECT>\n"), std::string::npos);
  // A boolean option shows its default and its two possible values. An empty default is still
  // printed, as "[default: ]".
  EXPECT_NE(align.out.find("slower) [default: true] [possible values: true, false]\n"), std::string::npos);
  EXPECT_NE(align.out.find("Empty = auto [default: ]\n"), std::string::npos);

  // `help` also works one level down, inside a group.
  auto show = cli({"components", "help", "show"});
  EXPECT_EQ(show.code, 0);
  EXPECT_NE(show.out.find("Usage: melvox components show <KIND> <ID>\n"), std::string::npos);

  auto exp = cli({"help", "export"});
  EXPECT_EQ(exp.code, 0);
  EXPECT_NE(exp.out.find("h264 | hevc | av1 [default: h264]\n"), std::string::npos);
  EXPECT_NE(exp.out.find("--start-line <START_LINE>"), std::string::npos);

  auto backdrop = cli({"backdrop", "--help"});
  EXPECT_EQ(backdrop.code, 0);
  EXPECT_NE(backdrop.out.find("  set     Use a local image or video file"), std::string::npos);
  EXPECT_NE(backdrop.out.find("  schema  Print the backdrop blend-config schema"), std::string::npos);
}

// A usage error has a fixed layout: the error line, an optional tip between blank lines, the usage
// line for the command that failed, and a closing pointer to `--help`.
TEST_F(GrammarTest, ExactUsageErrorLayout) {
  // A bare `-3` is read as an unknown flag, not as a negative frame, and the tip points to `--`.
  auto neg = cli({"render-frame", "--project", "abc", "--out", "f.png", "-3"});
  EXPECT_EQ(neg.code, 2);
  EXPECT_EQ(neg.out, "");
  EXPECT_EQ(neg.err,
            "error: unexpected argument '-3' found\n"
            "\n"
            "  tip: to pass '-3' as a value, use '-- -3'\n"
            "\n"
            "Usage: melvox render-frame [OPTIONS] --project <PROJECT> --out <OUT> <FRAME>\n"
            "\n"
            "For more information, try '--help'.\n");

  // The missing required arguments are listed, the option first and then the positional.
  auto missing = cli({"set", "template"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err,
            "error: the following required arguments were not provided:\n"
            "  --project <PROJECT>\n"
            "  <ID>\n"
            "\n"
            "Usage: melvox set [OPTIONS] --project <PROJECT> <KIND> <ID>\n"
            "\n"
            "For more information, try '--help'.\n");

  // Values of a boolean option must be exactly `true` or `false`, so "no" is rejected.
  auto separate = cli({"align", "--project", "p", "--separate", "no"});
  EXPECT_EQ(separate.code, 2);
  EXPECT_EQ(separate.err,
            "error: invalid value 'no' for '--separate <SEPARATE>'\n"
            "  [possible values: true, false]\n"
            "\n"
            "Usage: melvox align [OPTIONS] --project <PROJECT>\n"
            "\n"
            "For more information, try '--help'.\n");

  // A near-miss of a subcommand name gets a suggestion of the likely intended subcommand.
  auto updat = cli({"project", "updat"});
  EXPECT_EQ(updat.err,
            "error: unrecognized subcommand 'updat'\n"
            "\n"
            "  tip: a similar subcommand exists: 'update'\n"
            "\n"
            "Usage: melvox project <COMMAND>\n"
            "\n"
            "For more information, try '--help'.\n");
}

// One usage-error case. `also` names one more whole line that must appear somewhere in standard
// error; when it is empty, no such line is checked.
struct ErrCase {
  std::vector<std::string> args;
  std::string first_line;  // of standard error
  std::string also;        // another line that must appear, if any
};

TEST_F(GrammarTest, UsageErrorsExitWithTwo) {
  // Among the cases: a value that looks like `--help` does not count as a value. An empty
  // `--audio` counts as missing, while an empty `--bpm` fails float parsing. Prefixes of long
  // options (`--start`) are not accepted. A bare negative number after `--at` is an unknown
  // argument. Extra words after `help export` are an unknown subcommand.
  const std::vector<ErrCase> cases = {
      {{"project", "--version"}, "error: unexpected argument '--version' found", ""},
      {{"project", "-V"}, "error: unexpected argument '-V' found", ""},
      {{"export", "help"}, "error: unexpected argument 'help' found", ""},
      {{"nope"}, "error: unrecognized subcommand 'nope'", ""},
      {{"components", "show", "template"}, "error: the following required arguments were not provided:", "  <ID>"},
      {{"project", "list", "--json", "--json"}, "error: the argument '--json' cannot be used multiple times", ""},
      {{"project", "list", "--json=yes"}, "error: unexpected value 'yes' for '--json' found; no more were expected",
       ""},
      {{"project", "show", "--project"}, "error: a value is required for '--project <PROJECT>' but none was supplied",
       ""},
      {{"project", "show", "--project", "--help"},
       "error: a value is required for '--project <PROJECT>' but none was supplied", ""},
      {{"align", "--project", "p", "--separate"},
       "error: a value is required for '--separate <SEPARATE>' but none was supplied",
       "  [possible values: true, false]"},
      {{"align", "--project", "p", "--separate", "tru"}, "error: invalid value 'tru' for '--separate <SEPARATE>'",
       "  tip: a similar value exists: 'true'"},
      {{"project", "new", "--title", "t", "--audio", ""},
       "error: a value is required for '--audio <AUDIO>' but none was supplied", ""},
      {{"project", "new", "--title", "t", "--audio="},
       "error: a value is required for '--audio <AUDIO>' but none was supplied", ""},
      {{"export", "--project", "p", "--out", "o.mp4", "--start_line", "x"},
       "error: unexpected argument '--start_line' found", "  tip: a similar argument exists: '--start-line'"},
      {{"export", "--project", "p", "--out", "o.mp4", "--start"}, "error: unexpected argument '--start' found", ""},
      {{"thumbnail", "--project", "p", "--out", "o.png", "--at", "-1"}, "error: unexpected argument '-1' found", ""},
      {{"project", "update", "--project", "p", "--bpm", "fast"},
       "error: invalid value 'fast' for '--bpm <BPM>': invalid float literal", ""},
      {{"project", "update", "--project", "p", "--bpm="},
       "error: invalid value '' for '--bpm <BPM>': cannot parse float from empty string", ""},
      {{"render-frame", "--project", "p", "--out", "o.png", "1.2.3"},
       "error: invalid value '1.2.3' for '<FRAME>': invalid float literal", ""},
      {{"backdrop", "search", "--query", "q", "--count", "many"},
       "error: invalid value 'many' for '--count <COUNT>': invalid digit found in string", ""},
      {{"project", "new", "--title", "caf\xC3"}, "error: invalid UTF-8 was detected in one or more arguments", ""},
      {{"project", "\xFF"}, "error: invalid UTF-8 was detected in one or more arguments", ""},
      {{"--"}, "error: a subcommand is required but one was not provided", ""},
      {{"help", "export", "extra"}, "error: unrecognized subcommand 'extra'", ""},
  };
  for (const auto& c : cases) {
    auto r = cli(c.args);
    std::string joined;
    // The arguments are joined with spaces only to label a failing case in the test output.
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, 2) << joined << "\n" << r.err;
    EXPECT_EQ(r.out, "") << joined;
    auto lines = lines_of(r.err);
    ASSERT_FALSE(lines.empty()) << joined;
    EXPECT_EQ(lines[0], c.first_line) << joined;
    if (!c.also.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.also), lines.end()) << joined << r.err;
    }
    // Every usage error ends with the same pointer line, whatever comes before it.
    EXPECT_EQ(lines.back(), "For more information, try '--help'.") << joined;
  }
}

// A complete parse runs the command, so it ends with 0 or 1, never with a usage error.
TEST_F(GrammarTest, AcceptedForms) {
  // The list includes float spellings the parser lets through (exponent, leading or trailing dot,
  // plus sign, inf, NaN), a flag placed after the positional, `--` before a negative value,
  // `=`-joined negative and empty values, codec and quality words that the export accepts at run
  // time, and a plus-signed count.
  const std::vector<std::vector<std::string>> accepted = {
      {"project", "update", "--project", "nope", "--bpm", "1e3"},
      {"project", "update", "--project", "nope", "--bpm", ".5"},
      {"project", "update", "--project", "nope", "--bpm", "5."},
      {"project", "update", "--project", "nope", "--bpm", "+2"},
      {"project", "update", "--project", "nope", "--bpm", "inf"},
      {"project", "update", "--project", "nope", "--bpm", "NaN"},
      {"project", "update", "--project", "nope", "--bpm=-Infinity"},
      {"project", "update", "--project=nope", "--title="},
      {"render-frame", "--project", "p", "--out", "o.png", "12.5"},
      {"render-frame", "12", "--seconds", "--project", "p", "--out", "o.png"},
      {"render-frame", "--project", "p", "--out", "o.png", "--", "-3"},
      {"thumbnail", "--project", "p", "--out", "o.png", "--at=-1"},
      {"export", "--project", "p", "--out", "o.mp4", "--codec", "vp9", "--quality", "ultra"},
      {"align", "--project", "p", "--separate=false", "--language", "sn"},
      {"backdrop", "search", "--query", "sea", "--count", "+30"},
      {"backdrop", "schema"},
  };
  for (const auto& args : accepted) {
    auto r = cli(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_TRUE(r.code == 0 || r.code == 1) << joined << "\n" << r.err;
    if (r.code == 1) {
      // A runtime failure still begins with "error: ", but it never carries the usage block
      // checked below.
      EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << joined;
    }
    EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << joined << r.err;
  }
}

TEST(FloatValues, Syntax) {
  using cli::args::parse_f64;
  // Accepted: exponents, a bare leading or trailing dot, a sign, and inf/infinity/nan in either
  // case.
  for (const char* ok : {"1e3", ".5", "5.", "+2", "-2", "inf", "INF", "-Infinity", "NaN", "nan", "1E-2", "0"})
    EXPECT_TRUE(parse_f64(ok).has_value()) << ok;
  // Rejected: decimal commas, hex, any surrounding or inner space, an empty string, a lone dot,
  // incomplete exponents, a partial "infinit", a doubled sign and digit separators.
  for (const char* bad : {"1,5", "0x10", "1 5", " 1", "1 ", "", ".", "e3", "1e", "1e+", "infinit", "--1", "1_0"})
    EXPECT_FALSE(parse_f64(bad).has_value()) << bad;
  EXPECT_EQ(*parse_f64("1e3"), 1000.0);
  // A value too large for a double becomes infinity instead of being rejected.
  EXPECT_TRUE(std::isinf(*parse_f64("1e999")));
  // `parse_f32` returns the float nearest to the text, so it compares equal to the float literal
  // 0.1f and not to the double 0.1.
  EXPECT_EQ(*cli::args::parse_f32("0.1"), 0.1f);
}

// Runs the real grammar and converts the result into the typed command. The program name is
// prepended because `parse` reads the first element as the program name. A parse that ends in a
// response instead of matches fails the calling test, showing that response's text.
cli::Cli parse_ok(std::vector<std::string> args) {
  args.insert(args.begin(), "melvox");
  auto outcome = cli::args::parse(cli::build_root_command(), args);
  const auto* m = std::get_if<cli::args::Matches>(&outcome);
  EXPECT_TRUE(m) << std::get<cli::args::Response>(outcome).text;
  auto c = cli::to_cli(*m);
  EXPECT_TRUE(c.has_value());
  return *c;
}

TEST(Conversion, DefaultsAndOptionalValues) {
  // Options left unset take their defaults: `--separate` becomes true, and language and device
  // become empty strings.
  auto align = std::get<cli::AlignArgs>(parse_ok({"align", "--project", "p"}).command);
  EXPECT_EQ(align.project, "p");
  EXPECT_TRUE(align.separate);
  EXPECT_EQ(align.language, "");
  EXPECT_EQ(align.device, "");

  auto exp = std::get<cli::ExportArgs>(
      parse_ok({"export", "--out", "o.mp4", "--project", "p", "--end-line", "L2"}).command);
  EXPECT_EQ(exp.codec, "h264");
  EXPECT_EQ(exp.quality, "medium");
  // A clip bound that was not given stays an empty optional and does not take a default line.
  EXPECT_FALSE(exp.start_line.has_value());
  EXPECT_EQ(exp.end_line, "L2");
  EXPECT_EQ(exp.out, std::filesystem::path("o.mp4"));

  auto frame = std::get<cli::RenderFrameArgs>(
      parse_ok({"render-frame", "--project", "p", "--out", "o.png", "--", "-3"}).command);
  // A negative frame passed after `--` reaches the typed field unchanged, and the seconds flag
  // stays false.
  EXPECT_EQ(frame.frame, -3.0);
  EXPECT_FALSE(frame.seconds);

  auto search = std::get<cli::Backdrop>(parse_ok({"backdrop", "search", "--query", "q"}).command);
  // The search count defaults to 8.
  EXPECT_EQ(std::get<cli::backdrop_cmd::Search>(search).count, 8u);

  auto upd = std::get<cli::ProjectCommand>(parse_ok({"project", "update", "--project", "p", "--bpm", "0.1"}).command);
  EXPECT_EQ(std::get<cli::project_cmd::Update>(upd).bpm, 0.1f);
  // An update that gives no `--title` leaves the title absent, which is not the same as empty.
  EXPECT_FALSE(std::get<cli::project_cmd::Update>(upd).title.has_value());

  auto title = std::get<cli::ProjectCommand>(parse_ok({"project", "new", "--title", ""}).command);
  // An empty title given explicitly is kept as an empty string.
  EXPECT_EQ(std::get<cli::project_cmd::New>(title).title, "");
}

TEST(Conversion, ProgramNameFallsBackToRootName) {
  // A program path that is not valid UTF-8 makes the usage line fall back to "melvox cli". A
  // readable path contributes only its file name, as "melvox-dev" shows.
  auto outcome = cli::args::parse(cli::build_root_command(), {"\xFF/bin", "nope"});
  auto& r = std::get<cli::args::Response>(outcome);
  EXPECT_NE(r.text.find("Usage: melvox cli <COMMAND>"), std::string::npos) << r.text;
  auto outcome2 = cli::args::parse(cli::build_root_command(), {"/opt/x/melvox-dev", "nope"});
  EXPECT_NE(std::get<cli::args::Response>(outcome2).text.find("Usage: melvox-dev <COMMAND>"), std::string::npos);
}

}  // namespace
}  // namespace melvox::testing

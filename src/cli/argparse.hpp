#pragma once
// A small sub-command argument parser whose help, usage and error texts are fixed by the tool,
// not by a library: long options only (plus -h and the root's -V), typed values, defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace melvox::cli::args {

enum class ValueType { Text, Path, F64, F32, Bool, U64 };
enum class ArgForm { Option, Flag, Positional };

struct ArgDef {
  std::string id;
  ArgForm form = ArgForm::Option;
  std::string name;        // long name without the two hyphens (options and flags)
  std::string value_name;  // shown between angle brackets
  ValueType type = ValueType::Text;
  std::optional<std::string> default_value;
  bool required = false;
  std::string help;
};

struct CommandDef {
  std::string name;
  std::string about;
  std::optional<std::string> version;  // the root only
  std::vector<ArgDef> args;
  std::vector<CommandDef> subcommands;  // non-empty: a group that requires one of them
};

// Builders for the tree declarations.
ArgDef option(std::string id, std::string value_name, ValueType type, bool required, std::string help = {},
               std::optional<std::string> default_value = std::nullopt);
ArgDef flag(std::string id, std::string help = {});
ArgDef positional(std::string id, std::string value_name, ValueType type, bool required, std::string help = {});

using Value = std::variant<std::string, double, float, bool, uint64_t>;

struct Matches {
  std::vector<std::string> path;  // the chosen command names below the root
  std::map<std::string, Value> values;
};

// What the parser answers instead of a complete parse: help, version or a usage error.
struct Response {
  std::string text;
  bool to_stdout = false;
  int exit_code = 2;
};

using Outcome = std::variant<Matches, Response>;

// argv: the program path first, then the arguments, as raw bytes.
Outcome parse(const CommandDef& root, const std::vector<std::string>& argv);

// The program name shown in usage lines: the last component of argv[0], or the root's name.
std::string program_name(const CommandDef& root, const std::vector<std::string>& argv);

// A usage error for the command reached by `path` (names below the root), as the parser writes
// one; used when a complete parse cannot be converted after all.
Response usage_error(const CommandDef& root, const std::vector<std::string>& path, const std::string& program,
                     const std::string& message);

bool valid_utf8(std::string_view s);

// Jaro similarity, used for "a similar ... exists" tips.
double jaro(std::string_view a, std::string_view b);

// Value syntax checks shared with tests.
std::optional<double> parse_f64(std::string_view s);
std::optional<float> parse_f32(std::string_view s);

}  // namespace melvox::cli::args

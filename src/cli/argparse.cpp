/*
 * Parses command-line words against a tree of command definitions and produces either the matched
 * values or a finished response text with its stream and exit status. parse walks argv from index
 * 1 down the subcommand tree, handling --help, -h, --version and the help subcommand at each
 * level. Once it reaches a command without subcommands, it hands the remaining words to
 * parse_leaf. parse_leaf matches options, flags and positionals, converts each value by its type,
 * then checks required arguments and fills in defaults. Every usage error shares one layout built
 * from the Ctx of the command reached, with near-miss suggestions ranked by Jaro similarity.
 */
#include "cli/argparse.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace melvox::cli::args {

ArgDef option(std::string id, std::string value_name, ValueType type, bool required, std::string help,
               std::optional<std::string> default_value) {
  ArgDef a;
  // The long name is the id with underscores turned into hyphens: id "max_len" is typed as
  // --max-len but stored under "max_len".
  a.name = id;
  std::replace(a.name.begin(), a.name.end(), '_', '-');
  a.id = std::move(id);
  a.form = ArgForm::Option;
  a.value_name = std::move(value_name);
  a.type = type;
  a.required = required;
  a.help = std::move(help);
  a.default_value = std::move(default_value);
  return a;
}

ArgDef flag(std::string id, std::string help) {
  ArgDef a;
  // A flag's name is its id unchanged, with no underscore conversion.
  a.name = id;
  a.id = std::move(id);
  a.form = ArgForm::Flag;
  a.type = ValueType::Bool;
  a.help = std::move(help);
  return a;
}

ArgDef positional(std::string id, std::string value_name, ValueType type, bool required, std::string help) {
  // Positionals have no long name; they are matched by position and shown by value_name.
  ArgDef a;
  a.id = std::move(id);
  a.form = ArgForm::Positional;
  a.value_name = std::move(value_name);
  a.type = type;
  a.required = required;
  a.help = std::move(help);
  return a;
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so the two-byte range
    // begins at 0xC2; lead bytes above 0xF4 would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong three- and four-byte forms are refused, as are code points above U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    // UTF-16 surrogate halves are not valid scalar values.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

double jaro(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  const size_t la = a.size(), lb = b.size();
  // Characters match only within this distance, which is half the longer length minus one: two
  // 4-letter words allow positions one apart, and lengths of 1 give 0.
  const size_t window = std::max(la, lb) / 2 > 0 ? std::max(la, lb) / 2 - 1 : 0;
  std::vector<bool> ma(la, false), mb(lb, false);
  size_t matches = 0;
  for (size_t i = 0; i < la; ++i) {
    size_t lo = i > window ? i - window : 0;
    size_t hi = std::min(lb, i + window + 1);
    for (size_t j = lo; j < hi; ++j) {
      // Each character of b serves at most one match; the first free equal character in the window
      // wins.
      if (!mb[j] && a[i] == b[j]) {
        ma[i] = mb[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  // Matched characters are walked in order in both strings, and each position where they differ
  // counts as half a transposition.
  size_t transpositions = 0, j = 0;
  for (size_t i = 0; i < la; ++i) {
    if (!ma[i]) continue;
    while (!mb[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  // For example, "ture" against "true" gives 4 matches and 2 differing positions, so 1
  // transposition: (4/4 + 4/4 + 3/4) / 3 ≈ 0.917.
  return (m / la + m / lb + (m - transpositions / 2.0) / m) / 3.0;
}

namespace {

// The decimal float syntax: sign, digits with an optional point (a digit on one side at least),
// optional exponent; or inf/infinity/nan in any case. No blanks, no hexadecimal.
bool float_syntax_ok(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::string rest;
  // Lower-cased only for the word forms, so "INF", "-NaN" and "+Infinity" pass.
  for (size_t k = i; k < s.size(); ++k) rest += static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
  if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
  size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++frac_digits;
  }
  // At least one digit must appear on either side of the point: "1." and ".5" pass, while "." and
  // "e5" fail.
  if (int_digits + frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    // An exponent marker needs digits, so "1e" and "1e+" fail.
    if (exp_digits == 0) return false;
  }
  // Anything left over, such as a blank or "0x1", fails.
  return i == s.size();
}

}  // namespace

std::optional<double> parse_f64(std::string_view s) {
  if (!float_syntax_ok(s)) return std::nullopt;
  std::string buf(s);
  errno = 0;
  // The syntax check means strtod accepts the whole text, so its end pointer is not needed.
  return std::strtod(buf.c_str(), nullptr);  // overflow gives ±inf, underflow 0 or a subnormal
}

std::optional<float> parse_f32(std::string_view s) {
  if (!float_syntax_ok(s)) return std::nullopt;
  std::string buf(s);
  errno = 0;
  // Same as parse_f64, but rounded to float, so "1e39" already gives +inf.
  return std::strtof(buf.c_str(), nullptr);
}

namespace {

constexpr const char* kHelpSubAbout = "Print this message or the help of the given subcommand(s)";

// Examples: "--gain <DB>" for an option, "--dry-run" for a flag, "<FILE>" for a positional.
std::string arg_display(const ArgDef& a) {
  switch (a.form) {
    case ArgForm::Option: return "--" + a.name + " <" + a.value_name + ">";
    case ArgForm::Flag: return "--" + a.name;
    case ArgForm::Positional: return "<" + a.value_name + ">";
  }
  return {};
}

// Display width in code points; every name here is ASCII, help texts may not be.
size_t width_of(std::string_view s) {
  size_t w = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" counts as one
  // column.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++w;
  return w;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The parse position, copied into every response so that usage and help describe the command
// reached so far.
struct Ctx {
  const CommandDef& root;
  std::string program;
  std::vector<const CommandDef*> chain;  // root first
  std::vector<std::string> names;         // names below the root
  bool help_cmd = false;                  // the chain ends in a `help` sub-command
};

std::string usage_of(const Ctx& c) {
  std::string u = c.program;
  for (const auto& n : c.names) u += " " + n;
  // The help subcommand takes any number of command words.
  if (c.help_cmd) return u + " [COMMAND]...";
  const CommandDef& cmd = *c.chain.back();
  // A command with subcommands takes one of them, and its own arguments are not listed.
  if (!cmd.subcommands.empty()) return u + " <COMMAND>";
  // "[OPTIONS]" stands for every optional option or flag. Required options follow by name, then
  // positionals, required ones in <> and optional ones in [], as in "prog run [OPTIONS] --in
  // <FILE> <OUT> [EXTRA]".
  bool optional_options = std::any_of(cmd.args.begin(), cmd.args.end(), [](const ArgDef& a) {
    return a.form != ArgForm::Positional && !a.required;
  });
  if (optional_options) u += " [OPTIONS]";
  for (const auto& a : cmd.args)
    if (a.form == ArgForm::Option && a.required) u += " " + arg_display(a);
  for (const auto& a : cmd.args)
    if (a.form == ArgForm::Positional) u += a.required ? " <" + a.value_name + ">" : " [" + a.value_name + "]";
  return u;
}

void write_table(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  size_t w = 0;
  for (const auto& r : rows) w = std::max(w, width_of(r.first));
  for (const auto& r : rows) {
    std::string line = "  " + r.first;
    // The second column starts two spaces after the widest first column; with firsts "a" and
    // "bcd", w is 3 and "a" gets 4 spaces of padding.
    line += std::string(w - width_of(r.first) + 2, ' ');
    line += r.second;
    // Trailing blanks are trimmed, so a row with empty help ends right after its name.
    out += rtrim(line) + "\n";
  }
}

std::string help_of(const Ctx& c) {
  const CommandDef& cmd = *c.chain.back();
  std::string out;
  if (c.help_cmd) {
    // The help subcommand has fixed text and no options section.
    out += std::string(kHelpSubAbout) + "\n\nUsage: " + usage_of(c) + "\n\nArguments:\n";
    write_table(out, {{"[COMMAND]...", "Print help for the subcommand(s)"}});
    return out;
  }
  out += cmd.about + "\n\nUsage: " + usage_of(c) + "\n";
  if (!cmd.subcommands.empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& s : cmd.subcommands) rows.emplace_back(s.name, s.about);
    // Every command with subcommands lists the implicit help subcommand last.
    rows.emplace_back("help", kHelpSubAbout);
    out += "\nCommands:\n";
    write_table(out, rows);
  }
  std::vector<std::pair<std::string, std::string>> pos_rows, opt_rows;
  for (const auto& a : cmd.args) {
    std::string help = a.help;
    // A default is appended in brackets: help "Gain" with default "1.0" shows "Gain [default:
    // 1.0]".
    if (a.default_value) help += (help.empty() ? "" : " ") + std::string("[default: ") + *a.default_value + "]";
    // Boolean options take an explicit true or false, so their values are shown; flags take no
    // value.
    if (a.type == ValueType::Bool && a.form != ArgForm::Flag)
      help += std::string(help.empty() ? "" : " ") + "[possible values: true, false]";
    // Options and flags get four extra spaces of indent, so "--name" lines up with the long part
    // of "-h, --help".
    if (a.form == ArgForm::Positional)
      pos_rows.emplace_back(arg_display(a), help);
    else
      opt_rows.emplace_back("    " + arg_display(a), help);
  }
  opt_rows.emplace_back("-h, --help", "Print help");
  // -V is listed only for commands with a version, and parse accepts it only at the root.
  if (cmd.version) opt_rows.emplace_back("-V, --version", "Print version");
  if (!pos_rows.empty()) {
    out += "\nArguments:\n";
    write_table(out, pos_rows);
  }
  out += "\nOptions:\n";
  write_table(out, opt_rows);
  return out;
}

Response error_response(const Ctx& c, const std::string& message, const std::vector<std::string>& extra = {},
                        const std::vector<std::string>& tips = {}) {
  std::string out = "error: " + message + "\n";
  for (const auto& l : extra) out += l + "\n";
  if (!tips.empty()) {
    out += "\n";
    for (const auto& t : tips) out += "  tip: " + t + "\n";
  }
  out += "\nUsage: " + usage_of(c) + "\n\nFor more information, try '--help'.\n";
  // Usage errors always go to stderr with status 2.
  return Response{out, false, 2};
}

// Requested help (--help, -h, help) goes to stdout with status 0; help shown because no word was
// given goes to stderr with status 2.
Response help_response(const Ctx& c, bool to_stdout) { return Response{help_of(c), to_stdout, to_stdout ? 0 : 2}; }

std::optional<std::string> similar(std::string_view bad, const std::vector<std::string>& candidates) {
  // Highest similarity above the threshold; the first candidate wins ties.
  std::optional<std::string> best;
  // Only candidates scoring above 0.7 are suggested; the strict > keeps the first of equal scores.
  double best_score = 0.7;
  for (const auto& cand : candidates) {
    double s = jaro(bad, cand);
    if (s > best_score) {
      best_score = s;
      best = cand;
    }
  }
  return best;
}

const std::vector<std::string> kPossibleBool = {"true", "false"};

// Checks and converts one value; a failure is the finished usage error.
std::variant<Value, Response> convert(const Ctx& c, const ArgDef& a, const std::string& raw) {
  const std::string disp = arg_display(a);
  switch (a.type) {
    // Text accepts anything, even an empty value; Path refuses only an empty one.
    case ValueType::Text: return Value(raw);
    case ValueType::Path:
      if (raw.empty()) return error_response(c, "a value is required for '" + disp + "' but none was supplied");
      return Value(raw);
    case ValueType::F64: {
      if (raw.empty())
        return error_response(c, "invalid value '' for '" + disp + "': cannot parse float from empty string");
      auto v = parse_f64(raw);
      if (!v) return error_response(c, "invalid value '" + raw + "' for '" + disp + "': invalid float literal");
      return Value(*v);
    }
    case ValueType::F32: {
      if (raw.empty())
        return error_response(c, "invalid value '' for '" + disp + "': cannot parse float from empty string");
      auto v = parse_f32(raw);
      if (!v) return error_response(c, "invalid value '" + raw + "' for '" + disp + "': invalid float literal");
      return Value(*v);
    }
    case ValueType::Bool: {
      // Only the exact lowercase words are accepted, so "True" and "1" are errors; a close miss
      // such as "ture" gets the tip 'true'.
      if (raw == "true") return Value(true);
      if (raw == "false") return Value(false);
      std::vector<std::string> tips;
      if (auto s = similar(raw, kPossibleBool)) tips.push_back("a similar value exists: '" + *s + "'");
      return error_response(c, "invalid value '" + raw + "' for '" + disp + "'", {"  [possible values: true, false]"},
                            tips);
    }
    case ValueType::U64: {
      const std::string prefix = "invalid value '" + raw + "' for '" + disp + "': ";
      if (raw.empty()) return error_response(c, prefix + "cannot parse integer from empty string");
      // One leading '+' is allowed; '-' counts as an invalid digit, so negative numbers are
      // refused.
      size_t i = raw[0] == '+' ? 1 : 0;
      if (i == raw.size()) return error_response(c, prefix + "invalid digit found in string");
      uint64_t v = 0;
      bool overflow = false;
      for (; i < raw.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(raw[i])))
          return error_response(c, prefix + "invalid digit found in string");
        uint64_t d = static_cast<uint64_t>(raw[i] - '0');
        // Tests v * 10 + d > UINT64_MAX without overflowing. The scan continues after an overflow,
        // so a later non-digit still reports an invalid digit: "99999999999999999999x" gives that
        // error, not "too large".
        if (v > (UINT64_MAX - d) / 10) overflow = true;
        else v = v * 10 + d;
      }
      if (overflow) return error_response(c, prefix + "number too large to fit in target type");
      return Value(v);
    }
  }
  return Value(raw);
}

Response value_required(const Ctx& c, const ArgDef& a) {
  std::vector<std::string> extra;
  if (a.type == ValueType::Bool) extra.push_back("  [possible values: true, false]");
  return error_response(c, "a value is required for '" + arg_display(a) + "' but none was supplied", extra);
}

bool has_positionals(const CommandDef& cmd) {
  return std::any_of(cmd.args.begin(), cmd.args.end(), [](const ArgDef& a) { return a.form == ArgForm::Positional; });
}

// The suggestion candidates: this command's options and flags, "help", and "version" only at a
// root that has a version.
std::vector<std::string> long_names(const CommandDef& cmd, bool root) {
  std::vector<std::string> names;
  for (const auto& a : cmd.args)
    if (a.form != ArgForm::Positional) names.push_back(a.name);
  names.push_back("help");
  if (root && cmd.version) names.push_back("version");
  return names;
}

Response unknown_long(const Ctx& c, const std::string& name) {
  const CommandDef& cmd = *c.chain.back();
  std::vector<std::string> tips;
  if (auto s = similar(name, long_names(cmd, c.chain.size() == 1)))
    tips.push_back("a similar argument exists: '--" + *s + "'");
  // The tip about '--' is offered only when the command takes positionals.
  if (has_positionals(cmd)) tips.push_back("to pass '--" + name + "' as a value, use '-- --" + name + "'");
  return error_response(c, "unexpected argument '--" + name + "' found", {}, tips);
}

Response unknown_short(const Ctx& c, const std::string& arg) {
  std::vector<std::string> tips;
  if (has_positionals(*c.chain.back())) tips.push_back("to pass '" + arg + "' as a value, use '-- " + arg + "'");
  return error_response(c, "unexpected argument '" + arg + "' found", {}, tips);
}

Response invalid_utf8(const Ctx& c) { return error_response(c, "invalid UTF-8 was detected in one or more arguments"); }

Response unrecognized_subcommand(const Ctx& c, const std::string& word) {
  std::vector<std::string> names;
  for (const auto& s : c.chain.back()->subcommands) names.push_back(s.name);
  names.push_back("help");
  std::vector<std::string> tips;
  if (auto s = similar(word, names)) tips.push_back("a similar subcommand exists: '" + *s + "'");
  return error_response(c, "unrecognized subcommand '" + word + "'", {}, tips);
}

// A linear search; the first subcommand with that name wins.
const CommandDef* find_sub(const CommandDef& cmd, const std::string& name) {
  for (const auto& s : cmd.subcommands)
    if (s.name == name) return &s;
  return nullptr;
}

// `help [COMMAND]...` below the command at the end of `c`.
Outcome run_help_subcommand(Ctx c, const std::vector<std::string>& argv, size_t i) {
  // self is the help subcommand itself, used for errors in its own words; target is the command
  // whose help is wanted.
  Ctx self = c;
  self.names.push_back("help");
  self.help_cmd = true;
  Ctx target = c;
  for (; i < argv.size(); ++i) {
    const std::string& word = argv[i];
    if (!valid_utf8(word)) return invalid_utf8(self);
    // Once target is a help subcommand, any further word is an error: "help help x" fails.
    if (target.help_cmd) return unrecognized_subcommand(self, word);
    const CommandDef& cur = *target.chain.back();
    // "help" at a level with subcommands asks for the help subcommand's own help.
    if (word == "help" && !cur.subcommands.empty()) {
      target.names.push_back("help");
      target.help_cmd = true;
      continue;
    }
    const CommandDef* sub = find_sub(cur, word);
    if (!sub) {
      // A leaf command has no subcommands to suggest, so this error has no tip.
      if (cur.subcommands.empty()) return error_response(target, "unrecognized subcommand '" + word + "'");
      return unrecognized_subcommand(target, word);
    }
    target.chain.push_back(sub);
    target.names.push_back(word);
  }
  // With no command words this is the help of the command at the end of c.
  return help_response(target, true);
}

Outcome parse_leaf(Ctx& c, const std::vector<std::string>& argv, size_t i) {
  const CommandDef& cmd = *c.chain.back();
  std::vector<const ArgDef*> positionals;
  for (const auto& a : cmd.args)
    if (a.form == ArgForm::Positional) positionals.push_back(&a);
  size_t next_pos = 0;
  Matches m;
  m.path = c.names;
  // Ids of options and flags already given, since repeating one is an error; positionals are not
  // recorded.
  std::set<std::string> seen;
  // An option given without "=value", waiting for the next word as its value.
  const ArgDef* pending = nullptr;
  // Set by "--": every later word is positional, even one starting with '-'.
  bool trailing = false;

  auto find_long = [&](const std::string& name) -> const ArgDef* {
    for (const auto& a : cmd.args)
      if (a.form != ArgForm::Positional && a.name == name) return &a;
    return nullptr;
  };
  auto store = [&](const ArgDef& a, const std::string& raw) -> std::optional<Response> {
    auto v = convert(c, a, raw);
    if (auto* r = std::get_if<Response>(&v)) return *r;
    m.values[a.id] = std::get<Value>(v);
    return std::nullopt;
  };

  for (; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (!valid_utf8(arg)) return invalid_utf8(c);
    // A lone "-" is not a hyphen argument, so it passes as a value or positional.
    const bool hyphen = !trailing && arg.size() > 1 && arg[0] == '-';
    if (pending) {
      // Only a word not starting with '-' can be the pending value, so "--gain -3" fails and a
      // negative value must be written "--gain=-3".
      if (!hyphen) {
        if (auto r = store(*pending, arg)) return *r;
        pending = nullptr;
        continue;
      }
      // A hyphen argument is always an option: the pending one has no value. A known option
      // reports the missing value, anything else the unexpected argument.
      bool known = arg == "--";
      if (!known && arg.rfind("--", 0) == 0) {
        std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
        known = name == "help" || find_long(name) != nullptr;
      } else if (!known) {
        // A short word counts as known only when it starts with -h, the one short option below the
        // root.
        known = arg[1] == 'h';
      }
      if (known) return value_required(c, *pending);
      if (arg.rfind("--", 0) == 0) {
        std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
        return unknown_long(c, name);
      }
      return unknown_short(c, arg);
    }
    if (trailing || !hyphen) {
      // More words than positionals is an error, and words after "--" are counted the same way.
      if (next_pos >= positionals.size()) return error_response(c, "unexpected argument '" + arg + "' found");
      if (auto r = store(*positionals[next_pos], arg)) return *r;
      ++next_pos;
      continue;
    }
    if (arg == "--") {
      trailing = true;
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      std::optional<std::string> attached;
      if (eq != std::string::npos) attached = arg.substr(eq + 1);
      if (name == "help") {
        if (attached)
          return error_response(c, "unexpected value '" + *attached + "' for '--help' found; no more were expected");
        return help_response(c, true);
      }
      const ArgDef* a = find_long(name);
      if (!a) return unknown_long(c, name);
      // Checked by id, so "--x=1 --x 2" fails.
      if (seen.count(a->id))
        return error_response(c, "the argument '" + arg_display(*a) + "' cannot be used multiple times");
      seen.insert(a->id);
      if (a->form == ArgForm::Flag) {
        if (attached)
          return error_response(c, "unexpected value '" + *attached + "' for '" + arg_display(*a) +
                                       "' found; no more were expected");
        m.values[a->id] = Value(true);
        // A given flag stores true; flags that are absent become false below.
        continue;
      }
      if (attached) {
        // "--name=" attaches an empty value, which convert checks like any other.
        if (auto r = store(*a, *attached)) return *r;
      } else {
        pending = a;
      }
      continue;
    }
    // A short cluster: only -h exists below the root.
    if (arg[1] == 'h') return help_response(c, true);
    // Reached for short words that do not start with -h; any word beginning "-h", even "-hx", has
    // already shown help.
    return unknown_short(c, arg);
  }
  // The last option had no word after it.
  if (pending) return value_required(c, *pending);

  // Required options are listed before required positionals, each in its display form.
  std::vector<std::string> missing;
  for (const auto& a : cmd.args)
    if (a.form == ArgForm::Option && a.required && !m.values.count(a.id)) missing.push_back("  " + arg_display(a));
  for (const auto& a : cmd.args)
    if (a.form == ArgForm::Positional && a.required && !m.values.count(a.id)) missing.push_back("  " + arg_display(a));
  if (!missing.empty()) return error_response(c, "the following required arguments were not provided:", missing);

  for (const auto& a : cmd.args) {
    if (m.values.count(a.id)) continue;
    if (a.form == ArgForm::Flag) {
      m.values[a.id] = Value(false);
    } else if (a.default_value) {
      // Defaults go through convert like typed text, so they get their typed value, and an invalid
      // default is reported as a usage error.
      if (auto r = store(a, *a.default_value)) return *r;
    }
  }
  return m;
}

}  // namespace

std::string program_name(const CommandDef& root, const std::vector<std::string>& argv) {
  // A missing or non-UTF-8 argv[0] falls back to the root's name.
  if (argv.empty() || !valid_utf8(argv[0])) return root.name;
  std::string p = argv[0];
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  // "/usr/bin/tool/" gives "tool", while "/" and "." give the root's name.
  if (last.empty() || last == "." || last == "..") return root.name;
  return last;
}

Response usage_error(const CommandDef& root, const std::vector<std::string>& path, const std::string& program,
                     const std::string& message) {
  // Follows path only as far as its names match subcommands, so the usage line shows the deepest
  // known command.
  Ctx c{root, program, {&root}, {}, false};
  for (const auto& n : path) {
    const CommandDef* sub = find_sub(*c.chain.back(), n);
    if (!sub) break;
    c.chain.push_back(sub);
    c.names.push_back(n);
  }
  return error_response(c, message);
}

Outcome parse(const CommandDef& root, const std::vector<std::string>& argv) {
  Ctx c{root, program_name(root, argv), {&root}, {}, false};
  // argv[0] is the program and is skipped.
  size_t i = 1;
  while (!c.chain.back()->subcommands.empty()) {
    const CommandDef& cmd = *c.chain.back();
    const bool is_root = c.chain.size() == 1;
    // A command with subcommands given no further word prints its help to stderr with status 2.
    if (i >= argv.size()) return help_response(c, false);
    bool trailing = false;
    for (;; ++i) {
      // The words ran out after options such as "--".
      if (i >= argv.size()) return error_response(c, "a subcommand is required but one was not provided");
      const std::string& arg = argv[i];
      if (!valid_utf8(arg)) return invalid_utf8(c);
      // No subcommand may follow "--".
      if (trailing) return error_response(c, "unexpected argument '" + arg + "' found");
      if (arg == "--") {
        trailing = true;
        continue;
      }
      if (arg.rfind("--", 0) == 0) {
        size_t eq = arg.find('=');
        std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        // --version counts only at a root that has a version; anywhere else it is an unknown
        // argument.
        bool is_help = name == "help", is_version = is_root && cmd.version && name == "version";
        if ((is_help || is_version) && eq != std::string::npos)
          return error_response(c, "unexpected value '" + arg.substr(eq + 1) + "' for '--" + name +
                                       "' found; no more were expected");
        if (is_help) return help_response(c, true);
        if (is_version) return Response{root.name + " " + *cmd.version + "\n", true, 0};
        return unknown_long(c, name);
      }
      if (arg.size() > 1 && arg[0] == '-') {
        // As in parse_leaf, any short word starting with h shows help, and at a root with a
        // version any word starting with V prints the version.
        if (arg[1] == 'h') return help_response(c, true);
        if (is_root && cmd.version && arg[1] == 'V') return Response{root.name + " " + *cmd.version + "\n", true, 0};
        return unknown_short(c, arg);
      }
      // The help subcommand consumes every remaining word.
      if (arg == "help") return run_help_subcommand(c, argv, i + 1);
      const CommandDef* sub = find_sub(cmd, arg);
      if (!sub) return unrecognized_subcommand(c, arg);
      c.chain.push_back(sub);
      c.names.push_back(arg);
      // Steps past the subcommand word; the outer loop then looks at the new command.
      ++i;
      break;
    }
  }
  // Also reached directly when the root has no subcommands, starting at argv[1].
  return parse_leaf(c, argv, i);
}

}  // namespace melvox::cli::args

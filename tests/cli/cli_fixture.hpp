/*
 * Gives each CLI test its own store directory and runs the built executable's `cli` subcommand
 * against it, returning the exit code and captured output. `new_project` and `show` build on
 * `cli()`: tests compare `show` before and after a failing command to prove nothing changed. Files
 * from `write_file` land in the same directory, which is removed with the test.
 */
#pragma once
// A temporary store and a way to run `melvox cli ...` against it.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.hpp"

namespace melvox::testing {

class CliTest : public ::testing::Test {
 protected:
  TempDir root;

  ProcResult cli(std::vector<std::string> args, const std::string& stdin_text = {}) {
    ProcOptions opt;
    // Set on every call, so all commands in a test share one store.
    opt.env["TOVRA_STORE_DIR"] = root.path.string();
    opt.stdin_text = stdin_text;
    return cli_with(std::move(args), opt);
  }
  ProcResult cli_with(std::vector<std::string> args, const ProcOptions& opt) {
    // `argv[0]` is the binary's path, since `run_process` spawns it without a PATH search.
    std::vector<std::string> argv = {MELVOX_BINARY, "cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, opt);
  }

  // Creates a project and returns its id.
  std::string new_project(const std::string& title = "Song") {
    auto r = cli({"project", "new", "--title", title});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string prefix = "created project ";
    EXPECT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
    // E.g. `"created project ab12\n"` yields `"ab12"`.
    std::string id = r.out.substr(prefix.size());
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }

  std::string show(const std::string& id) {
    auto r = cli({"project", "show", "--project", id});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }

  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    auto p = root.path / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

// A final newline adds no empty entry, so `"a\nb\n"` gives two lines.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace melvox::testing

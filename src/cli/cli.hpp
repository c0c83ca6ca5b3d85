#pragma once
// `melvox cli`: one command per process.
#include <string>
#include <vector>

#include "cli/common.hpp"
#include "cli/grammar.hpp"

namespace melvox::cli {

// args: the process arguments without the word `cli`, the program path still first.
// Returns the exit code: 0 success, help or version; 1 a failed command; 2 a usage error.
int run(const std::vector<std::string>& args);

CmdResult dispatch(const Cli& command);

}  // namespace melvox::cli

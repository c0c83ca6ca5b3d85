// Entry: `melvox cli ...` runs the command-line tool; anything else would open the window.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() >= 2 && args[1] == "cli") {
    args.erase(args.begin() + 1);
    return melvox::cli::run(args);
  }
  std::fputs(
      "melvox: the desktop window is not available in this build; "
      "use the command-line tool: melvox cli --help\n",
      stderr);
  return 1;
}

// Entry: `melvox cli ...` runs the command-line tool; anything else opens the window.
#include <string>
#include <vector>

#include "app/window.hpp"
#include "cli/cli.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() >= 2 && args[1] == "cli") {
    args.erase(args.begin() + 1);
    return melvox::cli::run(args);
  }
  melvox::app::run(argc, argv);
}

// backdrop search and backdrop fetch: photos from the photo service.
#include "cli/commands.hpp"

namespace melvox::cli {

CmdResult run_backdrop_search(const backdrop_cmd::Search&) {
  return fail("`backdrop search` is not built yet in this version of melvox");
}
CmdResult run_backdrop_fetch(const backdrop_cmd::Fetch&) {
  return fail("`backdrop fetch` is not built yet in this version of melvox");
}

}  // namespace melvox::cli

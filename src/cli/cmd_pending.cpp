// The align command, whose alignment machinery lands later: its arguments parse fully, then it
// says so.
#include "cli/commands.hpp"

namespace melvox::cli {

CmdResult run_align(const AlignArgs&) { return fail("`align` is not built yet in this version of melvox"); }

}  // namespace melvox::cli

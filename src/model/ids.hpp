#pragma once
// Identifiers of projects, lines and asset files: hex nanoseconds since the epoch directly
// followed by the hex value of a process-wide counter.
#include <cstdint>
#include <string>

namespace melvox::model {

// Never fails; any thread may call it.
std::string new_unique_id();

// The formatting behind new_unique_id, for a given clock reading and counter value.
// A clock before the epoch (negative seconds) gives the time part 0.
std::string unique_id_from(int64_t epoch_seconds, uint32_t sub_nanos, uint64_t counter);

}  // namespace melvox::model

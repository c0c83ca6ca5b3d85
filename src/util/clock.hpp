#pragma once
#include <cstdint>

namespace melvox {
// Milliseconds since the Unix epoch.
int64_t now_ms();
}  // namespace melvox

/*
 * Builds ids as the lowercase hex of nanoseconds since the epoch followed directly by the hex of a
 * process-wide atomic counter, with no padding or separator, so ids vary in length.
 */
#include "model/ids.hpp"

#include <atomic>
#include <ctime>

namespace melvox::model {

namespace {
std::atomic<uint64_t> g_counter{0};

void append_hex(std::string& out, unsigned __int128 v) {
  char buf[40];
  int n = 0;
  do {
    buf[n++] = "0123456789abcdef"[static_cast<unsigned>(v & 15)];
    v >>= 4;
  } while (v != 0);
  while (n > 0) out += buf[--n];
}
}  // namespace

std::string unique_id_from(int64_t epoch_seconds, uint32_t sub_nanos, uint64_t counter) {
  // Seconds times 10^9 is taken in 128 bits so no int64 second count can overflow it.
  unsigned __int128 time = 0;
  if (epoch_seconds >= 0)
    time = static_cast<unsigned __int128>(epoch_seconds) * 1000000000u + sub_nanos;
  std::string out;
  out.reserve(24);
  append_hex(out, time);
  append_hex(out, counter);
  return out;
}

std::string new_unique_id() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);  // read before the counter is taken
  uint64_t counter = g_counter.fetch_add(1, std::memory_order_seq_cst);
  return unique_id_from(static_cast<int64_t>(ts.tv_sec), static_cast<uint32_t>(ts.tv_nsec), counter);
}

}  // namespace melvox::model

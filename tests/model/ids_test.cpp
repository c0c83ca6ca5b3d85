/*
 * Tests identifier generation. unique_id_from writes a clock reading in nanoseconds followed by a
 * counter, both in lowercase hex. new_unique_id draws from a shared counter that these tests
 * expect to rise by exactly one per call, even across threads. The split helper undoes the format
 * so tests can compare the time and counter parts separately.
 */
#include "model/ids.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

using melvox::model::new_unique_id;
using melvox::model::unique_id_from;

namespace {

// Time part (16 hex digits for any clock between 2006 and 2554) and counter.
std::pair<unsigned __int128, uint64_t> split(const std::string& id) {
  // Reads the first 16 hex digits one at a time into a 128-bit value. Everything after digit 16 is
  // parsed as the counter.
  unsigned __int128 t = 0;
  for (char c : id.substr(0, 16)) t = t * 16 + static_cast<unsigned>(std::stoi(std::string(1, c), nullptr, 16));
  return {t, std::stoull(id.substr(16), nullptr, 16)};
}

TEST(UniqueId, FormatsTimeThenCounterInLowercaseHex) {
  // 2024-01-01T00:00:00.000000123Z
  const int64_t secs = 1704067200;
  std::string t = unique_id_from(secs, 123, 0);
  ASSERT_EQ(t.size(), 17u);
  EXPECT_EQ(t, "17a610170165007b0");  // 1704067200 * 1e9 + 123 = 0x17a610170165007b
  EXPECT_EQ(unique_id_from(secs, 123, 10), t.substr(0, 16) + "a");
  EXPECT_EQ(unique_id_from(secs, 123, 16), t.substr(0, 16) + "10");
  // The counter has no leading zeros, so it takes one to sixteen digits and the id length varies
  // with it.
  EXPECT_EQ(unique_id_from(secs, 123, UINT64_MAX), t.substr(0, 16) + "ffffffffffffffff");
  // A clock before the epoch gives the time part 0.
  EXPECT_EQ(unique_id_from(-5, 999, 0), "00");
  EXPECT_EQ(unique_id_from(-5, 999, 1), "01");
  EXPECT_EQ(unique_id_from(0, 0, 0), "00");
}

TEST(UniqueId, ConsecutiveIdsTakeConsecutiveCounters) {
  std::string a = new_unique_id(), b = new_unique_id();
  ASSERT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_GE(a.size(), 17u);
  EXPECT_NE(a, b);
  auto [ta, ca] = split(a);
  auto [tb, cb] = split(b);
  EXPECT_EQ(cb, ca + 1);
  EXPECT_LE(ta, tb);
}

// Eight threads take 2000 ids each. Within a thread, counters must rise and the time part must
// never go back. Across all threads, the sorted counters must form one gapless run with no
// repeats.
TEST(UniqueId, ThreadsGetEveryCounterOnceAndInOrder) {
  constexpr int kThreads = 8, kPerThread = 2000;
  std::vector<std::vector<std::string>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(new_unique_id());
    });
  for (auto& th : threads) th.join();

  std::vector<uint64_t> counters;
  std::set<std::string> all;
  for (const auto& list : ids) {
    for (size_t i = 0; i < list.size(); ++i) {
      all.insert(list[i]);
      auto [t, c] = split(list[i]);
      counters.push_back(c);
      if (i > 0) {
        auto [pt, pc] = split(list[i - 1]);
        EXPECT_LT(pc, c);   // a thread's ids take rising counters
        EXPECT_LE(pt, t);   // and never an earlier clock reading
      }
    }
  }
  EXPECT_EQ(all.size(), size_t{kThreads * kPerThread});
  std::sort(counters.begin(), counters.end());
  // ASSERT stops at the first gap, so one skipped counter does not flood the log.
  for (size_t i = 1; i < counters.size(); ++i) ASSERT_EQ(counters[i], counters[i - 1] + 1) << "skipped or repeated";
}

}  // namespace

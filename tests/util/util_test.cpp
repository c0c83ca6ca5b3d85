/*
 * Exercises the util layer: error context chaining, JSON float printing, strict parsing and pretty
 * output, saturating numeric conversions, and parallel_for correctness under nesting and
 * concurrent callers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "util/json.hpp"
#include "util/numeric.hpp"
#include "util/parallel.hpp"
#include "util/result.hpp"

using namespace melvox;

TEST(Error, ChainIsOutermostFirst) {
  Error e("disk full");
  // Each context call returns the same error, so calls chain; the last one added becomes message()
  // and the original cause ends the chain.
  e.context("writing frame").context("exporting");
  EXPECT_EQ(e.message(), "exporting");
  EXPECT_EQ(e.chain(), "exporting: writing frame: disk full");
}

TEST(Json, FloatsPrintShortestAtTheirOwnPrecision) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {60.0f, "60.0"}, {1.5f, "1.5"}, {0.3f, "0.3"}, {-2.25f, "-2.25"}};
  for (auto& c : cases) EXPECT_EQ(dump_compact(json_f32(c.v)), c.text) << c.v;
  // NaN has no JSON number form, so it must print as null.
  EXPECT_EQ(dump_compact(json(std::nan(""))), "null");
}

TEST(Json, StrictReaderRejectsDuplicateKeys) {
  EXPECT_TRUE(parse_json(R"({"a":1,"a":2})").has_value());
  // The repeated "a" keys are at top level with another key between them; the two "b" keys sit in
  // separate objects and must not count as duplicates.
  auto strict = parse_json(R"({"a":{"b":1},"b":{"b":2},"a":3})", true);
  ASSERT_FALSE(strict.has_value());
  EXPECT_NE(strict.error().message().find("\"a\""), std::string::npos);
  EXPECT_FALSE(parse_json("{", true).has_value());
  EXPECT_FALSE(parse_json("{").has_value());
}

TEST(Json, PrettyFormUsesTwoSpaces) {
  ordered_json j;
  j["b"] = 1;
  j["a"] = json::array();
  // ordered_json keeps insertion order, so "b" prints before "a".
  EXPECT_EQ(dump_pretty(j), "{\n  \"b\": 1,\n  \"a\": []\n}");
}

TEST(Numeric, SaturatingConversions) {
  EXPECT_EQ(to_u32(std::nan("")), 0u);
  EXPECT_EQ(to_u32(-5.0), 0u);
  EXPECT_EQ(to_u32(1e20), UINT32_MAX);
  // 0.5/30 seconds at 30 fps is exactly half a frame, so it rounds up to 1.
  EXPECT_EQ(seconds_to_frames(0.5 / 30, 30), 1u);  // halves away from zero
  EXPECT_EQ(to_u8(300.0), 255);
}

TEST(Parallel, RunsEveryIndexOnceIncludingNested) {
  std::vector<std::atomic<int>> hits(1000);
  parallel_for(100, [&](size_t i) {
    // Index i*10+j maps each (i, j) pair to one distinct slot in 0..999.
    parallel_for(10, [&](size_t j) { hits[i * 10 + j]++; });
  });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(Parallel, BackToBackLoopsFromSeveralCallersEachSeeAllTheirItemsDone) {
  // Short loops one after another: a worker waking late for one loop must neither run an item
  // of it after the caller returned nor miss an item of the next.
  auto caller = [](size_t seed, std::atomic<int>& faults) {
    for (size_t k = 0; k < 1500; ++k) {
      // n runs from 2 to 20 and differs per seed, so the three callers' loops rarely match in
      // size.
      const size_t n = 2 + (k * 7 + seed) % 19;
      std::vector<int> hits(n, 0);
      parallel_for(n, [&](size_t i) { hits[i]++; });
      for (int h : hits)
        if (h != 1) faults++;
    }
  };
  std::atomic<int> faults{0};
  std::vector<std::thread> callers;
  for (size_t t = 0; t < 3; ++t) callers.emplace_back(caller, t, std::ref(faults));
  for (auto& t : callers) t.join();
  EXPECT_EQ(faults.load(), 0);
}

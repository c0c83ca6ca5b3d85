#include <gtest/gtest.h>

#include <atomic>

#include "util/json.hpp"
#include "util/numeric.hpp"
#include "util/parallel.hpp"
#include "util/result.hpp"

using namespace melvox;

TEST(Error, ChainIsOutermostFirst) {
  Error e("disk full");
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
  EXPECT_EQ(dump_compact(json(std::nan(""))), "null");
}

TEST(Json, StrictReaderRejectsDuplicateKeys) {
  EXPECT_TRUE(parse_json(R"({"a":1,"a":2})").has_value());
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
  EXPECT_EQ(dump_pretty(j), "{\n  \"b\": 1,\n  \"a\": []\n}");
}

TEST(Numeric, SaturatingConversions) {
  EXPECT_EQ(to_u32(std::nan("")), 0u);
  EXPECT_EQ(to_u32(-5.0), 0u);
  EXPECT_EQ(to_u32(1e20), UINT32_MAX);
  EXPECT_EQ(seconds_to_frames(0.5 / 30, 30), 1u);  // halves away from zero
  EXPECT_EQ(to_u8(300.0), 255);
}

TEST(Parallel, RunsEveryIndexOnceIncludingNested) {
  std::vector<std::atomic<int>> hits(1000);
  parallel_for(100, [&](size_t i) {
    parallel_for(10, [&](size_t j) { hits[i * 10 + j]++; });
  });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

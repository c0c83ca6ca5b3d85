// Shortest round-trip digits, laid out positionally, for doubles and floats alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "util/decimal.hpp"

using namespace melvox;

// Each case gives the exact text: the shortest digits that read back to the same double, written
// out in full with zeros instead of an exponent, so 1e21 has 22 digits.
TEST(ShortestDecimal, DoublesPrintTheirShortestDigitsWithoutAnExponent) {
  // -1.5e300 is written as the digits 15 followed by 299 zeros.
  const std::string zeros299(299, '0');
  struct Case {
    double v;
    std::string text;
  } cases[] = {
      {4.0, "4"},
      {0.25, "0.25"},
      {-3.0, "-3"},
      {0.1, "0.1"},
      {1.5e-7, "0.00000015"},
      {1e21, "1000000000000000000000"},
      // Above 2^53 the exact binary value has other digits; the shortest form does not.
      {-1e23, "-100000000000000000000000"},
      {1e23, "100000000000000000000000"},
      {-1.5e300, "-15" + zeros299},
      {9007199254740993.0, "9007199254740992"},
      {123456789.125, "123456789.125"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  // NaN and the infinities skip the read-back check, since NaN never equals itself.
  for (const auto& c : cases) {
    const std::string got = shortest_decimal(c.v);
    EXPECT_EQ(got, c.text) << c.text;
    if (std::isfinite(c.v)) EXPECT_EQ(std::strtod(got.c_str(), nullptr), c.v) << c.text;  // reads back to the same value
  }
}

// Digits are chosen for float precision, so 19.99f prints as four digits rather than the longer
// text its double value would need.
TEST(ShortestDecimal, FloatsUseSinglePrecisionDigits) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{19.99f, "19.99"}, {300.5f, "300.5"}, {400.0f, "400"}, {0.1f, "0.1"},
               {1e30f, "1000000000000000000000000000000"}, {-1e-5f, "-0.00001"}};
  for (const auto& c : cases) EXPECT_EQ(shortest_decimal(c.v), c.text) << c.text;
}

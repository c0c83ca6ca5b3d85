// Placement by position, the clock texts, the beat pulse and the count reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "component/time_visuals/tv_common.hpp"

namespace melvox::component::tv {
namespace {

// These infinite and NaN times check that the formatters fall back to zero.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The margin is 0.04 of the canvas width on both axes, so 76.8 for 1920: bottom-right is (1920 -
// 76.8 - 300, 1080 - 76.8 - 100) = (1543.2, 903.2), and centred x is (1920 - 300) / 2 = 810.
TEST(TimeVisualPlacement, OriginPerPosition) {
  struct Case {
    std::optional<std::string_view> pos;
    double W, H, bw, bh, x, y;
  } cases[] = {
      {"bottom-right", 1920, 1080, 300, 100, 1543.2, 903.2},
      {"bottom-left", 1920, 1080, 300, 100, 76.8, 903.2},
      {"bottom-center", 1920, 1080, 300, 100, 810, 903.2},
      {"top-left", 1920, 1080, 300, 100, 76.8, 76.8},
      {"top-right", 1920, 1080, 300, 100, 1543.2, 76.8},
      {"top-center", 1920, 1080, 300, 100, 810, 76.8},
      // The vertical margin follows the width, also on a portrait frame.
      {"top-left", 1080, 1920, 300, 100, 43.2, 43.2},
      // Nothing is clamped.
      {"bottom-center", 640, 360, 1000, 100, -180, 234.4},
      // Missing, empty or unknown: centred at the bottom.
      {std::nullopt, 1920, 1080, 300, 100, 810, 903.2},
      {"", 1920, 1080, 300, 100, 810, 903.2},
      {"middle", 1920, 1080, 300, 100, 810, 903.2},
      // Suffix and prefix rules only.
      {"topleft", 1000, 500, 100, 50, 40, 40},
      // A zero width has no margin.
      {"top-left", 0, 500, 10, 10, 0, 0},
      {"bottom-right", 0, 500, 10, 10, -10, 490},
  };
  // "topleft" matches by its "top" prefix and "left" suffix, with a margin of 40 at width 1000; a
  // box wider than a 640 canvas lands at x = -180.
  for (const auto& c : cases) {
    BoxOrigin o = hud_box_origin(c.pos, c.W, c.H, c.bw, c.bh);
    EXPECT_NEAR(o.x, c.x, 1e-9) << c.pos.value_or("(none)") << " " << c.W;
    EXPECT_NEAR(o.y, c.y, 1e-9) << c.pos.value_or("(none)") << " " << c.W;
  }
}

// Minutes are not capped at 59 or 99, negative and non-finite times print as zero, and hundredths
// are cut, so 59.999 shows .99.
TEST(TimeVisualClockTexts, Formats) {
  struct Case {
    double s;
    const char *m_ss, *mm_ss, *m_ss_cc;
  } cases[] = {
      {0, "0:00", "00:00", "0:00.00"},
      {0.5, "0:00", "00:00", "0:00.50"},
      {59.999, "0:59", "00:59", "0:59.99"},
      {61.5, "1:01", "01:01", "1:01.50"},
      {75.9, "1:15", "01:15", "1:15.90"},
      {3599.99, "59:59", "59:59", "59:59.98"},  // the fraction of the double is just below .99
      {3600, "60:00", "60:00", "60:00.00"},
      {3725, "62:05", "62:05", "62:05.00"},
      {5999, "99:59", "99:59", "99:59.00"},
      {6000, "100:00", "100:00", "100:00.00"},
      {-3, "0:00", "00:00", "0:00.00"},
      {-1, "0:00", "00:00", "0:00.00"},
      {kNaN, "0:00", "00:00", "0:00.00"},
      {kInf, "0:00", "00:00", "0:00.00"},
      {-kInf, "0:00", "00:00", "0:00.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_m_ss(c.s), c.m_ss) << c.s;
    EXPECT_EQ(format_mm_ss(c.s), c.mm_ss) << c.s;
    EXPECT_EQ(format_m_ss_cc(c.s), c.m_ss_cc) << c.s;
  }
  // Huge times saturate instead of wrapping.
  EXPECT_EQ(format_m_ss(1e300), "153722867280912930:07");
}

TEST(TimeVisualClockTexts, CornerClockWithAndWithoutHundredths) {
  // 65.427 shows .42, not .43, because the hundredths are truncated.
  EXPECT_EQ(format_clock_centis(65.427, true), "1:05.42");
  EXPECT_EQ(format_clock_centis(65.427, false), "1:05");
  EXPECT_EQ(format_clock_centis(3725, false), "62:05");
  EXPECT_EQ(format_clock_centis(-2, true), "0:00.00");
  EXPECT_EQ(format_clock_centis(kNaN, false), "0:00");
}

// The pulse is (1 - phase / fpb) cubed, with phase being frame modulo fpb: frame 35 at 10 has
// phase 5, giving 0.5 cubed = 0.125, and frame 1 at 2.5 gives 0.6 cubed = 0.216.
TEST(TimeVisualBeatPulse, CubicDecayOverTheBeat) {
  struct Case {
    uint32_t frame;
    float fpb;
    double want;
  } cases[] = {
      {0, 15, 1},
      {15, 15, 1},
      {5, 10, 0.125},
      {35, 10, 0.125},
      {3, 4, 1.0 / 64},
      // A fractional beat stays fractional.
      {1, 2.5f, 0.216},
      {3, 2.5f, std::pow(1 - 0.5 / 2.5, 3)},
      // Below one frame per beat every frame is a beat's first.
      {7, 0.5f, 1},
      {7, 0, 1},
      {7, std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(beat_pulse(c.frame, c.fpb), c.want, 1e-12) << c.frame << " " << c.fpb;
}

// Numbers round half away from zero, and anything under 1, non-numeric or missing reads as 1;
// values past the uint64 range saturate at its maximum.
TEST(TimeVisualReaders, CountsRoundAwayFromZeroAndStayPositive) {
  struct Case {
    json v;
    uint64_t want;
  } cases[] = {
      {16, 16},    {2.5, 3},      {10.5, 11},   {2.49, 2},     {0, 1},        {-4, 1},
      {-2.5, 1},   {0.4, 1},      {"8", 1},     {nullptr, 1},  {true, 1},     {1e30, std::numeric_limits<uint64_t>::max()},
      {json(std::numeric_limits<uint64_t>::max()), std::numeric_limits<uint64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(read_count(json{{"n", c.v}}, "n"), c.want) << c.v.dump();
  // Neither an empty object nor an array holds the key, so both fall back to 1.
  EXPECT_EQ(read_count(json::object(), "n"), 1u);
  EXPECT_EQ(read_count(json::array(), "n"), 1u);
}

TEST(TimeVisualReaders, PositionTextOrNone) {
  // Only a string value comes back; a number or a missing key gives no position.
  EXPECT_EQ(read_position(json{{"position", "top-left"}}), "top-left");
  EXPECT_EQ(read_position(json{{"position", 3}}), std::nullopt);
  EXPECT_EQ(read_position(json::object()), std::nullopt);
}

}  // namespace
}  // namespace melvox::component::tv

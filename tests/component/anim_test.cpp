/*
 * Checks two animation helpers against tables of inputs and expected outputs. parse_hex_color must
 * accept exactly six hex digits after optional leading '#' characters, trimming ASCII and Unicode
 * white space from both ends, and reject everything else. The spring tests pin settle-frame counts
 * per frame rate and sampled values with and without a duration. They also check that a duration
 * makes the curve independent of the frame rate, and that overshoot disappears when clamping is
 * on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "component/anim.hpp"

namespace melvox::component {
namespace {

TEST(ParseHexColor, Table) {
  struct Case {
    std::string text;
    std::optional<Rgb> want;
  };
  // The last case passes an explicit length of 7, so the embedded NUL stays inside the string
  // instead of ending it early.
  const Case cases[] = {
      {"#0a0608", Rgb{10, 6, 8}},
      {"  #FFfF00\n", Rgb{255, 255, 0}},
      {"0a0608", Rgb{10, 6, 8}},
      {"##0a0608", Rgb{10, 6, 8}},
      {"\t\r\v\f#000000 ", Rgb{0, 0, 0}},
      {"\u00a0#ffffff\u3000", Rgb{255, 255, 255}},   // Unicode white space at both ends
      {"\u2028#102030\u0085", Rgb{16, 32, 48}},
      {"#abcdef", Rgb{171, 205, 239}},
      {"#fff", std::nullopt},
      {"#ff000080", std::nullopt},
      {"#ff00", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"##", std::nullopt},
      {"#gg0000", std::nullopt},
      {"# ff0000", std::nullopt},
      {"#ff 0000", std::nullopt},
      {"#+f0000", std::nullopt},
      {"#ff000\u00e9", std::nullopt},  // a non-ASCII character among the six bytes
      {"#\xef\xbc\x91" "fffff", std::nullopt},  // a full-width digit
      {"ff0000#", std::nullopt},
      {"\u200b#ff0000", std::nullopt},  // zero-width space is not white space
      {std::string("#ff\0" "000", 7), std::nullopt},
  };
  // The input is printed between quotes so that leading or trailing white space shows up in a
  // failure message.
  for (const Case& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.want) << '"' << c.text << '"';
}

constexpr SpringConfig kStd{1, 20, 140, false};

TEST(Spring, SettleCounts) {
  // Counts grow with the frame rate: 12 frames at 30 fps becomes exactly 24 at 60 fps and 14 at 24
  // fps.
  EXPECT_EQ(spring_settle_frames(30, kStd), 12u);
  EXPECT_EQ(spring_settle_frames(24, kStd), 14u);
  EXPECT_EQ(spring_settle_frames(60, kStd), 24u);
  // With the second field at 0 the count comes out as 100000 frames.
  EXPECT_EQ(spring_settle_frames(30, SpringConfig{1, 0, 140, false}), 100000u);
  // Asked again (memoised), the answer is the same.
  EXPECT_EQ(spring_settle_frames(30, SpringConfig{1, 0, 140, false}), 100000u);
  // Asking for kStd again after another configuration must still give 12, so answers for different
  // configurations never mix.
  EXPECT_EQ(spring_settle_frames(30, kStd), 12u);
  // An overdamped spring is evaluated with the critically damped form.
  EXPECT_GT(spring_settle_frames(30, SpringConfig{1, 60, 100, false}), 1u);
}

TEST(Spring, Values) {
  struct Case {
    double frame, fps;
    SpringConfig cfg;
    std::optional<double> duration;
    double want;
    double tol;
  };
  // Frame 0 is 0 in every case. With a 14-frame duration, frames 3 and 7 give the same values at
  // 30 and 60 fps. Frame -5 reaches about 3.6 unless clamping holds it at 1.0.
  const Case cases[] = {
      {0, 30, kStd, std::nullopt, 0.0, 1e-12},
      {0, 30, kStd, 14.0, 0.0, 1e-12},
      {0, 24, SpringConfig{2, 9, 220, true}, 10.0, 0.0, 1e-12},
      {3, 30, kStd, 14.0, 0.2903, 5e-5},
      {7, 30, kStd, 14.0, 0.7552, 5e-5},
      {14, 30, kStd, 14.0, 0.9984, 5e-5},
      {3, 60, kStd, 14.0, 0.2903, 5e-5},
      {7, 60, kStd, 14.0, 0.7552, 5e-5},
      {7, 30, kStd, std::nullopt, 0.8382, 5e-5},
      {-5, 30, kStd, 14.0, 3.6, 0.05},
      {-5, 30, SpringConfig{1, 20, 140, true}, 14.0, 1.0, 0.0},
      {7, 30, kStd, 0.0, 0.8382, 5e-5},  // a zero duration leaves time unscaled
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(spring(c.frame, c.fps, c.cfg, c.duration), c.want, c.tol)
        << "frame " << c.frame << " fps " << c.fps << " damping " << c.cfg.damping;
  }
}

TEST(Spring, DurationGivesSameShapeAtEveryRate) {
  // With a duration the curve depends on frame / duration, not on the frame rate.
  for (double f : {3.0, 7.0, 14.0}) {
    EXPECT_NEAR(spring(f, 30, kStd, 14.0), spring(f, 60, kStd, 14.0), 5e-3) << f;
  }
}

TEST(Spring, UnderdampedOvershootsUnlessClamped) {
  SpringConfig bouncy{1, 9, 220, false};
  double peak = 0;
  // Samples two seconds at 30 fps. Unclamped, the peak must pass 1.05; clamped, every sample must
  // stay within 0 to 1.
  for (int f = 0; f < 60; ++f) peak = std::max(peak, spring(f, 30, bouncy));
  EXPECT_GT(peak, 1.05);
  bouncy.overshoot_clamping = true;
  for (int f = 0; f < 60; ++f) {
    double v = spring(f, 30, bouncy);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
}

}  // namespace
}  // namespace melvox::component

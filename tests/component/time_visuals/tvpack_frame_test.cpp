// What the five packs share: placement, the clock texts, the beat, and that every member's frame
// is a pure function of its inputs.
#include <cmath>
#include <limits>

#include "component/classic_backgrounds_support.hpp"
#include "component/time_visuals/tv_common.hpp"
#include "component/time_visuals/tvpack_frame.hpp"
#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

// Each case gives the position string, the margin as a fraction of the frame width, and the
// expected top-left corner.
TEST(TvpackFrame, Placement) {
  struct Case {
    std::optional<std::string> position;
    double margin;
    double x, y;
  };
  // A 100 x 40 block in a 1000 x 500 frame.
  const Case cases[] = {
      {"bottom-left", 0.04, 40, 420},    {"bottom-right", 0.04, 860, 420}, {"bottom-center", 0.04, 450, 420},
      {"top-left", 0.05, 50, 50},        {"top-right", 0.05, 850, 50},     {"top-center", 0.04, 450, 40},
      {std::nullopt, 0.04, 450, 420},    {"Top left", 0.04, 40, 420},     {"top", 0.04, 450, 40},
      {"middle-right", 0.05, 850, 410},  {"", 0.05, 450, 410},
  };
  for (const Case& c : cases) {
    // The margin is passed in pixels, scaled by the width on both axes. 0.04 × 1000 = 40 gives y =
    // 500 − 40 − 40 = 420 at the bottom.
    const tv::BoxOrigin o = tv::box_origin(c.position, 1000, 500, 100, 40, c.margin * 1000);
    EXPECT_DOUBLE_EQ(o.x, c.x) << c.position.value_or("(none)");
    EXPECT_DOUBLE_EQ(o.y, c.y) << c.position.value_or("(none)");
  }
  // A non-string position reads as none.
  const json cfg = {{"position", 3}};
  EXPECT_FALSE(tv::read_position(cfg));
}

TEST(TvpackFrame, ClockTexts) {
  const double big = 1e30, inf = std::numeric_limits<double>::infinity();
  struct Case {
    double t;
    const char *m_ss, *mm_ss, *m_ss_cc;
  };
  // Whole seconds are floored and centiseconds truncated: 7.9 gives 0:07 and 0:07.90. Minutes grow
  // past 99 without wrapping. Negative, NaN and −∞ all clamp to zero.
  const Case cases[] = {
      {0, "0:00", "00:00", "0:00.00"},
      {7.9, "0:07", "00:07", "0:07.90"},
      {59.99, "0:59", "00:59", "0:59.99"},
      {60, "1:00", "01:00", "1:00.00"},
      {65.25, "1:05", "01:05", "1:05.25"},
      {754.5, "12:34", "12:34", "12:34.50"},
      {6000, "100:00", "100:00", "100:00.00"},
      {7384, "123:04", "123:04", "123:04.00"},
      {-3, "0:00", "00:00", "0:00.00"},
      {NAN, "0:00", "00:00", "0:00.00"},
      {-inf, "0:00", "00:00", "0:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tv::format_m_ss(c.t), c.m_ss) << c.t;
    EXPECT_EQ(tv::format_mm_ss(c.t), c.mm_ss) << c.t;
    EXPECT_EQ(tv::format_m_ss_cc(c.t), c.m_ss_cc) << c.t;
  }
  // Whole seconds saturate at the largest signed 64-bit integer.
  EXPECT_EQ(tv::format_m_ss(big), "153722867280912930:07");
  // +∞ prints as zero, unlike a huge finite value.
  EXPECT_EQ(tv::format_m_ss(inf), "0:00");
}

TEST(TvpackFrame, BeatPhaseAndPulse) {
  const json cfg = json::object();
  FontRegistry& f = fonts();
  struct Case {
    uint32_t frame;
    float fpb;
    double phase;
  };
  // The phase is the fractional part of frame / frames-per-beat: 7/14 = 0.5, 9/0.5 = 18 gives 0,
  // and 9/2.5 = 3.6 gives 0.6.
  for (const Case c : {Case{0, 15, 0}, Case{7, 14, 0.5}, Case{29, 15, 14.0 / 15}, Case{9, 0.5f, 0}, Case{9, 2.5f, 0.6}}) {
    // Positional fields: config, fonts, three zeros (the third is the progress, as nan_progress
    // shows), a 64×36 size, the frame, 30, and the frames per beat.
    const FrameContext ctx{cfg, f, 0, 0, 0, 64, 36, c.frame, 30, c.fpb};
    const tvpack::Inputs in(ctx);
    EXPECT_NEAR(in.phase(), c.phase, 1e-12) << c.frame << " " << c.fpb;
    // pulse(k) is (1 − phase)^k, so it is 1 on the beat and decays toward the next.
    EXPECT_NEAR(in.pulse(4), std::pow(1 - c.phase, 4), 1e-15);
  }
  EXPECT_EQ(tvpack::powi(0.5, 5), 1.0 / 32);
  EXPECT_EQ(tvpack::powi(3, 0), 1.0);
  // A NaN progress reads as p = 0.
  const FrameContext nan_progress{cfg, f, 0, 0, NAN, 64, 36, 0, 30, 15};
  EXPECT_EQ(tvpack::Inputs(nan_progress).p, 0.0);
  // round255 quantises to 1/255 steps: 0.7 × 255 = 178.5 rounds to 179. Negative input clamps to
  // 0.
  EXPECT_EQ(tvpack::round255(0.7), 179.0f / 255.0f);
  EXPECT_EQ(tvpack::round255(-1), 0.0f);
}

TEST(TvpackFrame, EveryMemberIsAPureFunctionOfItsFrame) {
  const auto ids = ids_with_prefixes({"tvm-", "tve-", "tvs-", "tvr-", "tvg-"});
  // Five pack prefixes account for 50 members in all.
  ASSERT_EQ(ids.size(), 50u);
  expect_pure_frames(ids);
}

}  // namespace
}  // namespace melvox::component::tvtest

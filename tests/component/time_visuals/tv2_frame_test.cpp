// What the Organic, Studio, Neon, Playful and Cinematic packs share: colours mixed on the 8-bit
// grid and rounded boxes; every member's frame is a pure function of its inputs and finishes on
// degenerate canvases.
#include <cmath>
#include <limits>

#include "component/time_visuals/tv2_frame.hpp"
#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

TEST(Tv2Frame, ColourMixRoundsPerChannel) {
  const struct {
    uint32_t a, b;
    double t;
    uint32_t want;
  } cases[] = {
      {0x000000, 0xffffff, 0.5, 0x808080},  // 127.5 rounds up, unlike the truncating mix
      {0xfbbf24, 0xf97316, 0.5, 0xfa991d}, {0x102030, 0x405060, 0, 0x102030}, {0x102030, 0x405060, 1, 0x405060},
      {0x000000, 0xffffff, 2, 0xffffff},   // clamped
      {0xffffff, 0x000000, 2, 0x000000},   {0x123456, 0xabcdef, NAN, 0x000000},
  };
  for (const auto& c : cases) EXPECT_EQ(tv2::mix8(hex(c.a, 90), hex(c.b), c.t), hex(c.want)) << c.t;
}

TEST(Tv2Frame, HashAndRoundedBoxes) {
  EXPECT_EQ(tv2::hash01(0), 0.0);
  for (const double v : {1.7, 3.1, -5.3, 1e6}) {
    const double h = tv2::hash01(v);
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 1.0);
    const double x = std::fabs(std::sin(v) * 43758.5453);
    EXPECT_EQ(h, x - std::floor(x));
  }
  EXPECT_EQ(tv2::rounded(0, 0, 10, 4, 3).radii[0], 2.0);  // half the shorter side
  EXPECT_EQ(tv2::rounded(0, 0, 10, 40, 3).radii[2], 3.0);
}

std::vector<std::string> pack_ids() { return ids_with_prefixes({"tvn-", "tvu-", "tvx-", "tvp-", "tvc-"}); }

TEST(Tv2Frame, EveryMemberIsAPureFunctionOfItsFrame) {
  const auto ids = pack_ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.size() % 10, 0u);
  expect_pure_frames(ids);
}

// A zero-sized canvas, no tempo, huge times and counts: every member finishes.
TEST(Tv2Frame, DegenerateCanvasesFinish) {
  const Frame frames[] = {
      {.width = 0, .height = 0, .fps = 1, .frames_per_beat = 0},
      {.time_sec = 1e300, .duration_sec = 1e300, .progress = 0.5, .width = 0, .height = 1080, .frame = 4294967295u},
      {.progress = 1, .width = 1, .height = 1, .frames_per_beat = std::numeric_limits<float>::infinity()},
  };
  const json odd = {{"size", 0}, {"count", 1e30}, {"petals", -4}};
  for (const auto& id : pack_ids())
    for (const Frame& f : frames) {
      render_tv(id, {}, f);
      render_raw(id, odd, f);
    }
}

}  // namespace
}  // namespace melvox::component::tvtest

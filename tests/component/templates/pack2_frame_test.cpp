// The frame of the Wave, Faux-3D, Particle, Cinematic and Experimental packs: springs,
// envelopes, geometry, band sweeps, 8-bit colour mixes, counts and schema rows, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "component/templates/pack2_frame.hpp"
#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace pack2;
using testing::LineArgs;

// Non-finite values feed the degenerate-input rows of the tables below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A context over a line of `frames` frames at frame f, 30 fps.
struct Ctx {
  // line and cfg are declared before ctx because members are initialised in declaration order, and
  // ctx is built from both of them.
  TimelineLine line;
  json cfg = json::object();
  LineContext ctx;
  // Every context uses 15 frames per beat and a 640 × 360 canvas, and fps defaults to 30.
  Ctx(uint32_t f, uint32_t frames, uint32_t fps = 30)
      : line{"l1", "Hello", 0, frames, model::LineKind::Verse},
        ctx{line, cfg, testing::fonts(), f, frames, 15.0f, fps, 640, 360} {}
};

TEST(Pack2FrameSprings, AdaptiveSettleIsAThirdOfTheLineWithinOneAndEighteen) {
  struct {
    uint32_t frames;
    double settle;
  } cases[] = {{30, 10}, {90, 18}, {500, 18}, {2, 1}, {1, 1}, {10, 10.0 / 3.0}, {54, 18}, {0, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(adaptive_settle(c.frames), c.settle) << c.frames;
}

TEST(Pack2FrameSprings, LineSpringUsesTheMembersSpringAndSettle) {
  const SpringConfig stiff{1, 14, 160, false}, soft{1, 20, 100, false};
  for (uint32_t f : {0u, 3u, 9u, 40u}) {
    Ctx c(f, 60, 24);
    // line_spring is the plain spring evaluated at the context's frame and fps with the given
    // settle, here 24 fps.
    EXPECT_EQ(line_spring(c.ctx, stiff, 14), spring(f, 24, stiff, 14)) << f;
    EXPECT_EQ(line_spring(c.ctx, soft, adaptive_settle(60)), spring(f, 24, soft, 18)) << f;
  }
  // Frame 0 is at rest, so the spring is exactly 0.
  EXPECT_EQ(line_spring(Ctx(0, 60).ctx, stiff, 14), 0.0);
}

TEST(Pack2FrameSprings, DelayedSpringStartsAtItsDelayAndNeverBefore) {
  const SpringConfig sc{1, 14, 180, false};
  // With delay 2 x 5 = 10 the element is still waiting on frames 0 to 9, at rest on frame 10
  // and moving on frame 11.
  struct {
    uint32_t f;
    double delay;
    // An empty result means the element has not started yet and should not be drawn. This is
    // distinct from a spring value of 0.
    std::optional<double> want;
  } cases[] = {
      {9, 10, std::nullopt},       {10, 10, 0.0},      {11, 10, spring(1, 30, sc, 14)},
      {0, 0, 0.0},                 {5, 0.5, spring(4.5, 30, sc, 14)}, {3, 9.72, std::nullopt},
      {3, kNaN, std::nullopt},     {3, kInf, std::nullopt},
  };
  for (const auto& c : cases) {
    Ctx x(c.f, 90);
    EXPECT_EQ(delayed_spring(x.ctx, c.delay, sc, 14), c.want) << c.f << " - " << c.delay;
  }
}

TEST(Pack2FrameEnvelopes, ExitFadeAndLineAlpha) {
  struct {
    uint32_t f, frames;
    double k, exit;
  } fades[] = {{0, 1, 0.82, 0}, {73, 90, 0.82, 0}, {80, 90, 0.82, 7.0 / 17.0}, {89, 90, 0.82, 16.0 / 17.0},
               {1, 2, 0.4, 0.5}, {99, 100, 0.8, 19.0 / 20.0}};
  for (const auto& c : fades) EXPECT_DOUBLE_EQ(exit_fade(Ctx(c.f, c.frames).ctx, c.k), c.exit) << c.f << "/" << c.frames;

  struct {
    double spring, exit, alpha;
  } alphas[] = {{0, 0, 0},     {0.5, 0, 0.5},  {1.3, 0, 1},     {1.3, 0.5, 0.5}, {-0.2, 0, 0},
                {0.8, 0.25, 0.6}, {kNaN, 0, 0}, {0.5, 1.5, 0}};
  // The spring is clamped to [0, 1] before multiplying by 1 − exit, so 1.3 with exit 0.5 gives
  // 0.5, not 0.65. Negative products and NaN fall to 0.
  for (const auto& c : alphas) EXPECT_DOUBLE_EQ(line_alpha(c.spring, c.exit), c.alpha) << c.spring << " " << c.exit;
}

TEST(Pack2FrameGeometry, CentresAndBottomOfTheBlock) {
  // Places the same text on landscape, square, portrait and tiny canvases to show the block is
  // always centred.
  for (auto [w, h] : {std::pair{640u, 360u}, {1000u, 1000u}, {1080u, 1920u}, {100u, 100u}}) {
    LineArgs a;
    a.text = "wave after wave";
    a.width = w;
    a.height = h;
    const testing::Placed p = testing::place(json{{"fontScale", 1.0}}, a);
    EXPECT_DOUBLE_EQ(block_centre_x(p.block), w / 2.0) << w;
    EXPECT_NEAR(block_centre_y(p.block), h / 2.0, 1e-9) << w;
    EXPECT_NEAR(block_bottom(p.block), h / 2.0 + p.block.height / 2.0, 1e-9) << w;
    ASSERT_FALSE(p.glyphs.empty());
    const PlacedGlyph& g = p.glyphs[2];
    // A glyph's centre is the block origin plus the glyph offset plus half its advance. Its
    // baseline uses the offset alone.
    EXPECT_DOUBLE_EQ(glyph_centre_x(p.block, g), p.block.x + g.x + g.advance / 2.0);
    EXPECT_DOUBLE_EQ(glyph_baseline(p.block, g), p.block.y + g.y);
  }
}

TEST(Pack2FrameBandSweep, CrossesTheBoxOncePerBeat) {
  LineBlock b;
  b.x = 100;
  b.width = 400;
  struct {
    double w, p, centre;
  } centres[] = {{60, 0, 40}, {60, 0.5, 300}, {60, 0.999, 100 - 60 + 520 * 0.999}, {0, 0.25, 200}};
  for (const auto& c : centres) EXPECT_DOUBLE_EQ(band_centre(b, c.w, c.p), c.centre) << c.w << " " << c.p;

  struct {
    double glyph, band, w, strength, weight;
  } weights[] = {
      {300, 300, 60, 0.8, 0.8},  {315, 300, 60, 0.8, 0.4}, {285, 300, 60, 0.8, 0.4},
      {330, 300, 60, 0.8, 0},    {340, 300, 60, 0.8, 0},   {300, 300, 0, 1, 0},  // a band of width 0 lights nothing
      {kNaN, 300, 60, 1, 0},
  };
  // The weight falls linearly from strength at the band centre to 0 at half the width. A glyph 15
  // px off a 60-wide band gets (1 − 15/30) × 0.8 = 0.4, and one exactly 30 px off gets 0.
  for (const auto& c : weights)
    EXPECT_DOUBLE_EQ(band_weight(c.glyph, c.band, c.w, c.strength), c.weight) << c.glyph << " " << c.w;
}

TEST(Pack2FrameColour, SettingsReadAsBytesBlackWhenUnparsable) {
  // Colours are parsed from six hex digits with or without leading '#' characters; even "##" still
  // parses. The three-digit short form, non-strings, non-hex digits and missing keys all read as
  // black.
  const json cfg = {{"one", "#0ea5e9"}, {"bare", "0EA5E9"}, {"two", "##0ea5e9"},
                    {"short", "#fff"},  {"num", 12},        {"bad", "#0ea5eg"}};
  const Rgb8 sky{0x0e, 0xa5, 0xe9}, black{};
  struct {
    const char* key;
    Rgb8 want;
  } cases[] = {{"one", sky}, {"bare", sky}, {"two", sky}, {"short", black}, {"num", black}, {"bad", black},
               {"missing", black}};
  for (const auto& c : cases) EXPECT_EQ(read_rgb8(cfg, c.key), c.want) << c.key;
}

TEST(Pack2FrameColour, MixedChannelsTruncateOnTheByteScale) {
  const Rgb8 text{248, 250, 252}, accent{56, 189, 248};
  struct {
    Rgb8 c;
    double alpha;
    Rgba want;
  } cases[] = {
      // 248 + (56 - 248) x 0.5 = 152; 250 - 30.5 = 219.5 -> 219; 252 - 2 = 250.
      {mix8(text, accent, 0.5), 1, Rgba::rgba8(152, 219, 250)},
      {mix8(text, accent, 0), 0.5, Rgba::rgba8(248, 250, 252, 128)},
      {mix8(text, accent, 1), 1, Rgba::rgba8(56, 189, 248)},
      // overshooting mixes clamp to the byte range before truncation
      {mix8(text, accent, 2), 1, Rgba::rgba8(0, 128, 244)},
      {scale8(text, 1.5), 0.2, Rgba::rgba8(255, 255, 255, 51)},
      // a crease shade of 0.25 darkens every channel: trunc(248 x 0.75) = 186
      {scale8(text, 0.75), 1, Rgba::rgba8(186, 187, 189)},
      {Rgb8{kNaN, -3, 255.9}, 1.7, Rgba::rgba8(0, 0, 255)},
  };
  // Only the colour channels come from the table's expected value. The alpha is always checked
  // against quantize8 of the row's alpha.
  for (const auto& c : cases) {
    const Rgba got = to_rgba8(c.c, c.alpha);
    EXPECT_EQ(got.r, c.want.r);
    EXPECT_EQ(got.g, c.want.g);
    EXPECT_EQ(got.b, c.want.b);
    EXPECT_EQ(got.a, pack::quantize8(c.alpha));
  }
}

TEST(Pack2FrameCounts, RoundedAndTruncatedSaturate) {
  struct {
    double v;
    int32_t rounded, truncated;
  } cases[] = {{4, 4, 4},           {4.5, 5, 4},         {-4.5, -5, -4},       {0.49, 0, 0},
               {119.99, 120, 119},  {kNaN, 0, 0},        {kInf, INT32_MAX, INT32_MAX},
               {-kInf, INT32_MIN, INT32_MIN},            {3e10, INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    EXPECT_EQ(rounded_count(c.v), c.rounded) << c.v;
    EXPECT_EQ(truncated_count(c.v), c.truncated) << c.v;
  }
}

TEST(Pack2FrameSchema, SlidersAndColoursKeepTheirOrder) {
  // pack::Slider lists its group third, while slider_field takes it last. Both routes must still
  // produce identical rows in the order given.
  const FieldList got = add_fields(pack_text_schema("anton", true, "#fde047"),
                                   {pack::Slider{"depth", "Extrude depth", "Style", 18, 0, 60, 1},
                                    ColourField{"sideColor", "Side color", "#92400e", "Colors"},
                                    pack::Slider{"lightShift", "Light beat shift", "Motion", 0.5, 0, 1.5, 0.05}});
  FieldList want = pack_text_schema("anton", true, "#fde047");
  want = slider_field(std::move(want), "depth", "Extrude depth", 18, 0, 60, 1, "Style");
  want = color_field(std::move(want), "sideColor", "Side color", "#92400e", "Colors");
  want = slider_field(std::move(want), "lightShift", "Light beat shift", 0.5, 0, 1.5, 0.05, "Motion");
  EXPECT_EQ(got, want);
  // Nine fields means the six text-schema rows plus the three added ones, which puts the side
  // colour at index 7.
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[7].default_value, json("#92400e"));
}

}  // namespace
}  // namespace melvox::component

namespace melvox::component {
namespace {

// rfind with start position 0 only matches at the beginning of the id, so it is a prefix test.
bool in_second_packs(const std::string& id) {
  for (const char* prefix : {"wv-", "d3-", "pa-", "ci-", "ex-"}) {
    if (id.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Empty and one-pixel frames, and numbers no normalised configuration holds, finish quickly
// with a bounded scene.
TEST(Pack2Members, DegenerateCanvasesAndSettingsFinish) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& t : all_templates()) {
    const std::string id = t->describe().id;
    if (!in_second_packs(id)) continue;
    SCOPED_TRACE(id);
    std::vector<json> configs = {testing::config_with(*t)};
    // Every slider except fontScale is set to each extreme value in turn, and fontScale keeps its
    // default. Together with the unchanged defaults this gives six configurations per member.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e12, 0.0}) {
      json c = testing::config_with(*t);
      for (const ConfigField& f : t->schema().fields)
        if (f.control == ControlKind::Slider && f.key != "fontScale") c[f.key] = v;
      configs.push_back(c);
    }
    // Zero-area, zero-width, zero-height and tiny canvases.
    for (auto [w, h] : {std::pair{0u, 0u}, {1u, 1u}, {0u, 1080u}, {1920u, 0u}, {3u, 2u}}) {
      for (const json& cfg : configs) {
        for (uint32_t f : {0u, 5u, 40u, 89u}) {
          LineArgs a;
          a.text = "Edge of the frame";
          a.frame = f;
          a.width = w;
          a.height = h;
          // The 20000-command ceiling is the bound meant by "bounded scene". Running the test also
          // shows every combination returns.
          EXPECT_LT(testing::render_line(*t, cfg, a).commands().size(), 20000u) << w << "x" << h << " " << cfg.dump();
        }
      }
    }
  }
}

}  // namespace
}  // namespace melvox::component

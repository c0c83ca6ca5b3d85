// Every stand-alone time visual under bad settings and degenerate frames, and rasterised
// colours where a flat region is fixed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::FillCmd;
using render::Rect;

// The ten stand-alone visuals, in the same order as the catalogue.
const char* const kIds[] = {"big-clock",       "minimal-corner", "cinematic-bar", "beat-dots",  "spectrum-bars",
                            "waveform-scroll", "flip-clock",     "nixie-tubes",   "seven-seg", "analog-watch"};

// Every colour setting is made unparsable. Apart from two literal colours, each colour left in the
// scene must then have zero red, green and blue; alpha is not checked.
TEST(ClassicTimeVisualFrames, UnparsableColoursFallBackToBlack) {
  for (const char* id : kIds) {
    SCOPED_TRACE(id);
    auto v = visual(id);
    ASSERT_TRUE(v);
    // The settings are normalised first, so only the colour fields are bad.
    json raw = normalised(id);
    for (const auto& f : v->schema().fields)
      if (f.control == ControlKind::Color) raw[f.key] = "#ggg000";
    Frame fr;
    fr.time_sec = 75;
    fr.progress = 0.5;
    // render_raw keeps the invalid strings from being normalised away before the visual reads
    // them.
    render::Scene s = render_raw(id, raw, fr);
    ASSERT_FALSE(s.empty());
    for (const auto& c : colours(s)) {
      // Only the literal colours stay: the bars' white base and the bezel's middle stop.
      if (c == hex(0xffffff, 128) || c == hex(0xa8a29e)) continue;
      EXPECT_EQ(c.r, 0);
      EXPECT_EQ(c.g, 0);
      EXPECT_EQ(c.b, 0);
    }
  }
}

// Empty, one-sided and one-pixel frames, with zero duration and zero frames_per_beat, must each
// still give a non-empty scene.
TEST(ClassicTimeVisualFrames, DegenerateFramesAndMissingSettingsComplete) {
  struct Size {
    uint32_t w, h;
  } sizes[] = {{0, 0}, {0, 360}, {640, 0}, {1, 1}};
  for (const char* id : kIds) {
    for (const auto& sz : sizes) {
      Frame f;
      f.width = sz.w;
      f.height = sz.h;
      f.duration_sec = 0;
      f.frames_per_beat = 0;
      render::Scene s = render_tv(id, {}, f);
      EXPECT_FALSE(s.empty()) << id;
    }
    // Without normalisation every setting reads its fallback; the render still completes.
    Frame f;
    // A negative time is also fed in here.
    f.time_sec = -1;
    render::Scene s = render_raw(id, json::object(), f);
    // A JSON array in place of an object is handled like empty settings and yields the same number
    // of commands.
    render::Scene t = render_raw(id, json::array(), f);
    EXPECT_EQ(s.commands().size(), t.commands().size()) << id;
    // The rasterised buffer holds four entries per pixel: 64 × 36 × 4.
    auto r = rasterise(s, 64, 36);
    EXPECT_EQ(r.px.size(), 64u * 36 * 4);
  }
}

// Rendering the same frame twice must rasterise to identical pixels, so nothing may depend on
// state outside the frame.
TEST(ClassicTimeVisualFrames, SameFrameSameScene) {
  for (const char* id : kIds) {
    Frame f;
    f.time_sec = 123.45;
    f.progress = 0.37;
    f.frame = 3703;
    auto a = rasterise(render_tv(id, {}, f), 160, 90);
    auto b = rasterise(render_tv(id, {}, f), 160, 90);
    EXPECT_EQ(a.px, b.px) << id;
  }
}

// Within `tol` per channel.
void expect_rgb(uint32_t got, uint32_t want, int tol, const char* what) {
  // The bytes at shifts 16, 8 and 0 of a 0xRRGGBB value are compared one by one; anything above
  // them is ignored.
  for (int shift : {16, 8, 0}) {
    const int g = static_cast<int>((got >> shift) & 0xff), w = static_cast<int>((want >> shift) & 0xff);
    EXPECT_LE(std::abs(g - w), tol) << what << ": got " << std::hex << got << " want " << want;
  }
}
// This gives the colour expected when rgb is drawn at alpha over black: each channel is scaled by
// alpha / 255 and rounded. For example, 0x52 = 82 × 179 / 255 = 57.6, which rounds to 58.
uint32_t over_black(uint32_t rgb, int alpha) {
  auto ch = [&](int s) { return static_cast<uint32_t>(((rgb >> s) & 0xff) * alpha / 255.0 + 0.5) << s; };
  return ch(16) | ch(8) | ch(0);
}

// A 480 by 270 frame, a quarter of the default in each direction, with the given progress.
Frame small(double progress = 0.5) {
  Frame f;
  f.width = 480;
  f.height = 270;
  f.progress = progress;
  return f;
}

TEST(ClassicTimeVisualRaster, BarsPanelsAndCards) {
  {
    auto r = rasterise(render_tv("cinematic-bar", {}, small()), 480, 270);
    // The bar keeps its 96 px height in the small frame, so it spans y 174 to 270. The line runs
    // along its top edge, from y 174 to 177.
    expect_rgb(r.at(360, 262), 0x0a0608, 0, "bar");
    // Progress 0.5 of 480 fills the line to x 240, so x 60 is in the played part and x 400 in the
    // track.
    expect_rgb(r.at(60, 175), 0xf59e0b, 0, "progress line");
    // The track: the text colour at 31/255 over the bar.
    expect_rgb(r.at(400, 175), 0x272425, 2, "track");
  }
  {
    // Panel at (120.2, 104.8); the first digit's box at (148.2, 132.8).
    auto r = rasterise(render_tv("seven-seg", {}, small()), 480, 270);
    expect_rgb(r.at(200, 110), 0x1a0808, 0, "panel");
    expect_rgb(r.at(175, 137), 0xef4444, 0, "lit top bar of a 0");
    // offAlpha 0.08 × 255 = 20.4 becomes alpha 20 over the panel colour, checked with a tolerance
    // of 2.
    expect_rgb(r.at(175, 178), 0x290c0c, 2, "unlit middle bar at 20/255");
  }
  {
    render::Scene s = render_tv("flip-clock", {}, small());
    // The first fill is the leftmost card. The sample 6 px in and 20 px down lies above the seam
    // at the card's middle.
    const auto& card = std::get<render::RoundedRect>(all_of<FillCmd>(s)[0]->shape).rect;
    auto r = rasterise(s, 480, 270);
    expect_rgb(r.at(static_cast<uint32_t>(card.x0 + 6), static_cast<uint32_t>(card.y0 + 20)), 0x18181b, 0, "card");
  }
  {
    render::Scene s = render_tv("nixie-tubes", {}, small());
    const auto& tube = std::get<render::RoundedRect>(all_of<FillCmd>(s)[0]->shape).rect;
    auto r = rasterise(s, 480, 270);
    // Outside the inner glow's radius the glass shows plain.
    expect_rgb(r.at(static_cast<uint32_t>(tube.x0 + 42), static_cast<uint32_t>(tube.y0 + 4)), 0x1c1917, 0, "glass");
  }
}

TEST(ClassicTimeVisualRaster, DotsBarsAndWatch) {
  {
    // 8 dots: the row from x = 119, centres on y = 241.8; dots 0-3 filled, 4 active.
    auto r = rasterise(render_tv("beat-dots", {{"count", 8}, {"showText", false}}, small()), 480, 270);
    expect_rgb(r.at(160, 241), 0xf59e0b, 0, "filled dot");
    expect_rgb(r.at(320, 241), 0x3f3f46, 0, "empty dot");
    // This point is in the corner of a dot's bounding square but outside the circle, so nothing is
    // drawn there and it stays black.
    expect_rgb(r.at(311, 233), 0x000000, 0, "outside the round dot");
  }
  {
    // 30 bars 12.15 wide from x = 28.8 around y = 173.8; 15 of them played.
    auto r = rasterise(render_tv("waveform-scroll", {{"bars", 30}}, small()), 480, 270);
    expect_rgb(r.at(63, 174), 0xfb923c, 0, "played bar");
    expect_rgb(r.at(388, 174), over_black(0x52525b, 179), 1, "unplayed bar at 179/255");
  }
  {
    // At progress 0, the first fill is the leftmost bar, drawn in the bass colour. It is sampled
    // at its centre, 10 px below its top.
    render::Scene s = render_tv("spectrum-bars", {{"width", 300}}, small(0));
    const auto& bar = std::get<Rect>(all_of<FillCmd>(s)[0]->shape);
    auto r = rasterise(s, 480, 270);
    const auto cx = static_cast<uint32_t>((bar.x0 + bar.x1) / 2);
    expect_rgb(r.at(cx, static_cast<uint32_t>(bar.y0 + 10)), 0xf43f5e, 0, "bass bar top");
  }
  {
    // Centre (330.8, 120.8), radius 130; hands up at time 0.
    auto r = rasterise(render_tv("analog-watch", {}, small(0)), 480, 270);
    expect_rgb(r.at(270, 150), 0xfafaf9, 0, "face");
    // The bezel is a gradient, so the sample allows a tolerance of 3 per channel.
    expect_rgb(r.at(418, 33), 0xa8a29e, 3, "bezel across the diagonal's middle");
    expect_rgb(r.at(331, 80), 0xdc2626, 0, "the second hand over the others at 12");
    expect_rgb(r.at(333, 90), 0x0a0a0a, 0, "the hour hand beside it");
  }
}

}  // namespace
}  // namespace melvox::component::tvtest

// Beat Dots.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Affine;
using render::Circle;
using render::Color;
using render::FillCmd;
using render::GlyphsCmd;
using render::Rect;
using render::StrokeCmd;

constexpr double kPi = std::numbers::pi;

struct Dot {
  char kind;  // f filled, t track, a active (halo + dot), w active with wipe
  const FillCmd* dot;
};

// The dots of a scene in order, telling the active one by its halo.
std::vector<Dot> dots(const render::Scene& s, const Color& fill, const Color& track) {
  std::vector<Dot> out;
  const auto& cmds = s.commands();
  for (size_t i = 0; i < cmds.size(); ++i) {
    const auto* f = std::get_if<FillCmd>(&cmds[i]);
    if (!f) continue;
    if (std::holds_alternative<render::RadialGradient>(f->brush)) {
      const FillCmd* dot = &std::get<FillCmd>(cmds.at(i + 1));
      bool wipe = i + 2 < cmds.size() && std::holds_alternative<render::PushLayerCmd>(cmds[i + 2]);
      out.push_back({wipe ? 'w' : 'a', dot});
      i += wipe ? 4 : 1;
      continue;
    }
    out.push_back({solid(f->brush) == fill ? 'f' : (solid(f->brush) == track ? 't' : '?'), f});
  }
  return out;
}

std::string pattern(const std::vector<Dot>& d) {
  std::string s;
  for (const auto& x : d) s += x.kind;
  return s;
}

TEST(BeatDotsRender, DefaultRowAndTimecode) {
  Frame f;
  f.time_sec = 75;
  f.duration_sec = 222;
  render::Scene s = render_tv("beat-dots", {}, f);
  auto d = dots(s, hex(0xf59e0b), hex(0x3f3f46));
  EXPECT_EQ(pattern(d), "a" + std::string(15, 't'));
  const TextLayout l = layout_text(fonts(), "1:15  /  3:42", "montserrat", static_cast<float>(1.4 * 18),
                                   1, 0.06f * static_cast<float>(1.4 * 18), false, 1920, Alignment::Center);
  const double y0 = 1080 - 76.8 - (18 + 0.6 * 18 + l.height);
  // Row of 498 from x = 711.
  for (size_t i = 0; i < 16; ++i) {
    const auto& c = std::get<Circle>(d[i].dot->shape);
    EXPECT_NEAR(c.center.x, 711 + i * 32.0 + 9, 1e-9) << i;
    EXPECT_NEAR(c.center.y, y0 + 9, 1e-9);
    if (i > 0) {
      EXPECT_EQ(c.radius, 9);
    }
  }
  // Frame 0 is a beat's first frame: the active dot at 1.35 r, the halo fixed at 1.2 d.
  EXPECT_DOUBLE_EQ(std::get<Circle>(d[0].dot->shape).radius, 9 * 1.35);
  const auto& halo = at<FillCmd>(s, 0);
  EXPECT_EQ(std::get<Circle>(halo.shape).radius, 1.2 * 18);
  const auto& g = std::get<render::RadialGradient>(halo.brush);
  EXPECT_EQ(g.end_radius, static_cast<double>(static_cast<float>(1.2 * 18)));
  EXPECT_EQ(g.start_radius, 0);
  EXPECT_EQ(g.stops, (std::vector<render::ColorStop>{{0, hex(0xfbbf24, 179)}, {1, hex(0xfbbf24, 0)}}));
  EXPECT_EQ(solid(d[0].dot->brush), hex(0xfbbf24));
  // The timecode last, centred on the row, its bottom 0.04 W above the frame's bottom.
  auto glyphs = all_of<GlyphsCmd>(s);
  EXPECT_EQ(kinds(s).back(), 'G');
  EXPECT_EQ(glyph_ids(glyphs), glyph_ids(l));
  EXPECT_NEAR(glyphs[0]->transform.e, 711 + 249 - 960, 1e-9);
  EXPECT_NEAR(glyphs[0]->transform.f + l.height, 1080 - 76.8, 1e-9);
  EXPECT_EQ(solid(glyphs[0]->brush), hex(0xfafaf9));
}

TEST(BeatDotsRender, StepsFollowProgress) {
  struct Case {
    double p;
    std::string pattern;
    double wipe;  // width of the wipe over 2R, or -1 for none
  } cases[] = {
      {0, "a" + std::string(15, 't'), -1},
      {0.5, std::string(8, 'f') + "a" + std::string(7, 't'), -1},
      {0.5 + 0.25 / 16, std::string(8, 'f') + "w" + std::string(7, 't'), 0.25},
      {1, std::string(15, 'f') + "w", 1},
      {3, std::string(15, 'f') + "w", 1},
  };
  for (const auto& c : cases) {
    Frame f;
    f.progress = c.p;
    render::Scene s = render_tv("beat-dots", {}, f);
    auto d = dots(s, hex(0xf59e0b), hex(0x3f3f46));
    EXPECT_EQ(pattern(d), c.pattern) << c.p;
    if (c.wipe < 0) {
      EXPECT_TRUE(all_of<render::PushLayerCmd>(s).empty());
      continue;
    }
    auto layers = all_of<render::PushLayerCmd>(s);
    ASSERT_EQ(layers.size(), 1u);
    const auto& dot = std::get<Circle>(std::find_if(d.begin(), d.end(), [](const Dot& x) { return x.kind == 'w'; })->dot->shape);
    EXPECT_EQ(std::get<Circle>(layers[0]->clip), dot);
    EXPECT_EQ(layers[0]->alpha, 1.0f);
    EXPECT_EQ(layers[0]->blend, render::BlendMode{});
    // The wipe follows its layer.
    size_t li = 0;
    while (!std::holds_alternative<render::PushLayerCmd>(s.commands()[li])) ++li;
    const auto& wipe = at<FillCmd>(s, li + 1);
    const auto& r = std::get<Rect>(wipe.shape);
    EXPECT_NEAR(r.x0, dot.center.x - dot.radius, 1e-9);
    EXPECT_NEAR(r.width(), 2 * dot.radius * c.wipe, 1e-9) << c.p;
    EXPECT_EQ(r.y0, dot.center.y - dot.radius);
    EXPECT_EQ(solid(wipe.brush), hex(0xf59e0b));
    EXPECT_TRUE(std::holds_alternative<render::PopLayerCmd>(s.commands()[li + 2]));
  }
}

TEST(BeatDotsRender, PulseCountsAndText) {
  auto active_radius = [](const json& over, uint32_t frame, float fpb) {
    Frame f;
    f.frame = frame;
    f.frames_per_beat = fpb;
    render::Scene s = render_tv("beat-dots", over, f);
    return std::get<Circle>(at<FillCmd>(s, 1).shape).radius;
  };
  EXPECT_DOUBLE_EQ(active_radius({}, 5, 10), 9 * (1 + 0.7 * 0.5 * 0.125));
  EXPECT_DOUBLE_EQ(active_radius({{"pulse", 1}}, 0, 10), 9 * 1.7);
  EXPECT_DOUBLE_EQ(active_radius({{"pulse", 0}}, 0, 10), 9);
  // Below one frame per beat the dot stays at its largest.
  EXPECT_DOUBLE_EQ(active_radius({}, 7, 0.5f), 9 * 1.35);
  EXPECT_DOUBLE_EQ(active_radius({}, 7, 0), 9 * 1.35);

  // No timecode: the row alone sits 0.04 W above the bottom.
  render::Scene s = render_tv("beat-dots", {{"showText", false}});
  EXPECT_TRUE(all_of<GlyphsCmd>(s).empty());
  EXPECT_NEAR(std::get<Circle>(at<FillCmd>(s, 2).shape).center.y + 9, 1080 - 76.8, 1e-9);
  // A stored 10.5 reaches the render and draws 11 dots; 100 is clamped to 48.
  EXPECT_EQ(dots(render_tv("beat-dots", {{"count", 10.5}}), hex(0xf59e0b), hex(0x3f3f46)).size(), 11u);
  EXPECT_EQ(dots(render_tv("beat-dots", {{"count", 100}}), hex(0xf59e0b), hex(0x3f3f46)).size(), 48u);
  // Without normalisation a missing count is one dot, always active.
  json raw = normalised("beat-dots");
  raw.erase("count");
  raw.erase("showText");
  s = render_raw("beat-dots", raw);
  EXPECT_EQ(kinds(s), "FF");
  // "top-left" puts the row at (0.04 W, 0.04 W).
  s = render_tv("beat-dots", {{"position", "top-left"}});
  const auto& c = std::get<Circle>(at<FillCmd>(s, 1).shape);
  EXPECT_NEAR(c.center.x - 9, 76.8, 1e-9);
  EXPECT_NEAR(c.center.y - 9, 76.8, 1e-9);
  // A row wider than the frame starts left of it.
  s = render_tv("beat-dots", {{"count", 48}, {"dotSize", 60}, {"gap", 60}});
  EXPECT_LT(std::get<Circle>(at<FillCmd>(s, 1).shape).center.x - 30, 0);
}

}  // namespace
}  // namespace melvox::component::tvtest

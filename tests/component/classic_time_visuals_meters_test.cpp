// Recorded scenes of the beat dots, spectrum bars, waveform strip and analog watch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classic_time_visuals_support.hpp"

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

// ---- Beat Dots -------------------------------------------------------------------------------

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
    if (i > 0) EXPECT_EQ(c.radius, 9);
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

// ---- Spectrum Bars ---------------------------------------------------------------------------

TEST(SpectrumBarsRender, FrameZeroGeometryAndColours) {
  render::Scene s = render_tv("spectrum-bars");
  EXPECT_EQ(kinds(s).find('F'), all_of<GlyphsCmd>(s).size());  // the clock first
  auto bars = all_of<FillCmd>(s);
  ASSERT_EQ(bars.size(), 28u);
  const double bw = (540 - 27 * 4) / 28.0;
  const double base = 1080 - 76.8;
  for (size_t i = 0; i < 28; ++i) {
    const auto& r = std::get<Rect>(bars[i]->shape);
    EXPECT_NEAR(r.x0, 690 + i * (bw + 4), 1e-9) << i;
    EXPECT_NEAR(r.x1 - r.x0, bw, 1e-9);
    EXPECT_NEAR(r.y1, base, 1e-9);
    const double u = i / 28.0;
    const double want = std::fmax((0.5 + 0.5 * std::sin(0.7 * i)) * (1 - 0.5 * u) * 1.2, 0.06) * 140;
    EXPECT_NEAR(r.y1 - r.y0, want, 1e-9) << i;
    const auto& g = std::get<render::LinearGradient>(bars[i]->brush);
    const Color c = i <= 9 ? hex(0xf43f5e) : (i <= 18 ? hex(0xf59e0b) : hex(0x22d3ee));
    EXPECT_EQ(g.stops, (std::vector<render::ColorStop>{{0, c}, {0.7f, c}, {1, hex(0xffffff, 128)}})) << i;
    EXPECT_EQ(g.start, (render::Point{0, r.y0}));
    EXPECT_EQ(g.end, (render::Point{0, r.y1}));
  }
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).height(), 0.6 * 140, 1e-9);
  EXPECT_NEAR(std::get<Rect>(bars[27]->shape).x1, 1230, 1e-9);
  // The clock's line centred on the box, its top the box's top.
  const TextLayout clock = layout_text(fonts(), "0:00.00", "anton", static_cast<float>(0.32 * 140), 1,
                                       0.06f * static_cast<float>(0.32 * 140), false, 1920, Alignment::Center);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(clock));
  EXPECT_NEAR(g[0]->transform.f, base - 140 - 14 - clock.height, 1e-9);
  EXPECT_NEAR(g[0]->transform.e, 0, 1e-9);
}

TEST(SpectrumBarsRender, BeatsCountsAndNegativeWidths) {
  // Below one frame per beat the energy stays 1.2 and b is the frame.
  Frame f;
  f.frame = 3;
  f.frames_per_beat = 0.5f;
  auto bars = all_of<FillCmd>(render_tv("spectrum-bars", {}, f));
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).height(), (0.5 + 0.5 * std::sin(3 * 2 * kPi)) * 1.2 * 140, 1e-9);
  // Half way through a beat of 10 frames.
  f.frame = 25;
  f.frames_per_beat = 10;
  bars = all_of<FillCmd>(render_tv("spectrum-bars", {}, f));
  const double E = 0.4 + 0.8 * 0.125;
  const double u = 5 / 28.0;
  const double v = (0.5 + 0.5 * std::sin(((1 + 5 * u) * 2.5) * (2 * kPi) + 0.7 * 5)) * (1 - 0.5 * u) * E;
  EXPECT_NEAR(std::get<Rect>(bars[5]->shape).height(), std::fmax(v, 0.06) * 140, 1e-9);
  EXPECT_EQ(all_of<FillCmd>(render_tv("spectrum-bars", {{"bars", 10.5}})).size(), 11u);
  // Gaps that use up the area: each bar spans its width to the left of its start.
  bars = all_of<FillCmd>(render_tv("spectrum-bars", {{"bars", 80}, {"width", 200}, {"gap", 20}}));
  const auto& r = std::get<Rect>(bars[0]->shape);
  EXPECT_NEAR(r.x1 - r.x0, (200 - 79 * 20) / 80.0, 1e-9);
  EXPECT_LT(r.x1, r.x0);
  // A clock wider than the bar area widens the box; the bars stay centred under it.
  render::Scene s = render_tv("spectrum-bars", {{"width", 200}, {"height", 320}, {"position", "top-left"}});
  const double tw = layout_text(fonts(), "0:00.00", "anton", static_cast<float>(0.32 * 320), 1,
                                0.06f * static_cast<float>(0.32 * 320), false, 1920, Alignment::Center)
                        .width;
  ASSERT_GT(tw, 200);
  bars = all_of<FillCmd>(s);
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).x0, 76.8 + (tw - 200) / 2, 1e-9);
  // Without normalisation a missing bar count draws one bar as wide as the area.
  json raw = normalised("spectrum-bars");
  raw.erase("bars");
  bars = all_of<FillCmd>(render_raw("spectrum-bars", raw));
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_NEAR(std::get<Rect>(bars[0]->shape).width(), 540, 1e-9);
}

// ---- Waveform Scroll -------------------------------------------------------------------------

TEST(WaveformScrollRender, DefaultStripAndPlayedSplit) {
  Frame f;
  f.progress = 0.5;
  f.time_sec = 61.5;
  render::Scene s = render_tv("waveform-scroll", {}, f);
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 121u);
  EXPECT_EQ(kinds(s).find('F'), all_of<GlyphsCmd>(s).size());
  const double barW = (1689.6 - 238) / 120;
  const double mid = (1015.2 + 855.2) / 2;
  for (size_t i = 0; i < 120; ++i) {
    const auto& r = std::get<Rect>(fills[i]->shape);
    EXPECT_NEAR(r.x0, 115.2 + i * (barW + 2), 1e-9);
    EXPECT_NEAR(r.width(), barW, 1e-9);
    EXPECT_NEAR((r.y0 + r.y1) / 2, mid, 1e-9);
    const double hash = [&] {
      double x = std::fabs(std::sin(12.9898 * i + 78.233 * 17) * 43758.5453);
      return x - std::floor(x);
    }();
    const double env = std::fabs(std::sin((i / 120.0) * 9 + 0.5 * 17)) * 0.6 + 0.35;
    EXPECT_NEAR(r.height(), std::fmin(0.25 * hash + env, 1) * 160, 1e-9) << i;
    EXPECT_GE(r.height(), 0.35 * 160 - 1e-9);
    EXPECT_LE(r.height(), 160 + 1e-9);
    EXPECT_EQ(solid(fills[i]->brush), i < 60 ? hex(0xfb923c) : hex(0x52525b, 179)) << i;
  }
  const auto& head = std::get<Rect>(fills[120]->shape);
  EXPECT_NEAR(head.x0, 115.2 + 0.5 * 1689.6 - 1, 1e-9);
  EXPECT_NEAR(head.width(), 2, 1e-9);
  EXPECT_NEAR(head.y0, 855.2 - 8, 1e-9);
  EXPECT_NEAR(head.y1, 1015.2 + 8, 1e-9);
  EXPECT_EQ(solid(fills[120]->brush), hex(0xfafaf9));
  // The clock sits left-aligned with the strip, its bottom at 836.
  const TextLayout clock = layout_text(fonts(), "1:01.50", "montserrat", static_cast<float>(0.22 * 160), 1, 0, false,
                                       1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(clock));
  EXPECT_NEAR(g[0]->transform.e, 115.2, 1e-9);
  EXPECT_NEAR(g[0]->transform.f + clock.height, 836, 1e-9);
}

TEST(WaveformScrollRender, ProgressEndsAndDegenerateFrames) {
  struct Case {
    double p;
    size_t played;
    double head;
  } cases[] = {{0, 0, 115.2}, {1, 120, 1920 - 115.2}, {-1, 0, 115.2}, {2, 120, 1920 - 115.2}};
  for (const auto& c : cases) {
    Frame f;
    f.progress = c.p;
    auto fills = all_of<FillCmd>(render_tv("waveform-scroll", {}, f));
    size_t played = 0;
    for (size_t i = 0; i < 120; ++i) played += solid(fills[i]->brush) == hex(0xfb923c);
    EXPECT_EQ(played, c.played) << c.p;
    EXPECT_NEAR(std::get<Rect>(fills.back()->shape).center().x, c.head, 1e-9) << c.p;
  }
  // The shape never depends on time.
  Frame a, b;
  b.time_sec = 99;
  b.frame = 1234;
  auto fa = all_of<FillCmd>(render_tv("waveform-scroll", {}, a));
  auto fb = all_of<FillCmd>(render_tv("waveform-scroll", {}, b));
  for (size_t i = 0; i < 120; ++i) EXPECT_EQ(std::get<Rect>(fa[i]->shape), std::get<Rect>(fb[i]->shape));
  // Many bars on a narrow frame: half-pixel bars that run past the padding.
  Frame narrow;
  narrow.width = 640;
  narrow.height = 360;
  auto fills = all_of<FillCmd>(render_tv("waveform-scroll", {{"bars", 400}}, narrow));
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).width(), 0.5);
  EXPECT_GT(std::get<Rect>(fills[399]->shape).x1, 640 - 38.4);
  // A zero width: no padding, inner width 1.
  Frame zero;
  zero.width = 0;
  zero.progress = 1;
  fills = all_of<FillCmd>(render_tv("waveform-scroll", {}, zero));
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).x0, 0);
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).width(), 0.5);
  EXPECT_EQ(std::get<Rect>(fills.back()->shape).center().x, 1);
  // Without normalisation: one bar across the inner width; no height leaves a 16-pixel playhead.
  json raw = normalised("waveform-scroll");
  raw.erase("bars");
  raw.erase("height");
  fills = all_of<FillCmd>(render_raw("waveform-scroll", raw));
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NEAR(std::get<Rect>(fills[0]->shape).width(), 1689.6, 1e-9);
  EXPECT_EQ(std::get<Rect>(fills[0]->shape).height(), 0);
  EXPECT_NEAR(std::get<Rect>(fills[1]->shape).height(), 16, 1e-9);
}

// ---- Analog Watch ----------------------------------------------------------------------------

// Where a hand stroke ends: its transform applied to the far end of the segment.
render::Point hand_tip(const StrokeCmd& s) { return s.transform.apply(std::get<render::Line>(s.shape).p1); }

TEST(AnalogWatchRender, DefaultWatchInTheCorner) {
  Frame f;
  f.time_sec = 90;
  f.progress = 0.5;
  render::Scene s = render_tv("analog-watch", {}, f);
  const std::string k = kinds(s);
  ASSERT_EQ(k.substr(0, 62), "FF" + std::string(60, 'S'));
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 4u);
  const render::Point c{1713.2, 873.2};
  const auto& bezel = std::get<Circle>(fills[0]->shape);
  EXPECT_NEAR(bezel.center.x, c.x, 1e-9);
  EXPECT_NEAR(bezel.center.y, c.y, 1e-9);
  EXPECT_EQ(bezel.radius, 130);
  const auto& metal = std::get<render::LinearGradient>(fills[0]->brush);
  EXPECT_NEAR(metal.start.x, 1583.2, 1e-9);
  EXPECT_NEAR(metal.end.y, 743.2 + 260, 1e-9);
  EXPECT_EQ(metal.stops, (std::vector<render::ColorStop>{{0, hex(0xd4d4d4)}, {0.5f, hex(0xa8a29e)}, {1, hex(0xd4d4d4)}}));
  EXPECT_EQ(std::get<Circle>(fills[1]->shape).radius, 117);
  EXPECT_EQ(solid(fills[1]->brush), hex(0xfafaf9));

  auto strokes = all_of<StrokeCmd>(s);
  ASSERT_EQ(strokes.size(), 65u);
  // Ticks: hour ticks longer and thicker; tick 15 points straight down.
  const auto& t15 = std::get<render::Line>(strokes[15]->shape);
  EXPECT_NEAR(t15.p0.x, c.x, 1e-9);
  EXPECT_NEAR(t15.p0.y, c.y + 117, 1e-9);
  EXPECT_NEAR(t15.p1.y, c.y + 104, 1e-9);
  EXPECT_EQ(strokes[15]->style.width, 2.0);
  const auto& t1 = std::get<render::Line>(strokes[1]->shape);
  EXPECT_NEAR(std::hypot(t1.p1.x - c.x, t1.p1.y - c.y), 0.86 * 130, 1e-9);
  EXPECT_EQ(strokes[1]->style.width, 0.8);
  for (const auto* st : strokes) {
    EXPECT_EQ(st->style.start_cap, render::Cap::Round);
    EXPECT_EQ(st->style.end_cap, render::Cap::Round);
    EXPECT_EQ(st->style.join, render::Join::Round);
    EXPECT_EQ(st->style.miter_limit, 4);
    EXPECT_TRUE(st->style.dashes.empty());
  }
  // Subdial ring, then the hands: subdial, hour, minute, second.
  EXPECT_EQ(std::get<Circle>(strokes[60]->shape), (Circle{{c.x, c.y + 52}, 0.18 * 130}));
  const auto tip_hour = hand_tip(*strokes[62]);
  EXPECT_NEAR(tip_hour.x, c.x, 1e-9);  // progress 0.5: 6 o'clock
  EXPECT_NEAR(tip_hour.y, c.y + 65, 1e-9);
  EXPECT_NEAR(strokes[62]->style.width, 0.06 * 130, 1e-12);
  const auto tip_min = hand_tip(*strokes[63]);  // 90 s: 9 degrees
  EXPECT_NEAR(tip_min.x, c.x + 0.72 * 130 * std::sin(9 * kPi / 180), 1e-9);
  EXPECT_NEAR(tip_min.y, c.y - 0.72 * 130 * std::cos(9 * kPi / 180), 1e-9);
  const auto tip_sec = hand_tip(*strokes[64]);  // 6 o'clock
  EXPECT_NEAR(tip_sec.x, c.x, 1e-9);
  EXPECT_NEAR(tip_sec.y, c.y + 0.78 * 130, 1e-9);
  EXPECT_EQ(solid(strokes[64]->brush), hex(0xdc2626));
  EXPECT_EQ(solid(strokes[63]->brush), hex(0x0a0a0a));
  // Hub discs, then the timecode at alpha 0.6.
  EXPECT_EQ(std::get<Circle>(fills[2]->shape).radius, 0.06 * 130);
  EXPECT_EQ(solid(fills[3]->brush), hex(0xdc2626));
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(k.back(), 'G');
  const float size = static_cast<float>(0.1 * 130);
  const TextLayout code = layout_text(fonts(), "1:30", "anton", size, 1, 0.2f * size, false, 260, Alignment::Center);
  EXPECT_EQ(glyph_ids({g.back()}), glyph_ids(code));
  EXPECT_NEAR(g.back()->transform.e, 1583.2, 1e-9);
  EXPECT_NEAR(g.back()->transform.f, 743.2 + 0.78 * 260, 1e-9);
  EXPECT_EQ(solid(g.back()->brush), hex(0x0a0a0a, 153));
  // The numerals 12, 3, 6, 9 centred on their anchors.
  const TextLayout twelve =
      layout_text(fonts(), "12", "anton", static_cast<float>(0.18 * 130), 1, 0, false, 130, Alignment::Center);
  EXPECT_EQ(glyph_ids({g[0]}), glyph_ids(twelve));
  EXPECT_NEAR(g[0]->transform.e, c.x - 65, 1e-9);
  EXPECT_NEAR(g[0]->transform.f, c.y - 91 - twelve.height / 2, 1e-9);
}

TEST(AnalogWatchRender, HandAngles) {
  auto angle = [](const Frame& f, size_t hand) {
    render::Scene s = render_tv("analog-watch", {}, f);
    const auto* st = all_of<StrokeCmd>(s)[61 + hand];
    // Clockwise from 12 o'clock.
    const render::Point p = st->transform.apply({0, -1});
    const render::Point o = st->transform.apply({0, 0});
    double a = std::atan2(p.x - o.x, -(p.y - o.y)) * 180 / kPi;
    return a < -1e-9 ? a + 360 : a;
  };
  Frame f;
  EXPECT_NEAR(angle(f, 1), 0, 1e-9);  // progress 0
  f.progress = 1;
  EXPECT_NEAR(std::fmod(angle(f, 1), 360), 0, 1e-6);  // one full turn
  f.progress = 0.25;
  EXPECT_NEAR(angle(f, 1), 90, 1e-9);
  f.time_sec = 3600;
  EXPECT_NEAR(angle(f, 2), 0, 1e-9);
  f.time_sec = 0.5;
  EXPECT_NEAR(angle(f, 3), 3, 1e-9);
  // Subdial: 60 t over the frames per beat. At 30 fps and 15 frames per beat two turns per beat.
  f.time_sec = 0.125;  // 60 t / 15 = 0.5
  f.frames_per_beat = 15;
  EXPECT_NEAR(angle(f, 0), 180, 1e-9);
  f.frames_per_beat = 30;
  EXPECT_NEAR(angle(f, 0), 90, 1e-9);
  // Below one frame per beat at 60 fps the phase is whole on every frame: 12 o'clock.
  f.frames_per_beat = 0.5f;
  for (uint32_t frame : {1u, 7u, 61u}) {
    f.time_sec = frame / 60.0;
    EXPECT_NEAR(std::fmod(angle(f, 0) + 1e-6, 360), 0, 1e-5) << frame;
  }
}

TEST(AnalogWatchRender, PlacementAndCollapse) {
  Frame f;
  f.width = 1280;
  f.height = 720;
  auto fills = all_of<FillCmd>(render_tv("analog-watch", {{"position", "top-left"}, {"size", 540}}, f));
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.x, 51.2, 1e-9);
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.y, 51.2, 1e-9);
  f.width = 640;
  f.height = 360;
  fills = all_of<FillCmd>(render_tv("analog-watch", {{"size", 540}}, f));
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.x, 74.4, 1e-9);
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.y, -205.6, 1e-9);
  // Negative and non-finite times read 0:00 on the timecode; minutes keep counting.
  for (double t : {-5.0, std::nan(""), 3725.0}) {
    Frame g;
    g.time_sec = t;
    render::Scene s = render_tv("analog-watch", {}, g);
    const float size = static_cast<float>(0.1 * 130);
    const TextLayout code = layout_text(fonts(), t == 3725 ? "62:05" : "0:00", "anton", size, 1, 0.2f * size, false,
                                        260, Alignment::Center);
    EXPECT_EQ(glyph_ids({all_of<GlyphsCmd>(s).back()}), glyph_ids(code)) << t;
  }
  // Without a size every part collapses onto the box's corner.
  json raw = normalised("analog-watch");
  raw.erase("size");
  render::Scene s = render_raw("analog-watch", raw);
  const render::Point corner{1920 - 76.8, 1080 - 76.8};
  for (const auto* fc : all_of<FillCmd>(s)) {
    const auto& c = std::get<Circle>(fc->shape);
    EXPECT_EQ(c.radius, 0);
    EXPECT_NEAR(c.center.x, corner.x, 1e-9);
    EXPECT_NEAR(c.center.y, corner.y, 1e-9);
  }
}

}  // namespace
}  // namespace melvox::component::tvtest

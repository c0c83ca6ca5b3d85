// Analog Watch.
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

// Where a hand stroke ends: its transform applied to the far end of the segment.
render::Point hand_tip(const StrokeCmd& s) { return s.transform.apply(std::get<render::Line>(s.shape).p1); }

// With a 1920 × 1080 frame the default 260 px box sits 0.04 W = 76.8 from the corner. Its centre
// is 1920 − 76.8 − 130 = 1713.2 and 1080 − 76.8 − 130 = 873.2.
TEST(AnalogWatchRender, DefaultWatchInTheCorner) {
  Frame f;
  f.time_sec = 90;
  f.progress = 0.5;
  render::Scene s = render_tv("analog-watch", {}, f);
  const std::string k = kinds(s);
  // Commands open with the bezel and face fills, then the 60 tick strokes.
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
  // The 65 strokes are 60 ticks, the subdial ring and four hands.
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
  // The hour hand is 0.5 r = 65 long, and progress 0.5 turns it half way, to 180°.
  const auto tip_hour = hand_tip(*strokes[62]);
  EXPECT_NEAR(tip_hour.x, c.x, 1e-9);  // progress 0.5: 6 o'clock
  EXPECT_NEAR(tip_hour.y, c.y + 65, 1e-9);
  EXPECT_NEAR(strokes[62]->style.width, 0.06 * 130, 1e-12);
  // At 90 s, 1.5 minutes × 6° gives 9°, and the hand is 0.72 r long.
  const auto tip_min = hand_tip(*strokes[63]);  // 90 s: 9 degrees
  EXPECT_NEAR(tip_min.x, c.x + 0.72 * 130 * std::sin(9 * kPi / 180), 1e-9);
  EXPECT_NEAR(tip_min.y, c.y - 0.72 * 130 * std::cos(9 * kPi / 180), 1e-9);
  // At 90 s the seconds reading is 30, so the hand is at 180° with length 0.78 r.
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
  // The timecode is 0.1 r = 13 px with spacing 0.2 × size, centred in the 260 px box. Its origin
  // is the box's left edge and 0.78 of the way down; alpha 0.6 is 153 of 255.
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
    // Hands are strokes 61 to 64, so index 0 is the subdial hand and 3 the second hand.
    const auto* st = all_of<StrokeCmd>(s)[61 + hand];
    // Clockwise from 12 o'clock.
    const render::Point p = st->transform.apply({0, -1});
    const render::Point o = st->transform.apply({0, 0});
    // atan2(dx, −dy) of the transformed up vector measures clockwise from 12 o'clock; a negative
    // result wraps into 0 to 360.
    double a = std::atan2(p.x - o.x, -(p.y - o.y)) * 180 / kPi;
    return a < -1e-9 ? a + 360 : a;
  };
  Frame f;
  EXPECT_NEAR(angle(f, 1), 0, 1e-9);  // progress 0
  f.progress = 1;
  EXPECT_NEAR(std::fmod(angle(f, 1), 360), 0, 1e-6);  // one full turn
  f.progress = 0.25;
  EXPECT_NEAR(angle(f, 1), 90, 1e-9);
  // At 3600 s the minute hand has made one full turn, back to 0; at 0.5 s the second hand is at
  // 0.5 × 6° = 3°.
  f.time_sec = 3600;
  EXPECT_NEAR(angle(f, 2), 0, 1e-9);
  f.time_sec = 0.5;
  EXPECT_NEAR(angle(f, 3), 3, 1e-9);
  // Subdial: 60 t over the frames per beat. At 30 fps and 15 frames per beat two turns per beat.
  f.time_sec = 0.125;  // 60 t / 15 = 0.5
  f.frames_per_beat = 15;
  // 60 × 0.125 / 15 = 0.5 turn, which is 180°; with 30 frames per beat it is 0.25 turn, 90°.
  EXPECT_NEAR(angle(f, 0), 180, 1e-9);
  f.frames_per_beat = 30;
  EXPECT_NEAR(angle(f, 0), 90, 1e-9);
  // Below one frame per beat at 60 fps the phase is whole on every frame: 12 o'clock.
  f.frames_per_beat = 0.5f;
  for (uint32_t frame : {1u, 7u, 61u}) {
    f.time_sec = frame / 60.0;
    // At t = frame / 60 the phase 60t / 0.5 is 2 × frame, always whole. Adding 1e-6 before fmod
    // makes a reading just under 360 wrap to near 0.
    EXPECT_NEAR(std::fmod(angle(f, 0) + 1e-6, 360), 0, 1e-5) << frame;
  }
}

TEST(AnalogWatchRender, PlacementAndCollapse) {
  Frame f;
  f.width = 1280;
  f.height = 720;
  auto fills = all_of<FillCmd>(render_tv("analog-watch", {{"position", "top-left"}, {"size", 540}}, f));
  // Top-left puts the box at 0.04 × 1280 = 51.2 on both axes.
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.x, 51.2, 1e-9);
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.y, 51.2, 1e-9);
  f.width = 640;
  f.height = 360;
  fills = all_of<FillCmd>(render_tv("analog-watch", {{"size", 540}}, f));
  // Bottom-right at 640 × 360 gives 640 − 25.6 − 540 = 74.4 and 360 − 25.6 − 540 = −205.6, so an
  // oversized box runs past the top, unclamped.
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.x, 74.4, 1e-9);
  EXPECT_NEAR(std::get<render::LinearGradient>(fills[0]->brush).start.y, -205.6, 1e-9);
  // Negative and non-finite times read 0:00 on the timecode; minutes keep counting.
  for (double t : {-5.0, std::nan(""), 3725.0}) {
    Frame g;
    g.time_sec = t;
    render::Scene s = render_tv("analog-watch", {}, g);
    const float size = static_cast<float>(0.1 * 130);
    // 3725 s is 62 minutes and 5 seconds; minutes do not wrap at 60.
    const TextLayout code = layout_text(fonts(), t == 3725 ? "62:05" : "0:00", "anton", size, 1, 0.2f * size, false,
                                        260, Alignment::Center);
    EXPECT_EQ(glyph_ids({all_of<GlyphsCmd>(s).back()}), glyph_ids(code)) << t;
  }
  // Without a size every part collapses onto the box's corner.
  json raw = normalised("analog-watch");
  // Erasing the size and rendering raw skips normalisation, so the radius is 0 and every disc
  // centres on the corner, 1843.2 and 1003.2.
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

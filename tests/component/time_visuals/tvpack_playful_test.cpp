// The Playful pack: catalogue, and each game element at the moments its look depends on.
#include <cmath>
#include <numbers>

#include "component/time_visuals/tvpack_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::BezPath;
using render::Circle;
using render::Rect;
using render::RoundedRect;
// Used only by the slot test to rebuild the reel dip e from its damped sine.
constexpr double kPi = std::numbers::pi;

// Builds a position select field: the fields are joined by '|' as kind, key, label, group, default
// and a last token, the same layout every field string here uses.
std::string pos(const char* def) { return std::string("select|position|Position|Layout|") + def + "|pos"; }
// `rest` holds the default, the bounds and a last value, e.g. "360|160|720|1"; the muncher test
// treats a count under the slider's second value as outside the slider.
std::string size(const char* rest) { return std::string("slider|size|Size|Layout|") + rest; }
std::string colour(const char* key, const char* label, const char* def) {
  return std::string("color|") + key + "|" + label + "|Colors|" + def;
}
// Every entry's fields end with the font select; only the entries passed `true` also end with the
// timecode toggle, and those are the ones the Texts test renders with showText off.
std::vector<std::string> tail(std::vector<std::string> f, bool toggle) {
  f.push_back("select|font|Font|Type|poppins|font");
  if (toggle) f.push_back("toggle|showText|Show timecode|Options|true");
  return f;
}
// Tags come out in a fixed order: the given moods, then energy, topic (retro unless given) and
// format:music last.
std::vector<std::string> tags(std::vector<std::string> moods, const char* energy, const char* topic = "topic:retro") {
  moods.push_back(energy);
  moods.push_back(topic);
  moods.push_back("format:music");
  return moods;
}

// The id registered right before `id`.
std::string before(const std::string& id) {
  // The scan starts at index 1 so the first registered entry has no predecessor; an id that is
  // first or not registered gives an empty string.
  const auto list = all_time_visuals();
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i]->describe().id == id) return list[i - 1]->describe().id;
  return {};
}

std::vector<const render::FillCmd*> fills(const render::Scene& s) { return all_of<render::FillCmd>(s); }
// The rvalue overload lets a scene straight from render_tv be passed in, as most call sites here
// do.
std::vector<const render::FillCmd*> fills(render::Scene&& s) { return all_of<render::FillCmd>(std::move(s)); }

// Each entry gives id, name, description, accent colour, tags and the full field list, in the
// order expect_pack checks them.
TEST(TvpackPlayful, CatalogueAndSchemas) {
  const std::vector<EntryWant> pack = {
      {"tvp-xp-bar", "XP Bar",
       "A chunky game XP bar \u2014 LVL is the current minute, smooth fill, sparkle ticks on the beat.", "#a3e635",
       tags({"mood:playful"}, "energy:high"),
       tail({pos("bottom-center"), size("360|160|720|1"), colour("trackColor", "Track", "#27272a"),
             colour("fillColor", "Fill", "#a3e635"), colour("sparkColor", "Sparkle", "#fef08a"),
             colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-muncher-trail", "Muncher Trail",
       "A row of pellets eaten left-to-right by a chomping circle whose mouth opens on the beat.", "#facc15",
       tags({"mood:playful"}, "energy:high"),
       tail({pos("bottom-center"), size("360|160|720|1"), "slider|count|Pellets|Layout|18|6|40|1",
             colour("pelletColor", "Pellet", "#fde68a"), colour("muncherColor", "Muncher", "#facc15"),
             colour("eatenColor", "Eaten", "#3f3f46"), colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-health-hearts", "Health Hearts",
       "A row of hearts that drain as remaining time falls; the last full heart beats with the song.", "#fb7185",
       tags({"mood:playful", "mood:warm"}, "energy:mid"),
       tail({pos("top-left"), size("280|120|600|1"), "slider|count|Hearts|Layout|5|3|10|1",
             colour("fullColor", "Full", "#fb7185"), colour("emptyColor", "Empty", "#3f3f46"),
             colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-bouncing-ball", "Bouncing Ball",
       "A ball bounces once per beat along a dotted path; distance traveled tracks progress.", "#38bdf8",
       tags({"mood:playful"}, "energy:high"),
       tail({pos("bottom-center"), size("380|180|720|1"), colour("pathColor", "Path", "#3f3f46"),
             colour("ballColor", "Ball", "#38bdf8"), colour("ringColor", "Landing ring", "#7dd3fc"),
             colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-loading-blocks", "Loading Blocks",
       "A retro LOADING... bar of fat blocks filling with progress; the last block blinks on the beat.", "#34d399",
       tags({"mood:playful", "mood:nostalgic"}, "energy:mid"),
       tail({pos("bottom-center"), size("400|180|760|1"), "slider|count|Blocks|Layout|12|4|24|1",
             colour("frameColor", "Frame", "#52525b"), colour("emptyColor", "Empty", "#27272a"),
             colour("fillColor", "Fill", "#34d399"), colour("textColor", "Text", "#fafaf9")},
            false)},
      {"tvp-combo-counter", "Combo Counter",
       "An arcade combo counter \u2014 the elapsed-seconds number scale-pops on every beat, with x COMBO styling.",
       "#f472b6", tags({"mood:playful", "mood:euphoric"}, "energy:high"),
       tail({pos("top-right"), size("160|60|360|1"), colour("numberColor", "Number", "#fde047"),
             colour("comboColor", "COMBO", "#f472b6"), colour("textColor", "Subscore", "#fafaf9")},
            false)},
      {"tvp-slot-window", "Slot Window",
       "A slot-machine window of rolling digit reels (M:SS) that snap on second changes with an overshoot bounce.",
       "#c084fc", tags({"mood:playful"}, "energy:mid"),
       tail({pos("bottom-right"), size("200|90|420|1"), colour("windowColor", "Window", "#1c1917"),
             colour("frameColor", "Frame", "#c084fc"), colour("digitColor", "Digits", "#fafaf9")},
            false)},
      {"tvp-balloon-gauge", "Balloon Gauge",
       "A balloon on a wavy string inflating with progress and bobbing with the beat; timecode tag on the string.",
       "#fb923c", tags({"mood:playful", "mood:dreamy"}, "energy:mid", "topic:party"),
       tail({pos("bottom-left"), size("220|100|480|1"), colour("balloonColor", "Balloon", "#fb923c"),
             colour("stringColor", "String", "#a8a29e"), colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-rocket-route", "Rocket Route",
       "A rocket flying a dotted arc from the launch flag to the finish flag; exhaust puffs on the beat.", "#22d3ee",
       tags({"mood:playful", "mood:uplifting"}, "energy:high", "topic:space"),
       tail({pos("bottom-center"), size("420|200|760|1"), colour("arcColor", "Arc", "#3f3f46"),
             colour("rocketColor", "Rocket", "#e5e7eb"), colour("exhaustColor", "Exhaust", "#fb923c"),
             colour("textColor", "Text", "#fafaf9")},
            true)},
      {"tvp-candy-progress", "Candy Progress",
       "A candy-cane progress tube with diagonal stripes that scroll beat-locked inside a rounded clip.", "#f43f5e",
       tags({"mood:playful"}, "energy:high", "topic:party"),
       tail({pos("bottom-center"), size("420|180|760|1"), colour("trackColor", "Track", "#27272a"),
             colour("stripeA", "Stripe A", "#f43f5e"), colour("stripeB", "Stripe B", "#fafaf9"),
             colour("textColor", "Text", "#fafaf9")},
            false)},
  };
  // The pack must sit right after either the patch-cable entry or some tvx- entry, so registration
  // order is part of what is checked.
  const std::string previous = before("tvp-xp-bar");
  EXPECT_TRUE(previous == "tvu-patch-cable" || previous.starts_with("tvx-")) << previous;
  expect_pack(pack, "Playful", previous);
}

// Frames without a duration show "/ 3:20", so these cases run on a 200 s default duration.
TEST(TvpackPlayful, Texts) {
  struct Case {
    const char* id;
    json cfg;
    Frame f;
    const char* text;
  };
  // Worked cases: the XP level is whole minutes (59.9 s gives 0, 60 s gives 1, negative time gives
  // 0); 4503.2 s is 75 min 3 s; 0.996 shows as 100% and 0.005 as 1%, so percentages are rounded;
  // the combo number floors 125.7 to 125 and shows 0 for negative or NaN time.
  const Case cases[] = {
      {"tvp-xp-bar", {}, {.time_sec = 59.9}, "0"},
      {"tvp-xp-bar", {}, {.time_sec = 60}, "1"},
      {"tvp-xp-bar", {}, {.time_sec = -4}, "0"},
      {"tvp-xp-bar", {}, {.time_sec = 4503.2}, "75:03  /  3:20"},
      {"tvp-muncher-trail", {}, {.time_sec = 65}, "1:05 / 3:20"},
      {"tvp-health-hearts", {}, {.time_sec = 65}, "1:05"},
      {"tvp-bouncing-ball", {}, {.time_sec = NAN}, "0:00 / 3:20"},
      {"tvp-loading-blocks", {}, {.progress = 0.42}, "LOADING  42%"},
      {"tvp-loading-blocks", {}, {.progress = 0.996}, "LOADING  100%"},
      {"tvp-loading-blocks", {}, {.time_sec = 7}, "0:07"},
      {"tvp-combo-counter", {}, {.time_sec = 125.7}, "125"},
      {"tvp-combo-counter", {}, {.time_sec = -3}, "0"},
      {"tvp-combo-counter", {}, {.time_sec = NAN}, "0"},
      {"tvp-combo-counter", {}, {}, "COMBO"},
      {"tvp-combo-counter", {}, {.time_sec = 125.7}, "2:05 / 3:20"},
      {"tvp-balloon-gauge", {}, {.time_sec = 12}, "0:12 / 3:20"},
      {"tvp-rocket-route", {}, {.duration_sec = 0}, "0:00 / 0:00"},
      {"tvp-candy-progress", {}, {}, "0%   0:00 / 3:20"},
      {"tvp-candy-progress", {}, {.progress = 0.005}, "1%   0:00 / 3:20"},
  };
  // Each case only checks that the text is drawn somewhere in poppins, not where it is.
  for (const Case& c : cases)
    EXPECT_TRUE(draws_text(render_tv(c.id, c.cfg, c.f), c.text, "poppins")) << c.id << " " << c.text;
  // Without the clock toggle no clock is drawn.
  for (const char* id : {"tvp-muncher-trail", "tvp-health-hearts", "tvp-bouncing-ball", "tvp-balloon-gauge",
                         "tvp-rocket-route"})
    EXPECT_TRUE(all_of<render::GlyphsCmd>(render_tv(id, {{"showText", false}})).empty()) << id;
}

TEST(TvpackPlayful, XpBarFillsOncePerMinute) {
  // Worked numbers: h = 57.6, badge R = 92.16, text band tb = 74.88, the block centred with x =
  // 780 and 76.8 clear below it.
  const double S = 360, h = 0.16 * S, R = 1.6 * h, tb = 1.3 * h, x = (1920 - S) / 2, y = 1080 - 76.8 - R - tb;
  // The track starts 0.7 R into the badge and is centred vertically on the badge row, so its width
  // x1 - x0 is 295.488.
  const double x0 = x + 0.7 * R, x1 = x + S, y0 = y + tb + (R - h) / 2;
  // Almost a minute: the fill is nearly the whole track, three sparkles at the fill's end.
  auto s = render_tv("tvp-xp-bar", {}, {.time_sec = 59.9});
  // One letter per command; commands 0, 2 and 3 are the track, the fill rectangle and the first
  // sparkle, which the next lines index.
  EXPECT_EQ(kinds(s), "FLFFFFPFGG");
  EXPECT_EQ(shape_of<RoundedRect>(s.commands()[0]), RoundedRect(Rect{x0, y0, x1, y0 + h}, h / 2));
  // The fill is the fraction of the current minute: 59.9 / 60 of 295.488 puts its end about 295.0
  // past x0.
  EXPECT_NEAR(shape_of<Rect>(s.commands()[2]).x1, x0 + 59.9 / 60 * (x1 - x0), 1e-9);
  EXPECT_NEAR(shape_of<Circle>(s.commands()[3]).center.x, shape_of<Rect>(s.commands()[2]).x1, 1e-9);
  // A new minute empties the bar; a fill under half a pixel draws neither fill nor sparkles.
  for (const double t : {60.0, 0.001}) EXPECT_EQ(kinds(render_tv("tvp-xp-bar", {}, {.time_sec = t})), "FFGG") << t;
  // A sliver of fill keeps only the sparkle at its end: the others would fall left of the track.
  EXPECT_EQ(kinds(render_tv("tvp-xp-bar", {}, {.time_sec = 0.3})), "FLFFPFGG");
  // Off the beat the sparkles are gone but the fill stays.
  EXPECT_EQ(kinds(render_tv("tvp-xp-bar", {}, {.time_sec = 30, .frame = 10})), "FLFPFGG");
  // Without the clock the row starts at the block's top.
  s = render_tv("tvp-xp-bar", {{"showText", false}});
  // With no text band the badge row starts R above the bottom margin, and the track keeps its (R -
  // h) / 2 inset within it.
  EXPECT_NEAR(shape_of<RoundedRect>(s.commands()[0]).rect.y0, 1080 - 76.8 - R + (R - h) / 2, 1e-9);
  // The badge swells by 8 % on the beat.
  EXPECT_NEAR(shape_of<RoundedRect>(s.commands()[1]).rect.x1, 0.5 * R * 1.08, 1e-9);
}

TEST(TvpackPlayful, MuncherEatsAndChomps) {
  const double S = 360;
  // A count of 1 still lays out two pellets, one at each end.
  json one = normalised("tvp-muncher-trail");
  // render_raw is used because the normalised path would hold the count within the slider's range.
  one["count"] = 1;  // below the slider: only a raw configuration holds it
  auto s = render_raw("tvp-muncher-trail", one, {});
  auto f = fills(s);
  // A count of 1 still yields four fills, pellets included, so the layout never divides by a zero
  // pellet spacing.
  ASSERT_EQ(f.size(), 4u);
  // Worked numbers: pellet radius r = 57.6 and V = 126.72, so the far pellet's centre is 126.72 in
  // from the row's right end.
  const double r = 0.32 * S / 2, V = 2.2 * r, x = (1920 - S) / 2;
  EXPECT_NEAR(std::get<Circle>(f[0]->shape).radius, 0.6 * r, 1e-9);  // c_0 = m_x: already eaten
  EXPECT_NEAR(std::get<Circle>(f[1]->shape).center.x, x + S - V, 1e-9);
  EXPECT_NEAR(std::get<Circle>(f[1]->shape).radius, r, 1e-9);
  // The clock follows the muncher but stays over the middle 64 % of the row.
  for (const auto& [p, centre] : {std::pair{0.0, 0.18}, std::pair{0.5, 0.5}, std::pair{1.0, 0.82}}) {
    const auto t = glyph_transform(render_tv("tvp-muncher-trail", {}, {.progress = p}));
    // The clock is laid out in a box as wide as the row, so its left offset plus S / 2 is its
    // centre.
    EXPECT_NEAR(t.e + S / 2, x + centre * S, 1e-9) << p;
  }
  // At the end every pellet is eaten.
  s = render_tv("tvp-muncher-trail", {}, {.progress = 1});
  f = fills(s);
  // Eaten pellets use the eaten colour at alpha 128; pellets are the first 18 fills, the default
  // count.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(solid(f[i]->brush), hex(0x3f3f46, 128)) << i;
  // The mouth: closed on the beat (the body starts at angle 0), 0.9 rad wide at mid-beat.
  auto mouth = [](uint32_t frame) {
    const auto s = render_tv("tvp-muncher-trail", {}, {.frame = frame, .frames_per_beat = 16});
    const auto& body = std::get<BezPath>(all_of<render::FillCmd>(s).at(18)->shape);
    const auto c = body.points[0], first = body.points[1], last = body.points[29];
    return std::pair{std::atan2(first.y - c.y, first.x - c.x), std::atan2(last.y - c.y, last.x - c.x)};
  };
  EXPECT_NEAR(mouth(0).first, 0, 1e-9);
  EXPECT_NEAR(mouth(0).second, 0, 1e-9);
  // Frame 8 of 16 is mid-beat, where the mouth spans 0.9 rad split evenly either side of the axis.
  EXPECT_NEAR(mouth(8).first, 0.45, 1e-9);
  EXPECT_NEAR(mouth(8).second, -0.45, 1e-9);
}

TEST(TvpackPlayful, HeartsDrainFromTheRight) {
  // For each heart: the share of it clipped full (or none) and its scale.
  struct Heart {
    double full;  // < 0: no full part drawn
    double scale;
  };
  // Collects each heart outline in draw order, with its scale from the transform.
  auto hearts = [](double p) {
    const auto s = render_tv("tvp-health-hearts", {}, {.progress = p});
    std::vector<Heart> out;
    const auto& cmds = s.commands();
    // Worked numbers: four gaps of 0.06 × 280 leave 212.8 across five hearts, so r = 21.28.
    const double r = (280 - 4 * 0.06 * 280) / 5 / 2;
    for (size_t i = 0; i < cmds.size(); ++i) {
      auto* f = std::get_if<render::FillCmd>(&cmds[i]);
      if (!f || !std::holds_alternative<BezPath>(f->shape)) continue;
      Heart h{-1, f->transform.a};
      // A full part shows as a layer pushed right after the outline, clipped by the rectangle two
      // commands on; the heart spans ±1.3 r, so the clip's right edge gives the full share.
      if (i + 2 < cmds.size() && std::holds_alternative<render::PushLayerCmd>(cmds[i + 1]))
        h.full = (shape_of<Rect>(cmds[i + 2]).x1 + 1.3 * r) / (2.6 * r);
      out.push_back(h);
    }
    return out;
  };
  const struct {
    double p;
    std::vector<Heart> want;
  } cases[] = {
      {0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {0.5, {{1, 1}, {1, 1}, {0.5, 1}, {-1, 1}, {-1, 1}}},
      {0.45, {{1, 1}, {1, 1}, {0.75, 1.18}, {-1, 1}, {-1, 1}}},
      {1, {{-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},
  };
  for (const auto& c : cases) {
    const auto got = hearts(c.p);
    ASSERT_EQ(got.size(), c.want.size()) << c.p;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].full, c.want[i].full, 1e-9) << c.p << " heart " << i;
      EXPECT_NEAR(got[i].scale, c.want[i].scale, 1e-9) << c.p << " heart " << i;
    }
  }
  // The outline: its point at the bottom, its dip at (0, -0.1 r).
  const auto s = render_tv("tvp-health-hearts");
  const auto& heart = std::get<BezPath>(fills(s)[0]->shape);
  const double r = (280 - 4 * 0.06 * 280) / 5 / 2;
  // In the heart's own frame the outline starts at its bottom point, 0.95 r below the centre.
  EXPECT_NEAR(heart.points.front().y, 0.95 * r, 1e-9);
  EXPECT_NEAR(heart.points[6].y, -0.1 * r, 1e-9);
  EXPECT_EQ(heart.points[6].x, 0);
  EXPECT_EQ(heart.verbs.size(), 6u);
}

TEST(TvpackPlayful, BallHopsAndSquashes) {
  // Worked numbers: b = 19, bounce height hb = 60.8, block height bh = 155.8, y = 847.4 and the
  // resting line g = 984.2.
  const double S = 380, b = 0.05 * S, hb = 0.16 * S, bh = hb + 2 * b + 3 * b, y = 1080 - 76.8 - bh, g = y + bh - b;
  // On the beat: ring of 2.5 b at alpha 161, ball squashed 1.35 x 0.7 on the resting line.
  auto s = render_tv("tvp-bouncing-ball", {}, {.frame = 0, .frames_per_beat = 16});
  // Only the landing ring is stroked, so a single stroke command means the ring is drawn.
  const auto ring = all_of<render::StrokeCmd>(s);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_NEAR(std::get<Circle>(ring[0]->shape).radius, 2.5 * b, 1e-9);
  EXPECT_EQ(solid(ring[0]->brush), hex(0x7dd3fc, 161));
  // The ball is the last fill, after the 25 path dots.
  auto ball = fills(s).back();
  EXPECT_NEAR(ball->transform.a, 1.35, 1e-12);
  EXPECT_NEAR(ball->transform.d, 0.7, 1e-12);
  EXPECT_NEAR(ball->transform.f, g, 1e-9);
  // Mid-beat: no ring, round, h_b higher.
  s = render_tv("tvp-bouncing-ball", {}, {.frame = 8, .frames_per_beat = 16});
  EXPECT_TRUE(all_of<render::StrokeCmd>(s).empty());
  ball = fills(s).back();
  EXPECT_NEAR(ball->transform.a, 1, 1e-12);
  // Transform f is the ball's vertical position, so mid-beat it sits one full hop above the
  // resting line.
  EXPECT_NEAR(ball->transform.f, g - hb, 1e-9);
  // Lit path dots: the first at p = 0, all 25 at p = 1.
  for (const double p : {0.0, 1.0}) {
    const auto f = fills(render_tv("tvp-bouncing-ball", {}, {.progress = p}));
    int lit = 0;
    // A dot counts as lit when it has the ball colour at alpha 128.
    for (int i = 0; i < 25; ++i) lit += solid(f[i]->brush) == hex(0x38bdf8, 128);
    EXPECT_EQ(lit, p == 0 ? 1 : 25) << p;
  }
}

TEST(TvpackPlayful, LoadingBlocksLightAndBlink) {
  // (progress, lit blocks, alpha of the last one on the beat)
  const struct {
    double p;
    size_t lit;
  } cases[] = {{0, 0}, {0.5, 6}, {0.51, 7}, {1, 12}};
  for (const auto& c : cases) {
    const auto s = render_tv("tvp-loading-blocks", {}, {.progress = c.p, .frame = 3});
    const auto blocks = fills(s);
    // Only lit blocks add fills, after one other fill at index 0, which is why the check loop
    // starts at 1.
    ASSERT_EQ(blocks.size(), 1 + c.lit) << c.p;
    // At frame 3 the blink is (0.6 + 0.4 × 0.8^6) × 255 = 179.7, rounded to 180; with no lit
    // blocks no index matches and nothing blinks.
    const auto blink = static_cast<uint8_t>(std::round((0.6 + 0.4 * std::pow(1 - 3.0 / 15, 6)) * 255));
    for (size_t i = 1; i < blocks.size(); ++i)
      EXPECT_EQ(solid(blocks[i]->brush), hex(0x34d399, i == c.lit ? blink : 255)) << c.p << " " << i;
  }
  // The clock ends one pad before the block's right edge.
  const double S = 400, u = 0.13 * S, pad = 0.16 * u, x = (1920 - S) / 2;
  const auto s = render_tv("tvp-loading-blocks");
  const auto clock = layout_text(fonts(), "0:00", "poppins", static_cast<float>(0.34 * u), 1.0f, 0.0f, false, S,
                                 Alignment::Start);
  // Glyph run 1 is the clock here.
  EXPECT_NEAR(glyph_transform(s, 1).e + clock.width, x + S - pad, 1e-9);
}

TEST(TvpackPlayful, ComboLinesFollowTheSide) {
  const double H = 160;
  // Returns the left edge of each glyph run for the given position, rendered at 42 s.
  auto ends = [&](const char* position) {
    const auto s = render_tv("tvp-combo-counter", {{"position", position}}, {.time_sec = 42});
    const auto g = all_of<render::GlyphsCmd>(s);
    std::vector<double> lefts;
    for (const auto* c : g) lefts.push_back(c->transform.e);
    return lefts;  // "x", number, COMBO, clock
  };
  // 76.8 is the screen margin on both sides, so xr is the right margin line.
  const double xr = 1920 - 76.8, x = 76.8;
  const auto right = ends("top-right");
  auto f32 = [](double v) { return static_cast<float>(v); };
  // The number is laid out 22% larger because the default frame falls on the beat; the COMBO word
  // is the only run laid out with the flag set to true.
  const auto number =
      layout_text(fonts(), "42", "poppins", f32((1 + 0.22) * H), 1.0f, f32(0.01 * H), false, 1920, Alignment::Start);
  const auto combo =
      layout_text(fonts(), "COMBO", "poppins", f32(0.3 * H), 1.0f, f32(0.06 * H), true, 1920, Alignment::Start);
  const auto clock =
      layout_text(fonts(), "0:42 / 3:20", "poppins", f32(0.24 * H), 1.0f, 0.0f, false, 1920, Alignment::Start);
  // On the right side each line is right-aligned: left edge plus laid-out width lands on the
  // margin.
  EXPECT_NEAR(right[1] + number.width, xr, 1e-4);
  EXPECT_NEAR(right[2] + combo.width, xr, 1e-4);
  EXPECT_NEAR(right[3] + clock.width, xr, 1e-4);
  for (const char* p : {"top-left", "bottom-left"}) {
    const auto left = ends(p);
    EXPECT_NEAR(left[0], x, 1e-9) << p;
    EXPECT_NEAR(left[2], x, 1e-9) << p;
    EXPECT_NEAR(left[3], x, 1e-9) << p;
  }
  // Centred, the block is 2.6 H = 416 wide, so the "x" starts at 752.
  EXPECT_NEAR(ends("top-center")[0], (1920 - 2.6 * H) / 2, 1e-9);
}

TEST(TvpackPlayful, SlotReelsShowMinuteAndSeconds) {
  // Maps each glyph run back to a digit by comparing its first glyph id with the ids of "0" to
  // "9"; runs that match no digit add nothing.
  auto digits = [](double t) {
    const auto s = render_tv("tvp-slot-window", {}, {.time_sec = t});
    std::string out;
    for (const auto* g : all_of<render::GlyphsCmd>(s)) {
      for (int d = 0; d <= 9; ++d)
        if (ids_of_text(std::to_string(d), "poppins") == std::vector<uint32_t>{g->glyphs.at(0).id})
          out += static_cast<char>('0' + d);
    }
    return out;
  };
  // 65.3 s reads 1:05, so the minute, tens and units reels give "105"; at 605.5 s only the
  // minute's last digit shows, so 10:05 gives "005".
  EXPECT_EQ(digits(65.3), "105");
  EXPECT_EQ(digits(605.5), "005");
  EXPECT_EQ(digits(0), "000");
  EXPECT_EQ(digits(-7), "000");
  // Early in a second the reels dip by e and the previous digits show one reel higher.
  const double Z = 200, u = 0.05, q = 4 * u, e = 0.06 * Z * std::sin(2 * kPi * q) * std::exp(-12 * q);
  ASSERT_GT(e, 0.5);
  // Each reel adds the digit one below its own value, wrapping 0 to 9: 1 then 0, 0 then 9, 5 then
  // 4.
  EXPECT_EQ(digits(65.05), "100954");
  const auto still = render_tv("tvp-slot-window", {}, {.time_sec = 65.3});
  const auto moving = render_tv("tvp-slot-window", {}, {.time_sec = 65.05});
  EXPECT_NEAR(glyph_transform(moving, 0).f - glyph_transform(still, 0).f, e, 1e-9);
  // The extra digit sits one reel pitch above, and the pitch is 0.5 Z = 100.
  EXPECT_NEAR(glyph_transform(moving, 0).f - glyph_transform(moving, 1).f, 0.5 * Z, 1e-9);
  EXPECT_EQ(kinds(still), "FFSLGPFFFSLGPFSLGP");
}

TEST(TvpackPlayful, BalloonInflatesAndSways) {
  const double Z = 220;
  // The radius runs from 0.114 Z = 25.08 at progress 0 to 0.38 Z = 83.6 at progress 1.
  for (const auto& [p, R] : {std::pair{0.0, 0.114 * Z}, std::pair{1.0, 0.38 * Z}}) {
    const auto s = render_tv("tvp-balloon-gauge", {}, {.progress = p});
    EXPECT_NEAR(std::get<Circle>(fills(s)[0]->shape).radius, R, 1e-9) << p;
  }
  // No tempo: no sway, the string's controls sit on the balloon's axis, the balloon at rest height.
  const auto s = render_tv("tvp-balloon-gauge", {}, {.frame = 5, .frames_per_beat = 0.5f});
  const auto& string = shape_of<BezPath>(s.commands()[0]);
  // Worked numbers: the string's axis is at cx = 186.8 and the block top at y = 695.2, so the
  // resting balloon centre is 789.8.
  const double cx = 76.8 + 0.5 * Z, y = 1080 - 76.8 - 1.4 * Z;
  EXPECT_NEAR(string.points[1].x, cx, 1e-9);
  EXPECT_NEAR(string.points[2].x, cx, 1e-9);
  EXPECT_NEAR(fills(s)[0]->transform.f, y + 0.43 * Z, 1e-9);
  // The tag plate sits behind the text.
  EXPECT_EQ(kinds(s), "SFFFFG");
}

TEST(TvpackPlayful, RocketFliesTheArc) {
  const double Z = 420, g = 0.05 * Z, x = (1920 - Z) / 2;
  // Counts fills in the exhaust colour at alpha 128, the colour lit route dots use.
  auto lit = [](const render::Scene& s) {
    int n = 0;
    for (const auto* f : all_of<render::FillCmd>(s)) n += solid(f->brush) == hex(0xfb923c, 128);
    return n;
  };
  // The start: at the first flag with the first dot lit.
  auto s = render_tv("tvp-rocket-route", {}, {.progress = 0, .frame = 8});
  EXPECT_EQ(lit(s), 1);
  // The end: at the finish flag pointing right, all 27 lit.
  s = render_tv("tvp-rocket-route", {}, {.progress = 1, .frame = 8});  // the pulse is under 0.04: no puffs
  EXPECT_EQ(lit(s), 27);
  // Fill 29 is the rocket body when no puffs are drawn: it follows the 27 route dots and two more
  // fills.
  const auto body = fills(s).at(29);
  EXPECT_EQ(body->transform.b, 0);  // no rotation
  // Worked numbers: x = 750, so the body sits at 1144.8 across and 986.4 down.
  EXPECT_NEAR(body->transform.e, x + 0.94 * Z, 1e-9);
  EXPECT_NEAR(body->transform.f, 1080 - 76.8 - 0.44 * Z + 0.4 * Z, 1e-9);
  // On the beat three puffs of 0.8 g, 0.608 g, 0.416 g at 230, 166, 102; past φ 0.475 none.
  s = render_tv("tvp-rocket-route", {}, {.progress = 0.5, .frame = 0});
  const auto f = fills(s);
  const double radii[] = {0.8 * g, 0.608 * g, 0.416 * g};
  const uint8_t alphas[] = {230, 166, 102};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::get<Circle>(f[29 + i]->shape).radius, radii[i], 1e-9);
    EXPECT_EQ(solid(f[29 + i]->brush), hex(0xfb923c, alphas[i]));
  }
  // Mid-beat no puffs are drawn, leaving 27 dots, two fills and three more: 32 in all.
  EXPECT_EQ(fills(render_tv("tvp-rocket-route", {}, {.progress = 0.5, .frame = 8, .frames_per_beat = 16})).size(),
            27u + 2 + 3);
  // The clock stays over the middle of the route.
  for (const double p : {0.0, 1.0}) {
    const auto t = glyph_transform(render_tv("tvp-rocket-route", {}, {.progress = p}));
    // As with the muncher, the clock's centre is clamped to between 0.16 and 0.84 of the route.
    EXPECT_NEAR(t.e + 0.5 * Z, x + (p == 0 ? 0.16 : 0.84) * Z, 1e-9) << p;
  }
}

TEST(TvpackPlayful, CandyTubeAndKnobs) {
  const double Z = 420, ht = 0.12 * Z;
  // No fill at 0 or under a pixel; the knobs at both ends always.
  for (const double p : {0.0, 0.002})
    EXPECT_EQ(kinds(render_tv("tvp-candy-progress", {}, {.progress = p})), "FFFFFG") << p;
  const auto s = render_tv("tvp-candy-progress", {}, {.progress = 1, .frame = 0});
  const auto f = fills(s);
  const double x = (1920 - Z) / 2;
  // The knobs are the fourth and second fills from the end, centred on the tube's two ends.
  EXPECT_NEAR(std::get<Circle>(f[f.size() - 4]->shape).center.x, x, 1e-9);
  EXPECT_NEAR(std::get<Circle>(f[f.size() - 2]->shape).center.x, x + Z, 1e-9);
  // Stripes from x - 2.4 ht every 1.4 ht up to the fill's end plus one tube height.
  const auto& first = std::get<BezPath>(f[2]->shape);
  EXPECT_NEAR(first.points[0].x, x - 2.4 * ht, 1e-9);
  // Two fills come before the stripes and four after, so the rest are stripes.
  const size_t stripes = f.size() - 2 - 4;
  // Worked numbers: ht = 50.4, so (420 + 50.4 + 120.96) / 70.56 ≈ 8.38 rounds up to 9 stripes.
  EXPECT_EQ(stripes, static_cast<size_t>(std::ceil((Z + ht + 2.4 * ht) / (1.4 * ht))));
  // Half a beat later the pattern has moved left by half a period.
  const auto later = fills(render_tv("tvp-candy-progress", {}, {.progress = 1, .frame = 15, .frames_per_beat = 30}));
  EXPECT_NEAR(std::get<BezPath>(later[2]->shape).points[0].x, x - 2.4 * ht - 0.7 * ht, 1e-9);
}

TEST(TvpackPlayful, SizeFloors) {
  // A size of 30 is H = 30 for the combo counter but S = 40 for the bouncing ball.
  auto s = render_raw("tvp-combo-counter", {{"size", 30}, {"position", "top-center"}});
  // Centred, a 2.6 × 30 = 78 wide block, so size 30 is not raised for the combo counter.
  EXPECT_NEAR(glyph_transform(s, 0).e, (1920 - 2.6 * 30) / 2, 1e-9);
  s = render_raw("tvp-bouncing-ball", {{"size", 30}, {"ballColor", "#38bdf8"}});
  const auto f = fills(s);
  // The first and last of the 25 dots are 32 apart, the 40 - 8 this test expects once the ball's
  // size is raised to 40.
  EXPECT_NEAR(std::get<Circle>(f[24]->shape).center.x - std::get<Circle>(f[0]->shape).center.x, 40 - 8, 1e-9);
  s = render_raw("tvp-xp-bar", {{"size", 10}, {"position", "top-left"}});
  // Size 10 gives a track ending 40 past the left margin, so the XP bar is also raised to 40.
  EXPECT_NEAR(shape_of<RoundedRect>(s.commands()[0]).rect.x1, 76.8 + 40, 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

// Recorded scenes of the text clocks: big clock, minimal corner, cinematic bar, flip clock,
// nixie tubes and seven segment.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {
namespace {

using render::Affine;
using render::Color;
using render::FillCmd;
using render::GlyphsCmd;
using render::Rect;

// Builds an expected layout with the same shared font set as the renderer, so glyph ids and sizes
// compare directly; the arguments are text, font, size, line height, letter spacing, uppercase
// flag, maximum width and alignment.
TextLayout lay(const std::string& text, const std::string& font, float size, float lh, float spacing, bool upper,
               float max_w, Alignment a) {
  return layout_text(fonts(), text, font, size, lh, spacing, upper, max_w, a);
}

// ---- Big Clock -------------------------------------------------------------------------------

TEST(BigClockRender, ShadowThenTextAroundTheConfiguredHeight) {
  Frame f;
  // 65.427 s must read "1:05.42": the hundredths are truncated, not rounded to .43.
  f.time_sec = 65.427;
  render::Scene s = render_tv("big-clock", {}, f);
  auto g = all_of<GlyphsCmd>(s);
  // Shadow and text come as two runs of equal length, shadow first, so an odd count means the
  // split below is wrong.
  ASSERT_EQ(g.size() % 2, 0u);
  // Every command in the scene is a glyph command; no fills or layers are drawn.
  ASSERT_EQ(g.size(), s.commands().size());
  const size_t half = g.size() / 2;
  // The letter spacing is -0.03 of the 280 size, which gives -8.4, the value the later cases write
  // directly.
  const TextLayout want = lay("1:05.42", "anton", 280, 0.9f, -0.03f * 280.0f, false, 1920, Alignment::Center);
  std::vector<const GlyphsCmd*> shadow(g.begin(), g.begin() + half), text(g.begin() + half, g.end());
  EXPECT_EQ(glyph_ids(shadow), glyph_ids(want));
  EXPECT_EQ(glyph_ids(text), glyph_ids(want));
  // The box's middle sits at half the height plus 35 % of it: 540 + 378 = 918, minus half the line
  // height for the top.
  const double y = 1080 * 0.5 + 0.35 * 1080 - want.height * 0.5;
  // The translation carries no x; horizontal centring lives in the glyph positions produced by the
  // centred layout.
  EXPECT_DOUBLE_EQ(text[0]->transform.e, 0);
  EXPECT_DOUBLE_EQ(text[0]->transform.f, y);
  // Straight below by 4 % of the size, never sideways.
  EXPECT_DOUBLE_EQ(shadow[0]->transform.e, 0);
  // 11.2 is 4 % of the 280 font size.
  EXPECT_NEAR(shadow[0]->transform.f - y, 11.2, 1e-9);
  // The default shadow is black at alpha byte 115.
  EXPECT_EQ(solid(shadow[0]->brush), hex(0x000000, 115));
  EXPECT_EQ(solid(text[0]->brush), hex(0xfafaf9));
  EXPECT_EQ(text[0]->font_size, 280.0f);
  // The line fits and is centred by the layout.
  EXPECT_GT(text[0]->glyphs[0].x, 100.0f);
}

// Only time_sec feeds the text; duration, progress and frame are set to odd values to show they
// change nothing.
TEST(BigClockRender, TextDependsOnTheTimeOnly) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{0, "0:00.00"}, {-4, "0:00.00"}, {NAN, "0:00.00"}, {INFINITY, "0:00.00"}, {59.999, "0:59.99"},
               {60, "1:00.00"}, {3600, "60:00.00"}, {3599.99, "59:59.98"}};
  for (const auto& c : cases) {
    Frame f;
    f.time_sec = c.t;
    f.duration_sec = 5;
    f.progress = 1;
    f.frame = 99;
    render::Scene s = render_tv("big-clock", {}, f);
    auto g = all_of<GlyphsCmd>(s);
    // The second half of the glyph commands is the visible text; the first half is the shadow.
    std::vector<const GlyphsCmd*> text(g.begin() + g.size() / 2, g.end());
    EXPECT_EQ(glyph_ids(text), glyph_ids(lay(c.text, "anton", 280, 0.9f, -8.4f, false, 1920, Alignment::Center)))
        << c.t;
  }
}

TEST(BigClockRender, OffsetsAlphaAndFallbacks) {
  // yOffset 0 centres the box; -50 puts its middle on the top edge.
  for (double off : {0.0, -50.0, 50.0}) {
    render::Scene s = render_tv("big-clock", {{"yOffset", off}});
    // The last glyph command belongs to the text run, not the shadow.
    const auto& text = *all_of<GlyphsCmd>(s).back();
    const TextLayout l = lay("0:00.00", "anton", 280, 0.9f, -8.4f, false, 1920, Alignment::Center);
    // The box middle is 540 plus yOffset percent of the height: -50 gives 0, 50 gives 1080.
    EXPECT_DOUBLE_EQ(text.transform.f + l.height / 2, 540 + off / 100 * 1080) << off;
  }
  // A zero strength still draws the shadow, transparent.
  render::Scene s = render_tv("big-clock", {{"shadowAlpha", 0}});
  // Command 0 is the first shadow glyph run.
  EXPECT_EQ(solid(at<GlyphsCmd>(s, 0).brush).a, 0.0f);
  // Unparsable colours: black text, a black shadow at the configured strength.
  json raw = normalised("big-clock");
  // Five hex digits cannot be parsed as a colour.
  raw["textColor"] = "#12345";
  raw["shadowColor"] = "red";
  // A strength of 2 is expected to come out as alpha byte 255, so values above 1 are clamped to
  // full opacity.
  raw["shadowAlpha"] = 2;
  s = render_raw("big-clock", raw);
  EXPECT_EQ(solid(at<GlyphsCmd>(s, 0).brush), hex(0, 255));
  EXPECT_EQ(solid(all_of<GlyphsCmd>(s).back()->brush), hex(0));
  // Too wide for the frame: not centred, it starts at the left edge.
  Frame narrow;
  narrow.width = 640;
  narrow.height = 360;
  // At size 600 the line is wider than the 640 frame, so centring is dropped and the first glyph
  // lands near x = 0.
  s = render_tv("big-clock", {{"size", 600}}, narrow);
  EXPECT_LT(std::fabs(all_of<GlyphsCmd>(s).back()->glyphs[0].x), 60.0f);
}

// ---- Minimal Corner ---------------------------------------------------------------------------

TEST(MinimalCornerRender, TimecodeAndHairlineBottomRight) {
  Frame f;
  // Elapsed 65.4 s and duration 200 s give "1:05.40  /  3:20.00", with two spaces each side of the
  // slash.
  f.time_sec = 65.4;
  f.duration_sec = 200;
  f.progress = 0.25;
  render::Scene s = render_tv("minimal-corner", {}, f);
  const TextLayout l = lay("1:05.40  /  3:20.00", "montserrat", 32, 1.1f, 0.02f * 32.0f, false, 1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  EXPECT_EQ(glyph_ids(g), glyph_ids(l));
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 2u);
  // The last two commands are the track line and then the progress line over it.
  EXPECT_EQ(kinds(s).substr(kinds(s).size() - 2), "FF");
  // The margin is 4 % of the 1920 width.
  const double m = 76.8;
  const double x = 1920 - m - l.width;
  // The text box reserves 10 px under the text: an 8 px gap and the 2 px progress line.
  const double y = 1080 - m - (l.height + 10);
  EXPECT_DOUBLE_EQ(g[0]->transform.e, x);
  EXPECT_DOUBLE_EQ(g[0]->transform.f, y);
  EXPECT_EQ(solid(g[0]->brush), hex(0xf5f5f4));
  // The line starts 8 px below the text's bottom.
  const double yb = y + l.height + 8;
  EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{x, yb, x + l.width, yb + 2}));
  EXPECT_EQ(solid(fills[0]->brush), hex(0xa8a29e, 51));
  // The progress line covers progress × text width: 0.25 here.
  EXPECT_EQ(std::get<Rect>(fills[1]->shape), (Rect{x, yb, x + 0.25 * l.width, yb + 2}));
  EXPECT_EQ(solid(fills[1]->brush), hex(0xf59e0b));
  // The progress line ends m above the bottom edge.
  EXPECT_NEAR(yb + 2, 1080 - m, 1e-9);
}

TEST(MinimalCornerRender, OptionsAndPositions) {
  Frame f;
  f.time_sec = 65.4;
  // 3725 s is 62:05, so minutes run past 59 in the duration too.
  f.duration_sec = 3725;
  const TextLayout l = lay("1:05  /  62:05", "montserrat", 32, 1.1f, 0.64f, false, 1920, Alignment::Start);
  // Without hundredths and without the line: the text moves down by the reserve.
  render::Scene on = render_tv("minimal-corner", {{"showCentis", false}}, f);
  render::Scene off = render_tv("minimal-corner", {{"showCentis", false}, {"showProgress", false}}, f);
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(off)), glyph_ids(l));
  EXPECT_TRUE(all_of<FillCmd>(off).empty());
  // With no progress line the 10 px reserve is dropped, so a bottom placement moves the text down
  // by exactly 10.
  EXPECT_DOUBLE_EQ(all_of<GlyphsCmd>(off)[0]->transform.f - all_of<GlyphsCmd>(on)[0]->transform.f, 10);
  // A top placement does not move.
  render::Scene t_on = render_tv("minimal-corner", {{"position", "top-left"}}, f);
  render::Scene t_off = render_tv("minimal-corner", {{"position", "top-left"}, {"showProgress", false}}, f);
  // In a top placement the reserve hangs below the text, so the text stays at the margin either
  // way.
  EXPECT_EQ(all_of<GlyphsCmd>(t_on)[0]->transform, Affine::translate(76.8, 76.8));
  EXPECT_EQ(all_of<GlyphsCmd>(t_off)[0]->transform, Affine::translate(76.8, 76.8));
  // Progress 0 and past 1.
  f.progress = 0;
  auto fills = all_of<FillCmd>(render_tv("minimal-corner", {}, f));
  // Progress 0 gives a zero-width line that is still drawn.
  EXPECT_EQ(std::get<Rect>(fills[1]->shape).width(), 0);
  f.progress = 1.7;
  fills = all_of<FillCmd>(render_tv("minimal-corner", {}, f));
  // Progress above 1 is clamped, so the progress line matches the full track.
  EXPECT_EQ(std::get<Rect>(fills[1]->shape), std::get<Rect>(fills[0]->shape));
  // No position (raw): centred at the bottom.
  json raw = normalised("minimal-corner");
  raw.erase("position");
  // Invalid dim and accent colours fall back to black; the dim line keeps its alpha byte 51.
  raw["dimColor"] = "nope";
  raw["accent"] = 7;
  render::Scene s = render_raw("minimal-corner", raw, f);
  // Normalised defaults show hundredths, so the centred width is measured on the longer text.
  const TextLayout full = lay("1:05.40  /  62:05.00", "montserrat", 32, 1.1f, 0.64f, false, 1920, Alignment::Start);
  EXPECT_DOUBLE_EQ(all_of<GlyphsCmd>(s)[0]->transform.e, (1920 - full.width) / 2);
  fills = all_of<FillCmd>(s);
  EXPECT_EQ(solid(fills[0]->brush), hex(0, 51));
  EXPECT_EQ(solid(fills[1]->brush), hex(0));
}

// ---- Cinematic Bar ----------------------------------------------------------------------------

TEST(CinematicBarRender, BottomBarTextsDotAndLine) {
  Frame f;
  // 65.9 s shows "1:05": whole seconds, truncated.
  f.time_sec = 65.9;
  f.duration_sec = 222;
  f.progress = 0.5;
  render::Scene s = render_tv("cinematic-bar", {}, f);
  // The bar is painted first, under the dot, line and texts.
  EXPECT_EQ(kinds(s).front(), 'F');
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 4u);
  // A 96 px bar along the bottom edge.
  EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{0, 984, 1920, 1080}));
  EXPECT_EQ(solid(fills[0]->brush), hex(0x0a0608));
  // The dot sits at the horizontal centre and on the bar's vertical centre, 984 + 48 = 1032.
  EXPECT_EQ(std::get<render::Circle>(fills[1]->shape), (render::Circle{{960, 1032}, 4}));
  EXPECT_EQ(solid(fills[1]->brush), hex(0xf59e0b));
  // The line runs along the bar's upper edge, inside it.
  EXPECT_EQ(std::get<Rect>(fills[2]->shape), (Rect{0, 984, 1920, 987}));
  EXPECT_EQ(solid(fills[2]->brush), hex(0xfafaf9, 31));
  // Progress 0.5 fills half of the 1920 width.
  EXPECT_EQ(std::get<Rect>(fills[3]->shape), (Rect{0, 984, 960, 987}));

  const float S = 32;
  // Spacing is computed in double and narrowed to float so the expected layout matches the
  // renderer's.
  const float spacing = static_cast<float>(0.3 * 32.0);
  // The uppercase flag is set as the renderer sets it; digits and colons are unchanged by it.
  const TextLayout e = lay("1:05", "montserrat", S, 1, spacing, true, 1920, Alignment::Start);
  const TextLayout t = lay("3:42", "montserrat", S, 1, spacing, true, 1920, Alignment::Start);
  auto g = all_of<GlyphsCmd>(s);
  const size_t ne = glyph_ids(e).size();
  // Elapsed glyphs come first, then the total, in one sequence.
  EXPECT_EQ(glyph_ids(g), [&] {
    auto v = glyph_ids(e);
    auto w = glyph_ids(t);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  }());
  // The elapsed text is inset 0.6 of the 96 bar height, 57.6 px, and centred vertically on 1032.
  EXPECT_EQ(g.front()->transform, Affine::translate(0.6 * 96, 1032 - 0.5 * e.height));
  EXPECT_EQ(solid(g.front()->brush), hex(0xfafaf9));
  // The total is right-aligned to the same 57.6 px inset.
  EXPECT_EQ(g.back()->transform, Affine::translate(1920 - 0.6 * 96 - t.width, 1032 - 0.5 * t.height));
  EXPECT_NEAR(g.back()->transform.e + t.width, 1920 - 57.6, 1e-9);
  EXPECT_EQ(solid(g.back()->brush), hex(0xa8a29e));
  EXPECT_GT(ne, 0u);
}

TEST(CinematicBarRender, TopForAnythingButBottomAndNoLineWhenOff) {
  // Only the exact string "bottom" gives a bottom bar; a capitalised value, an empty string and
  // null all draw at the top.
  for (json edge : {json("top"), json("Bottom"), json(""), json(nullptr)}) {
    // Raw settings: normalisation would turn the odd values into the default.
    json raw = normalised("cinematic-bar");
    raw["edge"] = edge;
    render::Scene s = render_raw("cinematic-bar", raw);
    auto fills = all_of<FillCmd>(s);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(std::get<Rect>(fills[0]->shape), (Rect{0, 0, 1920, 96})) << edge;
    // Along the lower edge of a top bar.
    EXPECT_EQ(std::get<Rect>(fills[2]->shape), (Rect{0, 93, 1920, 96})) << edge;
    // The default frame has progress 0, so the progress line has no width.
    EXPECT_EQ(std::get<Rect>(fills[3]->shape).width(), 0);
  }
  // Without progress only the bar and the dot remain.
  render::Scene s = render_tv("cinematic-bar", {{"showProgress", false}});
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<render::Circle>(fills[1]->shape));
  // Whole seconds, truncated; a zero duration shows 0:00.
  Frame f;
  // 3599.99 s truncates to 59:59, and a zero duration reads 0:00.
  f.time_sec = 3599.99;
  f.duration_sec = 0;
  s = render_tv("cinematic-bar", {}, f);
  const float spacing = static_cast<float>(0.3 * 32.0);
  auto want = glyph_ids(lay("59:59", "montserrat", 32, 1, spacing, true, 1920, Alignment::Start));
  auto zero = glyph_ids(lay("0:00", "montserrat", 32, 1, spacing, true, 1920, Alignment::Start));
  want.insert(want.end(), zero.begin(), zero.end());
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(s)), want);
}

// ---- Flip Clock ------------------------------------------------------------------------------

TEST(FlipClockRender, CardsGlyphsAndTotal) {
  Frame f;
  // Time 0 shows "00:00"; the 222 s total reads "/ 03:42" with two-digit minutes.
  f.time_sec = 0;
  f.duration_sec = 222;
  render::Scene s = render_tv("flip-clock", {}, f);
  // card + digit, card + digit, colon glyph, card + digit, card + digit, total
  EXPECT_EQ(kinds(s).substr(0, 5), "FGFGG");
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 4u);
  // The total line is 0.18 of the 120 card height, 21.6, with spacing a quarter of that.
  const TextLayout total = lay("/ 03:42", "anton", 0.18f * 120, 1, 0.25f * static_cast<float>(0.18 * 120), false,
                               1920, Alignment::Center);
  // The row is 4 × 80 cards, a 32 px colon cell and 4 gaps of 8: 384 wide, centred from (1920 -
  // 384) / 2 = 768.
  const double x0 = 768;
  // The block above the bottom margin is the card, a gap of 0.08 × 120 and the total line.
  const double y0 = 1080 - 76.8 - (120 + 0.08 * 120 + total.height);
  // Card pitch is 88; after the second card the colon cell of 32 plus a gap shifts the third card
  // to 984.
  const double xs[] = {768, 856, 984, 1072};
  for (size_t i = 0; i < 4; ++i) {
    const auto& rr = std::get<render::RoundedRect>(fills[i]->shape);
    EXPECT_NEAR(rr.rect.x0, xs[i], 1e-9) << i;
    EXPECT_NEAR(rr.rect.x1, xs[i] + 80, 1e-9) << i;
    EXPECT_NEAR(rr.rect.y0, y0, 1e-9);
    EXPECT_NEAR(rr.rect.y1, y0 + 120, 1e-9);
    EXPECT_EQ(rr.radii, (std::array<double, 4>{8, 8, 8, 8}));
    const auto& grad = std::get<render::LinearGradient>(fills[i]->brush);
    EXPECT_EQ(grad.start, (render::Point{0, y0}));
    EXPECT_EQ(grad.end, (render::Point{0, y0 + 120}));
    const Color card = hex(0x18181b), seam = hex(0x000000);
    // Duplicated stop positions give hard edges: a thin black seam from 0.495 to 0.505 across the
    // middle of each card.
    EXPECT_EQ(grad.stops, (std::vector<render::ColorStop>{
                              {0, card}, {0.495f, card}, {0.495f, seam}, {0.505f, seam}, {0.505f, card}, {1, card}}));
  }
  auto g = all_of<GlyphsCmd>(s);
  // The colon sits in its own narrower cell, drawn like a digit.
  const TextLayout colon = lay(":", "anton", 0.78f * 120, 1, 0, false, 32, Alignment::Center);
  ASSERT_EQ(g.size(), 6u);
  const GlyphsCmd* colon_cmd = g[2];
  EXPECT_EQ(glyph_ids({colon_cmd}), glyph_ids(colon));
  // The colon cell starts at 856 + 88 = 944 and is centred on the card's middle, y0 + 60.
  EXPECT_EQ(colon_cmd->transform, Affine::translate(944, y0 + 60 - colon.height / 2));
  EXPECT_EQ(glyph_ids({g.back()}), glyph_ids(total));
  // x0 + 192 is the row centre; the centred layout already centres on 960, so the shift is the
  // difference, 0 here.
  EXPECT_EQ(g.back()->transform, Affine::translate(x0 + 192 - 960, y0 + 120 + 0.08 * 120));
  EXPECT_EQ(solid(g.back()->brush), hex(0xfbbf24));
  EXPECT_EQ(solid(g.front()->brush), hex(0xfafaf9));
}

TEST(FlipClockRender, HundredMinutesAddACardAndRadiusIsLimited) {
  Frame f;
  // 6000 s is 100 minutes, which needs a third minute digit.
  f.time_sec = 6000;
  render::Scene s = render_tv("flip-clock", {}, f);
  auto fills = all_of<FillCmd>(s);
  ASSERT_EQ(fills.size(), 5u);
  // 5 x 80 + 0.4 x 80 + 5 x 8 wide, centred.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, (1920 - 472) / 2.0, 1e-9);
  // Two frames within one second are identical.
  f.time_sec = 61.2;
  // 61.2 s and 61.9 s both fall in second 61, so the digits match.
  render::Scene a = render_tv("flip-clock", {}, f);
  f.time_sec = 61.9;
  render::Scene b = render_tv("flip-clock", {}, f);
  EXPECT_EQ(glyph_ids(all_of<GlyphsCmd>(a)), glyph_ids(all_of<GlyphsCmd>(b)));
  // Half the smaller side caps the corner radius (raw settings below the schema range).
  json raw = normalised("flip-clock");
  raw["cardW"] = 200;
  raw["cardH"] = 30;
  s = render_raw("flip-clock", raw);
  // A 30 px tall card caps the radius at 15.
  EXPECT_EQ(std::get<render::RoundedRect>(all_of<FillCmd>(s)[0]->shape).radii[0], 15);
  // "top-right": the row's right edge 0.04 W from the frame's right edge.
  s = render_tv("flip-clock", {{"position", "top-right"}});
  fills = all_of<FillCmd>(s);
  // The last card's right edge and top both sit at the 76.8 margin.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills.back()->shape).rect.x1, 1920 - 76.8, 1e-9);
  EXPECT_NEAR(std::get<render::RoundedRect>(fills.back()->shape).rect.y0, 76.8, 1e-9);
}

// ---- Nixie Tubes -----------------------------------------------------------------------------

TEST(NixieTubesRender, TubesHaloAndColonDots) {
  Frame f;
  f.time_sec = 65.9;
  render::Scene s = render_tv("nixie-tubes", {}, f);
  // Four 84 px tubes, a colon cell 0.3 of a tube wide and 4 gaps of 10 between the five cells.
  const double row = 4 * 84 + 0.3 * 84 + 4 * 10;
  const double x0 = (1920 - row) / 2;
  // The 130 px tubes rest on the bottom margin.
  const double y = 1080 - 76.8 - 130;
  auto fills = all_of<FillCmd>(s);
  // Two fills per tube, four per colon.
  ASSERT_EQ(fills.size(), 4 * 2 + 4u);
  const auto& glass = *fills[0];
  const auto& rr = std::get<render::RoundedRect>(glass.shape);
  EXPECT_NEAR(rr.rect.x0, x0, 1e-9);
  EXPECT_NEAR(rr.rect.y0, y, 1e-9);
  EXPECT_NEAR(rr.rect.y1, y + 130, 1e-9);
  // The tube radius is 0.3 of its width, 25.2.
  EXPECT_NEAR(rr.radii[0], 0.3 * 84, 1e-12);
  EXPECT_EQ(solid(glass.brush), hex(0x1c1917));
  const auto& inner = std::get<render::RadialGradient>(fills[1]->brush);
  EXPECT_EQ(fills[1]->shape, glass.shape);
  // The inner glow reaches half the tube width.
  EXPECT_NEAR(inner.end_radius, 42, 1e-12);
  EXPECT_EQ(inner.stops, (std::vector<render::ColorStop>{{0, hex(0xfb923c, 115)}, {1, hex(0xfb923c, 0)}}));

  // The colon (third character) glows without a tube.
  const double colon_x = x0 + 2 * (84 + 10);
  const auto& dot_glow = *fills[4];
  const auto& c = std::get<render::Circle>(dot_glow.shape);
  // Dots are centred in the 25.2 px colon cell, at 0.38 and 0.62 of the tube height.
  EXPECT_NEAR(c.center.x, colon_x + 0.15 * 84, 1e-9);
  EXPECT_NEAR(c.center.y, y + 0.38 * 130, 1e-9);
  EXPECT_NEAR(c.radius, 0.27 * 84, 1e-12);
  EXPECT_EQ(std::get<render::RadialGradient>(dot_glow.brush).stops,
            (std::vector<render::ColorStop>{{0, hex(0xfb923c)}, {1, hex(0xfb923c, 0)}}));
  // Each colon dot is a glow circle followed by a solid dot, so fills[6] is the lower glow.
  EXPECT_NEAR(std::get<render::Circle>(fills[5]->shape).radius, 0.09 * 84, 1e-12);
  EXPECT_EQ(solid(fills[5]->brush), hex(0xfb923c));
  EXPECT_NEAR(std::get<render::Circle>(fills[6]->shape).center.y, y + 0.62 * 130, 1e-9);

  // Per digit: six halo copies round a hexagon, then the digit.
  const TextLayout d0 = lay("0", "teko", static_cast<float>(0.7 * 130), 1, 0, false, 84, Alignment::Center);
  // The digit is centred on the tube's middle, y + 65.
  const double ty = y + 65 - d0.height / 2;
  std::vector<const GlyphsCmd*> first;
  // Collects the glyph commands that directly follow the first tube's two fills; variant
  // alternative 5 is taken here as the glyph command.
  for (size_t i = 2; i < s.commands().size() && s.commands()[i].index() == 5; ++i) first.push_back(&at<GlyphsCmd>(s, i));
  // The six halo copies and the digit may each span several glyph commands, so the run is split
  // into seven equal parts.
  const size_t per = first.size() / 7;
  ASSERT_EQ(first.size(), 7 * per);
  for (int i = 0; i < 6; ++i) {
    const auto* h = first[static_cast<size_t>(i) * per];
    const double a = i * 2 * std::numbers::pi / 6;
    // Halo copies are offset 0.02 × 130 = 2.6 px at 60° steps around the digit's own position.
    EXPECT_NEAR(h->transform.e, x0 + std::cos(a) * 0.02 * 130, 1e-9) << i;
    EXPECT_NEAR(h->transform.f, ty + std::sin(a) * 0.02 * 130, 1e-9) << i;
    EXPECT_EQ(solid(h->brush), hex(0xfb923c, 102));
  }
  // The digit itself is drawn last, unshifted, in the bright colour.
  EXPECT_EQ(first[6 * per]->transform, Affine::translate(x0, ty));
  EXPECT_EQ(solid(first[6 * per]->brush), hex(0xfed7aa));
  EXPECT_EQ(glyph_ids({first[6 * per]}), glyph_ids(d0));
}

TEST(NixieTubesRender, GrowsPastNinetyNineMinutesAndLimitsTheRadius) {
  Frame f;
  f.time_sec = 6000;
  auto fills = all_of<FillCmd>(render_tv("nixie-tubes", {}, f));
  // Five tubes at 100 minutes, the colon still four fills.
  ASSERT_EQ(fills.size(), 5 * 2 + 4u);
  const double row = 5 * 84 + 0.3 * 84 + 5 * 10;
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, (1920 - row) / 2, 1e-9);
  fills = all_of<FillCmd>(render_tv("nixie-tubes", {{"tubeW", 200}, {"tubeH", 40}, {"position", "top-left"}}));
  const auto& rr = std::get<render::RoundedRect>(fills[0]->shape);
  // A 40 px tall tube caps the radius at 20.
  EXPECT_EQ(rr.radii[0], 20);  // pill-shaped ends
  EXPECT_NEAR(rr.rect.x0, 76.8, 1e-9);
  EXPECT_NEAR(rr.rect.y0, 76.8, 1e-9);
}

// ---- Seven Segment ---------------------------------------------------------------------------

TEST(SevenSegRender, PanelAndLitSegments) {
  Frame f;
  f.time_sec = 65.9;  // 01:05
  render::Scene s = render_tv("seven-seg", {}, f);
  auto fills = all_of<FillCmd>(s);
  // One panel, seven segments for each of four digits and two colon dots.
  ASSERT_EQ(fills.size(), 1 + 4 * 7 + 2u);
  ASSERT_EQ(fills.size(), s.commands().size());
  const auto& panel = std::get<render::RoundedRect>(fills[0]->shape);
  // Panel 340.6 × 146: four 54 px digits, a 12.6 colon slot and four 14 gaps make 284.6, plus 28
  // padding each side.
  const double x = 1920 - 76.8 - 340.6, y = 1080 - 76.8 - 146;
  EXPECT_NEAR(panel.rect.x0, x, 1e-9);
  EXPECT_NEAR(panel.rect.x1, x + 340.6, 1e-9);
  EXPECT_NEAR(panel.rect.y0, y, 1e-9);
  EXPECT_NEAR(panel.rect.y1, y + 146, 1e-9);
  EXPECT_NEAR(panel.radii[0], 13.5, 1e-12);
  EXPECT_EQ(solid(fills[0]->brush), hex(0x1a0808));

  // Unlit segments keep the colour at alpha byte 20.
  const Color on = hex(0xef4444), off = hex(0xef4444, 20);  // round(0.08 x 255) = 20
  auto lit = [&](size_t digit) {
    std::string out;
    for (size_t k = 0; k < 7; ++k) {
      // Skips the panel, seven fills per digit, and the two colon fills once past the second
      // digit; digit 2 starts at 1 + 14 + 2 = 17.
      const size_t idx = 1 + digit * 7 + (digit >= 2 ? 2 : 0) + k;
      const Color c = solid(fills[idx]->brush);
      EXPECT_TRUE(c == on || c == off);
      out += c == on ? '1' : '0';
    }
    return out;
  };
  // top, upper left, upper right, middle, lower left, lower right, bottom
  EXPECT_EQ(lit(0), "1110111");
  EXPECT_EQ(lit(1), "0010010");
  EXPECT_EQ(lit(2), "1110111");
  EXPECT_EQ(lit(3), "1101011");
  // First digit's segments relative to (x + p, y + p), size 90: t = 9, dw = 54.
  const double cx = x + 28, cy = y + 28;
  // At size 90 the bar thickness is 9 and the digit width 54; the middle bar spans 40.5 to 49.5
  // around 45.
  const Rect want[] = {{9, 0, 45, 9},     {0, 9, 9, 40.5},   {45, 9, 54, 40.5},  {9, 40.5, 45, 49.5},
                       {0, 49.5, 9, 81},  {45, 49.5, 54, 81}, {9, 81, 45, 90}};
  for (size_t k = 0; k < 7; ++k) {
    const auto& rr = std::get<render::RoundedRect>(fills[1 + k]->shape);
    EXPECT_NEAR(rr.rect.x0, cx + want[k].x0, 1e-9) << k;
    EXPECT_NEAR(rr.rect.y0, cy + want[k].y0, 1e-9) << k;
    EXPECT_NEAR(rr.rect.x1, cx + want[k].x1, 1e-9) << k;
    EXPECT_NEAR(rr.rect.y1, cy + want[k].y1, 1e-9) << k;
    EXPECT_EQ(rr.radii[0], 2);
  }
  // The colon: two dots as wide as its slot.
  const auto& d1 = std::get<render::Circle>(fills[15]->shape);
  const auto& d2 = std::get<render::Circle>(fills[16]->shape);
  // The colon slot starts after two 68 px digit pitches; its centre is 6.3 further, the dot
  // radius.
  EXPECT_NEAR(d1.center.x, cx + 2 * (54 + 14) + 6.3, 1e-9);
  EXPECT_NEAR(d1.center.y, cy + 0.32 * 90, 1e-9);
  EXPECT_NEAR(d2.center.y, cy + 0.68 * 90, 1e-9);
  EXPECT_NEAR(d1.radius, 6.3, 1e-12);
  EXPECT_EQ(solid(fills[15]->brush), on);
}

TEST(SevenSegRender, DigitsOffAlphaAndSmallSizes) {
  // Every digit of the table, through times whose seconds show it.
  const char* want[] = {"1110111", "0010010", "1011101", "1011011", "0111010",
                        "1101011", "1101111", "1010010", "1111111", "1111011"};
  for (int d = 0; d < 10; ++d) {
    Frame f;
    f.time_sec = d;
    auto fills = all_of<FillCmd>(render_tv("seven-seg", {}, f));
    std::string got;
    // Reads the fourth digit, after 1 + 21 + 2 fills; at time d it is the units of the seconds.
    for (size_t k = 0; k < 7; ++k) got += solid(fills[1 + 3 * 7 + 2 + k]->brush).a == 1.0f ? '1' : '0';
    EXPECT_EQ(got, want[d]) << d;
  }
  struct Case {
    double off;
    float alpha;
  } cases[] = {{0, 0}, {0.4, 102 / 255.0f}, {0.08, 20 / 255.0f}};
  for (const auto& c : cases) {
    auto fills = all_of<FillCmd>(render_tv("seven-seg", {{"offAlpha", c.off}}));
    // fills[4] is the middle bar of the first digit, which is 0 at time 0.
    EXPECT_EQ(solid(fills[4]->brush).a, c.alpha) << c.off;  // the middle bar of a 0 is unlit
  }
  auto fills = all_of<FillCmd>(render_tv("seven-seg", {{"size", 20}}));
  // At size 20 the segment radius is 1.
  EXPECT_EQ(std::get<render::RoundedRect>(fills[1]->shape).radii[0], 1);
  // Five digits from 100 minutes on: the right-aligned panel grows leftwards.
  Frame f;
  f.time_sec = 6000;
  fills = all_of<FillCmd>(render_tv("seven-seg", {}, f));
  ASSERT_EQ(fills.size(), 1 + 5 * 7 + 2u);
  // The right edge stays at the margin, so the extra 54 px digit and 14 px gap extend the panel
  // left.
  EXPECT_NEAR(std::get<render::RoundedRect>(fills[0]->shape).rect.x0, 1920 - 76.8 - (284.6 + 54 + 14 + 56), 1e-9);
}

}  // namespace
}  // namespace melvox::component::tvtest

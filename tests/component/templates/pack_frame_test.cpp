// The shared frame of the pack templates: readers, placement, envelopes and beat clocks as
// tables, and what every pack member owes the frame (section lines, determinism).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "component/templates/pack_test_support.hpp"

namespace melvox::component {
namespace {

using namespace pack;
using testing::LineArgs;

// Each reader is lenient about the kind of value: a wrong kind or a missing key gives the reader's
// neutral value instead of failing.
TEST(PackFrameReaders, LenientByKind) {
  const json cfg = {{"i", 3},        {"u", 7u},          {"d", 0.25},        {"s", "12"},   {"b", true},
                    {"hex", "#0a0608"}, {"bare", "0A0608"}, {"short", "#fff"}, {"num", 255}, {"txt", "teko"}};
  struct {
    const char* key;
    double want;
  } numbers[] = {{"i", 3}, {"u", 7}, {"d", 0.25}, {"s", 0}, {"b", 0}, {"missing", 0}};
  // Only JSON numbers count: the string "12" and the value true both read as 0, like a missing
  // key.
  for (const auto& c : numbers) EXPECT_EQ(read_number(cfg, c.key), c.want) << c.key;

  const Rgba fallback{0.5f, 0.5f, 0.5f, 1};
  // Both six-digit forms, with or without "#" and in either letter case, parse to the bytes 10, 6,
  // 8.
  const Rgba want = render::Color::rgba8(10, 6, 8);
  struct {
    const char* key;
    Rgba want;
  } colours[] = {{"hex", want}, {"bare", want}, {"short", fallback}, {"num", fallback}, {"missing", fallback}};
  // The three-digit short form and a plain number fall back, just like a missing key.
  for (const auto& c : colours) EXPECT_EQ(read_color(cfg, c.key, fallback), c.want) << c.key;
  // Without an explicit fallback, the default is opaque black.
  EXPECT_EQ(read_color(cfg, "short"), kOpaqueBlack);

  EXPECT_TRUE(read_bool(cfg, "b"));
  // Only a real boolean reads as true; the integer 3 does not.
  EXPECT_FALSE(read_bool(cfg, "i"));
  EXPECT_FALSE(read_bool(cfg, "missing"));
  EXPECT_EQ(read_text(cfg, "txt"), "teko");
  // A value that is not a string reads as empty text.
  EXPECT_EQ(read_text(cfg, "i"), "");
  EXPECT_EQ(read_number(json::array(), "i"), 0);  // not an object at all
}

TEST(PackFrameQuantize, RoundsHalvesUpAndClamps) {
  const float step = 1.0f / 255.0f;
  struct {
    double v;
    int byte;
  } cases[] = {{0, 0},     {1, 255},   {0.5, 128},  {0.5 / 255, 1}, {0.49 / 255, 0}, {-0.3, 0},
               {1.7, 255}, {100.0 / 255, 100},      {std::numeric_limits<double>::quiet_NaN(), 0}};
  // v x 255 is rounded half up and clamped to 0..255, then returned as byte x (1/255) in float. So
  // 0.5 gives 127.5 → 128, 0.5/255 gives 1, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(quantize8(c.v), static_cast<float>(c.byte) * step) << c.v;
  // The step times the byte, not the byte over 255 (they differ in the last bit for some bytes).
  EXPECT_EQ(quantize8(3.0 / 255), 3.0f * step);
}

TEST(PackFrameHash, FractionOfTheAmplifiedSine) {
  // hash01 returns 0 at 0, stays in [0, 1) and is even.
  EXPECT_EQ(hash01(0), 0);
  for (double x : {1.0, -1.0, 0.13, 17.3, 1e4}) {
    const double h = hash01(x);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 1);
    EXPECT_EQ(h, hash01(-x)) << x;  // |sin| makes it even
  }
  // Pins one value so that any change to the formula shows up.
  EXPECT_NEAR(hash01(1), 0.5462073519520345, 1e-12);
}

TEST(PackFramePlacement, SizeAndWrapByKindAndAspect) {
  struct {
    double scale;
    model::LineKind kind;
    uint32_t w, h;
    float size, wrap;
  } cases[] = {
      {1.0, model::LineKind::Verse, 1920, 1080, 116, 1700},
      {1.0, model::LineKind::Chorus, 1920, 1080, 140, 1700},
      {1.0, model::LineKind::Adlib, 1920, 1080, 170, 1700},
      {1.0, model::LineKind::Verse, 1000, 1000, static_cast<float>(116 * 0.86), 872},
      {1.0, model::LineKind::Verse, 1080, 1920, static_cast<float>(116 * 0.74), 1000},
      {1.0, model::LineKind::Verse, 1000, 0, 116, 780},
      {1.6, model::LineKind::Chorus, 1080, 1920, static_cast<float>(1.6 * 140 * 0.74), 1000},
      {0.5, model::LineKind::Verse, 100, 100, static_cast<float>(0.5 * 116 * 0.86), 1},  // never below 1 px
      {1.0, model::LineKind::Verse, 0, 0, 116, 1},
  };
  for (const auto& c : cases) {
    // The aspect class drives both the size factor and the wrap width. A 1000 x 0 canvas sizes its
    // text unscaled, like 1920 x 1080.
    const AspectClass cls = aspect_class(c.w, c.h);
    EXPECT_EQ(line_font_size(c.scale, c.kind, cls), c.size) << c.w << "x" << c.h;
    // The wrap width never drops below 1 px, even on a 0 x 0 canvas.
    EXPECT_EQ(line_wrap_width(c.w, cls), c.wrap) << c.w << "x" << c.h;
  }
  // A member's own size factor joins the product before the single-precision cast.
  EXPECT_EQ(line_font_size(1.6, model::LineKind::Adlib, AspectClass::Square, 0.55),
            static_cast<float>(1.6 * 170 * 0.86 * 0.55));
  EXPECT_EQ(line_font_size(1.0, model::LineKind::Verse, AspectClass::Landscape, 0.55), static_cast<float>(116 * 0.55));
}

TEST(PackFramePlacement, BlockIsCentredOnTheCanvas) {
  const json cfg = {{"font", "bebas"}, {"uppercase", true}, {"fontScale", 1.2}};
  LineArgs a;
  a.text = "centre me";
  a.kind = model::LineKind::Chorus;
  a.width = 640;
  a.height = 360;
  // Line height 1.1 and letter spacing of 0.05 x font size, matching the reference layout below.
  const testing::Placed p = testing::place(cfg, a, 1.1f, 0.05f);
  // fontScale 1.2 times the chorus base of 140; a 640 x 360 canvas adds no aspect factor.
  const float size = static_cast<float>(1.2 * 140);
  const TextLayout want = layout_text(testing::fonts(), "centre me", "bebas", size, 1.1f, 0.05f * size, true, 420,
                                      Alignment::Center);
  EXPECT_EQ(p.block.font_size, size);
  EXPECT_EQ(p.block.width, 420);
  EXPECT_EQ(p.block.height, want.height);
  // Centred horizontally: (640 - 420) / 2 = 110.
  EXPECT_EQ(p.block.x, 110);
  // The block's vertical centre lands on the canvas middle, 360 / 2.
  EXPECT_DOUBLE_EQ(p.block.y + p.block.height / 2, 180);
  ASSERT_EQ(p.glyphs.size(), collect_glyph_runs(want).size());
  EXPECT_EQ(p.glyphs[0].x, collect_glyph_runs(want)[0].x);
  // Upper-cased: the glyph of "C", not of "c".
  const TextLayout lower = layout_text(testing::fonts(), "centre me", "bebas", size, 1.1f, 0.05f * size, false, 420,
                                       Alignment::Center);
  EXPECT_EQ(p.glyphs[0].glyph_id, collect_glyph_runs(want)[0].glyph_id);
  EXPECT_NE(p.glyphs[0].glyph_id, collect_glyph_runs(lower)[0].glyph_id);
}

// For a 100-frame line at k = 0.82, the table stays 0 through frame 82, then rises linearly to 1
// at frame 100: (91 - 82) / 18 = 0.5.
TEST(PackFrameEnvelopes, ExitRamp) {
  struct {
    double f, len, k, want;
  } cases[] = {
      {0, 100, 0.82, 0},          {81, 100, 0.82, 0},      {82, 100, 0.82, 0},
      {91, 100, 0.82, 0.5},       {99, 100, 0.82, 17.0 / 18}, {100, 100, 0.82, 1},
      {101, 100, 0.82, 1},        {0, 1, 0.82, 0},         {9, 10, 0.84, 1.0 / 2},
      {0, 1, 1.0, 0},  // e = len: no division by zero
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(exit_envelope(c.f, c.len, c.k), c.want) << c.f << "/" << c.len;
}

// A verse timeline line that starts at 0 and lasts the given number of frames.
TimelineLine verse(uint32_t frames) { return TimelineLine{"l", "x", 0, frames, model::LineKind::Verse}; }

// The settle is a third of the line, clamped into [1, 18]: 10 frames give 3.33, 54 and 300 give
// 18, and 1 and 2 give 1.
TEST(PackFrameEnvelopes, LineSpringSettlesInAThirdOfTheLine) {
  const json cfg = json::object();
  struct {
    uint32_t frames;
    double settle;
  } cases[] = {{1, 1}, {2, 1}, {10, 10.0 / 3}, {54, 18}, {300, 18}};
  for (const auto& c : cases) {
    const TimelineLine line = verse(c.frames);
    for (uint32_t f : {0u, 1u, 2u, 5u}) {
      LineContext ctx{line, cfg, testing::fonts(), f, c.frames, 15.0f, 30, 640, 360};
      // The shared entry spring is {1, 16, 150} at 30 fps with that settle, whatever the frame.
      EXPECT_EQ(line_entry_spring(ctx), spring(f, 30, {1, 16, 150, false}, c.settle)) << c.frames << " " << f;
    }
  }
  // A one-frame line: nothing at its only frame.
  const TimelineLine one = verse(1);
  LineContext ctx{one, cfg, testing::fonts(), 0, 1, 15.0f, 30, 640, 360};
  EXPECT_EQ(line_entry_spring(ctx), 0);
  EXPECT_EQ(line_envelope(ctx, 0.82), 0);
}

TEST(PackFrameEnvelopes, GlyphSpringStartsOnItsTurn) {
  const json cfg = json::object();
  const TimelineLine line = verse(90);
  const SpringConfig sc{1, 14, 200, false};
  LineContext ctx{line, cfg, testing::fonts(), 6, 90, 15.0f, 30, 640, 360};
  struct {
    size_t i;
    double stagger;
    std::optional<double> want;
  } cases[] = {
      {0, 1.4, spring(6, 30, sc, 12)},   {4, 1.4, spring(6 - 1.4 * 4, 30, sc, 12)},
      {5, 1.4, std::nullopt},            {4, 1.5, spring(0, 30, sc, 12)},  // exactly on its turn: 0
      {40, 0, spring(6, 30, sc, 12)},    // stagger 0: all together
  };
  // Glyph i starts at frame stagger x i and gives nullopt before that. Glyph 5 at stagger 1.4
  // would start at frame 7, so it is still waiting. Exactly on its turn (6 - 1.5 x 4 = 0), a glyph
  // gives the spring value at 0, not nullopt.
  for (const auto& c : cases) EXPECT_EQ(glyph_entry_spring(ctx, c.i, c.stagger, sc, 12), c.want) << c.i;
}

TEST(PackFrameEnvelopes, EntryAlphaBounds) {
  struct {
    double s, lo, hi, want;
  } cases[] = {{-0.1, 0, 0.6, 0}, {0, 0, 0.6, 0},     {0.3, 0, 0.6, 0.5}, {0.6, 0, 0.6, 1},
               {1.3, 0, 0.6, 1},  {0, -0.2, 0.2, 0.5}, {0.2, -0.2, 0.2, 1}, {0, -0.3, 0.1, 0.75}};
  // (s - lo) / (hi - lo), clamped into [0, 1]: s = 0 between -0.3 and 0.1 gives 0.3 / 0.4 = 0.75.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(entry_alpha(c.s, c.lo, c.hi), c.want) << c.s;
}

TEST(PackFrameBeat, PhasePositionPulse) {
  const double pi = std::numbers::pi;
  struct {
    uint32_t f;
    float fpb;
    double phase, position, pulse2;
  } cases[] = {
      {0, 15, 0, 0, 1},
      {5, 20, 2 * pi * 5 / 20, 0.25, 0.5625},
      {30, 20, 2 * pi * 30 / 20, 0.5, 0.25},  // phase is not wrapped
      {7, 0.5f, 2 * pi * 7, 0, 1},             // below one frame per beat counts as 1
      {7, 0, 2 * pi * 7, 0, 1},
      {3, 1, 2 * pi * 3, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(beat_phase(c.f, c.fpb), c.phase) << c.f << " @ " << c.fpb;
    EXPECT_DOUBLE_EQ(beat_position(c.f, c.fpb), c.position) << c.f << " @ " << c.fpb;
    // phase = 2 pi f / fpb, unwrapped; position = (f mod fpb) / fpb; the pulse with exponent 2 is
    // (1 - position)^2, so 5 of 20 frames gives 0.75^2 = 0.5625. An fpb below 1 counts as 1, so
    // every frame is a beat.
    EXPECT_DOUBLE_EQ(beat_pulse(c.f, c.fpb, 2), c.pulse2) << c.f << " @ " << c.fpb;
  }
}

// ---------------------------------------------------------------- every pack member

bool is_pack_member(const std::string& id) {
  // rfind with start position 0 can only match at the start, so this is a prefix test.
  for (const char* prefix : {"k-", "im-", "gl-", "ne-", "mi-", "wv-", "d3-", "pa-", "ci-", "ex-"}) {
    if (id.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(PackMembers, SectionLinesDrawOnlyTheSharedLabel) {
  size_t members = 0;
  for (const auto& t : all_templates()) {
    const std::string id = t->describe().id;
    if (!is_pack_member(id)) continue;
    ++members;
    // sectionColor is set so that the label's colour is part of what gets compared.
    const json cfg = testing::config_with(*t, {{"sectionColor", "#123456"}});
    for (uint32_t frame : {0u, 5u, 40u, 85u}) {
      LineArgs a;
      a.text = "Chorus";
      a.kind = model::LineKind::Section;
      a.frame = frame;
      // Every pack member must draw a section line exactly like the shared section label, at the
      // start, mid-line and near the end.
      EXPECT_EQ(testing::fingerprint(testing::render_line(*t, cfg, a)),
                testing::fingerprint(testing::section_label(cfg, a)))
          << id << " frame " << frame;
    }
  }
  // Guards against the loop matching no member and passing vacuously.
  EXPECT_GT(members, 0u);
}

// Any frame renders alone and the same way: a member keeps nothing between calls.
TEST(PackMembers, FramesAreAPureFunctionOfTheirContext) {
  for (const auto& t : all_templates()) {
    const std::string id = t->describe().id;
    if (!is_pack_member(id)) continue;
    const json cfg = testing::config_with(*t);
    LineArgs a;
    a.text = "Every frame alone";
    a.frames = 60;
    std::vector<std::string> first;
    for (uint32_t f : {0u, 3u, 11u, 29u, 58u}) {
      a.frame = f;
      first.push_back(testing::fingerprint(testing::render_line(*t, cfg, a)));
    }
    // Again in reverse order, with another line rendered in between.
    for (size_t k = first.size(); k-- > 0;) {
      LineArgs other = a;
      other.text = "something else";
      other.frame = 7;
      (void)testing::render_line(*t, cfg, other);
      // The same frame that produced first[k].
      a.frame = std::vector<uint32_t>{0, 3, 11, 29, 58}[k];
      EXPECT_EQ(testing::fingerprint(testing::render_line(*t, cfg, a)), first[k]) << id << " frame " << a.frame;
    }
    // first[3] is frame 29, the middle of the 60-frame line, where every member must draw
    // something.
    EXPECT_FALSE(first[3].empty()) << id << " draws nothing mid-line";
  }
}

}  // namespace
}  // namespace melvox::component

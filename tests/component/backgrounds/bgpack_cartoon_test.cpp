// The Cartoon pack: its catalogue, the speed floor, the caps that keep a frame cheap and the
// intensity rules each member calls out.
#include <gtest/gtest.h>

#include <cmath>

#include "bgpack_support.hpp"

namespace melvox::component::bgtest {
namespace {

// Rows follow the same layout as the Audio pack. Each control is written
// key|kind|label|group|default, and sliders add min|max|step.
const std::vector<CatalogueRow> kCartoon = {
    {"bg-car-halftone-pop", "Comic Halftone Pop", "Cartoon", "#ff3d7f",
     "mood:playful, mood:uplifting, energy:high, format:music, topic:retro",
     "A bold pop-art halftone dot field where every dot swells on the beat. Loud and comic-book.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgColor|color|Backdrop|Colors|#fff4cc; dotColor|color|Dots|Colors|#ff3d7f; dotColor2|color|Dots accent|Colors|#3d6bff; dotScale|slider|Dot size|Style|1|0.4|2|0.05; punch|slider|Beat punch|Motion|0.6|0|1|0.05"},
    {"bg-car-floating-bubbles", "Floating Bubbles", "Cartoon", "#7fe7ff",
     "mood:playful, mood:dreamy, energy:low, format:music, format:podcast, topic:nature",
     "Iridescent soap bubbles rise and wobble, giving an extra bob on every beat. Light and dreamy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; bgTop|color|Sky top|Colors|#bdf0ff; bgBottom|color|Sky bottom|Colors|#6fb7ff; bubbleA|color|Bubble tint A|Colors|#ffd6f5; bubbleB|color|Bubble tint B|Colors|#d6fff0; bob|slider|Beat bob|Motion|0.6|0|1|0.05; rise|slider|Rise speed|Motion|1|0.25|3|0.05"},
    {"bg-car-confetti-burst", "Confetti Burst", "Cartoon", "#ff5d8f",
     "mood:playful, mood:euphoric, energy:high, format:music, topic:party",
     "Bright paper confetti tumbles and spins down the screen with a fresh burst on every beat. Party-time.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#1d1140; c1|color|Confetti 1|Colors|#ff5d8f; c2|color|Confetti 2|Colors|#ffd43b; c3|color|Confetti 3|Colors|#4dd6ff; c4|color|Confetti 4|Colors|#7bff8f; fall|slider|Fall speed|Motion|1|0.25|3|0.05; spin|slider|Spin|Motion|1|0|3|0.05"},
    {"bg-car-doodle-squiggles", "Doodle Squiggles", "Cartoon", "#ff8a3d",
     "mood:playful, mood:warm, energy:mid, format:music, format:podcast, topic:study",
     "Hand-drawn wavy marker lines that wiggle and breathe in time with the tempo. Sketchbook fun.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; bgColor|color|Paper|Colors|#fffaf0; ink1|color|Ink 1|Colors|#ff8a3d; ink2|color|Ink 2|Colors|#3d8bff; ink3|color|Ink 3|Colors|#ff4d87; wiggle|slider|Wiggle|Motion|0.6|0|1|0.05; thickness|slider|Line weight|Style|1|0.4|2.5|0.05"},
    {"bg-car-candy-stripes", "Candy Stripes", "Cartoon", "#ff5470",
     "mood:playful, mood:uplifting, energy:mid, format:music, topic:retro",
     "Diagonal candy-cane stripes scroll smoothly and jump forward a notch on each beat. Sweet and snappy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.6|0|1|0.05; c1|color|Stripe 1|Colors|#ff5470; c2|color|Stripe 2|Colors|#fff0f3; c3|color|Stripe 3|Colors|#5ad1ff; stripeW|slider|Stripe width|Style|1|0.4|2.5|0.05; scroll|slider|Scroll|Motion|1|0|3|0.05; jump|slider|Beat jump|Motion|0.5|0|1|0.05"},
    {"bg-car-bouncing-blobs", "Bouncing Blobs", "Cartoon", "#ff79c6",
     "mood:playful, mood:uplifting, energy:high, format:music, topic:party",
     "A row of cute jelly blobs squashing and springing up on every beat. Bouncy and adorable.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgTop|color|Sky top|Colors|#3a2a6b; bgBottom|color|Floor|Colors|#1a1240; blobA|color|Blob A|Colors|#ff79c6; blobB|color|Blob B|Colors|#8be9fd; blobC|color|Blob C|Colors|#ffd866; bounce|slider|Bounce height|Motion|0.7|0|1|0.05; squash|slider|Squash|Motion|0.5|0|1|0.05"},
    {"bg-car-polka-bounce", "Polka Dot Bounce", "Cartoon", "#ff477e",
     "mood:playful, mood:nostalgic, energy:mid, format:music, topic:retro",
     "A neat grid of polka dots scale-bouncing in rolling beat patterns. Retro and rhythmic.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.8|0|1|0.05; bgColor|color|Backdrop|Colors|#ffe66d; dotA|color|Dot A|Colors|#ff477e; dotB|color|Dot B|Colors|#2ec4b6; grid|slider|Grid density|Style|1|0.5|2|0.1; bounce|slider|Bounce|Motion|0.7|0|1|0.05"},
    {"bg-car-comic-starburst", "Comic Starburst", "Cartoon", "#ffde59",
     "mood:playful, mood:aggressive, energy:high, format:music, topic:retro",
     "Cartoon POW! star bursts pop into view on the beat over a comic radial-ray backdrop. Explosive.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.9|0|1|0.05; bgColor|color|Backdrop|Colors|#1a1a2e; rayColor|color|Rays|Colors|#3a2d6b; starA|color|Burst A|Colors|#ffde59; starB|color|Burst B|Colors|#ff5e7e; outline|color|Outline|Colors|#1a1a2e; pop|slider|Pop punch|Motion|0.8|0|1|0.05"},
    {"bg-car-cloud-bobble", "Cloud Bobble", "Cartoon", "#ffffff",
     "mood:calm, mood:playful, energy:low, format:music, format:podcast, topic:nature",
     "Puffy cartoon clouds drift across a sunny sky, bobbing gently up and down with the tempo. Cosy.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.5|0|1|0.05; skyTop|color|Sky top|Colors|#7ec8ff; skyBottom|color|Sky bottom|Colors|#cdeeff; cloud|color|Cloud|Colors|#ffffff; cloudShade|color|Cloud shade|Colors|#d7ecff; drift|slider|Drift speed|Motion|1|0|3|0.05; bob|slider|Bob|Motion|0.6|0|1|0.05"},
    {"bg-car-shape-rain", "Shape Rain", "Cartoon", "#ff6b9d",
     "mood:playful, mood:romantic, energy:mid, format:music, topic:love",
     "Cute hearts, stars and circles rain down, falling faster the busier the beat. Sweet and lively.",
     "speed|slider|Tempo speed|Motion|1|0.25|4|0.25; intensity|slider|Intensity|Motion|0.7|0|1|0.05; bgTop|color|Backdrop top|Colors|#2b1b53; bgBottom|color|Backdrop bottom|Colors|#10204a; s1|color|Shape 1|Colors|#ff6b9d; s2|color|Shape 2|Colors|#ffd166; s3|color|Shape 3|Colors|#6bf0ff; fall|slider|Fall speed|Motion|1|0.25|3|0.05; beatBoost|slider|Beat boost|Motion|0.5|0|1|0.05"},
};

TEST(PackCartoon, CatalogueEntriesAndSchemasInRegistryOrder) { expect_catalogue(kCartoon); }

// Unlike Audio's floor of 0.25, Cartoon speed 0 draws like 0.01 at frames 0, 45 and 777. So the
// floor here sits below the slider minimum.
TEST(PackCartoon, SpeedZeroCountsAsOneHundredth) {
  for (const auto& id : ids_of(kCartoon)) {
    SCOPED_TRACE(id);
    const Subject sub(id);
    for (uint32_t frame : {0u, 45u, 777u})
      EXPECT_EQ(fingerprint(sub.draw(sub.with({{"speed", 0}}), {frame, 10.0f})),
                fingerprint(sub.draw(sub.with({{"speed", 0.01}}), {frame, 10.0f})));
  }
}

// Counts circle-shaped fills over the whole scene, with no layer bounds.
size_t circles(const render::Scene& s) {
  size_t n = 0;
  for (const auto& f : all_of<render::FillCmd>(s)) n += std::holds_alternative<render::Circle>(f.shape);
  return n;
}

TEST(PackCartoon, GridsAndStripesStopAtTheirCaps) {
  const Subject halftone("bg-car-halftone-pop");
  // A 4000 by 20 frame would need thousands of cells, but the halftone stops at 60 by 5 circles at
  // most.
  EXPECT_LE(circles(halftone.at({0, 10.0f, 4000, 20})), 60u * 5u);
  // For example, on 64 by 36 with 8 px cells there are 64/8 = 8 columns and ceil(36/8) = 5 rows.
  // Each gains 2, giving 10 × 7 = 70 circles.
  EXPECT_EQ(circles(halftone.at({0, 10.0f, 64, 36})), (8u + 2u) * (5u + 2u));  // cells held at 8 px
  const Subject polka("bg-car-polka-bounce");
  // A 20 px height gives 2 rows of 10 px cells. With columns capped at 40 and 3 circles per dot,
  // that is 240.
  EXPECT_EQ(circles(polka.at({0, 10.0f, 4000, 20})), 2u * 40u * 3u);  // 10 px cells, 40 columns at most
  const Subject stripes("bg-car-candy-stripes");
  // An 8000 px width would want 180 stripes. One in three is skipped, leaving 120, with one fill
  // before and one after them.
  EXPECT_EQ(count_of<render::FillCmd>(stripes.at({0, 10.0f, 8000, 10})), 1u + 120u + 1u);  // 180, a third skipped
  // On a small canvas the pitch stays at 6: ceil(1.5 * 100 / 6) + 4 = 29 stripes, 19 drawn.
  EXPECT_EQ(count_of<render::FillCmd>(stripes.at({0, 10.0f, 64, 36})), 1u + 19u + 1u);
}

TEST(PackCartoon, HalftoneRestsWithoutIntensity) {
  const Subject sub("bg-car-halftone-pop");
  const json calm = sub.with({{"intensity", 0}});
  // With intensity 0, frames 0 and 7 fingerprint alike. At the default intensity they differ, so
  // intensity is the whole of the motion.
  EXPECT_EQ(fingerprint(sub.draw(calm, {0})), fingerprint(sub.draw(calm, {7})));
  EXPECT_NE(fingerprint(sub.at({0})), fingerprint(sub.at({7})));
  // Every seventh diagonal takes the accent.
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // Command 2 falls on an accent diagonal and takes dotColor2. Command 3 takes the main dot
  // colour.
  EXPECT_EQ(solid(fill(s, 2).brush), rgb(0x3d, 0x6b, 0xff));
  EXPECT_EQ(solid(fill(s, 3).brush), rgb(0xff, 0x3d, 0x7f));
}

TEST(PackCartoon, BubblesAndConfettiSizeFactorsWithoutIntensity) {
  const Subject bubbles("bg-car-floating-bubbles");
  const render::Scene b = bubbles.draw(bubbles.with({{"intensity", 0}}), {0, 10.0f, 160, 90});
  // With intensity 0 the layer at command 2 uses the Normal blend mix.
  EXPECT_EQ(cmd<render::PushLayerCmd>(b, 2).blend.mix, render::Mix::Normal);
  // Bubbles are stepped three commands apart from command 3, and the last command is left out.
  for (size_t i = 3; i + 1 < b.commands().size(); i += 3) {
    const auto& body = fill(b, i);
    const double R = std::get<render::Circle>(body.shape).radius;
    // For example, at intensity 0 the radius lies between 2 × 0.9 × 0.6 = 1.08 and 9 × 0.9 × 0.6 =
    // 4.86.
    EXPECT_GE(R, 2 * 0.9 * 0.6 - 1e-9);
    EXPECT_LE(R, 9 * 0.9 * 0.6 + 1e-9);
    const auto& g = brush_of<render::RadialGradient>(body);
    // Each body's gradient is concentric and ends exactly at the body's radius.
    EXPECT_EQ(g.start_center, g.end_center);
    EXPECT_EQ(g.end_radius, R);
  }
  const Subject confetti("bg-car-confetti-burst");
  const json calm = confetti.with({{"intensity", 0}, {"fall", 1}});
  // No kick at the beat: the beat frame and the frame after differ only by the fall.
  const render::Scene bits = confetti.draw(calm, {0, 10.0f, 160, 90});
  const auto& bit = fill(bits, 2);
  // The first piece's x translation equals element_hash(0, 3) × 160. At frame 0 with no intensity,
  // nothing is added to its hashed position.
  EXPECT_NEAR(bit.transform.e, bgpack::element_hash(0, 3) * 160, 1e-9);
  // The default confetti draws 150 pieces, between 2 fills before them and 1 after.
  EXPECT_EQ(count_of<render::FillCmd>(confetti.at()), 2u + 150u + 1u);
}

TEST(PackCartoon, DoodleLinesAreElevenPolylines) {
  const Subject sub("bg-car-doodle-squiggles");
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // Every line must be one of 11 strokes.
  ASSERT_EQ(count_of<render::StrokeCmd>(s), 11u);
  for (size_t i : indices_of<render::StrokeCmd>(s)) {
    const auto& p = std::get<render::BezPath>(stroke_at(s, i).shape);
    // Each line has 49 points and is left open, never closed.
    EXPECT_EQ(p.points.size(), 49u);
    EXPECT_NE(p.verbs.back(), render::PathVerb::Close);
    // Width never drops below 0.8 × 1.5 = 1.2.
    EXPECT_GE(stroke_at(s, i).style.width, 0.8 * 1.5);
  }
  EXPECT_EQ(s.commands().size(), 12u);  // paper and lines, no vignette
}

TEST(PackCartoon, BlobsRestSquashedWithoutBounce) {
  const Subject sub("bg-car-bouncing-blobs");
  const render::Scene s = sub.draw(sub.with({{"bounce", 0}, {"squash", 0.5}}), {5, 10.0f, 160, 90});
  // Per blob: shadow, body, two eyes of two discs.
  ASSERT_EQ(s.commands().size(), 2u + 9u * 6u);
  const auto& body = fill(s, 3);
  const double r = std::get<render::Circle>(body.shape).radius;
  // For example, squash 0.5 gives sy = 1 − 0.15 = 0.85. The x scale is 1/0.85 ≈ 1.176, so the
  // blob's area is kept.
  const double sy = 1 - 0.3 * 0.5;
  EXPECT_NEAR(body.transform.d, sy, 1e-12);
  EXPECT_NEAR(body.transform.a, 1 / sy, 1e-12);
  // The body rests on a floor at 0.82 of the height: 73.8 − r on a 90 px frame.
  EXPECT_NEAR(body.transform.f, 0.82 * 90 - r, 1e-9);
  // The gradient stays in frame coordinates: brush transform times body transform is the identity.
  ASSERT_TRUE(body.brush_transform.has_value());
  // Multiplying the body transform by the brush transform must give the identity. So squash does
  // not stretch the gradient.
  const render::Affine id = body.transform * *body.brush_transform;
  EXPECT_NEAR(id.a, 1, 1e-12);
  EXPECT_NEAR(id.e, 0, 1e-9);
  EXPECT_NEAR(id.f, 0, 1e-9);
}

TEST(PackCartoon, StarburstBurstsAreLayeredStars) {
  const Subject sub("bg-car-comic-starburst");
  const render::Scene s = sub.at({40, 10.0f, 160, 90});
  const size_t fills = count_of<render::FillCmd>(s);
  // After the backdrop, 12 rays and a final fill, the remaining fills come in threes, one trio per
  // burst.
  ASSERT_EQ((fills - 1 - 12 - 1) % 3, 0u);
  // Bursts start at command 13, and each is outline, body and an inner star.
  for (size_t i = 13; i + 1 < s.commands().size(); i += 3) {
    const auto& outline = std::get<render::BezPath>(fill(s, i).shape);
    // Each star tip uses two points, an outer and an inner one. So tips is half the outline's
    // point count, between 9 and 12.
    const size_t tips = outline.points.size() / 2;
    EXPECT_GE(tips, 9u);
    EXPECT_LE(tips, 12u);
    EXPECT_EQ(std::get<render::BezPath>(fill(s, i + 2).shape).points.size(), 2 * tips);
    // The outline and body of a burst share one alpha, so they fade together.
    EXPECT_EQ(solid(fill(s, i).brush).a, solid(fill(s, i + 1).brush).a);
  }
  // An unparsable outline is black.
  const render::Scene bad = sub.draw(sub.with({{"outline", "#12"}}), {40, 10.0f, 160, 90});
  // Frame 40 may show no burst. The check runs only when a burst's outline at command 13 exists.
  if (count_of<render::FillCmd>(bad) > 14) {
    EXPECT_EQ(solid(fill(bad, 13).brush).with_alpha(1), bgpack::kBlack);
  }
}

TEST(PackCartoon, CloudsHoldStillWithoutDriftOrBob) {
  const Subject sub("bg-car-cloud-bobble");
  const json still = sub.with({{"drift", 0}, {"bob", 0}});
  // Without drift or bob, frames 0 and 123 fingerprint alike.
  EXPECT_EQ(fingerprint(sub.draw(still, {0})), fingerprint(sub.draw(still, {123})));
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  // Nine clouds of ten fills each follow 3 other fills.
  EXPECT_EQ(count_of<render::FillCmd>(s), 2u + 1u + 9u * 10u);
  // Command 3 is a shaded puff at alpha 230.
  EXPECT_EQ(solid(fill(s, 3).brush), rgb(0xd7, 0xec, 0xff, a8(230)));
}

TEST(PackCartoon, ShapeRainCyclesHeartsStarsAndBalls) {
  const Subject sub("bg-car-shape-rain");
  const render::Scene s = sub.at({0, 10.0f, 160, 90});
  const auto& heart = fill(s, 2);
  const auto& path = std::get<render::BezPath>(heart.shape);
  // The heart is two cubic halves from one start point, closed.
  EXPECT_EQ(path.verbs, (std::vector<render::PathVerb>{render::PathVerb::Move, render::PathVerb::Cubic,
                                                        render::PathVerb::Cubic, render::PathVerb::Close}));
  // Commands 2, 3 and 4 follow the cycle of heart, star and ball. The star's 10 points are 5 outer
  // and 5 inner tips.
  EXPECT_EQ(std::get<render::BezPath>(fill(s, 3).shape).points.size(), 10u);  // five-point star
  EXPECT_TRUE(std::holds_alternative<render::Circle>(fill(s, 4).shape));
  // 120 shapes fill the default frame, counted as 90 and 30, between 2 fills before and 1 after.
  EXPECT_EQ(count_of<render::FillCmd>(s), 2u + 90u + 30u + 1u);
}

}  // namespace
}  // namespace melvox::component::bgtest

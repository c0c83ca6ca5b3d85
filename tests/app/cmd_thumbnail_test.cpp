// Thumbnails and stills: decoded back from their data URLs and files.
#include <png.h>

#include "app/thumbnails.hpp"
#include "app_fixture.hpp"
#include "util/base64.hpp"

#include <fstream>

namespace melvox::app_test {
namespace {

// A decoded picture. A zero size with empty rgba means decoding failed.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// libpng's simplified API reads the header first. Setting format to RGBA before finishing makes
// libpng convert to 4 bytes per pixel. PNG_IMAGE_SIZE sizes the buffer for that format, and a row
// stride of 0 means tightly packed rows.
Picture decode_png(const std::vector<uint8_t>& bytes) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // A header that does not parse returns the empty picture.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // A failed read returns a fresh empty picture, dropping the half-filled buffer.
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return {};
  p.width = image.width;
  p.height = image.height;
  return p;
}

// Checks the data URL prefix, then base64-decodes the rest. A failed decode records a test failure
// and gives an empty picture.
Picture decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(url.substr(0, prefix.size()), prefix);
  auto bytes = base64_decode(url.substr(prefix.size()));
  EXPECT_TRUE(bytes);
  return bytes ? decode_png(*bytes) : Picture{};
}

// Fraction of pixels that are not black: something was drawn.
double lit(const Picture& p) {
  size_t n = 0;
  // A pixel counts when the bitwise OR of its three colour bytes exceeds 16. For example, (0, 17,
  // 0) counts and (0, 0, 0) does not. Alpha is skipped.
  for (size_t i = 0; i < p.rgba.size(); i += 4) n += (p.rgba[i] | p.rgba[i + 1] | p.rgba[i + 2]) > 16;
  // An empty picture answers 0 instead of dividing by zero.
  return p.rgba.empty() ? 0 : static_cast<double>(n) / (p.rgba.size() / 4);
}

using ThumbnailCommands = AppFixture;

TEST_F(ThumbnailCommands, ComponentThumbnailsAreHeldToTheirSizeLimits) {
  struct Case {
    json args;
    uint32_t width, height;
  } cases[] = {{{{"kind", "background"}, {"id", "ember-glow"}}, 480, 270},
               {{{"kind", "template"}, {"id", "letter-dance"}, {"width", 10}, {"height", nullptr}}, 64, 270},
               {{{"kind", "time-visual"}, {"id", "big-clock"}, {"width", 5000}, {"height", 100}}, 1920, 100}};
  for (const auto& c : cases) {
    Answer a = call("render_thumbnail", c.args);
    ASSERT_EQ(a.index(), 0u) << std::get<1>(a);
    Picture p = decode_data_url(std::get<0>(a).get<std::string>());
    EXPECT_EQ(p.width, c.width) << c.args.dump();
    EXPECT_EQ(p.height, c.height) << c.args.dump();
    // More than 1% of pixels must be lit, so blank output fails.
    EXPECT_GT(lit(p), 0.01) << c.args.dump();
  }
}

TEST(ComponentSample, KindsSwapInOnlyTheirComponent) {
  auto t = app::component_sample_project("template", "no-such-template", 480, 270);
  // A template sample is shown at frame 34, with one "Lyrics" line. The requested template id is
  // swapped in even when it is unknown.
  EXPECT_EQ(t.frame_hint, 34u);
  ASSERT_EQ(t.project.lines.size(), 1u);
  EXPECT_EQ(t.project.lines[0].text, "Lyrics");
  EXPECT_EQ(t.project.template_id, "no-such-template");
  auto tv = app::component_sample_project("time-visual", "big-clock", 480, 270);
  // A time-visual sample is shown at frame 1800 and has no lines.
  EXPECT_EQ(tv.frame_hint, 1800u);
  EXPECT_TRUE(tv.project.lines.empty());
  // "timeVisual" is not a recognised kind. It falls to the plain sample: frame 30, time visual
  // "none" and a 100 s song.
  auto other = app::component_sample_project("timeVisual", "big-clock", 480, 270);
  EXPECT_EQ(other.frame_hint, 30u);
  EXPECT_EQ(other.project.time_visual_id, "none");
  EXPECT_EQ(other.project.audio->duration_sec, 100.0);
}

TEST_F(ThumbnailCommands, PreviewUsesItsOwnSizeAndExportTheProjectsSize) {
  json project = new_project_value();
  project["width"] = 160;
  project["height"] = 90;
  project["title"] = "Hello";
  // A width of 0 is raised to the 64 minimum, and the height of 72 is kept.
  Answer a = call("thumbnail_preview", {{"project", project}, {"frame", 1000}, {"width", 0}, {"height", 72}});
  ASSERT_EQ(a.index(), 0u) << std::get<1>(a);
  Picture preview = decode_data_url(std::get<0>(a).get<std::string>());
  EXPECT_EQ(preview.width, 64u);
  EXPECT_EQ(preview.height, 72u);

  const auto out = dir / "still.png";
  // A still export uses the project's own 160x90, since no size is passed.
  EXPECT_EQ(ok("export_thumbnail_cmd", {{"project", project}, {"frame", 40}, {"outPath", out.string()}}), out.string());
  Picture still = decode_png(file_bytes(out));
  EXPECT_EQ(still.width, 160u);
  EXPECT_EQ(still.height, 90u);
  EXPECT_GT(lit(still), 0.01);

  const std::string e =
      err("export_thumbnail_cmd", {{"project", project}, {"frame", 0}, {"outPath", (dir / "no/such/dir/x.png").string()}});
  // A missing parent folder answers the system's error text.
  EXPECT_EQ(e, "No such file or directory");

  // A still is never written into the store it comes from.
  for (const auto& target : {dir / "store" / "projects.db", assets() / "song.png"}) {
    // Both the database and a path inside the asset folder must be refused by prefix.
    const std::string refused = err("export_thumbnail_cmd", {{"project", project}, {"frame", 0}, {"outPath", target.string()}});
    EXPECT_EQ(refused.rfind("refusing to write ", 0), 0u) << refused;
  }
  // The refusal created nothing in the asset folder.
  EXPECT_FALSE(std::filesystem::exists(assets() / "song.png"));
}

TEST_F(ThumbnailCommands, ABackdropFileThatIsGoneIsNoErrorButNeedsTheStore) {
  json project = new_project_value();
  project["width"] = 96;
  project["height"] = 54;
  project["backgroundVideo"] = {{"name", "b.png"}, {"assetId", "gone.png"}, {"durationSec", 0.0},
                                {"width", 8},      {"height", 8},           {"kind", "image"}};
  json args = {{"project", project}, {"frame", 0}, {"width", 96}, {"height", 54}};
  // The backdrop's file is absent, yet the preview still succeeds.
  EXPECT_EQ(call("thumbnail_preview", args).index(), 0u);

  // A file that exists but does not decode fails the thumbnail.
  std::ofstream(assets() / "gone.png") << "not a picture";
  EXPECT_FALSE(err("thumbnail_preview", args).empty());

  // A fresh AppState whose store was never opened.
  app::AppState closed;
  app::Dispatcher d(closed, nullptr);
  std::promise<Answer> p;
  // invoke answers through the callback. The promise makes the test wait whichever thread calls
  // it.
  d.invoke("thumbnail_preview", args, [&](Answer a) { p.set_value(std::move(a)); });
  Answer a = p.get_future().get();
  ASSERT_EQ(a.index(), 1u);
  EXPECT_EQ(std::get<1>(a), "project store not initialized");
}

}  // namespace
}  // namespace melvox::app_test

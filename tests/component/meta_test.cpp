/*
 * Pins the JSON forms of component metadata and descriptors, and checks the "none" time visual's
 * descriptor and its empty render. The compact and pretty forms keep members in declaration order
 * and leave out optional members that are unset, while tags always appear. The value form from
 * to_json_value sorts object keys but still equals the parsed compact form. Descriptors here are
 * built from a meta, a schema made with the field builders, and default_config of that schema.
 */
#include <gtest/gtest.h>

#include "component/meta.hpp"
#include "component/registry.hpp"

namespace melvox::component {
namespace {

// make fills only id, name and description, so category, accent and previewText are left out of
// the output, while tags is written as an empty array.
TEST(ComponentMetaJson, MakeAloneHasOnlyRequiredKeys) {
  ComponentMeta m = ComponentMeta::make("background-video", "Video backdrop", "A looped user video behind the lyrics.");
  EXPECT_EQ(to_compact_json(m),
            R"({"id":"background-video","name":"Video backdrop","description":"A looped user video behind the lyrics.","tags":[]})");
}

// Builds a descriptor with every optional meta member set and a two-field schema; the colour field
// is appended first, so the schema lists textColor then fontScale.
ComponentDescriptor small_descriptor() {
  ComponentMeta m = ComponentMeta::make("k-demo", "Demo", "A demo.");
  m.category = "Kinetic";
  m.accent = "#ff3366";
  m.preview_text = "POP";
  m.tags = {"mood:playful", "energy:high"};
  // Slider arguments as the expected JSON shows them: key, label, default 1, min 0.5, max 1.6,
  // step 0.05, then group.
  ConfigSchema s{slider_field(color_field({}, "textColor", "Text", "#ffffff", "Colors"), "fontScale", "Size", 1, 0.5,
                              1.6, 0.05, "Type")};
  // default_config keys come out sorted (fontScale before textColor), not in schema order.
  json d = default_config(s);
  return ComponentDescriptor{m, s, d};
}

TEST(ComponentDescriptorJson, CompactPrettyAndValueForms) {
  ComponentDescriptor d = small_descriptor();
  EXPECT_EQ(to_compact_json(d),
            R"({"meta":{"id":"k-demo","name":"Demo","description":"A demo.","category":"Kinetic","accent":"#ff3366",)"
            R"("previewText":"POP","tags":["mood:playful","energy:high"]},"schema":{"fields":[)"
            R"({"key":"textColor","control":"color","label":"Text","group":"Colors","default":"#ffffff"},)"
            R"({"key":"fontScale","control":"slider","label":"Size","group":"Type","min":0.5,"max":1.6,"step":0.05,"default":1.0}]},)"
            R"("defaultConfig":{"fontScale":1.0,"textColor":"#ffffff"}})");
  EXPECT_EQ(to_pretty_json(d.meta),
            "{\n"
            "  \"id\": \"k-demo\",\n"
            "  \"name\": \"Demo\",\n"
            "  \"description\": \"A demo.\",\n"
            "  \"category\": \"Kinetic\",\n"
            "  \"accent\": \"#ff3366\",\n"
            "  \"previewText\": \"POP\",\n"
            "  \"tags\": [\n"
            "    \"mood:playful\",\n"
            "    \"energy:high\"\n"
            "  ]\n"
            "}");
  // The value form has the same members, keys sorted at every level.
  json v = to_json_value(d);
  // Parsing the compact form must give the same value, so the two forms differ only in key order.
  EXPECT_EQ(v, json::parse(to_compact_json(d)));
  EXPECT_EQ(dump_compact(v["meta"]),
            R"({"accent":"#ff3366","category":"Kinetic","description":"A demo.","id":"k-demo","name":"Demo","previewText":"POP","tags":["mood:playful","energy:high"]})");
  // "defaultConfig" sorts before "meta" and "schema", so the sorted dump starts with it; 17 is the
  // length of the prefix {"defaultConfig":.
  EXPECT_EQ(dump_compact(v).substr(0, 17), R"({"defaultConfig":)");
}

// The "none" entry must describe itself with no fields and an empty default config, and render
// must add nothing to the scene.
TEST(NoneTimeVisual, DescribesItselfAndDrawsNothing) {
  auto none = find_component(all_time_visuals(), "none");
  ASSERT_TRUE(none);
  std::vector<std::unique_ptr<TimeVisual>> one;
  one.push_back(std::move(none));
  // list_descriptors takes a list of owned components, so the found entry is moved into a
  // one-element list.
  auto descriptors = list_descriptors(one);
  ASSERT_EQ(descriptors.size(), 1u);
  EXPECT_EQ(to_compact_json(descriptors[0]),
            R"({"meta":{"id":"none","name":"None","description":"No time overlay.","category":"Minimal",)"
            R"("tags":["mood:calm","energy:low","format:music","format:podcast"]},"schema":{"fields":[]},"defaultConfig":{}})");
  render::Scene scene;
  json cfg = json::object();
  // "none" never touches the fonts; any storage stands in for the registry.
  alignas(std::max_align_t) static unsigned char fonts_storage[64];
  FrameContext ctx{cfg, *reinterpret_cast<FontRegistry*>(fonts_storage), 1.0, 10.0, 0.1, 64, 36, 30, 30, 15.0f};
  one[0]->render(scene, ctx);
  // Any command added by render would make the scene non-empty and fail here.
  EXPECT_TRUE(scene.empty());
}

}  // namespace
}  // namespace melvox::component

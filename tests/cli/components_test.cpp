// components list/show and set: the printed catalogue and strict settings.
#include <gtest/gtest.h>

#include "cli/cli_fixture.hpp"
#include "component/config.hpp"
#include "component/meta.hpp"
#include "component/registry.hpp"
#include "util/json.hpp"

namespace melvox::testing {
namespace {

using component::ComponentDescriptor;
using component::ControlKind;

// The three kinds in the order the CLI prints them: template, background, timevisual. The tests
// build their expected output from this order.
std::vector<std::pair<std::string, std::vector<ComponentDescriptor>>> catalogue() {
  return {{"template", component::describe_all_templates()},
          {"background", component::describe_all_backgrounds()},
          {"timevisual", component::describe_all_time_visuals()}};
}

// A component with a slider whose range leaves room off its step, for the validation cases.
struct SliderPick {
  std::string kind;
  ComponentDescriptor descriptor;
  component::ConfigField field;
};
// Returns the first slider, in catalogue order, with min, max and step all set and a range wider
// than one step. Then min + step/3 lies inside the range but off the step grid. Returns nullopt if
// no registered component has one.
std::optional<SliderPick> pick_slider() {
  for (auto& [kind, list] : catalogue())
    for (auto& d : list)
      for (auto& f : d.schema.fields)
        if (f.control == ControlKind::Slider && f.min && f.max && f.step && *f.max - *f.min > *f.step)
          return SliderPick{kind, d, f};
  return std::nullopt;
}

class ComponentsCli : public CliTest {};

TEST_F(ComponentsCli, ListTable) {
  auto r = cli({"components", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string expected;
  for (const auto& [kind, list] : catalogue())
    for (const auto& d : list) {
      std::string tags;
      // Tags are joined with single spaces, with no trailing space.
      for (size_t i = 0; i < d.meta.tags.size(); ++i) tags += (i ? " " : "") + d.meta.tags[i];
      expected += kind + "  " + d.meta.id + "  " + d.meta.name + "  [" + tags + "]\n";
    }
  EXPECT_EQ(r.out, expected);
  EXPECT_NE(r.out.find("timevisual  none  None  ["), std::string::npos);
  // The store is never opened for listings.
  EXPECT_FALSE(std::filesystem::exists(root.path / "store"));
}

// JSON output is a single line: the only newline is the final one. Keys are sorted, so each
// descriptor starts with "defaultConfig", and the full listing orders background, template,
// timevisual. "hud" is accepted as the time-visual kind.
TEST_F(ComponentsCli, ListJsonIsCompactWithSortedKeys) {
  auto r = cli({"components", "list", "--kind", "hud", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  EXPECT_EQ(r.out.rfind("{\"timevisual\":[{\"defaultConfig\":", 0), 0u) << r.out.substr(0, 80);
  json expected = json::object();
  json list = json::array();
  for (const auto& d : component::describe_all_time_visuals()) list.push_back(component::to_json_value(d));
  expected["timevisual"] = list;
  EXPECT_EQ(r.out, dump_compact(expected) + "\n");

  auto all = cli({"components", "list", "--json"});
  ASSERT_EQ(all.code, 0);
  auto parsed = json::parse(all.out);
  EXPECT_EQ(parsed.size(), 3u);
  EXPECT_EQ(all.out.rfind("{\"background\":", 0), 0u);
  EXPECT_LT(all.out.find("\"template\":"), all.out.find("\"timevisual\":"));

  // Kind names are case sensitive, so "Template" is refused and nothing goes to stdout.
  auto bad = cli({"components", "list", "--kind", "Template"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "error: unknown kind `Template` (valid: template, background, timevisual)\n");
}

TEST_F(ComponentsCli, Show) {
  auto cat = catalogue();
  // Uses the first template; if none are registered, it falls back to the first time visual. The
  // plural "templates" and "time-visuals" are accepted as kind aliases, while error messages
  // always use the singular kind name.
  const auto& d = cat[0].second.empty() ? cat[2].second.at(0) : cat[0].second.at(0);
  const std::string kind = cat[0].second.empty() ? "timevisual" : "templates";
  auto r = cli({"components", "show", kind, d.meta.id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, component::to_pretty_json(d) + "\n");
  EXPECT_EQ(r.out.rfind("{\n  \"meta\": {\n    \"id\": ", 0), 0u);

  auto wrong = cli({"components", "show", "template", "ember-glow"});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(wrong.err, "error: no template with id `ember-glow`\n");
  auto hud = cli({"components", "show", "time-visuals", "no-such"});
  EXPECT_EQ(hud.err, "error: no timevisual with id `no-such`\n");
}

TEST_F(ComponentsCli, SetStoresDefaultsOrValidatedConfig) {
  auto pick = pick_slider();
  if (!pick) GTEST_SKIP() << "no component with a slider registered yet";
  const std::string id = new_project();
  // Maps the CLI kind to the project's JSON key prefix; time visuals use camel case, so their
  // fields are timeVisualId and timeVisualConfig.
  const std::string kind_field = pick->kind == "template"     ? "template"
                                 : pick->kind == "background" ? "background"
                                                              : "timeVisual";
  // With no --config, the component's default config is stored.
  auto r = cli({"set", pick->kind, pick->descriptor.meta.id, "--project", id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "set " + pick->kind + " = " + pick->descriptor.meta.id + " on " + id + "\n");
  auto doc = json::parse(show(id));
  EXPECT_EQ(doc[kind_field + "Id"], pick->descriptor.meta.id);
  EXPECT_EQ(doc[kind_field + "Config"], pick->descriptor.default_config);

  // A value off the step is stored unchanged; the rest take their defaults.
  const double off_step = *pick->field.min + *pick->field.step / 3.0;
  json cfg = json::object();
  cfg[pick->field.key] = off_step;
  auto r2 = cli({"set", pick->kind, pick->descriptor.meta.id, "--project", id, "--config", cfg.dump()});
  ASSERT_EQ(r2.code, 0) << r2.err;
  auto stored = json::parse(show(id))[kind_field + "Config"];
  EXPECT_EQ(stored[pick->field.key].get<double>(), off_step);
  // The stored config has as many keys as the defaults, so keys missing from --config are filled
  // in rather than dropped.
  EXPECT_EQ(stored.size(), pick->descriptor.default_config.size());

  // Setting another kind leaves this one alone.
  auto none = cli({"set", "hud", "none", "--project", id});
  ASSERT_EQ(none.code, 0) << none.err;
  // `set hud none` replaces the time visual, so the comparison only holds when the picked
  // component is of another kind.
  if (pick->kind != "timevisual") {
    EXPECT_EQ(json::parse(show(id))[kind_field + "Config"], stored);
  }
}

// The validation report names numbers in their shortest decimal form, also past 2^53.
TEST_F(ComponentsCli, ReportShowsShortestNumbers) {
  const std::string id = new_project();
  // 1e23 has no exact double, so a naive print shows a long nearby integer. The report must print
  // the shortest decimal that reads back as the same double, which is 1 followed by 23 zeros.
  auto r = cli({"set", "template", "letter-dance", "--project", id, "--config", R"({"fontScale":1e23})"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("  - field `fontScale`: 100000000000000000000000 is above the maximum 1.6\n"),
            std::string::npos)
      << r.err;
}

TEST_F(ComponentsCli, SetRejectsBeforeTouchingTheStore) {
  auto pick = pick_slider();
  if (!pick) GTEST_SKIP() << "no component with a slider registered yet";
  const std::string id = new_project();
  const std::string before = show(id);
  const std::string& cid = pick->descriptor.meta.id;

  // One unknown key and one value 1000 above the maximum give exactly two problems. The expected
  // report is built from validate_config itself, so its wording isn't duplicated here.
  json cfg = json::object();
  cfg["zzz-unknown"] = 1;
  cfg[pick->field.key] = *pick->field.max + 1000.0;
  auto expected_problems = component::validate_config(pick->descriptor.schema, cfg);
  ASSERT_FALSE(expected_problems.has_value());
  ASSERT_EQ(expected_problems.error().size(), 2u);

  std::string expected = "error: invalid config for " + pick->kind + " `" + cid + "`:\n";
  for (const auto& p : expected_problems.error()) expected += "  - " + p + "\n";
  expected += "(see `melvox cli components show " + pick->kind + " " + cid + "` for the schema)\n";

  // Reported even for a project that does not exist; the unknown key comes first.
  for (const std::string& project : {id, std::string("nope")}) {
    auto r = cli({"set", pick->kind, cid, "--project", project, "--config", cfg.dump()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expected);
    auto lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("  - unknown field `zzz-unknown` (known fields: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("  - field `" + pick->field.key + "`: ", 0), 0u) << lines[2];
  }

  struct Bad {
    std::vector<std::string> args;
    std::string err_prefix;
  };
  // Each bad argument set must exit 1 with its own message prefix, and no raw JSON library
  // exception text may show through.
  const std::vector<Bad> bad = {
      {{"set", pick->kind, cid, "--project", id, "--config", "{\"a\":"}, "error: --config is not valid JSON: "},
      {{"set", pick->kind, cid, "--project", id, "--config", "[1]"},
       "error: invalid config for " + pick->kind + " `" + cid + "`:\n  - config must be a JSON object\n"},
      {{"set", "Template", cid, "--project", id}, "error: unknown kind `Template`"},
      {{"set", pick->kind, "no-such-id", "--project", id},
       "error: no " + pick->kind + " with id `no-such-id` (see `components list`)\n"},
      {{"set", "hud", "none", "--project", "nope"}, "error: project nope not found"},
  };
  for (const auto& b : bad) {
    auto r = cli(b.args);
    EXPECT_EQ(r.code, 1) << b.err_prefix;
    EXPECT_EQ(r.err.rfind(b.err_prefix, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("[json.exception"), std::string::npos);
  }
  // None of the refusals above changed the stored project.
  EXPECT_EQ(show(id), before);
}

}  // namespace
}  // namespace melvox::testing

/*
 * Describes the six backdrop settings as a schema of select and slider fields grouped under
 * Layout, Legibility and Animation overlay, and turns a project's raw JSON into a
 * media::BackdropConfig. The JSON is first normalised against that same schema, then each key is
 * read. The schema is rebuilt on each call, so the reader and every other caller see identical
 * fields.
 */
#include "engine/backdrop_settings.hpp"

#include "component/config.hpp"

namespace melvox::engine {

component::ConfigSchema backdrop_config_schema() {
  using namespace component;
  std::vector<ConfigField> f;
  f = select_field(std::move(f), "fit", "Fit", "cover", {{"cover", "Cover (fill)"}, {"contain", "Contain (fit)"}},
                   "Layout");
  f = slider_field(std::move(f), "scrim", "Dim", 0.35, 0.0, 0.9, 0.05, "Legibility");
  f = slider_field(std::move(f), "blur", "Blur", 0.0, 0.0, 40.0, 1.0, "Legibility");
  f = slider_field(std::move(f), "brightness", "Brightness", 1.0, 0.2, 1.5, 0.05, "Legibility");
  f = select_field(std::move(f), "blendMode", "Blend", "screen",
                   {{"normal", "Normal"},
                    {"screen", "Screen (lift)"},
                    {"multiply", "Multiply (darken)"},
                    {"overlay", "Overlay"},
                    {"soft-light", "Soft light"},
                    {"hard-light", "Hard light"},
                    {"lighten", "Lighten"},
                    {"darken", "Darken"},
                    {"difference", "Difference"}},
                   "Animation overlay");
  f = slider_field(std::move(f), "overlayOpacity", "Opacity", 1.0, 0.0, 1.0, 0.05, "Animation overlay");
  return ConfigSchema{std::move(f)};
}

media::BackdropConfig backdrop_config_from_json(const json& value) {
  json v = component::normalize_config(backdrop_config_schema(), value);
  // An absent or non-number key reads as 0.0, not as the schema's default.
  auto number = [&](const char* key) {
    auto it = v.find(key);
    return it != v.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  auto text = [&](const char* key) {
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  media::BackdropConfig c;
  // Only the exact string "contain" selects contain; any other value, or none, gives cover.
  c.contain = text("fit") == "contain";
  c.scrim = number("scrim");
  c.blur = number("blur");
  c.brightness = number("brightness");
  c.overlay_opacity = number("overlayOpacity");
  // A missing or non-string blendMode reaches blend_mode_from_str as an empty string.
  c.blend = media::blend_mode_from_str(text("blendMode"));
  return c;
}

}  // namespace melvox::engine

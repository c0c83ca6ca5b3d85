#pragma once
// Shared by the time-visual pack tests: the stand-alone fixture (fonts, render, recorded
// commands), a compact table form for catalogue entries and schemas, and scene queries.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "component/classic_backgrounds_support.hpp"
#include "component/classic_time_visuals_support.hpp"

namespace melvox::component::tvtest {

// One settings row as "control|key|label|group|default[|...]":
//   "slider|size|Size|Layout|150|70|360|1", "color|ringColor|Ring|Colors|#52525b",
//   "toggle|showText|Show timecode|Options|true", "select|edge|Edge|Layout|bottom|bottom=Bottom,top=Top";
// a select's options "pos" and "font" stand for the six positions and the eight fonts.
struct EntryWant {
  std::string id, name, description, accent;
  std::vector<std::string> tags;
  std::vector<std::string> fields;
};

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  return out;
}

inline std::vector<SelectOption> options_of(const std::string& text) {
  if (text == "pos")
    return {{"bottom-left", "Bottom left"}, {"bottom-right", "Bottom right"}, {"bottom-center", "Bottom center"},
            {"top-left", "Top left"},       {"top-right", "Top right"},       {"top-center", "Top center"}};
  if (text == "font")
    return {{"anton", "Anton"}, {"bebas", "Bebas Neue"},      {"oswald", "Oswald"},   {"archivo", "Archivo Black"},
            {"teko", "Teko"},   {"montserrat", "Montserrat"}, {"poppins", "Poppins"}, {"pacifico", "Pacifico"}};
  std::vector<SelectOption> out;
  for (const auto& pair : split(text, ',')) {
    const auto eq = pair.find('=');
    out.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
  }
  return out;
}

inline ConfigField field_of(const std::string& row) {
  const auto p = split(row, '|');
  ConfigField f;
  f.key = p.at(1);
  f.label = p.at(2);
  f.group = p.at(3);
  if (p[0] == "slider") {
    f.control = ControlKind::Slider;
    f.default_value = std::stod(p.at(4));
    f.min = std::stod(p.at(5));
    f.max = std::stod(p.at(6));
    f.step = std::stod(p.at(7));
  } else if (p[0] == "color") {
    f.control = ControlKind::Color;
    f.default_value = p.at(4);
  } else if (p[0] == "toggle") {
    f.control = ControlKind::Toggle;
    f.default_value = p.at(4) == "true";
  } else {
    f.control = ControlKind::Select;
    f.default_value = p.at(4);
    f.options = options_of(p.at(5));
  }
  return f;
}

// Every entry of a pack as written, in registry order right after `previous_id`.
inline void expect_pack(const std::vector<EntryWant>& pack, const std::string& category,
                        const std::string& previous_id) {
  auto list = all_time_visuals();
  size_t at = list.size();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->describe().id == previous_id) at = i + 1;
  ASSERT_LE(at + pack.size(), list.size()) << previous_id;
  for (size_t i = 0; i < pack.size(); ++i) {
    const EntryWant& want = pack[i];
    SCOPED_TRACE(want.id);
    const ComponentMeta m = list[at + i]->describe();
    EXPECT_EQ(m.id, want.id);
    EXPECT_EQ(m.name, want.name);
    EXPECT_EQ(m.description, want.description);
    EXPECT_EQ(m.category, category);
    EXPECT_EQ(m.accent, want.accent);
    EXPECT_FALSE(m.preview_text);
    EXPECT_EQ(m.tags, want.tags);
    const ConfigSchema s = list[at + i]->schema();
    ASSERT_EQ(s.fields.size(), want.fields.size());
    for (size_t k = 0; k < s.fields.size(); ++k) {
      SCOPED_TRACE(want.fields[k]);
      const ConfigField w = field_of(want.fields[k]);
      const ConfigField& f = s.fields[k];
      EXPECT_EQ(f.key, w.key);
      EXPECT_EQ(f.control, w.control);
      EXPECT_EQ(f.label, w.label);
      EXPECT_EQ(f.group, w.group);
      EXPECT_EQ(f.min, w.min);
      EXPECT_EQ(f.max, w.max);
      EXPECT_EQ(f.step, w.step);
      EXPECT_EQ(f.options, w.options);
      EXPECT_EQ(f.default_value, w.default_value);
    }
  }
}

// The text every glyph command of a scene draws, as one string per command, for glyphs of the
// ASCII range: the glyph ids of a laid-out reference text are compared instead of characters.
inline std::vector<uint32_t> ids_of_text(const std::string& text, const std::string& font, float size = 40) {
  return glyph_ids(layout_text(fonts(), text, font, size, 1.0f, 0.0f, false, 1e6f, Alignment::Start));
}

// True when some glyph command of the scene draws exactly the glyphs of `text` in `font`.
inline bool draws_text(const render::Scene& scene, const std::string& text, const std::string& font) {
  const auto want = ids_of_text(text, font);
  for (const auto* g : all_of<render::GlyphsCmd>(scene)) {
    std::vector<uint32_t> ids;
    for (const auto& gl : g->glyphs) ids.push_back(gl.id);
    if (ids == want) return true;
  }
  return false;
}

// The translation of the first glyph command (the layout's top-left corner for a plain text).
inline render::Affine glyph_transform(const render::Scene& scene, size_t i = 0) {
  return all_of<render::GlyphsCmd>(scene).at(i)->transform;
}

template <class Shape>
const Shape& shape_of(const render::Command& c) {
  if (auto* f = std::get_if<render::FillCmd>(&c)) return std::get<Shape>(f->shape);
  return std::get<Shape>(std::get<render::StrokeCmd>(c).shape);
}

inline const render::StrokeCmd& stroke_at(const render::Scene& s, size_t i) {
  return std::get<render::StrokeCmd>(s.commands().at(i));
}
inline const render::FillCmd& fill_at(const render::Scene& s, size_t i) {
  return std::get<render::FillCmd>(s.commands().at(i));
}

// The registered time visuals whose ids begin with one of the prefixes, in registry order.
inline std::vector<std::string> ids_with_prefixes(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const auto& v : all_time_visuals()) {
    const std::string id = v->describe().id;
    for (const char* p : prefixes)
      if (id.starts_with(p)) out.push_back(id);
  }
  return out;
}

// Any frame renders the same on its own, whatever was rendered before it; odd inputs (a time
// past an hour, negative or NaN times, no duration, a tiny frame) draw only finite geometry.
inline void expect_pure_frames(const std::vector<std::string>& ids) {
  const Frame frames[] = {
      {.time_sec = 3725.4, .duration_sec = 4000, .progress = 0.93, .frame = 111757, .frames_per_beat = 13.7f},
      {.time_sec = -2, .duration_sec = 0, .progress = 0, .width = 64, .height = 36, .frames_per_beat = 0.2f},
      {.time_sec = NAN, .duration_sec = NAN, .progress = NAN, .frame = 3},
      {.time_sec = 200, .duration_sec = 200, .progress = 1, .width = 160, .height = 90, .frame = 6000},
  };
  for (const auto& id : ids) {
    for (const Frame& f : frames) {
      const std::string first = bgtest::fingerprint(render_tv(id, {}, f));
      render_tv(id, {}, {.time_sec = 1, .progress = 0.3, .frame = 17});
      EXPECT_EQ(bgtest::fingerprint(render_tv(id, {}, f)), first) << id;
      EXPECT_EQ(first.find("nan"), std::string::npos) << id << " " << f.time_sec;
      EXPECT_EQ(first.find("inf"), std::string::npos) << id << " " << f.time_sec;
      EXPECT_FALSE(first.empty()) << id;
    }
    // A raw configuration (nothing normalised) still draws without failing.
    render_raw(id, json::object(), {});
  }
}

}  // namespace melvox::component::tvtest

#pragma once
// Fixtures of the pack background tests: a catalogue row in one compact text form, and the
// checks every pack runs over its members.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../classic_backgrounds_support.hpp"
#include "component/backgrounds/bgpack_frame.hpp"

namespace melvox::component::bgtest {

// One member as its catalogue shows it: tags joined by ", ", fields as
// "key|control|label|group|default[|min|max|step]" joined by "; ".
struct CatalogueRow {
  const char* id;
  const char* name;
  const char* category;
  const char* accent;
  const char* tags;
  const char* description;
  const char* fields;
};

// A constant alpha as the frame quantises it: the byte times the float 1/255.
inline float a8(int byte) { return static_cast<float>(byte) * (1.0f / 255.0f); }

inline std::string num_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

inline std::string fields_text(const ConfigSchema& schema) {
  std::string out;
  for (const auto& f : schema.fields) {
    if (!out.empty()) out += "; ";
    out += f.key + "|" + std::string(control_kind_name(f.control)) + "|" + f.label + "|" + f.group.value_or("") + "|";
    if (f.default_value.is_string())
      out += f.default_value.get<std::string>();
    else if (f.default_value.is_boolean())
      out += f.default_value.get<bool>() ? "true" : "false";
    else
      out += num_text(f.default_value.get<double>());
    if (f.min) out += "|" + num_text(*f.min) + "|" + num_text(*f.max) + "|" + num_text(*f.step);
  }
  return out;
}

inline std::string tags_text(const std::vector<std::string>& tags) {
  std::string out;
  for (const auto& t : tags) out += (out.empty() ? "" : ", ") + t;
  return out;
}

// Every row against the registry: the members in this order, ten in a row, entries and schemas.
inline void expect_catalogue(const std::vector<CatalogueRow>& rows) {
  const auto& all = all_backgrounds();
  size_t first = all.size();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->describe().id == rows.at(0).id) first = i;
  ASSERT_LT(first, all.size()) << rows[0].id << " is not registered";
  ASSERT_LE(first + rows.size(), all.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const CatalogueRow& r = rows[i];
    SCOPED_TRACE(r.id);
    const ComponentMeta m = all[first + i]->describe();
    EXPECT_EQ(m.id, r.id);
    EXPECT_EQ(m.name, r.name);
    EXPECT_EQ(m.category.value_or(""), r.category);
    EXPECT_EQ(m.accent.value_or(""), r.accent);
    EXPECT_FALSE(m.preview_text.has_value());
    EXPECT_EQ(tags_text(m.tags), r.tags);
    EXPECT_EQ(m.description, r.description);
    EXPECT_EQ(fields_text(all[first + i]->schema()), r.fields);
  }
}

// Ids of a pack's members, from its rows.
inline std::vector<std::string> ids_of(const std::vector<CatalogueRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

// Indices of the commands of one kind.
template <class Cmd>
std::vector<size_t> indices_of(const render::Scene& s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.commands().size(); ++i)
    if (std::holds_alternative<Cmd>(s.commands()[i])) out.push_back(i);
  return out;
}

template <class Cmd>
size_t count_of(const render::Scene& s) {
  return indices_of<Cmd>(s).size();
}

inline const render::StrokeCmd& stroke_at(const render::Scene& s, size_t i) { return cmd<render::StrokeCmd>(s, i); }

inline Color solid(const render::Brush& b) { return std::get<Color>(b); }

// The vignette's stop-1 alpha when the last command is a vignette (radius 0.72 * max side).
inline bool ends_with_vignette(const render::Scene& s, double w, double h) {
  if (s.commands().empty()) return false;
  const auto* f = std::get_if<render::FillCmd>(&s.commands().back());
  if (!f) return false;
  const auto* g = std::get_if<render::RadialGradient>(&f->brush);
  return g && g->stops.size() == 3 && std::fabs(g->end_radius - static_cast<float>(0.72 * std::max(w, h))) < 1e-3 &&
         g->start_center == (Point{w / 2, h / 2});
}

}  // namespace melvox::component::bgtest

#pragma once
// Shared by the pack template tests: the schema/catalogue check against a written table, the
// block a line is laid out in, and the motion a glyph command carries relative to its rest place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "component/classic_templates_support.hpp"
#include "component/templates/pack_frame.hpp"

namespace melvox::component::testing {

struct OwnField {
  const char* key;
  ControlKind control;
  const char* label;
  const char* group;
  json def;
  std::optional<double> min, max, step;
};

inline OwnField slider(const char* key, const char* label, const char* group, double def, double min, double max,
                       double step) {
  return {key, ControlKind::Slider, label, group, def, min, max, step};
}
inline OwnField colour(const char* key, const char* label, const char* group, const char* def) {
  return {key, ControlKind::Color, label, group, def, {}, {}, {}};
}

struct MemberRow {
  const char* id;
  const char* name;
  const char* accent;
  const char* preview;
  const char* font;
  bool uppercase;
  std::vector<std::string> tags;
  const char* description;
  std::vector<OwnField> own;
};

// The member's catalogue entry and its whole schema: the six leading fields with the member's
// defaults, then its own fields in order.
inline void expect_member(const Template& t, const MemberRow& row, const char* category) {
  SCOPED_TRACE(row.id);
  const ComponentMeta m = t.describe();
  EXPECT_EQ(m.id, row.id);
  EXPECT_EQ(m.name, row.name);
  EXPECT_EQ(m.description, row.description);
  EXPECT_EQ(m.category, std::optional<std::string>(category));
  EXPECT_EQ(m.accent, std::optional<std::string>(row.accent));
  EXPECT_EQ(m.preview_text, std::optional<std::string>(row.preview));
  EXPECT_EQ(m.tags, row.tags);

  const ConfigSchema s = t.schema();
  ASSERT_EQ(s.fields.size(), 6 + row.own.size());
  const std::vector<ConfigField> leading(s.fields.begin(), s.fields.begin() + 6);
  EXPECT_EQ(leading, pack_text_schema(row.font, row.uppercase, row.accent));
  for (size_t i = 0; i < row.own.size(); ++i) {
    const ConfigField& f = s.fields[6 + i];
    const OwnField& w = row.own[i];
    SCOPED_TRACE(w.key);
    EXPECT_EQ(f.key, w.key);
    EXPECT_EQ(f.control, w.control);
    EXPECT_EQ(f.label, w.label);
    EXPECT_EQ(f.group, std::optional<std::string>(w.group));
    EXPECT_EQ(f.default_value, w.def);
    EXPECT_EQ(f.min, w.min);
    EXPECT_EQ(f.max, w.max);
    EXPECT_EQ(f.step, w.step);
    EXPECT_FALSE(f.options.has_value());
  }
}

// Every member of a pack, in registry order, against its table.
inline void expect_pack(const std::vector<MemberRow>& rows, const char* category) {
  const auto all = all_templates();
  size_t first = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->describe().id == rows.front().id) first = i;
  }
  ASSERT_LE(first + rows.size(), all.size()) << rows.front().id << " is not registered";
  for (size_t i = 0; i < rows.size(); ++i) expect_member(*all[first + i], rows[i], category);
}

// The line block a member lays its line out in, with its glyphs.
struct Placed {
  pack::LineBlock block;
  std::vector<pack::PlacedGlyph> glyphs;
};

inline Placed place(const json& config, const LineArgs& a, float line_height = 1.05f, float spacing = 0.02f) {
  model::LineKind kind = a.kind;
  TimelineLine line{"l1", a.text, 100, a.frames, kind};
  LineContext ctx{line, config, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height};
  Placed p;
  p.block = pack::layout_line_block(ctx, config, line_height, spacing);
  p.glyphs = collect_glyph_runs(p.block.layout);
  return p;
}

// What draw_glyph_transformed was given, read back from the command: the offset of the pivot
// (pivot offsets pdx, pdy from the middle of the advance on the baseline) and the linear part.
struct Motion {
  double dx = 0, dy = 0;
  double a = 1, b = 0, c = 0, d = 1;  // the linear map: scale and rotation
  double scale_x() const { return std::hypot(a, b); }
  double rotation() const { return std::atan2(b, a); }
};

inline Motion motion_of(const render::GlyphsCmd& cmd, const pack::LineBlock& block, const pack::PlacedGlyph& g,
                        double pdx = 0, double pdy = 0) {
  const render::Point local{g.advance / 2 + pdx, pdy};
  const render::Point rest{block.x + g.x + local.x, block.y + g.y + local.y};
  const render::Point got = cmd.transform.apply(local);
  const render::Affine& t = cmd.transform;
  return {got.x - rest.x, got.y - rest.y, t.a, t.b, t.c, t.d};
}

inline std::vector<const render::GlyphsCmd*> glyph_cmds(const render::Scene& scene) {
  std::vector<const render::GlyphsCmd*> out;
  for (const auto& c : scene.commands()) {
    if (auto* g = std::get_if<render::GlyphsCmd>(&c)) out.push_back(g);
  }
  return out;
}

// The section label exactly as the shared service draws it.
inline render::Scene section_label(const json& config, const LineArgs& a) {
  TimelineLine line{"l1", a.text, 100, a.frames, model::LineKind::Section};
  LineContext ctx{line, config, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height};
  render::Scene s;
  draw_section_label(s, ctx, config);
  return s;
}

}  // namespace melvox::component::testing

namespace melvox::component::testing {

// What one glyph should be drawn with; colour includes the alpha.
struct GlyphWant {
  double dx = 0, dy = 0, sx = 1, sy = 1, rotation = 0, pivot_dx = 0, pivot_dy = 0;
  render::Color colour;
};

// Walks the glyph commands of the scene (other commands are the caller's) against the glyphs in
// layout order; `model(i, glyph)` gives what glyph i should be drawn with,
// or none when it is not drawn. The scene must hold exactly the drawn glyphs, in order.
template <class Model>
void expect_glyph_path(const render::Scene& scene, const Placed& p, Model&& model) {
  const auto cmds = glyph_cmds(scene);
  size_t k = 0;
  for (size_t i = 0; i < p.glyphs.size(); ++i) {
    const std::optional<GlyphWant> w = model(i, p.glyphs[i]);
    if (!w) continue;
    ASSERT_LT(k, cmds.size()) << "glyph " << i << " missing";
    const render::GlyphsCmd& c = *cmds[k++];
    SCOPED_TRACE(::testing::Message() << "glyph " << i);
    ASSERT_EQ(c.glyphs.size(), 1u);
    EXPECT_EQ(c.glyphs[0].id, p.glyphs[i].glyph_id);
    const Motion m = motion_of(c, p.block, p.glyphs[i], w->pivot_dx, w->pivot_dy);
    EXPECT_NEAR(m.dx, w->dx, 1e-6);
    EXPECT_NEAR(m.dy, w->dy, 1e-6);
    const double co = std::cos(w->rotation), si = std::sin(w->rotation);
    EXPECT_NEAR(m.a, w->sx * co, 1e-9);
    EXPECT_NEAR(m.b, w->sx * si, 1e-9);
    EXPECT_NEAR(m.c, -w->sy * si, 1e-9);
    EXPECT_NEAR(m.d, w->sy * co, 1e-9);
    const render::Color* got = solid(c.brush);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, w->colour);
  }
  EXPECT_EQ(k, cmds.size()) << "extra glyphs drawn";
}

}  // namespace melvox::component::testing

namespace melvox::component::testing {

// A glyph's entry at the case's frame: its raw spring and its opacity; none before its turn or
// while fully transparent.
struct Entered {
  double s, alpha;
};
inline std::optional<Entered> entered(const LineArgs& a, size_t i, double stagger, const SpringConfig& sc,
                                      double settle, double lo, double hi, double k) {
  const double local = static_cast<double>(a.frame) - stagger * static_cast<double>(i);
  if (local < 0) return std::nullopt;
  const double s = spring(local, a.fps, sc, settle);
  const double exit = pack::exit_envelope(a.frame, a.frames, k);
  const double alpha = std::clamp(pack::entry_alpha(s, lo, hi) * (1 - exit), 0.0, 1.0);
  if (alpha <= 0) return std::nullopt;
  return Entered{s, alpha};
}

inline LineArgs at(uint32_t frame, uint32_t frames = 90, float fpb = 15.0f, std::string text = "Hello world") {
  LineArgs a;
  a.text = std::move(text);
  a.frame = frame;
  a.frames = frames;
  a.frames_per_beat = fpb;
  return a;
}

}  // namespace melvox::component::testing

namespace melvox::component::testing {

// The whole block scaled about (cx, cy) and moved by (dx, dy), every glyph in one colour.
inline auto about(double cx, double cy, double sx, double sy, double dx, double dy, render::Color colour,
                  const Placed& p) {
  return [=, &p](size_t, const pack::PlacedGlyph& g) {
    GlyphWant w;
    w.dx = dx;
    w.dy = dy;
    w.sx = sx;
    w.sy = sy;
    w.pivot_dx = cx - (p.block.x + g.x + g.advance / 2);
    w.pivot_dy = cy - (p.block.y + g.y);
    w.colour = colour;
    return std::optional<GlyphWant>(w);
  };
}

// The line envelope at the case's frame.
inline double line_env(const json& cfg, const LineArgs& a, double k = 0.82) {
  TimelineLine line{"l1", a.text, 100, a.frames, a.kind};
  return pack::line_envelope({line, cfg, fonts(), a.frame, a.frames, a.frames_per_beat, a.fps, a.width, a.height}, k);
}

inline double num(const json& cfg, const char* key) { return cfg.at(key).get<double>(); }

inline double pulse(const LineArgs& a, double sharpness) {
  return pack::beat_pulse(a.frame, a.frames_per_beat, sharpness);
}

}  // namespace melvox::component::testing

namespace melvox::component::testing {

// The default text colour and a colour from its hex text.
inline const render::Color kText = render::Color::rgba8(0xf8, 0xfa, 0xfc);
inline render::Color rgb(const char* hex) { return pack::read_color(json{{"c", hex}}, "c"); }

// One member rendered at one frame, with the block it laid its line out in.
struct Frame {
  std::unique_ptr<Template> t;
  json cfg;
  LineArgs a;
  Placed p;
  render::Scene scene;
  Frame(const char* id, json overrides, LineArgs args, float line_height = 1.05f, float spacing = 0.02f)
      : t(template_by_id(id)), cfg(config_with(*t, overrides)), a(std::move(args)), p(place(cfg, a, line_height, spacing)),
        scene(render_line(*t, cfg, a)) {}
  double env(double k = 0.82) const { return line_env(cfg, a, k); }
  double B() const { return std::max<double>(a.frames_per_beat, 1); }
  double spring_at(double damping, double stiffness, double settle) const {
    return spring(a.frame, a.fps, {1, damping, stiffness, false}, settle);
  }
  template <class Cmd>
  std::vector<const Cmd*> only() const {
    return commands_of<Cmd>(scene);
  }
  // Index of the first glyph command: what comes before it lies under the text.
  size_t first_glyph() const {
    for (size_t i = 0; i < scene.commands().size(); ++i) {
      if (std::holds_alternative<render::GlyphsCmd>(scene.commands()[i])) return i;
    }
    return scene.commands().size();
  }
  // Glyph commands per whole-text draw: one per non-empty run.
  size_t runs() const {
    size_t n = 0;
    for (const auto& l : p.block.layout.lines)
      for (const auto& r : l.runs) n += r.glyphs.empty() ? 0 : 1;
    return n;
  }
};

}  // namespace melvox::component::testing

namespace melvox::component::testing {

// Every command of the scene is drawn in black at a visible alpha (colours that did not parse).
inline void expect_all_black(const render::Scene& scene) {
  ASSERT_FALSE(scene.empty());
  for (const auto& c : scene.commands()) {
    const render::Color* col = nullptr;
    if (auto* f = std::get_if<render::FillCmd>(&c)) col = solid(f->brush);
    if (auto* s = std::get_if<render::StrokeCmd>(&c)) col = solid(s->brush);
    if (auto* g = std::get_if<render::GlyphsCmd>(&c)) col = solid(g->brush);
    if (auto* b = std::get_if<render::BlurredRectCmd>(&c)) col = &b->color;
    ASSERT_TRUE(col);
    EXPECT_EQ(col->r + col->g + col->b, 0);
    EXPECT_GT(col->a, 0);
  }
}

}  // namespace melvox::component::testing

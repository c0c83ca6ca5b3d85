/*
 * Declares the hook that a component module may define, for each of the three component kinds:
 * templates, backgrounds and time visuals. Each X-macro list names its modules in registry order.
 * Applying a list to a macro expands that macro once per name, so the same list yields these
 * declarations here and the weak declarations and calls in the registry. The three List aliases
 * own their components through unique_ptr.
 */
#pragma once
// The modules that contribute components, in registry order. A module defines its one hook
// (e.g. `void add_pack_kinetic(TemplateList& out)` in melvox::component) and appends its
// members in catalogue order; see registry.cpp.
#include <memory>
#include <vector>

#include "component/contract.hpp"

namespace melvox::component {

using TemplateList = std::vector<std::unique_ptr<Template>>;
using BackgroundList = std::vector<std::unique_ptr<Background>>;
using TimeVisualList = std::vector<std::unique_ptr<TimeVisual>>;

// Adding a module means adding its name here at the position its components should take in the
// catalogue. The name m becomes the hook add_m, so it must form a valid identifier and be unique
// within the kind.
#define MELVOX_TEMPLATE_MODULES(X)                                                                       \
  X(letter_dance) X(fade_slide) X(typewriter) X(neon_sign) X(glitch_cut) X(rubber_band) X(marquee_roll) \
  X(extrude_3d) X(bounce_drop) X(wide_tracked)                                                          \
  X(pack_kinetic) X(pack_impact) X(pack_glitch) X(pack_neon) X(pack_minimal)                            \
  X(pack_wave) X(pack_faux3d) X(pack_particle) X(pack_cinematic) X(pack_experimental)                   \
  X(pack_caption) X(pack_lecture) X(pack_quote) X(pack_subtitle) X(pack_talk)                           \
  X(pack_documentary) X(pack_calm) X(pack_notebook) X(pack_news) X(pack_storybook)

// Backgrounds follow the same scheme: each name expands to add_<name>(BackgroundList&), and the
// order here is the background registry order.
#define MELVOX_BACKGROUND_MODULES(X)                                                                    \
  X(ember_glow) X(nebula) X(lava_lamp) X(matrix_rain) X(kaleidoscope) X(galaxy_spiral) X(cassette_tape) \
  X(disco_ball) X(starfield_warp) X(aurora)                                                            \
  X(bgpack_geometric) X(bgpack_liquid) X(bgpack_retro) X(bgpack_audio) X(bgpack_cartoon)               \
  X(bgpack_cosmic) X(bgpack_nature) X(bgpack_neon) X(bgpack_minimal) X(bgpack_abstract)                \
  X(bgpack_podcast) X(bgpack_glitch) X(bgpack_paper) X(bgpack_doodle) X(bgpack_fractal)                \
  X(bgpack_crystal) X(bgpack_zen) X(bgpack_urban) X(bgpack_motion) X(bgpack_aqua)                      \
  X(bgpack_study) X(bgpack_lofi) X(bgpack_corporate) X(bgpack_science) X(bgpack_interview)             \
  X(bgpack_broadcast) X(bgpack_focus) X(bgpack_story) X(bgpack_tech) X(bgpack_wellness)

// The module none is listed first, so whatever it appends comes before every other time visual.
#define MELVOX_TIME_VISUAL_MODULES(X)                                                                    \
  X(none) X(big_clock) X(minimal_corner) X(cinematic_bar) X(beat_dots) X(spectrum_bars)                 \
  X(waveform_scroll) X(flip_clock) X(nixie_tubes) X(seven_seg) X(analog_watch)                          \
  X(tvpack_minimal) X(tvpack_editorial) X(tvpack_scifi) X(tvpack_retro) X(tvpack_geo)                   \
  X(tvpack_nature) X(tvpack_studio) X(tvpack_neon) X(tvpack_playful) X(tvpack_cinema)                   \
  X(tvpack_luxe) X(tvpack_camera) X(tvpack_podcast) X(tvpack_lecture)                                   \
  X(tvpack_focus) X(tvpack_data) X(tvpack_live) X(tvpack_book)                                          \
  X(tvpack_session) X(tvpack_timeline) X(tvpack_ambient) X(tvpack_study)

// Each macro turns a module name into a declaration of its hook; for example, m = pack_kinetic
// gives void add_pack_kinetic(TemplateList& out);.
#define MELVOX_DECLARE_TEMPLATE_HOOK(m) void add_##m(TemplateList& out);
#define MELVOX_DECLARE_BACKGROUND_HOOK(m) void add_##m(BackgroundList& out);
#define MELVOX_DECLARE_TIME_VISUAL_HOOK(m) void add_##m(TimeVisualList& out);
MELVOX_TEMPLATE_MODULES(MELVOX_DECLARE_TEMPLATE_HOOK)
MELVOX_BACKGROUND_MODULES(MELVOX_DECLARE_BACKGROUND_HOOK)
MELVOX_TIME_VISUAL_MODULES(MELVOX_DECLARE_TIME_VISUAL_HOOK)

}  // namespace melvox::component

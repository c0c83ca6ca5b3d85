/*
 * Checks the template, background and time-visual registries against a hand-kept catalogue of
 * modules and ids, and pins how find_component and list_descriptors call into components. The
 * catalogue vectors fix the expected totals and the expected order, and ids_of reads each registry
 * through describe(). A logging stub Background records each describe and schema call. This lets
 * the tests pin that lookup stops at the first match and that listing calls schema and then
 * describe, once per entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "component/registry.hpp"

namespace melvox::component {
namespace {

// The catalogue: every module in registry order with its members in order.
struct Module {
  // Used only in failure messages.
  std::string name;
  // The module's ids in the order the registry must list them.
  std::vector<std::string> ids;
};
// Ten single-template modules come first, followed by twenty packs; the ids sum to the 210
// asserted below.
const std::vector<Module> kTemplateModules = {
    {"letter_dance", {"letter-dance"}},
    {"fade_slide", {"fade-slide"}},
    {"typewriter", {"typewriter"}},
    {"neon_sign", {"neon-sign"}},
    {"glitch_cut", {"glitch-cut"}},
    {"rubber_band", {"rubber-band"}},
    {"marquee_roll", {"marquee-roll"}},
    {"extrude_3d", {"extrude-3d"}},
    {"bounce_drop", {"bounce-drop"}},
    {"wide_tracked", {"wide-tracked"}},
    {"pack_kinetic", {"k-wave-letters", "k-pendulum", "k-typo-pop", "k-jelly-wobble", "k-orbit-in", "k-stagger-rise", "k-heartbeat", "k-shiver", "k-cascade-drop", "k-spin-in"}},
    {"pack_impact", {"im-zoom-slam", "im-shockwave", "im-strobe-bars", "im-bass-drop", "im-stamp", "im-kick-flash", "im-slide-slam", "im-punch-zoom", "im-hammer", "im-explode-hold"}},
    {"pack_glitch", {"gl-rgb-split", "gl-scanlines", "gl-datamosh", "gl-corrupt", "gl-vhs", "gl-pixel-streak", "gl-signal-loss", "gl-hologram", "gl-stutter", "gl-decode"}},
    {"pack_neon", {"ne-tube-flicker", "ne-marquee-bulbs", "ne-laser-scan", "ne-chrome-shine", "ne-outline-pulse", "ne-synthwave", "ne-electric", "ne-vapor-glow", "ne-bulb-sign", "ne-hue-cycle"}},
    {"pack_minimal", {"mi-fade-tracking", "mi-underline-grow", "mi-wipe-reveal", "mi-rule-line", "mi-word-sequence", "mi-baseline-settle", "mi-dot-beat", "mi-frame-corners", "mi-quiet-float", "mi-kerning-pop"}},
    {"pack_wave", {"wv-flag", "wv-ripple", "wv-ocean", "wv-gooey", "wv-liquid-rise", "wv-sway", "wv-bounce-wave", "wv-tide", "wv-jelly-row", "wv-pulse-wave"}},
    {"pack_faux3d", {"d3-flip-y", "d3-extrude", "d3-perspective-in", "d3-tumble", "d3-long-shadow", "d3-card-flip", "d3-depth-parallax", "d3-zoom-tunnel", "d3-fold", "d3-iso-bob"}},
    {"pack_particle", {"pa-scatter-in", "pa-explode-out", "pa-dust-settle", "pa-confetti", "pa-sparkle", "pa-disintegrate", "pa-magnet", "pa-firefly", "pa-rain-drop", "pa-starburst"}},
    {"pack_cinematic", {"ci-title-card", "ci-light-sweep", "ci-letterbox", "ci-fade-through-black", "ci-elegant-rise", "ci-spotlight", "ci-gilded", "ci-slow-zoom", "ci-reveal-bar", "ci-grand-settle"}},
    {"pack_experimental", {"ex-mirror", "ex-strobe", "ex-type-rain", "ex-echo-trail", "ex-kaleido", "ex-stretch-press", "ex-invert-flash", "ex-spiral", "ex-scramble-type", "ex-bouncing-ball"}},
    {"pack_caption", {"cp-pill-caption", "cp-lower-third", "cp-speaker-chip", "cp-soft-card", "cp-underline-caption", "cp-stacked-duo", "cp-edge-accent", "cp-ghost-backdrop", "cp-tick-caption", "cp-notch-caption"}},
    {"pack_lecture", {"lc-highlighter", "lc-chalk-write", "lc-rule-reveal", "lc-flashcard", "lc-bullet-pop", "lc-marker-circle", "lc-lesson-slab", "lc-step-number", "lc-definition-card", "lc-pointer-sweep"}},
    {"pack_quote", {"qt-big-quotes", "qt-serif-center", "qt-attribution-rule", "qt-side-bars", "qt-letterpress", "qt-italic-drift", "qt-echo-ghost", "qt-card-rule", "qt-spotlight-fade", "qt-closing-mark"}},
    {"pack_subtitle", {"sb-word-brighten", "sb-karaoke-underline", "sb-sweep-tint", "sb-pop-read", "sb-dot-tracker", "sb-block-highlight", "sb-soft-wipe", "sb-fill-rise", "sb-beat-meter", "sb-fade-trail"}},
    {"pack_talk", {"tk-bubble-pop", "tk-typing-dots", "tk-slide-thread", "tk-voice-note", "tk-reply-indent", "tk-sticker-slap", "tk-reaction-pulse", "tk-read-receipt", "tk-group-stack", "tk-mention-glow"}},
    {"pack_documentary", {"dc-title-rule", "dc-kicker-stack", "dc-archive-stamp", "dc-slow-push", "dc-dateline", "dc-cut-reveal", "dc-ledger-fade", "dc-witness-quiet", "dc-index-mark", "dc-closing-card"}},
    {"pack_calm", {"cm-long-fade", "cm-breath-scale", "cm-mist-assemble", "cm-float-up", "cm-soft-wave", "cm-glow-cradle", "cm-dissolve-grains", "cm-twilight-track", "cm-candle-sway", "cm-still-point"}},
    {"pack_notebook", {"nt-marker-write", "nt-sticky-note", "nt-margin-note", "nt-scribble-underline", "nt-tape-label", "nt-pencil-jitter", "nt-checkbox-done", "nt-spiral-margin", "nt-ruled-settle", "nt-ink-smudge"}},
    {"pack_news", {"nw-ticker-slide", "nw-headline-stamp", "nw-bulletin-bar", "nw-breaking-pulse", "nw-two-deck", "nw-byline-fade", "nw-wire-type", "nw-segment-wipe", "nw-stat-punch", "nw-sign-off"}},
    {"pack_storybook", {"bk-ink-bleed", "bk-drop-cap", "bk-page-turn", "bk-chapter-head", "bk-candleglow", "bk-fairy-dust", "bk-whisper-italic", "bk-gold-leaf", "bk-vellum-card", "bk-end-flourish"}},
};
// Ten single-background modules come first, followed by thirty packs; the ids sum to the 310
// asserted below.
const std::vector<Module> kBackgroundModules = {
    {"ember_glow", {"ember-glow"}},
    {"nebula", {"nebula"}},
    {"lava_lamp", {"lava-lamp"}},
    {"matrix_rain", {"matrix-rain"}},
    {"kaleidoscope", {"kaleidoscope"}},
    {"galaxy_spiral", {"galaxy-spiral"}},
    {"cassette_tape", {"cassette-tape"}},
    {"disco_ball", {"disco-ball"}},
    {"starfield_warp", {"starfield-warp"}},
    {"aurora", {"aurora"}},
    {"bgpack_geometric", {"bg-geo-tessellation", "bg-geo-iso-cubes", "bg-geo-mondrian", "bg-geo-bauhaus", "bg-geo-mandala", "bg-geo-concentric", "bg-geo-hexwave", "bg-geo-tri-subdiv", "bg-geo-deco-fan", "bg-geo-mesh-blocks"}},
    {"bgpack_liquid", {"bg-liq-plasma", "bg-liq-metaballs", "bg-liq-ink", "bg-liq-oilslick", "bg-liq-marble", "bg-liq-lavaflow", "bg-liq-chrome", "bg-liq-watercolor", "bg-liq-gooey", "bg-liq-auroraliquid"}},
    {"bgpack_retro", {"bg-ret-neon-grid-horizon", "bg-ret-vaporwave-sunset", "bg-ret-starburst", "bg-ret-chevron-march", "bg-ret-vhs-scanlines", "bg-ret-outrun-road", "bg-ret-checkerboard-floor", "bg-ret-arcade-pixel-glow", "bg-ret-laser-rays", "bg-ret-synthwave-sun-bars"}},
    {"bgpack_audio", {"bg-aud-spectrum", "bg-aud-mirror-eq", "bg-aud-radial-ring", "bg-aud-scope", "bg-aud-vu", "bg-aud-circular", "bg-aud-pillars", "bg-aud-pulse-rings", "bg-aud-dot-grid", "bg-aud-ribbon"}},
    {"bgpack_cartoon", {"bg-car-halftone-pop", "bg-car-floating-bubbles", "bg-car-confetti-burst", "bg-car-doodle-squiggles", "bg-car-candy-stripes", "bg-car-bouncing-blobs", "bg-car-polka-bounce", "bg-car-comic-starburst", "bg-car-cloud-bobble", "bg-car-shape-rain"}},
    {"bgpack_cosmic", {"bg-cos-wormhole", "bg-cos-pulsar", "bg-cos-ringed-planet", "bg-cos-comets", "bg-cos-twin-galaxy", "bg-cos-constellation", "bg-cos-meteor-shower", "bg-cos-orbiting-moons", "bg-cos-supernova", "bg-cos-star-nursery"}},
    {"bgpack_nature", {"bg-nat-rain-glass", "bg-nat-petals", "bg-nat-caustics", "bg-nat-fireflies", "bg-nat-snowfall", "bg-nat-sunbeams", "bg-nat-autumn-leaves", "bg-nat-bubbles", "bg-nat-bamboo-wind", "bg-nat-cloud-sunset"}},
    {"bgpack_neon", {"bg-neo-tunnel", "bg-neo-laser-grid", "bg-neo-circuit", "bg-neo-holo-foil", "bg-neo-glitch-skyline", "bg-neo-rain", "bg-neo-terrain", "bg-neo-light-trails", "bg-neo-sign", "bg-neo-data-stream"}},
    {"bgpack_minimal", {"bg-min-breathing-gradient", "bg-min-soft-bokeh", "bg-min-floating-orb", "bg-min-dot-grid-pulse", "bg-min-wave-lines", "bg-min-mesh-drift", "bg-min-single-ring", "bg-min-soft-noise-wash", "bg-min-calm-horizon", "bg-min-slow-color-wash"}},
    {"bgpack_abstract", {"bg-abs-moire", "bg-abs-voronoi", "bg-abs-spirograph", "bg-abs-flowfield", "bg-abs-contours", "bg-abs-ripples", "bg-abs-truchet", "bg-abs-constellation", "bg-abs-stripes", "bg-abs-warpgrid"}},
    {"bgpack_podcast", {"bg-pod-onair", "bg-pod-soundboard", "bg-pod-bokeh", "bg-pod-mic-spot", "bg-pod-lower-third", "bg-pod-talk-bubbles", "bg-pod-radio-waves", "bg-pod-grid-glow", "bg-pod-duotone", "bg-pod-eq-footer"}},
    {"bgpack_glitch", {"bg-glx-rgb-split", "bg-glx-scanlines", "bg-glx-datamosh", "bg-glx-vhs", "bg-glx-pixel-sort", "bg-glx-static", "bg-glx-corrupt-bars", "bg-glx-wireframe", "bg-glx-cascade", "bg-glx-chroma-pulse"}},
    {"bgpack_paper", {"bg-pap-origami", "bg-pap-cut-layers", "bg-pap-confetti", "bg-pap-collage", "bg-pap-popup", "bg-pap-quilt", "bg-pap-stitch", "bg-pap-shapes", "bg-pap-pinwheel", "bg-pap-notebook"}},
    {"bgpack_doodle", {"bg-doo-comic-pow", "bg-doo-halftone", "bg-doo-speed-lines", "bg-doo-scribble", "bg-doo-bounce", "bg-doo-marker", "bg-doo-thoughts", "bg-doo-zigzag", "bg-doo-faces", "bg-doo-chalkboard"}},
    {"bgpack_fractal", {"bg-frc-mandala", "bg-frc-kaleido", "bg-frc-spiral", "bg-frc-tree", "bg-frc-koch", "bg-frc-bloom", "bg-frc-flower", "bg-frc-sierpinski", "bg-frc-rings", "bg-frc-tunnel"}},
    {"bgpack_crystal", {"bg-cry-gems", "bg-cry-prism", "bg-cry-shards", "bg-cry-holo", "bg-cry-geode", "bg-cry-lattice", "bg-cry-refraction", "bg-cry-ice", "bg-cry-facet-ball", "bg-cry-quartz"}},
    {"bgpack_zen", {"bg-zen-ink-wash", "bg-zen-breath", "bg-zen-sand", "bg-zen-bamboo", "bg-zen-enso", "bg-zen-koi", "bg-zen-mist", "bg-zen-lotus", "bg-zen-stones", "bg-zen-aurora-calm"}},
    {"bgpack_urban", {"bg-urb-graffiti", "bg-urb-brick", "bg-urb-skyline", "bg-urb-subway", "bg-urb-signs", "bg-urb-drips", "bg-urb-stencil", "bg-urb-trails", "bg-urb-billboard", "bg-urb-steam"}},
    {"bgpack_motion", {"bg-mot-moire", "bg-mot-op-circles", "bg-mot-checker", "bg-mot-stripes", "bg-mot-spin-shapes", "bg-mot-wave-grid", "bg-mot-zoom-rings", "bg-mot-pendulum", "bg-mot-rotor", "bg-mot-tunnel"}},
    {"bgpack_aqua", {"bg-aqu-caustics", "bg-aqu-bubbles", "bg-aqu-waves", "bg-aqu-jellyfish", "bg-aqu-rain", "bg-aqu-deep", "bg-aqu-coral", "bg-aqu-ripples", "bg-aqu-tide", "bg-aqu-whirlpool"}},
    {"bgpack_study", {"bg-stu-chalkboard", "bg-stu-notebook", "bg-stu-library", "bg-stu-desk-lamp", "bg-stu-blueprint", "bg-stu-index-cards", "bg-stu-graph-curve", "bg-stu-highlighter", "bg-stu-pencil-hatch", "bg-stu-scantron"}},
    {"bgpack_lofi", {"bg-lof-rainy-window", "bg-lof-sunset-room", "bg-lof-night-city", "bg-lof-lamp-dust", "bg-lof-plant-sill", "bg-lof-tape-warmth", "bg-lof-fairy-lights", "bg-lof-cloud-drift", "bg-lof-midnight-desk", "bg-lof-rooftop-dusk"}},
    {"bgpack_corporate", {"bg-cor-slide-sweep", "bg-cor-glass-panels", "bg-cor-dot-matrix", "bg-cor-ribbon-waves", "bg-cor-iso-blocks", "bg-cor-beam-diag", "bg-cor-hex-lattice", "bg-cor-mesh-drift", "bg-cor-rising-bars", "bg-cor-horizon"}},
    {"bgpack_science", {"bg-sci-molecule", "bg-sci-helix", "bg-sci-constellation", "bg-sci-oscilloscope", "bg-sci-benzene", "bg-sci-flask", "bg-sci-circuit", "bg-sci-atom", "bg-sci-vectorfield", "bg-sci-petri"}},
    {"bgpack_interview", {"bg-int-curtain", "bg-int-twin-spots", "bg-int-skyline", "bg-int-bookshelf", "bg-int-stripes", "bg-int-haze", "bg-int-late-night", "bg-int-brick", "bg-int-audience", "bg-int-split-tone"}},
    {"bgpack_broadcast", {"bg-brd-ticker-floor", "bg-brd-world-dots", "bg-brd-studio-rings", "bg-brd-satellite", "bg-brd-monitor-wall", "bg-brd-signal-waves", "bg-brd-wire-globe", "bg-brd-stripe-sweep", "bg-brd-prompter", "bg-brd-newsroom-glow"}},
    {"bgpack_focus", {"bg-foc-horizon", "bg-foc-pool", "bg-foc-dunes", "bg-foc-eclipse", "bg-foc-bands", "bg-foc-embers", "bg-foc-rings", "bg-foc-veil", "bg-foc-tide", "bg-foc-orbit"}},
    {"bgpack_story", {"bg-sto-candle-pool", "bg-sto-fireplace", "bg-sto-ink-blooms", "bg-sto-old-map", "bg-sto-nursery-stars", "bg-sto-moonlit-clouds", "bg-sto-lantern-swing", "bg-sto-fable-forest", "bg-sto-quill-lines", "bg-sto-hearth-window"}},
    {"bgpack_tech", {"bg-tec-terminal-glow", "bg-tec-server-rack", "bg-tec-keyboard-wave", "bg-tec-wireframe-tunnel", "bg-tec-node-graph", "bg-tec-bracket-drift", "bg-tec-pcb-traces", "bg-tec-hud-horizon", "bg-tec-data-stream", "bg-tec-compile-bar"}},
    {"bgpack_wellness", {"bg-wel-box-breath", "bg-wel-pond-rings", "bg-wel-sunrise-lift", "bg-wel-lotus-bloom", "bg-wel-petal-drift", "bg-wel-cloud-parade", "bg-wel-gradient-breath", "bg-wel-aura-bands", "bg-wel-calm-pulse", "bg-wel-moon-phases"}},
};
// "none" comes first, then ten more single modules, then twenty-two packs; tvpack_camera lists
// twelve ids, and the total is the 233 asserted below.
const std::vector<Module> kTimeVisualModules = {
    {"none", {"none"}},
    {"big_clock", {"big-clock"}},
    {"minimal_corner", {"minimal-corner"}},
    {"cinematic_bar", {"cinematic-bar"}},
    {"beat_dots", {"beat-dots"}},
    {"spectrum_bars", {"spectrum-bars"}},
    {"waveform_scroll", {"waveform-scroll"}},
    {"flip_clock", {"flip-clock"}},
    {"nixie_tubes", {"nixie-tubes"}},
    {"seven_seg", {"seven-seg"}},
    {"analog_watch", {"analog-watch"}},
    {"tvpack_minimal", {"tvm-hairline", "tvm-dot-orbit", "tvm-bracket-corner", "tvm-ticker-tape", "tvm-fraction", "tvm-pulse-ring", "tvm-baseline-dot", "tvm-side-rail", "tvm-counterweight", "tvm-eclipse"}},
    {"tvpack_editorial", {"tve-folio", "tve-drop-cap", "tve-masthead", "tve-pull-quote", "tve-index", "tve-byline", "tve-caption-box", "tve-kicker", "tve-ledger", "tve-versal"}},
    {"tvpack_scifi", {"tvs-reticle", "tvs-radar-sweep", "tvs-hex-readout", "tvs-segment-arc", "tvs-telemetry-stack", "tvs-orbit-tracker", "tvs-scanline-band", "tvs-warp-gauge", "tvs-crosshair-corners", "tvs-holo-dial"}},
    {"tvpack_retro", {"tvr-tape-counter", "tvr-vu-needle", "tvr-cassette-window", "tvr-radio-dial", "tvr-pager-lcd", "tvr-odometer", "tvr-punch-card", "tvr-oscilloscope", "tvr-metronome-wand", "tvr-vinyl-deck"}},
    {"tvpack_geo", {"tvg-pie-wedge", "tvg-triangle-stack", "tvg-square-spiral", "tvg-diamond-grid", "tvg-half-moons", "tvg-concentric", "tvg-golden-arc", "tvg-pixel-bar", "tvg-orbit-trio", "tvg-split-line"}},
    {"tvpack_nature", {"tvn-moon-phase", "tvn-sun-arc", "tvn-hourglass", "tvn-growing-vine", "tvn-tide-line", "tvn-lotus-bloom", "tvn-season-ring", "tvn-firefly-jar", "tvn-mountain-dial", "tvn-rain-gauge"}},
    {"tvpack_studio", {"tvu-transport-bar", "tvu-channel-fader", "tvu-piano-roll", "tvu-step-sequencer", "tvu-meter-bridge", "tvu-jog-wheel", "tvu-tape-transport", "tvu-loop-brace", "tvu-sidechain-pump", "tvu-patch-cable"}},
    {"tvpack_neon", {"tvx-neon-sign-clock", "tvx-glow-ring", "tvx-laser-baseline", "tvx-tube-bars", "tvx-electric-border", "tvx-pulse-heart", "tvx-neon-arrow", "tvx-halo-digits", "tvx-twin-orbit", "tvx-voltage-meter"}},
    {"tvpack_playful", {"tvp-xp-bar", "tvp-muncher-trail", "tvp-health-hearts", "tvp-bouncing-ball", "tvp-loading-blocks", "tvp-combo-counter", "tvp-slot-window", "tvp-balloon-gauge", "tvp-rocket-route", "tvp-candy-progress"}},
    {"tvpack_cinema", {"tvc-timecode-burn", "tvc-clapper-slate", "tvc-countdown-leader", "tvc-film-strip-edge", "tvc-reel-marker", "tvc-anamorphic-flare", "tvc-storyboard-frames", "tvc-title-safe", "tvc-credit-crawl-bar", "tvc-dolly-zoom-ring"}},
    {"tvpack_luxe", {"tvl-tourbillon", "tvl-guilloche-disc", "tvl-pendant-drop", "tvl-champagne-gauge", "tvl-moon-complication", "tvl-bracelet-links", "tvl-sunray-dial", "tvl-perfume-bottle", "tvl-velvet-rope", "tvl-signet-seal"}},
    {"tvpack_camera", {"tvv-director-viewfinder", "tvv-vhs-rec", "tvv-cctv-cam", "tvv-camcorder-status", "tvv-zoom-rocker", "tvv-exposure-strip", "tvv-night-vision", "tvv-drone-telemetry", "tvv-action-cam", "tvv-focus-pull", "tvv-on-air-lamp", "tvv-super8-counter"}},
    {"tvpack_podcast", {"tvpd-episode-bar", "tvpd-waveform-scrub", "tvpd-mic-meter", "tvpd-on-air-timer", "tvpd-chapter-pips", "tvpd-dual-time", "tvpd-soundbar-corner", "tvpd-ring-mic", "tvpd-talk-meter", "tvpd-player-chip"}},
    {"tvpack_lecture", {"tvlc-lesson-ruler", "tvlc-part-pips", "tvlc-checklist-ticks", "tvlc-chapter-ring", "tvlc-chalk-line", "tvlc-page-count", "tvlc-timer-slab", "tvlc-percent-dial", "tvlc-tab-progress", "tvlc-milestone-flags"}},
    {"tvpack_focus", {"tvfc-pomodoro", "tvfc-breath", "tvfc-hairline", "tvfc-session", "tvfc-sand", "tvfc-orbit", "tvfc-eclipse", "tvfc-tally", "tvfc-zen-arc", "tvfc-fade-ticks"}},
    {"tvpack_data", {"tvdt-percent-mono", "tvdt-gauge-dial", "tvdt-stat-trio", "tvdt-sparkline", "tvdt-bar-fill", "tvdt-tape-counter", "tvdt-grid-coord", "tvdt-terminal-read", "tvdt-dial-cluster", "tvdt-histogram"}},
    {"tvpack_live", {"tvlv-live-bug", "tvlv-ticker-clock", "tvlv-watermark-time", "tvlv-uptime-chip", "tvlv-signal-bars", "tvlv-banner-slot", "tvlv-slate-corner", "tvlv-pulse-ring-bug", "tvlv-mono-uptime", "tvlv-stream-meter"}},
    {"tvpack_book", {"tvbk-bookmark-ribbon", "tvbk-page-of", "tvbk-time-to-finish", "tvbk-chapter-ornament", "tvbk-reading-ribbon", "tvbk-candle-burn", "tvbk-ink-line", "tvbk-spine-fill", "tvbk-quill-arc", "tvbk-pocket-watch"}},
    {"tvpack_session", {"tvsn-agenda-strip", "tvsn-speaker-timer", "tvsn-session-card", "tvsn-meeting-dots", "tvsn-turn-indicator", "tvsn-countdown-chip", "tvsn-topic-rule", "tvsn-split-timers", "tvsn-wrap-arc", "tvsn-minute-blocks"}},
    {"tvpack_timeline", {"tvtl-dot-line", "tvtl-segment-blocks", "tvtl-metro-stops", "tvtl-film-frames", "tvtl-route-path", "tvtl-breadcrumbs", "tvtl-slider-knob", "tvtl-year-line", "tvtl-peaks-profile", "tvtl-orbit-map"}},
    {"tvpack_ambient", {"tvam-faint-arc", "tvam-dim-orb", "tvam-edge-glow", "tvam-ghost-numerals", "tvam-breathing-line", "tvam-mote-clock", "tvam-halo-ring", "tvam-shadow-time", "tvam-gradient-meter", "tvam-whisper-ticks"}},
    {"tvpack_study", {"tvst-timer-card", "tvst-coffee-fill", "tvst-task-ticks", "tvst-tally-board", "tvst-sticky-clock", "tvst-pencil-line", "tvst-ruler-edge", "tvst-grade-dial", "tvst-eraser-trail", "tvst-page-corner"}},
};

// Works for any range of pointers to components. It calls describe() once per entry and keeps
// registry order, duplicates included.
template <class List>
std::vector<std::string> ids_of(const List& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c->describe().id);
  return out;
}

// Modules land one at a time: each must be present whole or not at all, and in catalogue order.
void expect_catalogue_order(const std::vector<std::string>& ids, const std::vector<Module>& modules) {
  // The order the registry must match, built from the catalogue using only the modules found in
  // ids.
  std::vector<std::string> expected;
  for (const Module& m : modules) {
    size_t present = 0;
    // std::count counts repeats as well, so an id registered twice pushes present past the module
    // size and fails the whole-or-nothing check.
    for (const std::string& id : m.ids) present += std::count(ids.begin(), ids.end(), id);
    // For example, a pack of ten with only seven ids registered reports "has 7 of 10".
    EXPECT_TRUE(present == 0 || present == m.ids.size()) << m.name << " has " << present << " of " << m.ids.size();
    // Modules with no ids present add nothing and do not fail, so a registry may lack whole
    // modules.
    if (present) expected.insert(expected.end(), m.ids.begin(), m.ids.end());
  }
  // Exact equality catches wrong order, duplicates, and any registry id that is not in the
  // catalogue at all.
  EXPECT_EQ(ids, expected);
}

// The totals guard the catalogue itself against edits. Each registry must then match it module by
// module; a registry that leaves out whole modules still passes, as long as every module it has is
// complete and in order.
TEST(Registries, MembersFollowTheCatalogue) {
  size_t templates = 0, backgrounds = 0, time_visuals = 0;
  for (const auto& m : kTemplateModules) templates += m.ids.size();
  for (const auto& m : kBackgroundModules) backgrounds += m.ids.size();
  for (const auto& m : kTimeVisualModules) time_visuals += m.ids.size();
  // ASSERT stops the test if the catalogue totals drift, before any registry is compared against a
  // wrong catalogue.
  ASSERT_EQ(templates, 210u);
  ASSERT_EQ(backgrounds, 310u);
  ASSERT_EQ(time_visuals, 233u);
  expect_catalogue_order(ids_of(all_templates()), kTemplateModules);
  expect_catalogue_order(ids_of(all_backgrounds()), kBackgroundModules);
  expect_catalogue_order(ids_of(all_time_visuals()), kTimeVisualModules);
}

// Ids from all three kinds go into one list, so the set comes out smaller than the list if any id
// repeats, either within one kind or across kinds.
TEST(Registries, IdsUniqueAcrossKindsAndNoneFirst) {
  std::vector<std::string> all = ids_of(all_templates());
  for (auto& id : ids_of(all_backgrounds())) all.push_back(id);
  for (auto& id : ids_of(all_time_visuals())) all.push_back(id);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  auto tv = all_time_visuals();
  ASSERT_FALSE(tv.empty());
  // The time-visual registry must start with the "none" entry.
  EXPECT_EQ(tv.front()->describe().id, "none");
}

// describe_all_* must give the same descriptors on every call and one descriptor per registry
// entry. The first time-visual descriptor is "none": it has no fields, an empty default config and
// no accent.
TEST(Registries, ListingTwiceIsEqualAndMatchesRegistry) {
  auto a = describe_all_time_visuals();
  auto b = describe_all_time_visuals();
  // Comparing two separate calls checks that the listing is repeatable; descriptors must be
  // equality-comparable for this to compile.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), all_time_visuals().size());
  EXPECT_EQ(describe_all_templates().size(), all_templates().size());
  EXPECT_EQ(describe_all_backgrounds().size(), all_backgrounds().size());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[0].meta.id, "none");
  EXPECT_TRUE(a[0].schema.fields.empty());
  EXPECT_EQ(a[0].default_config, json::object());
  EXPECT_FALSE(a[0].meta.accent.has_value());
}

// Stubs that log every call, to pin which operations the lookup and the listing make.
struct CallLog {
  // Every stub in a list pushes into one shared sequence, so calls from several stubs interleave
  // in the order they were made.
  std::vector<std::string> calls;
};

// A minimal Background whose describe and schema log each call; render draws nothing.
class Stub final : public Background {
 public:
  Stub(std::string id, CallLog& log) : id_(std::move(id)), log_(log) {}
  ComponentMeta describe() const override {
    log_.calls.push_back("describe " + id_);
    // Only the id differs between stubs; name and description are the same for all of them.
    return ComponentMeta::make(id_, "Stub", "A stub.");
  }
  ConfigSchema schema() const override {
    log_.calls.push_back("schema " + id_);
    // A single slider "k" with default 1, which yields the default config {"k":1.0} checked in the
    // listing test.
    return ConfigSchema{slider_field({}, "k", "K", 1, 0, 2, 0.5, "G")};
  }
  void render(render::Scene&, const FrameContext&) const override {}

 private:
  std::string id_;
  // Held by reference, so the log must outlive the stubs; each test declares its log before
  // building stubs.
  CallLog& log_;
};

// Builds one stub per id in the given order, all logging into the same log.
BackgroundList stubs(CallLog& log, std::initializer_list<const char*> ids) {
  BackgroundList out;
  for (const char* id : ids) out.push_back(std::make_unique<Stub>(id, log));
  return out;
}

// find_component describes entries in order and stops at the match, so "c" is never described and
// schema is never called. It hands back the matching entry out of the temporary list it was given.
TEST(FindComponent, DescribesUpToTheMatchOnly) {
  CallLog log;
  auto found = find_component(stubs(log, {"a", "b", "c"}), "b");
  ASSERT_TRUE(found);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"describe a", "describe b"}));
  // Cleared so that the describe call below does not mix into the checked log.
  log.calls.clear();
  EXPECT_EQ(found->describe().id, "b");
}

// Matching is exact: an empty id, a different case, extra spaces or an extra letter all miss. Each
// miss describes every entry, which is two here.
TEST(FindComponent, MissesAreExact) {
  CallLog log;
  for (const char* id : {"", "B", "b ", " b", "bb"}) {
    log.calls.clear();
    EXPECT_FALSE(find_component(stubs(log, {"a", "b"}), id)) << '"' << id << '"';
    EXPECT_EQ(log.calls.size(), 2u);
  }
  // An empty list gives no match.
  EXPECT_FALSE(find_component(stubs(log, {}), "a"));
  // An id of another kind's registry is not found.
  EXPECT_FALSE(find_component(all_time_visuals(), "ember-glow"));
  EXPECT_FALSE(find_component(all_backgrounds(), "none"));
}

// list_descriptors handles one entry at a time, calling schema before describe, and builds each
// default config from the schema it got.
TEST(ListDescriptors, SchemaThenDescribeOncePerEntry) {
  CallLog log;
  auto list = stubs(log, {"a", "b"});
  auto d = list_descriptors(list);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"schema a", "describe a", "schema b", "describe b"}));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].meta.id, "b");
  // The stub's single slider default, printed with a decimal point.
  EXPECT_EQ(dump_compact(d[1].default_config), R"({"k":1.0})");
  // An empty list gives an empty result.
  EXPECT_TRUE(list_descriptors(BackgroundList{}).empty());
}

}  // namespace
}  // namespace melvox::component

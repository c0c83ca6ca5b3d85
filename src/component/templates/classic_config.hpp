#pragma once
// Readers and small helpers shared by the stand-alone templates and backgrounds. Composition
// normalises configurations first, so the fallbacks only matter for raw configurations.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "component/schema.hpp"
#include "component/text.hpp"
#include "component/anim.hpp"
#include "render/scene.hpp"
#include "util/json.hpp"

namespace melvox::component::classic {

// Any JSON number as a double; missing or another type reads as 0.
inline double read_number(const json& config, std::string_view key) {
  if (!config.is_object()) return 0.0;
  auto it = config.find(key);
  if (it == config.end() || !it->is_number()) return 0.0;
  return it->get<double>();
}

// True only for the JSON value true.
inline bool read_toggle(const json& config, std::string_view key) {
  if (!config.is_object()) return false;
  auto it = config.find(key);
  return it != config.end() && it->is_boolean() && it->get<bool>();
}

// A JSON string, else the empty text (the default family for a font key).
inline std::string read_string(const json& config, std::string_view key) {
  if (!config.is_object()) return {};
  auto it = config.find(key);
  if (it == config.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// The parsed colour's bytes as an opaque colour, or `fallback` when missing or unparsable.
inline render::Color read_color(const json& config, std::string_view key, render::Color fallback = {0, 0, 0, 1}) {
  if (!config.is_object()) return fallback;
  auto it = config.find(key);
  if (it == config.end() || !it->is_string()) return fallback;
  auto rgb = component::parse_hex_color(it->get_ref<const std::string&>());
  if (!rgb) return fallback;
  return render::Color::rgba8(rgb->r, rgb->g, rgb->b, 255);
}

// An opacity as an 8-bit alpha: round(min(1, a) * 255), kept within 0..255, over 255.
inline float alpha8(double a) {
  double v = std::round(std::fmin(1.0, a) * 255.0);
  if (!(v > 0.0)) v = 0.0;
  if (v > 255.0) v = 255.0;
  return static_cast<float>(v) / 255.0f;
}

// The exit ramp that starts at `start` (already floored) and would reach 1 at the line's end.
inline double exit_ramp(double f, double lines, double start) {
  if (f < start) return 0.0;
  if (f > lines) return 1.0;
  if (std::fabs(lines - start) < 2.220446049250313e-16) return 0.0;
  return (f - start) / (lines - start);
}

// Unicode scalar values of UTF-8 text (continuation bytes do not count).
inline size_t scalar_count(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The first `n` scalar values of UTF-8 text.
inline std::string_view scalar_prefix(std::string_view text, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == n) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

// The eight font keys with their family names, for every `font` select.
inline OptionPairs font_pairs() {
  OptionPairs out;
  for (const auto& o : font_options()) out.emplace_back(o.value, o.label);
  return out;
}

}  // namespace melvox::component::classic

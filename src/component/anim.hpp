#pragma once
// Colour settings and the damped spring that the component library leans on. Pure, no failures.
#include <cstdint>
#include <optional>
#include <string_view>

namespace melvox::component {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// White space trimmed at both ends, any number of leading '#', then exactly six hex digits.
// No alpha, no short form; anything else gives none.
std::optional<Rgb> parse_hex_color(std::string_view text);

struct SpringConfig {
  double mass = 0;
  double damping = 0;
  double stiffness = 0;
  bool overshoot_clamping = false;
};

// The step response of a damped spring released from 0 towards 1, at `frame`. With a duration
// (frames) the motion is rescaled in time so that it settles at that frame.
double spring(double frame, double fps, const SpringConfig& config, std::optional<double> duration = std::nullopt);

// The natural settle count of a spring at a frame rate: the first i whose frames i and i + 1
// are both within 0.005 of rest (at least 1), or 100000.
uint32_t spring_settle_frames(double fps, const SpringConfig& config);

}  // namespace melvox::component

/*
 * Implements the shared placement, formatting, reading and beat helpers. hud_box_origin only
 * supplies a margin to box_origin. The setting readers fall back to defaults instead of failing on
 * missing or mistyped keys. The whole-second clocks share one helper that reads negative and
 * non-finite times as 0.
 */
#include "component/time_visuals/tv_common.hpp"

#include <fmt/format.h>

#include <cmath>

#include "util/numeric.hpp"

namespace melvox::component::tv {

BoxOrigin hud_box_origin(std::optional<std::string_view> position, double W, double H, double bw, double bh) {
  // With a 1920-pixel frame, the margin is 76.8 pixels on both axes.
  return box_origin(position, W, H, bw, bh, 0.04 * W);
}

BoxOrigin box_origin(std::optional<std::string_view> position, double W, double H, double bw, double bh,
                     double margin) {
  // Values ending in neither "left" nor "right", such as the "...-center" values, fall to the
  // centring branch. With W = 1920 and bw = 300, x is 810.
  const std::string_view pos = position.value_or("bottom-center");
  BoxOrigin o;
  if (pos.ends_with("left")) {
    o.x = margin;
  } else if (pos.ends_with("right")) {
    o.x = W - margin - bw;
  } else {
    o.x = (W - bw) / 2;
  }
  // Only the vertical choice looks at the prefix: anything not starting with "top" is placed at
  // the bottom margin.
  o.y = pos.starts_with("top") ? margin : H - margin - bh;
  return o;
}

OptionPairs position_pairs() {
  return {{"bottom-left", "Bottom left"}, {"bottom-right", "Bottom right"}, {"bottom-center", "Bottom center"},
          {"top-left", "Top left"},       {"top-right", "Top right"},       {"top-center", "Top center"}};
}

std::optional<std::string> read_position(const json& config) {
  if (!config.is_object()) return std::nullopt;
  auto it = config.find("position");
  if (it == config.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

uint64_t read_count(const json& config, std::string_view key) {
  if (!config.is_object()) return 1;
  auto it = config.find(key);
  if (it == config.end() || !it->is_number()) return 1;
  // Integer values bypass floating point, so large counts stay exact. Zero and negative values
  // become 1.
  if (it->is_number_unsigned()) return std::max<uint64_t>(it->get<uint64_t>(), 1);
  if (it->is_number_integer()) {
    int64_t v = it->get<int64_t>();
    return v < 1 ? 1 : static_cast<uint64_t>(v);
  }
  // Fractions round half away from zero: 2.5 gives 3, and 0.4 rounds to 0 and is raised to 1.
  return to_u64(std::fmax(std::round(it->get<double>()), 1.0));
}

namespace {
// Whole seconds of a time that is finite and not negative, else 0.
int64_t whole_seconds(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  return to_i64(std::floor(seconds));
}
}  // namespace

std::string format_m_ss(double seconds) {
  const int64_t s = whole_seconds(seconds);
  // 125 s gives "2:05". Minutes are not wrapped into hours: 3725 s gives "62:05".
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string format_mm_ss(double seconds) {
  const int64_t s = whole_seconds(seconds);
  // The same value as format_m_ss, with the minutes padded to two digits: 125 s gives "02:05".
  return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

std::string format_m_ss_cc(double seconds) {
  // Unlike whole_seconds, this keeps the fraction: 75.5 s gives minutes 1, seconds 15 and
  // hundredths 50, written as "1:15.50".
  const double v = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  const int64_t minutes = to_i64(std::floor(v / 60));
  const int64_t secs = to_i64(std::floor(std::fmod(v, 60)));
  const int64_t hundredths = to_i64(std::floor((v - std::floor(v)) * 100));
  return fmt::format("{}:{:02}.{:02}", minutes, secs, hundredths);
}

double beat_pulse(uint32_t frame, float frames_per_beat) {
  const double B = std::fmax(static_cast<double>(frames_per_beat), 1.0);
  // With B = 10, frame 23 leaves 3 frames into the beat, so u = 0.7 and the pulse is 0.343.
  const double u = 1.0 - std::fmod(static_cast<double>(frame), B) / B;
  return u * u * u;
}

}  // namespace melvox::component::tv

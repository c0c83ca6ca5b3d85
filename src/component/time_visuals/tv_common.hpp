#pragma once
// What the stand-alone time visuals share: where a box goes for each position value, the clock
// texts, the beat pulse and the setting readers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "component/schema.hpp"
#include "component/templates/classic_config.hpp"
#include "util/json.hpp"

namespace melvox::component::tv {

using classic::font_pairs;
using classic::read_color;
using classic::read_number;
using classic::read_string;
using classic::read_toggle;

struct BoxOrigin {
  double x = 0, y = 0;
};

// The top-left corner of a box of bw x bh in a frame of W x H, `margin` from the edges on both
// axes: "...left"/"...right" pick the side, "top..." the top, anything else centres at the
// bottom; nothing is clamped. No position places the box as "bottom-center".
BoxOrigin box_origin(std::optional<std::string_view> position, double W, double H, double bw, double bh,
                     double margin);
// The same with the usual margin of 4 % of the frame width.
BoxOrigin hud_box_origin(std::optional<std::string_view> position, double W, double H, double bw, double bh);

// The six position values with their labels, in editor order.
OptionPairs position_pairs();

// The "position" text of a configuration, or none when missing or not a string.
std::optional<std::string> read_position(const json& config);

// A count: the number rounded half away from zero (integers as they are), at least 1.
uint64_t read_count(const json& config, std::string_view key);

// m:ss, mm:ss and m:ss.cc. Negative and non-finite times read as 0; minutes keep counting.
std::string format_m_ss(double seconds);
std::string format_mm_ss(double seconds);
std::string format_m_ss_cc(double seconds);

// (1 - (frame mod B) / B)^3 with B = max(frames per beat, 1): 1 on a beat's first frame.
double beat_pulse(uint32_t frame, float frames_per_beat);

// The minimal-corner clock (minimal_corner.cpp): m:ss.cc, or m:ss without hundredths.
std::string format_clock_centis(double seconds, bool with_hundredths);

}  // namespace melvox::component::tv

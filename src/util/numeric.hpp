#pragma once
// Saturating float-to-integer conversions (NaN gives 0) and rounding helpers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace melvox {

template <class I, class F>
constexpr I saturate_cast(F v) {
  static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
  if (std::isnan(v)) return 0;
  if (v <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

inline uint32_t to_u32(double v) { return saturate_cast<uint32_t>(v); }
inline int32_t to_i32(double v) { return saturate_cast<int32_t>(v); }
inline uint8_t to_u8(double v) { return saturate_cast<uint8_t>(v); }
inline int64_t to_i64(double v) { return saturate_cast<int64_t>(v); }
inline uint64_t to_u64(double v) { return saturate_cast<uint64_t>(v); }

// Seconds to frames: round half away from zero, saturating, NaN gives 0.
inline uint32_t seconds_to_frames(double seconds, double fps) { return to_u32(std::round(seconds * fps)); }

// Clamp that tolerates crossed bounds and NaN the way f64::clamp-free code expects:
// the lower bound wins when lo > hi; NaN input gives lo.
inline double clamp_safe(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi < lo ? lo : hi;
  return v;
}

}  // namespace melvox

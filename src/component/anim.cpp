/*
 * Parses hex colour text and evaluates a damped spring's step response, optionally stretched to a
 * given duration. parse_hex_color trims Unicode white space with its own decoder and then reads
 * six hex digits. spring uses a closed form; with a duration it first calls spring_settle_frames,
 * which searches frame by frame for the point where the spring rests. Search results are cached
 * per thread in a 16-entry ring, because the same spring is asked for on every frame.
 */
#include "component/anim.hpp"

#include <array>
#include <bit>
#include <cmath>

namespace melvox::component {

namespace {

// Decodes the UTF-8 code point ending at `end` (exclusive); length 0 when malformed.
struct CodePoint {
  uint32_t cp = 0;
  size_t len = 0;
};

CodePoint decode_at(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return {c, 1};
  // Lead patterns 110, 1110 and 11110 give lengths 2, 3 and 4, and the mask 0x7F >> len keeps the
  // payload bits: E3 80 80 gives 3 << 12 = U+3000.
  size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return {};
  uint32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  return {cp, len};
}

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_white_space(std::string_view s) {
  while (!s.empty()) {
    CodePoint c = decode_at(s, 0);
    if (c.len == 0 || !is_white_space(c.cp)) break;
    s.remove_prefix(c.len);
  }
  while (!s.empty()) {
    // Step back over continuation bytes to the start of the last code point.
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
    CodePoint c = decode_at(s, start);
    // A malformed last code point, or one that does not end exactly at the end, stops trimming and
    // keeps those bytes.
    if (c.len == 0 || start + c.len != s.size() || !is_white_space(c.cp)) break;
    s.remove_suffix(c.len);
  }
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Below critical damping (zeta < 1) the response oscillates as it decays; every other zeta uses
// the critically damped formula.
double spring_value(double t, double mass, double damping, double stiffness) {
  const double w0 = std::sqrt(stiffness / mass);
  const double zeta = damping / (2.0 * std::sqrt(mass * stiffness));
  const double wd = w0 * std::sqrt(std::fabs(1.0 - zeta * zeta));
  if (zeta < 1.0) {
    return 1.0 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + (zeta * w0 / wd) * std::sin(wd * t));
  }
  return 1.0 - (1.0 + w0 * t) * std::exp(-w0 * t);
}

// Each candidate i evaluates frames i and i + 1, so a spring that never rests costs 200 000
// evaluations before the 100000 fallback.
uint32_t search_settle(double fps, double mass, double damping, double stiffness) {
  constexpr double kRest = 0.005;
  for (uint32_t i = 0; i <= 99999; ++i) {
    const double a = spring_value(static_cast<double>(i) / fps, mass, damping, stiffness);
    const double b = spring_value(static_cast<double>(i + 1) / fps, mass, damping, stiffness);
    if (std::fabs(a - 1.0) < kRest && std::fabs(b - 1.0) < kRest) return i < 1 ? 1 : i;
  }
  return 100000;
}

// The search is a pure function of its four inputs; a few recent results per thread spare the
// callers that ask for the same spring on every frame (a spring that never settles costs
// 200 000 evaluations).
struct SettleMemo {
  struct Entry {
    // Exact bit patterns of fps and the three spring values, so any difference in those bits is a
    // separate entry.
    std::array<uint64_t, 4> key{};
    uint32_t frames = 0;
    bool used = false;
  };
  std::array<Entry, 16> entries{};
  size_t next = 0;
};

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  // " #1a2B3c " trims to "1a2B3c" and gives Rgb{26, 43, 60}; "##ffffff" is also accepted.
  std::string_view s = trim_white_space(text);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  std::array<int, 6> d{};
  for (size_t i = 0; i < 6; ++i) {
    d[i] = hex_value(s[i]);
    if (d[i] < 0) return std::nullopt;
  }
  return Rgb{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
             static_cast<uint8_t>(d[4] * 16 + d[5])};
}

uint32_t spring_settle_frames(double fps, const SpringConfig& config) {
  thread_local SettleMemo memo;
  const std::array<uint64_t, 4> key{std::bit_cast<uint64_t>(fps), std::bit_cast<uint64_t>(config.mass),
                                    std::bit_cast<uint64_t>(config.damping),
                                    std::bit_cast<uint64_t>(config.stiffness)};
  for (const auto& e : memo.entries) {
    if (e.used && e.key == key) return e.frames;
  }
  const uint32_t frames = search_settle(fps, config.mass, config.damping, config.stiffness);
  // Slots are reused in round-robin order: the seventeenth new spring overwrites the oldest entry.
  auto& slot = memo.entries[memo.next];
  memo.next = (memo.next + 1) % memo.entries.size();
  slot = {key, frames, true};
  return frames;
}

double spring(double frame, double fps, const SpringConfig& config, std::optional<double> duration) {
  double f = frame;
  if (duration) {
    const double settle = static_cast<double>(spring_settle_frames(fps, config));
    // With a settle count of 30 and a duration of 60, scale is 2, so frame 40 is evaluated as
    // frame 20. A zero duration leaves the frame unscaled.
    const double scale = *duration / settle;
    if (scale != 0.0) f = frame / scale;
  }
  const double t = f / fps;
  double x = spring_value(t, config.mass, config.damping, config.stiffness);
  if (config.overshoot_clamping) {
    // Clamping to 0..1 only when asked; otherwise an underdamped spring can exceed 1.
    x = std::fmin(x, 1.0);
    x = std::fmax(x, 0.0);
  }
  return x;
}

}  // namespace melvox::component

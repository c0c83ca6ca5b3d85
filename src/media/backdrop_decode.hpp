#pragma once
// Decoding of backdrop media (images and looping video clips) into RGBA frames fitted to the canvas.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;

namespace melvox::media {

// 8-bit RGBA, rows top to bottom without padding, straight alpha. The buffer object's identity
// (not its contents) is a cache key, so frames are shared and never modified once made.
using SharedFrame = std::shared_ptr<const std::vector<uint8_t>>;

struct BackdropStill {
  SharedFrame pixels;
  uint32_t width = 0, height = 0;
};

namespace detail {
struct FormatCloser {
  void operator()(AVFormatContext* p) const;
};
struct CodecCloser {
  void operator()(AVCodecContext* p) const;
};
struct ScalerCloser {
  void operator()(SwsContext* p) const;
};
}  // namespace detail

// An open video backdrop. Owns its demuxer, decoder and scaler; moving is fine, copying is not.
struct BackdropClip {
  std::unique_ptr<AVFormatContext, detail::FormatCloser> input;
  unsigned stream_index = 0;
  std::unique_ptr<AVCodecContext, detail::CodecCloser> decoder;
  double time_base = 0;  // seconds per timestamp tick
  double duration = 0;   // seconds; 0 when unknown
  uint32_t out_width = 2, out_height = 2;
  std::unique_ptr<SwsContext, detail::ScalerCloser> scaler;
  int scaler_format = -1;  // pixel format, width and height the scaler was made for
  int scaler_width = 0, scaler_height = 0;
  std::optional<double> last_time;  // absent after opening and after every seek
  std::optional<double> held_from;  // the time last_frame was decoded for; absent with last_time
  std::optional<std::vector<uint8_t>> last_frame;
  uint64_t seeks = 0;  // how often the clip has sought; lets callers see the decode pattern
};

// The decode size of a vw x vh video for a target: contain (or cover), never enlarged, each
// side even and at least 2.
std::pair<uint32_t, uint32_t> backdrop_output_size(uint32_t vw, uint32_t vh, uint32_t target_width,
                                                   uint32_t target_height, bool cover);

// Opens a video (or any file the libraries decode as video) sized to fit the target:
// contain when `cover` is false, cover otherwise, never enlarged, even sides of at least 2.
Result<BackdropClip> backdrop_clip_open(const std::string& path, uint32_t target_width, uint32_t target_height,
                                        bool cover);

// Decodes the first frame of an image (or a video) once, cover-fitted to the target.
Result<BackdropStill> load_backdrop_still(const std::string& path, uint32_t target_width, uint32_t target_height);

// The frame for time t (looped over the clip's duration): the first frame at or after it.
// The view stays valid until the clip is used again.
Result<std::span<const uint8_t>> clip_frame_at(BackdropClip& clip, double t);

// Decodes forward until a frame at or after `target` (within 0.1 ms) or the end of the file.
Result<void> decode_until(BackdropClip& clip, double target);

}  // namespace melvox::media

#pragma once
// Video encoding over libavcodec/libavformat: one encoder per export, frames in display order.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace melvox::media {

enum class Codec { H264, Hevc, Av1 };
enum class Quality { Low, Medium, High };

// "H264", "Hevc" or "Av1": the name messages print for a codec.
const char* codec_name(Codec codec);
Codec codec_from_str(std::string_view text);
Quality quality_from_str(std::string_view text);

double quality_bits_per_pixel(Quality quality);
double codec_bit_rate_factor(Codec codec);
// height × width × fps × bits per pixel × codec factor, truncated, with a floor of 100000.
uint64_t video_bit_rate(uint32_t width, uint32_t height, uint32_t fps, Quality quality, Codec codec);

// The codec's encoder names in the order they are tried.
std::vector<std::string_view> hardware_encoder_names(Codec codec);
std::vector<std::string_view> software_encoder_names(Codec codec);

struct EncoderChoice {
  const AVCodec* codec = nullptr;
  std::string name;
  bool is_hardware = false;
};

// The first encoder this FFmpeg build has: hardware names first when allowed, then software
// names, then the build's default encoder for the codec.
Result<EncoderChoice> pick_encoder(Codec codec, bool allow_hardware);

// Every encoder worth trying to open, in order: each hardware encoder the build has (when
// allowed), then the software encoder pick_encoder would take without hardware. Listed hardware
// encoders often cannot open on a machine without that device, so opening falls through them.
Result<std::vector<EncoderChoice>> encoder_candidates(Codec codec, bool allow_hardware);

Error opening_encoder_error(std::string_view encoder_name, int ffmpeg_error);

// FFmpeg's text for an error code.
std::string ffmpeg_error_text(int code);
Error ffmpeg_error(int code);
// A path as FFmpeg takes it: UTF-8 text without NUL characters.
Result<std::string> ffmpeg_path(const std::filesystem::path& path);

class VideoEncoder {
 public:
  VideoEncoder() = default;
  VideoEncoder(VideoEncoder&& other) noexcept;
  VideoEncoder& operator=(VideoEncoder&& other) noexcept;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  // Releases without finishing: no trailer, the file stays as far as it was written.
  ~VideoEncoder();

  const std::string& name() const { return name_; }
  bool is_hardware() const { return is_hardware_; }
  uint64_t next_pts() const { return next_pts_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t fps() const { return fps_; }
  bool is_open() const { return codec_context_ != nullptr; }

 private:
  friend Result<VideoEncoder> video_encoder_open(const std::filesystem::path&, uint32_t, uint32_t, uint32_t, Codec,
                                                 Quality, bool);
  friend Result<void> video_encoder_push_rgba(VideoEncoder&, std::span<const uint8_t>);
  friend Result<void> video_encoder_push_yuv420p(VideoEncoder&, std::span<const uint8_t>, std::span<const uint8_t>,
                                                 std::span<const uint8_t>);
  friend Result<void> video_encoder_drain(VideoEncoder&);
  friend Result<void> video_encoder_finish(VideoEncoder);
  Result<void> send_scratch_frame();
  void release();
  void feed_black_frame_if_unfed();

  std::string name_;
  bool is_hardware_ = false;
  bool needs_a_frame_ = false;  // AV1 encoders that must see one frame before a flush or free
  bool sent_frame_ = false;
  SwsContext* scaler_ = nullptr;
  AVFrame* rgba_frame_ = nullptr;
  AVFrame* yuv_frame_ = nullptr;
  AVFormatContext* output_ = nullptr;
  AVCodecContext* codec_context_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_index_ = 0;
  uint64_t next_pts_ = 0;
  int codec_time_base_num_ = 1, codec_time_base_den_ = 1;
  int stream_time_base_num_ = 1, stream_time_base_den_ = 1;
  uint32_t width_ = 0, height_ = 0, fps_ = 0;
};

// Creates or truncates the file at path and writes the container header.
Result<VideoEncoder> video_encoder_open(const std::filesystem::path& path, uint32_t width, uint32_t height,
                                        uint32_t fps, Codec codec, Quality quality, bool allow_hardware);
// width × height × 4 bytes, rows top to bottom, no padding.
Result<void> video_encoder_push_rgba(VideoEncoder& encoder, std::span<const uint8_t> rgba);
// Tightly packed planes: Y width × height, U and V (width / 2) × (height / 2).
Result<void> video_encoder_push_yuv420p(VideoEncoder& encoder, std::span<const uint8_t> y, std::span<const uint8_t> u,
                                        std::span<const uint8_t> v);
// Writes every packet the encoder has ready.
Result<void> video_encoder_drain(VideoEncoder& encoder);
// Flushes, writes the trailer and releases the encoder, whatever the outcome.
Result<void> video_encoder_finish(VideoEncoder encoder);

}  // namespace melvox::media

/*
 * Picks, opens and drives libavcodec video encoders that write into a libavformat container. Text
 * settings map to Codec and Quality, which set a bit rate and an ordered list of encoder names;
 * the names are checked against the FFmpeg build. video_encoder_open tries each candidate in turn
 * until one opens, then allocates scratch frames, adds the stream, writes the header and makes an
 * RGBA to YUV420P converter. Each push copies into the scratch YUV frame, stamps the next frame
 * number, sends it and drains ready packets into the muxer. video_encoder_finish flushes and
 * writes the trailer, and release frees everything; an AV1 encoder that never got a frame is first
 * fed a black one.
 */
#include "media/encode.hpp"

#include <cstring>
#include <limits>

#include <fmt/format.h>

extern "C" {
#include <libavutil/log.h>
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace melvox::media {

namespace {

// Changes only the bytes 'A' to 'Z', so any other byte, including UTF-8 sequences, passes through
// unchanged; the parsers below rely on it for case-insensitive matching.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Gives the codec id for pick_software's last-resort lookup; H264 and any value outside the enum
// map to H.264.
AVCodecID codec_id(Codec codec) {
  switch (codec) {
    case Codec::Hevc: return AV_CODEC_ID_HEVC;
    case Codec::Av1: return AV_CODEC_ID_AV1;
    case Codec::H264: break;
  }
  return AV_CODEC_ID_H264;
}

}  // namespace

// Any value outside the three enumerators also prints as "H264".
const char* codec_name(Codec codec) {
  switch (codec) {
    case Codec::Hevc: return "Hevc";
    case Codec::Av1: return "Av1";
    case Codec::H264: break;
  }
  return "H264";
}

// Matching ignores case, so "AV1" gives Av1 and "H.265" gives Hevc; empty or unknown text gives
// H264, never an error.
Codec codec_from_str(std::string_view text) {
  const std::string t = ascii_lower(text);
  if (t == "av1") return Codec::Av1;
  if (t == "hevc" || t == "h265" || t == "h.265") return Codec::Hevc;
  return Codec::H264;
}

// Empty or unknown text gives Medium, never an error.
Quality quality_from_str(std::string_view text) {
  const std::string t = ascii_lower(text);
  if (t == "high") return Quality::High;
  if (t == "low") return Quality::Low;
  return Quality::Medium;
}

// Bits per pixel per frame, the base rate before the codec factor.
double quality_bits_per_pixel(Quality quality) {
  switch (quality) {
    case Quality::Low: return 0.06;
    case Quality::High: return 0.16;
    case Quality::Medium: break;
  }
  return 0.10;
}

// A rate multiplier relative to H.264: the same quality is given 60% of the bits for HEVC and 50%
// for AV1.
double codec_bit_rate_factor(Codec codec) {
  switch (codec) {
    case Codec::Hevc: return 0.6;
    case Codec::Av1: return 0.5;
    case Codec::H264: break;
  }
  return 1.0;
}

// Example: 1920 × 1080 at 30 fps, Medium, H264 gives 2,073,600 × 30 × 0.10 = 6,220,800 bits per
// second; with Hevc it is 3,732,480.
uint64_t video_bit_rate(uint32_t width, uint32_t height, uint32_t fps, Quality quality, Codec codec) {
  const double r = static_cast<double>(height) * static_cast<double>(width) * static_cast<double>(fps) *
                   quality_bits_per_pixel(quality) * codec_bit_rate_factor(codec);
  uint64_t bits;
  // The product is zero when any of width, height or fps is zero.
  if (!(r > 0.0)) {
    bits = 0;
  } else if (r >= 18446744073709551616.0) {
    bits = std::numeric_limits<uint64_t>::max();
  } else {
    bits = static_cast<uint64_t>(r);
  }
  // The floor: a 16 × 16 clip at 1 fps, Low, computes 15 and is raised to 100000.
  return bits >= 100001 ? bits : 100000;
}

// The list order is the order encoder_candidates keeps, so earlier names are opened first.
std::vector<std::string_view> hardware_encoder_names(Codec codec) {
  switch (codec) {
    case Codec::Hevc: return {"hevc_videotoolbox", "hevc_nvenc", "hevc_qsv", "hevc_amf"};
    case Codec::Av1: return {"av1_nvenc", "av1_qsv", "av1_amf"};
    case Codec::H264: break;
  }
  return {"h264_videotoolbox", "h264_nvenc", "h264_qsv", "h264_amf"};
}

std::vector<std::string_view> software_encoder_names(Codec codec) {
  switch (codec) {
    case Codec::Hevc: return {"libx265"};
    case Codec::Av1: return {"libsvtav1", "libaom-av1", "librav1e"};
    case Codec::H264: break;
  }
  return {"libx264"};
}

namespace {

// Keeps each name the build contains without opening it; being compiled in says nothing about
// whether the device is present.
std::vector<EncoderChoice> found_hardware(Codec codec) {
  std::vector<EncoderChoice> out;
  for (std::string_view name : hardware_encoder_names(codec)) {
    const AVCodec* c = avcodec_find_encoder_by_name(std::string(name).c_str());
    if (c) out.push_back({c, std::string(name), true});
  }
  return out;
}

// Takes the first listed software encoder the build has; failing that, the build's default encoder
// for the codec id, named by that codec's own name and marked as not hardware.
Result<EncoderChoice> pick_software(Codec codec) {
  for (std::string_view name : software_encoder_names(codec)) {
    const AVCodec* c = avcodec_find_encoder_by_name(std::string(name).c_str());
    if (c) return EncoderChoice{c, std::string(name), false};
  }
  const AVCodec* c = avcodec_find_encoder(codec_id(codec));
  if (c) return EncoderChoice{c, c->name, false};
  return fail(fmt::format("no encoder available for {} in this FFmpeg build", codec_name(codec)));
}

}  // namespace

// Returns the first encoder found without trying to open it; video_encoder_open uses
// encoder_candidates instead so it can fall through.
Result<EncoderChoice> pick_encoder(Codec codec, bool allow_hardware) {
  if (allow_hardware) {
    auto hw = found_hardware(codec);
    if (!hw.empty()) return hw.front();
  }
  return pick_software(codec);
}

// Fails only when neither a hardware nor a software encoder exists; if only software lookup fails,
// the hardware list is returned and its last entry becomes the final try.
Result<std::vector<EncoderChoice>> encoder_candidates(Codec codec, bool allow_hardware) {
  std::vector<EncoderChoice> out;
  if (allow_hardware) out = found_hardware(codec);
  auto sw = pick_software(codec);
  if (sw) {
    out.push_back(std::move(*sw));
  } else if (out.empty()) {
    return std::unexpected(std::move(sw).error());
  }
  return out;
}

// The buffer starts zeroed and av_strerror fills it; a negative return falls back to printing the
// number.
std::string ffmpeg_error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, buf, sizeof buf) < 0) return fmt::format("unknown FFmpeg error {}", code);
  return buf;
}

Error ffmpeg_error(int code) { return Error(ffmpeg_error_text(code)); }

Error opening_encoder_error(std::string_view encoder_name, int ffmpeg_error_code) {
  return Error(fmt::format("opening encoder {}: {}", encoder_name, ffmpeg_error_text(ffmpeg_error_code)));
}

// A NUL would end the C string FFmpeg receives early, so it would open a shorter, different path.
Result<std::string> ffmpeg_path(const std::filesystem::path& path) {
  std::string s = path.string();
  if (s.find('\0') != std::string::npos) return fail(fmt::format("path holds a NUL character: {}", s.c_str()));
  return s;
}

// ---- VideoEncoder ----

VideoEncoder::VideoEncoder(VideoEncoder&& other) noexcept { *this = std::move(other); }

// The self-move guard keeps release() from freeing what is about to be taken. Each raw pointer is
// exchanged for null so the source's destructor finds nothing to free or feed.
VideoEncoder& VideoEncoder::operator=(VideoEncoder&& other) noexcept {
  if (this == &other) return *this;
  release();
  name_ = std::move(other.name_);
  is_hardware_ = other.is_hardware_;
  needs_a_frame_ = other.needs_a_frame_;
  sent_frame_ = other.sent_frame_;
  scaler_ = std::exchange(other.scaler_, nullptr);
  rgba_frame_ = std::exchange(other.rgba_frame_, nullptr);
  yuv_frame_ = std::exchange(other.yuv_frame_, nullptr);
  output_ = std::exchange(other.output_, nullptr);
  codec_context_ = std::exchange(other.codec_context_, nullptr);
  packet_ = std::exchange(other.packet_, nullptr);
  stream_index_ = other.stream_index_;
  next_pts_ = other.next_pts_;
  codec_time_base_num_ = other.codec_time_base_num_;
  codec_time_base_den_ = other.codec_time_base_den_;
  stream_time_base_num_ = other.stream_time_base_num_;
  stream_time_base_den_ = other.stream_time_base_den_;
  width_ = other.width_;
  height_ = other.height_;
  fps_ = other.fps_;
  return *this;
}

// Runs release(), so dropping an unfinished encoder still frees every FFmpeg object and closes the
// file.
VideoEncoder::~VideoEncoder() { release(); }

namespace {

// Rows are written one at a time because linesize may exceed the width; chroma planes have half
// the rows and half the width.
void fill_black(AVFrame* f) {
  // Limited-range black: Y 16, U and V 128.
  for (int y = 0; y < f->height; ++y) std::memset(f->data[0] + y * f->linesize[0], 16, f->width);
  for (int y = 0; y < f->height / 2; ++y) {
    std::memset(f->data[1] + y * f->linesize[1], 128, f->width / 2);
    std::memset(f->data[2] + y * f->linesize[2], 128, f->width / 2);
  }
}

}  // namespace

// libsvtav1 (FFmpeg 5.1) never returns from a flush or a free when it has not received a
// single frame; every AV1 encoder gets one black frame before it goes away unfed.
void VideoEncoder::feed_black_frame_if_unfed() {
  // Acts at most once: only with an open codec context flagged as needing a frame, no frame sent
  // yet, and a scratch frame to use. A failure here is ignored because it runs during teardown.
  if (!codec_context_ || !needs_a_frame_ || sent_frame_ || !yuv_frame_) return;
  if (av_frame_make_writable(yuv_frame_) < 0) return;
  fill_black(yuv_frame_);
  // next_pts_ is not advanced, so next_pts() still counts pushed frames only.
  yuv_frame_->pts = static_cast<int64_t>(next_pts_);
  if (avcodec_send_frame(codec_context_, yuv_frame_) >= 0) sent_frame_ = true;
}

// The black frame must reach the encoder before its context is freed. Formats flagged AVFMT_NOFILE
// do not use an opened pb, so only the others close it. Each free nulls its pointer, so a second
// release does nothing.
void VideoEncoder::release() {
  feed_black_frame_if_unfed();
  if (scaler_) sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_frame_free(&rgba_frame_);
  av_frame_free(&yuv_frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_context_);
  if (output_) {
    if (output_->pb && !(output_->oformat->flags & AVFMT_NOFILE)) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
}

// Any early return destroys enc, whose release() frees whatever had been made so far.
Result<VideoEncoder> video_encoder_open(const std::filesystem::path& path, uint32_t width, uint32_t height,
                                        uint32_t fps, Codec codec, Quality quality, bool allow_hardware) {
  avdevice_register_all();
  MV_TRY(std::string url, ffmpeg_path(path));

  VideoEncoder enc;
  enc.width_ = width;
  enc.height_ = height;
  enc.fps_ = fps;

  // With no format or format name given, the container is chosen from the url, e.g. ".mp4" gives
  // MP4.
  int ret = avformat_alloc_output_context2(&enc.output_, nullptr, nullptr, url.c_str());
  // A non-negative ret with no context is still a failure, reported as AVERROR_UNKNOWN.
  if (ret < 0 || !enc.output_) return fail(ffmpeg_error(ret < 0 ? ret : AVERROR_UNKNOWN));
  ret = avio_open(&enc.output_->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (ret < 0) return fail(ffmpeg_error(ret));

  MV_TRY(auto candidates, encoder_candidates(codec, allow_hardware));
  // Containers that want codec setup in their header need it as extradata, which the encoder only
  // writes when given this flag.
  const bool global_header = (enc.output_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  const uint64_t bits = video_bit_rate(width, height, fps, quality, codec);
  // Clamped so the time base and frame rate fit in an int.
  const int fps_i = fps > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(fps);

  const EncoderChoice* chosen = nullptr;
  // Each candidate gets a fresh context because a context that failed to open is freed.
  for (size_t i = 0; i < candidates.size(); ++i) {
    const EncoderChoice& cand = candidates[i];
    AVCodecContext* ctx = avcodec_alloc_context3(cand.codec);
    if (!ctx) return fail(ffmpeg_error(AVERROR(ENOMEM)));
    ctx->width = static_cast<int>(width);
    ctx->height = static_cast<int>(height);
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, fps_i};
    ctx->framerate = AVRational{fps_i, 1};
    ctx->bit_rate = bits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                        ? std::numeric_limits<int64_t>::max()
                        : static_cast<int64_t>(bits);
    if (global_header) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* opts = nullptr;
    // Faster speed settings for the two slowest AV1 encoders; the others keep their defaults.
    if (cand.name == "libsvtav1") av_dict_set(&opts, "preset", "8", 0);
    if (cand.name == "libaom-av1") av_dict_set(&opts, "cpu-used", "6", 0);
    // x265 writes its own lines to standard error; it is told the libraries' log level.
    if (cand.name == "libx265") {
      // Below error level x265 is silenced, below warning it prints errors, below info warnings;
      // at info or above no option is set.
      const int level = av_log_get_level();
      const char* x265_level = level < AV_LOG_ERROR     ? "log-level=none"
                               : level < AV_LOG_WARNING ? "log-level=error"
                               : level < AV_LOG_INFO    ? "log-level=warning"
                                                        : nullptr;
      if (x265_level) av_dict_set(&opts, "x265-params", x265_level, 0);
    }
    // A hardware encoder that cannot open is expected on most machines and is followed by
    // the next candidate: keep the library from printing that attempt as an error.
    const bool more_to_try = i + 1 < candidates.size();
    const int log_level = av_log_get_level();
    if (more_to_try) av_log_set_level(AV_LOG_QUIET);
    ret = avcodec_open2(ctx, cand.codec, &opts);
    if (more_to_try) av_log_set_level(log_level);
    av_dict_free(&opts);
    if (ret < 0) {
      avcodec_free_context(&ctx);
      // A hardware encoder without its device falls through to the next candidate.
      if (more_to_try) continue;
      return fail(opening_encoder_error(cand.name, ret));
    }
    enc.codec_context_ = ctx;
    chosen = &cand;
    break;
  }
  // chosen is set here: the list is non-empty, since encoder_candidates fails otherwise, and the
  // loop either breaks with a choice or returns.
  enc.name_ = chosen->name;
  enc.is_hardware_ = chosen->is_hardware;
  // Set for any AV1 encoder by codec id, not just by encoder name.
  enc.needs_a_frame_ = chosen->codec->id == AV_CODEC_ID_AV1;
  enc.codec_time_base_num_ = 1;
  // A 1/fps codec time base makes each pts a frame number.
  enc.codec_time_base_den_ = fps_i;

  // The scratch frames exist from here on, so an unfed AV1 encoder can be given its frame.
  enc.yuv_frame_ = av_frame_alloc();
  enc.rgba_frame_ = av_frame_alloc();
  enc.packet_ = av_packet_alloc();
  if (!enc.yuv_frame_ || !enc.rgba_frame_ || !enc.packet_) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  enc.yuv_frame_->format = AV_PIX_FMT_YUV420P;
  enc.yuv_frame_->width = static_cast<int>(width);
  enc.yuv_frame_->height = static_cast<int>(height);
  // 32-byte alignment may pad rows, so linesize can be larger than the width in bytes.
  if ((ret = av_frame_get_buffer(enc.yuv_frame_, 32)) < 0) return fail(ffmpeg_error(ret));
  enc.rgba_frame_->format = AV_PIX_FMT_RGBA;
  enc.rgba_frame_->width = static_cast<int>(width);
  enc.rgba_frame_->height = static_cast<int>(height);
  if ((ret = av_frame_get_buffer(enc.rgba_frame_, 32)) < 0) return fail(ffmpeg_error(ret));

  // The stream is added after the codec opens, so the copied parameters include any extradata the
  // encoder produced.
  AVStream* st = avformat_new_stream(enc.output_, chosen->codec);
  if (!st) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  enc.stream_index_ = st->index;
  if ((ret = avcodec_parameters_from_context(st->codecpar, enc.codec_context_)) < 0) return fail(ffmpeg_error(ret));

  // The muxer may change the stream time base while writing the header, so it is read only
  // afterwards.
  if ((ret = avformat_write_header(enc.output_, nullptr)) < 0) return fail(ffmpeg_error(ret));
  if (enc.stream_index_ >= static_cast<int>(enc.output_->nb_streams)) return fail("output stream vanished");
  const AVRational stb = enc.output_->streams[enc.stream_index_]->time_base;
  enc.stream_time_base_num_ = stb.num;
  enc.stream_time_base_den_ = stb.den;

  // Both sides have the same size, so the scaler only converts pixel format.
  enc.scaler_ = sws_getContext(static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_RGBA,
                               static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                               nullptr, nullptr, nullptr);
  if (!enc.scaler_) return fail("cannot create the RGBA to YUV420P scaler");
  enc.next_pts_ = 0;
  return enc;
}

// The first frame gets pts 0, the next 1, and so on; each send is followed by a drain so packets
// do not pile up inside the encoder.
Result<void> VideoEncoder::send_scratch_frame() {
  yuv_frame_->pts = static_cast<int64_t>(next_pts_);
  next_pts_ += 1;
  const int ret = avcodec_send_frame(codec_context_, yuv_frame_);
  if (ret < 0) return fail(ffmpeg_error(ret));
  sent_frame_ = true;
  return video_encoder_drain(*this);
}

// At 1920 × 1080 the span must be exactly 8,294,400 bytes.
Result<void> video_encoder_push_rgba(VideoEncoder& enc, std::span<const uint8_t> rgba) {
  if (!enc.codec_context_) return fail("encoder is not open");
  const size_t row = static_cast<size_t>(enc.width_) * 4;
  const size_t expected = row * enc.height_;
  if (rgba.size() != expected) return fail(fmt::format("frame size mismatch: got {}, expected {}", rgba.size(), expected));
  // The encoder may still hold a reference to the last frame's buffers.
  int ret = av_frame_make_writable(enc.rgba_frame_);
  if (ret < 0) return fail(ffmpeg_error(ret));
  if ((ret = av_frame_make_writable(enc.yuv_frame_)) < 0) return fail(ffmpeg_error(ret));
  // Copied row by row because the frame's rows may be padded.
  for (uint32_t y = 0; y < enc.height_; ++y)
    std::memcpy(enc.rgba_frame_->data[0] + static_cast<ptrdiff_t>(y) * enc.rgba_frame_->linesize[0],
                rgba.data() + y * row, row);
  sws_scale(enc.scaler_, enc.rgba_frame_->data, enc.rgba_frame_->linesize, 0, static_cast<int>(enc.height_),
            enc.yuv_frame_->data, enc.yuv_frame_->linesize);
  return enc.send_scratch_frame();
}

Result<void> video_encoder_push_yuv420p(VideoEncoder& enc, std::span<const uint8_t> y, std::span<const uint8_t> u,
                                        std::span<const uint8_t> v) {
  if (!enc.codec_context_) return fail("encoder is not open");
  const size_t w = enc.width_, h = enc.height_;
  // Odd sizes round chroma down: at 1920 × 1080 U and V are each 960 × 540 = 518,400 bytes.
  const size_t cw = w / 2, ch = h / 2;
  if (y.size() != w * h || u.size() != cw * ch || v.size() != cw * ch) return fail("yuv420p plane size mismatch");
  const int ret = av_frame_make_writable(enc.yuv_frame_);
  if (ret < 0) return fail(ffmpeg_error(ret));
  AVFrame* f = enc.yuv_frame_;
  for (size_t r = 0; r < h; ++r) std::memcpy(f->data[0] + r * f->linesize[0], y.data() + r * w, w);
  for (size_t r = 0; r < ch; ++r) {
    std::memcpy(f->data[1] + r * f->linesize[1], u.data() + r * cw, cw);
    std::memcpy(f->data[2] + r * f->linesize[2], v.data() + r * cw, cw);
  }
  return enc.send_scratch_frame();
}

Result<void> video_encoder_drain(VideoEncoder& enc) {
  if (!enc.codec_context_) return fail("encoder is not open");
  AVPacket* pkt = enc.packet_;
  const AVRational ctb{enc.codec_time_base_num_, enc.codec_time_base_den_};
  const AVRational stb{enc.stream_time_base_num_, enc.stream_time_base_den_};
  for (;;) {
    int ret = avcodec_receive_packet(enc.codec_context_, pkt);
    // Only "needs more input" and end of stream end the loop; anything else is a failed encode.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return {};
    if (ret < 0) return fail(ffmpeg_error(ret));
    pkt->stream_index = enc.stream_index_;
    // Every frame lasts one tick of 1/fps. Encoders with delay leave the duration unset, and
    // MP4's edit list would then cut the last frame off the end of the video.
    if (pkt->duration <= 0) pkt->duration = 1;
    // Converts frame ticks into stream ticks: at 30 fps with a 1/15360 stream time base, pts 3
    // becomes 1536 and a duration of 1 becomes 512.
    av_packet_rescale_ts(pkt, ctb, stb);
    // An empty packet is reported as invalid data and is not written.
    if (pkt->size == 0) {
      av_packet_unref(pkt);
      return fail(ffmpeg_error(AVERROR_INVALIDDATA));
    }
    ret = av_interleaved_write_frame(enc.output_, pkt);
    // The one packet is reused on every pass, so its data is dropped after each write.
    av_packet_unref(pkt);
    if (ret < 0) return fail(ffmpeg_error(ret));
  }
}

// Taken by value, so the caller gives up the encoder and it is released on every return path.
Result<void> video_encoder_finish(VideoEncoder enc) {
  // `enc` is released when it goes out of scope, whatever happens below.
  if (!enc.codec_context_) return fail("encoder is not open");
  if (enc.needs_a_frame_ && !enc.sent_frame_) {
    // Nothing was pushed: let the AV1 encoder see a frame, then throw its output away so the
    // file still holds no video packets.
    enc.feed_black_frame_if_unfed();
    // Null starts the flush; the loop below drops every packet until the encoder reports end of
    // stream.
    int ret = avcodec_send_frame(enc.codec_context_, nullptr);
    if (ret < 0) return fail(ffmpeg_error(ret));
    while ((ret = avcodec_receive_packet(enc.codec_context_, enc.packet_)) >= 0) av_packet_unref(enc.packet_);
    if (ret != AVERROR_EOF && ret != AVERROR(EAGAIN)) return fail(ffmpeg_error(ret));
  } else {
    // The normal flush: the drain writes the packets an encoder with delay has held back.
    const int ret = avcodec_send_frame(enc.codec_context_, nullptr);
    if (ret < 0) return fail(ffmpeg_error(ret));
    MV_TRY_VOID(video_encoder_drain(enc));
  }
  // The trailer is written after the last packet; afterwards enc goes out of scope and frees
  // everything.
  const int ret = av_write_trailer(enc.output_);
  if (ret < 0) return fail(ffmpeg_error(ret));
  return {};
}

}  // namespace melvox::media

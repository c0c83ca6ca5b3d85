/*
 * Decodes backdrop media through the FFmpeg libraries into packed RGBA frames at a reduced size.
 * backdrop_clip_open opens a file's best video stream, sets up its decoder and picks the output
 * size. clip_frame_at maps a time into the clip, looping by its duration; it then keeps the held
 * frame, decodes forward through decode_until, or seeks first when the request jumps back or more
 * than a second ahead. Every decoded frame goes through convert_backdrop_frame, which keeps one
 * scaler per source format and size in the clip. load_backdrop_still takes the first frame of a
 * file the same way and keeps it as a still.
 */
#include "media/backdrop_decode.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <tuple>

#include "util/numeric.hpp"

namespace melvox::media {

namespace detail {
void FormatCloser::operator()(AVFormatContext* p) const { avformat_close_input(&p); }
void CodecCloser::operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
void ScalerCloser::operator()(SwsContext* p) const { sws_freeContext(p); }
}  // namespace detail

namespace {

Error av_error(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return Error(buf);
}

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// u32 after rounding half away from zero; then even, at least 2.
uint32_t output_side(double v) {
  // 1081.4 rounds to 1081 and becomes 1080; anything rounding below 3, such as 2.6, gives 2.
  uint32_t side = to_u32(std::round(v));
  if (side < 3) return 2;
  return side & 1u ? side - 1 : side;
}

Result<void> convert_backdrop_frame(BackdropClip& clip, const AVFrame* frame) {
  // The scaler is rebuilt only when the source format or size differs from the one it was made
  // for, so frames that change size mid-stream still convert.
  if (!clip.scaler || clip.scaler_format != frame->format || clip.scaler_width != frame->width ||
      clip.scaler_height != frame->height) {
    SwsContext* ctx = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     static_cast<int>(clip.out_width), static_cast<int>(clip.out_height),
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!ctx) return fail(av_error(AVERROR(EINVAL)));
    clip.scaler.reset(ctx);
    clip.scaler_format = frame->format;
    clip.scaler_width = frame->width;
    clip.scaler_height = frame->height;
  }
  FramePtr out(av_frame_alloc());
  if (!out) return fail(av_error(AVERROR(ENOMEM)));
  out->format = AV_PIX_FMT_RGBA;
  out->width = static_cast<int>(clip.out_width);
  out->height = static_cast<int>(clip.out_height);
  // Alignment 32 may pad rows, so linesize can exceed width × 4; rows are therefore copied one by
  // one into a packed buffer, 2560 bytes each at width 640.
  if (int rc = av_frame_get_buffer(out.get(), 32); rc < 0) return fail(av_error(rc));
  int rows = sws_scale(clip.scaler.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
  if (rows < 0) return fail(av_error(rows));
  size_t row_bytes = static_cast<size_t>(clip.out_width) * 4;
  std::vector<uint8_t> bytes(row_bytes * clip.out_height);
  for (uint32_t y = 0; y < clip.out_height; ++y)
    std::memcpy(bytes.data() + y * row_bytes, out->data[0] + static_cast<ptrdiff_t>(y) * out->linesize[0], row_bytes);
  // The held frame is replaced only once every step has succeeded.
  clip.last_frame = std::move(bytes);
  return {};
}

double frame_time(const BackdropClip& clip, const AVFrame* f) {
  int64_t pts = f->pts;
  // A frame without a timestamp counts as time 0.
  return pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * clip.time_base;
}

}  // namespace

std::pair<uint32_t, uint32_t> backdrop_output_size(uint32_t vw, uint32_t vh, uint32_t target_width,
                                                   uint32_t target_height, bool cover) {
  double w = vw, h = vh;
  // Targets below 2 count as 2, and the scale is capped at 1, so a clip is never enlarged.
  // 4000x3000 into 1920x1080 gives sx 0.48 and sy 0.36: cover gives 1920x1440, contain gives
  // 1440x1080.
  double tw = std::max<uint32_t>(target_width, 2), th = std::max<uint32_t>(target_height, 2);
  double sx = tw / w, sy = th / h;
  double s = cover ? std::max(sx, sy) : std::min(sx, sy);
  s = std::min(s, 1.0);
  return {output_side(w * s), output_side(h * s)};
}

Result<BackdropClip> backdrop_clip_open(const std::string& path, uint32_t target_width, uint32_t target_height,
                                        bool cover) {
  // Device registration runs once per process, even when clips open on several threads.
  static std::once_flag devices;
  std::call_once(devices, [] { avdevice_register_all(); });

  // The libraries take a NUL-terminated string; an embedded NUL would silently open another path.
  if (path.find('\0') != std::string::npos) return fail(av_error(AVERROR(EINVAL)));

  // Always the file protocol on an absolute path: a name such as "concat:a|b" or "pipe:0" in
  // a relative path must never select another protocol.
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  std::string url = "file:" + (ec ? path : abs.string());

  BackdropClip clip;
  AVFormatContext* raw = nullptr;
  if (int rc = avformat_open_input(&raw, url.c_str(), nullptr, nullptr); rc < 0) return fail(av_error(rc));
  // Owned from here on, so every later early return closes the input.
  clip.input.reset(raw);
  if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return fail(av_error(rc));

  int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return fail("no video stream in backdrop clip");
  const AVStream* stream = raw->streams[index];
  clip.stream_index = static_cast<unsigned>(index);
  clip.time_base = static_cast<double>(stream->time_base.num) / static_cast<double>(stream->time_base.den);
  int64_t stream_duration = stream->duration;

  AVCodecContext* dec = avcodec_alloc_context3(nullptr);
  if (!dec) return fail(av_error(AVERROR(ENOMEM)));
  clip.decoder.reset(dec);
  if (int rc = avcodec_parameters_to_context(dec, stream->codecpar); rc < 0) return fail(av_error(rc));
  dec->thread_count = 2;
  dec->thread_type = FF_THREAD_FRAME;
  const AVCodec* codec = dec->codec ? dec->codec : avcodec_find_decoder(dec->codec_id);
  if (!codec) return fail(av_error(AVERROR_DECODER_NOT_FOUND));
  if (dec->codec_type != AVMEDIA_TYPE_VIDEO) return fail(av_error(AVERROR_INVALIDDATA));
  if (int rc = avcodec_open2(dec, codec, nullptr); rc < 0) return fail(av_error(rc));

  if (dec->width <= 0 || dec->height <= 0) return fail("backdrop clip has zero dimensions");

  std::tie(clip.out_width, clip.out_height) = backdrop_output_size(static_cast<uint32_t>(dec->width),
                                                                    static_cast<uint32_t>(dec->height), target_width,
                                                                    target_height, cover);

  // The stream's duration in its own ticks wins, then the container's in AV_TIME_BASE units; 0
  // means unknown, and clip_frame_at then clamps time instead of looping.
  if (stream_duration > 0 && stream_duration != AV_NOPTS_VALUE)
    clip.duration = static_cast<double>(stream_duration) * clip.time_base;
  else if (raw->duration > 0 && raw->duration != AV_NOPTS_VALUE)
    clip.duration = static_cast<double>(raw->duration) / static_cast<double>(AV_TIME_BASE);
  else
    clip.duration = 0;
  return clip;
}

Result<void> decode_until(BackdropClip& clip, double target) {
  FramePtr frame(av_frame_alloc());
  PacketPtr packet(av_packet_alloc());
  if (!frame || !packet) return fail(av_error(AVERROR(ENOMEM)));
  AVCodecContext* dec = clip.decoder.get();
  for (;;) {
    // Frames the decoder already holds are drained first; each converted one becomes the held
    // frame, and the first at or after the target, within 0.1 ms, ends the call.
    if (avcodec_receive_frame(dec, frame.get()) == 0) {
      double time = frame_time(clip, frame.get());
      auto converted = convert_backdrop_frame(clip, frame.get());
      av_frame_unref(frame.get());
      MV_TRY_VOID(converted);
      clip.last_time = time;
      clip.held_from = target;
      if (time + 0.0001 >= target) return {};
      continue;
    }
    int rc = av_read_frame(clip.input.get(), packet.get());
    // At end of input a null packet flushes the decoder and every remaining frame is converted, so
    // the last one is held; this succeeds even when the target was never reached.
    if (rc == AVERROR_EOF) {
      avcodec_send_packet(dec, nullptr);
      while (avcodec_receive_frame(dec, frame.get()) == 0) {
        double time = frame_time(clip, frame.get());
        auto converted = convert_backdrop_frame(clip, frame.get());
        av_frame_unref(frame.get());
        MV_TRY_VOID(converted);
        clip.last_time = time;
        clip.held_from = target;
      }
      return {};
    }
    if (rc < 0) return fail(av_error(rc));
    // Packets of other streams are dropped.
    if (packet->stream_index != static_cast<int>(clip.stream_index)) {
      av_packet_unref(packet.get());
      continue;
    }
    int sent = avcodec_send_packet(dec, packet.get());
    av_packet_unref(packet.get());
    if (sent < 0) return fail(av_error(sent));
  }
}

Result<std::span<const uint8_t>> clip_frame_at(BackdropClip& clip, double t) {
  double d = clip.duration;
  double u;
  if (d > 0) {
    // Time wraps into [0, d): with d = 10, t = 23.5 gives 3.5 and t = −1 gives 9.
    u = std::fmod(t, d);
    if (u < 0) u += d;
    if (!(u < d)) u = 0;  // -tiny + d can round up to d; NaN lands here as well
  } else {
    u = std::fmax(t, 0.0);
  }
  // Seek when going back more than 1 ms before the time the held frame was decoded for, or
  // jumping more than a second past it.
  if (!clip.last_time || !clip.held_from || u < *clip.held_from - 0.001 || u > *clip.last_time + 1.0) {
    // The seek position is in microseconds, the units that stream index −1 takes. The allowed
    // range ends at max(p, 1), so the demuxer lands no later than that, and decoding then runs
    // forward to u.
    int64_t p = to_i64(u * 1000000.0);
    avformat_seek_file(clip.input.get(), -1, std::numeric_limits<int64_t>::min(), p, std::max<int64_t>(p, 1), 0);
    // Flushing and clearing both times makes the next decode start from the seek point.
    avcodec_flush_buffers(clip.decoder.get());
    clip.last_time.reset();
    clip.held_from.reset();
    ++clip.seeks;
  }
  // The held frame is already the first at or after u: decoding on would skip it, and an
  // export faster than the clip would race through the clip and seek back on every frame.
  bool held = clip.last_time && clip.last_frame && *clip.last_time + 0.0001 >= u;
  if (!held) MV_TRY_VOID(decode_until(clip, u));
  if (!clip.last_frame) return fail("backdrop produced no frame");
  return std::span<const uint8_t>(*clip.last_frame);
}

Result<BackdropStill> load_backdrop_still(const std::string& path, uint32_t target_width, uint32_t target_height) {
  MV_TRY(BackdropClip clip, backdrop_clip_open(path, target_width, target_height, true));
  // Stops at the first frame at or after time 0, or keeps the last frame if the input ends first.
  MV_TRY_VOID(decode_until(clip, 0.0));
  if (!clip.last_frame) return fail("backdrop produced no frame");
  auto pixels = std::make_shared<const std::vector<uint8_t>>(std::move(*clip.last_frame));
  return BackdropStill{std::move(pixels), clip.out_width, clip.out_height};
}

}  // namespace melvox::media

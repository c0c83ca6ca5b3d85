/*
 * Opens a media file through FFmpeg's demuxers to read its container duration and, for video, the
 * pixel size reported by a decoder context set up for the best video stream. Two small owners
 * close the demuxer and free the decoder context on every return path. Both entry points start
 * with one shared helper that opens the file and probes its streams.
 */
#include "model/probe.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <string>

#include "model/json_text.hpp"

namespace melvox::model {

namespace {

std::string av_error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

struct Input {
  AVFormatContext* ctx = nullptr;
  ~Input() {
    if (ctx) avformat_close_input(&ctx);
  }
};

struct Codec {
  AVCodecContext* ctx = nullptr;
  ~Codec() {
    if (ctx) avcodec_free_context(&ctx);
  }
};

// Opens the file and reads its stream information: without that step wav, mp3, ogg, flac
// and aac files report no duration.
Result<void> open_input(const std::filesystem::path& path, Input& in) {
  // The path is handed to FFmpeg as a C string, so an embedded NUL would silently cut it short.
  const std::string& s = path.native();
  if (s.find('\0') != std::string::npos) return fail("path contains a NUL character");
  if (!is_valid_utf8(s)) return fail("path is not valid UTF-8");
  avdevice_register_all();
  // The file protocol is named explicitly, so a path such as "http:x" or "pipe:0" is
  // still just a file name.
  std::string url = "file:" + s;
  int rc = avformat_open_input(&in.ctx, url.c_str(), nullptr, nullptr);
  if (rc < 0) {
    // On failure FFmpeg frees the context itself; clearing the pointer keeps the owner from
    // closing it a second time.
    in.ctx = nullptr;
    return fail(av_error_text(rc));
  }
  rc = avformat_find_stream_info(in.ctx, nullptr);
  if (rc < 0) return fail(av_error_text(rc));
  return {};
}

}  // namespace

Result<double> probe_duration(std::filesystem::path path) {
  Input in;
  MV_TRY_VOID(open_input(path, in));
  int64_t d = in.ctx->duration;
  if (d <= 0) return fail("no duration in container");
  // The container duration is in AV_TIME_BASE units of microseconds, so 183500000 becomes 183.5
  // seconds.
  return static_cast<double>(d) / 1000000.0;
}

Result<VideoProbe> probe_video(std::filesystem::path path) {
  Input in;
  MV_TRY_VOID(open_input(path, in));
  int index = av_find_best_stream(in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return fail("no video stream");
  Codec dec;
  dec.ctx = avcodec_alloc_context3(nullptr);
  if (!dec.ctx) return fail(av_error_text(AVERROR(ENOMEM)));
  int rc = avcodec_parameters_to_context(dec.ctx, in.ctx->streams[index]->codecpar);
  if (rc < 0) return fail(av_error_text(rc));
  // The context was allocated without a codec, so the decoder is normally looked up by the
  // stream's codec id.
  const AVCodec* codec = dec.ctx->codec ? dec.ctx->codec : avcodec_find_decoder(dec.ctx->codec_id);
  if (!codec || !av_codec_is_decoder(codec)) return fail(av_error_text(AVERROR_DECODER_NOT_FOUND));
  rc = avcodec_open2(dec.ctx, codec, nullptr);
  if (rc < 0) return fail(av_error_text(rc));
  if (dec.ctx->codec_type != AVMEDIA_TYPE_VIDEO) return fail(av_error_text(AVERROR_INVALIDDATA));
  VideoProbe out;
  int64_t d = in.ctx->duration;
  // Unlike probe_duration, a missing or non-positive duration is not an error here and yields 0.
  out.duration_sec = d > 0 ? static_cast<double>(d) / 1000000.0 : 0.0;
  out.width = dec.ctx->width > 0 ? static_cast<uint32_t>(dec.ctx->width) : 0;
  out.height = dec.ctx->height > 0 ? static_cast<uint32_t>(dec.ctx->height) : 0;
  return out;
}

}  // namespace melvox::model

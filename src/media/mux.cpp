/*
 * Mixes a song, a background sound or both into an AAC track and writes it beside a
 * packet-for-packet copy of a video. Audio is decoded, resampled to planar float at an AAC rate,
 * mixed, queued per channel and encoded in encoder-sized frames. mux_audio runs one loop that
 * alternates reading video packets with pump or pump_background_only steps, producing audio only
 * until its emitted time catches up with the last video timestamp. AudioMux holds the shared
 * state: per-channel SampleQueues filled by append_resampled or push_bg_chunk and emptied by
 * encode_ready, with skip, emitted and target counted in output samples.
 */
#include "media/mux.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "media/encode.hpp"
#include "util/numeric.hpp"

namespace melvox::media {

namespace fs = std::filesystem;

namespace {

// Each deleter passes the address of its local pointer copy to the matching FFmpeg free function,
// so unique_ptr frees the object on every early error return.
struct InputDeleter {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct SwrDeleter {
  void operator()(SwrContext* p) const { swr_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// Closes the I/O context only when one was opened and the muxer does not manage the file itself,
// then frees the context; no trailer is written here.
struct OutputDeleter {
  void operator()(AVFormatContext* p) const {
    if (p->pb && !(p->oformat->flags & AVFMT_NOFILE)) avio_closep(&p->pb);
    avformat_free_context(p);
  }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

// An AVChannelLayout that frees itself.
struct Layout {
  // Zero-initialised, so a default Layout can be uninit or overwritten by av_channel_layout_copy
  // without first being set.
  AVChannelLayout l{};
  Layout() = default;
  explicit Layout(const AVChannelLayout& src) { av_channel_layout_copy(&l, &src); }
  Layout(const Layout& o) { av_channel_layout_copy(&l, &o.l); }
  // The self check matters: uninit first and copying from itself would read a layout that was just
  // released.
  Layout& operator=(const Layout& o) {
    if (this != &o) {
      av_channel_layout_uninit(&l);
      av_channel_layout_copy(&l, &o.l);
    }
    return *this;
  }
  ~Layout() { av_channel_layout_uninit(&l); }
};

// Any count of 2 or more gives the default stereo layout, anything else (0 or negative included)
// mono; e.g. 6 channels gives stereo, 1 gives mono.
Layout output_layout_for(int channels) {
  Layout out;
  av_channel_layout_default(&out.l, channels >= 2 ? 2 : 1);
  return out;
}

Error ff(int code, std::string phrase) { return std::move(ffmpeg_error(code).context(std::move(phrase))); }

std::string path_text(const fs::path& p) { return p.string(); }

// An open audio file: its demuxer, best audio stream, decoder and (fixed) input layout.
struct AudioInput {
  InputPtr format;
  int stream = -1;
  CodecPtr decoder;
  Layout layout;
};

// If probing fails, the InputPtr already owns the context and closes it on return.
Result<InputPtr> open_input(const fs::path& path, const std::string& phrase) {
  MV_TRY(std::string url, ffmpeg_path(path));
  AVFormatContext* raw = nullptr;
  int ret = avformat_open_input(&raw, url.c_str(), nullptr, nullptr);
  if (ret < 0) return fail(ff(ret, phrase));
  InputPtr in(raw);
  ret = avformat_find_stream_info(in.get(), nullptr);
  if (ret < 0) return fail(ff(ret, phrase));
  return in;
}

// Finds the best audio stream, builds and opens its decoder, and fixes one channel layout for the
// resampler and for frames that carry none.
Result<AudioInput> open_audio(const fs::path& path) {
  AudioInput a;
  MV_TRY(a.format, open_input(path, fmt::format("opening audio {}", path_text(path))));
  a.stream = av_find_best_stream(a.format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (a.stream < 0) return fail(no_audio_stream_error(path));
  AVStream* st = a.format->streams[a.stream];
  const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
  a.decoder.reset(avcodec_alloc_context3(dec));
  if (!a.decoder) return fail(ff(AVERROR(ENOMEM), "reading audio codec parameters"));
  int ret = avcodec_parameters_to_context(a.decoder.get(), st->codecpar);
  if (ret < 0) return fail(ff(ret, "reading audio codec parameters"));
  // Lets the decoder read packet timestamps in the stream's time base.
  a.decoder->pkt_timebase = st->time_base;
  if (!dec) return fail(ff(AVERROR_DECODER_NOT_FOUND, "opening audio decoder"));
  ret = avcodec_open2(a.decoder.get(), dec, nullptr);
  if (ret < 0) return fail(ff(ret, "opening audio decoder"));
  // A decoder may report an unspecified order or zero channels; the layout is then replaced by the
  // default native layout for that count, at least 1. E.g. 2 channels in unspecified order become
  // default stereo.
  a.layout = Layout(a.decoder->ch_layout);
  if (a.layout.l.order == AV_CHANNEL_ORDER_UNSPEC || a.layout.l.nb_channels == 0) {
    const int n = std::max(a.layout.l.nb_channels, 1);
    av_channel_layout_uninit(&a.layout.l);
    av_channel_layout_default(&a.layout.l, n);
  }
  return a;
}

// Converts from the decoder's sample format, rate and fixed input layout to planar float at `rate`
// in `out_layout`.
Result<SwrPtr> make_resampler(const AudioInput& in, const Layout& out_layout, uint32_t rate, const char* phrase) {
  SwrContext* raw = nullptr;
  // FFmpeg 5.1 takes the layouts as non-const pointers but only reads them.
  int ret = swr_alloc_set_opts2(&raw, const_cast<AVChannelLayout*>(&out_layout.l), AV_SAMPLE_FMT_FLTP,
                                static_cast<int>(rate), const_cast<AVChannelLayout*>(&in.layout.l),
                                in.decoder->sample_fmt, in.decoder->sample_rate, 0, nullptr);
  SwrPtr swr(raw);
  // An allocation that reports no error code but gives no context is reported as out of memory.
  if (ret < 0 || !swr) return fail(ff(ret < 0 ? ret : AVERROR(ENOMEM), phrase));
  ret = swr_init(swr.get());
  if (ret < 0) return fail(ff(ret, phrase));
  return swr;
}

// Converts `in` (or, with none, what the resampler still holds) into a new planar-float frame
// with room for `room` samples.
Result<FramePtr> convert(SwrContext* swr, const AVFrame* in, const Layout& layout, uint32_t rate, uint64_t room,
                         const char* phrase) {
  // swr_convert_frame writes into the preallocated buffer and lowers nb_samples to the count
  // produced; with a null input it drains samples the resampler still holds.
  FramePtr out(av_frame_alloc());
  if (!out) return fail(ff(AVERROR(ENOMEM), phrase));
  out->format = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_copy(&out->ch_layout, &layout.l);
  out->sample_rate = static_cast<int>(rate);
  // nb_samples is an int, so the requested room is capped at INT32_MAX.
  out->nb_samples = static_cast<int>(std::min<uint64_t>(room, INT32_MAX));
  int ret = av_frame_get_buffer(out.get(), 0);
  if (ret < 0) return fail(ff(ret, phrase));
  ret = swr_convert_frame(swr, out.get(), in);
  if (ret < 0) return fail(ff(ret, phrase));
  return out;
}

// Scales the input count by the rate ratio and adds 256 samples of slack for resampler delay and
// rounding. E.g. 1152 samples from 44100 to 48000: 1152 × 48000 / 44100 = 1253, plus 256 gives
// 1509. A decoder rate of 0 is divided as 1.
uint64_t resample_room(int samples, uint32_t rate, int decoder_rate) {
  return static_cast<uint64_t>(samples) * rate / static_cast<uint64_t>(std::max(1, decoder_rate)) + 256;
}

// Any positive delay, measured here in microseconds, means the resampler still holds input to
// flush.
bool has_delay(SwrContext* swr) { return swr_get_delay(swr, 1000000) > 0; }

// One queue of samples per output channel.
class SampleQueue {
 public:
  // Samples pushed but not yet popped.
  size_t size() const { return buf_.size() - head_; }
  void push(float v) { buf_.push_back(v); }
  // Needs n no greater than size(). Once more than 65536 samples and over half the buffer are
  // consumed, the consumed prefix is erased, so memory stays bounded and each erase moves at most
  // as many samples as it frees; e.g. head 70000 of 100000 triggers it.
  void pop_into(float* dst, size_t n) {
    std::copy_n(buf_.begin() + static_cast<ptrdiff_t>(head_), n, dst);
    head_ += n;
    if (head_ > 65536 && head_ * 2 > buf_.size()) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<ptrdiff_t>(head_));
      head_ = 0;
    }
  }

 private:
  std::vector<float> buf_;
  size_t head_ = 0;
};

float clamp_unit(float v) {
  if (v < -1.0f) return -1.0f;
  if (v > 1.0f) return 1.0f;
  return v;
}

// Shared by the pump functions and encode_ready for one mux_audio call.
struct AudioMux {
  std::vector<SampleQueue> fifo;
  std::optional<BackgroundMix> background;
  Layout layout;
  AudioInput* song = nullptr;
  SwrPtr song_resampler;
  CodecPtr aac;
  AVFormatContext* output = nullptr;
  // Replaced by the audio stream's real index once it is created.
  int stream_index = 1;
  AVRational stream_time_base{1, 1};
  // Samples sent to the encoder; also the next frame's pts in 1/rate units.
  uint64_t emitted = 0;
  // Song samples still to drop from the start, start_sec × rate.
  uint64_t skip = 0;
  // Total samples to emit; kUnboundedSamples when no length is known.
  uint64_t target = kUnboundedSamples;
  uint32_t rate = 0;
  // Set once the encoder has been flushed; after that no frame is sent.
  bool finished = false;
  PacketPtr packet;

  // The output sample index the next pushed sample will take: sent plus still queued in channel 0.
  uint64_t position() const { return emitted + (fifo.empty() ? 0 : fifo[0].size()); }
  uint64_t background_length() const {
    if (!background || background->planes.empty()) return 0;
    return background->planes[0].size();
  }
  bool background_audible_at(uint64_t pos) const {
    const uint64_t len = background_length();
    return len > 0 && (pos < len || background->looped);
  }
};

// Drains every packet the encoder has ready, rescaling timestamps from the 1/rate codec time base
// to the stream time base the muxer chose in avformat_write_header. The one packet is reused and
// unreferenced after each write.
Result<void> write_audio_packets(AudioMux& m) {
  AVPacket* pkt = m.packet.get();
  const AVRational codec_tb{1, static_cast<int>(m.rate)};
  for (;;) {
    int ret = avcodec_receive_packet(m.aac.get(), pkt);
    // Only "needs more input" and end of stream end the loop; anything else is a failed encode.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return {};
    if (ret < 0) return fail(ff(ret, "encoding AAC"));
    pkt->stream_index = m.stream_index;
    av_packet_rescale_ts(pkt, codec_tb, m.stream_time_base);
    if (pkt->size == 0) {
      av_packet_unref(pkt);
      return fail(ff(AVERROR_INVALIDDATA, "writing audio packet"));
    }
    ret = av_interleaved_write_frame(m.output, pkt);
    av_packet_unref(pkt);
    if (ret < 0) return fail(ff(ret, "writing audio packet"));
  }
}

// The finished flag makes a second call a no-op, so the null flush frame is sent once.
Result<void> finish_audio_encoder(AudioMux& m) {
  if (m.finished) return {};
  avcodec_send_frame(m.aac.get(), nullptr);
  MV_TRY_VOID(write_audio_packets(m));
  m.finished = true;
  return {};
}

// Sends full encoder frames while enough samples are queued, and with `final` also the shorter
// tail, each capped by what is left before target. E.g. frame size 1024, 2500 queued, 1500 left: a
// 1024 frame, then 1476 queued but 476 left, so a 476 frame reaches target and the encoder is
// flushed.
Result<void> encode_ready(AudioMux& m, bool final) {
  // A frame size of 0 means any size is accepted; 1024 is used then.
  const uint64_t frame_size = m.aac->frame_size > 0 ? static_cast<uint64_t>(m.aac->frame_size) : 1024;
  for (;;) {
    const uint64_t queued = m.fifo.empty() ? 0 : m.fifo[0].size();
    const uint64_t remaining = m.emitted >= m.target ? 0 : m.target - m.emitted;
    uint64_t n;
    if (queued >= frame_size)
      n = frame_size;
    else if (final && queued > 0)
      n = queued;
    else
      return {};
    n = std::min(n, remaining);
    if (n == 0) return finish_audio_encoder(m);

    FramePtr frame(av_frame_alloc());
    if (!frame) return fail(ff(AVERROR(ENOMEM), "encoding AAC"));
    frame->format = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_copy(&frame->ch_layout, &m.layout.l);
    frame->sample_rate = static_cast<int>(m.rate);
    frame->nb_samples = static_cast<int>(n);
    int ret = av_frame_get_buffer(frame.get(), 0);
    if (ret < 0) return fail(ff(ret, "encoding AAC"));
    // Pops n from every channel so all queues keep one length.
    for (size_t c = 0; c < m.fifo.size(); ++c) m.fifo[c].pop_into(reinterpret_cast<float*>(frame->data[c]), n);
    // pts counts samples, matching the 1/rate codec time base.
    frame->pts = static_cast<int64_t>(m.emitted);
    m.emitted += n;
    ret = avcodec_send_frame(m.aac.get(), frame.get());
    if (ret < 0) return fail(ff(ret, "encoding AAC"));
    MV_TRY_VOID(write_audio_packets(m));
    if (m.emitted >= m.target) return finish_audio_encoder(m);
  }
}

// Drops the samples still to be skipped, mixes in the background and queues the rest.
void append_resampled(AudioMux& m, const AVFrame* frame) {
  // Skip is consumed from the front of the resampled song. E.g. skip 1500 with 1024-sample frames:
  // the first frame is dropped whole (skip becomes 476), the second loses 476 and queues 548.
  uint64_t n = frame->nb_samples > 0 ? static_cast<uint64_t>(frame->nb_samples) : 0;
  uint64_t first = 0;
  if (m.skip > 0) {
    const uint64_t d = std::min(n, m.skip);
    m.skip -= d;
    first = d;
    if (d == n) return;
  }
  // Taken before pushing, so sample j mixes with the background at output position base + (j −
  // first); the background starts at output 0 whatever start_sec is.
  const uint64_t base = m.position();
  const size_t planes = std::min<size_t>(m.fifo.size(), static_cast<size_t>(frame->ch_layout.nb_channels));
  for (size_t c = 0; c < planes; ++c) {
    const float* src = reinterpret_cast<const float*>(frame->extended_data[c]);
    SampleQueue& q = m.fifo[c];
    if (!m.background) {
      for (uint64_t j = first; j < n; ++j) q.push(src[j]);
    } else {
      for (uint64_t j = first; j < n; ++j) q.push(mix_background_into(src[j], *m.background, c, base + (j - first)));
    }
  }
}

// Appends up to 8192 background samples per channel starting at output position p, or silence
// without background planes, never past target; e.g. p = target − 3000 pushes 3000.
void push_bg_chunk(AudioMux& m, uint64_t p) {
  if (m.fifo.empty() || p == m.target) return;
  const uint64_t n = std::min<uint64_t>(m.target - p, 8192);
  for (size_t c = 0; c < m.fifo.size(); ++c) {
    SampleQueue& q = m.fifo[c];
    if (!m.background || m.background->planes.empty()) {
      for (uint64_t i = 0; i < n; ++i) q.push(0.0f);
      continue;
    }
    for (uint64_t i = 0; i < n; ++i) q.push(clamp_unit(background_sample(*m.background, c, p + i)));
  }
}

// Takes every frame the decoder has for the packets sent so far, resamples, queues and encodes
// each; once the encoder is finished the rest of the song is left undecoded.
Result<void> drain(AudioMux& m) {
  AudioInput& song = *m.song;
  FramePtr frame(av_frame_alloc());
  if (!frame) return fail(ff(AVERROR(ENOMEM), "decoding audio"));
  while (!m.finished) {
    int ret = avcodec_receive_frame(song.decoder.get(), frame.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return {};
    if (ret < 0) return fail(ff(ret, "decoding audio"));
    if (frame->nb_samples == 0) {
      av_frame_unref(frame.get());
      continue;
    }
    // Gives the frame the same layout the resampler was configured with.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_uninit(&frame->ch_layout);
      av_channel_layout_copy(&frame->ch_layout, &song.layout.l);
    }
    const uint64_t room = resample_room(frame->nb_samples, m.rate, song.decoder->sample_rate);
    auto out = convert(m.song_resampler.get(), frame.get(), m.layout, m.rate, room, "resampling audio");
    // Unreferenced before the result check so the frame is clean for the next receive either way.
    av_frame_unref(frame.get());
    if (!out) return std::unexpected(std::move(out).error());
    append_resampled(m, out->get());
    MV_TRY_VOID(encode_ready(m, false));
  }
  return {};
}

// One step of the song path: reads one packet and decodes it, dropping packets of other streams.
// At end of file it flushes decoder and resampler, fills with background alone while audible, then
// encodes the tail and flushes the encoder.
Result<void> pump(AudioMux& m) {
  if (m.finished) return {};
  AudioInput& song = *m.song;
  AVPacket* pkt = m.packet.get();
  int ret = av_read_frame(song.format.get(), pkt);
  if (ret >= 0) {
    if (pkt->stream_index == song.stream) {
      ret = avcodec_send_packet(song.decoder.get(), pkt);
      av_packet_unref(pkt);
      if (ret < 0) return fail(ff(ret, "decoding audio"));
      return drain(m);
    }
    av_packet_unref(pkt);
    return {};
  }
  if (ret != AVERROR_EOF) return fail(ff(ret, "reading audio packet"));

  // The song has ended: flush the decoder and the resampler.
  avcodec_send_packet(song.decoder.get(), nullptr);
  MV_TRY_VOID(drain(m));
  if (!m.finished) {
    // Each null-input conversion drains up to 1024 samples until none come or the resampler
    // reports no delay.
    do {
      MV_TRY(FramePtr out, convert(m.song_resampler.get(), nullptr, m.layout, m.rate, 1024, "flushing resampler"));
      if (out->nb_samples == 0) break;
      append_resampled(m, out.get());
      MV_TRY_VOID(encode_ready(m, false));
    } while (has_delay(m.song_resampler.get()) && !m.finished);
  }
  // Then the background alone, up to the video's length.
  if (!m.finished && m.target != kUnboundedSamples) {
    while (m.position() < m.target && m.background_audible_at(m.position())) {
      push_bg_chunk(m, m.position());
      MV_TRY_VOID(encode_ready(m, false));
      if (m.finished) break;
    }
  }
  MV_TRY_VOID(encode_ready(m, true));
  return finish_audio_encoder(m);
}

// Pushes one chunk per call so video reading stays interleaved with audio; once target is reached
// or the background falls silent, encodes the tail and flushes.
Result<void> pump_background_only(AudioMux& m) {
  if (m.finished) return {};
  const uint64_t p = m.position();
  if (p < m.target && m.background_audible_at(p)) {
    push_bg_chunk(m, p);
    return encode_ready(m, false);
  }
  MV_TRY_VOID(encode_ready(m, true));
  return finish_audio_encoder(m);
}

}  // namespace

const std::vector<uint32_t>& aac_sample_rates() {
  static const std::vector<uint32_t> rates{7350,  8000,  11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};
  return rates;
}

// Scans from the highest rate down and takes a lower one only when strictly nearer. E.g. 44100
// gives 44100; 46050 is 1950 from both 44100 and 48000 and gives 48000; 0 gives 7350; 200000 gives
// 96000.
uint32_t aac_output_rate(uint32_t source_rate) {
  const auto& rates = aac_sample_rates();
  uint32_t best = rates.back();
  uint64_t best_diff = source_rate > best ? source_rate - best : best - source_rate;
  // From the top down, a lower rate wins only when strictly nearer: ties go up.
  for (auto it = rates.rbegin() + 1; it != rates.rend(); ++it) {
    const uint64_t d = source_rate > *it ? source_rate - *it : *it - source_rate;
    if (d < best_diff) {
      best = *it;
      best_diff = d;
    }
  }
  return best;
}

// Length comes from plane 0. Looped positions wrap, e.g. length 1000 and pos 2500 read sample 500.
// A channel beyond the planes reads the last plane, so a mono background feeds both stereo
// channels.
float background_sample(const BackgroundMix& bg, size_t channel, uint64_t pos) {
  if (bg.planes.empty() || bg.planes[0].empty()) return 0.0f;
  const uint64_t len = bg.planes[0].size();
  if (bg.looped)
    pos %= len;
  else if (pos >= len)
    return 0.0f;
  const auto& plane = bg.planes[std::min(channel, bg.planes.size() - 1)];
  if (pos >= plane.size()) return 0.0f;
  return plane[pos] * bg.gain;
}

// The sum is clamped, not the parts.
float mix_background_into(float song_sample, const BackgroundMix& bg, size_t channel, uint64_t pos) {
  return clamp_unit(song_sample + background_sample(bg, channel, pos));
}

Error no_audio_stream_error(const fs::path& path) { return Error(fmt::format("no audio stream in {}", path_text(path))); }

// Reads and decodes until `maximum` samples per channel are held or input ends, then flushes the
// resampler and trims, since the last frame can overshoot; e.g. maximum 48000 with 1024-sample
// frames stops after 47 frames, 48128, trimmed to 48000.
Result<std::vector<std::vector<float>>> decode_background_sound(const fs::path& path, uint32_t rate, int channels,
                                                                uint64_t maximum) {
  MV_TRY(AudioInput in, open_audio(path));
  const Layout layout = output_layout_for(channels);
  MV_TRY(SwrPtr swr, make_resampler(in, layout, rate, "creating resampler"));
  // output_layout_for gives 1 or 2 channels, so planes[0] exists for the loop test.
  std::vector<std::vector<float>> planes(static_cast<size_t>(layout.l.nb_channels));
  auto append = [&](const AVFrame* f) {
    for (size_t c = 0; c < planes.size() && c < static_cast<size_t>(f->ch_layout.nb_channels); ++c) {
      const float* src = reinterpret_cast<const float*>(f->extended_data[c]);
      planes[c].insert(planes[c].end(), src, src + f->nb_samples);
    }
  };
  PacketPtr pkt(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!pkt || !frame) return fail(ff(AVERROR(ENOMEM), "decoding audio"));
  bool at_end = false;
  while (planes[0].size() < maximum && !at_end) {
    int ret = av_read_frame(in.format.get(), pkt.get());
    if (ret == AVERROR_EOF) {
      at_end = true;
      // A null packet puts the decoder into draining; an EOF reply means it already was.
      ret = avcodec_send_packet(in.decoder.get(), nullptr);
      if (ret < 0 && ret != AVERROR_EOF) return fail(ff(ret, "decoding audio"));
    } else if (ret < 0) {
      return fail(ff(ret, "reading audio packet"));
    } else {
      // Packets of other streams are released and skip the frame loop.
      const bool ours = pkt->stream_index == in.stream;
      if (ours) ret = avcodec_send_packet(in.decoder.get(), pkt.get());
      av_packet_unref(pkt.get());
      if (!ours) continue;
      if (ret < 0) return fail(ff(ret, "decoding audio"));
    }
    for (;;) {
      ret = avcodec_receive_frame(in.decoder.get(), frame.get());
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
      if (ret < 0) return fail(ff(ret, "decoding audio"));
      if (frame->nb_samples == 0) {
        av_frame_unref(frame.get());
        continue;
      }
      if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_copy(&frame->ch_layout, &in.layout.l);
      }
      const uint64_t room = resample_room(frame->nb_samples, rate, in.decoder->sample_rate);
      auto out = convert(swr.get(), frame.get(), layout, rate, room, "resampling audio");
      av_frame_unref(frame.get());
      if (!out) return std::unexpected(std::move(out).error());
      append(out->get());
    }
  }
  // The resampler is flushed only after input ended and while still short of `maximum`.
  if (at_end && planes[0].size() < maximum) {
    for (;;) {
      MV_TRY(FramePtr out, convert(swr.get(), nullptr, layout, rate, 1024, "flushing resampler"));
      if (out->nb_samples == 0) break;
      append(out.get());
      if (!has_delay(swr.get())) break;
    }
  }
  if (maximum != kUnboundedSamples)
    for (auto& p : planes)
      if (p.size() > maximum) p.resize(maximum);
  return planes;
}

// Opens the video and song, creates the output with a copied video stream and an AAC stream,
// decodes the background, then runs the interleaving loop until both video and audio are done, and
// writes the trailer.
Result<void> mux_audio(const fs::path& video, const std::optional<fs::path>& song,
                       const std::optional<BackgroundSoundInput>& background, const fs::path& output,
                       double start_sec) {
  avdevice_register_all();
  if (!song && !background) return fail("mux_audio needs at least one audio source");

  MV_TRY(InputPtr vin, open_input(video, fmt::format("opening video {}", path_text(video))));
  const int vidx = av_find_best_stream(vin.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (vidx < 0) return fail(fmt::format("no video stream in {}", path_text(video)));
  AVStream* vin_stream = vin->streams[vidx];
  const AVRational vin_tb = vin_stream->time_base;
  double video_sec = 0.0;
  // Stream duration first, else container duration in microseconds; 0 if neither, leaving target
  // unbounded.
  if (vin_stream->duration > 0)
    video_sec = static_cast<double>(vin_stream->duration) * av_q2d(vin_tb);
  else if (vin->duration > 0)
    video_sec = static_cast<double>(vin->duration) / 1000000.0;

  std::optional<AudioInput> song_in;
  if (song) {
    MV_TRY(AudioInput a, open_audio(*song));
    song_in.emplace(std::move(a));
  }

  MV_TRY(std::string out_url, ffmpeg_path(output));
  const std::string creating = fmt::format("creating output {}", path_text(output));
  AVFormatContext* out_raw = nullptr;
  int ret = avformat_alloc_output_context2(&out_raw, nullptr, nullptr, out_url.c_str());
  if (ret < 0 || !out_raw) return fail(ff(ret < 0 ? ret : AVERROR_UNKNOWN, creating));
  OutputPtr out(out_raw);
  // Opens the output for writing, creating or truncating it.
  ret = avio_open(&out->pb, out_url.c_str(), AVIO_FLAG_WRITE);
  if (ret < 0) return fail(ff(ret, creating));

  AVStream* vout = avformat_new_stream(out.get(), nullptr);
  if (!vout) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  ret = avcodec_parameters_copy(vout->codecpar, vin_stream->codecpar);
  if (ret < 0) return fail(ffmpeg_error(ret));
  // Zeroed so the output muxer picks its own tag instead of the input container's.
  vout->codecpar->codec_tag = 0;

  // Source format: the song's, else the background's.
  int source_rate = 0;
  int source_channels = 1;
  if (song_in) {
    source_rate = song_in->decoder->sample_rate;
    source_channels = song_in->layout.l.nb_channels;
  } else {
    // Opened only to read rate and channels; closed when this block ends.
    MV_TRY(AudioInput probe, open_audio(background->path));
    source_rate = probe.decoder->sample_rate;
    source_channels = probe.layout.l.nb_channels;
  }
  // An unknown rate of 0 maps to the lowest AAC rate, 7350.
  const uint32_t rate = aac_output_rate(source_rate > 0 ? static_cast<uint32_t>(source_rate) : 0);

  AudioMux m;
  m.layout = output_layout_for(source_channels >= 2 ? 2 : 1);
  m.rate = rate;
  m.output = out.get();
  m.packet.reset(av_packet_alloc());
  if (!m.packet) return fail(ffmpeg_error(AVERROR(ENOMEM)));

  const AVCodec* aac = avcodec_find_encoder_by_name("aac");
  if (!aac) aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac) return fail("no AAC encoder in this FFmpeg build");
  m.aac.reset(avcodec_alloc_context3(aac));
  if (!m.aac) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  m.aac->sample_rate = static_cast<int>(rate);
  m.aac->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_copy(&m.aac->ch_layout, &m.layout.l);
  m.aac->bit_rate = 192000;
  m.aac->time_base = AVRational{1, static_cast<int>(rate)};
  // Formats with this flag keep codec extradata in the header instead of in the stream.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) m.aac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ret = avcodec_open2(m.aac.get(), aac, nullptr);
  if (ret < 0) return fail(ff(ret, "opening AAC encoder"));
  // Created after the video stream, so video is stream 0.
  AVStream* aout = avformat_new_stream(out.get(), aac);
  if (!aout) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  ret = avcodec_parameters_from_context(aout->codecpar, m.aac.get());
  if (ret < 0) return fail(ffmpeg_error(ret));
  m.stream_index = aout->index;

  if (song_in) {
    MV_TRY(m.song_resampler, make_resampler(*song_in, m.layout, rate, "creating audio resampler"));
    // Points into song_in, which lives until mux_audio returns.
    m.song = &*song_in;
  }

  AVDictionary* opts = nullptr;
  // Asks the MP4/MOV muxer to move the index to the front after writing.
  av_dict_set(&opts, "movflags", "+faststart", 0);
  ret = avformat_write_header(out.get(), &opts);
  av_dict_free(&opts);
  if (ret < 0) return fail(ff(ret, "writing output header"));
  if (out->nb_streams < 1) return fail("video output stream vanished");
  if (static_cast<int>(out->nb_streams) <= m.stream_index) return fail("audio output stream vanished");
  // Read after avformat_write_header, which may change stream time bases.
  const AVRational vout_tb = out->streams[0]->time_base;
  m.stream_time_base = out->streams[m.stream_index]->time_base;

  // E.g. 10.5 s at 48000 gives a target of 504000 samples.
  if (video_sec > 0.0) m.target = to_u64(std::round(video_sec * static_cast<double>(rate)));
  // E.g. start_sec 2.0 at 44100 skips 88200 samples.
  if (start_sec > 0.0) m.skip = to_u64(std::round(start_sec * static_cast<double>(rate)));

  if (background) {
    // Decoding is capped at target so a background longer than the video is not decoded whole.
    auto planes = decode_background_sound(background->path, rate, m.layout.l.nb_channels, m.target);
    if (!planes) return fail(std::move(planes.error().context(fmt::format("decoding background sound {}",
                                                                           path_text(background->path)))));
    m.background = BackgroundMix{std::move(*planes), background->gain, background->looped};
    // With no song and no known video length, audio lasts one pass of the background.
    if (m.target == kUnboundedSamples && !song_in) m.target = m.background_length();
  }
  m.fifo.resize(static_cast<size_t>(m.layout.l.nb_channels));

  // Copy the video whole; make audio step by step until it catches up with the last video packet.
  PacketPtr vpkt(av_packet_alloc());
  if (!vpkt) return fail(ffmpeg_error(AVERROR(ENOMEM)));
  bool video_done = false;
  double last_video_time = 0.0;
  // Writes the trailer only when video has hit end of file and the encoder is flushed.
  for (;;) {
    if (video_done && m.finished) {
      ret = av_write_trailer(out.get());
      if (ret < 0) return fail(ff(ret, "finalizing output"));
      return {};
    }
    // Audio steps while video is done or audio lags the last video timestamp; e.g. last video at
    // 2.0 s at 48000 keeps stepping until 96000 samples are emitted.
    const bool audio_step =
        video_done || (!m.finished && static_cast<double>(m.emitted) / static_cast<double>(rate) < last_video_time);
    if (audio_step) {
      MV_TRY_VOID(song_in ? pump(m) : pump_background_only(m));
      continue;
    }
    ret = av_read_frame(vin.get(), vpkt.get());
    if (ret == AVERROR_EOF) {
      video_done = true;
      continue;
    }
    if (ret < 0) return fail(ff(ret, "reading video packet"));
    if (vpkt->stream_index != vidx) {
      av_packet_unref(vpkt.get());
      continue;
    }
    // dts is preferred, then pts; without either the last time is kept.
    if (vpkt->dts != AV_NOPTS_VALUE)
      last_video_time = static_cast<double>(vpkt->dts) * av_q2d(vin_tb);
    else if (vpkt->pts != AV_NOPTS_VALUE)
      last_video_time = static_cast<double>(vpkt->pts) * av_q2d(vin_tb);
    av_packet_rescale_ts(vpkt.get(), vin_tb, vout_tb);
    vpkt->stream_index = 0;
    // The input byte position means nothing in the new file, so it is cleared.
    vpkt->pos = -1;
    if (vpkt->size == 0) {
      av_packet_unref(vpkt.get());
      return fail(ff(AVERROR_INVALIDDATA, "writing video packet"));
    }
    ret = av_interleaved_write_frame(out.get(), vpkt.get());
    av_packet_unref(vpkt.get());
    if (ret < 0) return fail(ff(ret, "writing video packet"));
  }
}

}  // namespace melvox::media

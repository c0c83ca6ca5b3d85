#include "export/export_job.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "media/backdrop.hpp"
#include "model/json_text.hpp"
#include "util/interrupt.hpp"
#include "util/numeric.hpp"
#include "util/parallel.hpp"

namespace melvox::exporter {

namespace {

// ---- the bounded queue between the render thread and the encoding thread ----

template <class T>
class Channel {
 public:
  explicit Channel(uint64_t capacity) : capacity_(capacity) {}

  // Blocks while full. False when the receiving end is gone (the item is dropped).
  bool send(T item) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [&] { return items_.size() < capacity_ || !receiver_alive_; });
    if (!receiver_alive_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_one();
    return true;
  }

  // Blocks while empty. None once the sender is gone and every item has been taken.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [&] { return !items_.empty() || !sender_alive_; });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return item;
  }

  void close_sender() {
    std::lock_guard lock(mutex_);
    sender_alive_ = false;
    not_empty_.notify_all();
  }
  void close_receiver() {
    std::deque<T> dropped;
    {
      std::lock_guard lock(mutex_);
      receiver_alive_ = false;
      dropped.swap(items_);
      not_full_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable not_full_, not_empty_;
  std::deque<T> items_;
  uint64_t capacity_;
  bool sender_alive_ = true;
  bool receiver_alive_ = true;
};

using QueueItem = std::variant<RenderedFrame, std::string>;
using Queue = Channel<QueueItem>;

// Ends the queue (or closes it for the sender) when dropped.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Queue> q) : q_(std::move(q)) {}
  Sender(Sender&&) = default;
  ~Sender() {
    if (q_) q_->close_sender();
  }
  bool send(QueueItem item) { return q_->send(std::move(item)); }

 private:
  std::shared_ptr<Queue> q_;
};

class Receiver {
 public:
  explicit Receiver(std::shared_ptr<Queue> q) : q_(std::move(q)) {}
  ~Receiver() {
    if (q_) q_->close_receiver();
  }
  std::optional<QueueItem> receive() { return q_->receive(); }

 private:
  std::shared_ptr<Queue> q_;
};

// ---- temporary files beside the output ----

// A file created by this export (registered for removal on an interrupt); removed unless kept.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(fs::path p) : path_(std::move(p)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove(path_, ec);
      util::unregister_temp_file(path_);
    }
  }
  void keep() {
    util::unregister_temp_file(path_);
    path_.clear();
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Creates a new sibling "<stem>.<tag>-<random>.<ext>" exclusively, so neither a user's file nor
// another export's temporary is ever opened. The error is the system's text.
Result<fs::path> create_sibling_temp(const fs::path& output, std::string_view tag) {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint64_t salt = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    const fs::path candidate = temp_video_path(output, fmt::format("{}-{:08x}", tag, salt & 0xffffffffu));
    util::register_temp_file(candidate);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    util::unregister_temp_file(candidate);
    if (errno != EEXIST) return fail(std::strerror(errno));
  }
  return fail(std::strerror(EEXIST));
}

// Whether a finished file can later be renamed onto `output`, checked before the first frame
// so that an export never renders a whole song only to fail there. The error is the system's
// text, as the encoder would give for an output it cannot open.
Result<void> check_destination(const fs::path& output) {
  struct stat st {};
  if (::lstat(output.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};  // the folder exists: the temporary file beside it was made
    return fail(std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
  if (S_ISLNK(st.st_mode)) return {};  // the link itself is replaced
  // A device, pipe or socket is not replaced by a video file (as root, /dev/null would be).
  if (!S_ISREG(st.st_mode)) return fail(fmt::format("{} is not a regular file", output.string()));
  const fs::path dir = output.has_parent_path() ? output.parent_path() : fs::path(".");
  struct stat dst {};
  const uid_t me = ::geteuid();
  if (::stat(dir.c_str(), &dst) == 0 && (dst.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dst.st_uid != me)
    return fail(std::strerror(EPERM));  // another user's file in a sticky folder (/tmp)
  const int fd = ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    int flags = 0;
    const bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
    ::close(fd);
    if (fixed) return fail(std::strerror(EPERM));
  }
  return {};
}

Result<void> move_into_place(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return fail(std::move(Error(ec.message()).context(fmt::format("moving video to {}", to.string()))));
  return {};
}

bool file_exists_now(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

std::string lossy_utf8(std::string_view s) {
  if (model::is_valid_utf8(s)) return std::string(s);
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len > 0 && i + len <= s.size() && model::is_valid_utf8(s.substr(i, len))) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// ---- rendering ----

using RenderFault = std::function<std::optional<Error>(uint32_t)>;

Result<RenderedFrame> render_frame_with(render::FrameRenderer& renderer, engine::Composition& composition,
                                        uint32_t frame, bool gpu_yuv, const RenderFault& fault) {
  if (fault) {
    if (auto e = fault(frame)) {
      const bool yuv = gpu_yuv && render::FrameRenderer::yuv_size_supported(composition.width, composition.height);
      return fail(std::move(e->context(yuv ? fmt::format("rendering frame {} (gpu yuv)", frame)
                                           : fmt::format("rendering frame {}", frame))));
    }
  }
  return render_export_frame(renderer, composition, frame, gpu_yuv);
}

// Frames drawn side by side, each whole frame on one thread, and handed on in order. The
// encoder's own threads take the cores they need; these threads fill the rest, so they run
// below the encoder's priority and never hold it up. A frame a thread has drawn waits at most
// `window` frames ahead of the next one handed on.
class FrameOrder {
 public:
  FrameOrder(uint32_t start, uint32_t end, uint32_t window) : next_claim_(start), next_out_(start), end_(end), window_(window) {}

  // The next frame for a drawing thread; none when all are taken or the order has stopped.
  std::optional<uint32_t> claim() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return stopped_ || next_claim_ >= end_ || next_claim_ < next_out_ + window_; });
    if (stopped_ || next_claim_ >= end_) return std::nullopt;
    return next_claim_++;
  }
  void finish(uint32_t frame, Result<RenderedFrame> result) {
    std::lock_guard lock(mu_);
    done_.emplace(frame, std::move(result));
    cv_.notify_all();
  }
  // The next frame in order, once drawn; none after stop().
  std::optional<Result<RenderedFrame>> take() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return stopped_ || done_.count(next_out_) > 0; });
    if (stopped_) return std::nullopt;
    auto it = done_.find(next_out_);
    Result<RenderedFrame> r = std::move(it->second);
    done_.erase(it);
    ++next_out_;
    cv_.notify_all();
    return r;
  }
  void stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<uint32_t, Result<RenderedFrame>> done_;
  uint32_t next_claim_, next_out_, end_, window_;
  bool stopped_ = false;
};

// Below the encoder: a drawing thread takes a core only when the encoder leaves it idle.
void lower_this_thread_priority() {
#ifdef __linux__
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

// One drawing thread's own composition and renderer (components and renderers are not shared
// between threads). A still backdrop is shared, with its processed image, so every thread
// draws the same pixels without making them again.
struct FrameDrawer {
  std::optional<engine::Composition> composition;
  std::optional<render::FrameRenderer> renderer;
};

Result<FrameDrawer> make_drawer(const model::Project& project, const engine::Composition& first) {
  FrameDrawer d;
  d.composition.emplace(engine::compose(project));
  if (first.backdrop_state) {
    const auto& still = std::get<media::BackdropStill>(first.backdrop_state->source.media);
    d.composition->backdrop_state = media::BackdropState{media::BackdropSource{still}, first.backdrop_state->cache};
  }
  auto renderer = render::renderer_new(d.composition->width, d.composition->height);
  if (!renderer) return fail(std::move(renderer.error().context("creating GPU renderer for export")));
  d.renderer.emplace(std::move(*renderer));
  return d;
}

void export_render_thread(Sender tx, model::Project project, ExportJob job, uint32_t start, uint32_t end,
                          bool gpu_yuv, RenderFault fault, uint32_t threads, uint64_t depth,
                          std::shared_ptr<std::atomic<bool>> panicked) {
  try {
    std::optional<engine::Composition> composition(engine::compose(project));
    Result<void> outcome = [&]() -> Result<void> {
      MV_TRY_VOID(open_backdrop(*composition, job));
      auto renderer = render::renderer_new(composition->width, composition->height);
      if (!renderer) return fail(std::move(renderer.error().context("creating GPU renderer for export")));
      // A clip backdrop decodes its frames in order: one thread draws them all, its bands
      // spread over the cores.
      const bool clip = composition->backdrop_state &&
                        std::holds_alternative<media::BackdropClip>(composition->backdrop_state->source.media);
      if (clip || threads <= 1 || end - start < 2) {
        for (uint32_t i = start; i < end; ++i) {
          MV_TRY(RenderedFrame frame, render_frame_with(*renderer, *composition, i, gpu_yuv, fault));
          if (!tx.send(std::move(frame))) return {};  // the export has ended; nobody waits for more
        }
        return {};
      }
      if (composition->backdrop_state) {
        // The processed still is made once here and shared by every drawing thread.
        render::Scene warm;
        media::draw_backdrop(warm, *composition->backdrop_state, composition->backdrop_config, composition->width,
                             composition->height, 0.0);
      }
      std::vector<FrameDrawer> drawers;
      drawers.push_back({std::move(composition), std::move(*renderer)});
      for (uint32_t k = 1; k < threads; ++k) {
        MV_TRY(FrameDrawer d, make_drawer(project, *drawers.front().composition));
        drawers.push_back(std::move(d));
      }
      FrameOrder order(start, end, static_cast<uint32_t>(depth) + threads);  // depth is clamped already
      std::vector<std::thread> workers;
      struct StopAndJoin {
        FrameOrder& order;
        std::vector<std::thread>& workers;
        ~StopAndJoin() {
          order.stop();
          for (auto& w : workers) w.join();
        }
      } stop_and_join{order, workers};
      for (auto& d : drawers)
        workers.emplace_back([&order, &d, &fault, gpu_yuv, panicked] {
          lower_this_thread_priority();
          InlineLoops whole_frames_here;
          try {
            while (auto frame = order.claim()) {
              order.finish(*frame, render_frame_with(*d.renderer, *d.composition, *frame, gpu_yuv, fault));
            }
          } catch (...) {
            panicked->store(true);
            order.stop();
          }
        });
      for (uint32_t i = start; i < end; ++i) {
        auto next = order.take();
        if (!next) return {};  // a drawing thread stopped; the export reports it
        if (!*next) return fail(std::move(next->error()));
        if (!tx.send(std::move(**next))) return {};
      }
      return {};
    }();
    composition.reset();
    if (!outcome) (void)tx.send(outcome.error().chain());
  } catch (...) {
    panicked->store(true);
  }
}

Result<void> finish_video(media::VideoEncoder encoder) {
  auto r = media::video_encoder_finish(std::move(encoder));
  if (!r) return fail(std::move(r.error().context("finalizing video")));
  return {};
}

Result<ExportResult> run_export_impl(const model::Project& project, const ExportJob& job,
                                     const ProgressFn& on_progress, const detail::ExportOptions& options) {
  const uint32_t total = export_total_frames(project);
  const uint32_t end = job.clip.end ? std::min(total, *job.clip.end) : total;
  const uint32_t start = job.clip.start;
  if (start >= end) return fail("nothing to export: composition has zero frames");
  const uint32_t count = end - start;
  auto progress = [&](uint32_t done) {
    if (on_progress) on_progress(done, count);
  };

  // The video goes to a fresh sibling file and reaches output_path only when it is finished.
  auto temp = create_sibling_temp(job.output_path, "video");
  if (!temp) return fail(std::move(temp.error().context("opening encoder")));
  TempFile video_file(*temp);
  // The finished file must be able to take the output's place; with sound the muxer writes it.
  if (auto dest = check_destination(job.output_path); !dest) {
    if (job.song_path || job.background_sound)
      return fail(std::move(dest.error().context(fmt::format("creating output {}", job.output_path.string()))
                                .context("muxing audio")));
    return fail(std::move(dest.error().context("opening encoder")));
  }

  auto opened = media::video_encoder_open(video_file.path(), project.width, project.height, project.fps, job.codec,
                                          job.quality, job.allow_hw_encoder);
  if (!opened) return fail(std::move(opened.error().context("opening encoder")));
  media::VideoEncoder encoder = std::move(*opened);
  const std::string encoder_name = encoder.name();
  const double start_sec = static_cast<double>(start) / static_cast<double>(project.fps);
  // Each waiting frame holds up to 8 MB at 1080p: the queue never grows past a few dozen.
  const uint64_t depth = std::min(options.depth, kMaxPipelineDepth);

  if (depth == 0) {
    auto renderer = render::renderer_new(project.width, project.height);
    if (!renderer) return fail(std::move(renderer.error().context("creating GPU renderer for export")));
    engine::Composition composition = engine::compose(project);
    MV_TRY_VOID(open_backdrop(composition, job));
    for (uint32_t j = start; j < end; ++j) {
      MV_TRY(RenderedFrame frame, render_frame_with(*renderer, composition, j, job.gpu_yuv, options.render_fault));
      MV_TRY_VOID(encode_frame(encoder, std::move(frame), j));
      progress(j - start + 1);
    }
    MV_TRY_VOID(finish_video(std::move(encoder)));
    MV_TRY(ExportResult result, finalize_export(job, video_file.path(), encoder_name, count, start_sec));
    video_file.keep();
    return result;
  }

  auto queue = std::make_shared<Queue>(depth);
  auto panicked = std::make_shared<std::atomic<bool>>(false);
  std::thread render_thread;
  try {
    const uint32_t threads =
        options.render_threads ? options.render_threads : static_cast<uint32_t>(std::min<size_t>(worker_count(), 16));
    render_thread = std::thread(export_render_thread, Sender(queue), project, job, start, end, job.gpu_yuv,
                                options.render_fault, threads, depth, panicked);
  } catch (const std::system_error& e) {
    queue->close_sender();
    return fail(std::move(Error(e.what()).context("starting render thread")));
  }
  // After an error the render thread is not waited for: it finds the queue closed at its next
  // send and ends by itself. (Declared before the receiver, so the queue closes first.)
  struct DetachUnlessJoined {
    std::thread& t;
    ~DetachUnlessJoined() {
      if (t.joinable()) t.detach();
    }
  } detach_guard{render_thread};
  Receiver rx(queue);
  auto abandon = [&](Error e) -> Result<ExportResult> { return fail(std::move(e)); };
  uint32_t i = 0;
  for (;;) {
    auto item = rx.receive();
    if (!item) break;
    if (auto* frame = std::get_if<RenderedFrame>(&*item)) {
      auto r = encode_frame(encoder, std::move(*frame), i);
      if (!r) return abandon(std::move(r).error());
      ++i;
      progress(i);
    } else {
      return abandon(render_thread_failed_error(std::get<std::string>(*item)));
    }
  }
  render_thread.join();
  if (panicked->load()) return fail(render_thread_panicked_error());
  MV_TRY_VOID(finish_video(std::move(encoder)));
  MV_TRY(ExportResult result, finalize_export(job, video_file.path(), encoder_name, count, start_sec));
  video_file.keep();
  return result;
}

}  // namespace

ordered_json export_progress_to_value(const ExportProgress& progress) {
  ordered_json j;
  j["done"] = progress.done;
  j["total"] = progress.total;
  return j;
}

ordered_json export_result_to_value(const ExportResult& result) {
  ordered_json j;
  j["path"] = lossy_utf8(result.path.string());
  j["encoder"] = result.encoder;
  j["frames"] = result.frames;
  j["muxedAudio"] = result.muxed_audio;
  return j;
}

uint32_t export_total_frames(const model::Project& project) {
  const double seconds = project.audio ? project.audio->duration_sec : 10.0;
  const uint32_t total = to_u32(std::round(static_cast<double>(project.fps) * seconds));
  return total < 1 ? 1 : total;
}

uint64_t pipeline_depth_from(std::optional<std::string_view> value) {
  if (!value) return kDefaultPipelineDepth;
  std::string_view s = *value;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return kDefaultPipelineDepth;
  uint64_t depth = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return kDefaultPipelineDepth;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (depth > (UINT64_MAX - digit) / 10) return kDefaultPipelineDepth;
    depth = depth * 10 + digit;
  }
  return depth;
}

uint64_t pipeline_depth_from_env() {
  const char* v = std::getenv("TOVRA_PIPELINE_DEPTH");
  if (!v) return kDefaultPipelineDepth;
  return pipeline_depth_from(std::string_view(v));
}

Error render_thread_failed_error(std::string_view cause) { return Error(fmt::format("render thread failed: {}", cause)); }
Error render_thread_panicked_error() { return Error("render thread panicked"); }

Result<std::optional<render::YuvPlanes>> gpu_yuv_frame_context(Result<std::optional<render::YuvPlanes>> outcome,
                                                               uint32_t frame) {
  if (!outcome) outcome.error().context(fmt::format("rendering frame {} (gpu yuv)", frame));
  return outcome;
}

Result<RenderedFrame> render_export_frame(render::FrameRenderer& renderer, engine::Composition& composition,
                                          uint32_t frame, bool gpu_yuv) {
  if (gpu_yuv) {
    MV_TRY(auto planes, gpu_yuv_frame_context(renderer.render_frame_yuv420(composition, frame), frame));
    if (planes) return RenderedFrame(std::move(*planes));
  }
  auto rgba = renderer.render_frame_rgba(composition, frame);
  if (!rgba) return fail(std::move(rgba.error().context(fmt::format("rendering frame {}", frame))));
  return RenderedFrame(RgbaFrame{std::move(*rgba)});
}

Result<void> encode_frame(media::VideoEncoder& encoder, RenderedFrame frame, uint32_t index) {
  Result<void> r;
  if (auto* rgba = std::get_if<RgbaFrame>(&frame)) {
    r = media::video_encoder_push_rgba(encoder, rgba->bytes);
  } else {
    auto& yuv = std::get<render::YuvPlanes>(frame);
    r = media::video_encoder_push_yuv420p(encoder, yuv.y, yuv.u, yuv.v);
  }
  if (!r) return fail(std::move(r.error().context(fmt::format("encoding frame {}", index))));
  return {};
}

Result<void> open_backdrop(engine::Composition& composition, const ExportJob& job) {
  if (!job.backdrop_path) return {};
  MV_TRY(auto state, media::open_backdrop_file(job.backdrop_path->string(), job.backdrop_is_image, composition.width,
                                               composition.height));
  if (state) composition.backdrop_state = std::move(*state);
  return {};
}

fs::path temp_video_path(const fs::path& output_path, std::string_view tag) {
  const std::string stem_raw = output_path.stem().string();
  const std::string ext_raw = output_path.extension().string();
  const std::string stem = !stem_raw.empty() && model::is_valid_utf8(stem_raw) ? stem_raw : "export";
  std::string ext = "mp4";
  if (ext_raw.size() > 1 && model::is_valid_utf8(ext_raw)) ext = ext_raw.substr(1);
  fs::path out = output_path;
  out.replace_filename(fmt::format("{}.{}.{}", stem, tag, ext));
  return out;
}

Result<ExportResult> finalize_export(const ExportJob& job, const fs::path& video_path, const std::string& encoder_name,
                                     uint32_t frames, double start_sec) {
  const bool song = job.song_path && file_exists_now(*job.song_path);
  const bool background = job.background_sound && file_exists_now(job.background_sound->path);
  ExportResult result{job.output_path, encoder_name, frames, false};
  if (song || background) {
    // The muxer too writes a fresh sibling, so a failure leaves the output path untouched.
    auto temp = create_sibling_temp(job.output_path, "mux");
    if (!temp) {
      Error e = std::move(temp).error();
      e.context(fmt::format("creating output {}", job.output_path.string())).context("muxing audio");
      return fail(std::move(e));
    }
    TempFile muxed(*temp);
    auto r = media::mux_audio(video_path, song ? job.song_path : std::nullopt,
                              background ? job.background_sound : std::nullopt, muxed.path(), start_sec);
    if (!r) return fail(std::move(r.error().context("muxing audio")));
    if (auto moved = move_into_place(muxed.path(), job.output_path); !moved) {
      Error e(moved.error().messages().back());
      return fail(std::move(e.context(fmt::format("creating output {}", job.output_path.string())).context("muxing audio")));
    }
    muxed.keep();
    std::error_code ec;
    fs::remove(video_path, ec);
    result.muxed_audio = true;
  } else if (video_path != job.output_path) {
    MV_TRY_VOID(move_into_place(video_path, job.output_path));
  }
  return result;
}

Result<ExportResult> run_export(const model::Project& project, const ExportJob& job, const ProgressFn& on_progress) {
  detail::ExportOptions options;
  options.depth = pipeline_depth_from_env();
  return detail::run_export(project, job, on_progress, options);
}

Result<ExportResult> detail::run_export(const model::Project& project, const ExportJob& job,
                                        const ProgressFn& on_progress, const ExportOptions& options) {
  try {
    return run_export_impl(project, job, on_progress, options);
  } catch (const std::bad_alloc&) {
    return fail(std::move(Error("out of memory").context("export failed")));
  } catch (const std::exception& e) {
    // No exception leaves the export; a fault on this thread ends it like one on the render thread.
    return fail(std::move(Error(e.what()).context("export failed")));
  } catch (...) {
    return fail("export failed");
  }
}

}  // namespace melvox::exporter

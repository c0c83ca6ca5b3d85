/*
 * Routes named commands from a fixed table of 32 entries to their bodies, according to the mode
 * each entry carries. invoke answers preview commands as unavailable, prefers a handler registered
 * through set_handler, rejects alignment commands that have none, runs immediate bodies on the
 * caller's thread and hands blocking and asynchronous ones to BlockingPool with a copy of their
 * arguments. Video exports go through Impl::start_export onto detached threads that Impl counts;
 * shutdown marks the application as exiting, waits for that count to reach zero and only then
 * stops the pool. Every answer passes through send, which swallows exceptions thrown by the reply
 * callback.
 */
#include "app/dispatcher.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/commands.hpp"
#include "model/json_text.hpp"

namespace melvox::app {

namespace {

// invoke treats Blocking and Async alike, running both on the pool; only Immediate answers on the
// caller's thread.
enum class Mode { Immediate, Blocking, Async, Preview, Alignment };

// task_failure must be non-null for every Blocking and Async entry, since invoke turns it into a
// std::string when the task fails or cannot be queued.
struct Entry {
  const char* name;
  Mode mode;
  CommandBody body;
  const char* task_failure;  // blocking commands: the text before the runtime's description
};

// Sent for all six preview commands whatever handler is registered, because invoke checks the mode
// before it looks in the handler map.
constexpr const char* kPreviewUnavailable = "native preview surface is only available on macOS";
// Until the alignment module registers its handlers.
constexpr const char* kAlignmentUnavailable = "alignment service is not available";

const Entry kCommands[] = {
    {"new_project", Mode::Immediate, cmd_new_project, nullptr},
    {"load_project", Mode::Immediate, cmd_load_project, nullptr},
    {"save_project", Mode::Immediate, cmd_save_project, nullptr},
    {"list_projects", Mode::Immediate, cmd_list_projects, nullptr},
    {"delete_project", Mode::Immediate, cmd_delete_project, nullptr},
    {"duplicate_project", Mode::Immediate, cmd_duplicate_project, nullptr},
    {"import_legacy", Mode::Immediate, cmd_import_legacy, nullptr},
    {"parse_lyrics", Mode::Immediate, cmd_parse_lyrics, nullptr},
    {"list_templates", Mode::Immediate, cmd_list_templates, nullptr},
    {"list_backgrounds", Mode::Immediate, cmd_list_backgrounds, nullptr},
    {"list_time_visuals", Mode::Immediate, cmd_list_time_visuals, nullptr},
    {"backdrop_schema", Mode::Immediate, cmd_backdrop_schema, nullptr},
    {"font_options", Mode::Immediate, cmd_font_options, nullptr},
    {"waveform", Mode::Immediate, cmd_waveform, nullptr},
    {"waveform_range", Mode::Immediate, cmd_waveform_range, nullptr},
    {"import_audio_bytes", Mode::Immediate, cmd_import_audio_bytes, nullptr},
    {"read_asset_bytes", Mode::Immediate, cmd_read_asset_bytes, nullptr},
    {"import_backdrop_bytes", Mode::Blocking, cmd_import_backdrop_bytes, "backdrop import task failed: "},
    {"import_backdrop_image_bytes", Mode::Blocking, cmd_import_backdrop_image_bytes,
     "backdrop image import task failed: "},
    {"render_thumbnail", Mode::Blocking, cmd_render_thumbnail, "thumbnail task failed: "},
    {"thumbnail_preview", Mode::Blocking, cmd_thumbnail_preview, "thumbnail preview task failed: "},
    {"export_thumbnail_cmd", Mode::Blocking, cmd_export_thumbnail, "thumbnail export task failed: "},
    {"export_video_cmd", Mode::Immediate, cmd_export_video, nullptr},
    {"check_for_update", Mode::Async, cmd_check_for_update, "update check task failed: "},
    // ---- alignment commands: their handlers come from src/app/cmd_align.* (set_handler) ----
    {"align", Mode::Alignment, nullptr, "alignment task failed: "},
    {"align_service_health", Mode::Alignment, nullptr, nullptr},
    {"preview_attach", Mode::Preview, nullptr, nullptr},
    {"preview_render", Mode::Preview, nullptr, nullptr},
    {"preview_resize", Mode::Preview, nullptr, nullptr},
    {"preview_detach", Mode::Preview, nullptr, nullptr},
    {"preview_reposition", Mode::Preview, nullptr, nullptr},
    {"preview_set_visible", Mode::Preview, nullptr, nullptr},
};
// Keeps the table at the 32 names that is_command answers true for.
static_assert(std::size(kCommands) == 32);

// Linear scan with exact, case-sensitive comparison; the first matching entry wins.
const Entry* find_entry(std::string_view name) {
  for (const Entry& e : kCommands)
    if (name == e.name) return &e;
  return nullptr;
}

// Rethrows the captured exception to read its text; anything not derived from std::exception
// becomes "unknown failure".
std::string exception_text(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Answers at most once, whatever the body does.
void send(const Reply& reply, Answer answer) {
  try {
    reply(std::move(answer));
  } catch (...) {
    // The page's side of the call is gone; nothing else to tell.
  }
}

}  // namespace

// A fixed pool of threads for the blocking and asynchronous commands.
class BlockingPool {
 public:
  // A request for zero threads still gets one.
  explicit BlockingPool(unsigned threads) : wanted_(threads == 0 ? 1 : threads) {}
  ~BlockingPool() { stop(); }

  // False once stopped (or when no thread could be started).
  bool submit(std::function<void()> task) {
    std::unique_lock<std::mutex> l(m_);
    if (stopped_) return false;
    // Starts a thread only while the pool is below its size and no worker is waiting; with size 4
    // and one busy worker, the next submit starts a second thread. If starting fails but a worker
    // exists, the task still queues for it.
    if (workers_.size() < wanted_ && idle_ == 0) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        if (workers_.empty()) return false;
      }
    }
    tasks_.push_back(std::move(task));
    cv_.notify_one();
    return true;
  }

  // Runs what is queued, then ends the threads.
  void stop() {
    // Workers are swapped out under the lock and joined without it, so a second call finds none
    // and returns at once.
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> l(m_);
      stopped_ = true;
      workers.swap(workers_);
    }
    cv_.notify_all();
    for (auto& t : workers)
      if (t.joinable()) t.join();
  }

 private:
  void work() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      ++idle_;
      // After stop the predicate stays true, so workers keep taking queued tasks and leave only
      // once the queue is empty.
      cv_.wait(l, [this] { return stopped_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task runs unlocked so that submit and the other workers are not held up while it
      // works.
      l.unlock();
      task();
      l.lock();
    }
  }

  const unsigned wanted_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  // Counts the workers waiting on cv_; submit reads it to decide whether a new thread is needed.
  unsigned idle_ = 0;
  bool stopped_ = false;
};

struct Dispatcher::Impl {
  explicit Impl(const DispatcherOptions& o) : options(o), pool(o.blocking_threads) {}

  DispatcherOptions options;
  BlockingPool pool;
  std::mutex handlers_mutex;
  std::map<std::string, CommandHandler, std::less<>> handlers;

  // Running exports: counted so that the exit hook can stop them and wait.
  std::mutex exports_mutex;
  std::condition_variable exports_cv;
  unsigned exports_running = 0;
  std::atomic<bool> exiting{false};

  // The count rises under exports_mutex after exiting is checked, the same mutex shutdown sets
  // exiting under, so no export can start once shutdown begins waiting.
  Result<void> start_export(std::function<void(const std::atomic<bool>&)> work) {
    {
      std::lock_guard<std::mutex> l(exports_mutex);
      if (exiting) return fail("the application is closing");
      ++exports_running;
    }
    try {
      std::thread([this, work = std::move(work)] {
        // Exceptions from the work are swallowed so the count is always decremented and a waiting
        // shutdown is woken.
        try {
          work(exiting);
        } catch (...) {
        }
        std::lock_guard<std::mutex> l(exports_mutex);
        --exports_running;
        exports_cv.notify_all();
      }).detach();
    } catch (const std::system_error& e) {
      std::lock_guard<std::mutex> l(exports_mutex);
      --exports_running;
      return fail(std::string("starting export thread: ") + e.what());
    }
    return {};
  }
};

Dispatcher::Dispatcher(AppState& state, EventEmitter emit, DispatcherOptions options)
    : state_(state), emit_(std::move(emit)), impl_(std::make_unique<Impl>(options)) {
  // A missing emitter becomes a no-op, so commands may emit without checking.
  if (!emit_) emit_ = [](const std::string&, const ordered_json&) {};
}

Dispatcher::~Dispatcher() { shutdown(); }

bool Dispatcher::is_command(std::string_view name) { return find_entry(name) != nullptr; }

// Any name is stored, but invoke consults the map only for names in the table that are not preview
// commands.
void Dispatcher::set_handler(const std::string& name, CommandHandler handler) {
  std::lock_guard<std::mutex> l(impl_->handlers_mutex);
  impl_->handlers[name] = std::move(handler);
}

void Dispatcher::run_blocking(std::function<void()> work) {
  // submit receives a copy of work, so work is still intact to run here on the caller's thread
  // when the pool refuses it.
  if (!impl_->pool.submit(work)) work();
}

void Dispatcher::invoke_text(const std::string& name, std::string_view args_json, Reply reply) {
  json args = json::object();
  // Empty argument text stands for an empty object.
  if (!args_json.empty()) {
    auto parsed = parse_json(args_json);
    if (!parsed) {
      send(reply, error_answer("invalid args for command `" + name + "`: " + parsed.error().message()));
      return;
    }
    args = std::move(*parsed);
  }
  invoke(name, args, std::move(reply));
}

void Dispatcher::invoke(const std::string& name, const json& args, Reply reply) {
  const Entry* entry = find_entry(name);
  if (!entry) {
    send(reply, error_answer("Command " + name + " not found"));
    return;
  }
  if (entry->mode == Mode::Preview) {
    send(reply, error_answer(kPreviewUnavailable));
    return;
  }
  CommandHandler handler;
  {
    // The handler is copied out so that it runs without handlers_mutex held.
    std::lock_guard<std::mutex> l(impl_->handlers_mutex);
    auto it = impl_->handlers.find(name);
    if (it != impl_->handlers.end()) handler = it->second;
  }
  if (handler) {
    try {
      handler(args, reply);
    } catch (...) {
      send(reply, error_answer("command " + name + " failed: " + exception_text(std::current_exception())));
    }
    return;
  }
  if (entry->mode == Mode::Alignment) {
    send(reply, error_answer(kAlignmentUnavailable));
    return;
  }

  // Each run builds a fresh CommandContext whose start_export forwards to Impl; the context lives
  // only for the body's call.
  auto run = [this, entry](const json& a) -> Answer {
    CommandContext ctx{state_, emit_,
                       [this](std::function<void(const std::atomic<bool>&)> w) {
                         return impl_->start_export(std::move(w));
                       },
                       impl_->options.update_base_url};
    return entry->body(ctx, a);
  };

  if (entry->mode == Mode::Immediate) {
    Answer answer;
    try {
      answer = run(args);
    } catch (...) {
      answer = error_answer("command " + name + " failed: " + exception_text(std::current_exception()));
    }
    send(reply, std::move(answer));
    return;
  }

  // Blocking and asynchronous commands: the task owns the call and a copy of its arguments.
  std::shared_ptr<const json> owned;
  // Copied because the caller's args reference may not outlive the queued task; a failed copy is
  // answered with the entry's failure prefix.
  try {
    owned = std::make_shared<const json>(args);
  } catch (...) {
    send(reply, error_answer(std::string(entry->task_failure) + exception_text(std::current_exception())));
    return;
  }
  auto task = [run, entry, owned, reply] {
    Answer answer;
    try {
      answer = run(*owned);
    } catch (...) {
      answer = error_answer(std::string(entry->task_failure) + exception_text(std::current_exception()));
    }
    send(reply, std::move(answer));
  };
  // The pool refuses tasks once stopped, so a command arriving after shutdown answers with the
  // entry's prefix and "the task was cancelled".
  if (!impl_->pool.submit(task)) send(reply, error_answer(std::string(entry->task_failure) + "the task was cancelled"));
}

// Exports are drained before the pool stops; a second call finds no exports running and an empty
// pool, so it returns at once.
void Dispatcher::shutdown() {
  {
    std::unique_lock<std::mutex> l(impl_->exports_mutex);
    impl_->exiting = true;
    // Each export stops at its next frame and removes its temporary file.
    impl_->exports_cv.wait(l, [this] { return impl_->exports_running == 0; });
  }
  impl_->pool.stop();
}

std::string answer_json_text(const Answer& answer) {
  // Error texts are dumped as JSON strings, so bad "x" becomes "bad \"x\"".
  if (const auto* v = std::get_if<0>(&answer)) return model::write_json_compact(*v);
  return dump_compact(json(std::get<1>(answer)));
}

}  // namespace melvox::app

/*
 * Runs the alignment service as a supervised child process. ensure_sidecar holds the slot's mutex
 * throughout: it reuses a recorded child that still answers /health, or that is slow while
 * requests are in flight; otherwise it picks a free loopback port and a random token, and spawns
 * the interpreter with the script and the environment from sidecar_environment. Two detached
 * threads then read the child's stdout and stderr. Progress lines go to the sink, and every other
 * line is echoed to the log. The function polls the health probe until it answers, the child exits
 * or the deadline passes, and only a child that answered is stored in the slot.
 */
#include "align/supervisor.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "model/json_text.hpp"

namespace melvox::align {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Reads a pipe line by line through an 8192-byte buffer; a line loses its line feed and one
// carriage return before it. Stops at the end of the stream or a read error, then closes.
template <class OnLine>
void read_lines(int fd, OnLine on_line) {
  // pending holds the bytes after the last line feed, carried into the next read so that a line
  // split across two reads is joined.
  std::string pending;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // An interrupted read is retried rather than treated as the end.
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of stream; any other error also ends the loop, and what is pending is still
    // delivered below.
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t start = 0;
    // With pending "a\nb\nc", lines "a" and "b" are delivered, start ends at 4, and the erase
    // leaves "c" for the next read.
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string_view line(pending.data() + start, nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      on_line(line);
    }
    pending.erase(0, start);
  }
  // A final line with no line feed is still delivered; pending is non-empty here, so back() is
  // valid.
  if (!pending.empty()) {
    std::string_view line(pending);
    if (line.back() == '\r') line.remove_suffix(1);
    on_line(line);
  }
  ::close(fd);
}

void echo(const LogSink& log, std::string_view line) {
  // Invalid UTF-8 is echoed with its bad bytes replaced.
  log("[align] " + model::lossy_utf8(line));
}

Result<uint16_t> free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = 0;
  socklen_t len = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    // errno is saved first because close could overwrite it.
    int e = errno;
    ::close(fd);
    return fail(std::strerror(e));
  }
  ::close(fd);
  return ntohs(sa.sin_port);
}

// Eight 32-bit draws, each formatted as eight lowercase hex digits, give a 64-character token.
std::string random_token() {
  std::random_device rd;  // the kernel's random source
  std::string out;
  for (int i = 0; i < 8; ++i) out += fmt::format("{:08x}", static_cast<uint32_t>(rd()));
  return out;
}

// Lets the start-up wait learn that both readers have seen the end of their streams.
struct ReaderLatch {
  std::mutex m;
  std::condition_variable cv;
  // One count each for the stdout and stderr readers; each reader calls done once, when its stream
  // ends.
  int open = 2;
  void done() {
    std::lock_guard lock(m);
    --open;
    cv.notify_all();
  }
  void wait_for(Seconds limit) {
    std::unique_lock lock(m);
    // Returns when both readers are done or the limit passes, whichever comes first; the predicate
    // also covers spurious wakeups.
    cv.wait_for(lock, limit, [&] { return open <= 0; });
  }
};

// Marks the slot failed when the holder leaves by an exception.
struct SlotGuard {
  SidecarSlot& slot;
  std::unique_lock<std::mutex> lock;
  // The count taken at construction lets the destructor tell whether unwinding began after the
  // guard was made.
  int exceptions = std::uncaught_exceptions();
  explicit SlotGuard(SidecarSlot& s) : slot(s), lock(s.mutex) {}
  ~SlotGuard() {
    if (std::uncaught_exceptions() > exceptions) slot.poisoned = true;
  }
};

}  // namespace

void log_to_stderr(std::string_view line) {
  std::string text(line);
  text += '\n';
  // The desktop program may have no standard error; a failed write is ignored.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

// Backslashes and double quotes get a backslash before them and the whole is wrapped in quotes;
// a"b becomes "a\"b". Other bytes pass unchanged.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::vector<std::pair<std::string, std::string>> sidecar_environment(const AlignRuntime& rt, const std::string& token,
                                                                     const std::optional<fs::path>& exe_dir,
                                                                     const std::optional<std::string>& inherited) {
  std::vector<std::pair<std::string, std::string>> env;
  // Both model caches live under the models folder, so downloads land there.
  env.emplace_back("HF_HOME", (rt.models / "huggingface").string());
  env.emplace_back("TORCH_HOME", (rt.models / "torch").string());
  env.emplace_back("HF_HUB_DISABLE_TELEMETRY", "1");
  env.emplace_back("PYTHONUNBUFFERED", "1");
  if (rt.resource_models) {
    env.emplace_back("HF_HUB_OFFLINE", "1");
    env.emplace_back("TRANSFORMERS_OFFLINE", "1");
  }
  if (rt.site_packages) {
    std::string value = rt.site_packages->string();
    // The bundled package folder comes first, then a non-empty inherited value after a colon: "sp"
    // with "x" gives "sp:x".
    if (inherited && !inherited->empty()) value += ":" + *inherited;
    env.emplace_back("PYTHONPATH", value);
  }
  if (exe_dir) env.emplace_back("TOVRA_DLL_DIR", exe_dir->string());
  // The token is appended last, as the header documents.
  env.emplace_back(kTokenEnv, token);
  return env;
}

void sidecar_output_reader(int fd, ProgressSink sink, LogSink log) {
  static constexpr std::string_view kProgress = "@@PROGRESS@@ ";
  read_lines(fd, [&](std::string_view line) {
    if (line.size() >= kProgress.size() && line.starts_with(kProgress)) {
      auto payload = parse_json(line.substr(kProgress.size()));
      // A progress line whose payload does not parse falls through and is echoed as plain text.
      if (payload) {
        // Only an object whose kind is "model_download" is sent as a download event; any other
        // payload, including non-object JSON, is sent as align progress.
        bool download = payload->is_object() && payload->contains("kind") && (*payload)["kind"] == "model_download";
        if (sink) sink(download ? "model_download_progress" : "align_progress", *payload);
        return;
      }
    } else if (line == "@@READY@@") {
      return;
    }
    echo(log, line);
  });
  sink = nullptr;  // released once the stream ends
}

void forward_sidecar_log(int fd, LogSink log) {
  read_lines(fd, [&](std::string_view line) { echo(log, line); });
}

// A /health request carrying the token: any reply below 400 is Healthy and any other reply is
// ErrorStatus. A failed request is TimedOut only on a timeout, and Unreachable otherwise.
Probe sidecar_probe(const SidecarEndpoint& endpoint, const AlignLimits& limits) {
  HttpRequest req;
  req.path = "/health";
  req.headers.emplace_back(kTokenHeader, endpoint.token);
  auto reply = http_loopback(endpoint.port, req, limits.probe_connect, limits.probe_read);
  if (reply) return reply->status < 400 ? Probe::Healthy : Probe::ErrorStatus;
  return reply.error().kind == HttpFailure::Timeout ? Probe::TimedOut : Probe::Unreachable;
}

bool sidecar_health_ping(const SidecarEndpoint& endpoint, const AlignLimits& limits) {
  return sidecar_probe(endpoint, limits) == Probe::Healthy;
}

Result<SidecarEndpoint> ensure_sidecar(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink) {
  SlotGuard guard(slot);
  // A slot marked failed by an earlier exception is refused without touching the recorded child.
  if (slot.poisoned) return fail(kPoisonedLock);
  const AlignLimits& limits = slot.limits;

  if (slot.sidecar) {
    Sidecar& current = *slot.sidecar;
    auto exited = current.child.try_wait();
    bool running = !exited || !exited->has_value();  // a failed question counts as running
    if (running) {
      Probe probe = sidecar_probe(current.endpoint, limits);
      if (probe == Probe::Healthy) return current.endpoint;
      // A live service too busy to answer in time is not killed under a request it is serving.
      if (probe == Probe::TimedOut && current.endpoint.in_flight && *current.endpoint.in_flight > 0)
        return current.endpoint;
    }
    // Reached when the child has exited, or its probe failed, or it timed out with no request in
    // flight.
    slot.sidecar.reset();  // drops (kills) it
  }

  MV_TRY(uint16_t port, free_loopback_port());
  // The models folder is created only when the models do not ship with the service.
  if (!runtime.resource_models) {
    std::error_code ec;
    fs::create_directories(runtime.models, ec);  // a failure here is not fatal
  }

  auto exe = current_executable();
  std::optional<fs::path> exe_dir;
  // The executable's folder, when known, is passed to the child as TOVRA_DLL_DIR.
  if (exe && exe->has_parent_path()) exe_dir = exe->parent_path();
  Sidecar fresh;
  fresh.endpoint.port = port;
  fresh.endpoint.token = random_token();
  // A fresh counter starts at zero; InFlight objects built from it mark the requests sent to this
  // child.
  fresh.endpoint.in_flight = std::make_shared<std::atomic<int>>(0);
  util::SpawnOptions options;
  options.in = util::Stdio::Inherit;
  options.out = util::Stdio::Pipe;
  options.err = util::Stdio::Pipe;
  options.env_set = sidecar_environment(runtime, fresh.endpoint.token, exe_dir, process_env("PYTHONPATH"));
  // The child inherits our environment, but not the photo service's key.
  options.env_remove = {"UNSPLASH_ACCESS_KEY"};
  std::string program = runtime.python.string();
  if (program.find('/') == std::string::npos) program = "./" + program;  // a path, never a PATH search
  // The child receives the script followed by "--port" and the chosen port.
  auto child = util::spawn(program, {runtime.script.string(), "--port", std::to_string(port)}, options);
  if (!child)
    return fail(fmt::format("failed to spawn alignment sidecar ({}): {}", debug_quoted(runtime.python.string()),
                            child.error().message()));
  fresh.child = std::move(*child);

  // The latch is shared because the detached threads can outlive this call.
  auto latch = std::make_shared<ReaderLatch>();
  // Taking the descriptors hands them to the reader threads, and each reader closes its own.
  int out_fd = fresh.child.take_stdout();
  int err_fd = fresh.child.take_stderr();
  // The log and the sink are captured by value, so the threads keep working after this function
  // returns.
  LogSink log = slot.log;
  std::thread([out_fd, sink, log, latch] {
    sidecar_output_reader(out_fd, sink, log);
    latch->done();
  }).detach();
  std::thread([err_fd, log, latch] {
    forward_sidecar_log(err_fd, log);
    latch->done();
  }).detach();

  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(limits.ready_deadline);
  for (;;) {
    // The deadline is checked before each ping; with the defaults, polling stops after 120
    // seconds.
    if (Clock::now() >= deadline)
      return fail(fmt::format("alignment sidecar did not become healthy on port {} within {}s", port,
                              limits.ready_deadline.count()));
    if (sidecar_health_ping(fresh.endpoint, limits)) break;
    // A child that died will never answer: say so now rather than at the deadline.
    if (auto exited = fresh.child.try_wait(); exited && exited->has_value()) {
      latch->wait_for(limits.exit_drain);  // let its last words reach the log first
      return fail(fmt::format("alignment sidecar exited before it became healthy on port {} (exit status {})", port,
                              **exited));
    }
    // The pause between pings is 0.4 seconds by default, on top of the time each probe takes.
    std::this_thread::sleep_for(limits.ready_pause);
  }
  // Only a child that answered is stored; on every earlier return, fresh is destroyed and its
  // destructor kills the child.
  slot.sidecar = std::move(fresh);
  return slot.sidecar->endpoint;
}

// This locks the mutex directly rather than through SlotGuard, so a poisoned slot is still
// emptied.
void shutdown_sidecar(SidecarSlot& slot) {
  std::lock_guard lock(slot.mutex);
  slot.sidecar.reset();
}

}  // namespace melvox::align

#pragma once
// The alignment service as a supervised child: a free loopback port, the start with its argument
// vector and environment, the two output readers, readiness, reuse and the stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "align/http.hpp"
#include "align/runtime.hpp"
#include "util/json.hpp"
#include "util/process.hpp"
#include "util/result.hpp"

namespace melvox::align {

// The variable that carries the per-launch token to the child, and the header that returns it.
inline constexpr const char* kTokenEnv = "TOVRA_ALIGN_TOKEN";
inline constexpr const char* kTokenHeader = "X-Tovra-Align-Token";
inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// Every time limit of the client in one place, so tests can shorten them.
struct AlignLimits {
  Seconds ready_deadline{120.0};
  Seconds ready_pause{0.4};
  Seconds probe_connect{5.0};
  Seconds probe_read{0.8};
  Seconds health_connect{5.0};
  Seconds health_read{5.0};
  Seconds align_connect{5.0};
  Seconds align_read{1800.0};
  // After the child died during start-up: how long its last output may take to be echoed.
  Seconds exit_drain{1.0};
};

// Called from the child's output reader thread: (event name, payload).
using ProgressSink = std::function<void(const std::string& event, const json& payload)>;
// Where diagnostic lines go ("[align] ..."); standard error by default.
using LogSink = std::function<void(std::string_view line)>;
void log_to_stderr(std::string_view line);

// Where a running service is reached.
struct SidecarEndpoint {
  uint16_t port = 0;
  std::string token;
  // Counts the requests being sent to this service, so a probe that is slow because the
  // service is busy does not get it killed under them.
  std::shared_ptr<std::atomic<int>> in_flight;
};

struct Sidecar {
  util::Child child;
  SidecarEndpoint endpoint;
  Sidecar() = default;
  Sidecar(Sidecar&&) = default;
  Sidecar& operator=(Sidecar&&) = default;
  ~Sidecar() { drop(); }
  // Kills the child (SIGKILL) and waits for it; only the child, not what it started.
  void drop() { child.kill(); }
};

// A mutex over an optional service, with the failed mark a holder leaves when it ends abnormally.
struct SidecarSlot {
  std::mutex mutex;
  bool poisoned = false;
  std::optional<Sidecar> sidecar;
  AlignLimits limits;
  LogSink log = log_to_stderr;
};

// Makes sure a healthy service is recorded in the slot; returns where it listens.
Result<SidecarEndpoint> ensure_sidecar(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink);

// Kills the recorded service, if any, and empties the slot. It does so even when the lock
// carries the failed mark: the exit hook must never leave the child running.
void shutdown_sidecar(SidecarSlot& slot);

enum class Probe { Healthy, ErrorStatus, Unreachable, TimedOut };
Probe sidecar_probe(const SidecarEndpoint& endpoint, const AlignLimits& limits);
bool sidecar_health_ping(const SidecarEndpoint& endpoint, const AlignLimits& limits);

// Reader bodies, run on their own threads until the stream ends; they close the descriptor.
void sidecar_output_reader(int fd, ProgressSink sink, LogSink log);
void forward_sidecar_log(int fd, LogSink log);

// Marks a request in flight for as long as it lives.
class InFlight {
 public:
  explicit InFlight(std::shared_ptr<std::atomic<int>> counter) : counter_(std::move(counter)) {
    if (counter_) ++*counter_;
  }
  ~InFlight() {
    if (counter_) --*counter_;
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::shared_ptr<std::atomic<int>> counter_;
};

// The child's environment changes, in the order they are set (token last).
std::vector<std::pair<std::string, std::string>> sidecar_environment(const AlignRuntime& runtime, const std::string& token,
                                                                     const std::optional<std::filesystem::path>& exe_dir,
                                                                     const std::optional<std::string>& inherited_pythonpath);

// "failed to spawn ..." quotes the interpreter like a debug string.
std::string debug_quoted(std::string_view text);

}  // namespace melvox::align

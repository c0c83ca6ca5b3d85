#pragma once
// The command dispatcher of the desktop application: the 32 commands the page invokes by name
// with a JSON object of camelCase arguments, and the events it is sent. No GTK in here: the
// window's bridge and the tests drive it the same way.
//
// Threads: immediate commands answer before invoke() returns, on the caller's thread. The six
// blocking commands and check_for_update answer later from a pool thread, and each video export
// runs on a thread of its own; `reply` and the event emitter are then called on those threads,
// so the caller marshals them where it needs them (the window posts them to the GTK main loop).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/app_state.hpp"
#include "util/json.hpp"

namespace melvox::app {

// A command's answer: its JSON result (objects in their record order), or the error text that
// the page receives as the rejection reason.
using Answer = std::variant<ordered_json, std::string>;
using Reply = std::function<void(Answer)>;
// Emits one named event with its payload to every listener of the page.
using EventEmitter = std::function<void(const std::string& event, const ordered_json& payload)>;

// One command handler, as registered in the table (the alignment commands come from their own
// module this way).
using CommandHandler = std::function<void(const json& args, Reply reply)>;

struct DispatcherOptions {
  // Base address of the update endpoint; the product's own when empty (tests use a loopback).
  std::string update_base_url;
  // Threads of the blocking pool.
  unsigned blocking_threads = 4;
};

class Dispatcher {
 public:
  Dispatcher(AppState& state, EventEmitter emit, DispatcherOptions options = {});
  ~Dispatcher();  // waits for pool tasks; see shutdown()
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Runs the command `name` (byte for byte, case-sensitive) with `args` and answers exactly once
  // through `reply`. A name that is no command answers "Command {name} not found". Never throws.
  void invoke(const std::string& name, const json& args, Reply reply);

  // Same, from the page's JSON text of the arguments (as the bridge receives it); text that is
  // not a JSON object answers an error.
  void invoke_text(const std::string& name, std::string_view args_json, Reply reply);

  // True for the 32 command names.
  static bool is_command(std::string_view name);

  // Registers (or replaces) the handler of a command of the table: the alignment module hooks
  // `align` and `align_service_health` in here.
  void set_handler(const std::string& name, CommandHandler handler);

  // Runs work on the blocking pool (never on the caller's thread).
  void run_blocking(std::function<void()> work);

  // For the exit hook: running exports are stopped (their temporary files removed, no partial
  // output left) and waited for, and the pool finishes its queued tasks. Idempotent.
  void shutdown();

  AppState& state() { return state_; }
  const EventEmitter& emitter() const { return emit_; }

  struct Impl;

 private:
  AppState& state_;
  EventEmitter emit_;
  std::unique_ptr<Impl> impl_;
};

// The answer as the page receives it: the JSON result, or the error as a JSON string.
std::string answer_json_text(const Answer& answer);

}  // namespace melvox::app

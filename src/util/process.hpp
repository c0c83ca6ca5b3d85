#pragma once
// Child processes started from an argument vector (never through a shell), with piped output.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace melvox::util {

enum class Stdio { Null, Pipe, Inherit };

struct SpawnOptions {
  Stdio in = Stdio::Null;
  Stdio out = Stdio::Pipe;
  Stdio err = Stdio::Pipe;
  // Changes to the inherited environment: variables set (name, value) and variables removed.
  std::vector<std::pair<std::string, std::string>> env_set;
  std::vector<std::string> env_remove;
};

// A running child. Destroying a child that has not been waited for kills it and reaps it.
class Child {
 public:
  Child() = default;
  Child(pid_t pid, int out_fd, int err_fd) : pid_(pid), out_fd_(out_fd), err_fd_(err_fd) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  bool has_stdout() const { return out_fd_ >= 0; }
  bool has_stderr() const { return err_fd_ >= 0; }

  // Hands the pipe's descriptor to the caller (for a reader thread); -1 when there is none.
  int take_stdout();
  int take_stderr();

  // Reads standard output to its end and closes the pipe.
  Result<std::vector<uint8_t>> read_stdout_all();
  // Reads both pipes to their ends at once (so neither can fill up and block the child).
  Result<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> read_all();

  // Waits for the exit and returns the exit code; a child ended by a signal gives 128 + signal.
  Result<int> wait();
  // Non-blocking: the exit code once the child has ended, else nothing.
  Result<std::optional<int>> try_wait();
  // SIGKILL, then waits for it. Does nothing for a child already waited for.
  void kill();

 private:
  void close_pipes();
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

// Starts `program` (looked up on PATH when it has no slash) with `args` (without argv[0]).
// Fails with the system's error text when it cannot be started.
Result<Child> spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {});

// Reads everything a descriptor yields until its end; retries on EINTR.
Result<std::vector<uint8_t>> read_fd_all(int fd);

struct ProcessOutput {
  int exit_code = 0;
  std::vector<uint8_t> out;
  std::vector<uint8_t> err;
};

// Starts a child, reads its piped output whole and waits for it.
Result<ProcessOutput> run_process(const std::string& program, const std::vector<std::string>& args,
                                  const SpawnOptions& options = {});

}  // namespace melvox::util

/*
 * Starts child programs with posix_spawn or posix_spawnp from an argument vector and a computed
 * environment. Each standard stream goes to /dev/null, to a close-on-exec pipe, or to the parent's
 * own stream. spawn returns a Child that owns the process id and the read ends of the pipes;
 * callers read through read_all or read_stdout_all, or take the descriptors, then reap the child
 * with wait or try_wait. A Child that still holds a process id when it is destroyed or overwritten
 * is killed with SIGKILL and reaped. run_process chains spawn, read_all and wait.
 */
#include "util/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace melvox::util {
namespace {

std::string sys_text(int err) { return std::strerror(err); }

void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // This follows the shell convention: a child killed by signal 9 reports 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Builds the child's environment from ours plus the requested changes.
std::vector<std::string> child_environment(const SpawnOptions& options) {
  std::vector<std::string> env;
  // Entries are matched by the text before their first '='. A name listed in env_set is also
  // dropped from the inherited copy, so its new value appears exactly once, appended after the
  // rest.
  auto removed = [&](std::string_view entry) {
    auto eq = entry.find('=');
    std::string_view name = entry.substr(0, eq);
    for (const auto& r : options.env_remove)
      if (name == r) return true;
    for (const auto& [k, v] : options.env_set)
      if (name == k) return true;
    return false;
  };
  for (char** e = environ; e && *e; ++e)
    if (!removed(*e)) env.emplace_back(*e);
  for (const auto& [k, v] : options.env_set) env.push_back(k + "=" + v);
  return env;
}

struct FileActions {
  posix_spawn_file_actions_t fa;
  FileActions() { posix_spawn_file_actions_init(&fa); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
};

}  // namespace

Child::Child(Child&& o) noexcept : pid_(o.pid_), out_fd_(o.out_fd_), err_fd_(o.err_fd_) {
  o.pid_ = -1;
  o.out_fd_ = -1;
  o.err_fd_ = -1;
}

Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    // Any child this object still owns is killed and reaped before it takes the other's; the other
    // ends up holding pid -1 and no pipes.
    kill();
    close_pipes();
    std::swap(pid_, o.pid_);
    std::swap(out_fd_, o.out_fd_);
    std::swap(err_fd_, o.err_fd_);
  }
  return *this;
}

Child::~Child() {
  close_pipes();
  kill();
}

void Child::close_pipes() {
  close_fd(out_fd_);
  close_fd(err_fd_);
}

int Child::take_stdout() { return std::exchange(out_fd_, -1); }
int Child::take_stderr() { return std::exchange(err_fd_, -1); }

Result<std::vector<uint8_t>> read_fd_all(int fd) {
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.insert(data.end(), buf, buf + n);
    } else if (n == 0) {
      return data;
    } else if (errno != EINTR) {
      return fail(sys_text(errno));
    }
  }
}

Result<std::vector<uint8_t>> Child::read_stdout_all() {
  if (out_fd_ < 0) return fail("no standard output pipe");
  auto r = read_fd_all(out_fd_);
  close_fd(out_fd_);
  return r;
}

Result<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> Child::read_all() {
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> data;
  uint8_t buf[65536];
  // Both pipes are polled together, so a child blocked on a full stderr pipe cannot stall the read
  // of stdout. Each pipe is closed at its end-of-file, and the loop ends when both are closed.
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    pollfd fds[2];
    int n = 0;
    if (out_fd_ >= 0) fds[n++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close_pipes();
      return fail(sys_text(e));
    }
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // Maps the polled descriptor back to its member, so close_fd can reset that member to -1,
      // and picks the matching buffer.
      int& fd = fds[i].fd == out_fd_ ? out_fd_ : err_fd_;
      auto& sink = &fd == &out_fd_ ? data.first : data.second;
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got > 0) {
        sink.insert(sink.end(), buf, buf + got);
      } else if (got == 0) {
        close_fd(fd);
      } else if (errno != EINTR && errno != EAGAIN) {
        int e = errno;
        close_pipes();
        return fail(sys_text(e));
      }
    }
  }
  return data;
}

Result<int> Child::wait() {
  if (pid_ <= 0) return fail("no child process to wait for");
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid_, &status, 0);
    // Only an interrupted waitpid is retried. Any other failure forgets the pid, so a later kill
    // or destructor does not touch it again.
    if (r == pid_) break;
    if (r < 0 && errno == EINTR) continue;
    int e = errno;
    pid_ = -1;
    return fail(sys_text(e));
  }
  pid_ = -1;
  return exit_code_of(status);
}

Result<std::optional<int>> Child::try_wait() {
  if (pid_ <= 0) return fail("no child process to wait for");
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // Zero means the child is still running. The pid is kept so a later wait or kill still reaches
  // it.
  if (r == 0) return std::optional<int>{};
  if (r < 0) {
    int e = errno;
    return fail(sys_text(e));
  }
  pid_ = -1;
  return std::optional<int>{exit_code_of(status)};
}

void Child::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Reaping after SIGKILL keeps the killed child from staying a zombie; the wait repeats only on
  // EINTR.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

Result<Child> spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  auto cleanup = [&] {
    for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]}) close_fd(*fd);
  };
  // Close-on-exec everywhere, so a child started concurrently on another thread inherits nothing.
  if (options.out == Stdio::Pipe && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    cleanup();
    return fail(sys_text(e));
  }
  if (options.err == Stdio::Pipe && ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    cleanup();
    return fail(sys_text(e));
  }

  FileActions actions;
  auto route = [&](Stdio mode, int target, int pipe_write, int open_flags) {
    switch (mode) {
      case Stdio::Null:
        posix_spawn_file_actions_addopen(&actions.fa, target, "/dev/null", open_flags, 0);
        break;
      case Stdio::Pipe:
        posix_spawn_file_actions_adddup2(&actions.fa, pipe_write, target);
        break;
      case Stdio::Inherit:
        break;
    }
  };
  // Standard input is never piped: nothing here writes to a child.
  route(options.in == Stdio::Pipe ? Stdio::Null : options.in, STDIN_FILENO, -1, O_RDONLY);
  route(options.out, STDOUT_FILENO, out_pipe[1], O_WRONLY);
  route(options.err, STDERR_FILENO, err_pipe[1], O_WRONLY);

  std::vector<std::string> env = child_environment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_store;
  argv_store.reserve(args.size() + 1);
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  bool search = program.find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, program.c_str(), &actions.fa, nullptr, argv.data(), envp.data())
                  : posix_spawn(&pid, program.c_str(), &actions.fa, nullptr, argv.data(), envp.data());
  // The parent's copies of the write ends are closed whether or not the spawn worked. Otherwise
  // the read ends would never reach end-of-file after the child exits.
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  if (rc != 0) {
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    return fail(sys_text(rc));
  }
  return Child(pid, out_pipe[0], err_pipe[0]);
}

Result<ProcessOutput> run_process(const std::string& program, const std::vector<std::string>& args,
                                  const SpawnOptions& options) {
  MV_TRY(Child child, spawn(program, args, options));
  // Output is read to its end before waiting; waiting first could hang on a child blocked writing
  // to a full pipe.
  MV_TRY(auto data, child.read_all());
  MV_TRY(int code, child.wait());
  return ProcessOutput{code, std::move(data.first), std::move(data.second)};
}

}  // namespace melvox::util

/*
 * Spawns a child with `posix_spawn` under a copy of the current environment adjusted by the
 * options. `run_process` feeds the optional input, drains both output pipes in one poll loop, then
 * reaps the child. `start_process` instead sends output to files and returns the pid at once, for
 * `wait_process` to reap. Both report a death by signal as 128 plus the signal number.
 */
#pragma once
// Runs the built executable directly (no shell) and captures what it prints.
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace melvox::testing {

struct ProcResult {
  // Stays -1 when pipes could not be made or the spawn failed.
  int code = -1;
  std::string out;
  std::string err;
};

struct ProcOptions {
  // Variables to set (value) or remove (nullopt), on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string stdin_text;
  // Closes descriptor 0 in the child, which differs from giving it an empty pipe.
  bool close_stdin = false;
  std::optional<std::filesystem::path> cwd;
};

inline ProcResult run_process(const std::vector<std::string>& argv, const ProcOptions& opt = {}) {
  signal(SIGPIPE, SIG_IGN);  // a child that exits before reading its input must not end the test
  std::map<std::string, std::string> env;
  // Entries without `'='` are dropped, and because the map is keyed by name, the rebuilt
  // environment comes out sorted with each name once.
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : opt.env) {
    if (v)
      env[k] = *v;
    else
      env.erase(k);
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers point into `env_strings` and `argv_copy`, which must outlive the `posix_spawn`
  // call.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  std::vector<char*> args;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (opt.close_stdin)
    posix_spawn_file_actions_addclose(&fa, 0);
  else
    posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  // The child closes every pipe end after duplicating onto 0-2. A leftover copy of a write end
  // would keep the parent's reads from ever seeing end of file.
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  // `addchdir_np` is a GNU extension; the child changes directory before the program starts.
  if (opt.cwd) posix_spawn_file_actions_addchdir_np(&fa, opt.cwd->c_str());
  pid_t pid = 0;
  // `args[0]` must be a path, because `posix_spawn` does not search PATH.
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent closes the child's ends, so its reads reach end of file once the child and anything
  // it started close theirs.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcResult res;
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return res;
  }
  // Feed stdin and drain both outputs together so no pipe fills up.
  size_t written = 0;
  int in_fd = in_pipe[1];
  // Non-blocking, so a child that is not reading cannot stall the loop; partial writes advance
  // `written`.
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  // With no input the pipe is closed at once, and the child reads end of file immediately.
  if (opt.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int fds[2] = {out_pipe[0], err_pipe[0]};
  std::string* sinks[2] = {&res.out, &res.err};
  bool open_fd[2] = {true, true};
  while (open_fd[0] || open_fd[1]) {
    std::vector<pollfd> p;
    for (int k = 0; k < 2; ++k)
      if (open_fd[k]) p.push_back({fds[k], POLLIN, 0});
    if (in_fd >= 0) p.push_back({in_fd, POLLOUT, 0});
    // 30 seconds with no event on any descriptor ends the loop, keeping the output gathered so
    // far; `waitpid` then blocks until the child exits.
    if (poll(p.data(), p.size(), 30000) <= 0) break;
    for (const auto& q : p) {
      if (q.fd == in_fd) {
        // POLLERR or POLLHUP means the reader is gone. The write then fails, with SIGPIPE ignored,
        // and the input is closed.
        if (q.revents & (POLLOUT | POLLERR | POLLHUP)) {
          ssize_t n = write(in_fd, opt.stdin_text.data() + written, opt.stdin_text.size() - written);
          if (n > 0) written += static_cast<size_t>(n);
          if (n < 0 || written == opt.stdin_text.size()) {
            close(in_fd);
            in_fd = -1;
          }
        }
        continue;
      }
      int k = q.fd == fds[0] ? 0 : 1;
      if (q.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[8192];
        ssize_t n = read(q.fd, buf, sizeof buf);
        // 0 is end of file and a negative value an error; either closes that output.
        if (n <= 0) {
          open_fd[k] = false;
          close(q.fd);
        } else {
          sinks[k]->append(buf, static_cast<size_t>(n));
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  for (int k = 0; k < 2; ++k)
    if (open_fd[k]) close(fds[k]);
  int status = 0;
  waitpid(pid, &status, 0);
  // E.g. a child killed by SIGKILL (9) reports 137.
  res.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return res;
}

// Starts the executable without waiting: standard input from /dev/null, standard output and
// error into the given files. The caller waits for (or signals) the returned process.
inline pid_t start_process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_set,
                           const std::filesystem::path& out_file, const std::filesystem::path& err_file) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // Drops inherited variables whose names are being set, so each name appears once, then appends
    // the new values.
    if (!env_set.count(kv.substr(0, kv.find('=')))) env_strings.push_back(kv);
  }
  for (const auto& [k, v] : env_set) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  std::vector<char*> args;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // -1 on failure; callers must check it before waiting on or signalling the process.
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit code of a started process (128 + the signal when one ended it).
inline int wait_process(pid_t pid) {
  int status = 0;
  // -1 when `waitpid` fails, e.g. for a pid that is not a child or was already reaped.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A fresh directory removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    // The pid and a random number in the name keep parallel test processes and several directories
    // in one test apart.
    path = std::filesystem::temp_directory_path() /
           ("melvox-cli-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    // The `error_code` overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace melvox::testing

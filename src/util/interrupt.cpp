#include "util/interrupt.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <set>
#include <thread>

namespace melvox::util {

namespace {

struct Registry {
  std::mutex mutex;
  std::set<std::string> paths;
  std::string error_line;
  bool watching = false;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: the watcher may use it at exit
  return *r;
}

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Written by the signal handler, read by the watcher: whichever thread the signal lands on, the
// cleanup runs on the watcher (a handler itself may not take locks).
int wake_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int signo) {
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(signo);
  (void)!::write(wake_pipe[1], &b, 1);
  errno = saved;
}

}  // namespace

void register_temp_file(const std::filesystem::path& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.paths.insert(path.native());
}

void unregister_temp_file(const std::filesystem::path& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.paths.erase(path.native());
}

void remove_temp_files_on_interrupt(const std::string& error_line) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    r.error_line = error_line;
    if (r.watching) return;
    r.watching = true;
  }
  if (::pipe2(wake_pipe, O_CLOEXEC) != 0) return;
  std::thread([] {
    unsigned char b = 0;
    while (::read(wake_pipe[0], &b, 1) != 1) {
    }
    Registry& reg = registry();
    // Held to the end: no file is registered after this point.
    reg.mutex.lock();
    for (const auto& p : reg.paths) ::unlink(p.c_str());
    write_all(STDERR_FILENO, reg.error_line + "\n");
    _exit(1);
  }).detach();
  struct sigaction sa = {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace melvox::util

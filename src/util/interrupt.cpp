#include "util/interrupt.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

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
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int signo = 0;
    while (sigwait(&set, &signo) != 0) {
    }
    Registry& reg = registry();
    // Held to the end: no file is registered after this point.
    reg.mutex.lock();
    for (const auto& p : reg.paths) ::unlink(p.c_str());
    write_all(STDERR_FILENO, reg.error_line + "\n");
    _exit(1);
  }).detach();
}

}  // namespace melvox::util

#include "util/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace melvox {
namespace {

thread_local bool in_worker = false;

// One loop handed to the pool. The caller waits for its items, not for its workers: a worker
// the scheduler has not woken yet (the encoder's threads keep every core busy during an
// export) finds the loop finished and does nothing, instead of holding the caller up.
struct Job {
  const std::function<void(size_t)>* fn = nullptr;
  size_t n = 0;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
};

class Pool {
 public:
  Pool() {
    size_t n = std::max<size_t>(1, std::thread::hardware_concurrency());
    for (size_t i = 0; i + 1 < n; ++i) threads_.emplace_back([this] { loop(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  size_t size() const { return threads_.size() + 1; }

  void run(size_t n, const std::function<void(size_t)>& fn) {
    std::lock_guard job_lock(job_mu_);  // one loop at a time across callers
    auto job = std::make_shared<Job>();
    job->fn = &fn;
    job->n = n;
    {
      std::lock_guard lock(mu_);
      job_ = job;
      ++generation_;
    }
    cv_.notify_all();
    work(*job);
    std::unique_lock lock(mu_);
    done_cv_.wait(lock, [&] { return job->done.load() == n; });
    job_.reset();
  }

 private:
  // Every index is claimed once; fn is only read for a claimed index, so never after the
  // caller has seen all items done and returned.
  void work(Job& job) {
    bool was = in_worker;
    in_worker = true;
    for (;;) {
      size_t i = job.next.fetch_add(1);
      if (i >= job.n) break;
      (*job.fn)(i);
      if (job.done.fetch_add(1) + 1 == job.n) {
        std::lock_guard lock(mu_);
        done_cv_.notify_all();
      }
    }
    in_worker = was;
  }
  void loop() {
    in_worker = true;
    uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
      }
      if (job) work(*job);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mu_, job_mu_;
  std::condition_variable cv_, done_cv_;
  std::shared_ptr<Job> job_;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

size_t worker_count() { return pool().size(); }

InlineLoops::InlineLoops() : was_(in_worker) { in_worker = true; }
InlineLoops::~InlineLoops() { in_worker = was_; }

void parallel_for(size_t n, const std::function<void(size_t)>& fn) {
  if (n == 0) return;
  if (n == 1 || in_worker || pool().size() == 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  pool().run(n, fn);
}

}  // namespace melvox

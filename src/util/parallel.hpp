#pragma once
// A fixed pool of worker threads for data-parallel loops (raster bands, compute dispatch).
#include <cstddef>
#include <functional>

namespace melvox {

// Number of workers the pool uses (hardware threads, at least 1).
size_t worker_count();

// Runs fn(i) for i in [0, n) across the pool and waits for all; fn must not throw.
// Nested calls from inside a worker run inline on that worker.
void parallel_for(size_t n, const std::function<void(size_t)>& fn);

// While alive, parallel_for on this thread runs its loops inline: for threads that each do
// whole tasks side by side (frames of an export), where sharing the pool would only add waits.
class InlineLoops {
 public:
  InlineLoops();
  ~InlineLoops();
  InlineLoops(const InlineLoops&) = delete;
  InlineLoops& operator=(const InlineLoops&) = delete;

 private:
  bool was_;
};

}  // namespace melvox

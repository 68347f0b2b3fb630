// parallel.cpp — threads taking the next index from a shared counter.
#include "recovery/parallel.h"

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace recovery {

// Counts the cores in the affinity mask, or those the library reports if that call fails, and
// spreads a loop over as many threads.
unsigned UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return (unsigned)CPU_COUNT(&set);
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

void ParallelFor(size_t n, const std::function<void(size_t)>& f) {
  unsigned threads = UsableCores();
  if (threads <= 1 || n <= 1) {
    for (size_t i = 0; i < n; ++i) f(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads && t < n; ++t)
    pool.emplace_back([&] {
      // The atomic increment hands each index to one thread.
      for (size_t i; (i = next++) < n;) f(i);
    });
  // The threads hold next and f by reference, so all must end before returning.
  for (std::thread& t : pool) t.join();
}

}  // namespace recovery

// in_order.cpp — a shared counter hands out the items; the calling thread
// waits for the next item in order and passes it on.
#include "doctext/in_order.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace doctext {

void RunInOrder(size_t count, unsigned threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done) {
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<bool> ready(count, false);
  auto worker = [&] {
    for (size_t i; (i = next++) < count;) {
      work(i);
      std::lock_guard<std::mutex> lock(mutex);
      ready[i] = true;
      finished.notify_all();
    }
  };
  if (threads <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) work(i), done(i);
    return;
  }
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads && t < count; ++t) pool.emplace_back(worker);
  for (size_t i = 0; i < count; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return ready[i]; });
    lock.unlock();
    done(i);
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace doctext

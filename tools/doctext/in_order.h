// in_order.h — work on several documents at once, one thread per core the
// process may run on, with each result handed on in the order of the
// documents as soon as it and those before it are done. Host side only.
#pragma once
#include <cstddef>
#include <functional>

namespace doctext {

// Calls work(i) for every i below count, on up to `threads` threads, and
// done(i) for every i in ascending order, on the calling thread, once
// work(i) and every work before it have returned. `work` must not throw.
void RunInOrder(size_t count, unsigned threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done);

}  // namespace doctext

// parallel.h — a loop spread over the cores this process may use. Host
// side only.
#pragma once
#include <cstddef>
#include <functional>

namespace recovery {

// The cores this process may run on (taskset, cgroups), at least 1.
unsigned UsableCores();

// Calls f(i) for every i below n, on up to UsableCores() threads; f must
// not throw and may run for several i at once.
void ParallelFor(size_t n, const std::function<void(size_t)>& f);

}  // namespace recovery

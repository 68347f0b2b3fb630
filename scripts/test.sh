#!/usr/bin/env bash
# The whole test suite: host tests on the simulated PC, then the DOSBox runs
# of the real DOS executables; then the host unit tests again, built with the
# address and undefined-behaviour sanitizers in build/sanitized.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
jobs=$(nproc)
ctest --output-on-failure -j "$jobs" --timeout 900

sanitized="$root/build/sanitized"
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIEWER_SANITIZE=address,undefined >/dev/null
cmake --build "$sanitized" -j "$jobs" --target unit_tests_110 unit_tests_130 tool_tests
cd "$sanitized"
ctest --output-on-failure -j "$jobs" -L host --timeout 900

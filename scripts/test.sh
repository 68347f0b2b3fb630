#!/usr/bin/env bash
# The whole test suite: host tests on the simulated PC, then the DOSBox runs
# of the real DOS executables; then the host unit tests again, built with the
# address and undefined-behaviour sanitizers in build/sanitized.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# ctest with its arguments; a skipped test fails the run too: every test
# named here must run on the machine install-deps.sh sets up. (A unit test
# of one stub version's behaviour is built into that version's binary only.)
run_ctest() {
  local log rc=0
  log=$(mktemp)
  ctest "$@" 2>&1 | tee "$log" || rc=$?
  if grep -F '***Skipped' "$log"; then
    echo "test.sh: the tests above were skipped; they must run" >&2
    rc=1
  fi
  rm -f "$log"
  return "$rc"
}

cd "$root/build"
jobs=$(nproc)
run_ctest --output-on-failure -j "$jobs" --timeout 900

sanitized="$root/build/sanitized"
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIEWER_SANITIZE=address,undefined >/dev/null
cmake --build "$sanitized" -j "$jobs" --target sim_tests unit_tests_110 unit_tests_130 tool_tests
cd "$sanitized"
run_ctest --output-on-failure -j "$jobs" -L host --timeout 900

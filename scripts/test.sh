#!/usr/bin/env bash
# The whole test suite: host tests on the simulated PC, then the DOSBox runs
# of the real DOS executables.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
jobs=$(nproc)
ctest --output-on-failure -j "$jobs" --timeout 900

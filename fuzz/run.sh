#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs them, for each stub version:
# first every kept input once (fuzz/regressions: each reproduced a fault
# that is now fixed), then the fuzzer for a bounded time from the seed corpus
# (fuzz/corpus) and two large texts, with a fixed seed.
#
#   fuzz/run.sh [BUILD_DIR]
#   FUZZ_SECONDS  fuzzing time per target (default 60); 0 runs the inputs only
#   FUZZ_CXX      the compiler (default clang++)
#
# A fault stops the target with its report; the input that caused it is in
# BUILD_DIR/crash-VERSION-*: copy it into fuzz/regressions once it is fixed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-/tmp/viewstub-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
cxx="${FUZZ_CXX:-clang++}"

if ! command -v "$cxx" >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: no $cxx with libFuzzer here (scripts/install-deps.sh installs clang and libclang-rt-dev)" >&2
  exit 1
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"

large="$build/large"
rm -rf "$large"
python3 "$here/make_corpus.py" --large "$large"
shopt -s nullglob
kept=("$here"/regressions/*)

for v in 110 130; do
  bin="$build/fuzz_document_$v"
  echo "== fuzz_document_$v: kept inputs and large texts"
  "$bin" "${kept[@]}" "$large"/*
  if [ "$seconds" -gt 0 ]; then
    echo "== fuzz_document_$v: fuzzing for ${seconds}s"
    work="$build/corpus-$v"  # what this run adds; the seeds stay as they are
    rm -rf "$work"
    mkdir -p "$work"
    "$bin" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=16384 -dict="$here/document.dict" -print_final_stats=1 \
      -artifact_prefix="$build/crash-$v-" \
      "$work" "$here/corpus"
  fi
done

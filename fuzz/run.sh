#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs them (fuzz/CMakeLists.txt
# names them): of each stub version the loader and renderer, the whole
# viewer, the menu of a work's volumes, the host's reader against the
# loader, docweb's check; of the host
# side the reader, makedoc --from, makedoc's intake, doctext's recovery.
#
#   fuzz/run.sh [BUILD_DIR]           the short run of the test command:
#       every kept input once (fuzz/regressions/TARGET: each reproduced a
#       fault that is now fixed) and two large texts, then each target for
#       FUZZ_SECONDS (default 30; 0 runs the inputs only) from the seed
#       corpus (fuzz/corpus/KIND), all at once, with a fixed seed
#   fuzz/run.sh --depth [BUILD_DIR]   the depth run: each target until its
#       workers have run FUZZ_RUNS inputs in all (default 10000000; the
#       recovery target a hundredth of them) or for
#       FUZZ_SECONDS (default 5400), FUZZ_WORKERS workers a target (default
#       2); the figures go to BUILD_DIR/depth/summary.txt
#   FUZZ_CXX      the compiler (default clang++)
#   FUZZ_TARGETS  the targets to run, without fuzz_ (default all)
#
# A fault stops its worker with its report; the input that caused it is in
# BUILD_DIR/crash-TARGET-*: copy it into fuzz/regressions/TARGET once it is
# fixed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
depth=0
if [ "${1:-}" = "--depth" ]; then
  depth=1
  shift
fi
build="${1:-/tmp/viewstub-fuzz}"
cxx="${FUZZ_CXX:-clang++}"
targets=(${FUZZ_TARGETS:-document_110 document_130 viewer_110 viewer_130 menu_110 menu_130
          differential_110 differential_130 webcheck_110 webcheck_130 reader from intake
          recovery})
# doctext's recovery compares bitmaps with thousands of references: a run of
# it takes what a hundred of the others do, and the depth run gives it a
# hundredth of their inputs.
runs_of() {
  if [ "$1" = recovery ]; then echo $((${FUZZ_RUNS:-10000000} / 100)); else echo "${FUZZ_RUNS:-10000000}"; fi
}

if ! command -v "$cxx" >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: no $cxx with libFuzzer here (scripts/install-deps.sh installs clang and libclang-rt-dev)" >&2
  exit 1
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"

# The harness allocates as it sets up each run; the core has no heap of its
# own, so leak checks and the allocation stacks would only slow the run down.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0}"
common=(-detect_leaks=0 -timeout=20 -rss_limit_mb=2048 -max_len=16384
        -dict="$here/document.dict" -print_final_stats=1)

# The kept inputs and the large texts, each once.
large="$build/large"
rm -rf "$large"
python3 "$here/make_corpus.py" --large "$large"
shopt -s nullglob
for t in "${targets[@]}"; do
  kind="${t%_*}"
  kept=("$here/regressions/$kind"/* "$large/$kind"/*)
  ((${#kept[@]})) || continue  # without inputs libFuzzer would fuzz
  echo "== fuzz_$t: kept inputs and large texts"
  "$build/fuzz_$t" -detect_leaks=0 "${kept[@]}"
done

# One worker of target t for `seconds`, at most `runs` inputs, from the seeds.
fuzz() {
  local t="$1" seconds="$2" runs="$3" seed="$4" work="$5" kind="${1%_*}"
  "$build/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -runs="$runs" "${common[@]}" \
    -artifact_prefix="$build/crash-$t-" "$work" "$here/corpus/$kind"
}

if [ "$depth" = 0 ]; then
  seconds="${FUZZ_SECONDS:-30}"
  [ "$seconds" -gt 0 ] || exit 0
  pids=()
  for t in "${targets[@]}"; do
    work="$build/corpus-$t"  # what this run adds; the seeds stay as they are
    rm -rf "$work"
    mkdir -p "$work"
    echo "== fuzz_$t: fuzzing for ${seconds}s"
    fuzz "$t" "$seconds" -1 1 "$work" >"$build/fuzz-$t.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!targets[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "== fuzz_${targets[$i]} found a fault:"
      tail -n 60 "$build/fuzz-${targets[$i]}.log"
      failed=1
    else
      grep -E "^#[0-9]+[[:space:]]+DONE" "$build/fuzz-${targets[$i]}.log" | sed "s/^/fuzz_${targets[$i]}: /" || true
    fi
  done
  exit "$failed"
fi

# The depth run: all workers of all targets at once, each with its own seed
# and its share of the runs; the workers of a target share its corpus.
seconds="${FUZZ_SECONDS:-5400}"
workers="${FUZZ_WORKERS:-2}"
out="$build/depth"
mkdir -p "$out"
start=$(date +%s)
pids=()
TIMEFORMAT="cpu seconds: %U %S"  # each worker's own time, under whatever load
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus-$t"
  runs=$(runs_of "$t")
  for w in $(seq 1 "$workers"); do
    (time fuzz "$t" "$seconds" $(((runs + workers - 1) / workers)) "$w" "$out/corpus-$t") \
      >"$out/$t-$w.log" 2>&1 &
    pids+=($!)
  done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
elapsed=$(($(date +%s) - start))

# Executions summed over the workers; coverage of the corpus they built.
{
  echo "depth run of $(date -u +%Y-%m-%dT%H:%MZ): $workers workers a target, ${elapsed}s"
  for t in "${targets[@]}"; do
    execs=0 cpu=0
    for w in $(seq 1 "$workers"); do
      n=$(grep -o "stat::number_of_executed_units: [0-9]*" "$out/$t-$w.log" | awk '{print $2}')
      c=$(awk '/^cpu seconds:/ {printf "%d", $3 + $4}' "$out/$t-$w.log")
      execs=$((execs + ${n:-0}))
      cpu=$((cpu + ${c:-0}))
    done
    cov=$("$build/fuzz_$t" -detect_leaks=0 -runs=0 -artifact_prefix="$out/" "$out/corpus-$t" 2>&1 |
          grep -oE "INITED cov: [0-9]+ ft: [0-9]+" | tail -1)
    found=("$build"/crash-"$t"-*)  # nullglob: none when nothing was found
    echo "fuzz_$t: $execs executions, $((execs / (cpu > 0 ? cpu : 1))) a CPU second, $cov," \
      "corpus $(ls "$out/corpus-$t" | wc -l), faults ${#found[@]}"
  done
} | tee "$out/summary.txt"
exit "$status"

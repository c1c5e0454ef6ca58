#!/usr/bin/env bash
# SPDX-License-Identifier: AGPL-3.0-or-later
# Long local fuzz runs, one target after the other.
#
#   scripts/fuzz-long.sh [--fast] [--jobs N] [--seconds S] [RUNS] [TARGET...]
#
# RUNS defaults to 10000000; all targets by default. --seconds stops each target after S
# seconds if it has not done its runs by then.
#
# Default: the fuzz targets that scripts/sanitize.sh builds (AddressSanitizer +
# UndefinedBehaviorSanitizer, build-asan/), one process, new inputs into
# build-asan/tests/fuzz/<target>/corpus.
#
# --fast: the same targets built without sanitizers (build-fuzz/, -O2, configured and built
# here), several times quicker per run, in N worker processes at once (N defaults to the number
# of cores; each does RUNS / N runs and they share the corpus folder, picking up each other's
# finds), new inputs into build-fuzz/tests/fuzz/<target>/corpus. Comparison tracing is kept to
# our own sources there: in the framework's drawing and text code it cost a quarter of the time
# and only guides the fuzzer through the framework's internals. Independent workers rather
# than libFuzzer's fork mode, whose jobs each run their share of the corpus again first: for the
# slow targets that more than halved the runs per second.
# What such a run finds is only what crashes or breaks a target's properties, so afterwards
# every input of that corpus is run once more under the sanitizer build (with leak checks),
# which needs build-asan/ as above.
#
# A crash stops that target and leaves its input in <build>/tests/fuzz/<target>/artifacts/.
# Prints one line per target: runs done, seconds, executions per second, result. Leak checks
# are left out of the fuzzing itself (they slow every run down); the temporary home the targets
# make goes to /dev/shm when there is one, since the settings target writes a file per run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

asan_build=${KAVRO_ASAN_BUILD_DIR:-$here/build-asan}
fast_build=${KAVRO_FUZZ_BUILD_DIR:-$here/build-fuzz}
all_targets=(theme_text typed_trim state_blob theme_file settings_file embed_message)

fast=0
workers=$jobs
seconds=0
while [ $# -gt 0 ]; do
  case $1 in
    --fast) fast=1; shift ;;
    --jobs) workers=${2:?--jobs needs a number}; shift 2 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    -*) echo "fuzz-long: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
runs=${1:-10000000}
shift || true
for number in "$workers" "$seconds" "$runs"; do
  if ! [[ $number =~ ^[0-9]+$ ]]; then echo "fuzz-long: $number is not a number" >&2; exit 2; fi
done
if [ "$workers" -lt 1 ]; then workers=1; fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi
for name in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $name " ]]; then
    echo "fuzz-long: no target $name (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Large blocks stay in the heap instead of coming from the kernel each time: the mixer-view
# target allocates its bitmaps afresh for every message, and the page faults of fresh mappings
# showed in its profile (under a tenth of the time).
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864

if [ "$fast" = 1 ]; then
  build_dir=$fast_build
  # Coverage instrumentation only; line tables keep a crash's stack readable.
  flags="-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp -gline-tables-only"
  mkdir -p "$build_dir"
  cmake -S "$here" -B "$build_dir" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DKAVRO_OWN_EXTRA_FLAGS=-fsanitize-coverage=trace-cmp \
    -DKAVRO_BUILD_TESTS=ON -DKAVRO_BUILD_BENCH=OFF -DKAVRO_FUZZ=ON > "$build_dir/configure.log" 2>&1 \
    || { echo "fuzz-long: configuring $build_dir failed (see $build_dir/configure.log)" >&2; exit 1; }
  cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]/#/kavro_fuzz_}"
else
  build_dir=$asan_build
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:malloc_context_size=5"
fi

# Runs done: the sum of what each process reports at its end ("stat::number_of_executed_units").
runs_done() {
  local n
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$@" 2>/dev/null | awk '{ s += $1 } END { if (NR) print s }')
  echo "${n:-?}"
}

status=0
for name in "${targets[@]}"; do
  binary=$build_dir/tests/fuzz/kavro_fuzz_$name
  if [ ! -x "$binary" ]; then
    echo "fuzz-long: $binary is missing; run scripts/sanitize.sh first" >&2
    exit 1
  fi
  work=$(realpath -m "$build_dir/tests/fuzz/$name")
  mkdir -p "$work/corpus" "$work/artifacts" "$work/workers"
  dirs=("$work/corpus" "$here/tests/fuzz/corpus/$name")
  if [ -d "$here/tests/fuzz/regressions/$name" ]; then dirs+=("$here/tests/fuzz/regressions/$name"); fi
  # A fast run starts from what the sanitizer build's runs have found so far too.
  if [ "$fast" = 1 ] && [ -d "$asan_build/tests/fuzz/$name/corpus" ]; then dirs+=("$(realpath "$asan_build/tests/fuzz/$name/corpus")"); fi

  args=(-max_len=4096 -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
  # The typed text makes the framework's text layout report some twenty thousand features a run,
  # and the entropic schedule's bookkeeping of their frequencies took two thirds of the time:
  # without it the target does three to four times the runs per second.
  if [ "$name" = typed_trim ]; then args+=(-entropic=0); fi
  # The XML readers share a dictionary of markup, deep nesting among it.
  case $name in state_blob | theme_file | settings_file) args+=(-dict="$here/tests/fuzz/xml.dict") ;; esac
  if [ "$seconds" -gt 0 ]; then args+=(-max_total_time="$seconds"); fi
  log=$work/long-run.log
  rm -f "$work"/workers/fuzz-*.log
  several=0
  if [ "$fast" = 1 ] && [ "$workers" -gt 1 ]; then several=1; fi
  if [ "$several" = 1 ]; then
    args+=(-jobs="$workers" -workers="$workers" -runs=$(((runs + workers - 1) / workers)))
  else
    args+=(-runs="$runs")
  fi

  started=$SECONDS
  run_status=0
  (cd "$work/workers" && exec "$binary" "${args[@]}" "${dirs[@]}") > "$log" 2>&1 || run_status=$?
  elapsed=$((SECONDS - started))
  # Workers write their output to fuzz-<i>.log in the folder they were started in.
  logs=("$log")
  if [ "$several" = 1 ]; then logs=("$work"/workers/fuzz-*.log); fi
  if [ "$run_status" = 0 ]; then
    result=clean
  elif grep -q -s "run interrupted" "${logs[@]}"; then
    result="interrupted, clean so far"
  else
    result="FAILED (see $log and $work/workers)"
    status=1
  fi
  done_runs=$(runs_done "${logs[@]}")
  rate=?
  if [ "$done_runs" != "?" ] && [ "$elapsed" -gt 0 ]; then rate=$((done_runs / elapsed)); fi
  echo "fuzz-long: $name runs=$done_runs seconds=$elapsed exec/s=$rate $result"

  # Every input the fast run kept, once more under AddressSanitizer + UndefinedBehaviorSanitizer.
  if [ "$fast" = 1 ]; then
    checker=$asan_build/tests/fuzz/kavro_fuzz_$name
    if [ ! -x "$checker" ]; then
      echo "fuzz-long: $name corpus NOT replayed: $checker is missing; run scripts/sanitize.sh" >&2
      status=1
      continue
    fi
    replay_log=$work/replay.log
    inputs=$(find "$work/corpus" -type f | wc -l)
    if ASAN_OPTIONS="halt_on_error=1:detect_leaks=1" \
       LSAN_OPTIONS="suppressions=$here/tests/fuzz/lsan.supp:print_suppressions=0" \
       "$checker" -runs=0 -max_len=4096 -timeout=30 -rss_limit_mb=3072 \
         -artifact_prefix="$work/artifacts/asan-" "$work/corpus" > "$replay_log" 2>&1; then
      echo "fuzz-long: $name replay of $inputs inputs under the sanitizers clean"
    else
      echo "fuzz-long: $name replay under the sanitizers FAILED (see $replay_log)"
      status=1
    fi
  fi
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: AGPL-3.0-or-later
# Long local fuzz runs, one target after the other, with the fuzz targets that
# scripts/sanitize.sh builds (AddressSanitizer + UndefinedBehaviorSanitizer, build-asan/).
# New inputs go to each target's corpus in the build tree; a crash stops that target and
# leaves its input in build-asan/tests/fuzz/<target>/artifacts/.
#
#   scripts/fuzz-long.sh [RUNS] [TARGET...]     RUNS defaults to 10000000; all targets by default
#
# Prints one line per target: runs done, seconds, executions per second, result. Leak checks
# are left to the sanitizer stage (they slow every run down); the temporary home the targets
# make goes to /dev/shm when there is one, since the settings target writes a file per run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

asan_build=${KAVRO_ASAN_BUILD_DIR:-$here/build-asan}
runs=${1:-10000000}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(theme_text typed_trim state_blob theme_file settings_file embed_message)
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:malloc_context_size=5"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

for name in "${targets[@]}"; do
  binary=$asan_build/tests/fuzz/kavro_fuzz_$name
  if [ ! -x "$binary" ]; then
    echo "fuzz-long: $binary is missing; run scripts/sanitize.sh first" >&2
    exit 1
  fi
  work=$asan_build/tests/fuzz/$name
  dirs=("$work/corpus" "$here/tests/fuzz/corpus/$name")
  if [ -d "$here/tests/fuzz/regressions/$name" ]; then dirs+=("$here/tests/fuzz/regressions/$name"); fi
  log=$work/long-run.log
  started=$SECONDS
  if "$binary" -runs="$runs" -max_len=4096 -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/" "${dirs[@]}" > "$log" 2>&1; then
    result=clean
  elif grep -q "run interrupted" "$log"; then
    result="interrupted, clean so far"
  else
    result="FAILED (see $log)"
  fi
  seconds=$((SECONDS - started))
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  echo "fuzz-long: $name runs=${done_runs:-?} seconds=$seconds exec/s=${rate:-?} $result"
done

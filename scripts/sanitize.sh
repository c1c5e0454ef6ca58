#!/usr/bin/env bash
# SPDX-License-Identifier: AGPL-3.0-or-later
# Sanitizer stage, each in a build folder of its own (clang):
#   build-asan: the test suite under AddressSanitizer + UndefinedBehaviorSanitizer, with the
#               fuzz targets, each for a bounded number of runs over its seed corpus;
#   build-tsan: the concurrency stress test under ThreadSanitizer, and kavro-render rendering
#               several files at once.
# Any report fails the stage. Run by scripts/test.sh when CI=true or KAVRO_SANITIZE=1;
# KAVRO_SANITIZE_ONLY=asan or =tsan runs one half.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

asan_build=${KAVRO_ASAN_BUILD_DIR:-$here/build-asan}
tsan_build=${KAVRO_TSAN_BUILD_DIR:-$here/build-tsan}
only=${KAVRO_SANITIZE_ONLY:-all}
cc=${KAVRO_SANITIZE_CC:-clang}
cxx=${KAVRO_SANITIZE_CXX:-clang++}

# Optimised enough to run the suite in reasonable time, with line numbers in the reports.
# The framework's own Release flags (-O3) are kept out by not using the Release type.
configure_sanitized() {
  local dir=$1 flags=$2 link=$3; shift 3
  cmake -S "$here" -B "$dir" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
    -DCMAKE_MODULE_LINKER_FLAGS="$link" \
    -DKAVRO_BUILD_TESTS=ON -DKAVRO_BUILD_BENCH=OFF "$@"
}

started=$SECONDS

# CI stops a run after 90 minutes, and a stopped run lands nothing. With a cold compiler cache
# each half compiles the framework once more, so in CI a half starts only if it can still end
# in time (minutes it may need, cold); a half left out says so loudly. Elsewhere both always run.
budget_minutes=${KAVRO_CI_BUDGET_MINUTES:-85}
room_for() {
  local need=$1 name=$2 used
  [ "${CI:-}" = true ] || return 0
  used=$(( ($(date +%s) - ${KAVRO_RUN_STARTED:-$(date +%s)}) / 60 ))
  if [ $((used + need)) -gt "$budget_minutes" ]; then
    echo "sanitize: WARNING: $name stage LEFT OUT: $used minutes used, it may need $need of the $budget_minutes" >&2
    return 1
  fi
}

if { [ "$only" = all ] || [ "$only" = asan ]; } && room_for 40 asan; then
  echo "sanitize: AddressSanitizer + UndefinedBehaviorSanitizer in $asan_build"
  # fuzzer-no-link instruments the library for coverage, so the same build hosts the fuzzers.
  # Left shifts of negative values are defined since C++20 and the framework's FLAC reader
  # relies on them, so that one check is off.
  asan_flags="-fsanitize=address,undefined -fno-sanitize=shift-base -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
  configure_sanitized "$asan_build" "$asan_flags" "-fsanitize=address,undefined" \
    -DKAVRO_FUZZ=ON
  # The test executables that link the plug-in's library, and the fuzz targets. Those that
  # load the built bundles need the framework's modules a second time (the test host), which
  # CI's time does not allow here, and the live tests run the bundles in programs that are
  # not instrumented (jalv); KAVRO_ASAN_ALL=1 builds and runs everything.
  skip='^RealtimeSafety\.|Ardour'
  if [ "${KAVRO_ASAN_ALL:-0}" = 1 ]; then
    targets=(all)
  else
    skip+='|_NOT_BUILT$|^smoke\.|^host\.|host_on_screen|host_editor_on_screen|^live\.'
    mapfile -t targets < <(cmake --build "$asan_build" --target help | sed -n 's/^\.\.\. //p' | awk '{print $1}' \
      | grep -E '^kavro_([a-z_]*_)?tests$|^kavro_fuzz_' | grep -vE 'host|bundle|realtime|live')
  fi
  echo "sanitize: building ${targets[*]}"
  # The plug-in's build step runs the instrumented LV2 helper once; a leak report there is
  # about the framework's helper, not the tests.
  ASAN_OPTIONS=detect_leaks=0 cmake --build "$asan_build" --parallel "$jobs" --target "${targets[@]}"
  echo "sanitize: asan build ready after $((SECONDS - started)) s"

  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"
  export LSAN_OPTIONS="suppressions=$here/tests/fuzz/lsan.supp:print_suppressions=0"
  # Left out: the real-time tests (their counting allocator replaces the one ASan needs),
  # the tests that load the plug-in into Ardour, which is not instrumented, and whatever
  # was not built above (ctest lists those as <target>_NOT_BUILT).
  (cd "$asan_build" && ctest --output-on-failure --parallel "$jobs" --timeout 900 \
     --exclude-regex "$skip")
  echo "sanitize: asan stage done after $((SECONDS - started)) s"
fi

if { [ "$only" = all ] || [ "$only" = tsan ]; } && room_for 20 tsan; then
  echo "sanitize: ThreadSanitizer in $tsan_build"
  configure_sanitized "$tsan_build" "-fsanitize=thread -fno-omit-frame-pointer" "-fsanitize=thread"
  cmake --build "$tsan_build" --parallel "$jobs" --target kavro_stress_tests kavro-render
  # Only the stress test is built here, so it runs directly rather than through ctest.
  TSAN_OPTIONS="halt_on_error=1:exitcode=88:second_deadlock_stack=1:suppressions=$here/tests/stress/tsan.supp" \
    timeout 900 "$tsan_build/tests/stress/kavro_stress_tests"
  # kavro-render with files at once, each written beside its processing: a batch of six with
  # a loudness target (two passes), dither and a true-peak ceiling.
  batch=$(mktemp -d)
  mkdir "$batch/out"
  for i in 1 2 3 4 5 6; do
    sox -n -r 48000 -b 16 -c 2 "$batch/f$i.wav" synth 3 sine $((300 * i)) vol "0.$i"
  done
  TSAN_OPTIONS="halt_on_error=1:exitcode=88:second_deadlock_stack=1" \
    timeout 900 "$tsan_build/tools/kavro-render/kavro-render" -j 3 --dither --target-lufs -20 --max-tp -1 \
    "$batch"/f*.wav --out-dir "$batch/out" > /dev/null
  rm -rf "$batch"
  echo "sanitize: tsan stage done after $((SECONDS - started)) s"
fi

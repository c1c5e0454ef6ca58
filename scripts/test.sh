#!/usr/bin/env bash
# Sets up what is missing, builds everything (plug-in, tools, tests, benchmarks) and runs
# the whole test suite through ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$here/scripts/setup.sh"
configure -DKAVRO_BUILD_TESTS=ON
build_targets all
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900

# Sanitizer builds (AddressSanitizer + UndefinedBehaviorSanitizer with the fuzz targets, and
# ThreadSanitizer for the concurrency stress test), on request: KAVRO_SANITIZE=1. They compile
# the framework twice more, so they are not yet part of the CI run.
if [ "${KAVRO_SANITIZE:-0}" = 1 ]; then
  "$here/scripts/sanitize.sh"
fi

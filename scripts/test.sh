#!/usr/bin/env bash
# Sets up what is missing, builds everything (plug-in, tools, tests, benchmarks) and runs
# the whole test suite through ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# When the run began, for the sanitizer stage's time budget in CI.
export KAVRO_RUN_STARTED=${KAVRO_RUN_STARTED:-$(date +%s)}

"$here/scripts/setup.sh"
# The sources keep the repository's format; a differing file fails the run before the build.
"$here/scripts/format.sh" --check
configure -DKAVRO_BUILD_TESTS=ON
build_targets all
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900

# Sanitizer builds: AddressSanitizer + UndefinedBehaviorSanitizer with the fuzz targets, and
# ThreadSanitizer for the concurrency stress test. Always in CI; elsewhere on request
# (KAVRO_SANITIZE=1), since they compile the framework twice more. KAVRO_SANITIZE=0 skips them.
sanitize=${KAVRO_SANITIZE:-}
if [ -z "$sanitize" ] && [ "${CI:-}" = true ]; then sanitize=1; fi
if [ "$sanitize" = 1 ]; then
  "$here/scripts/sanitize.sh"
fi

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

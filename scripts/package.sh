#!/usr/bin/env bash
# SPDX-License-Identifier: AGPL-3.0-or-later
# Sets up what is missing, builds the plug-ins and programs, and makes the Debian package from
# the build tree (build/package/), then checks it with lintian. Install it with
# `apt install ./build/package/kavro_*.deb`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$here/scripts/setup.sh"
configure
build_targets Kavro_All kavro-render kavro_package_files
cpack --config "$build/CPackConfig.cmake" -B "$build/package"
lintian --display-info "$build"/package/*.deb

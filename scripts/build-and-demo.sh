#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds VST3, LV2, Standalone and kavro-render
# (Release), installs the bundles into ~/.vst3 and ~/.lv2, and runs kavro-render over a
# couple of generated test signals.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$here/scripts/setup.sh"
configure
build_targets Kavro_All kavro-render
cmake --install "$build"

"$here/scripts/demo.sh" "$build/tools/kavro-render/kavro-render"

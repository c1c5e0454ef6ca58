#!/usr/bin/env bash
# Runs kavro-render over generated signals with a few settings and prints what it measured.
# Usage: demo.sh [path/to/kavro-render]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

render=${1:-$build/tools/kavro-render/kavro-render}
work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A 997 Hz sine at -1 dBFS, and a burst at a quarter of the sample rate sampled 45 degrees off
# its crest: every sample is +-0.7071 (-3 dBFS), but the waveform between them reaches 0 dBFS.
sox -n -r 48000 -b 24 -c 2 "$work/sine997.wav" synth 1 sine 997 gain -1
sox -n -r 48000 -b 24 -c 2 "$work/isp-burst.wav" synth 0.25 sine 12000 0 12.5

run() {
  echo
  echo "\$ kavro-render $*"
  "$render" "$@"
}

cd "$work"
run sine997.wav out-default.wav
run --trim -6 sine997.wav out-trim.wav
run --trim -3.5 --balance 50 --save-state session.kavro sine997.wav out-balance.wav
run --load-state session.kavro --block 64 sine997.wav out-restored.wav
run --mono --invR sine997.wav out-mono-cancel.wav
run isp-burst.wav out-isp.wav
run --trim -1 --float isp-burst.wav out-isp-float.wav
echo
echo "demo: done (bundles installed in ${KAVRO_VST3_DIR:-$HOME/.vst3} and ${KAVRO_LV2_DIR:-$HOME/.lv2})"

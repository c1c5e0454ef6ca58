#!/usr/bin/env bash
# Installs the system packages the build needs and fetches the JUCE 8 source
# tree into a cache outside the checkout. Safe to run again: every step is
# skipped when its result is already there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${KAVRO_CACHE:-$HOME/.cache/kavro}
mkdir -p "$cache"

packages=(
  build-essential cmake pkg-config dpkg-dev ccache patch
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxtst-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libsndfile1-dev libebur128-dev
  fonts-dejavu-core xvfb xauth lilv-utils lv2-dev jackd2 jalv
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format-14 sox locales
  help2man lintian
)
if [ "${KAVRO_WITH_ARDOUR:-1}" = 1 ]; then packages+=(ardour); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$here/scripts/fetch-juce.sh" "$cache"

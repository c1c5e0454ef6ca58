#!/usr/bin/env bash
# Fetches Debian's JUCE 8 source package with apt's own client, using a private
# apt configuration so nothing under /etc changes. The archive address is read
# from this machine's apt sources, never written down here.
# Our fixes to the framework, scripts/patches/*.patch, are applied to the unpacked tree
# once each (a cached tree gets the ones it lacks).
# Usage: fetch-juce.sh CACHE_DIR   (prints nothing on success when cached and patched)
set -euo pipefail

cache=$1
tree=$cache/juce
patches=$(cd "$(dirname "${BASH_SOURCE[0]}")/patches" && pwd)

apply_patches() {
  local p name
  for p in "$patches"/*.patch; do
    name=$(basename "$p")
    if grep -qxF "$name" "$tree/.kavro-patches" 2>/dev/null; then
      continue
    fi
    # The framework's sources have CRLF line ends; --binary keeps them as they are.
    patch -d "$tree" -p1 --forward --binary --quiet < "$p"
    echo "$name" >> "$tree/.kavro-patches"
    echo "fetch-juce: applied $name"
  done
}

if [ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/.kavro-version" ]; then
  apply_patches
  exit 0
fi

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial"

uri=$(awk '
  /^URIs:/ { u = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") found = u }
  /^$/ { u = "" }
  END { print found }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
if [ -z "$uri" ]; then
  uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
fi
if [ -z "$uri" ]; then
  echo "fetch-juce: no bookworm archive found in the apt sources" >&2
  exit 1
fi
echo "deb-src $uri trixie main" > "$apt_dir/sources.list"

opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
      -o "Dir::Etc::sourceparts=/dev/null"
      -o "Dir::State::Lists=$apt_dir/lists")

echo "fetch-juce: fetching the JUCE source package"
apt-get "${opts[@]}" update -q
work=$(mktemp -d "$cache/src.XXXXXX")
( cd "$work" && apt-get "${opts[@]}" -o APT::Sandbox::User=root source -q juce )

src=$(find "$work" -maxdepth 1 -type d -name 'juce-*' | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "fetch-juce: the source package did not unpack" >&2
  exit 1
fi
version=$(grep -m1 -oE 'project\(JUCE VERSION [0-9.]+' "$src/CMakeLists.txt" | awk '{print $3}')
case "$version" in
  8.0.*) ;;
  *) echo "fetch-juce: expected JUCE 8.0.x, got '${version:-unknown}'" >&2; exit 1 ;;
esac

rm -rf "$tree"
mv "$src" "$tree"
rm -rf "$work"
apply_patches
echo "$version" > "$tree/.kavro-version"
echo "fetch-juce: JUCE $version ready in $tree"

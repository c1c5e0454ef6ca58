#!/usr/bin/env bash
# Fetches Debian's JUCE 8 source package with apt's own client, using a private
# apt configuration so nothing under /etc changes. The archive address is read
# from this machine's apt sources, never written down here.
# Our fixes to the framework, scripts/patches/NNNN-*.patch, are applied to the unpacked tree
# in the order of their numbers. The tree records each applied patch by its content
# (.kavro-patches: one "sha256 name" line each), so a cached tree gets the patches it lacks,
# and one that holds a patch since edited, renamed or removed is unpacked afresh from the
# kept source package and patched again.
# Usage: fetch-juce.sh CACHE_DIR   (prints nothing on success when cached and patched)
set -euo pipefail

cache=$1
tree=$cache/juce
package=$cache/juce-source
record=$tree/.kavro-patches
patches=$(cd "$(dirname "${BASH_SOURCE[0]}")/patches" && pwd)

# What the tree should hold: every patch, in order, by content.
wanted() {
  local p
  for p in "$patches"/[0-9][0-9][0-9][0-9]-*.patch; do
    printf '%s %s\n' "$(sha256sum < "$p" | cut -d' ' -f1)" "$(basename "$p")"
  done
}

# True if the tree's record is the start of the wanted list: the rest can be applied on top.
record_is_prefix() {
  local have
  have=$(cat "$record" 2>/dev/null || true)
  [ -z "$have" ] && return 0
  case "$(wanted)" in
    "$have"*) return 0 ;;
  esac
  return 1
}

apply_patches() {
  local line name have
  have=$(cat "$record" 2>/dev/null || true)
  while read -r line; do
    name=${line#* }
    if printf '%s\n' "$have" | grep -qxF "$line"; then
      continue
    fi
    # The framework's sources have CRLF line ends; --binary keeps them as they are.
    patch -d "$tree" -p1 --forward --binary --quiet < "$patches/$name"
    echo "$line" >> "$record"
    echo "fetch-juce: applied $name"
  done < <(wanted)
}

# The kept source package unpacked into a new tree (Debian's own patches applied by
# dpkg-source), replacing the old one.
unpack() {
  local work src version
  work=$(mktemp -d "$cache/src.XXXXXX")
  ( cd "$work" && dpkg-source --no-check -q -x "$package"/juce_*.dsc juce >/dev/null )
  src=$work/juce
  if [ ! -f "$src/CMakeLists.txt" ]; then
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
}

if [ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/.kavro-version" ]; then
  if record_is_prefix; then
    apply_patches
    exit 0
  fi
  if compgen -G "$package/juce_*.dsc" > /dev/null; then
    echo "fetch-juce: the patches changed; unpacking the framework afresh"
    unpack
    exit 0
  fi
  echo "fetch-juce: the patches changed and no source package is kept; fetching it again"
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
rm -rf "$package"
mkdir -p "$package"
# Only the package's files (.dsc and tarballs), kept so that changed patches can start again
# from the pristine tree without the network.
( cd "$package" && apt-get "${opts[@]}" -o APT::Sandbox::User=root source --download-only -q juce )
unpack

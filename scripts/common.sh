# Shared by the build, demo and test scripts: where things are, and one configured build.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KAVRO_BUILD_DIR:-$here/build}
jobs=${KAVRO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# ccache keeps its cache outside the checkout; the base folder makes a fresh clone in
# another folder hit the same cache.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$here"
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
}

build_targets() {
  cmake --build "$build" --parallel "$jobs" --target "$@"
}

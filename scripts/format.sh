#!/usr/bin/env bash
# Formats our C++ sources with the repository's .clang-format, or with --check lists the
# files that differ and fails. Always clang-format 14 (what setup.sh installs): other
# versions lay out some constructs differently, and the check must agree with every machine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

format=${KAVRO_CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "format: $format not found; run scripts/setup.sh" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')

if [ "${1:-}" = --check ]; then
  differ=()
  for f in "${files[@]}"; do
    "$format" --style=file "$f" | cmp -s - "$f" || differ+=("$f")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    printf 'format: %s differs from .clang-format\n' "${differ[@]}" >&2
    echo "format: run scripts/format.sh to fix" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files match .clang-format"
else
  "$format" --style=file -i "${files[@]}"
fi

#!/bin/sh
# SPDX-License-Identifier: AGPL-3.0-or-later
# Writes the package's copyright file (Debian's machine-readable format): KAVRO's own files,
# then the JUCE framework that every program and plug-in is built with, as Debian's copyright
# file for the framework's source package lists it (its paths moved below juce/), then the
# licence texts.
# Usage: make-copyright.sh LICENSE_ID LICENSE_FILE JUCE_COPYRIGHT OUTPUT
set -eu
id=$1 license=$2 juce=$3 out=$4

{
  cat <<HEAD
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: KAVRO
Source: https://fenrothalume.com
Comment: The programs and plug-ins are built with the JUCE framework from Debian's juce
 source package; its parts are listed below juce/ as that package's copyright file gives them.

Files: *
Copyright: Fenrothalume
License: $id

HEAD
  # The framework's paragraphs without its header; every file pattern moves below juce/.
  awk '
    header { if ($0 == "") header = 0; next }
    /^[^ \t]/ { infiles = ($0 ~ /^Files:/) }
    infiles {
      first = ($0 ~ /^Files:/)
      n = split(first ? substr($0, 7) : $0, p, " ")
      line = first ? "Files:" : ""
      for (i = 1; i <= n; i++) line = line " juce/" p[i]
      print line
      next
    }
    { print }' header=1 "$juce"
  printf '\nLicense: %s\n' "$id"
  sed -e 's/^[ \t]*$/./' -e 's/^/ /' "$license"
} > "$out.tmp"
mv "$out.tmp" "$out"

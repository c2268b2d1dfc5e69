#!/usr/bin/env bash
# Regenerates the pinned reference output, tests/reference/output.tar.xz, from a given
# build: for the rare change that is meant to alter the output. Say in the commit why the
# bytes changed, and check them first with every preset and architecture of .ci/run.
#   tools/update_reference.sh COMMAND...     (tools/update_reference.sh build/balldrop)
# COMMAND is the program, with an emulator before it if it needs one. Prints the SHA-256
# of both files, which the README quotes.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

words=()
for w in "$@"; do
  if [ -e "$w" ]; then words+=("$(realpath "$w")"); else words+=("$w"); fi
done
(cd "$work" && "${words[@]}" >console.txt) || { echo "${words[*]} failed" >&2; exit 1; }

# A fixed time stamp, so that the same output packs to the same archive.
(cd "$work" && cmake -E tar cJf "$root/tests/reference/output.tar.xz" --mtime="2000-01-01 00:00:00 UTC" \
  console.txt trace.csv)
(cd "$work" && sha256sum trace.csv console.txt)

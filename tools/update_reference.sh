#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates the pinned reference output, tests/reference/output.tar.xz, from a given
# build: for the rare change that is meant to alter the output. Say in the commit why the
# bytes changed, and check them first with every preset and architecture of .ci/run.
#   tools/update_reference.sh [-o ARCHIVE] COMMAND...   (tools/update_reference.sh build/balldrop)
# COMMAND is the program, the last word, with an emulator before it if it needs one.
# Prints the SHA-256 of both files, which the README quotes. The archive is the same
# bytes for anyone who makes it from the same output: the names in a fixed order, owner
# and group 0, modes 0644 and one fixed time stamp. It is written beside its place and
# moved there only when complete, so a failure leaves the old one as it was.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/program_command.sh
. "$root/tools/program_command.sh"

archive=$root/tests/reference/output.tar.xz
if [ "${1-}" = -o ]; then
  archive=$(realpath -m -- "$2")
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [-o ARCHIVE] COMMAND..." >&2; exit 2; }
work=$(mktemp -d)
partial=$(mktemp "$archive.XXXXXX")
trap 'rm -rf "$work" "$partial"' EXIT

words=()
program_command words "$@"
mkdir "$work/out"
(cd "$work/out" && "${words[@]}" >console.txt) || { echo "${words[*]} failed" >&2; exit 1; }

chmod 0644 "$work/out/console.txt" "$work/out/trace.csv"
tar --create --file=- --directory="$work/out" --format=gnu --sort=name \
  --owner=0 --group=0 --numeric-owner --mode=0644 --mtime='2000-01-01 00:00:00 UTC' \
  console.txt trace.csv | xz -9 --threads=1 --check=crc64 >"$partial"
chmod 0644 "$partial"
mv -- "$partial" "$archive"
(cd "$work/out" && sha256sum trace.csv console.txt)

#!/usr/bin/env bash
# Runs two builds of balldrop, each in a folder of its own, and compares their console
# text and trace.csv byte for byte. On a difference prints the first differing line of
# each and exits 1.
#   tools/compare_outputs.sh REFERENCE_EXE OTHER_EXE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 REFERENCE_EXE OTHER_EXE" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for side in a b; do
  exe=$(realpath "$1")
  shift
  mkdir "$work/$side"
  (cd "$work/$side" && "$exe" >console.txt) ||
    { echo "$exe failed with status $?" >&2; exit 1; }
done

status=0
for file in console.txt trace.csv; do
  if ! cmp -s "$work/a/$file" "$work/b/$file"; then
    line=$( (cmp "$work/a/$file" "$work/b/$file" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
    line=${line:-1}
    echo "$file differs first at line $line:"
    echo "  reference: $(sed -n "${line}p" "$work/a/$file")"
    echo "  other:     $(sed -n "${line}p" "$work/b/$file")"
    status=1
  fi
done
exit $status

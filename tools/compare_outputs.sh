#!/usr/bin/env bash
# Compares balldrop's console text and trace.csv byte for byte with an expected pair. On
# a difference prints, for each file that differs, the first differing line: its number
# (and step, in the trace), the expected text and the actual text. Exits 1 then.
#   tools/compare_outputs.sh EXPECTED COMMAND...
# EXPECTED is a folder holding console.txt and trace.csv (the pinned reference, say), or
# a balldrop program that is run to write them. COMMAND is the program to check, with an
# emulator before it if it needs one (qemu-aarch64 build-aarch64/balldrop). Each program
# runs in an empty folder of its own.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 EXPECTED COMMAND..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the command in folder $1 (paths among its words made absolute first).
run_in() {
  local dir=$1 words=() w
  shift
  for w in "$@"; do
    if [ -e "$w" ]; then words+=("$(realpath "$w")"); else words+=("$w"); fi
  done
  mkdir -p "$dir"
  local status=0
  (cd "$dir" && "${words[@]}" >console.txt) || status=$?
  [ "$status" -eq 0 ] || { echo "${words[*]} failed with status $status" >&2; exit 1; }
}

if [ -d "$1" ]; then
  expected=$1
else
  run_in "$work/expected" "$1"
  expected=$work/expected
fi
shift
run_in "$work/actual" "$@"
actual=$work/actual

# The first line that differs, from cmp's report: "differ: byte B, line L" names it; when
# one file is a prefix of the other, cmp says "EOF on F after byte B, line L" (F ends
# after its line L, so line L + 1 is the first one missing) or "..., in line L" (F ends
# inside line L).
first_differing_line() {
  local report
  report=$(cmp "$1" "$2" 2>&1 || true)
  case "$report" in
    *"differ: byte "*) sed -n 's/.*, line \([0-9]*\)$/\1/p' <<<"$report" ;;
    *", in line "*) sed -n 's/.*, in line \([0-9]*\)$/\1/p' <<<"$report" ;;
    *"EOF on "*) echo $(($(sed -n 's/.*, line \([0-9]*\)$/\1/p' <<<"$report") + 1)) ;;
    *) echo 1 ;;
  esac
}

# Line n of a file, or a note that the file has no such line.
line_of() {
  if [ "$(sed -n "$2p" "$1" | wc -c)" -gt 0 ]; then
    sed -n "$2p" "$1"
  else
    echo "(the file ends before this line)"
  fi
}

status=0
for file in console.txt trace.csv; do
  if [ ! -f "$actual/$file" ]; then
    echo "$file was not written"
    status=1
  elif ! cmp -s "$expected/$file" "$actual/$file"; then
    line=$(first_differing_line "$expected/$file" "$actual/$file")
    where="line $line"
    # Line 1 of the trace is the header; step ts is on line ts + 2.
    [ "$file" = trace.csv ] && [ "$line" -ge 2 ] && where="$where (step $((line - 2)))"
    echo "$file differs first at $where:"
    echo "  expected: $(line_of "$expected/$file" "$line")"
    echo "  actual:   $(line_of "$actual/$file" "$line")"
    report=$(cmp "$expected/$file" "$actual/$file" 2>&1 || true)
    case "$report" in
      *"EOF on $expected/"*) echo "  (the expected file ends there)" ;;
      *"EOF on $actual/"*) echo "  (the actual file ends there: it is cut short)" ;;
    esac
    status=1
  fi
done
exit $status

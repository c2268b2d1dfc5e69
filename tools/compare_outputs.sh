#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares balldrop's console text and trace.csv byte for byte with an expected pair. On
# a difference prints, for each file that differs, the first differing line: its number
# (and step, in the trace), the expected text and the actual text. Exits 1 then.
#   tools/compare_outputs.sh [--crlf] EXPECTED COMMAND...
# EXPECTED is a folder holding console.txt and trace.csv (the pinned reference, say), or
# a balldrop program that is run to write them. COMMAND is the program to check, the last
# word, with an emulator before it if it needs one (qemu-aarch64 build-aarch64/balldrop).
# Each program runs in an empty folder of its own. --crlf: the checked program writes
# text with CR LF line endings (Windows), so every LF of the expected files stands for
# CR LF. Nothing here reads a tool's message, so the result is the same in every locale.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tools/program_command.sh
. "$here/program_command.sh"

crlf=0
if [ "${1-}" = --crlf ]; then
  crlf=1
  shift
fi
[ $# -ge 2 ] || { echo "usage: $0 [--crlf] EXPECTED COMMAND..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the command in folder $1, its standard output into console.txt there.
run_in() {
  local dir=$1 words
  shift
  program_command words "$@"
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

if ((crlf)); then
  mkdir "$work/expected-crlf"
  for file in console.txt trace.csv; do
    sed 's/$/\r/' "$expected/$file" >"$work/expected-crlf/$file"
  done
  expected=$work/expected-crlf
fi

# The first byte in which two files differ, counted from 1. cmp -l lists the differing
# bytes by their offset, a plain number; where it lists none, one file is a prefix of the
# other, and the first byte past the shorter one differs.
first_differing_byte() {
  local at size1 size2
  at=$({ cmp -l -- "$1" "$2" 2>/dev/null || true; } | awk 'NR == 1 { print $1; exit }')
  if [ -z "$at" ]; then
    size1=$(wc -c <"$1")
    size2=$(wc -c <"$2")
    at=$(((size1 < size2 ? size1 : size2) + 1))
  fi
  echo "$at"
}

# The line that holds byte B of file F (B may be one past its end): the newlines before
# the byte, plus one.
line_of_byte() {
  echo $(($(head -c "$(($2 - 1))" -- "$1" | wc -l) + 1))
}

# Line n of a file without its line ending, or a note that the file has no such line.
line_of() {
  if [ "$(sed -n "$2p" "$1" | wc -c)" -gt 0 ]; then
    sed -n "$2{s/\r$//;p;}" "$1"
  else
    echo "(the file ends before this line)"
  fi
}

status=0
for file in console.txt trace.csv; do
  if [ ! -f "$actual/$file" ]; then
    echo "$file was not written"
    status=1
  elif ! cmp -s -- "$expected/$file" "$actual/$file"; then
    byte=$(first_differing_byte "$expected/$file" "$actual/$file")
    line=$(line_of_byte "$expected/$file" "$byte")
    where="line $line"
    # Line 1 of the trace is the header; step ts is on line ts + 2.
    [ "$file" = trace.csv ] && [ "$line" -ge 2 ] && where="$where (step $((line - 2)))"
    echo "$file differs first at $where:"
    echo "  expected: $(line_of "$expected/$file" "$line")"
    echo "  actual:   $(line_of "$actual/$file" "$line")"
    if [ "$byte" -gt "$(wc -c <"$expected/$file")" ]; then
      echo "  (the expected file ends there)"
    elif [ "$byte" -gt "$(wc -c <"$actual/$file")" ]; then
      echo "  (the actual file ends there: it is cut short)"
    fi
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates every pin of tests/reference from a build of this machine's (x86-64 with
# glibc, where the study tables are pinned): for the rare change that is meant to alter
# an output. Say in the commit why it changed, and check it first with every preset and
# architecture of .ci/run.
#   tools/update_reference.sh [-o DIR] BUILD        (tools/update_reference.sh build)
# writes into DIR (default tests/reference):
#   output.tar.xz           balldrop's trace.csv and console.txt
#   steps.txt               the step digest (balldrop_step_digest)
#   scheme_steps.txt        the other schemes' digest (balldrop_scheme_digest)
#   convergence_table.txt   balldrop-convergence's table
#   schemes_table.txt       balldrop-schemes' table
#   restitution_table.txt   balldrop-schemes --restitution-study's table
#   trace_figures.txt       the trace's figures that the documents quote
#   runs.txt                the SHA-256 of a few of balldrop-schemes' one-run files, each
#                           beside its command line
#   schemes_help.txt, convergence_help.txt   both study programs' --help, whole
# and prints the digest lines that the README quotes, with LF and with CR LF line
# endings. The archive is the same bytes for anyone who makes it from the same output
# with the same tar and xz: names in a fixed order, owner and group 0, modes 0644, one
# fixed time stamp. Each pin is written beside its place and moved there only when
# complete, so a failure leaves the old ones as they were.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir=$root/tests/reference
if [ "${1-}" = -o ]; then
  dir=$(realpath -m -- "$2")
  shift 2
fi
[ $# -eq 1 ] || { echo "usage: $0 [-o DIR] BUILD" >&2; exit 2; }
build=$(realpath -- "$1")
for program in balldrop balldrop-convergence balldrop-schemes tests/balldrop_step_digest \
  tests/balldrop_scheme_digest tests/balldrop_trace_figures; do
  [ -x "$build/$program" ] || { echo "$build/$program is not built" >&2; exit 1; }
done
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each pin into $work/pins first; all of them are moved into place at the end.
mkdir "$work/out" "$work/pins"
(cd "$work/out" && "$build/balldrop" >console.txt) || { echo "balldrop failed" >&2; exit 1; }
chmod 0644 "$work/out/console.txt" "$work/out/trace.csv"
tar --create --file=- --directory="$work/out" --format=gnu --sort=name \
  --owner=0 --group=0 --numeric-owner --mode=0644 --mtime='2000-01-01 00:00:00 UTC' \
  console.txt trace.csv | xz -9 --threads=1 --check=crc64 >"$work/pins/output.tar.xz"
"$build/tests/balldrop_step_digest" >"$work/pins/steps.txt"
"$build/tests/balldrop_scheme_digest" >"$work/pins/scheme_steps.txt"
"$build/tests/balldrop_trace_figures" >"$work/pins/trace_figures.txt"
(cd "$work/out" && "$build/balldrop-convergence") >"$work/pins/convergence_table.txt"
(cd "$work/out" && "$build/balldrop-schemes") >"$work/pins/schemes_table.txt"
(cd "$work/out" && "$build/balldrop-schemes" --restitution-study) >"$work/pins/restitution_table.txt"
"$build/balldrop-schemes" --help >"$work/pins/schemes_help.txt"
"$build/balldrop-convergence" --help >"$work/pins/convergence_help.txt"
# Located events at a coarse step, a whole-step run with the contact, leapfrog at another
# step than the program's, and another ball; RK4 with the dense treatment, an adaptive
# run at its steps and one read every 0.1 s, each as carried (the default) and started
# afresh: every column at full precision.
runs=("--scheme rk4 --bounce events --dt 0.7"
  "--scheme kdk_implicit --bounce contact --dt 0.02"
  "--scheme leapfrog --bounce mirror --dt 0.0125"
  "--scheme euler --bounce events --dt 0.01 --h0 10 --r 0.02 --rho-ball 84 --until 60"
  "--scheme rk4 --bounce dense --dt 0.3"
  "--scheme dopri5 --bounce dense --rtol 1e-7 --atol 1e-9"
  "--scheme dop853 --bounce dense --rtol 1e-10 --atol 1e-10 --every 0.1 --g -3.71 --rho-air 0.020"
  "--scheme dopri5 --bounce dense --rtol 1e-7 --atol 1e-9 --restart fresh"
  "--scheme dop853 --bounce dense --rtol 1e-10 --atol 1e-10 --every 0.1 --g -3.71 --rho-air 0.020 --restart fresh")
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086 # each run is its words
  digest=$("$build/balldrop-schemes" $run --out - 2>/dev/null | sha256sum | cut -d' ' -f1)
  echo "$digest  $run"
done >"$work/pins/runs.txt"

for pin in "$work"/pins/*; do
  chmod 0644 "$pin"
  mv -- "$pin" "$dir/$(basename "$pin")"
done

echo "the README's digests, with LF line endings:"
(cd "$work/out" && sha256sum trace.csv console.txt) | sed 's/^/    /'
echo "and with CR LF:"
for f in trace.csv console.txt; do
  echo "    $(sed 's/$/\r/' "$work/out/$f" | sha256sum | cut -d' ' -f1)  $f"
done
echo "the digest of all steps: $(sed -n 's/^all //p' "$dir/steps.txt")"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of the whole-run benchmark cases under callgrind: unlike times
# on a shared machine, the counts repeat exactly for the same binary. Fails (status 1)
# when the run costs more than the limits below, which hold the speed of the output path:
# the run is bounded by formatting its numbers, and must stay so.
#   tools/count_instructions.sh [BENCH_EXE]   (default build/bench/balldrop_bench)
set -euo pipefail
bench=$(realpath "${1:-build/bench/balldrop_bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The whole run against its 390000 numbers formatted by std::to_chars alone, and against
# the same run written with operator<<. With g++ 12 and libstdc++ on x86-64 the ratios
# are 1.051 and 0.204; each limit is that and 10 % more, so that a newer compiler or
# standard library, which counts a little differently, does not fail a sound build.
max_run_per_to_chars=1.16
max_run_per_stream=0.23

# One iteration of each case: under callgrind the shortest minimum time gives exactly one.
# valgrind's and the benchmark's own messages are kept, and shown when the count fails.
if ! valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$bench" \
  --benchmark_filter='^BM_run' --benchmark_min_time=0.000001 >"$work/bench.txt" 2>"$work/bench.err"; then
  echo "the benchmark failed under callgrind:" >&2
  cat "$work/bench.txt" "$work/bench.err" >&2
  exit 1
fi
if awk '/^BM_run/ && $(NF) != 1 { bad = 1 } END { exit !bad }' "$work/bench.txt"; then
  echo "a case ran more than one iteration; the counts below are not per run" >&2
  exit 1
fi

callgrind_annotate --inclusive=yes "$work/cg.out" |
  awk -v max_chars="$max_run_per_to_chars" -v max_stream="$max_run_per_stream" '
       /BM_run[a-z_]*\(benchmark::State&\)/ {
         n = $1; gsub(",", "", n)
         match($0, /BM_run[a-z_]*/); name = substr($0, RSTART, RLENGTH)
         ir[name] = n
       }
       END {
         for (c in ir) printf "%-22s %14d instructions\n", c, ir[c]
         if (!ir["BM_run"] || !ir["BM_run_stream"] || !ir["BM_run_to_chars_only"]) {
           print "the three whole-run cases were not all counted" > "/dev/stderr"
           exit 1
         }
         chars = ir["BM_run"] / ir["BM_run_to_chars_only"]
         stream = ir["BM_run"] / ir["BM_run_stream"]
         printf "run / to_chars only    %14.3f   (at most %s)\n", chars, max_chars
         printf "run / run_stream       %14.3f   (at most %s)\n", stream, max_stream
         if (chars > max_chars || stream > max_stream) {
           print "the whole run exceeds its instruction budget" > "/dev/stderr"
           exit 1
         }
       }'

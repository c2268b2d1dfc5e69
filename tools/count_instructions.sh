#!/usr/bin/env bash
# Counts the instructions of the whole-run benchmark cases under callgrind: unlike times
# on a shared machine, the counts repeat exactly for the same binary.
#   tools/count_instructions.sh [BENCH_EXE]   (default build/bench/balldrop_bench)
set -euo pipefail
bench=$(realpath "${1:-build/bench/balldrop_bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One iteration of each case: under callgrind the shortest minimum time gives exactly one.
valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$bench" \
  --benchmark_filter='^BM_run' --benchmark_min_time=0.000001 >"$work/bench.txt" 2>/dev/null
if awk '/^BM_run/ && $(NF) != 1 { bad = 1 } END { exit !bad }' "$work/bench.txt"; then
  echo "a case ran more than one iteration; the counts below are not per run" >&2
fi

callgrind_annotate --inclusive=yes "$work/cg.out" |
  awk '/BM_run[a-z_]*\(benchmark::State&\)/ {
         n = $1; gsub(",", "", n)
         match($0, /BM_run[a-z_]*/); name = substr($0, RSTART, RLENGTH)
         ir[name] = n
       }
       END {
         for (c in ir) printf "%-22s %14d instructions\n", c, ir[c]
         if (ir["BM_run"] && ir["BM_run_stream"])
           printf "run / run_stream       %14.3f\n", ir["BM_run"] / ir["BM_run_stream"]
         if (ir["BM_run"] && ir["BM_run_to_chars_only"])
           printf "run / to_chars only    %14.3f\n", ir["BM_run"] / ir["BM_run_to_chars_only"]
       }'

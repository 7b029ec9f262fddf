#!/usr/bin/env bash
# The study machinery of cosim on hallblock.fmu, in the optimized gcc build:
#
#   - runs per second for 1, 2, 4, 8 and 16 jobs on a study of short runs
#     (one simulated hour at a one-minute interval each), and each figure
#     against linear scaling from one job;
#   - what a run costs inside a study against what the same run costs in a
#     plain cosim call, both as the time one more run adds, so that starting
#     the process and unpacking the FMU count in neither.
#
# Each figure is the best of HALLBLOCK_BENCH_REPEAT (default 3) timings.
# HALLBLOCK_BENCH_BUILD_DIR names another build folder than the preset's own.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${HALLBLOCK_BENCH_BUILD_DIR:-build/release}
repeat=${HALLBLOCK_BENCH_REPEAT:-3}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target cosim hallblock_fmu >/dev/null
cosim=$build_dir/tools/cosim/cosim
fmu=$build_dir/hallblock.fmu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# runs.csv of N rooms of different floor areas.
make_runs() {
  awk -v n="$1" 'BEGIN {
    print "run,floorArea,storedHeat"
    for (i = 0; i < n; ++i) {
      area = 50 + i % 100
      printf "room%d,%d,%d\n", i, area, 1210 * area * 2.5 * 290
    }
  }' >"$scratch/runs-$1.csv"
}

# The best wall time of the command, in seconds.
best_of() {
  local best="" start end seconds
  for ((k = 0; k < repeat; ++k)); do
    rm -rf "$scratch/out"
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
    if [[ -z $best ]] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
      best=$seconds
    fi
  done
  echo "$best"
}

hour=(--stop-time 3600 --output-interval 60)
study() { # study RUNS JOBS
  "$cosim" --runs "$scratch/runs-$1.csv" --output-dir "$scratch/out" --jobs "$2" "${hour[@]}" "$fmu"
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs for this process"
echo "compiler: $("$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")" --version | head -n 1)"
echo

runs=160
make_runs "$runs"
echo "study of $runs runs of one simulated hour at a 60 s interval"
printf "%6s %12s %18s\n" jobs "runs/s" "vs linear"
one=""
for jobs in 1 2 4 8 16; do
  seconds=$(best_of study "$runs" "$jobs")
  rate=$(awk -v n="$runs" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
  [[ -n $one ]] || one=$rate
  printf "%6d %12s %18s\n" "$jobs" "$rate" \
    "$(awk -v r="$rate" -v o="$one" -v j="$jobs" 'BEGIN { printf "%.2f", r / (o * j) }')"
done
echo

# One more run: in a study of 101 runs against one of 1, and in a plain run
# of one hour against one of no time at all.
make_runs 1
make_runs 101
study_one=$(best_of study 1 1)
study_many=$(best_of study 101 1)
plain() { "$cosim" --start-value floorArea 100 "$@" --output-file "$scratch/plain.csv" "$fmu"; }
plain_hour=$(best_of plain "${hour[@]}")
plain_none=$(best_of plain --stop-time 0 --output-interval 60)
awk -v s1="$study_one" -v s2="$study_many" -v p1="$plain_none" -v p2="$plain_hour" 'BEGIN {
  inStudy = (s2 - s1) / 100; plainRun = p2 - p1
  printf "a run of one hour in a study:   %.2f ms\n", 1000 * inStudy
  printf "the same run in a plain cosim:  %.2f ms\n", 1000 * plainRun
  printf "the study machinery adds:       %.1f %%\n", 100 * (inStudy / plainRun - 1)
}'

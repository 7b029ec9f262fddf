#!/usr/bin/env bash
# Builds the optimized gcc configuration and runs the benchmarks once. The
# arguments go to the benchmark program, e.g. --benchmark_filter=floor or
# --benchmark_repetitions=5. HALLBLOCK_BENCH_BUILD_DIR names another build
# folder than the preset's own.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${HALLBLOCK_BENCH_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target hallblock_bench cosim_bench

# Figures only mean something with the machine and the compiler they came from.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
echo "compiler: $("$compiler" --version | head -n 1)"
"$build_dir/bench/hallblock_bench" "$@"
# cosim against the FMU alone, when no arguments pick benchmarks of the library.
if [[ $# -eq 0 ]]; then
  "$build_dir/tools/cosim/bench/cosim_bench"
fi

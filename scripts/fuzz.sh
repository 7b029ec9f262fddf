#!/usr/bin/env bash
# Fuzzes every libFuzzer target of a build, all at once, each for a bounded
# time, starting from its seed corpus in fuzz/corpus/<target>. New inputs go
# to the build tree, never into the repository's corpus; an input that fails
# is written to <build>/fuzz/artifacts/<target>/ and ends the script with an
# error.
#
#   scripts/fuzz.sh [build directory]     (default: build/clang-asan)
#   HALLBLOCK_FUZZ_SECONDS=10 scripts/fuzz.sh    a quick local run (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/clang-asan}
seconds=${HALLBLOCK_FUZZ_SECONDS:-60}

mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -executable \
                            -name 'hallblock_fuzz_*' 2>/dev/null | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build/fuzz (configure with HALLBLOCK_FUZZ=ON)" >&2
  exit 1
fi

declare -A jobs
for target in "${targets[@]}"; do
  name=${target##*/hallblock_fuzz_}
  work=$build/fuzz/corpus/$name
  artifacts=$build/fuzz/artifacts/$name
  mkdir -p "$work" "$artifacts"
  # -timeout: a single input running this long counts as a hang.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$name" \
            >"$build/fuzz/$name.log" 2>&1 &
  jobs[$name]=$!
done

failed=()
for name in "${!jobs[@]}"; do
  if wait "${jobs[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/$name.log")
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no failure"
  else
    echo "fuzz $name FAILED; the end of $build/fuzz/$name.log:"
    tail -n 40 "$build/fuzz/$name.log"
    failed+=("$name")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "failing inputs are in $build/fuzz/artifacts/" >&2
  exit 1
fi

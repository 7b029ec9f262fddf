#!/usr/bin/env bash
# Builds every configuration the results must agree across (gcc and clang,
# optimized and -O0, AddressSanitizer with UndefinedBehaviorSanitizer, and
# ThreadSanitizer) and runs the whole test suite in each. The reference
# trajectory test in each build holds its bits against the same file; the gcc
# builds also run the importer-style tests under valgrind. The Windows binary
# is cross-built and checked under wine once, in the release build. Then every
# fuzz target runs for HALLBLOCK_FUZZ_SECONDS (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${test_packages[@]}"

# HALLBLOCK_REQUIRE_ALL=ON (as CI sets it) makes every optional part that
# would be skipped a configure error.
require_all=${HALLBLOCK_REQUIRE_ALL:-OFF}

presets=(release debug clang-release clang-debug clang-asan clang-tsan)
for preset in "${presets[@]}"; do
  echo "=== $preset"
  start=$SECONDS
  cmake --preset "$preset" -DHALLBLOCK_REQUIRE_ALL="$require_all"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j"$(nproc)"
  echo "=== $preset: built and tested in $((SECONDS - start)) s"
done
echo "all tests passed in: ${presets[*]}"

echo "=== fuzzing, ${HALLBLOCK_FUZZ_SECONDS:-60} s per target"
scripts/fuzz.sh build/clang-asan

#!/usr/bin/env bash
# Builds every configuration the results must agree across (gcc and clang,
# optimized and -O0) and runs the whole test suite in each. The reference
# trajectory test in each build holds its bits against the same file.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(release debug clang-release clang-debug)
for preset in "${presets[@]}"; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j"$(nproc)"
done
echo "all tests passed in: ${presets[*]}"

#!/usr/bin/env bash
# Runs the trace program of a Linux cross build under qemu's user-mode
# emulator against the libraries inside the packages, and holds what it writes
# to the reference trajectory line by line: unpacks hallblock.fmu and
# hallblock-fmi3.fmu into a temporary folder and runs the trace on the
# binary of the platform folder in each.
#
# Usage: run_under_qemu.sh <cmake> <qemu> <sysroot> <trace program> <reference trajectory>
#                          <hallblock.fmu> <FMI 2.0 folder> <hallblock-fmi3.fmu> <FMI 3.0 folder>
set -euo pipefail
cmake=$1
qemu=$2
sysroot=$3
trace=$4
reference=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/hallblock-qemu.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The reference less its comments; FMI 3.0 does not declare the last entry.
grep -v -e '^#' -e '^$' "$reference" >"$work/expected2"
sed 's/ [^ ]*$//' "$work/expected2" >"$work/expected3"

failed=0
# Runs the trace on the library of one package: <package> <platform folder> <FMI version>.
check() {
  local unpacked=$work/fmu$3
  mkdir "$unpacked"
  (cd "$unpacked" && "$cmake" -E tar xf "$1")
  local library=$unpacked/binaries/$2/hallblock.so
  if [[ ! -f $library ]]; then
    echo "$1 holds no binaries/$2/hallblock.so"; failed=1; return
  fi
  if ! "$qemu" -L "$sysroot" "$trace" "$library" "$3" >"$work/actual$3"; then
    echo "the trace of $1 failed"; failed=1; return
  fi
  if ! cmp -s "$work/expected$3" "$work/actual$3"; then
    echo "binaries/$2/hallblock.so of $1 departs from the reference:"
    diff "$work/expected$3" "$work/actual$3" | head -n 4
    failed=1; return
  fi
  echo "binaries/$2/hallblock.so of $1: the reference trajectory, bit for bit"
}

check "$(realpath "$6")" "$7" 2
check "$(realpath "$8")" "$9" 3
exit $failed

#!/usr/bin/env bash
# From a fresh Debian machine to a simulated room: installs the packages the
# build needs (when run as root; otherwise prints the apt-get line and stops),
# builds everything with the release preset, and runs hallblock.fmu through
# cosim for two days of the heating schedule in examples/, writing
# results.csv and results.png into the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev valgrind
          libzip-dev libxml2-dev gnuplot-nox g++-mingw-w64-x86-64)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "Some packages are missing. Install them with" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    echo "and run $0 again." >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

cmake --preset release
cmake --build --preset release

build/release/tools/cosim/cosim \
  --stop-time 172800 --output-interval 60 \
  --input-file examples/heating-schedule.csv \
  --output-variable roomTemperatureOutput --output-variable controlSignal \
  --output-file results.csv --plot results.png \
  build/release/hallblock.fmu
echo "Wrote results.csv and results.png."

#!/usr/bin/env bash
# From a fresh Debian machine to a simulated room: installs the packages the
# demo needs (when run as root; otherwise prints the apt-get line and stops),
# builds the FMU and cosim with the release preset's settings but without the
# tests, in build/demo, and runs hallblock.fmu through cosim for two days of
# the heating schedule in examples/, writing results.csv and results.png into
# the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${demo_packages[@]}"

cmake --preset release -B build/demo -DBUILD_TESTING=OFF
cmake --build build/demo

build/demo/tools/cosim/cosim \
  --stop-time 172800 --output-interval 60 \
  --input-file examples/heating-schedule.csv \
  --output-variable roomTemperatureOutput --output-variable controlSignal \
  --output-file results.csv --plot results.png \
  build/demo/hallblock.fmu
echo "Wrote results.csv and results.png."

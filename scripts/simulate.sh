#!/usr/bin/env bash
# From a fresh Debian machine to a simulated room: installs the packages the
# demo needs (when run as root; otherwise prints the apt-get line and stops),
# builds the FMU and cosim with the release preset's settings but without the
# tests, in build/demo, and runs hallblock.fmu through cosim for two days of
# the heating schedule in examples/, writing results.csv and results.png into
# the repository's root. Then it runs the room with its thermostat in a closed
# loop, closed-loop.ssp, for two days of the day/night setpoint in examples/,
# writing closed-loop.csv and closed-loop.png.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${demo_packages[@]}"

cmake --preset release -B build/demo -DBUILD_TESTING=OFF
cmake --build build/demo

cosim=build/demo/tools/cosim/cosim
"$cosim" \
  --stop-time 172800 --output-interval 60 \
  --input-file examples/heating-schedule.csv \
  --output-variable roomTemperatureOutput --output-variable controlSignal \
  --output-file results.csv --plot results.png \
  build/demo/hallblock.fmu
echo "Wrote results.csv and results.png."

# The communication step, the output interval and the stop time come from the
# annotation of the package's SystemStructure.ssd; the input file's column
# `setpoint` feeds the system's input connector of that name.
"$cosim" \
  --input-file examples/setpoint-schedule.csv \
  --output-variable room.roomTemperatureOutput --output-variable thermostat.setpoint \
  --output-variable thermostat.controlSignal \
  --output-file closed-loop.csv \
  build/demo/closed-loop.ssp
# The room reports its temperature above its base temperature, 273 K unless
# the package's SSD binds another (then change base with it).
gnuplot -e "data='closed-loop.csv'; base=273; output='closed-loop.png'" scripts/closed-loop.gp
echo "Wrote closed-loop.csv and closed-loop.png."

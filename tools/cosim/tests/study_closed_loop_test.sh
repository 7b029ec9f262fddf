#!/usr/bin/env bash
# A study over the closed loop we ship: one process with one job, one with
# four and, when MPIRUN is given, two MPI ranks must write the same bytes,
# over the package and over its SSD unpacked on disk, and all must exit 1
# for the run whose thermostat refuses its hysteresis. A coarse
# communication step and four hours keep it quick in every build.
#   study_closed_loop_test.sh COSIM SSP SCHEDULE CMAKE [MPIRUN]
set -euo pipefail
cosim=$1 ssp=$2 schedule=$3 cmake=$4 mpirun=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/runs.csv" <<'RUNS'
run,thermostat.hysteresis,room.outdoorTemperatureDefault,stop-time
band1,1,,
band2,2,270,
narrow,0.5,280,
warm,1,290,
short,1,,7200
refused,-1,,
RUNS
study=(--runs "$scratch/runs.csv" --input-file "$schedule" --stop-time 14400
  --communication-step 60 --output-interval 600 --summary min,max,mean)

status() { # the exit status of the command, whatever it is
  local code=0
  "$@" 2>"$scratch/stderr" || code=$?
  echo "$code"
}

for jobs in 1 4; do
  code=$(status "$cosim" "${study[@]}" --jobs "$jobs" --output-dir "$scratch/jobs$jobs" "$ssp")
  if [[ $code != 1 ]]; then
    echo "--jobs $jobs: exit status $code, not 1 for the refused run" >&2
    cat "$scratch/stderr" >&2
    exit 1
  fi
done
diff -r "$scratch/jobs1" "$scratch/jobs4"
summary=$scratch/jobs1/summary.csv
grep -q '^"refused","failed","thermostat: fmi3ExitInitializationMode returned fmi3Error' "$summary"
test "$(grep -c '","ok","",' "$summary")" -eq 5
head -1 "$scratch/jobs1/band1.csv" | grep -qx '"time","room.roomTemperatureOutput","thermostat.controlSignal"'
test "$(tail -1 "$scratch/jobs1/band1.csv" | cut -d, -f1)" = 14400
test "$(tail -1 "$scratch/jobs1/short.csv" | cut -d, -f1)" = 7200
# The heater was both on and off in every run that went.
test "$(grep '","ok","",' "$summary" | awk -F, '$9 == 0 && $10 == 1' | wc -l)" -eq 5

if [[ -n $mpirun ]]; then
  # mpirun refuses to start ranks as root unless told that it is meant.
  as_root=()
  if ((EUID == 0)); then
    as_root=(--allow-run-as-root)
  fi
  code=$(status "$mpirun" "${as_root[@]}" -n 2 --oversubscribe \
    "$cosim" "${study[@]}" --jobs 1 --output-dir "$scratch/ranks" "$ssp")
  if [[ $code != 1 ]]; then
    echo "2 ranks: exit status $code, not 1 for the refused run" >&2
    cat "$scratch/stderr" >&2
    exit 1
  fi
  diff -r "$scratch/jobs1" "$scratch/ranks"
  # The package's SSD on disk: each rank reads it and its FMUs from there.
  mkdir "$scratch/unpacked"
  (cd "$scratch/unpacked" && "$cmake" -E tar xf "$ssp")
  code=$(status "$mpirun" "${as_root[@]}" -n 2 --oversubscribe \
    "$cosim" "${study[@]}" --jobs 1 --output-dir "$scratch/ranks-ssd" \
    "$scratch/unpacked/SystemStructure.ssd")
  if [[ $code != 1 ]]; then
    echo "2 ranks over the SSD: exit status $code, not 1 for the refused run" >&2
    cat "$scratch/stderr" >&2
    exit 1
  fi
  diff -r "$scratch/jobs1" "$scratch/ranks-ssd"
  echo "2 ranks gave the bytes of one process, over the package and over its SSD"
fi
echo "--jobs 1 and --jobs 4 gave the same bytes"

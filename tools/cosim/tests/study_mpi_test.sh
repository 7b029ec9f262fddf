#!/usr/bin/env bash
# The same study of 20 runs in one process and on 3 MPI ranks, more ranks
# than the machine may have cores: every file must have the same bytes.
#   study_mpi_test.sh MPIRUN COSIM FMU
set -euo pipefail
mpirun=$1 cosim=$2 fmu=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

{
  echo "run,floorArea,wallFactorR,storedHeat"
  for i in $(seq 0 19); do
    awk -v i="$i" 'BEGIN { a = 50 + 5 * i; printf "room%d,%.17g,%.17g,%.17g\n", i, a, 0.2 + 0.01 * i, 1210 * a * 2.5 * 290 }'
  done
} >"$scratch/runs.csv"
study=(--runs "$scratch/runs.csv" --stop-time 600 --output-interval 60 --summary min,max,mean)

# mpirun refuses to start ranks as root unless told that it is meant.
as_root=()
if ((EUID == 0)); then
  as_root=(--allow-run-as-root)
fi

"$cosim" "${study[@]}" --jobs 1 --output-dir "$scratch/one" "$fmu"
"$mpirun" "${as_root[@]}" -n 3 --oversubscribe \
  "$cosim" "${study[@]}" --jobs 2 --output-dir "$scratch/ranks" "$fmu"
diff -r "$scratch/one" "$scratch/ranks"
test "$(ls -A "$scratch/ranks" | wc -l)" -eq 22
echo "3 ranks gave the bytes of one process"

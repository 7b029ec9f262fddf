#!/usr/bin/env bash
# The same study of 20 runs and a failing one in one process and on 3 MPI
# ranks, more ranks than the machine may have cores: every file must have the
# same bytes and both must exit 1. Bad study input under mpirun is refused by
# every rank with exit status 2, and said once; a cosim without the module
# that holds MPI refuses to run under mpirun.
#   study_mpi_test.sh MPIRUN COSIM FMU
set -euo pipefail
mpirun=$1 cosim=$2 fmu=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

{
  echo "run,floorArea,wallFactorR,storedHeat,start-time,stop-time,output-interval"
  for i in $(seq 0 19); do
    awk -v i="$i" 'BEGIN { a = 50 + 5 * i; printf "room%d,%.17g,%.17g,%.17g,,,\n", i, a, 0.2 + 0.01 * i, 1210 * a * 2.5 * 290 }'
    # hallblock refuses an interval end that its clock cannot reach.
    if ((i == 10)); then
      echo "far,,,,1e20,1.000000000001e20,1e8"
    fi
  done
} >"$scratch/runs.csv"
study=(--runs "$scratch/runs.csv" --stop-time 600 --output-interval 60 --summary min,max,mean)

# mpirun refuses to start ranks as root unless told that it is meant.
as_root=()
if ((EUID == 0)); then
  as_root=(--allow-run-as-root)
fi

status() { # the exit status of the command, whatever it is
  local code=0
  "$@" 2>"$scratch/stderr" || code=$?
  echo "$code"
}

one=$(status "$cosim" "${study[@]}" --jobs 1 --output-dir "$scratch/one" "$fmu")
ranks=$(status "$mpirun" "${as_root[@]}" -n 3 --oversubscribe \
  "$cosim" "${study[@]}" --jobs 2 --output-dir "$scratch/ranks" "$fmu")
if [[ $one != 1 || $ranks != 1 ]]; then
  echo "exit status $one in one process and $ranks on 3 ranks, not 1 for the failed run" >&2
  exit 1
fi
diff -r "$scratch/one" "$scratch/ranks"
test "$(ls -A "$scratch/ranks" | wc -l)" -eq 22
grep -q '^"far","failed","fmi2DoStep returned fmi2Error' "$scratch/ranks/summary.csv"

printf 'run,speed\na,1\n' >"$scratch/bad.csv"
bad=$(status "$mpirun" "${as_root[@]}" -n 3 --oversubscribe \
  "$cosim" --runs "$scratch/bad.csv" --output-dir "$scratch/bad" "$fmu")
said=$(grep -c "column 'speed': the model has no variable of that name" "$scratch/stderr" || true)
if [[ $bad != 2 || $said != 1 ]]; then
  echo "bad input on 3 ranks: exit status $bad, said $said times" >&2
  cat "$scratch/stderr" >&2
  exit 1
fi
# MPI lives in the module beside cosim: a cosim without it refuses the
# ranks that mpirun started, saying why, and runs nothing.
mkdir "$scratch/bare"
cp "$cosim" "$scratch/bare/cosim"
bare=$(OMPI_COMM_WORLD_SIZE=2 status "$scratch/bare/cosim" "${study[@]}" \
  --output-dir "$scratch/bare/out" "$fmu")
if [[ $bare != 2 ]] || ! grep -q "started by mpirun, but MPI cannot be loaded: .*cosim_mpi.so" \
  "$scratch/stderr" || [[ -e $scratch/bare/out ]]; then
  echo "a cosim without its MPI module under mpirun: exit status $bare" >&2
  cat "$scratch/stderr" >&2
  exit 1
fi
echo "3 ranks gave the bytes of one process"

# The part of check_binary.sh and windows/check_dll.sh that is the same for
# a shared object and a DLL: the FMI functions of a version (35 for FMI 2.0,
# 75 for FMI 3.0) as our declarations list them, held against the names a
# library exports. Sourced, not run.

# Sets `expected` to the functions of FMI version $1, sorted, one a line, and
# `count` and `header`; ends the script with status 2 for another version.
fmi_functions() {
  case $1 in
    2) count=35 ;;
    3) count=75 ;;
    *) echo "unknown FMI version $1"; exit 2 ;;
  esac
  header=$(dirname "${BASH_SOURCE[0]}")/../include/fmi$1/fmi$1_function_types.h
  expected=$(grep -oE "^ *X\\(fmi$1[A-Za-z0-9]+\\)" "$header" | grep -oE "fmi$1[A-Za-z0-9]+" | sort)
}

# Compares the exported names $1 (sorted, one a line) with `expected`, $2
# saying what they are ("names", "symbols"); fails when they differ or when
# the declarations do not list `count` functions.
check_exports() {
  local status=0
  if [[ $(wc -l <<<"$expected") -ne $count ]]; then
    echo "expected $count functions in $header"; status=1
  fi
  if [[ "$1" != "$expected" ]]; then
    echo "exported $2 differ from the FMI functions:"
    diff <(echo "$expected") <(echo "$1") || true
    status=1
  fi
  return $status
}

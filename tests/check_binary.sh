#!/usr/bin/env bash
# Checks what an importer's loader sees of the built library: exactly the FMI
# functions of its version exported (35 for FMI 2.0, 75 for FMI 3.0), nothing
# needed but the C library, no initializers and no writable data of its own.
#
# Usage: check_binary.sh <library> [2|3]
set -euo pipefail
lib=$1
version=${2:-2}
case $version in
  2) count=35 ;;
  3) count=75 ;;
  *) echo "unknown FMI version $version"; exit 2 ;;
esac
header=$(dirname "$0")/../include/fmi$version/fmi${version}_function_types.h
failed=0

expected=$(grep -oE "^ *X\\(fmi$version[A-Za-z0-9]+\\)" "$header" | grep -oE "fmi$version[A-Za-z0-9]+" | sort)
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [[ $(wc -l <<<"$expected") -ne $count ]]; then
  echo "expected $count functions in $header"; failed=1
fi
if [[ "$exported" != "$expected" ]]; then
  echo "exported symbols differ from the FMI functions:"
  diff <(echo "$expected") <(echo "$exported") || true
  failed=1
fi

needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case $library in
    libc.so.6|libm.so.6) ;;
    *) echo "needs $library"; failed=1 ;;
  esac
done

# Static initializers show up as _GLOBAL__sub_I_ functions; the one entry the
# C runtime's start files put into .init_array is all that may be there.
if nm "$lib" | grep -q '_GLOBAL__sub_I_'; then
  echo "has static initializers:"; nm "$lib" | grep '_GLOBAL__sub_I_'; failed=1
fi
init_size=$(readelf -SW "$lib" | sed -n 's/.*\.init_array *INIT_ARRAY *[0-9a-f]* [0-9a-f]* \([0-9a-f]*\).*/\1/p')
if [[ -n "$init_size" ]] && (( 16#$init_size > 8 )); then
  echo ".init_array holds $init_size bytes"; failed=1
fi

# Writable data: only what the start files bring may live in .data and .bss.
own=$(objdump -t "$lib" | awk '$4 == ".data" || $4 == ".bss" || $3 == ".data" || $3 == ".bss" {print $NF}' |
      grep -vxE '\.data|\.bss|__dso_handle|completed\.0|completed\.[0-9]+|__TMC_END__|__bss_start|_edata|_end' || true)
if [[ -n "$own" ]]; then
  echo "writable data of its own:"; echo "$own"; failed=1
fi

exit $failed

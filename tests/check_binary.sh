#!/usr/bin/env bash
# Checks what an importer's loader sees of the built library: exactly the FMI
# functions of its version exported (35 for FMI 2.0, 75 for FMI 3.0), nothing
# needed but the C library, no initializers, no writable data of its own and
# no fused multiply-add.
#
# Read with the binutils of the library's target: those of the host, or
# the cross ones of the given prefix (aarch64-linux-gnu-).
#
# Usage: check_binary.sh <library> [2|3 [<binutils prefix>]]
set -euo pipefail
lib=$1
version=${2:-2}
tools=${3:-}
source "$(dirname "$0")/fmi_exports.sh"
fmi_functions "$version"
failed=0

exported=$("${tools}nm" -D --defined-only "$lib" | awk '{print $3}' | sort)
check_exports "$exported" symbols || failed=1

needed=$("${tools}readelf" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case $library in
    libc.so.6|libm.so.6) ;;
    *) echo "needs $library"; failed=1 ;;
  esac
done

# Static initializers show up as _GLOBAL__sub_I_ functions; the one entry the
# C runtime's start files put into .init_array is all that may be there.
if "${tools}nm" "$lib" | grep -q '_GLOBAL__sub_I_'; then
  echo "has static initializers:"; "${tools}nm" "$lib" | grep '_GLOBAL__sub_I_'; failed=1
fi
init_size=$("${tools}readelf" -SW "$lib" | sed -n 's/.*\.init_array *INIT_ARRAY *[0-9a-f]* [0-9a-f]* \([0-9a-f]*\).*/\1/p')
if [[ -n "$init_size" ]] && (( 16#$init_size > 8 )); then
  echo ".init_array holds $init_size bytes"; failed=1
fi

# Writable data: only what the start files bring may live in .data and .bss.
own=$("${tools}objdump" -t "$lib" | awk '$4 == ".data" || $4 == ".bss" || $3 == ".data" || $3 == ".bss" {print $NF}' |
      grep -vxE '\.data|\.bss|__dso_handle|completed\.0|completed\.[0-9]+|__TMC_END__|__bss_start|_edata|_end' || true)
if [[ -n "$own" ]]; then
  echo "writable data of its own:"; echo "$own"; failed=1
fi

# The results agree to the last bit across platforms only when no multiply
# and add are fused into one rounding (the ARM compiler fuses by default):
# no fused multiply-add instruction of either target may be in the code.
fused=$("${tools}objdump" -d --no-show-raw-insn "$lib" |
        grep -E $'[ \t](fn?m(add|sub)|fml[as]|v?f(n)?m(add|sub)[0-9a-z]*)[ \t]' || true)
if [[ -n "$fused" ]]; then
  echo "fused multiply-add instructions:"; echo "$fused" | head -5; failed=1
fi

exit $failed

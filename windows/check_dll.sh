#!/usr/bin/env bash
# Checks what the Windows loader sees of hallblock.dll: the FMI functions of
# its version (35 for FMI 2.0, 75 for FMI 3.0) exported under their plain
# names and nothing else, and no DLL needed but KERNEL32 and the C runtime (no
# MinGW runtime DLLs, which importers lack).
#
# Usage: check_dll.sh <objdump> <dll> [2|3]
set -euo pipefail
objdump=$1
dll=$2
version=${3:-2}
source "$(dirname "$0")/../tests/fmi_exports.sh"
fmi_functions "$version"
failed=0

headers=$("$objdump" -p "$dll")

# The name table lists one "[ n] name" line per exported name.
exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
           sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
check_exports "$exported" names || failed=1

imported=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$headers")
if [[ -z "$imported" ]]; then
  echo "no import table found"; failed=1
fi
for library in $imported; do
  case ${library,,} in
    kernel32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-crt-*.dll) ;;
    *) echo "imports $library"; failed=1 ;;
  esac
done

exit $failed

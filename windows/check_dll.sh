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
case $version in
  2) count=35 ;;
  3) count=75 ;;
  *) echo "unknown FMI version $version"; exit 2 ;;
esac
header=$(dirname "$0")/../include/fmi$version/fmi${version}_function_types.h
failed=0

headers=$("$objdump" -p "$dll")

expected=$(grep -oE "^ *X\\(fmi$version[A-Za-z0-9]+\\)" "$header" | grep -oE "fmi$version[A-Za-z0-9]+" | sort)
# The name table lists one "[ n] name" line per exported name.
exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
           sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
if [[ $(wc -l <<<"$expected") -ne $count ]]; then
  echo "expected $count functions in $header"; failed=1
fi
if [[ "$exported" != "$expected" ]]; then
  echo "exported names differ from the FMI functions:"
  diff <(echo "$expected") <(echo "$exported") || true
  failed=1
fi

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

#!/usr/bin/env bash
# Checks what the Windows loader sees of hallblock.dll: the 35 FMI functions
# exported under their plain names and nothing else, and no DLL needed but
# KERNEL32 and the C runtime (no MinGW runtime DLLs, which importers lack).
set -euo pipefail
objdump=$1
dll=$2
header=$(dirname "$0")/../include/fmi2/fmi2_function_types.h
failed=0

headers=$("$objdump" -p "$dll")

expected=$(grep -oE '^ *X\(fmi2[A-Za-z]+\)' "$header" | grep -oE 'fmi2[A-Za-z]+' | sort)
# The name table lists one "[ n] name" line per exported name.
exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
           sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
if [[ $(wc -l <<<"$expected") -ne 35 ]]; then
  echo "expected 35 functions in $header"; failed=1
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

#!/usr/bin/env bash
# Runs the Windows check programs under wine against the DLLs inside the
# packages: unpacks each package into a temporary folder, sets up a wine
# prefix of its own beside them and passes the folders as Windows paths on
# drive Z:, which a wine prefix maps to the Linux root. Every check runs in the
# same prefix, 64-bit and 32-bit programs alike; a prefix made now, by the
# wine installed now, runs both when the 32-bit wine is installed.
#
# Usage: run_under_wine.sh <cmake> <wine> <reference trajectory>
#                          <check program> <package> <platform folder>
#                          [<check program> <package> <platform folder>]...
set -euo pipefail
cmake=$1
wine=$2
reference=$(realpath "$3")
shift 3
if (($# == 0 || $# % 3 != 0)); then
  echo "usage: $0 <cmake> <wine> <reference> (<check program> <package> <platform folder>)..."
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/hallblock-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# Headless: no display to open windows on, and no offer to install the Mono
# and Gecko add-ons, which would wait for an answer.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=wineserver
cleanup() {
  # Stops the wine server of this prefix only, then removes the folder.
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

windows_path() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

# Each check's package unpacked into a folder of its own: fmu1, fmu2, ...
checks=()
folders=()
while (($#)); do
  folder=$work/fmu$((${#checks[@]} + 1))
  package=$(realpath "$2")
  mkdir "$folder"
  (cd "$folder" && "$cmake" -E tar xf "$package")
  if [[ ! -f $folder/binaries/$3/hallblock.dll ]]; then
    echo "$2 holds no binaries/$3/hallblock.dll"
    exit 1
  fi
  checks+=("$(realpath "$1")")
  folders+=("$folder")
  shift 3
done

# A new prefix takes some seconds to set up; done once, before the check.
if ! "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  echo "wineboot could not set up a wine prefix:"
  cat "$work/wineboot.log"
  exit 1
fi

# Let the prefix's server finish what wineboot started before the check runs.
"$wineserver" -w 2>/dev/null || true

# Runs one check program on its unpacked package.
run_check() {
  "$wine" "$1" "$(windows_path "$2")" "$(windows_path "$reference")"
}

# Under heavy load a fresh prefix sometimes fails to start a program at all
# ("could not load kernel32.dll"): that is wine not coming up, not the check
# failing, so the check is started once more. Any other failure stands.
run_checked() {
  local output
  if ! output=$(run_check "$1" "$2" 2>&1); then
    if grep -q 'could not load kernel32.dll' <<<"$output"; then
      echo "wine did not start the check; starting it again"
      "$wineserver" -w 2>/dev/null || true
      run_check "$1" "$2"
      return
    fi
    echo "$output"
    return 1
  fi
  echo "$output"
}

failed=0
for i in "${!checks[@]}"; do
  run_checked "${checks[$i]}" "${folders[$i]}" || failed=1
done
exit $failed

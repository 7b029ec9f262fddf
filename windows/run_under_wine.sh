#!/usr/bin/env bash
# Runs the Windows check program under wine against the DLL inside the
# package: unpacks hallblock.fmu into a temporary folder, sets up a wine prefix
# of its own beside it and passes the folders as Windows paths on drive Z:,
# which a wine prefix maps to the Linux root.
#
# With a second check program and hallblock-fmi3.fmu, it checks the FMI 3.0
# DLL too, in the same prefix.
#
# Usage: run_under_wine.sh <cmake> <wine> <check program> <hallblock.fmu> <reference trajectory>
#                          [<FMI 3.0 check program> <hallblock-fmi3.fmu>]
set -euo pipefail
cmake=$1
wine=$2
check=$(realpath "$3")
package=$(realpath "$4")
reference=$(realpath "$5")
check3=${6:+$(realpath "$6")}
package3=${7:+$(realpath "$7")}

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

mkdir "$work/fmu"
(cd "$work/fmu" && "$cmake" -E tar xf "$package")
if [[ ! -f $work/fmu/binaries/win64/hallblock.dll ]]; then
  echo "$package holds no binaries/win64/hallblock.dll"
  exit 1
fi
if [[ -n $check3 ]]; then
  mkdir "$work/fmu3"
  (cd "$work/fmu3" && "$cmake" -E tar xf "$package3")
  if [[ ! -f $work/fmu3/binaries/x86_64-windows/hallblock.dll ]]; then
    echo "$package3 holds no binaries/x86_64-windows/hallblock.dll"
    exit 1
  fi
fi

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

run_checked "$check" "$work/fmu"
if [[ -n $check3 ]]; then
  run_checked "$check3" "$work/fmu3"
fi

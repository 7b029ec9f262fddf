# The Debian packages the project needs, in one place; sourced by the scripts.
#
#   fmu_packages:  the lean build: the library, hallblock.fmu and cosim
#                  (cmake -DBUILD_TESTING=OFF)
#   demo_packages: scripts/simulate.sh: the above, the Windows binary in the
#                  package and the plot
#   test_packages: scripts/test.sh and CI: the above, the test frameworks,
#                  clang with its sanitizer and fuzzer runtimes, valgrind, the
#                  schema check, the formatting check, wine for the Windows binary,
#                  Open MPI for cosim's studies across ranks

fmu_packages=(cmake ninja-build g++ libzip-dev libxml2-dev)
demo_packages=("${fmu_packages[@]}" g++-mingw-w64-x86-64 gnuplot-nox)
test_packages=("${demo_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev valgrind
               clang libclang-rt-14-dev llvm libxml2-utils clang-format wine wine64
               libopenmpi-dev openmpi-bin)

# Installs the missing ones of the given packages when run as root; otherwise
# prints the apt-get line to run and fails.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ((EUID != 0)); then
    echo "Some packages are missing. Install them with" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    echo "and run $0 again." >&2
    return 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

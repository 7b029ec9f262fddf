# The Debian packages the project needs, in one place; sourced by the scripts.
#
#   fmu_packages:  the lean build: the library, hallblock.fmu and cosim
#                  with SUNDIALS CVODE (cmake -DBUILD_TESTING=OFF)
#   demo_packages: scripts/simulate.sh: the above, the ARM and Windows
#                  binaries in the packages and the plot
#   test_packages: scripts/test.sh and CI: the above, the test frameworks,
#                  clang with its sanitizer and fuzzer runtimes, valgrind, the
#                  schema check, the formatting check, qemu for the ARM binary,
#                  wine (64-bit and 32-bit) for the Windows binaries, Open MPI
#                  for cosim's studies across ranks

fmu_packages=(cmake ninja-build g++ libzip-dev libxml2-dev libsundials-dev)
demo_packages=("${fmu_packages[@]}" g++-aarch64-linux-gnu g++-mingw-w64-x86-64
               g++-mingw-w64-i686 gnuplot-nox)
# wine32 is of the i386 architecture, which ensure_packages adds to dpkg.
test_packages=("${demo_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev valgrind
               clang libclang-rt-14-dev llvm libxml2-utils clang-format qemu-user
               wine wine64 wine32:i386 libopenmpi-dev openmpi-bin)

# Installs the missing ones of the given packages when run as root; otherwise
# prints the apt-get line to run and fails. A package of another architecture
# (name:arch) has that architecture added to dpkg first, before the package
# lists are read.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ((EUID != 0)); then
    echo "Some packages are missing. Install them with" >&2
    if [[ " ${missing[*]}" == *:i386* ]]; then
      echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
    fi
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    echo "and run $0 again." >&2
    return 1
  fi
  local architecture
  for package in "${missing[@]}"; do
    if [[ $package == *:* ]]; then
      architecture=${package##*:}
      dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        dpkg --add-architecture "$architecture"
    fi
  done
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

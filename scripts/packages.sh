# The Debian packages the project needs, in one place; sourced by the scripts.
#
#   build: compile the library, package hallblock.fmu (with the Windows DLL),
#          build cosim and the tests, draw the plot
#   test:  everything scripts/test.sh runs on top: clang with its sanitizer and
#          fuzzer runtimes, the schema check, wine for the Windows binary, Open MPI
#          for cosim's studies across ranks

build_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev valgrind
                libzip-dev libxml2-dev gnuplot-nox g++-mingw-w64-x86-64)
test_packages=("${build_packages[@]}" clang libclang-rt-14-dev llvm libxml2-utils wine wine64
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

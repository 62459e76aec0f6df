#!/usr/bin/env bash
# The test command: builds the suite with both compilers and runs every test in both.
#   build/test     clang++, AddressSanitizer and UndefinedBehaviorSanitizer (Debug, at -O1)
#   build/release  g++, Release, with the Google Benchmark targets
# Warnings are errors in both builds, so the tree stays warning-free with either compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
# Repeated builds (and several checkouts of the tree) share compiled objects through ccache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
jobs=$(nproc)

# configure <folder> <compiler> <options...>; a folder configured with another compiler is
# configured afresh.
configure() {
  local dir=$1 cxx=$2
  shift 2
  if [[ -f $dir/CMakeCache.txt ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$cxx\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DEYEWALL_WERROR=ON "${launcher[@]}" "$@" >/dev/null
}
configure build/test clang++ -DCMAKE_BUILD_TYPE=Debug -DEYEWALL_SANITIZE=ON -DEYEWALL_TESTS=ON
configure build/release g++ -DCMAKE_BUILD_TYPE=Release -DEYEWALL_TESTS=ON -DEYEWALL_BENCHMARKS=ON
cmake --build build/test -j"$jobs"
cmake --build build/release -j"$jobs"

# The readability ratchet on the product files this change touches (.clang-tidy).  The
# tools are installed above, so a missing one fails the ratchet and its test, never skips.
export EYEWALL_TIDY_REQUIRED=1
bash scripts/tidy.sh build/test

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "test.sh: clang++ with sanitizers"
ctest --test-dir build/test --output-on-failure -j"$jobs"
echo "test.sh: g++ Release"
ctest --test-dir build/release --output-on-failure -j"$jobs"

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs them, two at a time, each until it has made RUNS executions or run
# for SECONDS.  Not part of the test command.
#   bash scripts/fuzz.sh [target...]        default: every target
#   RUNS=1000000 SECONDS_EACH=1800 PARALLEL=2 bash scripts/fuzz.sh ruv_rewriter_fuzz
# Each target keeps its corpus in build/fuzz/corpus/<target> (seeded on the first run) and
# writes what it finds (crash-*, timeout-*, oom-*) to build/fuzz/findings/<target>/; the
# log of a run is build/fuzz/logs/<target>.log, whose last "#N" line gives the executions.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-1000000}
seconds=${SECONDS_EACH:-1800}
parallel=${PARALLEL:-2}
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DEYEWALL_FUZZ=ON \
  -DEYEWALL_TESTS=ON -DEYEWALL_WERROR=ON "${launcher[@]}" >/dev/null
if (($# > 0)); then targets=("$@"); else
  mapfile -t targets < <(cd build/fuzz && find . -name '*_fuzz.dir' -path '*CMakeFiles*' |
                         sed 's|.*/||; s|\.dir$||' | sort)
fi
cmake --build build/fuzz -j"$parallel" --target "${targets[@]}"
mkdir -p build/fuzz/corpus build/fuzz/findings build/fuzz/logs
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_one() {
  local t=$1 exe
  exe=$(find build/fuzz -type f -name "$t" -perm -u+x | head -1)
  mkdir -p "build/fuzz/findings/$t" "build/fuzz/corpus/$t"
  "$exe" "build/fuzz/corpus/$t" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="build/fuzz/findings/$t/" \
    -print_final_stats=1 >"build/fuzz/logs/$t.log" 2>&1 || true
  echo "$t: $(grep -E '^stat::number_of_executed_units' "build/fuzz/logs/$t.log" | awk '{print $2}') executions, findings: $(ls "build/fuzz/findings/$t" | wc -l)"
}
export -f run_one
export runs seconds
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

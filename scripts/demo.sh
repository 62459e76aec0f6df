#!/usr/bin/env bash
# The main job on a sample flight: builds the suite (Release), writes a synthetic
# tail-radar flight through a storm into ./sample_flight and runs the newest analysis
# step on it: every ray of the leg read, attitude-corrected and edited by the sweep
# reader's ray reading, summarised per sweep in sample_flight/flight_survey.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
# Repeated builds (and several checkouts of the tree) share compiled objects through ccache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DEYEWALL_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build/release -j"$(nproc)" --target make_sample_flight survey_flight
bin=$PWD/build/release/test_support
"$bin/make_sample_flight" --out sample_flight "$@"
cd sample_flight
"$bin/survey_flight"
echo
head -n 6 flight_survey.txt
echo "..."
echo "Files in $(pwd): $(ls | tr '\n' ' ')"

#!/usr/bin/env bash
# The main job on a sample flight: builds the suite (Release), writes a synthetic
# tail-radar flight through a storm into ./sample_flight and runs the Cartesian first pass
# xyz_gridder in it: the settings it takes from the job file, then the two sum files it
# writes for the solver.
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
cmake --build build/release -j"$(nproc)" --target make_sample_flight xyz_gridder
bin=$PWD/build/release
"$bin/test_support/make_sample_flight" --out sample_flight "$@"
cd sample_flight
"$bin/first_pass/xyz/xyz_gridder" > xyz_gridder.out
echo
echo "xyz_gridder settings (all of its report is in sample_flight/xyz_gridder.out):"
sed -n '/^ FLIGHT NAME IS/,/^ Gaussian distance weighted/p' xyz_gridder.out
echo
ls -l SUMFILE_aft_helped SUMFILE_fore_helped
echo "Files in $(pwd): $(ls | tr '\n' ' ')"

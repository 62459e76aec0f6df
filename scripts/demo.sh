#!/usr/bin/env bash
# The main job on a sample flight: builds the suite (Release), writes a synthetic
# tail-radar flight through a storm of known wind into ./sample_flight with the job-file
# editor's parameter files, runs the job-file editor param_editor on them on a virtual X
# server (the ground questions answered on standard input, a right-button click to
# finish), which writes the job files, prints "jobfile_radar", runs the Cartesian first
# pass xyz_gridder and the Cartesian wind solver xyz_solver in it, and scores the analysed
# wind (and, beside it, the first guess at the same points) against the flight's truth
# with score_wind.  Options are passed to make_sample_flight (e.g. --leg-km 78 --seed 7).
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
cmake --build build/release -j"$(nproc)" --target make_sample_flight xyz_gridder xyz_solver_program score_wind \
  param_editor_program
bin=$PWD/build/release
"$bin/test_support/sample_flight/make_sample_flight" --out sample_flight --editor-jobs "$@"
cd sample_flight
# The job-file editor as an analyst runs it: the parameter files on its screen, the radar
# input typed at the completion (unit -1, the flight's IRIS directory), a right-button
# click to finish.  The rest of the run reads the job files it writes.
printf -- '-1\niris/\n' | bash ../scripts/param_editor_xvfb.sh "$bin/param_editor/param_editor" G \
  > param_editor.out
echo
echo "param_editor G: $(tail -n2 param_editor.out | tr '\n' ' ')(report in param_editor.out)"
echo
echo "jobfile_radar (written by param_editor's write_jobfiles from radar_flt_params.dat, radar_legs.dat and radar_analysis_params.dat):"
cat jobfile_radar
echo
"$bin/first_pass/xyz/xyz_gridder" > xyz_gridder.out
echo "xyz_gridder: $(ls SUMFILE_aft_helped SUMFILE_fore_helped | tr '\n' ' ')(report in xyz_gridder.out)"
"$bin/solvers/xyz/xyz_solver" > xyz_solver.out
analysis=$(sed -n 22p jobfile_radar | sed 's/ *$//')
echo "xyz_solver: $analysis, diverfile and the knot listings $(ls AL*_level*.txt | tr '\n' ' ')(report in xyz_solver.out)"
grep -E "HAS CONVERGED|WARNING" xyz_solver.out || true
echo
"$bin/test_support/sample_flight/score_wind"
echo
"$bin/test_support/sample_flight/score_wind" --at "$analysis" first_guess_fourier_xy.w
echo
# The leg-profile analysis of the same flight, one leg at a time as an analyst runs it: the
# editor's job files of the leg's window ("jobfile_radar_profile_in" and "jobfile_radar_in",
# or the "_out" pair) as "jobfile_radar_profile" and "jobfile_radar", the leg's azimuth
# table ("aziradin" or "aziradout") as "aziradinout", the leg first pass leg_gridder_p3,
# then leg_solver IN or OUT for that leg's profile.
cmake --build "$bin" -j"$(nproc)" --target leg_gridder_p3 leg_solver_program >/dev/null
echo
cp jobfile_radar jobfile_radar.analysis
cp jobfile_radar_profile jobfile_radar_profile.analysis
for leg in in out; do
  cp "azirad$leg" aziradinout
  cp "jobfile_radar_profile_$leg" jobfile_radar_profile
  cp "jobfile_radar_$leg" jobfile_radar
  "$bin/first_pass/leg/leg_gridder_p3" > "leg_gridder_p3_$leg.out"
  "$bin/solvers/leg/leg_solver" "$(echo "$leg" | tr a-z A-Z)" > "leg_solver_$leg.out"
  text=$(ls AL*_"$leg"bound_profile.txt)
  echo "leg ${leg}bound: $(pwd)/$text ($(sed -n 14p "$text" | sed 's/^ *//'))"
  # The next leg's run writes the metric listing again: each leg keeps its copy.
  cp fort.96 "fort.96.${leg}bound"
  echo "  profile wind file $(pwd)/$(sed -n 22p jobfile_radar_profile | sed 's/ *$//'), metric listing $(pwd)/fort.96.${leg}bound"
done
# The job files of the whole analysis window back under their names.
mv jobfile_radar.analysis jobfile_radar
mv jobfile_radar_profile.analysis jobfile_radar_profile
echo
echo "Files in $(pwd): $(ls | tr '\n' ' ')"

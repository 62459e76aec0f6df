#!/usr/bin/env bash
# The main job on a sample flight: builds the suite (Release), writes a synthetic
# tail-radar flight through a storm of known wind into ./sample_flight with the job-file
# editor's parameter files, runs the job-file editor param_editor on them on a virtual X
# server (the ground questions answered on standard input, a right-button click to
# finish), which writes the job files, prints "jobfile_radar", runs the Cartesian first
# pass xyz_gridder and the Cartesian wind solver xyz_solver in it, and scores the analysed
# wind (and, beside it, the first guess at the same points) against the flight's truth
# with score_wind; then the level plots, the leg-profile analysis of each leg, the
# storm-centre finder stormfix with its legs map, the leg tables made from xyz_gridder's
# positions, the super-observation chain, the Fourier first-guess chain on the solver's
# stand-in, and last the ring analysis (ring_gridder24_p3, ring_solver24 4) scored against
# the vortex with score_ring.  Options are passed to make_sample_flight
# (e.g. --leg-km 78 --seed 7).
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
"$bin/test_support/sample_flight/make_sample_flight" --out sample_flight --editor-jobs --fourier "$@"
cd sample_flight
# The Fourier solver's stand-in files (from the smoothed vortex) wait in fourier/ for the
# first-guess chain at the end: xyz_solver writes files of the same names.
mkdir -p fourier
mv diverfile solution indexnorm fourier/
cp jobfile_radar truth_ruv.w fourier/
# The job-file editor as an analyst runs it: the parameter files on its screen, the radar
# input typed at the completion (unit -1, the flight's IRIS directory), a right-button
# click to finish.  The rest of the run reads the job files it writes.
if ! printf -- '-1\niris/\n' | bash ../scripts/param_editor_xvfb.sh "$bin/param_editor/param_editor" G \
  > param_editor.out; then
  tail -n 5 param_editor.out >&2
  echo "param_editor failed (report in $(pwd)/param_editor.out)" >&2
  exit 1
fi
echo
echo "param_editor G: $(tail -n2 param_editor.out | tr '\n' ' ')(report in param_editor.out)"
echo
echo "jobfile_radar (written by param_editor's write_jobfiles from radar_flt_params.dat, radar_legs.dat and radar_analysis_params.dat):"
cat jobfile_radar
echo
"$bin/first_pass/xyz/xyz_gridder" > xyz_gridder.out
# The aircraft's storm-relative positions of the whole window, for the leg tables below (the
# leg first pass logs its own window's under the same name).
cp inoutradazi.txt inoutradazi_xyz.txt
echo "xyz_gridder: $(ls SUMFILE_aft_helped SUMFILE_fore_helped | tr '\n' ' ')(report in xyz_gridder.out)"
"$bin/solvers/xyz/xyz_solver" > xyz_solver.out
analysis=$(sed -n 22p jobfile_radar | sed 's/ *$//')
echo "xyz_solver: $analysis, diverfile and the knot listings $(ls AL*_level*.txt | tr '\n' ' ')(report in xyz_solver.out)"
grep -E "HAS CONVERGED|WARNING" xyz_solver.out || true
echo
"$bin/test_support/sample_flight/diagnostics/score_wind"
echo
"$bin/test_support/sample_flight/diagnostics/score_wind" --at "$analysis" first_guess_fourier_xy.w
echo
# The routine level plots of the analysis: plotctl_levels writes one batch file of the field
# plotter per level above the lowest; fieldpainter draws the level-3 one (template 1: one
# panel a page; earth-relative winds, no centre shift) from the solver's wind file, and
# Ghostscript renders the page as a PNG.
cmake --build "$bin" -j"$(nproc)" --target plotctl_levels fieldpainter_program >/dev/null
"$bin/plot_control/plotctl_levels" > plotctl_levels.out
batch=$(ls ./*_01.0km_spd.ps.inp)
batch=${batch#./}
echo "plotctl_levels: $(ls ./*km_spd.ps.inp | wc -l) batch files, level 3: $(pwd)/$batch"
if ! printf '1\n%s\nn\nn\n' "$batch" | "$bin/fieldpainter/fieldpainter" > fieldpainter.out 2> fieldpainter.err; then
  cat fieldpainter.err >&2
  exit 1
fi
page=${batch%.inp}
gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=png16m -r100 -sOutputFile="${page%.ps}.png" "$page"
echo "fieldpainter: $(pwd)/$page (report in fieldpainter.out), rendered as $(pwd)/${page%.ps}.png"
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
# The storm-centre finder over the flight's window (line 3 of jobfile_radar, its end cut
# to the minute, so that the window ends inside the data), as an analyst runs it in the
# flight's directory: a short mission id, then the path of the IRIS files and two Returns
# on standard input (the window is placed, the map is looked at).  Without a display it draws no window and waits for
# nothing; the legs map's page "legs_diagram.ps" becomes a PNG through Ghostscript.
cmake --build "$bin" -j"$(nproc)" --target stormfix_program >/dev/null
read -r first last < <(sed -n 3p jobfile_radar)
end_minute=$(( 10#${last:0:2} * 60 + 10#${last:2:2} ))
end=$(printf '%02d%02d' $(( end_minute / 60 % 24 )) $(( end_minute % 60 )))
printf 'iris/\n\n\n' | env -u DISPLAY "$bin/stormfix/stormfix" short "${first:0:4}" "$end" > stormfix.out
gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=png16m -r72 -sOutputFile=legs_diagram.png legs_diagram.ps
echo "stormfix ${first:0:4}-$end: the legs map $(pwd)/legs_diagram.png (page legs_diagram.ps, report in stormfix.out); radar_legs.dat:"
sed 's/^/  /' radar_legs.dat
echo
# The leg tables as an analyst makes them from xyz_gridder's positions and the editor's
# leg windows, against the tables of the flight's truth track used above.
cmake --build "$bin" -j"$(nproc)" --target leg_bearing_in leg_bearing_out scan_divider superob_maker superob_halves >/dev/null
mv aziradin aziradin.truth
mv aziradout aziradout.truth
cp inoutradazi_xyz.txt inoutradazi.txt
"$bin/tools/leg_bearing/leg_bearing_in"
"$bin/tools/leg_bearing/leg_bearing_out"
# Bins filled in both tables, the largest difference of their azimuths, bins filled in one.
compare_tables() {
  paste <(tr -s ' ' '\n' < "$1" | grep .) <(tr -s ' ' '\n' < "$2" | grep .) | awk '
    $1 > -99 && $2 > -99 { n++; d = $1 - $2; if (d < 0) d = -d; if (d > 180) d = 360 - d; if (d > m) m = d; next }
    $1 > -99 || $2 > -99 { o++ }
    END { printf "%d bins filled in both, largest difference %.1f degrees, %d bins filled in one only\n", n, m, o }'
}
echo "leg_bearing_in:  $(pwd)/aziradin against the truth track's aziradin.truth: $(compare_tables aziradin aziradin.truth)"
echo "leg_bearing_out: $(pwd)/aziradout against the truth track's aziradout.truth: $(compare_tables aziradout aziradout.truth)"
echo
# The super-observation chain, two levels below the flight directory: the radials of
# xyz_gridder cut into sweeps, the sweeps binned into super-observations per minute and
# beam, and all of them joined and split at random into two halves.
day=$(head -c 6 jobfile_radar)
flight=$(head -n 1 jobfile_radar | cut -c1-8)
mkdir -p SO/Raw SO/work "SO/$day"
cp passeditfile.txt "SO/Raw/${flight}_radials.txt"
cp namelist.so SO/work/
(
  cd SO/work
  "$bin/tools/superob/scan_divider" "${flight}_radials" > scan_divider.out
  "$bin/tools/superob/superob_maker" > superob_maker.out
  cat "../$day"/*.so > "$flight.so"
  "$bin/tools/superob/superob_halves" "$flight" > superob_halves.out
  echo "super-observations: $(ls "../$day"/*.swp | wc -l) sweep files, $(wc -l < "$flight.so") super-observations in $(ls "../$day"/*.so | wc -l) files joined in $(pwd)/$flight.so,"
  echo "  split at random into $(wc -l < "$flight.so_ver") in $flight.so_ver and $(wc -l < "$flight.so_ass") in $flight.so_ass"
)
echo "progress file $(pwd)/lastsweep.txt:"
cat lastsweep.txt
echo
# The Fourier first-guess chain on the stand-in files in fourier/: the coefficients expanded
# on the ring grid, put onto the Cartesian grid and rewritten as WIND planes, scored against
# the truth; then grid_exporter exports the analysis named in "infiles" as netCDF.
cmake --build "$bin" -j"$(nproc)" --target coef_expander polar_regridder ruv_rewriter grid_exporter >/dev/null
(
  cd fourier
  "$bin/converters/coef_expander" 1 > coef_expander.out
  "$bin/converters/polar_regridder" > polar_regridder.out
  "$bin/converters/ruv_rewriter" > ruv_rewriter.out
  echo "Fourier first guess: $(pwd)/first_guess_fourier_xy.w (coef_expander 1, polar_regridder, ruv_rewriter)"
  "$bin/test_support/sample_flight/diagnostics/score_wind" first_guess_fourier_xy.w
)
"$bin/converters/grid_exporter" > grid_exporter.out
exported=$(head -n 1 outfiles | sed 's/ *$//')
echo
echo "grid_exporter: $(pwd)/$exported from $(head -n 1 infiles | sed 's/ *$//') (report in grid_exporter.out, header echo in fort.81):"
ncdump -h "$exported"
echo
# The ring analysis last, in the flight directory: the 24-sum ring first pass over the window
# of "jobfile_radar_rt", the Fourier solver with wavenumbers 0 to 4 (coef_expander, which comes
# next in an analyst's chain, takes 0 to 4), and score_ring's table of the rings' wavenumber-0
# tangential wind and of the level wind against the vortex.  A step that fails stops the main
# job with its status (the end of its report shown).
cmake --build "$bin" -j"$(nproc)" --target ring_gridder24_p3 ring_solver24 score_ring >/dev/null
step() {
  local out=$1
  shift
  "$@" > "$out" || { local status=$?; tail -n 5 "$out" >&2; echo "$(basename "$1") failed (status $status; report in $(pwd)/$out)" >&2; exit "$status"; }
}
step ring_gridder24_p3.out "$bin/first_pass/ring/ring_gridder24_p3"
echo "ring_gridder24_p3: $(ls SUMFILE_aft_rt_auto_first SUMFILE_fore_rt_auto_first | tr '\n' ' ')(report in ring_gridder24_p3.out)"
step ring_solver24.out "$bin/solvers/ring/ring_solver24" 4
echo "ring_solver24 4: solution, indexnorm, diverfile and $(sed -n 22p jobfile_radar_fourier | sed 's/ *$//') (report in ring_solver24.out)"
grep -E "HAS CONVERGED|FAILURE TO CONVERGE" ring_solver24.out || true
echo
"$bin/test_support/sample_flight/diagnostics/score_ring" 4
echo
echo "Files in $(pwd): $(ls | tr '\n' ' ')"

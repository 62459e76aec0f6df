#!/usr/bin/env bash
# The main job on a sample flight: builds the suite (Release), writes a synthetic
# tail-radar flight through a storm of known wind into ./sample_flight, runs the Cartesian
# first pass xyz_gridder and the Cartesian wind solver xyz_solver in it, and scores the
# analysed wind (and, beside it, the first guess at the same points) against the flight's
# truth with score_wind; then the leg-profile analysis of each leg, and the storm-centre
# finder stormfix with its legs map.  Options are passed to make_sample_flight (e.g.
# --leg-km 78 --seed 7).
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
cmake --build build/release -j"$(nproc)" --target make_sample_flight xyz_gridder xyz_solver_program score_wind
bin=$PWD/build/release
"$bin/test_support/sample_flight/make_sample_flight" --out sample_flight "$@"
cd sample_flight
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
# leg's azimuth table ("aziradin" or "aziradout") as "aziradinout", the leg first pass
# leg_gridder_p3, then leg_solver IN or OUT for that leg's profile.
cmake --build "$bin" -j"$(nproc)" --target leg_gridder_p3 leg_solver_program >/dev/null
profile_file=$(sed -n 22p jobfile_radar_profile | sed 's/ *$//')
echo
for leg in in out; do
  cp "azirad$leg" aziradinout
  "$bin/first_pass/leg/leg_gridder_p3" > "leg_gridder_p3_$leg.out"
  "$bin/solvers/leg/leg_solver" "$(echo "$leg" | tr a-z A-Z)" > "leg_solver_$leg.out"
  text=$(ls AL*_"$leg"bound_profile.txt)
  echo "leg ${leg}bound: $(pwd)/$text ($(sed -n 14p "$text" | sed 's/^ *//'))"
  # The next leg's run writes these two again: each leg keeps its copy.
  cp "$profile_file" "${profile_file%.w}_${leg}bound.w"
  cp fort.96 "fort.96.${leg}bound"
  echo "  profile wind file $(pwd)/${profile_file%.w}_${leg}bound.w, metric listing $(pwd)/fort.96.${leg}bound"
done
echo
# The storm-centre finder over the flight's window (line 3 of jobfile_radar, its end
# rounded up to the next minute), as an analyst runs it in the flight's directory: a short
# mission id, then the path of the IRIS files and two Returns on standard input (the window
# is placed, the map is looked at).  Without a display it draws no window and waits for
# nothing; the legs map's page "legs_diagram.ps" becomes a PNG through Ghostscript.
cmake --build "$bin" -j"$(nproc)" --target stormfix_program >/dev/null
read -r first last < <(sed -n 3p jobfile_radar)
end_minute=$(( 10#${last:0:2} * 60 + 10#${last:2:2} + 1 ))
end=$(printf '%02d%02d' $(( end_minute / 60 % 24 )) $(( end_minute % 60 )))
printf 'iris/\n\n\n' | env -u DISPLAY "$bin/stormfix/stormfix" short "${first:0:4}" "$end" > stormfix.out
gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=png16m -r72 -sOutputFile=legs_diagram.png legs_diagram.ps
echo "stormfix ${first:0:4}-$end: the legs map $(pwd)/legs_diagram.png (page legs_diagram.ps, report in stormfix.out); radar_legs.dat:"
sed 's/^/  /' radar_legs.dat
echo
echo "Files in $(pwd): $(ls | tr '\n' ' ')"

#!/usr/bin/env bash
# Installs what building, testing and running the suite needs on a Debian machine.
# Idempotent and quick when everything is present: it asks apt only for what is missing.
set -euo pipefail

packages=(
  # The test command builds with both compilers.
  build-essential g++ clang cmake make pkg-config
  # clang's sanitizer runtime (AddressSanitizer, UBSan) is a package of its own.
  libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ccache libx11-dev
  # The readability ratchet of the test command (scripts/tidy.sh, .clang-tidy), and
  # clang-check (clang-tools) and python3, with which it finds where a function ends, and
  # git, with which it finds what changed.
  clang-tidy clang-tools python3 git
  # The raster display's tests: a virtual X server with an 8-bit screen, the display's
  # fonts, injected clicks (XTest), and the TIFF and PROJ tools that check the exports.
  xvfb xfonts-75dpi libxtst-dev libtiff-tools proj-bin
  # The grid viewer: Xt and Motif, and xdotool, which its window tests type and click with.
  libxt-dev libmotif-dev xdotool
  # The PostScript pages of the field plotter and the legs map are checked with Ghostscript.
  ghostscript
  # grid_exporter writes netCDF through libnetcdf; its tests read the files with ncdump.
  libnetcdf-dev netcdf-bin
  # ... and open them with xarray (Debian's python3).
  python3-xarray python3-netcdf4
)
# Benchmarks compare the solver against Eigen's CG.
if [[ "${EYEWALL_WITH_BENCH:-0}" == 1 ]]; then packages+=(libeigen3-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "install.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

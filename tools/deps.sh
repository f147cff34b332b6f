#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if missing.
set -euo pipefail

packages=(
  cmake g++ make clang libclang-rt-14-dev pkg-config python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev liberfa-dev
  qt6-base-dev libjpeg-dev libjpeg-turbo-progs fonts-liberation
  xvfb xauth xdotool x11-apps imagemagick
  swetest swe-basic-data
  libsep-dev wcslib-dev libcfitsio-dev libraw-dev libedit-dev
  qt6-image-formats-plugins
  zlib1g-dev
  # the plate solution: Eigen's QR for the fits; the star catalogue, read at run time
  libeigen3-dev kstars-data
  # the tests read the .wcs files with the field's own tools, and bench/solve_bench compares
  # with its solver (run as programs, never linked)
  astrometry.net astrometry-data-tycho2-10-19 wcslib-tools
  lintian appstream dpkg-dev fakeroot file groff-base man-db libxml2-utils
  # the package's 64 px icon is drawn from its SVG; the desktop entry is validated
  librsvg2-bin desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# No recommends: further font packages would change which font "Courier" resolves to.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

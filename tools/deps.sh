#!/usr/bin/env bash
# Installs the Debian packages this project needs, where they are missing:
#   tools/deps.sh          what building both programs and their Debian package, and running
#                          them, need (tools/start.sh)
#   tools/deps.sh --test   that and what the tests add: clang for the sanitizers and fuzzing,
#                          GoogleTest, Google Benchmark, Xvfb, xdotool and ImageMagick for the
#                          real windows, the reference ephemeris, lintian and the validators
#                          of the package check (tools/test.sh)
#   tools/deps.sh [--test] --list   prints those packages, one a line, and installs nothing
# While another package manager holds dpkg's or apt's lock it waits and says so
# (tools/lib/apt.sh).
set -euo pipefail
here=$(dirname "$0")

build_and_run=(
  libeigen3-dev
  libexif-dev
  cmake g++ make pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins fonts-liberation
  libjpeg-dev liberfa-dev libsep-dev wcslib-dev libcfitsio-dev libraw-dev libedit-dev
  libtiff-dev
  # the package: Debian's build flags and dpkg-shlibdeps, CPack's look at the programs,
  # the 64 px icon drawn from its SVG
  dpkg-dev file librsvg2-bin
)
testing=(
  # the plate solution's star catalogue, read at run time (the package recommends it)
  kstars-data
  # the tests read the .wcs files with the field's own tools, and bench/solve_bench compares
  # with its solver (run as programs, never linked)
  astrometry.net astrometry-data-tycho2-10-19 wcslib-tools
  # fpack, which wrote the tile-compressed FITS seeds of fuzz/corpus/fits_load
  libcfitsio-bin
  clang libclang-rt-14-dev python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev zlib1g-dev libpng-dev libjpeg-turbo-progs
  xvfb xauth xdotool x11-apps imagemagick
  swetest swe-basic-data
  # further fonts: the screen tests run with them too, and must not see them
  fonts-urw-base35 fonts-dejavu-core fonts-noto-mono
  lintian appstream fakeroot groff-base man-db libxml2-utils desktop-file-utils
)

packages=("${build_and_run[@]}")
list=0
for option in "$@"; do
  case "$option" in
    --test) packages+=("${testing[@]}") ;;
    --list) list=1 ;;
    *) echo "usage: tools/deps.sh [--test] [--list]" >&2; exit 2 ;;
  esac
done
if [ "$list" = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# shellcheck source=tools/lib/apt.sh
. "$here/lib/apt.sh"
echo "Installing: ${missing[*]}"
apt_get_waiting update -qq
apt_get_waiting install -y -qq "${missing[@]}" >/dev/null

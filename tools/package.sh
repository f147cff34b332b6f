#!/usr/bin/env bash
# Builds the Debian package from a Release build in build-deb/ and prints the .deb's path.
# JOBS sets the build's parallel jobs (default: all cores). Each stage, and the build's
# progress in steps of a tenth, is told on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's own compiler and linker flags: all hardening, and the source folder mapped to
# "." so that no path of this machine ends up in the programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CFLAGS=$(dpkg-buildflags --get CFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
# The compiler's and CPack's talk is shown only when a step fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
say() { echo "package.sh: $*" >&2; }
failed() { cat "$log" >&2; say "failed: $*"; exit 1; }
step() { "$@" >"$log" 2>&1 || failed "$*"; }
# The build's "[ 42%]" lines, told when they pass the next tenth.
progress() {
  awk '/^\[ *[0-9]+%\]/ { p = substr($0, 2) + 0; if (p >= next_told) { printf "package.sh: built %d %%\n", p > "/dev/stderr"; fflush("/dev/stderr"); next_told = (int(p / 10) + 1) * 10 } }'
}
jobs=${JOBS:-$(nproc)}
say "configuring the Release build in build-deb/"
step cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DMOON_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
say "building with $jobs jobs"
cmake --build build-deb -j "$jobs" 2>&1 | tee "$log" | progress || failed "cmake --build build-deb -j $jobs"
rm -f build-deb/*.deb
say "making the package with cpack"
(cd build-deb && step cpack -G DEB)
ls "$PWD"/build-deb/*.deb

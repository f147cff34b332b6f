#!/usr/bin/env bash
# Builds the Debian package from a Release build in build-deb/ and prints the .deb's path.
# JOBS sets the build's parallel jobs (default: all cores).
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
step() { "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "package.sh: failed: $*" >&2; exit 1; }; }
step cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DMOON_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
step cmake --build build-deb -j "${JOBS:-$(nproc)}"
rm -f build-deb/*.deb
(cd build-deb && step cpack -G DEB)
ls "$PWD"/build-deb/*.deb

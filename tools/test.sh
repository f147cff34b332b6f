#!/usr/bin/env bash
# Sets up this machine, builds everything and runs all tests:
#   1. the unit, whole-session and headless window tests (CTest), the window tests again
#      under two other font configurations,
#   2. the same tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. each fuzz target for a bounded time,
#   4. a real window under Xvfb, driven by xdotool,
#   5. the Debian package from a Release build: lintian, installed, the example run, removed.
# FUZZ_SECONDS sets the time per fuzz target (default 20); SKIP_SANITIZE=1,
# SKIP_FUZZ=1 and SKIP_PACKAGE=1 leave those stages out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash tools/deps.sh --test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"

echo "== build and test"
# The benchmarks are built too (not run), so that none of them falls behind the code.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOON_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The screens must not depend on the machine's other fonts: the window tests again with only
# the Liberation fonts visible, and with "Courier" and "monospace" mapped to other families.
for fonts in liberation-only other-fonts; do
  echo "== window tests with the font configuration $fonts"
  FONTCONFIG_FILE="$root/tests/fonts/$fonts.conf" \
    ctest --test-dir build --output-on-failure -j "$jobs" -L 'window|platefit'
done

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== sanitizer build and test"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMOON_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE nosan
fi

if [ "${SKIP_FUZZ:-0}" != 1 ] && [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzzing"
  bash tools/fuzz.sh "${FUZZ_SECONDS:-20}"
fi

for smoke in tools/xvfb-*.sh; do
  [ -f "$smoke" ] || continue
  echo "== real window under Xvfb: $smoke"
  bash "$smoke" "$root/build"
done

if [ "${SKIP_PACKAGE:-0}" != 1 ]; then
  echo "== Debian package: lintian, install, the dualsight example, removal"
  # package.sh tells its stages and the build's progress as it goes (shown here too).
  progress=$(mktemp)
  JOBS=$jobs bash tools/package.sh 2>&1 >"$progress.deb" | tee "$progress" >&2
  deb=$(cat "$progress.deb")
  for told in "configuring the Release build" "building with $jobs jobs" "built 100 %" "making the package"; do
    grep -q "^package.sh: $told" "$progress" || { echo "tools/package.sh did not tell: $told" >&2; exit 1; }
  done
  rm -f "$progress" "$progress.deb"
  bash tools/package-check.sh "$deb" build-deb
fi
echo "all stages passed"

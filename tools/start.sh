#!/usr/bin/env bash
# Sets up this machine, builds both programs and starts them:
#   tools/start.sh            platefit in its window (when there is a display), then
#                             dualsight on this console
#   tools/start.sh platefit   only platefit
#   tools/start.sh dualsight  only dualsight
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOON_BUILD_TESTS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target platefit dualsight
case "${1:-both}" in
  platefit) exec build-app/platefit/platefit ;;
  dualsight) exec build-app/dualsight/dualsight ;;
  *)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      build-app/platefit/platefit &
    else
      echo "No display: platefit needs one; starting dualsight only." >&2
    fi
    exec build-app/dualsight/dualsight
    ;;
esac

#!/usr/bin/env bash
# Sets up this machine, builds both programs and starts them:
#   tools/start.sh            platefit (the windowed program)
#   tools/start.sh dualsight  the console program
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOON_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target platefit dualsight
case "${1:-platefit}" in
  dualsight) exec build-app/dualsight/dualsight ;;
  *) exec build-app/platefit/platefit ;;
esac

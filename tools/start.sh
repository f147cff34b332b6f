#!/usr/bin/env bash
# Sets up this machine, builds the Debian package of both programs, installs it and starts
# them in the folder this script was called from (where their files are written):
#   tools/start.sh            platefit in its window (when there is a display), then
#                             dualsight on this console
#   tools/start.sh platefit   only platefit
#   tools/start.sh dualsight  only dualsight
# It installs only what building and running need (tools/deps.sh; the tests' tools come
# with tools/test.sh). Installed, both are on the PATH, platefit is in the desktop menu,
# and `man platefit` and `man dualsight` tell how to use them; `sudo dpkg -r moon-parallax`
# removes them. While another package manager is at work, it waits for it and says so.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
. tools/lib/apt.sh
bash tools/deps.sh
deb=$(bash tools/package.sh)
echo "Installing $(basename "$deb") ..."
# Through apt-get, which waits for dpkg's lock; --reinstall takes a rebuilt package of the
# same version too.
apt_get_waiting install -y -qq --reinstall "$deb" >/dev/null
echo "Installed $(basename "$deb")."
cd "$here"
case "${1:-both}" in
  platefit) exec /usr/bin/platefit ;;
  dualsight) exec /usr/bin/dualsight ;;
  *)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      /usr/bin/platefit &
    else
      echo "No display: platefit needs one; starting dualsight only." >&2
    fi
    exec /usr/bin/dualsight
    ;;
esac

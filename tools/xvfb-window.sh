#!/usr/bin/env bash
# Smoke test of a real main window under Xvfb: keys sent by the X server must reach the
# key buffer with their codes, and a screenshot must show what the surface drew.
#   bash tools/xvfb-window.sh <build dir>
set -euo pipefail
build=${1:?usage: xvfb-window.sh <build dir>}
smoke=$build/tests/window/window_smoke
[ -x "$smoke" ] || { echo "xvfb-window: $smoke not built" >&2; exit 1; }

source "$(dirname "$0")/lib/xvfb.sh"
tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  stop_xvfb_and_program
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "xvfb-window: FAILED: $*" >&2
  echo "--- program output" >&2; cat "$tmp/out" >&2 || true
  echo "--- program errors" >&2; tail -20 "$tmp/err" >&2 || true
  exit 1
}

start_xvfb 1024x768x24

"$smoke" >"$tmp/out" 2>"$tmp/err" &
app_pid=$!
for _ in $(seq 150); do
  grep -q '^ready' "$tmp/out" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
  sleep 0.1
done
grep -q '^ready 1024 768$' "$tmp/out" || fail "the window did not come up at the screen size"
xdotool search --name '^window_smoke$' >/dev/null || fail "no window named window_smoke"

# What the surface drew: a light red bar with a yellow outline on black, a green circle.
# The window paints on a timer tick after drawing; a busy machine may need a moment.
pixel() { convert "$tmp/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
for _ in $(seq 50); do
  import -window root "$tmp/shot.png"
  [ "$(pixel 150 150)" = "srgb(252,40,40)" ] && break
  sleep 0.1
done
check_pixel() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1,$2) is $got, expected $3"
}
check_pixel 150 150 "srgb(252,40,40)"
check_pixel 100 100 "srgb(252,252,72)"
check_pixel 300 200 "srgb(252,252,72)"
check_pixel 550 300 "srgb(36,252,36)"
check_pixel 600 600 "srgb(0,0,0)"

# Keys from the X server, with the pointer inside the window.
xdotool mousemove --sync 400 400
xdotool key Left
xdotool key shift+F1
xdotool type a
xdotool key ctrl+a
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Return did not reach the program"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=""
expected=$'key 13\nkey 28\nkey 97\nkey 1\nkey 23'
got=$(grep '^key' "$tmp/out" || true)
[ "$got" = "$expected" ] || fail "key codes were: $(echo $got)"
echo "xvfb-window: passed (keys 13 28 97 1 23 arrived, screenshot shows the surface)"

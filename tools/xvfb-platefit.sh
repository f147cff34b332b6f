#!/usr/bin/env bash
# A whole measurement with the real platefit program on a real X display (Xvfb):
# the synthetic photograph of the walk-through, every question answered by typing into
# the dialog, the three circles fitted with the cursor and page keys, three Returns, a
# saved screen; then the results file is checked and Ctrl+C ends the program. The same
# measurement again under a file size limit leaves the program running and no file.
#   bash tools/xvfb-platefit.sh <build dir>
set -euo pipefail
build=$(cd "${1:?usage: xvfb-platefit.sh <build dir>}" && pwd)
program=$build/platefit/platefit
maker=$build/examples/platefit/make_sky_photo
for f in "$program" "$maker"; do
  [ -x "$f" ] || { echo "xvfb-platefit: $f not built" >&2; exit 1; }
done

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
  echo "xvfb-platefit: FAILED: $*" >&2
  echo "--- program errors" >&2; tail -20 "$tmp/err" >&2 || true
  if [ -n "$xvfb_pid" ]; then import -window root "$tmp/failed.png" 2>/dev/null &&
    cp "$tmp/failed.png" /tmp/xvfb-platefit-failed.png && echo "screen: /tmp/xvfb-platefit-failed.png" >&2
  fi
  exit 1
}

# The photograph and the true positions of its objects.
(cd "$tmp" && "$maker" sky.jpg >"$tmp/sky.txt") || fail "make_sky_photo failed"
object() { awk -v n="$1" '$1 == n { print $'"$2"' }' "$tmp/sky.txt"; }

start_xvfb 1280x1024x24

(cd "$tmp" && exec "$program") >"$tmp/out" 2>"$tmp/err" &
app_pid=$!
# The pointer rests in the middle of the screen: over the dialog while one is open,
# over the main window otherwise.
xdotool mousemove --sync 640 512

# The dialog speaks its question's language: "Input" for the language question, asked in
# English, then "Eingabe" in this German session.
dialog_shown() { xdotool search --onlyvisible --name '^(Eingabe|Input)$' >/dev/null 2>&1; }
# The dialog's X window is made anew for every question: an answer waits for a window
# other than the one of the previous answer, so that none is typed before its question.
current_dialog() { xdotool search --onlyvisible --name '^(Eingabe|Input)$' 2>/dev/null | head -1 || true; }
answered=""
answer() {
  local text=$1 id=""
  for _ in $(seq 150); do
    id=$(current_dialog)
    [ -n "$id" ] && [ "$id" != "$answered" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the answer '$text'"
    sleep 0.1
  done
  [ -n "$id" ] && [ "$id" != "$answered" ] || fail "no question came for the answer '$text'"
  # The offered text is selected: typing replaces it.
  xdotool key --clearmodifiers ctrl+a
  if [ -n "$text" ]; then xdotool type --delay 15 -- "$text"; fi
  xdotool key Return
  answered=$id
}

# The language question comes first, in English: its dialog is "Input".
for _ in $(seq 150); do
  xdotool search --onlyvisible --name '^Input$' >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the first question"
  sleep 0.1
done
xdotool search --onlyvisible --name '^Input$' >/dev/null 2>&1 || fail "the language question's dialog is not \"Input\""

# The circles, in displayed pixels of the half-size picture.
press() { xdotool key --delay 12 --repeat "$2" "$1"; }
fit() {
  local x=$1 y=$2 r=$3 s n
  for s in 16 8 4 2 1; do
    n=$(( (cx - x) / s )); if [ "$n" -gt 0 ]; then press Left "$n"; cx=$((cx - n * s)); fi
    n=$(( (x - cx) / s )); if [ "$n" -gt 0 ]; then press Right "$n"; cx=$((cx + n * s)); fi
    n=$(( (cy - y) / s )); if [ "$n" -gt 0 ]; then press Up "$n"; cy=$((cy - n * s)); fi
    n=$(( (y - cy) / s )); if [ "$n" -gt 0 ]; then press Down "$n"; cy=$((cy + n * s)); fi
    if [ "$s" -gt 1 ]; then press minus 1; fi
  done
  if [ "$r" -gt "$cr" ]; then press Prior $((r - cr)); fi
  if [ "$r" -lt "$cr" ]; then press Next $((cr - r)); fi
  cr=$r
  press plus 4
}
half() { awk -v v="$1" 'BEGIN { printf "%d", (v / 2 >= 0 ? int(v / 2 + 0.5) : -int(-v / 2 + 0.5)) }'; }
sx=$(half "$(object Saturn 4)"); sy=$(half "$(object Saturn 7)")
rx=$(half "$(object Regulus 4)"); ry=$(half "$(object Regulus 7)")
mx=$(half "$(object Moon 4)"); my=$(half "$(object Moon 7)")

# Every question answered, the three circles fitted, each confirmed with Return.
measure() {
  answered=""
  for a in g j "Observatory" "Hamburg" "53.55" "10" 3 5 2009 20.00 p Saturn s Regulus \
           sky.jpg 2 0 0; do
    answer "$a"
  done
  sleep 0.5
  dialog_shown && fail "a question more than expected is open"
  step=16; cx=100; cy=100; cr=15
  fit "$sx" "$sy" 3
  press Return 1
  cx=$((cx + 50))
  fit "$rx" "$ry" 3
  press Return 1
  cr=$((cr + 30))
  fit "$mx" "$my" 11
  press Return 1
}
measure

results="$tmp/Hamburg(Observatory)030520092000UT.txt"
for _ in $(seq 100); do
  [ -s "$results" ] && break
  sleep 0.1
done
[ -s "$results" ] || fail "no results file appeared (looked for $(basename "$results"))"
sleep 0.3
press s 1

# The results file: 29 lines and the tangent-plane section's 16 (the clock line with them), in CR LF,
# Windows code page.
[ "$(wc -l <"$results")" -eq 45 ] || fail "the results file has $(wc -l <"$results") lines"
[ "$(grep -c $'\r$' "$results")" -eq 45 ] || fail "the lines do not end in CR LF"
text=$(iconv -f CP1252 -t UTF-8 "$results" | tr -d '\r')
line() { sed -n "$1p" <<<"$text"; }
expect_line() { [ "$(line "$1")" = "$2" ] || fail "line $1 is '$(line "$1")', expected '$2'"; }
expect_line 1 "Observer                 : Observatory"
expect_line 2 "Location                 : Hamburg"
expect_line 3 "Position of the location : geogr. latitude  =  53.550°"
expect_line 5 "Time of Observation      : 05/03/2009, 20.00 UT"
expect_line 8 "     Saturn: alpha = 166.9832°, delta =  7.9741°"
expect_line 9 "    Regulus: alpha = 152.1025°, delta = 11.9632°"
expect_line 14 "x = $(printf '%4d' $((sx * 2))), y = $(printf '%4d' $((sy * 2)))"
expect_line 17 "Mond"
expect_line 30 ""
expect_line 31 " Auswertung in der Tangentialebene:"
expect_line 33 "$(printf '%40s x = %9s, y = %9s' 'Saturn :' "$((sx * 2)).00" "$((sy * 2)).00")"
# The FITS header beside it: 80-column cards in blocks of 2880 bytes.
wcs="${results%.txt}.wcs"
[ -s "$wcs" ] || fail "no .wcs header beside the results file"
[ $(( $(stat -c %s "$wcs") % 2880 )) -eq 0 ] || fail "the .wcs header is not in blocks of 2880 bytes"
head -c 80 "$wcs" | grep -q "^SIMPLE  =                    T" || fail "the .wcs header does not start with SIMPLE"

# The derived Moon against the true topocentric Moon of the photograph.
error=$(python3 - "$(line 29)" "$(object Moon 13)" "$(object Moon 17)" <<'EOF'
import math, re, sys
line, ra_true, dec_true = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
m = re.search(r"alpha = +(\d+)h(\d+)min([\d.]+)s, delta = (-?) *(\d+)°(\d+)'(\d+)\"\.(\d+)", line)
if not m:
    sys.exit("no Moon position in: " + line)
ra = (int(m[1]) + int(m[2]) / 60 + float(m[3]) / 3600) * 15
dec = int(m[5]) + int(m[6]) / 60 + (int(m[7]) + int(m[8]) / 1000) / 3600
dec = -dec if m[4] else dec
r = math.radians
c = (math.sin(r(dec)) * math.sin(r(dec_true)) +
     math.cos(r(dec)) * math.cos(r(dec_true)) * math.cos(r(ra - ra_true)))
print("%.4f" % math.degrees(math.acos(min(1.0, c))))
EOF
) || fail "cannot read the Moon's position: $error"
awk -v e="$error" 'BEGIN { exit !(e < 0.05) }' || fail "the Moon is $error degrees from its true place"

# The screen picture goes into the current folder, where the results file is, never
# beside the program.
for _ in $(seq 50); do
  [ -s "$tmp/platefit01.bmp" ] && break
  sleep 0.1
done
[ -s "$tmp/platefit01.bmp" ] || fail "\"s\" saved no screen picture in the current folder"
[ -e "$build/platefit/platefit01.bmp" ] && fail "\"s\" wrote beside the program"

xdotool key ctrl+c
for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+C did not end the program"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=""

# Under a file size limit smaller than the results file the write fails like one on a
# full disk (a message box): the program goes on, and the folder holds no results file
# and no temporary file, only the picture.
limited=$tmp/limited
mkdir "$limited"
cp "$tmp/sky.jpg" "$limited/"
(cd "$limited" && exec prlimit --fsize=1024 "$program") >"$tmp/out" 2>"$tmp/err" &
app_pid=$!
measure
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at the results file under a file size limit"
[ "$(ls -A "$limited")" = "sky.jpg" ] || fail "under a file size limit the folder holds: $(ls -A "$limited")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "xvfb-platefit: passed (18 answers, 3 circles fitted by keys, results file checked," \
     "Moon $error degrees from its true place, screen saved in the current folder, Ctrl+C ended" \
     "the program; under a file size limit the program went on and left no file)"

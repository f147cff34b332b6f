#!/usr/bin/env bash
# Checks the Debian package as a user's machine gets it:
#   1. lintian finds no error and no warning (run as an unprivileged user);
#   2. nothing in it names a folder of this machine, no program has a run path, the manual
#      pages render without warnings, the desktop entry and AppStream metadata validate;
#   3. installed with dpkg, both programs answer --version without a display, the
#      dualsight example run from a scratch folder writes the example's report byte for
#      byte and the same console output as the program of the build, and the installed
#      README's dualsight examples run as they stand and print the closing lines it shows;
#   4. dpkg -r and dpkg -P leave none of its files behind.
# When the package was installed before, the checked one is installed again at the end.
#   bash tools/package-check.sh <package.deb> <build folder whose dualsight it is compared with>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "${1:?usage: package-check.sh <package.deb> <build folder>}")
build=$(realpath "${2:?usage: package-check.sh <package.deb> <build folder>}")
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
# $sudo, and dpkg_waiting: dpkg after another package manager has let go of its locks.
. "$root/tools/lib/apt.sh"
dpkg_waiting() { wait_for_package_locks && $sudo dpkg "$@"; }

tmp=$(mktemp -d)
installed_here=0
cleanup() {
  [ "$installed_here" = 0 ] || dpkg_waiting -P "$package" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
status_of() { dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true; }

echo "package-check: $(basename "$deb"), $(stat -c %s "$deb") bytes," \
  "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

# 1. lintian, and the dependencies named by hand
dpkg-deb -f "$deb" Depends | grep -q "fonts-liberation" || fail "the package does not depend on fonts-liberation"
[ "$(dpkg-deb -f "$deb" Suggests)" = "astrometry.net, astrometry-data-tycho2-10-19" ] ||
  fail "the package does not suggest astrometry.net and its index files (blind solving)"
# lintian, which warns when it runs as root: as an unprivileged user where there is one
# (on a copy that user can read), else with that one line left out.
if [ "$(id -u)" -eq 0 ] && id -u nobody >/dev/null 2>&1 && command -v runuser >/dev/null; then
  mkdir -m 0755 "$tmp/lint"
  install -m 0644 "$deb" "$tmp/lint/"
  install -d -m 0700 -o nobody "$tmp/lint/home"
  chmod 0711 "$tmp"
  (cd "$tmp/lint" && runuser -u nobody -- env HOME="$tmp/lint/home" TMPDIR="$tmp/lint/home" \
     lintian --fail-on error,warning "$tmp/lint/$(basename "$deb")") ||
    fail "lintian reports errors or warnings"
else
  status=0
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.out" 2>&1 || status=$?
  grep -v '^running with root privileges is not recommended!$' "$tmp/lintian.out" || true
  [ "$status" = 0 ] || fail "lintian reports errors or warnings"
fi

# 2. the contents
dpkg-deb -x "$deb" "$tmp/tree"
for f in usr/bin/dualsight usr/bin/platefit usr/libexec/moon-parallax/moon-parallax-decoder \
         usr/share/man/man1/dualsight.1.gz \
         usr/share/man/man1/platefit.1.gz usr/share/doc/$package/copyright \
         usr/share/doc/$package/changelog.gz usr/share/doc/$package/README.md \
         usr/share/doc/$package/examples/dualsight/answers.txt \
         "usr/share/doc/$package/examples/dualsight/Kiel(C. Meier)030520092000UT.txt" \
         "usr/share/doc/$package/examples/dualsight/Windhoek(D. Nkosi)030520092000UT.txt" \
         usr/share/doc/$package/examples/dualsight/kiel-2009-05-03.jpg \
         usr/share/doc/$package/examples/dualsight/windhoek-2009-05-03.jpg \
         usr/share/doc/$package/examples/platefit/hamburg-2009-05-03.jpg; do
  [ -f "$tmp/tree/$f" ] || fail "$f missing"
done
desktop=$(find "$tmp/tree/usr/share/applications" -name '*.desktop')
metainfo=$(find "$tmp/tree/usr/share/metainfo" -name '*.metainfo.xml')
icon=$(sed -n 's/^Icon=//p' "$desktop")
for f in "usr/share/icons/hicolor/scalable/apps/$icon.svg" "usr/share/icons/hicolor/64x64/apps/$icon.png"; do
  [ -f "$tmp/tree/$f" ] || fail "icon $f missing"
done
[ "$(file -b "$tmp/tree/usr/share/icons/hicolor/64x64/apps/$icon.png" | cut -d, -f2)" = " 64 x 64" ] ||
  fail "the PNG icon is not 64 x 64 pixels"
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null || fail "AppStream metadata"
# The source and build folders must not appear anywhere, compressed files included.
while IFS= read -r -d '' f; do
  for folder in "$root" "$build" "$(dirname "$deb")"; do
    case "$f" in
      *.gz) zcat "$f" | grep -qF "$folder" && fail "${f#"$tmp"/tree/} names $folder" ;;
      *) grep -qF "$folder" "$f" && fail "${f#"$tmp"/tree/} names $folder" ;;
    esac
  done
done < <(find "$tmp/tree" -type f -print0)
for program in "$tmp"/tree/usr/bin/* "$tmp"/tree/usr/libexec/moon-parallax/*; do
  if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then fail "$program has a run path"; fi
done
for page in "$tmp"/tree/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$tmp/man.err" >/dev/null
  [ ! -s "$tmp/man.err" ] || fail "$(basename "$page"): $(cat "$tmp/man.err")"
done

# 3. installed
was_installed=0
[ "$(status_of | cut -c1-2)" != ii ] || was_installed=1
installed_here=1
dpkg_waiting -i "$deb" >/dev/null
[ "$(status_of | cut -c1-2)" = ii ] || fail "dpkg -i left the status $(status_of)"
dpkg-query -L "$package" >"$tmp/owned"
cd "$tmp"
[ "$(command -v platefit)" = /usr/bin/platefit ] && [ "$(command -v dualsight)" = /usr/bin/dualsight ] ||
  fail "the installed programs are not the ones found on PATH"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= platefit --version </dev/null) ||
  fail "platefit --version without a display: status $?"
[ "$out" = "platefit $version" ] || fail "platefit --version printed '$out'"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= platefit --no-such-option >"$tmp/out" 2>"$tmp/err"
status=$?
set -e
[ "$status" = 2 ] && [ ! -s "$tmp/out" ] && [ "$(wc -l <"$tmp/err")" = 1 ] ||
  fail "platefit --no-such-option: status $status, '$(cat "$tmp/out" "$tmp/err")'"
out=$(dualsight --version </dev/null) || fail "dualsight --version: status $?"
[ "$out" = "dualsight $version" ] || fail "dualsight --version printed '$out'"
examples=/usr/share/doc/$package/examples/dualsight
report="Kiel+Windhoek(4)35200920.00UT.txt"
mkdir "$tmp/installed" "$tmp/built"
(cd "$tmp/installed" && dualsight <"$examples/answers.txt" >../installed.out) ||
  fail "the installed dualsight ended the example with status $?"
(cd "$tmp/built" && "$build/dualsight/dualsight" <"$root/examples/dualsight/answers.txt" >../built.out) ||
  fail "the built dualsight ended the example with status $?"
cmp "$tmp/installed/$report" "$root/examples/dualsight/$report" ||
  fail "the installed dualsight's report differs from the example's"
[ "$(ls -A "$tmp/installed")" = "$report" ] || fail "the example wrote more than its report: $(ls -A "$tmp/installed")"
cmp "$tmp/installed.out" "$tmp/built.out" || fail "the installed dualsight's console output differs from the build's"
# The installed README's dualsight examples, typed as they stand (continued lines joined),
# run after the set-up; where the README shows their closing lines, the output has them.
readme=/usr/share/doc/$package/README.md
awk '/^ +cd "\$\(mktemp -d\)" && dualsight/ { command = ""; joining = 1 }
     joining { line = $0; sub(/^ +/, "", line); more = sub(/ *\\$/, " ", line); command = command line
               if (!more) { print command; joining = 0 } }' "$readme" >"$tmp/readme-commands"
mkdir "$tmp/readme-tmp"
examples_run=0
while IFS= read -r command; do
  examples_run=$((examples_run + 1))
  (cd "$tmp" && TMPDIR="$tmp/readme-tmp" bash -c "$command" </dev/null >>"$tmp/readme.out" 2>&1) ||
    fail "the README's example ended with status $?: $command"
done <"$tmp/readme-commands"
[ "$examples_run" -ge 2 ] || fail "the README shows $examples_run dualsight examples, expected the dialogue and the two files"
grep -E '^ +method [34]: rMoon = ' "$readme" | sed 's/^ *//' >"$tmp/readme-shown"
[ -s "$tmp/readme-shown" ] || fail "the README shows no closing lines of the two-file example"
while IFS= read -r shown; do
  grep -qxF "$shown" "$tmp/readme.out" || fail "the README's example does not print: $shown"
done <"$tmp/readme-shown"

# 4. removed and purged
dpkg_waiting -r "$package" >/dev/null
while IFS= read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "dpkg -r left $f"
done <"$tmp/owned"
# Without conffiles dpkg -r removes the package whole; -P takes whatever it kept.
[ -z "$(status_of)" ] || dpkg_waiting -P "$package" >/dev/null
installed_here=0
case "$(status_of)" in "" | un* | pn*) ;; *) fail "dpkg -P left the status $(status_of)" ;; esac
[ ! -e "/usr/share/doc/$package" ] || fail "/usr/share/doc/$package is left"
left=$(find /usr /etc /var/lib/dpkg/info -path /usr/local -prune -o \( -name "$package*" -o -name "*$icon*" \
        -o -name 'platefit*' -o -name 'dualsight*' \) -print 2>/dev/null || true)
[ -z "$left" ] || fail "left behind: $left"
if [ "$was_installed" = 1 ]; then
  dpkg_waiting -i "$deb" >/dev/null
fi
echo "package-check: lintian clean, installed, example report identical, the README's examples run," \
  "removed and purged without a trace"

#!/usr/bin/env bash
# tools/deps.sh: what tools/start.sh installs (building and running) holds none of the
# tests' tools, the tests' list holds all of it, and every package of both lists is
# installed here; tools/start.sh asks for the first list only, tools/test.sh for both.
#   bash deps_split.sh <source folder>
set -euo pipefail
source_dir=${1:?usage: deps_split.sh <source folder>}
fail() {
  echo "deps_split: FAILED: $*" >&2
  exit 1
}
build=$(bash "$source_dir/tools/deps.sh" --list)
all=$(bash "$source_dir/tools/deps.sh" --test --list)
[ -n "$build" ] || fail "an empty list for building and running"
for tool in clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev \
            xvfb xdotool imagemagick lintian appstream swetest; do
  ! grep -qxF "$tool" <<<"$build" || fail "building and running ask for the test tool $tool"
  grep -qxF "$tool" <<<"$all" || fail "the tests' list lacks $tool"
done
for needed in cmake g++ qt6-base-dev qt6-qpa-plugins fonts-liberation dpkg-dev; do
  grep -qxF "$needed" <<<"$build" || fail "building and running lack $needed"
done
while IFS= read -r p; do
  grep -qxF "$p" <<<"$all" || fail "the tests' list lacks $p of building and running"
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fail "$p is not installed"
done <<<"$build"
while IFS= read -r p; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fail "$p is not installed"
done <<<"$all"
grep -qx 'bash tools/deps.sh' "$source_dir/tools/start.sh" || fail "tools/start.sh does not install the first list"
grep -qx 'bash tools/deps.sh --test' "$source_dir/tools/test.sh" || fail "tools/test.sh does not install both lists"
bash "$source_dir/tools/deps.sh" --no-such-option 2>/dev/null && fail "an unknown option was taken"
echo "deps_split: $(wc -l <<<"$build") packages to build and run, $(wc -l <<<"$all") with the tests', all installed"

#!/usr/bin/env bash
# tools/lib/apt.sh waits while another process holds a package manager's lock, says who
# holds it, goes on when it is free, and gives up with a message when the time is up.
# Played on a lock file of its own, held with flock(1), never on dpkg's.
#   bash package_lock_wait.sh <source folder>
set -euo pipefail
source_dir=${1:?usage: package_lock_wait.sh <source folder>}
tmp=$(mktemp -d)
holder=""
# The holder lets go when the file "release" appears.
cleanup() {
  touch "$tmp/release"
  [ -z "$holder" ] || wait "$holder" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "package_lock_wait: FAILED: $*" >&2
  exit 1
}
lock=$tmp/lock-frontend
touch "$lock"
# Starts a process that holds the lock until "release" appears; waits until it has it.
hold() {
  rm -f "$tmp/release"
  flock "$lock" bash -c "while [ ! -e '$tmp/release' ]; do sleep 0.1; done" &
  holder=$!
  for _ in $(seq 100); do
    grep -q " $holder " /proc/locks && return 0
    sleep 0.05
  done
  fail "the lock was not taken"
}
waiting() {
  MOON_PACKAGE_LOCKS="$tmp/unused $lock" MOON_LOCK_TIMEOUT=$1 \
    bash -c ". '$source_dir/tools/lib/apt.sh' && wait_for_package_locks && echo went-on"
}

# A free lock: on at once, nothing said.
out=$(waiting 5 2>&1)
[ "$out" = went-on ] || fail "a free lock: '$out'"

# A held lock: it says who holds it, and goes on only once the holder has let go.
hold
waiting 60 >"$tmp/out" 2>"$tmp/err" &
waiter=$!
for _ in $(seq 100); do
  [ -s "$tmp/err" ] && break
  sleep 0.05
done
grep -q "^Waiting for another package manager to finish: $lock is held by process $holder (flock)" "$tmp/err" ||
  fail "no word while waiting: '$(cat "$tmp/err")'"
kill -0 "$waiter" 2>/dev/null || fail "it went on while the lock was held: '$(cat "$tmp/out")'"
[ ! -s "$tmp/out" ] || fail "it went on while the lock was held: '$(cat "$tmp/out")'"
touch "$tmp/release"
wait "$holder"
holder=""
wait "$waiter" || fail "the wait failed after the lock was let go: '$(cat "$tmp/err")'"
[ "$(cat "$tmp/out")" = went-on ] || fail "it did not go on: '$(cat "$tmp/out")'"
grep -q "^The package manager is free again; going on.$" "$tmp/err" || fail "no word on going on"

# Held past the time: a failure that says what to do.
hold
status=0
waiting 1 >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 1 ] || fail "the time ran out with status $status"
[ ! -s "$tmp/out" ] || fail "it went on although the lock stayed held"
grep -q "^Another package manager still works after 1 s ($lock is held by process $holder (flock)); let it finish, then run this again.$" \
  "$tmp/err" || fail "no reason when the time ran out: '$(cat "$tmp/err")'"
echo "package_lock_wait: a free lock, a lock let go while waiting and a lock held past the time behave"

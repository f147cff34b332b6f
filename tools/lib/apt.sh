# Sourced by the scripts that call apt-get or dpkg. Another package manager (a software
# centre, unattended-upgrades, a second apt-get) holds dpkg's and apt's locks while it
# works; instead of failing on them, the calls here wait for them and say so.
#   MOON_LOCK_TIMEOUT   seconds to wait for the locks (default 600)
#   MOON_PACKAGE_LOCKS  the lock files watched (default: dpkg's and apt's own)
# Sets $sudo to "sudo" unless running as root.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
: "${MOON_LOCK_TIMEOUT:=600}"
: "${MOON_PACKAGE_LOCKS:=/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# The process that holds a lock on the file (from /proc/locks: its number, then its
# name when it can be seen), or nothing when none does.
package_lock_holder() {
  local inode pid name
  inode=$(stat -c %i "$1" 2>/dev/null) || return 0
  # "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiting requests carry "->".
  pid=$(awk -v inode="$inode" '$2 != "->" { n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' \
          /proc/locks 2>/dev/null)
  [ -n "$pid" ] || return 0
  name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
  if [ -n "$name" ]; then echo "process $pid ($name)"; else echo "process $pid"; fi
}

# Waits until none of the lock files is held, at most MOON_LOCK_TIMEOUT seconds, saying
# on standard error who holds which and, every 30 seconds, that it still waits. Fails
# with a message when the time is up.
wait_for_package_locks() {
  local waited=0 told=-30 lock holder busy
  while :; do
    busy=""
    for lock in $MOON_PACKAGE_LOCKS; do
      holder=$(package_lock_holder "$lock")
      if [ -n "$holder" ]; then
        busy="$lock is held by $holder"
        break
      fi
    done
    if [ -z "$busy" ]; then
      [ "$told" -lt 0 ] || echo "The package manager is free again; going on." >&2
      return 0
    fi
    if [ "$waited" -ge "$MOON_LOCK_TIMEOUT" ]; then
      echo "Another package manager still works after ${MOON_LOCK_TIMEOUT} s ($busy);" \
           "let it finish, then run this again." >&2
      return 1
    fi
    if [ $((waited - told)) -ge 30 ]; then
      echo "Waiting for another package manager to finish: $busy" \
           "(up to $((MOON_LOCK_TIMEOUT - waited)) s more)." >&2
      told=$waited
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

# apt-get with its arguments, after the locks are free; apt-get itself waits for dpkg's
# lock as long again should another package manager take it in between.
apt_get_waiting() {
  wait_for_package_locks || return 1
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$MOON_LOCK_TIMEOUT" "$@"
}

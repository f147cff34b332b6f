#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for a bounded time,
# all targets at once:
#   bash tools/fuzz.sh [seconds per target]      (default 20; e.g. 3600 for a long run)
#   bash tools/fuzz.sh --long                    each target for 10 M executions or 30
#                                                minutes, whichever comes first (not in CI)
# Every target first replays its seeds (fuzz/corpus/<target>) and the inputs of crashes
# found before (fuzz/regressions/<target>), then mutates from there. New inputs are kept
# in build-fuzz/work/<target>, a crash in build-fuzz/crashes/<target>. Prints the
# executions of each target and exits non-zero when any target crashed or broke a property.
# The build uses JOBS compile jobs (default: all cores). /dev/shm is left as it was found.
# FUZZ_TARGETS="a b" builds and runs only the named targets (the names as in
# build-fuzz/fuzz-targets.txt, e.g. FUZZ_TARGETS="results_set fits_file" bash tools/fuzz.sh --long);
# a name that is not a target is refused.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-20}
runs=-1  # executions per target; -1: no limit
if [ "$seconds" = --long ]; then
  seconds=1800
  runs=10000000
fi
build=$root/build-fuzz
jobs=${JOBS:-$(nproc)}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

mkdir -p "$build"

# clang's OpenMP runtime (linked through LibRaw) registers each process that starts it as
# /dev/shm/__KMP_REGISTERED_LIB_<pid> and removes the entry when the process ends through
# exit; a process ended by a crash (the decoder helper on a hostile file, a target that
# found a fault) leaves it. Entries of such ended processes that were not there before
# are removed at the end; any other new entry is named.
shm_before=$(mktemp)
ls -A /dev/shm | sort >"$shm_before"
restore_shm() {
  local name pid removed=0
  while IFS= read -r name; do
    case "$name" in
      __KMP_REGISTERED_LIB_*)
        pid=${name#__KMP_REGISTERED_LIB_}
        pid=${pid%%_*}  # the name may go on with _<uid>
        if [ -n "$pid" ] && [ ! -e "/proc/$pid" ]; then
          rm -f "/dev/shm/$name"
          removed=$((removed + 1))
        fi
        ;;
    esac
  done < <(ls -A /dev/shm | sort | comm -13 "$shm_before" -)
  [ "$removed" -eq 0 ] || echo "/dev/shm: removed $removed OpenMP registrations of crashed processes"
  local left
  left=$(ls -A /dev/shm | sort | comm -13 "$shm_before" -)
  [ -z "$left" ] || echo "/dev/shm: new entries left: $left"
  rm -f "$shm_before"
}
trap restore_shm EXIT
quiet() {  # runs a build step, showing its output only when it fails
  if ! "$@" >"$build/step.log" 2>&1; then
    tail -n 60 "$build/step.log"
    echo "fuzz build failed: $*"
    exit 1
  fi
}
quiet env CC=clang CXX=clang++ cmake -S . -B "$build" -DMOON_BUILD_FUZZ=ON -DMOON_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
mapfile -t targets < <(grep -v '^$' "$build/fuzz-targets.txt")
if [ -n "${FUZZ_TARGETS:-}" ]; then
  chosen=()
  for name in $FUZZ_TARGETS; do
    if ! printf '%s\n' "${targets[@]}" | grep -qxF -- "$name"; then
      echo "fuzz.sh: no fuzz target $name (targets: ${targets[*]})" >&2
      exit 2
    fi
    chosen+=("$name")
  done
  targets=("${chosen[@]}")
fi
quiet cmake --build "$build" -j "$jobs" $(printf -- '--target fuzz_%s ' "${targets[@]}")

run_target() {
  local name=$1 exe=$build/fuzz/fuzz_$1 work=$build/work/$1 crashes=$build/crashes/$1
  local log=$build/logs/$1.log
  mkdir -p "$work" "$crashes" "$(dirname "$log")"
  : >"$log"
  local regressions=()
  if [ -d "fuzz/regressions/$name" ]; then
    mapfile -t regressions < <(find -L "fuzz/regressions/$name" -type f | sort)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    "$exe" -rss_limit_mb=4096 "${regressions[@]}" >>"$log" 2>&1 || return 1
  fi
  # The picture targets allocate up to 1 GiB for a picture that passes the size limits.
  "$exe" -max_total_time="$seconds" -runs="$runs" -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$name" >>"$log" 2>&1
}

declare -A pids
for name in "${targets[@]}"; do
  run_target "$name" &
  pids[$name]=$!
done

failed=0
printf '%-20s %14s %9s  %s\n' target executions features result
for name in "${targets[@]}"; do
  status=0
  wait "${pids[$name]}" || status=$?
  log=$build/logs/$name.log
  # A target that failed on its regressions has no figures: its row still comes.
  done_runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
  if [ "$status" -eq 0 ]; then
    printf '%-20s %14s %9s  %s\n' "$name" "${done_runs:-0}" "${features:-?}" ok
  else
    failed=1
    printf '%-20s %14s %9s  %s\n' "$name" "${done_runs:-?}" "${features:-?}" "FAILED (log: $log)"
    grep -E 'property broken|ERROR:|runtime error|SUMMARY|Test unit written' "$log" | head -8 | sed 's/^/    /'
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found a fault; keep the input from build-fuzz/crashes/<target> in fuzz/regressions/<target>"
  exit 1
fi
echo "fuzzing: no crash and no broken property in $seconds s per target"

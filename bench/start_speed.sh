#!/usr/bin/env bash
# The cost of starting a show executable, against a program that links nothing measured in the
# same run (build/bench/link_nothing): the median wall time of RUNS runs each of
# `scrollshow --version`, a one-second headless run of scrollshow and the reference, taken in
# turn, and the first two less the reference (docs/performance.md).
#   bench/start_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 41)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-41}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

time_us() {  # COMMAND...: the wall microseconds of one run, its output dropped
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
for _ in $(seq "$runs"); do
  time_us "$build_dir/bench/link_nothing" >>"$work/nothing"
  time_us "$build_dir/scrollshow" --version >>"$work/version"
  time_us "$build_dir/scrollshow" --headless --max-time 1s --text-dump=none >>"$work/second"
done
median_ms() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.2f", $1 / 1000 }'; }
nothing=$(median_ms "$work/nothing")
for kind in version second; do
  ms=$(median_ms "$work/$kind")
  label=$([ "$kind" = version ] && echo "--version" || echo "a one-second headless run")
  printf 'start-up, %s: %s ms, %s ms more than a program that links nothing (%s ms); libraries loaded: %d\n' \
    "$label" "$ms" "$(echo "$ms - $nothing" | bc -l | awk '{ printf "%.2f", $1 }')" "$nothing" \
    "$(ldd "$build_dir/scrollshow" | wc -l)"
done

#!/usr/bin/env bash
# The cost of starting a show executable, against a program that links nothing measured in the
# same run (build/bench/link_nothing): the median wall time of RUNS runs each of
# `scrollshow --version`, a one-second headless run of scrollshow and the reference, taken in
# turn, and the first two less the reference (docs/performance.md). Where perf can count, the
# same three again as the means of `perf stat -r RUNS` with their page faults: on a shared
# machine these vary less than the medians of single wall times.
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

command -v perf >/dev/null && perf stat -r 1 true >/dev/null 2>&1 || exit 0
perf_figures() {  # COMMAND...: "MEAN_MS FAULTS"
  perf stat -r "$runs" -e page-faults "$@" 2>&1 >/dev/null |
    awk '/page-faults/ { gsub(",", "", $1); faults = $1 }
         /seconds time elapsed/ { ms = $1 * 1000 } END { printf "%.2f %s\n", ms, faults }'
}
read -r nothing_ms nothing_faults < <(perf_figures "$build_dir/bench/link_nothing")
read -r version_ms version_faults < <(perf_figures "$build_dir/scrollshow" --version)
read -r second_ms second_faults < <(perf_figures "$build_dir/scrollshow" --headless --max-time 1s --text-dump=none)
more() { echo "$1 - $nothing_ms" | bc -l | awk '{ printf "%.2f", $1 }'; }
printf 'perf stat -r %d, mean wall time: a program that links nothing %s ms (%s page faults); --version %s ms, %s ms more (%s page faults); a one-second headless run %s ms, %s ms more (%s page faults)\n' \
  "$runs" "$nothing_ms" "$nothing_faults" "$version_ms" "$(more "$version_ms")" "$version_faults" \
  "$second_ms" "$(more "$second_ms")" "$second_faults"

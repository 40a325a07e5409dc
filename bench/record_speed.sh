#!/usr/bin/env bash
# How fast --record writes every frame of a whole show, on a given set of cores, against the
# floor measured in the same run on the same cores: build/bench/record_floor deflating the same
# frames once at level 1 and writing each to a file. Prints, for each show, the median of RUNS
# runs (recording and floor alternating) of the frames per wall second of both, the recording's
# time as a multiple of the floor's, the mean size of a frame file and the load average
# (docs/performance.md).
#   bench/record_speed.sh [BUILD_DIR] [RUNS] [CORES]     (defaults build, 5 and 0,1)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
cores=${3:-0,1}
work=$(mktemp -d "${RECORD_SPEED_DIR:-${TMPDIR:-/tmp}}/record_speed.XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow]="20s:esc" [scrollshow-demo]="20s:esc"
                 [zoomshow]="0:y,0:2,0:7,20000:space")
median() { sort -g | sed -n "$(( (runs + 1) / 2 ))p"; }

for show in scrollshow scrollshow-demo zoomshow; do
  rates=() floors=() ratios=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/frames" "$work/floor"
    start=$(date +%s.%N)
    taskset -c "$cores" "$build_dir/$show" --headless --keys "${keys[$show]}" \
      --record "$work/frames" --text-dump=none
    end=$(date +%s.%N)
    frames=$(find "$work/frames" -name '*.png' | wc -l)
    rate=$(echo "$frames / ($end - $start)" | bc -l)
    floor=$(taskset -c "$cores" "$build_dir/bench/record_floor" "$work/frames" "$work/floor" |
            sed -n 's/.*: \([0-9.]*\) frames\/s$/\1/p')
    rates+=("$rate") floors+=("$floor") ratios+=("$(echo "$floor / $rate" | bc -l)")
  done
  bytes=$(du -sb "$work/frames" | cut -f1)
  printf '%-16s on cores %s: %6.0f frames/s (median of %d), %6.0f bytes a frame; floor %6.0f frames/s, the recording %.2f x its time; load average %s\n' \
    "$show" "$cores" "$(printf '%s\n' "${rates[@]}" | median)" "$runs" \
    "$(echo "$bytes / $frames" | bc -l)" "$(printf '%s\n' "${floors[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$(cut -d' ' -f1 /proc/loadavg)"
done

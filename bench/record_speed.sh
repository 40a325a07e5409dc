#!/usr/bin/env bash
# How fast --record writes every frame of a whole show, on a given set of cores: frames written
# per wall second and the mean size of a frame file, the median of RUNS runs of each show
# (docs/performance.md).
#   bench/record_speed.sh [BUILD_DIR] [RUNS] [CORES]     (defaults build, 5 and 0,1)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
cores=${3:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow]="20s:esc" [scrollshow-demo]="20s:esc"
                 [zoomshow]="0:y,0:2,0:7,20000:space")

for show in scrollshow scrollshow-demo zoomshow; do
  rates=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/frames"
    start=$(date +%s.%N)
    taskset -c "$cores" "$build_dir/$show" --headless --keys "${keys[$show]}" \
      --record "$work/frames" --text-dump=none
    end=$(date +%s.%N)
    frames=$(find "$work/frames" -name '*.png' | wc -l)
    rates+=("$(echo "$frames / ($end - $start)" | bc -l)")
  done
  median=$(printf '%s\n' "${rates[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")
  bytes=$(du -sb "$work/frames" | cut -f1)
  printf '%-16s on cores %s: %6.0f frames/s (median of %d), %6.0f bytes a frame\n' \
    "$show" "$cores" "$median" "$runs" "$(echo "$bytes / $frames" | bc -l)"
done

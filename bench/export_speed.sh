#!/usr/bin/env bash
# The wall time of `--export-dos` for each show executable, the whole process from exec to exit
# (docs/performance.md): the median of RUNS runs.
#   bench/export_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 21)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for show in scrollshow scrollshow-demo zoomshow; do
  times=()
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$build_dir/$show" --export-dos "$work/SHOW.EXE" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p")
  printf '%s --export-dos: %d.%03d ms (median of %d), %d bytes\n' "$show" $((median / 1000)) \
    $((median % 1000)) "$runs" "$(stat -c %s "$work/SHOW.EXE")"
done

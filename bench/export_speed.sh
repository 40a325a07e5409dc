#!/usr/bin/env bash
# The wall time of `--export-dos` and `--export-web` for each show executable, the whole process from exec to exit
# (docs/performance.md): the median of RUNS runs.
#   bench/export_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 21)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median wall time of RUNS runs of a show executable with an export option.
median_ms() {
  local show=$1
  shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    # The line of what was written (stderr) is not wanted; a fault is.
    "$build_dir/$show" "$@" 2>"$work/said" || cat "$work/said" >&2
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p")
  printf '%d.%03d ms (median of %d)' $((median / 1000)) $((median % 1000)) "$runs"
}

for show in scrollshow scrollshow-demo zoomshow; do
  printf '%s --export-dos: %s, %d bytes\n' "$show" "$(median_ms "$show" --export-dos "$work/SHOW.EXE")" \
    "$(stat -c %s "$work/SHOW.EXE")"
done
# --export-web once ./build-web.sh has laid the site template beside the executables.
if [ -d "$build_dir/web-site" ]; then
  for show in scrollshow scrollshow-demo zoomshow; do
    printf '%s --export-web: %s, %d files\n' "$show" "$(median_ms "$show" --export-web "$work/site")" \
      "$(ls "$work/site" | wc -l)"
    rm -rf "$work/site"
  done
fi

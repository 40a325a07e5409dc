#!/usr/bin/env bash
# Whole-process speed of the two shows, each figure printed on its own line (docs/performance.md):
# - headless, no capture: wall time of one minute of emulated show (best of RUNS);
# - headless, every frame recorded to PNG: frames written per wall second (20 s of show);
# - start-up: wall time from exec to the end of a run bounded at the first displayed frame,
#   headless, and in a window under a virtual X server (creating and closing the window
#   included, so an upper bound of the time to the first frame shown).
#   bench/show_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow]="60s:esc" [zoomshow]="0:y,0:2,0:7,60000:space")
declare -A record_keys=([scrollshow]="20s:esc" [zoomshow]="0:y,0:2,0:7,20000:space")

wall_s() {  # COMMAND...: wall seconds of the command, its output dropped
  local start end status=0
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/err" || status=$?
  end=$(date +%s.%N)
  # 0: the show ended; 3: the --max-time bound that ends a start-up run.
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "show_speed: $* ended with status $status:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  echo "$end - $start" | bc -l
}

best_of() {  # N COMMAND...: the least wall time of N runs
  local n=$1 best=
  shift
  for _ in $(seq "$n"); do
    local t
    t=$(wall_s "$@")
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}

for show in scrollshow zoomshow; do
  exe=$build_dir/$show
  t=$(best_of "$runs" "$exe" --headless --keys "${keys[$show]}" --text-dump=none)
  printf '%-10s headless, one emulated minute:        %6.3f s wall (%.0f x real time)\n' \
    "$show" "$t" "$(echo "60 / $t" | bc -l)"

  rm -rf "$work/frames"
  t=$(best_of 1 "$exe" --headless --keys "${record_keys[$show]}" --record "$work/frames" \
      --text-dump=none)
  frames=$(find "$work/frames" -name '*.png' | wc -l)
  printf '%-10s headless, recording every frame:      %6.0f frames/s (%d frames in %.2f s)\n' \
    "$show" "$(echo "$frames / $t" | bc -l)" "$frames" "$t"

  t=$(best_of "$runs" "$exe" --headless --max-time 15 --screenshot "0:$work/first.png" \
      --text-dump=none)
  printf '%-10s start-up to the first frame, headless: %5.1f ms\n' "$show" \
    "$(echo "$t * 1000" | bc -l)"
  if command -v Xvfb >/dev/null; then
    t=$(SDL_AUDIODRIVER=dummy best_of "$runs" host/tests/with_xvfb.sh "$exe" --max-time 15 \
        --close-at-end --text-dump=none)
    bare=$(best_of "$runs" host/tests/with_xvfb.sh true)
    printf '%-10s start-up to the first frame, window:   %5.1f ms (X server start-up taken off)\n' \
      "$show" "$(echo "($t - $bare) * 1000" | bc -l)"
  fi
done

#!/usr/bin/env bash
# Whole-process speed of the two shows, each figure printed on its own line (docs/performance.md):
# - headless, no capture: wall time of one minute of emulated show (median of RUNS);
# - headless, every frame recorded to PNG: frames written per wall second (20 s of show);
# - start-up: headless, the wall time from exec to the end of a run bounded at the first
#   displayed frame (written by --record, which packs fast: a screenshot's tight packing would
#   be most of the figure); in a window under a virtual X server, the time from exec to the
#   first frame presented (bench/first_frame_probe.cpp, preloaded).
#   bench/show_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow]="60s:esc" [scrollshow-demo]="60s:esc"
                 [zoomshow]="0:y,0:2,0:7,60000:space")
declare -A record_keys=([scrollshow]="20s:esc" [scrollshow-demo]="20s:esc"
                        [zoomshow]="0:y,0:2,0:7,20000:space")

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

median_of() {  # N COMMAND...: the median wall time of N runs
  local n=$1
  shift
  for _ in $(seq "$n"); do wall_s "$@"; done | sort -g | sed -n "$(((n + 1) / 2))p"
}

for show in scrollshow scrollshow-demo zoomshow; do
  exe=$build_dir/$show
  t=$(median_of "$runs" "$exe" --headless --keys "${keys[$show]}" --text-dump=none)
  printf '%-10s headless, one emulated minute:        %6.3f s wall (%.0f x real time)\n' \
    "$show" "$t" "$(echo "60 / $t" | bc -l)"

  rm -rf "$work/frames"
  t=$(best_of 1 "$exe" --headless --keys "${record_keys[$show]}" --record "$work/frames" \
      --text-dump=none)
  frames=$(find "$work/frames" -name '*.png' | wc -l)
  printf '%-10s headless, recording every frame:      %6.0f frames/s (%d frames in %.2f s)\n' \
    "$show" "$(echo "$frames / $t" | bc -l)" "$frames" "$t"

  rm -rf "$work/first"
  t=$(best_of "$runs" "$exe" --headless --max-time 15 --record "$work/first" --text-dump=none)
  printf '%-10s start-up to the first frame, headless: %5.1f ms\n' "$show" \
    "$(echo "$t * 1000" | bc -l)"
  probe=$build_dir/bench/libfirst_frame_probe.so
  if command -v Xvfb >/dev/null && [ -f "$probe" ]; then
    # The probe reports when the window presents its first frame, from just before exec.
    best=
    for _ in $(seq "$runs"); do
      # The run ends on its --max-time bound (status 3).
      ms=$(SDL_AUDIODRIVER=dummy tools/with_xvfb.sh bash -c \
        'FIRST_FRAME_PROBE_START_NS=$(date +%s%N) LD_PRELOAD="$0" "$1" --max-time 100 \
         --close-at-end --text-dump=none' "$(realpath "$probe")" "$exe" 2>&1 |
        sed -n 's/^first frame presented after \([0-9.]*\) ms$/\1/p' || true)
      if [ -z "$ms" ]; then
        echo "show_speed: the window run of $show presented no frame" >&2
        exit 1
      fi
      if [ -z "$best" ] || (( $(echo "$ms < $best" | bc -l) )); then best=$ms; fi
    done
    printf '%-10s start-up to the first frame, window:   %5.1f ms (presented, under Xvfb)\n' \
      "$show" "$best"
  fi
done

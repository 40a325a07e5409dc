#!/usr/bin/env bash
# Export speed of --video (docs/performance.md): one emulated minute of scrollshow-demo and of
# zoomshow at 1080p into each format, on two cores (taskset -c 0,1), with the wall time, the
# speed against real time, the frames encoded per wall second and the file's size.
#   bench/video_speed.sh [BUILD_DIR] [CORES]     (defaults build and 0,1)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
cores=${2:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow-demo]="" [zoomshow]="0:y,0:2,0:7")
# A minute of the show: every frame event up to 60 s, counted from the same run's trace.
frames_in_a_minute() {  # SHOW
  "$build_dir/$1" --headless --keys "${keys[$1]}" --max-time 60s --text-dump=none \
    --trace "$work/trace.jsonl" --trace-events frame 2>/dev/null || true
  grep -c '"ev":"frame"' "$work/trace.jsonl"
}

for show in scrollshow-demo zoomshow; do
  frames=$(frames_in_a_minute "$show")
  for format in mp4 webm mkv; do
    out=$work/minute.$format
    start=$(date +%s.%N)
    status=0
    taskset -c "$cores" "$build_dir/$show" --headless --keys "${keys[$show]}" --max-time 60s \
      --text-dump=none --video "$out" 2>"$work/err" || status=$?
    end=$(date +%s.%N)
    if [ "$status" -ne 3 ]; then  # 3: the --max-time bound that ends the minute
      echo "video_speed: $show to .$format ended with status $status:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    wall=$(echo "$end - $start" | bc -l)
    printf '%-16s .%-4s 1080p on cores %s: %6.1f s wall, %5.2f x real time, %4.0f frames/s, %6.1f MB\n' \
      "$show" "$format" "$cores" "$wall" "$(echo "60 / $wall" | bc -l)" \
      "$(echo "$frames / $wall" | bc -l)" "$(echo "$(stat -c %s "$out") / 1000000" | bc -l)"
  done
done

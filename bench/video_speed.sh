#!/usr/bin/env bash
# Export speed of --video (docs/performance.md): one emulated minute of scrollshow-demo and of
# zoomshow at 1080p into each format, on two cores (taskset -c 0,1), with the wall time, the
# speed against real time, the frames encoded per wall second and the file's size. The
# reference, in the same run on the same cores: FFmpeg's own command line encoding the same
# minute, decoded from the lossless file, to H.264 and AAC as the .mp4 export does.
#   bench/video_speed.sh [BUILD_DIR] [CORES] [FORMATS]     (defaults build, 0,1 and
#   "mkv mp4 webm"; the reference comes after the .mp4 when .mkv was made first)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
cores=${2:-0,1}
formats=${3:-mkv mp4 webm}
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
  for format in $formats; do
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
    if [ "$format" = mp4 ] && [ -f "$work/minute.mkv" ]; then
      start=$(date +%s.%N)
      taskset -c "$cores" ffmpeg -v error -y -i "$work/minute.mkv" -c:v libx264 -preset veryfast \
        -crf 18 -pix_fmt yuv420p -c:a aac -b:a 128k "$work/reference.mp4"
      end=$(date +%s.%N)
      reference=$(echo "$end - $start" | bc -l)
      printf '%-16s ffmpeg from the .mkv to H.264 veryfast CRF 18 and AAC, cores %s: %6.1f s wall, %5.2f x real time; the export %.2f x its time\n' \
        "$show" "$cores" "$reference" "$(echo "60 / $reference" | bc -l)" \
        "$(echo "$wall / $reference" | bc -l)"
    fi
  done
done

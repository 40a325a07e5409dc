#!/usr/bin/env bash
# Export speed of --video (docs/performance.md): one emulated minute of scrollshow-demo and of
# zoomshow at 1080p into each format and speed, on two cores (taskset -c 0,1), with the wall
# time, the speed against real time, the frames encoded per wall second and the file's size;
# then FFmpeg's own command line encoding the same frames on the same cores, as a bound: the
# frames of the lossless export decoded on eight other cores (faster than the encoder takes
# them) and piped to it raw.
#   bench/video_speed.sh [BUILD_DIR] [CORES] [DECODER_CORES]     (defaults build, 0,1 and 2-9)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
cores=${2:-0,1}
decoder_cores=${3:-2-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A keys=([scrollshow-demo]="" [zoomshow]="0:y,0:2,0:7")
# A minute of the show: every frame event up to 60 s, counted from the same run's trace.
frames_in_a_minute() {  # SHOW
  "$build_dir/$1" --headless --keys "${keys[$1]}" --max-time 60s --text-dump=none \
    --trace "$work/trace.jsonl" --trace-events frame 2>/dev/null || true
  grep -c '"ev":"frame"' "$work/trace.jsonl"
}

# The figures of one export from bash's `time` (wall, user and system seconds) in TIMES: the
# processor time too, since a busy machine lengthens the wall time but not the work.
report() {  # SHOW WHAT TIMES FRAMES FILE
  local wall user system
  read -r wall user system <"$3"
  printf '%-16s %-30s on cores %s: %6.1f s wall, %5.2f x real time, %4.0f frames/s, %6.1f s CPU, %6.1f MB\n' \
    "$1" "$2" "$cores" "$wall" "$(echo "60 / $wall" | bc -l)" "$(echo "$4 / $wall" | bc -l)" \
    "$(echo "$user + $system" | bc -l)" "$(echo "$(stat -c %s "$5") / 1000000" | bc -l)"
}
TIMEFORMAT='%R %U %S'

for show in scrollshow-demo zoomshow; do
  frames=$(frames_in_a_minute "$show")
  # FORMAT SPEED HEIGHT
  for run in "mkv good 1080" "mp4 good 1080" "mp4 fast 1080" "webm good 1080" "mkv good native"; do
    read -r format speed height <<<"$run"
    out=$work/$height-$speed.$format
    status=0
    { time taskset -c "$cores" "$build_dir/$show" --headless --keys "${keys[$show]}" \
      --max-time 60s --text-dump=none --video "$out" --video-speed "$speed" \
      --video-height "$height" 2>"$work/err" || status=$?; } 2>"$work/time"
    if [ "$status" -ne 3 ]; then  # 3: the --max-time bound that ends the minute
      echo "video_speed: $show to .$format ended with status $status:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    label=".$format $speed $height"
    [[ $height =~ [0-9]$ ]] && label+=p  # 1080p; native as it is
    report "$show" "$label" "$work/time" "$frames" "$out"
    [ "$format" != mkv ] && rm -f "$out"
  done
  # FFmpeg's command line given the same frames: libx264 alone on the two cores.
  for settings in "good veryfast 18" "fast ultrafast 23"; do
    read -r speed preset crf <<<"$settings"
    taskset -c "$decoder_cores" ffmpeg -nostdin -v error -threads 8 -i "$work/1080-good.mkv" -map 0:v \
        -fps_mode passthrough -f rawvideo -pix_fmt yuv420p - |
      { time taskset -c "$cores" ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p \
        -video_size 1440x1080 -framerate 125875/1796 -i - -c:v libx264 -preset "$preset" \
        -crf "$crf" -y "$work/ffmpeg.mp4"; } 2>"$work/time"
    report "$show" "ffmpeg -preset $preset -crf $crf" "$work/time" "$frames" "$work/ffmpeg.mp4"
  done
  rm -f "$work"/*.mkv "$work/ffmpeg.mp4"
done

#!/usr/bin/env bash
# Measures every figure of docs/performance.md's table again on this machine and prints the
# table with the machine it ran on: bench/show_speed.sh (headless minute, recording, start-up),
# bench/record_speed.sh (--record on two cores and on one), bench/window_speed.sh (CPU share,
# start-up with dummy and failing system audio, sound latency), bench/watch_restart.py (--watch),
# build/bench/import_speed (a photo imported), bench/export_speed.sh (--export-dos) and
# bench/video_speed.sh (--video). The scripts' own lines follow the table.
#   bench/measure_all.sh [BUILD_DIR] [RUNS]     (defaults build and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
load_before=$(load)
echo "measuring (about 20 minutes for 5 runs) ..." >&2
bench/show_speed.sh "$build_dir" "$runs" >"$work/show"
bench/record_speed.sh "$build_dir" "$runs" 0,1 >"$work/record2"
bench/record_speed.sh "$build_dir" "$runs" 0 >"$work/record1"
bench/window_speed.sh "$build_dir" "$runs" >"$work/window"
bench/watch_restart.py "$build_dir" >"$work/watch"
"$build_dir/bench/import_speed" "$build_dir/show-import" >"$work/import" 2>&1
bench/export_speed.sh "$build_dir" $((4 * runs + 1)) >"$work/export"
bench/video_speed.sh "$build_dir" 0,1 >"$work/video"
load_after=$(load)

# FILE SHOW SED_EXPRESSION: what the expression makes of SHOW's line in FILE.
figure() {
  grep -E "^$2 " "$work/$1" | sed -n "$3" | head -1
}
# The same for each show, joined: "scrollshow A; scrollshow-demo B; zoomshow C".
per_show() {
  local file=$1 expression=$2 joined="" show value
  for show in scrollshow scrollshow-demo zoomshow; do
    value=$(figure "$file" "$show" "$expression")
    joined+="${joined:+; }$show $value"
  done
  echo "$joined"
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
mhz=$(sed -n 's/^cpu MHz[[:space:]]*: \([0-9]*\).*/\1/p' /proc/cpuinfo | head -1)
memory=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
echo "Machine: $cpu @ ${mhz:-?} MHz, $(nproc) cores usable of $(grep -c ^processor /proc/cpuinfo)," \
  "$memory, $os, $("${compiler:-c++}" --version | head -1), ${build_type:-default} build;" \
  "load average $load_before before, $load_after after. Medians of $runs runs" \
  "(best of $runs for the start-up figures of bench/show_speed.sh; one run for its recording)."
echo
echo "| Goal | Measured | Command |"
echo "|---|---|---|"
echo "| headless, no capture: at least 1,000 x real time (one emulated minute in 60 ms) |" \
  "$(per_show show 's/.*one emulated minute: *\([0-9.]*\) s wall (\([0-9]*\) x real time)/\1 s (\2 x)/p') |" \
  "\`bench/show_speed.sh\` |"
echo "| headless, every frame recorded to PNG: at least 1,000 frames/s |" \
  "$(per_show show 's/.*recording every frame: *\([0-9]*\) frames\/s.*/\1 frames\/s/p') |" \
  "\`bench/show_speed.sh\` |"
echo "| \`--record\` pinned to two cores (\`taskset -c 0,1\`): at least 1,000 frames/s |" \
  "$(per_show record2 's/.*: *\([0-9]*\) frames\/s.*, *\([0-9]*\) bytes a frame/\1 frames\/s/p');" \
  "one core: $(per_show record1 's/.*: *\([0-9]*\) frames\/s.*/\1/p') |" \
  "\`bench/record_speed.sh\` |"
echo "| window at the default size: at most 5 % of a core (scrollshow-demo under 10 %) |" \
  "under Xvfb: $(per_show window 's/.*default size: *\([0-9.]*\) % of one core/\1 %/p') |" \
  "\`bench/window_speed.sh\` |"
echo "| start-up to the first displayed frame: under 100 ms |" \
  "headless: $(per_show show 's/.*first frame, headless: *\([0-9.]*\) ms/\1 ms/p');" \
  "window under Xvfb, presented: $(per_show show 's/.*first frame, window: *\([0-9.]*\) ms.*/\1 ms/p');" \
  "scrollshow-demo with SDL's dummy audio $(figure window scrollshow-demo 's/.*(dummy audio): *\([0-9.]*\) ms/\1 ms/p')," \
  "with the system's audio failing $(figure window scrollshow-demo 's/.*(system audio): *\([0-9.]*\) ms/\1 ms/p') |" \
  "\`bench/show_speed.sh\`, \`bench/window_speed.sh\` |"
echo "| window sound: a sample waits under 50 ms (p95 and maximum) |" \
  "$(figure window zoomshow 's/.*sound latency: median \([0-9.]*\) ms, p95 \([0-9.]*\) ms, max \([0-9.]*\) ms/median \1 ms, p95 \2 ms, maximum \3 ms/p') |" \
  "\`bench/window_speed.sh\` |"
echo "| \`--watch\`: a save to the show's start in the window under 200 ms |" \
  "$(sed -n 's/^save to restart over \([0-9]*\) reloads: \(.*\)/\2 over \1 saves/p' "$work/watch");" \
  "$(sed -n 's/^resident memory: //p' "$work/watch") |" \
  "\`bench/watch_restart.py\` |"
echo "| import of a 12-megapixel photo as picture.png |" \
  "JPEG $(sed -n 's/.*photo.jpg.*: \([0-9.]*\) s, median.*/\1 s/p' "$work/import")," \
  "PNG $(sed -n 's/.*photo.png.*: \([0-9.]*\) s, median.*/\1 s/p' "$work/import") |" \
  "\`build/bench/import_speed build/show-import\` |"
echo "| \`--export-dos\`: under 100 ms |" \
  "$(per_show export 's/.*--export-dos: \([0-9.]*\) ms.*/\1 ms/p') (the whole process) |" \
  "\`bench/export_speed.sh\` |"
echo "| \`--video\` H.264 at 1080p, two cores (\`taskset -c 0,1\`): at least 10 x real time |" \
  "one emulated minute: $(for show in scrollshow-demo zoomshow; do
    grep "^$show  *\.mp4 " "$work/video" | sed -n 's/.*, *\([0-9.]*\) x real time.*/'"$show"' \1 x real time/p'
  done | paste -sd ';' | sed 's/;/; /g') |" \
  "\`bench/video_speed.sh\` |"
echo
cat "$work/show" "$work/record2" "$work/record1" "$work/window" "$work/watch" "$work/import" \
  "$work/export" "$work/video"

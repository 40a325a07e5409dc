#!/usr/bin/env bash
# Measures every figure of docs/performance.md's table on this machine and writes the table as
# markdown, with the machine it ran on: each figure beside a reference measured in the same run
# (a copy of the frames' bytes, deflating and writing the recorded frames, a program that links
# nothing, FFmpeg's own command line), and the load average while it was measured. Given a
# second build (BEFORE_DIR, the same tree before a change), it measures that one too, each
# script's runs of the two builds one after the other, and adds a table of before and after.
# The scripts' own lines follow.
#   bench/measure_all.sh [BUILD_DIR] [RUNS] [BEFORE_DIR]     (defaults build and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-5}
before_dir=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
labels=(after)
declare -A dir=([after]=$build_dir)
if [ -n "$before_dir" ]; then labels=(before after); dir[before]=$before_dir; fi
mkdir -p "$work/after" "$work/before"

# NAME COMMAND...: runs the script for each build (BUILD stands for its directory), keeping its
# lines and the load averages before and after it.
measure() {
  local name=$1 label
  shift
  for label in "${labels[@]}"; do
    local args=() arg
    for arg in "$@"; do args+=("${arg//BUILD/${dir[$label]}}"); done
    echo "$(load)" >"$work/$label/$name.load"
    "${args[@]}" >"$work/$label/$name" 2>&1 || { cat "$work/$label/$name" >&2; exit 1; }
    echo "$(load)" >>"$work/$label/$name.load"
  done
}
load_of() {  # LABEL NAME: "a to b"
  paste -sd' ' "$work/$1/$2.load" | awk '{ print $1 " to " $2 }'
}

load_before=$(load)
echo "measuring (about 20 minutes for 5 runs, twice that with a second build) ..." >&2
measure show bench/show_speed.sh BUILD "$runs"
measure start bench/start_speed.sh BUILD $((8 * runs + 1))
measure record2 bench/record_speed.sh BUILD "$runs" 0,1
measure record1 bench/record_speed.sh BUILD "$runs" 0
measure window bench/window_speed.sh BUILD "$runs"
measure export bench/export_speed.sh BUILD $((4 * runs + 1))
measure video bench/video_speed.sh BUILD 0,1
# The content's import and --watch, which no build's change of speed touches, for this one alone.
labels_all=("${labels[@]}")
labels=(after)
measure watch bench/watch_restart.py BUILD
measure import BUILD/bench/import_speed BUILD/show-import
labels=("${labels_all[@]}")
load_after=$(load)

# LABEL FILE SHOW SED_EXPRESSION: what the expression makes of SHOW's line in FILE.
figure() {
  grep -E "^$3 " "$work/$1/$2" | sed -n "$4" | head -1
}
# The same for each show, joined: "scrollshow A; scrollshow-demo B; zoomshow C".
per_show() {
  local label=$1 file=$2 expression=$3 joined="" show value
  for show in scrollshow scrollshow-demo zoomshow; do
    value=$(figure "$label" "$file" "$show" "$expression")
    joined+="${joined:+; }$show $value"
  done
  echo "$joined"
}

headless='s/.*one emulated minute: *\([0-9.]*\) s wall (\([0-9]*\) x real time)/\1 s (\2 x)/p'
recording='s/.*recording every frame: *\([0-9]*\) frames\/s.*/\1 frames\/s/p'
record_rate='s/.*: *\([0-9]*\) frames\/s (median.*/\1 frames\/s/p'
record_ratio='s/.*, the recording \([0-9.]*\) x its time.*/\1 x/p'
start_headless='s/.*first frame, headless: *\([0-9.]*\) ms/\1 ms/p'
start_window='s/.*first frame, window: *\([0-9.]*\) ms.*/\1 ms/p'
window_share='s/.*default size: *\([0-9.]*\) % of one core/\1 %/p'
export_dos='s/.*--export-dos: \([0-9.]*\) ms.*/\1 ms/p'
start_line() {  # LABEL WHICH: "N ms (M ms more)"
  grep "^start-up, $2:" "$work/$1/start" |
    sed -n 's/.*: \([0-9.]*\) ms, \([0-9.-]*\) ms more .*/\1 ms, \2 ms over the reference/p'
}
copy_ms=$(build_dir=$build_dir; "$build_dir/bench/frame_copy" | sed -n 's/.* in \([0-9.]*\) s$/\1/p')
headless_ratio() {  # LABEL: each show's headless minute as a multiple of the frame copy
  local joined="" show t
  for show in scrollshow scrollshow-demo zoomshow; do
    t=$(figure "$1" show "$show" 's/.*one emulated minute: *\([0-9.]*\) s wall.*/\1/p')
    joined+="${joined:+; }$show $(echo "$t / $copy_ms" | bc -l | awk '{ printf "%.0f x", $1 }')"
  done
  echo "$joined"
}
# LABEL SHOW WHAT FIELD: a figure of bench/video_speed.sh's line for WHAT (".mp4 good 1080p",
# "ffmpeg -preset veryfast -crf 18"): its wall seconds or its speed against real time.
video_figure() {
  local expression='s/.*: *\([0-9.]*\) s wall.*/\1/p'
  [ "$4" = speed ] && expression='s/.* s wall, *\([0-9.]*\) x real time.*/\1/p'
  grep "^$2 " "$work/$1/video" | grep -F -- "$3" | sed -n "$expression" | head -1
}
video_line() {  # LABEL speed|ratio
  local show joined="" export_s ffmpeg_s
  for show in scrollshow-demo zoomshow; do
    if [ "$2" = speed ]; then
      joined+="${joined:+; }$show $(video_figure "$1" "$show" ".mp4 good 1080p" speed) x real time"
    else
      export_s=$(video_figure "$1" "$show" ".mp4 good 1080p" wall)
      ffmpeg_s=$(video_figure "$1" "$show" "ffmpeg -preset veryfast -crf 18" wall)
      joined+="${joined:+; }$show $(echo "$export_s / $ffmpeg_s" | bc -l | awk '{ printf "%.2f x", $1 }')"
    fi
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
  "load average $load_before at the start, $load_after at the end. Medians of $runs runs" \
  "(best of $runs for the start-up figures of bench/show_speed.sh; one run for its recording" \
  "and for each video)."
echo
echo "| Goal | Measured | Reference, same run | Load average | Command |"
echo "|---|---|---|---|---|"
a=after
echo "| headless, no capture: at least 1,000 x real time (one emulated minute in 60 ms) |" \
  "$(per_show $a show "$headless") |" \
  "a copy of the minute's 4,205 frames of 64,000 bytes in memory: $copy_ms s; the minute takes $(headless_ratio $a) its time |" \
  "$(load_of $a show) | \`bench/show_speed.sh\` |"
echo "| headless, every frame recorded to PNG: at least 1,000 frames/s |" \
  "$(per_show $a show "$recording") | | $(load_of $a show) | \`bench/show_speed.sh\` |"
echo "| \`--record\` within 1.5 x the floor, on two cores (\`taskset -c 0,1\`) and on one |" \
  "two cores: $(per_show $a record2 "$record_rate"); one core: $(per_show $a record1 "$record_rate") |" \
  "the same frames deflated once at level 1 and written (\`build/bench/record_floor\`): the recording takes, two cores: $(per_show $a record2 "$record_ratio"); one core: $(per_show $a record1 "$record_ratio") its time |" \
  "$(load_of $a record2), $(load_of $a record1) | \`bench/record_speed.sh\` |"
echo "| \`--version\` and a one-second headless run within 3 ms of a program that links nothing |" \
  "\`--version\` $(start_line $a --version); one second $(start_line $a "a one-second headless run") |" \
  "\`build/bench/link_nothing\`: $(sed -n '1s/.*links nothing (\([0-9.]*\) ms).*/\1 ms/p' "$work/$a/start") |" \
  "$(load_of $a start) | \`bench/start_speed.sh\` |"
echo "| window at the default size: at most 5 % of a core (scrollshow-demo under 10 %) |" \
  "under Xvfb: $(per_show $a window "$window_share") | | $(load_of $a window) | \`bench/window_speed.sh\` |"
echo "| start-up to the first displayed frame: under 100 ms |" \
  "headless: $(per_show $a show "$start_headless"); window under Xvfb, presented: $(per_show $a show "$start_window");" \
  "scrollshow-demo with SDL's dummy audio $(figure $a window scrollshow-demo 's/.*(dummy audio): *\([0-9.]*\) ms/\1 ms/p')," \
  "with the system's audio failing $(figure $a window scrollshow-demo 's/.*(system audio): *\([0-9.]*\) ms/\1 ms/p') | |" \
  "$(load_of $a show), $(load_of $a window) | \`bench/show_speed.sh\`, \`bench/window_speed.sh\` |"
echo "| window: 70 Hz without drift |" \
  "20 s of zoomshow with SDL's dummy audio $(figure $a window zoomshow "s/.*with SDL's dummy audio: \([0-9.]*\) s wall/\1 s/p") |" \
  "the same with no audio device: $(figure $a window zoomshow 's/.*with no audio: \([0-9.]*\) s wall/\1 s/p') |" \
  "$(load_of $a window) | \`bench/window_speed.sh\` |"
echo "| window sound: a sample waits under 50 ms (p95 and maximum) |" \
  "$(figure $a window zoomshow 's/.*sound latency: median \([0-9.]*\) ms, p95 \([0-9.]*\) ms, max \([0-9.]*\) ms/median \1 ms, p95 \2 ms, maximum \3 ms/p') | |" \
  "$(load_of $a window) | \`bench/window_speed.sh\` |"
echo "| \`--watch\`: a save to the show's start in the window under 200 ms |" \
  "$(sed -n 's/^save to restart over \([0-9]*\) reloads: \(.*\)/\2 over \1 saves/p' "$work/$a/watch");" \
  "$(sed -n 's/^resident memory: //p' "$work/$a/watch") | | $(load_of $a watch) | \`bench/watch_restart.py\` |"
echo "| import of a 12-megapixel photo as picture.png |" \
  "JPEG $(sed -n 's/.*photo.jpg.*: \([0-9.]*\) s, median.*/\1 s/p' "$work/$a/import")," \
  "PNG $(sed -n 's/.*photo.png.*: \([0-9.]*\) s, median.*/\1 s/p' "$work/$a/import") | |" \
  "$(load_of $a import) | \`build/bench/import_speed build/show-import\` |"
echo "| \`--export-dos\`: under 100 ms |" \
  "$(per_show $a export "$export_dos") (the whole process) | | $(load_of $a export) | \`bench/export_speed.sh\` |"
echo "| \`--video\` H.264 at 1080p, two cores (\`taskset -c 0,1\`): at least 10 x real time |" \
  "one emulated minute: $(video_line $a speed) |" \
  "FFmpeg's command line encoding the same frames with the same settings on the same cores (bench/video_speed.sh): the export takes $(video_line $a ratio) its time |" \
  "$(load_of $a video) | \`bench/video_speed.sh\` |"
echo "| \`--video-speed fast\` at 1080p, two cores: zoomshow at least 5 x, scrollshow-demo 4 x real time |" \
  "$(for show in zoomshow scrollshow-demo; do echo "$show $(video_figure $a $show ".mp4 fast 1080p" speed) x"; done | paste -sd ';' | sed 's/;/; /g') |" \
  "FFmpeg's command line at ultrafast, CRF 23: $(for show in zoomshow scrollshow-demo; do echo "$show $(video_figure $a $show "ffmpeg -preset ultrafast -crf 23" speed) x"; done | paste -sd ';' | sed 's/;/; /g') |" \
  "$(load_of $a video) | \`bench/video_speed.sh\` |"

if [ -n "$before_dir" ]; then
  echo
  echo "Before ($before_dir) and after ($build_dir), measured in this run, each script's runs of"
  echo "the two builds one after the other:"
  echo
  echo "| Figure | Before | After | Load average, before / after |"
  echo "|---|---|---|---|"
  row() {  # TITLE NAME TEXT_BEFORE TEXT_AFTER
    echo "| $1 | $3 | $4 | $(load_of before "$2") / $(load_of after "$2") |"
  }
  row "headless minute" show "$(per_show before show "$headless")" "$(per_show after show "$headless")"
  row "headless minute against the frame copy" show "$(headless_ratio before)" "$(headless_ratio after)"
  row "\`--record\`, two cores" record2 "$(per_show before record2 "$record_rate")" "$(per_show after record2 "$record_rate")"
  row "\`--record\`, two cores, against the floor" record2 "$(per_show before record2 "$record_ratio")" "$(per_show after record2 "$record_ratio")"
  row "\`--record\`, one core" record1 "$(per_show before record1 "$record_rate")" "$(per_show after record1 "$record_rate")"
  row "\`--record\`, one core, against the floor" record1 "$(per_show before record1 "$record_ratio")" "$(per_show after record1 "$record_ratio")"
  row "bytes a recorded frame" record2 "$(per_show before record2 's/.*, *\([0-9]*\) bytes a frame.*/\1/p')" "$(per_show after record2 's/.*, *\([0-9]*\) bytes a frame.*/\1/p')"
  row "\`--version\`" start "$(start_line before --version)" "$(start_line after --version)"
  row "one-second headless run" start "$(start_line before "a one-second headless run")" "$(start_line after "a one-second headless run")"
  row "libraries loaded" start "$(sed -n '1s/.*libraries loaded: //p' "$work/before/start")" "$(sed -n '1s/.*libraries loaded: //p' "$work/after/start")"
  row "first frame, headless" show "$(per_show before show "$start_headless")" "$(per_show after show "$start_headless")"
  row "first frame, window" show "$(per_show before show "$start_window")" "$(per_show after show "$start_window")"
  row "window CPU share" window "$(per_show before window "$window_share")" "$(per_show after window "$window_share")"
  row "\`--export-dos\`" export "$(per_show before export "$export_dos")" "$(per_show after export "$export_dos")"
  row "\`--video\` .mp4, one minute" video "$(video_line before speed)" "$(video_line after speed)"
fi
echo
for label in "${labels[@]}"; do
  echo "The scripts' lines ($label, ${dir[$label]}):"
  echo
  echo '```'
  for name in show start record2 record1 window export video watch import; do
    [ -f "$work/$label/$name" ] && cat "$work/$label/$name"
  done
  echo '```'
done

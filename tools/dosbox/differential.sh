#!/usr/bin/env bash
# The differential test of the DOS executables: a show runs in DOSBox (run.sh) and on our
# emulated PC with the same keys, and dosbox_compare checks that the frames match (scrollshow's
# one for one, zoomshow's pictures in order), that the final text screens match, and that
# zoomshow's sample is heard in DOSBox's wave capture (and nothing where our run played nothing).
#   tools/dosbox/differential.sh [--no-untorn] [OUTDIR]
#       the shipped shows and the test shows of tools/dosbox/content/
#   tools/dosbox/differential.sh --content DIR [--key-at MS] [--answers LIST] [--vgaonly]
#       [--no-untorn] [OUTDIR]
#       a show of your own: DIR holds scrollshow content (show.txt) or zoomshow content
#       (credits.txt); its DOS executable is written with --export-dos, ours runs --content DIR
#   tools/dosbox/differential.sh --exe EXE --program NATIVE [--zoomshow] [--key-at MS]
#       [--sample WAV] [--answers LIST] [--vgaonly] [--no-untorn] [OUTDIR]
#       any DOS executable and the native program of the same show
# --answers: zoomshow's dialogue keys, comma-separated (default y,2,7: DOSBox's card at 220h,
# IRQ 7; n for none: its capture must then be silent).
# --vgaonly runs the show a second time on DOSBox's vgaonly machine (400 lines, as a VGA draws
# them; ours with --scanlines). The rows above each tear are compared too: the DOSBox frame
# found at a torn frame of ours must be, whole, the frame that a run of ours whose timing never
# tears (every port and memory cost 0) draws there; --no-untorn (any form) leaves that run out
# and those rows uncompared. Paths are taken from the caller's directory.
# OUTDIR defaults to build/dosbox; BUILD_DIR and DOS_BUILD_DIR name the builds. scrollshow gets
# Esc at 8 s (--key-at), zoomshow y, 2, 7 and space at 12 s. DOSBOX_CYCLES sets DOSBox's fixed
# cycles per millisecond (default 30000). Installs DOSBox, xdotool and ffmpeg with the build's
# packages and makes the builds (./build-dos.sh). Status 0 when every show matches.
set -euo pipefail
caller=$PWD
# A path as the caller gave it, made absolute.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$caller/$1" ;; esac; }
content= exe= program= zoom= key_at= sample= vgaonly= answers=y,2,7 check_untorn=1
while (($#)); do
  case "$1" in
    --content) content=$(absolute "$2"); shift 2 ;;
    --exe) exe=$(absolute "$2"); shift 2 ;;
    --program) program=$(absolute "$2"); shift 2 ;;
    --zoomshow) zoom=1; shift ;;
    --key-at) key_at=$2; shift 2 ;;
    --sample) sample=$(absolute "$2"); shift 2 ;;
    --vgaonly) vgaonly=1; shift ;;
    --answers) answers=$2; shift 2 ;;
    --untorn) check_untorn=1; shift ;;
    --no-untorn) check_untorn=; shift ;;
    -h | --help) sed -n '6,/^set -euo/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "differential.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -n "$exe" ] && [ -z "$program" ]; then
  echo "differential.sh: --exe needs --program, the native program of the same show" >&2
  exit 2
fi
for given in "$content" "$exe" "$program" "$sample"; do
  if [ -n "$given" ] && [ ! -e "$given" ]; then
    echo "differential.sh: $given: no such file or directory" >&2
    exit 2
  fi
done
out_given=${1:+$(absolute "$1")}
cd "$(dirname "$0")/../.."
sample=${sample:-$PWD/content/zoomshow/sample.wav}
SETUP_EXTRA_PACKAGES="dosbox xdotool ffmpeg ${SETUP_EXTRA_PACKAGES:-}" ./build-dos.sh >/dev/null
build=${BUILD_DIR:-build}
dos=${DOS_BUILD_DIR:-build-dos}
out=${out_given:-$build/dosbox}
compare=$build/tools/dosbox/dosbox_compare
dumper=$build/tools/dosbox/SCRDUMP.COM
trace=(--trace-events int,frame,out,video --trace-ports 3D4h,3D5h,3C9h,22Ch)
# Our first run goes on this much longer than DOSBox's, so that DOSBox's end is found in it.
late_ms=30000
# A timing that never tears: no port or memory access takes time.
untorn_timing=port_read_ns=0,port_write_ns=0,memory_access_ns=0,main_copy_ns_per_byte=0
untorn_timing+=,main_fill_ns_per_byte=0,vram_write_ns_per_byte=0,vram_read_ns_per_byte=0
untorn_timing+=,transparent_test_ns_per_byte=0
# Its trace needs the mode sets and the CRTC's split only: with no cost, zoomshow's drawing
# runs unpaced and its video events would fill a gigabyte.
untorn_trace=(--trace-events int,frame,out --trace-ports 3D4h,3D5h)

# The content directory of each show that is not the one built in (--content).
declare -A content_of=()

# Writes the DOS executable of a show of PROGRAM with the content of DIR to EXE.
export_dos() {
  mkdir -p "$(dirname "$3")"
  "$1" --content "$2" --export-dos "$3" >/dev/null
}

if [ -n "$content" ]; then
  program=$build/scrollshow
  if [ -f "$content/credits.txt" ]; then
    zoom=1 program=$build/zoomshow sample=$content/sample.wav
  fi
  exe=$out/$(basename "$program" | tr '[:lower:]' '[:upper:]' | cut -c1-8).EXE
  export_dos "$program" "$content" "$exe"
  content_of[$(basename "$exe" .EXE | tr '[:upper:]' '[:lower:]')]=$content
fi

# One show: NAME EXE PROGRAM DIALOGUE KEY KEY_AT SHOT_AT FRAMES_MODE [MACHINE]
#   EXE and PROGRAM: the DOS executable and our native program of the show;
#   DIALOGUE: keys answered before the show (DOSBox gets them after its start, ours typed
#   ahead); KEY ends the show, sent to DOSBox at KEY_AT ms; SHOT_AT: a DOSBox screenshot;
#   MACHINE: DOSBox's machine type, svga_s3 or vgaonly (400 lines: ours with --scanlines).
show() {
  local name=$1 exe=$2 program=$3 dialogue=$4 key=$5 key_at=$6 shot_at=$7 mode=$8
  local machine=${9:-svga_s3} dir=$out/$name dosbox_keys="" ours_keys="" at=500 entry
  local ours_options=(--scanlines) compare_options=()
  local show_sample=$sample
  if [ -n "${content_of[$name]:-}" ]; then
    ours_options+=(--content "${content_of[$name]}")
    [ -f "${content_of[$name]}/sample.wav" ] && show_sample=${content_of[$name]}/sample.wav
  fi
  # Our frames in 400 lines, as a VGA draws them: a split screen to the scan line.
  [ "$machine" = vgaonly ] && compare_options=(--vgaonly)
  rm -rf "$dir" && mkdir -p "$dir"
  IFS=, read -ra entries <<<"$dialogue"
  for entry in "${entries[@]}"; do
    dosbox_keys+="$at:$entry,"
    ours_keys+="0:$entry,"
    at=$((at + 500))
  done
  # A DOSBox that finds no display (seen now and then while other X servers come and go on the
  # machine) gets a new X server.
  local status
  for _ in 1 2 3; do
    status=0
    tools/with_xvfb.sh tools/dosbox/run.sh --dumper "$dumper" \
      --cycles "${DOSBOX_CYCLES:-30000}" --machine "$machine" --keys "$dosbox_keys$key_at:$key" \
      --screenshot "$shot_at" "$exe" "$dir/dosbox" || status=$?
    ((status == 3)) || break
  done
  ((status == 0)) || return 1

  # A first run of ours finds the frame at which DOSBox's show took the key; the second takes
  # it at that frame too.
  "$program" --headless "${ours_options[@]}" --keys "$ours_keys$((key_at + late_ms)):$key" \
    --record "$dir/long" --trace "$dir/long.jsonl" "${trace[@]}" --text-dump=none
  local key_time
  key_time=$("$compare" key-time "${compare_options[@]}" --ours "$dir/long" \
    --trace "$dir/long.jsonl" --dosbox "$dir/dosbox")
  rm -rf "$dir/long" "$dir/long.jsonl"
  "$program" --headless "${ours_options[@]}" --keys "$ours_keys$key_time:$key" \
    --record "$dir/ours" --trace "$dir/ours.jsonl" "${trace[@]}" --wav "$dir/ours.wav" \
    --text-dump=ansi >"$dir/ours.txt"
  echo "our key at ${key_time} ms"

  # Frames torn by our timing are compared below the tear; above it, DOSBox's frame must be the
  # one that a run of ours whose timing never tears (every port and memory cost 0) draws there.
  # That run sets its modes sooner and fades at once, so its frames are numbered apart: a first
  # run of it, found among our frames, tells the time at which it takes the key at our key's
  # frame.
  local untorn=()
  if [ -n "$check_untorn" ]; then
    untorn=(--untorn "$dir/untorn" --untorn-trace "$dir/untorn.jsonl")
    "$program" --headless "${ours_options[@]}" --timing "$untorn_timing" \
      --keys "$ours_keys$((${key_time%.*} + 3000)):$key" --record "$dir/untorn" \
      --trace "$dir/untorn.jsonl" "${untorn_trace[@]}" --text-dump=none
    local untorn_key
    untorn_key=$("$compare" same-time "${compare_options[@]}" --ours "$dir/ours" \
      --trace "$dir/ours.jsonl" --at "$key_time" "${untorn[@]}")
    rm -rf "$dir/untorn"
    "$program" --headless "${ours_options[@]}" --timing "$untorn_timing" \
      --keys "$ours_keys$untorn_key:$key" --record "$dir/untorn" \
      --trace "$dir/untorn.jsonl" "${untorn_trace[@]}" --text-dump=none
  fi
  status=0
  "$compare" frames $mode "${compare_options[@]}" --ours "$dir/ours" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/dosbox" --screenshots "$dir/dosbox/capture" "${untorn[@]}" || status=1
  rm -rf "$dir/untorn" "$dir/untorn.jsonl"
  "$compare" text --ours "$dir/ours.txt" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/dosbox/screen.bin" || status=1
  local wave
  wave=$(ls "$dir"/dosbox/capture/*.wav)
  if grep -q '"port":556' "$dir/ours.jsonl"; then
    "$compare" sound --capture "$wave" --ours "$dir/ours.wav" --trace "$dir/ours.jsonl" \
      --sample "$show_sample" || status=1
  else
    "$compare" silence --capture "$wave" || status=1
  fi
  local mode13h=320x200
  [ "$machine" = vgaonly ] && mode13h=640x400
  frame_rate "$dir/dosbox" "$mode13h"
  return $status
}

# How fast DOSBox ran the show: the frame rate of its mode 13h video (of size MODE13H), and its
# frames against the wall time of the whole program.
frame_rate() {
  local dir=$1 mode13h=$2 n=0 avi size rate frames hz
  for avi in $(sed -n 's/^Capturing Video to //p' "$dir/dosbox.log"); do
    read -r size rate < <(ffprobe -v error -select_streams v:0 \
      -show_entries stream=width,height,r_frame_rate -of csv=s=x:p=0 "$avi" | sed 's/x/ /2')
    if [ "$size" = "$mode13h" ]; then
      frames=$(find "$(printf '%s/video-%03d' "$dir" "$n")" -name '*.png' | wc -l)
      hz=$(awk -v r="$rate" 'BEGIN { split(r, p, "/"); printf "%.3f", p[1] / p[2] }')
      echo "DOSBox mode 13h: $frames frames at $hz Hz," \
        "the whole program in $(cat "$dir/elapsed_ms") ms of wall time"
    fi
    n=$((n + 1))
  done
}

# Runs the shows of JOBS ("NAME|ARGUMENTS OF show" each) side by side; prints each one's log
# and its wall time (DOSBox's run, ours and the comparison).
run_all() {
  local job name pids=() failed=0 result i
  mkdir -p "$out"
  for job in "$@"; do
    name=${job%%|*}
    (
      # On any end of the show, a failed step's (set -e) too.
      start=$(date +%s%N)
      trap 'echo $((($(date +%s%N) - start) / 1000000)) >"$out/$name.ms"' EXIT
      eval "show $name ${job#*|}"
    ) >"$out/$name.log" 2>&1 &
    pids+=($!)
  done
  i=0
  for job in "$@"; do
    name=${job%%|*}
    if wait "${pids[$i]}"; then result=matches; else result=DIFFERS; failed=1; fi
    echo "== $name: $result in $(awk '{ printf "%.1f", $1 / 1000 }' "$out/$name.ms") s"
    sed 's/^/   /' "$out/$name.log"
    i=$((i + 1))
  done
  return $failed
}

if [ -n "$exe" ]; then
  name=$(basename "$exe" .EXE | tr '[:upper:]' '[:lower:]')
  if [ -n "$zoom" ]; then
    job="$exe $program $answers space ${key_at:-12000} $((${key_at:-12000} * 3 / 4)) ''"
  else
    job="$exe $program '' esc ${key_at:-8000} $((${key_at:-8000} / 2)) --one-for-one"
  fi
  jobs=("$name|$job")
  if [ -n "$vgaonly" ]; then
    content_of[$name-vgaonly]=${content_of[$name]:-}
    jobs+=("$name-vgaonly|$job vgaonly")
  fi
  run_all "${jobs[@]}"
  exit
fi

# The test shows: the content of tools/dosbox/content/, DOS names for DOSBox.
for test_show in scrollshow:slide-tiles:SLIDETIL scrollshow:at-once:ATONCE \
  scrollshow:moving-strip:MOVESTRP scrollshow:fade-cycle:FADECYCL scrollshow:wide-erase:WIDEERAS \
  zoomshow:noise-zoom:NOISEZM; do
  IFS=: read -r test_program test_name test_exe <<<"$test_show"
  content_of[$test_name]=$PWD/tools/dosbox/content/$test_name
  export_dos "$build/$test_program" "${content_of[$test_name]}" "$out/test-shows/$test_exe.EXE"
done
# vgaonly draws 400 lines, as a VGA does: the slides' split screen to the scan line. zoomshow's
# screenshot comes in the animation loop, away from any mode change; without a card each pass of
# its loop is the animation and a pause.
run_all \
  "scrollshow|$dos/SCROLL.EXE $build/scrollshow '' esc 5000 3000 --one-for-one" \
  "scrollshow-demo|$dos/SCRLDEMO.EXE $build/scrollshow-demo '' esc 8000 4000 --one-for-one" \
  "scrollshow-demo-vgaonly|$dos/SCRLDEMO.EXE $build/scrollshow-demo '' esc 8000 4000 \
    --one-for-one vgaonly" \
  "zoomshow|$dos/ZOOMSHOW.EXE $build/zoomshow y,2,7 space 12000 9000 ''" \
  "zoomshow-silent|$dos/ZOOMSHOW.EXE $build/zoomshow n space 10000 8000 ''" \
  "slide-tiles|$out/test-shows/SLIDETIL.EXE $build/scrollshow '' esc 6000 3000 --one-for-one" \
  "at-once|$out/test-shows/ATONCE.EXE $build/scrollshow '' kp-minus 4000 2000 --one-for-one" \
  "moving-strip|$out/test-shows/MOVESTRP.EXE $build/scrollshow '' esc 5000 2500 --one-for-one" \
  "fade-cycle|$out/test-shows/FADECYCL.EXE $build/scrollshow '' esc 8000 4000 --one-for-one" \
  "wide-erase|$out/test-shows/WIDEERAS.EXE $build/scrollshow '' esc 8000 4000 --one-for-one" \
  "noise-zoom|$out/test-shows/NOISEZM.EXE $build/zoomshow y,2,7 space 12000 9000 ''"

#!/usr/bin/env bash
# The differential test of the DOS executables: each show runs in DOSBox (run.sh) and on our
# emulated PC with the same keys, and dosbox_compare checks that the frames match (scrollshow's
# one for one, zoomshow's pictures in order), that the final text screens match, and that
# zoomshow's sample is heard in DOSBox's wave capture (and nothing where our run played nothing).
#   tools/dosbox/differential.sh [OUTDIR]      (default build/dosbox; BUILD_DIR, DOS_BUILD_DIR)
# DOSBOX_CYCLES sets DOSBox's fixed cycles per millisecond (default 30000).
# Installs DOSBox, xdotool and ffmpeg with the build's packages and makes both builds
# (./build-dos.sh). Status 0 when every show matches.
set -euo pipefail
cd "$(dirname "$0")/../.."
SETUP_EXTRA_PACKAGES="dosbox xdotool ffmpeg ${SETUP_EXTRA_PACKAGES:-}" ./build-dos.sh >/dev/null
build=${BUILD_DIR:-build}
dos=${DOS_BUILD_DIR:-build-dos}
out=${1:-$build/dosbox}
compare=$build/tools/dosbox/dosbox_compare
dumper=$build/tools/dosbox/SCRDUMP.COM
trace=(--trace-events int,frame,out --trace-ports 3D4h,3D5h,22Ch)
# Our first run goes on this much longer than DOSBox's, so that DOSBox's end is found in it.
late_ms=30000

# One show: NAME EXE PROGRAM DIALOGUE KEY KEY_AT SHOT_AT FRAMES_MODE [MACHINE]
#   DIALOGUE: keys answered before the show (DOSBox gets them after its start, ours typed
#   ahead); KEY ends the show, sent to DOSBox at KEY_AT ms; SHOT_AT: a DOSBox screenshot;
#   MACHINE: DOSBox's machine type, svga_s3 or vgaonly (400 lines: ours with --scanlines).
show() {
  local name=$1 exe=$2 program=$3 dialogue=$4 key=$5 key_at=$6 shot_at=$7 mode=$8
  local machine=${9:-svga_s3} dir=$out/$name dosbox_keys="" ours_keys="" at=500 entry
  local ours_options=() compare_options=()
  if [ "$machine" = vgaonly ]; then
    ours_options=(--scanlines)
    compare_options=(--vgaonly)
  fi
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
      --screenshot "$shot_at" "$dos/$exe" "$dir/dosbox" || status=$?
    ((status == 3)) || break
  done
  ((status == 0)) || return 1

  # A first run of ours finds the frame at which DOSBox's show took the key; the second takes
  # it at that frame too.
  "$build/$program" --headless "${ours_options[@]}" --keys "$ours_keys$((key_at + late_ms)):$key" \
    --record "$dir/long" --trace "$dir/long.jsonl" "${trace[@]}" --text-dump=none
  local key_time
  key_time=$("$compare" key-time "${compare_options[@]}" --ours "$dir/long" \
    --trace "$dir/long.jsonl" --dosbox "$dir/dosbox")
  rm -rf "$dir/long" "$dir/long.jsonl"
  "$build/$program" --headless "${ours_options[@]}" --keys "$ours_keys$key_time:$key" \
    --record "$dir/ours" --trace "$dir/ours.jsonl" "${trace[@]}" --wav "$dir/ours.wav" \
    --text-dump=ansi >"$dir/ours.txt"
  echo "our key at ${key_time} ms"

  status=0
  "$compare" frames $mode "${compare_options[@]}" --ours "$dir/ours" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/dosbox" --screenshots "$dir/dosbox/capture" || status=1
  "$compare" text --ours "$dir/ours.txt" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/dosbox/screen.bin" || status=1
  local wave
  wave=$(ls "$dir"/dosbox/capture/*.wav)
  if grep -q '"port":556' "$dir/ours.jsonl"; then
    "$compare" sound --capture "$wave" --ours "$dir/ours.wav" --trace "$dir/ours.jsonl" \
      --sample content/zoomshow/sample.wav || status=1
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

mkdir -p "$out"
show scrollshow SCROLL.EXE scrollshow "" esc 5000 3000 --one-for-one >"$out/scrollshow.log" 2>&1 &
scroll=$!
show scrollshow-demo SCRLDEMO.EXE scrollshow-demo "" esc 8000 4000 --one-for-one \
  >"$out/scrollshow-demo.log" 2>&1 &
demo=$!
# vgaonly draws 400 lines, as a VGA does: the slides' split screen to the scan line.
show scrollshow-demo-vgaonly SCRLDEMO.EXE scrollshow-demo "" esc 8000 4000 --one-for-one vgaonly \
  >"$out/scrollshow-demo-vgaonly.log" 2>&1 &
demo_vgaonly=$!
# The screenshot comes in the animation loop, away from any mode change.
show zoomshow ZOOMSHOW.EXE zoomshow "y,2,7" space 12000 9000 "" >"$out/zoomshow.log" 2>&1 &
zoom=$!
# Without a card: each pass of the loop is the animation and a pause.
show zoomshow-silent ZOOMSHOW.EXE zoomshow "n" space 10000 8000 "" \
  >"$out/zoomshow-silent.log" 2>&1 &
silent=$!

failed=0
for job in "scrollshow $scroll" "scrollshow-demo $demo" "scrollshow-demo-vgaonly $demo_vgaonly" \
  "zoomshow $zoom" "zoomshow-silent $silent"; do
  read -r name pid <<<"$job"
  if wait "$pid"; then result=matches; else result=DIFFERS; failed=1; fi
  echo "== $name: $result"
  sed 's/^/   /' "$out/$name.log"
done
exit $failed

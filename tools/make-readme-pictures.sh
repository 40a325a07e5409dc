#!/usr/bin/env bash
# Makes the pictures of the README from the shows' own output: a still of each show from
# --record, and a short animation of two of them from a lossless --video export, turned into a
# GIF by FFmpeg's palettegen and paletteuse. Needs a build (tools/setup.sh) and Debian's ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=docs/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

record() {  # record SHOW KEYS
  rm -rf "$work/rec"
  "$build/$1" --headless --keys "$2" --record "$work/rec" --text-dump=none
}

video() {  # video SHOW KEYS: the show as a lossless 640 x 480 video, sharp pixels
  "$build/$1" --headless --keys "$2" --video "$work/show.mkv" --video-height 480 \
    --video-tail 0 --text-dump=none
}

# gif START LENGTH FILE: seconds of the video at every second frame (the show's 70 Hz pace at
# the 35 frames a second a GIF can hold), with one palette made for the whole clip; frames
# after the first store only the rectangle that changed.
gif() {
  ffmpeg -v error -y -ss "$1" -t "$2" -i "$work/show.mkv" -filter_complex \
    "fps=125875/3592,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=none:diff_mode=rectangle" \
    -loop 0 "$out/$3"
}

record scrollshow 8s:esc
cp "$work/rec/000300.png" "$out/scrollshow.png"

record scrollshow-demo 20s:esc
cp "$work/rec/000900.png" "$out/scrollshow-demo.png"
video scrollshow-demo 20s:esc
gif 0 7.2 scrollshow-demo.gif

record zoomshow 0:n,14s:space
cp "$work/rec/000700.png" "$out/zoomshow.png"
video zoomshow 0:n,14s:space
gif 0.7 7.3 zoomshow.gif

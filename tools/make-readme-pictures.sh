#!/usr/bin/env bash
# Makes the pictures of the README from the shows' own --record output: a still and a short
# animated capture of each show. Needs a build (tools/setup.sh) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=docs/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# frames FIRST STEP LAST: the recorded frame files from FIRST to LAST, every STEP-th.
frames() { seq -f "$work/rec/%06g.png" "$1" "$2" "$3"; }

record() {  # record SHOW KEYS
  rm -rf "$work/rec"
  "$build/$1" --headless --keys "$2" --record "$work/rec" --text-dump=none
}

record scrollshow 8s:esc
cp "$work/rec/000300.png" "$out/scrollshow.png"

record scrollshow-demo 20s:esc
cp "$work/rec/000900.png" "$out/scrollshow-demo.png"
# Every second frame at 3/100 s: about the show's own 70 Hz pace.
convert -delay 3 -loop 0 $(frames 0 2 500) -layers Optimize "$out/scrollshow-demo.gif"

record zoomshow 0:n,14s:space
cp "$work/rec/000700.png" "$out/zoomshow.png"
convert -delay 3 -loop 0 $(frames 50 2 560) -layers Optimize "$out/zoomshow.gif"

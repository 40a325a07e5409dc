#!/usr/bin/env bash
# Determinism: a fixed run of each show gives byte-identical trace, frames and WAV across two
# runs of the optimised build and in a Debug build (configured and built here, in build-debug/).
# Run it after run-tests.sh, which builds build/.
#   tools/determinism.sh [SECONDS]     (default 20 s of virtual time per show)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=${BUILD_DIR:-build}
debug_dir=${DEBUG_BUILD_DIR:-build-debug}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$debug_dir" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$debug_dir" -j "$(nproc)" --target scrollshow zoomshow >/dev/null

ms=$(( seconds * 1000 ))
declare -A keys=(
  [scrollshow]="$(( ms / 3 )):space,$(( ms / 2 )):a,${ms}:esc"
  [zoomshow]="0:y,0:2,0:7,${ms}:space"
)

run() {  # BUILD_DIR SHOW OUT_DIR
  mkdir -p "$3/frames"
  "$1/$2" --headless --keys "${keys[$2]}" --max-time "$(( seconds + 60 ))s" \
    --trace "$3/trace.jsonl" --record "$3/frames" --wav "$3/sound.wav" --text-dump=plain >"$3/screen.txt"
  # One digest per output: every frame, the trace, the WAV and the final screen.
  (cd "$3" && find frames -type f | sort | xargs sha256sum && sha256sum trace.jsonl sound.wav \
    screen.txt) >"$3.sums"
}

for show in scrollshow zoomshow; do
  run "$build_dir" "$show" "$work/$show-first"
  run "$build_dir" "$show" "$work/$show-second"
  run "$debug_dir" "$show" "$work/$show-debug"
  frames=$(grep -c '^' "$work/$show-first.sums")
  for other in second debug; do
    if ! cmp -s "$work/$show-first.sums" "$work/$show-$other.sums"; then
      echo "determinism: $show: the $other run differs from the first:" >&2
      diff "$work/$show-first.sums" "$work/$show-$other.sums" | head -20 >&2
      exit 1
    fi
  done
  echo "determinism: $show: $(( frames - 3 )) frames, trace, WAV and screen identical in" \
       "two optimised runs and a Debug run"
done

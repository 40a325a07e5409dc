#!/usr/bin/env bash
# A window run and a headless run with the same options give the same outputs: exit status,
# final text screen, trace, sound, every recorded frame, the screenshots and the video file.
# Usage: window_matches_headless.sh SHOW_EXECUTABLE WORK_DIR "FRAME..." OPTION...
set -uo pipefail
show=$1 work=$2
read -r -a frames <<<"$3"
shift 3
rm -rf "$work" && mkdir -p "$work/headless/record" "$work/window/record"

run() {
  local mode=$1
  shift
  local shots=()
  for frame in "${frames[@]}"; do shots+=(--screenshot "$frame:$work/$mode/frame$frame.png"); done
  "$show" "$@" "${shots[@]}" --trace "$work/$mode/trace.jsonl" --wav "$work/$mode/sound.wav" \
    --record "$work/$mode/record" --video "$work/$mode/show.mkv" --video-height 240 \
    --text-dump=plain >"$work/$mode/screen.txt" 2>"$work/$mode/stderr"
  echo $? >"$work/$mode/status"
}

run headless --headless "$@"
SDL_AUDIODRIVER=dummy run window --close-at-end "$@"

# The text screen is printed only by a run that ends in text mode.
compared=(status trace.jsonl sound.wav show.mkv)
for frame in "${frames[@]}"; do compared+=("frame$frame.png"); done
for f in "${compared[@]}" screen.txt; do
  if [ "$f" != screen.txt ] && [ ! -s "$work/headless/$f" ]; then
    echo "FAIL: the headless run wrote no $f" >&2
    exit 1
  fi
  if ! cmp -s "$work/headless/$f" "$work/window/$f"; then
    echo "FAIL: $f differs between the headless and the window run" >&2
    cat "$work/window/stderr" >&2
    exit 1
  fi
done
recorded=$(find "$work/headless/record" -type f | wc -l)
[ "$recorded" -gt 0 ] || { echo "FAIL: the headless run recorded no frame" >&2; exit 1; }
if ! diff -rq "$work/headless/record" "$work/window/record" >&2; then
  echo "FAIL: the recorded frames differ between the headless and the window run" >&2
  exit 1
fi
echo "window and headless runs match: status $(cat "$work/window/status"), text screen, trace," \
  "sound, video, $recorded recorded frames and frames ${frames[*]}"

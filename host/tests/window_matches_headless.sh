#!/usr/bin/env bash
# A window run and a headless run of the same keys give the same frames and the same trace.
# Usage: window_matches_headless.sh SHOW_EXECUTABLE WORK_DIR KEYS FRAME...
set -euo pipefail
show=$1 work=$2 keys=$3
shift 3
rm -rf "$work" && mkdir -p "$work/headless" "$work/window"

run() {
  local mode=$1
  shift
  local shots=()
  for frame in "${frames[@]}"; do shots+=(--screenshot "$frame:$work/$mode/frame$frame.png"); done
  "$show" "$@" --keys "$keys" "${shots[@]}" --trace "$work/$mode/trace.jsonl" \
    --max-time 60s --text-dump=plain >"$work/$mode/screen.txt"
}

frames=("$@")
run headless --headless
SDL_AUDIODRIVER=dummy run window --close-at-end

compared=(trace.jsonl screen.txt)
for frame in "${frames[@]}"; do compared+=("frame$frame.png"); done
for f in "${compared[@]}"; do
  [ -s "$work/headless/$f" ] || { echo "FAIL: the headless run wrote no $f" >&2; exit 1; }
  if ! cmp -s "$work/headless/$f" "$work/window/$f"; then
    echo "FAIL: $f differs between the headless and the window run" >&2
    exit 1
  fi
done
echo "window and headless runs match: trace, text screen and frames ${frames[*]}"

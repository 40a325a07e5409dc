#!/usr/bin/env bash
# A watched show (--watch) ends as a show without --watch does when its window is taken away:
# destroyed by another client, or its X server gone, is status 5 and one line saying so; only
# closing it by the user ends a watched show with 0.
# Run under tools/with_xvfb.sh, whose server the last case kills.
# Usage: window_watch_ends.sh SHOW_EXECUTABLE CONTENT_DIR WORK_DIR
set -uo pipefail
show=$1 content=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cp -r "$content" "$work/show"
export SDL_AUDIODRIVER=dummy
failed=0
fail() { echo "FAIL ($case): $*" >&2; failed=1; }

start_run() {
  "$show" --content "$work/show" --watch --max-time 60s 2>"$work/err" >/dev/null &
  run=$!
  xdotool search --sync --onlyvisible --name "scrollshow" >/dev/null
}

check_end() {  # STATUS TEXT
  wait "$run"
  local status=$? said
  said=$(grep -v "starts again" "$work/err")
  [ $status = "$1" ] || fail "status $status, expected $1: $said"
  [[ $said == *"$2"* ]] || fail "expected \"$2\": $said"
  [ "$failed" -eq 0 ] && echo "$case: status $status, \"$said\""
}

case="window destroyed from outside"
start_run
xdotool search --onlyvisible --name "scrollshow" windowclose
check_end 5 "the window was lost during the show"

case="X server gone"
start_run
kill "$XVFB_PID"
check_end 5 "was lost during the show"
exit $failed

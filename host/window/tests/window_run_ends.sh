#!/usr/bin/env bash
# How a window run ends when nobody presses a key: at the time bound (status 3, whatever the
# video driver), with its window destroyed by another client, or with the X server gone
# (status 5). Each time every output is completed as at any other end: the WAV's header gives
# the samples in the file, the trace ends on a whole line; one line says what happened.
# Run under tools/with_xvfb.sh, whose server the last case kills.
# Usage: window_run_ends.sh SHOW_EXECUTABLE WINDOW_TITLE WORK_DIR
set -uo pipefail
show=$1
title=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
failed=0
fail() {
  echo "FAIL ($case): $*" >&2
  failed=1
}

# The outputs of the run in $work and its stderr, for the case's expected status and line.
check_run() {
  local status=$1 expected=$2
  local message
  message=$(cat "$work/err")
  [ "$run_status" -eq "$status" ] || fail "status $run_status, expected $status: $message"
  [ "$(printf '%s\n' "$message" | wc -l)" -eq 1 ] || fail "not one line: $message"
  [[ $message == *"$expected"* ]] || fail "expected \"$expected\": $message"
  local wav_size data_size riff_size
  wav_size=$(stat -c %s "$work/s.wav")
  riff_size=$(od -An -t u4 -j 4 -N 4 "$work/s.wav" | tr -d ' ')
  data_size=$(od -An -t u4 -j 40 -N 4 "$work/s.wav" | tr -d ' ')
  [ "$wav_size" -gt 44 ] && [ "$riff_size" -eq $((wav_size - 8)) ] &&
    [ "$data_size" -eq $((wav_size - 44)) ] ||
    fail "WAV of $wav_size bytes, header: RIFF $riff_size, data $data_size"
  [ -s "$work/t.jsonl" ] && [ "$(tail -c 1 "$work/t.jsonl" | od -An -c | tr -d ' ')" = '\n' ] &&
    tail -n 1 "$work/t.jsonl" | grep -q '^{"t":[0-9]*,"ev":"frame","n":[0-9]*}$' ||
    fail "trace of $(stat -c %s "$work/t.jsonl") bytes ends: $(tail -c 60 "$work/t.jsonl")"
  [ "$failed" -eq 0 ] && echo "$case: \"$message\""
}

start_run() {
  rm -f "$work"/*
  "$show" --wav "$work/s.wav" --trace "$work/t.jsonl" --trace-events frame "$@" \
    2>"$work/err" >/dev/null &
  run=$!
}

# Waits for the run's window to be mapped, then does what is asked of it.
when_shown() {
  xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null
  "$@"
}

case="time bound"
start_run --max-time 1s
wait "$run"
run_status=$?
check_run 3 "time bound of 1.000 s reached"

case="window destroyed from outside"
start_run --max-time 60s
when_shown xdotool search --onlyvisible --name "^$title\$" windowclose
wait "$run"
run_status=$?
check_run 5 "the window was lost during the show"

case="X server gone"
start_run --max-time 60s
when_shown kill "$XVFB_PID"
wait "$run"
run_status=$?
check_run 5 "the X display $DISPLAY was lost during the show"
exit $failed

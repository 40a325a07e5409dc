#!/usr/bin/env bash
# Soak run: each show for a long stretch of virtual time (default an hour), headless, with keys
# pressed at seeded random times, then checks that it ended correctly and that its memory stayed
# flat. Builds nothing: run it after run-tests.sh.
#   tools/soak.sh [SECONDS] [SEED]     (defaults 3600 and 1)
# - scrollshow gets keys that its key guard swallows (every key but Esc, keypad minus and keypad
#   plus) at random times, then Esc at the end; zoomshow gets the dialogue's answers, then a key
#   at the end.
# - Each run must exit with status 0, its last trace event must be the exit, it must have shown
#   a frame for every 1/70.086 s, and its final text screen must be the one a short run ends on.
# - Memory: the peak resident size of the long run may exceed that of a 10 s run by at most
#   SOAK_RSS_SLACK_KB (default 16 MiB), so nothing grows with the length of the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
seed=${2:-1}
build_dir=${BUILD_DIR:-build}
slack_kb=${SOAK_RSS_SLACK_KB:-16384}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Keys the scrollshow key guard does not pass on, by name.
swallowed=(1 2 3 4 5 6 7 8 9 0 q w e r t y u i o p a s d f g h j k l z x c v b n m space enter
           tab left right up down f1 f5 f10 kp-5 lshift pgup pgdn home end)

random_keys() {  # SECONDS SEED: "MS:KEY," for keys 200 to 5,000 ms apart
  awk -v end_ms="$(( $1 * 1000 - 1000 ))" -v seed="$2" -v names="${swallowed[*]}" 'BEGIN {
    srand(seed); n = split(names, key, " "); t = 500;
    while (t < end_ms) { printf "%d:%s,", t, key[1 + int(rand() * n)]; t += 200 + int(rand() * 4800) }
  }'
}

peak_rss_kb() {  # the peak resident size of the last command run by run_show
  awk '/Maximum resident set size/ { print $NF }' "$work/time.txt"
}

run_show() {  # NAME KEYS MAX_SECONDS OUT_PREFIX
  local status=0
  /usr/bin/time -v -o "$work/time.txt" "$build_dir/$1" --headless --keys "$2" \
    --max-time "$3s" --trace "$4.jsonl" --trace-events frame,exit --text-dump=plain \
    >"$4.txt" 2>"$4.err" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "soak: $1 ended with status $status" >&2
    cat "$4.err" >&2
    exit 1
  fi
}

check_end() {  # NAME PREFIX REFERENCE_PREFIX END_MS
  local frames last
  last=$(tail -n 1 "$2.jsonl")
  if [[ "$last" != *'"ev":"exit","code":0}' ]]; then
    echo "soak: $1 did not end with its exit event: $last" >&2
    exit 1
  fi
  frames=$(grep -c '"ev":"frame"' "$2.jsonl")
  # 70.086 frames a second up to the final key, give or take the exit effect's few seconds.
  local expected=$(( $4 * 70086 / 1000000 ))
  if (( frames < expected || frames > expected + 70 * 30 )); then
    echo "soak: $1 showed $frames frames, expected about $expected" >&2
    exit 1
  fi
  if ! cmp -s "$2.txt" "$3.txt"; then
    echo "soak: $1 ended on another text screen than a short run:" >&2
    diff "$3.txt" "$2.txt" >&2 || true
    exit 1
  fi
}

soak() {  # NAME SHORT_KEYS LONG_KEYS END_MS
  run_show "$1" "$2" 60 "$work/$1-short"
  local short_kb
  short_kb=$(peak_rss_kb)
  run_show "$1" "$3" $(( seconds + 60 )) "$work/$1-long"
  local long_kb
  long_kb=$(peak_rss_kb)
  check_end "$1" "$work/$1-long" "$work/$1-short" "$4"
  echo "soak: $1 ran ${seconds} s of virtual time: peak RSS ${long_kb} kB (10 s run ${short_kb} kB)"
  if (( long_kb > short_kb + slack_kb )); then
    echo "soak: $1's memory grew with the run's length" >&2
    exit 1
  fi
}

end_ms=$(( seconds * 1000 ))
soak scrollshow "10s:esc" "$(random_keys "$seconds" "$seed")${end_ms}:esc" "$end_ms"
soak zoomshow "0:y,0:2,0:7,10s:space" "0:y,0:2,0:7,${end_ms}:space" "$end_ms"

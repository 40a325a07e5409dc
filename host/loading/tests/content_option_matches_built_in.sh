#!/usr/bin/env bash
# The built-in show and the same content read with --content at run time give the same run:
# exit status, final text screen, trace, sound and every recorded frame.
# With WINDOWS_TEXT=1 the text files are given as Windows editors save them, a byte order mark
# first and CR LF line ends, which must not change the run either.
# Usage: content_option_matches_built_in.sh SHOW_EXECUTABLE CONTENT_DIR WORK_DIR OPTION...
set -uo pipefail
show=$1 content=$2 work=$3
shift 3
rm -rf "$work" && mkdir -p "$work/built-in/record" "$work/content/record"
if [ -n "${WINDOWS_TEXT:-}" ]; then
  mkdir "$work/windows" && cp "$content"/* "$work/windows/"
  for text in "$work/windows"/*.txt; do
    { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$text"; } >"$text.saved" && mv "$text.saved" "$text"
  done
  content=$work/windows
fi

run() {
  local mode=$1
  shift
  "$show" --headless "$@" --trace "$work/$mode/trace.jsonl" --wav "$work/$mode/sound.wav" \
    --record "$work/$mode/record" --text-dump=plain >"$work/$mode/screen.txt" 2>"$work/$mode/stderr"
  echo $? >"$work/$mode/status"
  (cd "$work/$mode" && find record -type f | sort | xargs sha256sum &&
    sha256sum status trace.jsonl sound.wav screen.txt) >"$work/$mode.sums"
}

run built-in "$@"
run content --content "$content" "$@"
if [ "$(find "$work/built-in/record" -type f | wc -l)" -lt 2 ] || [ ! -s "$work/built-in/sound.wav" ]; then
  echo "FAIL: the built-in run recorded no frames or no sound" >&2
  exit 1
fi
if ! cmp -s "$work/built-in.sums" "$work/content.sums"; then
  diff "$work/built-in.sums" "$work/content.sums" | head -5 >&2
  echo "FAIL: the run with --content $content differs from the built-in show" >&2
  cat "$work/content/stderr" >&2
  exit 1
fi
rm -rf "$work"

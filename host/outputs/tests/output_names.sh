#!/usr/bin/env bash
# What reaches the file behind an output's name: a log the shell appends to through /dev/stdout
# or /dev/fd/N keeps its lines and gets the output after them, a WAV written into a pipe has a
# header a reader takes, a symbolic link stays a link for every output, and a write-protected
# file is refused and kept as it was, for root too.
#   output_names.sh SCROLLSHOW SHOW_IMPORT CONTENT_DIR WORK_DIR
set -uo pipefail
show=$1 import=$2 content=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run=(--headless --max-time 1s)

# The bytes after "precious line\n" must start with the output's own signature.
appended() {  # NAME SIGNATURE_HEX COMMAND...
  local name=$1 signature=$2
  shift 2
  printf 'precious line\n' > log
  "$@" 2> err
  local head
  head=$(head -c 14 log | tr -d '\0')
  [ "$head" = "precious line" ] || { fail "$name: the log's line is gone: $(head -c 20 log | od -c | head -2)"; return; }
  local got
  got=$(tail -c +15 log | head -c $((${#signature} / 2)) | od -An -tx1 | tr -d ' \n')
  [ "$got" = "$signature" ] || fail "$name: after the log's line: $got, expected $signature ($(cat err))"
}
png=89504e470d0a1a0a riff=52494646 json=7b2274223a
appended "--wav /dev/stdout >>" $riff bash -c '"$0" "${@:1}" --wav /dev/stdout >> log' "$show" "${run[@]}"
appended "--trace /dev/stdout >>" $json bash -c '"$0" "${@:1}" --trace /dev/stdout >> log' "$show" "${run[@]}"
appended "--screenshot 0:/dev/stdout >>" $png bash -c '"$0" "${@:1}" --screenshot 0:/dev/stdout >> log' "$show" "${run[@]}"
appended "--screenshot 0:/dev/fd/3 3>>" $png bash -c '"$0" "${@:1}" --screenshot 0:/dev/fd/3 3>> log' "$show" "${run[@]}"
appended "--wav /proc/self/fd/1 >>" $riff bash -c '"$0" "${@:1}" --wav /proc/self/fd/1 >> log' "$show" "${run[@]}"
appended "show-import picture >>" $png bash -c '"$0" picture "$1" /dev/stdout >> log' "$import" "$content/picture.png"
appended "show-import sample >>" $riff bash -c '"$0" sample "$1" /dev/stdout >> log' "$import" "$content/../zoomshow/sample.wav"
[ -L /dev/stdout ] || [ -c /dev/stdout ] || fail "/dev/stdout is no longer what the system made it"

# A WAV header gives the samples in the file where it can seek (a file the shell opened with >),
# and the stream's sizes where it cannot (a pipe).
"$show" "${run[@]}" --wav /dev/stdout > whole.wav 2> err
size=$(stat -c %s whole.wav)
data=$(od -An -tu4 -j40 -N4 whole.wav | tr -d ' ')
[ "$data" = $((size - 44)) ] || fail "--wav /dev/stdout > whole.wav: header says $data bytes, the file holds $((size - 44))"
"$show" "${run[@]}" --wav /dev/stdout 2> err | cat > piped.wav
cmp -s <(tail -c +45 piped.wav) <(tail -c +45 whole.wav) || fail "--wav into a pipe: other samples than into a file"
[ "$(od -An -tx4 -j40 -N4 piped.wav | tr -d ' ')" = ffffffff ] || fail "--wav into a pipe: the data size is not the stream's"

# One rule for a symbolic link: followed, the link stays.
mkdir real
for output in "--wav x.wav" "--trace x.trace" "--screenshot 0:x.png" "--video x.mkv"; do
  set -- $output
  file=${2#0:}
  echo older > "real/$file" && ln -s "real/$file" "$file"
  "$show" "${run[@]}" "$1" "$2" 2> err
  [ -L "$file" ] || fail "$output: the link was replaced by a file"
  [ "$(head -c 5 "real/$file" | tr -d '\0')" != older ] || fail "$output: the file behind the link was not written ($(cat err))"
done

# A write-protected file is refused before the run and stays as it was.
refused() {  # FILE STATUS COMMAND...
  local file=$1 status=$2
  shift 2
  echo keep > "$file" && chmod 444 "$file"
  "$@" 2> err
  local got=$?
  [ $got = "$status" ] || fail "$*: status $got, expected $status"
  grep -q "$file.*Permission denied" err || fail "$*: said: $(cat err)"
  [ "$(tr -d '\0' < "$file")" = keep ] && [ "$(stat -c %a "$file")" = 444 ] ||
    fail "$*: the protected file became $(stat -c %a "$file"): $(head -c 8 "$file" | od -c | head -1)"
  rm -f "$file"
}
refused p.wav 2 "$show" "${run[@]}" --wav p.wav
refused p.trace 2 "$show" "${run[@]}" --trace p.trace
refused p.png 2 "$show" "${run[@]}" --screenshot 0:p.png
refused p.mkv 2 "$show" "${run[@]}" --video p.mkv
mkdir rec && refused rec/000000.png 2 "$show" "${run[@]}" --record rec
refused p2.png 1 "$import" picture "$content/picture.png" p2.png
refused p2.wav 1 "$import" sample "$content/../zoomshow/sample.wav" p2.wav

# --record over an earlier, longer recording: only this run's frames stay; a run whose bound
# passes frame 999,999 names its frames with more digits, so that they still sort.
mkdir older
for n in 000000 000001 000500 123456 1234567; do echo old > "older/$n.png"; done
echo mine > older/notes.txt
"$show" "${run[@]}" --record older 2> err
frames=$(ls older | grep -c '\.png$')
last=$(ls older | grep '\.png$' | tail -1)
[ -f older/notes.txt ] || fail "--record over an earlier recording removed a file not its own"
[ ! -e older/123456.png ] && [ ! -e older/1234567.png ] && [ ! -e older/000500.png ] ||
  fail "--record over an earlier recording kept its frames: $(ls older | tr '\n' ' ')"
[ "$last" = "$(printf '%06d.png' $((frames - 1)))" ] || fail "--record: $frames frames, the last $last"
! grep -q old older/000000.png || fail "--record: frame 0 is the earlier one"
"$show" --headless --max-time 16000s --keys 300:esc --record long 2> err
[ -f long/0000000.png ] || fail "--record with a bound past frame 999,999: $(ls long | head -2 | tr '\n' ' ')"

# A video module cut short (an interrupted copy into the install) is refused with a line, where
# dlopen would fault on it (SIGBUS).
mkdir cut-bin
cp "$show" cut-bin/
module=$(dirname "$show")/dosshows-video.so
# Cut inside the code that dlopen maps: past the headers and the first page, in the text.
head -c 20000 "$module" > cut-bin/dosshows-video.so
cut-bin/$(basename "$show") "${run[@]}" --video cut.mkv 2> err
status=$?
[ $status = 2 ] || fail "a cut video module: status $status ($(cat err))"
grep -q "the video module .*dosshows-video.so cannot be loaded (cut short: " err ||
  fail "a cut video module: said $(cat err)"

# A full disk is named with the system's reason (libpng's own writing said "Write Error").
"$import" picture "$content/picture.png" /dev/full 2> err
status=$?
[ $status = 1 ] && grep -q "/dev/full: cannot be written (No space left on device)" err ||
  fail "show-import onto a full disk: status $status, said $(cat err)"

[ $failures = 0 ] && echo "all output names hold"
exit $((failures > 0))

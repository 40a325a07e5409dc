#!/usr/bin/env bash
# Which of the programs' functions each show of the DOS checks runs (docs/dos.md): every show of
# tools/dosbox/differential.sh and tools/bochs/check.sh, with the same content and keys, run on
# our emulated PC from a build with gcov's counters. The DOS executables are built from the same
# sources, so a function that runs here runs there. Prints, per show, the functions of
# scrollshow/ and zoomshow/ called at least once, and the ones no show calls.
#   bench/dos_check_coverage.sh [WORK_DIR]      (default build-coverage; takes about a minute)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build-coverage}
content=$PWD/tools/dosbox/content
configure() {
  cmake -S . -B "$work/$1" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=--coverage \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage "${@:2}" >/dev/null
  cmake --build "$work/$1" -j 6 --target scrollshow scrollshow-demo zoomshow >/dev/null
}
configure shipped
configure tests -DSCROLLSHOW_CONTENT_DIR="$content/slide-tiles" \
  -DSCROLLSHOW_DEMO_CONTENT_DIR="$content/at-once"

# Demangled names of the programs' own functions, one a line, without their parameters.
program_functions() {
  c++filt | sed 's/(anonymous namespace):://; s/(.*//' | grep -E '^(scrollshow|zoomshow)::' |
    sort -u
}

# The functions of the program sources that ran since the counters were cleared.
called() {
  local build=$1 dir
  for dir in "$build"/programs/scrollshow/CMakeFiles/scrollshow_program.dir \
    "$build"/programs/zoomshow/CMakeFiles/zoomshow_program.dir; do
    for data in "$dir"/*.gcda; do
      [ -f "$data" ] || continue
      (cd "$dir" && gcov -f -n "$(basename "$data")" 2>/dev/null) |
        awk '/^Function / { name = substr($0, 11, length($0) - 11) }
             /^Lines executed:/ && name != "" { if ($0 !~ /:0.00%/) print name; name = "" }'
    done
  done | program_functions
}

all=$(mktemp)
trap 'rm -f "$all"' EXIT
run() {
  local name=$1 build=$work/$2 program=$3 keys=$4
  find "$build" -name '*.gcda' -delete
  "$build/$program" --headless --keys "$keys" --text-dump=none "${@:5}" >/dev/null
  local functions
  functions=$(called "$build")
  echo "$functions" >>"$all"
  echo "== $name ($(wc -l <<<"$functions") functions)"
  tr '\n' ' ' <<<"$functions" | fold -s -w 100 | sed 's/^/   /'
  echo
}
run scrollshow shipped scrollshow 5s:esc
run scrollshow-demo shipped scrollshow-demo 8s:esc
run zoomshow shipped zoomshow 0:y,0:2,0:7,12s:space
run zoomshow-silent shipped zoomshow 0:n,10s:space
run zoomshow-no-card shipped zoomshow 0:y,0:2,0:7,10s:space --sb none
run slide-tiles tests scrollshow 6s:esc
run at-once tests scrollshow-demo 4s:kp-minus
# Every function of the program sources, from the counters' notes of the shipped build.
echo "== no show of the checks calls:"
for dir in "$work"/shipped/programs/scrollshow/CMakeFiles/scrollshow_program.dir \
  "$work"/shipped/programs/zoomshow/CMakeFiles/zoomshow_program.dir; do
  for notes in "$dir"/*.gcno; do
    (cd "$dir" && gcov -f -n "$(basename "$notes")" 2>/dev/null) |
      sed -n "s/^Function '\(.*\)'$/\1/p"
  done
done | program_functions | comm -23 - <(sort -u "$all") | sed 's/^/   /'

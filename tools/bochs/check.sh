#!/usr/bin/env bash
# The strict real-mode check of the DOS executables: each runs in Bochs (run.sh), whose CPU
# refuses an offset past FFFFh as a 386 in real mode does, under our minimal DOS. A show must end
# with exit code 0, no fault and no DOS function that DOS would not have, and leave the text
# screen (characters, attributes, cursor) that the same show leaves on our emulated PC; each
# control program must be stopped where it does what no show may do.
#   tools/bochs/check.sh [OUTDIR]      (default build/bochs; BUILD_DIR, DOS_BUILD_DIR)
# Installs Bochs and its BIOSes with the build's packages, makes the native and DOS builds and
# the test shows (tools/dosbox/build_test_shows.sh). Status 0 when every run is as it must be.
set -euo pipefail
cd "$(dirname "$0")/../.."
SETUP_EXTRA_PACKAGES="bochs bochsbios vgabios xxd ${SETUP_EXTRA_PACKAGES:-}" ./build-dos.sh \
  >/dev/null
tools/dosbox/build_test_shows.sh
build=${BUILD_DIR:-build}
dos=${DOS_BUILD_DIR:-build-dos}
tests=${TEST_SHOWS_BUILD_DIR:-build-test-shows}
tests_dos=${TEST_SHOWS_DOS_BUILD_DIR:-build-dos-test-shows}
out=${1:-$build/bochs}
compare=$build/tools/dosbox/dosbox_compare
rm -rf "$out" && mkdir -p "$out"

# The ELF symbols of an executable of DOS build DIR.
symbols_of() { find "$1" -name "$(basename "$2").elf.symbols" | head -1; }

# A show: NAME EXE NATIVE_PROGRAM KEYS. Bochs and our PC get the same keys at the same times.
show() {
  local name=$1 exe=$2 program=$3 keys=$4 dir=$out/$1 status=0
  mkdir -p "$dir"
  tools/bochs/run.sh --keys "$keys" --symbols "$(symbols_of "$(dirname "$exe")" "$exe")" \
    "$exe" "$dir" || status=1
  [ -f "$dir/screen.bin" ] || return 1
  "$program" --headless --keys "$keys" --text-dump=ansi --trace "$dir/ours.jsonl" \
    --trace-events int >"$dir/ours.txt"
  "$compare" text --theirs Bochs --ours "$dir/ours.txt" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/screen.bin" || status=1
  return $status
}

# A control program: NAME EXE EXPECTED..., texts that run.sh's report must hold.
control() {
  local name=$1 exe=$2 dir=$out/$1 report expected
  shift 2
  mkdir -p "$dir"
  report=$(tools/bochs/run.sh --symbols "$(symbols_of "$(dirname "$exe")" "$exe")" "$exe" \
    "$dir") && { echo "$report"; echo "the control program was not stopped"; return 1; }
  echo "$report"
  for expected in "$@"; do
    grep -qF "$expected" <<<"$report" || { echo "expected: $expected"; return 1; }
  done
  echo "stopped as it must be"
}

jobs=(
  "scrollshow|show scrollshow $dos/SCROLL.EXE $build/scrollshow 5s:esc"
  "scrollshow-demo|show scrollshow-demo $dos/SCRLDEMO.EXE $build/scrollshow-demo 8s:esc"
  "zoomshow|show zoomshow $dos/ZOOMSHOW.EXE $build/zoomshow 0:n,10s:space"
  "slide-tiles|show slide-tiles $tests_dos/SCROLL.EXE $tests/scrollshow 6s:esc"
  "at-once|show at-once $tests_dos/SCRLDEMO.EXE $tests/scrollshow-demo 4s:kp-minus"
)
pids=()
for job in "${jobs[@]}"; do
  name=${job%%|*}
  # shellcheck disable=SC2086
  ${job#*|} >"$out/$name.log" 2>&1 &
  pids+=($!)
done
control FARREAD "$dos/FARREAD.EXE" \
  "FAULT: vector 0Dh (general protection)" "read_past_64k()" >"$out/FARREAD.log" 2>&1 &
pids+=($!)
jobs+=("FARREAD|")
control DOSCALL "$dos/DOSCALL.EXE" "STOPPED: INT 21h function 30h" "dos_int86" >"$out/DOSCALL.log" 2>&1 &
pids+=($!)
jobs+=("DOSCALL|")

failed=0
for i in "${!jobs[@]}"; do
  name=${jobs[$i]%%|*}
  if wait "${pids[$i]}"; then result="as it must be"; else result=FAILED; failed=1; fi
  echo "== $name: $result"
  sed 's/^/   /' "$out/$name.log"
done
exit $failed

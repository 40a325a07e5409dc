#!/usr/bin/env bash
# The strict real-mode check of the DOS executables: each runs in Bochs (run.sh), whose CPU
# refuses an offset past FFFFh as a 386 in real mode does, under our minimal DOS. A show must end
# with exit code 0, no fault and no DOS function that DOS would not have, and leave the text
# screen (characters, attributes, cursor) that the same show leaves on our emulated PC; each
# control program must be stopped where it does what no show may do.
#   tools/bochs/check.sh [OUTDIR]
#       the shipped shows, the test shows of tools/dosbox/content/ and the control programs
#   tools/bochs/check.sh --content DIR [--keys KEYS] [OUTDIR]
#       a show of your own: DIR holds scrollshow content (show.txt) or zoomshow content
#       (credits.txt); its DOS executable is written with --export-dos, ours runs --content DIR
#   tools/bochs/check.sh --exe EXE --program NATIVE [--keys KEYS] [OUTDIR]
#       any DOS executable of the shows and the native program of the same show
# KEYS: T:KEY,... for both, T from the program's start (default 8s:esc for scrollshow,
# 0:n,10s:space for zoomshow). zoomshow's answers y,2,5 give Bochs its Sound Blaster 16 at 220h,
# IRQ 5 and ours --sb 220,5; any other card answered is one that Bochs has not, and ours runs
# with --sb none. Paths are taken from the caller's directory. OUTDIR defaults to build/bochs;
# BUILD_DIR and DOS_BUILD_DIR name the builds. Installs Bochs and its BIOSes with the build's
# packages and makes the native and DOS builds. Status 0 when every run is as it must be.
set -euo pipefail
caller=$PWD
# A path as the caller gave it, made absolute.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$caller/$1" ;; esac; }
content_dir= exe= program= keys=
while (($#)); do
  case "$1" in
    --content) content_dir=$(absolute "$2"); shift 2 ;;
    --exe) exe=$(absolute "$2"); shift 2 ;;
    --program) program=$(absolute "$2"); shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    -h | --help) sed -n '7,/^set -euo/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -n "$exe" ] && [ -z "$program" ]; then
  echo "check.sh: --exe needs --program, the native program of the same show" >&2
  exit 2
fi
for given in "$content_dir" "$exe" "$program"; do
  if [ -n "$given" ] && [ ! -e "$given" ]; then
    echo "check.sh: $given: no such file or directory" >&2
    exit 2
  fi
done
out_given=${1:+$(absolute "$1")}
cd "$(dirname "$0")/../.."
SETUP_EXTRA_PACKAGES="bochs bochsbios vgabios xxd ${SETUP_EXTRA_PACKAGES:-}" ./build-dos.sh \
  >/dev/null
build=${BUILD_DIR:-build}
dos=${DOS_BUILD_DIR:-build-dos}
out=${out_given:-$build/bochs}
compare=$build/tools/dosbox/dosbox_compare
rm -rf "$out" && mkdir -p "$out"

# The ELF symbols of the DOS build's executable NAME.EXE: an exported one has the same code.
symbols_of() { find "$dos" -name "$1.elf.symbols" | head -1; }

# A show: NAME EXE SYMBOLS NATIVE_PROGRAM KEYS [OPTIONS...]. Bochs and our PC get the same keys
# at the same times; OPTIONS go to our program (--content DIR, or --sb none where Bochs has no
# card either).
show() {
  local name=$1 exe=$2 symbols=$3 program=$4 keys=$5 dir=$out/$1 status=0
  local options=("${@:6}") card=()
  # A run of ours with the card at IRQ 5 runs Bochs with its Sound Blaster there.
  [[ " ${options[*]} " == *" --sb 220,5 "* ]] && card=(--sb16)
  mkdir -p "$dir"
  tools/bochs/run.sh "${card[@]}" --keys "$keys" --symbols "$(symbols_of "$symbols")" "$exe" \
    "$dir" || status=1
  [ -f "$dir/screen.bin" ] || return 1
  "$program" --headless "${options[@]}" --keys "$keys" --text-dump=ansi \
    --trace "$dir/ours.jsonl" --trace-events int >"$dir/ours.txt"
  "$compare" text --theirs Bochs --ours "$dir/ours.txt" --trace "$dir/ours.jsonl" \
    --dosbox "$dir/screen.bin" || status=1
  return $status
}

# A control program: NAME EXE EXPECTED..., texts that run.sh's report must hold.
control() {
  local name=$1 exe=$2 dir=$out/$1 report expected
  shift 2
  mkdir -p "$dir"
  report=$(tools/bochs/run.sh --symbols "$(symbols_of "$(basename "$exe")")" "$exe" "$dir") &&
    { echo "$report"; echo "the control program was not stopped"; return 1; }
  echo "$report"
  for expected in "$@"; do
    grep -qF "$expected" <<<"$report" || { echo "expected: $expected"; return 1; }
  done
  echo "stopped as it must be"
}

# One show of the caller's: its name, the DOS build's executable of the same code, our options.
if [ -n "$content_dir$exe" ]; then
  zoom=
  if [ -n "$content_dir" ]; then
    program=$build/scrollshow
    [ -f "$content_dir/credits.txt" ] && program=$build/zoomshow
    exe=$out/$(basename "$program" | tr '[:lower:]' '[:upper:]' | cut -c1-8).EXE
    "$program" --content "$content_dir" --export-dos "$exe" >/dev/null
  fi
  case "$(basename "$program")" in *zoomshow*) zoom=1 ;; esac
  options=()
  [ -n "$content_dir" ] && options=(--content "$content_dir")
  if [ -n "$zoom" ]; then
    keys=${keys:-0:n,10s:space} built=ZOOMSHOW.EXE
    # The card answered: Bochs has one only at 220h, IRQ 5.
    IFS=, read -ra answers <<<"$keys"
    if [ "${answers[0]#*:}" = y ]; then
      if [ "${answers[1]#*:}" = 2 ] && [ "${answers[2]#*:}" = 5 ]; then
        options+=(--sb 220,5)
      else
        options+=(--sb none)
      fi
    fi
  else
    keys=${keys:-8s:esc} built=SCROLL.EXE
  fi
  name=$(basename "$exe" .EXE | tr '[:upper:]' '[:lower:]')
  if show "$name" "$exe" "$built" "$program" "$keys" "${options[@]}" >"$out/$name.log" 2>&1; then
    echo "== $name: as it must be"; status=0
  else
    echo "== $name: FAILED"; status=1
  fi
  sed 's/^/   /' "$out/$name.log"
  exit $status
fi

content=$PWD/tools/dosbox/content
mkdir -p "$out/test-shows"
for test_show in slide-tiles:SLIDETIL at-once:ATONCE moving-strip:MOVESTRP fade-cycle:FADECYCL \
  wide-erase:WIDEERAS; do
  "$build/scrollshow" --content "$content/${test_show%:*}" \
    --export-dos "$out/test-shows/${test_show#*:}.EXE" >/dev/null
done
sb=$build/scrollshow zs=$build/zoomshow tests=$out/test-shows
jobs=(
  "scrollshow|show scrollshow $dos/SCROLL.EXE SCROLL.EXE $sb 5s:esc"
  "scrollshow-demo|show scrollshow-demo $dos/SCRLDEMO.EXE SCRLDEMO.EXE $sb-demo 8s:esc"
  "zoomshow|show zoomshow $dos/ZOOMSHOW.EXE ZOOMSHOW.EXE $zs 0:n,10s:space"
  # Bochs's Sound Blaster 16 at 220h, IRQ 5 (vector 0Dh, which the program takes over from the
  # fault trap and gives back), DMA 1: the playback by DMA.
  "zoomshow-sb16|show zoomshow-sb16 $dos/ZOOMSHOW.EXE ZOOMSHOW.EXE $zs 0:y,0:2,0:5,12s:space
    --sb 220,5"
  # Without it there is no card at 220h: the program gives up on it as ours does without one.
  "zoomshow-no-card|show zoomshow-no-card $dos/ZOOMSHOW.EXE ZOOMSHOW.EXE $zs
    0:y,0:2,0:7,10s:space --sb none"
  "slide-tiles|show slide-tiles $tests/SLIDETIL.EXE SCROLL.EXE $sb 6s:esc
    --content $content/slide-tiles"
  "at-once|show at-once $tests/ATONCE.EXE SCROLL.EXE $sb 4s:kp-minus --content $content/at-once"
  "moving-strip|show moving-strip $tests/MOVESTRP.EXE SCROLL.EXE $sb 5s:esc
    --content $content/moving-strip"
  "fade-cycle|show fade-cycle $tests/FADECYCL.EXE SCROLL.EXE $sb 8s:esc
    --content $content/fade-cycle"
  "wide-erase|show wide-erase $tests/WIDEERAS.EXE SCROLL.EXE $sb 8s:esc
    --content $content/wide-erase"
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
control DOSCALL "$dos/DOSCALL.EXE" "STOPPED: INT 21h function 30h" "dos_int86" \
  >"$out/DOSCALL.log" 2>&1 &
pids+=($!)
jobs+=("DOSCALL|")
control LEAVEVEC "$dos/LEAVEVEC.EXE" "FAILED: vector 60h left pointing into the program's memory" \
  >"$out/LEAVEVEC.log" 2>&1 &
pids+=($!)
jobs+=("LEAVEVEC|")

failed=0
for i in "${!jobs[@]}"; do
  name=${jobs[$i]%%|*}
  if wait "${pids[$i]}"; then result="as it must be"; else result=FAILED; failed=1; fi
  echo "== $name: $result"
  sed 's/^/   /' "$out/$name.log"
done
exit $failed

#!/usr/bin/env bash
# Runs a DOS executable in Bochs, on a CPU that enforces real-mode segment limits as a 386 does,
# booted from a floppy with our minimal DOS (kernel.S), and reports how it ended.
#
# Usage: run.sh [options] PROGRAM.EXE OUTDIR
#   --keys LIST      T:KEY,... as the shows take them, T counted from the program's start
#   --max-time T     stop the program after T of virtual time (default 60s)
#   --symbols FILE   nm's listing of the executable's ELF, to name the function of a fault
#   --ips N          instructions a virtual second (default 10000000, a fast 386)
#   --tools DIR      make_floppy, BOOT.BIN and KERNEL.BIN (default $BUILD_DIR/tools/bochs)
#   --sb16           a Sound Blaster 16 at 220h, IRQ 5, DMA 1 (Bochs's fixed resources); what
#                    it plays goes to OUTDIR/sb16.wav
#
# OUTDIR receives floppy.img, bochsrc, bochs.out (all Bochs printed), dos.log (the minimal DOS's
# report), screen.bin (B800:0000 and the BIOS's mode and cursor bytes at the end, as
# tools/dosbox/scrdump.S writes them) and elapsed_ms. Status 0 when the program ended with exit
# code 0 and no fault, 1 when it did not (the reason printed), 2 on bad usage.
set -euo pipefail
cd "$(dirname "$0")/../.."

keys= max_time=60s symbols= ips=10000000 tools=${BUILD_DIR:-build}/tools/bochs sb16=
while (($#)); do
  case "$1" in
    --keys) keys=$2; shift 2 ;;
    --max-time) max_time=$2; shift 2 ;;
    --symbols) symbols=$2; shift 2 ;;
    --ips) ips=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --sb16) sb16=1; shift ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# != 2)); then
  sed -n '5,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
program=$1 out=$2
if ! command -v bochs >/dev/null; then
  echo "run.sh: bochs is missing (check.sh installs it)" >&2
  exit 2
fi
mkdir -p "$out"

"$tools/make_floppy" "$tools/BOOT.BIN" "$tools/KERNEL.BIN" "$program" "$out/floppy.img" \
  --keys "$keys" --max-time "$max_time"

# Debian's Bochs has no display-less GUI: the VNC one, which waits for no viewer. Virtual time is
# counted in instructions, so a run is the same however loaded the machine is. Bochs opens the
# host's sound output even with no card emulated, and on a host without a sound device its ALSA
# driver aborts it at the start; the dummy driver plays nothing.
cat >"$out/bochsrc" <<EOF
megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 1_44="$out/floppy.img", status=inserted
boot: floppy
display_library: rfb, options="timeout=0"
port_e9_hack: enabled=1
cpu: model=pentium, ips=$ips
clock: sync=none, time0=1
log: $out/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
mouse: enabled=0
speaker: enabled=0
sound: waveoutdrv=dummy
EOF
if [ -n "$sb16" ]; then
  cat >>"$out/bochsrc" <<EOF
sb16: enabled=1, midimode=0, wavemode=2, wavefile="$out/sb16.wav", dmatimer=1000000
EOF
fi

# Bochs's built-in debugger waits for a command before the first instruction: "c" goes on.
# Its VNC display takes a free port from 5900 to 5949; one that finds none (seen once with ten
# runs side by side) is started again.
for attempt in 1 2 3 4 5; do
  start=$(date +%s%N)
  status=0
  echo c | timeout 600 bochs -q -f "$out/bochsrc" >"$out/bochs.out" 2>&1 || status=$?
  echo $((($(date +%s%N) - start) / 1000000)) >"$out/elapsed_ms"
  grep -q "RFB could not bind" "$out/bochs.out" || break
  sleep "$attempt"
done
grep -a '^@dos ' "$out/bochs.out" | grep -av '^@dos screen ' >"$out/dos.log" || true
rm -f "$out/screen.bin"
screen=$(grep -a '^@dos screen ' "$out/bochs.out" | tail -1 | cut -d' ' -f3 || true)
if [ -n "$screen" ]; then xxd -r -p <<<"$screen" >"$out/screen.bin"; fi

# The function that holds offset HEX of the executable's load module, from nm's listing.
function_at() {
  local at=$((16#$1)) best=-1 found="?" address type name value
  if [ -n "$symbols" ]; then
    while read -r address type name; do
      [[ $type == [tTwW] ]] || continue
      value=$((16#$address))
      if ((value <= at && value > best)); then best=$value found=$name; fi
    done <"$symbols"
  fi
  if ((best < 0)); then echo "?"; else printf '%s+%Xh\n' "$found" $((at - best)) | c++filt; fi
}

# "CCCC:IIII load LLLL" as the place in the executable, when it is one.
place() {
  local cs=$((16#$1)) ip=$((16#$2)) load=$((16#$3)) offset
  offset=$(((cs - load) * 16 + ip))
  if ((offset >= 0 && offset < 0x100000 && cs >= load)); then
    printf '%s:%s, offset %05Xh of the program: %s\n' "$1" "$2" "$offset" \
      "$(function_at "$(printf '%X' "$offset")")"
  else
    printf '%s:%s, outside the program (BIOS or DOS)\n' "$1" "$2"
  fi
}

fault_name() {
  case "$1" in
    00h) echo "division" ;;
    06h) echo "invalid opcode" ;;
    0Ch) echo "stack fault" ;;
    0Dh) echo "general protection" ;;
    *) echo "?" ;;
  esac
}

failed=0
while read -r line; do
  case "$line" in
    "@dos trap "*)
      read -r _ _ vector _ cs_ip _ load <<<"$line"
      echo "FAULT: vector $vector ($(fault_name "$vector")) at" \
        "$(place "${cs_ip%%:*}" "${cs_ip#*:}" "$load")"
      failed=1 ;;
    "@dos stop: INT 21h function "*)
      read -r -a words <<<"$line"
      cs_ip=${words[8]}
      echo "STOPPED: INT 21h function ${words[5]%,} called from $(place "${cs_ip%%:*}" \
        "${cs_ip#*:}" "${words[10]}")"
      failed=1 ;;
    "@dos stop: time is up"*)
      read -r -a words <<<"$line"
      echo "STOPPED: time is up ($max_time), the program at $(place "${words[8]%%:*}" \
        "${words[8]#*:}" "${words[10]}")"
      failed=1 ;;
    "@dos stop: "* | "@dos vector "*)
      echo "FAILED: ${line#@dos }"
      failed=1 ;;
    "@dos registers "*) echo "  ${line#@dos }" ;;
    "@dos exit "*)
      code=${line#@dos exit }
      echo "exit code $((16#$code))"
      [ "$code" = 00 ] || failed=1 ;;
    "@dos loaded high"* | "@dos load segment "* | "@dos ticks "*) echo "  ${line#@dos }" ;;
  esac
done <"$out/dos.log"
if ! grep -q '^@dos exit ' "$out/dos.log" && ((failed == 0)); then
  echo "FAILED: Bochs ended (status $status) without the program's end; see $out/bochs.out"
  failed=1
fi
echo "Bochs ran $(cat "$out/elapsed_ms") ms of wall time"
exit $failed

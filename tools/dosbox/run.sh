#!/usr/bin/env bash
# Runs a DOS program in DOSBox without a screen and keeps what DOSBox itself records of it: the
# video capture decoded to PNGs, the wave capture, screenshots and the text screen it leaves.
#
# Usage: run.sh [options] PROGRAM.EXE OUTDIR
#   --dumper FILE     SCRDUMP.COM, which copies the text screen to a file (required)
#   --keys LIST       comma-separated T:KEY, T in ms (or s with a suffix) after the program starts,
#                     KEY a key name of the shows' --keys (esc, y, 2, space, kp-minus, ...)
#   --screenshot T    a DOSBox screenshot at T (repeatable)
#   --machine NAME    DOSBox machine type: svga_s3 (default) or vgaonly
#   --cycles N        fixed CPU cycles per millisecond (default 30000)
#   --timeout S       give up after S seconds of the program's run (default 120)
#
# Needs DISPLAY set to an X server of its own (tools/with_xvfb.sh): the hotkeys and keys are
# sent to DOSBox's window without ever giving it the focus, so nothing else may share it.
# OUTDIR receives dosbox.conf, dosbox.log, screen.bin (4,000 bytes of B800:0000, the BIOS mode,
# cursor column and row, cursor end and start lines), capture/ (AVI, WAV, screenshots as DOSBox
# wrote them) and video-NNN/NNNNNN.png, the frames of each AVI. Status 0 when the program ran
# to its end, 3 when DOSBox found no display, 1 for any other failure.
set -euo pipefail

dumper= keys= machine=svga_s3 cycles=30000 timeout=120
screenshots=()
while (($#)); do
  case "$1" in
    --dumper) dumper=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --screenshot) screenshots+=("$2"); shift 2 ;;
    --machine) machine=$2; shift 2 ;;
    --cycles) cycles=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# != 2)) || [ -z "$dumper" ]; then
  sed -n '5,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
program=$1 out=$2
: "${DISPLAY:?run.sh needs an X display of its own}"
for tool in dosbox xdotool ffmpeg stdbuf; do
  if ! command -v "$tool" >/dev/null; then
    echo "run.sh: $tool is missing (differential.sh installs it)" >&2
    exit 2
  fi
done

# Milliseconds from a time of the shows' --keys form: 250, 1.5s, 20s.
to_ms() {
  case "$1" in
    *s) awk -v t="${1%s}" 'BEGIN { printf "%d", t * 1000 }' ;;
    *) awk -v t="$1" 'BEGIN { printf "%d", t }' ;;
  esac
}

# The xdotool (X keysym) name of a key name of the shows' --keys.
x_key() {
  case "$1" in
    esc) echo Escape ;;
    enter) echo Return ;;
    space) echo space ;;
    kp-minus) echo KP_Subtract ;;
    kp-plus) echo KP_Add ;;
    backspace) echo BackSpace ;;
    tab) echo Tab ;;
    [a-z0-9]) echo "$1" ;;
    *) echo "run.sh: no X key for $1" >&2; return 1 ;;
  esac
}

# The timed events, "MS key NAME" or "MS shot", in time order.
events=()
IFS=, read -ra key_entries <<<"$keys"
for entry in "${key_entries[@]}"; do
  [ -n "$entry" ] || continue
  events+=("$(to_ms "${entry%%:*}") key $(x_key "${entry#*:}")")
done
for t in "${screenshots[@]}"; do events+=("$(to_ms "$t") shot"); done
mapfile -t events < <(printf '%s\n' "${events[@]}" | grep . | sort -n -k1,1 || true)

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/capture" "$out"/video-* "$out/screen.bin"
mkdir -p "$out/capture"
drive=$(mktemp -d)
dosbox_pid=
cleanup() {
  if [ -n "$dosbox_pid" ]; then kill "$dosbox_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$drive"
}
trap cleanup EXIT

name=$(basename "$program" | tr '[:lower:]' '[:upper:]')
cp "$program" "$drive/$name"
cp "$dumper" "$drive/SCRDUMP.COM"

# The first pause holds the program until the captures run; the second holds DOSBox, once the
# screen is saved, until they are stopped.
cat >"$out/dosbox.conf" <<EOF
[sdl]
output=surface
[render]
frameskip=0
[dosbox]
machine=$machine
captures=$out/capture
[cpu]
core=normal
cycles=fixed $cycles
[mixer]
nosound=false
[sblaster]
sbtype=sb16
sbbase=220
irq=7
dma=1
[autoexec]
@echo off
mount c $drive
c:
pause
cls
$name
SCRDUMP
pause
exit
EOF

log=$out/dosbox.log
window=
# A DOSBox started while another X server is coming up next to this one has been seen to find
# no display: it ends at once, and a second start works.
for _ in 1 2 3; do
  SDL_AUDIODRIVER=dummy stdbuf -oL -eL dosbox -conf "$out/dosbox.conf" -noconsole >"$log" 2>&1 &
  dosbox_pid=$!
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$dosbox_pid" --class dosbox 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$dosbox_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] && break
  kill "$dosbox_pid" 2>/dev/null || true
  wait "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=
  sleep 1
done
[ -n "$window" ] || { echo "run.sh: DOSBox opened no window:" >&2; cat "$log" >&2; exit 3; }

send() { xdotool key --window "$window" "$@" 2>&1 | grep -v XGetInputFocus >&2 || true; }

# SDL re-creates the window on a mode change, and a hotkey sent then can lose its modifiers:
# wait until the size has stayed the same for a few polls.
settle() {
  local last= same=0 size
  for _ in $(seq 100); do
    size=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
    if [ -n "$size" ] && [ "$size" = "$last" ]; then
      same=$((same + 1))
      ((same >= 3)) && return 0
    else
      same=0
    fi
    last=$size
    sleep 0.05
  done
}

# Sends a hotkey until DOSBox's log shows the line that confirms it.
hotkey() {
  local keys=$1 confirmation=$2 before
  for _ in 1 2 3 4 5; do
    settle
    before=$(grep -c "$confirmation" "$log" || true)
    send "$keys"
    for _ in $(seq 20); do
      (($(grep -c "$confirmation" "$log" || true) > before)) && return 0
      sleep 0.05
    done
  done
  echo "run.sh: DOSBox did not take $keys ($confirmation)" >&2
  exit 1
}

# The shell's prompt of the first pause takes a moment after the window opens.
sleep 1
hotkey ctrl+alt+F5 "Capturing Video to"
hotkey ctrl+F6 "Capturing Wave Output to"
# The window's title names the running program: the Return that ends the pause is repeated
# only when it has not started the program after a while.
started=
for _ in 1 2 3; do
  send Return
  start=$(date +%s%N)
  for _ in $(seq 60); do
    if xdotool getwindowname "$window" 2>/dev/null | grep -q "Program: *${name%.*}\$"; then
      started=1
      break
    fi
    sleep 0.05
  done
  [ -n "$started" ] && break
done
[ -n "$started" ] || { echo "run.sh: $name did not start" >&2; exit 1; }

for event in "${events[@]}"; do
  read -r at kind what <<<"$event"
  now=$((($(date +%s%N) - start) / 1000000))
  ((at > now)) && sleep "$(awk -v d=$((at - now)) 'BEGIN { printf "%.3f", d / 1000 }')"
  case "$kind" in
    key) send "$what" ;;
    shot) hotkey ctrl+F5 "Capturing Screenshot to" ;;
  esac
done

deadline=$(($(date +%s) + timeout))
until [ "$(stat -c %s "$drive/SCREEN.BIN" 2>/dev/null || echo 0)" -eq 4005 ]; do
  if (($(date +%s) > deadline)) || ! kill -0 "$dosbox_pid" 2>/dev/null; then
    echo "run.sh: the program did not end within ${timeout}s (or its screen was not saved)" >&2
    exit 1
  fi
  sleep 0.1
done
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
hotkey ctrl+alt+F5 "Stopped capturing video."
hotkey ctrl+F6 "Stopped capturing wave output."
for _ in 1 2 3; do
  send Return
  for _ in $(seq 30); do
    kill -0 "$dosbox_pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
cp "$drive/SCREEN.BIN" "$out/screen.bin"
echo "$elapsed_ms" >"$out/elapsed_ms"

# DOSBox names a file after the program running when it opened it: the log gives their order.
n=0
for avi in $(sed -n 's/^Capturing Video to //p' "$log"); do
  dir=$(printf '%s/video-%03d' "$out" "$n")
  mkdir -p "$dir"
  ffmpeg -v error -i "$avi" -start_number 0 "$dir/%06d.png"
  n=$((n + 1))
done

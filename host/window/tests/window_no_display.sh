#!/usr/bin/env bash
# Without a display a window run ends at once with exit status 2 and one line that says which
# display is missing and points to --headless; no library adds lines of its own. A video
# driver that shows nothing counts as no display.
# With --watch, which needs the window, the line says so instead of pointing to --headless.
# Usage: window_no_display.sh SHOW_EXECUTABLE [OPTIONS...]
set -uo pipefail
# A failed X connection leaves allocations inside the system's D-Bus library, which the leak
# check of a sanitizer build would count against us (as under Xvfb, see with_xvfb.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
show=$1
shift
options=("$@")
hint=--headless
[[ " ${options[*]} " == *" --watch "* ]] && hint="--watch needs one"
failed=0
# Each case: the environment of the run, then what its line must say.
check() {
  local expected=$1
  shift
  local message status
  message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$@" \
    timeout 60 "$show" --max-time 1s "${options[@]}" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$message" | wc -l)" -ne 1 ] ||
     [[ $message != *"$hint"* ]] || [[ $message != *"$expected"* ]] ||
     { [ "$hint" != --headless ] && [[ $message == *--headless* ]]; }; then
    echo "FAIL ($*): expected status 2 and one line with \"$expected\" and $hint," \
      "got status $status: $message" >&2
    failed=1
  else
    echo "$*: \"$message\""
  fi
}
check "no display: DISPLAY and WAYLAND_DISPLAY are not set"
check 'the X display "unix:99999" cannot be reached' DISPLAY=unix:99999
check 'the Wayland display "wayland-99" needs XDG_RUNTIME_DIR' WAYLAND_DISPLAY=wayland-99
check 'SDL_VIDEODRIVER=x11' SDL_VIDEODRIVER=x11
# Set but empty is not set; a driver that shows nothing is no display.
check "no display: DISPLAY and WAYLAND_DISPLAY are not set" SDL_VIDEODRIVER=
check "SDL_VIDEODRIVER=dummy: SDL's dummy driver shows no window" SDL_VIDEODRIVER=dummy
check "SDL_VIDEODRIVER=offscreen: SDL's offscreen driver shows no window" SDL_VIDEODRIVER=offscreen
exit $failed

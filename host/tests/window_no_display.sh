#!/usr/bin/env bash
# Without a display a window run ends at once with exit status 2 and one line that points to
# --headless.
# Usage: window_no_display.sh SHOW_EXECUTABLE
set -uo pipefail
show=$1
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$show" --max-time 1s 2>&1 >/dev/null)
status=$?
if [ "$status" -ne 2 ]; then
  echo "FAIL: exit status $status, expected 2 (message: $message)" >&2
  exit 1
fi
if [ "$(printf '%s\n' "$message" | wc -l)" -ne 1 ] || [[ $message != *--headless* ]]; then
  echo "FAIL: expected one line that suggests --headless, got: $message" >&2
  exit 1
fi
echo "no display: status 2, \"$message\""

#!/usr/bin/env bash
# Runs a command under a virtual X server of its own, on a display number picked at random
# from a wide range. Numbers handed out in order (xvfb-run -a, Xvfb's own choice) are taken
# again at once by the next server, whose socket the previous one's clean-up can remove, so
# parallel test runs would lose their display.
# Usage: with_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
dir=$(mktemp -d)
server=
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; }; wait 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 20); do
  display=$((RANDOM % 9000 + 1000))
  : >"$dir/ready"
  # The server writes its number to the ready file once it takes connections.
  Xvfb ":$display" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/ready" 2>"$dir/log" &
  server=$!
  for _ in $(seq 200); do
    grep -q . "$dir/ready" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  grep -q . "$dir/ready" && break
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
done
if [ -z "$server" ]; then
  echo "no virtual X server could be started:" >&2
  cat "$dir/log" >&2
  exit 1
fi
# The window system's libraries (drivers that SDL loads and unloads again, D-Bus) keep blocks at
# exit that a sanitizer build's leak check cannot name; every other test checks for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# XVFB_PID: for a test that takes the server away.
DISPLAY=:$display XVFB_PID=$server "$@"

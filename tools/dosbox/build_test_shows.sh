#!/usr/bin/env bash
# Builds the test shows of the DOS checks (tools/dosbox/content/): slide-tiles as scrollshow and
# at-once as scrollshow-demo, natively into $TEST_SHOWS_BUILD_DIR (default build-test-shows) and
# as DOS executables (SCROLL.EXE, SCRLDEMO.EXE) into $TEST_SHOWS_DOS_BUILD_DIR (default
# build-dos-test-shows). Needs the native build ($BUILD_DIR) made first.
set -euo pipefail
cd "$(dirname "$0")/../.."
content=$PWD/tools/dosbox/content
options=(-DSCROLLSHOW_CONTENT_DIR="$content/slide-tiles"
         -DSCROLLSHOW_DEMO_CONTENT_DIR="$content/at-once")
native=${TEST_SHOWS_BUILD_DIR:-build-test-shows}
cmake -S . -B "$native" "${options[@]}" >/dev/null
cmake --build "$native" -j "$(nproc)" --target scrollshow scrollshow-demo >/dev/null
DOS_BUILD_DIR=${TEST_SHOWS_DOS_BUILD_DIR:-build-dos-test-shows} ./build-dos.sh "${options[@]}" \
  >/dev/null

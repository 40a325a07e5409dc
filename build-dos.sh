#!/usr/bin/env bash
# Builds the DOS executables into build-dos/ (SCROLL.EXE, SCRLDEMO.EXE, ZOOMSHOW.EXE).
#   ./build-dos.sh [CMAKE_OPTIONS...]     e.g. -DSCROLLSHOW_CONTENT_DIR=$PWD/my-show
# Each run packs the shipped content but where the options name other, and says which.
# First the native build (the packers and the EXE writer run on this machine), then the cross
# build with cmake/dos-i386.cmake.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
source tools/show_build.sh
dos_dir=${DOS_BUILD_DIR:-build-dos}
cmake -S . -B "$dos_dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/dos-i386.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDOSSHOWS_HOST_TOOLS_DIR="$host_tools_dir" \
  "${shipped_content[@]}" "$@" >/dev/null
say_content "$dos_dir"
cmake --build "$dos_dir" -j "$(nproc)"

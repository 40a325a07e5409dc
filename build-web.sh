#!/usr/bin/env bash
# Builds the web site into build-web/site/: a page per show, each with its module (docs/web.md).
#   ./build-web.sh [CMAKE_OPTIONS...]     e.g. -DSCROLLSHOW_CONTENT_DIR=$PWD/my-show
# Each run packs the shipped content but where the options name other, and says which.
# First the native build (the packers and the text font are made on this machine), then the
# shows with Emscripten, then the pages.
set -euo pipefail
cd "$(dirname "$0")"
SETUP_EXTRA_PACKAGES="emscripten ${SETUP_EXTRA_PACKAGES:-}" source tools/setup.sh
source tools/show_build.sh
# Debian's emscripten finds its node modules (acorn) there when another node is first on PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
web_dir=${WEB_BUILD_DIR:-build-web}
emcmake cmake -S . -B "$web_dir/wasm" -DDOSSHOWS_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DDOSSHOWS_HOST_TOOLS_DIR="$host_tools_dir" "${shipped_content[@]}" "$@" >/dev/null
say_content "$web_dir/wasm"
cmake --build "$web_dir/wasm" -j "$(nproc)"
web/make-site.sh "$web_dir/wasm" "$web_dir/site"

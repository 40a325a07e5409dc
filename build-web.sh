#!/usr/bin/env bash
# Builds the web site into build-web/site/: a page per show, the studio, and one module per
# program that runs any show's image file (docs/web.md).
#   ./build-web.sh [CMAKE_OPTIONS...]
# First the native build (the show executables export the shows' pages), then the program
# modules with Emscripten, then the site template beside the native executables and the site.
set -euo pipefail
cd "$(dirname "$0")"
extra="emscripten"
command -v npm >/dev/null || extra+=" nodejs npm"
SETUP_EXTRA_PACKAGES="$extra ${SETUP_EXTRA_PACKAGES:-}" source tools/setup.sh
# fflate (the studio's zip files) and the tests' packages; no browser is downloaded.
(cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# Debian's emscripten finds its node modules (acorn) there when another node is first on PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
web_dir=${WEB_BUILD_DIR:-build-web}
emcmake cmake -S . -B "$web_dir/wasm" -DDOSSHOWS_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DDOSSHOWS_HOST_TOOLS_DIR="$PWD/${BUILD_DIR:-build}" "$@" >/dev/null
cmake --build "$web_dir/wasm" -j "$(nproc)"
web/make-site.sh "$web_dir/wasm" "${BUILD_DIR:-build}" "$web_dir/site"

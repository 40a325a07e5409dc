#!/usr/bin/env bash
# Builds the web site into build-web/site/: a page per show, the studio, and one module per
# program that runs any show's image file (docs/web.md).
#   ./build-web.sh [CMAKE_OPTIONS...]
# First the native build (its show executables export the shows' pages), then the program
# modules with Emscripten, then the site template beside the native executables and the site.
set -euo pipefail
cd "$(dirname "$0")"
for option in "$@"; do
  if [[ $option == *_CONTENT_DIR=* ]]; then
    echo "build-web.sh: the modules hold no content; a show of other content is a page by" \
         "build/scrollshow --content DIR --export-web SITE_DIR (docs/web.md)" >&2
    exit 2
  fi
done
extra="emscripten"
command -v npm >/dev/null || extra+=" nodejs npm"
SETUP_EXTRA_PACKAGES="$extra ${SETUP_EXTRA_PACKAGES:-}" source tools/setup.sh
source tools/show_build.sh
# fflate (the studio's zip files) and the tests' packages; no browser is downloaded.
(cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# Debian's emscripten finds its node modules (acorn) there when another node is first on PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
web_dir=${WEB_BUILD_DIR:-build-web}
# The import module's libraries, from the Debian sources of those show-import links.
tools/import/library_sources.sh "$web_dir/library-sources"
emcmake cmake -S . -B "$web_dir/wasm" -DDOSSHOWS_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DDOSSHOWS_HOST_TOOLS_DIR="$host_tools_dir" \
  -DIMPORT_LIBRARY_SOURCES="$(realpath "$web_dir/library-sources")" "$@" >/dev/null
cmake --build "$web_dir/wasm" -j "$(nproc)"
# The site's shows are those of the native executables.
say_content "$host_tools_dir"
web/make-site.sh "$web_dir/wasm" "$host_tools_dir" "$web_dir/site"

#!/usr/bin/env bash
# Prints the tables of docs/web.md's sizes (a file's bytes, raw and gzip -9) from a built site
# and the native build's show executables.
#   web/sizes.sh [SITE_DIR [NATIVE_DIR]]      defaults: build-web/site, build
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
native=${2:-build}
raw() { cat "$@" | wc -c; }
packed() { cat "$@" | gzip -9 | wc -c; }
# Figures as the tables write them: 409053 as 409,053.
n() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
row() {
  local label=$1
  shift
  local files=()
  for name in "$@"; do files+=("$site/$name"); done
  echo "| $label | $(n "$(raw "${files[@]}")") | $(n "$(packed "${files[@]}")") |"
}
pair() {
  local label=$1 a=$2 b=$3
  echo "| $label | $(n "$(raw "$site/$a")") + $(n "$(raw "$site/$b")") |" \
       "$(n "$(packed "$site/$a")") + $(n "$(packed "$site/$b")") |"
}
echo "| File | raw | gzip -9 |"
echo "|---|---|---|"
row '`scrollshow.wasm` (the program, its content reader, the DOS export, the PC)' scrollshow.wasm
row '`zoomshow.wasm`' zoomshow.wasm
row '`scrollshow.js` (each module'"'"'s loader)' scrollshow.js
row '`scrollshow.image`' scrollshow.image
row '`scrollshow-demo.image`' scrollshow-demo.image
row '`zoomshow.image`' zoomshow.image
row 'the page'"'"'s files (`show.js` ... `style.css`)' show.js show_worker.js show_image.js load.js \
  picture.js keys.js audio.js style.css
row '`fflate.js` (the studio only)' fflate.js
pair '`import.wasm` + `import.js` (the studio only, loaded once it starts)' import.wasm import.js
row '`mediabunny.js` (the video only, loaded when one is made)' mediabunny.js
row '`video_maker.js`, `video_worker.js`' video_maker.js video_worker.js
echo
echo "| Show | one file | gzip -9 of it |"
echo "|---|---|---|"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for show in scrollshow scrollshow-demo zoomshow; do
  "$native/$show" --export-html "$work/$show.html" >"$work/export.log" 2>&1 ||
    { cat "$work/export.log" >&2; exit 1; }
  echo "| \`$show\` | $(n "$(raw "$work/$show.html")") | $(n "$(packed "$work/$show.html")") |"
done

#!/usr/bin/env bash
# Lays out the static site: a page per show module found in WASM_DIR, the page's scripts and an
# index that links the pages.
#   web/make-site.sh WASM_DIR SITE_DIR
set -euo pipefail
wasm_dir=$1
site_dir=$2
page_dir=$(dirname "$0")/page
mkdir -p "$site_dir"
cp "$page_dir"/show.js "$page_dir"/load.js "$page_dir"/picture.js "$page_dir"/picture_worker.js "$page_dir"/keys.js "$page_dir"/audio.js "$page_dir"/style.css "$site_dir"/
links=""
for wasm in "$wasm_dir"/*.wasm; do
  show=$(basename "$wasm" .wasm)
  cp "$wasm" "$wasm_dir/$show.js" "$site_dir"/
  sed "s/@SHOW@/$show/g" "$page_dir/show.html" >"$site_dir/$show.html"
  links+="    <li><a href=\"$show.html\">$show</a></li>"$'\n'
done
awk -v links="${links%$'\n'}" '{ if ($0 == "@SHOWS@") print links; else print }' \
  "$page_dir/index.html" >"$site_dir/index.html"
echo "Site in $site_dir: $(cd "$site_dir" && ls ./*.html | tr '\n' ' ')"

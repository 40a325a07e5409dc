#!/usr/bin/env bash
# Lays out the site template beside the native show executables (NATIVE_DIR/web-site/: the
# page's files and the program modules), from which --export-web writes a show's site; then the
# site itself: each shipped show exported into it, the studio with the DOS programs it writes
# executables from, and an index that links the pages.
#   web/make-site.sh WASM_DIR NATIVE_DIR SITE_DIR
set -euo pipefail
wasm_dir=$1
native_dir=$2
site_dir=$3
web_dir=$(dirname "$0")
page_dir=$web_dir/page
shows=(scrollshow scrollshow-demo zoomshow)
dos_programs=(SCROLL.EXE ZOOMSHOW.EXE)
# The program modules by name, so that a module an older build left in WASM_DIR is not shipped.
module_files=()
for program in scrollshow zoomshow; do module_files+=("$wasm_dir/$program.js" "$wasm_dir/$program.wasm"); done

# A page file with a merge's conflict lines left in it would ship as it is and still load.
if conflicted=$(grep -lE '^(<<<<<<<|=======|>>>>>>>)( |$)' "$page_dir"/*); then
  echo "make-site.sh: merge conflict lines left in $conflicted" >&2
  exit 1
fi
template=$native_dir/web-site
rm -rf "$template"
mkdir -p "$template/page" "$template/modules"
for file in "$page_dir"/*; do
  case $(basename "$file") in
    index.html | studio*) ;;
    *) cp "$file" "$template/page/" ;;
  esac
done
cp "${module_files[@]}" "$template/modules/"
# Each module's one-file page, which --export-html and the studio fill in with a show.
node "$web_dir/make-one-file.js" "$template" scrollshow zoomshow
# The video's muxer (mediabunny, from web/node_modules), loaded only when a served page makes a
# video: the one-file page goes without it.
cp "$web_dir/node_modules/mediabunny/dist/bundles/mediabunny.min.mjs" "$template/page/mediabunny.js"

rm -rf "$site_dir"
mkdir -p "$site_dir"
links=""
for show in "${shows[@]}"; do
  "$native_dir/$show" --export-web "$site_dir" >/dev/null
  links+="    <li><a href=\"$show.html\">$show</a></li>"$'\n'
done
awk -v links="${links%$'\n'}" '{ if ($0 == "@SHOWS@") print links; else print }' \
  "$page_dir/index.html" >"$site_dir/index.html"

# The studio: its page, zip support (fflate, from web/node_modules), the import module, the DOS programs, and the
# list of files it writes a stand-alone page from and keeps for offline use.
cp "$page_dir"/studio* "$site_dir"/
cp "$web_dir/node_modules/fflate/esm/browser.js" "$site_dir/fflate.js"
for program in "${dos_programs[@]}"; do cp "$native_dir/dos-programs/$program" "$site_dir"/; done
cp "${module_files[@]}" "$site_dir"/
for program in scrollshow zoomshow; do cp "$template/one-file/$program.html" "$site_dir/$program.one-file"; done
# The import module, which the studio alone loads, and the shipped shows' content that the
# studio starts from (NAME-content.zip, as its own download names a show's content).
cp "$wasm_dir/import.js" "$wasm_dir/import.wasm" "$site_dir"/
site_path=$(realpath "$site_dir")
for show in "${shows[@]}"; do
  (cd "$web_dir/../content/$show" && zip -q -X -r "$site_path/$show-content.zip" .)
done
json_list() { printf '"%s",' "$@" | sed 's/,$//'; }
page_files=$(cd "$template/page" && ls | grep -vx show.html)
all_files=$(cd "$site_dir" && ls)
printf '{"page": [%s],\n "all": [%s]}\n' "$(json_list $page_files)" "$(json_list $all_files studio-files.json)" \
  >"$site_dir/studio-files.json"
echo "Site in $site_dir: $(cd "$site_dir" && ls ./*.html | tr '\n' ' ')"

#!/usr/bin/env bash
# The files of tools/release.sh as a downloader gets them: the sums match; the zip holds the
# three DOS programs (the build's own, byte for byte) and a README in DOS line ends; the web
# site, unpacked deep below a server's root and served from there, finds every file its pages
# name; the package holds the executables and their manual pages.
#   release_check.sh RELEASE_DIR BUILD_DIR
set -euo pipefail
release=$(realpath "$1")
build=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT

(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS do not match"
for pattern in '*-dos.zip' '*-web.tar.gz' '*.deb'; do
  file=$(ls "$release"/$pattern 2>/dev/null) || fail "no $pattern"
  grep -qF "  $(basename "$file")" "$release/SHA256SUMS" || fail "$(basename "$file") has no sum"
done

unzip -q "$release"/*-dos.zip -d "$work/dos"
dos=$(echo "$work"/dos/*)
for exe in SCROLL.EXE SCRLDEMO.EXE ZOOMSHOW.EXE; do
  cmp "$dos/$exe" "$build/dos-programs/$exe" || fail "$exe in the zip is not the build's"
done
grep -q "DOSBox" "$dos/README.TXT" || fail "README.TXT says nothing of DOSBox"
[ "$(grep -c $'\r$' "$dos/README.TXT")" -eq "$(wc -l <"$dos/README.TXT")" ] ||
  fail "README.TXT has lines without DOS line ends"

mkdir -p "$work/root/some/where"
tar -xzf "$release"/*-web.tar.gz -C "$work/root/some/where"
site=$(cd "$work/root" && echo some/where/*)
python3 -m http.server --bind 127.0.0.1 --directory "$work/root" 0 >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the web server did not start: $(cat "$work/server.log")"
# A name as the browser resolves it from a page of the site: from the server's root when it
# starts with a slash, else from the site's directory.
fetch() {
  local url=http://127.0.0.1:$port/$site/$1
  [[ $1 != /* ]] || url=http://127.0.0.1:$port$1
  curl -sf -o /dev/null "$url" || fail "$1, named by the site, is not served from $site/"
}
pages=$(cd "$work/root/$site" && ls ./*.html | sed 's|^\./||')
[ -n "$pages" ] || fail "the site has no page"
for page in $pages; do
  fetch "$page"
  # What the page names: its links, scripts and style sheet; a show page also its module.
  for name in $(grep -oE '(src|href)="[^"#:]+"' "$work/root/$site/$page" | sed 's/.*="\(.*\)"/\1/'); do
    fetch "$name"
  done
  show=${page%.html}
  if [ -f "$work/root/$site/$show.wasm" ]; then fetch "$show.js"; fetch "$show.wasm"; fi
done
grep -q 'href="scrollshow.html"' "$work/root/$site/index.html" || fail "the index does not link scrollshow"

contents=$(dpkg-deb -c "$release"/*.deb)
for file in /usr/bin/scrollshow /usr/bin/scrollshow-demo /usr/bin/zoomshow /usr/bin/show-import \
            /usr/share/man/man1/scrollshow.1.gz /usr/share/man/man1/show-import.1.gz \
            /usr/share/dosshows/dos-programs/SCROLL.EXE /usr/share/dosshows/web-site/page/show.html
do
  grep -q " \.$file$" <<<"$contents" || fail "the package lacks $file"
done
echo "release files check: $(cd "$release" && ls | tr '\n' ' ')"

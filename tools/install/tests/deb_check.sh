#!/usr/bin/env bash
# The Debian package as a user gets it: made by `cpack -G DEB` in the build, unpacked into an
# empty root that holds nothing but the packages its Depends line names (and theirs), so that a
# library the computed dependencies miss fails the run; the show run there from the package's
# /usr/bin, then the package purged, which must leave none of its files behind.
#   tools/install/tests/deb_check.sh [BUILD_DIR]     (as root; downloads the dependencies)
# After ./build-web.sh, whose site template the package carries for --export-web.
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=$(realpath "${1:-build}")
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$build/web-site/page/show.html" ] || fail "no site template in $build/web-site: run ./build-web.sh first"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/packages/dosshows_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
# Debian's own check of the package: no error (its warnings are kept in the log).
if ! command -v lintian >/dev/null; then
  source tools/apt_get.sh
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends lintian >/dev/null
fi
lintian --fail-on error "$deb" >"$build/lintian.txt" 2>&1 ||
  fail "lintian: $(grep '^E:' "$build/lintian.txt" | head -5)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"), Depends: $depends"
for library in libsdl2 libpng16 libdeflate libavcodec libjpeg libsndfile; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

# The dependencies and everything they depend on, every alternative included; with them the two
# Essential packages that every Debian system has and the package's scripts run on: dash for
# /bin/sh and libc-bin for ldconfig (the video module in /usr/lib/dosshows makes CPack add one).
names="$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | grep .) dash libc-bin"
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
            --no-replaces --no-enhances $names | grep -v '^[[:space:]<]' | grep -v ':' | sort -u)
cache=$build/deb-check/cache
mkdir -p "$cache"
echo "fetching $(wc -w <<<"$closure") packages into $cache"
download() { (cd "$cache" && apt-get download -qq $closure >/dev/null 2>"$cache/download.log"); }
source tools/apt_get.sh
download || { apt_get update -qq && download; } || fail "apt-get download: $(tail -3 "$cache/download.log")"

root=$build/deb-check/root
rm -rf "$root"
mkdir -p "$root"/{proc,tmp,var/lib/dpkg/{info,updates,triggers}}
touch "$root"/var/lib/dpkg/{status,available}
for package in $closure; do
  file=$(ls "$cache/${package}_"*.deb | tail -1)
  dpkg-deb -x "$file" "$root"
done
# A Debian system has its library cache already; the package's ldconfig only brings it up to date.
chroot "$root" /sbin/ldconfig
before=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort)
# Registered in the root's own database, the dependencies only unpacked there.
dpkg --root="$root" --force-depends -i "$deb" >/dev/null 2>"$build/deb-check/dpkg.log" ||
  fail "dpkg -i: $(tail -3 "$build/deb-check/dpkg.log")"

in_root() {  # the command in the root, with /proc (which the programs find their files by)
  unshare --mount --pid --fork bash -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' \
    "$root" "$@"
}
in_root /usr/bin/scrollshow --headless --keys 5s:esc --text-dump plain >"$build/deb-check/screen.txt" ||
  fail "scrollshow in the root ended with $?"
while IFS= read -r line; do
  line=$(sed 's/[[:space:]]*$//' <<<"$line")
  [ -z "$line" ] || grep -qF -- "$line" "$build/deb-check/screen.txt" || fail "end screen lacks '$line'"
done <"$root/usr/share/doc/dosshows/examples/scrollshow/end_screen.txt"
for program in scrollshow-demo zoomshow show-import; do
  in_root "/usr/bin/$program" --version | grep -q "^$program " || fail "$program --version"
done
# The video module, loaded only for --video, with the FFmpeg libraries its dependencies name.
in_root /usr/bin/scrollshow --headless --keys 1s:esc --text-dump none --video /tmp/v.mp4 ||
  fail "scrollshow --video in the root ended with $?"
[ -s "$root/tmp/v.mp4" ] || fail "--video wrote nothing"
rm "$root/tmp/v.mp4"
# The window module, loaded only for a window run, with SDL2 from the package's dependencies:
# SDL's dummy driver shows no window, which the module refuses in its own words.
status=0
SDL_VIDEODRIVER=dummy in_root /usr/bin/scrollshow --max-time 1s --text-dump none \
  2>"$build/deb-check/window.txt" || status=$?
[ "$status" -eq 2 ] && grep -q "driver shows no window" "$build/deb-check/window.txt" ||
  fail "a window run in the root (status $status): $(cat "$build/deb-check/window.txt")"
in_root /usr/bin/zoomshow --export-dos /tmp/Z.EXE >/dev/null || fail "zoomshow --export-dos"
cmp "$root/tmp/Z.EXE" "$root/usr/share/dosshows/dos-programs/ZOOMSHOW.EXE" || fail "export differs"
rm "$root/tmp/Z.EXE"
in_root /usr/bin/scrollshow-demo --export-web /tmp/site >/dev/null || fail "--export-web"
cmp "$root/tmp/site/scrollshow.wasm" "$root/usr/share/dosshows/web-site/modules/scrollshow.wasm" ||
  fail "the exported module is not the packaged one"
rm -r "$root/tmp/site"
in_root /usr/bin/show-import picture /usr/share/doc/dosshows/examples/scrollshow/picture.png \
  /tmp/p.png >/dev/null || fail "show-import in the root"
rm "$root/tmp/p.png"
LC_ALL=C man -l "$root/usr/share/man/man1/scrollshow.1.gz" 2>/dev/null | grep -q -- "--export-dos" ||
  fail "the installed manual page"

dpkg --root="$root" --purge dosshows >/dev/null 2>>"$build/deb-check/dpkg.log" || fail "dpkg --purge"
after=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort)
left=$(comm -13 <(echo "$before") <(echo "$after"))
[ -z "$left" ] || fail "purge left: $(head -5 <<<"$left")"
echo "the package installs into a root of its dependencies alone, runs there, and purges cleanly"

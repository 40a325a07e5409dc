#!/usr/bin/env bash
# Makes the release files in one go, into release/ (or OUT_DIR):
#   dosshows-V-dos.zip    SCROLL.EXE, SCRLDEMO.EXE, ZOOMSHOW.EXE and a README.TXT on running them
#   dosshows-V-web.tar.gz the web site, which serves from any directory of any server
#   dosshows_V_amd64.deb  the Debian package (cpack -G DEB)
#   SHA256SUMS            of the three
# Builds what it needs: the native build, the DOS build and the web site. File dates are the
# last commit's (SOURCE_DATE_EPOCH for CPack), so the same build gives the same files.
#   tools/release.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-release}")
build=${BUILD_DIR:-build}
export BUILD_DIR=$build
./build-dos.sh >/dev/null
./build-web.sh >/dev/null
dos_dir=${DOS_BUILD_DIR:-build-dos}
site_dir=${WEB_BUILD_DIR:-build-web}/site
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "release.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

# The web site refers to its files by relative names only, so it serves from any path.
if grep -nE '(src|href)="/|fetch\(.?/|Worker\(.?/' "$site_dir"/*.html "$site_dir"/*.js >"$work/absolute"; then
  echo "release.sh: the site names files from the server's root:" >&2
  cat "$work/absolute" >&2
  exit 1
fi

# The DOS programs, with a README in DOS line ends.
dos=dosshows-$version-dos
mkdir "$work/$dos"
cp "$dos_dir"/SCROLL.EXE "$dos_dir"/SCRLDEMO.EXE "$dos_dir"/ZOOMSHOW.EXE "$work/$dos"/
sed 's/$/\r/' >"$work/$dos/README.TXT" <<TEXT
scrollshow and zoomshow $version, as DOS programs

  SCROLL.EXE    scrollshow: a picture with a scrolling strip and colour cycles.
                Esc, keypad minus or keypad plus ends it.
  SCRLDEMO.EXE  scrollshow with content that uses every effect.
  ZOOMSHOW.EXE  zoomshow: asks whether a Sound Blaster is present, and its
                port and IRQ; then zooming pictures and an animation with a
                sample. Any key ends it after the pass in progress.

On a PC: a 386 or later, a VGA card, and for zoomshow's sound a Sound Blaster
(or compatible) on port 210h to 260h with IRQ 3, 5 or 7. Copy the .EXE files
to the PC and start one from the DOS prompt, e.g. SCROLL. It runs under plain
DOS and under EMM386. On an older processor it says so and ends.

In DOSBox: put the files in a directory, then
  dosbox -c "mount c DIRECTORY" -c "c:" -c "SCROLL.EXE"
For zoomshow's sound give DOSBox the card the dialogue will name, in the
[sblaster] section of its configuration:
  sbtype=sb16 sbbase=220 irq=7 dma=1
and answer y, 2, 7.
TEXT
find "$work/$dos" -exec touch -h -d "@$epoch" {} +
(cd "$work" && zip -q -X -r "$out/$dos.zip" "$dos")

# The site in a directory of its own.
web=dosshows-$version-web
cp -r "$site_dir" "$work/$web"
tar -C "$work" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner -cf - "$web" |
  gzip -9n >"$out/$web.tar.gz"

# The Debian package.
rm -rf "$build/packages"
(cd "$build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB >/dev/null)
cp "$build"/packages/dosshows_"$version"_*.deb "$out"/

(cd "$out" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)
echo "release $version in $out:"
(cd "$out" && ls -l)

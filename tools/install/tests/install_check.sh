#!/usr/bin/env bash
# The installed programs, run as a user runs them: `cmake --install` into a temporary prefix,
# that prefix then moved elsewhere, and every program run from another directory in a mount
# namespace where the source and build trees are empty, so that nothing of them is reachable.
#   install_check.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
# The same prefix without the files the programs read at run time.
cp -a "$work/moved" "$work/bare"
rm -r "$work/bare/share/dosshows"
mkdir "$work/elsewhere"

# The site template exists once ./build-web.sh has run (CI checks it in the package).
web_template=no
[ ! -d "$build/web-site" ] || web_template=yes
# The one file that the build tree writes, for the installed program's to equal.
[ "$web_template" = no ] || "$build/scrollshow" --export-html "$work/built.html" 2>/dev/null

cat >"$work/run.sh" <<'INNER'
set -euo pipefail
prefix=$1 bare=$2 version=$3 web_template=$4
cd "$(dirname "$prefix")/elsewhere"
fail() { echo "FAIL: $*" >&2; exit 1; }
examples=$prefix/share/doc/dosshows/examples

for program in scrollshow scrollshow-demo zoomshow show-import; do
  out=$("$prefix/bin/$program" --version)
  [[ $out == "$program $version"* ]] || fail "$program --version printed '$out'"
done

# The show runs and leaves its end screen: every line of the shipped end screen on stdout.
"$prefix/bin/scrollshow" --headless --keys 5s:esc --text-dump plain >screen.txt ||
  fail "scrollshow --headless ended with $?"
while IFS= read -r line; do
  line=$(sed 's/[[:space:]]*$//' <<<"$line")
  [ -z "$line" ] || grep -qF -- "$line" screen.txt || fail "end screen lacks '$line'"
done <"$examples/scrollshow/end_screen.txt"

# --export-dos writes from the installed DOS programs: the built-in show gives the installed
# program itself, and the example content of the demo gives the demo's own program.
"$prefix/bin/scrollshow" --export-dos MINE.EXE 2>export.txt || fail "--export-dos failed"
grep -qF "from $prefix/share/dosshows/dos-programs/SCROLL.EXE" export.txt ||
  fail "--export-dos said: $(cat export.txt)"
cmp MINE.EXE "$prefix/share/dosshows/dos-programs/SCROLL.EXE" || fail "exported SCROLL.EXE differs"
"$prefix/bin/scrollshow-demo" --content "$examples/scrollshow-demo" --export-dos DEMO.EXE >/dev/null ||
  fail "--content with --export-dos failed"
cmp DEMO.EXE "$prefix/share/dosshows/dos-programs/SCRLDEMO.EXE" || fail "exported demo differs"
"$prefix/bin/zoomshow" --export-dos ZOOM.EXE >/dev/null || fail "zoomshow --export-dos failed"
cmp ZOOM.EXE "$prefix/share/dosshows/dos-programs/ZOOMSHOW.EXE" || fail "exported ZOOMSHOW.EXE differs"

# --video loads the installed video module.
"$prefix/bin/scrollshow" --headless --text-dump=none --keys 1s:esc --video-tail 0 \
  --video-height 240 --video show.mkv || fail "--video failed"
[ -s show.mkv ] || fail "--video wrote no show.mkv"

# SDL2 is the window module's, loaded only for a window run: the executables do not link it,
# and a window run finds the installed module (SDL's dummy driver, which shows no window, is
# refused by the window's own words, which only the module has).
for show in scrollshow scrollshow-demo zoomshow; do
  ! ldd "$prefix/bin/$show" | grep -q libSDL2 || fail "$show links SDL2"
done
status=0
SDL_VIDEODRIVER=dummy "$prefix/bin/scrollshow" --max-time 1s --text-dump=none 2>window.txt ||
  status=$?
[ "$status" -eq 2 ] && grep -q "driver shows no window" window.txt ||
  fail "a window run without the window module's answer (status $status): $(cat window.txt)"

# Without its files the installed program says where it looked, and fails.
if "$bare/bin/scrollshow" --export-dos LOST.EXE 2>lost.txt; then fail "export without files succeeded"; fi
grep -qF "$bare/share/dosshows/dos-programs/SCROLL.EXE" lost.txt || fail "the fault was: $(cat lost.txt)"
[ ! -e LOST.EXE ] || fail "a failed export left LOST.EXE"

# --export-web writes from the installed site template, when the build made one.
if [ "$web_template" = yes ]; then
  "$prefix/bin/scrollshow" --export-web site 2>web.txt || fail "--export-web failed"
  grep -qF "$prefix/share/dosshows/web-site" web.txt || fail "--export-web said: $(cat web.txt)"
  cmp site/scrollshow.wasm "$prefix/share/dosshows/web-site/modules/scrollshow.wasm" ||
    fail "the exported module is not the installed one"
  [ -s site/scrollshow.html ] && [ -s site/scrollshow.image ] || fail "--export-web wrote no page"
  if "$bare/bin/scrollshow" --export-web lost 2>/dev/null; then fail "--export-web without files succeeded"; fi
  [ ! -e lost/scrollshow.html ] || fail "a failed --export-web left a page"
  # The one file, from the installed one-file page: the page the build tree writes.
  "$prefix/bin/scrollshow" --export-html one.html 2>html.txt || fail "--export-html failed: $(cat html.txt)"
  cmp one.html "$(dirname "$prefix")/built.html" ||
    fail "the installed --export-html wrote another page than the build tree's"
else
  echo "no site template in the build (./build-web.sh makes it): --export-web not checked"
fi

# man finds each program's page in the prefix.
for program in scrollshow scrollshow-demo zoomshow show-import; do
  MANPATH=$prefix/share/man LC_ALL=C man "$program" 2>/dev/null | grep -q -- "--version" ||
    fail "man $program shows no page naming --version"
done

# show-import turns a picture into the content file.
"$prefix/bin/show-import" picture "$examples/scrollshow/picture.png" picture.png >/dev/null ||
  fail "show-import failed"
[ -s picture.png ] || fail "show-import wrote no picture"
echo "installed programs run from $prefix"
INNER

# The trees hidden by empty file systems over them, in a namespace of this run alone.
unshare --mount bash -c 'mount -t tmpfs none "$1" && { [ "$2" = "$1" ] || case "$2" in "$1"/*) ;; *) mount -t tmpfs none "$2" ;; esac; } && shift 2 && bash "$@"' \
  hide "$source_dir" "$build" "$work/run.sh" "$work/moved" "$work/bare" "$version" "$web_template"

#!/usr/bin/env bash
# The build scripts' choice of content: a run with a content directory of the user's, then one
# with a path that does not exist, then a plain run, all into one DOS build directory. The
# plain run must build the shipped shows again (the same SCROLL.EXE as a fresh build of them),
# and every run says which content it packs. BUILD_DIR is given as an absolute path.
#   tools/build_scripts_test.sh [BUILD_DIR]     (default build, made if missing)
set -uo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=$(realpath -m "${1:-build}")
work=$(mktemp -d "$PWD/build-scripts-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
build() {  # LOG DOS_DIR OPTIONS...: ./build-dos.sh into DOS_DIR, its output in LOG
  local log=$1 dir=$2
  shift 2
  DOS_BUILD_DIR=$dir ./build-dos.sh "$@" >"$log" 2>&1
}

build "$work/fresh.log" "$work/fresh" || fail "a fresh build failed: $(tail -5 "$work/fresh.log")"
grep -qx 'scrollshow: content from content/scrollshow' "$work/fresh.log" ||
  fail "a fresh build does not say its content: $(head -5 "$work/fresh.log")"

build "$work/own.log" "$work/dos" -DSCROLLSHOW_CONTENT_DIR="$PWD/content/scrollshow-demo" ||
  fail "a build of the user's content failed: $(tail -5 "$work/own.log")"
grep -qx 'scrollshow: content from content/scrollshow-demo' "$work/own.log" ||
  fail "the user's content is not said: $(head -5 "$work/own.log")"
cmp -s "$work/fresh/SCROLL.EXE" "$work/dos/SCROLL.EXE" && fail "the user's content was not packed"

if build "$work/bad.log" "$work/dos" -DSCROLLSHOW_CONTENT_DIR="$work/nowhere"; then
  fail "a build from a directory that does not exist succeeded"
fi
grep -q "^scrollshow: content from .*/nowhere$" "$work/bad.log" ||
  fail "the bad path is not said: $(head -5 "$work/bad.log")"

build "$work/plain.log" "$work/dos" || fail "the plain run after them failed: $(tail -5 "$work/plain.log")"
grep -qx 'scrollshow: content from content/scrollshow' "$work/plain.log" ||
  fail "the plain run does not say the shipped content: $(head -5 "$work/plain.log")"
cmp -s "$work/fresh/SCROLL.EXE" "$work/dos/SCROLL.EXE" ||
  fail "the plain run did not build the shipped scrollshow"
# run-show.sh runs the show where it was started: relative paths of its options mean the
# caller's directory.
mkdir "$work/caller" && cp -r content/scrollshow-demo "$work/caller/my show"
(cd "$work/caller" && ../../run-show.sh scrollshow-demo --headless --keys 3s:esc --text-dump=none \
   --content "my show" --screenshot 100:shot.png >"$work/run-show.log" 2>&1) ||
  fail "run-show.sh with paths of the caller's directory failed: $(tail -3 "$work/run-show.log")"
[ -s "$work/caller/shot.png" ] || fail "run-show.sh did not write the screenshot where it was run"
[ "$failed" -eq 0 ] && echo "build scripts: the plain run builds the shipped shows again"
exit $failed

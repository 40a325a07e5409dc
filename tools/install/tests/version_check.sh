#!/usr/bin/env bash
# The version text that the build writes: the number with git describe's name of the commit in
# a git checkout (and -dirty with uncommitted changes), the number alone outside one, whether
# git is missing or the sources lie inside some other repository.
#   version_check.sh WRITE_VERSION_SCRIPT
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version_in() {  # SOURCE_DIR [PATH] -> the kVersion string written
  PATH=${2:-$PATH} cmake -DSOURCE_DIR="$1" -DOUTPUT="$work/out.cpp" -DVERSION=1.2.3 -P "$script"
  sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' "$work/out.cpp"
}

mkdir "$work/plain"
[ "$(version_in "$work/plain")" = "1.2.3" ] || fail "outside git: $(version_in "$work/plain")"

git init -q "$work/repo"
git -C "$work/repo" -c user.name=t -c user.email=t@t commit -q --allow-empty -m first
commit=$(git -C "$work/repo" rev-parse --short HEAD)
[ "$(version_in "$work/repo")" = "1.2.3 (git $commit)" ] || fail "in git: $(version_in "$work/repo")"
echo change >"$work/repo/file"
git -C "$work/repo" add file
[ "$(version_in "$work/repo")" = "1.2.3 (git $commit-dirty)" ] || fail "dirty: $(version_in "$work/repo")"

# Unpacked inside another checkout: that checkout's commit is not this source's.
mkdir "$work/repo/unpacked"
[ "$(version_in "$work/repo/unpacked")" = "1.2.3" ] || fail "nested: $(version_in "$work/repo/unpacked")"

# No git on the PATH at all.
mkdir "$work/bin"
ln -s "$(command -v cmake)" "$work/bin/cmake"
[ "$(version_in "$work/repo" "$work/bin")" = "1.2.3" ] || fail "without git: $(version_in "$work/repo" "$work/bin")"
echo "version texts as expected"

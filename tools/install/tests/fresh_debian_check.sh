#!/usr/bin/env bash
# The Debian package on a fresh Debian 12 as a user installs it: a minimal system made by
# debootstrap from Debian's archive, then `apt-get install ./dosshows_*.deb` there, the show run
# from the PATH, and `apt-get purge`, after which none of the package's files is left. Slow (a
# few minutes, most of it downloads), so not part of CI; deb_check.sh is the quick form.
#   tools/install/tests/fresh_debian_check.sh [BUILD_DIR]     (as root)
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=$(realpath "${1:-build}")
mirror=${DEBIAN_MIRROR:-$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)}
mirror=${mirror:-http://deb.debian.org/debian}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/packages/dosshows_*.deb)
source tools/apt_get.sh
command -v debootstrap >/dev/null || apt_get install -y -qq debootstrap >/dev/null
echo "debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$work/root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap: $(tail -3 "$work/debootstrap.log")"
cp "$deb" "$work/root/tmp/"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
cp "$build/../content/scrollshow/end_screen.txt" "$work/root/tmp/expected.txt"

cat >"$work/root/tmp/check.sh" <<'INNER'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
fail() { echo "FAIL: $*" >&2; exit 1; }
apt-get update -qq
apt-get install -y -qq ./tmp/dosshows_*.deb >/tmp/apt.log 2>&1 || fail "apt-get install: $(tail -3 /tmp/apt.log)"
cd /tmp
scrollshow --headless --keys 5s:esc >screen.txt || fail "scrollshow ended with $?"
while IFS= read -r line; do
  line=$(sed 's/[[:space:]]*$//' <<<"$line")
  [ -z "$line" ] || grep -qF -- "$line" screen.txt || fail "end screen lacks '$line'"
done <expected.txt
zoomshow --export-dos Z.EXE >/dev/null || fail "zoomshow --export-dos"
dpkg -L dosshows >files.txt
apt-get purge -y -qq dosshows >/dev/null
left=0
while read -r file; do [ ! -f "$file" ] || { echo "left: $file"; left=1; }; done <files.txt
[ "$left" = 0 ] || fail "the purge left files"
[ ! -e /usr/share/dosshows ] || fail "the purge left /usr/share/dosshows"
INNER
unshare --mount --pid --fork bash -c \
  'mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" && chroot "$0" bash /tmp/check.sh' \
  "$work/root" || fail "in the fresh system"
echo "$(basename "$deb"): installed by apt-get on a fresh Debian 12, ran, purged cleanly"

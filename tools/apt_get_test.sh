#!/usr/bin/env bash
# apt_get (tools/apt_get.sh) against a stand-in apt-get that another apt's lock stops twice: it
# must say once that it waits and for what, try again with apt's own lock timeout and succeed;
# a fault that is not the lock ends it at once with apt-get's status and words.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cat >"$work/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$APT_CALLS"
calls=$(wc -l <"$APT_CALLS")
if [ "$APT_FAULT" = lock ] && [ "$calls" -le 2 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 99 (unattended-upgr)" >&2
  exit 100
fi
if [ "$APT_FAULT" = other ]; then echo "E: Unable to locate package nosuch" >&2; exit 100; fi
exit 0
FAKE
chmod +x "$work/apt-get"
source "$here/apt_get.sh"
export PATH=$work:$PATH APT_LOCK_RETRY_SECONDS=0

export APT_CALLS=$work/lock.calls APT_FAULT=lock
apt_get install -y -qq hello 2>"$work/lock.err"
status=$?
[ $status = 0 ] || fail "a held lock: status $status"
[ "$(wc -l <"$APT_CALLS")" = 3 ] || fail "a held lock: apt-get ran $(wc -l <"$APT_CALLS") times, expected 3"
grep -q -- "-o DPkg::Lock::Timeout=[0-9]* install -y -qq hello" "$APT_CALLS" || fail "apt's lock timeout not given: $(cat "$APT_CALLS")"
[ "$(grep -c "waiting for it" "$work/lock.err")" = 1 ] || fail "a held lock: said $(cat "$work/lock.err")"
grep -q "another apt holds the package lock (/var/lib/dpkg/lock-frontend)" "$work/lock.err" ||
  fail "a held lock: the lock not named: $(cat "$work/lock.err")"

export APT_CALLS=$work/other.calls APT_FAULT=other
apt_get install -y nosuch 2>"$work/other.err"
status=$?
[ $status = 100 ] || fail "another fault: status $status, expected apt-get's 100"
[ "$(wc -l <"$APT_CALLS")" = 1 ] || fail "another fault: tried $(wc -l <"$APT_CALLS") times"
grep -q "Unable to locate package nosuch" "$work/other.err" || fail "another fault: its words lost"
grep -q "waiting" "$work/other.err" && fail "another fault: said it waits"

[ $failures = 0 ] && echo "apt_get waits for the lock and says so"
exit $((failures > 0))

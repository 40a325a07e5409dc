# Sourced by the scripts that install Debian packages: apt_get ARGS... runs apt-get, and when
# another apt holds the package lock (a fresh Debian machine's unattended upgrades do in their
# first minutes) says so and waits for it, up to APT_LOCK_WAIT seconds (default 900), instead of
# failing at once with "Could not get lock /var/lib/dpkg/lock-frontend".
apt_get() {
  local wait=${APT_LOCK_WAIT:-900} started=$SECONDS said= log status
  log=$(mktemp)
  while :; do
    # dpkg's lock is waited for by apt itself; the lists lock of an update is not, so the whole
    # command is tried again while the lock is what stops it.
    apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$log"
    status=$?
    if [ $status -eq 0 ] || ! grep -qE "Could not get lock|Unable to (acquire|lock)" "$log" ||
       [ $((SECONDS - started)) -ge "$wait" ]; then
      cat "$log" >&2
      rm -f "$log"
      return $status
    fi
    if [ -z "$said" ]; then
      said=1
      echo "apt-get $1: another apt holds the package lock ($(grep -oE '/var/[^ ]*lock[^ .]*' "$log" | head -1)), as unattended upgrades do on a fresh machine; waiting for it (up to ${wait} s)" >&2
    fi
    sleep "${APT_LOCK_RETRY_SECONDS:-5}"
  done
}

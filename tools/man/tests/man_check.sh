#!/usr/bin/env bash
# Each executable's manual page renders without a warning from man, and names every option that
# the executable's --help names, as often as --help does (so a lost row shows even when the
# option is named elsewhere on the page).
#   man_check.sh MAN_DIR EXECUTABLE...
set -euo pipefail
man_dir=$1
shift
status=0
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
for program in "$@"; do
  name=$(basename "$program")
  page=$man_dir/$name.1
  rendered=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>"$warnings") || {
    echo "FAIL: man cannot render $page"; status=1; continue; }
  if [ -s "$warnings" ]; then
    echo "FAIL: $page: $(head -3 "$warnings")"; status=1
  fi
  grep -q "^NAME" <<<"$rendered" || { echo "FAIL: $page has no NAME section"; status=1; }
  help=$("$program" --help)
  options=$(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
  [ -n "$options" ] || { echo "FAIL: $name --help names no option"; status=1; }
  count() { grep -oE -- "(^|[^a-z0-9-])$1([^a-z0-9-]|$)" | wc -l; }
  for option in $options; do
    in_help=$(count "$option" <<<"$help")
    in_page=$(count "$option" <<<"$rendered")
    ((in_page >= in_help)) ||
      { echo "FAIL: $page names $option $in_page times, --help $in_help"; status=1; }
  done
  echo "$name: $(wc -w <<<"$options") options named"
done
exit $status

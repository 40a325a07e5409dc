#!/usr/bin/env bash
# Builds the site and runs the page's tests in Debian's Chromium and Firefox ESR (docs/web.md).
#   web/run-tests.sh [TEST_FILE...]     PAGE_BROWSERS="firefox" runs one browser only
set -euo pipefail
cd "$(dirname "$0")/.."
extra="chromium firefox-esr"
command -v npm >/dev/null || extra+=" nodejs npm"
SETUP_EXTRA_PACKAGES="$extra" ./build-web.sh
# build-web.sh installed the tests' packages (puppeteer-core drives the browsers on PATH).
cd web
files=("$@")
((${#files[@]})) || files=(tests/)
status=0
for browser in ${PAGE_BROWSERS:-chromium firefox}; do
  echo "The page's tests in $browser"
  # One file at a time: the shows run in real time, and pages of several files at once would
  # starve each other's sound on a busy machine.
  PAGE_BROWSER=$browser node --test --test-concurrency=1 "${files[@]}" || status=1
done
exit $status

#!/usr/bin/env bash
# Builds the site and runs the page's tests in Debian's Chromium (docs/web.md).
set -euo pipefail
cd "$(dirname "$0")/.."
extra="chromium"
command -v npm >/dev/null || extra+=" nodejs npm"
SETUP_EXTRA_PACKAGES="$extra" ./build-web.sh
# build-web.sh installed the tests' packages (puppeteer-core drives the Chromium on PATH).
cd web
# One file at a time: the shows run in real time, and pages of several files at once would starve
# each other's sound on a busy machine.
node --test --test-concurrency=1 tests/

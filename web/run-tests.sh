#!/usr/bin/env bash
# Builds the site and runs the page's tests in Debian's Chromium (docs/web.md).
set -euo pipefail
cd "$(dirname "$0")/.."
extra="chromium"
command -v npm >/dev/null || extra+=" nodejs npm"
SETUP_EXTRA_PACKAGES="$extra" ./build-web.sh
cd web
# puppeteer-core drives the Chromium on PATH; no browser is downloaded.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
node --test tests/

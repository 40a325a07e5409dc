#!/usr/bin/env bash
# Sets everything up and runs a show: ./run-show.sh scrollshow|scrollshow-demo|zoomshow [options]
set -euo pipefail
cd "$(dirname "$0")"
show=${1:-scrollshow}
shift || true
source tools/setup.sh
exec "${BUILD_DIR:-build}/$show" "$@"

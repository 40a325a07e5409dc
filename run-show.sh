#!/usr/bin/env bash
# Sets everything up and runs a show: ./run-show.sh scrollshow|scrollshow-demo|zoomshow [options]
set -euo pipefail
show=${1:-scrollshow}
shift || true
caller=$PWD
cd "$(dirname "$0")"
source tools/setup.sh
build=${BUILD_DIR:-build}
[[ $build == /* ]] || build=$PWD/$build
# The show runs where it was asked for, so that the paths of its options mean what they say.
cd "$caller"
exec "$build/$show" "$@"

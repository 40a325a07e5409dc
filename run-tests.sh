#!/usr/bin/env bash
# Sets everything up and runs every test.
#   ./run-tests.sh              the normal build in build/
#   ./run-tests.sh --sanitize   the same tests built with AddressSanitizer and UBSan, in
#                               build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  "") ;;
  --sanitize)
    export BUILD_DIR=${BUILD_DIR:-build-sanitize}
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DDOSSHOWS_SANITIZE=ON"
    # Every finding ends the test that met it, with the report on its output.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Leaks inside the system's libraries that no caller can free (tools/sanitizer_leaks.supp).
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/sanitizer_leaks.supp:print_suppressions=0}
    ;;
  *)
    echo "usage: $0 [--sanitize]" >&2
    exit 2
    ;;
esac
source tools/setup.sh
# The DOS executables, which the DOS tests check and run (the sanitizers do not apply to them).
if [ -z "${1:-}" ]; then ./build-dos.sh >/dev/null; fi
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

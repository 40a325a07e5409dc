#!/usr/bin/env bash
# Installs what the build needs (as root; otherwise prints the apt-get line), then configures and
# builds everything into build/. Sourced by run-show.sh and run-tests.sh; SETUP_EXTRA_PACKAGES
# names more packages that a script needs (build-web.sh).
set -euo pipefail

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          zlib1g-dev libdeflate-dev libsdl2-dev console-setup-linux xvfb xauth xdotool clang-14
          libclang-rt-14-dev time bc g++-multilib libjpeg-dev libimagequant-dev libsoxr-dev
          libsndfile1-dev libexif-dev libstb-dev libavformat-dev libavcodec-dev libswscale-dev
          libavutil-dev ffmpeg man-db groff-base dpkg-dev file zip unzip curl python3
          ${SETUP_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    source "$(dirname "${BASH_SOURCE[0]}")/apt_get.sh"
    apt_get update -qq
    DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

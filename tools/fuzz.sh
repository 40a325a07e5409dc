#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a while.
#   tools/fuzz.sh [SECONDS_EACH]   (default 30; CI runs the default, docs/hardening.md the long run)
# Corpora grow in build-fuzz/corpus/TARGET (seeded from the shipped content); a finding stops
# the script with the fuzzer's report and leaves the input as build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++-14 >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    source tools/apt_get.sh
    apt_get update -qq
    DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends \
      clang-14 libclang-rt-14-dev >/dev/null
  else
    echo "fuzz.sh needs clang-14 and libclang-rt-14-dev" >&2
    exit 1
  fi
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DDOSSHOWS_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target scroll_show_fuzz content_packer_fuzz \
  png_inflate_fuzz show_import_fuzz make_scroll_seeds >/dev/null

corpus=$build_dir/corpus
mkdir -p "$corpus/scroll_show_fuzz" "$corpus/content_packer_fuzz" "$corpus/png_inflate_fuzz" \
  "$corpus/show_import_fuzz"

# Seeds: the shipped show descriptions with every pairing of effects, and every content file
# as it is (its first byte picks the file, in the order of the shows' file lists, scrollshow's
# first).
"$build_dir/fuzz/make_scroll_seeds" content/scrollshow "$corpus/scroll_show_fuzz"
"$build_dir/fuzz/make_scroll_seeds" content/scrollshow-demo "$corpus/scroll_show_fuzz"
files=(scrollshow/show.txt scrollshow/picture.png scrollshow/font.png scrollshow/end_screen.txt
       scrollshow/end_screen_attributes.txt zoomshow/palette.png zoomshow/stamp.png
       zoomshow/stamp-places.txt zoomshow/first-zoom.png zoomshow/second-zoom.png
       zoomshow/rising.png zoomshow/frame1.png zoomshow/frame2.png zoomshow/frame3.png
       zoomshow/sample.wav zoomshow/credits.txt)
for i in "${!files[@]}"; do
  seed=$corpus/content_packer_fuzz/seed-$i
  { printf "\\x$(printf %02x "$i")"; cat "content/${files[$i]}"; } >"$seed"
done
# The web build's PNG decoder: every shipped picture as it is.
for picture in content/*/*.png; do
  cp "$picture" "$corpus/png_inflate_fuzz/$(basename "$(dirname "$picture")")-$(basename "$picture")"
done

# show-import's readers: every shipped picture as a picture (byte 0 even), the sample as a sound
# (odd), and a FLAC and an OGG of it where ffmpeg is there to make them.
for picture in content/*/*.png; do
  { printf '\x00'; cat "$picture"; } >"$corpus/show_import_fuzz/picture-$(basename "$(dirname "$picture")")-$(basename "$picture")"
done
{ printf '\x01'; cat content/zoomshow/sample.wav; } >"$corpus/show_import_fuzz/sound-sample.wav"
for kind in flac ogg; do
  if ffmpeg -loglevel error -y -i content/zoomshow/sample.wav "$build_dir/seed.$kind" 2>/dev/null; then
    { printf '\x01'; cat "$build_dir/seed.$kind"; } >"$corpus/show_import_fuzz/sound-sample.$kind"
  fi
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/sanitizer_leaks.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Longest inputs: Esc time and a whole show description; a content file as large as a picture.
declare -A max_len=([scroll_show_fuzz]=8900 [content_packer_fuzz]=70000 [png_inflate_fuzz]=70000
                   [show_import_fuzz]=70000)
for target in scroll_show_fuzz content_packer_fuzz png_inflate_fuzz show_import_fuzz; do
  echo "fuzzing $target for ${seconds} s"
  log=$build_dir/$target.log
  if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=60 \
       -rss_limit_mb=2048 -artifact_prefix="$build_dir/" -print_final_stats=1 \
       "$corpus/$target" >"$log" 2>&1; then
    tail -60 "$log"
    echo "$target: finding (see $log)" >&2
    exit 1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$log" || true
done

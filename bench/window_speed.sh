#!/usr/bin/env bash
# The window's figures under a virtual X server (docs/performance.md), each the median of RUNS:
# - the share of one core a 20 s run at the default size takes, for each show;
# - start-up to the first frame presented, with SDL's dummy audio and with the system's own
#   (which, without a sound card, fails after its search);
# - how long zoomshow's queued sound waits before SDL takes it (median, p95, maximum).
#   bench/window_speed.sh [BUILD_DIR] [RUNS]     (defaults build and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build}")
runs=${2:-5}
xvfb=tools/with_xvfb.sh
declare -A keys=([scrollshow]="" [scrollshow-demo]="" [zoomshow]="0:y,0:2,0:7")

median() {  # the median of the numbers on stdin
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

show_args() {  # SHOW: the keys that take the show past its dialogue, if any
  [ -n "${keys[$1]}" ] && echo "--keys ${keys[$1]}"
  return 0
}

for show in scrollshow scrollshow-demo zoomshow; do
  # shellcheck disable=SC2046
  share=$(for _ in $(seq "$runs"); do
    SDL_AUDIODRIVER=dummy $xvfb "$build_dir/bench/window_cpu_share" "$build_dir/$show" \
      $(show_args "$show") --max-time 20s --close-at-end --text-dump=none 2>/dev/null |
      sed -n 's/.*: \([0-9.]*\)% of one core$/\1/p'
  done | median)
  printf '%-16s window, 20 s at the default size: %5.1f %% of one core\n' "$show" "$share"
done

probe=$build_dir/bench/libfirst_frame_probe.so
for audio in dummy system; do
  ms=$(for _ in $(seq "$runs"); do
    audio_env=()
    [ "$audio" = dummy ] && audio_env=(SDL_AUDIODRIVER=dummy)
    # shellcheck disable=SC2016
    env "${audio_env[@]}" $xvfb bash -c \
      'FIRST_FRAME_PROBE_START_NS=$(date +%s%N) LD_PRELOAD="$0" "$1" --max-time 100 \
       --close-at-end --text-dump=none' "$probe" "$build_dir/scrollshow-demo" 2>&1 |
      sed -n 's/^first frame presented after \([0-9.]*\) ms$/\1/p' || true  # ends on its bound
  done | median)
  printf 'scrollshow-demo  window, start-up to the first frame (%s audio): %5.1f ms\n' "$audio" "$ms"
done

# The picture's pace: the wall time of 20 s of zoomshow (with its sound) in the window, with
# SDL's dummy audio device, whose clock the pacing follows, and with no device, where it follows
# the host's; the X server's start is in both.
for audio in dummy none; do
  wall=$(for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    SDL_AUDIODRIVER=$([ "$audio" = dummy ] && echo dummy || echo none-at-all) $xvfb \
      "$build_dir/zoomshow" --keys "${keys[zoomshow]}" --max-time 20s --close-at-end \
      --text-dump=none >/dev/null 2>&1 || true  # the run ends on its bound
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  done | median)
  printf 'zoomshow         window, 20 s of show with %s audio: %.3f s wall\n' \
    "$([ "$audio" = dummy ] && echo "SDL's dummy" || echo no)" "$(echo "$wall / 1000" | bc -l)"
done

latency=$build_dir/bench/libaudio_latency_probe.so
lines=$(for _ in $(seq "$runs"); do
  SDL_AUDIODRIVER=dummy $xvfb env LD_PRELOAD="$latency" "$build_dir/zoomshow" \
    --keys "${keys[zoomshow]}" --max-time 20s --close-at-end --text-dump=none 2>&1 |
    sed -n 's/^sound latency: .* median \([0-9.]*\) ms, p95 \([0-9.]*\) ms, max \([0-9.]*\) ms$/\1 \2 \3/p' ||
    true  # the run ends on its bound
done)
printf 'zoomshow         window, sound latency: median %.1f ms, p95 %.1f ms, max %.1f ms\n' \
  "$(cut -d' ' -f1 <<<"$lines" | median)" "$(cut -d' ' -f2 <<<"$lines" | median)" \
  "$(cut -d' ' -f3 <<<"$lines" | median)"

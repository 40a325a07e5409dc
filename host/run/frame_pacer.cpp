#include "host/run/frame_pacer.h"

#include <algorithm>

namespace host {

int64_t FramePacer::deadline_ns(int64_t frame_ns, int64_t wall_now_ns,
                                std::optional<int64_t> audio_queued_ns) {
  if (!started_) {
    wall_origin_ns_ = wall_now_ns - frame_ns;
    started_ = true;
  }
  if (audio_queued_ns) {
    // The device takes sound in blocks, so the queue saw-tooths; follow its average.
    if (!audio_seen_) smoothed_queue_ns_ = *audio_queued_ns;
    audio_seen_ = true;
    smoothed_queue_ns_ += (*audio_queued_ns - smoothed_queue_ns_) / 8;
    const int64_t excess_ns = smoothed_queue_ns_ - settings_.audio_target_ns;
    // More queued than wanted: the emulation runs ahead of the device, so let it wait longer.
    const int64_t trim_ns =
        std::clamp(excess_ns / settings_.trim_divisor, -settings_.max_trim_ns_per_frame,
                   settings_.max_trim_ns_per_frame);
    wall_origin_ns_ += trim_ns;
    slowed_ns_ += trim_ns;
  } else {
    audio_seen_ = false;
  }
  int64_t deadline = wall_origin_ns_ + frame_ns;
  if (wall_now_ns - deadline > settings_.max_lag_ns) {
    wall_origin_ns_ += wall_now_ns - deadline;
    deadline = wall_now_ns;
    ++restarts_;
  }
  return deadline;
}

}  // namespace host

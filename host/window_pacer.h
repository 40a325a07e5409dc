// Paces the emulated PC's virtual clock to the wall clock, frame by frame.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct PacerSettings {
  // How much sound to keep queued ahead of the audio device, measured when a frame's sound has
  // just been queued: it drains by a frame (14 ms) and a device block (10 ms) before the next
  // frame's comes, so this rides that out, and the sound stays within 50 ms of the picture.
  int64_t audio_target_ns = 30'000'000;
  // The most the pacing is trimmed per frame to follow the audio device's own clock (3.5% of a
  // 70 Hz frame): more than a sound card's clock or a loosely timed sound server is off, too
  // little to see.
  int64_t max_trim_ns_per_frame = 500'000;
  // A frame this late (the host was busy, the window was dragged) restarts the pacing from now
  // instead of rushing through the backlog.
  int64_t max_lag_ns = 200'000'000;
};

class FramePacer {
 public:
  explicit FramePacer(PacerSettings settings = {}) : settings_(settings) {}

  // The wall time at which the frame that ended at virtual time frame_ns is due, given the wall
  // time now and, while sound plays, how much of it waits in the audio queue. Wall time is one
  // virtual nanosecond per nanosecond from the first frame on; the audio queue trims that so
  // that the sound neither runs dry nor piles up when the device's clock differs from the
  // host's.
  int64_t deadline_ns(int64_t frame_ns, int64_t wall_now_ns,
                      std::optional<int64_t> audio_queued_ns);

  // How often the pacing restarted after a late frame.
  int restarts() const { return restarts_; }

 private:
  PacerSettings settings_;
  bool started_ = false;
  int64_t wall_origin_ns_ = 0;  // wall time of virtual time 0
  bool audio_seen_ = false;
  int64_t smoothed_queue_ns_ = 0;
  int restarts_ = 0;
};

}  // namespace host

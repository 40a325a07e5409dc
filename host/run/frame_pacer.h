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
  // The share of the queue's excess over the target that one frame's trim takes back: slow
  // enough to ride out the saw-tooth of the device's blocks.
  int64_t trim_divisor = 16;
  // A frame this late (the host was busy, the window was dragged) restarts the pacing from now
  // instead of rushing through the backlog.
  int64_t max_lag_ns = 200'000'000;
};

// The window's: SDL's dummy device and others that SDL drives by a timer take their blocks late
// while the host is busy and so play up to a tenth slower; the picture follows them firmly (up to
// 14% of a frame, a quarter of the excess a frame), which still rides out the saw-tooth, rather
// than the sound piling up.
inline constexpr PacerSettings kFirmPacing{.max_trim_ns_per_frame = 2'000'000, .trim_divisor = 4};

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

  // The next frame is due at once and the pacing goes on from it, instead of catching up on
  // frames that are late: after the sound ran dry in a stall of the host, the backlog's sound
  // would otherwise pile up behind the silence that filled the gap.
  void restart() {
    started_ = false;
    ++restarts_;
  }

  // How often the pacing restarted after a late frame or on restart().
  int restarts() const { return restarts_; }

  // The wall time by which following the audio queue has slowed the frames in all (less what it
  // has hurried them), so that a measure of speed can tell that from a host that falls behind.
  int64_t slowed_ns() const { return slowed_ns_; }

 private:
  PacerSettings settings_;
  bool started_ = false;
  int64_t wall_origin_ns_ = 0;  // wall time of virtual time 0
  bool audio_seen_ = false;
  int64_t smoothed_queue_ns_ = 0;
  int restarts_ = 0;
  int64_t slowed_ns_ = 0;
};

}  // namespace host

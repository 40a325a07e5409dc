/*
 * Turns timed level changes into a 48,000 Hz stream: each change first produces the samples before
 * it at the old level, and full chunks go to the sink.
 */
#include "emulator/devices/audio_out.h"

#include "emulator/pc_types.h"

namespace emulator {

void AudioOut::set_level(int64_t at_ns, int16_t level) {
  produce_before(at_ns);
  level_ = level;
}

int64_t AudioOut::next_event_ns() const {
  if (!producing_) return kNever;
  const int64_t last_index = next_index_ + static_cast<int64_t>(kChunkSamples - chunk_fill_) - 1;
  // One nanosecond past the last sample's start, because produce_before() makes only samples
  // strictly earlier than its limit.
  return sample_time_ns(last_index) + 1;
}

void AudioOut::run_until(int64_t now_ns) {
  produce_before(now_ns);
}

void AudioOut::flush() {
  if (chunk_fill_ > 0 && sink_) sink_(chunk_, chunk_fill_);
  chunk_fill_ = 0;
}

void AudioOut::produce_before(int64_t t_ns) {
  if (!producing_) return;
  while (sample_time_ns(next_index_) < t_ns) {
    chunk_[chunk_fill_++] = level_;
    ++next_index_;
    if (chunk_fill_ == kChunkSamples) flush();
  }
}

}  // namespace emulator

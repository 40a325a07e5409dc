// The sound card's analogue output as the host hears it: the level that the card's DAC holds,
// sampled at 48,000 Hz (zero-order hold), produced as virtual time passes, silence when nothing
// drives it. The stream has no gaps, so its length is the length of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "emulator/core/device.h"

namespace emulator {

class AudioOut : public Device {
 public:
  static constexpr int64_t kRateHz = 48000;
  // Samples handed to the sink at once: about 10.7 ms, short enough for a live window.
  static constexpr size_t kChunkSamples = 512;

  using Sink = std::function<void(const int16_t* samples, size_t count)>;
  void set_sink(Sink sink) { sink_ = std::move(sink); }
  // Off when no one hears the output: the level is still followed, but no sample is made and
  // the output never falls due, so it costs a run nothing. Set before the run.
  void set_producing(bool producing) { producing_ = producing; }
  bool producing() const { return producing_; }

  // The output holds level from at_ns on. Calls come in time order.
  void set_level(int64_t at_ns, int16_t level);

  // The time by which the chunk being filled is complete.
  int64_t next_event_ns() const override;
  // Produces every output sample that starts before now_ns (a run of one second gives 48,000);
  // full chunks go to the sink.
  void run_until(int64_t now_ns) override;
  // Hands the samples produced so far to the sink (at the end of a run).
  void flush();

  // The time of output sample index: index / 48,000 s, rounded down to the nanosecond.
  static int64_t sample_time_ns(int64_t index) { return index * 62500 / 3; }

 private:
  void produce_before(int64_t t_ns);

  Sink sink_;
  bool producing_ = true;
  int16_t level_ = 0;
  int64_t next_index_ = 0;  // index of the next output sample to produce
  int16_t chunk_[kChunkSamples] = {};
  size_t chunk_fill_ = 0;
};

}  // namespace emulator

// The PC keyboard itself: turns presses and releases at virtual times into set-1 scan code
// bytes, and repeats the key held down last at the typematic rate. The bytes wait in the
// keyboard's own small buffer until the keyboard controller takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "emulator/pc_types.h"

namespace emulator {

class Keyboard {
 public:
  static constexpr int64_t kTypematicDelayNs = 500'000'000;
  static constexpr int64_t kTypematicPeriodNs = 91'743'119;  // 10.9 repeats a second
  // While the controller is not taking bytes, repeats stop adding to a backlog this long: a
  // held key must not pile up bytes without end. Presses and releases are always kept.
  static constexpr size_t kRepeatBacklogBytes = 16;

  void press(PcKey key, int64_t at_ns) { schedule(key, true, at_ns); }
  void release(PcKey key, int64_t at_ns) { schedule(key, false, at_ns); }

  // The next scheduled key event or repeat; kNever for none.
  int64_t next_event_ns() const;
  // Turns every event and repeat due by now_ns into bytes.
  void run_until(int64_t now_ns);

  bool has_byte() const { return !sent_.empty(); }
  // When the oldest waiting byte was sent.
  int64_t front_ns() const { return sent_.front().at_ns; }
  uint8_t take_byte();

 private:
  struct Event {
    int64_t at_ns = 0;
    PcKey key;
    bool press = false;
  };
  struct SentByte {
    uint8_t scan = 0;
    int64_t at_ns = 0;
  };

  void schedule(PcKey key, bool press, int64_t at_ns);
  void act(const Event& event);
  void send_make(PcKey key, int64_t at_ns);
  void send(uint8_t scan, int64_t at_ns) { sent_.push_back(SentByte{scan, at_ns}); }

  std::vector<Event> events_;  // in time order; equal times in the order they were scheduled
  bool repeating_ = false;
  PcKey repeat_key_;
  int64_t repeat_ns_ = kNever;
  std::deque<SentByte> sent_;
};

}  // namespace emulator

/*
 * Turns a time-ordered queue of key events into scan code bytes that wait in a second queue.
 * run_until merges the events with the typematic repeat in time order; a press starts the repeat
 * and the matching release ends it. Each byte carries the time of its event, not the time of the
 * call.
 */
#include "emulator/devices/keyboard.h"

#include <algorithm>

namespace emulator {
namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kPauseSequence[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

bool same_key(PcKey a, PcKey b) {
  return a.make == b.make && a.extended == b.extended && a.pause == b.pause;
}

}  // namespace

void Keyboard::schedule(PcKey key, bool press, int64_t at_ns) {
  const Event event{at_ns, key, press};
  // upper_bound finds the place after events of equal time, so a press and release scheduled for
  // the same moment keep their order.
  auto later = std::upper_bound(events_.begin(), events_.end(), at_ns,
                                [](int64_t t, const Event& e) { return t < e.at_ns; });
  events_.insert(later, event);
}

int64_t Keyboard::next_event_ns() const {
  const int64_t event_ns = events_.empty() ? kNever : events_.front().at_ns;
  return std::min(event_ns, repeating_ ? repeat_ns_ : kNever);
}

void Keyboard::run_until(int64_t now_ns) {
  for (;;) {
    const int64_t event_ns = events_.empty() ? kNever : events_.front().at_ns;
    const int64_t repeat_ns = repeating_ ? repeat_ns_ : kNever;
    // An event wins a tie with a repeat, so a key released at the very moment of its repeat sends
    // no further make code.
    if (event_ns <= repeat_ns && event_ns <= now_ns) {
      const Event event = events_.front();
      events_.erase(events_.begin());
      act(event);
    } else if (repeat_ns <= now_ns) {
      // The test comes before the send, so an extended key, with two bytes, can take the backlog
      // from 15 to 17.
      if (sent_.size() < kRepeatBacklogBytes) send_make(repeat_key_, repeat_ns_);
      // Moves on even when the repeat was dropped, which keeps the rhythm and lets the loop end.
      repeat_ns_ += kTypematicPeriodNs;
    } else {
      return;
    }
  }
}

void Keyboard::act(const Event& event) {
  const PcKey key = event.key;
  if (key.pause) {
    // Pause sends its whole sequence on the press, nothing on the release, and never repeats;
    // like any new key it ends the repeat of the key held before.
    if (event.press) {
      for (uint8_t scan : kPauseSequence) send(scan, event.at_ns);
      repeating_ = false;
    }
    return;
  }
  if (event.press) {
    send_make(key, event.at_ns);
    repeating_ = true;
    repeat_key_ = key;
    repeat_ns_ = event.at_ns + kTypematicDelayNs;
    return;
  }
  if (key.extended) send(kExtendedPrefix, event.at_ns);
  // A make code of 1Ch is released as 9Ch.
  send(static_cast<uint8_t>(key.make | kBreakBit), event.at_ns);
  // Only releasing the repeating key stops the repeat; releasing another key does not.
  if (repeating_ && same_key(key, repeat_key_)) repeating_ = false;
}

void Keyboard::send_make(PcKey key, int64_t at_ns) {
  if (key.extended) send(kExtendedPrefix, at_ns);
  send(key.make, at_ns);
}

// The caller must check has_byte() first; the queue must not be empty here.
uint8_t Keyboard::take_byte() {
  const uint8_t scan = sent_.front().scan;
  sent_.pop_front();
  return scan;
}

}  // namespace emulator

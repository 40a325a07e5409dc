/*
 * Caches one due time, the minimum of the devices' next events and the time limit, and works it
 * out again after each change.
 */
#include "emulator/core/scheduler.h"

#include <algorithm>

namespace emulator {

void Scheduler::add(Device* device) {
  devices_.push_back(device);
  reschedule();
}

void Scheduler::set_time_limit_ns(int64_t limit_ns) {
  time_limit_ns_ = limit_ns;
  reschedule();
}

void Scheduler::reschedule() {
  int64_t next_ns = time_limit_ns_;
  for (const Device* device : devices_) next_ns = std::min(next_ns, device->next_event_ns());
  next_due_ns_ = next_ns;
}

void Scheduler::run_due(int64_t now_ns) {
  for (;;) {
    int64_t earliest_ns = kNever;
    Device* earliest = nullptr;
    for (Device* device : devices_) {
      const int64_t t = device->next_event_ns();
      // Strictly less, so on a tie the device added first acts first.
      if (t < earliest_ns) {
        earliest_ns = t;
        earliest = device;
      }
    }
    if (!earliest || earliest_ns > now_ns) {
      // The scan that finds nothing due is the schedule.
      next_due_ns_ = std::min(earliest_ns, time_limit_ns_);
      return;
    }
    // Runs only up to its own event, then scans again, since acting may move another device's
    // event. The device must move its next event on, or this loop never ends.
    earliest->run_until(earliest_ns);
  }
}

}  // namespace emulator

// What falls due next in virtual time: the devices that act by themselves (a frame ending, a
// timer tick, a key byte, a sound sample) and the run's time limit.
#pragma once

#include <vector>

#include "emulator/core/device.h"
#include "emulator/pc_types.h"

namespace emulator {

class Scheduler {
 public:
  // Devices due at the same time act in the order they were added.
  void add(Device* device);

  int64_t time_limit_ns() const { return time_limit_ns_; }
  void set_time_limit_ns(int64_t limit_ns);

  // The earliest time at which a device acts or the time limit comes.
  int64_t next_due_ns() const { return next_due_ns_; }
  // Some device's next event may have changed (a port write, a key scheduled).
  void reschedule();
  // Lets every device do what is due at or before now_ns, one event after the other in time
  // order, so the trace stays in time order too.
  void run_due(int64_t now_ns);

 private:
  std::vector<Device*> devices_;
  int64_t time_limit_ns_ = kNever;
  int64_t next_due_ns_ = 0;
};

}  // namespace emulator

// A device that acts on its own in virtual time (a key arriving, a sound block ending).
#pragma once

#include <cstdint>

namespace emulator {

class Device {
 public:
  virtual ~Device() = default;
  // The virtual time of the next thing this device will do by itself; kNever for none.
  virtual int64_t next_event_ns() const = 0;
  // Brings the device up to now_ns, doing everything due at or before it.
  virtual void run_until(int64_t now_ns) = 0;
};

}  // namespace emulator

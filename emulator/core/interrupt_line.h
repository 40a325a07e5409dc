// A device's wire to the interrupt controller. Raising it is an edge at a virtual time: the
// controller latches one request a line until the CPU takes it.
#pragma once

#include <cstdint>

namespace emulator {

class InterruptLine {
 public:
  virtual void raise(int64_t at_ns) = 0;

 protected:
  ~InterruptLine() = default;
};

}  // namespace emulator

// The virtual clock: nanoseconds since the program started. Only machine operations move it.
#pragma once

#include <cstdint>

namespace emulator {

class Clock {
 public:
  int64_t now_ns() const { return now_ns_; }
  void advance(int64_t ns) { now_ns_ += ns; }

 private:
  int64_t now_ns_ = 0;
};

}  // namespace emulator

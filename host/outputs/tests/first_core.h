// The recording tests run the recorder on one core and on all: one core is the first of those
// the calling thread may use.
#pragma once

#include <sched.h>

inline cpu_set_t first_core_of(const cpu_set_t& cores) {
  cpu_set_t one_core;
  CPU_ZERO(&one_core);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &cores)) {
      CPU_SET(cpu, &one_core);
      break;
    }
  }
  return one_core;
}

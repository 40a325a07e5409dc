// SIGINT and SIGTERM end a run at the PC's next machine operation instead of killing the
// process, so that the front-end still completes every output; a second signal kills at once.
#pragma once

#include "emulator/pc.h"

namespace host {

class StopSignals {
 public:
  // From here on the two signals stop pc; the destructor puts back the handlers before.
  explicit StopSignals(emulator::Pc& pc);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal that came, or 0.
  int received() const;
};

// SIGINT or SIGTERM by name, for the message.
const char* signal_name(int signal);

}  // namespace host
